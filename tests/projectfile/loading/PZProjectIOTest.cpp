/*
 * Opens project archives in every state a disk can leave them in and checks the code of the open,
 * the bytes left on the disk and the lines in the log. A test writes a project and numbered
 * backups, makes them old where a restore is expected, opens the project and compares the folder
 * and the part of the log written since. Other tests limit file size, memory or temporary space,
 * change files at the moment they are opened, or measure the memory that an open takes. Resource
 * limits, environment variables and the log are shared by the whole process, so tests put back
 * what they change and read the log from a remembered offset.
 */
#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZLog.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace Kestrava::Tests {
namespace {

using namespace std::string_literals;

// The smallest document that opens as a project. The Nodes element is needed: a bare Kestrava
// element is told apart as a failure further down.
const std::string EmptyProject = "<Kestrava><Nodes/></Kestrava>";

std::string repeated(const std::string& text, size_t count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

/// No file can grow beyond this while it lives, as on a full disk.
class FullDisk {
 public:
  // Lowers only the soft limit, so the destructor can raise it again without privileges. The limit
  // holds for the whole process, including files that other objects write while this one lives.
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
  // This initialiser runs before the constructor's body, so the signal is ignored before the limit
  // is in force. A write beyond the limit then fails with EFBIG, "File too large", instead of
  // killing the process. The destructor goes the other way round and lifts the limit first.
  sighandler_t handler_ = signal(SIGXFSZ, SIG_IGN);
};

/// A host's protocol over one archive in memory, which waits at its first read until the test lets it go on.
class HeldArchive final : public IPZFileProtocol {
 public:
  // Registers itself as the file protocol of the process, and the destructor takes it out again.
  // While it lives, files are looked up here and not on the disk, and the one known path is the
  // one given.
  HeldArchive(std::wstring path, std::string archive, std::function<void()> reached)
      : path_(std::move(path)), archive_(std::move(archive)), reached_(std::move(reached)) {
    Filesystem::externalFileProtocol(this);
  }
  ~HeldArchive() override { Filesystem::externalFileProtocol(nullptr); }

  bool exists(const wchar_t* path) override { return path == path_; }
  uint64_t size(const wchar_t* path) override { return exists(path) ? archive_.size() : 0; }
  bool read(const wchar_t* path, uint64_t offset, void* target, size_t count) override {
    std::call_once(first_, reached_);
    // The offset is checked first, so that the subtraction cannot wrap below zero. Comparing
    // offset + count with the size instead could overflow for large values.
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

// Lists files and folders of one level. The set sorts the names, which is why the tests can
// compare them with ElementsAre in a fixed order.
std::set<std::wstring> namesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  for (const std::wstring& path : Filesystem::list(folder, false)) names.insert(Filesystem::filename(path));
  return names;
}

/// The names in `folder` under which the damaged files of `project` are kept.
std::vector<std::wstring> keptIn(const std::wstring& folder, const std::wstring& project = L"site.pzp") {
  std::vector<std::wstring> kept;
  for (const std::wstring& name : namesIn(folder)) {
    if (name.starts_with(project + L".damaged-")) kept.push_back(name);
  }
  return kept;
}

/// The lines that `log` holds with `text` in them.
std::vector<std::string> linesWith(const std::string& log, const std::string& text) {
  std::istringstream lines(log);
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

class ProjectArchive : public ProjectTest {
 protected:
  // Stores the text as the one entry of an archive at `path`, in place of what was there, and
  // returns the code with which that archive opens.
  PZCode codeOfXml(const std::string& xml) const { return codeOf(writeArchive(path, {{"project.xml", xml}})); }

  /// Returns the bytes.
  std::string writeBackup(int number, const std::string& bytes) const {
    // Backups lie in a folder named after the project with " Support" added, and a higher number
    // is a newer backup, so bk3 is tried before bk2. The bytes are read back from the disk.
    return readFile(folder.write(L"site Support/site.pzp.bk" + std::to_wstring(number), bytes));
  }

  /// A damaged project that no writer has touched for long, as one that is restored must be.
  void writeDamaged(const std::string& bytes, const std::wstring& at = {}) const {
    writeFile(at.empty() ? path : at, bytes);
    // An open does not restore over a project that was written a moment ago, because a copy may
    // still be in progress. Tests that expect a restore have to age the file, and tests that leave
    // this out expect it to stay.
    makeOld(at.empty() ? path : at);
  }

  // The entry is named p.xml, not project.xml, so that the archives of a test differ in their
  // bytes and a comparison shows which one was taken.
  const std::string sound = rawZip({{"p.xml", EmptyProject}});
};

TEST_F(ProjectArchive, TheVersionWindowTestsEachNumberOnItsOwn) {
  using enum PZCode;
  // There is a lower bound, between 0.2 and 0.5, but even 1e300 does not exceed an upper one. Text
  // that is not a number and "nan" count as too old.
  const std::pair<std::string, PZCode> texts[] = {{"1.0", Ok},           {"0.2", ProjectTooOld}, {"0.5", Ok},
                                                  {"2.0", Ok},           {"one", ProjectTooOld}, {"1e300", Ok},
                                                  {"nan", ProjectTooOld}};
  for (const auto& [text, code] : texts) {
    EXPECT_EQ(codeOfXml(tag("Kestrava", "<Nodes/>", "Version='" + text + "'")), code) << text;
  }

  // Minor version 3 opens when it accepts a reader of minor version 1 and is too new when it asks
  // for 2. The patch is judged whatever the minor version is: -1 with patch 5 is too new, and
  // patch -1 is too old although the minor version is 0.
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
    // The old attribute says 0, which alone would be too old. Once ProjectMetaData is there, its
    // numbers decide and the attribute is ignored.
    EXPECT_EQ(codeOfXml(tag("Kestrava", "<Nodes/>" + tag("ProjectMetaData", "", version), "Version='0'")), code)
        << version;
  }
}

TEST_F(ProjectArchive, WhatIsNoProjectIsToldApart) {
  // The ending of the project and that of the entry are matched without regard to case. The first
  // XML entry is the document, so the broken c.xml after it does no harm.
  EXPECT_EQ(codeOf(writeArchive(folder / L"A.PZP", {{"a.txt", "-"}, {"b.XML", EmptyProject}, {"c.xml", "<"}})),
            PZCode::Ok);
  // The bytes are those of a sound project, so it is the name with its further ending that makes
  // the open fail.
  EXPECT_EQ(codeOf(folder.write(L"site.pzp.zip", sound)), PZCode::Failed);
  EXPECT_EQ(codeOf(folder / L"missing.pzp"), PZCode::NotAProject);
  EXPECT_EQ(codeOf(writeArchive(path, {{"a.txt", EmptyProject}})), PZCode::NotAProject);
  EXPECT_EQ(codeOfXml("<Other/>"), PZCode::NotAProject);
  // The root is right, but the Nodes element is missing. That gives Failed, a different answer
  // from the one for a file that is no project.
  EXPECT_EQ(codeOfXml("<Kestrava/>"), PZCode::Failed);
  EXPECT_EQ(codeOf(folder.write(L"scene.pzp", "<QTML/>")), PZCode::SceneFile);
  // The chunk claims a range up to two thousand million in a file of a few bytes, so the file no
  // longer counts as a scene.
  EXPECT_EQ(codeOf(folder.write(L"scene.pzp", "<QTML><CHUNK s='1-2000000000'/></QTML>")), PZCode::NotAProject);
}

TEST_F(ProjectArchive, TheNewestSoundBackupReplacesADamagedOrMissingProject) {
  // What the damaged archives do unpack, up to the checksum that fails, would be found before the sound one's XML.
  const std::string damaged = rawZip({{"a.xml", "<Other/>", {}, 1}});
  // The newest backup is as damaged as the project will be, the second is sound and the oldest is
  // sound too but differs in its entry name. Finding the bytes of `sound` afterwards shows that
  // the search went from new to old and stopped at the first that unpacks.
  writeBackup(3, damaged);
  writeBackup(2, sound);
  writeBackup(1, rawZip({{"older.xml", EmptyProject}}));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);

  writeDamaged(damaged);
  // A second name for the damaged file. Writing into the file would change what this name shows,
  // whereas a rename gives `path` another file and leaves the old content here.
  std::filesystem::create_hard_link(nativePath(path), nativePath(folder / L"link"));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  EXPECT_EQ(readFile(folder / L"link"), damaged) << "the file is replaced by rename, not written over";

  // Both entries are empty but declare 3,000,000,000 bytes each, so the archive is refused for
  // what it claims before anything of that size is unpacked.
  writeBackup(3, rawZip({{"a", "", 3'000'000'000}, {"b", "", 3'000'000'000}}));
  writeDamaged(damaged);
  EXPECT_EQ(codeOf(path), PZCode::Ok) << "a backup over the limits is passed over";
  EXPECT_EQ(readFile(path), sound);
}

TEST_F(ProjectArchive, AnOpenFromABackupSaysWhichAndWhyInOneLine) {
  std::string encrypted = sound;
  // In the ZIP format the flags stand at offset 6 of a local file header and at offset 8 of a
  // central directory header, whose signature the search finds. Both have to agree for the entry
  // to count as encrypted.
  encrypted[6] = encrypted[sound.find("PK\1\2") + 8] = 1;  // the flag of encryption, in both headers
  const std::string backup = nativePath(folder / L"site Support/site.pzp.bk2");
  writeBackup(2, sound);
  const struct {
    // Without a value the project is missing, which is restored like a damaged one. The encrypted
    // project is left alone, since its content may be sound although it cannot be read here.
    std::optional<std::string> project;
    std::string line;
  } cases[] = {
      {encrypted, "opened " + nativePath(path).string() + " from its backup " + backup + ", and left it as it is"},
      {"damaged", "Restored " + nativePath(path).string() + " from " + backup + ", since it is not a ZIP archive"},
      {std::nullopt, "Restored " + nativePath(path).string() + " from " + backup + ", since it does not exist"},
  };
  for (const auto& [project, line] : cases) {
    std::filesystem::remove(nativePath(path));
    if (project) writeDamaged(*project);
    // The log is kept across the opens, so its length before the open marks where the new lines
    // begin. The tests below use the same way to look at one open at a time.
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::Ok) << line;
    const std::vector<std::string> lines = linesWith(readLog().substr(logged), backup);
    ASSERT_THAT(lines, SizeIs(1)) << line;
    EXPECT_THAT(lines[0], HasSubstr(line));
  }
  EXPECT_THAT(linesWith(readLog(), backup)[0], HasSubstr("is encrypted"));
}

TEST_F(ProjectArchive, AnArchiveCutShortIsNeverRestoredOver) {
  // As a copy in progress is: the first part of an archive, without its end; or one whose end lists more than the file
  // holds.
  const std::string whole = rawZip({{"p.xml", EmptyProject}, {"more.xml", EmptyProject}});
  // The central directory begins here. Cutting inside the entries before it and then adding it
  // whole gives an archive with a proper end that lists more data than is there, which the second
  // case needs.
  const size_t directory = whole.find("PK\1\2");
  const std::pair<const char*, std::string> copies[] = {
      {"without its end", whole.substr(0, whole.size() / 2)},
      {"shorter than its end says", whole.substr(0, directory / 2) + whole.substr(directory)},
  };
  writeBackup(1, sound);
  for (const auto& [shape, copy] : copies) {
    writeFile(path, copy);
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::Ok) << shape;
    EXPECT_EQ(readFile(path), copy) << shape;
    // Besides the unchanged bytes, the folder may hold no kept copy and no draft. A cut archive
    // counts as a copy under way, so the open takes the backup's content and touches nothing
    // beside the project.
    EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"site Support", L"site.pzp")) << shape;
    const std::vector<std::string> lines = linesWith(readLog().substr(logged), "its backup");
    ASSERT_THAT(lines, SizeIs(1)) << shape;
    EXPECT_THAT(lines[0],
                HasSubstr("opened " + nativePath(path).string() + " from its backup " +
                          nativePath(folder / L"site Support/site.pzp.bk1").string() + ", and left it as it is"));
    EXPECT_THAT(lines[0], HasSubstr("still being written"));
  }
}

TEST_F(ProjectArchive, AProjectThatChangesWhileItIsReadIsNotRestoredOver) {
  writeBackup(3, sound);
  const std::string newer = rawZip({{"newer.xml", EmptyProject}});
  const std::wstring download = folder.write(L"download.part", newer);
  // Appends four bytes, which takes "damaged" from 7 to 11 bytes, the numbers expected in the log.
  const auto grow = [&] { std::ofstream(nativePath(path), std::ios::app) << "more"; };
  const std::wstring backup = folder / L"site Support/site.pzp.bk3";
  // The backup is opened once the project has been read; the project is opened again to see whether a writer holds
  // it. Growing it then takes no opening of its own.
  const struct {
    const char* change;
    std::wstring watched;
    int atOpening;
    std::function<void()> make;
    std::string after;
  } cases[] = {
      {"its size went from 7 to 11 bytes", backup, 1, grow, "damagedmore"},
      {"another file took its place", backup, 1,
       [&] { std::filesystem::rename(nativePath(download), nativePath(path)); }, newer},
      {"its size went from 7 to 11 bytes", path, 2, [&] { std::filesystem::resize_file(nativePath(path), 11); },
       "damaged\0\0\0\0"s},
  };
  for (const auto& [change, watched, atOpening, make, after] : cases) {
    // Brings back the damaged content after the last case changed or replaced the file, and ages
    // it, so that the change during the open is the one reason not to restore.
    writeDamaged("damaged");
    const size_t logged = readLog().size();
    {
      // The watch lives in a scope of its own, so the reads that check the result below do not set
      // it off. Where the process may not watch, the whole test ends here as skipped.
      const OpenWatch watch(watched, make, atOpening);
      if (!watch.isWatching()) GTEST_SKIP() << "this process may not watch the opening of files";
      EXPECT_EQ(codeOf(path), PZCode::Ok) << change << atOpening;
    }
    EXPECT_EQ(readFile(path), after) << change << atOpening;
    EXPECT_THAT(keptIn(folder.path()), IsEmpty()) << change << atOpening;
    const std::vector<std::string> lines = linesWith(readLog().substr(logged), "its backup");
    ASSERT_THAT(lines, SizeIs(1)) << change;
    EXPECT_THAT(lines[0], HasSubstr("and left it as it is: " + std::string(change) + " while it was read"));
    EXPECT_THAT(lines[0], HasSubstr("still being written"));
  }

  // Without a backup, the open fails and says so. The project grows as it is first opened.
  std::filesystem::remove_all(nativePath(folder / L"site Support"));
  writeFile(path, "damaged");
  // Opened before the watch begins, so the change itself opens nothing and does not count as an
  // opening of the project. The file is in append mode, so the write adds to the end.
  const FileDescriptor writer(::open(nativePath(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  const size_t logged = readLog().size();
  {
    const OpenWatch watch(path, [&] { EXPECT_EQ(write(writer.get(), "more", 4), 4); });
    EXPECT_EQ(codeOf(path), PZCode::NotAProject);
  }
  EXPECT_THAT(readLog().substr(logged), HasSubstr("its size went from 7 to 11 bytes while it was read, as a file that "
                                                  "is still being written does"));
}

TEST_F(ProjectArchive, AProjectMovedIntoPlaceWhileAnOpenRestoresItIsNeverReplaced) {
  // As `mv`, rsync and editors publish a file: by rename, at any moment of the open.
  writeBackup(1, sound);
  const std::string incoming = rawZip({{"incoming.xml", EmptyProject}});
  const std::wstring download = folder / L"incoming.pzp";
  writeDamaged("damaged");
  // One restore is timed to find out how long an open takes here. The delays below are drawn from
  // 0 to 1.5 times that, so the renames fall before, during and after the open, whatever the speed
  // of the machine.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(codeOf(path), PZCode::Ok);
  const auto anOpen = std::chrono::steady_clock::now() - started;
  // The fixed seed draws the same fractions in each run of the test, though the delays still scale
  // with the measured time.
  std::mt19937 random(7);
  for (int run = 0; run < 100; ++run) {
    writeDamaged("damaged");
    writeFile(download, incoming);
    const auto delay = anOpen * std::uniform_real_distribution(0.0, 1.5)(random);
    std::latch go(2);
    std::thread mover([&] {
      go.arrive_and_wait();
      // Waits in a loop instead of sleeping, because a sleep may end much later than asked and the
      // moments to hit are shorter than that.
      for (const auto until = std::chrono::steady_clock::now() + delay; std::chrono::steady_clock::now() < until;) {
      }
      std::filesystem::rename(nativePath(download), nativePath(path));
    });
    go.arrive_and_wait();
    EXPECT_EQ(codeOf(path), PZCode::Ok);
    mover.join();
    // Whichever side comes first, the file moved into place has to be there at the end. If the
    // open restored before the move, the move replaces the restored file; if the move came first,
    // the open has to leave it.
    ASSERT_EQ(readFile(path), incoming) << "run " << run;
    // A kept file appears only in runs where the restore went ahead, and it must hold the damaged
    // bytes, not the incoming ones. It is removed so that the next run starts clean.
    for (const std::wstring& kept : keptIn(folder.path())) {
      ASSERT_EQ(readFile(folder / kept), "damaged") << "run " << run;
      std::filesystem::remove(nativePath(folder / kept));
    }
  }
}

TEST_F(ProjectArchive, AProjectWrittenInPlaceWithItsTimeSetBackIsNotRestoredOver) {
  // As `rsync --inplace -t`, `cp -p` onto the file or `tar` leave it: the same size, and the time it had.
  writeBackup(3, sound);
  const std::string fresh = rawZip({{"q.xml", EmptyProject}});
  // The size must not give the change away, so the new archive differs from the sound one only in
  // a letter of the entry's name, and the damaged file is filled up to the same length.
  ASSERT_EQ(fresh.size(), sound.size());
  writeDamaged(std::string(fresh.size(), 'x'));
  struct stat old {};
  ASSERT_EQ(stat(nativePath(path).c_str(), &old), 0);
  const auto writeInPlace = [&] {
    const FileDescriptor file(::open(nativePath(path).c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(file.writeAt(0, fresh.data(), fresh.size()));
    // Puts back the times of reading and of writing. The kernel sets the time of the inode's
    // change by itself and offers no call to set it, so that one still tells that the file was
    // touched, which is what the logged reason speaks of.
    const timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(futimens(file.get(), times), 0);
  };
  const size_t logged = readLog().size();
  {
    const OpenWatch watch(folder / L"site Support/site.pzp.bk3", writeInPlace);
    if (!watch.isWatching()) GTEST_SKIP() << "this process may not watch the opening of files";
    EXPECT_EQ(codeOf(path), PZCode::Ok);
  }
  EXPECT_EQ(readFile(path), fresh);
  EXPECT_THAT(keptIn(folder.path()), IsEmpty());
  const std::vector<std::string> lines = linesWith(readLog().substr(logged), "its backup");
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], HasSubstr("and left it as it is: it was written or its permissions changed"));
}

TEST_F(ProjectArchive, AProjectThatMayStillBeWrittenIsNotRestoredOver) {
  writeBackup(1, sound);
  // A copy that pauses with the file open, as `dd conv=notrunc` does; and one that opens the file again for each part,
  // between two parts.
  const struct {
    const char* writer;
    bool isOld;
    bool isHeldOpen;
    std::string line;
  } cases[] = {
      {"holding it open", true, true, "a process holds it open for writing, so it may still be being written"},
      {"between two parts", false, false, "it was written 0 seconds ago"},
  };
  // The two cases are kept apart: the first file is old but held open for writing, the second is
  // held by nobody but was just written. Each reason alone has to be enough to leave the project
  // as it is.
  for (const auto& [writer, isOld, isHeldOpen, line] : cases) {
    writeFile(path, "the first part of a newer project");
    if (isOld) makeOld(path);
    const FileDescriptor held(isHeldOpen ? ::open(nativePath(path).c_str(), O_WRONLY | O_CLOEXEC) : -1);
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::Ok) << writer;
    EXPECT_EQ(readFile(path), "the first part of a newer project") << writer;
    EXPECT_THAT(keptIn(folder.path()), IsEmpty()) << writer;
    const std::vector<std::string> lines = linesWith(readLog().substr(logged), "its backup");
    ASSERT_THAT(lines, SizeIs(1)) << writer;
    EXPECT_THAT(lines[0], HasSubstr("and left it as it is: it is not a ZIP archive, but " + line)) << writer;
  }
}

TEST_F(ProjectArchive, ABackupIsReadFromTheFileThatWasChecked) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const std::wstring support = folder / L"site Support", backup = support + L"/site.pzp.bk3";
  writeBackup(3, sound);
  // The folder still belongs to this user, so its backup is accepted, but others can now rename
  // files in it.
  std::filesystem::permissions(nativePath(support), std::filesystem::perms::all);
  const std::string theirs = rawZip({{"theirs.xml", EmptyProject}});
  const std::wstring planted = folder.write(L"site Support/planted", theirs);
  ASSERT_EQ(chown(nativePath(planted).c_str(), SpareUser, SpareUser), 0);
  // Another user swaps the backup for an archive of theirs as soon as the open has looked at it.
  const auto swap = [&] {
    // Exchanges the two names in one step, so there is no moment at which the backup is missing
    // and a second opening would find the other archive.
    EXPECT_EQ(renameat2(AT_FDCWD, nativePath(backup).c_str(), AT_FDCWD, nativePath(planted).c_str(), RENAME_EXCHANGE),
              0);
  };
  writeDamaged("damaged");
  {
    const OpenWatch watch(backup, swap);
    if (!watch.isWatching()) GTEST_SKIP() << "this process may not watch the opening of files";
    EXPECT_EQ(codeOf(path), PZCode::Ok);
  }
  // The backup's name leads to the other archive by now. The restored bytes are the sound ones, so
  // the open went on reading the file it had checked and did not look the name up again.
  EXPECT_EQ(readFile(path), sound);
  EXPECT_EQ(readFile(backup), theirs) << "the swap was made";
}

TEST_F(ProjectArchive, ALinkToAMissingProjectStaysALink) {
  // As a link into a share that is not mounted is.
  namespace fs = std::filesystem;
  fs::create_directories(nativePath(folder / L"A"));
  fs::create_directories(nativePath(folder / L"B"));
  const std::wstring link = folder / L"A/site.pzp";
  // The target is relative to the folder of the link, so it leads from A to a file in B that does
  // not exist.
  fs::create_symlink("../B/site.pzp", nativePath(link));
  folder.write(L"A/site Support/site.pzp.bk1", sound);
  const size_t logged = readLog().size();
  EXPECT_EQ(codeOf(link), PZCode::NotAProject);
  EXPECT_TRUE(fs::is_symlink(nativePath(link)));
  // Restoring through the link would create the file in B, and restoring at the link's own name
  // would replace the link. Neither may happen, although a sound backup lies beside the link.
  EXPECT_TRUE(fs::is_empty(nativePath(folder / L"B")));
  EXPECT_THAT(namesIn(folder / L"A"), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(readLog().substr(logged), HasSubstr("it does not exist: its path is a link that leads to no file"));
}

TEST_F(ProjectArchive, OpensThatRestoreOneProjectAtOnceKeepItOnce) {
  writeBackup(1, sound);
  writeDamaged("damaged");
  constexpr int Opens = 10;
  const size_t logged = readLog().size();
  // Lets the threads start their opens together, so that they find the same damaged project and
  // compete to restore it.
  std::latch go(Opens);
  std::vector<std::thread> opens;
  for (int open = 0; open < Opens; ++open) {
    opens.emplace_back([&] {
      go.arrive_and_wait();
      EXPECT_EQ(codeOf(path), PZCode::Ok);
    });
  }
  for (std::thread& open : opens) open.join();
  EXPECT_EQ(readFile(path), sound);
  const std::vector<std::wstring> kept = keptIn(folder.path());
  // Every one of the ten opens succeeds, but only one does the restoring. The others must not keep
  // the restored project as if it were damaged, nor log a restore of their own.
  ASSERT_THAT(kept, SizeIs(1));
  EXPECT_EQ(readFile(folder / kept[0]), "damaged");
  EXPECT_THAT(linesWith(readLog().substr(logged), "Restored "), SizeIs(1));
}

TEST_F(ProjectArchive, AProjectThatCannotTakeAnotherLinkIsRestoredAndOneThatMayNotChangeSaysWhy) {
  namespace fs = std::filesystem;
  writeBackup(1, sound);
  writeDamaged("damaged");
  // A file of this file system takes at most 65,000 names.
  fs::create_directory(nativePath(folder / L"names"));
  // Adds names to the file until the file system refuses with EMLINK. After that a second name for
  // the damaged project cannot be made, and the restore has to keep it in some other way.
  for (int name = 0;; ++name) {
    if (link(nativePath(path).c_str(), nativePath(folder / (L"names/" + std::to_wstring(name))).c_str()) != 0) {
      ASSERT_EQ(errno, EMLINK);
      break;
    }
  }
  makeOld(path);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  ASSERT_THAT(keptIn(folder.path()), SizeIs(1));
  fs::remove_all(nativePath(folder / L"names"));

  // A file that nobody may change or remove, as `chattr +i` makes it, stays, and the line says why.
  writeDamaged("damaged");
  // Opened before the flag is set. The descriptor is used to set the flag and to take it away
  // again, and reading rights are enough for both calls.
  const FileDescriptor file(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  int flags = 0;
  if (ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "this file system keeps no such flags";
  const int immutable = flags | FS_IMMUTABLE_FL;
  if (ioctl(file.get(), FS_IOC_SETFLAGS, &immutable) != 0) GTEST_SKIP() << "this process may not make a file immutable";
  const size_t logged = readLog().size();
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  // Takes the flag away before anything is asserted. An assertion that ends the test earlier would
  // leave a file that the clean-up of the folder cannot remove.
  ASSERT_EQ(ioctl(file.get(), FS_IOC_SETFLAGS, &flags), 0);
  EXPECT_EQ(readFile(path), "damaged");
  const std::string log = readLog().substr(logged);
  EXPECT_THAT(log, HasSubstr("restoring " + nativePath(path).string() + " from its backup"));
  EXPECT_THAT(log, HasSubstr("Operation not permitted"));
  // The refusal comes from the system, and the log has to say that. It must not be mistaken for a
  // writer who changed the project during the open.
  EXPECT_THAT(log, Not(HasSubstr("changed while")));
}

TEST_F(ProjectArchive, ARestoredProjectIsFirstKeptBesideItUnderANameThatSaysSo) {
  writeBackup(1, sound);
  writeDamaged("damaged");
  // The kept name is the damaged file itself: a reader that still has it open goes on reading it there.
  const FileDescriptor reader(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  size_t logged = readLog().size();
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  const std::vector<std::wstring> kept = keptIn(folder.path());
  ASSERT_THAT(kept, SizeIs(1));
  EXPECT_EQ(readFile(folder / kept[0]), "damaged");
  // The descriptor from before the restore and the kept name lead to the same file, so it was not
  // copied. Comparing the contents alone could not tell the difference.
  EXPECT_TRUE(reader.isAt(nativePath(folder / kept[0])));
  EXPECT_THAT(readLog().substr(logged), HasSubstr("what it held is kept as " + nativePath(folder / kept[0]).string()));

  // Another restore takes a name of its own, which never overwrites a file that is there. The names say when, to the
  // second.
  std::set<std::wstring> users;
  // Takes the plain names of this second and of the 59 after it, so the next restore finds its own
  // name in use provided it comes within a minute. It then has to go on to a name with "-2" at its
  // end.
  for (std::time_t second = std::time(nullptr); users.size() < 60; ++second) {
    std::tm utc{};
    char time[32];
    users.insert(folder.write(
        L"site.pzp.damaged-" +
            std::wstring(time, time + std::strftime(time, sizeof time, "%Y%m%dT%H%M%SZ", gmtime_r(&second, &utc))),
        "the user's"));
  }
  writeDamaged("damaged again");
  logged = readLog().size();
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  std::vector<std::wstring> added;
  for (const std::wstring& name : keptIn(folder.path())) {
    const std::wstring file = folder / name;
    // Passed over before its content is looked at. If the first restore fell into the same second
    // as the loop, its name is among the sixty and now holds the user's text.
    if (name == kept[0]) continue;
    if (users.contains(file)) {
      EXPECT_EQ(readFile(file), "the user's");
    } else {
      added.push_back(file);
    }
  }
  ASSERT_THAT(added, SizeIs(1));
  EXPECT_THAT(added[0], EndsWith(L"-2"));
  EXPECT_EQ(readFile(added[0]), "damaged again");
  EXPECT_THAT(readLog().substr(logged), HasSubstr("what it held is kept as " + nativePath(added[0]).string()));
}

TEST_F(ProjectArchive, OnlyBackupsOfTheUserOrOfTheProjectsOwnerAreTaken) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const TempFolder own;
  const std::wstring support = folder / L"site Support", backup = support + L"/site.pzp.bk3";
  // The target of the links below belongs to this user, so in those cases it is the link itself
  // that belongs to someone else.
  const std::wstring ownFolder = Filesystem::parentPath(own.write(L"folder/site.pzp.bk3", sound));
  const std::wstring ownFile = own.write(L"sound.pzp", sound);
  const auto giveAway = [](const std::wstring& file) {
    // Changes the owner of a link itself and not of what it leads to, which the two cases with
    // links depend on.
    if (lchown(nativePath(file).c_str(), SpareUser, SpareUser) != 0) throw std::runtime_error("cannot chown");
  };
  const struct {
    const char* shape;
    std::function<void()> make;
    // The path that the log has to name: the backup where the file or link is foreign, and the
    // support folder where that is foreign, for then nothing inside it is looked at.
    std::wstring passedOver;
  } cases[] = {
      {"a backup of another user", [&] { giveAway(folder.write(L"site Support/site.pzp.bk3", sound)); }, backup},
      {"in a folder of another user",
       [&] {
         folder.write(L"site Support/site.pzp.bk3", sound);
         giveAway(support);
       },
       support},
      {"another user's link to a backup",
       [&] {
         fs::create_directory(nativePath(support));
         fs::create_symlink(nativePath(ownFile), nativePath(backup));
         giveAway(backup);
       },
       backup},
      {"another user's link to a folder",
       [&] {
         fs::create_directory_symlink(nativePath(ownFolder), nativePath(support));
         giveAway(support);
       },
       support},
  };
  for (const auto& [shape, make, passedOver] : cases) {
    fs::remove_all(nativePath(support));
    make();
    writeFile(path, "damaged");
    const size_t logged = readLog().size();
    // With its one backup passed over, the damaged project has nothing to open from and stays as
    // it is.
    EXPECT_EQ(codeOf(path), PZCode::NotAProject) << shape;
    EXPECT_EQ(readFile(path), "damaged") << shape;
    const std::vector<std::string> lines = linesWith(readLog().substr(logged), "passed over");
    ASSERT_THAT(lines, SizeIs(1)) << shape;
    EXPECT_THAT(lines[0], HasSubstr(nativePath(passedOver).string() + " of " + nativePath(path).string() + ": "))
        << shape;
    EXPECT_THAT(lines[0], HasSubstr("user " + std::to_string(SpareUser))) << shape;
  }

  // A project of another user may be restored from their own backup.
  fs::remove_all(nativePath(support));
  giveAway(folder.write(L"site Support/site.pzp.bk3", sound));
  giveAway(support);
  // The same kind of foreign backup is accepted now, because the project has the same owner as the
  // backup and its folder.
  giveAway(path);
  makeOld(path);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
}

TEST_F(ProjectArchive, ThroughALinkTheBackupsAreThoseBesideTheFileThatItLeadsTo) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const TempFolder shared, home;
  // A shared folder like the system's temporary one: everybody may create files in it, and the
  // sticky bit lets nobody but their owner remove them. Another user can therefore put a support
  // folder beside the link.
  fs::permissions(nativePath(shared.path()), fs::perms::all | fs::perms::sticky_bit);
  const std::wstring real = home.write(L"cur12.pzp", "damaged");
  makeOld(real);
  const std::wstring ownBackup = home.write(L"cur12 Support/cur12.pzp.bk1", sound);
  const std::string theirs = rawZip({{"theirs.xml", EmptyProject}});
  const std::wstring theirBackup = shared.write(L"cur12 Support/cur12.pzp.bk3", theirs);
  ASSERT_EQ(chown(nativePath(theirBackup).c_str(), SpareUser, SpareUser), 0);
  ASSERT_EQ(chown(nativePath(shared / L"cur12 Support").c_str(), SpareUser, SpareUser), 0);
  const std::wstring link = shared / L"cur12.pzp";
  fs::create_symlink(nativePath(real), nativePath(link));

  const size_t logged = readLog().size();
  EXPECT_EQ(codeOf(link), PZCode::Ok);
  // The backup beside the link has the higher number and is an intact archive, yet the one beside
  // the real file is taken. The link stays a link, and the damaged file is kept in the real
  // folder.
  EXPECT_EQ(readFile(real), sound);
  EXPECT_TRUE(fs::is_symlink(nativePath(link)));
  EXPECT_EQ(readFile(theirBackup), theirs);
  EXPECT_THAT(keptIn(home.path(), L"cur12.pzp"), SizeIs(1));
  EXPECT_THAT(readLog().substr(logged),
              HasSubstr("Restored " + nativePath(real).string() + " from " + nativePath(ownBackup).string()));
}

TEST_F(ProjectArchive, ARefusedProjectOpensFromTheNewestSoundBackupAndIsKept) {
  // Two entries that declare 3,000,000,000 bytes each go over the limits. Such an archive may
  // still be whole, so it is not treated as damaged: the open uses bk1, after passing over bk3 for
  // its size and bk2 for its checksum, and leaves the project alone.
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
  // Each of the 400 elements takes 10 bytes, about 4,000 in all, which is over the first limit and
  // under the second. Mending turns each ampersand into a reference that is 4 bytes longer, which
  // makes more than 5,600 bytes. Had the mended text been written to a file, the second limit
  // would stop it.
  const std::string large = readFile(writeProject(path, "", repeated("<a b='&'/>", 400)));
  // The first limit stops the unpacking. The second is within the XML, and the mending of the XML, which grows as it
  // escapes, writes nothing.
  for (const auto& [limit, expected] : {std::pair<rlim_t, PZCode>(1000, PZCode::NotAProject), {5000, PZCode::Ok}}) {
    PZCode code{};
    {
      const FullDisk disk(limit);
      code = codeOf(path);
    }
    EXPECT_EQ(code, expected) << limit;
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
  // The entries of zeros have 4 MiB each and the limit is 1 MiB, so unpacking a single one of them
  // would fail. The preview has to be b.jpg: "a.jpg/b" has the ending in the name of a folder and
  // not in its own.
  const FullDisk disk(1 << 20);
  const Data data(new IPZData(path.c_str()));
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  unsigned size = 0;
  char* preview = data->createThumbnailPreview(size);
  EXPECT_EQ(std::string(preview, size), "jpeg");
  // The caller owns the buffer of the preview and gives it back with this call, after the string
  // above has copied the bytes.
  PZDelBuffer(preview);
}

TEST_F(ProjectArchive, AnEntryThatNothingReadsOpensWhateverItsMethod) {
  for (const uint16_t method : {0, 12, 14, 95, 98, 99, 200, 65535}) {
    writeFile(path, rawZip({{"p.xml", EmptyProject}, {.name = "unread.bin", .content = "data", .method = method}}));
    EXPECT_EQ(codeOf(path), PZCode::Ok) << method;
  }
}

TEST_F(ProjectArchive, AnXmlFileOverTheLimitIsRefusedForItsSize) {
  // The entry declares 300 MiB but holds a few bytes. It is refused by the declared size, and the
  // code is Failed, since the file is a project but too large.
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
  writeDamaged("damaged");
  // Here the signal ends the process at the write that crosses the limit, unlike under FullDisk,
  // so the open gets no chance to clean up what it had begun.
  ASSERT_EQ(runKilledAtSize(Limit, [&] { codeOf(path); }), SIGXFSZ);
  // Where the file system has unnamed files, the draft beside the project has no name until it is complete. The
  // damaged project is kept beside it only as the backup's copy takes its place.
  const std::set<std::wstring> left = namesIn(folder.path());
  ASSERT_THAT(left, AnyOf(SizeIs(2), SizeIs(3)));
  // Checks the kept files and takes them out of the list, since how many there are depends on how
  // far the killed restore came.
  const auto withoutKept = [&] {
    std::set<std::wstring> names = namesIn(folder.path());
    for (const std::wstring& name : keptIn(folder.path())) {
      EXPECT_EQ(readFile(folder / name), "damaged");
      names.erase(name);
    }
    return names;
  };
  ASSERT_THAT(namesIn(userTemp), SizeIs(1)) << "a temporary folder";
  // What was left is only swept once it is old, as a fresh folder or draft could belong to an open
  // that is still running. Ageing the project as well allows the restore.
  for (const std::wstring& name : left) makeOld(folder / name);
  makeOld(userTemp + L"/" + *namesIn(userTemp).begin());

  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), backup);
  EXPECT_THAT(keptIn(folder.path()), Not(IsEmpty()));
  EXPECT_THAT(withoutKept(), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(namesIn(userTemp), IsEmpty());
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(userTemp).string()));

  // Mended meanwhile, so that no restore comes, the project still loses the draft that a file system without unnamed
  // files kept of the killed restore.
  const std::wstring draft = folder.write(L".quillora-draft-00000000000000a1", backup.substr(0, 1000));
  makeOld(draft);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_THAT(withoutKept(), ElementsAre(L"site Support", L"site.pzp"));
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(draft).string()));
}

TEST_F(ProjectArchive, ARestoreThatFailsSaysSoInOneLine) {
  // The entries fit below the limit, the whole backup does not.
  std::vector<RawZipEntry> entries{{"p.xml", EmptyProject}};
  // Four entries of 60,000 bytes each fit below the limit of 100,000 one by one, while the copy of
  // the backup with its 240,000 does not. The open can therefore unpack the backup but cannot put
  // it in the project's place.
  for (int i = 0; i < 4; ++i) entries.push_back({std::to_string(i), std::string(60'000, 'p')});
  writeBackup(3, rawZip(entries));
  // A damaged project opens from the backup; a missing one cannot, for the project is read again later.
  for (const auto& [isMissing, expected] : {std::pair{false, PZCode::Ok}, {true, PZCode::NotAProject}}) {
    if (isMissing) {
      std::filesystem::remove(nativePath(path));
    } else {
      writeDamaged("damaged");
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
    // With the damaged project there are two names and without it just the support folder.
    // Anything more would be a draft or a kept file that the failed restore left behind.
    EXPECT_THAT(namesIn(folder.path()), SizeIs(isMissing ? 1 : 2)) << "the project, and its support folder";
  }
}

TEST_F(ProjectArchive, ARestoredProjectKeepsTheModeOfTheFileItReplacesOrElseOfItsBackup) {
  namespace fs = std::filesystem;
  const std::wstring backup = folder / L"site Support/site.pzp.bk1";
  writeBackup(1, sound);
  // The mode for the owner alone must pass to the restored project. One made with the default mode
  // would let others read what the backup hid from them.
  fs::permissions(nativePath(backup), fs::perms(0600));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms(0600)) << "in the place of a missing project";

  writeDamaged("damaged");
  fs::permissions(nativePath(path), fs::perms(0640));
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), sound);
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms(0640)) << "in the place of a damaged project";
}

TEST_F(ProjectArchive, ATemporaryDirectoryThatCannotBeUsedIsNamedWithTheReason) {
  namespace fs = std::filesystem;
  writeArchive(path, {{"p.xml", EmptyProject}});
  const std::wstring file = scratch.write(L"a file", ""), own = scratch / L"others";
  // The folder has the name that the open uses for this user, but its mode of 0755 lets others in,
  // so it must be refused although the owner is right.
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
    EXPECT_EQ(codeOf(path), PZCode::Failed) << "nothing can be told of the file";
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
    // The XML in the backup has more than 60,000 bytes and the limit is 50,000. The project is
    // damaged and the backup cannot be unpacked, but the log has to give the lack of room as the
    // reason and not say that no backup is sound.
    const FullDisk disk(50'000);
    EXPECT_EQ(codeOf(path), PZCode::NotAProject);
  }
  const std::string line = readLog().substr(logged);
  EXPECT_THAT(line, HasSubstr("cannot be unpacked here"));
  EXPECT_THAT(line, HasSubstr("File too large"));
  EXPECT_THAT(line, Not(HasSubstr("holds no backup")));
}

TEST_F(ProjectArchive, AnotherUsersFileInThePlaceOfTheTemporaryFoldersIsPassedByAndNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  namespace fs = std::filesystem;
  writeArchive(path, {{"p.xml", EmptyProject}});
  const char* const before = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied, because a later setenv or unsetenv may change or release the text that
  // getenv points to. The pointer is used afterwards only to tell whether the variable was set.
  const std::string runtimeBefore = before ? before : "";
  const std::wstring runtime = scratch / L"runtime", others = scratch / L"others";
  fs::create_directory(nativePath(runtime));
  fs::permissions(nativePath(runtime), fs::perms::owner_all);
  fs::create_directory(nativePath(others));
  const auto giveAway = [](const std::wstring& path) {
    if (lchown(nativePath(path).c_str(), SpareUser, SpareUser) != 0) throw std::runtime_error("cannot chown");
  };
  giveAway(others);
  const std::function<void(const std::wstring&)> folderInTheWay = [&](const std::wstring& at) {
    fs::create_directory(nativePath(at));
    giveAway(at);
  };
  const std::function<void(const std::wstring&)> linkInTheWay = [&](const std::wstring& at) {
    fs::create_symlink(nativePath(others), nativePath(at));
    giveAway(at);
  };
  const std::function<void(const std::wstring&)> fileInTheWay = [&](const std::wstring& at) {
    writeFile(at, "");
    giveAway(at);
  };
  const struct {
    std::string kind;
    std::function<void(const std::wstring&)> make;
    // Says where the temporary folders go instead: into the runtime folder when XDG_RUNTIME_DIR
    // names one, or else into a new folder whose name is that of the blocked one with "-" and an
    // ending.
    bool hasRuntimeFolder;
  } cases[] = {{"a folder", folderInTheWay, false},
               {"a link", linkInTheWay, false},
               {"a file", fileInTheWay, true},
               {"a folder", folderInTheWay, true}};
  int number = 0;
  for (const auto& [kind, make, hasRuntimeFolder] : cases) {
    const std::wstring base = scratch / (L"base" + std::to_wstring(++number));
    const std::wstring inTheWay = base + L"/quillora-" + std::to_wstring(geteuid());
    fs::create_directory(nativePath(base));
    make(inTheWay);
    setenv("TMPDIR", nativePath(base).c_str(), 1);
    if (hasRuntimeFolder) {
      setenv("XDG_RUNTIME_DIR", nativePath(runtime).c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), PZCode::Ok) << kind;
    // The second open finds the same obstacle and has to work as well, but the log must name the
    // obstacle once and not for each open.
    EXPECT_EQ(codeOf(path), PZCode::Ok) << kind;
    const std::string log = readLog().substr(logged);
    const std::string named = nativePath(inTheWay).string() + " is " + kind + " of the user " +
                              std::to_string(SpareUser) + ", not of this user";
    EXPECT_THAT(log, HasSubstr(named));
    EXPECT_EQ(log.find(named), log.rfind(named)) << "one line for " << kind;
    EXPECT_THAT(log, HasSubstr("are made in " + nativePath(hasRuntimeFolder ? runtime : inTheWay + L"-").string()));
    // Asks for the status of the link itself, so a link that was followed or replaced would show.
    // The thing in the way must still be there and of its old kind.
    EXPECT_EQ(fs::symlink_status(nativePath(inTheWay)).type(), kind == "a link"   ? fs::file_type::symlink
                                                               : kind == "a file" ? fs::file_type::regular
                                                                                  : fs::file_type::directory);
    fs::remove_all(nativePath(base));
  }
  // Neither the foreign folder behind the links nor the runtime folder may hold anything once the
  // opens are done.
  EXPECT_TRUE(fs::is_empty(nativePath(others)) && fs::is_empty(nativePath(runtime)));
  fs::remove_all(nativePath(runtime));
  fs::remove_all(nativePath(others));
  if (before) {
    setenv("XDG_RUNTIME_DIR", runtimeBefore.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST_F(ProjectArchive, AFolderMadeForTheTemporaryFoldersGoesWithItsOpensAndOneThatAKilledOpenLeftWithALaterOne) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  namespace fs = std::filesystem;
  writeArchive(path, {{"p.xml", EmptyProject}});
  const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimeBefore = runtime ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  const std::wstring base = scratch / L"base", own = base + L"/quillora-" + std::to_wstring(geteuid());
  fs::create_directories(nativePath(own));
  ASSERT_EQ(chown(nativePath(own).c_str(), SpareUser, SpareUser), 0);
  setenv("TMPDIR", nativePath(base).c_str(), 1);
  // Makes a folder as an open with a blocked place leaves it, with one temporary folder inside.
  // The inner one exists before the outer is aged, since making it renews the outer's time of
  // change.
  const auto leftBehind = [&](const wchar_t* ending, uid_t owner, bool isOld) {
    const std::wstring folder = own + L"-" + ending;
    fs::create_directories(nativePath(folder + L"/Kestrava-TOVIK-aBc123"));
    for (const std::wstring& made : {folder + L"/Kestrava-TOVIK-aBc123", folder}) {
      fs::permissions(nativePath(made), fs::perms::owner_all);
      EXPECT_EQ(chown(nativePath(made).c_str(), owner, owner), 0);
      if (isOld) makeOld(made);
    }
    return folder;
  };
  const std::wstring killed = leftBehind(L"k1lled", geteuid(), true), live = leftBehind(L"live01", geteuid(), true),
                     theirs = leftBehind(L"their1", SpareUser, true), recent = leftBehind(L"recent", geteuid(), false);
  // The lock marks the folder as one that a running open still uses. It therefore has to stay,
  // although it is as old as the one that is swept.
  const FileDescriptor held(::open(nativePath(live).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held.tryLock());

  const size_t logged = readLog().size();
  for (int open = 0; open < 3; ++open) EXPECT_EQ(codeOf(path), PZCode::Ok);
  // Of the four folders only the old, unlocked one of this user goes. The foreign folder in the
  // way stays too, and the folder that this process made for its own opens is gone again.
  std::set<std::wstring> expected{Filesystem::filename(own)};
  for (const std::wstring& stays : {live, theirs, recent}) expected.insert(Filesystem::filename(stays));
  EXPECT_EQ(namesIn(base), expected) << "the process's own folder went with the last open in it";
  const std::string log = readLog().substr(logged);
  EXPECT_THAT(log, HasSubstr("removed " + nativePath(killed).string()));
  EXPECT_THAT(linesWith(log, "temporary folders are made in"), SizeIs(1));
  if (runtime) setenv("XDG_RUNTIME_DIR", runtimeBefore.c_str(), 1);
  setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1);
  fs::remove_all(nativePath(base));
}

TEST_F(ProjectArchive, AnotherUsersDamagedProjectIsNotReplacedWhereOnlyTheFolderWouldAllowIt) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  namespace fs = std::filesystem;
  constexpr gid_t Group = SpareUser;
  const std::wstring shared = folder / L"group", project = shared + L"/site.pzp", temporary = scratch / L"open";
  for (const TempFolder* entered : {&folder, &scratch}) {
    fs::permissions(nativePath(entered->path()), static_cast<fs::perms>(0755));
  }
  fs::create_directory(nativePath(temporary));
  fs::permissions(nativePath(temporary), fs::perms::all | fs::perms::sticky_bit);
  const std::wstring backup = folder.write(L"group/site Support/site.pzp.bk1", sound);
  writeDamaged("damaged", project);
  for (const std::wstring& path : {shared, shared + L"/site Support", backup, project}) {
    ASSERT_EQ(chown(nativePath(path).c_str(), SpareUser, Group), 0);
  }
  // Members of the group may create and rename files in the folder, and the set-group-ID bit gives
  // new files its group. The project itself is writable by its owner alone, so the folder's rights
  // would allow a replacement that the file's own rights do not.
  ASSERT_EQ(chmod(nativePath(shared).c_str(), 02775), 0);
  ASSERT_EQ(chmod(nativePath(project).c_str(), 0644), 0);
  setenv("TMPDIR", nativePath(temporary).c_str(), 1);
  HeldProcess user([&](const std::function<void()>& reached) {
    // The groups go first and the user last, because a process that has given up root may no
    // longer change its groups. The user that remains differs from the project's owner and shares
    // just the group with it.
    if (setgroups(0, nullptr) != 0 || setegid(Group) != 0 || seteuid(SpareUser - 1) != 0) return false;
    const bool opens = codeOf(project) == PZCode::Ok;
    reached();
    return opens;
  });
  EXPECT_TRUE(user.release()) << "it opens from the backup";
  EXPECT_EQ(readFile(project), "damaged");
  struct stat status {};
  ASSERT_EQ(stat(nativePath(project).c_str(), &status), 0);
  // A replacement by rename would have made the file the property of the opening user, so the
  // owner is checked along with the content.
  EXPECT_EQ(status.st_uid, SpareUser);
  setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1);
  fs::remove_all(nativePath(temporary));
}

/// A small file system of its own at `folder`, for as long as it lives, where this machine lets a test mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::wstring& folder, bool isReadOnly) : path_(nativePath(folder)) {
    std::filesystem::create_directories(path_);
    // Mounting needs privileges. The result is remembered, so the test can skip itself and the
    // destructor unmounts only what was mounted.
    isMounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    // The file system is mounted writable and then switched to read-only by mounting it again with
    // the same size.
    if (isMounted_ && isReadOnly) mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    // Detaches the file system even if something in it is still open. The folder can be removed
    // after that, for rmdir takes only an empty one, and the filler goes with the mount.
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
  // Offers 128 KiB to a file system of 64 KiB, so the write stops when nothing is left.
  std::ofstream(nativePath(scratch / L"full/filler")) << std::string(128 << 10, 'f');
  writeFile(path, "damaged");
  writeBackup(3, sound);
  // A full one still takes a folder, so only the read-only one cannot be used at all.
  for (const auto& [directory, reason, expected] :
       {std::tuple{scratch / L"full", "No space left on device", PZCode::NotAProject},
        std::tuple{scratch / L"read-only", "Read-only file system", PZCode::Failed}}) {
    setenv("TMPDIR", nativePath(directory).c_str(), 1);
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOf(path), expected) << reason;
    const std::string line = readLog().substr(logged);
    EXPECT_THAT(line, HasSubstr(nativePath(directory).string())) << reason;
    EXPECT_THAT(line, HasSubstr(reason));
    EXPECT_THAT(line, Not(HasSubstr("holds no backup"))) << reason;
    EXPECT_EQ(readFile(path), "damaged");
  }
  // Put back before the two file systems go at the end of the test, so TMPDIR does not name a
  // folder that no longer exists.
  setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1);
}

TEST_F(ProjectArchive, AnEmptyTemporaryDirectoryMeansTheDefault) {
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(codeOf(writeArchive(path, {{"p.xml", EmptyProject}})), PZCode::Ok);
  // An empty value is not taken as the current directory: the user's folder appears below /tmp, as
  // it would if the variable were not set.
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
  // The first four names do not fit the pattern of a temporary folder: an ending of five or seven
  // characters, a dot in it, or another beginning. The other four fit, and three of them get a
  // reason to stay below. Only the one that ends in left12 is to be swept.
  for (const wchar_t* name :
       {L"Kestrava-TOVIK-abc12", L"Kestrava-TOVIK-abc1234", L"Kestrava-TOVIK-a.c123", L"Other-TOVIK-abc123",
        L"Kestrava-TOVIK-user12", L"Kestrava-TOVIK-open12", L"Kestrava-TOVIK-new123", L"Kestrava-TOVIK-left12"}) {
    const std::wstring made = userTemp + L"/" + name;
    fs::create_directory(nativePath(made));
    writeFile(made + L"/file", "not left by an open");
    fs::permissions(nativePath(made), fs::perms::owner_all);
    makeOld(made);
  }
  // Without root the folder cannot be given to another user. It would then be an old folder of
  // this user and be swept, so the case is taken out.
  if (chown(nativePath(userTemp + L"/Kestrava-TOVIK-user12").c_str(), SpareUser, SpareUser) != 0) {
    fs::remove_all(nativePath(userTemp + L"/Kestrava-TOVIK-user12"));
  }
  fs::permissions(nativePath(userTemp + L"/Kestrava-TOVIK-open12"), fs::perms(0755));
  makeOld(userTemp + L"/Kestrava-TOVIK-open12");
  // Writing into the folder renews its time, so it no longer counts as old although it was aged
  // above.
  writeFile(userTemp + L"/Kestrava-TOVIK-new123/new", "written just now");
  writeFile(userTemp + L"/Kestrava-TOVIK-file12", "a file");
  fs::create_directory_symlink(nativePath(folder.path()), nativePath(userTemp + L"/Kestrava-TOVIK-link12"));
  makeOld(userTemp + L"/Kestrava-TOVIK-file12");
  makeOld(userTemp + L"/Kestrava-TOVIK-link12");
  std::set<std::wstring> others = namesIn(userTemp);
  // Both lists leave out the folder that is to be swept, because the held open may have removed it
  // already or not, and either is fine at this point.
  others.erase(L"Kestrava-TOVIK-left12");
  const std::set<std::wstring> users = namesIn(scratch.path());

  // A second process opens a project from an archive in memory and stops at its first read. Its
  // temporary folder exists by then and is in use for as long as the process is held.
  HeldProcess opening([&](const std::function<void()>& reached) {
    const HeldArchive host(path, sound, reached);
    return codeOf(path) == PZCode::Ok;
  });
  ASSERT_TRUE(opening.isHeld());
  std::set<std::wstring> inUse = namesIn(userTemp);
  inUse.erase(L"Kestrava-TOVIK-left12");
  // The one extra name is the folder of the held open. It is aged below, so that only its being in
  // use can protect it from the open that follows.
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
    // The folder for this user's temporary files lies in the same directory and is left in place,
    // while the other entries were made by this test.
    if (nativePath(scratch / name) != nativePath(userTemp)) fs::remove_all(nativePath(scratch / name));
  }
}

TEST_F(ProjectArchive, AHostsFilesAreReadAndNeverWritten) {
  MemoryFiles host;
  // The damaged project and its backup exist only in the host's files. The open takes the backup's
  // content, but a restore would have to write to a disk that does not have these files, so none
  // is made.
  host.files[path] = "damaged";
  host.files[folder / L"site Support/site.pzp.bk1"] = sound;
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_FALSE(std::filesystem::exists(nativePath(path)));
}

TEST_F(ProjectArchive, HostileXmlIsRefused) {
  std::string flood;
  for (int i = 0; i < 200'000; ++i) flood += " a" + std::to_string(i) + "=''";
  // The variants hide end tags in attribute values, comments and processing instructions. A check
  // of the depth that looked for "</a>" in the text would take the elements for closed, while the
  // parser would go 200,000 levels deep.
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
  // Red comes from the small r. Green and blue have their capital already, so neither the word
  // "green" nor the +1 may take its place. The scan's file name holds a " -- " as well, and
  // outside a comment that has to stay.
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
  // A parser turns a line break or a tab that is written as such in an attribute into a blank, and
  // CR LF into a single one. A break written as &#10; stays a break. The rewriting must keep that
  // difference.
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
  // The capital Y wins with 3 over the old 2. There is no Z, so the old z is used, and its " +4"
  // is read as 4.
  EXPECT_EQ(data->getViewStateInfo(0)->up, PZVector3d(0, 3, 4));
}

// A reference may pad its number with zeros to any length, and still names its character.
TEST_F(ProjectArchive, AReferenceOfAnyLengthReadsAsItsCharacter) {
  writeScan(L"a.pzs");
  const std::string zeros(40, '0');
  const std::pair<std::string, std::wstring> values[] = {
      {"&#0000000065;", L"A"},
      {"&#x000000041;", L"A"},
      {"&#" + zeros + "66;&#x" + zeros + "43;", L"BC"},
      // No reference, however long: bare ampersands.
      {"&#" + zeros + "65", L"&#" + std::wstring(40, L'0') + L"65"},
      {"&#" + zeros + "x41;", L"&#" + std::wstring(40, L'0') + L"x41;"},
  };
  for (const auto& [stored, read] : values) {
    const Data data = open(scanXml("a", "a.pzs", "<NodeName Value='" + stored + "'/>"), "<Note>" + stored + "</Note>");
    ASSERT_EQ(data->getOpenCode(), PZCode::Ok) << stored;
    EXPECT_EQ(data->getScanInfo(0)->name, read) << stored;
  }

  // A placement and a path spelt so are those of the scan.
  const Data data = open(scanXml("a", "&#0000000097;.pzs", "<Translation x='&#0000000049;0' y='2' z='3'/>"));
  ASSERT_EQ(data->getScanCount(), 1) << "the scan's path is missing";
  EXPECT_EQ(data->getScanInfo(0)->translation, PZVector3d(10, 2, 3));
}

TEST_F(ProjectArchive, EveryDoubleDashBetweenBlanksInACommentIsMended) {
  // XML allows no double dash inside a comment. In "-- --" the blank in the middle ends one dash
  // pair and begins the next, so a search that went on behind it would miss the second pair.
  for (const std::string comment : {"<!-- a -- -- b -->", "<!-- -- -- -- -->", "<!-- a -- b -- c --  -- d -->"}) {
    EXPECT_EQ(codeOfXml(comment + EmptyProject), PZCode::Ok) << comment;
  }
  // Only the documented mend changes anything: other dashes are the parser's to judge.
  for (const std::string comment : {"<!-- a--b -->", "<!-- a ---->", "<!-- a --- b -->"}) {
    EXPECT_EQ(codeOfXml(comment + EmptyProject), PZCode::NotAProject) << comment;
  }
}

// An older file's colour or camera value gains its capital only where it is a number as the format reads one.
TEST_F(ProjectArchive, AnOldColourOrCameraValueIsTakenOnlyWhereItIsANumber) {
  writeScan(L"a.pzs");
  // A pair gives the stored value and the number it has to yield, where 0 stands for a value that
  // was not taken over. Blanks around a number, a sign, a bare point at one end and an exponent
  // are accepted. "&#49;" is refused although it would read as 1, since the stored text itself has
  // to be the number.
  const std::pair<const char*, double> values[] = {
      {"0.5", 0.5}, {" +1 ", 1}, {"\t-2.", -2}, {".25", 0.25}, {"5E-1", 0.5}, {"1e+0", 1}, {"0x10", 0},
      {"+-1", 0},   {"inf", 0},  {"nan", 0},    {"1x", 0},     {"1 2", 0},    {"1e", 0},   {"", 0},
      {".", 0},     {"-", 0},    {"1.5.5", 0},  {"1,5", 0},    {"&#49;", 0},  {"e1", 0},
  };
  for (const auto& [value, number] : values) {
    const std::string quoted = "'"s + value + "'";
    const Data data =
        open(scanXml("a", "a.pzs", "<Color r=" + quoted + " G='0.25' B='0.75'/>"),
             "<ViewStates><ViewState><Camera><Up x=" + quoted + " Y='3'/></Camera></ViewState></ViewStates>");
    ASSERT_EQ(data->getOpenCode(), PZCode::Ok) << value;
    EXPECT_EQ(data->getWorldObject()->getDocument()->voxelTrees[0].color,
              PZVector4f(static_cast<float>(number), 0.25, 0.75, 1))
        << value;
    EXPECT_EQ(data->getViewStateInfo(0)->up, PZVector3d(number, 3, 0)) << value;
  }
}

// The mends move no line, and an error's column is that of the file as it is stored, whatever the mends added or took
// before it on its line: the same as in a twin of the file that has the same columns and needs no mend.
TEST_F(ProjectArchive, AnErrorIsPlacedWhereTheStoredFileHasIt) {
  // The twin has the same length up to the error and replaces what would be mended: capitals for
  // the small letters and "x" for ampersands and dashes. The second Color in the last pair keeps
  // its small r in the twin, for it stands outside the place where colours are mended.
  const std::pair<std::string, std::string> files[] = {
      {"<Kestrava><Nodes><V><Color r='1' g='2'/></V></Nodes><a b='&&'/><!-- a -- -- b --><c d='1' d='2'/>",
       "<Kestrava><Nodes><V><Color R='1' G='2'/></V></Nodes><a b='xx'/><!-- a xx xx b --><c d='1' d='2'/>"},
      {"<Kestrava>\r\n<a b='&'/>\n<!-- -- -->\r<c b='&#0000000065;&' d='1' d='2'/>",
       "<Kestrava>\r\n<a b='x'/>\n<!-- xx -->\r<c b='&#0000000065;x' d='1' d='2'/>"},
      {"<Kestrava><a b='&'>&& \xC3\xA4\xF0\x9F\x98\x80 &</b>", "<Kestrava><a b='x'>xx \xC3\xA4\xF0\x9F\x98\x80 x</b>"},
      {"<Kestrava><Nodes><V><Color r='1'/></V></Nodes>\n<Color r='1'/><x a='&'>",
       "<Kestrava><Nodes><V><Color R='1'/></V></Nodes>\n<Color r='1'/><x a='x'>"},
  };
  // Cuts the parser's message with its line and column out of the log. If there is none it returns
  // a text that does not start with "line ", so that two missing messages cannot pass as equal.
  const auto placeOf = [&](const std::string& xml) {
    const size_t logged = readLog().size();
    EXPECT_EQ(codeOfXml(xml), PZCode::NotAProject) << xml;
    const std::string log = readLog().substr(logged);
    constexpr std::string_view Cause = "does not parse: ";
    const size_t at = log.find(Cause);
    return at == std::string::npos ? "no cause in: " + log
                                   : log.substr(at + Cause.size(), log.find('\n', at) - at - Cause.size());
  };
  for (const auto& [stored, twin] : files) {
    const std::string expected = placeOf(twin);
    EXPECT_THAT(expected, StartsWith("line ")) << twin;
    EXPECT_EQ(placeOf(stored), expected) << stored;
  }
}

/// The growth of the peak resident size of a child process of its own while it runs `work`.
size_t peakGrowthInChild(const std::function<void()>& work) {
  int ends[2] = {-1, -1};
  if (pipe(ends) != 0) return SIZE_MAX;
  const pid_t child = fork();
  if (child == 0) {
    // The parent closes the writing end for the same reason: the read ends when the child dies
    // without an answer, because nobody else can still write to the pipe.
    close(ends[0]);
    const size_t growth = peakGrowthOf(work);
    // Leaves without running destructors or exit handlers, which belong to the parent's copy of
    // the test and would remove its files.
    _exit(write(ends[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
  }
  close(ends[1]);
  size_t growth = SIZE_MAX;
  // A failed fork or a short answer counts as the largest possible growth, so the comparison with
  // a bound fails instead of passing by chance.
  if (child < 0 || read(ends[0], &growth, sizeof growth) != sizeof growth) growth = SIZE_MAX;
  close(ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return growth;
}

// The mending of a colour reads its attributes as they go by, and keeps none of them.
TEST_F(ProjectArchive, AColourWithManyAttributesCostsWhatAnyOtherTagDoes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  std::string attributes;
  for (int i = 0; attributes.size() < (16 << 20); ++i) attributes += " r" + std::to_string(i) + "=''";
  const auto growthOf = [&](const std::string& scans, const std::string& sections) {
    writeProject(path, scans, sections);
    return peakGrowthInChild([&] { EXPECT_EQ(codeOf(path), PZCode::NotAProject); });
  };
  // The same 16 MiB of attributes on a tag that is not mended give the yardstick, so what the
  // parser itself needs cancels out. The colour and the camera may take at most 16 MiB more than
  // that.
  const size_t other = growthOf("", "<Note" + attributes + "/>");
  for (const std::string& scans : {scanXml("a", "a.pzs", "<Color" + attributes + "/>"),
                                   scanXml("a", "a.pzs", "<Color r='1'" + attributes + "/>")}) {
    const size_t colour = growthOf(scans, "");
    EXPECT_LE(colour, other + (16 << 20)) << (colour >> 20) << " MiB against " << (other >> 20) << " MiB";
  }
  const size_t camera =
      growthOf("", "<ViewStates><ViewState><Camera><Eye" + attributes + "/></Camera></ViewState></ViewStates>");
  EXPECT_LE(camera, other + (16 << 20)) << (camera >> 20) << " MiB against " << (other >> 20) << " MiB";
}

// The limit of size is that of the text as it is stored, however the mending grows it: 52 MiB of ampersands become
// 260 MiB of references.
TEST_F(ProjectArchive, TheLimitOfSizeIsThatOfTheStoredText) {
  const std::string ampersands(52 << 20, '&');
  // The mended text would exceed the limit of 256 MiB that the log of an earlier test names, so an
  // open that measured it after the mending would refuse the document.
  const Data data = open("", "<Note>" + ampersands + "</Note>");
  EXPECT_EQ(data->getOpenCode(), PZCode::Ok);
}

// A failure of memory tells what was being read, and how large it is, and is a failure of this machine, not a file that
// is no project.
TEST_F(ProjectArchive, AFailureOfMemoryWhileReadingTheXmlSaysWhatWasRead) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves its own address space";
#endif
  writeProject(path, "", "<Note a='" + repeated("lorem ipsum ", (32 << 20) / 12) + "'/>");
  // Runs in a process of its own, because the limit on memory set inside is not raised again. The
  // exit status carries the result back, with 0 for the expected code.
  const int status = runWithFilesUpTo(RLIM_INFINITY, [&] {
    std::ifstream status("/proc/self/status");
    size_t kib = 0;
    for (std::string line; std::getline(status, line);) {
      // The line gives the size of the address space in KiB after its 7 characters of label, and
      // the conversion skips the blanks before the number.
      if (line.starts_with("VmSize:")) kib = std::stoul(line.substr(7));
    }
    // Allows 160 MiB beyond what the process has already mapped. That lets the document of 32 MiB
    // be loaded but not be turned into a tree, so the failure comes during the reading.
    const rlimit limit{(kib << 10) + (160 << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    return codeOf(path) == PZCode::Failed ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_THAT(readLog(), HasSubstr("ran out of memory while reading the document of 32 MiB"));
}

// Below the size of the bench's goal, so that the test stays light: at this size the fixed costs of an open are a
// larger share, and the bounds are those of what each stage must hold of the value.
TEST_F(ProjectArchive, ALongValueIsNeverHeldInMoreCopiesThanTheStagesNeed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr size_t Bytes = 32 << 20;
  // The phrase has 27 characters, so the value comes to just under 32 MiB. Its line breaks make
  // the parser normalise the value as well.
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
    // The case with a scan names a file that this test does not write, so an open that reports
    // missing scan files has still read the whole value.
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
  // Makes 32 scans with an id of 1 MiB each. The number at the end keeps the ids distinct, while
  // all of them use the same scan file.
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
    // Takes the larger of the two sizes first, so that the unsigned difference is 0 and does not
    // wrap if the process has given memory back meanwhile.
    const size_t kept = std::max(residentBytes(), before) - before;
    ASSERT_EQ(data->getOpenCode(), PZCode::Ok) << shape;
    // A wide character takes 4 bytes here, so one copy of the 32 MiB takes 128 MiB. The bound of
    // 160 MiB leaves room for the rest of the project but not for a second copy.
    EXPECT_LE(kept, 5 * Bytes) << shape << " keeps " << (kept >> 20) << " MiB";
  }
}

TEST_F(ProjectArchive, OtherEncodingsSurvive) {
  const std::u16string wide = u"\uFEFF<Kestrava><Nodes/></Kestrava>";
  // The length is passed along in bytes, because text in UTF-16 has a zero byte in each of these
  // characters and would otherwise end at the first.
  EXPECT_EQ(codeOfXml({reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof wide[0]}), PZCode::Ok);
  // Combines a byte order mark, a declaration, a comment that needs mending and a zero byte after
  // the root, so the rewriting has to cope with the mark in front and the zero at the end.
  EXPECT_EQ(codeOfXml("\xEF\xBB\xBF<?xml version='1.0'?><!-- a -- b -->" + EmptyProject + '\0'), PZCode::Ok);
  EXPECT_EQ(codeOfXml("<?xml version='1.0' encoding='ISO-8859-1'?><Kestrava a='\xE4'><Nodes/></Kestrava>"), PZCode::Ok);
}

}  // namespace
}  // namespace Kestrava::Tests
