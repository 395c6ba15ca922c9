#include <quillora/platform/utility/PZLog.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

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
  // What the damaged archives do unpack, up to the checksum that fails, would be found before the sound one's XML.
  const std::string damaged = rawZip({{"a.xml", "<Other/>", {}, 1}});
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
  writeBackup(2, rawZip({{"a.xml", "<Other/>", {}, 1}}));
  writeBackup(1, sound);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), overTheLimits) << "a refused project may well be sound";

  std::filesystem::remove(nativePath(folder / L"site Support/site.pzp.bk1"));
  EXPECT_EQ(codeOf(path), PZCode::NotAProject);
  EXPECT_EQ(readFile(path), overTheLimits);
}

TEST_F(ProjectArchive, AFailureOfThisMachineNeverCostsTheProject) {
  writeBackup(3, sound);
  const std::string large = readFile(writeProject(path, "", repeated("<a b='&'/>", 400)));
  // The first limit stops the unpacking, the second the rewriting of the XML, which grows as it escapes.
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

// An entry that nothing reads would not fit the disk, and is never written.
TEST_F(ProjectArchive, AnOpenUnpacksOnlyTheEntriesThatItReads) {
  const std::string zeros(4 << 20, '\0');
  writeProject(path, "", "<PreviewImage ImageSize='4'/>",
               {{"a.bin", zeros},
                {"sub/a.xml", zeros},
                {"z.xml", zeros},
                {"a.jpg/b", zeros},
                {"b.jpg", "jpeg"},
                {"c.jpg", zeros}});
  const FullDisk disk(1 << 20);
  const Data data(new IPZData(path.c_str()));
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  unsigned size = 0;
  char* preview = data->createThumbnailPreview(size);
  EXPECT_EQ(std::string(preview, size), "jpeg");
  PZDelBuffer(preview);
}

TEST_F(ProjectArchive, AnXmlFileOverTheLimitIsRefusedForItsSize) {
  writeFile(path, rawZip({{"project.xml", EmptyProject, 300 << 20}}));
  const size_t logged = readLog().size();
  EXPECT_EQ(codeOf(path), PZCode::Failed);
  EXPECT_THAT(readLog().substr(logged), HasSubstr("'project.xml' holds 300 MiB, more than the limit of 256 MiB"));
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
  // Where the file system has unnamed files, the draft beside the project has no name until it is complete.
  const std::set<std::wstring> left = namesIn(folder.path());
  ASSERT_THAT(left, AnyOf(SizeIs(2), SizeIs(3)));
  ASSERT_THAT(namesIn(userTemp), SizeIs(1)) << "a temporary folder";
  for (const std::wstring& name : left) makeOld(folder / name);
  makeOld(userTemp + L"/" + *namesIn(userTemp).begin());

  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), backup);
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(namesIn(userTemp), IsEmpty());
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(userTemp).string()));

  // Mended meanwhile, so that no restore comes, the project still loses the draft that a file system without unnamed
  // files kept of the killed restore.
  const std::wstring draft = folder.write(L".quillora-draft-00000000000000a1", backup.substr(0, 1000));
  makeOld(draft);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(draft).string()));
}

TEST_F(ProjectArchive, ARestoreThatFailsSaysSoInOneLine) {
  // The entries fit below the limit, the whole backup does not.
  std::vector<RawZipEntry> entries{{"p.xml", EmptyProject}};
  for (int i = 0; i < 4; ++i) entries.push_back({std::to_string(i), std::string(60'000, 'p')});
  writeBackup(3, rawZip(entries));
  // A damaged project opens from the backup; a missing one cannot, for the project is read again later.
  for (const auto& [isMissing, expected] : {std::pair{false, PZCode::Ok}, {true, PZCode::NotAProject}}) {
    if (isMissing) {
      std::filesystem::remove(nativePath(path));
    } else {
      writeFile(path, "damaged");
    }
    PZCode code{};
    const size_t logged = readLog().size();
    {
      const FullDisk disk(100'000);
      code = codeOf(path);
    }
    EXPECT_EQ(code, expected) << isMissing;
    if (!isMissing) {
      EXPECT_EQ(readFile(path), "damaged");
    }
    std::istringstream lines(readLog().substr(logged));
    std::vector<std::string> restoring;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("restoring") != std::string::npos) restoring.push_back(line);
    }
    ASSERT_THAT(restoring, SizeIs(1)) << isMissing;
    EXPECT_THAT(restoring[0], HasSubstr("restoring " + nativePath(path).string() + " from its backup"));
    EXPECT_THAT(restoring[0], HasSubstr("File too large"));
    EXPECT_THAT(restoring[0], Not(HasSubstr("holds no backup")));
    EXPECT_THAT(namesIn(folder.path()), SizeIs(isMissing ? 1 : 2)) << "the project, and its support folder";
  }
}

TEST_F(ProjectArchive, ARestoredProjectKeepsTheModeOfTheFileItReplacesOrElseOfItsBackup) {
  namespace fs = std::filesystem;
  const std::wstring backup = folder / L"site Support/site.pzp.bk1";
  writeBackup(1, sound);
  fs::permissions(nativePath(backup), fs::perms(0600));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms(0600)) << "in the place of a missing project";

  writeFile(path, "damaged");
  fs::permissions(nativePath(path), fs::perms(0640));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms(0640)) << "in the place of a damaged project";
}

TEST_F(ProjectArchive, ATemporaryDirectoryThatCannotBeUsedIsNamedWithTheReason) {
  namespace fs = std::filesystem;
  writeArchive(path, {{"p.xml", EmptyProject}});
  const std::wstring file = scratch.write(L"a file", ""), own = scratch / L"others";
  fs::create_directories(nativePath(own + L"/quillora-" + std::to_wstring(geteuid())));
  fs::permissions(nativePath(own + L"/quillora-" + std::to_wstring(geteuid())), fs::perms(0755));
  const std::pair<std::wstring, std::string> cases[] = {
      {scratch / L"missing", "No such file or directory"},
      {file, "Not a directory"},
      {own, "is not a folder of this user that only they can enter"},
  };
  for (const auto& [directory, reason] : cases) {
    setenv("TMPDIR", nativePath(directory).c_str(), 1);
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::NotAProject);
    const std::string line = readLog().substr(logged);
    EXPECT_THAT(line, HasSubstr("the temporary directory " + nativePath(directory).string() + " cannot be used"));
    EXPECT_THAT(line, HasSubstr(reason));
  }
  fs::remove_all(nativePath(own));
  fs::remove(nativePath(file));

  // A temporary directory that is full is not blamed on the backups.
  setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1);
  writeFile(path, "damaged");
  writeBackup(3, rawZip({{"p.xml", EmptyProject + std::string(60'000, ' ')}}));
  const size_t logged = readLog().size();
  {
    const FullDisk disk(50'000);
    EXPECT_EQ(codeOf(path), PZCode::NotAProject);
  }
  const std::string line = readLog().substr(logged);
  EXPECT_THAT(line, HasSubstr("cannot be unpacked here"));
  EXPECT_THAT(line, HasSubstr("File too large"));
  EXPECT_THAT(line, Not(HasSubstr("holds no backup")));
}

/// A small file system of its own at `folder`, for as long as it lives, where this machine lets a test mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::wstring& folder, bool isReadOnly) : path_(nativePath(folder)) {
    std::filesystem::create_directories(path_);
    isMounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (isMounted_ && isReadOnly) mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (isMounted_) umount2(path_.c_str(), MNT_DETACH);
    rmdir(path_.c_str());
  }
  bool isMounted() const { return isMounted_; }

 private:
  std::filesystem::path path_;
  bool isMounted_ = false;
};

TEST_F(ProjectArchive, AFullOrReadOnlyTemporaryDirectoryIsNamedAndNotBlamedOnTheBackups) {
  const SmallFileSystem full(scratch / L"full", false), readOnly(scratch / L"read-only", true);
  if (!full.isMounted() || !readOnly.isMounted()) GTEST_SKIP() << "this machine lets no test mount a file system";
  std::ofstream(nativePath(scratch / L"full/filler")) << std::string(128 << 10, 'f');
  writeFile(path, "damaged");
  writeBackup(3, sound);
  for (const auto& [directory, reason] : {std::pair{scratch / L"full", "No space left on device"},
                                          std::pair{scratch / L"read-only", "Read-only file system"}}) {
    setenv("TMPDIR", nativePath(directory).c_str(), 1);
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::NotAProject) << reason;
    const std::string line = readLog().substr(logged);
    EXPECT_THAT(line, HasSubstr(nativePath(directory).string())) << reason;
    EXPECT_THAT(line, HasSubstr(reason));
    EXPECT_THAT(line, Not(HasSubstr("holds no backup"))) << reason;
    EXPECT_EQ(readFile(path), "damaged");
  }
  setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1);
}

TEST_F(ProjectArchive, AnEmptyTemporaryDirectoryMeansTheDefault) {
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(codeOf(writeArchive(path, {{"p.xml", EmptyProject}})), PZCode::Ok);
  EXPECT_TRUE(std::filesystem::is_directory("/tmp/quillora-" + std::to_string(geteuid())));
}

TEST_F(ProjectArchive, AnOpenRemovesNoFolderInUseOrNotLeftByAnOpen) {
  namespace fs = std::filesystem;
  // What a user keeps in the temporary directory itself, of any mode, is never swept.
  for (const wchar_t* name : {L"Kestrava-TOVIK-backup", L"Kestrava-TOVIK-2024q1", L"Kestrava-TOVIK-old123"}) {
    scratch.write(name + std::wstring(L"/notes.txt"), "the user's");
    fs::permissions(nativePath(scratch / name), fs::perms::owner_all);
    makeOld(scratch / name);
  }
  fs::create_directory(nativePath(userTemp));
  fs::permissions(nativePath(userTemp), fs::perms::owner_all);
  const std::wstring ours = userTemp + L"/Kestrava-TOVIK-left12";
  for (const wchar_t* name :
       {L"Kestrava-TOVIK-abc12", L"Kestrava-TOVIK-abc1234", L"Kestrava-TOVIK-a.c123", L"Other-TOVIK-abc123",
        L"Kestrava-TOVIK-user12", L"Kestrava-TOVIK-open12", L"Kestrava-TOVIK-new123", L"Kestrava-TOVIK-left12"}) {
    const std::wstring made = userTemp + L"/" + name;
    fs::create_directory(nativePath(made));
    writeFile(made + L"/file", "not left by an open");
    fs::permissions(nativePath(made), fs::perms::owner_all);
    makeOld(made);
  }
  if (chown(nativePath(userTemp + L"/Kestrava-TOVIK-user12").c_str(), SpareUser, SpareUser) != 0) {
    fs::remove_all(nativePath(userTemp + L"/Kestrava-TOVIK-user12"));
  }
  fs::permissions(nativePath(userTemp + L"/Kestrava-TOVIK-open12"), fs::perms(0755));
  makeOld(userTemp + L"/Kestrava-TOVIK-open12");
  writeFile(userTemp + L"/Kestrava-TOVIK-new123/new", "written just now");
  writeFile(userTemp + L"/Kestrava-TOVIK-file12", "a file");
  fs::create_directory_symlink(nativePath(folder.path()), nativePath(userTemp + L"/Kestrava-TOVIK-link12"));
  makeOld(userTemp + L"/Kestrava-TOVIK-file12");
  makeOld(userTemp + L"/Kestrava-TOVIK-link12");
  std::set<std::wstring> others = namesIn(userTemp);
  others.erase(L"Kestrava-TOVIK-left12");
  const std::set<std::wstring> users = namesIn(scratch.path());

  HeldProcess opening([&](const std::function<void()>& reached) {
    const HeldArchive host(path, sound, reached);
    return codeOf(path) == PZCode::Ok;
  });
  ASSERT_TRUE(opening.isHeld());
  std::set<std::wstring> inUse = namesIn(userTemp);
  inUse.erase(L"Kestrava-TOVIK-left12");
  ASSERT_THAT(inUse, SizeIs(others.size() + 1));
  for (const std::wstring& name : inUse) {
    if (!others.contains(name)) makeOld(userTemp + L"/" + name);  // held, however old
  }

  EXPECT_EQ(codeOf(writeArchive(folder / L"other.pzp", {{"p.xml", EmptyProject}})), PZCode::Ok);
  EXPECT_EQ(namesIn(userTemp), inUse);
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(ours).string()));
  EXPECT_EQ(namesIn(scratch.path()), users);
  EXPECT_TRUE(opening.release());
  EXPECT_EQ(namesIn(userTemp), others);
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"other.pzp"));
  for (const std::wstring& name : others) fs::remove_all(nativePath(userTemp + L"/" + name));
  for (const std::wstring& name : users) {
    if (nativePath(scratch / name) != nativePath(userTemp)) fs::remove_all(nativePath(scratch / name));
  }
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

// Older writers left ampersands that begin no reference, and a lenient reader kept them.
TEST_F(ProjectArchive, TheRewritingKeepsAnAmpersandThatBeginsNoReference) {
  writeScan(L"a.pzs");
  const std::pair<const char*, const wchar_t*> values[] = {
      {"R&D", L"R&D"},      {"a & b", L"a & b"},    {"a&foo;b", L"a&foo;b"},
      {"&#12", L"&#12"},    {"&;", L"&;"},          {"&#x;", L"&#x;"},
      {"&amp;&lt;", L"&<"}, {"&#x41;&#66;", L"AB"}, {"a -- b & c", L"a -- b & c"},
  };
  for (const auto& [stored, read] : values) {
    const Data data = open(scanXml("a", "a.pzs", "<NodeName Value='" + std::string(stored) + "'/>"),
                           "<Note>" + std::string(stored) + "</Note>");
    ASSERT_EQ(data->getOpenCode(), PZCode::Ok) << stored;
    EXPECT_STREQ(data->getScanInfo(0)->name, read) << stored;
  }

  // A scan opens from the path that the project names.
  writeScan(L"R&D/t.pzs");
  writeScan(L"RD/t.pzs", L"other");
  const Data data = open(scanXml("scan", nativePath(folder / L"R&D/t.pzs").string()));
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  EXPECT_THAT(data->getScanInfo(0)->fileName, HasSubstr(L"R&D/t.pzs"));
}

TEST_F(ProjectArchive, TheRewritingReadsAsTheStoredFileDoes) {
  writeScan(L"a.pzs");
  const std::string name = "<NodeName Value='one\ntwo\tthree\r\nfour&#10;five'/>";
  // A processing instruction named like a declaration is copied as it stands, and the parser reads it as stored.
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
      // Xerces holds the comment in UTF-16, once the rewriting has let go of the file's text.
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
// gone: a scan that loads takes over the id of its record, which the document lists. The bound of the peak is that of a
// long attribute: while the tree takes it, Xerces holds it twice in UTF-16. An open project keeps each text once, in
// wide characters.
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

    const size_t before = residentBytes();
    const Data data(new IPZData(path.c_str()));
    const size_t kept = std::max(residentBytes(), before) - before;
    ASSERT_EQ(data->getOpenCode(), PZCode::Ok) << shape;
    EXPECT_LE(kept, 5 * Bytes) << shape << " keeps " << (kept >> 20) << " MiB";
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
