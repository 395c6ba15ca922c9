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

/// The time and the process, so that a reader can tell apart the lines of two programs, or of two runs of one.
std::string linePrefix() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32];
  std::string prefix(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ ", gmtime_r(&now, &utc)));
  return prefix.append(program_invocation_short_name).append(1, '[').append(std::to_string(getpid())).append("] ");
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

void PZLog::addMessage(std::wstring_view message, bool withTime) noexcept { write(message, withTime, {}); }

void PZLog::addMessage(std::wstring_view message, std::string_view ending) noexcept { write(message, true, ending); }

void PZLog::write(std::wstring_view message, bool withTime, std::string_view ending) noexcept try {
  constexpr std::string_view Cut = "...";
  std::string line = withTime ? linePrefix() : "";
  bool isCut = false;
  const size_t room = MaxLineBytes - std::min(line.size() + Cut.size() + ending.size() + 1, MaxLineBytes);
  line += escapeControls(PZStringUtils::wstring2String(message.substr(0, MaxLineBytes)), room, &isCut);
  if (isCut || message.size() > MaxLineBytes) line += Cut;
  line.append(ending) += '\n';

  const std::scoped_lock lock(mutex_);
  FileDescriptor file = openForAppending(path_);
  if (!file) return;
  if (file.size() + line.size() > MaxBytes) {
    rotate(file, path_, line.size());
    file = openForAppending(path_);
    if (!file) return;
  }
  // One write with O_APPEND, so that the line lands whole after those of every other writer.
  [[maybe_unused]] const ssize_t written = ::write(file.get(), line.data(), line.size());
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
  for (const auto& [key, kept] : kept_) {
    if (kept.times < 2) continue;
    const size_t containers = kept.containers.size();
    const std::string count = " (" + (containers > 1 ? std::to_string(containers) + " containers, " : "") +
                              std::to_string(kept.times) + " times in all)";
    PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(kept.line.empty() ? key : kept.line), count);
  }
  if (unkept_ > 0) {
    PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(
        std::to_string(unkept_) + " more failures were not written, since so many others came before them"));
  }
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

bool RepeatedFailures::logFailure(std::string_view operation, std::string_view cause,
                                  std::optional<uint64_t> container) noexcept try {
  const std::string line = std::string(operation).append(" failed: ").append(cause);
  if (!note(line, line, container)) return false;
  PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(line));
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

bool RepeatedFailures::addMessage(const std::string& line, std::string_view key) noexcept try {
  if (!note(line, key.empty() ? line : key, std::nullopt)) return false;
  PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(line));
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

/// Whether the line is new. The log shows no more of a line than `PZLog::MaxLineBytes`, and no more is kept.
bool RepeatedFailures::note(const std::string& line, std::string_view key, std::optional<uint64_t> container) {
  std::string keptKey(key.substr(0, PZLog::MaxLineBytes));
  const std::scoped_lock lock(mutex_);
  auto known = kept_.find(keptKey);
  const bool isNew = known == kept_.end();
  if (isNew) {
    if (kept_.size() >= MaxKept) {
      ++unkept_;
      return false;
    }
    known = kept_.emplace(std::move(keptKey), Kept{}).first;
    if (line != key) known->second.line = line.substr(0, PZLog::MaxLineBytes);
  }
  ++known->second.times;
  if (container) known->second.containers.insert(*container);
  return isNew;
}

RepeatedFailures::Scope::Scope(RepeatedFailures& failures) noexcept
    : previous_(std::exchange(scopedFailures, &failures)) {}

RepeatedFailures::Scope::~Scope() { scopedFailures = previous_; }

std::string excerpt(std::string_view text) {
  std::string escaped;
  const size_t taken = escapeInto(text, MaxQuoted, escaped);
  std::string line(1, '\'');
  line.append(text.substr(0, taken)).append(taken < text.size() ? "...'" : "'");
  return line;
}

std::string excerpt(std::wstring_view text) {
  return excerpt(PZStringUtils::wstring2String(text.substr(0, MaxQuoted + 1)));
}

}  // namespace Kestrava::Brimvale::Utility
