#pragma once

#include <quillora/platform/common/PZLine3d.h>

namespace Kestrava::Brimvale::Common {

/// A cylinder without ends. The point that its axis was given by counts as its centre.
class PZCylinder {
 public:
  PZCylinder(const PZLine3d& axis, double radius) : axis_(axis), radius_(radius) {}

  const PZLine3d& getAxis() const { return axis_; }
  double getRadius() const { return radius_; }

  bool operator==(const PZCylinder&) const = default;

 private:
  PZLine3d axis_;
  double radius_;
};

}  // namespace Kestrava::Brimvale::Common
