#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Tools {

/// The library writes the cause of each failure to the user's log, and a code alone often cannot tell it. A watch
/// notes where the log ends when it is made; `lastFailure` then finds what this process wrote after that.
class LogCause {
 public:
  LogCause();

  /// The text of the last line that this process logged since the watch was made and that tells of a failure, as the
  /// log wrote it: its controls escaped, without the time and the process. Empty where there is none, as when the log
  /// cannot be written or read.
  std::string lastFailure() const;

 private:
  std::filesystem::path path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  uint64_t size_ = 0;
};

/// `text` as the log writes it, so that a control character in a file name cannot act on the terminal.
std::string escaped(const std::string& text);

}  // namespace Tools
