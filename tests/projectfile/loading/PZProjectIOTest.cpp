#include <quillora/platform/utility/PZLog.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <set>

namespace Kestrava::Tests {
namespace {

using namespace std::string_literals;

const std::string EmptyProject = "<Kestrava><Nodes/></Kestrava>";

std::string repeated(const std::string& text, size_t count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

/// No file can grow beyond this while it lives, as on a full disk.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, handler_);
  }

 private:
  rlimit before_{};
  sighandler_t handler_ = signal(SIGXFSZ, SIG_IGN);
};

/// A host's protocol over one archive in memory, which waits at its first read until the test lets it go on.
class HeldArchive final : public IPZFileProtocol {
 public:
  HeldArchive(std::wstring path, std::string archive, std::function<void()> reached)
      : path_(std::move(path)), archive_(std::move(archive)), reached_(std::move(reached)) {
    Filesystem::externalFileProtocol(this);
  }
  ~HeldArchive() override { Filesystem::externalFileProtocol(nullptr); }

  bool exists(const wchar_t* path) override { return path == path_; }
  uint64_t size(const wchar_t* path) override { return exists(path) ? archive_.size() : 0; }
  bool read(const wchar_t* path, uint64_t offset, void* target, size_t count) override {
    std::call_once(first_, reached_);
    if (!exists(path) || offset > archive_.size() || count > archive_.size() - offset) return false;
    archive_.copy(static_cast<char*>(target), count, offset);
    return true;
  }

 private:
  std::wstring path_;
  std::string archive_;
  std::function<void()> reached_;
  std::once_flag first_;
};

std::set<std::wstring> namesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  for (const std::wstring& path : Filesystem::list(folder, false)) names.insert(Filesystem::filename(path));
  return names;
}

/// The growth of the peak resident size while `work` runs.
size_t peakGrowthOf(const std::function<void()>& work) {
  const auto statusLine = [](std::string_view name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
    }
    return 0ull;
  };
  std::ofstream("/proc/self/clear_refs") << "5";
  const size_t before = statusLine("VmRSS:");
  work();
  return statusLine("VmHWM:") - before;
}

class ProjectArchive : public ProjectTest {
 protected:
  PZCode codeOfXml(const std::string& xml) const { return codeOf(writeArchive(path, {{"project.xml", xml}})); }

  /// Returns the bytes.
  std::string writeBackup(int number, const std::string& bytes) const {
    return readFile(folder.write(L"site Support/site.pzp.bk" + std::to_wstring(number), bytes));
  }

  const std::string sound = rawZip({{"p.xml", EmptyProject}});
};

TEST_F(ProjectArchive, TheVersionWindowTestsEachNumberOnItsOwn) {
  using enum PZCode;
  const std::pair<std::string, PZCode> texts[] = {{"1.0", Ok},           {"0.2", ProjectTooOld}, {"0.5", Ok},
                                                  {"2.0", Ok},           {"one", ProjectTooOld}, {"1e300", Ok},
                                                  {"nan", ProjectTooOld}};
  for (const auto& [text, code] : texts) {
    EXPECT_EQ(codeOfXml(tag("Kestrava", "<Nodes/>", "Version='" + text + "'")), code) << text;
  }

  const std::tuple<int, int, int, int, PZCode> versions[] = {{1, 2, 0, 2, Ok},
                                                             {1, 3, 0, 1, Ok},
                                                             {1, 3, 0, 2, ProjectTooNew},
                                                             {1, -1, 5, 2, ProjectTooNew},
                                                             {1, 0, -1, 0, ProjectTooOld}};
  for (const auto& [major, minor, patch, readerMinor, code] : versions) {
    const std::string version = numbers({{"MajorVersion", major},
                                         {"MinorVersion", minor},
                                         {"PatchVersion", patch},
                                         {"OldestCompatibleReaderMinorVersion", readerMinor}});
    EXPECT_EQ(codeOfXml(tag("Kestrava", "<Nodes/>" + tag("ProjectMetaData", "", version), "Version='0'")), code)
        << version;
  }
}

TEST_F(ProjectArchive, WhatIsNoProjectIsToldApart) {
  EXPECT_EQ(codeOf(writeArchive(folder / L"A.PZP", {{"a.txt", "-"}, {"b.XML", EmptyProject}, {"c.xml", "<"}})),
            PZCode::Ok);
  EXPECT_EQ(codeOf(folder.write(L"site.pzp.zip", sound)), PZCode::Failed);
  EXPECT_EQ(codeOf(folder / L"missing.pzp"), PZCode::NotAProject);
  EXPECT_EQ(codeOf(writeArchive(path, {{"a.txt", EmptyProject}})), PZCode::NotAProject);
  EXPECT_EQ(codeOfXml("<Other/>"), PZCode::NotAProject);
  EXPECT_EQ(codeOfXml("<Kestrava/>"), PZCode::Failed);
  EXPECT_EQ(codeOf(folder.write(L"scene.pzp", "<QTML/>")), PZCode::SceneFile);
  EXPECT_EQ(codeOf(folder.write(L"scene.pzp", "<QTML><CHUNK s='1-2000000000'/></QTML>")), PZCode::NotAProject);
}

TEST_F(ProjectArchive, TheNewestSoundBackupReplacesADamagedOrMissingProject) {
  // What the damaged archives do unpack would be found before the sound one's XML.
  const std::string damaged = rawZip({{"a.xml", "<Other/>"}, {"b", "-", {}, 1}});
  writeBackup(3, damaged);
  writeBackup(2, sound);
  writeBackup(1, rawZip({{"older.xml", EmptyProject}}));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);

  writeFile(path, damaged);
  std::filesystem::create_hard_link(nativePath(path), nativePath(folder / L"link"));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  EXPECT_EQ(readFile(folder / L"link"), damaged) << "the file is replaced by rename, not written over";

  writeBackup(3, rawZip({{"a", "", 3'000'000'000}, {"b", "", 3'000'000'000}}));
  writeFile(path, damaged);
  EXPECT_EQ(codeOf(path), PZCode::Ok) << "a backup over the limits is passed over";
  EXPECT_EQ(readFile(path), sound);
}

TEST_F(ProjectArchive, ARefusedProjectOpensFromTheNewestSoundBackupAndIsKept) {
  const std::string overTheLimits = rawZip({{"a", "", 3'000'000'000}, {"b", "", 3'000'000'000}});
  writeFile(path, overTheLimits);
  writeBackup(3, overTheLimits);
  writeBackup(2, rawZip({{"a.xml", "<Other/>"}, {"b", "-", {}, 1}}));
  writeBackup(1, sound);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), overTheLimits) << "a refused project may well be sound";

  std::filesystem::remove(nativePath(folder / L"site Support/site.pzp.bk1"));
  EXPECT_EQ(codeOf(path), PZCode::NotAProject);
  EXPECT_EQ(readFile(path), overTheLimits);
}

TEST_F(ProjectArchive, AFailureOfThisMachineNeverCostsTheProject) {
  writeBackup(3, sound);
  const std::string large = readFile(writeProject(path, "", repeated("<a/>", 1000)));
  // The first limit stops the unpacking, the second the rewriting of the XML, which grows.
  for (const rlim_t limit : {1000, 5000}) {
    PZCode code{};
    {
      const FullDisk disk(limit);
      code = codeOf(path);
    }
    EXPECT_EQ(code, PZCode::NotAProject) << limit;
    EXPECT_EQ(readFile(path), large);
  }
}

TEST_F(ProjectArchive, WhatAKilledRestoreLeftGoesWithTheNextOpen) {
  // Each entry is below the limit and the archive above it, so the kill comes while the backup is copied. The log is
  // bounded below the limit.
  constexpr uint64_t Limit = 2 * PZLog::MaxBytes;
  std::vector<RawZipEntry> entries{{"p.xml", EmptyProject}};
  for (int i = 0; i < 50; ++i) entries.push_back({std::to_string(i), std::string(60'000, 'p')});
  const std::string backup = writeBackup(3, rawZip(entries));
  writeFile(path, "damaged");
  ASSERT_EQ(runKilledAtSize(Limit, [&] { codeOf(path); }), SIGXFSZ);
  ASSERT_THAT(namesIn(folder.path()), SizeIs(3)) << "a draft beside the project";
  ASSERT_THAT(namesIn(scratch.path()), SizeIs(1)) << "a temporary folder";

  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), backup);
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(namesIn(scratch.path()), IsEmpty());
}

TEST_F(ProjectArchive, AnOpenRemovesNoFolderInUseOrNotLeftByAnOpen) {
  namespace fs = std::filesystem;
  for (const wchar_t* name : {L"Kestrava-TOVIK-abc12", L"Kestrava-TOVIK-abc1234", L"Kestrava-TOVIK-a.c123",
                              L"Other-TOVIK-abc123", L"Kestrava-TOVIK-user12"}) {
    scratch.write(name + std::wstring(L"/file"), "not left by an open");
  }
  if (chown(nativePath(scratch / L"Kestrava-TOVIK-user12").c_str(), 65534, 65534) != 0) {
    fs::remove_all(nativePath(scratch / L"Kestrava-TOVIK-user12"));
  }
  scratch.write(L"Kestrava-TOVIK-file12", "a file");
  fs::create_directory_symlink(nativePath(folder.path()), nativePath(scratch / L"Kestrava-TOVIK-link12"));
  const std::set<std::wstring> others = namesIn(scratch.path());

  HeldProcess opening([&](const std::function<void()>& reached) {
    const HeldArchive host(path, sound, reached);
    return codeOf(path) == PZCode::Ok;
  });
  ASSERT_TRUE(opening.isHeld());
  const std::set<std::wstring> inUse = namesIn(scratch.path());
  ASSERT_THAT(inUse, SizeIs(others.size() + 1));

  EXPECT_EQ(codeOf(writeArchive(folder / L"other.pzp", {{"p.xml", EmptyProject}})), PZCode::Ok);
  EXPECT_EQ(namesIn(scratch.path()), inUse);
  EXPECT_TRUE(opening.release());
  EXPECT_EQ(namesIn(scratch.path()), others);
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"other.pzp"));
  for (const std::wstring& name : others) fs::remove_all(nativePath(scratch / name));
}

TEST_F(ProjectArchive, AHostsFilesAreReadAndNeverWritten) {
  MemoryFiles host;
  host.files[path] = "damaged";
  host.files[folder / L"site Support/site.pzp.bk1"] = sound;
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_FALSE(std::filesystem::exists(nativePath(path)));
}

TEST_F(ProjectArchive, HostileXmlIsRefused) {
  std::string flood;
  for (int i = 0; i < 200'000; ++i) flood += " a" + std::to_string(i) + "=''";
  const auto nested = [](const std::string& level) { return "<Kestrava>" + repeated(level, 200'000) + "</Kestrava>"; };
  for (const std::string& xml :
       {nested("<a>"), nested("<a b='></a>'>"), nested("<a b='/>'>"), nested("<a><!--></a>-->"),
        nested("<a><?XML b' version=' ></a> '?>"), nested("<a b='&#x'></a><a c='x41;'>"), nested("<a>\xF0</a>"),
        tag("Kestrava", "", flood), "<?xml version='1.0'?><Kestrava b='\xF0"s, "\xEF\xBB\xBF<Kestrava>\xF0"s, ""s}) {
    EXPECT_EQ(codeOfXml(xml), PZCode::NotAProject) << xml.substr(0, 60);
  }
}

TEST_F(ProjectArchive, NormalisingChangesOldAttributesAndCommentsOnly) {
  writeScan(L"a -- b.pzs");
  const std::string name = "<NodeName Value='&#x20AC; &amp;#x41; &#228;&lt;&quot;&apos; ü\r\nnext'/>";
  const Data data =
      open(scanXml("a", "a -- b.pzs", name + "<Color r='0.5' g='green' b=' +1' G='0.25' B='0'/>"),
           "<!-- one -- two --><ViewStates><ViewState><Camera><Up y='2'/></Camera></ViewState></ViewStates>");
  ASSERT_EQ(data->getScanCount(), 1);
  EXPECT_STREQ(data->getScanInfo(0)->name, L"€ &#x41; ä<\"' ü next");
  EXPECT_EQ(data->getWorldObject()->getDocument()->voxelTrees[0].color, PZVector4f(0.5, 0.25, 0, 1));
  EXPECT_EQ(data->getViewStateInfo(0)->up, PZVector3d(0, 2, 0));
}

TEST_F(ProjectArchive, TheRewritingReadsAsTheStoredFileDoes) {
  writeScan(L"a.pzs");
  const std::string name = "<NodeName Value='one\ntwo\tthree\r\nfour&#10;five'/>";
  // A processing instruction named like a declaration keeps the file from TinyXML, and the parser reads it as stored.
  for (const std::string& sections : {""s, "<?xml-note a?>"s}) {
    const Data data = open(scanXml("a", "a.pzs", name), sections);
    ASSERT_EQ(data->getScanCount(), 1) << sections;
    EXPECT_STREQ(data->getScanInfo(0)->name, L"one two three four\nfive") << sections;
  }

  // Where a file has both names, a newer writer wrote it, and the capital counts.
  const Data data = open(scanXml("a", "a.pzs", "<Color R='0.5' r='1' g='0.25' B='0.75' b='1'/>"),
                         "<ViewStates><ViewState><Camera><Up Y='3' y='2' z=' +4'/></Camera></ViewState></ViewStates>");
  EXPECT_EQ(data->getWorldObject()->getDocument()->voxelTrees[0].color, PZVector4f(0.5, 0.25, 0.75, 1));
  EXPECT_EQ(data->getViewStateInfo(0)->up, PZVector3d(0, 3, 4));
}

// Below the size of the bench's goal, so that the test stays light: at this size the fixed costs of an open are a
// larger share, and the bounds are those of what each stage must hold of the value.
TEST_F(ProjectArchive, ALongValueIsNeverHeldInMoreCopiesThanTheStagesNeed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr size_t Bytes = 32 << 20;
  const std::string words = repeated("lorem ipsum dolor\nsit amet ", Bytes / 27);
  const struct {
    const char* shape;
    std::string scans, sections;
    size_t bytesPerByte;
  } cases[] = {
      // Xerces holds the value twice in UTF-16 while the tree takes it in wide characters.
      {"attribute", scanXml("a", "a.pzs", "<NodeName Value='" + words + "'/>"), "", 10},
      // The text is gathered in UTF-16 and widened once.
      {"text", "", "<Note>" + words + "</Note>", 8},
      // TinyXML holds its copy while the file's text goes.
      {"comment", "", "<!--" + words + "-->", 4},
  };
  for (const auto& [shape, scans, sections, bytesPerByte] : cases) {
    writeProject(path, scans, sections);
    PZCode code{};
    const size_t growth = peakGrowthOf([&] { code = codeOf(path); });
    EXPECT_TRUE(code == PZCode::Ok || code == PZCode::ScanFilesMissing) << shape;
    EXPECT_LE(growth, bytesPerByte * Bytes) << shape << ": " << (growth >> 20) << " MiB";
  }
}

// The texts of scans are moved out of the tree and into the model, so that they take the room of the tree once it is
// gone, and that of a second copy only for the ids, which the model and the document both list. The bound is that of
// a long attribute: while the tree takes it, Xerces holds it twice in UTF-16.
TEST_F(ProjectArchive, TheTextsOfScansAreMovedOutOfTheTreeAndIntoTheModel) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr size_t Bytes = 32 << 20, IdBytes = 1 << 20;
  writeScan(L"a.pzs");
  std::string ids;
  for (size_t i = 0; i < Bytes / IdBytes; ++i) ids += scanXml(std::string(IdBytes, 'i') + std::to_string(i), "a.pzs");
  const struct {
    const char* shape;
    std::string scans;
  } cases[] = {
      {"ids", ids},
      {"a missing path", scanXml("a", std::string(Bytes, 'p') + ".pzs", "<RelativePath Value='a.pzs'/>")},
      {"a name",
       scanXml("a", "a.pzs", "<NodeName Value='" + repeated("lorem ipsum dolor\nsit amet ", Bytes / 27) + "'/>")},
  };
  for (const auto& [shape, scans] : cases) {
    writeProject(path, scans);
    PZCode code{};
    const size_t growth = peakGrowthOf([&] { code = codeOf(path); });
    EXPECT_EQ(code, PZCode::Ok) << shape;
    EXPECT_LE(growth, 10 * Bytes) << shape << ": " << (growth >> 20) << " MiB";
  }
}

TEST_F(ProjectArchive, OtherEncodingsSurvive) {
  const std::u16string wide = u"\uFEFF<Kestrava><Nodes/></Kestrava>";
  EXPECT_EQ(codeOfXml({reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof wide[0]}), PZCode::Ok);
  EXPECT_EQ(codeOfXml("\xEF\xBB\xBF<?xml version='1.0'?><!-- a -- b -->" + EmptyProject + '\0'), PZCode::Ok);
  EXPECT_EQ(codeOfXml("<?xml version='1.0' encoding='ISO-8859-1'?><Kestrava a='\xE4'><Nodes/></Kestrava>"), PZCode::Ok);
}

}  // namespace
}  // namespace Kestrava::Tests
