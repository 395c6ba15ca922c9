#pragma once

#include <quillora/platform/utility/Api.h>

#include <memory>

namespace Kestrava::Quillora::SDK::Interface {

/// A thread that runs `Task` each time it is started. Safe from any thread. A derived class stops it, with
/// `Stop(true)`, before it destroys what `Task` uses. `Task` itself may destroy the object, and must then return at
/// once.
class QUILLORA_API APZWorkerThread {
 public:
  APZWorkerThread();
  APZWorkerThread(const APZWorkerThread&) = delete;
  APZWorkerThread& operator=(const APZWorkerThread&) = delete;
  virtual ~APZWorkerThread();

  /// True when a thread was started. When one is running, the answer is false and it runs `Task` once more.
  virtual bool Start();

  /// Asks `Task` to return, and with `wait` joins.
  virtual void Stop(bool wait);
  virtual void Task() = 0;

  /// Tells that this thread is about to call `Start`, so that a `Join` on another thread waits for that start too.
  void ExpectStart();

  /// Waits until the worker is idle and no other thread is about to start it. On the worker itself it returns at once.
  void Join();
  bool IsRunning() const;
  bool isCurrentThread() const;

  /// Other threads write the flag: read it through `std::atomic_ref`.
  const bool& StopRequested() const;

 protected:
  /// Tells that the running `Task` will see to all that was asked of it up to now, so that it need not run again.
  void AcknowledgeStarts();

 private:
  struct QUILLORA_INTERNAL State;

  /// Shared with the worker, which may outlive the object.
  std::shared_ptr<State> state_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
