#pragma once

#include <quillora/platform/utility/Api.h>

#include <mutex>

namespace Kestrava::Brimvale::Utility {

/// Recursive, because a host may call back into the library from a visitor that runs under the lock.
using PZMutex = std::recursive_mutex;

}  // namespace Kestrava::Brimvale::Utility
