#pragma once

#include <quillora/platform/common/PZRotationMatrix.h>

#include <cstdint>
#include <memory>

namespace Kestrava::Quillora::SDK::Engine {
class PZEngineState;
}

namespace Kestrava::Brimvale::Project {

/// A column of a snap frame's rotation.
enum SnapAxis : int32_t { SnapAxisX = 0, SnapAxisY = 1, SnapAxisZ = 2 };

constexpr bool isSnapAxis(SnapAxis axis) { return axis >= SnapAxisX && axis <= SnapAxisZ; }

/// Which part of a distance is measured: along the snap axis, in the plane normal to it, or the longer of the two.
enum ResolutionMode : int32_t { ResolveAuto = 0, ResolveAlongAxis = 1, ResolveInPlane = 2 };

/// Three axes along which a distance can be measured.
class SnapFrame {
 public:
  virtual ~SnapFrame() = default;

  /// The axes are its columns, in project coordinates.
  virtual PZRotationMatrix getRotation() const = 0;

  virtual std::unique_ptr<SnapFrame> clone() const = 0;
};

/// The axes that the host sees, also after the project's global transform has changed.
class SnapFrameGlobal final : public SnapFrame {
 public:
  /// The project must outlive the frame. Without one, the axes are those of project coordinates.
  explicit SnapFrameGlobal(const PZEngineState* project) : project_(project) {}

  PZRotationMatrix getRotation() const override;
  std::unique_ptr<SnapFrame> clone() const override { return std::make_unique<SnapFrameGlobal>(*this); }

 private:
  const PZEngineState* project_;
};

class SnapFrameFixed final : public SnapFrame {
 public:
  explicit SnapFrameFixed(const PZRotationMatrix& rotation) : rotation_(rotation) {}

  PZRotationMatrix getRotation() const override { return rotation_; }
  std::unique_ptr<SnapFrame> clone() const override { return std::make_unique<SnapFrameFixed>(*this); }

 private:
  PZRotationMatrix rotation_;
};

}  // namespace Kestrava::Brimvale::Project
