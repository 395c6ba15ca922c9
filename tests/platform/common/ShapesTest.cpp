/*
 * Checks distances, intersections, bounds and rotations of simple shapes, mostly with 3-4-5
 * triangles that can be verified by hand. The search between two circles has no such easy answer
 * and is compared with dense sampling, which itself relies on the distance from a circle to a
 * point.
 */
#include <quillora/platform/common/PZBox2D.h>
#include <quillora/platform/common/PZCircle.h>
#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/common/VectorMath.h>

#include "tests/support/Testing.h"

#include <random>

namespace Kestrava::Tests {
namespace {

TEST(Circle, FindsTheShortestWayToAnotherAsBruteForceDoes) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> any(-2, 2);
  const auto vector = [&] { return PZVector3d{any(random), any(random), any(random)}; };
  for (int i = 0; i < 200; ++i) {
    // The exponential keeps each radius positive, between about 0.14 and 7.4.
    const PZCircle a{vector(), vector(), std::exp(any(random))}, b{vector(), vector(), std::exp(any(random))};
    const PZLineSegment3d gap = a.shortestDistance(b);
    // Both ends of the gap must lie on their circles, or a short gap would prove nothing.
    EXPECT_LT(a.shortestDistance(gap.getP1()).getLengthSqrd(), 1e-20);
    EXPECT_LT(b.shortestDistance(gap.getP2()).getLengthSqrd(), 1e-20);
    double shortest = INFINITY;
    for (double angle = 0; angle < 2 * Math::Pi; angle += 0.002) {
      shortest = std::min(shortest, b.shortestDistance(a.pointAt(angle)).getLengthSqrd());
    }
    // Samples can miss the true minimum but never undercut it, so only a longer answer is an
    // error.
    EXPECT_LE(gap.getLengthSqrd(), shortest + 1e-12) << i;
  }
}

TEST(Circle, AnswersWhenAllItsPointsAreEquallyNear) {
  const PZVector3d centre(1, 2, 3), axis = PZVector3d(1, 1, 1).normalized();
  const PZCircle circle(centre, axis, 3);
  EXPECT_NEAR(circle.shortestDistance(centre).getLengthSqrd(), 9, 1e-9);
  // Each point of the circle is 3 out and 4 down, so the square is 9 + 16. The wider circle below
  // differs by 3 in radius as well.
  EXPECT_NEAR(circle.shortestDistance(centre + axis * 4).getLengthSqrd(), 25, 1e-9);
  EXPECT_NEAR(circle.shortestDistance(PZCircle(centre + axis * 4, axis, 6)).getLengthSqrd(), 25, 1e-9);
}

TEST(LineSegment, MeasuresToItsNearestPoint) {
  const PZLineSegment2d segment({1, 1}, {11, 1});
  EXPECT_DOUBLE_EQ(segment.distanceToPoint({5, 3}), 2);
  EXPECT_DOUBLE_EQ(segment.distanceToPoint({-2, 5}), 5);
  EXPECT_DOUBLE_EQ(segment.distanceToPoint({14, 5}), 5);
  // A segment without length must act as a point, not divide by zero.
  EXPECT_DOUBLE_EQ(PZLineSegment2d({1, 1}, {1, 1}).distanceToPoint({4, 5}), 5);
}

TEST(Plane, MeetsALineUnlessItIsParallel) {
  const PZPlane plane({0, 0, 4}, PZVector3d(0, 0, 2));
  // The second vector is a direction, and the hit lies at -2/3 of it: the line extends both ways.
  EXPECT_THAT(plane.intersect({{1, 1, 0}, {3, 0, -3}}), Optional(isNear({-1, 1, 2})));
  EXPECT_FALSE(plane.intersect({{1, 1, 0}, {3, 0, 0}}));
  EXPECT_THAT(plane.projectionInPlane({7, 8, 9}), isNear({7, 8, 2}));
}

TEST(Box2D, GrowsByPointsAndIgnoresAnEmptyBox) {
  PZBox2D box;
  EXPECT_FALSE(box.contains({}));
  box.updateBounds(PZVector2d(4, -1));
  box.updateBounds(PZBox2D({1, 2}, {2, 3}));
  box.updateBounds(PZBox2D());
  // Had the empty box started at the origin, the lower x would be 0 instead of 1.
  EXPECT_EQ(box, PZBox2D({1, -1}, {4, 3}));
  EXPECT_TRUE(box.contains({4, 3}));
}

TEST(VectorMath, TurnsOneVectorOntoAnotherAlsoWhenTheyAreParallel) {
  const PZVector3d centre(5, 6, 7);
  // Some pairs are equal, opposite or nearly so. Their cross product is zero or mostly rounding,
  // yet the axis must still be a unit vector at right angles to both.
  const PZVector3d directions[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, -3}, {0.1, 0.2, 0.3}, {-0.3, -0.6, -0.9}, {1e-9, 0, 1}};
  for (const PZVector3d& a : directions) {
    for (const PZVector3d& b : directions) {
      const PZVector3d axis = Math::getNormalizedOrthogonalVector(a, b);
      EXPECT_THAT(Math::rotatePoint(centre + a.normalized(), axis, centre, Math::angleBetween(a, b)),
                  isNear(centre + b.normalized()));
    }
  }
  EXPECT_EQ(Math::angleBetween({}, {-1, -1, -1}), 0);
  // A zero vector has angle 0 to others but is parallel to none.
  EXPECT_FALSE(Math::areParallel({}, {1, 0, 0}, 0.1));
}

TEST(VectorMath, SpreadsPointsEvenlyRoundACircle) {
  const PZVector3d normal(0, 3, 4);
  const std::vector<PZVector3d> points = Math::generateCircle(normal, 2, 4);
  ASSERT_THAT(points, SizeIs(4));
  // Neighbours a quarter turn apart at radius 2 have a cross product of length 4, and its
  // direction fixes the sense of rotation about the normal.
  for (int i = 0; i < 4; ++i) EXPECT_THAT(points[i].cross(points[(i + 1) % 4]), isNear(normal.normalized() * 4));
}

}  // namespace
}  // namespace Kestrava::Tests
