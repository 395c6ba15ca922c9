#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace Kestrava::Brimvale::Utility {

/// A text file of bounded size. Safe from any thread, and failing to write it is never an error.
class PZLog {
 public:
  static constexpr uint64_t MaxBytes = 1 << 20;

  /// The process's log: quillora/quillora.log in $XDG_STATE_HOME, else in ~/.local/state.
  static PZLog* getLogFile();

  explicit PZLog(std::filesystem::path path) : path_(std::move(path)) {}

  /// Appends one line. A file that would outgrow `MaxBytes` is emptied first.
  void addMessage(std::wstring_view message, bool withTime = true) noexcept;

  const std::filesystem::path& getPath() const { return path_; }

 private:
  const std::filesystem::path path_;
  std::mutex mutex_;
};

/// Writes "`operation` failed: `cause`" to the process's log.
void logFailure(std::string_view operation, std::string_view cause) noexcept;

/// Text from a file or a host as a log line may hold it: in quotes, and cut after `MaxQuoted` bytes at the start of a
/// character, so that a line names a fault without carrying the content.
constexpr size_t MaxQuoted = 40;
std::string excerpt(std::string_view text);
std::string excerpt(std::wstring_view text);

}  // namespace Kestrava::Brimvale::Utility
