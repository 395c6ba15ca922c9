// Makes a scan file from a text table of points, one to a line. Values are separated by blanks, commas or both, or by
// tabs or semicolons, between which a comma between digits is a decimal mark and an empty cell an empty value; a
// comma there that may as well separate thousands is refused until the table shows decimal commas. A value may be
// quoted, and "-" alone is empty. Lines end in LF, CRLF or a lone CR. The table may be compressed with gzip, and a
// TABLE of "-" is read from the standard input.
//
// A first line that cannot begin a number, blank lines aside, is a heading that names the columns, in any order and
// case, quoted or not, after "//" or "#": x, y and z, which it must name, and intensity (or i), r, g and b (or red,
// green and blue) and classification (or class). It is split at the separator of the lines after it, so that names
// may hold blanks. Columns of other names are skipped, and named once; an unnamed first column is an index, and is
// skipped too. The heading repeated, as tables joined one after another repeat it, is passed over. --columns gives
// the names in place of a heading, for a table too large to edit.
//
// Without a heading the columns are read only where they are certain: "x y z", and under a first line that counts
// the points, as PTS has it, "x y z intensity" and "x y z intensity r g b", whose intensities lie from -2048 to 2047.
// Exporters write other orders, such as "x y z r g b intensity", that the values cannot tell apart; such tables are
// refused with the heading to add. Either way, the columns after those of x, y and z may be left out of a line,
// though some line must hold every column that the heading names. A count may also follow the heading, and a PTS
// table may have several sections, each under its count. Only a lidar scan keeps the classification; a terrestrial
// import says when it drops classes.
//
// Coordinates are in the unit of the system given by --crs, and go into the scan as metres. A scan keeps 8 bits of
// intensity and of colour. Intensities above 255 are taken as 12-bit where none is above 4095, and as 16-bit
// otherwise, as are colours above 255, whose three columns share one scale; values from 0 to 1 with fractions are
// taken as normalised; each is scaled to 0 to 255, and said once. Every such value is rounded to the nearest step from
// its digits as written.
//
// A table without points is refused, as is any value that cannot be read or stored, naming its line and column. Gzip
// members that follow one another, as `cat a.gz b.gz` makes them, are read as one table, and zeros after them are
// passed over; other bytes after the compressed data are refused. The scan is written only to a name that ends in
// .pzs, and never over the table itself.

#include <quillora/quillora.h>

#include "common/LogCause.h"
#include "import/EightBit.h"
#include "import/LineReader.h"
#include "import/Table.h"
#include "import/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace Kestrava::Quillora::SDK::Interface;
using namespace Import;

namespace {

/// Each cube of at most 4 m in a terrestrial scan has a directory entry of about 320 bytes. Below this many points in
/// each, that adds more than 10 bytes to each point's 12, and a lidar scan's larger cubes of 20-byte points take less.
constexpr double SparsePointsPerCube = 32;

/// Progress on a terminal is shown about this often.
constexpr std::chrono::milliseconds ProgressInterval(500);

constexpr std::string_view Blanks = " \t\r";

/// What `scale` does to a column of `what`, to be said once; empty where the values are kept as they are.
std::string scaling(Scale scale, const std::string& what) {
  switch (scale) {
    case Scale::Raw:
      break;
    case Scale::Normalised:
      return what + " lie from 0 to 1, so they are taken as normalised and scaled to 0 to 255";
    case Scale::TwelveBit:
      return what + " above 255 are taken as 12-bit, since none is above 4095, and scaled to 0 to 255";
    case Scale::SixteenBit:
      return what + " above 255 are taken as 16-bit and scaled to 0 to 255";
  }
  return {};
}

/// A column of zeros is one that the source did not have.
template <class Value>
std::span<const Value> unlessAllZero(const std::vector<Value>& column) {
  if (std::ranges::count(column, Value()) == std::ssize(column)) return {};
  return column;
}

std::string metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g m", value);
  return text;
}

/// Why no scan can be written at `path` from `source`, found by making a file beside it, as writing a scan does; empty
/// when it can. A scan must be named so that the library opens it, and must not be the table itself, through any link.
std::string whyNotWritable(const std::string& source, const std::string& path) {
  if (path.empty()) return "a scan needs a name that ends in .pzs";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return "it is a folder";
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "it is not a regular file";
  struct stat table {
  }, scan{};
  const bool isTable = source == "-" ? fstat(STDIN_FILENO, &table) == 0 : stat(source.c_str(), &table) == 0;
  if (isTable && stat(path.c_str(), &scan) == 0 && table.st_dev == scan.st_dev && table.st_ino == scan.st_ino)
    return "it is the table that is to be read";
  if (lowerCase(std::filesystem::path(path).extension().string()) != ".pzs")
    return "its name does not end in .pzs, and only such scans are opened";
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
  std::cerr << Tools::escaped(path) << ": sparse for a terrestrial scan (" << figures
            << "); --lidar allows larger cubes, at about 21 bytes a point\n";
}

/// Shows on a terminal how far a long import has come, on one line that it rewrites: the lines read, and then the
/// time that the write has taken so far.
class Progress {
 public:
  explicit Progress(const std::string& table) : table_(table), isShown_(isatty(STDERR_FILENO) == 1) {}

  ~Progress() { endWriting(); }

  void update(size_t points, double share) {
    if (!isShown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + ProgressInterval;
    std::fprintf(stderr, "\r%s: %zu points read", table_.c_str(), points);
    if (share >= 0) std::fprintf(stderr, ", %.0f%% of the file", share * 100);
    std::fputs("\x1b[K", stderr);
    hasLine_ = true;
  }

  /// From now until `endWriting`, says what is being written and for how long it has been.
  void beginWriting(const std::string& what) {
    if (!isShown_) return;
    end();
    writer_ = std::thread([this, what] {
      const auto start = std::chrono::steady_clock::now();
      std::unique_lock lock(mutex_);
      do {
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "\r%s, %.0f s\x1b[K", what.c_str(), seconds);
      } while (!written_.wait_for(lock, ProgressInterval, [this] { return isWritten_; }));
      std::fputs("\r\x1b[K", stderr);
    });
  }

  void endWriting() {
    if (!writer_.joinable()) return;
    {
      const std::scoped_lock lock(mutex_);
      isWritten_ = true;
    }
    written_.notify_one();
    writer_.join();
  }

  /// Clears the line, so that the messages after it stand alone.
  void end() {
    if (std::exchange(hasLine_, false)) std::fputs("\r\x1b[K", stderr);
  }

 private:
  std::string table_;
  bool isShown_;
  bool hasLine_ = false;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + ProgressInterval;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable written_;
  bool isWritten_ = false;
};

/// Whether a line holds one whole number and nothing else, as the count of points before a table does.
std::optional<size_t> countIn(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
  line = line.substr(0, line.find_last_not_of(Blanks) + 1);
  size_t count = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
  if (line.empty() || error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return count;
}

std::string_view withoutBlanksAtTheEnd(std::string_view line) {
  return line.substr(0, line.find_last_not_of(Blanks) + 1);
}

int fail(const std::string& complaint, int status = 1) {
  std::cerr << complaint << '\n';
  return status;
}

int importTable(int argc, char** argv) {
  constexpr const char* Usage = "usage: quillora-import [--lidar] [--crs NAME] [--columns NAMES] TABLE OUT.pzs";
  ScanBuilder scan;
  std::vector<std::string> files;
  std::optional<std::string> columns;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "--help" || argument == "-h") {
      std::cout << Usage << "\n"
                << "Makes a scan of the points of a text table, which may be compressed with gzip; a TABLE of - is the "
                   "standard input.\n--columns names the columns of a table without a heading, as a heading would, "
                   "such as --columns \"x y z r g b intensity\".\n";
      return 0;
    } else if (argument == "--lidar") {
      scan.isLidar = true;
    } else if ((argument == "--crs" || argument == "--columns") && i + 1 < argc) {
      if (argument == "--crs") {
        scan.coordinateSystem = PZString(argv[++i]).wide();
      } else {
        columns = argv[++i];
      }
    } else if (argument == "--crs") {
      return fail("--crs needs the name of a coordinate system\n" + std::string(Usage), 2);
    } else if (argument == "--columns") {
      return fail("--columns needs the names of the columns, such as \"x y z intensity\"\n" + std::string(Usage), 2);
    } else {
      return fail("unknown option " + excerpt(argument) + "\n" + Usage, 2);
    }
  }
  if (files.size() != 2) return fail(Usage, 2);
  // Names are shown as the library's log shows them, so that no control character in one acts on the terminal.
  const std::string& sourcePath = files[0];
  const std::string& targetPath = files[1];
  const std::string source = Tools::escaped(sourcePath), target = Tools::escaped(targetPath);

  PZVector3d metresPerUnit(1, 1, 1);
  if (!scan.coordinateSystem.empty() && !ScanBuilder::getMetresPerUnit(scan.coordinateSystem.c_str(), metresPerUnit)) {
    return fail("--crs " + Tools::escaped(PZString(scan.coordinateSystem).utf8()) +
                    ": PROJ does not know it, or its coordinates are angles rather than lengths",
                2);
  }
  if (columns) {
    // The names are split again at the separator of the table, once its first line of values tells it.
    Layout named;
    std::vector<std::string> unused;
    if (std::optional<Refusal> refusal = readHeading(*columns, separatorOf(*columns), named, unused)) {
      const std::string at = refusal->isAboutColumn ? "column " + std::to_string(refusal->column) + ": " : "";
      return fail("--columns: " + at + refusal->reason + "\n" + Usage, 2);
    }
  }
  if (const std::string why = whyNotWritable(sourcePath, targetPath); !why.empty())
    return fail(target + ": cannot be written: " + why);

  LineReader input(sourcePath);
  if (!input.failure().empty()) return fail(source + ": cannot be opened: " + input.failure());
  Table table(metresPerUnit, scan.isLidar);
  Progress progress(source);
  // The heading is read once the first line of values tells its separator.
  std::string headingText = columns.value_or("");
  size_t headingNumber = 0;
  std::optional<Layout> heading;
  std::vector<std::string> skipped;
  // A count of points may come first, or after the heading, and again before each section of the table.
  struct Section {
    size_t line = 0, count = 0, start = 0;
  };
  std::optional<Section> section;
  bool isCounted = false;
  std::string line;
  size_t number = 0;
  bool isFirst = true, awaitsCount = false;
  const auto refused = [&](size_t at, const Refusal& refusal) {
    progress.end();
    const std::string name = refusal.isAboutColumn && !refusal.name.empty() ? " (" + refusal.name + ")" : "";
    const std::string where = at ? source + ": line " + std::to_string(at) : std::string("--columns");
    return fail(where + ", column " + std::to_string(refusal.column) + name + ": " + refusal.reason);
  };
  const auto readHeadingBefore = [&](std::string_view values) {
    heading.emplace();
    return readHeading(headingText, separatorOf(values), *heading, skipped);
  };
  const auto isCountWrong = [&] { return section && table.positions.size() - section->start != section->count; };
  const auto wrongCount = [&] {
    return fail(source + ": line " + std::to_string(section->line) + " holds only " + std::to_string(section->count) +
                ", which is no point, and is no count of the points either, since " +
                std::to_string(table.positions.size() - section->start) + " follow it");
  };
  while (input.next(line)) {
    ++number;
    if (number == 1 && (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")))
      return fail(source + ": is UTF-16 text, which is not read; save it as UTF-8");
    // Some editors begin a UTF-8 file with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (line.find_first_not_of(Blanks) == line.npos) continue;
    if (std::exchange(isFirst, false)) {
      if (!beginsWithNumber(line)) {
        if (columns) {
          progress.end();
          return fail(source + ": line " + std::to_string(number) +
                      " is a heading, which names the columns itself; leave out --columns");
        }
        headingText = withoutBlanksAtTheEnd(line);
        headingNumber = number;
        awaitsCount = true;
        continue;
      }
      awaitsCount = true;
    }
    if (std::optional<size_t> count; (std::exchange(awaitsCount, false) || isCounted) && (count = countIn(line))) {
      if (isCountWrong()) return wrongCount();
      // PTS tables, which begin with their count, have 12-bit intensities.
      if (!isCounted && headingText.empty()) table.takeSignedTwelveBitIntensities();
      isCounted = true;
      section = Section{number, *count, table.positions.size()};
      awaitsCount = false;
      continue;
    }
    if (!headingText.empty() && !heading) {
      if (std::optional<Refusal> refusal = readHeadingBefore(line)) return refused(headingNumber, *refusal);
    }
    if (heading && headingNumber && withoutBlanksAtTheEnd(line) == headingText) continue;
    if (std::optional<Refusal> refusal = table.addRow(line, heading ? &*heading : nullptr))
      return refused(number, *refusal);
    progress.update(table.positions.size(), input.share());
  }
  progress.end();
  if (input.isLineTooLong()) {
    return fail(source + ": line " + std::to_string(number + 1) + " is longer than " +
                std::to_string(MaxLineBytes >> 20) + " MiB, which no table's line is, so it is refused unread");
  }
  if (!input.failure().empty())
    return fail(source + ": cannot be read after line " + std::to_string(number) + ": " + input.failure());
  if (!headingText.empty() && !heading) {
    if (std::optional<Refusal> refusal = readHeadingBefore(headingText)) return refused(headingNumber, *refusal);
  }
  if (isCountWrong()) return wrongCount();
  if (table.positions.size() == 0) return fail(source + ": holds no points");
  if (heading && table.widest < heading->fields.size()) {
    return fail(source + ": " + (headingNumber ? "line " + std::to_string(headingNumber) : "--columns") + ": " +
                (headingNumber ? "the heading" : "it") + " names " + std::to_string(heading->fields.size()) +
                " columns, but no line holds more than " + std::to_string(table.widest) +
                " values; names that hold blanks need another separator");
  }
  // Under a count, "x y z intensity r g b" is certain only where the intensities could be no colour.
  if (table.hasSignedTwelveBitIntensities() && table.withColor &&
      (table.intensitiesBeyondByte == 0 || table.colorsBeyondByte > 0)) {
    return fail(source + ": its columns may be \"x y z intensity r g b\", as PTS orders them, or \"x y z r g b " +
                "intensity\", as CloudCompare writes them, since " +
                (table.colorsBeyondByte ? "some colours lie beyond 0 to 255"
                                        : "every intensity is a whole number from 0 to 255, as a colour is") +
                "; name them with --columns, such as --columns \"x y z r g b intensity\"");
  }
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& name : skipped) names += (names.empty() ? "" : ", ") + name;
    std::cerr << source << ": a scan keeps none of the columns " << names << ", which are skipped\n";
  }

  if (metresPerUnit != PZVector3d(1, 1, 1)) {
    std::cerr << source << ": " << Tools::escaped(PZString(scan.coordinateSystem).utf8()) << " has a unit of "
              << metres(metresPerUnit.x)
              << (metresPerUnit.z == metresPerUnit.x ? "" : " and heights of " + metres(metresPerUnit.z))
              << "; the points go in as metres\n";
  }
  const bool isPts = table.hasSignedTwelveBitIntensities();
  const Scale intensityScale = isPts ? Scale::TwelveBit : table.intensityRange.scale(/*allowsTwelveBit=*/true);
  const Scale colorScale = table.colorRange.scale(/*allowsTwelveBit=*/false);
  std::string intensityNote = isPts ? "" : scaling(intensityScale, "intensities");
  if (isPts && table.withIntensity) {
    intensityNote = "the first line counts the points, so intensities from -2048 to 2047 are scaled to 0 to 255";
  }
  const std::string notes[] = {intensityNote, scaling(colorScale, "colours")};
  for (const std::string& note : notes) {
    if (!note.empty()) std::cerr << source << ": " << note << '\n';
  }
  std::vector<uint8_t> intensities;
  intensities.reserve(table.intensities.size());
  for (const EightBitCode code : table.intensities.values()) intensities.push_back(code.under(intensityScale));
  table.intensities.clear();
  std::vector<PZVector4b> colors;
  colors.reserve(table.colors.size());
  for (const auto& [red, green, blue] : table.colors.values())
    colors.emplace_back(red.under(colorScale), green.under(colorScale), blue.under(colorScale), 0);
  table.colors.clear();

  scan.positions = table.positions.values();
  scan.intensities = unlessAllZero(intensities);
  scan.colors = unlessAllZero(colors);
  if (scan.isLidar) {
    scan.classifications = table.classified ? table.classifications.values() : std::span<const uint8_t>();
  } else if (table.classified) {
    std::cerr << source << ": the classes of " << table.classified
              << " points are dropped, since a terrestrial scan keeps none; --lidar keeps them\n";
  }
  const Tools::LogCause log;
  progress.beginWriting(target + ": writing " + std::to_string(table.positions.size()) + " points");
  const PZCode written = scan.write(PZString(targetPath.c_str()).c_str());
  progress.endWriting();
  if (written != PZCode::Ok) {
    const std::string cause = log.lastFailure();
    return fail(target + ": not written; " + (cause.empty() ? "the log may have the cause" : cause));
  }
  std::cout << target << ": " << table.positions.size() << " points\n";
  warnIfSparse(targetPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return importTable(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("quillora-import: there is not enough memory for the table");
  }
}
