// Makes a scan file from a text table of points, one to a line, with values separated by blanks, commas or both. The
// table may be compressed with gzip, and a TABLE of "-" is read from the standard input.
//
// A first line that cannot begin a number, blank lines aside, is a heading that names the columns, in any order and
// case, quoted or not, after "//" or "#": x, y and z, which it must name, and intensity (or i), r, g and b (or red,
// green and blue) and classification (or class). Columns of other names are skipped, and named once. Without a heading
// the columns are "x y z intensity r g b classification". Either way, the columns after those of x, y and z may be left
// out of a line. Only a lidar scan keeps the classification; a terrestrial import says when it drops classes.
//
// Coordinates are in the unit of the system given by --crs, and go into the scan as metres. A scan keeps 8 bits of
// intensity and of colour. Where a column of intensities, or the colours, go above 255 they are taken as 16-bit, and
// where they lie from 0 to 1 with fractions they are taken as normalised; either is scaled to 0 to 255, and said once.
// Every such value is rounded to the nearest step.
//
// A table without points is refused, as is any value that cannot be read or stored, naming its line and column. Gzip
// members that follow one another, as `cat a.gz b.gz` makes them, are read as one table; other bytes after the
// compressed data are refused.

#include <quillora/quillora.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

/// What a column holds. The first eight are also the order of the columns of a table without a heading.
enum Field : uint8_t { X, Y, Z, Intensity, Red, Green, Blue, Classification, Skipped };

/// The names by which a heading may give each field, in lower case. Messages use the first.
constexpr std::array<std::array<std::string_view, 2>, Skipped> FieldNames = {{{"x"},
                                                                              {"y"},
                                                                              {"z"},
                                                                              {"intensity", "i"},
                                                                              {"r", "red"},
                                                                              {"g", "green"},
                                                                              {"b", "blue"},
                                                                              {"classification", "class"}}};

constexpr double MaxIntensity = 65535, MaxClass = 255;

/// ScanBuilder refuses a coordinate beyond a million kilometres, and this is the test it makes.
constexpr double MaxMillimetres = 1e12;

/// A refused value is shown in at most about this many bytes.
constexpr size_t MaxExcerpt = 40;

/// Each cube of at most 4 m in a terrestrial scan has a directory entry of about 320 bytes. Below this many points in
/// each, that adds more than 10 bytes to each point's 12, and a lidar scan's larger cubes of 20-byte points take less.
constexpr double SparsePointsPerCube = 32;

constexpr std::string_view Blanks = " \t\r", Separators = " \t\r,";

/// Text from a table as it may be shown on a terminal: control bytes, quotes and backslashes escaped, and cut short,
/// between characters, after about `MaxExcerpt` bytes.
std::string excerpt(std::string_view text) {
  std::string shown;
  size_t used = 0;
  for (; used < text.size() && shown.size() < MaxExcerpt; ++used) {
    const auto byte = static_cast<unsigned char>(text[used]);
    if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += text[used];
    }
  }
  // A character of several bytes is kept whole.
  for (; used < text.size() && (static_cast<unsigned char>(text[used]) & 0xC0) == 0x80; ++used) shown += text[used];
  return used < text.size() ? shown + "..." : shown;
}

std::string quoted(std::string_view text) { return '"' + excerpt(text) + '"'; }

/// Which field each column holds, and the name by which a refusal calls it.
struct Layout {
  std::vector<Field> fields;
  std::vector<std::string> names;
  bool isNamed = false;

  static Layout byPosition() {
    Layout layout;
    for (size_t field = X; field < Skipped; ++field) {
      layout.fields.push_back(static_cast<Field>(field));
      layout.names.emplace_back(FieldNames[field][0]);
    }
    return layout;
  }
};

/// The values of a table, as they were given. Colours are three to a point.
struct Table {
  std::vector<PZVector3d> positions;
  std::vector<float> intensities;
  std::vector<float> colors;
  std::vector<uint8_t> classifications;
};

/// Why a line cannot be read, and at which column; `isAboutColumn` is false where the reason concerns the whole line.
struct Refusal {
  size_t column = 0;
  std::string reason;
  bool isAboutColumn = true;
};

/// Hands each field of a line to `use`, with its column, and counts them in `count`. Fields are separated by blanks,
/// by one comma or by both; with `allowQuotes`, a field may be quoted with ' or ". The first refusal ends the line.
template <class Use>
std::optional<Refusal> splitFields(std::string_view line, bool allowQuotes, size_t& count, Use&& use) {
  const auto skipBlanks = [&] { line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size())); };
  const char* const what = allowQuotes ? "name" : "value";
  count = 0;
  for (skipBlanks(); !line.empty();) {
    const size_t column = ++count;
    std::string_view field;
    if (allowQuotes && (line[0] == '"' || line[0] == '\'')) {
      const size_t close = line.find(line[0], 1);
      if (close == line.npos) return Refusal{column, "the quote is not closed"};
      field = line.substr(1, close - 1);
      line.remove_prefix(close + 1);
      if (!line.empty() && Separators.find(line[0]) == Separators.npos)
        return Refusal{column, "the quote is followed by " + quoted(line) + ", not by a blank or a comma"};
    } else {
      field = line.substr(0, line.find_first_of(Separators));
      if (field.empty()) return Refusal{column, std::string("there is no ") + what + " before the comma"};
      line.remove_prefix(field.size());
    }
    if (std::optional<Refusal> refusal = use(field, column)) return refusal;

    skipBlanks();
    if (line.starts_with(',')) {
      line.remove_prefix(1);
      skipBlanks();
      if (line.empty()) return Refusal{column + 1, std::string("there is no ") + what + " after the comma"};
    }
  }
  return std::nullopt;
}

enum class Reading { Number, NotANumber, TooLarge };

/// Reads a decimal number, with or without a sign. One too small for a double becomes the nearest, such as 0, which
/// lies far below any step that a scan keeps.
Reading readNumber(std::string_view field, double& value) {
  if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
  const char* const end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  if (stop != end) return Reading::NotANumber;
  if (error == std::errc()) return Reading::Number;
  // from_chars gives no value out of range, and strtod, in the C locale that this program keeps, gives the nearest.
  value = std::strtod(std::string(field).c_str(), nullptr);
  return std::isinf(value) ? Reading::TooLarge : Reading::Number;
}

/// Whether a line begins with a number, so that it is a point or a refusal, and cannot be a heading. That is so when
/// its first value has a digit after any sign or point, or is a whole infinity or NaN.
bool beginsWithNumber(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
  const std::string_view first = line.substr(0, line.find_first_of(Separators));
  std::string_view digits = first;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.starts_with('.')) digits.remove_prefix(1);
  if (!digits.empty() && digits[0] >= '0' && digits[0] <= '9') return true;
  double value;
  return readNumber(first, value) == Reading::Number;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

/// Maps the columns that a heading names. The names of those that a scan does not keep go to `skipped`.
std::optional<Refusal> readHeading(std::string_view line, Layout& layout, std::vector<std::string>& skipped) {
  line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
  if (line.starts_with("//")) {
    line.remove_prefix(2);
  } else if (line.starts_with('#')) {
    line.remove_prefix(1);
  }
  layout.isNamed = true;
  size_t count = 0;
  std::optional<Refusal> refusal = splitFields(line, true, count, [&](std::string_view name, size_t column) {
    if (name.empty()) return std::optional<Refusal>(Refusal{column, "the column has no name"});
    const std::string lower = lowerCase(name);
    const auto known =
        std::ranges::find_if(FieldNames, [&](const auto& names) { return std::ranges::count(names, lower); });
    const auto field = static_cast<Field>(known - FieldNames.begin());
    if (field != Skipped && std::ranges::count(layout.fields, field) > 0) {
      return std::optional<Refusal>(
          Refusal{column, quoted(name) + " names " + std::string(FieldNames[field][0]) + " a second time"});
    }
    if (field == Skipped) skipped.push_back(excerpt(name));
    layout.fields.push_back(field);
    layout.names.push_back(excerpt(name));
    return std::optional<Refusal>();
  });
  if (refusal) return refusal;

  std::vector<std::string> missing;
  for (const Field axis : {X, Y, Z}) {
    if (std::ranges::count(layout.fields, axis) == 0) missing.emplace_back(FieldNames[axis][0]);
  }
  if (missing.empty()) return std::nullopt;
  std::string names = missing.front();
  for (size_t i = 1; i < missing.size(); ++i) names += (i + 1 < missing.size() ? ", " : " or ") + missing[i];
  return Refusal{1, "a heading must name x, y and z, and " + quoted(line) + " names no " + names, false};
}

/// Reads one line of values into the table. A line without any is passed over.
std::optional<Refusal> addRow(std::string_view line, const Layout& layout, const PZVector3d& metresPerUnit,
                              Table& table) {
  std::array<double, Skipped> row{};
  std::array<bool, Skipped> given{};
  size_t count = 0;
  std::optional<Refusal> refusal = splitFields(line, false, count, [&](std::string_view text, size_t column) {
    const auto refuse = [&](std::string reason) { return std::optional<Refusal>(Refusal{column, std::move(reason)}); };
    if (column > layout.fields.size()) {
      return refuse((layout.isNamed ? "the heading names only " : "there are only ") +
                    std::to_string(layout.fields.size()) + " columns");
    }
    const Field field = layout.fields[column - 1];
    if (field == Skipped) return std::optional<Refusal>();

    double& value = row[field];
    const Reading reading = readNumber(text, value);
    if (reading == Reading::NotANumber) return refuse(quoted(text) + " is not a number");
    if (reading == Reading::TooLarge) return refuse(excerpt(text) + " is too large for any number to be read");
    if (!std::isfinite(value)) return refuse(quoted(text) + " is not finite");
    if (field <= Z) {
      if (!(std::abs(value * metresPerUnit[field] * 1000) <= MaxMillimetres))
        return refuse(excerpt(text) + " lies more than a million kilometres from the origin");
    } else {
      const double highest = field == Classification ? MaxClass : MaxIntensity;
      if (!(value >= 0 && value <= highest))
        return refuse(excerpt(text) + " lies outside 0 to " + std::to_string(int(highest)));
      if (field == Classification && value != std::floor(value))
        return refuse(excerpt(text) + " is not a whole number, as a class is");
    }
    given[field] = true;
    return std::optional<Refusal>();
  });
  if (refusal) return refusal;
  if (count == 0) return std::nullopt;
  for (const Field axis : {X, Y, Z}) {
    if (!given[axis]) {
      const size_t column = std::ranges::find(layout.fields, axis) - layout.fields.begin() + 1;
      return Refusal{column, "a point needs x, y and z"};
    }
  }

  table.positions.emplace_back(row[X], row[Y], row[Z]);
  table.intensities.push_back(static_cast<float>(row[Intensity]));
  for (const Field channel : {Red, Green, Blue}) table.colors.push_back(static_cast<float>(row[channel]));
  table.classifications.push_back(static_cast<uint8_t>(row[Classification]));
  return std::nullopt;
}

/// Reads lines from a file or the standard input, whether it is compressed with gzip or not.
class LineReader {
 public:
  explicit LineReader(const std::string& path) : fd_(path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY)) {
    if (fd_ < 0) {
      failure_ = std::strerror(errno);
      return;
    }
    input_.resize(1 << 17);
    while (stream_.avail_in < 2 && readInput()) {
    }
    isCompressed_ = stream_.avail_in >= 2 && input_[0] == 0x1F && input_[1] == 0x8B;
    if (isCompressed_ && inflateInit2(&stream_, 15 + 16) != Z_OK) failure_ = "zlib cannot start";
  }

  ~LineReader() {
    if (isCompressed_) inflateEnd(&stream_);
    if (fd_ > STDIN_FILENO) close(fd_);
  }

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Empty unless the file could not be opened, or reading failed.
  const std::string& failure() const { return failure_; }

  /// False at the end, and on failure.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      const size_t end = buffered_.find('\n', start_);
      if (end != std::string::npos) {
        line.append(buffered_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      line.append(buffered_, start_);
      start_ = 0;
      buffered_.clear();
      if (!failure_.empty() || !fill()) return failure_.empty() && !line.empty();
    }
  }

 private:
  /// Reads more of the file after the input not yet used; false at its end, and on failure.
  bool readInput() {
    if (stream_.avail_in > 0 && stream_.next_in != input_.data())
      std::memmove(input_.data(), stream_.next_in, stream_.avail_in);
    stream_.next_in = input_.data();
    for (;;) {
      const ssize_t count = read(fd_, input_.data() + stream_.avail_in, input_.size() - stream_.avail_in);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) failure_ = std::strerror(errno);
      if (count <= 0) return false;
      stream_.avail_in += static_cast<unsigned>(count);
      consumed_ += static_cast<uint64_t>(count);
      return true;
    }
  }

  /// Puts the next text into `buffered_`; false at the end, and on failure.
  bool fill() {
    if (!isCompressed_) {
      if (stream_.avail_in == 0 && !readInput()) return false;
      buffered_.assign(reinterpret_cast<const char*>(stream_.next_in), stream_.avail_in);
      stream_.avail_in = 0;
      return true;
    }
    buffered_.resize(1 << 18);
    stream_.next_out = reinterpret_cast<Bytef*>(buffered_.data());
    stream_.avail_out = static_cast<unsigned>(buffered_.size());
    while (stream_.avail_out == buffered_.size()) {
      if (stream_.avail_in == 0 && !readInput()) {
        if (failure_.empty() && !isBetweenMembers_) failure_ = "the gzip data is cut short";
        break;
      }
      if (isBetweenMembers_) {
        // Another member must begin with the two bytes of gzip's signature.
        if (stream_.avail_in < 2 && readInput()) continue;
        if (stream_.avail_in < 2 || stream_.next_in[0] != 0x1F || stream_.next_in[1] != 0x8B) {
          failure_ = "the gzip data ends at byte " + std::to_string(consumed_ - stream_.avail_in) +
                     ", and other bytes follow it";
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
    buffered_.resize(buffered_.size() - stream_.avail_out);
    return !buffered_.empty();
  }

  int fd_;
  z_stream stream_{};
  std::vector<Bytef> input_;
  uint64_t consumed_ = 0;
  bool isCompressed_ = false;
  bool isBetweenMembers_ = false;
  std::string buffered_;
  size_t start_ = 0;
  std::string failure_;
};

/// A column of zeros is one that the source did not have.
template <class Value>
std::span<const Value> unlessAllZero(const std::vector<Value>& column) {
  if (std::ranges::count(column, Value()) == std::ssize(column)) return {};
  return column;
}

/// The 8 bits that a scan keeps, each value rounded to the nearest. Values above 255 are taken as 16-bit, and values
/// from 0 to 1 with fractions as normalised; either is scaled, and said.
std::vector<uint8_t> eightBit(std::span<const float> values, const std::string& what, const std::string& table) {
  const float highest = values.empty() ? 0 : std::ranges::max(values);
  double scale = 1;
  if (std::round(highest) > 255) {
    scale = 255 / MaxIntensity;
    std::cerr << table << ": " << what << " above 255 are taken as 16-bit and scaled to 0 to 255\n";
  } else if (highest <= 1 && std::ranges::any_of(values, [](float value) { return value != std::floor(value); })) {
    scale = 255;
    std::cerr << table << ": " << what << " lie from 0 to 1, so they are taken as normalised and scaled to 0 to 255\n";
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size());
  for (const float value : values) bytes.push_back(static_cast<uint8_t>(std::lround(value * scale)));
  return bytes;
}

std::string metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g m", value);
  return text;
}

/// Why nothing can be written at `path`, found by making a file beside it, as writing a scan does; empty when it can.
std::string whyNotWritable(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return "it is a folder";
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "it is not a regular file";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::string probe = ((folder.empty() ? "." : folder) / ".quillora-import-XXXXXX").string();
  const int file = mkstemp(probe.data());
  if (file < 0) return std::strerror(errno);
  close(file);
  unlink(probe.c_str());
  return {};
}

/// Warns where a terrestrial scan came out sparse: its directory then takes more room than its points.
void warnIfSparse(const std::string& path) {
  const PZAutoPtr<IPZData> data = new IPZData(PZString(path.c_str()).c_str());
  if (!data->isOpen() || data->getScanCount() != 1) return;
  const PZScan scan = data->getScan(0);
  const double perCube = static_cast<double>(data->getTotalPoints()) / std::max(scan.GetVoxelCount(), 1);
  if (scan.GetType() == PZScanType::Lidar || scan.GetVoxelCount() < 2 || perCube >= SparsePointsPerCube) return;

  std::error_code error;
  const auto bytes = static_cast<double>(std::filesystem::file_size(path, error));
  char figures[100];
  std::snprintf(figures, sizeof figures, "%.1f points in each of its %d cubes, %.0f bytes a point", perCube,
                scan.GetVoxelCount(), error ? 0 : bytes / static_cast<double>(data->getTotalPoints()));
  std::cerr << path << ": sparse for a terrestrial scan (" << figures
            << "); --lidar allows larger cubes, at about 21 bytes a point\n";
}

int fail(const std::string& complaint, int status = 1) {
  std::cerr << complaint << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* Usage = "usage: quillora-import [--lidar] [--crs NAME] TABLE OUT.pzs";
  ScanBuilder scan;
  std::vector<std::string> files;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "--lidar") {
      scan.isLidar = true;
    } else if (argument == "--crs" && i + 1 < argc) {
      scan.coordinateSystem = PZString(argv[++i]).wide();
    } else if (argument == "--crs") {
      return fail("--crs needs the name of a coordinate system\n" + std::string(Usage), 2);
    } else {
      return fail("unknown option " + argument + "\n" + Usage, 2);
    }
  }
  if (files.size() != 2) return fail(Usage, 2);
  const std::string& source = files[0];
  const std::string& target = files[1];

  PZVector3d metresPerUnit(1, 1, 1);
  if (!scan.coordinateSystem.empty() && !ScanBuilder::getMetresPerUnit(scan.coordinateSystem.c_str(), metresPerUnit)) {
    return fail("--crs " + PZString(scan.coordinateSystem).utf8() +
                    ": PROJ does not know it, or its coordinates are angles rather than lengths",
                2);
  }
  if (const std::string why = whyNotWritable(target); !why.empty()) return fail(target + ": cannot be written: " + why);

  LineReader input(source);
  if (!input.failure().empty()) return fail(source + ": cannot be opened: " + input.failure());
  Layout layout = Layout::byPosition();
  Table table;
  std::string line;
  size_t number = 0;
  bool isFirst = true;
  while (input.next(line)) {
    ++number;
    std::optional<Refusal> refusal;
    // Some editors begin a UTF-8 file with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (line.find_first_not_of(Blanks) == line.npos) continue;
    if (std::exchange(isFirst, false) && !beginsWithNumber(line)) {
      layout = Layout();
      std::vector<std::string> skipped;
      refusal = readHeading(line, layout, skipped);
      if (!refusal && !skipped.empty()) {
        std::string names;
        for (const std::string& name : skipped) names += (names.empty() ? "" : ", ") + name;
        std::cerr << source << ": a scan keeps none of the columns " << names << ", which are skipped\n";
      }
    } else {
      refusal = addRow(line, layout, metresPerUnit, table);
    }
    if (refusal) {
      const size_t column = refusal->column;
      return fail(
          source + ": line " + std::to_string(number) + ", column " + std::to_string(column) +
          (refusal->isAboutColumn && column <= layout.names.size() ? " (" + layout.names[column - 1] + ")" : "") +
          ": " + refusal->reason);
    }
  }
  if (!input.failure().empty())
    return fail(source + ": cannot be read after line " + std::to_string(number) + ": " + input.failure());
  if (table.positions.empty()) return fail(source + ": holds no points");

  if (metresPerUnit != PZVector3d(1, 1, 1)) {
    for (PZVector3d& p : table.positions) p = {p.x * metresPerUnit.x, p.y * metresPerUnit.y, p.z * metresPerUnit.z};
    std::cerr << source << ": " << PZString(scan.coordinateSystem).utf8() << " has a unit of "
              << metres(metresPerUnit.x)
              << (metresPerUnit.z == metresPerUnit.x ? "" : " and heights of " + metres(metresPerUnit.z))
              << "; the points go in as metres\n";
  }

  const std::vector<uint8_t> intensities = eightBit(table.intensities, "intensities", source);
  const std::vector<uint8_t> channels = eightBit(table.colors, "colours", source);
  std::vector<PZVector4b> colors;
  colors.reserve(table.positions.size());
  for (size_t i = 0; i < channels.size(); i += 3) colors.emplace_back(channels[i], channels[i + 1], channels[i + 2], 0);

  scan.positions = table.positions;
  scan.intensities = unlessAllZero(intensities);
  scan.colors = unlessAllZero(colors);
  const std::span<const uint8_t> classes = unlessAllZero(table.classifications);
  if (scan.isLidar) {
    scan.classifications = classes;
  } else if (!classes.empty()) {
    std::cerr << source << ": the classes of " << table.classifications.size() - std::ranges::count(classes, 0)
              << " points are dropped, since a terrestrial scan keeps none; --lidar keeps them\n";
  }
  if (scan.write(PZString(target.c_str()).c_str()) != PZCode::Ok)
    return fail(target + ": not written; the log has the cause");
  std::cout << target << ": " << table.positions.size() << " points\n";
  warnIfSparse(target);
}
