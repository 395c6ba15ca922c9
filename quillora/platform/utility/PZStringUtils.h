#pragma once

#include <quillora/platform/utility/Utf8.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The library's own text helpers. Nothing here depends on the locale.
namespace Kestrava::Brimvale::Utility::PZStringUtils {

void replaceAll(std::string& text, std::string_view search, std::string_view replacement);

/// The character that starts `text`, which is not empty, unless its UTF-8 is cut short, overlong or out of range.
std::optional<char32_t> decodeFirst(std::string_view text);

/// How many bytes of UTF-8 `c` takes.
size_t encodedLength(char32_t c);

/// Lowers the ASCII letters only.
std::wstring toLower(std::wstring text);

/// Without regard to the case of ASCII letters.
inline bool wequal(const std::wstring& a, const std::wstring& b) { return toLower(a) == toLower(b); }

/// The pieces between the separators. Empty text has none, and a separator at the end starts none.
std::vector<std::wstring> split(std::wstring_view text, wchar_t separator);

/// The decimal number at the start of `text`, after white space and a sign; 0 when there is none. `toInt` saturates.
int toInt(std::wstring_view text);
double toDouble(std::wstring_view text);

/// The shortest text that `toDouble` reads back as exactly `value`.
std::wstring fromDouble(double value);

/// Skips characters outside the alphabet, such as line breaks, and stops at the padding.
std::vector<unsigned char> decodeBase64(const char* text, size_t length);

/// Copies as much of `text` as fits, always terminated.
template <size_t Size>
void copyBounded(wchar_t (&target)[Size], std::wstring_view text) {
  const size_t length = text.copy(target, Size - 1);
  std::fill(target + length, target + Size, L'\0');
}

}  // namespace Kestrava::Brimvale::Utility::PZStringUtils
