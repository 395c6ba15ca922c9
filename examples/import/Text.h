#pragma once

#include <string>
#include <string_view>

namespace Import {

/// A refused value is shown in at most about this many bytes.
constexpr size_t MaxExcerpt = 40;

/// Text from a table as it may be shown on a terminal, cut short between characters after `MaxExcerpt` bytes. Controls
/// and the marks that turn text around are escaped as the library's log escapes them, such as `\x1b`, `\u009b`,
/// `\u202e`, and `\xff` for a byte that is not UTF-8; so are quotes and backslashes.
std::string excerpt(std::string_view text);

/// The excerpt in double quotes.
std::string quoted(std::string_view text);

std::string lowerCase(std::string_view text);

}  // namespace Import
