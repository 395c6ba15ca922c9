#include "tests/support/MemoryFiles.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"
#include "tests/support/ScanBytes.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

using namespace std::string_literals;

const std::string EmptyProject = "<Kestrava><Nodes/></Kestrava>";

/// The lines that the log gains while this lives, but for those that name each path that `IPZData` is given.
class NewLogLines {
 public:
  std::vector<std::string> get() const {
    std::vector<std::string> lines;
    std::istringstream added(readLog().substr(start_));
    for (std::string line; std::getline(added, line);) {
      if (line.find("IPZData::IPZData:") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }

 private:
  size_t start_ = readLog().size();
};

/// Cancels as soon as it is asked, or else removes a file and finds nothing.
struct Resolver final : IPZFilePathResolver {
  PZCode resolvePath(const wchar_t*, const wchar_t*, wchar_t*&) override {
    if (victim.empty()) return PZCode::Cancelled;
    std::filesystem::remove(nativePath(victim));
    return PZCode::Ok;
  }
  std::wstring victim;
};

class FailureLog : public ProjectTest {
 protected:
  std::wstring archive(const std::wstring& name, const std::string& xml) const {
    return writeArchive(folder / name, {{"project.xml", xml}});
  }

  std::wstring project(const std::wstring& name, const std::string& scans) const {
    return writeProject(folder / name, scans);
  }

  /// A scan of the given format, written under `name`.
  std::wstring scanOfVersion(const std::wstring& name, uint32_t format, uint32_t subVersion) const {
    const std::wstring scan = writeScan(name);
    setScanVersion(scan, format, subVersion);
    return scan;
  }

  /// Expects exactly one line, which names `file` and holds each of `causes`.
  static void expectOneLine(const NewLogLines& log, const std::wstring& file, const std::vector<std::string>& causes) {
    const std::vector<std::string> lines = log.get();
    ASSERT_EQ(lines.size(), 1u) << PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr(nativePath(file).string()));
    for (const std::string& cause : causes) EXPECT_THAT(lines[0], HasSubstr(cause));
  }
};

TEST_F(FailureLog, EveryOpenButASoundOneTellsWhatToFixInOneLine) {
  std::filesystem::create_directory(nativePath(folder / L"folder.pzp"));
  const std::wstring good = writeScan(L"good.pzs");
  const std::wstring damaged = folder.write(L"damaged.pzs", readFile(good).replace(2000, 1, 1, '!'));
  const std::wstring flat = writeScan(L"flat.pzs");
  forgeScan(flat, [](OctreeFileHeader& header, auto&) { header.description.scale = {1, 0, 1}; });
  const std::wstring tooNew = scanOfVersion(L"new.pzs", 4, 0);
  const std::wstring older = scanOfVersion(L"older.pzs", 3, 1);
  const std::string newerProject =
      tag("Kestrava", "<Nodes/>" + tag("ProjectMetaData", "",
                                       numbers({{"MajorVersion", 1},
                                                {"MinorVersion", 3},
                                                {"PatchVersion", 0},
                                                {"OldestCompatibleReaderMinorVersion", 2}})));
  std::string nested = "<Kestrava>";
  for (int i = 0; i < 2000; ++i) nested += "<a>";

  using enum PZCode;
  struct Case {
    const char* what;
    std::wstring path;
    PZCode code;
    std::vector<std::string> causes;
    std::wstring named = L"";
  };
  const Case cases[] = {
      {"no project", folder / L"gone.pzp", NotAProject, {"does not exist"}},
      {"a folder", folder / L"folder.pzp", NotAProject, {"is a folder"}},
      {"no ZIP", folder.write(L"text.pzp", "plain text"), NotAProject, {"not a ZIP archive"}},
      {"an entry that leaves its folder",
       folder.write(L"up.pzp", rawZip({{"../up.xml", EmptyProject}})),
       NotAProject,
       {"'../up.xml'", "outside"}},
      {"entries past the limit",
       folder.write(L"huge.pzp", rawZip({{"a", "", 3'000'000'000}, {"b", "", 3'000'000'000}})),
       NotAProject,
       {"'b'", "limit of 4 GiB"}},
      {"a checksum",
       folder.write(L"crc.pzp", rawZip({{"p.xml", EmptyProject, {}, 1}})),
       NotAProject,
       {"'p.xml'", "cannot be unpacked"}},
      {"no XML", writeArchive(folder / L"txt.pzp", {{"a.txt", EmptyProject}}), NotAProject, {"no .xml file"}},
      {"broken XML",
       archive(L"broken.pzp", "<Kestrava>\n  <Nodes>\n</Kestrava>"),
       NotAProject,
       {"'project.xml'", "line 3, column"}},
      {"too deep XML", archive(L"deep.pzp", nested), NotAProject, {"nested too deeply"}},
      {"another root", archive(L"other.pzp", "<Other/>"), NotAProject, {"\"Kestrava\""}},
      {"too old", archive(L"old.pzp", tag("Kestrava", "<Nodes/>", "Version='0.2'")), ProjectTooOld, {"0.2.0", "1.0.0"}},
      {"too new", archive(L"newer.pzp", newerProject), ProjectTooNew, {"1.3.0", "1.2.0", "1.1.1"}},
      {"a scene", folder.write(L"scene.pzp", "<QTML/>"), SceneFile, {"scene file"}},
      {"no scans section", archive(L"bare.pzp", "<Kestrava/>"), Failed, {"\"Nodes\""}},
      {"a scan that is not there", folder / L"gone.pzs", Failed, {"does not exist"}},
      {"another extension", writeScan(L"scan.pzs.bak"), Failed, {".pzp", ".pzs"}},
      {"a short scan", folder.write(L"short.pzs", "KVOCT"), ScanHeaderUnreadable, {"too short", "5 bytes"}},
      {"a damaged header", damaged, ScanHeaderUnreadable, {"header", "checksum"}},
      {"a flat placement", flat, ScanHeaderUnreadable, {"placement", "inverted"}},
      {"an outdated scan", scanOfVersion(L"outdated.pzs", 2, 2), ScanOutdated, {"2.2", "3.2"}},
      {"an older scan", scanOfVersion(L"alone.pzs", 3, 1), OkOlderScanFormat, {"older"}},
      {"a project's scan too new",
       project(L"withnew.pzp", scanXml("new", "new.pzs")),
       ScanTooNew,
       {"4.0", "3.2"},
       tooNew},
      {"a project's missing scans",
       project(L"missing.pzp", scanXml("a", "a.pzs") + scanXml("g", "good.pzs") + scanXml("b", "X:\\b.pzs")),
       Ok,
       {"lacks 2 scan files", "a.pzs", "X:\\b.pzs"}},
      {"a project's older scan",
       project(L"withold.pzp", scanXml("o", "older.pzs")),
       OkOlderScanFormat,
       {"older format", nativePath(older).string()}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const NewLogLines log;
    EXPECT_EQ(Data(new IPZData(test.path.c_str()))->getOpenCode(), test.code);
    expectOneLine(log, test.named.empty() ? test.path : test.named, test.causes);
  }

  const NewLogLines log;
  Resolver resolver;
  const std::wstring cancelled = project(L"cancelled.pzp", scanXml("a", "a.pzs"));
  EXPECT_EQ(Data(new IPZData(cancelled.c_str(), &resolver))->getOpenCode(), Cancelled);
  expectOneLine(log, cancelled, {"cancelled"});

  const NewLogLines robbed;
  resolver.victim = writeScan(L"victim.pzs");
  const std::wstring vanished = project(L"robbed.pzp", scanXml("v", "victim.pzs") + scanXml("a", "a.pzs"));
  EXPECT_EQ(Data(new IPZData(vanished.c_str(), &resolver))->getOpenCode(), ScanFilesMissing);
  expectOneLine(robbed, vanished, {"a.pzs", "vanished", nativePath(resolver.victim).string()});

  const NewLogLines hosted;
  const std::wstring elsewhere = folder / L"elsewhere.pzp";
  {
    const MemoryFiles host;
    EXPECT_EQ(Data(new IPZData(elsewhere.c_str()))->getOpenCode(), NotAProject);
  }
  expectOneLine(hosted, elsewhere, {"host's file protocol"});

  // Each view state has a status for each scan and region, more of them than a count once allowed, and they are sound.
  std::string layers, viewStates;
  for (int i = 0; i < 2999; ++i) layers += layerXml(std::to_string(i), i + 1, true, {});
  for (int i = 0; i < 700; ++i) viewStates += "<ViewState/>";
  const std::wstring crowded = writeProject(folder / L"crowded.pzp", scanXml("g", "good.pzs"),
                                            segmentListXml(layers) + tag("ViewStates", viewStates));
  const NewLogLines crowd;
  const Data crowdedData = new IPZData(crowded.c_str());
  EXPECT_EQ(crowdedData->getOpenCode(), Ok);
  EXPECT_TRUE(crowdedData->getViewStateInfo(699)->scanStatus[0].status);
  EXPECT_THAT(crowd.get(), IsEmpty());

  const NewLogLines sound;
  EXPECT_TRUE(Data(new IPZData(project(L"sound.pzp", scanXml("g", "good.pzs")).c_str()))->isOpen());
  EXPECT_THAT(sound.get(), IsEmpty());
}

TEST_F(FailureLog, AFalseAnswerOfARequestATraversalAFitOrACommitSaysWhyInOneLine) {
  const std::wstring kept = Cloud::random(400, {{0, 0, 0}, {2, 2, 2}}).write(folder / L"kept.pzs");
  const std::wstring gone = Cloud::random(2000, {{0, 0, 0}, {20, 2, 2}}).write(folder / L"gone.pzs");
  const std::wstring site = project(L"gone scans.pzp", scanXml("kept", "kept.pzs") + scanXml("gone", "gone.pzs"));
  const Data data = new IPZData(site.c_str());
  ASSERT_EQ(data->getScanCount(), 2);
  const Query query = data->createQuery();
  ASSERT_TRUE(query);
  std::filesystem::remove(nativePath(gone));
  const Data failed = new IPZData((folder / L"none.pzp").c_str());

  const wchar_t* nobody[] = {L"nobody"};
  const wchar_t* onlyKept[] = {L"kept"};
  Points keptPoints;
  ASSERT_TRUE(data->getPointDataByPrecision(onlyKept, 1, keptPoints.buffer, 0, nullptr, nullptr, 0, 0, true));
  IPZPointDataBuffer* buffer = nullptr;
  unsigned long long count = 0;
  unsigned delivered = 0;
  PZVector3d point, normal;
  PZBuffer<PZVector3d> inliers;
  Points two;
  ASSERT_TRUE(data->getPointDataByPointCount(onlyKept, 1, two.buffer, 2, nullptr, nullptr, 0, 0, true));
  const auto traverse = [&](const wchar_t** names, int nameCount) {
    bool answered = data->beginPointDataTraversal(names, nameCount, nullptr, 0);
    while ((answered = data->getPointDataTraversal(buffer, 1000, delivered, 0)) && delivered > 0) continue;
    return data->endPointDataTraversal(buffer) && answered;
  };

  const std::tuple<const char*, std::function<bool()>, std::wstring, std::vector<std::string>> cases[] = {
      {"a request",
       [&] { return data->getPointDataByPrecision(nullptr, 0, buffer, 0, nullptr, nullptr, 0, 0, true); },
       gone,
       {"does not exist"}},
      {"a count",
       [&] { return data->getPointCountByPrecision(nullptr, 0, 0, count, nullptr, nullptr); },
       gone,
       {"does not exist"}},
      {"a request for no scan",
       [&] { return data->getPointDataByPercentage(nobody, 1, buffer, 100, nullptr, nullptr, 0, 0, true); },
       site,
       {"'nobody'"}},
      {"a request of what did not open",
       [&] { return failed->getPointDataByPrecision(nullptr, 0, buffer, 0, nullptr, nullptr, 0, 0, true); },
       folder / L"none.pzp",
       {"not open"}},
      {"a traversal", [&] { return traverse(nullptr, 0); }, gone, {"does not exist"}},
      {"a traversal of no scan", [&] { return traverse(nobody, 1); }, site, {"'nobody'"}},
      {"a fit of too few points",
       [&] { return query->FitPlane(two.buffer, &point.x, &normal.x, inliers, 1, 0); },
       site,
       {"2 points are too few"}},
      {"a fit of points in a cube",
       [&] { return query->FitOrPropagatePlane(keptPoints.buffer, &point, &point.x, &normal.x, inliers, 0.001, 0); },
       site,
       {"a quarter of the 400 points"}},
      {"a fit in no segment",
       [&] { return query->FitPlaneInSegment(L"kept", -1, nullptr, &point.x, &normal.x, inliers, 0, 1, 0); },
       site,
       {"segment -1"}},
      {"a fit in no scan",
       [&] { return query->FitPlaneInSegment(L"nobody", 1, nullptr, &point.x, &normal.x, inliers, 0, 1, 0); },
       site,
       {"'nobody'"}},
  };
  for (const auto& [what, call, file, causes] : cases) {
    SCOPED_TRACE(what);
    const NewLogLines log;
    EXPECT_FALSE(call());
    expectOneLine(log, file, causes);
  }
  EXPECT_EQ(buffer, nullptr);

  // An update cannot answer false, but it is told of each scan that it cannot read, once.
  PZUniformView everything(31, this);
  query->AddView(&everything);
  const NewLogLines log;
  query->Update(true, -1, nullptr, true);
  expectOneLine(log, gone, {"does not exist"});
}

TEST_F(FailureLog, ACommitSaysWhyItAnswersFalse) {
  const std::wstring scan = Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}}).write(folder / L"edited.pzs");
  const Data data = new IPZData(scan.c_str());
  const auto collect = [&] {
    return std::unique_ptr<IPZPointCollection>(
        PZAutoPtr<APZQuery>(data->createQuery())->CreatePointCollection(nullptr, 1));
  };

  const auto emptied = collect();
  while (emptied->MoveNext()) emptied->GetCurrentPoint()->SetFiltered(true);
  const NewLogLines allRemoved;
  EXPECT_FALSE(emptied->Commit());
  expectOneLine(allRemoved, scan, {"every edit is written", "no point"});

  writeFile(scan, readFile(Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}}).write(folder / L"again.pzs")));
  const Data again = new IPZData(scan.c_str());
  const auto points =
      std::unique_ptr<IPZPointCollection>(PZAutoPtr<APZQuery>(again->createQuery())->CreatePointCollection(nullptr, 1));
  ASSERT_TRUE(points->MoveNext());
  points->GetCurrentPoint()->SetColor({1, 2, 3, 4});
  std::filesystem::remove(nativePath(scan));
  const NewLogLines unwritten;
  EXPECT_FALSE(points->Commit());
  expectOneLine(unwritten, scan, {"cannot be opened for writing"});
}

}  // namespace
}  // namespace Kestrava::Tests
