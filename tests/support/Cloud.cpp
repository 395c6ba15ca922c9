/*
 * Makes point clouds whose attributes follow from each point's id, writes them as scans and reads
 * them back. Tests compare two sorted lists of ids: idsWhere() works out the expected one from the
 * arrays, while Points::ids() and traverse() take the delivered one from the time stamps. add() is
 * where points enter, and it keeps the arrays in step.
 */
#include "tests/support/Cloud.h"

#include <random>

namespace Kestrava::Tests {

Cloud Cloud::random(size_t count, const PZBox& box, bool isLidar, int firstId) {
  Cloud cloud{.settings = {.isLidar = isLidar}, .firstId = firstId};
  // The seed comes from `firstId`, so the same call repeats its points, and clouds with different
  // first ids get different ones.
  std::mt19937 random(firstId + 1);
  const auto along = [&](int axis) {
    // Rounds to whole millimetres. If the box has faces off that grid, a point can end up to half
    // a millimetre outside it.
    return std::round(std::uniform_real_distribution(box.getMin()[axis], box.getMax()[axis])(random) * 1000) / 1000;
  };
  while (cloud.positions.size() < count) cloud.add({along(0), along(1), along(2)});
  return cloud;
}

Cloud Cloud::placed(size_t count, bool isLidar) {
  // A lidar cloud is 100 times as wide, and its scale 100 times as small, so both kinds cover the
  // same space once placed: 18 × 1.25 = 22.5 m along the scan's x axis.
  const double spread = isLidar ? 100 : 1;
  Cloud cloud = random(count, {PZVector3d(-9, -7, -2) * spread, PZVector3d(9, 7, 3) * spread}, isLidar);
  cloud.settings.translation = {512'345.678, 5'412'345.678, 312};
  cloud.settings.rotation = {5, -10, 37};
  cloud.settings.scale = PZVector3d(1.25, 0.75, 1.5) / spread;
  return cloud;
}

void Cloud::add(const PZVector3d& position) {
  // Must come before the push below, which changes the size.
  const size_t id = firstId + positions.size();
  // Scatters the id over 64 bits, from which the attributes take a byte or two each. The 1 added
  // keeps id 0 from giving zeros throughout.
  const uint64_t bits = (id + 1) * 0x9E3779B97F4A7C15;
  const auto byte = [bits](int index) { return static_cast<uint8_t>(bits >> (56 - 8 * index)); };
  positions.push_back(position);
  colors.emplace_back(byte(0), byte(1), byte(2), 255);
  intensities.push_back(byte(3));
  normals.push_back(NormalUtils::normalForIndex(byte(4) << 8 | byte(5)));
  // Stays empty for other clouds, so the array may be read only when `isLidar` is set.
  if (settings.isLidar) classifications.push_back(byte(6) % 5);
  // Ids that end in 9 belong to no segment; the others are split by the sign of x.
  segmentIds.push_back(id % 10 == 9 ? NoSegment : position.x > 0 ? 7 : 3);
  timeStamps.push_back(static_cast<double>(id));
}

ScanBuilder Cloud::builder() const {
  ScanBuilder scan = settings;
  scan.positions = positions;
  scan.colors = colors;
  scan.intensities = intensities;
  scan.normals = normals;
  scan.classifications = classifications;
  scan.segmentIds = segmentIds;
  scan.timeStamps = timeStamps;
  return scan;
}

std::wstring Cloud::write(const std::wstring& path) const {
  std::filesystem::create_directories(nativePath(path).parent_path());
  if (builder().write(path.c_str()) != PZCode::Ok) throw std::runtime_error(readLog());
  return path;
}

// `keeps` gets the index into the arrays, not the id. With firstId = 100, index 3 is returned as
// 103.
std::vector<int> Cloud::idsWhere(const std::function<bool(size_t)>& keeps) const {
  std::vector<int> ids;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (keeps(i)) ids.push_back(firstId + static_cast<int>(i));
  }
  return ids;
}

std::vector<int> Points::ids() const {
  std::vector<int> ids(buffer->GetTimeStamps(), buffer->GetTimeStamps() + buffer->GetPointCount());
  std::ranges::sort(ids);
  return ids;
}

Points request(IPZData& data, APZSpatialFilter* spatial, APZAttributeFilter* attribute, bool visibleOnly) {
  // Owns the buffer from the start, so it is released when the request throws as well.
  Points points;
  if (!data.getPointDataByPrecision(nullptr, 0, points.buffer, 0, spatial, attribute, PZAttribute::All, 0,
                                    visibleOnly)) {
    throw std::runtime_error(readLog());
  }
  return points;
}

std::vector<int> traverse(IPZData& data, unsigned portion, APZSpatialFilter* spatial, double millimetres) {
  std::vector<int> ids;
  Points points;
  EXPECT_TRUE(data.beginPointDataTraversal(nullptr, 0, spatial, PZAttribute::TimeStamp));
  // A portion that is not full ends the traversal. Ten points in portions of 4 arrive as 4, 4 and
  // 2; eight arrive as 4, 4 and 0. `portion` must be above zero, or the loop would not end.
  for (unsigned delivered = portion; delivered == portion;) {
    if (!data.getPointDataTraversal(points.buffer, portion, delivered, millimetres))
      throw std::runtime_error(readLog());
    // The buffer is used again for each portion, so `delivered` tells how many of its entries
    // count.
    ids.insert(ids.end(), points->GetTimeStamps(), points->GetTimeStamps() + delivered);
  }
  EXPECT_TRUE(data.endPointDataTraversal(points.buffer));
  std::ranges::sort(ids);
  return ids;
}

}  // namespace Kestrava::Tests
