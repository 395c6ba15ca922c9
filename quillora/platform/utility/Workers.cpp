/*
 * Runs one job on several threads at once, with the caller as worker 0, and returns when all have
 * finished. New threads wait on a condition until every one has started or the start is cancelled.
 * The first exception from the job is kept under the lock and rethrown to the caller; the other
 * workers still run to their end.
 */
#include <quillora/platform/utility/Workers.h>

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestrava::Brimvale::Utility {

unsigned usableCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

void runOnWorkers(unsigned count, const std::function<void(unsigned worker)>& work) {
  std::mutex lock;
  std::exception_ptr failure;
  bool allStarted = false, cancelled = false;
  std::condition_variable started;
  const auto run = [&](unsigned worker) {
    {
      std::unique_lock guard(lock);
      started.wait(guard, [&] { return allStarted || cancelled; });
      if (cancelled) return;
    }
    try {
      work(worker);
    } catch (...) {
      const std::scoped_lock guard(lock);
      if (!failure) failure = std::current_exception();
    }
  };

  // The workers wait until all are there, so that a thread that cannot be started leaves no work half done.
  std::vector<std::jthread> threads;
  try {
    threads.reserve(count > 0 ? count - 1 : 0);
    for (unsigned worker = 1; worker < count; ++worker) threads.emplace_back(run, worker);
  } catch (...) {
    {
      const std::scoped_lock guard(lock);
      // Must be set before the rethrow: unwinding joins the threads already started, and they
      // would otherwise wait forever.
      cancelled = true;
    }
    started.notify_all();
    throw;
  }
  {
    const std::scoped_lock guard(lock);
    allStarted = true;
  }
  started.notify_all();
  if (count > 0) run(0);
  // Destroying the threads joins them, so `failure` can then be read without the lock.
  threads.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace Kestrava::Brimvale::Utility
