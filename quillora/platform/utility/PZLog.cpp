#include <quillora/platform/utility/Escapes.h>
#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace Kestrava::Brimvale::Utility {
namespace {

thread_local RepeatedFailures* scopedFailures = nullptr;

std::filesystem::path userLogPath() {
  const auto folder = [](const char* variable) {
    const char* value = secure_getenv(variable);
    return std::filesystem::path(value ? value : "");
  };
  std::filesystem::path state = folder("XDG_STATE_HOME");
  if (!state.is_absolute()) state = folder("HOME") / ".local/state";
  return state.is_absolute() ? state / "quillora/quillora.log" : std::filesystem::path();
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32];
  return {text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ ", gmtime_r(&now, &utc))};
}

/// Opens the log for appending, making its folder when it has none.
FileDescriptor openForAppending(const std::filesystem::path& path) {
  const auto open = [&] {
    return FileDescriptor(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
  };
  FileDescriptor file = open();
  if (!file && errno == ENOENT) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    file = open();
  }
  return file;
}

/// Moves a full log aside. Writers of every process that find it full take its lock in turn, and only the first that
/// still finds it full and in its place moves it, so that a log is never moved over the full one before it.
void rotate(const FileDescriptor& file, const std::filesystem::path& path, size_t lineBytes) {
  if (flock(file.get(), LOCK_EX) != 0) return;
  if (file.isAt(path) && file.size() + lineBytes > PZLog::MaxBytes) {
    std::rename(path.c_str(), (path.string() + ".1").c_str());
  }
  flock(file.get(), LOCK_UN);
}

}  // namespace

PZLog* PZLog::getLogFile() {
  // Never destroyed: a host's static objects may still log while the process exits.
  static auto* const log = new PZLog(userLogPath());
  return log;
}

void PZLog::addMessage(std::wstring_view message, bool withTime) noexcept try {
  constexpr std::string_view Cut = "...";
  std::string line = withTime ? timeStamp() : "";
  bool isCut = false;
  const size_t room = MaxLineBytes - line.size() - Cut.size() - 1;
  line += escapeControls(PZStringUtils::wstring2String(message.substr(0, MaxLineBytes)), room, &isCut);
  if (isCut || message.size() > MaxLineBytes) line += Cut;
  line += '\n';

  const std::scoped_lock lock(mutex_);
  FileDescriptor file = openForAppending(path_);
  if (!file) return;
  if (file.size() + line.size() > MaxBytes) {
    rotate(file, path_, line.size());
    file = openForAppending(path_);
    if (!file) return;
  }
  // One write with O_APPEND, so that the line lands whole after those of every other writer.
  [[maybe_unused]] const ssize_t written = write(file.get(), line.data(), line.size());
} catch (const std::exception&) {
  // There is nowhere left to report it.
}

void logFailure(std::string_view operation, std::string_view cause) noexcept try {
  if (scopedFailures) {
    scopedFailures->logFailure(operation, cause);
    return;
  }
  PZLog::getLogFile()->addMessage(
      PZStringUtils::string2WString(std::string(operation).append(" failed: ").append(cause)));
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

void logLine(const std::string& line) noexcept try {
  if (scopedFailures) {
    scopedFailures->addMessage(line);
    return;
  }
  PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(line));
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

RepeatedFailures::~RepeatedFailures() try {
  for (const auto& [line, count] : counts_) {
    if (count > 1) {
      PZLog::getLogFile()->addMessage(
          PZStringUtils::string2WString(line + " (" + std::to_string(count) + " times in all)"));
    }
  }
  if (unkept_ > 0) {
    PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(
        std::to_string(unkept_) + " more failures were not written, since so many others came before them"));
  }
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

bool RepeatedFailures::logFailure(std::string_view operation, std::string_view cause) noexcept try {
  return addMessage(std::string(operation).append(" failed: ").append(cause));
} catch (const std::bad_alloc&) {
  return false;
}

bool RepeatedFailures::addMessage(const std::string& line) noexcept try {
  {
    const std::scoped_lock lock(mutex_);
    if (const auto known = counts_.find(line); known != counts_.end()) {
      ++known->second;
      return false;
    }
    if (counts_.size() >= MaxKept) {
      ++unkept_;
      return false;
    }
    counts_.emplace(line, 1);
  }
  PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(line));
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

RepeatedFailures::Scope::Scope(RepeatedFailures& failures) noexcept
    : previous_(std::exchange(scopedFailures, &failures)) {}

RepeatedFailures::Scope::~Scope() { scopedFailures = previous_; }

std::string excerpt(std::string_view text) {
  bool isCut = false;
  std::string line(1, '\'');
  line.append(escapeControls(text, MaxQuoted, &isCut)).append(isCut ? "...'" : "'");
  return line;
}

std::string excerpt(std::wstring_view text) {
  return excerpt(PZStringUtils::wstring2String(text.substr(0, MaxQuoted + 1)));
}

}  // namespace Kestrava::Brimvale::Utility
