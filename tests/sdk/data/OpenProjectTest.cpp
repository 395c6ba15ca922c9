/*
 * Opens whole projects written on the spot and checks what becomes of missing, moved, old and
 * damaged scans, and how opening copes with a foreign locale, few file handles and two threads.
 * Most tests write scans, write a project that names them, open it and compare the code, the scan
 * count and the points. Queries are checked for finding the project and its scans again by
 * themselves. The memory tests share one site of many tiny containers and divide the growth of the
 * process by their number.
 */
#include "tests/site/Demo.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/ScanBytes.h"
#include "tests/support/Views.h"

#include <sys/resource.h>

#include <clocale>
#include <latch>
#include <thread>

namespace Kestrava::Tests {
namespace {

class OpeningAProject : public ProjectTest {
 protected:
  /// Each scan's file is named after its id.
  static std::string scansXml(const std::vector<std::string>& ids) {
    std::string xml;
    for (const std::string& id : ids) xml += scanXml(id, id + ".pzs");
    return xml;
  }

  /// A site whose scans hold a grid of containers each: the points lie further apart than a container is wide, so that
  /// each has one of its own.
  static constexpr int GridSide = 64, GridScanCount = 50;
  // 50 scans of 64 * 64 containers make 204,800.
  static constexpr size_t GridContainers = size_t{GridScanCount} * GridSide * GridSide;
  void writeSiteOfGrids() {
    Cloud grid;
    for (int x = 0; x < GridSide; ++x) {
      for (int y = 0; y < GridSide; ++y) grid.add({x * 5.0, y * 5.0, 0});
    }
    grid.write(folder.write(L"grid.pzs", ""));
    std::string scans;
    // Every scan names the same file under an id of its own, so one small file stands for 50
    // scans.
    for (int i = 0; i < GridScanCount; ++i) scans += scanXml(std::to_string(i), "grid.pzs");
    writeProject(path, scans);
  }
};

/// Gives the same answer about every scan.
struct Resolver final : IPZFilePathResolver {
  // The path handed back points into this object's own string, which has to stay unchanged until
  // the caller has read it. onAsked runs before the answer, which lets a test change the disk in
  // the middle of an open.
  PZCode resolvePath(const wchar_t*, const wchar_t* filePath, wchar_t*& newPath) override {
    asked.push_back(filePath);
    if (onAsked) onAsked();
    newPath = path.data();
    return answer;
  }

  PZCode answer = PZCode::Ok;
  std::wstring path;
  std::function<void()> onAsked;
  std::vector<std::wstring> asked;
};

/// Names the file of the same name in `folder`, whatever folder the project says.
struct InFolder final : IPZFilePathResolver {
  PZCode resolvePath(const wchar_t*, const wchar_t* filePath, wchar_t*& newPath) override {
    ++askedCount;
    const std::wstring_view stored(filePath);
    // Both separators count, since stored paths may come from Windows. Without any, npos + 1 is 0
    // and the whole name is kept. The result is a member because the caller gets a pointer into
    // it; the next call overwrites it.
    found = folder + L'/' + std::wstring(stored.substr(stored.find_last_of(L"/\\") + 1));
    newPath = found.data();
    return PZCode::Ok;
  }

  std::wstring folder, found;
  int askedCount = 0;
};

TEST_F(OpeningAProject, TheGravestScanDecidesTheCode) {
  writeScan(L"good.pzs");
  setScanVersion(writeScan(L"older.pzs"), 3, 1);
  setScanVersion(writeScan(L"outdated.pzs"), 2, 2);
  setScanVersion(writeScan(L"new.pzs"), 4, 0);
  folder.write(L"short.pzs", readFile(folder / L"good.pzs").substr(0, ScanHeaderSize));
  folder.write(L"damaged.pzs", readFile(folder / L"good.pzs").replace(2000, 1, 1, '!'));

  using enum PZCode;
  // The last column is the number of scans that open. A duplicate id counts once, a missing file
  // is passed over while another scan opens, and one outdated, too new or unreadable scan leaves
  // none, even beside a good one.
  const std::tuple<std::vector<std::string>, PZCode, int> cases[] = {
      {{"good", "good"}, Ok, 1},
      {{"gone", "good"}, Ok, 1},
      {{"older", "good"}, OkOlderScanFormat, 2},
      {{"older", "gone"}, OkOlderScanFormat, 1},
      {{"good", "outdated", "gone"}, ScanOutdated, 0},
      {{"gone", "new", "older"}, ScanTooNew, 0},
      {{"short", "gone"}, ScanHeaderUnreadable, 0},
      {{"gone", "damaged", "gone too"}, ScanHeaderUnreadable, 0}};
  for (const auto& [ids, code, scanCount] : cases) {
    SCOPED_TRACE(PrintToString(ids));
    const Data data = open(scansXml(ids));
    EXPECT_EQ(data->getOpenCode(), code);
    EXPECT_EQ(data->getScanCount(), scanCount);
    EXPECT_EQ(data->getViewStateCount(), scanCount > 0 ? 0 : -1);
    EXPECT_EQ(data->hasInvalidScans(), scanCount > 0 && std::ranges::count(ids, "gone") > 0);
  }
}

TEST_F(OpeningAProject, TheHostIsAskedAboutEveryScanOnceOneIsMissing) {
  const std::wstring here = writeScan(L"here.pzs", L"here");
  Resolver resolver;
  open(scansXml({"here"}), "", &resolver);
  EXPECT_THAT(resolver.asked, IsEmpty());

  const std::string scans = scansXml({"here"}) + scanXml("moved", "X:\\moved.pzs",
                                                         placementXml({.translation = {10, 0, 0}, .scale = {2, 2, 2}}));
  resolver.path = writeScan(L"elsewhere/renamed.pzs", L"moved");
  const Data data = open(scans, "", &resolver);
  EXPECT_THAT(resolver.asked, ElementsAre(here, L"X:\\moved.pzs"));
  EXPECT_FALSE(data->hasInvalidScans());
  // The placement scales (1, 2, 3) by 2 and shifts it by 10 along x, which gives (12, 4, 6).
  EXPECT_THAT(request(*data).positions(), UnorderedElementsAre(isNear({1, 2, 3}), isNear({12, 4, 6})));

  // The file exists but carries another id, and that is enough for the scan to count as missing.
  resolver.path = writeScan(L"elsewhere/stranger.pzs", L"stranger");
  EXPECT_TRUE(open(scans, "", &resolver)->hasInvalidScans());

  // The first scan's file is there when the project is checked and gone once the resolver has been
  // asked, so nothing is left to load. The project still counts as open, unlike after Cancelled,
  // which stops at the first question.
  resolver.onAsked = [&] { std::filesystem::remove(nativePath(here)); };
  const Data robbed = open(scans, "", &resolver);
  EXPECT_TRUE(robbed->isOpen() && robbed->getOpenCode() == PZCode::ScanFilesMissing);

  resolver.answer = PZCode::Cancelled;
  resolver.asked.clear();
  const Data cancelled = open(scans, "", &resolver);
  EXPECT_TRUE(!cancelled->isOpen() && cancelled->getOpenCode() == PZCode::Cancelled && resolver.asked.size() == 1);
}

TEST_F(OpeningAProject, TheLibrarysResolverHandsBackWhatItFinds) {
  const std::wstring scan = writeScan(L"a.pzs");
  PZFilePathResolver resolver;
  wchar_t* found = nullptr;
  EXPECT_EQ(resolver.resolvePath(nullptr, L"D:\\old\\a.pzs", found), PZCode::ScanFilesMissing);
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(resolver.resolvePath(path.c_str(), L"D:\\old\\a.pzs", found), PZCode::Ok);
  EXPECT_EQ(found, scan);
}

TEST_F(OpeningAProject, OneFromWindowsOpensUnderALocaleWithADecimalComma) {
  const std::string locales = nativePath(folder.path());
  // The locale is built into the temporary folder, so the test does not depend on which ones the
  // machine has installed.
  ASSERT_EQ(std::system(("localedef -i de_DE -f ISO-8859-1 '" + locales + "/comma'").c_str()), 0);
  writeScan(L"Büro 北/Daten/Süd.pzs");
  writeScan(L"Büro 北/Plan/Halle Support/Nord.pzs");
  const std::string content = "<RelativePath Value='..\\Daten\\Süd.pzs'/><Translation x='0.5'/><Color r='0.25'/>";
  // The first scan is reached by its relative path from Plan; the second has none and lies in the
  // folder Halle Support beside Halle.pzp.
  path = writeProject(folder / L"Büro 北/Plan/Halle.pzp",
                      scanXml("s", "D:\\Büro\\Daten\\Süd.pzs", content) + scanXml("n", "D:\\Büro\\Nord.pzs"));

  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_TRUE(setlocale(LC_ALL, "comma"));
  // A number conversion that follows the locale would stop at the point in 0.5 and read 0.
  // ISO-8859-1 has no 北 either, so paths must not go through the locale's character set.
  const Data data = new IPZData(path.c_str());
  EXPECT_STREQ(localeconv()->decimal_point, ",");
  // The locale belongs to the whole process, so it is put back before the remaining checks and
  // later tests run.
  setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");

  EXPECT_THAT(request(*data).positions(), UnorderedElementsAre(isNear({1.5, 2, 3}), isNear({1, 2, 3})));
  EXPECT_EQ(data->getWorldObject()->getDocument()->voxelTrees[0].color.x, 0.25);
}

TEST_F(OpeningAProject, AThousandScansNeedFewOpenFiles) {
  const std::wstring first = writeScan(L"scan.pzs");
  std::vector<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    ids.push_back(std::to_string(i));
    std::filesystem::create_hard_link(nativePath(first), nativePath(folder.path()) / (ids.back() + ".pzs"));
  }

  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  // Only the soft limit is lowered, which lets the process raise it again afterwards. It stays low
  // during the request and the traversal, as 1000 scans kept open would exceed 256 there too.
  const rlimit few{256, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const Data data = open(scansXml(ids));
  EXPECT_EQ(request(*data)->GetPointCount(), 1000u);
  EXPECT_EQ(traverse(*data, 300).size(), 1000u);
  setrlimit(RLIMIT_NOFILE, &before);
}

TEST_F(OpeningAProject, ReadsNoPoint) {
  const std::string scan = readFile(Cloud::random(50'000, {{0, 0, 0}, {1, 1, 1}}).write(folder / L"a.pzs"));
  const std::string regions = segmentListXml(layerXml("r", 1, false, TreeXml::leaf(spheresXml({{0, 0, 0, 1}}))));
  const std::string project = readFile(writeProject(path, scansXml({"a"}), regions));
  MemoryFiles host;
  host.files = {{L"host/site.pzp", project}, {L"host/a.pzs", scan}};
  EXPECT_EQ(Data(new IPZData(L"host/site.pzp"))->getTotalPoints(), 50'000u);
  // The budget covers the project, the header and little more: 10,000 bytes for 50,000 points
  // would be a fifth of a byte each.
  EXPECT_LT(host.bytesRead, ScanHeaderSize + 10'000);
}

TEST_F(OpeningAProject, TwoThreadsMayDoItAtOnce) {
  writeScan(L"a.pzs");
  // The missing scan brings the shared resolver into play in both threads. A double hyphen within
  // a comment is not well-formed XML, yet the project has to open.
  writeProject(path, scansXml({"a", "gone"}), "<UnitType Value='3'/><!-- a -- b -->");
  PZFilePathResolver resolver;
  std::latch start(2);
  const auto work = [&] {
    start.arrive_and_wait();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(request(*Data(new IPZData(path.c_str(), &resolver)))->GetPointCount(), 1u);
  };
  const std::jthread one(work), other(work);
}

TEST_F(OpeningAProject, AQueryFindsItAgainFromAnotherWorkingFolder) {
  writeScan(L"a.pzs");
  writeProject(path, scansXml({"a"}), geoReferenceXml({1, 0, 0}));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(nativePath(folder.path()));
  const Data data = new IPZData(L"site.pzp");
  std::filesystem::current_path(before);

  // From here site.pzp no longer names the project, which the query opens again, so its folder
  // must have been remembered. The geo-reference of 1 along x moves the point from (1, 2, 3) to
  // (0, 2, 3).
  const PZAutoPtr<APZQuery> query = data->createQuery();
  ASSERT_TRUE(query);
  EXPECT_THAT(query->GetBounds().getMin(), isNear({0, 2, 3}));
}

TEST_F(OpeningAProject, AQueryFindsTheScansWhereTheResolverOfItsDataFoundThem) {
  InFolder moved;
  moved.folder = folder / L"moved";
  std::string scans;
  for (const std::string id : {"a", "b", "c"}) {
    const std::wstring wide(id.begin(), id.end());
    writeScan(L"moved/" + wide + L".pzs", wide);
    scans += scanXml(id, "D:\\old\\" + id + ".pzs");
  }
  const Data data = open(scans, "", &moved);
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  ASSERT_EQ(data->getScanCount(), 3);
  ASSERT_FALSE(data->hasInvalidScans());
  moved.askedCount = 0;

  const Query query = data->createQuery();
  PZUniformView all(1, nullptr);
  query->AddView(&all);
  query->Update(true, 0, nullptr, true);
  EXPECT_EQ(Fill(*query, &all).shown.size(), 3u);
  EXPECT_EQ(moved.askedCount, 0);
  // The view was declared after the query and is destroyed before it, so it is taken out first.
  query->RemoveView(&all);
}

TEST_F(OpeningAProject, TheDemoFindsItsScansWhereverTheyHaveMoved) {
  const std::filesystem::path site = nativePath(folder.path());
  ASSERT_TRUE(writeDemo(site, 1000));
  std::filesystem::rename(site / "hall Support", site / "elsewhere");
  InFolder elsewhere;
  elsewhere.folder = folder / L"elsewhere";
  const Data data = new IPZData((folder / L"hall.pzp").c_str(), &elsewhere);
  EXPECT_EQ(data->getOpenCode(), PZCode::Ok);
  EXPECT_EQ(data->getScanCount(), 3);
  EXPECT_FALSE(data->hasInvalidScans());
}

TEST_F(OpeningAProject, TheThumbnailIsNoLongerThanItsFile) {
  // The file holds 9 bytes. Announcing 4 gives the first 4, announcing 2,000,000,000 gives all 9,
  // and a negative size gives none. The extension jpg is taken in upper or lower case, jpeg is
  // not.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"4", "a.JPG", "JPEG"}, {"2000000000", "a.jpg", "JPEG data"}, {"-1", "a.jpg", ""}, {"4", "a.jpeg", ""}};
  for (const auto& [announced, name, expected] : cases) {
    writeProject(path, "", "<PreviewImage ImageSize='" + announced + "'/>", {{name, "JPEG data"}});
    // The size starts at a value that no case expects, so a missing preview has to set it to 0
    // itself.
    unsigned size = 77;
    char* image = Data(new IPZData(path.c_str()))->createThumbnailPreview(size);
    EXPECT_EQ(image == nullptr, expected.empty());
    EXPECT_EQ(std::string_view(image, size), expected);
    PZDelBuffer(image);
  }
}

// A site holds scans of thousands of containers each, of which a host may never look at most.
TEST_F(OpeningAProject, AContainerCostsLittleUntilItsPointsAreLoaded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr int Side = GridSide, ScanCount = GridScanCount;
  writeSiteOfGrids();

  Data data;
  const size_t growth = peakGrowthOf([&] { data = new IPZData(path.c_str()); });
  ASSERT_EQ(data->getScanCount(), ScanCount);
  const size_t containers = size_t{ScanCount} * data->getScan(0).GetVoxelCount();
  ASSERT_EQ(containers, size_t{ScanCount} * Side * Side);
  // 128 bytes for each of 204,800 containers allow 25 MiB in all.
  EXPECT_LE(growth / containers, 128u) << (growth >> 20) << " MiB";

  // What has not been looked at is read when it is.
  EXPECT_EQ(request(*data)->GetPointCount(), containers);
  EXPECT_EQ(data->getScan(ScanCount - 1).GetVoxel(Side * Side - 1).GetPointCount(MaxLevelCount), 1u);
}

// A request and a view look at every container of every scan, but want the points of none: the request's box lies
// between the points, and the view sees nothing. The query opens the project again, so there are two of each scan.
TEST_F(OpeningAProject, AContainerThatIsLookedAtCostsLittleUntilItsPointsAreLoaded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr int Side = GridSide, ScanCount = GridScanCount;
  writeSiteOfGrids();
  const size_t containers = size_t{ScanCount} * Side * Side;

  const Data data = new IPZData(path.c_str());
  ASSERT_EQ(data->getScanCount(), ScanCount);
  // Grid points lie at multiples of 5, so a box from 1 to 4 holds none. It still lies within the
  // extents of every scan, so that none can be dismissed as a whole.
  const double low[] = {1, 1, -1}, high[] = {4, 4, 1};
  PZBoxSpatialFilter between(low, high);
  PZUniformView blind(0, nullptr);
  Query query;
  const size_t growth = peakGrowthOf([&] {
    EXPECT_EQ(request(*data, &between)->GetPointCount(), 0u);
    query = data->createQuery();
    query->AddView(&blind);
    query->Update(true, 0, nullptr, true);
  });
  EXPECT_TRUE(query->IsViewComplete(&blind));
  // The project and the query's copy make 409,600 containers, hence 50 MiB.
  EXPECT_LE(growth / (2 * containers), 128u) << (growth >> 20) << " MiB";

  // What has been looked at is read when it is wanted.
  PZUniformView all(1, nullptr);
  query->AddView(&all);
  query->Update(true, 0, nullptr, true);
  EXPECT_EQ(Fill(*query, &all).shown.size(), containers);
  query->RemoveView(&all);
  query->RemoveView(&blind);
}

// A view over a site of small containers makes something for each container that it shows, which has to stay small.
// With the query's own copy of the directory, it was 830 bytes.
TEST_F(OpeningAProject, AContainerThatAViewShowsCostsLittle) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  writeSiteOfGrids();
  constexpr size_t containers = GridContainers;
  const Data data = new IPZData(path.c_str());
  const Query query = data->createQuery();
  // A cache of 16 MiB comes to about 82 bytes for each container, so a full one cannot use up the
  // 600 allowed below.
  query->SetLRUCacheSize(16 << 20);
  PZUniformView all(1, nullptr);
  const size_t growth = peakGrowthOf([&] {
    query->AddView(&all);
    query->Update(true, 0, nullptr, true);
  });
  ASSERT_TRUE(query->IsViewComplete(&all));
  EXPECT_EQ(Fill(*query, &all).shown.size(), containers);
  EXPECT_LE(growth / containers, 600u) << (growth >> 20) << " MiB";
  query->RemoveView(&all);
}

// What a view made for the containers that it no longer sees is counted in the cache and evicted with it.
TEST_F(OpeningAProject, WhatAViewNoLongerSeesIsEvictedWithTheCache) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  writeSiteOfGrids();
  constexpr size_t containers = GridContainers;
  const Data data = new IPZData(path.c_str());
  const Query query = data->createQuery();
  PZUniformView all(1, nullptr), blind(0, nullptr);
  // A view that sees nothing goes first, so that what the query needs for itself is already part
  // of the measure taken before.
  query->AddView(&blind);
  query->Update(true, 0, nullptr, true);
  const size_t before = residentBytes();

  query->ReplaceViewAt(0, &all);
  query->Update(true, 0, nullptr, true);
  ASSERT_TRUE(query->IsViewComplete(&all));
  EXPECT_GE(query->GetEngineValueA(), containers * 128) << "the cache counts more than the points";

  // The update with the blind view has to come before the cache is freed: no container is in view
  // any more, and the count can fall to 0.
  query->ReplaceViewAt(0, &blind);
  query->Update(true, 0, nullptr, true);
  EXPECT_GT(query->FreeLRUCache(), 0u);
  EXPECT_EQ(query->GetEngineValueA(), 0u);
  // The difference is signed because the process may end up smaller than before, and an unsigned
  // one would wrap to a huge number.
  const auto kept = static_cast<ptrdiff_t>(residentBytes()) - static_cast<ptrdiff_t>(before);
  EXPECT_LE(kept, static_cast<ptrdiff_t>(containers * 128)) << (kept >> 20) << " MiB";

  // Containers that a host may name stay, and are found again.
  EXPECT_EQ(data->getScan(0).GetVoxel(0).GetPointCount(MaxLevelCount), 1u);
  query->ReplaceViewAt(0, &all);
  query->Update(true, 0, nullptr, true);
  EXPECT_EQ(Fill(*query, &all).shown.size(), containers);
  query->RemoveView(&all);
}

}  // namespace
}  // namespace Kestrava::Tests
