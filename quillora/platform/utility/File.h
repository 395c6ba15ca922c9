#pragma once

#include <quillora/platform/utility/IPZFileProtocol.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Kestrava::Brimvale::Utility {

/// What tells one state of a file from another: which file it is, whose, its mode, its size and the times of its last
/// change of content and of anything at all. Every write, rename, link, `chmod` or `chown` moves the change time, and
/// no user can set it back, so a file whose state is the same is the file as it was looked at.
struct FileState {
  uint64_t device = 0;
  uint64_t inode = 0;
  uid_t owner = 0;
  unsigned mode = 0;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedNanoseconds = 0;

  static FileState of(const struct stat& status);

  bool isSameFile(const FileState& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileState&) const = default;
};

/// How a file went from `before` to `now`, for the log, such as "another file took its place"; none stands for no
/// file.
std::string describeChange(const std::optional<FileState>& before, const std::optional<FileState>& now);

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

  /// Reads the file that `file` has open, which `path` names for the log, never through the host's protocol; a file
  /// that is not regular does not open.
  FileReader(std::wstring path, FileDescriptor file);

  bool isOpen() const { return protocol_ || file_; }

  /// As it was when the file was opened.
  uint64_t size() const { return size_; }

  /// Reads exactly `count` bytes or answers false.
  bool read(uint64_t offset, void* target, size_t count) const;

  /// Makes this reader known to `FileEditor::hasReaders` for as long as it lives. It never waits. Through the host's
  /// protocol, that is so where the path names a regular file of this machine, which another process may edit.
  void announce() const;

  /// The state of the file that is read, whatever its path names now; none for a file that a host's protocol reads.
  std::optional<FileState> state() const;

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
/// the new one. Only the writer can read the draft; it takes its final permissions when it is complete.
///
/// It replaces only what it looked at. The state of the destination is noted when the replacer is made, or given to
/// it: no file, or a file in a `FileState`. `publish` takes the destination's place only while it is still in that
/// state: it exchanges the draft with the file that is there (`renameat2` with `RENAME_EXCHANGE`), compares what came
/// out with the state noted, and exchanges back where they differ, so that a file that arrived or changed meanwhile
/// stays as it stands. Where nothing was there, it takes the place only while nothing is (`RENAME_NOREPLACE`).
///
/// A file that it replaces gives the new one its mode, its group where this user may give it that (else the group has
/// no permissions), and its extended attributes, access lists among them, as the file is when it is replaced. A new
/// file takes what `open` would give it: the folder's default access list where it has one, else `newMode`, else what
/// the umask gives.
///
/// A file that this user may not write is never replaced, even where the folder would let it be. A link is followed as
/// the kernel would follow it: one in a sticky folder that anyone may write to only when it belongs to this user or to
/// the folder's owner, and no more than 40 in a row. Any other is refused, and so is a link that leads to no file: what
/// it leads to may be a share that is not mounted.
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

  /// Replaces only the file that was at `path` in the state `looked`, or takes the place only while there is none when
  /// `looked` is none.
  FileReplacer(const std::wstring& path, std::optional<unsigned> newMode, const std::optional<FileState>& looked);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();

  /// A failure is remembered and reported by `publish`. What is written from the start up is sent on to the disk
  /// while the rest is written, so that `publish` waits for less.
  void write(uint64_t offset, const void* source, size_t count);

  /// Makes `publish` keep the file that it replaces beside the new one, under the name that `keptName` gives with
  /// `ending`, instead of removing it. The old file itself takes that name, so that what a writer still sends to it
  /// lands there. Nothing is overwritten: the name is taken before the exchange.
  void keepReplacedAs(std::wstring ending) { keptEnding_ = std::move(ending); }

  bool publish();

  /// The name under which the replaced file is kept; empty where none is.
  std::wstring kept() const;

  /// Why the replacer failed, in words for the log; empty while nothing has.
  const std::string& failure() const { return failure_; }

  /// Whether it failed because the destination was not as it was looked at: it changed, arrived or went.
  bool hasChanged() const { return hasChanged_; }

  /// `path` + `ending` + the time in UTC, such as "20261229T192800Z", and from the second on "-2", "-3" and so on.
  static std::string keptName(const std::string& path, const std::string& ending, int number);

 private:
  FileReplacer(const std::wstring& path, std::optional<unsigned> newMode, const std::optional<FileState>& looked,
               bool looksNow);

  void fail(std::string cause);

  /// Fails, with the change, unless the destination is now in the state that was looked at.
  bool isAsLooked();

  /// Gives the complete draft the mode, group and attributes that it is to have; see `errno` when it answers false.
  bool keepAttributes();

  /// Gives the complete draft a name in the folder: a draft's, or the kept name where the old file is to be kept.
  bool nameDraft();

  /// Puts the named draft in the place of the file that was looked at, and checks what came out.
  bool exchange();

  /// Puts the named draft where nothing was, and only while nothing is.
  bool takeEmptyPlace();

  std::string destination_;
  std::string folder_;
  std::string draft_;
  FileDescriptor file_;
  bool isNamed_ = false;
  /// The state of the destination that was looked at; none where there was no file.
  std::optional<FileState> looked_;
  unsigned mode_ = 0;
  std::wstring keptEnding_;
  std::string kept_;
  bool hasChanged_ = false;
  /// What a new file takes from the folder's default access list; empty where there is none.
  std::string accessList_;
  std::string failure_;
  uint64_t sentToDisk_ = 0;
};

}  // namespace Kestrava::Brimvale::Utility
