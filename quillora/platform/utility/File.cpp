#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr std::string_view DraftPrefix = ".quillora-draft-";

/// 64 random bits, so that no draft's name is guessed, and none that a user gives a file looks like one.
constexpr size_t DraftDigits = 16;

constexpr int DraftAttempts = 8;

std::string draftName() {
  std::random_device random;
  const uint64_t number = (uint64_t{random()} << 32) | random();
  char digits[DraftDigits + 1] = {};
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  return std::string(DraftPrefix) + digits;
}

/// The process's umask, read without changing it, as `umask` would: another thread may be making a file meanwhile.
unsigned currentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return std::strtoul(line.c_str() + 6, nullptr, 8) & 0777;
  }
  // Without /proc the umask cannot be told, and a file that others may read cannot be made private again.
  return 077;
}

/// After `open` with `O_TMPFILE` failed: whether the file system makes no unnamed files, where a named draft must do.
bool hasNoUnnamedFiles() { return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL; }

void unlockWholeFile(int descriptor) {
  struct flock wholeFile = {.l_type = F_UNLCK};
  fcntl(descriptor, F_OFD_SETLK, &wholeFile);
}

/// Whether the kernel follows the link `link`, made by `owner`, in `folder`: not one in a sticky folder that anyone may
/// write to, unless it is this user's or the folder's own. That is the rule of fs.protected_symlinks, which cannot
/// guard a path that the library has resolved itself.
bool isFollowed(const std::string& folder, uid_t owner) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return false;
  const bool isShared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
  return !isShared || owner == geteuid() || owner == status.st_uid;
}

/// Resolves the links that `path` ends in, as far as they lead to a file, into the path that is to be replaced. A link
/// that leads nowhere stays the answer, for the caller to judge. False, with the cause, when a link must not be
/// followed.
bool followLinks(std::string& path, std::string& failure) {
  // As many as the kernel follows.
  constexpr int MaxLinks = 40;
  std::string at = path;
  for (int link = 0;; ++link) {
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0) return true;
    if (!S_ISLNK(status.st_mode)) {
      path = at;
      return true;
    }
    if (link == MaxLinks) {
      failure = path + " leads through a loop of links, or through more than " + std::to_string(MaxLinks) + ": " +
                std::generic_category().message(ELOOP);
      return false;
    }
    const std::filesystem::path folder = std::filesystem::path(at).parent_path();
    const std::string folderText = folder.empty() ? "." : folder.native();
    if (!isFollowed(folderText, status.st_uid)) {
      failure = at + " is a link that another user made in a folder shared by all, so it is not followed";
      return false;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) return true;
    at = target.is_absolute() ? target.native() : (folder / target).native();
  }
}

std::string messageOf(int error) { return std::generic_category().message(error); }

constexpr const char* AccessList = "system.posix_acl_access";
constexpr const char* DefaultAccessList = "system.posix_acl_default";

/// Calls `get` as `getxattr` or `listxattr` are called, first for the size and then for the bytes, until they fit.
template <class Get>
bool readWhole(Get get, std::string& value) {
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    value.resize(size);
    const ssize_t read = get(value.data(), value.size());
    if (read >= 0) {
      value.resize(read);
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

/// Gives `file` the extended attributes of the file at `path`, a link not followed, access lists among them. Those of
/// the security modules are theirs to set: they label each new file themselves.
bool copyAttributes(const std::string& path, int file, std::string& failure) {
  std::string names;
  if (!readWhole([&](char* to, size_t size) { return llistxattr(path.c_str(), to, size); }, names)) {
    // An old file that is gone meanwhile has nothing left to keep.
    if (errno == ENOTSUP || errno == ENOENT) return true;
    failure = "the extended attributes of " + path + " cannot be read: " + messageOf(errno);
    return false;
  }
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    if (name.starts_with("security.")) continue;
    std::string value;
    if (!readWhole([&](char* to, size_t size) { return lgetxattr(path.c_str(), name.c_str(), to, size); }, value) ||
        fsetxattr(file, name.c_str(), value.data(), value.size(), 0) != 0) {
      failure = "its extended attribute " + name + " cannot be kept: " + messageOf(errno);
      return false;
    }
  }
  return true;
}

/// Makes the default access list of a folder, as the kernel stores it, into the access list that `open` gives a new
/// file of `mode` there, and `mode` into the mode that goes with it. The umask plays no part then. False when the list
/// is not one.
bool inheritAccessList(std::string& list, unsigned& mode) {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  enum : uint16_t { Owner = 0x01, Group = 0x04, Mask = 0x10, Others = 0x20 };
  constexpr size_t HeaderSize = 4;
  if (list.size() < HeaderSize || (list.size() - HeaderSize) % sizeof(Entry) != 0) return false;
  std::vector<Entry> entries((list.size() - HeaderSize) / sizeof(Entry));
  std::memcpy(entries.data(), list.data() + HeaderSize, list.size() - HeaderSize);
  Entry* group = nullptr;
  Entry* mask = nullptr;
  for (Entry& entry : entries) {
    if (entry.tag == Owner) {
      entry.permissions &= (mode >> 6) & 7;
      mode &= (entry.permissions << 6) | ~0700u;
    } else if (entry.tag == Others) {
      entry.permissions &= mode & 7;
      mode &= entry.permissions | ~07u;
    } else if (entry.tag == Group) {
      group = &entry;
    } else if (entry.tag == Mask) {
      mask = &entry;
    }
  }
  // The mask, where there is one, stands in the place of the group's permissions.
  if (Entry* const groupBits = mask ? mask : group) {
    groupBits->permissions &= (mode >> 3) & 7;
    mode &= (groupBits->permissions << 3) | ~070u;
  }
  std::memcpy(list.data() + HeaderSize, entries.data(), list.size() - HeaderSize);
  return true;
}

/// What is left this long unchanged is no live writer's, even one that takes no locks or whose locks other clients of
/// a network file system do not see.
constexpr auto AbandonedAfter = std::chrono::minutes(15);

bool isOfAbandonedKind(const struct stat& status, bool isFolder) {
  const bool isOfKind = isFolder ? S_ISDIR(status.st_mode) && (status.st_mode & 07777) == 0700
                                 : S_ISREG(status.st_mode) && status.st_nlink == 1;
  const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec));
  return isOfKind && status.st_uid == geteuid() && std::chrono::system_clock::now() - changed >= AbandonedAfter;
}

/// Repeats `pread` or `pwrite` until all bytes have moved.
template <class Transfer, class Byte>
bool transferAll(Transfer transfer, int descriptor, uint64_t offset, Byte* bytes, size_t count) {
  while (count > 0) {
    const ssize_t moved = transfer(descriptor, bytes, count, static_cast<off_t>(offset));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    bytes += moved;
    offset += moved;
    count -= moved;
  }
  return true;
}

/// Whether `renameat2` is not offered by this file system for what was asked of it.
bool isUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

std::optional<FileState> lookedAt(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? std::optional(FileState::of(status)) : std::nullopt;
}

}  // namespace

FileState FileState::of(const struct stat& status) {
  constexpr int64_t Billion = 1'000'000'000;
  return FileState{.device = status.st_dev,
                   .inode = status.st_ino,
                   .owner = status.st_uid,
                   .mode = status.st_mode,
                   .size = static_cast<uint64_t>(status.st_size),
                   .modifiedNanoseconds = status.st_mtim.tv_sec * Billion + status.st_mtim.tv_nsec,
                   .changedNanoseconds = status.st_ctim.tv_sec * Billion + status.st_ctim.tv_nsec};
}

std::string describeChange(const std::optional<FileState>& before, const std::optional<FileState>& now) {
  if (!before || !now) return before ? "it vanished" : "it appeared";
  if (!now->isSameFile(*before)) return "another file took its place";
  if (now->size != before->size) {
    return "its size went from " + std::to_string(before->size) + " to " + std::to_string(now->size) + " bytes";
  }
  if (now->modifiedNanoseconds != before->modifiedNanoseconds) return "it was written";
  return "it was written or its permissions changed, as its time of change says";
}

FileDescriptor::~FileDescriptor() {
  if (*this) close(descriptor_);
}

uint64_t FileDescriptor::size() const {
  struct stat status {};
  return fstat(descriptor_, &status) == 0 ? status.st_size : 0;
}

bool FileDescriptor::readAt(uint64_t offset, void* target, size_t count) const {
  return transferAll(pread, descriptor_, offset, static_cast<char*>(target), count);
}

bool FileDescriptor::writeAt(uint64_t offset, const void* source, size_t count) const {
  return transferAll(pwrite, descriptor_, offset, static_cast<const char*>(source), count);
}

bool FileDescriptor::tryLock() const { return flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }

bool FileDescriptor::tryLockForWriting() const {
  struct flock wholeFile = {.l_type = F_WRLCK};
  return fcntl(descriptor_, F_OFD_SETLK, &wholeFile) == 0;
}

FileDescriptor FileDescriptor::claimAbandoned(const std::string& path, bool isFolder) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0 || !isOfAbandonedKind(named, isFolder)) return FileDescriptor();
  const int access = isFolder ? O_RDONLY | O_DIRECTORY : O_RDWR;
  FileDescriptor file(open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // A writer holds its draft with a record lock, but anyone else may hold a file with either kind.
  if (!file || !file.tryLock() || (!isFolder && !file.tryLockForWriting()) || !file.isAt(path)) return FileDescriptor();
  struct stat opened {};
  return fstat(file.get(), &opened) == 0 && isOfAbandonedKind(opened, isFolder) ? std::move(file) : FileDescriptor();
}

bool FileDescriptor::isAt(const std::string& path) const {
  struct stat opened {};
  struct stat named {};
  return fstat(descriptor_, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

FileReader::FileReader(std::wstring path) : path_(std::move(path)) {
  if (IPZFileProtocol* protocol = Filesystem::protocolFor(path_)) {
    if (!Filesystem::exists(path_)) return;
    protocol_ = protocol;
    size_ = Filesystem::fileSize(path_);
    return;
  }
  FileDescriptor file(open(PZStringUtils::wstring2String(path_).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  file_ = std::move(file);
  size_ = status.st_size;
}

FileReader::FileReader(std::wstring path, FileDescriptor file) : path_(std::move(path)) {
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  file_ = std::move(file);
  size_ = status.st_size;
}

std::optional<FileState> FileReader::state() const {
  struct stat status {};
  return file_ && fstat(file_.get(), &status) == 0 ? std::optional(FileState::of(status)) : std::nullopt;
}

bool FileReader::read(uint64_t offset, void* target, size_t count) const {
  if (!isOpen() || offset > size_ || count > size_ - offset) return false;
  if (count == 0) return true;
  if (!protocol_) return file_.readAt(offset, target, count);
  return guarded("IPZFileProtocol::read", false, [&] { return protocol_->read(path_.c_str(), offset, target, count); });
}

// Readers take record locks and editors the other kind of lock, so that neither waits for the other. A host's protocol
// may read a file that another process edits in place, and that editor must not reuse room that this reader may still
// read, so the lock is taken on the file of that name too.
void FileReader::announce() const {
  if (protocol_ && !lockedFile_) {
    FileDescriptor file(open(PZStringUtils::wstring2String(path_).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file && fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)) lockedFile_ = std::move(file);
  }
  struct flock wholeFile = {.l_type = F_RDLCK};
  const FileDescriptor& locked = protocol_ ? lockedFile_ : file_;
  if (locked) fcntl(locked.get(), F_OFD_SETLK, &wholeFile);
}

FileEditor::FileEditor(const std::wstring& path) {
  if (Filesystem::protocolFor(path)) return;
  std::string target = PZStringUtils::wstring2String(path);
  std::string refused;
  if (!followLinks(target, refused)) {
    PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(refused));
    return;
  }
  FileDescriptor file(open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file) error_ = errno;
  while (file && flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = errno;
      return;
    }
  }
  file_ = std::move(file);
}

bool FileEditor::hasReaders() const {
  struct flock wholeFile = {.l_type = F_WRLCK};
  return fcntl(file_.get(), F_OFD_GETLK, &wholeFile) != 0 || wholeFile.l_type != F_UNLCK;
}

void FileEditor::write(uint64_t offset, const void* source, size_t count) {
  // A write that stops short of its count without an error leaves `errno` as it was, so it is cleared first.
  errno = 0;
  if (error_ == 0 && !file_.writeAt(offset, source, count)) error_ = errno != 0 ? errno : EIO;
}

void FileEditor::truncate(uint64_t size) {
  if (ftruncate(file_.get(), static_cast<off_t>(size)) != 0 && error_ == 0) error_ = errno;
}

bool FileEditor::sync() {
  if (error_ == 0 && fdatasync(file_.get()) != 0) error_ = errno;
  return error_ == 0;
}

bool FileReplacer::isDraft(std::string_view name) {
  if (!name.starts_with(DraftPrefix)) return false;
  const std::string_view number = name.substr(DraftPrefix.size());
  return number.size() == DraftDigits &&
         std::ranges::all_of(number, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void FileReplacer::sweepDrafts(const std::wstring& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(PZStringUtils::wstring2String(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string& path = entry->path().native();
    if (!isDraft(entry->path().filename().native())) continue;
    if (const FileDescriptor abandoned = FileDescriptor::claimAbandoned(path, false);
        abandoned && unlink(path.c_str()) == 0) {
      PZLog::getLogFile()->addMessage(L"removed " + PZStringUtils::string2WString(path) +
                                      L", the draft of a write that was killed");
    }
  }
}

bool FileReplacer::destinationOf(const std::wstring& path, std::wstring& destination, std::string& cause) {
  std::string resolved = PZStringUtils::wstring2String(path);
  if (!followLinks(resolved, cause)) return false;
  destination = PZStringUtils::string2WString(resolved);
  return true;
}

FileReplacer::FileReplacer(const std::wstring& path, std::optional<unsigned> newMode)
    : FileReplacer(path, newMode, std::nullopt, true) {}

FileReplacer::FileReplacer(const std::wstring& path, std::optional<unsigned> newMode,
                           const std::optional<FileState>& looked)
    : FileReplacer(path, newMode, looked, false) {}

FileReplacer::FileReplacer(const std::wstring& path, std::optional<unsigned> newMode,
                           const std::optional<FileState>& looked, bool looksNow)
    : destination_(PZStringUtils::wstring2String(path)) {
  if (!followLinks(destination_, failure_)) return;
  const std::filesystem::path folder = std::filesystem::path(destination_).parent_path();
  folder_ = folder.empty() ? "." : folder.native();

  struct stat old {};
  const bool isThere = lstat(destination_.c_str(), &old) == 0;
  if (isThere && S_ISLNK(old.st_mode)) {
    std::error_code error;
    fail(destination_ + " is a link to " + std::filesystem::read_symlink(destination_, error).native() +
         ", which leads to no file, so nothing is put in its place");
    return;
  }
  looked_ = looksNow ? lookedAt(destination_) : looked;
  if (looked_ != lookedAt(destination_)) {
    hasChanged_ = true;
    fail(destination_ + " is no longer as it was looked at: " + describeChange(looked_, lookedAt(destination_)) +
         ", so it is left as it stands");
    return;
  }
  sweepDrafts(PZStringUtils::string2WString(folder_));

  if (isThere) {
    if (!S_ISREG(old.st_mode)) {
      fail("it is not a plain file");
      return;
    }
    // The folder may let this user replace a file that they may not change, as a group folder does.
    if (faccessat(AT_FDCWD, destination_.c_str(), W_OK, AT_EACCESS) != 0) {
      fail(destination_ + " may not be written by this user, so it is not replaced: " + messageOf(errno));
      return;
    }
  } else {
    mode_ = newMode.value_or(0666 & ~currentUmask());
    // Where the folder has a default access list, a new file takes it, as it would from `open`.
    unsigned inheritedMode = newMode.value_or(0666);
    if (readWhole([&](char* to, size_t size) { return getxattr(folder_.c_str(), DefaultAccessList, to, size); },
                  accessList_) &&
        inheritAccessList(accessList_, inheritedMode)) {
      mode_ = inheritedMode;
    } else {
      accessList_.clear();
    }
  }

  // The draft may be read by this user alone until it is complete.
  file_ = FileDescriptor(open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (file_) return;
  if (!hasNoUnnamedFiles()) {
    fail("no file can be made in " + folder_ + ": " + std::generic_category().message(errno));
    return;
  }
  for (int attempt = 0; attempt < DraftAttempts && !file_; ++attempt) {
    draft_ = folder_ + '/' + draftName();
    FileDescriptor draft(open(draft_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!draft && errno != EEXIST) break;
    // Where the file system has no locks, the draft is written unlocked; a sweep still passes over it while it grows.
    if (draft && (draft.tryLockForWriting() || errno != EAGAIN) && draft.isAt(draft_)) file_ = std::move(draft);
  }
  isNamed_ = bool(file_);
  if (!file_) fail("no file can be made in " + folder_ + ": " + std::generic_category().message(errno));
}

FileReplacer::~FileReplacer() {
  if (isNamed_) unlink(draft_.c_str());
}

void FileReplacer::fail(std::string cause) {
  if (failure_.empty()) failure_ = std::move(cause);
}

void FileReplacer::write(uint64_t offset, const void* source, size_t count) {
  constexpr uint64_t Step = 8 << 20;
  if (failure_.empty() && !file_.writeAt(offset, source, count)) {
    fail("it cannot be written: " + std::generic_category().message(errno ? errno : EIO));
  }
  // Only a start: the writing back goes on while the rest is made, and `publish` still waits for all of it.
  if (offset + count >= sentToDisk_ + Step) {
    sync_file_range(file_.get(), static_cast<off_t>(sentToDisk_), static_cast<off_t>(offset + count - sentToDisk_),
                    SYNC_FILE_RANGE_WRITE);
    sentToDisk_ = offset + count;
  }
}

bool FileReplacer::isAsLooked() {
  const std::optional<FileState> now = lookedAt(destination_);
  if (now == looked_) return true;
  hasChanged_ = true;
  fail(destination_ + " changed while its new content was written: " + describeChange(looked_, now) +
       ", so it is left as it stands");
  return false;
}

bool FileReplacer::keepAttributes() {
  if (!looked_) {
    return fchmod(file_.get(), mode_) == 0 &&
           (accessList_.empty() || fsetxattr(file_.get(), AccessList, accessList_.data(), accessList_.size(), 0) == 0);
  }
  // What the file has now, as the file that was looked at: the check that follows the exchange would tell another.
  // The draft may have taken the folder's default access list, but only the old file's counts. A group that this user
  // may not give the file is not given the group's permissions either.
  const unsigned mode = looked_->mode & 0777;
  struct stat old {};
  if (lstat(destination_.c_str(), &old) != 0) return false;
  if (fremovexattr(file_.get(), AccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  const bool keepsGroup = fchown(file_.get(), static_cast<uid_t>(-1), old.st_gid) == 0;
  std::string failure;
  if (!copyAttributes(destination_, file_.get(), failure)) {
    fail(failure);
    return false;
  }
  return fchmod(file_.get(), keepsGroup ? mode : mode & ~070u) == 0;
}

std::string FileReplacer::keptName(const std::string& path, const std::string& ending, int number) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char time[32];
  const std::string stem =
      path + ending + std::string(time, std::strftime(time, sizeof time, "%Y%m%dT%H%M%SZ", gmtime_r(&now, &utc)));
  return number == 1 ? stem : stem + '-' + std::to_string(number);
}

bool FileReplacer::nameDraft() {
  const bool keeps = looked_ && !keptEnding_.empty();
  const std::string ending = PZStringUtils::wstring2String(keptEnding_);
  constexpr int MaxKeptNumber = 100;
  const int attempts = keeps ? MaxKeptNumber : DraftAttempts;
  const std::string descriptor = "/proc/self/fd/" + std::to_string(file_.get());
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    const std::string name = keeps ? keptName(destination_, ending, attempt) : folder_ + '/' + draftName();
    if (!isNamed_) {
      // The draft gets a name only now, and holds no lock: it is complete, and too new to be swept.
      if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno == ENOENT && linkat(file_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
        draft_ = name;
        isNamed_ = true;
        return true;
      }
    } else if (!keeps) {
      unlockWholeFile(file_.get());
      return true;
    } else if (renameat2(AT_FDCWD, draft_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0 ||
               (isUnsupported(errno) && link(draft_.c_str(), name.c_str()) == 0 && unlink(draft_.c_str()) == 0)) {
      unlockWholeFile(file_.get());
      draft_ = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  fail(keeps && errno == EEXIST ? "the names " + keptName(destination_, ending, 1) + " to -" +
                                      std::to_string(MaxKeptNumber) + " are all taken"
                                : "it cannot be named in " + folder_ + ": " + messageOf(errno));
  return false;
}

bool FileReplacer::exchange() {
  if (renameat2(AT_FDCWD, draft_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0) {
    // Where the file system cannot exchange two files, as over NFS, a plain rename follows the last look; but a file
    // that is to be kept would have no name.
    const bool isUnoffered = isUnsupported(errno);
    if (isUnoffered && keptEnding_.empty() && rename(draft_.c_str(), destination_.c_str()) == 0) {
      isNamed_ = false;
      return true;
    }
    fail(isUnoffered ? "this file system cannot exchange two files, so " + destination_ + " is not replaced"
                     : "it cannot take the place of the old file: " + messageOf(errno));
    return false;
  }
  // The exchange moves the change time of both files, so what came out is compared in all else. That it was in the
  // state looked at an instant before, change time and all, was checked just before.
  std::optional<FileState> out = lookedAt(draft_);
  if (out && looked_) out->changedNanoseconds = looked_->changedNanoseconds;
  if (out == looked_) return true;
  hasChanged_ = true;
  fail(destination_ + " changed while its new content was written: " + describeChange(looked_, out) +
       ", so it is left as it stands");
  if (renameat2(AT_FDCWD, draft_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0 ||
      !file_.isAt(draft_)) {
    // What is at the draft's name now is not this draft, and it is nobody's to remove.
    isNamed_ = false;
    PZLog::getLogFile()->addMessage(PZStringUtils::string2WString("the file that took the place of " + destination_ +
                                                                  " while it was replaced is now " + draft_));
  }
  return false;
}

bool FileReplacer::takeEmptyPlace() {
  if (renameat2(AT_FDCWD, draft_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) == 0) return true;
  const bool isUnoffered = isUnsupported(errno);
  // A second name fails as well where the place is taken, and so does no more than the rename.
  if (isUnoffered && link(draft_.c_str(), destination_.c_str()) == 0) {
    unlink(draft_.c_str());
    return true;
  }
  if (errno == EEXIST) {
    hasChanged_ = true;
    fail(destination_ + " appeared while the new file was written, so it is left as it stands");
    return false;
  }
  if (isUnoffered && !lookedAt(destination_) && rename(draft_.c_str(), destination_.c_str()) == 0) return true;
  fail("it cannot take the place of the old file: " + messageOf(errno));
  return false;
}

bool FileReplacer::publish() {
  if (!failure_.empty()) return false;
  // An old file that is gone leaves nothing to keep or to lose, and the new one takes its mode.
  if (looked_ && !lookedAt(destination_)) {
    mode_ = looked_->mode & 0777;
    looked_.reset();
  }
  if (!isAsLooked()) return false;
  if (!keepAttributes() || fsync(file_.get()) != 0) {
    fail("it cannot be written: " + std::generic_category().message(errno));
    return false;
  }
  if (!nameDraft() || !isAsLooked()) return false;
  if (!looked_) {
    if (!takeEmptyPlace()) return false;
  } else {
    if (!exchange()) return false;
    // The draft's name holds the old file now, unless a plain rename put the draft in its place.
    if (isNamed_ && keptEnding_.empty()) unlink(draft_.c_str());
    if (isNamed_ && !keptEnding_.empty()) kept_ = draft_;
  }
  isNamed_ = false;
  file_ = FileDescriptor();
  return true;
}

std::wstring FileReplacer::kept() const { return PZStringUtils::string2WString(kept_); }

}  // namespace Kestrava::Brimvale::Utility
