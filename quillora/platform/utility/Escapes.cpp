#include <quillora/platform/utility/Escapes.h>

#include <algorithm>
#include <cstdio>

namespace Kestrava::Brimvale::Utility {
namespace {

/// The length of the UTF-8 sequence at the start of `text` and its code point, or 0 when it is none.
size_t decode(std::string_view text, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) return 0;
  return length;
}

/// Line breaks, terminal controls and the marks that reverse the direction of text, none of which a reader sees.
bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x2028 || codePoint == 0x2029 ||
         (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

std::string escapeOf(char32_t codePoint, bool isByte) {
  switch (codePoint) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  char text[16];
  const int length = isByte || codePoint < 0x80 ? std::snprintf(text, sizeof text, "\\x%02x", unsigned(codePoint))
                                                : std::snprintf(text, sizeof text, "\\u%04x", unsigned(codePoint));
  return {text, static_cast<size_t>(length)};
}

}  // namespace

std::string escapeControls(std::string_view text, size_t maxBytes, bool* isCut) {
  std::string escaped;
  escaped.reserve(std::min(text.size(), maxBytes));
  size_t at = 0;
  while (at < text.size()) {
    char32_t codePoint = 0;
    const size_t length = decode(text.substr(at), codePoint);
    const bool isByte = length == 0;
    if (isByte) codePoint = static_cast<unsigned char>(text[at]);
    const std::string escape = isByte || isControl(codePoint) ? escapeOf(codePoint, isByte) : std::string();
    const std::string_view shown = escape.empty() ? text.substr(at, length) : std::string_view(escape);
    if (escaped.size() + shown.size() > maxBytes) break;
    escaped += shown;
    at += isByte ? 1 : length;
  }
  if (isCut) *isCut = at < text.size();
  return escaped;
}

}  // namespace Kestrava::Brimvale::Utility
