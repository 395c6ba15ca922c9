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

/// Whether `path` itself is a link, wherever it leads; never for a file that a host's protocol reads.
bool isLink(const std::wstring& path);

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

/// The copy appears by rename: `to` is never seen half written, and only the file that was at `to` when the copy began
/// is replaced, as `FileReplacer` says. A new `to` takes the permissions of `from`. When it fails, `cause` says why.
bool copyFile(const std::wstring& from, const std::wstring& to, bool overwrite, std::string* cause = nullptr);
inline bool copy(const std::wstring& from, const std::wstring& to) { return copyFile(from, to, false); }

using Utility::FileState;

/// The state of the file that `path` names, links followed. None when there is no such file, and for a file that a
/// host's protocol reads.
std::optional<FileState> stateOf(const std::wstring& path);

/// Whether `path`, and each link on the way from it to what it names, belongs to this user or to `owner`. When not,
/// `cause` says which belongs to whom, or why it cannot be told.
bool belongsToUserOr(const std::wstring& path, std::optional<uid_t> owner, std::string& cause);

/// Opens `path` for reading where it is a plain file of this user or of `owner`, as the open file itself says, so that
/// nothing put in its place after a look at the path is read. None, with the cause, otherwise.
std::optional<FileReader> openOwnedBy(const std::wstring& path, std::optional<uid_t> owner, std::string& cause);

/// A file that was changed this recently may still be written: a copy or a download that pauses, or a writer that
/// opens the file again for each part. What has not changed for that long is no live writer's.
constexpr int64_t QuietSeconds = 15 * 60;

/// Why the file at `path`, in the state `state`, may still be being written, in words for the log: a process holds it
/// open for writing, or its content changed less than `QuietSeconds` ago. Empty when neither can be told.
std::string whyMayBeWritten(const std::wstring& path, const FileState& state);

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
