/*
 * Fits planes to scattered points, grows them from a seed and splits points into segments. The
 * tests know the right answer from the order of scattering: what belongs to the wanted surface is
 * added first, so an index below a known count is a hit and one above it a stranger. Normals are
 * compared by angle and positions within millimetres, since the points carry noise.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/platform/features/PlaneFitting.h>
#include <quillora/platform/features/Segmentation.h>

#include "tests/support/Testing.h"

#include <numeric>
#include <random>

namespace Kestrava::Tests {
namespace {

class Features : public Test {
 protected:
  /// Scatters points over the parallelepiped of up to three edges, adds noise and rounds to a millimetre.
  void scatter(size_t count, const PZVector3d& corner, std::initializer_list<PZVector3d> edges, double noise = 0.003) {
    while (count-- > 0) {
      PZVector3d point = corner;
      for (const PZVector3d& edge : edges) point += edge * std::uniform_real_distribution()(random);
      // The noise is drawn even when its factor is 0, so the sequence of random numbers does not
      // depend on it.
      for (int axis = 0; axis < 3; ++axis) point[axis] = Math::round(point[axis] + noise * gauss(random), 3);
      points.push_back(point);
    }
  }

  /// Two rooms of 2 × 2 m on one floor, parted at x = 2 by a wall without thickness. The first room's floor comes
  /// first.
  void buildRooms() {
    // Floors and walls get the same density, 1000 points per square metre: 4000 on 2 × 2 m, 2000
    // on 2 × 1 m and 4000 on 4 × 1 m. The two floors take the indices below 2 * FloorPoints.
    for (const double x : {0, 2}) scatter(FloorPoints, {x, 0, 0}, {{2, 0, 0}, {0, 2, 0}});
    for (const double x : {0, 2, 4}) scatter(FloorPoints / 2, {x, 0, 0}, {{0, 2, 0}, {0, 0, 1}});
    for (const double y : {0, 2}) scatter(FloorPoints, {0, y, 0}, {{4, 0, 0}, {0, 0, 1}});
  }

  static size_t countBelow(const Indices& indices, size_t end) {
    return std::ranges::count_if(indices, [end](uint32_t i) { return i < end; });
  }
  static double degreesBetween(const PZVector3d& a, const PZVector3d& b) {
    return Math::toDegrees(Math::angleBetween(a, b));
  }

  static constexpr size_t FloorPoints = 4000;
  // Starts from the default seed, so a test scatters the same points on each run.
  std::mt19937 random;
  std::normal_distribution<> gauss;
  std::vector<PZVector3d> points;
};

TEST_F(Features, FitsANoisyPlaneAmongOutliers) {
  const PZVector3d u(1, 0, 0.3), v(0, 1, -0.2), normal = u.cross(v).normalized();
  const struct {
    const char* name;
    PZVector3d corner;
    double size;
    size_t count;
  } cases[] = {{"sparse", {1, 2, 3}, 4, 700},
               {"far north", {512'345.678, 5'412'345.678, 312}, 2, 3500},
               {"denser than its noise", {}, 0.3, 21'000}};
  for (const auto& [name, corner, size, count] : cases) {
    SCOPED_TRACE(name);
    points.clear();
    scatter(count, corner, {u * size, v * size});
    // Outliers make up 30 % of the points, 300 beside 700 for instance, and fill a slab of 0.5 m
    // on one side of the plane.
    scatter(count * 3 / 7, corner, {u * size, v * size, normal * 0.5});

    for (const double angle : {0, 20}) {
      const auto plane = fitPlane(points, angle);
      ASSERT_TRUE(plane);
      EXPECT_LT(degreesBetween(plane->normal, normal), 0.2);
      EXPECT_NEAR(normal.dot(plane->point - corner), 0, 0.002);
      EXPECT_GT(countBelow(plane->inliers, count), count * 0.8);
      EXPECT_LT(plane->inliers.size() - countBelow(plane->inliers, count), count * 0.02);
      // Noise of 3 mm stays within a tolerance of 10 mm but not of 2 mm.
      EXPECT_TRUE(verifyPlanarity(points, *plane, 0.01));
      EXPECT_FALSE(verifyPlanarity(points, *plane, 0.002));
      EXPECT_EQ(fitPlane(points, angle)->normal, plane->normal);
    }
    const auto grown = propagatePlane(points, corner + (u + v) * (size / 2), 20);
    ASSERT_TRUE(grown);
    EXPECT_LT(degreesBetween(grown->normal, normal), 0.2);
  }
}

TEST_F(Features, FitsThreePointsWhateverElseIsRepeatedOrNotFinite) {
  points = {{0, 0, 1}, {1, 0, 1}, {NAN, 0, 0}, {1e300, 0, 1}};
  // Adds 496 copies of a third point. Of the 500, the NaN and the 1e300 are left out, the latter
  // although its z fits the plane, which leaves 498 inliers.
  points.resize(500, {0, 1, 1});
  for (const auto& plane : {fitPlane(points, 10), propagatePlane(points, {0, 0, 1}, 10)}) {
    ASSERT_TRUE(plane);
    EXPECT_THAT(plane->normal, isNear({0, 0, 1}));
    EXPECT_THAT(plane->inliers, SizeIs(498));
  }
  EXPECT_FALSE(propagatePlane(points, {NAN, 0, 0}, 10));
}

TEST_F(Features, FindsNoPlaneInALineOrAPoint) {
  for (const size_t count : {0, 2, 3, 1000}) {
    for (const PZVector3d& edge : {PZVector3d(), PZVector3d(5, 0, 0), PZVector3d(3, 2.1, -1.7)}) {
      // Only the 1000 points get noise, because three noisy points would span a plane of their
      // own.
      for (const double noise : {0.0, count > 3 ? 0.003 : 0}) {
        points.clear();
        scatter(count, {7, 5'000'000, 9}, {edge}, noise);
        EXPECT_FALSE(fitPlane(points, 0)) << count << ' ' << edge.x << ' ' << noise;
        EXPECT_FALSE(propagatePlane(points, {7, 5'000'000, 9}, 0)) << count << ' ' << edge.x << ' ' << noise;
      }
    }
  }
}

TEST_F(Features, TheAngleKeepsTheFootOfAWallOutOfTheFloor) {
  buildRooms();
  const auto strangers = [](const FittedPlane& floor) {
    return floor.inliers.size() - countBelow(floor.inliers, 2 * FloorPoints);
  };
  // An angle of 0 is the loose fit, not the strictest: with 10 fewer than a third as many wall
  // points may slip in.
  const auto loose = fitPlane(points, 0), strict = fitPlane(points, 10);
  ASSERT_TRUE(loose && strict);
  EXPECT_LT(degreesBetween(strict->normal, {0, 0, 1}), 0.2);
  EXPECT_LT(strangers(*strict), strangers(*loose) / 3);
  EXPECT_FALSE(verifyPlanarity(points, *strict, 0.02));
}

TEST_F(Features, PropagationStopsAtTheWalls) {
  buildRooms();
  for (const double angle : {0, 15}) {
    const auto floor = propagatePlane(points, {0.4, 1.5, 0.01}, angle);
    ASSERT_TRUE(floor);
    EXPECT_LT(degreesBetween(floor->normal, {0, 0, 1}), 0.2);
    EXPECT_GT(countBelow(floor->inliers, FloorPoints), FloorPoints * 0.85);
    // The second room's floor lies in the same plane, so only the wall at x = 2 can stop the
    // growth.
    for (const uint32_t i : floor->inliers) ASSERT_TRUE(points[i].x < 2.1 && std::abs(points[i].z) < 0.02) << i;
  }
  const auto wall = propagatePlane(points, {4, 1, 0.5}, 15);
  ASSERT_TRUE(wall);
  EXPECT_LT(degreesBetween(wall->normal, {1, 0, 0}), 0.2);
  EXPECT_NEAR(wall->point.x, 4, 0.002);
}

TEST_F(Features, SegmentsByDistanceAtAnyScale) {
  EXPECT_THAT(segmentPoints(points), IsEmpty());
  Indices first(300), second(600);
  std::iota(first.begin(), first.end(), 0);
  std::iota(second.begin(), second.end(), 300);
  // The same shapes a thousand times larger must split alike, so no fixed distance can part them.
  for (const double size : {0.1, 100.0}) {
    points.clear();
    scatter(first.size(), {0, 0, size / 2}, {{size, 0, 0}, {0, size, 0}}, 0);
    scatter(second.size(), {}, {{2 * size, 0, 0}, {0, size, 0}}, 0);
    points.emplace_back(-size, 0, 0);
    points.emplace_back(NAN, 0, 0);
    // Segments come in the order of their first index, not by size. The lone point 900 forms its
    // own, and the NaN at 901 is in none.
    EXPECT_THAT(segmentPoints(points), ElementsAre(first, second, ElementsAre(900)));
  }
}

}  // namespace
}  // namespace Kestrava::Tests
