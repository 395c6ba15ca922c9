#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Import {

/// No table has lines this long; one that does is refused before it is held.
constexpr size_t MaxLineBytes = size_t{1} << 20;

/// Reads lines from a file or the standard input, whether it is compressed with gzip or not. Gzip members that follow
/// one another, as `cat a.gz b.gz` makes them, are read as one text, and zeros after the last are passed over, as
/// `zcat` passes them; other bytes after it are a failure, since they may be a member cut short.
///
/// zlib's own gzip reader would read members one after another as well, but it takes any bytes after the first member
/// silently as the end, and so would hide a damaged table.
class LineReader {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader();

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Empty unless the file could not be opened, or reading failed.
  const std::string& failure() const { return failure_; }

  /// Whether reading stopped at a line longer than `MaxLineBytes`.
  bool isLineTooLong() const { return isLineTooLong_; }

  /// The share of the file read so far, from 0 to 1, or a negative number where its size is not known.
  double share() const;

  /// False at the end, and on failure. A line ends at a line feed, a carriage return and line feed, or a carriage
  /// return alone; a CRLF line keeps its carriage return, which the table reads as a blank.
  bool next(std::string& line);

 private:
  /// Reads more of the file after the input not yet used; false at its end, and on failure.
  bool readInput();

  /// Whether the input left, to the end of the file, is all zeros.
  bool isZerosToTheEnd();

  /// Puts the next text into `buffered_`; false at the end, and on failure.
  bool fill();

  int fd_;
  z_stream stream_{};
  std::vector<Bytef> input_;
  uint64_t consumed_ = 0;
  uint64_t fileSize_ = 0;
  bool isCompressed_ = false;
  bool isBetweenMembers_ = false;
  bool isLineTooLong_ = false;
  bool isAfterReturn_ = false;
  std::string buffered_;
  size_t start_ = 0;
  std::string failure_;
};

}  // namespace Import
