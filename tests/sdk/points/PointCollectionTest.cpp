/*
 * Checks the collection that walks, edits and removes the points of a scan and writes them back
 * into its file. Edits are written when the collection leaves their container, or on Commit, while
 * removals wait for Commit. The fixture changes its cloud together with the points, so that
 * expectStored can compare the file with it in full. Other tests set several editors, readers,
 * views, failing writes and killed processes against the same file.
 */
#include <quillora/platform/engine/storage/ScanFile.h>

#include "tests/support/Filters.h"
#include "tests/support/MemoryFiles.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <set>
#include <thread>

namespace Kestrava::Tests {
namespace {

using Collection = std::unique_ptr<IPZPointCollection>;
using Id = unsigned long long;

/// The collection outlives its query.
Collection collect(IPZData& data, APZSpatialFilter* filter = nullptr, double fraction = 1) {
  return Collection(PZAutoPtr<APZQuery>(data.createQuery())->CreatePointCollection(filter, fraction));
}

// An id holds the container from bit 24 up and the point's place within it below, so id >> 24
// gives the container and id % idOf(1, 0) the place.
Id idOf(Id container, Id point) { return (container << 24) + point; }

class PointCollection : public Test {
 protected:
  // A different cloud needs indices emptied first, since old keys would stay and the size check
  // would fail. That check also shows that no two points round to the same millimetres, without
  // which a key could not name a point.
  void open(Cloud made) {
    cloud = std::move(made);
    data = new IPZData(cloud.write(path).c_str());
    for (size_t i = 0; i < cloud.positions.size(); ++i) indices[keyOf(cloud.positions[i])] = i;
    ASSERT_EQ(indices.size(), cloud.positions.size());
  }

  /// Three containers in a row, of about 300 points each.
  void openRow() { open(Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}})); }

  static std::array<long, 3> keyOf(const PZVector3d& p) {
    return {std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
  }

  /// In the cloud, of the point that the collection stands on.
  size_t indexAt(IPZPointCollection& points) const {
    // Takes the delivered position back into the scan's own frame. Rounding to whole millimetres
    // absorbs the error of that, and at throws for a position that the cloud does not have.
    return indices.at(keyOf(cloud.placement().getInverse() * PZVector3d(points.GetCurrentPoint()->GetPosition())));
  }

  std::vector<int> walk(IPZPointCollection& points) const {
    std::vector<int> ids;
    for (bool more = points.Reset(); more; more = points.MoveNext()) ids.push_back(static_cast<int>(indexAt(points)));
    std::ranges::sort(ids);
    return ids;
  }

  /// These change the point, and the cloud to match.
  void brighten(IPZPointCollection& points) {
    points.GetCurrentPoint()->SetIntensity(++cloud.intensities[indexAt(points)]);
  }
  // The point is only marked and goes on Commit, while the cloud counts it as gone at once, so a
  // call of expectStored before the Commit would fail.
  void remove(IPZPointCollection& points) {
    points.GetCurrentPoint()->SetFiltered(true);
    removed.insert(indexAt(points));
  }

  /// Compares all that is stored with the cloud, through the first `IPZData` and a fresh one.
  void expectStored() {
    // The first source shows that an open scan sees the changes, the fresh one that they are in
    // the file.
    for (const Data& source : {data, Data(new IPZData(path.c_str()))}) {
      const Points points = request(*source);
      ASSERT_EQ(points.ids(), cloud.idsWhere([&](size_t i) { return !removed.contains(i); }));
      EXPECT_EQ(source->getTotalPoints(), points->GetPointCount());
      for (size_t k = 0; k < points->GetPointCount(); ++k) {
        const auto i = static_cast<size_t>(points->GetTimeStamps()[k]);
        // Under an uneven scale a normal needs its own matrix rather than the placement, and may
        // lose its unit length on the way.
        const PZVector3d normal = cloud.placement().getNormalMatrix() * PZVector3d(cloud.normals[i]);
        ASSERT_THAT(points.positions()[k], isNear(cloud.placement() * cloud.positions[i], 1e-6));
        ASSERT_THAT(points->GetNormals()[k], isNear(normal.normalized(), 1e-5));
        ASSERT_EQ(points->GetColors()[k], cloud.colors[i]);
        ASSERT_EQ(points->GetIntensities()[k], cloud.intensities[i]);
        ASSERT_EQ(points->GetSegmentIds()[k], cloud.segmentIds[i]);
        ASSERT_TRUE(!cloud.settings.isLidar || points->GetLidarClassifications()[k] == cloud.classifications[i]);
      }
    }
  }

  uint64_t generation() const { return ScanFile(path).getDirectory()->state.generation; }

  const TempFolder folder;
  const std::wstring path = folder / L"scan.pzs";
  Cloud cloud;
  Data data;
  std::map<std::array<long, 3>, size_t> indices;
  std::set<size_t> removed;
};

TEST_F(PointCollection, WalksWhatAFilterKeeps) {
  for (const bool isLidar : {false, true}) {
    indices.clear();
    open(Cloud::placed(3000, isLidar));
    for (const auto& [name, filter, keeps] : everySpatialFilter(cloud.settings.translation)) {
      const Collection points = collect(*data, filter.get());
      EXPECT_EQ(walk(*points), cloud.idsWhere([&](size_t i) { return keeps(cloud.placement() * cloud.positions[i]); }))
          << name;
      EXPECT_TRUE(points->IsDone());
      EXPECT_FALSE(points->MoveNext() || points->GetCurrentPoint());
    }
  }
  EXPECT_EQ(generation(), 0u);
}

TEST_F(PointCollection, WalksOnPastADamagedContainer) {
  openRow();
  std::string bytes = readFile(path);
  // Changes the first stored byte of container 1, whose points then drop out of the walk; those of
  // the other two still have to come.
  ++bytes[ScanFile(path).getDirectory()->containers[1].offset];
  writeFile(path, bytes);
  EXPECT_EQ(walk(*collect(*data)), cloud.idsWhere([&](size_t i) { return keyOf(cloud.positions[i])[0] / 4096 != 1; }));
}

// The worker loads and evicts while the host walks the same containers, which the walk makes, loads and gives back.
TEST_F(PointCollection, WalksWhileAViewLoadsAndEvicts) {
  open(Cloud::random(20'000, {{0, 0, 0}, {40, 40, 4}}));
  const std::vector<int> every = cloud.idsWhere([](size_t) { return true; });
  const PZAutoPtr<APZQuery> query = data->createQuery();
  query->SetLRUCacheSize(1);
  PZUniformView views[] = {{1, nullptr}, {3, nullptr}};
  query->AddView(&views[0]);
  const Collection points(query->CreatePointCollection(nullptr, 1));
  for (int round = 1; round <= 4; ++round) {
    // Round 4 ends on views[0], which the lines after the loop rely on.
    query->ReplaceViewAt(0, &views[round % 2]);
    query->Update(true, 0, nullptr, false);
    EXPECT_EQ(walk(*points), every) << round;
  }
  query->Update(true, 0, nullptr, true);
  EXPECT_TRUE(query->IsViewComplete(&views[0]));
  // The views are destroyed before the query, so the query has to let go of this one first.
  query->RemoveView(&views[0]);
}

TEST_F(PointCollection, VisitsAFractionOfEachContainer) {
  open(Cloud::random(7, {{0, 0, 0}, {1, 1, 1}}));
  // The count is rounded down, 7 * 0.5 = 3.5 to 3, and held between none and all; a NaN gives
  // none.
  for (const auto& [fraction, count] : {std::pair(0.5, 3), {1e300, 7}, {-1, 0}, {NAN, 0}}) {
    EXPECT_THAT(walk(*collect(*data, nullptr, fraction)), SizeIs(count)) << fraction;
  }
}

TEST_F(PointCollection, EditsAndRemovalsSurviveAndTouchNothingElse) {
  for (const bool isLidar : {false, true}) {
    indices.clear();
    removed.clear();
    open(Cloud::placed(3000, isLidar));
    const Collection points = collect(*data);
    while (points->MoveNext()) {
      const size_t i = indexAt(*points);
      IPZPointAccessor& point = *points->GetCurrentPoint();
      if (i % 3 == 0) point.SetColor(cloud.colors[i] = {1, 2, 3, 255});
      if (i % 4 == 0) brighten(*points);
      if (i % 5 == 0) point.SetNormal(PZVector3d(cloud.normals[i] = {0, -1, 0}));
      if (i % 6 == 0 && isLidar) point.SetLidarClassification(cloud.classifications[i] = 42);
      // Besides every seventh point this marks all of container 1, so that Commit also has to deal
      // with an emptied container.
      if (i % 7 == 0 || points->GetCurrentId() >> 24 == 1) remove(*points);
    }
    EXPECT_EQ(request(*data)->GetPointCount(), 3000u) << "removals wait";
    ASSERT_TRUE(points->Commit());
    expectStored();
    EXPECT_EQ(walk(*points), request(*data).ids());
  }
}

TEST_F(PointCollection, RemovingCoarsePointsLeavesNoHoles) {
  open(Cloud::random(2000, {{0, 0, 0}, {4, 4, 4}}));
  const Collection points = collect(*data);
  // A container's first points are its coarsest, so removing these 64 empties the upper levels.
  // Others have to move up: the cube still needs one point in each of its 4 x 4 x 4 cells of 1.024
  // m.
  for (int i = 0; i < 64 && points->MoveNext(); ++i) remove(*points);
  ASSERT_TRUE(points->Commit());
  EXPECT_EQ(traverse(*data, 1000, nullptr, 1024).size(), 64u);
}

TEST_F(PointCollection, EveryWayOfLeavingWritesTheCurrentPointOnce) {
  openRow();
  // The last way also sets each following colour to the value that it has, which must not count as
  // a change: the generation may go up by one only.
  const std::function<void(Collection&)> ways[] = {
      [](Collection& points) { EXPECT_TRUE(points->Reset()); },
      [](Collection& points) { EXPECT_TRUE(points->Commit()); },
      [](Collection& points) { EXPECT_TRUE(points->MoveTo(idOf(2, 0))); }, [](Collection& points) { points.reset(); },
      [](Collection& points) {
        while (points->MoveNext()) points->GetCurrentPoint()->SetColor(points->GetCurrentPoint()->GetColor());
      }};
  uint64_t writes = 0;
  for (const auto& leave : ways) {
    // The walk to container 2 loads it, since MoveTo goes only to loaded points.
    Collection points = collect(*data);
    while (points->MoveNext() && points->GetCurrentId() != idOf(2, 0)) continue;
    ASSERT_TRUE(points->Reset());
    brighten(*points);
    leave(points);
    expectStored();
    EXPECT_EQ(generation(), ++writes);
  }
}

TEST_F(PointCollection, MovesOnlyToLoadedPointsAndKeepsTheRestOfTheirContainer) {
  openRow();
  const PZAutoPtr<APZQuery> query = data->createQuery();
  const Collection points(query->CreatePointCollection(nullptr, 1));
  EXPECT_FALSE(points->MoveTo(idOf(1, 5)));

  PZUniformView coarse(1, nullptr), fine(2, nullptr);
  query->AddView(&coarse);
  query->Update(true, 0, nullptr, true);
  ASSERT_TRUE(points->MoveTo(idOf(1, 5)));
  // Point 8 comes after the 8 points that level 1 can hold at most, there is no container 3, and
  // the last two ids are too large: cut to 32 bits, 1 << 48 would look like point 0 of container
  // 0.
  for (const Id id : {idOf(1, 8), idOf(3, 0), Id{1} << 48, ~Id{0}}) EXPECT_FALSE(points->MoveTo(id)) << id;
  EXPECT_EQ(points->GetCurrentId(), idOf(1, 5));
  brighten(*points);

  query->ReplaceView(&coarse, &fine);
  query->Update(true, 0, nullptr, true);
  ASSERT_TRUE(points->MoveTo(idOf(1, 8)));
  remove(*points);
  ASSERT_TRUE(points->MoveTo(idOf(1, 5)));
  // The view has loaded more of this container since the edit, and another point was visited, but
  // the unsaved intensity must still be there.
  EXPECT_EQ(points->GetCurrentPoint()->GetIntensity(), cloud.intensities[indexAt(*points)]);
  ASSERT_TRUE(points->Commit());
  expectStored();

  query->SetScanVisibleAt(0, false);
  EXPECT_FALSE(points->MoveTo(idOf(1, 5)));
  query->RemoveView(&fine);
}

TEST_F(PointCollection, AMarkCanBeTakenBackUntilCommit) {
  openRow();
  Collection points = collect(*data);
  while (points->MoveNext()) points->GetCurrentPoint()->SetFiltered(true);
  EXPECT_THAT(walk(*points), IsEmpty());
  // Replacing the collection destroys the old one without a Commit, which drops its marks.
  points = collect(*data);
  expectStored();

  while (points->MoveNext()) remove(*points);
  // Taking back one mark in container 0 and one in container 2 leaves container 1 empty and a
  // single point in each of the others. MoveTo reaches marked points although a walk skips them.
  for (const Id id : {idOf(0, 200), idOf(2, 0)}) {
    ASSERT_TRUE(points->MoveTo(id));
    EXPECT_TRUE(points->GetCurrentPoint()->IsFiltered());
    points->GetCurrentPoint()->SetFiltered(false);
    removed.erase(indexAt(*points));
  }
  EXPECT_TRUE(points->Commit());
  expectStored();
}

TEST_F(PointCollection, AScanGainsAnAttributeThatItWasBuiltWithout) {
  const PZVector3d positions[] = {{1, 2, 3}};
  // The outer parentheses keep the macro from splitting its arguments at the commas in the braces.
  ASSERT_EQ((ScanBuilder{.positions = positions, .isLidar = true}.write(path.c_str())), PZCode::Ok);
  data = new IPZData(path.c_str());
  const Collection points = collect(*data);
  ASSERT_TRUE(points->MoveNext());
  points->GetCurrentPoint()->SetLidarClassification(2);
  ASSERT_TRUE(points->Commit());

  const Points stored = request(*data);
  ASSERT_TRUE(stored->GetLidarClassifications());
  EXPECT_EQ(stored->GetLidarClassifications()[0], 2);
  EXPECT_FALSE(stored->GetColors());
}

TEST_F(PointCollection, TwoEditorsMergeUnlessOneRenumbersThePoints) {
  openRow();
  const Collection first = collect(*data), second = collect(*data), third = collect(*data);
  ASSERT_TRUE(first->MoveNext() && second->MoveNext() && second->MoveNext());
  brighten(*first);
  brighten(*second);
  EXPECT_TRUE(first->Commit() && second->Commit());
  expectStored();

  // Both second and third hold marks when first removes a point. That renumbers the container, so
  // their marks could name other points, and their Commits have to fail and store nothing.
  second->GetCurrentPoint()->SetFiltered(true);
  ASSERT_TRUE(third->MoveNext());
  third->GetCurrentPoint()->SetFiltered(true);
  ASSERT_TRUE(third->Reset());
  remove(*first);
  EXPECT_TRUE(first->Commit());
  EXPECT_FALSE(second->Commit());
  EXPECT_FALSE(third->Commit());
  expectStored();
}

TEST_F(PointCollection, ReusesSpaceButNotFromUnderAReader) {
  openRow();
  const Collection points = collect(*data);
  const auto brightenAll = [&] {
    for (bool more = points->Reset(); more; more = points->MoveNext()) brighten(*points);
  };
  const uint64_t built = Filesystem::fileSize(path);
  for (int round = 0; round < 8; ++round) brightenAll();
  // Each round writes the three containers anew. After 24 write-backs the file may have grown by
  // one further copy of its data at most, which needs freed space to be used again.
  EXPECT_LE(Filesystem::fileSize(path) - built, built - ScanHeaderSize);

  const ScanFile file(path);
  const ScanReader early(file);
  std::vector<ContainerEntry> entries;
  for (size_t index = 0; index < early.getDirectory().containers.size(); ++index)
    entries.push_back(early.getEntry(index));
  // The early reader still knows the older places of the containers. Writers have to leave those
  // bytes alone while it exists, or reading all levels could throw.
  for (int round = 0; round < 2; ++round) brightenAll();
  for (const ContainerEntry& entry : entries) {
    PointArray records;
    EXPECT_NO_THROW(early.readLevels(entry, -1, entry.lastLevel(), records));
  }
  expectStored();
}

TEST_F(PointCollection, AReaderFollowsTwoWriteBacksOfTheContainerThatItReads) {
  // The first write-back leaves the new entry in the header, and the second moves it into the directory, where it
  // matches nothing that the reader knows. Another reader of the same file may have seen the newest state first.
  for (const bool isSeenFirstElsewhere : {false, true}) {
    openRow();
    const ScanFile file(path);
    const ScanReader early(file);
    const Collection points = collect(*data);
    ASSERT_TRUE(points->Reset());
    for (int round = 0; round < 2; ++round) {
      brighten(*points);
      ASSERT_TRUE(points->Commit());
    }
    std::optional<ScanReader> later;
    if (isSeenFirstElsewhere) later.emplace(file);

    PointArray records, expected;
    ContainerEntry entry;
    // The early reader was made before the write-backs and has to find its way to the newest
    // entry, the same one that a fresh reader gets.
    ASSERT_NO_THROW(entry = early.getEntry(0)) << isSeenFirstElsewhere;
    EXPECT_NO_THROW(early.readLevels(entry, -1, entry.lastLevel(), records)) << isSeenFirstElsewhere;
    const ScanReader fresh(file);
    const ContainerEntry newest = fresh.getEntry(0);
    fresh.readLevels(newest, -1, newest.lastLevel(), expected);
    EXPECT_EQ(entry.offset, newest.offset);
    EXPECT_TRUE(std::ranges::equal(records.bytes(), expected.bytes())) << isSeenFirstElsewhere;
  }
}

TEST_F(PointCollection, CommitReportsAnEarlierFailedWriteAndTheFileStaysSound) {
  openRow();
  const std::string before = readFile(path);
  const auto commitFails = [&](const std::function<void()>& obstruct, const std::function<void()>& clear) {
    const Collection points = collect(*data);
    points->MoveNext();
    points->GetCurrentPoint()->SetColor({1, 2, 3, 4});
    // The walk below leaves the changed container while the obstacle stands, so the write fails.
    // The obstacle is gone before Commit, so the failure reported there is the earlier one.
    obstruct();
    while (points->MoveNext()) continue;
    clear();
    EXPECT_FALSE(points->Commit());
    EXPECT_TRUE(readFile(path) == before);
    // The failed change is dropped: the point has its stored colour again, and a second Commit has
    // nothing left to report.
    EXPECT_EQ(points->GetCurrentPoint()->GetColor(), cloud.colors[indexAt(*points)]);
    EXPECT_TRUE(points->Commit());
  };

  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Leaves room for 100 bytes beyond the file, too few for a container. Only the soft limit is
  // lowered, so the usual one can be set again.
  const rlimit fullDisk{before.size() + 100, usual.rlim_max};
  // A write past the limit raises SIGXFSZ, which ends the process by default; ignored, it turns
  // into a failed write.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  commitFails([&] { setrlimit(RLIMIT_FSIZE, &fullDisk); }, [&] { setrlimit(RLIMIT_FSIZE, &usual); });
  std::signal(SIGXFSZ, handler);

  std::optional<MemoryFiles> protocol;
  commitFails([&] { protocol.emplace().files[path] = before; }, [&] { protocol.reset(); });

  // No permission stops root.
  constexpr uid_t Nobody = 65534;
  const uid_t user = geteuid();
  Filesystem::setWritePermissions(path, false);
  // The other user must still be able to reach the file through the folder, so that it is the
  // writing that fails.
  std::filesystem::permissions(nativePath(folder.path()), std::filesystem::perms::all);
  commitFails([&] { EXPECT_EQ(seteuid(user == 0 ? Nobody : user), 0); }, [&] { EXPECT_EQ(seteuid(user), 0); });
}

TEST_F(PointCollection, AKilledWriterLeavesEachContainerOldOrNew) {
  // Each pass gives a container's points one intensity, and its Commit removes ten of them.
  Cloud row = Cloud::random(30'000, {{0, 0, 0}, {12.2, 4, 4}});
  std::ranges::fill(row.intensities, 0);
  open(row);
  const auto writeForEver = [&](int started) {
    const Collection points = collect(*data);
    for (bool more = points->Reset(); more; more = points->Commit() && !points->IsDone()) {
      do {
        IPZPointAccessor& point = *points->GetCurrentPoint();
        point.SetIntensity(point.GetIntensity() + 1);
        point.SetFiltered(points->GetCurrentId() % idOf(1, 0) < 10);
      } while (points->MoveNext());
      // Tells the parent that the first full walk is over. The exchange leaves -1 behind, so later
      // passes do not close the descriptor again.
      if (started >= 0) close(std::exchange(started, -1));
    }
  };
  const auto containerOf = [](const PZVector3d& p) { return std::lround(p.x * 1000) / 4096; };

  for (int instant = 0; instant < 40; ++instant) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      writeForEver(started[1]);
      // A child that leaves its loop must not run on into the rest of the test; its normal exit
      // then fails the check for a signal.
      _exit(1);
    }
    // The parent's own copy has to be closed, or read would wait for ever; it returns 0 once the
    // child has closed the last one.
    close(started[1]);
    char nothing = 0;
    EXPECT_EQ(read(started[0], &nothing, 1), 0);
    close(started[0]);
    // Spreads the kills from 0 to 39 * 370 = 14430 microseconds after the first walk, to meet the
    // writer at different stages.
    std::this_thread::sleep_for(std::chrono::microseconds(instant * 370));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const Points points = request(*Data(new IPZData(path.c_str())));
    std::map<long, std::set<int>> intensities;
    std::map<long, int> missing;
    // Starts from the whole cloud and takes off what is left, so each count is the number removed
    // so far. A Commit takes ten from a container, so a count that is no multiple of ten means a
    // half-done removal.
    for (const PZVector3d& position : cloud.positions) ++missing[containerOf(position)];
    for (size_t k = 0; k < points->GetPointCount(); ++k) {
      intensities[containerOf(points.positions()[k])].insert(points->GetIntensities()[k]);
      --missing[containerOf(points.positions()[k])];
    }
    ASSERT_THAT(intensities, Each(Pair(_, SizeIs(1))));
    for (const auto& [container, count] : missing) ASSERT_EQ(count % 10, 0) << container;
  }
  // Each of the 40 writers has walked through all three containers by the time the pipe closes,
  // and each container it left is one write-back.
  EXPECT_GE(generation(), 3 * 40u);
  EXPECT_THAT(Filesystem::list(folder.path(), false), ElementsAre(path)) << "a write-back leaves no other file";
}

}  // namespace
}  // namespace Kestrava::Tests
