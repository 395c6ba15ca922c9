#pragma once

#include <quillora/platform/utility/Api.h>

#include <atomic>

namespace Kestrava::Quillora::SDK::Interface {

// For the flags that the API passes as `const bool&` although other threads write them.

inline bool readFlag(const bool& flag) { return std::atomic_ref(const_cast<bool&>(flag)); }
inline void writeFlag(bool& flag, bool value) { std::atomic_ref<bool>(flag).store(value); }

}  // namespace Kestrava::Quillora::SDK::Interface
