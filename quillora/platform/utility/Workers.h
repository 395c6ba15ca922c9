#pragma once

#include <functional>

namespace Kestrava::Brimvale::Utility {

/// The cores that the calling thread may run on, at least one.
unsigned usableCores();

/// Calls `work(worker)` once for each worker from 0 to `count - 1`, the first on the calling thread and each other on a
/// thread of its own, and returns when all have returned. Either every worker runs or, when a thread cannot be started,
/// none does. The first exception that a worker throws is thrown again here, once all have ended, so no thread
/// outlives the call.
void runOnWorkers(unsigned count, const std::function<void(unsigned worker)>& work);

}  // namespace Kestrava::Brimvale::Utility
