#pragma once

#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Brimvale::Common {

/// The straight piece between two points, which may coincide.
template <class Vector>
class PZLineSegment {
 public:
  PZLineSegment(const Vector& p1, const Vector& p2) : p1_(p1), p2_(p2) {}

  const Vector& getP1() const { return p1_; }
  const Vector& getP2() const { return p2_; }
  void setP1(const Vector& point) { p1_ = point; }

  double getLengthSqrd() const { return (p2_ - p1_).lengthSquared(); }

  /// To the nearest point of the segment, its ends included.
  double distanceToPoint(const Vector& point) const {
    const double along = getLengthSqrd() > 0 ? (point - p1_).dot(p2_ - p1_) / getLengthSqrd() : 0;
    return (point - p1_ - (p2_ - p1_) * std::clamp(along, 0.0, 1.0)).length();
  }

 private:
  Vector p1_;
  Vector p2_;
};

using PZLineSegment2d = PZLineSegment<PZVector2d>;
using PZLineSegment3d = PZLineSegment<PZVector3d>;

}  // namespace Kestrava::Brimvale::Common
