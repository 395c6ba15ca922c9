#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>

namespace Kestrava::Tests {
namespace {

namespace fs = std::filesystem;

TEST(Filesystem, TempFoldersArePrivateAndStayLocalUnderAProtocol) {
  MemoryFiles host;
  std::wstring first, second;
  ASSERT_TRUE(Filesystem::createTempDirectory(first, L"Kestrava\\TOVIK"));
  ASSERT_TRUE(Filesystem::createTempDirectory(second, L"Kestrava\\TOVIK"));
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::status(nativePath(first)).permissions(), fs::perms::owner_all);

  host.files[L"remote"] = "content";
  EXPECT_TRUE(Filesystem::copy(L"remote", first + L"/local"));
  EXPECT_EQ(FileReader(first + L"/local").size(), 7u);

  EXPECT_TRUE(Filesystem::removeAll(first) && Filesystem::removeAll(second));
  EXPECT_FALSE(fs::exists(nativePath(first)));
}

TEST(Filesystem, FindsFilesStoredOnAnotherMachine) {
  const TempFolder folder;
  const std::wstring nested = folder.write(L"Süd/scans/a.pzs", "1"), beside = folder.write(L"b.pzs", "2");
  const std::pair<std::wstring, std::wstring> cases[] = {{nested, nested},
                                                         {L"Süd\\scans\\a.pzs", nested},
                                                         {L"D:\\jobs\\b.pzs", beside},
                                                         {L"/gone/b.pzs", beside},
                                                         {L"a.pzs", L""},
                                                         {L"Süd", L""},
                                                         {L"", L""}};
  for (const auto& [stored, expected] : cases) {
    std::wstring found;
    EXPECT_EQ(Filesystem::findFirstExisting(found, stored, {L"/nowhere", folder.path()}), !expected.empty());
    EXPECT_EQ(found, expected);
  }
  EXPECT_EQ(Filesystem::canonical(L"..\\.\\b.pzs", folder / L"Süd"), beside);
  EXPECT_EQ(Filesystem::makeRelative(folder / L"Süd", beside), L"../b.pzs");
}

TEST(FileReader, FailsWhereItWouldBlockOrFault) {
  const TempFolder folder;
  ASSERT_EQ(mkfifo(nativePath(folder / L"pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileReader(folder / L"pipe").isOpen());
  EXPECT_FALSE(FileReader(folder.path()).isOpen());

  const FileReader file(folder.write(L"file", "0123456789"));
  char text[4] = {};
  EXPECT_TRUE(file.read(7, text, 3));
  EXPECT_STREQ(text, "789");
  EXPECT_FALSE(file.read(~uint64_t{0}, text, 2));
  fs::resize_file(nativePath(folder / L"file"), 8);
  EXPECT_FALSE(file.read(7, text, 3));
}

TEST(FileReplacer, LeavesTheOldFileUntilItPublishes) {
  const TempFolder folder;
  const std::wstring path = folder.write(L"file", "old"), link = folder / L"link";
  fs::permissions(nativePath(path), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(nativePath(path), nativePath(link));

  FileReplacer(link).write(0, "abandoned", 9);
  EXPECT_FALSE(Filesystem::copy(folder.write(L"source", "new"), link));
  EXPECT_EQ(readFile(path), "old");

  EXPECT_TRUE(Filesystem::copyFile(folder / L"source", link, true));
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(Filesystem::list(folder.path(), false), SizeIs(3));
  EXPECT_FALSE(FileReplacer(folder / L"no/folder").publish());
}

std::set<std::wstring> namesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  for (const std::wstring& path : Filesystem::list(folder, false)) names.insert(Filesystem::filename(path));
  return names;
}

TEST(FileReplacer, RemovesTheDraftsOfKilledWritersAndNothingElse) {
  const TempFolder folder;
  for (const wchar_t* name : {L".quillora-", L".quillora-12a", L".quillora-12345678901", L"quillora-5",
                              L".quillora-7.pzs", L".quillora-8/inside"}) {
    folder.write(name, "not a draft");
  }
  fs::create_symlink(nativePath(folder / L"quillora-5"), nativePath(folder / L".quillora-9"));
  ASSERT_EQ(mkfifo(nativePath(folder / L".quillora-10").c_str(), 0600), 0);
  const std::set<std::wstring> others = namesIn(folder.path());

  const int signal = runKilledAtSize(1000, [&] {
    FileReplacer file(folder / L"killed");
    file.write(0, std::string(2000, 'k').data(), 2000);
  });
  ASSERT_EQ(signal, SIGXFSZ);
  ASSERT_THAT(namesIn(folder.path()), SizeIs(others.size() + 1));

  HeldProcess live([&](const std::function<void()>& reached) {
    FileReplacer file(folder / L"live");
    file.write(0, "live", 4);
    reached();
    return file.publish();
  });
  ASSERT_TRUE(live.isHeld());
  std::set<std::wstring> expected = others;
  for (const std::wstring& name : namesIn(folder.path())) {
    if (!others.contains(name) && fs::file_size(nativePath(folder / name)) == 4) expected.insert(name);
  }
  ASSERT_THAT(expected, SizeIs(others.size() + 1)) << "the live writer's draft";

  ASSERT_TRUE(Filesystem::copy(folder / L"quillora-5", folder / L"copy"));
  expected.insert(L"copy");
  EXPECT_EQ(namesIn(folder.path()), expected);

  EXPECT_TRUE(live.release());
  EXPECT_EQ(readFile(folder / L"live"), "live");
}

TEST(FileReplacer, WritesIntoAFolderThatItCannotList) {
  const TempFolder folder;
  const std::wstring hidden = folder / L"hidden";
  fs::create_directory(nativePath(hidden));
  fs::permissions(nativePath(folder.path()), fs::perms::owner_all | fs::perms::others_exec);
  constexpr auto WriteAndEnter = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                 fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(nativePath(hidden), WriteAndEnter);

  constexpr uid_t Nobody = 65534;
  const uid_t user = geteuid();
  const gid_t group = getegid();
  ASSERT_EQ(setegid(user == 0 ? Nobody : group), 0);
  ASSERT_EQ(seteuid(user == 0 ? Nobody : user), 0);
  std::error_code unreadable;
  fs::directory_iterator(nativePath(hidden), unreadable);
  FileReplacer file(hidden + L"/file");
  file.write(0, "text", 4);
  const bool isPublished = file.publish();
  ASSERT_EQ(seteuid(user), 0);
  ASSERT_EQ(setegid(group), 0);

  EXPECT_TRUE(unreadable);
  EXPECT_TRUE(isPublished);
  fs::permissions(nativePath(hidden), fs::perms::owner_all);
  EXPECT_EQ(readFile(hidden + L"/file"), "text");
}

TEST(Log, StaysBoundedAndNeverFails) {
  const TempFolder folder;
  PZLog log(nativePath(folder / L"new/log"));
  for (int i = 0; i < 600; ++i) log.addMessage(std::wstring(4000, L'x'));
  log.addMessage(L"last");
  EXPECT_LE(Filesystem::fileSize(folder / L"new/log"), PZLog::MaxBytes);
  EXPECT_THAT(readFile(folder / L"new/log"), EndsWith("Z last\n"));

  PZLog(nativePath(folder / L"new/log/below a file")).addMessage(L"lost");
}

TEST(Log, GetsTheCauseOfAGuardedFailure) {
  EXPECT_EQ(guarded("counting", -1, []() -> int { throw std::runtime_error("out of fingers"); }), -1);
  EXPECT_THAT(readLog(), HasSubstr("counting failed: out of fingers"));
}

}  // namespace
}  // namespace Kestrava::Tests
