#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/view/CameraViewParams.h>

#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

/// Says how much detail each part of space needs. Level 0 means that it is not seen.
class qoView {
 public:
  static constexpr int MaxLevel = 31;

  virtual ~qoView() = default;

  /// The level for the cube that fits into this sphere.
  virtual int CalcLOD(const PZVector3d& center, double radius) const = 0;
  virtual int CalcLOD(const PZBox& box) const = 0;

  /// Nothing for a view that is no camera.
  virtual std::optional<CameraViewParams> GetCameraParameters() const = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine
