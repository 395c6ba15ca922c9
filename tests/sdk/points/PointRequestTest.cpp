/*
 * Requests, traversals and counts on a scan file are checked against the same question answered by
 * brute force over the cloud that was written to it. A point's time stamp is its index in the
 * cloud, so ids match results to their sources in whatever order points arrive. The fixture's
 * tests run on a placed cloud, with and without lidar classifications, while the others build
 * clouds whose exact answer can be worked out. Later tests cover how scans are chosen by name and
 * visibility, and totals beyond 32 bits.
 */
#include "tests/site/ProjectXml.h"
#include "tests/support/Filters.h"

#include <set>

namespace Kestrava::Tests {
namespace {

// The members are initialised in the order they stand: the file needs the folder and the cloud, so
// moving `data` above either would write from an object not yet built. Cloud positions stay in the
// scan's own frame, and results come back with `placement` applied.
class PlacedScan : public TestWithParam<bool> {
 protected:
  TempFolder folder;
  Cloud cloud = Cloud::placed(6000, GetParam());
  Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  PZTransform placement = cloud.placement();
};

INSTANTIATE_TEST_SUITE_P(, PlacedScan, Bool(), [](auto kind) { return kind.param ? "Lidar" : "Terrestrial"; });

TEST_P(PlacedScan, ReturnsEveryAttributeAndPositionsToHalfAMillimetre) {
  // Shifts each point by up to 96 steps, so i = 96 moves by (0.96, -1.92, 2.88) mm and positions
  // fall between whole millimetres. The fixture's file was written before this, so the cloud is
  // written and opened again below.
  for (size_t i = 0; i < cloud.positions.size(); ++i)
    cloud.positions[i] += PZVector3d(1, -2, 3) * (1e-5 * double(i % 97));
  data = new IPZData(cloud.write(folder / L"unrounded.pzs").c_str());
  const Points points = request(*data);
  ASSERT_EQ(points.ids(), cloud.idsWhere([](size_t) { return true; }));
  ASSERT_EQ(points->GetLidarClassifications() != nullptr, GetParam());

  for (unsigned k = 0; k < points->GetPointCount(); ++k) {
    // The index comes from the time stamp, not from k, because the order of the result is not
    // assumed.
    const auto i = static_cast<size_t>(points->GetTimeStamps()[k]);
    // The inverse placement takes the result back to the scan's frame. The tolerance is half a
    // millimetre plus one micrometre of slack for arithmetic.
    ASSERT_TRUE(equals(placement.getInverse() * points.positions()[k], cloud.positions[i], 0.000501));
    ASSERT_EQ(points->GetColors()[k], cloud.colors[i]);
    ASSERT_EQ(points->GetIntensities()[k], cloud.intensities[i]);
    ASSERT_EQ(points->GetSegmentIds()[k], cloud.segmentIds[i]);
    ASSERT_TRUE(!GetParam() || points->GetLidarClassifications()[k] == cloud.classifications[i]);

    // A cross product with the normal is perpendicular to it, so the returned normal's dot product
    // with this tangent must vanish. Directions are only rotated, since a translation would change
    // them.
    const PZVector3d tangent = placement.rotateOnly(PZVector3d(cloud.normals[i]).cross({1, 2, 3})).normalized();
    ASSERT_NEAR(points->GetNormals()[k].dot(tangent), 0, 1e-5);
    // A reversed normal is perpendicular to the tangent too, so only the sign tells it apart.
    ASSERT_GT(points->GetNormals()[k].dot(placement.rotateOnly(PZVector3d(cloud.normals[i]))), 0);
  }
}

TEST_P(PlacedScan, FiltersKeepWhatBruteForceKeeps) {
  const std::vector<AttributeCase> attributeCases = everyAttributeFilter(cloud);
  for (const auto& [name, filter, keeps] : attributeCases) {
    EXPECT_EQ(request(*data, nullptr, filter.get()).ids(), cloud.idsWhere(keeps)) << name;
  }

  // Each spatial filter is paired with one attribute filter in rotation rather than with all of
  // them: with three attribute cases, the fourth spatial case would meet the first again.
  size_t turn = 0;
  for (const SpatialCase& spatial : everySpatialFilter(placement.getTranslation())) {
    SCOPED_TRACE(spatial.name);
    // Spatial filters judge placed coordinates, while attribute predicates need only the index.
    const auto inside = [&](size_t i) { return spatial.keeps(placement * cloud.positions[i]); };
    const std::vector<int> expected = cloud.idsWhere(inside);
    // Without enough passing points the comparisons below could hold for empty results.
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(request(*data, spatial.filter.get()).ids(), expected);
    EXPECT_EQ(traverse(*data, 777, spatial.filter.get()), expected);
    EXPECT_EQ(data->getPointCountTraversal(nullptr, 0, spatial.filter.get(), 0), expected.size());

    const AttributeCase& attribute = attributeCases[turn++ % attributeCases.size()];
    const std::vector<int> both = cloud.idsWhere([&](size_t i) { return inside(i) && attribute.keeps(i); });
    EXPECT_EQ(request(*data, spatial.filter.get(), attribute.filter.get()).ids(), both) << attribute.name;

    unsigned long long exact = 0, approximate = 0;
    EXPECT_TRUE(data->getPointCountByPrecision(nullptr, 0, 0, exact, spatial.filter.get(), attribute.filter.get()));
    // No attribute filter is given here, so the estimate is held against the spatial matches
    // alone, and only as a lower limit.
    EXPECT_TRUE(data->getApproximatePointCountByPrecision(nullptr, 0, 0, approximate, spatial.filter.get(), nullptr));
    EXPECT_EQ(exact, both.size());
    EXPECT_GE(approximate, expected.size());
  }
}

TEST_P(PlacedScan, APrecisionLeavesNoPointFarFromAReturnedOne) {
  for (const double precision : {1.6, 3.1}) {
    Points points;
    ASSERT_TRUE(data->getPointDataByPrecision(nullptr, 0, points.buffer, precision, nullptr, nullptr,
                                              PZAttribute::TimeStamp, 0, true));
    EXPECT_LT(points->GetPointCount(), cloud.positions.size() * 2 / 3);
    EXPECT_EQ(points->GetColors(), nullptr);
    // The request takes metres and the traversal millimetres, so 1.6 becomes 1600 and both must
    // choose the same points.
    EXPECT_EQ(traverse(*data, 100, nullptr, precision * 1000), points.ids());
    for (const PZVector3d& position : cloud.positions) {
      // The limit is the diagonal of a cube whose edge is the precision, the farthest apart that
      // two points in one such cube can be: about 2.77 m for 1.6 m.
      const auto isClose = [&, p = placement * position](auto& q) {
        return (p - q).length() <= std::sqrt(3) * precision;
      };
      ASSERT_TRUE(std::ranges::any_of(points.positions(), isClose));
    }
  }
}

TEST(PointRequest, APrecisionGivesOnePointForEachOccupiedCellOfItsGrid) {
  // A floor of 3 m by 3 m on a centimetre grid, which is split into four containers.
  Cloud floor;
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 300; ++j) floor.add({0.105 + i * 0.01, 0.105 + j * 0.01, 0.5});
  }
  const TempFolder folder;
  const Data data = new IPZData(floor.write(folder / L"floor.pzs").c_str());
  ASSERT_EQ(data->getScan(0).GetVoxelCount(), 4);

  // The largest power of two millimetres within each precision.
  for (const auto& [precision, cellEdge] : {std::pair(0.02, 0.016), {0.05, 0.032}, {0.3, 0.256}, {1.0, 0.512}}) {
    // All points share one height, so cells need only x and y. For a precision of 1 m, coordinates
    // from 0.105 to 3.095 fall into 7 cells of 0.512 m a side, 49 in all, and into 4 squares of 1
    // m a side, 16 in all; 49 lies between 16 and 4 * 16.
    std::set<std::pair<int, int>> cells, squares;
    for (const PZVector3d& p : floor.positions) {
      cells.emplace(int(p.x / cellEdge), int(p.y / cellEdge));
      squares.emplace(int(p.x / precision), int(p.y / precision));
    }
    Points points;
    ASSERT_TRUE(data->getPointDataByPrecision(nullptr, 0, points.buffer, precision, nullptr, nullptr, 0, 0, true));
    EXPECT_EQ(points->GetPointCount(), cells.size()) << precision;
    EXPECT_GE(points->GetPointCount(), squares.size()) << precision;
    EXPECT_LE(points->GetPointCount(), 4 * squares.size()) << precision;
  }
}

TEST(PointRequest, APrecisionThroughAFilterGivesOnePointForEachCellThatTheFilterKeeps) {
  // A wall of 0.6 m by 1.2 m scanned every 2 mm, on odd millimetres so that no point lies on the edge of a cell.
  Cloud wall;
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k < 600; ++k) wall.add({0.101 + i * 0.002, 0.501, 0.101 + k * 0.002});
  }
  const TempFolder folder;
  const Data data = new IPZData(wall.write(folder / L"wall.pzs").c_str());
  ASSERT_GT(data->getScan(0).GetVoxelCount(), 1);

  // The bounds are even millimetres and the points odd ones, so no point lies on a face of a box
  // and rounding cannot change what passes. The strip of 6 mm holds the columns at 0.301, 0.303
  // and 0.305; at a precision of 0.3 they fill one cell across and six upwards, so six points are
  // due.
  const std::pair<const char*, PZBox> boxes[] = {{"a section of 2 cm", {{0, 0, 1}, {1, 1, 1.02}}},
                                                 {"a slab of 20 cm", {{0, 0, 0.4}, {1, 1, 0.6}}},
                                                 {"a strip of 6 mm", {{0.3, 0, 0}, {0.306, 1, 2}}},
                                                 {"a box that cuts cells", {{0.15, 0.4, 0.334}, {0.43, 0.6, 0.778}}},
                                                 {"the whole wall", {{0, 0, 0}, {1, 1, 2}}}};
  for (const auto& [name, box] : boxes) {
    PZBoxSpatialFilter filter(box.getMin().data(), box.getMax().data());
    // The largest power of two millimetres within each precision.
    for (const auto& [precision, cellEdge] : {std::pair(0.02, 0.016), {0.05, 0.032}, {0.3, 0.256}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(precision));
      const auto cellOf = [&](const PZVector3d& p) {
        return std::tuple(int(p.x / cellEdge), int(p.y / cellEdge), int(p.z / cellEdge));
      };
      std::set<std::tuple<int, int, int>> cells;
      // A cell that the box cuts counts only if a point inside the box lies in it.
      for (const PZVector3d& p : wall.positions) {
        if (box.contains(p)) cells.insert(cellOf(p));
      }
      ASSERT_FALSE(cells.empty());

      Points points;
      ASSERT_TRUE(data->getPointDataByPrecision(nullptr, 0, points.buffer, precision, &filter, nullptr, 0, 0, true));
      std::set<std::tuple<int, int, int>> given;
      for (const PZVector3d& p : points.positions()) {
        EXPECT_TRUE(box.contains(p));
        given.insert(cellOf(p));
      }
      // Both checks are needed: two points in one cell and none in another would give the right
      // count, and a cell given twice would leave the set unchanged.
      EXPECT_EQ(points->GetPointCount(), cells.size());
      EXPECT_EQ(given, cells);

      unsigned long long exact = 0, approximate = 0;
      EXPECT_TRUE(data->getPointCountByPrecision(nullptr, 0, precision, exact, &filter, nullptr));
      EXPECT_TRUE(data->getApproximatePointCountByPrecision(nullptr, 0, precision, approximate, &filter, nullptr));
      EXPECT_EQ(exact, cells.size());
      EXPECT_GE(approximate, exact);
    }
  }
}

TEST_P(PlacedScan, CountsPercentagesAndLimitsAreExact) {
  // The case is picked by its place in the list, so reordering the spatial filters changes what
  // this test runs on.
  const SpatialCase box = everySpatialFilter(placement.getTranslation())[2];
  const std::vector<int> passing = request(*data, box.filter.get()).ids();
  Points points;
  // The request is an argument, so it has filled `points` before the body reads the ids.
  // `includes` needs both lists sorted, and it also rejects an id that occurs more often than in
  // `passing`.
  const auto gives = [&](bool succeeded, size_t count) {
    const std::vector<int> ids = points.ids();
    return succeeded && ids.size() == count && std::ranges::includes(passing, ids);
  };
  constexpr unsigned Ids = PZAttribute::TimeStamp;

  for (const size_t count : {size_t{0}, size_t{1}, size_t{333}, passing.size() - 1, passing.size() + 1}) {
    EXPECT_TRUE(
        gives(data->getPointDataByPointCount(nullptr, 0, points.buffer, count, box.filter.get(), nullptr, Ids, 0, true),
              std::min(count, passing.size())))
        << count;
  }
  // Negative and NaN percentages succeed with no points, and those above 100 give everything. Half
  // of an odd number rounds up: 7 passing points would give 4.
  const std::pair<double, size_t> percentages[] = {
      {-5, 0}, {NAN, 0}, {50, (passing.size() + 1) / 2}, {250, passing.size()}};
  for (const auto& [percentage, count] : percentages) {
    EXPECT_TRUE(gives(data->getPointDataByPercentage(nullptr, 0, points.buffer, percentage, box.filter.get(), nullptr,
                                                     Ids, ~0ull, true),
                      count))
        << percentage;
  }
  // A precision of 0 thins nothing, so the limit of 50 alone sets the count.
  EXPECT_TRUE(
      gives(data->getPointDataByPrecision(nullptr, 0, points.buffer, 0, box.filter.get(), nullptr, Ids, 50, true), 50));
}

TEST_P(PlacedScan, ATraversalDeliversEachPointOnce) {
  const std::vector<int> all = cloud.idsWhere([](size_t) { return true; });
  // The portions cover a short last one (6000 = 93 * 64 + 48), a last one of a single point, one
  // that fits exactly and one larger than the scan.
  for (const unsigned portion : {1u, 64u, 5999u, 6000u, ~0u}) EXPECT_EQ(traverse(*data, portion), all) << portion;
}

TEST_P(PlacedScan, FindsSegmentsAndTheScanOfAPosition) {
  const wchar_t* id = data->getScanInfo(0)->id;
  Points points;
  for (const int segment : {3, 7, 4, -1, int{NoSegment}}) {
    ASSERT_TRUE(data->getPointDataBySegmentPointCount(id, points.buffer, ~0ull, segment, nullptr, nullptr,
                                                      PZAttribute::TimeStamp, 0));
    EXPECT_EQ(points.ids(), cloud.idsWhere([&](size_t i) { return cloud.segmentIds[i] == segment; })) << segment;
  }

  int segment = -1;
  PZScanInfo info;
  for (size_t i = 0; i < 20; ++i) {
    // The probe lies 5 mm from the point, so the lookup must find a neighbour rather than an exact
    // match.
    const PZVector3d near = placement * cloud.positions[i] + PZVector3d(0.004, 0, 0.003);
    EXPECT_TRUE(data->calcSegmentId(id, near, segment) && segment == cloud.segmentIds[i]) << i;
    EXPECT_TRUE(data->detectPointBelonger(near, info) && info.id == std::wstring(id));
  }
  // Above the highest point no other point can be nearer than the step upwards, so 49 mm and 51 mm
  // bracket a reach of 5 cm.
  const PZVector3d top = std::ranges::max(request(*data).positions(), {}, &PZVector3d::z);
  EXPECT_TRUE(data->detectPointBelonger(top + PZVector3d(0, 0, 0.049), info));
  EXPECT_FALSE(data->detectPointBelonger(top + PZVector3d(0, 0, 0.051), info));
  EXPECT_FALSE(data->calcSegmentId(nullptr, top, segment));
}

TEST(PointRequest, ThinsADenseSpotBeforeASparseArea) {
  // The corner square holds about 100,250 of the 104,000 points, so an even share by count would
  // give it some 617 of the 640. Thinning dense spots first leaves about 640 / 16 = 40 in each
  // square.
  Cloud cloud = Cloud::random(4000, {{0, 0, 0}, {8.19, 8.19, 0}});
  for (const PZVector3d& p : Cloud::random(100'000, {{0, 0, 0}, {0.5, 0.5, 0}}).positions) cloud.add(p);
  const TempFolder folder;
  const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());

  Points points;
  ASSERT_TRUE(data->getPointDataByPointCount(nullptr, 0, points.buffer, 640, nullptr, nullptr, 0, 0, true));
  // Coordinates stay at or below 8.19, and 8.19 / 2.048 is just under 4, so the indices end at 3.
  // A wider cloud would write past the array.
  int inSquare[4][4] = {};
  for (const PZVector3d& p : points.positions()) ++inSquare[int(p.x / 2.048)][int(p.y / 2.048)];
  for (const auto& row : inSquare) EXPECT_THAT(row, Each(AllOf(Ge(30), Le(50))));
}

TEST(PointRequest, ChoosesScansByNameAndVisibility) {
  const TempFolder folder;
  Cloud cloud = Cloud::random(10, {{0, 0, 0}, {1, 1, 1}});
  cloud.settings.id = L"one";
  const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());

  Points points;
  // Names match by case, unknown and null ones are passed over, and a repeated name delivers its
  // scan again: two matches of 10 points make 20. The first two alone match nothing, which fails
  // the request and leaves no buffer.
  const wchar_t* names[] = {L"One", nullptr, L"one", L"one"};
  EXPECT_TRUE(data->getPointDataByPrecision(names, 4, points.buffer, 0, nullptr, nullptr, 0, 0, true));
  EXPECT_EQ(points->GetPointCount(), 20u);
  EXPECT_FALSE(data->getPointDataByPrecision(names, 2, points.buffer, 0, nullptr, nullptr, 0, 0, true));
  EXPECT_EQ(points.buffer, nullptr);

  unsigned delivered = 1;
  EXPECT_FALSE(data->beginPointDataTraversal(names, 1, nullptr, 0));
  EXPECT_FALSE(data->getPointDataTraversal(points.buffer, 5, delivered, 0));

  data->setScanVisible(0, false);
  EXPECT_FALSE(data->getScanInfo(0)->visible);
  EXPECT_EQ(request(*data)->GetPositions(), nullptr);
  EXPECT_THAT(traverse(*data, 5), IsEmpty());
  // The last argument set to false makes the request ignore visibility, so the hidden scan is
  // still read.
  EXPECT_EQ(request(*data, nullptr, nullptr, false)->GetPointCount(), 10u);
  data->isolateScan(0);
  EXPECT_EQ(request(*data)->GetPointCount(), 10u);
}

// A traversal reads each scan only when a portion reaches it, but delivers the scans that were shown as it began.
TEST(PointRequest, ATraversalDeliversTheScansShownAsItBegan) {
  const TempFolder folder;
  std::string scans;
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    const Cloud cloud = Cloud::random(100, {{0, 0, 0}, {1, 1, 1}}, false, i * 100);
    cloud.write(folder / (L"scan " + std::to_wstring(i) + L".pzs"));
    scans += Site::scanXml(std::to_string(i), "scan " + std::to_string(i) + ".pzs");
    // Scan 1 is left out because it is hidden before the traversal begins. The ids are added in
    // ascending order, which the comparison with the sorted result relies on.
    for (int id = i * 100; i != 1 && id < i * 100 + 100; ++id) shown.push_back(id);
  }
  const Data data = new IPZData(Site::writeProject(folder / L"site.pzp", scans).c_str());
  ASSERT_EQ(data->getScanCount(), 3);
  data->setScanVisible(1, false);

  Points points;
  std::vector<int> ids;
  ASSERT_TRUE(data->beginPointDataTraversal(nullptr, 0, nullptr, PZAttribute::TimeStamp));
  // Starting at 50 lets the loop run, and a portion that is not full ends it: 200 points make four
  // full portions and an empty fifth.
  for (unsigned delivered = 50; delivered == 50;) {
    ASSERT_TRUE(data->getPointDataTraversal(points.buffer, 50, delivered, 0));
    ids.insert(ids.end(), points->GetTimeStamps(), points->GetTimeStamps() + delivered);
    // The first portion of 50 cannot finish a scan of 100 points, so visibility changes while
    // scans are still to be delivered.
    data->setScanVisible(1, true);
    data->setScanVisible(2, false);
  }
  EXPECT_TRUE(data->endPointDataTraversal(points.buffer));
  std::ranges::sort(ids);
  EXPECT_EQ(ids, shown);
}

TEST(PointRequest, CountsPast32BitsAndRefusesToDeliverThatMany) {
  const TempFolder folder;
  const std::vector<PZVector3d> positions(100'000);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  ASSERT_EQ((ScanBuilder{.positions = positions, .id = L"a"}.write((folder / L"a.pzs").c_str())), PZCode::Ok);
  const Data data = new IPZData((folder / L"a.pzs").c_str());

  // Naming one small scan 43,000 times gives 43,000 * 100,000 = 4.3 billion points, just past the
  // 4,294,967,295 that 32 bits can hold, without a file of that size.
  std::vector<const wchar_t*> names(43'000, L"a");
  EXPECT_EQ(data->getPointCountTraversal(names.data(), 43'000, nullptr, 0), 4'300'000'000u);
  Points points;
  EXPECT_FALSE(data->getPointDataByPrecision(names.data(), 43'000, points.buffer, 0, nullptr, nullptr, 0, 0, true));
  EXPECT_THAT(readLog(), HasSubstr("more points than a buffer can count"));
}

}  // namespace
}  // namespace Kestrava::Tests
