#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr size_t MaxMessageLength = 4096;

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

}  // namespace

PZLog* PZLog::getLogFile() {
  // Never destroyed: a host's static objects may still log while the process exits.
  static auto* const log = new PZLog(userLogPath());
  return log;
}

void PZLog::addMessage(std::wstring_view message, bool withTime) noexcept try {
  std::string line = (withTime ? timeStamp() : "") + PZStringUtils::wstring2String(message.substr(0, MaxMessageLength));
  if (!line.ends_with('\n')) line += '\n';

  const std::scoped_lock lock(mutex_);
  std::filesystem::create_directories(path_.parent_path());
  const FileDescriptor file(open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!file) return;
  if (file.size() + line.size() > MaxBytes && ftruncate(file.get(), 0) != 0) return;
  file.writeAt(file.size(), line.data(), line.size());
} catch (const std::exception&) {
  // There is nowhere left to report it.
}

void logFailure(std::string_view operation, std::string_view cause) noexcept try {
  PZLog::getLogFile()->addMessage(
      PZStringUtils::string2WString(std::string(operation).append(" failed: ").append(cause)));
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

std::string excerpt(std::string_view text) {
  // Cut at the start of a character, so that the line stays UTF-8.
  size_t end = std::min(text.size(), MaxQuoted);
  while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  std::string line(1, '\'');
  line.append(text.data(), end).append(end < text.size() ? "...'" : "'");
  return line;
}

std::string excerpt(std::wstring_view text) {
  return excerpt(PZStringUtils::wstring2String(text.substr(0, MaxQuoted + 1)));
}

}  // namespace Kestrava::Brimvale::Utility
