/*
 * Checks the handle through which a host loads the points of one container level by level, and the
 * cache and the packed records beneath it. The fixture writes 3000 points that fall into a single
 * container and takes a handle to it. The tests load levels from the file or from raw bytes, let
 * the cache evict them, and compare counts, levels and bits with values worked out beforehand.
 */
#include <quillora/project/PZProjectData.h>

#include "tests/support/Cloud.h"

#include <set>

namespace Kestrava::Tests {
namespace {

class Voxel : public Test {
 protected:
  PointCloudProject& project() { return data->getWorldObject()->getPointCloudProject(); }

  TempFolder folder;
  Cloud cloud = Cloud::random(3000, {{4.1, 0, 0}, {8.1, 4, 0.5}});
  std::wstring path = cloud.write(folder / L"scan.pzs");
  Data data = new IPZData(path.c_str());
  PZVoxel voxel = data->getScan(0).GetVoxel(0);
};

TEST_F(Voxel, ALevelHoldsOnePointForEachOccupiedCell) {
  ASSERT_EQ(data->getScan(0).GetVoxelCount(), 1);
  EXPECT_THAT(voxel.GetMinExtent(), isNear({4.096, 0, 0}));
  EXPECT_THAT(voxel.GetMaxExtent(), isNear({8.192, 4.096, 4.096}));

  for (int level = 0; level < voxel.GetMaximumLOD(); ++level) {
    const auto cellOf = [&](const PZVector3d& p) {
      // A level cuts the container into cells of 4096 >> level millimetres. The added half makes a
      // value just short of a cell border count as on it: at level 2, 5119.6 mm gives (5119.6 +
      // 0.5) / 1024 and so cell 5, not 4.
      const PZVector3T<int> cell((p * 1000 + PZVector3d(0.5, 0.5, 0.5)) / (4096 >> level));
      return std::tuple(cell.x, cell.y, cell.z);
    };
    std::set<std::tuple<int, int, int>> occupied, given;
    for (const PZVector3d& position : cloud.positions) occupied.insert(cellOf(position));

    unsigned count = 0;
    const PZPointTerrestrial* points = voxel.ForceGetPoints(level, count);
    for (const auto& point : std::span(points, count))
      given.insert(cellOf(point.GetTransformedWorldCoord(voxel.GetMinExtent(), {})));
    EXPECT_EQ(given, occupied) << level;
    EXPECT_EQ(count, occupied.size());
    EXPECT_EQ(voxel.GetLoadedLOD(), level);
  }

  int level = 0;
  unsigned count = 0;
  EXPECT_TRUE(voxel.ForceGetPoints(99, count) && count == 3000);
  // At level 2 the cells are 1.024 m wide, and the cloud of 4 x 4 x 0.5 m fills 4 x 4 x 1 of them.
  EXPECT_TRUE(voxel.GetPoints(2, level, count) && level == 2 && count == 16);
  EXPECT_FALSE(voxel.GetLidarPoints(level, count));
  voxel.UnloadPoints();
  EXPECT_TRUE(!voxel.GetPoints(level, count) && level == -1 && count == 0);
}

TEST_F(Voxel, LoadsRawBytesOnlyWhenTheyAreTheRightOnes) {
  unsigned count = 0;
  voxel.ForceGetPoints(1, count);
  int loaded = 0, size = 0;
  long long position = 0;
  // Reports the level that is loaded, and where in the file the bytes from there up to level 4
  // lie.
  voxel.GetLoadInfo(4, loaded, position, size);
  const std::string bytes = readFile(path).substr(position, size);
  std::string damaged = bytes;
  damaged.back() ^= 1;

  // A wrong starting level, a missing point of 12 bytes, a flipped bit and a null pointer are each
  // refused, and leave the loaded level as it was.
  EXPECT_FALSE(voxel.LoadPointsFromRawData(4, loaded + 1, bytes.data(), size));
  EXPECT_FALSE(voxel.LoadPointsFromRawData(4, loaded, bytes.data(), size - 12));
  EXPECT_FALSE(voxel.LoadPointsFromRawData(4, loaded, damaged.data(), size));
  EXPECT_FALSE(voxel.LoadPointsFromRawData(4, loaded, nullptr, size));
  EXPECT_EQ(voxel.GetLoadedLOD(), 1);
  EXPECT_TRUE(voxel.LoadPointsFromRawData(4, loaded, bytes.data(), size));
  EXPECT_EQ(voxel.GetLoadedPointCount(), count + size / 12);

  std::filesystem::remove(nativePath(path));
  EXPECT_FALSE(voxel.ForceGetPoints(5, count));
  EXPECT_EQ(voxel.GetLoadedLOD(), 4);
}

TEST_F(Voxel, TheCacheEvictsWhatNoViewNeedsLeastRecentlyUsedFirst) {
  data = new IPZData(Cloud::random(900, {{0, 0, 0}, {12, 1, 1}}).write(folder / L"three.pzs").c_str());
  request(*data);
  EXPECT_EQ(project().getCache().getBytes(), 0u);

  VoxelTreeRunTime& scan = *project().getScanAt(0);
  // Loading in this order makes container 2 the least recently used, but its requested level
  // protects it, so container 1 is the next to go.
  for (const int index : {2, 1, 0}) scan.getVoxelContainerAt(index)->loadLevel(99);
  scan.getVoxelContainerAt(2)->setRequestedLevel(99);
  // The cache counts the containers too, which stay, since a host has named them.
  uint64_t own = 0;
  for (const int index : {2, 1, 0}) own += scan.getVoxelContainerAt(index)->getOwnBytes();
  // The limit is one byte less than what is held, so giving up a single container is enough.
  EXPECT_EQ(project().freeLRUCache(900 * 12 + own - 1), scan.getVoxelContainerAt(1)->getPointCount(99) * 12);
  project().freeLRUCache();
  EXPECT_EQ(project().getCache().getBytes(), scan.getVoxelContainerAt(2)->getPointCount(99) * 12 + own);
}

TEST_F(Voxel, AHandleThatNamesNothingIsEmpty) {
  EXPECT_EQ(data->getScan(-1), data->getScan(1));
  EXPECT_EQ(data->getScan(0).GetVoxel(1), PZScan().GetVoxel(0));

  PZVoxel nothing;
  unsigned count = 1;
  nothing.LockForReadPoints();
  nothing.UnloadPoints();
  EXPECT_TRUE(!nothing.ForceGetPoints(0, count) && count == 0);
  EXPECT_EQ(nothing.GetMaximumLOD(), -1);
  EXPECT_FALSE(nothing.LoadPointsFromRawData(0, -1, &count, 0));
  EXPECT_EQ(voxel.GetPointCount(-1), 0u);
}

TEST(PackedPoint, HasTheLayoutThatHostsRelyOn) {
  PZPointTerrestrial point;
  // Coordinates lose their fraction and wrap to 12 bits: 4095.9 gives 0xFFF, 4097 gives 1 and -1
  // gives 0xFFF.
  point.SetWorldCoord(4095.9f, 4097, -1);
  point.SetRegionIndex(0x3D);
  point.SetRGBA(0x10, 0x20, 0x30, 0x40);
  EXPECT_THAT((std::bit_cast<std::array<uint32_t, 3>>(point)), ElementsAre(0x3D001FFF, 0xFFF, 0x10203040));

  // The lidar colour word has its bytes in the reverse order of the terrestrial one. The last word
  // holds the normal index from bit 0, the class from bit 14 and the layer from bit 22.
  const auto lidar =
      std::bit_cast<PZPointLidar>(std::array<uint32_t, 5>{0, 0, 0x3F800000, 0x40302010, 9 << 22 | 2 << 14 | 77});
  EXPECT_EQ(lidar.GetWorldCoord(), PZVector3f(0, 0, 1));
  EXPECT_EQ(lidar.GetRGBA(), point.GetRGBA());
  EXPECT_EQ(std::tuple(lidar.GetNormalIndex(), lidar.GetLidarClassification(), lidar.GetLayerInfo()),
            std::tuple(77, 2, 9));
}

}  // namespace
}  // namespace Kestrava::Tests
