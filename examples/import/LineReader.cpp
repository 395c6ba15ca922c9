/*
 * Turns a file or the standard input into lines of text. `next` cuts lines out of `buffered_` and
 * has `fill` replace it once it is used up; `fill` passes raw input on or inflates it, and gets
 * that input from `readInput`. The unread input is described by `stream_.next_in` and
 * `stream_.avail_in` even where nothing is compressed, so both kinds share one account of it.
 * Errors are kept in `failure_`, which a caller must look at after `next` returns false.
 */
#include "import/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Import {

LineReader::LineReader(const std::string& path)
    : fd_(path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) {
    failure_ = std::strerror(errno);
    return;
  }
  struct stat status {};
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) fileSize_ = static_cast<uint64_t>(status.st_size);
  input_.resize(1 << 17);
  // A pipe may deliver a single byte at a time, and the signature can be judged only once two are
  // there.
  while (stream_.avail_in < 2 && readInput()) {
  }
  isCompressed_ = stream_.avail_in >= 2 && input_[0] == 0x1F && input_[1] == 0x8B;
  // 15 asks for the largest window, and the added 16 makes zlib expect a gzip header and trailer.
  if (isCompressed_ && inflateInit2(&stream_, 15 + 16) != Z_OK) failure_ = "zlib cannot start";
}

LineReader::~LineReader() {
  if (isCompressed_) inflateEnd(&stream_);
  if (fd_ > STDIN_FILENO) close(fd_);
}

double LineReader::share() const {
  if (fileSize_ == 0) return -1;
  // `consumed_` counts bytes before inflation, as `fileSize_` does. The minimum keeps the share at
  // 1 if the file grows while it is read.
  return static_cast<double>(std::min(consumed_ - stream_.avail_in, fileSize_)) / static_cast<double>(fileSize_);
}

bool LineReader::next(std::string& line) {
  line.clear();
  for (;;) {
    // A line feed after a carriage return that ended the line before belongs to that line end.
    if (isAfterReturn_ && start_ < buffered_.size()) {
      isAfterReturn_ = false;
      if (buffered_[start_] == '\n') ++start_;
    }
    const char* const begin = buffered_.data() + start_;
    const size_t left = buffered_.size() - start_;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', left));
    // A carriage return ends a line too, as old Mac tables end them, unless a line feed follows it.
    const size_t before = feed ? static_cast<size_t>(feed - begin) : left;
    const auto* ret = static_cast<const char*>(std::memchr(begin, '\r', before));
    // In "a\r\nb" the feed follows directly, so the line ends there. A return that is the last
    // byte buffered ends its line at once, and `isAfterReturn_` remembers to drop a feed that
    // opens the next buffer.
    const bool endsAtReturn = ret && ret + 1 != feed;
    const size_t taken = endsAtReturn ? static_cast<size_t>(ret - begin) : before;
    if (line.size() + taken > MaxLineBytes) {
      isLineTooLong_ = true;
      return false;
    }
    line.append(begin, taken);
    if (endsAtReturn || feed) {
      start_ += taken + 1;
      isAfterReturn_ = endsAtReturn;
      return true;
    }
    start_ = 0;
    buffered_.clear();
    // A last line without a line end still counts, but one that a failure cut off does not.
    if (!failure_.empty() || !fill()) return failure_.empty() && !line.empty();
  }
}

bool LineReader::readInput() {
  if (stream_.avail_in > 0 && stream_.next_in != input_.data())
    std::memmove(input_.data(), stream_.next_in, stream_.avail_in);
  stream_.next_in = input_.data();
  for (;;) {
    // Callers come here with fewer than two bytes unread, so there is room; a full buffer would
    // make `read` return 0, which looks like the end.
    const ssize_t count = read(fd_, input_.data() + stream_.avail_in, input_.size() - stream_.avail_in);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failure_ = std::strerror(errno);
    if (count <= 0) return false;
    stream_.avail_in += static_cast<unsigned>(count);
    consumed_ += static_cast<uint64_t>(count);
    return true;
  }
}

bool LineReader::isZerosToTheEnd() {
  do {
    if (!std::all_of(stream_.next_in, stream_.next_in + stream_.avail_in, [](Bytef byte) { return byte == 0; }))
      return false;
    stream_.avail_in = 0;
  } while (readInput());
  return failure_.empty();
}

bool LineReader::fill() {
  if (!isCompressed_) {
    if (stream_.avail_in == 0 && !readInput()) return false;
    buffered_.assign(reinterpret_cast<const char*>(stream_.next_in), stream_.avail_in);
    stream_.avail_in = 0;
    return true;
  }
  buffered_.resize(1 << 18);
  stream_.next_out = reinterpret_cast<Bytef*>(buffered_.data());
  stream_.avail_out = static_cast<unsigned>(buffered_.size());
  // A header or an empty member uses up input without giving text, so this goes on until there is
  // some; an empty result would tell `next` that the text has ended.
  while (stream_.avail_out == buffered_.size()) {
    if (stream_.avail_in == 0 && !readInput()) {
      if (failure_.empty() && !isBetweenMembers_) failure_ = "the gzip data is cut short";
      break;
    }
    if (isBetweenMembers_) {
      // Another member must begin with the two bytes of gzip's signature.
      if (stream_.avail_in < 2 && readInput()) continue;
      if (stream_.avail_in < 2 || stream_.next_in[0] != 0x1F || stream_.next_in[1] != 0x8B) {
        // Taken first, because `isZerosToTheEnd` uses up the input.
        const uint64_t end = consumed_ - stream_.avail_in;
        if (!isZerosToTheEnd() && failure_.empty())
          failure_ = "the gzip data ends at byte " + std::to_string(end) + ", and other bytes follow it";
        break;
      }
      inflateReset(&stream_);
      isBetweenMembers_ = false;
    }
    const int code = inflate(&stream_, Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      isBetweenMembers_ = true;
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      failure_ = stream_.msg ? stream_.msg : "the gzip data is damaged";
      break;
    }
  }
  // Text inflated before a failure is kept, so its lines are still handed out before `next` stops.
  buffered_.resize(buffered_.size() - stream_.avail_out);
  return !buffered_.empty();
}

}  // namespace Import
