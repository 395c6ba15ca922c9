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
#include <filesystem>
#include <random>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr std::string_view DraftPrefix = ".quillora-";

/// Enough for any 32-bit number.
constexpr size_t MaxDraftDigits = 10;

constexpr int DraftAttempts = 8;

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
  while (file && flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  file_ = std::move(file);
}

bool FileEditor::hasReaders() const {
  struct flock wholeFile = {.l_type = F_WRLCK};
  return fcntl(file_.get(), F_OFD_GETLK, &wholeFile) != 0 || wholeFile.l_type != F_UNLCK;
}

void FileEditor::write(uint64_t offset, const void* source, size_t count) {
  failed_ = failed_ || !file_.writeAt(offset, source, count);
}

void FileEditor::truncate(uint64_t size) { failed_ |= ftruncate(file_.get(), static_cast<off_t>(size)) != 0; }

bool FileEditor::sync() { return !failed_ && fdatasync(file_.get()) == 0; }

bool FileReplacer::isDraft(std::string_view name) {
  if (!name.starts_with(DraftPrefix)) return false;
  const std::string_view number = name.substr(DraftPrefix.size());
  return !number.empty() && number.size() <= MaxDraftDigits &&
         std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

FileReplacer::FileReplacer(const std::wstring& path) : destination_(PZStringUtils::wstring2String(path)) {
  std::error_code absent;
  if (const auto real = std::filesystem::canonical(destination_, absent); !absent) destination_ = real;
  const std::filesystem::path folder = std::filesystem::path(destination_).parent_path();
  Filesystem::sweepDrafts(PZStringUtils::string2WString(folder.empty() ? "." : folder.native()));

  // A sweep in another process may lock a new draft before its writer does, and then removes it: try another name.
  // Where the file system has no locks, the draft is written unlocked, and no sweep can remove it either.
  for (int attempt = 0; attempt < DraftAttempts && !file_; ++attempt) {
    draft_ = folder / (std::string(DraftPrefix) + std::to_string(std::random_device()()));
    FileDescriptor draft(open(draft_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!draft && errno != EEXIST) break;
    if (draft && (draft.tryLock() || errno != EWOULDBLOCK) && draft.isAt(draft_)) file_ = std::move(draft);
  }
  if (!file_) fail();

  struct stat old {};
  if (file_ && stat(destination_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    if (!S_ISREG(old.st_mode) || fchmod(file_.get(), old.st_mode & 0777) != 0) fail();
  }
}

FileReplacer::~FileReplacer() {
  if (file_) unlink(draft_.c_str());
}

void FileReplacer::write(uint64_t offset, const void* source, size_t count) {
  if (!failed_ && !file_.writeAt(offset, source, count)) fail();
}

bool FileReplacer::publish() {
  if (failed_) return false;
  if (fsync(file_.get()) != 0 || rename(draft_.c_str(), destination_.c_str()) != 0) {
    fail();
    return false;
  }
  file_ = FileDescriptor();
  return true;
}

void FileReplacer::fail() {
  failed_ = true;
  if (error_ == 0) error_ = errno;
}

}  // namespace Kestrava::Brimvale::Utility
