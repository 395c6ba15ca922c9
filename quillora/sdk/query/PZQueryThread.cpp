/*
 * Drives the loading of a query on one worker. Callers leave a request in flags and start the
 * worker; `Task` then takes the request, culls, refines for one interval, reports, and repeats
 * until nothing is left or a stop is asked for. One flag, `cullOrStop`, ends a refinement early
 * for either cause. A callback may destroy the thread object, so the loop works on its own pointer
 * to `Impl` and leaves once `query` is null.
 */
#include <quillora/sdk/query/CallbackGroups.h>
#include <quillora/sdk/query/PZQueryThread.h>
#include <quillora/sdk/query/PZWorldQuery.h>
#include <quillora/sdk/query/SharedFlag.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// Asks a world query for the id that it noted: the host may free a view as soon as it has removed it.
std::vector<void*> idsOfChangedViews(APZQuery& query, const PZBuffer<bool>& changed) {
  if (const auto* world = dynamic_cast<const PZWorldQuery*>(&query)) return world->getViewIds(changed);
  std::vector<void*> ids;
  for (unsigned index = 0; index < changed.GetSize(); ++index) {
    if (const IPZView* view = *changed[index] ? query.GetView(static_cast<int>(index)) : nullptr)
      ids.push_back(view->GetId());
  }
  return ids;
}

}  // namespace

struct PZQueryThread::Impl {
  using Clock = std::chrono::steady_clock;
  using Event = void (IPZEventLogger::*)(APZQuery*);

  long long now() const { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - birth).count(); }

  void report(std::atomic<long long>& time, Event event) {
    if (!perfCounting || !query) return;
    time = now();
    tell(event);
  }

  /// Both times are written before the logger hears of either; the loading starts when the first thread does.
  void reportStart() {
    if (!perfCounting || !query) return;
    lastStart = now();
    lastStop = 0;
    // `exchange` gives the old value, so one start alone takes the loading time, until
    // `DisablePerfCount` sets the flag again.
    if (firstStart.exchange(false)) {
      loadingStart = lastStart.load();
      tell(&IPZEventLogger::OnLoadingStarted);
    }
    tell(&IPZEventLogger::OnThreadStarted);
  }

  void tell(Event event) {
    if (APZQuery* owner = query) logger.call([&](IPZEventLogger& listener) { (listener.*event)(owner); });
  }

  void notify(const std::vector<void*>& viewIds, float progress) {
    for (void* id : viewIds) {
      // Asked again for each id, as the listener may have destroyed the owner during the call
      // before.
      if (query) observer.call([&](IPZQueryObserver& listener) { listener.Notify(LodReadyMessage, id, progress); });
    }
  }

  /// Null once the owner is gone, which the worker must look at after every callback.
  std::atomic<APZQuery*> query = nullptr;
  CallbackSlot<IPZQueryObserver> observer;
  CallbackSlot<IPZEventLogger> logger;
  std::atomic<int> updateInterval = 1000;

  std::mutex flagsLock;
  std::atomic<bool> cullRequested = false;

  /// The refinement's abort flag.
  bool cullOrStop = true;

  std::atomic<bool> perfCounting = false;
  std::atomic<bool> firstStart = true;
  const Clock::time_point birth = Clock::now();
  std::atomic<long long> loadingStart = 0, loadingCompleted = 0, lastStart = 0, lastStop = 0;
};

PZQueryThread::PZQueryThread() : impl_(std::make_shared<Impl>()) {}

// NOLINTNEXTLINE(performance-noexcept-move-constructor)
PZQueryThread::PZQueryThread(PZQueryThread&& other) : PZQueryThread() { *this = std::move(other); }

PZQueryThread& PZQueryThread::operator=(PZQueryThread&& other) noexcept {
  // Neither worker may run during the swap: `Task` keeps the `Impl` that it found at its start,
  // but asks its thread object for stop requests, and would end up with the two out of step.
  Stop(true);
  other.Stop(true);
  impl_.swap(other.impl_);
  return *this;
}

PZQueryThread::~PZQueryThread() {
  PZQueryThread::Stop(true);
  impl_->query = nullptr;
}

void PZQueryThread::SetQuery(APZQuery* query) { impl_->query = query; }
void PZQueryThread::SetObserver(IPZQueryObserver* observer) { impl_->observer.set(observer); }
void PZQueryThread::SetEventLogger(IPZEventLogger* logger) { impl_->logger.set(logger); }
void PZQueryThread::SetUpdateInterval(int interval) { impl_->updateInterval = interval; }

bool PZQueryThread::Start() {
  // Before the worker starts, since a short run could otherwise note its stop first, and `lastStop
  // = 0` would then wipe that out.
  impl_->reportStart();
  return APZWorkerThread::Start();
}

void PZQueryThread::Stop(bool wait) {
  // Set both flags before waiting: the refinement only returns early once it sees its own.
  APZWorkerThread::Stop(false);
  updateCullOrStop();
  if (wait) APZWorkerThread::Stop(true);
}

void PZQueryThread::ApplyCulling() {
  impl_->cullRequested = true;
  updateCullOrStop();
  Start();
}

void PZQueryThread::updateCullOrStop() {
  // Reading both causes and writing the result are one step. Without the lock, a thread that had
  // read no cull request could write its false after `ApplyCulling` had written true, and the
  // refinement would not break off.
  const std::scoped_lock lock(impl_->flagsLock);
  writeFlag(impl_->cullOrStop, impl_->cullRequested || readFlag(StopRequested()));
}

void PZQueryThread::EnablePerfCount() { impl_->perfCounting = true; }
bool PZQueryThread::PerfCountEnabled() const { return impl_->perfCounting; }

void PZQueryThread::DisablePerfCount() {
  impl_->perfCounting = false;
  impl_->firstStart = true;
}

long long PZQueryThread::GetLoadingStartTime() const { return impl_->loadingStart; }
long long PZQueryThread::GetLoadingCompletedTime() const { return impl_->loadingCompleted; }
long long PZQueryThread::GetLastThreadStartTime() const { return impl_->lastStart; }
long long PZQueryThread::GetLastThreadStopTime() const { return impl_->lastStop; }

void PZQueryThread::Task() {
  const std::shared_ptr<Impl> impl = impl_;
  APZQuery* query = impl->query;
  if (!query) return;

  for (bool goesOn = true; goesOn;) {
    // The request is taken before culling, so that one which arrives meanwhile stays for the next pass.
    PZBuffer<bool> changed;
    if (impl->cullRequested.exchange(false)) query->Update(true, -1, nullptr, false);
    if (!impl->query) return;
    AcknowledgeStarts();
    // With the request taken, the flag has to fall again, or the refinement would see its abort
    // flag set and return at once.
    updateCullOrStop();

    const float progress = query->Refine(impl->updateInterval, impl->cullOrStop, &changed);
    // Collected before the logger or the observer is called, since either may destroy the query.
    const std::vector<void*> viewIds = idsOfChangedViews(*query, changed);
    if (progress >= 1) impl->report(impl->loadingCompleted, &IPZEventLogger::OnLoadingCompleted);
    impl->notify(viewIds, progress);
    if (!impl->query) return;
    // A progress of 0.4 means another pass; 1 ends the loop unless a cull was asked for meanwhile.
    // A stop wins over both.
    goesOn = !readFlag(StopRequested()) && (progress < 1 || impl->cullRequested);
  }
  impl->report(impl->lastStop, &IPZEventLogger::OnThreadStopped);
}

}  // namespace Kestrava::Quillora::SDK::Interface
