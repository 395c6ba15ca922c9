#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/OptionalCause.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

namespace Kestrava::Brimvale::Utility::Filesystem {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const std::wstring& path) { return PZStringUtils::wstring2String(path); }
std::wstring toText(const fs::path& path) { return PZStringUtils::string2WString(path.native()); }

std::wstring withSlashes(std::wstring path) {
  std::ranges::replace(path, L'\\', L'/');
  return path;
}

fs::path absolute(const std::wstring& path) {
  std::error_code error;
  return fs::absolute(toPath(path.empty() ? L"." : path), error).lexically_normal();
}

fs::file_type typeOf(const std::wstring& path) {
  std::error_code error;
  return fs::status(toPath(path), error).type();
}

std::atomic<IPZFileProtocol*> installedProtocol = nullptr;

/// The temporary folders that this process made and has not removed yet, each with the descriptor that holds its lock.
class TempFolders {
 public:
  static TempFolders& get() {
    // Never destroyed: a host's static objects may still read files while the process exits.
    static auto* const folders = new TempFolders;
    return *folders;
  }
  void add(const std::wstring& folder, FileDescriptor lock) {
    const std::scoped_lock guard(mutex_);
    locks_.insert_or_assign(folder + L'/', std::move(lock));
  }
  /// Whether `folder` was one of them.
  bool forget(const std::wstring& folder) {
    const std::scoped_lock guard(mutex_);
    return locks_.erase(folder + L'/') > 0;
  }
  FileDescriptor duplicate(const std::wstring& folder) {
    const std::scoped_lock guard(mutex_);
    const auto found = locks_.find(folder + L'/');
    return found == locks_.end() ? FileDescriptor() : FileDescriptor(fcntl(found->second.get(), F_DUPFD_CLOEXEC, 0));
  }
  bool hold(const std::wstring& path) {
    const std::wstring inside = path + L'/';
    const std::scoped_lock guard(mutex_);
    return std::ranges::any_of(locks_, [&](const auto& entry) { return inside.starts_with(entry.first); });
  }

 private:
  std::mutex mutex_;
  std::map<std::wstring, FileDescriptor> locks_;
};

constexpr int TempFolderAttempts = 8;

/// What `mkdtemp` puts in the place of "XXXXXX".
constexpr size_t TempEndingSize = 6;

/// Whether `name` is what `mkdtemp` makes of `prefix` and "XXXXXX".
bool isMadeFrom(std::string_view name, std::string_view prefix) {
  const auto isLetterOrDigit = [](char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  };
  return name.size() == prefix.size() + TempEndingSize && name.starts_with(prefix) &&
         std::ranges::all_of(name.substr(prefix.size()), isLetterOrDigit);
}

void logRemoval(const fs::path& path, std::string_view what) {
  PZLog::getLogFile()->addMessage(L"removed " + toText(path) + L", " + PZStringUtils::string2WString(what));
}

std::string messageOf(int error) { return std::generic_category().message(error); }

/// Opens `name` in the folder `at` as a folder, never through a link at its end; see `errno` when it gives none.
FileDescriptor openFolderAt(int at, const char* name) {
  return FileDescriptor(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

/// Whether `folder` is one of this user that only they can enter.
bool isPrivate(const FileDescriptor& folder) {
  struct stat status {};
  return fstat(folder.get(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & 077) == 0;
}

std::string describe(const fs::path& path, const struct stat& status) {
  const char* const kind = S_ISLNK(status.st_mode) ? "a link" : S_ISDIR(status.st_mode) ? "a folder" : "a file";
  return path.native() + " is " + kind + " of the user " + std::to_string(status.st_uid);
}

/// The private folders that this process made for its temporary folders while another user held their usual place,
/// each with the descriptor that holds its lock and the count of temporary folders in it. One goes when the last
/// temporary folder in it does, so that no process leaves its own behind.
class FallbackRoots {
 public:
  static FallbackRoots& get() {
    // Never destroyed: a host's static objects may still open projects while the process exits.
    static auto* const roots = new FallbackRoots;
    return *roots;
  }

  /// Where this user's temporary folders go while another user holds their folder of `base`: $XDG_RUNTIME_DIR when it
  /// is set and private, else a private folder of `base` that this process makes, and that counts one more user until
  /// `release`. Folders of that kind that killed processes left are removed first. The choice is logged once.
  bool acquire(const fs::path& base, const std::string& inTheWay, fs::path& root, FileDescriptor& folder,
               std::string& cause) {
    const std::scoped_lock guard(mutex_);
    const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && (folder = openFolderAt(AT_FDCWD, runtime)) && isPrivate(folder)) {
      root = runtime;
    } else if (const auto found = made_.find(base); found != made_.end() &&
                                                    (folder = openFolderAt(AT_FDCWD, found->second.path.c_str())) &&
                                                    isPrivate(folder) && folder.isAt(found->second.path)) {
      root = found->second.path;
      ++found->second.users;
    } else {
      const std::string prefix = root.filename().native() + '-';
      sweepAbandoned(base, prefix);
      std::string made = base / (prefix + "XXXXXX");
      if (!mkdtemp(made.data())) {
        cause = "the temporary directory " + base.native() + " cannot be used: " + inTheWay +
                ", and no folder can be made beside it: " + messageOf(errno);
        return false;
      }
      folder = openFolderAt(AT_FDCWD, made.c_str());
      if (!folder || !isPrivate(folder) || !folder.tryLock()) {
        cause = "the temporary directory " + base.native() + " cannot be used: " + inTheWay + ", and " + made +
                " changed as it was made";
        return false;
      }
      root = made;
      made_.insert_or_assign(base, Made{made, FileDescriptor(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0)), 1});
    }
    if (logged_.insert(base).second) {
      PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(
          inTheWay + ", not of this user, so this user's temporary folders are made in " + root.native()));
    }
    return true;
  }

  /// A temporary folder in `root` is gone. The last one takes `root` with it, where this process made it.
  void release(const fs::path& root) {
    const std::scoped_lock guard(mutex_);
    for (auto entry = made_.begin(); entry != made_.end(); ++entry) {
      if (entry->second.path != root.native() || --entry->second.users > 0) continue;
      if (entry->second.lock.isAt(root)) rmdir(root.c_str());
      made_.erase(entry);
      return;
    }
  }

 private:
  struct Made {
    std::string path;
    FileDescriptor lock;
    int users = 0;
  };

  /// Removes the folders of `prefix` and six letters or digits in `base` that killed processes left: of this user,
  /// private, unchanged for a while and held by nobody.
  static void sweepAbandoned(const fs::path& base, const std::string& prefix) {
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
      if (!isMadeFrom(entry->path().filename().native(), prefix)) continue;
      if (const FileDescriptor abandoned = FileDescriptor::claimAbandoned(entry->path(), true)) {
        std::error_code ignored;
        if (fs::remove_all(entry->path(), ignored) != static_cast<std::uintmax_t>(-1)) {
          logRemoval(entry->path(), "the folder of temporary folders that a killed process left");
        }
      }
    }
  }

  std::mutex mutex_;
  std::map<fs::path, Made> made_;
  std::set<fs::path> logged_;
};

bool fallbackTempRoot(const fs::path& base, const std::string& inTheWay, fs::path& root, FileDescriptor& folder,
                      std::string& cause) {
  return FallbackRoots::get().acquire(base, inTheWay, root, folder, cause);
}

/// The folder that holds this user's temporary folders, open: "quillora-" and the user's id, in $TMPDIR or else in
/// /tmp. It is made when it is missing, and used only when it is a folder, not a link, of this user that only they can
/// enter. It is checked through the descriptor that the temporary folders are then made in, so that nothing put in its
/// place meanwhile is used.
bool privateTempRoot(fs::path& root, FileDescriptor& folder, std::string& cause) {
  const char* const variable = std::getenv("TMPDIR");
  const fs::path base = variable && *variable ? variable : "/tmp";
  const auto fail = [&](const std::string& why) {
    cause = "the temporary directory " + base.native() + " cannot be used: " + why;
    return false;
  };
  const std::string name = "quillora-" + std::to_string(geteuid());
  root = base / name;
  const FileDescriptor baseFolder(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!baseFolder) return fail(messageOf(errno));
  const bool isMade = mkdirat(baseFolder.get(), name.c_str(), 0700) == 0;
  if (!isMade && errno != EEXIST) return fail(messageOf(errno));
  folder = openFolderAt(baseFolder.get(), name.c_str());
  if (isMade && folder) fchmod(folder.get(), 0700);
  if (folder && isPrivate(folder)) return true;

  struct stat inTheWay {};
  if (fstatat(baseFolder.get(), name.c_str(), &inTheWay, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail(root.native() + ": " + messageOf(errno));
  }
  if (inTheWay.st_uid == geteuid())
    return fail(root.native() + " is not a folder of this user that only they can enter");
  return fallbackTempRoot(base, describe(root, inTheWay), root, folder, cause);
}

/// What `mkdtemp` would put in the place of "XXXXXX".
std::string randomEnding() {
  constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string ending(TempEndingSize, ' ');
  for (char& letter : ending) letter = Letters[random() % Letters.size()];
  return ending;
}

/// Reads all of `source` in blocks, each handed to `write` with its offset, and answers whether every read and write
/// succeeded.
template <class Write>
bool copyAll(const FileReader& source, Write write) {
  std::vector<char> block(1 << 18);
  for (uint64_t offset = 0; offset < source.size(); offset += block.size()) {
    const size_t count = std::min<uint64_t>(block.size(), source.size() - offset);
    if (!source.read(offset, block.data(), count) || !write(offset, block.data(), count)) return false;
  }
  return true;
}

/// Calls `sweep` with each entry of `folder`; an entry that it removes does not disturb the listing.
template <class Sweep>
void forEachEntry(const fs::path& folder, Sweep sweep) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    sweep(entry->path());
  }
}

}  // namespace

void externalFileProtocol(IPZFileProtocol* protocol) { installedProtocol = protocol; }

IPZFileProtocol* protocolFor(const std::wstring& path) {
  IPZFileProtocol* protocol = installedProtocol;
  return protocol && !TempFolders::get().hold(path) ? protocol : nullptr;
}

bool exists(const std::wstring& path) {
  if (IPZFileProtocol* protocol = protocolFor(path)) {
    return guarded("IPZFileProtocol::exists", false, [&] { return protocol->exists(path.c_str()); });
  }
  std::error_code error;
  return fs::exists(toPath(path), error);
}

bool isFile(const std::wstring& path) {
  return protocolFor(path) ? exists(path) && !isDirectory(path) : typeOf(path) == fs::file_type::regular;
}

bool isDirectory(const std::wstring& path) { return typeOf(path) == fs::file_type::directory; }

bool isLink(const std::wstring& path) {
  std::error_code error;
  return !protocolFor(path) && fs::symlink_status(toPath(path), error).type() == fs::file_type::symlink;
}

std::string whyUnreadable(const std::wstring& path) {
  if (protocolFor(path)) return exists(path) ? "" : "the host's file protocol does not know it";
  const FileDescriptor file(open(toPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return "it does not exist";
    if (error == EACCES || error == EPERM) return "it may not be read: ask for permission to read it";
    return "it cannot be opened: " + std::generic_category().message(error);
  }
  if (S_ISDIR(status.st_mode)) return "it is a folder, not a file";
  return S_ISREG(status.st_mode) ? "" : "it is not a plain file";
}

uint64_t fileSize(const std::wstring& path) {
  if (IPZFileProtocol* protocol = protocolFor(path)) {
    return guarded("IPZFileProtocol::size", 0, [&] { return protocol->size(path.c_str()); });
  }
  std::error_code error;
  const uint64_t size = fs::file_size(toPath(path), error);
  return error ? 0 : size;
}

std::vector<std::wstring> list(const std::wstring& folder, bool recursive) {
  std::vector<std::wstring> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(toPath(folder), error), end; entry != end; entry.increment(error)) {
    if (!recursive) entry.disable_recursion_pending();
    paths.push_back(toText(entry->path()));
  }
  std::ranges::sort(paths);
  return paths;
}

bool createTempDirectory(std::wstring& folder, const std::wstring& name, std::string* cause) {
  std::string failure;
  const auto fail = failingWith(cause, false);
  // The name is flattened, so that it cannot lead out of the folder of this user's temporary folders.
  std::wstring flatName = withSlashes(name);
  std::ranges::replace(flatName, L'/', L'-');
  const std::string prefix = toPath(flatName + L'-');

  fs::path root;
  FileDescriptor rootFolder;
  if (!privateTempRoot(root, rootFolder, failure)) return fail(failure);
  // A folder of its own that the process made for its temporary folders counts this one until it is removed.
  const auto released = [&](bool result) {
    FallbackRoots::get().release(root);
    return result;
  };
  forEachEntry(root, [&](const fs::path& path) {
    if (!isMadeFrom(path.filename().native(), prefix)) return;
    if (const FileDescriptor abandoned = FileDescriptor::claimAbandoned(path, true)) {
      std::error_code ignored;
      if (fs::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1)) {
        logRemoval(path, "a temporary folder that a killed process left");
      }
    }
  });

  // A sweep in another process may lock a new folder before its maker does, and then removes it: make another.
  // Where the file system has no locks, the folder stays unlocked, and no sweep can remove it either.
  for (int attempt = 0; attempt < TempFolderAttempts; ++attempt) {
    const std::string name = prefix + randomEnding();
    if (mkdirat(rootFolder.get(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return released(fail("no folder can be made in " + root.native() + ": " + messageOf(errno)));
    }
    FileDescriptor lock = openFolderAt(rootFolder.get(), name.c_str());
    if (!lock) unlinkat(rootFolder.get(), name.c_str(), AT_REMOVEDIR);
    if (!lock || !(lock.tryLock() || errno != EWOULDBLOCK) || !lock.isAt(root / name) || !isPrivate(lock)) continue;
    folder = toText(root / name);
    TempFolders::get().add(folder, std::move(lock));
    return true;
  }
  return released(fail("no folder in " + root.native() + " could be kept for long enough to lock it"));
}

FileDescriptor openFolder(const std::wstring& folder) {
  if (FileDescriptor made = TempFolders::get().duplicate(folder)) return made;
  return FileDescriptor(open(toPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool copyFile(const std::wstring& from, const std::wstring& to, bool overwrite, std::string* cause) {
  const auto fail = failingWith(cause, false);
  const FileReader source(from);
  if (!source.isOpen()) return fail(toPath(from).native() + " cannot be read");
  if (!overwrite && typeOf(to) != fs::file_type::not_found) return fail(toPath(to).native() + " exists");

  const std::optional<FileState> state = source.state();
  FileReplacer target(to, state ? std::optional(state->mode & 0777) : std::nullopt);
  const bool isRead = copyAll(source, [&](uint64_t offset, const char* bytes, size_t count) {
    target.write(offset, bytes, count);
    return true;
  });
  if (!isRead) return fail(toPath(from).native() + " cannot be read");
  return target.publish() || fail(toPath(to).native() + ": " + target.failure());
}

std::optional<FileState> stateOf(const std::wstring& path) {
  struct stat status {};
  if (protocolFor(path) || stat(toPath(path).c_str(), &status) != 0) return std::nullopt;
  return FileState::of(status);
}

bool belongsToUserOr(const std::wstring& path, std::optional<uid_t> owner, std::string& cause) {
  constexpr int MaxLinks = 40;
  fs::path at = toPath(path);
  for (int link = 0; link <= MaxLinks; ++link) {
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0) {
      cause = at.native() + " cannot be looked at: " + std::generic_category().message(errno);
      return false;
    }
    const bool isLink = S_ISLNK(status.st_mode);
    if (status.st_uid != geteuid() && status.st_uid != owner) {
      cause = at.native() + (isLink ? " is a link of user " : " belongs to user ") + std::to_string(status.st_uid);
      return false;
    }
    if (!isLink) return true;
    std::error_code error;
    const fs::path target = fs::read_symlink(at, error);
    if (error) {
      cause = at.native() + " cannot be read: " + error.message();
      return false;
    }
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  cause = toPath(path).native() + " leads through more than " + std::to_string(MaxLinks) + " links";
  return false;
}

std::optional<FileReader> openOwnedBy(const std::wstring& path, std::optional<uid_t> owner, std::string& cause) {
  FileDescriptor file(open(toPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0) {
    cause = toPath(path).native() + " cannot be opened: " + messageOf(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    cause = toPath(path).native() + " is not a plain file";
    return std::nullopt;
  }
  if (status.st_uid != geteuid() && status.st_uid != owner) {
    cause = toPath(path).native() + ", as it was opened, belongs to user " + std::to_string(status.st_uid);
    return std::nullopt;
  }
  return FileReader(path, std::move(file));
}

std::string whyMayBeWritten(const std::wstring& path, const FileState& state) {
  // A read lease is refused, at once, while anyone holds the file open for writing. Only its owner may ask for one.
  if (const FileDescriptor file(open(toPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)); file) {
    const bool isLeased = fcntl(file.get(), F_SETLEASE, F_RDLCK) == 0;
    const int error = errno;
    if (isLeased) fcntl(file.get(), F_SETLEASE, F_UNLCK);
    if (!isLeased && error == EAGAIN) return "a process holds it open for writing";
  }
  constexpr int64_t Billion = 1'000'000'000;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t since =
      std::chrono::duration_cast<std::chrono::seconds>(now).count() - state.modifiedNanoseconds / Billion;
  if (since >= QuietSeconds) return "";
  return "it was written " + std::to_string(std::max<int64_t>(since, 0)) + " seconds ago, less than the " +
         std::to_string(QuietSeconds / 60) + " minutes after which no writer is still at work";
}

bool setWritePermissions(const std::wstring& path, bool writable) {
  std::error_code error;
  fs::permissions(toPath(path), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove,
                  error);
  return !error;
}

bool remove(const std::wstring& path) {
  std::error_code error;
  return fs::remove(toPath(path), error);
}

bool removeAll(const std::wstring& folder) {
  // The lock is given up last, so that no sweep works on the folder meanwhile.
  std::error_code error;
  fs::remove_all(toPath(folder), error);
  if (TempFolders::get().forget(folder)) FallbackRoots::get().release(toPath(folder).parent_path());
  return !error;
}

std::wstring parentPath(const std::wstring& path) { return toText(toPath(path).parent_path()); }
std::wstring filename(const std::wstring& path) { return toText(toPath(path).filename()); }
std::wstring basename(const std::wstring& path) { return toText(toPath(path).stem()); }
std::wstring extension(const std::wstring& path) { return toText(toPath(path).extension()); }
std::wstring lowercaseExtension(const std::wstring& path) { return PZStringUtils::toLower(extension(path)); }

std::wstring canonical(const std::wstring& path, const std::wstring& base) {
  return toText((absolute(base) / toPath(withSlashes(path))).lexically_normal());
}

std::wstring anchored(const std::wstring& path) {
  std::error_code error;
  const fs::path whole = fs::absolute(toPath(path), error);
  return error || protocolFor(path) ? path : toText(whole);
}

std::wstring makeRelative(const std::wstring& folder, const std::wstring& path) {
  return toText(absolute(path).lexically_relative(absolute(folder)));
}

bool findFirstExisting(std::wstring& found, const std::wstring& path, const std::vector<std::wstring>& folders) {
  // The system takes no longer path and no longer name, and a character takes at least a byte, so asking it about one
  // would only copy a text that may be long. A host's protocol is asked about all.
  const bool asksHost = installedProtocol != nullptr;
  const auto take = [&](const std::wstring& candidate) {
    if ((!asksHost && candidate.size() >= PATH_MAX) || !isFile(candidate)) return false;
    found = candidate;
    return true;
  };
  const auto takeFromFolders = [&](std::wstring_view name) {
    if (!asksHost && name.size() >= PATH_MAX) return false;
    return std::ranges::any_of(
        folders, [&](const std::wstring& folder) { return take(toText(toPath(folder) / toPath(std::wstring(name)))); });
  };

  if (asksHost || path.size() < PATH_MAX) {
    const std::wstring portable = withSlashes(path);
    const bool isAbsolute = portable.starts_with(L'/') || portable.find(L":/") != std::wstring::npos;
    if (isAbsolute ? take(path) || (portable != path && take(portable)) : takeFromFolders(portable)) return true;
  }
  const std::wstring_view name = std::wstring_view(path).substr(path.find_last_of(L"/\\") + 1);
  return (asksHost || name.size() <= NAME_MAX) && takeFromFolders(name);
}

}  // namespace Kestrava::Brimvale::Utility::Filesystem
