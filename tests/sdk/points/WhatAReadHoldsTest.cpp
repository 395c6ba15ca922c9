#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

/// A site of scans whose containers hold one point each, as the stations of a large site do: what a walk, a
/// traversal or a request keeps of each container shows at once. Each is measured with the project open, after
/// its owner has gone, and at its peak while it reads.
class WhatAReadHolds : public ProjectTest {
 protected:
  static constexpr int Side = 64, ScanCount = 50;
  static constexpr size_t Containers = size_t{ScanCount} * Side * Side;

  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
    Cloud grid;
    for (int x = 0; x < Side; ++x) {
      for (int y = 0; y < Side; ++y) grid.add({x * 5.0, y * 5.0, 0});
    }
    grid.write(folder.write(L"grid.pzs", ""));
    std::string scans;
    for (int i = 0; i < ScanCount; ++i) scans += scanXml(std::to_string(i), "grid.pzs");
    data = open(scans);
    ASSERT_EQ(data->getScanCount(), ScanCount);
  }

  /// Bytes a container that `read` keeps once it returns, and that it took at its peak. The peak is the process's
  /// resident size, which the heap's reuse of earlier tests' memory makes vary by some tens of bytes a container.
  struct Cost {
    size_t held, peak;
  };
  static Cost costOf(const std::function<void()>& read) {
    // What the heap has kept of earlier tests would hide the peak.
    residentBytes();
    const size_t before = heapBytes();
    const size_t peak = peakGrowthOf(read);
    const size_t after = heapBytes();
    return {(std::max(after, before) - before) / Containers, peak / Containers};
  }

  Data data;
};

// A walk held each container that it had passed, with the scan's directory, until the query went: about 400 bytes
// a container at its peak and after the collection was deleted.
TEST_F(WhatAReadHolds, AWalkGivesBackEachScanAsItMovesOn) {
  const Query query = data->createQuery();
  const Cost cost = costOf([&] {
    const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(nullptr, 1));
    size_t walked = 0;
    for (bool more = points->Reset(); more; more = points->MoveNext()) ++walked;
    EXPECT_EQ(walked, Containers);
  });
  EXPECT_LE(cost.held, 4u) << "bytes a container after the walk";
  EXPECT_LE(cost.peak, 64u) << "bytes a container while walking";
  EXPECT_EQ(query->GetEngineValueA(), 0u) << "the cache counts nothing that the walk has left";
}

// A traversal made every scan's sieve as it began, and each scan's file kept its directory once it had been read:
// about 135 bytes a container at its peak in portions of 4,096, and 88 after it ended.
TEST_F(WhatAReadHolds, ATraversalHoldsTheScansOfOnePortion) {
  for (const unsigned portion : {1u << 12, 1u << 20}) {
    const Cost cost = costOf([&] { EXPECT_EQ(traverse(*data, portion).size(), Containers); });
    EXPECT_LE(cost.held, 4u) << "bytes a container after a traversal in portions of " << portion;
    EXPECT_LE(cost.peak, portion < Containers ? 64u : 256u) << "bytes a container in portions of " << portion;
  }
}

// A request kept 120 bytes for each container that it might read besides the directories, about 350 at its peak, and
// each scan's file kept its directory afterwards, 88. One that thins counts first, and keeps what it counted until it
// returns.
TEST_F(WhatAReadHolds, ARequestGivesBackWhatItReadWhenItReturns) {
  for (const unsigned long long most : {size_t{0}, Containers / 2}) {
    const Cost cost = costOf([&] {
      Points points;
      ASSERT_TRUE(data->getPointDataByPrecision(nullptr, 0, points.buffer, 0, nullptr, nullptr, 0, most, true));
      EXPECT_EQ(points->GetPointCount(), most == 0 ? Containers : most);
    });
    EXPECT_LE(cost.held, 4u) << "bytes a container after a request of at most " << most;
    // The result holds 24 bytes a point, and the directories are held while the request runs.
    EXPECT_LE(cost.peak, most == 0 ? 256u : 384u) << "bytes a container in a request of at most " << most;
  }
}

}  // namespace
}  // namespace Kestrava::Tests
