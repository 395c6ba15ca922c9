#pragma once

#include <quillora/quillora.h>

#include "import/EightBit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Import {

using namespace Kestrava::Quillora::SDK::Interface;

/// What a column holds.
enum Field : uint8_t { X, Y, Z, Intensity, Red, Green, Blue, Classification, Skipped };

/// The separator of a line: blanks, commas or both; or each tab, or each semicolon, between which a comma between
/// digits is a decimal mark and nothing at all is an empty value.
enum class Separator : char { Commas = ',', Tabs = '\t', Semicolons = ';' };

/// Why a line cannot be read, at which column and by what name that column goes; `isAboutColumn` is false where the
/// reason concerns the whole line.
struct Refusal {
  size_t column = 0;
  std::string reason;
  bool isAboutColumn = true;
  std::string name = {};
};

/// Which field each column holds, and the name by which a refusal calls it.
struct Layout {
  std::vector<Field> fields;
  std::vector<std::string> names;
  bool isNamed = false;

  /// The columns of a line of `count` values without a heading, where they are certain: "x y z", and in a table under
  /// a count of its points, as PTS has it, also "x y z intensity" and "x y z intensity r g b". Null for any other.
  /// Exporters put other columns in orders of their own, such as "x y z r g b intensity", that the values cannot tell.
  static const Layout* withoutHeading(size_t count, bool isCounted);
};

/// The separator of a line of values: tabs where it has any, else semicolons where it has any, else commas.
Separator separatorOf(std::string_view line);

/// Whether a line begins with a number, so that it is a point or a refusal, and cannot be a heading. That is so when
/// its first value, out of any quotes, has a digit after any sign or point, or is a whole infinity or NaN.
bool beginsWithNumber(std::string_view line);

/// Maps the columns that a heading names, split at `separator` where the heading holds it, so that a name may hold
/// blanks; else at its own tabs, semicolons or commas, or at blanks. A first column without a name is an index, as
/// a data frame writes it, and is skipped. The names of columns that a scan does not keep go to `skipped`.
std::optional<Refusal> readHeading(std::string_view line, Separator separator, Layout& layout,
                                   std::vector<std::string>& skipped);

/// A growing array of values that are copied as bytes. It grows in place where it can, so that a large one never
/// takes twice its size as it grows.
template <class Value>
class Column {
  static_assert(std::is_trivially_copyable_v<Value>);

 public:
  Column() = default;
  ~Column() { std::free(data_); }
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

  void push(const Value& value) {
    if (size_ == capacity_) grow();
    data_[size_++] = value;
  }

  std::span<Value> values() { return {data_, size_}; }
  std::span<const Value> values() const { return {data_, size_}; }
  size_t size() const { return size_; }

  void clear() {
    std::free(std::exchange(data_, nullptr));
    size_ = capacity_ = 0;
  }

 private:
  void grow() {
    const size_t capacity = std::max<size_t>(1024, capacity_ + capacity_ / 2);
    void* const larger = std::realloc(data_, capacity * sizeof(Value));
    if (!larger) throw std::bad_alloc();
    data_ = static_cast<Value*>(larger);
    capacity_ = capacity;
  }

  Value* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

/// The points of a table as they are read, their intensities and colours kept as codes until the largest values of
/// each column tell how they are scaled.
class Table {
 public:
  /// Coordinates are multiplied by `metresPerUnit`. Classes are kept only where `keepsClasses`, and otherwise counted.
  Table(const PZVector3d& metresPerUnit, bool keepsClasses);

  /// From now on, intensities lie from -2048 to 2047, as they do in a table whose first line counts its points.
  void takeSignedTwelveBitIntensities() { intensityOffset_ = 2048; }

  /// Reads one line of values. A line without any is passed over. `heading` is null for a table without one. A value
  /// may be quoted, and "-" alone is an empty value, as quillora-inspect writes one.
  std::optional<Refusal> addRow(std::string_view line, const Layout* heading);

  Column<PZVector3d> positions;
  Column<EightBitCode> intensities;
  Column<std::array<EightBitCode, 3>> colors;
  Column<uint8_t> classifications;
  CodeRange intensityRange, colorRange;

  /// The points with a class other than 0, those with an intensity and those with a colour.
  size_t classified = 0, withIntensity = 0, withColor = 0;

  /// The intensities that are no whole number from 0 to 255, and the same of colour values: where none of the first
  /// and some of the second are, a column of intensity and one of colour may have been taken for each other.
  size_t intensitiesBeyondByte = 0, colorsBeyondByte = 0;

  /// The most values of any line.
  size_t widest = 0;

  bool hasSignedTwelveBitIntensities() const { return intensityOffset_ != 0; }

 private:
  /// `text` with each comma between digits made a decimal point.
  std::string_view withDecimalPoints(std::string_view text);

  /// Why a comma in a cell between tabs or semicolons cannot be read, if it may as well separate thousands as mark
  /// the decimals. That is so for "1,931" and "-12,500" until some cell of the table, such as "1,5" or "1234,567",
  /// has a comma that only a decimal mark can be.
  std::optional<std::string> whyCommaIsAmbiguous(std::string_view text);

  /// Reads the value of a cell; the reason for refusing it, if any. An intensity or colour also gets its code.
  std::optional<std::string> readValue(Field field, std::string_view text, double& value, EightBitCode& code,
                                       bool& isFraction) const;

  PZVector3d metresPerUnit_;
  bool keepsClasses_;
  int intensityOffset_ = 0;
  bool hasDecimalCommas_ = false;
  std::vector<std::string_view> cells_;
  std::string number_;
};

}  // namespace Import
