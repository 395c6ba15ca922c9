#pragma once

#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/engine/scene/qoSceneNode.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The corners run round the face, in either direction.
struct FaceNode {
  std::array<PZVector3f, 4> corners;
};

/// A limit box as a project file holds it, in project coordinates.
struct LimitBoxNode {
  std::array<FaceNode, 6> faces;
  bool visible = false;
  std::wstring nodeName;
  bool firstTime = false;
};

/// A box of six faces, which need not be upright, outside which nothing is shown.
class qoLimitBox final : public qoSceneNode {
 public:
  /// A new box is not visible, and has its first-time flag set.
  explicit qoLimitBox(const PZBox& box);

  void onLoad(const LimitBoxNode& node);

  std::wstring getNodeClassName() const override { return L"qoLimitBox"; }

  /// Whether the box has yet to be placed against a geo-reference.
  bool getFirstTime() const { return firstTime_; }

  /// `point` is in the host's frame. The faces belong to the box, and a box that is not visible contains every point.
  bool pointInBox(const PZVector3d& point) const;

 private:
  void setFaces(const std::array<FaceNode, 6>& faces);

  /// In the node's own frame, with their normals pointing inwards.
  std::array<PZPlane, 6> planes_;
  bool firstTime_ = true;
};

}  // namespace Kestrava::Quillora::SDK::Engine
