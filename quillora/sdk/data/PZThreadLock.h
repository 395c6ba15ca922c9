#pragma once

#include <quillora/platform/utility/PZMutex.h>

#include <memory>

namespace Kestrava::Quillora::SDK::Interface {

/// A recursive lock for hosts.
class QUILLORA_API PZThreadLock {
 public:
  PZThreadLock() = default;

  /// A lock stays where it is, as threads may be waiting on it.
  PZThreadLock(const PZThreadLock&) = delete;
  PZThreadLock& operator=(const PZThreadLock&) = delete;

  void Lock() { mutex_->lock(); }

  /// False at once when another thread holds the lock.
  bool TryLock() { return mutex_->try_lock(); }
  void Unlock() { mutex_->unlock(); }

 private:
  std::unique_ptr<PZMutex> mutex_ = std::make_unique<PZMutex>();
};

}  // namespace Kestrava::Quillora::SDK::Interface
