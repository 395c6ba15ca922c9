#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Kestrava::Brimvale::Utility {

/// Decodes base64 text a character at a time, so the text may come in pieces that cut a group in two.
class Base64Decoder {
 public:
  /// Appends the byte that `character` completes, if any. Padding starts a new group; any other character outside the
  /// alphabet is skipped.
  void add(wchar_t character, std::vector<unsigned char>& bytes);

 private:
  uint32_t bits_ = 0;
  int bitCount_ = 0;
};

/// One line of text, padded to whole groups.
std::wstring encodeBase64(std::span<const unsigned char> bytes);

}  // namespace Kestrava::Brimvale::Utility
