#pragma once

#include <quillora/platform/common/PZCylinder.h>

#include <cstdint>
#include <memory>

namespace Kestrava::Brimvale::Annotation {

/// Where a measurement attaches, in project coordinates.
class PZEndpoint {
 public:
  virtual ~PZEndpoint() = default;
  virtual void setPosition(const PZVector3d& point) = 0;
  virtual const PZVector3d& getPosition() const = 0;
  virtual std::unique_ptr<PZEndpoint> clone() const = 0;
};

/// A point fixed in space.
class PZCoordinateEndpoint final : public PZEndpoint {
 public:
  explicit PZCoordinateEndpoint(const PZVector3d& position) : position_(position) {}

  void setPosition(const PZVector3d& point) override { position_ = point; }
  const PZVector3d& getPosition() const override { return position_; }
  std::unique_ptr<PZEndpoint> clone() const override { return std::make_unique<PZCoordinateEndpoint>(*this); }

 private:
  PZVector3d position_;
};

/// Whether a distance is taken to the centre of a cylinder or to the circle around that centre.
enum CylinderSnapMode : int32_t { CylinderSnapCenter = 0, CylinderSnapOuter = 1 };

/// A point on a fitted pipe or column. Resolving a distance moves the point, never the cylinder.
class PZCylinderEndpoint : public PZEndpoint {
 public:
  PZCylinderEndpoint(const PZCylinder& cylinder, CylinderSnapMode snapMode, const PZVector3d& position)
      : cylinder_(cylinder), snapMode_(snapMode), position_(position) {}

  void setPosition(const PZVector3d& point) override { position_ = point; }
  const PZVector3d& getPosition() const override { return position_; }
  std::unique_ptr<PZEndpoint> clone() const override { return std::make_unique<PZCylinderEndpoint>(*this); }

  const PZCylinder& getCylinder() const { return cylinder_; }
  CylinderSnapMode getSnapMode() const { return snapMode_; }

 private:
  PZCylinder cylinder_;
  CylinderSnapMode snapMode_;
  PZVector3d position_;
};

}  // namespace Kestrava::Brimvale::Annotation
