#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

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
  return 022;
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
/// that leads nowhere is replaced itself. False, with the cause, when a link must not be followed.
bool followLinks(std::string& path, std::string& failure) {
  constexpr int MaxLinks = 40;
  std::string at = path;
  for (int link = 0; link < MaxLinks; ++link) {
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0) return true;
    if (!S_ISLNK(status.st_mode)) {
      path = at;
      return true;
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
  return true;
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

}  // namespace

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

bool FileReader::read(uint64_t offset, void* target, size_t count) const {
  if (!isOpen() || offset > size_ || count > size_ - offset) return false;
  if (count == 0) return true;
  if (!protocol_) return file_.readAt(offset, target, count);
  return guarded("IPZFileProtocol::read", false, [&] { return protocol_->read(path_.c_str(), offset, target, count); });
}

// Readers take record locks and editors the other kind of lock, so that neither waits for the other.
void FileReader::announce() const {
  struct flock wholeFile = {.l_type = F_RDLCK};
  if (file_) fcntl(file_.get(), F_OFD_SETLK, &wholeFile);
}

FileEditor::FileEditor(const std::wstring& path) {
  if (Filesystem::protocolFor(path)) return;
  FileDescriptor file(open(PZStringUtils::wstring2String(path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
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

FileReplacer::FileReplacer(const std::wstring& path, std::optional<unsigned> newMode)
    : destination_(PZStringUtils::wstring2String(path)) {
  if (!followLinks(destination_, failure_)) return;
  const std::filesystem::path folder = std::filesystem::path(destination_).parent_path();
  folder_ = folder.empty() ? "." : folder.native();
  Filesystem::sweepDrafts(PZStringUtils::string2WString(folder_));

  struct stat old {};
  if (stat(destination_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      fail("it is not a plain file");
      return;
    }
    mode_ = old.st_mode & 0777;
  } else {
    mode_ = newMode.value_or(0666 & ~currentUmask());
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
  if (failure_.empty() && !file_.writeAt(offset, source, count)) {
    fail("it cannot be written: " + std::generic_category().message(errno ? errno : EIO));
  }
}

bool FileReplacer::publish() {
  if (!failure_.empty()) return false;
  if (fchmod(file_.get(), mode_) != 0 || fsync(file_.get()) != 0) {
    fail("it cannot be written: " + std::generic_category().message(errno));
    return false;
  }
  if (!isNamed_) {
    // The draft gets a name only now, and holds no lock: it is complete, and too new to be swept.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(file_.get());
    for (int attempt = 0; attempt < DraftAttempts && !isNamed_; ++attempt) {
      draft_ = folder_ + '/' + draftName();
      isNamed_ = linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, draft_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                 (errno == ENOENT && linkat(file_.get(), "", AT_FDCWD, draft_.c_str(), AT_EMPTY_PATH) == 0);
      if (!isNamed_ && errno != EEXIST) break;
    }
    if (!isNamed_) {
      fail("it cannot be named in " + folder_ + ": " + std::generic_category().message(errno));
      return false;
    }
  } else {
    unlockWholeFile(file_.get());
  }
  if (rename(draft_.c_str(), destination_.c_str()) != 0) {
    fail("it cannot take the place of the old file: " + std::generic_category().message(errno));
    return false;
  }
  isNamed_ = false;
  file_ = FileDescriptor();
  return true;
}

}  // namespace Kestrava::Brimvale::Utility
