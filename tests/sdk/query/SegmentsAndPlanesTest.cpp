/*
 * Asks the segment and plane queries about a small synthetic room whose right answers can be
 * counted by hand. The fixture writes the room to a scan file, opens it and creates the query; the
 * tests then ask with positions in placed coordinates. Delivered points come back in those
 * coordinates too, shifted once a geo reference is set, while the box of a segment's record stays
 * in the scan's own. The last test builds its own cloud, in which a plane exists around the seed
 * but not overall.
 */
#include "tests/support/Cloud.h"

namespace Kestrava::Tests {
namespace {

/// A floor of 4 × 2 m with a wall at x = 0 and another at y = 0, on a 4 cm grid. The floor and the first wall are
/// segment 1, the second wall is segment 2, and a lamp is in none.
class SegmentsAndPlanes : public Test {
 protected:
  static Cloud corner() {
    Cloud cloud{.settings = {.id = L"room", .translation = {512'000, 5'412'000, 300}, .rotation = {0, 0, 90}}};
    // Indices start at 1, so 100 columns span 0.04 to 4 m and no point lies on an edge that two
    // surfaces share. A wall's lowest row is 4 cm above the floor, which keeps it out of a floor
    // fitted with a tolerance of 0.01.
    const auto addGrid = [&](const PZVector3d& u, int columns, const PZVector3d& v, int rows, uint16_t segment) {
      for (int i = 0; i < columns * rows; ++i) {
        cloud.add((u * (1 + i % columns) + v * (1 + i / columns)) * 0.04);
        cloud.segmentIds.back() = segment;
      }
    };
    addGrid({1, 0, 0}, 100, {0, 1, 0}, 50, 1);
    addGrid({0, 1, 0}, 50, {0, 0, 1}, 60, 1);
    addGrid({1, 0, 0}, 100, {0, 0, 1}, 60, 2);
    // A grid of one by one: (50, 25, 50) × 0.04 puts the lamp at (2, 1, 2).
    addGrid({50, 25, 0}, 1, {0, 0, 50}, 1, NoSegment);
    return cloud;
  }

  // The order of these members matters: the folder and the cloud must exist before the data opens
  // the file written from them, and destruction runs the other way, from the query back to the
  // folder.
  const TempFolder folder;
  const Cloud cloud = corner();
  const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  const PZAutoPtr<APZQuery> query = data->createQuery();
  // The probes lie on their surface or 1 to 2 cm off it, while inMidAir is 1 m away from the
  // floor, the long wall and the lamp, which are nearest to it.
  const PZVector3d onFloor = cloud.placement() * PZVector3d(2, 1, 0.01),
                   onEndWall = cloud.placement() * PZVector3d(0, 1, 1),
                   onLongWall = cloud.placement() * PZVector3d(2, 0.02, 1),
                   onLamp = cloud.placement() * PZVector3d(2, 1, 2), inMidAir = cloud.placement() * PZVector3d(2, 1, 1);
  PZVector3d point, normal;
  PZBuffer<PZVector3d> inliers;
};

TEST_F(SegmentsAndPlanes, APositionLeadsToItsScanAndSegment) {
  void* container = nullptr;
  ASSERT_TRUE(query->DetectPointScan(&onFloor, &container));
  EXPECT_GT(PZVoxel(static_cast<VoxelContainer*>(container)).GetPointCount(31), 5000u);
  // A miss must also clear the container that the hit before it left in the variable.
  EXPECT_FALSE(query->DetectPointScan(&inMidAir, &container));
  EXPECT_EQ(container, nullptr);

  const wchar_t* names[] = {L"other", L"room"};
  wchar_t* id = nullptr;
  // The count decides how many names are considered: with 1 only "other" is, so a position in
  // "room" is not found.
  EXPECT_FALSE(query->DetectPointScanId(names, 1, &onFloor, &id));
  ASSERT_TRUE(query->DetectPointScanId(names, 2, &onFloor, &id));
  EXPECT_STREQ(std::unique_ptr<wchar_t[]>(id).get(), L"room");

  EXPECT_EQ(query->DetectPointSegmentId(nullptr, 0, &onLongWall), 2);
  // Three failures stay distinct: a point in no segment gives NoSegment, a position without a
  // point gives -1, and a list of scans that leaves out the right one gives 0.
  EXPECT_EQ(query->DetectPointSegmentId(nullptr, 0, &onLamp), NoSegment);
  EXPECT_EQ(query->DetectPointSegmentId(nullptr, 0, &inMidAir), -1);
  EXPECT_EQ(query->DetectPointSegmentId(names, 1, &onLongWall), 0);

  int segment = 0;
  PZSegmentInfo info;
  // The lamp has no segment to describe, yet the id of its scan is filled in.
  EXPECT_FALSE(query->GetSegmentInfo(L"room", &onLamp, &segment, &info));
  EXPECT_STREQ(info.scanId, L"room");
  ASSERT_TRUE(query->DetectPointSegmentInfo(nullptr, 0, &onLongWall, &segment, &info));
  EXPECT_EQ(segment, 2);
  EXPECT_TRUE(info.hasPoints);
  // This box is not placed: columns 1 to 100 and rows 1 to 60, times 0.04, give x from 0.04 to 4
  // and z from 0.04 to 2.4.
  EXPECT_THAT(info.box.getMin(), isNear({0.04, 0, 0.04}));
  EXPECT_THAT(info.box.getMax(), isNear({4, 0, 2.4}));
  EXPECT_TRUE(equals(info.footprintMax, {4, 0}) && equals(info.footprintMin, {0.04f, 0}));
}

TEST_F(SegmentsAndPlanes, BadIndicesAndNullPointersAnswerFalse) {
  unsigned int id = 0;
  PZSegmentInfo info;
  const auto pixel = [](int scan, int container, int index) {
    return PZIntersectionPixel(0, 0, 0, scan, {}, container, index);
  };
  const PZIntersectionPixel good = pixel(0, 0, 0);
  EXPECT_TRUE(query->GetPointSegmentInfo(&good, &id, &info));
  // Each pixel has one index out of range. There is a single scan, and 99'999 lies past all 14'001
  // points of the cloud.
  for (const auto& bad :
       {pixel(-1, 0, 0), pixel(1, 0, 0), pixel(0, -1, 0), pixel(0, 9, 0), pixel(0, 0, -1), pixel(0, 0, 99'999)}) {
    EXPECT_FALSE(query->GetPointSegmentId(&bad, &id));
  }
  // The cloud keeps its segment ids in 16 bits. Cut to that width, 65537 would become the existing
  // segment 1, so the range has to be checked before any narrowing.
  for (const int segment : {-1, 3, 65535, 65537}) EXPECT_FALSE(query->GetSegmentInfoAt(0, segment, &info)) << segment;

  int segment = 0;
  const Points all = request(*data);
  // Each call has one unusable argument, a null pointer or, in the last, a negative segment. A
  // null list of scans with count 0 is not the fault, since other tests pass it and succeed.
  const bool answers[] = {query->DetectPointScan(&onFloor, nullptr),
                          query->DetectPointScanId(nullptr, 0, &onFloor, nullptr),
                          query->GetPointSegmentId(nullptr, &id),
                          query->GetPointSegmentInfo(&good, nullptr, &info),
                          query->GetPointSegmentInfo(&good, &id, nullptr),
                          query->CalcSegmentId(nullptr, &onFloor, &segment),
                          query->CalcSegmentId(L"room", nullptr, &segment),
                          query->GetSegmentInfo(L"room", &onFloor, nullptr, &info),
                          query->GetSegmentInfo(L"room", &onFloor, &segment, nullptr),
                          query->DetectPointSegmentInfo(nullptr, 0, nullptr, &segment, &info),
                          query->FitPlane(nullptr, &point.x, &normal.x, inliers, 9, 0),
                          query->FitPlane(all.buffer, nullptr, &normal.x, inliers, 9, 0),
                          query->PropagatePlane(all.buffer, nullptr, &point.x, &normal.x, inliers, 0),
                          query->FitPlaneInSegment(nullptr, 1, &onFloor, &point.x, &normal.x, inliers, 0, 9, 0),
                          query->FitPlaneInSegment(L"room", -1, &onFloor, &point.x, &normal.x, inliers, 0, 9, 0)};
  EXPECT_THAT(answers, Each(false));
}

TEST_F(SegmentsAndPlanes, DeliversASegmentWhereTheQueryPlacesIt) {
  Points whole, some;
  ASSERT_TRUE(query->GetPointsInSegment(L"room", 2, whole.buffer, -1, PZAttribute::TimeStamp));
  EXPECT_EQ(whole.ids(), cloud.idsWhere([&](size_t i) { return cloud.segmentIds[i] == 2; }));

  // The long wall has y = 0 in the scan. The turn by 90° about z puts it at x = 512'000, and
  // taking off the translation brings that to 0.
  query->SetGeoReference(cloud.settings.translation.data());
  ASSERT_TRUE(query->GetPointDataBySegment(L"room", some.buffer, 100, 2, nullptr, nullptr, 0, 0));
  ASSERT_EQ(some->GetPointCount(), 100u);
  for (const PZVector3d& position : some.positions()) ASSERT_NEAR(position.x, 0, 1e-6);
  EXPECT_FALSE(query->GetPointDataBySegment(L"other", some.buffer, 100, 2, nullptr, nullptr, 0, 0));
  // The failed call must not leave the 100 points of the one before in the buffer.
  EXPECT_EQ(some.buffer, nullptr);
}

TEST_F(SegmentsAndPlanes, FitsWhatIsPlanarAndOtherwisePropagates) {
  const Points all = request(*data);
  // The largest plane, the long wall, has 6000 of 14'001 points, so no plane holds even half of
  // the cloud.
  EXPECT_FALSE(query->FitPlane(all.buffer, &point.x, &normal.x, inliers, 0.01, 15));
  EXPECT_EQ(normal, PZVector3d());

  ASSERT_TRUE(query->FitOrPropagatePlane(all.buffer, &onEndWall, &point.x, &normal.x, inliers, 0.01, 15));
  EXPECT_THAT(normal, isNear({0, 1, 0}, 1e-6));
  EXPECT_NEAR(point.y, onEndWall.y, 1e-6);
  // The end wall has 50 × 60 = 3000 points. Growing from the seed may miss some of them, but must
  // take none from the other surfaces.
  EXPECT_THAT(inliers.GetSize(), AllOf(Gt(2700u), Le(3000u)));
  for (const PZVector3d& inlier : inliers) ASSERT_NEAR(inlier.y, onEndWall.y, 1e-6);

  // Most of segment 1 is the floor, so the seed is not asked, and need not be given.
  for (const PZVector3d* seed : {&onEndWall, static_cast<const PZVector3d*>(nullptr)}) {
    normal = {};
    ASSERT_TRUE(query->FitPlaneInSegment(L"room", 1, seed, &point.x, &normal.x, inliers, 0, 0.01, 0));
    EXPECT_THAT(normal, isNear({0, 0, 1}, 1e-6));
    // Exactly the floor: 5000 of the segment's 8000 points, without the end wall.
    EXPECT_EQ(inliers.GetSize(), 5000u);
  }
  EXPECT_FALSE(query->FitOrPropagatePlane(all.buffer, nullptr, &point.x, &normal.x, inliers, 0.01, 15));
  EXPECT_FALSE(query->FitPlaneInSegment(L"room", 1, &onFloor, &point.x, &normal.x, inliers, 2, 0.01, 0));
}

TEST(PlaneFitting, DoesNotPropagateWhereTheFitFindsNoPlane) {
  // A small patch of floor in a cloud of dust: the seed has a plane around it, but the points as a whole have none.
  Cloud cloud = Cloud::random(6000, {{0, 0, 0}, {10, 10, 10}});
  // A patch of 20 × 20 points, 1 cm apart around the seed, makes up 400 of 6400 points.
  for (int i = 0; i < 400; ++i) cloud.add({1 + 0.01 * (i % 20), 1 + 0.01 * (i / 20), 5});
  const TempFolder folder;
  const Data data = new IPZData(cloud.write(folder / L"dust.pzs").c_str());
  const PZAutoPtr<APZQuery> query = data->createQuery();
  const Points all = request(*data);
  const PZVector3d seed(1.1, 1.1, 5);
  PZVector3d point, normal;
  PZBuffer<PZVector3d> inliers;
  ASSERT_TRUE(query->PropagatePlane(all.buffer, &seed, &point.x, &normal.x, inliers, 0));
  EXPECT_THAT(normal, isNear({0, 0, 1}, 1e-3));

  // Cleared because PropagatePlane has just filled it, which would hide whether the next call
  // writes a normal.
  normal = {};
  EXPECT_FALSE(query->FitOrPropagatePlane(all.buffer, &seed, &point.x, &normal.x, inliers, 0.01, 0));
  EXPECT_EQ(normal, PZVector3d());
}

}  // namespace
}  // namespace Kestrava::Tests
