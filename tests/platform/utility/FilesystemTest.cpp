/*
 * Exercises file lookup, reading, replacement and logging on real files in temporary folders. Most
 * tests concern the replacer: it is given a path, collects writes in a draft, and changes the path
 * when it publishes, unless the file there has changed meanwhile or may not be written. Child
 * processes stand in for other writers: they stop at a chosen point while the parent inspects the
 * folder, or die in the middle of a write. Tests that change the umask or the effective user of
 * this process put them back before they check results, since later tests share that state.
 */
#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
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

  // The name "remote" exists in the host's table alone, while the target is a path in the
  // temporary folder. The seven bytes checked below are those of "content".
  host.files[L"remote"] = "content";
  EXPECT_TRUE(Filesystem::copy(L"remote", first + L"/local"));
  EXPECT_EQ(FileReader(first + L"/local").size(), 7u);

  EXPECT_TRUE(Filesystem::removeAll(first) && Filesystem::removeAll(second));
  EXPECT_FALSE(fs::exists(nativePath(first)));
}

TEST(Filesystem, FindsFilesStoredOnAnotherMachine) {
  const TempFolder folder;
  const std::wstring nested = folder.write(L"Süd/scans/a.pzs", "1"), beside = folder.write(L"b.pzs", "2");
  // A stored path is tried as it stands, then by its tail below the folders given: "D:\jobs\b.pzs"
  // is found as "b.pzs". The search does not descend, so "a.pzs" alone misses Süd/scans, and a
  // folder such as "Süd" does not count as a file. A miss leaves the result empty.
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
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test.
  ASSERT_EQ(mkfifo(nativePath(folder / L"pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileReader(folder / L"pipe").isOpen());
  EXPECT_FALSE(FileReader(folder.path()).isOpen());

  const FileReader file(folder.write(L"file", "0123456789"));
  char text[4] = {};
  EXPECT_TRUE(file.read(7, text, 3));
  EXPECT_STREQ(text, "789");
  // The end of this range overflows: the largest 64-bit offset plus 2 wraps round to 1, which a
  // simple comparison with the size of 10 would let through.
  EXPECT_FALSE(file.read(~uint64_t{0}, text, 2));
  // The file shrinks while it is open. Bytes 7 to 9 were there at first, but now it ends at 8, so
  // the same read as above has to fail.
  fs::resize_file(nativePath(folder / L"file"), 8);
  EXPECT_FALSE(file.read(7, text, 3));
}

TEST(FileReplacer, LeavesTheOldFileUntilItPublishes) {
  const TempFolder folder;
  const std::wstring path = folder.write(L"file", "old"), link = folder / L"link";
  fs::permissions(nativePath(path), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(nativePath(path), nativePath(link));

  // The temporary replacer dies at the end of this statement without having published, so its nine
  // bytes must never reach the file.
  FileReplacer(link).write(0, "abandoned", 9);
  // Without the overwrite flag a copy onto an existing file is refused. The call also creates the
  // source that the next copy uses.
  EXPECT_FALSE(Filesystem::copy(folder.write(L"source", "new"), link));
  EXPECT_EQ(readFile(path), "old");

  EXPECT_TRUE(Filesystem::copyFile(folder / L"source", link, true));
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The three are the file, the link and the source: neither the abandoned write nor the finished
  // copy leaves a draft, and the link has not been replaced by a file.
  EXPECT_THAT(Filesystem::list(folder.path(), false), SizeIs(3));
  EXPECT_FALSE(FileReplacer(folder / L"no/folder").publish());
}

std::set<std::wstring> namesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  for (const std::wstring& path : Filesystem::list(folder, false)) names.insert(Filesystem::filename(path));
  return names;
}

TEST(FileReplacer, ReplacesOnlyTheFileThatItLookedAt) {
  // What another writer may do while a replacer writes: each leaves the path as it made it.
  const struct {
    const char* change;
    bool isThere;
    // Runs between the replacer's write and its publish. `other` lies in the same folder, so it
    // can be renamed onto `path` in one step.
    std::function<void(const std::wstring& path, const std::wstring& other)> make;
    std::string after;
  } cases[] = {
      {"another file moved in", true, [](auto& path, auto& other) { fs::rename(nativePath(other), nativePath(path)); },
       "theirs"},
      {"a file moved in where none was", false,
       [](auto& path, auto& other) { fs::rename(nativePath(other), nativePath(path)); }, "theirs"},
      {"a file made where none was", false, [](auto& path, auto&) { writeFile(path, "made"); }, "made"},
      {"written in place, its time set back", true,
       [](auto& path, auto&) {
         // "OLD" is as long as "old" and the times are put back, so neither size nor modification
         // time tells of the change. The status change time still moves, as futimens cannot set
         // it.
         struct stat old {};
         ASSERT_EQ(stat(nativePath(path).c_str(), &old), 0);
         const FileDescriptor file(open(nativePath(path).c_str(), O_WRONLY | O_CLOEXEC));
         ASSERT_TRUE(file.writeAt(0, "OLD", 3));
         const timespec times[2] = {old.st_atim, old.st_mtim};
         ASSERT_EQ(futimens(file.get(), times), 0);
       },
       "OLD"},
      {"grown in place", true, [](auto& path, auto&) { std::ofstream(nativePath(path), std::ios::app) << "er"; },
       "older"},
  };
  for (const auto& [change, isThere, make, after] : cases) {
    const TempFolder folder;
    const std::wstring path = folder / L"file", other = folder.write(L"other", "theirs");
    if (isThere) {
      writeFile(path, "old");
      makeOld(path);
    }
    {
      FileReplacer file(path);
      file.write(0, "new", 3);
      make(path, other);
      EXPECT_FALSE(file.publish()) << change;
      EXPECT_THAT(file.failure(), HasSubstr(nativePath(path).string() + " changed while")) << change;
      EXPECT_THAT(file.failure(), HasSubstr("so it is left as it stands")) << change;
    }
    EXPECT_EQ(readFile(path), after) << change;
    // The replacer went out of scope above, so a refused publish must have cleaned up its draft by
    // now.
    for (const std::wstring& name : namesIn(folder.path())) {
      EXPECT_FALSE(FileReplacer::isDraft(nativePath(name).string())) << change;
    }
  }

  // What is gone meanwhile leaves nothing to lose, and the new file takes its place and its mode.
  const TempFolder folder;
  const std::wstring path = folder.write(L"file", "old");
  fs::permissions(nativePath(path), fs::perms(0640));
  FileReplacer file(path);
  file.write(0, "new", 3);
  fs::remove(nativePath(path));
  EXPECT_TRUE(file.publish()) << file.failure();
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(fs::status(nativePath(path)).permissions(), fs::perms(0640));
}

/// Whether anyone but the owner may read or write `path`, a link not followed.
bool isShared(const std::wstring& path) {
  struct stat status {};
  // A failing lstat counts as shared, so a file that has vanished fails the check instead of
  // passing it. The mask 077 takes in all bits of the group and of others.
  return lstat(nativePath(path).c_str(), &status) != 0 || (status.st_mode & 077) != 0;
}

TEST(FileReplacer, RemovesTheOldDraftsOfThisUserThatNobodyHoldsAndNothingElse) {
  const TempFolder folder;
  // Anyone may create files here but may not remove those of others, as in /tmp.
  fs::permissions(nativePath(folder.path()), fs::perms::all | fs::perms::sticky_bit);
  // This is the draft to be removed: the prefix followed by exactly sixteen lowercase hexadecimal
  // digits, old, and held by nobody.
  const std::wstring abandoned = folder / L".quillora-draft-00000000000000a1";
  writeFile(abandoned, "abandoned");
  // Names that a user may well give a file, and drafts that are not abandoned.
  for (const wchar_t* name :
       {L".quillora-", L".quillora-12a", L".quillora-123", L".quillora-2026", L"quillora-5", L".quillora-7.pzs",
        L".quillora-8/inside", L".quillora-draft-00000000000000A1", L".quillora-draft-0000000000000a1",
        L".quillora-draft-00000000000000a1.pzs", L".quillora-draft-00000000000000b2/inside",
        L".quillora-draft-00000000000000c3", L".quillora-draft-00000000000000c4", L".quillora-draft-00000000000000c5",
        L".quillora-draft-00000000000000c6"}) {
    folder.write(name, "not abandoned");
  }
  // These names have the exact form of a draft, so something else must save them: another owner, a
  // second hard link, or one of two kinds of lock.
  const std::wstring another = folder / L".quillora-draft-00000000000000c3",
                     twoLinks = folder / L".quillora-draft-00000000000000c4",
                     held = folder / L".quillora-draft-00000000000000c5",
                     flocked = folder / L".quillora-draft-00000000000000c6";
  // Without the right to give files away, this one would remain an old draft of this user and
  // rightly be removed, so it is taken out of the test.
  const bool hasAnother = chown(nativePath(another).c_str(), SpareUser, SpareUser) == 0;
  if (!hasAnother) fs::remove(nativePath(another));
  fs::create_hard_link(nativePath(twoLinks), nativePath(folder / L"second link"));
  // A link and a pipe with the names of drafts must stay too, as neither is a regular file.
  fs::create_symlink(nativePath(folder / L"quillora-5"), nativePath(folder / L".quillora-draft-00000000000000d6"));
  ASSERT_EQ(mkfifo(nativePath(folder / L".quillora-draft-00000000000000d7").c_str(), 0600), 0);

  // Everything listed here is made old, so age cannot be why any of it survives. The fresh draft
  // is written after this and is kept for its age alone.
  const std::set<std::wstring> others = namesIn(folder.path());
  for (const std::wstring& name : others) makeOld(folder / name);
  const std::wstring fresh = folder.write(L".quillora-draft-00000000000000e8", "written just now");

  // The locks are taken in another process, and `reached` is called while both descriptors are
  // still in scope, so they are held during the copy below.
  HeldProcess holder([&](const std::function<void()>& reached) {
    const FileDescriptor file(open(nativePath(held).c_str(), O_RDWR | O_CLOEXEC));
    const FileDescriptor other(open(nativePath(flocked).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.tryLockForWriting() || !other.tryLock()) return false;
    reached();
    return true;
  });
  ASSERT_TRUE(holder.isHeld());
  // Writing 2000 bytes against a limit of 1000 raises SIGXFSZ, which ends the child at once: no
  // destructor runs to clean up its draft.
  const int signal = runKilledAtSize(1000, [&] {
    FileReplacer file(folder / L"killed");
    file.write(0, std::string(2000, 'k').data(), 2000);
  });
  ASSERT_EQ(signal, SIGXFSZ);
  HeldProcess live([&](const std::function<void()>& reached) {
    FileReplacer file(folder / L"live");
    file.write(0, "live", 4);
    reached();
    return file.publish();
  });
  ASSERT_TRUE(live.isHeld());

  // Where the file system has no unnamed files, the killed writer leaves a private draft, which goes once it is old.
  std::set<std::wstring> expected = others;
  expected.erase(Filesystem::filename(abandoned));
  expected.insert(Filesystem::filename(fresh));
  for (const std::wstring& name : namesIn(folder.path())) {
    const std::wstring path = folder / name;
    // What is left after this line are drafts of the two child writers, if the file system gave
    // them names at all.
    if (others.contains(name) || path == abandoned || path == fresh) continue;
    EXPECT_FALSE(isShared(path)) << name;
    // The size tells the two apart: the live writer has written the four bytes of "live", while
    // the killed one asked for 2000 and was stopped at the limit of 1000.
    if (fs::file_size(nativePath(path)) == 4) {
      expected.insert(name);  // the live writer's
    } else {
      makeOld(path);
    }
  }

  // This ordinary copy is what clears out old drafts in the target's folder.
  ASSERT_TRUE(Filesystem::copy(folder / L"quillora-5", folder / L"copy"));
  expected.insert(L"copy");
  EXPECT_EQ(namesIn(folder.path()), expected);
  EXPECT_THAT(readLog(), HasSubstr("removed " + nativePath(abandoned).string()));
  EXPECT_TRUE(holder.release());
  EXPECT_TRUE(live.release());
  EXPECT_EQ(readFile(folder / L"live"), "live");
}

/// The permissions of the files that `child` holds open in `folder`, named or not.
std::vector<unsigned> modesOfFilesHeldBy(pid_t child, const std::wstring& folder) {
  // The slash at the end keeps a neighbouring folder whose name merely begins the same from
  // matching.
  const std::string inFolder = nativePath(folder).string() + '/';
  std::vector<unsigned> modes;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    struct stat status {};
    std::error_code unreadable;
    // An unnamed file still shows its folder in the text of its descriptor link, and stat on that
    // link reaches the open file itself. A link that cannot be read gives an empty path, which
    // does not match.
    if (fs::read_symlink(entry.path(), unreadable).native().starts_with(inFolder) &&
        stat(entry.path().c_str(), &status) == 0) {
      modes.push_back(status.st_mode & 07777);
    }
  }
  return modes;
}

TEST(FileReplacer, ADraftIsPrivateUntilItIsCompleteAndThenTakesItsMode) {
  const TempFolder folder;
  // The umask can be read by this call only by setting it, so it is set to anything and put back
  // at once.
  const mode_t mask = umask(022);
  umask(mask);
  const std::wstring source = folder.write(L"source", "new");
  fs::permissions(nativePath(source), static_cast<fs::perms>(0604));
  // An old file hands on its mode, even to a copy: the source's 0604 counts where nothing was
  // there before. A new file that is no copy gets 0666 less the umask, so 0644 under 022.
  const struct {
    const wchar_t* name;
    int oldMode;  // -1: there is no old file
    bool copies;
    unsigned expected;
  } cases[] = {
      {L"readable by all", 0644, false, 0644},
      {L"by its group", 0640, false, 0640},
      {L"new", -1, false, 0666 & ~mask},
      {L"a new copy", -1, true, 0604},
      {L"a copy over an old file", 0600, true, 0600},
  };
  for (const auto& [name, oldMode, copies, expected] : cases) {
    const std::wstring path = folder / name;
    if (oldMode >= 0) {
      writeFile(path, "old");
      fs::permissions(nativePath(path), static_cast<fs::perms>(oldMode));
    }
    if (copies) {
      EXPECT_TRUE(Filesystem::copyFile(source, path, true)) << name;
    } else {
      // Listed before the writer starts, so that any further entry seen while it is held must be
      // its draft.
      const std::vector<std::wstring> before = Filesystem::list(folder.path(), false);
      HeldProcess writer([&](const std::function<void()>& reached) {
        FileReplacer file(path);
        file.write(0, "new", 3);
        reached();
        return file.publish();
      });
      ASSERT_TRUE(writer.isHeld()) << name;
      const std::vector<unsigned> modes = modesOfFilesHeldBy(writer.pid(), folder.path());
      // Needed because the next check would pass on an empty list, as when the descriptors could
      // not be read.
      EXPECT_THAT(modes, Not(IsEmpty())) << name;
      EXPECT_THAT(modes, Each(Eq(0600u))) << name;
      for (const std::wstring& entry : Filesystem::list(folder.path(), false)) {
        if (!std::ranges::count(before, entry)) {
          EXPECT_FALSE(isShared(entry)) << name;
        }
      }
      EXPECT_TRUE(writer.release()) << name;
    }
    EXPECT_EQ(readFile(path), "new") << name;
    EXPECT_EQ(static_cast<unsigned>(fs::status(nativePath(path)).permissions()), expected) << name;
  }
}

TEST(FileReplacer, WhereFilesMustHaveNamesADraftIsPrivateAndLockedAndGoesOnceItIsOld) {
  const TempFolder folder;
  const std::wstring source = folder.write(L"source", "new");
  const auto draftsIn = [&] {
    std::set<std::wstring> drafts;
    for (const std::wstring& name : namesIn(folder.path())) {
      if (FileReplacer::isDraft(nativePath(name).native())) drafts.insert(name);
    }
    return drafts;
  };
  const int signal = runKilledAtSize(1000, [&] {
    // Called inside the child, so the parent's own copy further down is not affected.
    withoutUnnamedFiles();
    FileReplacer file(folder / L"killed");
    file.write(0, std::string(2000, 'k').data(), 2000);
  });
  ASSERT_EQ(signal, SIGXFSZ);
  const std::set<std::wstring> killed = draftsIn();
  ASSERT_THAT(killed, SizeIs(1));
  EXPECT_FALSE(isShared(folder / *killed.begin()));

  HeldProcess live([&](const std::function<void()>& reached) {
    withoutUnnamedFiles();
    FileReplacer file(folder / L"live");
    file.write(0, "live", 4);
    reached();
    return file.publish();
  });
  ASSERT_TRUE(live.isHeld());
  std::set<std::wstring> drafts = draftsIn();
  ASSERT_THAT(drafts, SizeIs(2));
  for (const std::wstring& name : drafts) {
    EXPECT_FALSE(isShared(folder / name)) << name;
    // Both drafts are now old, so the lock of the live writer is the one difference that can keep
    // its draft.
    makeOld(folder / name);
  }

  ASSERT_TRUE(Filesystem::copy(source, folder / L"copy"));
  drafts.erase(*killed.begin());
  EXPECT_EQ(draftsIn(), drafts) << "the live writer's draft is held";
  EXPECT_TRUE(live.release());
  // The set is sorted, so the names come in this order. The live draft has become "live", and no
  // other draft is left.
  EXPECT_THAT(namesIn(folder.path()), ElementsAre(L"copy", L"live", L"source"));
  EXPECT_EQ(readFile(folder / L"live"), "live");
}

TEST(FileReplacer, FollowsALinkOnlyWhereTheKernelWould) {
  const TempFolder folder, victims;
  const auto sharedFolder = [&](const wchar_t* name, fs::perms mode, uid_t owner) {
    const std::wstring path = folder / name;
    // Two cases use the folder "sticky". Creating a folder that exists already is no error, so
    // both get the same one.
    fs::create_directory(nativePath(path));
    fs::permissions(nativePath(path), mode);
    if (chown(nativePath(path).c_str(), owner, owner) != 0) throw std::runtime_error("cannot chown");
    return path;
  };
  // This has to come before the table, whose folders are given to other owners: without root that
  // chown would throw.
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root";
  constexpr auto Sticky = fs::perms::all | fs::perms::sticky_bit;
  // Linux can be set to protect links in sticky folders that everyone may write: a link is then
  // followed if it belongs to the user following it or to the folder's owner. Mode 01775 gives
  // others no write permission, so the rule does not apply there.
  const struct {
    const wchar_t* name;
    std::wstring folder;
    uid_t linkOwner;
    bool isFollowed;
  } cases[] = {
      {L"another user's in a sticky folder for all", sharedFolder(L"sticky", Sticky, 0), SpareUser, false},
      {L"this user's in a sticky folder for all", sharedFolder(L"sticky", Sticky, 0), geteuid(), true},
      {L"the folder owner's", sharedFolder(L"owned", Sticky, SpareUser), SpareUser, true},
      {L"another user's in a folder that is not sticky", sharedFolder(L"open", fs::perms::all, 0), SpareUser, true},
      {L"in a sticky folder of a group", sharedFolder(L"group", static_cast<fs::perms>(01775), 0), SpareUser, true},
  };
  for (const auto& [name, where, linkOwner, isFollowed] : cases) {
    const std::wstring victim = victims.write(name, "the victim's"), link = where + L"/" + name;
    fs::create_symlink(nativePath(victim), nativePath(link));
    ASSERT_EQ(lchown(nativePath(link).c_str(), linkOwner, linkOwner), 0);
    EXPECT_EQ(FileEditor(link).isOpen(), isFollowed) << name;
    FileReplacer file(link);
    file.write(0, "planted", 7);
    EXPECT_EQ(file.publish(), isFollowed) << name;
    EXPECT_EQ(readFile(victim), isFollowed ? "planted" : "the victim's") << name;
    // A publish through a link replaces the file it points to, so the link itself stays in both
    // outcomes.
    EXPECT_TRUE(fs::is_symlink(nativePath(link))) << name;
    if (!isFollowed) {
      EXPECT_THAT(file.failure(), HasSubstr(nativePath(link).string() + " is a link")) << name;
    }
    fs::remove(nativePath(link));
  }
}

TEST(FileReplacer, RefusesALoopOfLinksOrMoreLinksThanTheKernelFollows) {
  const TempFolder folder;
  const std::wstring target = folder.write(L"target", "old");
  // Builds from the end: with 40 links, "short40" points to the target, "short39" to "short40",
  // and so on down to "short1", which is returned. Opening that follows exactly 40 links, the most
  // Linux allows, so 41 is one too many.
  const auto chain = [&](const std::wstring& name, int links) {
    for (int link = links; link > 0; --link) {
      const std::wstring next = link == links ? target : folder / (name + std::to_wstring(link + 1));
      fs::create_symlink(nativePath(next), nativePath(folder / (name + std::to_wstring(link))));
    }
    return folder / (name + L"1");
  };
  fs::create_symlink("loop2", nativePath(folder / L"loop1"));
  fs::create_symlink("loop1", nativePath(folder / L"loop2"));
  const struct {
    std::wstring path;
    bool isFollowed;
  } cases[] = {{folder / L"loop1", false}, {chain(L"long", 41), false}, {chain(L"short", 40), true}};
  for (const auto& [path, isFollowed] : cases) {
    const std::string name = nativePath(path).string();
    FileReplacer file(path);
    file.write(0, "new", 3);
    EXPECT_EQ(file.publish(), isFollowed) << name;
    EXPECT_EQ(FileEditor(path).isOpen(), isFollowed) << name;
    EXPECT_TRUE(fs::is_symlink(nativePath(path))) << name;
    if (!isFollowed) {
      EXPECT_THAT(file.failure(), HasSubstr(name)) << name;
      EXPECT_THAT(file.failure(), HasSubstr(std::strerror(ELOOP))) << name;
    }
  }
  EXPECT_EQ(readFile(target), "new");
}

/// Runs `work` as another user than root, of `group` alone, and answers what it answers.
bool asSpareUser(gid_t group, const std::function<bool()>& work) {
  // Differs from SpareUser on purpose: the files in the test below belong to SpareUser, and their
  // owner would not be held back by the group's permissions.
  constexpr uid_t Other = SpareUser - 1;
  HeldProcess child([&](const std::function<void()>& reached) {
    // The user is changed last, since dropping groups and setting the group need the rights of
    // root. All this happens in the child, so the parent stays root.
    if (setgroups(0, nullptr) != 0 || setegid(group) != 0 || seteuid(Other) != 0) return false;
    const bool answer = work();
    reached();
    return answer;
  });
  return child.release();
}

TEST(FileReplacer, NeverReplacesAFileThatTheUserMayNotWriteThoughTheFolderAllows) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const TempFolder folder;
  constexpr gid_t Group = SpareUser;
  const std::wstring shared = folder / L"group";
  fs::create_directory(nativePath(shared));
  // Lets the other user pass through the temporary folder to reach the shared one inside it.
  fs::permissions(nativePath(folder.path()), static_cast<fs::perms>(0755));
  ASSERT_EQ(chown(nativePath(shared).c_str(), 0, Group), 0);
  // The group may create and rename files here, so the folder would allow replacing either file.
  // What decides is the mode of the file itself: 0644 lets the group read, 0664 lets it write.
  ASSERT_EQ(chmod(nativePath(shared).c_str(), 02775), 0);
  const struct {
    const wchar_t* name;
    unsigned mode;
    bool isReplaced;
  } cases[] = {{L"another user's", 0644, false}, {L"writable by the group", 0664, true}};
  for (const auto& [name, mode, isReplaced] : cases) {
    const std::wstring path = shared + L"/" + name;
    writeFile(path, "the owner's");
    ASSERT_EQ(chown(nativePath(path).c_str(), SpareUser, Group), 0);
    ASSERT_EQ(chmod(nativePath(path).c_str(), mode), 0);
    std::string failure;
    // True also when the write was refused with the expected message. Which of the two happened is
    // told by the content read afterwards.
    const bool isPublished = asSpareUser(Group, [&] {
      FileReplacer file(path);
      file.write(0, "replaced", 8);
      const bool published = file.publish();
      // The child's answer is all that comes back, so it checks the failure itself.
      return published || file.failure().find(nativePath(path).string() + " may not be written") != std::string::npos;
    });
    EXPECT_TRUE(isPublished) << name;
    EXPECT_EQ(readFile(path), isReplaced ? "replaced" : "the owner's") << name;
  }
}

/// The extended attribute `name` of `path`; empty when it has none.
std::string attributeOf(const std::wstring& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = getxattr(nativePath(path).c_str(), name, value.data(), value.size());
  // getxattr answers -1 on failure, which becomes a size of 0. A value longer than the 4096 bytes
  // offered fails as well and so reads as empty.
  value.resize(std::max<ssize_t>(size, 0));
  return value;
}

/// An access list as the kernel stores it: the entries are tags, permissions and ids.
std::string accessList(std::initializer_list<std::array<uint32_t, 3>> entries) {
  // The length is passed because the header contains zero bytes, at which a plain literal would
  // end. Each entry adds 8 bytes, two for the tag, two for the permissions and four for the id, so
  // five entries make 44.
  std::string list("\x02\0\0\0", 4);
  for (const auto& [tag, permissions, id] : entries) {
    const uint16_t head[] = {static_cast<uint16_t>(tag), static_cast<uint16_t>(permissions)};
    list.append(reinterpret_cast<const char*>(head), sizeof head).append(reinterpret_cast<const char*>(&id), 4);
  }
  return list;
}

TEST(FileReplacer, ARewriteKeepsWhatTheOldFileHadAndANewFileTakesWhatOpenGives) {
  if (geteuid() != 0) GTEST_SKIP() << "a group of another user needs root";
  const TempFolder folder;
  constexpr uint32_t Anyone = 0xffffffff, Owner = 1, User = 2, Group = 4, Mask = 0x10, Others = 0x20;
  // With a mask in the list, the group digit of the mode shows the mask. Owner 6, mask 4 and
  // others 0 therefore agree with the 0640 set below, and the mode can be checked beside the list.
  const std::string list = accessList(
      {{Owner, 6, Anyone}, {User, 4, SpareUser}, {Group, 4, Anyone}, {Mask, 4, Anyone}, {Others, 0, Anyone}});
  const std::wstring old = folder.write(L"old", "old");
  ASSERT_EQ(chown(nativePath(old).c_str(), getuid(), SpareUser), 0);
  ASSERT_EQ(chmod(nativePath(old).c_str(), 0640), 0);
  if (setxattr(nativePath(old).c_str(), "user.origin", "site", 4, 0) != 0 ||
      setxattr(nativePath(old).c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
    GTEST_SKIP() << "this file system holds no extended attributes or access lists: " << std::strerror(errno);
  }
  FileReplacer rewrite(old);
  rewrite.write(0, "new", 3);
  ASSERT_TRUE(rewrite.publish()) << rewrite.failure();
  struct stat status {};
  ASSERT_EQ(stat(nativePath(old).c_str(), &status), 0);
  EXPECT_EQ(readFile(old), "new");
  EXPECT_EQ(status.st_gid, SpareUser);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(attributeOf(old, "user.origin"), "site");
  EXPECT_EQ(attributeOf(old, "system.posix_acl_access"), list);

  // In a folder with a default access list, as `open` makes a file there, whatever the umask.
  const std::wstring inherits = folder / L"inherits";
  fs::create_directory(nativePath(inherits));
  const std::string inherited = accessList(
      {{Owner, 7, Anyone}, {User, 6, SpareUser}, {Group, 5, Anyone}, {Mask, 7, Anyone}, {Others, 5, Anyone}});
  ASSERT_EQ(setxattr(nativePath(inherits).c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0),
            0);
  // A default access list takes the place of the umask, so 077 must have no effect. Asking for
  // 0666 under this list gives 0664, whereas the umask would have left 0600.
  const mode_t mask = umask(077);
  // Makes the file to compare with, so the expected mode and list come from the kernel itself.
  close(open(nativePath(inherits + L"/opened").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  FileReplacer made(inherits + L"/made");
  made.write(0, "new", 3);
  const bool isMade = made.publish();
  // Put back before the assertion, which would leave the test early on failure and pass the umask
  // of 077 on to later tests.
  umask(mask);
  ASSERT_TRUE(isMade) << made.failure();
  EXPECT_EQ(fs::status(nativePath(inherits + L"/made")).permissions(),
            fs::status(nativePath(inherits + L"/opened")).permissions());
  EXPECT_THAT(attributeOf(inherits + L"/made", "system.posix_acl_access"), Not(IsEmpty()));
  EXPECT_EQ(attributeOf(inherits + L"/made", "system.posix_acl_access"),
            attributeOf(inherits + L"/opened", "system.posix_acl_access"));
}

TEST(FileReplacer, WithoutProcANewFileIsPrivate) {
  const TempFolder folder;
  // The child makes its mounts private first, so that covering /proc does not spread to the rest
  // of the machine.
  HeldProcess child([&](const std::function<void()>& reached) {
    // Hiding /proc needs a namespace of mounts of this process's own.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0) {
      // Where hiding is not permitted the child still reports success but writes no file. The
      // parent takes the missing "scan" as the sign to skip.
      reached();
      return true;
    }
    umask(077);
    FileReplacer file(folder / L"scan");
    file.write(0, "new", 3);
    const bool isPublished = file.publish();
    reached();
    return isPublished;
  });
  ASSERT_TRUE(child.release());
  if (!fs::exists(nativePath(folder / L"scan"))) GTEST_SKIP() << "this machine lets no test hide /proc";
  EXPECT_EQ(fs::status(nativePath(folder / L"scan")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileReplacer, WritesIntoAFolderThatItCannotList) {
  const TempFolder folder;
  const std::wstring hidden = folder / L"hidden";
  fs::create_directory(nativePath(hidden));
  // Others may pass through the temporary folder but not list it, which is enough to reach the one
  // inside.
  fs::permissions(nativePath(folder.path()), fs::perms::owner_all | fs::perms::others_exec);
  constexpr auto WriteAndEnter = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                 fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(nativePath(hidden), WriteAndEnter);

  constexpr uid_t Nobody = 65534;
  const uid_t user = geteuid();
  const gid_t group = getegid();
  // Root may list any folder, so it has to act as another user here. The group goes first, while
  // the process still has the rights to change it; on the way back the user comes first for the
  // same reason.
  ASSERT_EQ(setegid(user == 0 ? Nobody : group), 0);
  ASSERT_EQ(seteuid(user == 0 ? Nobody : user), 0);
  std::error_code unreadable;
  // Tries to list the folder just for its error, which proves below that the folder really could
  // not be read while the file was written.
  fs::directory_iterator(nativePath(hidden), unreadable);
  FileReplacer file(hidden + L"/file");
  file.write(0, "text", 4);
  // Kept in a variable, as an assertion failing here would leave the whole process running as the
  // other user.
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
  // These messages come to at least 2.4 million characters. The newest message must still be the
  // last line of the file after the log has been kept within its limit.
  for (int i = 0; i < 600; ++i) log.addMessage(std::wstring(4000, L'x'));
  log.addMessage(L"last");
  EXPECT_LE(Filesystem::fileSize(folder / L"new/log"), PZLog::MaxBytes);
  EXPECT_THAT(readFile(folder / L"new/log"), EndsWith("] last\n"));

  // The folder of this log would have to be a regular file, so it cannot be created. The message
  // is lost, and the test passes as long as nothing is thrown.
  PZLog(nativePath(folder / L"new/log/below a file")).addMessage(L"lost");
}

TEST(Log, GetsTheCauseOfAGuardedFailure) {
  // The exception does not leave `guarded`: its caller gets the fallback of -1, and the log gets
  // the name of the task with the exception's text.
  EXPECT_EQ(guarded("counting", -1, []() -> int { throw std::runtime_error("out of fingers"); }), -1);
  EXPECT_THAT(readLog(), HasSubstr("counting failed: out of fingers"));
}

}  // namespace
}  // namespace Kestrava::Tests
