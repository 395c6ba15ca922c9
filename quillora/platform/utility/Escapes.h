#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrava::Brimvale::Utility {

/// `text` with each control character, and each byte that is not UTF-8, written as an escape: `\n`, `\t`, `\r`,
/// `\x1b` or `\u0085`. At most `maxBytes` are kept, cut before a character or an escape; `isCut` tells whether any
/// were left out.
QUILLORA_API std::string escapeControls(std::string_view text, size_t maxBytes = SIZE_MAX, bool* isCut = nullptr);

}  // namespace Kestrava::Brimvale::Utility
