#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/endpoints/EndpointGeometry.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// A search has settled when a pass changes the squared length of its segment by less than this.
constexpr double SettledInPlane = 1e-12;
constexpr double SettledAlongAxis = 1e-17;

constexpr int MaxPassesBetweenCircles = 10'000;

/// A target where the measured line touches the circle is approached ever more slowly: on a large circle such a
/// search runs for tens of millions of passes, seconds of drawing, before rounding ends it. Stopped here, the distance
/// it gives lies within a millionth of the radius of the one it would have ended with.
constexpr int MaxPassesTowardsPoint = 1'000'000;

/// What is being measured: the part of a separation along an axis, or within a plane.
struct Measure {
  /// `from`, moved by the measured part of the way to `to`.
  PZVector3d (*foot)(const PZVector3d& from, const PZVector3d& to, const PZVector3d& direction);
  double settled;
};

PZVector3d footOnLine(const PZVector3d& from, const PZVector3d& to, const PZVector3d& axis) {
  return PZLine3d(from, axis).projectionOfPoint(to);
}

PZVector3d footInPlane(const PZVector3d& from, const PZVector3d& to, const PZVector3d& normal) {
  return PZPlane(normal, from).projectionInPlane(to);
}

constexpr Measure AlongAxis{footOnLine, SettledAlongAxis};
constexpr Measure InPlane{footInPlane, SettledInPlane};

bool snapsTo(const PZEndpoint& endpoint, CylinderSnapMode mode) {
  const auto* cylinder = dynamic_cast<const PZCylinderEndpoint*>(&endpoint);
  return cylinder && cylinder->getSnapMode() == mode;
}

bool isPoint(const PZEndpoint& endpoint) {
  return dynamic_cast<const PZCoordinateEndpoint*>(&endpoint) || snapsTo(endpoint, CylinderSnapCenter);
}

/// A search that started on a line of symmetry would never leave it, even where that is the worst place.
PZVector3d turnedAside(const PZCircle& circle, const PZVector3d& point) {
  return Math::rotatePoint(point, circle.getDirection(), circle.getPosition(), Math::Pi / 4);
}

/// Steps off the circle by the measured separation and back onto it, until that no longer helps.
void slideTowards(const PZVector3d& target, PZCylinderEndpoint& outer, const Measure& measure,
                  const PZVector3d& direction) {
  const PZCircle circle = circleOf(outer);
  PZLineSegment3d gap = circle.shortestDistance(measure.foot(circle.getPosition(), target, direction));
  gap.setP1(turnedAside(circle, gap.getP1()));
  for (int pass = 0; pass < MaxPassesTowardsPoint; ++pass) {
    const double before = gap.getLengthSqrd();
    gap = circle.shortestDistance(measure.foot(gap.getP1(), target, direction));
    if (!(before - gap.getLengthSqrd() > measure.settled)) break;  // Also for a length that is not finite.
  }
  outer.setPosition(gap.getP1());
}

/// Moves the two points by turns. The segment runs from the point that moved last to the one that moves next.
void slideTogether(PZCylinderEndpoint& a, PZCylinderEndpoint& b, const Measure& measure, const PZVector3d& direction) {
  const PZCircle circleA = circleOf(a);
  const PZCircle circleB = circleOf(b);
  const PZVector3d start = PZCircle::closestPointOnCircle(circleB, circleA.getPosition());
  PZLineSegment3d gap(turnedAside(circleB, start), start);

  for (int pass = 1; pass <= MaxPassesBetweenCircles; ++pass) {
    const bool movesA = pass % 2 == 0;
    const double before = gap.getLengthSqrd();
    const PZVector3d aim = measure.foot(gap.getP2(), gap.getP1(), direction);
    gap = {PZCircle::closestPointOnCircle(movesA ? circleA : circleB, aim), gap.getP1()};
    a.setPosition(movesA ? gap.getP1() : gap.getP2());
    b.setPosition(movesA ? gap.getP2() : gap.getP1());

    // After the first pass both points still lie on the second circle.
    if (pass > 1 && std::abs(before - gap.getLengthSqrd()) < measure.settled) return;
  }
}

}  // namespace

EndpointPairKind classifyEndpointPair(const PZEndpoint& a, const PZEndpoint& b) {
  const bool outerB = snapsTo(b, CylinderSnapOuter);
  if (!outerB && !isPoint(b)) return PairNone;
  if (snapsTo(a, CylinderSnapOuter)) return outerB ? PairOuterOuter : PairOuterPoint;
  if (isPoint(a)) return outerB ? PairPointOuter : PairPointPoint;
  return PairNone;
}

PZCircle circleOf(const PZCylinderEndpoint& endpoint) {
  const PZCylinder& cylinder = endpoint.getCylinder();
  return {cylinder.getAxis().getPointOnLine(), cylinder.getAxis().getDirection(), cylinder.getRadius()};
}

void resetCylinderEndpoint(PZEndpoint& endpoint) {
  if (const auto* cylinder = dynamic_cast<const PZCylinderEndpoint*>(&endpoint)) {
    endpoint.setPosition(cylinder->getCylinder().getAxis().getPointOnLine());
  }
}

PZVector3d closestPointOnCylinderCircle(const PZVector3d& point, const PZCylinderEndpoint& endpoint) {
  return PZCircle::closestPointOnCircle(circleOf(endpoint), point);
}

void snapToPoint(const PZEndpoint& point, PZCylinderEndpoint& outer) {
  outer.setPosition(closestPointOnCylinderCircle(point.getPosition(), outer));
}

void snapAlongAxis(const PZEndpoint& point, PZCylinderEndpoint& outer, const PZVector3d& axis) {
  slideTowards(point.getPosition(), outer, AlongAxis, axis);
}

void snapInPlane(const PZEndpoint& point, PZCylinderEndpoint& outer, const PZVector3d& normal) {
  slideTowards(point.getPosition(), outer, InPlane, normal);
}

void snapCirclesToEachOther(PZCylinderEndpoint& a, PZCylinderEndpoint& b) {
  const PZLineSegment3d gap = circleOf(a).shortestDistance(circleOf(b));
  a.setPosition(gap.getP1());
  b.setPosition(gap.getP2());
}

void snapCirclesAlongAxis(PZCylinderEndpoint& a, PZCylinderEndpoint& b, const PZVector3d& axis) {
  slideTogether(a, b, AlongAxis, axis);
}

void snapCirclesInPlane(PZCylinderEndpoint& a, PZCylinderEndpoint& b, const PZVector3d& normal) {
  slideTogether(a, b, InPlane, normal);
}

PZVector3d axisResolvedPoint(const PZEndpoint& a, const PZEndpoint& b, const PZVector3d& axis) {
  return footOnLine(a.getPosition(), b.getPosition(), axis);
}

PZVector3d planeResolvedPoint(const PZEndpoint& a, const PZEndpoint& b, const PZVector3d& normal) {
  return footInPlane(a.getPosition(), b.getPosition(), normal);
}

}  // namespace Kestrava::Brimvale::Project
