/*
 * Checks how pairs of picked endpoints are resolved into a distance or a corner. A resolver's
 * resolve() moves the point of a cylinder endpoint along its circle to where the chosen distance
 * is settled, and distance() then reads the result; the helper measure() runs both in that order.
 * Endpoints are shared pointers, so what one resolver moves is where the next one starts. The
 * other tests cover the corner between two picked faces, the quality data of a cylinder and a snap
 * frame that follows its project.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/project/measurement/endpoints/AdvancedMeasurementResolver.h>
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>
#include <quillora/project/measurement/endpoints/EndpointGeometry.h>
#include <quillora/project/measurement/endpoints/EndpointResolver.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {
namespace {

constexpr PZVector3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

using Endpoint = std::shared_ptr<PZEndpoint>;

Endpoint point(const PZVector3d& position) { return std::make_shared<PZCoordinateEndpoint>(position); }

/// Picked far from the cylinder, so that only resolving can bring it there.
Endpoint pipe(const PZVector3d& centre, const PZVector3d& axis, double radius,
              CylinderSnapMode mode = CylinderSnapOuter) {
  return std::make_shared<PZCylinderEndpoint>(PZCylinder({centre, axis}, radius), mode, PZVector3d(99, 99, 99));
}

// Besides measuring, this checks that each cylinder snapped to its surface ends on its own circle:
// the circle's closest point to the position must be the position itself. Points and centre snaps
// have no circle to keep to.
double measure(EndpointResolver&& resolver, const Endpoint& a, const Endpoint& b) {
  resolver.resolve(*a, *b);
  for (const Endpoint& endpoint : {a, b}) {
    const auto* cylinder = dynamic_cast<const PZCylinderEndpoint*>(endpoint.get());
    if (!cylinder || cylinder->getSnapMode() != CylinderSnapOuter) continue;
    EXPECT_THAT(cylinder->getPosition(),
                isNear(closestPointOnCylinderCircle(cylinder->getPosition(), *cylinder), 1e-8));
  }
  return resolver.distance(*a, *b);
}

TEST(EndpointResolver, MeasuresEveryKindOfPairInEveryMode) {
  const PZVector3d site(500'000, 5'400'000, 30);
  // Distances run to the nearest points of the circles. The beams' centres are 12 and 5 apart, so
  // 13 in a straight line, and the radii 1 and 2 take off 3: 10 straight, 2 along Z and 9 in the
  // plane.
  const struct {
    const char* name;
    Endpoint a, b;
    double straight, alongZ, inPlane;
  } cases[] = {
      {"points", point({}), point({3, 4, 12}), 13, 12, 5},
      {"centres", pipe({}, X, 1, CylinderSnapCenter), pipe({3, 4, 1}, Y, 2, CylinderSnapCenter), std::sqrt(26), 1, 5},
      {"point, column", point({}), pipe({3, 4, 3}, Z * 7, 1), 5, 3, 4},
      {"point, beam", point({}), pipe({0, 3, 4}, X, 1), 4, 3, 2},
      {"centre, beam", pipe({}, Y, 2, CylinderSnapCenter), pipe({0, 3, 4}, X, 1), 4, 3, 2},
      {"columns", pipe({}, Z, 0.5), pipe({2, 0, 6}, Z, 0.25), std::hypot(1.25, 6), 6, 1.25},
      {"beams", pipe({}, X, 1), pipe({0, 12, 5}, -X, 2), 10, 2, 9},
      {"beams on a site", pipe(site, X, 1), pipe(site + PZVector3d(0, 12, 5), X, 2), 10, 2, 9},
  };
  for (const auto& [name, first, second, straight, alongZ, inPlane] : cases) {
    // The same endpoint objects go through both orders and all four resolvers, so no result may
    // depend on where the last one left them.
    for (const auto& [a, b] : {std::pair(first, second), std::pair(second, first)}) {
      SCOPED_TRACE(name);
      EXPECT_NEAR(measure(EndpointSimpleResolver(), a, b), straight, 1e-8);
      EXPECT_NEAR(measure(EndpointAxisResolver(Z), a, b), alongZ, 1e-6);
      EXPECT_NEAR(measure(EndpointPlaneResolver(Z), a, b), inPlane, 1e-6);
      // The automatic mode takes the larger of the two distances, and its axis need not have unit
      // length.
      EXPECT_NEAR(measure(EndpointAutoResolver(Z * 2), a, b), std::max(alongZ, inPlane), 1e-6);
    }
  }
}

TEST(EndpointResolver, ResolvesFromTheFirstEndpointAndGivesATieToTheAxis) {
  EndpointAutoResolver resolver(Z);
  // The offset is 3, 4, 5: 5 in the plane and 5 along Z. In this tie the axis wins, and the first
  // point is carried up to the height of the second.
  resolver.resolve(*point({1, 1, 1}), *point({4, 5, 6}));
  EXPECT_THAT(resolver.getResolvedPoint(), isNear({1, 1, 6}));
  // Now the height differs by only 1, so the plane wins and the second point is brought to the
  // height of the first.
  resolver.resolve(*point({1, 1, 1}), *point({4, 5, 2}));
  EXPECT_THAT(resolver.getResolvedPoint(), isNear({4, 5, 1}));
}

TEST(EndpointResolver, DoesNotSettleWithBothPointsOnOneCircle) {
  // The first pass changes nothing when the plane is normal to the chord of the starting turn.
  const PZVector3d chord = PZVector3d(1 - std::sqrt(0.5), -std::sqrt(0.5), 0).normalized();
  // Seen across the chord, the centres are 2 * |chord.y|, about 1.85, apart, and the radii 0.5 and
  // 0.25 take off 0.75.
  const double sideways = 2 * std::abs(chord.y) - 0.75;
  EXPECT_NEAR(measure(EndpointPlaneResolver(chord), pipe({}, Z, 0.5), pipe({2, 0, 6}, Z, 0.25)),
              std::hypot(sideways, 6), 1e-6);
  // A cylinder of radius 0 is a circle shrunk to its centre, which leaves 2 - 0.5.
  EXPECT_NEAR(measure(EndpointPlaneResolver(Z), pipe({}, Z, 0.5), pipe({2, 0, 6}, Z, 0)), 1.5, 1e-6);
}

TEST(EndpointResolver, EndsOnNumbersThatAreNotFinite) {
  for (const double bad : {double{NAN}, double{INFINITY}}) {
    for (const Endpoint& other : {point({bad, bad, bad}), pipe({}, X, bad)}) {
      const Endpoint beam = pipe({0, 3, 4}, X, 1);
      EndpointAutoResolver resolver(Z);
      // What matters first is that resolve() returns at all. It is called directly because the
      // circle check in measure() cannot hold for such numbers.
      resolver.resolve(*other, *beam);
      EXPECT_FALSE(std::isfinite(resolver.distance(*other, *beam)));
    }
  }
}

TEST(AdvancedMeasurementResolver, FindsTheCornerInTheCrossSectionOfTheFirstPick) {
  // The faces meet along Y, so the cross-section is the plane y = 2 of the first pick, and the
  // second pick moves there from y = 9. Its face has x = z + 1 and the first has z = 0, which puts
  // the corner at x = 1.
  const auto [first, second, vertex] = AdvancedMeasurementResolver::resolve({{5, 2, 0}, Z}, {{4, 9, 3}, {-1, 0, 1}});
  EXPECT_THAT(first, isNear({5, 2, 0}));
  EXPECT_THAT(second, isNear({4, 2, 3}));
  EXPECT_THAT(vertex, isNear({1, 2, 0}));
}

TEST(AdvancedMeasurementResolver, PutsTheVertexMidwayWhenTheFacesDoNotMeet) {
  const auto tilted = [](double degrees) { return Math::rotatePoint(Z, X, {}, Math::toRadians(degrees)); };
  const auto vertexOf = [](const PZVector3d& first, const PZVector3d& second) {
    return AdvancedMeasurementResolver::resolve({{2, 0, 0}, first}, {{4, 2, 6}, second}).vertex;
  };
  // Parallel, opposite, nearly parallel, zero and NaN normals give no usable corner, so the vertex
  // is the mean of the two picks. The limit lies between 0.9 and 1.1 degrees, where the vertex is
  // back on the first face.
  for (const PZVector3d& normal : {Z, -Z, tilted(0.9), PZVector3d(), PZVector3d(NAN, 0, 0)}) {
    EXPECT_THAT(vertexOf(Z, normal), isNear({3, 1, 3}));
    EXPECT_THAT(vertexOf(normal, Z), isNear({3, 1, 3}));
  }
  EXPECT_NEAR(vertexOf(Z, tilted(1.1)).z, 0, 1e-9);
}

TEST(DesktopCylinderEndpoint, KeepsItsQualityInACloneAndDropsWhatANewMetricLacks) {
  PZCylinderQualityMetric metric;
  metric.coverage = 0.5;
  metric.inliers = {X};
  const PZUUID preview;
  const auto clone = DesktopCylinderEndpoint({{X, Z}, 2}, CylinderSnapOuter, Y, metric, preview).clone();
  // The cast to a reference throws if the clone has lost its derived type.
  auto& endpoint = dynamic_cast<DesktopCylinderEndpoint&>(*clone);
  EXPECT_EQ(endpoint.getQualityPreviewId(), preview);
  // The endpoint is handed its own metric, which must survive being replaced by itself.
  endpoint.setQualityMetric(endpoint.getQualityMetric());
  EXPECT_EQ(endpoint.getQualityMetric().coverage, 0.5);

  PZInlinerQualityMetric plainer;
  plainer.meanAngleDeviation = 3;
  plainer.inliers = {Y, Z};
  endpoint.setQualityMetric(plainer);
  // The plainer metric has no coverage, so the old 0.5 must not be left standing beside the new
  // inliers.
  EXPECT_EQ(endpoint.getQualityMetric().coverage, 0);
  EXPECT_THAT(endpoint.getQualityMetric().inliers, ElementsAre(Y, Z));
  endpoint.clearInliers();
  EXPECT_THAT(endpoint.getQualityMetric().inliers, IsEmpty());
  EXPECT_EQ(endpoint.getQualityMetric().meanAngleDeviation, 3);
}

TEST(SnapFrameGlobal, FollowsTheGlobalTransform) {
  PZProjectData project;
  // The frame copied from is gone after this line, so the clone must reach the project itself and
  // read the transform at each call.
  const auto frame = SnapFrameGlobal(&project).clone();
  EXPECT_THAT(frame->getRotation().getColumn(SnapAxisX), isNear(X));
  project.setToGlobalFromWorld(PZTransform::fromPlacement({1, 2, 3}, {0, 0, 90}, {1, 1, 1}));
  EXPECT_THAT(frame->getRotation().getColumn(SnapAxisX), isNear(-Y));
}

}  // namespace
}  // namespace Kestrava::Tests
