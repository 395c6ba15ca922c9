/*
 * Converts between UTF-8 and wide text that holds one code point in each `wchar_t`. Decoding takes
 * one character at a time and moves on by its encoded length, or by a single byte where decoding
 * fails. Such a byte is kept as 0xDC00 plus its value, which cannot be confused with decoded text,
 * since `decodeFirst` rejects surrogates.
 */
#include <quillora/platform/utility/PZStringUtils.h>

namespace Kestrava::Brimvale::Utility::PZStringUtils {
namespace {

constexpr char32_t EscapedByteBase = 0xDC00;
constexpr char32_t Replacement = 0xFFFD;

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void encode(char32_t c, std::string& text) {
  static constexpr unsigned char leads[] = {0x00, 0xC0, 0xE0, 0xF0};
  size_t following = encodedLength(c) - 1;
  // For 0x20AC two bytes follow: the lead is 0xE0 | 0x2, then come 0x82 and 0xAC.
  text += static_cast<char>(leads[following] | c >> 6 * following);
  while (following-- > 0) text += static_cast<char>(0x80 | (c >> 6 * following & 0x3F));
}

}  // namespace

size_t encodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

std::optional<char32_t> decodeFirst(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // A stray continuation byte, 0x80 to 0xBF, was given length 2 above and is turned away here.
  if (lead < 0xC0 || lead > 0xF4 || text.size() < length) return std::nullopt;

  char32_t c = lead & (0x7F >> length);
  for (const char next : text.substr(1, length - 1)) {
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (next & 0x3F);
  }
  // Comparing lengths catches overlong forms: 0xC0 0x80 decodes to 0, which takes one byte, not
  // two.
  if (!isScalarValue(c) || encodedLength(c) != length) return std::nullopt;
  return c;
}

std::wstring string2WString(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    const std::optional<char32_t> c = decodeFirst(text);
    wide += static_cast<wchar_t>(c.value_or(EscapedByteBase + static_cast<unsigned char>(text[0])));
    text.remove_prefix(c ? encodedLength(*c) : 1);
  }
  return wide;
}

std::string wstring2String(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const wchar_t wide : text) {
    const auto c = static_cast<char32_t>(wide);
    // Bytes below 0x80 are never escaped, so 0xDC41 becomes the replacement character, not 'A'.
    if (c >= EscapedByteBase + 0x80 && c <= EscapedByteBase + 0xFF) {
      narrow += static_cast<char>(c - EscapedByteBase);
    } else {
      encode(isScalarValue(c) ? c : Replacement, narrow);
    }
  }
  return narrow;
}

}  // namespace Kestrava::Brimvale::Utility::PZStringUtils
