/*
 * Edits, splits and parses text by fixed ASCII rules, with no state shared between calls. Both
 * number parsers strip white space and one sign through the same helper, then read the number at
 * the front and ignore what follows. Text without a number gives 0 rather than an error.
 */
#include <quillora/platform/utility/Base64.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>

namespace Kestrava::Brimvale::Utility::PZStringUtils {
namespace {

/// Drops leading white space and a sign from `text`, and tells whether that was a minus.
bool skipToDigits(std::wstring_view& text) {
  while (!text.empty() && (text[0] == L' ' || (text[0] >= L'\t' && text[0] <= L'\r'))) text.remove_prefix(1);
  const bool negative = text.starts_with(L'-');
  if (negative || text.starts_with(L'+')) text.remove_prefix(1);
  return negative;
}

}  // namespace

void replaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  // An empty search would match at `done` without moving it, so the loop below would never end.
  if (search.empty()) return;
  std::string result;
  size_t done = 0;
  for (size_t at; (at = text.find(search, done)) != std::string::npos; done = at + search.size()) {
    result.append(text, done, at - done).append(replacement);
  }
  text = std::move(result.append(text, done));
}

std::wstring toLower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c += L'a' - L'A';
  }
  return text;
}

std::vector<std::wstring> split(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  // The added 1 steps over the separator: "a,,b" starts pieces at 0, 2 and 3, while "a," steps
  // from 0 to 2, its size, and ends.
  for (size_t start = 0; start < text.size(); start += pieces.back().size() + 1) {
    pieces.emplace_back(text.substr(start, text.find(separator, start) - start));
  }
  return pieces;
}

int toInt(std::wstring_view text) {
  const bool negative = skipToDigits(text);
  // Clamping at each digit keeps the next multiplication by ten far inside 64 bits, however long
  // the number.
  const int64_t limit = negative ? -int64_t{INT_MIN} : INT_MAX;
  int64_t magnitude = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    magnitude = std::min(magnitude * 10 + (c - L'0'), limit);
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

double toDouble(std::wstring_view text) {
  const bool negative = skipToDigits(text);
  // `from_chars` takes a minus of its own, so "--5" would otherwise come out as 5.
  if (text.starts_with(L'-')) return 0;

  // Stops before characters that narrowing could turn into digits, as 0x131 would become '1'.
  const auto end = std::ranges::find_if(text, [](wchar_t c) { return c <= L' ' || c > L'z'; });
  std::string digits(text.begin(), end);
  double value = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::invalid_argument) return 0;
  if (error == std::errc::result_out_of_range) {
    // from_chars does not tell an overflow from an underflow.
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    // Leaves `strtod_l` just the number that `from_chars` matched, so "1e999" gives infinity and
    // "1e-999" gives 0.
    digits.resize(stop - digits.data());
    value = strtod_l(digits.c_str(), nullptr, plain);
  }
  return negative ? -value : value;
}

std::wstring fromDouble(double value) {
  char text[32];
  return {text, std::to_chars(text, std::end(text), value).ptr};
}

std::vector<unsigned char> decodeBase64(const char* text, size_t length) {
  std::vector<unsigned char> bytes;
  Base64Decoder decoder;
  for (const char c : std::string_view(text, length)) {
    if (c == '=') break;
    decoder.add(c, bytes);
  }
  return bytes;
}

}  // namespace Kestrava::Brimvale::Utility::PZStringUtils
