#pragma once

#include <quillora/platform/utility/Api.h>

#include <algorithm>
#include <string_view>

namespace Kestrava::Quillora::SDK::Interface {

/// A terminated copy, in an array of at least `minSize` that the host frees with `PZDelBuffer` or `delete[]`.
inline wchar_t* copyForHost(std::wstring_view text, size_t minSize = 0) {
  auto* copy = new wchar_t[std::max(text.size() + 1, minSize)]();
  text.copy(copy, text.size());
  return copy;
}

}  // namespace Kestrava::Quillora::SDK::Interface
