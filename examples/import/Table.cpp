/*
 * Turns the text lines of a table into columns of points. `readHeading` maps column names to
 * fields; without a heading, `Layout::withoutHeading` picks a layout by the number of values.
 * `addRow` then splits a line, has `readValue` check its cells and appends the point. What cannot
 * be read comes back as a `Refusal` with its column and reason, and a refused row appends nothing,
 * so the columns stay equally long. What the table learns about decimal commas carries over from
 * row to row, so rows must be added in their order.
 */
#include "import/Table.h"

#include "import/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Import {
namespace {

/// The names by which a heading may give each field, in lower case. Messages use the first.
constexpr std::array<std::array<std::string_view, 2>, Skipped> FieldNames = {{{"x"},
                                                                              {"y"},
                                                                              {"z"},
                                                                              {"intensity", "i"},
                                                                              {"r", "red"},
                                                                              {"g", "green"},
                                                                              {"b", "blue"},
                                                                              {"classification", "class"}}};

// These bounds also protect what follows: `EightBitCode::of` takes only sums from 0 to 65535, and
// a class must fit in a `uint8_t`.
constexpr double MaxValue = 65535, MaxClass = 255;

// The carriage return is here because `LineReader` leaves it at the end of a CRLF line.
constexpr std::string_view Blanks = " \t\r", Separators = " \t\r,";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Text of blanks alone becomes empty: the prefix removed is then the whole text, and `npos + 1`
// wraps to 0.
std::string_view trimmed(std::string_view text, std::string_view blanks = Blanks) {
  text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
  return text.substr(0, text.find_last_not_of(blanks) + 1);
}

/// Splits a line at blanks, at one comma or at both. With `areNames`, a cell may be quoted with ' or ". The first
/// refusal ends the line.
std::optional<Refusal> splitAtCommas(std::string_view line, bool areNames, std::vector<std::string_view>& cells) {
  const auto skipBlanks = [&] { line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size())); };
  const char* const what = areNames ? "name" : "value";
  for (skipBlanks(); !line.empty();) {
    // Columns count from 1, and from the cells already found, so `cells` must come in empty, as
    // `splitCells` ensures.
    const size_t column = cells.size() + 1;
    std::string_view cell;
    if (areNames && (line[0] == '"' || line[0] == '\'')) {
      const size_t close = line.find(line[0], 1);
      if (close == line.npos) return Refusal{column, "the quote is not closed"};
      cell = line.substr(1, close - 1);
      line.remove_prefix(close + 1);
      if (!line.empty() && Separators.find(line[0]) == Separators.npos)
        return Refusal{column, "the quote is followed by " + quoted(line) + ", not by a blank or a comma"};
    } else {
      cell = line.substr(0, line.find_first_of(Separators));
      // Blanks are skipped before a cell begins, so it can be empty only where a comma stands in
      // its place: "1,,3" is refused at column 2.
      if (cell.empty()) return Refusal{column, std::string("there is no ") + what + " before the comma"};
      line.remove_prefix(cell.size());
    }
    cells.push_back(cell);

    skipBlanks();
    if (line.starts_with(',')) {
      line.remove_prefix(1);
      skipBlanks();
      // "1,2," is refused at column 3 and does not pass for a row of two values.
      if (line.empty()) return Refusal{column + 1, std::string("there is no ") + what + " after the comma"};
    }
  }
  return std::nullopt;
}

/// Splits a line at each `separator`, trimming the blanks around each cell, which may be empty. With `areNames`, a
/// cell may be quoted with ' or ".
std::optional<Refusal> splitAt(char separator, std::string_view line, bool areNames,
                               std::vector<std::string_view>& cells) {
  const std::string_view blanks = separator == '\t' ? " \r" : Blanks;
  for (size_t start = 0;;) {
    // The last cell has no separator after it and runs to the end of the line. "1;;3;" gives four
    // cells, the second and fourth empty, so an empty cell never shifts the columns after it.
    const size_t end = std::min(line.find(separator, start), line.size());
    std::string_view cell = trimmed(line.substr(start, end - start), blanks);
    if (areNames && cell.size() >= 2 && (cell[0] == '"' || cell[0] == '\'')) {
      if (cell.back() != cell[0]) return Refusal{cells.size() + 1, "the quote is not closed"};
      cell = cell.substr(1, cell.size() - 2);
    }
    cells.push_back(cell);
    if (end == line.size()) return std::nullopt;
    start = end + 1;
  }
}

// Names between commas go to `splitAt`, so that they may hold blanks and the first may be empty.
// Values between commas go to `splitAtCommas`, where blanks separate as well and an empty value is
// refused. The views in `cells` point into `line` and live no longer than its text.
std::optional<Refusal> splitCells(std::string_view line, char separator, bool areNames,
                                  std::vector<std::string_view>& cells) {
  cells.clear();
  if (separator == ' ') return splitAtCommas(line, areNames, cells);
  if (separator == ',' && !areNames) return splitAtCommas(line, false, cells);
  return splitAt(separator, line, areNames, cells);
}

enum class Reading { Number, NotANumber, TooLarge };

/// Reads a decimal number, with or without a sign. One too small for a double becomes the nearest, such as 0, which
/// lies far below any step that a scan keeps.
Reading readNumber(std::string_view field, double& value) {
  // `from_chars` takes no leading plus. "+5" loses it here, while "+-5" and "++5" keep theirs and
  // are refused as no number.
  if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
  const char* const end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  // Text left over, as in "12abc", makes it no number. Empty text needs its own test, since
  // reading then stops where it began, which is also the end.
  if (field.empty() || stop != end) return Reading::NotANumber;
  if (error == std::errc()) return Reading::Number;
  // from_chars gives no value out of range, and strtod, in the C locale that this program keeps, gives the nearest.
  value = std::strtod(std::string(field).c_str(), nullptr);
  // "1e999" becomes infinite and is too large; "1e-999" becomes 0 and is taken. A cell that spells
  // out "inf" has already returned as a number, and `readValue` refuses it.
  return std::isinf(value) ? Reading::TooLarge : Reading::Number;
}

/// Whether a comma lies between two digits, where it may be a decimal mark.
bool hasCommaBetweenDigits(std::string_view text) {
  for (size_t at = text.find(','); at != text.npos; at = text.find(',', at + 1)) {
    if (at > 0 && at + 1 < text.size() && isDigit(text[at - 1]) && isDigit(text[at + 1])) return true;
  }
  return false;
}

Layout layoutOf(std::initializer_list<Field> fields) {
  Layout layout;
  for (const Field field : fields) {
    layout.fields.push_back(field);
    layout.names.emplace_back(FieldNames[field][0]);
  }
  return layout;
}

}  // namespace

// Fewer than three values also get the layout of points, so that `addRow` can name the missing
// axis: "1 2" is refused for its z. Four or seven values have a known order only where
// `isCounted`. The layouts are static, so the pointers stay valid.
const Layout* Layout::withoutHeading(size_t count, bool isCounted) {
  static const Layout points = layoutOf({X, Y, Z});
  static const Layout withIntensity = layoutOf({X, Y, Z, Intensity});
  static const Layout withColor = layoutOf({X, Y, Z, Intensity, Red, Green, Blue});
  if (count <= 3) return &points;
  if (!isCounted) return nullptr;
  return count == 4 ? &withIntensity : count == 7 ? &withColor : nullptr;
}

// The order matters: a line with tabs may hold semicolons or commas inside its cells, and
// "1,5;2,5;3,5" is three values with decimal commas. Commas are the answer for a line with blanks
// alone, too.
Separator separatorOf(std::string_view line) {
  if (line.find('\t') != line.npos) return Separator::Tabs;
  return line.find(';') != line.npos ? Separator::Semicolons : Separator::Commas;
}

bool beginsWithNumber(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
  if (line.starts_with('"') || line.starts_with('\'')) line.remove_prefix(1);
  const std::string_view first = line.substr(0, line.find_first_of(" \t\r,;"));
  std::string_view digits = first;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.starts_with('.')) digits.remove_prefix(1);
  // One leading digit is enough, even if the cell cannot be read, as "12abc" cannot. Such a line
  // is then taken for a row with a bad value, not for a heading.
  if (!digits.empty() && isDigit(digits[0])) return true;
  double value;
  // What gets this far has no leading digit, so this finds the words that `from_chars` reads as
  // numbers, such as "nan" and "inf".
  return readNumber(first, value) == Reading::Number;
}

std::optional<Refusal> readHeading(std::string_view line, Separator separator, Layout& layout,
                                   std::vector<std::string>& skipped) {
  line = trimmed(line);
  if (line.starts_with("//")) {
    line.remove_prefix(2);
  } else if (line.starts_with('#')) {
    line.remove_prefix(1);
  }
  char splitAt = static_cast<char>(separator);
  // A heading may be separated unlike `separator` says. It is then split at the first of tab,
  // semicolon and comma that it holds, or else at blanks: "//X Y Z" with `Separator::Tabs` gives
  // three names.
  if (line.find(splitAt) == line.npos) {
    constexpr std::string_view Strongest = "\t;,";
    const auto own = std::ranges::find_if(Strongest, [&](char c) { return line.find(c) != line.npos; });
    splitAt = own == Strongest.end() ? ' ' : *own;
  }
  std::vector<std::string_view> names;
  if (std::optional<Refusal> refusal = splitCells(line, splitAt, true, names)) return refusal;

  layout = Layout();
  layout.isNamed = true;
  for (const std::string_view name : names) {
    const size_t column = layout.fields.size() + 1;
    // Only the first column may go without a name. It is skipped, under the name "index".
    if (name.empty() && column > 1) return Refusal{column, "the column has no name"};
    const std::string lower = lowerCase(name);
    const auto known =
        std::ranges::find_if(FieldNames, [&](const auto& aliases) { return std::ranges::count(aliases, lower); });
    // `FieldNames` has one entry for each field before `Skipped`, so an unknown name, found at its
    // end, becomes `Skipped`. An empty name must be sorted out first: fields with a single name
    // have an empty second alias, and it would match x.
    const auto field = name.empty() ? Skipped : static_cast<Field>(known - FieldNames.begin());
    if (field != Skipped && std::ranges::count(layout.fields, field) > 0)
      return Refusal{column, quoted(name) + " names " + std::string(FieldNames[field][0]) + " a second time"};
    if (field == Skipped && !name.empty()) skipped.push_back(excerpt(name));
    layout.fields.push_back(field);
    // `fields` and `names` grow together, as messages look up a column's name by the same index as
    // its field.
    layout.names.push_back(name.empty() ? "index" : excerpt(name));
  }

  std::vector<std::string> missing;
  for (const Field axis : {X, Y, Z}) {
    if (std::ranges::count(layout.fields, axis) == 0) missing.emplace_back(FieldNames[axis][0]);
  }
  if (missing.empty()) return std::nullopt;
  std::string list = missing.front();
  // Joins the axes as in a sentence: "x, y or z" for three, "y or z" for two.
  for (size_t i = 1; i < missing.size(); ++i) list += (i + 1 < missing.size() ? ", " : " or ") + missing[i];
  return Refusal{1, "a heading must name x, y and z, and " + quoted(line) + " names no " + list, false};
}

Table::Table(const PZVector3d& metresPerUnit, bool keepsClasses)
    : metresPerUnit_(metresPerUnit), keepsClasses_(keepsClasses) {}

// The result points into `number_` and holds only until the next call. Each comma between digits
// is replaced, so "1,2,3" becomes "1.2.3", which `readNumber` then refuses.
std::string_view Table::withDecimalPoints(std::string_view text) {
  number_ = text;
  for (size_t at = 1; at + 1 < number_.size(); ++at) {
    if (number_[at] == ',' && isDigit(number_[at - 1]) && isDigit(number_[at + 1])) number_[at] = '.';
  }
  return number_;
}

// Gives the reason for a refusal, or nothing if the value is good. `code` and `isFraction` are set
// for intensities and colours alone; for other fields they stay as they came.
std::optional<std::string> Table::readValue(Field field, std::string_view text, double& value, EightBitCode& code,
                                            bool& isFraction) const {
  const Reading reading = readNumber(text, value);
  if (reading == Reading::NotANumber) return quoted(text) + " is not a number";
  if (reading == Reading::TooLarge) return excerpt(text) + " is too large for any number to be read";
  if (!std::isfinite(value)) return quoted(text) + " is not finite";
  if (field <= Z) {
    // The comparison is negated so that a product that overflows is refused as well. `field`
    // serves as the index of the axis, which needs X, Y and Z to be the first fields, in that
    // order.
    if (!(std::abs(value * metresPerUnit_[field] * 1000) <= static_cast<double>(MaxCoordinate)))
      return excerpt(text) + " lies more than a million kilometres from the origin";
  } else if (field == Classification) {
    if (!(value >= 0 && value <= MaxClass)) return excerpt(text) + " lies outside 0 to 255";
    if (value != std::floor(value)) return excerpt(text) + " is not a whole number, as a class is";
  } else {
    // With an offset of 2048, intensities run from -2048 to 2047, so that the sum lies from 0 to
    // 4095. Without one, the range is 0 to 65535.
    const int offset = field == Intensity ? intensityOffset_ : 0;
    const double highest = offset ? offset - 1 : MaxValue;
    if (!(value >= -offset && value <= highest)) {
      return excerpt(text) + " lies outside " + std::to_string(-offset) + " to " + std::to_string(int(highest)) +
             (offset ? ", as intensities do where a count comes first" : "");
    }
    // This must come after the checks above: `of` tests neither range nor spelling, and takes
    // whatever follows the first character that is neither a digit nor a point as an exponent.
    code = EightBitCode::of(text, offset, isFraction);
  }
  return std::nullopt;
}

// Besides giving a reason, this learns: a comma that can only be a decimal mark sets
// `hasDecimalCommas_`, which then holds for the rest of the table. "1,5", "0,125" and "1234,567"
// show it, while "1,234" could be either and is refused until another cell has shown it.
std::optional<std::string> Table::whyCommaIsAmbiguous(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
  const size_t comma = digits.find(',');
  if (comma == digits.npos || comma == 0 || comma + 1 >= digits.size()) return std::nullopt;
  const std::string_view whole = digits.substr(0, comma), fraction = digits.substr(comma + 1);
  if (!std::ranges::all_of(whole, isDigit) || !isDigit(fraction[0])) return std::nullopt;
  // Counts only up to the first other character, so "1,25e3" has two digits after the comma.
  const size_t fractionDigits = std::ranges::find_if_not(fraction, isDigit) - fraction.begin();
  // Thousands are grouped by three, after one to three digits that do not begin with a zero.
  const bool mayGroupThousands = whole.size() <= 3 && whole[0] != '0' && fractionDigits == 3;
  if (!mayGroupThousands) {
    hasDecimalCommas_ = true;
    return std::nullopt;
  }
  if (hasDecimalCommas_) return std::nullopt;
  return quoted(text) +
         " may have a comma between thousands, or a decimal comma, and no cell before it tells which; "
         "write it without the comma between thousands, or with a decimal point";
}

std::optional<Refusal> Table::addRow(std::string_view line, const Layout* heading) {
  const Separator separator = separatorOf(line);
  const bool isCounted = hasSignedTwelveBitIntensities();
  if (std::optional<Refusal> refusal = splitCells(line, static_cast<char>(separator), false, cells_)) {
    // Splitting stopped early, so the width of the line is not known, and the refused column
    // stands in for it to find a layout and the column's name.
    const Layout* layout = heading ? heading : Layout::withoutHeading(refusal->column, isCounted);
    if (layout && refusal->column <= layout->names.size()) refusal->name = layout->names[refusal->column - 1];
    return refusal;
  }
  // A blank line is passed over without adding a point.
  if (cells_.empty()) return std::nullopt;
  // "1,5 2,5 3,5" falls into six cells with only three commas, so blanks must have separated some
  // of them, and the commas may be decimal marks. "1,2,3" has two commas for three cells and
  // passes.
  if (separator == Separator::Commas && hasCommaBetweenDigits(line) &&
      static_cast<size_t>(std::ranges::count(line, ',')) + 1 < cells_.size()) {
    return Refusal{1,
                   "blanks and commas both separate values here, so a comma between digits may be a decimal mark; "
                   "where it is one, separate the values with tabs or semicolons",
                   false};
  }
  widest = std::max(widest, cells_.size());
  const Layout* const known = heading ? heading : Layout::withoutHeading(cells_.size(), isCounted);
  if (!known) {
    return Refusal{4,
                   "without a heading, a table is read only as \"x y z\", and under a count of its points as PTS "
                   "has it, also as \"x y z intensity\" and \"x y z intensity r g b\"; this line holds " +
                       std::to_string(cells_.size()) +
                       " values, whose order the table does not tell. Name the columns in a first line, such as "
                       "\"//X Y Z R G B Intensity\" as CloudCompare writes them or \"x y z intensity r g b\" as "
                       "PTS orders them, or name them with --columns \"x y z r g b intensity\", which leaves a "
                       "large table as it is",
                   false};
  }
  const Layout& layout = *known;
  // A cell later in the line may show that its commas are decimal marks.
  if (separator != Separator::Commas && !hasDecimalCommas_) {
    // Called only for what it learns; the reasons are dropped. In "1,234;2,5;3" the second cell
    // settles that the first is 1.234, which the loop below would otherwise refuse.
    for (const std::string_view cell : cells_) whyCommaIsAmbiguous(cell);
  }

  // Fields that the row does not give keep 0 and the code of 0. `Skipped` is the size of these
  // arrays and must never index them.
  std::array<double, Skipped> row{};
  std::array<EightBitCode, Skipped> codes{};
  std::array<bool, Skipped> given{}, isFraction{};
  for (size_t column = 1; column <= cells_.size(); ++column) {
    std::string_view text = cells_[column - 1];
    const auto refuse = [&](std::string reason) {
      const bool isNamed = column <= layout.names.size();
      return Refusal{column, std::move(reason), true, isNamed ? layout.names[column - 1] : std::string()};
    };
    // A row may be shorter than its layout, as long as x, y and z are there, but not longer.
    if (column > layout.fields.size()) {
      return refuse((layout.isNamed ? "the heading names only " : "there are only ") +
                    std::to_string(layout.fields.size()) + " columns");
    }
    const Field field = layout.fields[column - 1];
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
      text = trimmed(text.substr(1, text.size() - 2));
    // An empty cell or a lone "-" means no value. For an axis, that leads to the refusal after the
    // loop.
    if (field == Skipped || text.empty() || text == "-") continue;
    if (separator != Separator::Commas && text.find(',') != text.npos) {
      if (std::optional<std::string> reason = whyCommaIsAmbiguous(text)) return refuse(std::move(*reason));
      text = withDecimalPoints(text);
    }
    if (std::optional<std::string> reason = readValue(field, text, row[field], codes[field], isFraction[field]))
      return refuse(std::move(*reason));
    given[field] = true;
  }
  for (const Field axis : {X, Y, Z}) {
    if (!given[axis]) {
      // The layout tells the column of the axis, which may lie past the last cell: "1 2" is
      // refused at column 3.
      const size_t column = std::ranges::find(layout.fields, axis) - layout.fields.begin() + 1;
      return Refusal{column, "a point needs x, y and z", true, layout.names[column - 1]};
    }
  }

  // No refusal is possible from here on. A new check must come before this line, or a refused row
  // would leave the columns unequal in length.
  positions.push({row[X] * metresPerUnit_.x, row[Y] * metresPerUnit_.y, row[Z] * metresPerUnit_.z});
  intensities.push(codes[Intensity]);
  withIntensity += given[Intensity];
  withColor += given[Red] || given[Green] || given[Blue];
  // Judges the number as written, before any offset, so an intensity of -5 counts as beyond a
  // byte.
  const auto isByte = [&](Field field) { return row[field] >= 0 && row[field] <= 255 && !isFraction[field]; };
  intensitiesBeyondByte += given[Intensity] && !isByte(Intensity);
  for (const Field channel : {Red, Green, Blue}) colorsBeyondByte += given[channel] && !isByte(channel);
  // An intensity not given adds the code of 0, whose size is the smallest, and so does not change
  // the range.
  intensityRange.add(codes[Intensity], isFraction[Intensity]);
  colors.push({codes[Red], codes[Green], codes[Blue]});
  // The three channels share one range, so a large value in one of them decides the scale for all.
  for (const Field channel : {Red, Green, Blue}) colorRange.add(codes[channel], isFraction[channel]);
  // The cast loses nothing, since `readValue` lets through only whole numbers from 0 to 255.
  const auto classification = static_cast<uint8_t>(row[Classification]);
  // Counted even where classes are not kept, so a caller can still tell that the table had some.
  classified += classification != 0;
  if (keepsClasses_) classifications.push(classification);
  return std::nullopt;
}

}  // namespace Import
