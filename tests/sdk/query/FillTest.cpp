/*
 * Runs queries over small generated scans and compares what they deliver with positions that the
 * tests work out themselves. Control mostly passes through show, which puts a view into the
 * query's first slot and updates the query; a Fill then collects the delivered points, leaves and
 * calls for the comparison. HallView gives its tests one scan of a hall in a file, which some of
 * them damage or serve from memory, while TwoScans opens a terrestrial and a lidar scan in one
 * project model. The placement tests write tiny scans of their own, so that coordinates can be
 * followed by hand.
 */
#include <quillora/platform/utility/PhysicalMemory.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/query/PZWorldQuery.h>

#include "tests/site/Hall.h"
#include "tests/support/Filters.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/ScanBytes.h"
#include "tests/support/Views.h"

#include <set>

namespace Kestrava::Tests {
namespace {

// ReplaceViewAt needs a view in slot 0, so an empty query first gets one through AddView. A later
// call with another view swaps that slot, which lets a test go from a fine view to a coarse one on
// the same query.
void show(APZQuery& query, IPZView& view) {
  if (query.GetViewCount() == 0) query.AddView(&view);
  query.ReplaceViewAt(0, &view);
  query.Update(true, -1, nullptr, true);
}

// The order of the members matters: the path needs the folder, and the query, declared last, is
// destroyed before the data it came from and before the folder that holds the file.
class HallView : public Test {
 protected:
  // The data and the query are assigned in the body rather than in initializers, because the scan
  // must be on disk before IPZData opens its path.
  HallView() {
    hall.builder().write(path.c_str());
    data = new IPZData(path.c_str());
    query = data->createQuery();
  }

  TempFolder folder;
  std::wstring path = folder / L"hall.pzs";
  Site::HallScan hall{{1, 2, 1.6}, 150'000};
  // The second argument is the key by which tests name this view later, as in
  // GetVisiblePointCount(this) and waitForComplete(this).
  PZUniformView everything{31, this};
  Data data;
  Query query;
};

// Works from the scan towards the delivery: each sampled scan point inside the camera's volume
// must have a delivered point within a few pixels, whichever levels the query chose for its
// containers.
TEST_F(HallView, ACompleteViewHasNoHoles) {
  constexpr int Width = 160, Height = 90;
  constexpr float PointSize = 2;
  const std::pair<PZTransform, PZProjection> cameras[] = {
      {lookAt({-12, -10, 6}, {1, 2, 0}, {0, 0, 1}),
       PZProjection::perspective(Math::toRadians(100), 16.0 / 9, 0.1, 100)},
      {lookAt({0, -70, 50}, {0, 0, 0}, {0, 0, 1}), PZProjection::perspective(Math::toRadians(25), 16.0 / 9, 1, 95)},
      {lookAt({20, 9, 30}, {0, 0, 0}, {0, 0, 1}), PZProjection::orthographic(32, 18, 1, 100)}};
  for (const auto& [modelView, projection] : cameras) {
    PZCameraView view(modelView, projection, Width, Height, PointSize, nullptr);
    show(*query, view);
    ASSERT_TRUE(query->IsViewComplete(&view));
    const Fill fill(*query, &view);
    // The view lives only for this pass of the loop, so it leaves the query before it is
    // destroyed. That also empties the query, and show adds the next camera afresh.
    query->RemoveView(&view);
    // Delivering the whole scan would pass the search for holes trivially, so less than half of
    // the points may come.
    EXPECT_LT(fill.shown.size(), hall.positions.size() / 2);

    const auto toClip = [matrix = projection * modelView](const PZVector3d& p) { return matrix * PZVector4d(p, 1); };
    // Pixels are counted from the middle of the viewport: x / w = 0.5 gives 0.5 * 160 / 2 = 40,
    // and the edges lie at -80 and 80.
    const auto toPixel = [](const PZVector4d& c) { return PZVector2d(c.x * Width, c.y * Height) / (2 * c.w); };
    // Keyed by the whole pixel row, so that the search for a neighbour visits a band of rows
    // instead of every delivered point.
    std::multimap<double, PZVector2d> delivered;
    for (const PZVector3d& point : fill.shown) {
      // A point with w of zero or less lies at or behind a perspective camera, where the division
      // would fail or mirror it into the picture.
      if (toClip(point).w > 0) delivered.emplace(std::floor(toPixel(toClip(point)).y), toPixel(toClip(point)));
    }
    std::set<std::pair<int, int>> checked;
    for (const PZVector3d& position : hall.positions) {
      const PZVector4d clip = toClip(position + hall.station);
      // The largest of x, y, z and their negatives is the largest absolute coordinate, so one
      // comparison with w covers all six clip planes. It is never negative, so a point with
      // negative w is rejected too.
      if (componentMax(clip.xyz(), -clip.xyz()).maxComponent() > clip.w) continue;
      const PZVector2d pixel = toPixel(clip);
      // Only the first point in each half-pixel cell is tested, which keeps the quadratic search
      // short. A pixel at (10.3, 4.6) falls into cell (20, 9).
      if (!checked.emplace(pixel.x * 2, pixel.y * 2).second) continue;
      const auto isClose = [&](const auto& other) { return (other.second - pixel).length() <= 3 * PointSize; };
      // The band reaches 7 rows, one more than the 6 pixels that isClose allows, because the keys
      // are rounded down. For a pixel at y = 10.2 a neighbour at 4.3 is close enough, but its key
      // 4 would be missed by a bound of 4.2.
      ASSERT_TRUE(std::any_of(delivered.lower_bound(pixel.y - 7), delivered.upper_bound(pixel.y + 7), isClose));
    }
    // Guards against a camera that sees almost nothing, for which the loop above would pass
    // without testing much.
    EXPECT_GT(checked.size(), 5000u);
  }
}

TEST_F(HallView, TheBudgetsHoldAndDoNotOscillate) {
  const size_t containers = data->getScan(0).GetVoxelCount();
  for (const unsigned budget : {60'000u, 9'000u, 1u}) {
    query->SetPointBudget(budget);
    // Three equal rounds leave a single element in the set. A query that swung between two
    // selections would leave two, and ElementsAre with one matcher would fail.
    std::set<size_t> counts;
    for (int round = 0; round < 3; ++round) {
      show(*query, everything);
      counts.insert(Fill(*query, &everything).shown.size());
    }
    // The total may exceed the budget by one point per container, and it must reach a fifth of the
    // budget or one point per container, whichever is more. At 60,000 that means at least 12,000;
    // at a budget of 1 the number of containers is the floor, and one more the ceiling.
    EXPECT_THAT(counts, ElementsAre(AllOf(Le(budget + containers), Ge(std::max<size_t>(budget / 5, containers)))))
        << budget;
  }

  query->SetPointBudget(0);
  everything.SetDensityReduction(0);
  // Here the limit is given to the fill instead of the query. It is a hard ceiling, and the fill
  // may fall short of it by at most one point per container.
  EXPECT_THAT(Fill(*query, &everything, 15'000).shown, SizeIs(AllOf(Le(15'000), Ge(15'000 - containers))));
  EXPECT_EQ(query->GetAnnouncedPointCount(nullptr), 150'000u);
  EXPECT_EQ(query->GetVisiblePointCount(this), query->GetFilledPointCount(this));

  query->ReplaceViewAt(0, &everything);
  // The limit comes in a third way, as the second argument of Update, where show passes -1. The
  // lower bound is again a fifth: 20,000 / 5 = 4,000.
  query->Update(true, 20'000, nullptr, true);
  EXPECT_THAT(Fill(*query, &everything).shown, SizeIs(AllOf(Le(20'000), Gt(4'000))));
}

TEST_F(HallView, RefinesCoarseBeforeFineAndEvictsWhatIsNoLongerSeen) {
  Progress progress;
  std::vector<size_t> leaves, points;
  // Each notification takes a snapshot of what could be drawn at that moment, so the two vectors
  // record the refinement step by step and share their indices.
  progress.onNotify = [&] {
    const Fill fill(*query, &everything);
    leaves.push_back(fill.leaves.size());
    points.push_back(fill.shown.size());
  };
  query->SetObserver(&progress);
  query->SetUpdateInterval(0);
  query->SetLRUCacheSize(100'000);
  query->SetDesiredPointCount(30'000);
  show(*query, everything);
  // The callback writes to locals of this test, so it is detached before they go and before the
  // coarse view further down could add snapshots to the record.
  query->SetObserver(nullptr);
  EXPECT_TRUE(std::ranges::is_sorted(progress.waitForComplete(this)));
  // Finds the first snapshot that already has the final number of leaves and reads its points. If
  // the last snapshot had 30,000 points, that one must have fewer than 3,000: every container
  // appears before any great detail is loaded.
  EXPECT_LT(points[std::ranges::find(leaves, leaves.back()) - leaves.begin()], points.back() / 10);
  // The cache counts the points, and what each container that holds them takes besides.
  const auto needs = [](const Fill& fill, size_t bytesPerContainer) {
    // With 1,000 points in 10 leaves and 64 bytes per container this gives 1,000 records plus 640
    // bytes. The tests use 64 as a lower and 512 as an upper estimate, so the exact bookkeeping
    // may change between them.
    return fill.shown.size() * sizeof(PZPointTerrestrial) + fill.leaves.size() * bytesPerContainer;
  };
  const Fill fine(*query, &everything);
  EXPECT_GE(query->GetEngineValueA(), needs(fine, 64)) << "what is needed stays, past the limit";
  EXPECT_LE(query->GetEngineValueA(), needs(fine, 512));

  PZUniformView coarse(1, this);
  show(*query, coarse);
  const Fill shown(*query, &coarse);
  // Once the view is coarse, the fine points are no longer needed and the cache must shrink to its
  // limit, or to what the coarse view needs if that is more.
  EXPECT_LE(query->GetEngineValueA(), std::max<uint64_t>(query->GetEngineValueB(), needs(shown, 512)));
  // Declarators are initialized from left to right, so the usage is read before FreeLRUCache
  // lowers it. What remains afterwards is what the coarse view still holds.
  const unsigned long long cached = query->GetEngineValueA(), freed = query->FreeLRUCache();
  EXPECT_GE(cached - freed, needs(shown, 64));
  EXPECT_LE(cached - freed, needs(shown, 512));
}

/// The leading points of each container up to `level`, as a voxel of the scan reads them on its own.
std::vector<PZVector3d> pointsUpTo(int level, const PZScan& scan) {
  std::vector<PZVector3d> points;
  for (int index = 0; index < scan.GetVoxelCount(); ++index) {
    const PZVoxel voxel = scan.GetVoxel(index);
    unsigned count = 0;
    // ForceGetPoints returns the records and writes their number to count, which bounds the span
    // below.
    const PZPointTerrestrial* records = voxel.ForceGetPoints(level, count);
    for (const PZPointTerrestrial& point : std::span(records, count))
      points.push_back(point.GetTransformedWorldCoord(voxel.GetMinExtent(), scan.GetTransform()));
  }
  return points;
}

TEST_F(HallView, AContainerThatIsWantedLittleOfIsReadOnceThroughTheHost) {
  const int containers = data->getScan(0).GetVoxelCount();
  // The expected points are read through the fixture's own data, independently of the host. Index
  // 0 belongs to level 3 and index 1 to level 5, which the loop selects with level == 5.
  const std::vector<PZVector3d> expected[] = {pointsUpTo(3, data->getScan(0)), pointsUpTo(5, data->getScan(0))};

  MemoryFiles host;
  host.files[L"hall.pzs"] = readFile(path);
  const Data hosted = new IPZData(L"hall.pzs");
  const Query hostedQuery = hosted->createQuery();
  // Level 3 has to come first, since its limit on reads describes a scan that no view has looked
  // at yet. At level 5 only the delivered points are compared.
  for (const int level : {3, 5}) {
    PZUniformView view(level, this);
    const int readsBefore = host.reads;
    show(*hostedQuery, view);
    ASSERT_TRUE(hostedQuery->IsViewComplete(&view));
    EXPECT_TRUE(samePositions(Fill(*hostedQuery, &view).shown, expected[level == 5])) << level;
    if (level == 3) {
      // The directory is checked on opening, and read again when a view first looks at the scan. Its entries, with the
      // checksums of the levels, are read again a few at a time when the containers are first loaded.
      const int entryReads = (containers + ScanReader::EntriesPerRead - 1) / ScanReader::EntriesPerRead;
      // The number of entry reads is rounded up. With 10 containers and 4 entries per read it
      // would be (10 + 3) / 4 = 3, and the limit 10 + 3 + 3 = 16 reads.
      EXPECT_LE(host.reads - readsBefore, containers + 3 + entryReads)
          << "one read of each, of the header, the directory and the entries";
    }
  }
}

TEST_F(HallView, PointsReadAheadAreCheckedBeforeTheyAreShown) {
  constexpr int Level = 3;
  PZUniformView view(Level, this);
  show(*query, view);
  // Has to be filled while the file is still whole, since it is the reference for the damaged
  // copy.
  const Fill sound(*query, &view);

  // The first round stays two levels below the view's, so the damage lies in what it reads ahead.
  ContainerEntry entry;
  // The callback leaves the directory as it is and only copies out the entry with the most points
  // of its own at the view's level.
  forgeScan(path, [&](auto&, auto& directory) {
    entry =
        *std::ranges::max_element(directory, {}, [](auto& e) { return e.pointCount(Level) - e.pointCount(Level - 1); });
  });
  // Without points of its own at this level, the byte changed below would lie outside what the
  // view reads of this container.
  ASSERT_GT(entry.pointCount(Level), entry.pointCount(Level - 1));
  std::string bytes = readFile(path);
  // Skips the records of the coarser levels and hits the second byte of the next one. With 40
  // points up to level 2, that is in the 41st record. The exclusive or flips one bit, so the byte
  // surely differs.
  bytes[entry.offset + entry.pointCount(Level - 1) * sizeof(PZPointTerrestrial) + 1] ^= 0x08;
  writeFile(path, bytes);

  const Data damagedData = new IPZData(path.c_str());
  const Query damagedQuery = damagedData->createQuery();
  show(*damagedQuery, view);
  ASSERT_TRUE(damagedQuery->IsViewComplete(&view));
  const Fill damaged(*damagedQuery, &view);
  EXPECT_THAT(readLog(), HasSubstr("its points are damaged"));
  EXPECT_EQ(damaged.leaves.size(), sound.leaves.size()) << "the coarse points of the damaged container stay";
  EXPECT_LT(damaged.shown.size(), sound.shown.size());
  const auto key = [](const PZVector3d& p) {
    // Rounds to a ten-thousandth so that positions can be compared exactly as integers: 1.23456
    // becomes 12346.
    return std::tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
  };
  std::set<std::tuple<long, long, long>> soundPositions;
  for (const PZVector3d& point : sound.shown) soundPositions.insert(key(point));
  // Fewer points are expected, but not one in a new place: a position that the whole scan never
  // showed would come from the damaged records.
  for (const PZVector3d& point : damaged.shown)
    ASSERT_TRUE(soundPositions.contains(key(point))) << PrintToString(point);
}

TEST_F(HallView, TheCacheIsSizedFromTheMemoryThatTheProcessMayUse) {
  // The constant is 64 bits wide because 16 * GiB is 2 to the power of 34, too much for a 32-bit
  // integer.
  constexpr uint64_t GiB = uint64_t{1} << 30;
  // The share is not fixed: 1 GiB and 4 GiB both give half a GiB, while 6 GiB gives a third and 16
  // GiB a quarter.
  EXPECT_EQ(PZWorldQuery::cacheSizeFor(GiB), GiB / 2);
  EXPECT_EQ(PZWorldQuery::cacheSizeFor(4 * GiB), GiB / 2);
  EXPECT_EQ(PZWorldQuery::cacheSizeFor(6 * GiB), 2 * GiB);
  EXPECT_EQ(PZWorldQuery::cacheSizeFor(16 * GiB), 4 * GiB);
  EXPECT_EQ(query->GetEngineValueB(), PZWorldQuery::cacheSizeFor(Memory::usableSize()));
}

// Every query keeps to its own limit and all of them to one that they share, so what one no longer shows makes room
// for what another loads.
TEST_F(HallView, AllQueriesShareOneCacheBudget) {
  PZUniformView nothing(0, this);
  show(*query, everything);
  const uint64_t oneView = query->GetEngineValueA();
  ASSERT_GT(oneView, 0u);
  // Showing a view of level 0 ends the need for the fine points, so that the shared limit can push
  // them out later.
  show(*query, nothing);

  // Restores the limit even when an assertion leaves the test early, since it is static and would
  // affect later tests. The member before is initialized ahead of the constructor's body, so it
  // holds the old value.
  struct SharedLimit {
    explicit SharedLimit(uint64_t bytes) { PointCache::setSharedLimit(bytes); }
    ~SharedLimit() { PointCache::setSharedLimit(before); }
    const uint64_t before = PointCache::getSharedLimit();
  } limit(oneView * 3 / 2);

  std::vector<Query> others;
  for (int i = 0; i < 2; ++i) {
    others.push_back(data->createQuery());
    EXPECT_EQ(others.back()->GetEngineValueB(), query->GetEngineValueB()) << "each keeps its own limit";
    // The limit is one and a half views. If a view takes 100 units, the limit is 150, and each new
    // query can load its 100 only if the idle points of an earlier one give way. It must still be
    // complete.
    show(*others.back(), everything);
    EXPECT_TRUE(others.back()->IsViewComplete(&everything));
    EXPECT_EQ(Fill(*others.back(), &everything).shown.size(), hall.positions.size());
    show(*others.back(), nothing);
  }
  uint64_t total = query->GetEngineValueA();
  for (const Query& other : others) total += other->GetEngineValueA();
  EXPECT_LE(total, oneView * 3 / 2);
  EXPECT_GE(total, oneView) << "what the last one loaded stays";
}

// Clones share one cache: what they count together is that cache, once, whichever of them goes first.
TEST_F(HallView, ClonesCountTheirSharedCacheOnce) {
  show(*query, everything);
  const uint64_t cached = query->GetEngineValueA();
  ASSERT_GT(cached, 0u);
  std::vector<Query> clones;
  for (int i = 0; i < 2; ++i) {
    clones.emplace_back(query->Clone());
    // The Query holds a reference of its own, so the one that came with Clone is given back.
    // Otherwise the clone would outlive the vector.
    clones.back()->DecRefCount();
  }
  EXPECT_EQ(query->GetEngineValueA() + clones[0]->GetEngineValueA() + clones[1]->GetEngineValueA(), cached);
  // Releasing the original must not take the cache with it, nor its share of the count: the two
  // clones now have to add up to the full amount.
  query = Query();
  EXPECT_EQ(clones[0]->GetEngineValueA() + clones[1]->GetEngineValueA(), cached) << "once the first has gone";
  EXPECT_EQ(clones[0]->GetEngineValueB(), clones[1]->GetEngineValueB()) << "each gives the limit of the cache";
}

TEST_F(HallView, AContainerThatCannotBeReadCountsAsDone) {
  std::string bytes = readFile(path);
  // The file changes after the fixture opened it but before any view has loaded points, so the
  // damage is met during show.
  bytes[ScanHeaderSize + 5] ^= 1;
  writeFile(path, bytes);
  show(*query, everything);
  EXPECT_TRUE(query->IsLoadingComplete() && query->IsViewComplete(&everything));
  // Exactly one leaf is missing. Here the container has no intact coarse points to fall back on,
  // unlike in PointsReadAheadAreCheckedBeforeTheyAreShown.
  EXPECT_EQ(Fill(*query, &everything).leaves.size(), data->getScan(0).GetVoxelCount() - 1u);
  EXPECT_THAT(readLog(), HasSubstr("its points are damaged"));

  std::filesystem::remove(nativePath(path));
  EXPECT_EQ(data->createQuery(), nullptr);
}

TEST_F(HallView, OccludersComeFromWhatIsShownAndDropContainers) {
  // One object plays factory, device and target. It records the bounds of the occluders it
  // receives and the order of the releases, and it deletes nothing because it lives on the stack.
  struct Wall final : IOccluderTargetFactory, IOccluderTarget {
    void* createDevice() override { return this; }
    IOccluderTarget* createTarget() override { return this; }
    void releaseDevice() override { story += "device released"; }
    void initialize(void*) override { occluders.clear(); }
    void addOccluders(const PZVector3d* points, size_t count, double) override {
      occluders.updateBounds(PZBox::around(std::span(points, count)));
    }
    // Hides only boxes that lie wholly beyond y = 0. A box from -3 to 4 stays, one from 0.5 to 6
    // is dropped.
    bool isOccluded(const PZBox& box, const CameraViewParams&) override { return box.getMin().y > 0; }
    void release() override { story += "target released, "; }
    PZBox occluders;
    std::string story;
  } wall;
  EXPECT_FALSE(query->EnableOcclusionCulling(true));
  // Offers a device but has no factory, so enabling must fail for lack of a target.
  struct DeviceOnly final : IPZData {
    using IPZData::IPZData;
    void* getOccluderDevice() const override { return const_cast<DeviceOnly*>(this); }
  };
  const Data withoutFactory = new DeviceOnly(path.c_str());
  EXPECT_FALSE(Query(withoutFactory->createQuery())->EnableOcclusionCulling(true));
  data->setOccluderTargetFactory(&wall);
  ASSERT_TRUE(query->EnableOcclusionCulling(true) && query->IsOcclusionCullingEnabled());
  // Turning the culling on already passes occluders to the target, although the query has no view
  // yet.
  EXPECT_GT(wall.occluders.getMax().x, 29);

  PZPlaneSpatialFilter west(std::array{-1.0, 0.0, 0.0, 0.0}.data());
  query->AddSpatialFilter(&west);
  PZCameraView view(lookAt({0, -90, 5}, {}, {0, 0, 1}), PZProjection::perspective(1, 1, 1, 200), 100, 100, 1, nullptr);
  show(*query, view);
  EXPECT_LT(wall.occluders.getMax().x, 0);
  // Containers that straddle y = 0 are kept whole, so some points beyond the wall remain. With
  // culling off, the same view reaches past 17.
  EXPECT_LT(PZBox::around(Fill(*query, &view).shown).getMax().y, 4.1);
  query->EnableOcclusionCulling(false);
  query->Update(true, -1, nullptr, true);
  EXPECT_GT(PZBox::around(Fill(*query, &view).shown).getMax().y, 17);

  // The fixture would release both only after the test's body, when wall no longer exists. The
  // query goes first, so its target is released before the device of the data.
  query = nullptr;
  data = nullptr;
  EXPECT_EQ(wall.story, "target released, device released");
}

/// Two scans over the same place, one of each kind.
class TwoScans : public Test {
 protected:
  TwoScans() {
    PZCode code{};
    // The reference points into the array, so its distance from the start is the scan's index and
    // gives the files the names 0 and 1.
    for (const Cloud& cloud : clouds)
      model.openScanFile(cloud.write(folder / (std::to_wstring(&cloud - clouds) + L".pzs")), code);
    // The data was created over an empty model and has to be told about the scans opened since.
    data->triggerUpdateWorld();
  }

  // Applies the predicate to the placed position of each point; the scan and index let it look up
  // attributes as well.
  std::vector<PZVector3d> positionsWhere(
      const std::function<bool(int scan, size_t index, const PZVector3d&)>& keeps) const {
    std::vector<PZVector3d> positions;
    for (int scan = 0; scan < 2; ++scan) {
      const PZTransform placement = clouds[scan].placement();
      for (size_t i = 0; i < clouds[scan].positions.size(); ++i) {
        if (keeps(scan, i, placement * clouds[scan].positions[i]))
          positions.push_back(placement * clouds[scan].positions[i]);
      }
    }
    return positions;
  }

  TempFolder folder;
  Cloud clouds[2] = {Cloud::placed(3000, false), Cloud::placed(1000, true)};
  PZVector3d center = clouds[0].settings.translation;
  // Declared before the data, which keeps a pointer to it, and therefore destroyed after it.
  PZProjectData model;
  Data data = new IPZData(&model);
  PZUniformView view{31, nullptr};
};

TEST_F(TwoScans, AFillShowsWhatBruteForceKeepsAndClearingBringsAllBack) {
  const Query query = data->createQuery();
  const std::vector<AttributeCase> attributes[] = {everyAttributeFilter(clouds[0]), everyAttributeFilter(clouds[1])};
  size_t turn = 0;
  for (const SpatialCase& spatial : everySpatialFilter(center)) {
    SCOPED_TRACE(spatial.name);
    // Alternates between the two modes, starting with hidden points skipped, so that both are used
    // over the list of filters.
    query->SetSkipHiddenPoints(++turn % 2);
    query->AddSpatialFilter(spatial.filter.get());
    show(*query, view);
    EXPECT_TRUE(samePositions(Fill(*query, &view).shown,
                              positionsWhere([&](int, size_t, auto& p) { return spatial.keeps(p); })));

    // Walks through the attribute filters while the spatial ones advance. With 4 of them, turns 1
    // to 5 take 1, 2, 3, 0, 1.
    const size_t kind = turn % attributes[0].size();
    query->AddAttributeFilter(attributes[0][kind].filter.get());
    // No update comes between adding the attribute filter and this fill, so the filter has to act
    // on points that are already loaded.
    const Fill both(*query, &view);
    EXPECT_TRUE(samePositions(both.shown, positionsWhere([&](int scan, size_t i, auto& p) {
                                return spatial.keeps(p) && attributes[scan][kind].keeps(i);
                              })));
    // With skipping on, no hidden point may be delivered; with it off, the fill must contain some
    // and mark them as hidden.
    EXPECT_EQ(both.hidden == 0, query->GetSkipHiddenPoints());
    EXPECT_EQ(query->GetVisiblePointCount(nullptr), both.shown.size());

    query->ClearSpatialFilters();
    query->ClearAttributeFilters();
    query->Update(true, -1, nullptr, true);
    EXPECT_EQ(Fill(*query, &view).shown.size(), 4000u);
  }
}

TEST_F(TwoScans, HiddenScansRegionsAndClipsAreNotShown) {
  const auto ball = [&](double x, double radius) {
    return OperationTreeIntermNode{.selection =
                                       SelectionNode{SphereSelectionNode{{{center + PZVector3d(x, 0, 0), radius}}}}};
  };
  const ClipNode slab{.filters = {{PlaneSelectionNode{PZPlane({0, 1, 0}, center), 5}}}, .clipOutside = true};
  model.getPointSelectionManager().onLoad({ball(-4, 2), {{slab}}, {{.id = L"east", .operationTree = ball(4, 5)}}},
                                          false);
  // The two flags say whether points inside and outside the eastern ball are shown; scans after
  // lastScan are hidden. A point at (-3, 0, 0) from the center is 1 from the hidden ball's middle
  // and never expected, while (2, 1, 0) is about 2.24 from the eastern one's and follows east.
  const auto expectShown = [&](APZQuery& query, bool east, bool rest, int lastScan) {
    query.Update(true, -1, nullptr, true);
    EXPECT_TRUE(samePositions(Fill(query, &view).shown, positionsWhere([&](int scan, size_t, const PZVector3d& p) {
                                const PZVector3d d = p - center;
                                return scan <= lastScan && std::abs(d.y) < 5 &&
                                       (d + PZVector3d(4, 0, 0)).length() > 2 &&
                                       ((d - PZVector3d(4, 0, 0)).length() < 5 ? east : rest);
                              })));
  };

  const Query query = data->createQuery();
  query->AddView(&view);
  expectShown(*query, true, true, 1);
  query->SetRegionVisible(L"east", false);
  // An unknown region must change nothing, so the expectation after it is the one for the eastern
  // region alone.
  query->SetRegionVisible(L"no such region", true);
  expectShown(*query, false, true, 1);
  query->SetRegionVisible(L"east", true);
  query->SetRegionVisible(L"", false);
  EXPECT_TRUE(query->SetScanVisible(data->getScanInfo(1)->id, false));
  expectShown(*query, true, false, 0);
  EXPECT_LT(query->GetVisibleVoxelExtents().getSize().x, query->GetBounds().getSize().x);
}

TEST_F(TwoScans, TheReaderKeepsTerrestrialPointsAndSkipsLidar) {
  struct Reader : PZVisiblePointCloudReader {
    using PZVisiblePointCloudReader::PZVisiblePointCloudReader;
    void BeginLeafNode(const PZLeafNodeInfo& leaf) override {
      PZVisiblePointCloudReader::BeginLeafNode(leaf.min, leaf.max);
    }
  } reader(data);
  const Query query = data->createQuery();
  show(*query, view);
  EXPECT_THAT(Fill(*query, &view).calls, MatchesRegex(R"(\(>]\[(<\.>)+]\[(<\.>)+]\))"));

  query->FillPointCloudBuffer(&view, &reader, -1);
  std::vector<PZVector3d> positions;
  for (unsigned scan = 0; scan <= reader.GetScanCount(); ++scan) {
    for (unsigned voxel = 0; voxel <= reader.GetScanVoxelCount(scan); ++voxel) {
      const PZPointTerrestrial* first = reader.GetPointData() + reader.GetVoxelPointStart(scan, voxel);
      for (unsigned i = 0; i < reader.GetVoxelPointCount(scan, voxel); ++i)
        positions.push_back(reader.GetPointPosition(first + i, scan, voxel));
    }
  }
  EXPECT_TRUE(samePositions(positions, positionsWhere([](int scan, size_t, auto&) { return scan == 0; })));
}

TEST_F(TwoScans, AFakeQueryMakesUpItsPoints) {
  data->useFakeDataInCreateQuery(true, 500, 2);
  // The fake query needs neither a view nor an update before it is filled. Its 2 leaves of 500
  // points make the 1,000 expected below.
  const Fill fill(*Query(data->createQuery()), nullptr);
  EXPECT_EQ(fill.calls, "([<.><.>])");
  EXPECT_EQ(fill.shown.size(), 1000u);
  EXPECT_THAT(PZBox::around(fill.shown).getMax(), isNear({1.5, 1, 1}, 0.05));
}

TEST(QueryPlacement, FollowsTheTargetSystemAndTheGlobalTransform) {
  Cloud cloud{.settings = {.translation = {700'000, 5'400'000, 0}, .coordinateSystem = L"EPSG:25832"}};
  cloud.add({1, 2, 3});
  const TempFolder folder;
  const Data data = new IPZData(cloud.write(folder / L"a.pzs").c_str());
  const Query query = data->createQuery();
  PZUniformView view(1, nullptr);
  // Updates before each fill, so that a placement changed in between takes effect. The scan has
  // one point, hence at(0).
  const auto point = [&] {
    show(*query, view);
    return Fill(*query, &view).shown.at(0);
  };

  wchar_t* name = nullptr;
  // Both calls fail: no target system has been set, and the attribute's name is case-sensitive.
  EXPECT_FALSE(query->GetTargetCoordinateSystem(L"Name", name) || query->GetOriginalCoordinateSystem(L"name", name));
  ASSERT_TRUE(query->GetOriginalCoordinateSystem(L"Name", name));
  EXPECT_STREQ(name, L"EPSG:25832");
  // The string belongs to the caller once the call succeeds.
  PZDelBuffer(name);
  for (const wchar_t* bad : {L"EPSG:4326", L"nonsense", static_cast<const wchar_t*>(nullptr)}) {
    EXPECT_EQ(query->SetTargetCoordinateSystem(L"Name", bad), PZCode::Failed);
  }
  // The refused systems must have left the placement alone: the point is still its own position
  // plus the scan's translation.
  EXPECT_THAT(point(), isNear({700'001, 5'400'002, 3}, 1e-6));

  // The same projection, with the zone's number in front of the easting.
  EXPECT_EQ(query->SetTargetCoordinateSystemString(L"EPSG:4647"), PZCode::Ok);
  // The easting becomes 32,700,001 in the new system. Subtracting the reference leaves 1, and the
  // global transform adds 10, which gives 11.
  query->SetGeoReference(PZVector3d(32'700'000, 5'400'000, 0).data());
  query->SetToGlobalFromWorld(PZTransform::fromTranslation({10, 0, 0}));
  EXPECT_THAT(point(), isNear({11, 2, 3}, 1e-3));
  EXPECT_THAT(query->GetBounds().getMin(), isNear({11, 2, 3}, 1e-3));
  EXPECT_THAT(data->extents().getMin(), isNear({700'001, 5'400'002, 3}, 1e-3)) << "the data keeps its own placement";
  // Takes back only the shift by 10. The target system and the reference stay in force, so the
  // point is near 1 and not near 700,001.
  query->EnableGlobalTransformation(false);
  EXPECT_THAT(point(), isNear({1, 2, 3}, 1e-3));
}

TEST(QueryPlacement, IsKeptByACloneThatDetaches) {
  Cloud cloud{.settings = {.translation = {700'000, 5'400'000, 0}, .coordinateSystem = L"EPSG:25832"}};
  for (const PZVector3d& position : {PZVector3d(1, 2, 3), PZVector3d(-4, 5, -6)}) cloud.add(position);
  const TempFolder folder;
  const Data data = new IPZData(cloud.write(folder / L"a.pzs").c_str());
  data->setToGlobalFromWorld(PZTransform::fromTranslation({100, 0, 0}));
  const Query query = data->createQuery();
  PZUniformView view(1, nullptr);
  const auto points = [&](APZQuery& shown) {
    show(shown, view);
    return Fill(shown, &view).shown;
  };

  // Wide enough to keep every point, so the filter changes the clone's state without changing what
  // it shows.
  const double min[] = {-1e9, -1e9, -1e9}, max[] = {1e9, 1e9, 1e9};
  PZBoxSpatialFilter everything(min, max);
  const auto detachedClone = [&] {
    Query clone = query->Clone();
    clone->DecRefCount();
    clone->AddSpatialFilter(&everything);
    // Adding the filter must have given the clone a state of its own; while it is shared, the
    // comparisons below would prove nothing.
    EXPECT_NE(clone->GetEngineState(), query->GetEngineState());
    return clone;
  };

  EXPECT_TRUE(samePositions(points(*detachedClone()), points(*query))) << "the data's global transform";
  ASSERT_EQ(query->SetTargetCoordinateSystemString(L"EPSG:4647"), PZCode::Ok);
  query->SetGeoReference(PZVector3d(32'700'000, 5'400'000, 0).data());
  query->SetToGlobalFromWorld(PZTransform::fromTranslation({0, 50, 0}));
  const Query placed = detachedClone();
  // The query's own transform replaces the data's shift by 100 in x: the first point goes from (1,
  // 2, 3) to (1, 52, 3).
  EXPECT_TRUE(samePositions(points(*placed), {{1, 52, 3}, {-4, 55, -6}}));
  EXPECT_TRUE(samePositions(points(*placed), points(*query)));
  query->EnableGlobalTransformation(false);
  EXPECT_TRUE(samePositions(points(*detachedClone()), points(*query))) << "with the global transform turned off";
  // This clone was made while the transform was on, so turning it off on the query did not reach
  // it. It has to be turned off here before the two agree.
  placed->EnableGlobalTransformation(false);
  EXPECT_TRUE(samePositions(points(*placed), points(*query))) << "a detached clone keeps the transform to turn off";
}

}  // namespace
}  // namespace Kestrava::Tests
