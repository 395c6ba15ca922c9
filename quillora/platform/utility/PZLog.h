#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Kestrava::Brimvale::Utility {

/// A text file of bounded size, shared by every process of a user. Safe from any thread, and failing to write it is
/// never an error.
class PZLog {
 public:
  static constexpr uint64_t MaxBytes = 1 << 20;

  /// The longest line, with its time stamp and its line feed. What is cut off ends in "...".
  static constexpr size_t MaxLineBytes = 4096;

  /// The process's log: quillora/quillora.log in $XDG_STATE_HOME, else in ~/.local/state.
  static PZLog* getLogFile();

  explicit PZLog(std::filesystem::path path) : path_(std::move(path)) {}

  /// Appends one physical line, in one write, so that the lines of writers in several processes never mix. A control
  /// character is written as an escape such as `\n` or `\x1b`, and so is a byte that is not UTF-8. A file that would
  /// outgrow `MaxBytes` first becomes `getPath()` + ".1", in place of the one before it.
  void addMessage(std::wstring_view message, bool withTime = true) noexcept;

  const std::filesystem::path& getPath() const { return path_; }

 private:
  const std::filesystem::path path_;
  std::mutex mutex_;
};

/// Writes "`operation` failed: `cause`" to the process's log, or through the `RepeatedFailures::Scope` of this thread.
void logFailure(std::string_view operation, std::string_view cause) noexcept;

/// Writes `line` to the process's log, or through the `RepeatedFailures::Scope` of this thread.
void logLine(const std::string& line) noexcept;

/// Logs each distinct failure once for as long as it lives. One that recurs is counted, and when this ends one more
/// line gives its count. Safe from any thread; it costs nothing until a failure comes.
class RepeatedFailures {
 public:
  RepeatedFailures() = default;
  RepeatedFailures(const RepeatedFailures&) = delete;
  RepeatedFailures& operator=(const RepeatedFailures&) = delete;
  ~RepeatedFailures();

  /// Whether the line was written now.
  bool logFailure(std::string_view operation, std::string_view cause) noexcept;

  /// Writes `line` as `PZLog::addMessage` does, unless it was written before.
  bool addMessage(const std::string& line) noexcept;

  /// While one lives, `logFailure` on its thread goes through `failures`, so that work done again, such as opening a
  /// project once more for a query, repeats no line.
  class Scope {
   public:
    explicit Scope(RepeatedFailures& failures) noexcept;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    RepeatedFailures* const previous_;
  };

 private:
  /// So many distinct lines are remembered, at most a MiB; those past them are only counted.
  static constexpr size_t MaxKept = 256;

  std::mutex mutex_;
  std::unordered_map<std::string, uint64_t> counts_;
  uint64_t unkept_ = 0;
};

/// Text from a file or a host as a log line may hold it: in quotes, each control character escaped, and cut after
/// `MaxQuoted` bytes of that at the start of a character or an escape, so that a line names a fault without carrying
/// the content.
constexpr size_t MaxQuoted = 40;
std::string excerpt(std::string_view text);
std::string excerpt(std::wstring_view text);

}  // namespace Kestrava::Brimvale::Utility
