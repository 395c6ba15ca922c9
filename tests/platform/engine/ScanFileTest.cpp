/*
 * Writes scans through ScanBuilder, mostly by way of Cloud, and reads them back through IPZData to
 * see what survived. The builder tests give it bounds, bad input, other users' files and killed or
 * failing writes, and look both at the answer and at what is left in the folder. Two tests compare
 * whole files byte for byte, with a build on one core or a build alone as the measure. The
 * DamagedScan tests then spoil a sound file, in memory or on disk, and expect either a refusal or
 * exactly the sound content.
 */
#include "tests/support/Cloud.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/Processes.h"
#include "tests/support/ScanBytes.h"
#include "tests/support/Views.h"

#include <csignal>
#include <functional>
#include <latch>
#include <thread>

namespace Kestrava::Tests {
namespace {

TEST(ScanBuilder, TakesDuplicatesBoundsOnePointAndNone) {
  // From no point at all to 70'000 copies of one, which no division of space can part. The pair at
  // ±1e9 lies exactly on the largest coordinate accepted; RefusesBadInputAndKeepsTheOldFile goes a
  // millimetre beyond it.
  const std::vector<PZVector3d> clouds[] = {{},
                                            {{-0.001, 0, 1e8}},
                                            {{1e9, -1e9, 0}, {-1e9, 1e9, 1e9}},
                                            {{0, 0, 0}, {4.096, 4.096, 4.096}, {4.0955, 0, 0}, {0, 0, 0}},
                                            std::vector<PZVector3d>(70'000, {1, 2, 3})};
  const TempFolder folder;
  for (const bool isLidar : {false, true}) {
    for (const std::vector<PZVector3d>& positions : clouds) {
      Cloud cloud{.settings = {.isLidar = isLidar}};
      for (const PZVector3d& position : positions) cloud.add(position);
      const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
      ASSERT_EQ(data->getOpenCode(), PZCode::Ok);

      const Points points = request(*data);
      ASSERT_EQ(points.ids(), cloud.idsWhere([](size_t) { return true; }));
      for (size_t k = 0; k < positions.size(); ++k) {
        // Points come back in the scan's order, not in that of adding, so the time stamp serves as
        // the index of the original position. The tolerance is half a millimetre, the most that
        // rounding to whole millimetres moves a coordinate, and a trace for the arithmetic.
        ASSERT_TRUE(equals(points.positions()[k], positions[size_t(points->GetTimeStamps()[k])], 0.000501));
      }
    }
  }
}

TEST(ScanBuilder, SplitsAFullCube) {
  const TempFolder folder;
  const Data data = new IPZData(Cloud::random(80'000, {{0, 0, 0}, {4, 4, 1}}).write(folder / L"scan.pzs").c_str());
  // Cells of 2.048 m cover 4 × 4 × 1 m as 2 × 2 × 1, hence four voxels. The last, at index 3,
  // begins one cell along x and y but at the bottom in z.
  ASSERT_EQ(data->getScan(0).GetVoxelCount(), 4);
  EXPECT_THAT(data->getScan(0).GetVoxel(3).GetMinExtent(), isNear({2.048, 2.048, 0}));
  EXPECT_EQ(data->getTotalPoints(), 80'000u);
}

TEST(ScanBuilder, RefusesBadInputAndKeepsTheOldFile) {
  const PZVector3d good[] = {{1, 2, 3}}, notFinite[] = {{1, NAN, 3}}, tooFar[] = {{1e300, 0, 0}},
                   justAbove[] = {{0, 1e9 + 0.001, 0}}, justBelow[] = {{0, 0, -1e9 - 0.001}};
  const uint8_t one[] = {1}, two[] = {1, 2};
  // The entry with the long id has no positions, which alone is no reason to refuse, as the empty
  // cloud in TakesDuplicatesBoundsOnePointAndNone shows. A zero on a single axis of the scale
  // suffices for a refusal, and so does a PROJ definition that names a grid file by its path.
  const ScanBuilder refused[] = {{.positions = notFinite},
                                 {.positions = tooFar},
                                 {.positions = justAbove},
                                 {.positions = justBelow},
                                 {.positions = good, .intensities = two},
                                 {.positions = good, .classifications = one},
                                 {.positions = good, .scale = {1, 0, 1}},
                                 {.id = std::wstring(256, L'x')},
                                 {.positions = good, .coordinateSystem = L"NOT:A:SYSTEM"},
                                 {.positions = good, .coordinateSystem = L"+proj=utm +zone=33 +nadgrids=/tmp/grid"}};
  const TempFolder folder;
  const std::wstring path = folder.write(L"scan.pzs", "old");
  for (const ScanBuilder& scan : refused) EXPECT_EQ(scan.write(path.c_str()), PZCode::Failed);
  EXPECT_EQ(ScanBuilder().write(nullptr), PZCode::Failed);
  EXPECT_EQ(readFile(path), "old");
  // One entry means that no refused write left a draft beside the old file.
  EXPECT_THAT(Filesystem::list(folder.path(), false), SizeIs(1));
}

TEST(ScanBuilder, AWriteNeverReplacesAScanThatArrivesOrChangesWhileItRuns) {
  // Another user moves a scan of theirs into place, or changes who may read the old one, once the write has begun: it
  // looks into the folder for drafts that killed writers left.
  const PZVector3d points[] = {{1, 2, 3}, {4, 5, 6}};
  const ScanBuilder scan{.positions = points};
  // `isThere` puts an old scan at the path first, `make` is what the other user does, and `after`
  // and `mode` are what must be found there in the end. For the scan made private the content
  // stays "old", so only the mode tells that the change outlived the write.
  const struct {
    const char* change;
    bool isThere;
    std::function<void(const std::wstring& path, const std::wstring& theirs)> make;
    std::string after;
    std::filesystem::perms mode;
  } cases[] = {
      {"moved in where none was", false,
       [](auto& path, auto& theirs) { std::filesystem::rename(nativePath(theirs), nativePath(path)); }, "theirs",
       std::filesystem::perms(0644)},
      {"moved in over the old one", true,
       [](auto& path, auto& theirs) { std::filesystem::rename(nativePath(theirs), nativePath(path)); }, "theirs",
       std::filesystem::perms(0644)},
      {"made private", true,
       [](auto& path, auto&) { std::filesystem::permissions(nativePath(path), std::filesystem::perms(0600)); }, "old",
       std::filesystem::perms(0600)},
  };
  for (const auto& [change, isThere, make, after, mode] : cases) {
    const TempFolder folder;
    const std::wstring path = folder / L"X.pzs", theirs = folder.write(L"theirs", "theirs");
    std::filesystem::permissions(nativePath(theirs), std::filesystem::perms(0644));
    if (isThere) {
      writeFile(path, "old");
      std::filesystem::permissions(nativePath(path), std::filesystem::perms(0644));
    }
    // The watch starts once the files and their modes are in place, so that it answers to the
    // write and not to the preparation. The skip below leaves the whole test, not just this case.
    const OpenWatch watch(folder.path(), [&] { make(path, theirs); });
    if (!watch.isWatching()) GTEST_SKIP() << "this process may not watch the opening of files";
    EXPECT_EQ(scan.write(path.c_str()), PZCode::Failed) << change;
    EXPECT_EQ(readFile(path), after) << change;
    EXPECT_EQ(std::filesystem::status(nativePath(path)).permissions(), mode) << change;
  }
}

TEST(ScanBuilder, GivesTheUnitsOfACoordinateSystemInMetres) {
  // The two feet differ by about 6.1e-7 m (0.3048006096 against 0.3048), which the tolerance of
  // 1e-12 below tells apart.
  constexpr double Foot = 0.3048, SurveyFoot = 1200.0 / 3937;
  const std::pair<const wchar_t*, PZVector3d> known[] = {
      {L"EPSG:25832", {1, 1, 1}},
      {L"EPSG:2994", {Foot, Foot, Foot}},
      {L"EPSG:2263", {SurveyFoot, SurveyFoot, SurveyFoot}},
      {L"EPSG:25832+8050", {1, 1, Foot}},
      {L"EPSG:2263+6360", {SurveyFoot, SurveyFoot, SurveyFoot}},
      {L"EPSG:4978", {1, 1, 1}},
  };
  for (const auto& [name, units] : known) {
    PZVector3d found;
    EXPECT_TRUE(ScanBuilder::getMetresPerUnit(name, found)) << name;
    EXPECT_THAT(found, isNear(units, 1e-12)) << name;
  }
  // EPSG:4326 is in degrees and EPSG:5703 has heights alone, so neither has metres per unit for
  // three axes. The sevens show that a refusal leaves the caller's vector as it was.
  for (const wchar_t* refused :
       {L"", L"NOT:A:SYSTEM", L"EPSG:4326", L"EPSG:5703", static_cast<const wchar_t*>(nullptr)}) {
    PZVector3d untouched(7, 7, 7);
    EXPECT_FALSE(ScanBuilder::getMetresPerUnit(refused, untouched)) << refused;
    EXPECT_EQ(untouched, PZVector3d(7, 7, 7));
  }
}

TEST(ScanBuilder, PointsGivenInFeetLandWherePROJPutsThemInAMetricTarget) {
  // PROJ's answers for (636'500, 849'200, 450) in EPSG:2994, whose height has no unit of its own and so is in feet.
  // EPSG:2993 is the same projection in metres.
  const PZVector3d inFeet(636'500, 849'200, 450);
  const std::pair<const wchar_t*, PZVector3d> targets[] = {
      {L"EPSG:2993", {194'005.2, 258'836.16, 137.16}},
      {L"EPSG:26910", {494'269.8532, 4'877'503.7340, 137.16}},
  };
  PZVector3d metresPerUnit;
  ASSERT_TRUE(ScanBuilder::getMetresPerUnit(L"EPSG:2994", metresPerUnit));
  // The builder takes metres even when the system it is told is in feet: 636'500 × 0.3048 =
  // 194'005.2, 849'200 × 0.3048 = 258'836.16 and 450 × 0.3048 = 137.16. The targets below are met
  // only if PROJ gets these as feet again.
  const PZVector3d inMetres(inFeet.x * metresPerUnit.x, inFeet.y * metresPerUnit.y, inFeet.z * metresPerUnit.z);
  Cloud cloud{.settings = {.coordinateSystem = L"EPSG:2994"}};
  cloud.add(inMetres);
  // This point is greater on each axis, so the first one is the minimum of the extents, and the
  // lowest z picks it out of what the view shows.
  cloud.add(inMetres + PZVector3d(1, 1, 1));
  const TempFolder folder;
  const Data data = new IPZData(cloud.write(folder / L"feet.pzs").c_str());
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  EXPECT_THAT(data->extents().getMin(), isNear({194'005.2, 258'836.16, 137.16}, 0.001));

  for (const auto& [target, expected] : targets) {
    const Query query = data->createQuery();
    ASSERT_EQ(query->SetTargetCoordinateSystemString(target), PZCode::Ok) << target;
    PZUniformView view(1, nullptr);
    query->AddView(&view);
    query->Update(true, -1, nullptr, true);
    const std::vector<PZVector3d> shown = Fill(*query, &view).shown;
    ASSERT_THAT(shown, SizeIs(2));
    EXPECT_THAT(std::ranges::min(shown, {}, &PZVector3d::z), isNear(expected, 0.001)) << target;
  }
}

TEST(ScanBuilder, TheNextWriteRemovesWhatAKilledOneLeft) {
  const TempFolder folder;
  const Cloud large = Cloud::random(200'000, {{0, 0, 0}, {10, 10, 2}});
  constexpr uint64_t Killed = 2 << 20;
  // A process gets SIGXFSZ for writing past its limit on file size, so the child dies in the
  // middle of its write, with no chance to clean up.
  ASSERT_EQ(runKilledAtSize(Killed, [&] { large.write(folder / L"killed.pzs"); }), SIGXFSZ);
  // Where the file system has unnamed files, the draft has no name until it is complete, and nothing is left.
  for (const std::wstring& left : Filesystem::list(folder.path(), false)) {
    // The draft ends exactly at the limit, 2 << 20 = 2'097'152 bytes, and until it is complete
    // only its owner may read it.
    EXPECT_EQ(Filesystem::fileSize(left), Killed) << "the draft of the killed write";
    EXPECT_EQ(std::filesystem::status(nativePath(left)).permissions(), std::filesystem::perms(0600));
    makeOld(left);
  }

  Cloud::random(10, {{0, 0, 0}, {1, 1, 1}}).write(folder / L"next.pzs");
  EXPECT_THAT(Filesystem::list(folder.path(), false), ElementsAre(folder / L"next.pzs"));
}

TEST(ScanBuilder, WritesNeitherThroughAnotherUsersLinkInASharedFolderNorOverWhatIsNotItsOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const TempFolder folder, victims;
  // With the sticky bit, as in /tmp, anyone may add a file, but an ordinary user may not remove or
  // rename another's.
  std::filesystem::permissions(nativePath(folder.path()),
                               std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::wstring victim = victims.write(L"victim.pzs", "the victim's"), link = folder / L"planted.pzs";
  std::filesystem::create_symlink(nativePath(victim), nativePath(link));
  // lchown gives away the link itself, where chown would follow it and change the owner of the
  // victim's file.
  ASSERT_EQ(lchown(nativePath(link).c_str(), SpareUser, SpareUser), 0);
  // A scan that a user named as drafts were once named, and another user's old draft.
  const std::wstring named = folder / L".quillora-2026",
                     another = folder.write(L".quillora-draft-0123456789abcdef", "");
  ASSERT_EQ(chown(nativePath(another).c_str(), SpareUser, SpareUser), 0);
  const Cloud cloud = Cloud::random(10, {{0, 0, 0}, {1, 1, 1}});
  const std::string scanned = readFile(cloud.write(named));
  // Both files are made old, so that age cannot be what spares them: the one is a finished scan
  // despite its name, the other belongs to someone else.
  makeOld(named);
  makeOld(another);

  ScanBuilder scan;
  scan.positions = cloud.positions;
  EXPECT_EQ(scan.write(link.c_str()), PZCode::Failed);
  EXPECT_EQ(readFile(victim), "the victim's");
  EXPECT_THAT(readLog(), HasSubstr(nativePath(link).string() + " is a link"));
  EXPECT_EQ(readFile(named), scanned);
  EXPECT_TRUE(std::filesystem::exists(nativePath(another)));
}

/// Scans whose shapes take every path of a build: many cubes, a lidar scan, one cube split among the workers, and
/// copies of one point.
std::vector<Cloud> scansOfEveryShape() {
  std::vector<Cloud> clouds{Cloud::random(400'000, {{0, 0, 0}, {30, 20, 6}}), Cloud::placed(300'000, true),
                            Cloud::random(1'200'000, {{0, 0, 0}, {4, 4, 4}}, false, 7)};
  Cloud copies;
  // Two thirds of the points are copies of (1, 2, 3). The others lie 0.3 mm apart along x, up to
  // 9.9999 m, so that several of them share a millimetre.
  for (int i = 0; i < 100'000; ++i) copies.add(i % 3 ? PZVector3d(1, 2, 3) : PZVector3d(i * 1e-4, 0, 0));
  clouds.push_back(std::move(copies));
  // Files of separate writes are compared byte for byte, so the id must not be what differs.
  for (Cloud& cloud : clouds) cloud.settings.id = L"the same id";
  return clouds;
}

TEST(ScanBuilder, WritesTheSameFileOnAnyNumberOfCores) {
  const TempFolder folder;
  for (const Cloud& cloud : scansOfEveryShape()) {
    std::string onOne;
    onOneCore([&] { onOne = readFile(cloud.write(folder / L"one.pzs")); });
    // Not EXPECT_EQ, whose report of two files that differ would be a diff of megabytes.
    EXPECT_TRUE(readFile(cloud.write(folder / L"all.pzs")) == onOne) << cloud.positions.size() << " points";
  }
}

TEST(ScanBuilder, BuildsOnSeveralThreadsAtOnce) {
  const TempFolder folder;
  const std::vector<Cloud> clouds = scansOfEveryShape();
  std::vector<std::string> alone;
  for (const Cloud& cloud : clouds) alone.push_back(readFile(cloud.write(folder / L"alone.pzs")));

  // The latch counts one arrival for each thread, so no build starts before the last thread is
  // ready and the builds overlap. With a greater count the threads would wait for ever.
  std::latch start(static_cast<ptrdiff_t>(clouds.size()));
  std::vector<std::jthread> hosts;
  for (size_t k = 0; k < clouds.size(); ++k) {
    hosts.emplace_back([&, k] {
      start.arrive_and_wait();
      clouds[k].write(folder / (L"at once " + std::to_wstring(k) + L".pzs"));
    });
  }
  // Destroying a jthread joins it, so the files are complete before they are read below.
  hosts.clear();
  for (size_t k = 0; k < clouds.size(); ++k) {
    EXPECT_TRUE(readFile(folder / (L"at once " + std::to_wstring(k) + L".pzs")) == alone[k]) << k;
  }
}

TEST(ScanBuilder, AFailureOnAnyCoreEndsTheBuildAsOnOne) {
  const TempFolder folder;
  const std::wstring path = folder.write(L"scan.pzs", "old");
  Cloud late = Cloud::random(500'000, {{0, 0, 0}, {30, 20, 6}});
  // With the bad coordinate in the last of 500'000 points, most of the input is good, and the
  // failure may come up on a thread other than the caller's.
  late.positions.back().y = NAN;
  // Once before counting, for whatever threads the runtime starts along with the first of the builder's.
  EXPECT_EQ(late.builder().write(path.c_str()), PZCode::Failed);
  const size_t threads = threadCount();
  EXPECT_EQ(late.builder().write(path.c_str()), PZCode::Failed);
  EXPECT_EQ(threadCount(), threads);
  EXPECT_THAT(readLog(), HasSubstr("writing the scan " + nativePath(path).string() + " failed: a coordinate is not"));

  // On a disk that is full, in a process of its own.
  const Cloud large = Cloud::random(500'000, {{0, 0, 0}, {30, 20, 6}});
  EXPECT_EQ(runWithFilesUpTo(1 << 20,
                             [&] {
                               // Here the limit makes the write fail instead of killing the
                               // process. The exit code has bit 0 set when either write did not
                               // fail and bit 1 when the second one changed the number of threads:
                               // 2 would mean that both failed as they should but threads were
                               // left over. Zero is the only good answer.
                               bool failed = large.builder().write(path.c_str()) == PZCode::Failed;
                               const size_t threadsThere = threadCount();
                               failed &= large.builder().write(path.c_str()) == PZCode::Failed;
                               return int(!failed) | int(threadCount() != threadsThere) << 1;
                             }),
            0);
  EXPECT_THAT(readLog(), HasSubstr("writing the scan " + nativePath(path).string() + " failed: it cannot be written"));
  EXPECT_EQ(readFile(path), "old");
  EXPECT_THAT(Filesystem::list(folder.path(), false), ElementsAre(path));
}

// Holds a small sound scan on disk and reduces whatever can be read of a scan to one string, so
// that a single comparison covers the preview, the attributes of the points and the size of a
// segment.
class DamagedScan : public Test {
 protected:
  /// All that can be read of the file; nothing when a step says that it failed.
  static std::optional<std::string> contentOf(const wchar_t* path) {
    const Data data = new IPZData(path);
    Points points, segment;
    unsigned size = 0;
    const std::unique_ptr<char[]> preview(data->createThumbnailPreview(size));
    // The three requests run in this order and stop at the first that fails, so a string is made
    // only when each of them succeeded.
    if (!preview ||
        !data->getPointDataByPrecision(nullptr, 0, points.buffer, 0, nullptr, nullptr, PZAttribute::All, 0, true) ||
        !data->getPointDataBySegmentPointCount(L"id", segment.buffer, 99, 7, nullptr, nullptr, 0, 0)) {
      return std::nullopt;
    }
    std::string content(preview.get(), size);
    const auto append = [&](const auto* array) {
      // Appends the raw bytes of a whole array, one element for each point. The arrays are there
      // because the request above asked for PZAttribute::All.
      content.append(reinterpret_cast<const char*>(array), sizeof *array * points->GetPointCount());
    };
    append(points->GetPositions());
    append(points->GetNormals());
    append(points->GetColors());
    append(points->GetIntensities());
    append(points->GetSegmentIds());
    append(points->GetTimeStamps());
    return content + std::to_string(segment->GetPointCount());
  }

  DamagedScan() {
    static constexpr unsigned char image[] = {1, 2, 3};
    // contentOf needs both: it asks for the segment by this id, and it takes a missing preview for
    // a failure.
    cloud.settings = {.id = L"id", .preview = image};
    cloud.write(path);
  }

  // Members are initialised in the order of their declaration, and `path` is made from `folder`,
  // so the folder has to come first.
  TempFolder folder;
  Cloud cloud = Cloud::random(20, {{-1, 0, 0}, {1, 1, 1}});
  std::wstring path = folder / L"scan.pzs";
};

TEST_F(DamagedScan, NoCutChangedByteOrFailedReadGivesWrongPoints) {
  const std::string sound = readFile(path);
  MemoryFiles host;
  // `file` refers to the entry in the host's map, so assigning to it below changes what the next
  // contentOf reads.
  std::string& file = host.files[L"scan.pzs"] = sound;
  const std::optional<std::string> expected = contentOf(L"scan.pzs");
  ASSERT_TRUE(expected);

  const int readCount = host.reads;
  // Fails each read of a sound pass in turn. `reads` goes back to 0 before each pass, since
  // `failingRead` counts from the start of one; -1 afterwards lets the reads succeed again for the
  // loop below.
  for (host.failingRead = 0; host.failingRead < readCount; ++host.failingRead) {
    host.reads = 0;
    ASSERT_EQ(contentOf(L"scan.pzs"), std::nullopt) << host.failingRead;
  }
  host.failingRead = -1;

  // Most of the header is the zeros after its texts, of which a sample will do.
  for (size_t at = 0; at<sound.size(); at += at> 800 && at + 1000 < ScanHeaderSize ? 997 : 1) {
    file = sound;
    // Flips a single bit, another one from byte to byte: at byte 10 it is bit 10 % 8 = 2, an XOR
    // with 4.
    file[at] = static_cast<char>(file[at] ^ 1 << at % 8);
    // A flipped bit may go unnoticed where nothing read depends on it, but then the content must
    // be exact. A cut file, even one cut to nothing, must be refused.
    ASSERT_THAT(contentOf(L"scan.pzs"), AnyOf(Eq(std::nullopt), Eq(expected))) << "byte " << at;
    file = sound.substr(0, at);
    ASSERT_EQ(contentOf(L"scan.pzs"), std::nullopt) << "cut at " << at;
  }
}

TEST_F(DamagedScan, NumbersThatLieAreRefusedDespiteGoodChecksums) {
  using Directory = std::vector<ContainerEntry>;
  // Each lie is one that a plain calculation could fall for. The offset ~0ull - 5 is 2^64 - 6, so
  // adding a size of 6 or more wraps round to a small number that seems to lie within the file;
  // 1000 points in the first level exceed the 20 of the cloud.
  const std::function<void(OctreeFileHeader&, Directory&)> lies[] = {
      [](auto& header, auto&) { header.description.containerCount = 1 << 24; },
      [](auto& header, auto&) { header.description.previewSize = ~0u; },
      [](auto& header, auto&) { header.description.scale.x = NAN; },
      [](auto& header, auto&) { header.state.pointCount += 1; },
      [](auto&, auto& directory) { directory[0].offset = ~0ull - 5; },
      [](auto&, auto& directory) { directory[0].levelCount = 21; },
      [](auto&, auto& directory) { directory[0].edgeLog2 = 40; },
      [](auto&, auto& directory) { directory[0].levelEnds[0] = 1000; },
      [](auto&, auto& directory) { directory[0].origin.x = INT64_MIN; }};
  for (const auto& lie : lies) {
    // The scan is written anew for each lie, so that they do not add up. The functions have no
    // names, so a failure reports the index of the lie.
    forgeScan(cloud.write(path), lie);
    EXPECT_EQ(Data(new IPZData(path.c_str()))->getOpenCode(), PZCode::ScanHeaderUnreadable) << &lie - lies;
  }
}

TEST_F(DamagedScan, AFileThatGoesBadWhileOpenFailsTheRequest) {
  // The file is cut behind its header, removed, or replaced by another scan that is sound in
  // itself. The last must fail too, since the open data describes the old one.
  const std::function<void()> mishaps[] = {
      [&] { std::filesystem::resize_file(nativePath(path), ScanHeaderSize + 300); },
      [&] { std::filesystem::remove(nativePath(path)); },
      [&] {
        Cloud::random(5, {{0, 0, 0}, {1, 1, 1}}).write(path);
      }};
  for (const auto& mishap : mishaps) {
    const Data data = new IPZData(cloud.write(path).c_str());
    Points points = request(*data);
    unsigned delivered = 0;
    ASSERT_TRUE(data->beginPointDataTraversal(nullptr, 0, nullptr, 0));
    // Two of the 20 points are taken first, so that the mishap strikes in the middle of a
    // traversal.
    ASSERT_TRUE(data->getPointDataTraversal(points.buffer, 2, delivered, 0));

    mishap();
    EXPECT_FALSE(data->getPointDataTraversal(points.buffer, 99, delivered, 0));
    EXPECT_EQ(points.buffer, nullptr);
    EXPECT_FALSE(data->getPointDataByPrecision(nullptr, 0, points.buffer, 0, nullptr, nullptr, 0, 0, true));
    // With the same scan back in place the reading could succeed again, but points in between were
    // lost, so the traversal stays failed.
    cloud.write(path);
    EXPECT_FALSE(data->getPointDataTraversal(points.buffer, 99, delivered, 0)) << "it must not go on past lost points";
  }
  EXPECT_THAT(readLog(), HasSubstr("scan.pzs: it cannot be read"));
}

}  // namespace
}  // namespace Kestrava::Tests
