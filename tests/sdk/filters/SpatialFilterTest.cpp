/*
 * Checks the geometry behind the filters that keep points by position. A filter answers for one
 * point with Inside or Outside, and for a box also with Intersects, which promises nothing; the
 * other two verdicts have to hold for all points in the box. The first test moves each filter and
 * compares both answers with a separate rule at random places. The rest fix the answers on
 * surfaces, outlines and thin shapes, and the order of a hull.
 */
#include "tests/support/Filters.h"

#include <random>

namespace Kestrava::Tests {
namespace {

using SpatialFilterGeometryUtility::convexHull;
using SpatialFilterGeometryUtility::pointInPolygon;
using enum APZSpatialFilter::FilterResult;

PZBuffer<PZVector2d> figure(const std::vector<PZVector2d>& vertices) {
  PZBuffer<PZVector2d> buffer;
  buffer.Append(vertices.data(), vertices.size());
  return buffer;
}

TEST(SpatialFilter, AVerdictOnABoxHoldsForItsPointsAfterAnyTransform) {
  const PZTransform mirrored = PZTransform::fromPlacement({3, 5e6, 1}, {20, 30, 40}, {1.5, -0.5, 1});
  std::mt19937 random(1);
  const auto between = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };

  for (const PZTransform& transform : {PZTransform::fromTranslation({1, 2, 3}), mirrored}) {
    const PZTransform back = transform.getInverse();
    for (const auto& [name, filter, keeps] : everySpatialFilter({})) {
      const SpatialFilterPtr moved = cloneOf(transformed(filter.get(), transform).get());
      if (!moved) continue;
      int decided = 0;
      for (int i = 0; i < 500; ++i) {
        const PZVector3d min = transform * PZVector3d(between(-9, 9), between(-9, 9), between(-9, 9));
        // Every seventh box is flat in y and every third in z, so i = 21 gives a bare segment
        // along x.
        const PZVector3d size(between(0, 4), i % 7 ? between(0, 4) : 0, i % 3 ? between(0, 4) : 0);
        const auto verdict = moved->checkVoxel(min.data(), (min + size).data());
        // Intersects is accepted for any box below, so a filter that never decided would pass
        // without this count.
        decided += verdict != Intersects;
        for (int k = 0; k < 20; ++k) {
          const PZVector3d p = min + PZVector3d(between(0, size.x), between(0, size.y), between(0, size.z));
          // The expected answer comes from moving the point back and asking the rule for the
          // filter in its first place.
          const auto expected = keeps(back * p) ? Inside : Outside;
          ASSERT_EQ(moved->checkPoint(p.data()), expected) << name;
          ASSERT_THAT(verdict, AnyOf(expected, Intersects)) << name;
        }
      }
      EXPECT_GT(decided, 200) << name;
    }
  }
}

TEST(SpatialFilter, AThinVolumeThroughABoxIsNotMissed) {
  const double min[] = {0, 0, 0}, max[] = {10, 10, 10}, far[] = {-20, 4, 5}, axis[] = {1, 0.01, 0.01};
  // The cylinder runs through the box from about (0, 4.2, 5.2) to (10, 4.3, 5.3) and contains none
  // of its corners, so a test of the corners alone would miss it.
  EXPECT_EQ(PZCircleSpatialFilter(far, axis, 0.01).checkVoxel(min, max), Intersects);
  // Here min serves as a zero axis, which makes a sphere. It reaches 0.1 through the face at x =
  // 0.
  EXPECT_EQ(PZCircleSpatialFilter(PZVector3d(-1, 5, 5).data(), min, 1.1).checkVoxel(min, max), Intersects);
  EXPECT_EQ(PZPolySpatialFilter(figure({{1, 1}, {2, 1}, {1, 2}}), {}, {}).checkVoxel(min, max), Intersects);
  EXPECT_EQ(PZPolySpatialFilter(figure({}), {}, {}).checkVoxel(min, max), Outside);
}

TEST(SpatialFilter, KindsDifferOnTheirSurface) {
  const double zero[] = {0, 0, 0}, one[] = {1, 1, 1}, floor[] = {0, 0, 1, 0};
  PZMultiPlaneSpatialFilter planes;
  planes.AddPlane(floor);
  EXPECT_EQ(planes.checkPoint(zero), Inside);
  EXPECT_EQ(PZPlaneSpatialFilter(floor).checkPoint(zero), Outside);
  EXPECT_EQ(PZPlaneSpatialFilter(floor).checkVoxel(zero, one), Intersects);
  EXPECT_EQ(PZMultiSpatialFilter(PZMultiSpatialFilter::Union).checkPoint(zero), Outside);
  EXPECT_EQ(PZMultiSpatialFilter(PZMultiSpatialFilter::Intersection).checkVoxel(zero, one), Inside);

  const PZBoxSpatialFilter box(zero, one);
  EXPECT_EQ(box.checkPoint(one), Inside);
  EXPECT_EQ(SpatialFilterPtr(box.transformFilter({}))->getType(), APZSpatialFilter::FilterType::Box);
  // Turned by one radian, the box no longer lies along the axes, so another kind of filter has to
  // carry it.
  EXPECT_EQ(SpatialFilterPtr(box.transformFilter({{{0, 0, 1}, 1.0}, {}}))->getType(),
            APZSpatialFilter::FilterType::Multi);
  const SpatialFilterPtr doubled(box.transformFilter({PZRotationMatrix::fromScale({2, 2, 2}), {}}));
  for (const PZVector3d corner : {PZVector3d(0, 0, 0), {2, 2, 2}, {2, 0, 1}})
    EXPECT_EQ(doubled->checkPoint(corner.data()), Inside) << "a moved box keeps its faces";
}

TEST(SpatialFilter, MultiPlaneRecordsThePlanesThatCut) {
  const double planes[] = {1, 0, 0, -1, 0, 1, 0, -1, 0, 0, 1, 5}, min[] = {0, 0, 0}, max[] = {2, 2, 2};
  PZMultiPlaneSpatialFilter filter;
  filter.AddPlanes(planes, 3);
  // Takes the first plane, x >= 1, out of the tests: (0, 2, 0) fails it and is still Inside.
  filter.SetPlanesOnGPU(1);
  EXPECT_EQ(filter.checkPoint(PZVector3d(0, 2, 0).data()), Inside);

  PZBuffer<unsigned> record;
  // With a record set, checkVoxel changes what checkPoint does. Over the box from 0 to 2 only y >=
  // 1 cuts, as z >= -5 holds throughout, so plane 1 alone is recorded. After that z = -9 passes
  // and y = 0 still fails.
  filter.SetIntersectedPlanes(&record);
  EXPECT_EQ(filter.checkVoxel(min, max), Intersects);
  EXPECT_THAT(std::vector(record.begin(), record.end()), ElementsAre(1));
  EXPECT_EQ(filter.checkPoint(PZVector3d(0, 2, -9).data()), Inside);
  EXPECT_EQ(filter.checkPoint(PZVector3d(2, 0, 0).data()), Outside);
}

TEST(Polygon, AnswersOnTheOutlineAndLevelWithAVertex) {
  const auto square = figure({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The left edge, with its two corners, is outside, and the rest of the outline is inside.
  for (const PZVector2d p : {PZVector2d(0.5, 0), {1, 0.5}, {0.5, 1}, {1, 0}, {1, 1}})
    EXPECT_TRUE(pointInPolygon(p, square));
  for (const PZVector2d p : {PZVector2d(0, 0.5), {0, 0}, {0, 1}, {-1, 0}, {-1, 1}})
    EXPECT_FALSE(pointInPolygon(p, square));

  const auto notched = figure({{0, 0}, {4, 0}, {4, 2}, {2, 1}, {1, 2}});
  EXPECT_FALSE(pointInPolygon({0, 2}, figure({{0, 0}, {2, 0}, {1, 2}})));
  // This point is level with the notch at (2, 1), and the next one with the peaks on both sides of
  // it. Miscounting such a vertex could flip the answer.
  EXPECT_TRUE(pointInPolygon({1, 1}, notched));
  EXPECT_FALSE(pointInPolygon({2, 2}, notched));
}

TEST(Polygon, HullRunsCounterClockwiseFromTheTop) {
  const auto hullOf = [](const std::vector<PZVector2d>& points) {
    PZBuffer<PZVector2d> hull, buffer = figure(points);
    convexHull(hull, buffer);
    return hull;
  };
  // The hull starts at the rightmost of the highest points. (1, 2) lies on the top edge and stays,
  // while (2, 1) on the closing edge, the inner point and the second (0, 0) go.
  EXPECT_TRUE(hullOf({{0, 0}, {2, 0}, {0, 2}, {2, 1}, {1, 0.5}, {2, 2}, {0, 0}, {1, 2}}) ==
              figure({{2, 2}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}));
  EXPECT_TRUE(hullOf({{3, 3}, {3, 3}}) == figure({{3, 3}}));
}

}  // namespace
}  // namespace Kestrava::Tests
