/*
 * Keeps the cached transform in step with its two parts: each setter stores its part first, then
 * rebuilds the product, in which the placement acts first.
 */
#include <quillora/platform/engine/scene/qoSceneNode.h>

namespace Kestrava::Quillora::SDK::Engine {

void qoSceneNode::setPlacement(const PZVector3d& translation, const PZVector3d& rotation, const PZVector3d& scale) {
  translation_ = translation;
  rotation_ = rotation;
  scale_ = scale;
  transform_ = additionalTransform_ * getPlacement();
}

void qoSceneNode::setAdditionalTransform(const PZTransform& transform) {
  additionalTransform_ = transform;
  transform_ = additionalTransform_ * getPlacement();
}

}  // namespace Kestrava::Quillora::SDK::Engine
