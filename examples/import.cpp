// Makes a scan file from a text table with the columns "x y z intensity r g b classification", separated by blanks,
// commas or both. The first line may be a heading, and the columns after z may be left out. Only a lidar scan keeps
// the classification. The table may be compressed with gzip, and a TABLE of "-" is read from the standard input.
//
// Coordinates are in the unit of the system given by --crs, and go into the scan as metres. Intensities above 255
// are taken as 16-bit and scaled to the 8 bits that a scan keeps.

#include <quillora/quillora.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

constexpr std::array<const char*, 8> ColumnNames = {"x", "y", "z", "intensity", "r", "g", "b", "classification"};
constexpr size_t FirstAttribute = 3, Intensity = 3;
constexpr double MaxIntensity = 65535;

/// Each cube of at most 4 m in a terrestrial scan has a directory entry of about 320 bytes. Below this many points in
/// each, that adds more than 10 bytes to each point's 12, and a lidar scan's larger cubes of 20-byte points take less.
constexpr double SparsePointsPerCube = 32;

struct Table {
  std::vector<PZVector3d> positions;
  std::vector<uint16_t> intensities;
  std::vector<PZVector4b> colors;
  std::vector<uint8_t> classifications;
};

/// Why a line cannot be read, and at which column; none for a line that can.
struct Refusal {
  size_t column = 0;
  std::string reason;
};

std::optional<Refusal> addRow(std::string_view line, Table& table) {
  constexpr std::string_view Blanks = " \t\r";
  std::array<double, ColumnNames.size()> row{};
  size_t count = 0;
  const auto skipBlanks = [&] { line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size())); };
  for (skipBlanks(); !line.empty(); ++count) {
    const std::string_view field = line.substr(0, line.find_first_of(" \t\r,"));
    const size_t column = count + 1;
    if (field.empty()) return Refusal{column, "there is no value before the comma"};
    if (count == row.size()) return Refusal{column, "there are only " + std::to_string(row.size()) + " columns"};
    double& value = row[count];
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
      return Refusal{column, '"' + std::string(field) + "\" is not a number"};
    if (!std::isfinite(value)) return Refusal{column, '"' + std::string(field) + "\" is not finite"};
    const double highest = count == Intensity ? MaxIntensity : 255;
    if (count >= FirstAttribute && !(value >= 0 && value <= highest))
      return Refusal{column, std::string(field) + " lies outside 0 to " + std::to_string(int(highest))};

    line.remove_prefix(field.size());
    skipBlanks();
    if (line.starts_with(',')) {
      line.remove_prefix(1);
      skipBlanks();
      if (line.empty()) return Refusal{column + 1, "there is no value after the comma"};
    }
  }
  if (count == 0) return std::nullopt;
  if (count < FirstAttribute) return Refusal{count + 1, "a point needs x, y and z"};

  const auto byte = [&](size_t column) { return static_cast<uint8_t>(row[column]); };
  table.positions.emplace_back(row.data());
  table.intensities.push_back(static_cast<uint16_t>(row[Intensity]));
  table.colors.emplace_back(byte(4), byte(5), byte(6), 0);
  table.classifications.push_back(byte(7));
  return std::nullopt;
}

/// Whether the first line names the columns instead of giving a point.
bool isHeading(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\r");
  if (start == line.npos) return false;
  double value;
  const std::string_view rest = line.substr(start);
  return std::from_chars(rest.data(), rest.data() + rest.size(), value).ec != std::errc();
}

/// Reads lines from a file or the standard input, whether it is compressed with gzip or not.
class LineReader {
 public:
  explicit LineReader(const std::string& path)
      : file_(path == "-" ? gzdopen(dup(STDIN_FILENO), "rb") : gzopen(path.c_str(), "rb")) {
    if (file_) gzbuffer(file_.get(), 1 << 17);
  }

  bool isOpen() const { return file_ != nullptr; }

  /// False at the end, and on failure; `failure` then tells which.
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
      buffered_.resize(1 << 16);
      start_ = 0;
      const int read = gzread(file_.get(), buffered_.data(), static_cast<unsigned>(buffered_.size()));
      buffered_.resize(std::max(read, 0));
      if (read > 0) continue;
      // A stream cut short ends without an error from the read itself, but leaves one behind.
      int code = Z_OK;
      const char* complaint = gzerror(file_.get(), &code);
      if (read < 0 || code != Z_OK || !gzeof(file_.get())) {
        // zlib puts the path in front, which the caller names already.
        std::string_view text = complaint ? complaint : "";
        if (const size_t path = text.rfind(": "); path != text.npos) text.remove_prefix(path + 2);
        failure_ = text.empty() ? "an unknown failure" : text;
        return false;
      }
      return !line.empty();
    }
  }

  /// Empty unless reading failed.
  const std::string& failure() const { return failure_; }

 private:
  struct Closer {
    void operator()(gzFile file) const { gzclose(file); }
  };

  std::unique_ptr<gzFile_s, Closer> file_;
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

/// The 8 bits that a scan keeps: 16-bit values are scaled when any lies above 255.
std::vector<uint8_t> eightBit(const std::vector<uint16_t>& intensities, const std::string& table) {
  const bool isWide = std::ranges::any_of(intensities, [](uint16_t value) { return value > 255; });
  if (isWide) std::cerr << table << ": intensities above 255 are taken as 16-bit and scaled to 0 to 255\n";
  std::vector<uint8_t> bytes;
  bytes.reserve(intensities.size());
  for (const uint16_t value : intensities)
    bytes.push_back(static_cast<uint8_t>(isWide ? std::lround(value * 255.0 / MaxIntensity) : value));
  return bytes;
}

std::string metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g m", value);
  return text;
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

  PZVector3d metresPerUnit(1, 1, 1);
  if (!scan.coordinateSystem.empty() && !ScanBuilder::getMetresPerUnit(scan.coordinateSystem.c_str(), metresPerUnit)) {
    return fail("--crs " + PZString(scan.coordinateSystem).utf8() +
                    ": PROJ does not know it, or its coordinates are angles rather than lengths",
                2);
  }

  LineReader input(files[0]);
  if (!input.isOpen()) return fail(files[0] + ": cannot be opened");
  Table table;
  std::string line;
  for (size_t number = 1; input.next(line); ++number) {
    // Some editors begin a UTF-8 file with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (number == 1 && isHeading(line)) continue;
    if (const std::optional<Refusal> refusal = addRow(line, table)) {
      const size_t column = refusal->column;
      return fail(files[0] + ": line " + std::to_string(number) + ", column " + std::to_string(column) +
                  (column <= ColumnNames.size() ? std::string(" (") + ColumnNames[column - 1] + ")" : "") + ": " +
                  refusal->reason);
    }
  }
  if (!input.failure().empty()) return fail(files[0] + ": cannot be read: " + input.failure());

  if (metresPerUnit != PZVector3d(1, 1, 1)) {
    for (PZVector3d& p : table.positions) p = {p.x * metresPerUnit.x, p.y * metresPerUnit.y, p.z * metresPerUnit.z};
    std::cerr << files[0] << ": " << PZString(scan.coordinateSystem).utf8() << " has a unit of "
              << metres(metresPerUnit.x)
              << (metresPerUnit.z == metresPerUnit.x ? "" : " and heights of " + metres(metresPerUnit.z))
              << "; the points go in as metres\n";
  }

  const std::vector<uint8_t> intensities = eightBit(table.intensities, files[0]);
  scan.positions = table.positions;
  scan.intensities = unlessAllZero(intensities);
  scan.colors = unlessAllZero(table.colors);
  if (scan.isLidar) scan.classifications = unlessAllZero(table.classifications);
  if (scan.write(PZString(files[1].c_str()).c_str()) != PZCode::Ok)
    return fail(files[1] + ": not written; the log has the cause");
  std::cout << files[1] << ": " << table.positions.size() << " points\n";
  warnIfSparse(files[1]);
}
