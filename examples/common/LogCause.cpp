#include "common/LogCause.h"

#include <quillora/quillora.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace Tools {
namespace {

/// No run of a tool logs more than this; a larger gap since the watch began is read from its end.
constexpr uint64_t MaxRead = uint64_t{1} << 20;

/// Where the library logs: quillora/quillora.log in $XDG_STATE_HOME, else in ~/.local/state.
std::filesystem::path logPath() {
  const auto folder = [](const char* variable) {
    const char* value = secure_getenv(variable);
    return std::filesystem::path(value ? value : "");
  };
  std::filesystem::path state = folder("XDG_STATE_HOME");
  if (!state.is_absolute()) state = folder("HOME") / ".local/state";
  return state.is_absolute() ? state / "quillora/quillora.log" : std::filesystem::path();
}

/// The bytes of `path` from `offset` on, at most `MaxRead` of the last.
std::string readFrom(const std::filesystem::path& path, uint64_t offset) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return {};
  std::string text;
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > offset) {
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (size - offset > MaxRead) offset = size - MaxRead;
    text.resize(size - offset);
    const ssize_t count = pread(file, text.data(), text.size(), static_cast<off_t>(offset));
    text.resize(count > 0 ? static_cast<size_t>(count) : 0);
  }
  close(file);
  return text;
}

}  // namespace

LogCause::LogCause() : path_(logPath()) {
  struct stat status {};
  if (path_.empty() || stat(path_.c_str(), &status) != 0) return;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  size_ = static_cast<uint64_t>(status.st_size);
}

std::string LogCause::lastFailure() const {
  if (path_.empty()) return {};
  struct stat status {};
  std::string text;
  if (stat(path_.c_str(), &status) == 0 && (status.st_dev != device_ || status.st_ino != inode_)) {
    // The log filled up and was moved aside meanwhile: what came before the move is in the older file.
    if (inode_ != 0) text = readFrom(std::filesystem::path(path_).concat(".1"), size_);
    text += readFrom(path_, 0);
  } else {
    text = readFrom(path_, size_);
  }

  // A line is "TIME PROGRAM[PID] TEXT".
  std::string process(1, '[');
  process.append(std::to_string(getpid())).append("] ");
  std::string found;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const size_t program = line.find(' ');
    const size_t mark = line.find(process);
    if (program == line.npos || mark == line.npos || line.find(' ', program + 1) != mark + process.size() - 1) continue;
    const std::string_view message = line.substr(mark + process.size());
    if (message.find(" failed: ") != message.npos) found = message;
  }
  return found;
}

std::string escaped(const std::string& text) { return Kestrava::Brimvale::Utility::escapeControls(text); }

}  // namespace Tools
