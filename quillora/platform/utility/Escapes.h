#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrava::Brimvale::Utility {

/// `text` with each control character, each backslash and each byte that is not UTF-8 written as an escape: `\n`,
/// `\t`, `\r`, `\\`, `\x1b` or `\u0085`. At most `maxBytes` are kept, cut before a character or an escape; `isCut`
/// tells whether any were left out.
QUILLORA_API std::string escapeControls(std::string_view text, size_t maxBytes = SIZE_MAX, bool* isCut = nullptr);

/// Appends `text` to `escaped` as `escapeControls` writes it, up to `maxBytes`, and tells how many bytes it took.
size_t escapeInto(std::string_view text, size_t maxBytes, std::string& escaped);

}  // namespace Kestrava::Brimvale::Utility
