/*
 * Converts attribute text into numbers and lists of numbers. The list parsers share `forEachRun`,
 * which cuts the text into runs of accepted characters and treats whatever lies between them as a
 * gap.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxmlTranscoder.h>

#include <optional>
#include <stdexcept>

namespace Kestrava::Brimvale::Xml {
namespace {

constexpr std::wstring_view Digits = L"0123456789";
constexpr std::wstring_view NumberCharacters = L"0123456789-.";

/// Calls `visit(run, gap)` for each run of the given characters, with the text that stands before it.
template <class Visit>
void forEachRun(std::wstring_view text, std::wstring_view characters, Visit visit) {
  for (size_t start; (start = text.find_first_of(characters)) != std::wstring_view::npos;) {
    // A run that reaches the end of the text yields `npos`, which is clamped to the size.
    const size_t end = std::min(text.find_first_not_of(characters, start), text.size());
    visit(text.substr(start, end - start), text.substr(0, start));
    // Dropping the text through the run makes the next gap start right after it.
    text.remove_prefix(end);
  }
}

}  // namespace

int CxmlTranscoder::ToInt(std::wstring_view text) { return PZStringUtils::toInt(text); }

double CxmlTranscoder::ToDouble(std::wstring_view text) { return PZStringUtils::toDouble(text); }

void CxmlTranscoder::ParseByteList(std::wstring_view text, std::vector<unsigned char>& values) {
  forEachRun(text, Digits, [&](auto run, auto) { values.push_back(static_cast<unsigned char>(ToInt(run))); });
}

void CxmlTranscoder::ParseDoubleList(std::wstring_view text, std::vector<double>& values) {
  forEachRun(text, NumberCharacters, [&](auto run, auto) { values.push_back(ToDouble(run)); });
}

// "3-6,9" pushes 3, appends 4, 5 and 6 for the range, then pushes 9. A leading minus has no
// previous number and is ignored, so "-3" gives 3.
void CxmlTranscoder::ParseIndexList(std::wstring_view text, std::vector<unsigned>& values) {
  std::optional<unsigned> previous;
  forEachRun(text, Digits, [&](std::wstring_view run, std::wstring_view gap) {
    const auto value = static_cast<unsigned>(ToInt(run));
    if (previous && gap.find(L'-') != std::wstring_view::npos) {
      AppendRange(values, *previous, value);
    } else {
      values.push_back(value);
    }
    previous = value;
  });
}

void CxmlTranscoder::AppendRange(std::vector<unsigned>& values, unsigned start, unsigned end) {
  // The start is already in the list, so "5-2" adds nothing after 5. This test also keeps the
  // subtraction below from wrapping.
  if (end <= start) return;
  // Checked before anything is appended, so a huge range throws without growing the list. "3-6"
  // costs 3; single indices cost nothing.
  if (end - start > indexBudget_) throw std::length_error("index ranges expand to too many values");
  indexBudget_ -= end - start;
  while (start < end) values.push_back(++start);
}

}  // namespace Kestrava::Brimvale::Xml
