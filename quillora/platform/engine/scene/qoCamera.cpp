/*
 * Keeps the picture's size and projects points to pixels.
 */
#include <quillora/platform/engine/scene/qoCamera.h>

namespace Kestrava::Quillora::SDK::Engine {

void qoCamera::setCameraSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

PZVector2f qoCamera::projectCamera(const PZVector3d& point) const {
  const PZVector4d clip = getViewProjection() * PZVector4d(point, 1);
  // At 1024 by 768, clip ratios of 0.5 and 0.5 give pixel (768, 192), as y runs downwards.
  return PZVector2f(PZVector2d((1 + clip.x / clip.w) * width_, (1 - clip.y / clip.w) * height_) / 2);
}

}  // namespace Kestrava::Quillora::SDK::Engine
