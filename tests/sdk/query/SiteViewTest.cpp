#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

/// A site of scans a kilometre apart along x, each a grid of containers that hold one point each: the directories of
/// all take far more than the points of one.
class SiteView : public ProjectTest {
 protected:
  static constexpr int Side = 64, ScanCount = 40;
  static constexpr double Spacing = 5, Apart = 1000;

  SiteView() {
    Cloud grid;
    for (int x = 0; x < Side; ++x) {
      for (int y = 0; y < Side; ++y) grid.add({x * Spacing, y * Spacing, 0});
    }
    grid.write(folder.write(L"grid.pzs", ""));
    std::string scans;
    for (int i = 0; i < ScanCount; ++i)
      scans += scanXml(std::to_string(i), "grid.pzs", placementXml({.translation = {i * Apart, 0, 0}}));
    data = open(scans);
  }

  /// Straight down onto the first scan, which it sees whole, and no other.
  PZCameraView onFirst{lookAt({150, 150, 400}, {150, 150, 0}, {0, 1, 0}),
                       PZProjection::perspective(Math::toRadians(60), 1, 1, 1000),
                       800,
                       800,
                       1,
                       nullptr};
  /// Away from the site, along it: every scan's box lies behind the camera.
  PZCameraView away{lookAt({-500, 150, 10}, {-1000, 150, 10}, {0, 0, 1}),
                    PZProjection::perspective(Math::toRadians(60), 1, 1, 5000),
                    800,
                    800,
                    1,
                    nullptr};
  Data data;
};

// A view pays for what it may see: the directory of a scan that it sees is read and counted in the cache, and given
// back once no view sees the scan; those of the scans that it cannot see are never read. Reading all of them took
// 14 MiB here that no cache counted, and kept them until close.
TEST_F(SiteView, ReadsAndCountsTheDirectoriesOfTheScansThatItSeesAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  ASSERT_EQ(data->getScanCount(), ScanCount);
  constexpr size_t OneDirectory = size_t{Side} * Side * 80, Slack = 1 << 20;
  const Query query = data->createQuery();
  query->AddView(&away);
  const size_t start = heapBytes();
  query->Update(true, 0, nullptr, true);
  EXPECT_TRUE(query->IsViewComplete(&away));
  EXPECT_EQ(query->GetEngineValueA(), 0u);
  EXPECT_LE(heapBytes(), start + Slack) << "a view that sees nothing reads nothing";

  query->ReplaceViewAt(0, &onFirst);
  query->Update(true, 0, nullptr, true);
  ASSERT_TRUE(query->IsViewComplete(&onFirst));
  EXPECT_EQ(Fill(*query, &onFirst).shown.size(), size_t{Side} * Side);
  EXPECT_GE(query->GetEngineValueA(), OneDirectory) << "the directory counts in the cache";
  EXPECT_LE(heapBytes(), start + query->GetEngineValueA() + Slack) << "everything that the view holds is counted";

  query->ReplaceViewAt(0, &away);
  query->Update(true, 0, nullptr, true);
  EXPECT_GT(query->FreeLRUCache(), 0u);
  EXPECT_EQ(query->GetEngineValueA(), 0u);
  EXPECT_LE(heapBytes(), start + Slack) << "what no view sees any longer is given back";

  query->ReplaceViewAt(0, &onFirst);
  query->Update(true, 0, nullptr, true);
  EXPECT_EQ(Fill(*query, &onFirst).shown.size(), size_t{Side} * Side) << "and read again when it is seen";
  query->RemoveView(&onFirst);
}

}  // namespace
}  // namespace Kestrava::Tests
