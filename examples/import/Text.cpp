#include "import/Text.h"

#include <quillora/quillora.h>

namespace Import {

std::string excerpt(std::string_view text) {
  // Enough bytes for the excerpt however few are escaped, and for a character of four bytes at its end.
  const std::string_view start = text.substr(0, MaxExcerpt + 4);
  std::string plain;
  for (const char c : start) plain += c == '"' ? "\\x22" : c == '\\' ? "\\x5c" : std::string(1, c);
  bool isCut = false;
  const std::string shown = Kestrava::Brimvale::Utility::escapeControls(plain, MaxExcerpt, &isCut);
  return isCut || start.size() < text.size() ? shown + "..." : shown;
}

std::string quoted(std::string_view text) { return '"' + excerpt(text) + '"'; }

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

}  // namespace Import
