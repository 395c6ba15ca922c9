#pragma once

#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/engine/view/qoView.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Answers the level at which a cell covers about one point size on screen, and at least 1 for anything in the frustum.
class qoCameraView final : public qoView {
 public:
  explicit qoCameraView(const CameraViewParams& camera);

  int CalcLOD(const PZVector3d& center, double radius) const override;
  int CalcLOD(const PZBox& box) const override;
  std::optional<CameraViewParams> GetCameraParameters() const override { return camera_; }

  const CameraViewParams& getCamera() const { return camera_; }

 private:
  int levelFor(double edge, double nearestW) const;

  CameraViewParams camera_;

  /// Facing inwards.
  std::array<PZPlane, 6> frustum_;

  /// Gives a point's w: its depth in a perspective view, and 1 in an orthographic one.
  PZPlane w_;

  /// The most pixels that a metre covers at w = 1, which is in a corner of the picture.
  double pixelsPerMetre_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
