#pragma once

#include <quillora/platform/common/PZProjection.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The space that a camera sees. Its faces belong to it.
class qoFrustum {
 public:
  explicit qoFrustum(const PZProjection& viewProjection) : viewProjection_(viewProjection) {}

  bool pointInFrustum(const PZVector3d& point) const {
    const PZVector4d clip = viewProjection_ * PZVector4d(point, 1);
    return isWithinSides(clip) && std::abs(clip.z) <= clip.w;
  }

  /// The same without the near and the far plane.
  bool pointWithinSides(const PZVector3d& point) const { return isWithinSides(viewProjection_ * PZVector4d(point, 1)); }

 private:
  static bool isWithinSides(const PZVector4d& clip) {
    return std::isfinite(clip.w) && clip.w > 0 && std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w;
  }

  PZProjection viewProjection_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
