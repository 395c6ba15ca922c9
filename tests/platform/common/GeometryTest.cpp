/*
 * Checks transforms, planes, boxes, projections and the table of normals against results worked
 * out by hand or by searching the whole table. Several tests share one transform that is hard on
 * rounding and on orientation, so a shortcut that holds only for plain rotations shows up. The
 * random normals come from a fixed seed, which makes a failure repeatable.
 */
#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/common/PZProjection.h>

#include "tests/support/Testing.h"

#include <random>

namespace Kestrava::Tests {
namespace {

// The negative scale mirrors and the scales differ, so normals cannot be turned like ordinary
// directions. Near 5.4 million, neighbouring doubles are about 1e-9 apart, hence the tolerances of
// 1e-8.
const PZTransform Skewed = PZTransform::fromPlacement({500'000, 5'400'000, 30}, {10, 20, 30}, {2, 0.5, -3});

TEST(Transform, ScalesThenTurnsAboutXYZThenMoves) {
  const PZTransform placement = PZTransform::fromPlacement({10, 20, 30}, {90, 90, 90}, {2, 3, 4});
  // Scaling gives (2, 3, 4), the turn about X (2, -4, 3), about Y (3, -4, -2) and about Z (4, 3,
  // -2); the move comes last.
  EXPECT_THAT(placement * PZVector3d(1, 1, 1), isNear({14, 23, 28}));

  const double rows[] = {0, 0, 4, 10, 0, 3, 0, 20, -2, 0, 0, 30, 0, 0, 0, 1};
  EXPECT_TRUE(equals(PZTransform::fromRowMajor(rows), placement));
  EXPECT_TRUE(equals(PZTransform::fromColumnMajor(PZProjection(placement).toColumnMajor().data()), placement));
}

TEST(Transform, InvertsAScaleAndRefusesASingularMap) {
  EXPECT_THAT(Skewed.getInverse() * (Skewed * PZVector3d(1, 2, 3)), isNear({1, 2, 3}, 1e-8));
  EXPECT_NEAR(Skewed.getRotation().largestStretch(), 3, 1e-9);
  // The determinant here is only 1e-18, so smallness alone must not count as singular.
  EXPECT_TRUE(PZTransform::fromPlacement({}, {}, {1e-6, 1e-6, 1e-6}).isInvertible());
  for (const double scale : {0.0, double{NAN}, double{INFINITY}}) {
    EXPECT_EQ(PZTransform::fromPlacement({1, 2, 3}, {10, 20, 30}, {1, scale, 1}).getInverse(), PZTransform()) << scale;
  }
}

TEST(Plane, KeepsItsPointsAndSidesUnderASkewingTransform) {
  const PZVector3d a(1, 0, 0), b(0, 1, 0), c(0, 0, 1);
  PZPlane plane(a, b, c);
  plane.transform(Skewed);
  for (const PZVector3d& point : {a, b, c}) EXPECT_NEAR(plane.valueAt(Skewed * point), 0, 1e-8);
  // The origin lies behind the plane, and the mirroring must not swap the sides, as rebuilding the
  // plane from its three moved points would.
  EXPECT_LT(plane.valueAt(Skewed * PZVector3d()), 0);
  EXPECT_NEAR(plane.getNormal().length(), 1, 1e-12);
}

TEST(Box, GrowsAndTransformsButEmptyStaysEmpty) {
  PZBox box({0, 0, 0}, {2, 1, 1});
  // Adding an empty box must change nothing, even after it went through a transform.
  box.updateBounds(PZBox().getTransformed(Skewed));
  const PZBox turned = box.getTransformed(PZTransform::fromPlacement({}, {0, 0, 90}, {1, 1, 1}));
  EXPECT_THAT(turned.getMin(), isNear({-1, 0, 0}));
  EXPECT_THAT(turned.getMax(), isNear({0, 2, 1}));
  // The point is 3 away in x, 4 in y and within the box in z, which gives 5.
  EXPECT_EQ(box.distanceTo({5, 5, 0.5}), 5);
  EXPECT_TRUE(box.intersects({{2, 1, 1}, {3, 3, 3}}));
  EXPECT_FALSE(box.intersects(PZBox()));
}

TEST(Projection, MapsTheFrustumToTheUnitCube) {
  const PZTransform view = lookAt({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
  const auto project = [&](const PZProjection& projection, const PZVector3d& point) {
    const PZVector4d clip = projection * view * PZVector4d(point, 1);
    return clip.xyz() / clip.w;
  };
  // At distance 10 the half height is 10 and, with aspect 2, the half width 20, so this is a far
  // corner. The near plane maps to -1.
  EXPECT_THAT(project(PZProjection::perspective(Math::Pi / 2, 2, 1, 10), {20, 0, 10}), isNear({1, 1, 1}));
  EXPECT_THAT(project(PZProjection::perspective(Math::Pi / 2, 2, 1, 10), {-2, -9, 0}), isNear({-1, 0, -1}));
  EXPECT_THAT(project(PZProjection::orthographic(8, 4, 1, 10), {4, -9, -2}), isNear({1, -1, -1}));
}

TEST(NormalTable, AnswersTheNearestEntry) {
  std::mt19937 random(1);
  std::normal_distribution<float> component;
  for (int i = 0; i < 300; ++i) {
    const PZVector3f normal = PZVector3f{component(random), component(random), component(random)}.normalized();
    // No two unit vectors are further apart than 2.
    float nearest = 2;
    for (unsigned index = 0; index < NormalUtils::TableSize; ++index) {
      nearest = std::min(nearest, (NormalUtils::normalForIndex(index) - normal).length());
    }
    // Distances are compared instead of indices, since two entries may be equally near. The factor
    // 7 shows that the length of the input does not matter.
    EXPECT_NEAR((NormalUtils::normalForIndex(NormalUtils::indexForNormal(normal * 7)) - normal).length(), nearest,
                1e-6);
    EXPECT_LT(nearest, Math::toRadians(1.3));
  }
  for (const PZVector3f axis : {PZVector3f(1, 0, 0), {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}) {
    EXPECT_EQ(NormalUtils::normalForIndex(NormalUtils::indexForNormal(axis)), axis);
  }
  EXPECT_EQ(NormalUtils::indexForNormal({NAN, 0, 0}), 0u);
}

}  // namespace
}  // namespace Kestrava::Tests
