#pragma once

#include "tests/support/Testing.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace Kestrava::Tests {

/// Runs `work` in a child process that dies, as a kill would end it, the moment it writes any file beyond `bytes`.
/// Returns the signal that ended it, or 0 when it lived to the end.
int runKilledAtSize(uint64_t bytes, const std::function<void()>& work);

/// Runs `work` in a child process in which a write beyond `bytes` fails, as on a full disk, and returns its exit
/// status; -1 when it did not exit.
int runWithFilesUpTo(uint64_t bytes, const std::function<int()>& work);

/// Runs `work` with the calling thread kept to one of the cores that it may use.
void onOneCore(const std::function<void()>& work);

/// The threads of this process.
size_t threadCount();

/// Makes `open` with `O_TMPFILE` fail with EOPNOTSUPP in this process from now on, as on a file system that has no
/// unnamed files. It cannot be undone, so only a child process calls it.
void withoutUnnamedFiles();

/// The growth of this process's peak resident size while `work` runs.
size_t peakGrowthOf(const std::function<void()>& work);

/// This process's resident size once the heap has given back what it can.
size_t residentBytes();

/// The bytes that this process's heap has handed out and not yet taken back.
size_t heapBytes();

/// A child process that runs `work` until it calls the function that it is given, and waits there until `release`.
class HeldProcess {
 public:
  using Work = std::function<bool(const std::function<void()>& reached)>;

  /// Returns once the child has reached its point, or has ended before it.
  explicit HeldProcess(const Work& work);
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;

  /// Kills the child if it has not been released.
  ~HeldProcess();

  bool isHeld() const { return isHeld_; }
  pid_t pid() const { return child_; }

  /// Lets the child go on, and answers whether `work` answered true.
  bool release();

 private:
  pid_t child_ = -1;
  int go_ = -1;
  bool isHeld_ = false;
};

}  // namespace Kestrava::Tests
