#pragma once

#include <quillora/platform/common/PZLineSegment.h>

namespace Kestrava::Brimvale::Common {

/// A circle in space: the curve, not the disc.
class PZCircle {
 public:
  /// A zero normal counts as the z axis, and the radius counts without its sign.
  PZCircle(const PZVector3d& centre, const PZVector3d& normal, double radius);

  const PZVector3d& getPosition() const { return centre_; }

  /// The unit normal.
  const PZVector3d& getDirection() const { return normal_; }

  /// Counter-clockwise about the normal, from a start that depends on the normal alone.
  PZVector3d pointAt(double radians) const;

  /// For a point on the axis, to which all are equally near, some point of the circle.
  static PZVector3d closestPointOnCircle(const PZCircle& circle, const PZVector3d& point);

  /// The shortest segment that starts on this circle and ends at the point, or on the other circle.
  PZLineSegment3d shortestDistance(const PZVector3d& point) const;
  PZLineSegment3d shortestDistance(const PZCircle& other) const;

 private:
  PZVector3d centre_;
  PZVector3d normal_;
  PZVector3d xAxis_;
  PZVector3d yAxis_;
  double radius_;
};

}  // namespace Kestrava::Brimvale::Common
