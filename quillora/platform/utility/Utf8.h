#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>
#include <string_view>

/// Narrow text is UTF-8 throughout, and nothing here depends on the locale.
namespace Kestrava::Brimvale::Utility::PZStringUtils {

/// A byte that is not valid UTF-8 becomes a lone surrogate, which `wstring2String` turns back into that byte, so any
/// file name survives the round trip.
QUILLORA_API std::wstring string2WString(std::string_view text);
QUILLORA_API std::string wstring2String(std::wstring_view text);

}  // namespace Kestrava::Brimvale::Utility::PZStringUtils
