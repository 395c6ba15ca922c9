#pragma once

#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/IPZFileProtocol.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Paths and files. A failure is an answer, never an exception.
namespace Kestrava::Brimvale::Utility::Filesystem {

/// Installs the host's protocol for the whole process; null goes back to this machine's files.
void externalFileProtocol(IPZFileProtocol* protocol);

/// The protocol through which `path` is read, or null. The library's own temporary folders are always local.
IPZFileProtocol* protocolFor(const std::wstring& path);

bool exists(const std::wstring& path);
bool isFile(const std::wstring& path);
bool isDirectory(const std::wstring& path);

/// Why `path` cannot be opened for reading, in words for the log, such as "it does not exist"; empty when it can.
std::string whyUnreadable(const std::wstring& path);

/// 0 when there is no such file.
uint64_t fileSize(const std::wstring& path);

/// The entries of `folder` as paths that can be opened, sorted.
std::vector<std::wstring> list(const std::wstring& folder, bool recursive);

/// Makes a folder that only its owner can enter, named after `name` with an unpredictable ending, in this user's own
/// folder "quillora-UID" of $TMPDIR (or of /tmp when that is unset or empty). While another user holds that name, it
/// goes in $XDG_RUNTIME_DIR when that is private, else in a private folder made for the process beside it, and the log
/// says so once. It is locked until `removeAll` or the end of the process. First it removes the folders made after the
/// same name there that killed processes left: those that nobody holds and that have not changed for a while. When it
/// fails, `cause` says why, with the path.
bool createTempDirectory(std::wstring& folder, const std::wstring& name, std::string* cause = nullptr);

/// A descriptor of `folder` to make files in with `openat` and `mkdirat`. For a folder of `createTempDirectory` it is
/// the very folder that was made, whatever its path leads to now. No descriptor when it is not a folder.
FileDescriptor openFolder(const std::wstring& folder);

/// The copy appears by rename: `to` is never seen half written. A new `to` takes the permissions of `from`. When it
/// fails, `cause` says why. `mayReplace`, when given, is asked once the copy is complete, just before it takes the
/// place of `to`: false leaves `to` as it is, and the copy fails with the cause that it gives.
bool copyFile(const std::wstring& from, const std::wstring& to, bool overwrite, std::string* cause = nullptr,
              const std::function<bool(std::string& cause)>& mayReplace = nullptr);
inline bool copy(const std::wstring& from, const std::wstring& to) { return copyFile(from, to, false); }

/// What tells one state of a file from another: which file it is, whose, its size and the time of its last change.
struct FileState {
  uint64_t device = 0;
  uint64_t inode = 0;
  uid_t owner = 0;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;

  bool isSameFile(const FileState& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileState&) const = default;
};

/// The state of the file that `path` names, links followed. None when there is no such file, and for a file that a
/// host's protocol reads.
std::optional<FileState> stateOf(const std::wstring& path);

/// Whether `path`, and each link on the way from it to what it names, belongs to this user or to `owner`. When not,
/// `cause` says which belongs to whom, or why it cannot be told.
bool belongsToUserOr(const std::wstring& path, std::optional<uid_t> owner, std::string& cause);

/// Gives the file `path`, which is no link, a second name beside it: `path` + `ending` + the time in UTC, such as
/// "20261229T192800Z", or where that is taken the same with "-2", "-3" and so on. Nothing is overwritten. The new
/// name is a hard link, so that what is still written to the file shows under it too, or a copy where the file system
/// makes no hard link of the file. None, with the cause, when neither can be made.
std::optional<std::wstring> keepBeside(const std::wstring& path, const std::wstring& ending, std::string& cause);

/// Gives or takes the owner's permission to write.
bool setWritePermissions(const std::wstring& path, bool writable);

bool remove(const std::wstring& path);
bool removeAll(const std::wstring& folder);

std::wstring parentPath(const std::wstring& path);
std::wstring filename(const std::wstring& path);

/// The file name without its extension.
std::wstring basename(const std::wstring& path);

/// With the dot.
std::wstring extension(const std::wstring& path);
std::wstring lowercaseExtension(const std::wstring& path);

/// `path` as an absolute path without "." and "..", taken from `base` when it is relative. It may use either separator.
std::wstring canonical(const std::wstring& path, const std::wstring& base);

/// A path that names the same file whatever the working folder becomes. One for a host's protocol stays as it is.
std::wstring anchored(const std::wstring& path);

/// The way from `folder` to `path`.
std::wstring makeRelative(const std::wstring& folder, const std::wstring& path);

/// Looks for a file whose path was stored on some machine, with either separator: where an absolute path says, then in
/// each folder under its relative path, then in each folder under its bare name.
bool findFirstExisting(std::wstring& found, const std::wstring& path, const std::vector<std::wstring>& folders);

}  // namespace Kestrava::Brimvale::Utility::Filesystem
