/*
 * Opens scan files written to a temporary folder and checks that the open code, the scan records,
 * the extents and the requested points agree. Some tests open by path; others load a PZProjectData
 * and hand it to the IPZData constructor, and then the records come only with triggerUpdateWorld.
 * The last two tests use no files and check the recursive lock and the reference count across
 * threads.
 */
#include <quillora/project/PZProjectData.h>

#include "tests/support/Cloud.h"
#include "tests/support/ScanBytes.h"

#include <thread>

namespace Kestrava::Tests {
namespace {

class OpeningAScan : public Test {
 protected:
  static PZCode codeOf(const std::wstring& path) { return Data(new IPZData(path.c_str()))->getOpenCode(); }

  TempFolder folder;
  Cloud cloud = Cloud::random(50, {{0, 0, 0}, {1, 2, 3}});
};

TEST_F(OpeningAScan, GivesTheCodeThatTheFileEarns) {
  EXPECT_EQ(codeOf(cloud.write(folder / L"Süd.PZS")), PZCode::Ok);
  EXPECT_THAT(readLog(), HasSubstr("IPZData::IPZData:   " + nativePath(folder / L"Süd.PZS").string() + "\n"));
  EXPECT_EQ(codeOf(cloud.write(folder / L"scan.pzs.bak")), PZCode::Failed);
  EXPECT_EQ(codeOf(folder / L"missing.pzs"), PZCode::Failed);
  EXPECT_EQ(codeOf(folder.write(L"text.pzs", std::string(200'000, 'x'))), PZCode::ScanHeaderUnreadable);

  // The order of the numbers alone does not decide: 3.3 is outdated although 3.1 still opens, and
  // ~0u, the largest format, must not pass for a small or negative one.
  const std::tuple<uint32_t, uint32_t, PZCode> versions[] = {{3, 0, PZCode::ScanOutdated},
                                                             {3, 3, PZCode::ScanOutdated},
                                                             {2, 2, PZCode::ScanOutdated},
                                                             {~0u, 2, PZCode::ScanTooNew},
                                                             {3, 1, PZCode::OkOlderScanFormat}};
  const std::wstring path = cloud.write(folder / L"scan.pzs");
  for (const auto& [format, subVersion, code] : versions) {
    setScanVersion(path, format, subVersion);
    EXPECT_EQ(codeOf(path), code) << format << '.' << subVersion;
  }
  // The file still carries 3.1 from the last row, the one that opens, so that row has to stay
  // last.
  const Points older = request(*Data(new IPZData(path.c_str())));
  EXPECT_TRUE(older->GetPointCount() == 50 && !older->GetSegmentIds() && !older->GetTimeStamps());
}

TEST_F(OpeningAScan, AFailedOpenAnswersAsAnEmptyProject) {
  // The cast picks the overload for paths; a bare nullptr would fit the one for a PZProjectData as
  // well.
  const Data data = new IPZData(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(data->getOpenCode(), PZCode::Failed);
  EXPECT_FALSE(data->isOpen() || data->triggerUpdateWorld() || data->getScanInfo(0) || data->endPointDataTraversal() ||
               data->createQuery());
  EXPECT_EQ(std::tuple(data->getScanCount(), data->getViewStateCount()), std::tuple(0, -1));
  EXPECT_EQ(data->extents(), PZBox({-1, -1, -1}, {1, 1, 1}));
  EXPECT_EQ(data->hasIntensity(), PropStatus::None);
  EXPECT_THROW(request(*data), std::runtime_error);
}

TEST_F(OpeningAScan, RecordsAndPointsFollowTheGlobalTransform) {
  cloud = {.settings = {.id = L"north", .translation = {100, 0, 0}}};
  cloud.add({1, 2, 3});
  const Data data = new IPZData(cloud.write(folder / L"hall.pzs").c_str());
  const PZScanInfo& info = *data->getScanInfo(0);
  EXPECT_STREQ(info.name, L"hall");
  EXPECT_STREQ(info.id, L"north");
  EXPECT_TRUE(info.hasRGB && info.hasNormals && info.carriesNormals && info.hasSegmentInfo && info.visible);
  EXPECT_EQ(data->hasIntensity(), PropStatus::All);
  EXPECT_EQ(data->hasClassification(), PropStatus::None);
  EXPECT_EQ(data->createQuery(false), nullptr);

  // With a single point, its position is both the minimum of the record's box and the maximum of
  // the extents. The record was fetched once, so this also shows that it is updated in place.
  const auto expectPointAt = [&](const PZVector3d& position) {
    EXPECT_THAT(request(*data).positions()[0], isNear(position));
    EXPECT_THAT(info.boundingBox.getMin(), isNear(position));
    EXPECT_THAT(data->extents().getMax(), isNear(position));
  };
  data->setToGlobalFromWorld(PZTransform::fromPlacement({10, 20, 30}, {0, 0, 90}, {1, 1, 1}));
  EXPECT_EQ(data->getGlobalOffSet(), PZVector3d(-10, -20, -30));
  // The scan's own translation puts the point at (101, 2, 3). The quarter turn about z makes it
  // (-2, 101, 3), and the shift by (10, 20, 30) gives (8, 121, 33).
  expectPointAt({8, 121, 33});
  data->enableGlobalTransformation(false);
  expectPointAt({101, 2, 3});
  data->getWorldObject()->setGeoReference({100, 0, 3});
  // The geo-reference is taken off first: (101, 2, 3) becomes (1, 2, 0), turns to (-2, 1, 0) and
  // is shifted to (8, 21, 30). The transform set above was kept while it was switched off.
  data->enableGlobalTransformation(true);
  expectPointAt({8, 21, 30});
}

TEST_F(OpeningAScan, ABorrowedModelOutlivesItsWrapper) {
  PZProjectData model;
  PZCode code = PZCode::Failed;
  model.openScanFile(cloud.write(folder / L"a.pzs"), code);
  Cloud bare = Cloud::random(5, {{0, 0, 0}, {1, 1, 1}}, false, 100);
  // A scan without intensities or segment ids next to one that has both is what makes the answers
  // Some and Partly. Its last point, index 54 of 55, gets NoSegment.
  bare.intensities.clear();
  bare.segmentIds.clear();
  model.openScanFile(bare.write(folder / L"b.pzs"), code);
  {
    const Data data = new IPZData(&model);
    EXPECT_TRUE(data->nativeV5() && !data->getScanInfo(0));
    EXPECT_TRUE(data->triggerUpdateWorld() && data->getScanInfo(1));
    EXPECT_EQ(data->hasIntensity(), PropStatus::Some);

    const Points points = request(*data);
    EXPECT_EQ(points->GetPointCloudData()->HasSegmentInfo(), PZIPointCloudData::HasResult::Partly);
    EXPECT_EQ(points->GetSegmentIds()[54], NoSegment);
    EXPECT_EQ(traverse(*data, 52), points.ids());
  }
  EXPECT_EQ(model.getPointCloudProject().getScanCount(), 2);
}

TEST_F(OpeningAScan, IsolationKeepsTheRecordsAndThePointsInStep) {
  PZProjectData model;
  PZCode code = PZCode::Failed;
  model.openScanFile(cloud.write(folder / L"a.pzs"), code);
  model.openScanFile(Cloud::random(5, {{0, 0, 0}, {1, 1, 1}}, false, 100).write(folder / L"b.pzs"), code);
  const Data data = new IPZData(&model);
  ASSERT_TRUE(data->triggerUpdateWorld());
  const auto shown = [&] {
    return std::tuple(data->getScanInfo(0)->visible, data->getScanInfo(1)->visible, request(*data)->GetPointCount());
  };

  data->setScanVisible(-1, false);
  data->setScanVisible(2, false);
  // There is no scan 2. Isolating it, like passing a null list, has to change nothing rather than
  // hide every scan.
  data->isolateScan(2);
  data->isolateScan(nullptr, 2);
  EXPECT_EQ(shown(), std::tuple(true, true, 55u));
  data->isolateScan(1);
  EXPECT_EQ(shown(), std::tuple(false, true, 5u));
  const int listed[] = {7, 0, -1};
  data->isolateScan(listed, 3);
  EXPECT_EQ(shown(), std::tuple(true, false, 50u));
  EXPECT_TRUE(!data->getScanInfo(-1) && !data->getScanInfo(2) && data->getScan(2) == PZScan());
}

TEST(ThreadLock, LetsItsOwnerInAgainAndRefusesOthersAtOnce) {
  PZThreadLock lock;
  lock.Lock();
  EXPECT_TRUE(lock.TryLock());
  std::jthread([&] { EXPECT_FALSE(lock.TryLock()); }).join();
  lock.Unlock();
  lock.Unlock();
  std::jthread([&] {
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
  }).join();
}

TEST(RefObject, TheLastOfManyThreadsDestroysItOnce) {
  struct Counted : APZRefObject {
    explicit Counted(int& destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++destroyed; }
    int& destroyed;
  };
  int destroyed = 0;
  {
    // The threads are declared before the pointer, so at the end of the block the pointer goes
    // first, perhaps while they still run, and their destructors join them afterwards. The last
    // reference may thus fall in any thread, and the count is read when all have ended.
    std::jthread threads[4];
    PZAutoPtr<Counted> first = new Counted(destroyed);
    // Assigning the object to its own pointer must not let the count touch zero in between.
    first = first.Get();
    EXPECT_EQ(first->RefCount(), 1);
    for (std::jthread& thread : threads) {
      thread = std::jthread([first] {
        // Each copy takes a reference and gives it back.
        for (int k = 0; k < 1000; ++k) PZAutoPtr<Counted> copy = first;  // NOLINT(performance-unnecessary-copy-*)
      });
    }
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace Kestrava::Tests
