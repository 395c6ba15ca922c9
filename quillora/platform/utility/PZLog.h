#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Kestrava::Brimvale::Utility {

/// A text file of bounded size, shared by every process of a user. Safe from any thread, and failing to write it is
/// never an error.
class PZLog {
 public:
  static constexpr uint64_t MaxBytes = 1 << 20;

  /// The longest line, with its time stamp, its process and its line feed. What is cut off ends in "...".
  static constexpr size_t MaxLineBytes = 4096;

  /// The process's log: quillora/quillora.log in $XDG_STATE_HOME, else in ~/.local/state.
  static PZLog* getLogFile();

  explicit PZLog(std::filesystem::path path) : path_(std::move(path)) {}

  /// Appends one physical line, in one write, so that the lines of writers in several processes never mix. With
  /// `withTime`, the line begins with the time and the process: "2026-12-29T10:35:30Z quillora-view[4242] ". A control
  /// character is written as an escape such as `\n` or `\x1b`, and so is a backslash (`\\`) and a byte that is not
  /// UTF-8. A file that would outgrow `MaxBytes` first becomes `getPath()` + ".1", in place of the one before it.
  void addMessage(std::wstring_view message, bool withTime = true) noexcept;

  /// The same with the time, but `ending`, which has no control character, is never cut off.
  void addMessage(std::wstring_view message, std::string_view ending) noexcept;

  const std::filesystem::path& getPath() const { return path_; }

 private:
  void write(std::wstring_view message, bool withTime, std::string_view ending) noexcept;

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

  /// Whether the line was written now. A failure that meets one of many containers of a file gives its `container`,
  /// and names the file in `cause`: one line tells of all the containers, and its count says how many they were.
  bool logFailure(std::string_view operation, std::string_view cause,
                  std::optional<uint64_t> container = std::nullopt) noexcept;

  /// Writes `line` as `PZLog::addMessage` does, unless a line of the same `key` was written before. The key is the line
  /// itself unless it is given.
  bool addMessage(const std::string& line, std::string_view key = {}) noexcept;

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
  /// So many distinct lines are remembered, each cut as the log cuts it; those past them are only counted.
  static constexpr size_t MaxKept = 256;

  struct Kept {
    /// Empty where it is the key.
    std::string line;
    uint64_t times = 0;
    std::unordered_set<uint64_t> containers;
  };

  bool note(const std::string& line, std::string_view key, std::optional<uint64_t> container);

  std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;
  uint64_t unkept_ = 0;
};

/// Text from a file or a host as a log line may hold it: in quotes, and cut where its escaped form, as the log writes
/// it, would pass `MaxQuoted` bytes, so that a line names a fault without carrying the content.
constexpr size_t MaxQuoted = 40;
std::string excerpt(std::string_view text);
std::string excerpt(std::wstring_view text);

}  // namespace Kestrava::Brimvale::Utility
