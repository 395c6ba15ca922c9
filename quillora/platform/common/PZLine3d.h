#pragma once

#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Brimvale::Common {

/// A line without ends. The direction is kept as it is given; with a zero one, the line is just its point.
class PZLine3d {
 public:
  PZLine3d(const PZVector3d& point, const PZVector3d& direction) : point_(point), direction_(direction) {}

  const PZVector3d& getPointOnLine() const { return point_; }
  const PZVector3d& getDirection() const { return direction_; }

  /// The nearest point of the line.
  PZVector3d projectionOfPoint(const PZVector3d& point) const {
    const PZVector3d along = direction_.normalized();
    return point_ + along * (point - point_).dot(along);
  }

  bool operator==(const PZLine3d&) const = default;

 private:
  PZVector3d point_;
  PZVector3d direction_;
};

}  // namespace Kestrava::Brimvale::Common
