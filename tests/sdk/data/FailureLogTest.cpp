#include "tests/support/MemoryFiles.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"
#include "tests/support/ScanBytes.h"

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

  const NewLogLines sound;
  EXPECT_TRUE(Data(new IPZData(project(L"sound.pzp", scanXml("g", "good.pzs")).c_str()))->isOpen());
  EXPECT_THAT(sound.get(), IsEmpty());
}

}  // namespace
}  // namespace Kestrava::Tests
