#include <quillora/platform/common/PZCircle.h>
#include <quillora/platform/common/VectorMath.h>

namespace Kestrava::Brimvale::Common {
namespace {

/// The distance between two circles has at most four minima, and arcs this short keep them apart.
constexpr int SearchArcs = 256;

/// Enough to narrow one arc down to the precision of a double.
constexpr int Bisections = 48;

}  // namespace

PZCircle::PZCircle(const PZVector3d& centre, const PZVector3d& normal, double radius)
    : centre_(centre),
      normal_(normal.length() > 0 ? normal.normalized() : PZVector3d(0, 0, 1)),
      xAxis_(Math::getNormalizedOrthogonalVector(normal_)),
      yAxis_(normal_.cross(xAxis_)),
      radius_(std::abs(radius)) {}

PZVector3d PZCircle::pointAt(double radians) const {
  return centre_ + (xAxis_ * std::cos(radians) + yAxis_ * std::sin(radians)) * radius_;
}

PZVector3d PZCircle::closestPointOnCircle(const PZCircle& circle, const PZVector3d& point) {
  const PZVector3d offset = point - circle.centre_;
  const PZVector2d towards = PZVector2d(offset.dot(circle.xAxis_), offset.dot(circle.yAxis_)).normalized();
  if (towards == PZVector2d()) return circle.pointAt(0);
  return circle.centre_ + (circle.xAxis_ * towards.x + circle.yAxis_ * towards.y) * circle.radius_;
}

PZLineSegment3d PZCircle::shortestDistance(const PZVector3d& point) const {
  return {closestPointOnCircle(*this, point), point};
}

PZLineSegment3d PZCircle::shortestDistance(const PZCircle& other) const {
  // Walk the smaller circle: one arc of the larger could pass all of it.
  if (other.radius_ < radius_) {
    const PZLineSegment3d back = other.shortestDistance(*this);
    return {back.getP2(), back.getP1()};
  }

  const auto gapAt = [&](double angle) {
    const PZVector3d point = pointAt(angle);
    return PZLineSegment3d(point, closestPointOnCircle(other, point));
  };
  const auto narrowsAt = [&](double angle) {
    const PZLineSegment3d gap = gapAt(angle);
    return (gap.getP2() - gap.getP1()).dot(normal_.cross(gap.getP1() - centre_)) > 0;
  };

  PZLineSegment3d shortest = gapAt(0);
  for (int arc = 0; arc < SearchArcs; ++arc) {
    double from = 2 * Math::Pi * arc / SearchArcs;
    double to = 2 * Math::Pi * (arc + 1) / SearchArcs;
    if (!narrowsAt(from) || narrowsAt(to)) continue;
    for (int i = 0; i < Bisections; ++i) {
      const double middle = (from + to) / 2;
      (narrowsAt(middle) ? from : to) = middle;
    }
    if (const PZLineSegment3d gap = gapAt(to); gap.getLengthSqrd() < shortest.getLengthSqrd()) shortest = gap;
  }
  return shortest;
}

}  // namespace Kestrava::Brimvale::Common
