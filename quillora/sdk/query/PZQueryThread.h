#pragma once

#include <quillora/sdk/query/APZWorkerThread.h>
#include <quillora/sdk/query/QueryCallbacks.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Refines a query one update interval at a time, culls when asked to, and tells an observer and a logger. None of the
/// three is owned.
class QUILLORA_API PZQueryThread : public APZWorkerThread {
 public:
  PZQueryThread();

  /// Moving stops both workers and exchanges their settings.
  PZQueryThread(PZQueryThread&& other);  // NOLINT(performance-noexcept-move-constructor): it allocates
  PZQueryThread& operator=(PZQueryThread&& other) noexcept;
  ~PZQueryThread() override;

  void SetQuery(APZQuery* query);

  /// When either returns, the previous callback is not running on another thread and is never called again.
  void SetObserver(IPZQueryObserver* observer);
  void SetEventLogger(IPZEventLogger* logger);

  /// In milliseconds; 1000 by default.
  void SetUpdateInterval(int interval);

  bool Start() override;
  void Stop(bool wait) override;

  /// Has the worker cull before it refines any further.
  void ApplyCulling();
  void updateCullOrStop();

  /// Times are taken, and the logger is called, only while counting is on.
  void EnablePerfCount();
  void DisablePerfCount();
  bool PerfCountEnabled() const;

  /// Milliseconds since this object was made.
  long long GetLoadingStartTime() const;
  long long GetLoadingCompletedTime() const;
  long long GetLastThreadStartTime() const;
  long long GetLastThreadStopTime() const;

 private:
  void Task() override;

  struct QUILLORA_INTERNAL Impl;

  /// Shared with the worker, since a callback may destroy this object.
  std::shared_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
