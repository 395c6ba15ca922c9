/*
 * Walks through text one UTF-8 character at a time and appends each to the result, either as it is
 * or as an escape. The walk stops before the first piece that would pass the limit, and the count
 * of input bytes taken tells whether the text was cut.
 */
#include <quillora/platform/utility/Escapes.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace Kestrava::Brimvale::Utility {
namespace {

/// Line breaks, terminal controls and the marks that set the direction of text, none of which a reader sees.
bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x061C || codePoint == 0x200E ||
         codePoint == 0x200F || codePoint == 0x2028 || codePoint == 0x2029 ||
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
    // Without this, a backslash followed by n in the text would look like an escaped line break.
    case '\\':
      return "\\\\";
    default:
      break;
  }
  char text[16];
  const int length = isByte || codePoint < 0x80 ? std::snprintf(text, sizeof text, "\\x%02x", unsigned(codePoint))
                                                : std::snprintf(text, sizeof text, "\\u%04x", unsigned(codePoint));
  return {text, static_cast<size_t>(length)};
}

}  // namespace

// The limit counts what escaped already held, while the result counts bytes of text, so a caller
// can go on from there.
size_t escapeInto(std::string_view text, size_t maxBytes, std::string& escaped) {
  escaped.reserve(std::min(text.size(), maxBytes));
  size_t at = 0;
  while (at < text.size()) {
    const std::optional<char32_t> decoded = PZStringUtils::decodeFirst(text.substr(at));
    const bool isByte = !decoded;
    // The cast keeps a byte such as 0xFF from being sign-extended where char is signed.
    const char32_t codePoint = decoded.value_or(static_cast<unsigned char>(text[at]));
    const size_t length = isByte ? 1 : PZStringUtils::encodedLength(codePoint);
    const bool isEscaped = isByte || isControl(codePoint) || codePoint == '\\';
    const std::string escape = isEscaped ? escapeOf(codePoint, isByte) : std::string();
    const std::string_view shown = escape.empty() ? text.substr(at, length) : std::string_view(escape);
    // With a limit of 5, abc followed by the byte 0x1B gives abc and returns 3, as the escape
    // needs four more bytes.
    if (escaped.size() + shown.size() > maxBytes) break;
    escaped += shown;
    at += length;
  }
  return at;
}

std::string escapeControls(std::string_view text, size_t maxBytes, bool* isCut) {
  std::string escaped;
  const size_t taken = escapeInto(text, maxBytes, escaped);
  if (isCut) *isCut = taken < text.size();
  return escaped;
}

}  // namespace Kestrava::Brimvale::Utility
