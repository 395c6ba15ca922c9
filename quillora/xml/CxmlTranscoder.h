#pragma once

#include <quillora/platform/utility/Api.h>

#include <string_view>
#include <vector>

namespace Kestrava::Brimvale::Xml {

/// Turns the text of attributes and elements into values, the same way in every locale. Text that is no number is 0.
class CxmlTranscoder {
 public:
  /// How many values the index ranges of one parse may expand to.
  static constexpr size_t IndexBudget = size_t{1} << 24;

  virtual ~CxmlTranscoder() = default;

  static int ToInt(std::wstring_view text);
  static double ToDouble(std::wstring_view text);

  /// Stored files write flags as numbers, so the word "true" is false.
  static bool ToBool(std::wstring_view text) { return ToInt(text) != 0; }

  /// Appends the low eight bits of each run of digits.
  static void ParseByteList(std::wstring_view text, std::vector<unsigned char>& values);

  /// Appends each run of digits, "-" and "."; an exponent is not understood.
  static void ParseDoubleList(std::wstring_view text, std::vector<double>& values);

  /// Appends each run of digits, with "1-4" standing for 1 2 3 4. Throws `std::length_error` past the budget.
  void ParseIndexList(std::wstring_view text, std::vector<unsigned>& values);

 protected:
  void ResetIndexBudget() { indexBudget_ = IndexBudget; }

 private:
  /// Appends the values after `start`, up to and including `end`.
  void AppendRange(std::vector<unsigned>& values, unsigned start, unsigned end);

  size_t indexBudget_ = IndexBudget;
};

}  // namespace Kestrava::Brimvale::Xml
