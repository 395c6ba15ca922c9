#pragma once

#include <quillora/platform/utility/IPZFileProtocol.h>

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Kestrava::Brimvale::Utility {

/// Owns an open file of this machine.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~FileDescriptor();

  explicit operator bool() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  uint64_t size() const;

  /// Both move exactly `count` bytes or answer false.
  bool readAt(uint64_t offset, void* target, size_t count) const;
  bool writeAt(uint64_t offset, const void* source, size_t count) const;

  /// Takes the file's exclusive `flock` unless another open file holds it; see `errno` when it answers false. The lock
  /// lasts until the last copy of this descriptor closes, or the process ends however it ends.
  bool tryLock() const;

  /// The same with a record lock of the whole file, which needs a descriptor open for writing. Unlike `flock`, it holds
  /// between the clients of a network file system.
  bool tryLockForWriting() const;

  /// Opens and locks what a killed process left at `path`: a regular file with one link, or a folder that only its
  /// owner can enter, of this user, unchanged for a while, that no live process holds by either kind of lock. Anything
  /// else gives no descriptor. A link is never followed, and nothing is opened that could block.
  static FileDescriptor claimAbandoned(const std::string& path, bool isFolder);

  /// Whether `path`, a link not followed, names this very file.
  bool isAt(const std::string& path) const;

 private:
  int descriptor_;
};

/// Reads a file at offsets, through the host's file protocol when one is installed. Nothing is mapped, so a file that
/// is cut short gives a failed read and not a signal.
class FileReader {
 public:
  /// Only a regular file opens: a pipe or a device could block for ever.
  explicit FileReader(std::wstring path);

  bool isOpen() const { return protocol_ || file_; }

  /// As it was when the file was opened.
  uint64_t size() const { return size_; }

  /// Reads exactly `count` bytes or answers false.
  bool read(uint64_t offset, void* target, size_t count) const;

  /// Makes this reader known to `FileEditor::hasReaders` for as long as it lives. It never waits. Through the host's
  /// protocol, that is so where the path names a regular file of this machine, which another process may edit.
  void announce() const;

 private:
  std::wstring path_;
  IPZFileProtocol* protocol_ = nullptr;
  FileDescriptor file_;
  /// Through the host's protocol, the file of this machine that holds the lock, once announced; it is never read.
  mutable FileDescriptor lockedFile_;
  uint64_t size_ = 0;
};

/// Changes a file in place. Editors of one file, in any process, wait for each other.
class FileEditor {
 public:
  /// A file that is read through the host's protocol does not open, because the protocol cannot write. Links are
  /// followed as `FileReplacer` follows them; one that is refused is logged, and nothing opens.
  explicit FileEditor(const std::wstring& path);

  bool isOpen() const { return bool(file_); }
  /// The `errno` of the first failure to open, write or sync; 0 while there is none, and for a file that is read
  /// through the host's protocol.
  int error() const { return error_; }
  uint64_t size() const { return file_.size(); }
  bool read(uint64_t offset, void* target, size_t count) const { return file_.readAt(offset, target, count); }

  /// Whether any process has an announced reader on the file; true when that cannot be told.
  bool hasReaders() const;

  /// A failure is remembered and reported by `sync`.
  void write(uint64_t offset, const void* source, size_t count);
  void truncate(uint64_t size);

  /// Waits until all that was written is on the disk.
  bool sync();

 private:
  FileDescriptor file_;
  int error_ = 0;
};

/// Writes a file beside its destination and publishes it by rename, so that a kill or a failure leaves the old file or
/// the new one. Only the writer can read the draft; it takes its final permissions when it is complete. A file that it
/// replaces keeps its mode, its group where this user may give it that (else its group has no permissions), and its
/// extended attributes, access lists among them. A new file takes what `open` would give it: the folder's default
/// access list where it has one, else `newMode`, else what the umask gives.
///
/// A file that this user may not write is never replaced, even where the folder would let it be. A link is followed as
/// the kernel would follow it: one in a sticky folder that anyone may write to only when it belongs to this user or to
/// the folder's owner, and no more than 40 in a row. Any other is refused.
///
/// Where the file system can, the draft has no name until it is complete, so a kill leaves nothing. Elsewhere it is
/// named as `isDraft` says and locked while it is written, and each replacer first sweeps its folder as `sweepDrafts`
/// does.
class FileReplacer {
 public:
  /// Whether a file of this name is a draft: ".quillora-draft-" and 16 lower-case hexadecimal digits.
  static bool isDraft(std::string_view name);

  /// Removes the drafts in `folder` that killed writers left: regular files of this user with one link that nobody
  /// holds and that have not changed for a while, so that a live writer that takes no locks, or whose locks this client
  /// cannot see, keeps its draft. It touches nothing else, logs each removal, and passes over a folder that it cannot
  /// read.
  static void sweepDrafts(const std::wstring& folder);

  /// The file that a replacer of `path` would replace: `path` with the links that it ends in followed by the rule
  /// above. False, with the cause, when a link must not be followed.
  static bool destinationOf(const std::wstring& path, std::wstring& destination, std::string& cause);

  explicit FileReplacer(const std::wstring& path, std::optional<unsigned> newMode = std::nullopt);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();

  /// A failure is remembered and reported by `publish`. What is written from the start up is sent on to the disk
  /// while the rest is written, so that `publish` waits for less.
  void write(uint64_t offset, const void* source, size_t count);

  bool publish();

  /// Why the replacer failed, in words for the log; empty while nothing has.
  const std::string& failure() const { return failure_; }

 private:
  void fail(std::string cause);

  /// Gives the complete draft the mode, group and attributes that it is to have; see `errno` when it answers false.
  bool keepAttributes();

  std::string destination_;
  std::string folder_;
  std::string draft_;
  FileDescriptor file_;
  bool isNamed_ = false;
  bool replaces_ = false;
  unsigned mode_ = 0;
  gid_t group_ = 0;
  /// What a new file takes from the folder's default access list; empty where there is none.
  std::string accessList_;
  std::string failure_;
  uint64_t sentToDisk_ = 0;
};

}  // namespace Kestrava::Brimvale::Utility
