#pragma once

#include <quillora/platform/utility/Api.h>

#include <mutex>
#include <shared_mutex>

namespace Kestrava::Brimvale::Utility {

/// Recursive, because a host may call back into the library from a visitor that runs under the lock.
using PZMutex = std::recursive_mutex;

/// Take it with `std::shared_lock` to read and with `std::unique_lock` to write.
using PZReadWriteMutex = std::shared_mutex;

}  // namespace Kestrava::Brimvale::Utility
