#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/platform/utility/Zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace Kestrava::Brimvale::Utility {
namespace Zip {
namespace {

namespace fs = std::filesystem;

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using EntryStream = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

/// Lets libzip read through a `FileReader`, and remembers whether a read failed.
class ArchiveSource {
 public:
  explicit ArchiveSource(const FileReader& file) : file_(file) { zip_error_init(&error_); }
  ~ArchiveSource() { zip_error_fini(&error_); }

  Archive open() {
    // libzip calls `mktime` for each entry. The C library's own lock on the time zone is one that a thread sanitizer
    // cannot see, so a host that uses one would be told of a race.
    static std::mutex timeZoneMutex;
    const std::scoped_lock lock(timeZoneMutex);

    zip_source_t* source = zip_source_function_create(serve, this, &error_);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error_) : nullptr, zip_discard);
    if (!archive) zip_source_free(source);
    return archive;
  }

  /// Whom to blame for an error of libzip.
  Result blame(const zip_error_t* error) const {
    const int code = zip_error_code_zip(error);
    if (readFailed_ || code == ZIP_ER_MEMORY) return Result::MachineFailure;
    const bool isUnsupported = code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD;
    return isUnsupported ? Result::Refused : Result::Damaged;
  }
  Result blameOpening() const { return blame(&error_); }
  std::string describeOpening() { return describe(&error_); }

  /// What an error of libzip means for the archive or entry that it names as "it", with libzip's words where they
  /// tell more.
  static std::string describe(zip_error_t* error) {
    const std::string words = zip_error_strerror(error);
    switch (zip_error_code_zip(error)) {
      case ZIP_ER_NOZIP:
        return "it is not a ZIP archive";
      case ZIP_ER_CRC:
        return "it fails its checksum";
      case ZIP_ER_ZLIB:
      case ZIP_ER_COMPRESSED_DATA:
        return "its compressed data are damaged (libzip says: " + words + ")";
      case ZIP_ER_NOPASSWD:
      case ZIP_ER_WRONGPASSWD:
      case ZIP_ER_ENCRNOTSUPP:
        return "it is encrypted, and encrypted entries are not read";
      case ZIP_ER_COMPNOTSUPP:
        return "it is compressed by a method that is not read";
      case ZIP_ER_INCONS:
        return "its list of entries contradicts itself (libzip says: " + words + ")";
      default:
        return "libzip says: " + words;
    }
  }

  /// Whether an archive that libzip could not open begins as one, but its end, which lists the entries, is missing or
  /// lists more than the file holds: one that was cut short, or is still being written.
  bool isCutShort() const {
    const int code = zip_error_code_zip(&error_);
    char start[4];
    if ((code != ZIP_ER_NOZIP && code != ZIP_ER_INCONS) || file_.size() < 4 || !file_.read(0, start, 4) ||
        std::string_view(start, 4) != "PK\3\4") {
      return false;
    }
    const std::optional<End> end = findEnd();
    return !end || end->directoryOffset > end->at || end->directorySize > end->at - end->directoryOffset;
  }

  /// After libzip found the list of entries to contradict itself: hides the method of each entry that claims the
  /// method of AES encryption without the field that it needs, so that such an entry is passed over as one of any
  /// other unknown method is, until it is read. Answers whether there was one.
  bool hideUnreadableMethods() {
    const std::optional<End> end = findEnd();
    constexpr uint64_t MaxDirectoryBytes = uint64_t{64} << 20;
    if (zip_error_code_zip(&error_) != ZIP_ER_INCONS || !end || end->directoryOffset > end->at ||
        end->directorySize > std::min(end->at - end->directoryOffset, MaxDirectoryBytes)) {
      return false;
    }
    std::vector<unsigned char> directory(end->directorySize);
    if (!file_.read(end->directoryOffset, directory.data(), directory.size())) return false;
    constexpr size_t HeaderBytes = 46;
    constexpr uint16_t Aes = 99, AesField = 0x9901;
    constexpr size_t AesFieldBytes = 7;
    for (size_t at = 0; at + HeaderBytes <= directory.size() && littleEndian(&directory[at], 4) == 0x02014b50;) {
      const size_t name = littleEndian(&directory[at + 28], 2), extra = littleEndian(&directory[at + 30], 2),
                   comment = littleEndian(&directory[at + 32], 2);
      const size_t extraStart = at + HeaderBytes + name, next = extraStart + extra + comment;
      if (next > directory.size()) break;
      bool hasAesField = false;
      for (size_t field = extraStart; field + 4 <= extraStart + extra;
           field += 4 + littleEndian(&directory[field + 2], 2)) {
        hasAesField |=
            littleEndian(&directory[field], 2) == AesField && littleEndian(&directory[field + 2], 2) >= AesFieldBytes;
      }
      if (littleEndian(&directory[at + 10], 2) == Aes && !hasAesField) {
        hiddenMethods_.push_back(end->directoryOffset + at + 10);
      }
      at = next;
    }
    if (hiddenMethods_.empty()) return false;
    zip_error_fini(&error_);
    zip_error_init(&error_);
    return true;
  }

 private:
  /// Where the list of entries lies, as the end of the archive says, and where that end begins.
  struct End {
    uint64_t directoryOffset;
    uint64_t directorySize;
    uint64_t at;
  };

  static uint64_t littleEndian(const unsigned char* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
  }

  /// The end record, the 64-bit one where it stands for the other; none where the file has none.
  std::optional<End> findEnd() const {
    constexpr size_t EndBytes = 22, LocatorBytes = 20, End64Bytes = 56, MaxComment = 0xffff;
    const uint64_t tailSize = std::min<uint64_t>(file_.size(), EndBytes + MaxComment + LocatorBytes);
    std::vector<unsigned char> tail(tailSize);
    if (tailSize < EndBytes || !file_.read(file_.size() - tailSize, tail.data(), tail.size())) return std::nullopt;
    for (size_t at = tailSize - EndBytes + 1; at-- > 0;) {
      if (littleEndian(&tail[at], 4) != 0x06054b50) continue;
      const uint64_t position = file_.size() - tailSize + at;
      End end{littleEndian(&tail[at + 16], 4), littleEndian(&tail[at + 12], 4), position};
      const bool isWide = end.directoryOffset == 0xffffffff || end.directorySize == 0xffffffff;
      if (!isWide) return end;
      if (at < LocatorBytes || littleEndian(&tail[at - LocatorBytes], 4) != 0x07064b50) return std::nullopt;
      const uint64_t wideAt = littleEndian(&tail[at - LocatorBytes + 8], 8);
      unsigned char wide[End64Bytes];
      if (wideAt > position || !file_.read(wideAt, wide, sizeof wide) || littleEndian(wide, 4) != 0x06064b50) {
        return std::nullopt;
      }
      return End{littleEndian(&wide[48], 8), littleEndian(&wide[40], 8), wideAt};
    }
    return std::nullopt;
  }

  static zip_int64_t serve(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& source = *static_cast<ArchiveSource*>(self);
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      case ZIP_SOURCE_READ:
        return source.read(data, length);
      case ZIP_SOURCE_SEEK:
        return source.seek(data, length);
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(source.position_);
      case ZIP_SOURCE_STAT:
        return source.describe(*static_cast<zip_stat_t*>(data));
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error_, data, length);
      default:
        return 0;
    }
  }

  zip_int64_t read(void* target, uint64_t length) {
    const uint64_t count = std::min(length, file_.size() - position_);
    if (!file_.read(position_, target, count)) {
      readFailed_ = true;
      zip_error_set(&error_, ZIP_ER_READ, EIO);
      return -1;
    }
    // An unknown method, which libzip refuses only when the entry is read.
    constexpr uint16_t Unknown = 0xffff;
    for (const uint64_t hidden : hiddenMethods_) {
      for (uint64_t byte = hidden; byte < hidden + 2; ++byte) {
        if (byte >= position_ && byte < position_ + count) {
          static_cast<unsigned char*>(target)[byte - position_] = (Unknown >> (8 * (byte - hidden))) & 0xff;
        }
      }
    }
    position_ += count;
    return static_cast<zip_int64_t>(count);
  }

  zip_int64_t seek(void* arguments, uint64_t length) {
    const zip_int64_t target = zip_source_seek_compute_offset(position_, file_.size(), arguments, length, &error_);
    if (target < 0) return -1;
    position_ = target;
    return 0;
  }

  zip_int64_t describe(zip_stat_t& status) const {
    status.size = file_.size();
    status.valid |= ZIP_STAT_SIZE;
    return sizeof status;
  }

  const FileReader& file_;
  zip_error_t error_{};
  uint64_t position_ = 0;
  bool readFailed_ = false;
  /// Where the methods lie that `hideUnreadableMethods` hides.
  std::vector<uint64_t> hiddenMethods_;
};

struct Entry {
  uint64_t index;
  fs::path path;
  uint64_t size;
};

/// Keeps the first cause of a failure, when one is asked for.
class Cause {
 public:
  explicit Cause(std::string* text) : text_(text) {}

  Result operator()(Result result, const std::string& why) const {
    if (text_ && text_->empty()) *text_ = why;
    return result;
  }
  Result entry(Result result, const std::string& name, const std::string& why) const {
    return (*this)(result, "its entry " + excerpt(name) + " " + why);
  }

 private:
  std::string* text_;
};

std::optional<fs::path> pathInsideFolder(std::string name) {
  std::ranges::replace(name, '\\', '/');
  const fs::path path = name;
  const bool hasDrive = name.size() > 1 && name[1] == ':';
  if (name.empty() || hasDrive || path.is_absolute() || std::ranges::count(path, "..") > 0) return std::nullopt;
  return path;
}

/// All entries are checked before the first is written.
Result listEntries(zip_t* archive, std::vector<Entry>& entries, const Cause& cause) {
  const int64_t count = zip_get_num_entries(archive, 0);
  if (count > MaxEntries) {
    return cause(Result::Refused,
                 "it has " + std::to_string(count) + " entries, more than the limit of " + std::to_string(MaxEntries));
  }

  uint64_t allowance = MaxUnpackedBytes;
  for (int64_t index = 0; index < count; ++index) {
    zip_stat_t status;
    constexpr zip_uint64_t Needed = ZIP_STAT_INDEX | ZIP_STAT_NAME | ZIP_STAT_SIZE;
    if (zip_stat_index(archive, index, 0, &status) != 0 || (status.valid & Needed) != Needed) {
      return cause(Result::Damaged, "its entry number " + std::to_string(index + 1) + " is damaged");
    }
    if (status.size > allowance) {
      return cause.entry(
          Result::Refused, status.name,
          "would take the unpacked size past the limit of " + std::to_string(MaxUnpackedBytes >> 30) + " GiB");
    }
    const std::optional<fs::path> path = pathInsideFolder(status.name);
    if (!path) return cause.entry(Result::Damaged, status.name, "names a place outside the folder it unpacks to");
    allowance -= status.size;
    entries.push_back({status.index, *path, status.size});
  }
  return Result::Unpacked;
}

/// Names that collide or are too long are the archive's fault.
Result blameCreation(int error) {
  const bool badName = error == EEXIST || error == ENOTDIR || error == EISDIR || error == ENAMETOOLONG;
  return badName ? Result::Damaged : Result::MachineFailure;
}

/// Makes the folders that lead to `path` in the folder `at`; see `errno` when it answers false.
bool makeFoldersFor(int at, const fs::path& path) {
  fs::path leading;
  for (auto part = path.begin(); part != path.end() && std::next(part) != path.end(); ++part) {
    leading /= *part;
    if (mkdirat(at, leading.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

/// Everything is made through `into`, the descriptor of `folder`, which names it for the log.
Result extract(zip_t* archive, const ArchiveSource& source, const Entry& entry, const FileDescriptor& into,
               const fs::path& folder, const Cause& cause) {
  const fs::path& path = entry.path;
  const std::string& name = entry.path.native();
  const auto notCreated = [&](int error) {
    return cause.entry(
        blameCreation(error), name,
        "cannot be created in the folder " + folder.native() + ": " + std::generic_category().message(error));
  };
  if (!makeFoldersFor(into.get(), path)) return notCreated(errno);
  if (!path.has_filename()) return Result::Unpacked;

  const FileDescriptor file(
      openat(into.get(), path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return notCreated(errno);
  const EntryStream stream(zip_fopen_index(archive, entry.index, 0), zip_fclose);
  if (!stream) {
    return cause.entry(source.blame(zip_get_error(archive)), name,
                       "cannot be unpacked: " + ArchiveSource::describe(zip_get_error(archive)));
  }

  // Reading on to the end is what makes libzip compare the checksum.
  char block[1 << 15];
  uint64_t written = 0;
  while (const zip_int64_t count = zip_fread(stream.get(), block, sizeof block)) {
    if (count < 0) {
      zip_error_t* failure = zip_file_get_error(stream.get());
      return cause.entry(source.blame(failure), name, "cannot be unpacked: " + ArchiveSource::describe(failure));
    }
    if (written + count > entry.size) return cause.entry(Result::Damaged, name, "is longer than its header says");
    if (!file.writeAt(written, block, count)) {
      return cause.entry(
          Result::MachineFailure, name,
          "cannot be written to the folder " + folder.native() + ": " + std::generic_category().message(errno));
    }
    written += count;
  }
  if (written == entry.size) return Result::Unpacked;
  return cause.entry(Result::Damaged, name, "is shorter than its header says");
}

bool isMissing(const std::wstring& path) {
  if (Filesystem::protocolFor(path)) return !Filesystem::exists(path);
  std::error_code error;
  return fs::status(PZStringUtils::wstring2String(path), error).type() == fs::file_type::not_found;
}

}  // namespace

Result decompressFile(const std::wstring& archivePath, const std::wstring& folder, std::string* causeText,
                      const Choice& choose) {
  const FileReader file(archivePath);
  if (!file.isOpen()) {
    const Result result = isMissing(archivePath) ? Result::Damaged : Result::MachineFailure;
    const std::string why = Filesystem::whyUnreadable(archivePath);
    return Cause(causeText)(result, why.empty() ? "it cannot be opened" : why);
  }
  return decompressFile(file, folder, causeText, choose);
}

Result decompressFile(const FileReader& file, const std::wstring& folder, std::string* causeText,
                      const Choice& choose) {
  const Cause cause(causeText);
  const FileDescriptor into = Filesystem::openFolder(folder);
  if (!into) return cause(Result::MachineFailure, "the folder to unpack it to is gone");
  // libzip would take an empty file for an archive without entries.
  if (file.size() == 0) return cause(Result::Damaged, "it is empty, so it is not a ZIP archive");

  ArchiveSource source(file);
  Archive archive = source.open();
  if (!archive && !source.isCutShort() && source.hideUnreadableMethods()) archive = source.open();
  if (!archive && source.isCutShort()) {
    return cause(Result::CutShort,
                 "it begins as a ZIP archive, but its end, which lists the entries, is missing or "
                 "damaged: it may have been cut short");
  }
  if (!archive) return cause(source.blameOpening(), source.describeOpening());
  std::vector<Entry> entries;
  if (const Result result = listEntries(archive.get(), entries, cause); result != Result::Unpacked) return result;

  std::vector<size_t> chosen(entries.size());
  std::iota(chosen.begin(), chosen.end(), 0);
  if (choose) {
    std::vector<Listed> listed;
    listed.reserve(entries.size());
    for (const Entry& entry : entries) listed.push_back({entry.path.lexically_normal().generic_string(), entry.size});
    chosen = choose(listed);
  }
  const fs::path target = PZStringUtils::wstring2String(folder);
  for (const size_t position : chosen) {
    const Result result = extract(archive.get(), source, entries.at(position), into, target, cause);
    if (result != Result::Unpacked) return result;
  }
  return Result::Unpacked;
}

}  // namespace Zip

bool decompress_known_buffer(const unsigned char* source, size_t sourceCount, unsigned char* target,
                             size_t targetCount) {
  uLongf produced = targetCount;
  return uncompress(target, &produced, source, sourceCount) == Z_OK && produced == targetCount;
}

}  // namespace Kestrava::Brimvale::Utility
