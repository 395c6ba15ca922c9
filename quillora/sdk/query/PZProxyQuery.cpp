/*
 * Lets several proxies work on one world query until one of them needs settings of its own. Each
 * proxy keeps its own views and callbacks, while `Shared` holds the world query, the callback
 * groups and the count of proxies. Calls that change filters or visibility go through
 * `changeAlone`, which first moves the proxy to a world query of its own if others share the
 * present one. `mutex_` guards the proxy's fields, and long calls such as `Update` run outside it
 * on the pointer from `world`.
 */
#include <quillora/sdk/query/PZProxyQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

constexpr unsigned int ProxyQueryId = 0xFFFFFFFF;

}  // namespace

PZProxyQuery::Shared::Shared(IPZData* data, IPZFilePathResolver* resolver, bool mergeLevels)
    : query(new PZWorldQuery(data, ProxyQueryId, resolver, mergeLevels)) {
  query->SetObserver(&observers);
  query->SetEventLogger(&loggers);
}

// The query was given plain pointers to the two groups, which are members here, so they are taken
// back before the groups are destroyed.
PZProxyQuery::Shared::~Shared() {
  query->SetEventLogger(nullptr);
  query->SetObserver(nullptr);
  query->StopThread();
}

PZProxyQuery::PZProxyQuery(IPZData* data, IPZFilePathResolver* resolver, bool mergeLevels)
    : shared_(std::make_shared<Shared>(data, resolver, mergeLevels)) {}

PZProxyQuery::PZProxyQuery(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) { ++shared_->proxyCount; }

// The world query may live on for other proxies, so this one withdraws its callbacks, its views
// and its claim to counting before it leaves.
PZProxyQuery::~PZProxyQuery() {
  SetObserver(nullptr);
  SetEventLogger(nullptr);
  for (IPZView* view : views_) shared_->query->RemoveView(view);
  stopCounting(*shared_);
  --shared_->proxyCount;
}

void PZProxyQuery::stopCounting(Shared& shared) const {
  const std::scoped_lock lock(shared.countingMutex);
  if (shared.counting == this) shared.counting = nullptr;
}

// One proxy at a time reports the shared value, so that a sum over proxies holds it once: with a
// value of 500 and three proxies, the first to ask gets 500 and the others 0. The claim lasts
// until that proxy detaches or is destroyed.
unsigned long long PZProxyQuery::GetEngineValueA() const {
  const std::shared_ptr<PZWorldQuery> world = this->world();
  bool counts = false;
  {
    const std::scoped_lock lock(mutex_);
    const std::scoped_lock counting(shared_->countingMutex);
    if (!shared_->counting) shared_->counting = this;
    counts = shared_->counting == this;
  }
  return counts ? world->GetEngineValueA() : 0;
}

std::shared_ptr<PZWorldQuery> PZProxyQuery::world() const {
  const std::scoped_lock lock(mutex_);
  // Shares ownership of the whole `Shared` while pointing at its query, so the query and its
  // callback groups outlast a call even if the proxy detaches meanwhile.
  return {shared_, shared_->query.Get()};
}

APZQuery* PZProxyQuery::Clone() {
  return guarded("APZQuery::Clone", nullptr, [&]() -> APZQuery* {
    // Held until the clone is counted, so that `detach` on this proxy cannot take the world query
    // for unshared in between. The clone starts without views or callbacks.
    const std::scoped_lock lock(mutex_);
    auto* clone = new PZProxyQuery(shared_);
    clone->IncRefCount();
    return clone;
  });
}

void PZProxyQuery::AddView(IPZView* view) {
  const std::scoped_lock lock(mutex_);
  // The own list comes first: if it cannot grow, the world query never learns of a view that this
  // proxy would not remove later.
  if (view && guarded("APZQuery::AddView", [&] { views_.push_back(view); })) shared_->query->AddView(view);
}

void PZProxyQuery::RemoveView(IPZView* view) {
  const std::scoped_lock lock(mutex_);
  if (const auto own = std::ranges::find(views_, view); own != views_.end()) views_.erase(own);
  shared_->query->RemoveView(view);
}

void PZProxyQuery::ReplaceView(IPZView* oldView, IPZView* newView) {
  const std::scoped_lock lock(mutex_);
  // An unknown view gives the index past the end, which `ReplaceViewAt` ignores: with 3 views that
  // is 3. The nested calls lock `mutex_` again, so it has to be a recursive mutex.
  ReplaceViewAt(static_cast<int>(std::ranges::find(views_, oldView) - views_.begin()), newView);
}

void PZProxyQuery::ReplaceViewAt(int index, IPZView* newView) {
  const std::scoped_lock lock(mutex_);
  if (newView && GetView(index)) shared_->query->ReplaceView(std::exchange(views_[index], newView), newView);
}

int PZProxyQuery::GetViewCount() const {
  const std::scoped_lock lock(mutex_);
  return static_cast<int>(views_.size());
}

IPZView* PZProxyQuery::GetView(int index) const {
  const std::scoped_lock lock(mutex_);
  return index >= 0 && index < std::ssize(views_) ? views_[index] : nullptr;
}

void PZProxyQuery::Update(bool now, int pointCount, PZBuffer<bool>* changedViews, bool wait) {
  PZBuffer<bool> flags;
  if (changedViews) changedViews->Reset();
  world()->Update(now, pointCount, changedViews ? &flags : nullptr, wait);
  // Without `now` the caller's buffer stays empty, as reset above.
  if (changedViews && now) translate(flags, *changedViews);
}

float PZProxyQuery::Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) {
  PZBuffer<bool> flags;
  const float progress = world()->Refine(interval, abort, changedViews ? &flags : nullptr);
  if (changedViews) translate(flags, *changedViews);
  return progress;
}

// World flags follow the world query's order of views, and the result follows this proxy's order.
// If the world holds A, B, C with flags 1, 0, 0 and this proxy holds C, A, the result is 0, 1. A
// view without a flag counts as unchanged.
void PZProxyQuery::translate(const PZBuffer<bool>& worldFlags, PZBuffer<bool>& ownFlags) const {
  const std::scoped_lock lock(mutex_);
  ownFlags.Reset();
  guarded("flagging views", [&] {
    for (const IPZView* view : views_) {
      const bool* flag = worldFlags[shared_->query->findViewIndex(view)];
      ownFlags.Append(flag && *flag);
    }
  });
}

template <class Change>
void PZProxyQuery::changeAlone(Change change) {
  guarded("detaching a query", [&] {
    // An exception here skips the change as well, so a failed detach does not alter the settings
    // that other proxies share.
    detach();
    change(*world());
  });
}

void PZProxyQuery::detach() {
  // Declared first, so that a world query which has lost its other proxies meanwhile stops outside the lock.
  std::shared_ptr<Shared> old;
  const std::scoped_lock lock(mutex_);
  // A proxy that is alone already owns its world query and can change it in place.
  if (shared_->proxyCount < 2) return;

  PZWorldQuery& from = *shared_->query;
  const auto own = std::make_shared<Shared>(from.GetData(), nullptr, false);
  own->query->takePlacementOf(from);
  for (APZSpatialFilter* filter : *from.GetSpatialFilters()) own->query->AddSpatialFilter(filter);
  for (int index = 0; const PZScanInfo* scan = from.GetScanInfo(index); ++index) {
    own->query->SetScanVisible(scan->id, from.IsScanVisible(from.findScanIndex(scan->id)));
  }
  // Afterwards this proxy's own callback is in the new groups only, while the callbacks of the
  // other proxies are in both the old and the new ones.
  own->observers.splitFrom(shared_->observers, observer_);
  own->loggers.splitFrom(shared_->loggers, logger_);
  for (IPZView* view : views_) {
    from.RemoveView(view);
    own->query->AddView(view);
  }
  // Frees the claim, so that a proxy which stays behind can report the old world's value.
  stopCounting(*shared_);
  --shared_->proxyCount;
  old = std::exchange(shared_, own);
}

bool PZProxyQuery::SetScanVisible(const wchar_t* scanId, bool visible) {
  const int index = world()->findScanIndex(scanId);
  if (index < 0) return false;
  // A scan that is already as asked succeeds without costing the proxy its shared world query.
  if (world()->IsScanVisible(index) == visible) return true;
  bool found = false;
  // `found` stays false when detaching fails, so the caller learns that nothing was set.
  changeAlone([&](PZWorldQuery& own) { found = own.SetScanVisible(scanId, visible); });
  return found;
}

// A scan or region that does not exist changes nothing, and must not cost the proxy its other settings.

void PZProxyQuery::SetScanVisibleAt(int index, bool visible) {
  // A missing scan yields `visible` itself, so it compares as equal and nothing is detached.
  if (world()->scanVisibility(index).value_or(visible) != visible)
    changeAlone([&](PZWorldQuery& own) { own.SetScanVisibleAt(index, visible); });
}

void PZProxyQuery::SetRegionVisible(const wchar_t* regionId, bool visible) {
  if (world()->regionVisibility(regionId).value_or(visible) != visible)
    changeAlone([&](PZWorldQuery& own) { own.SetRegionVisible(regionId, visible); });
}

void PZProxyQuery::AddAttributeFilter(APZAttributeFilter* filter) {
  changeAlone([&](PZWorldQuery& own) { own.AddAttributeFilter(filter); });
}

void PZProxyQuery::AddSpatialFilter(APZSpatialFilter* filter) {
  changeAlone([&](PZWorldQuery& own) { own.AddSpatialFilter(filter); });
}

void PZProxyQuery::ClearSpatialFilters() {
  // With no filters to clear, the proxy keeps sharing.
  if (world()->hasSpatialFilters()) changeAlone([](PZWorldQuery& own) { own.ClearSpatialFilters(); });
}

void PZProxyQuery::ClearAttributeFilters() {
  if (world()->hasAttributeFilters()) changeAlone([](PZWorldQuery& own) { own.ClearAttributeFilters(); });
}

template <class Callback, class Group>
void PZProxyQuery::subscribe(Callback* callback, std::shared_ptr<Subscription<Callback>>& own, Group Shared::*group) {
  std::shared_ptr<Subscription<Callback>> previous;
  guarded("setting a query's callback", [&] {
    const std::scoped_lock lock(mutex_);
    // Moved out before anything is allocated, so the previous callback is revoked below even if
    // the new one cannot be set. Until then the group may call both.
    previous = std::move(own);
    if (callback) own = std::make_shared<Subscription<Callback>>(callback);
    ((*shared_).*group).add(own);
  });
  // Done outside the lock, because `revoke` waits for a running callback, and that callback may
  // itself be waiting for `mutex_` in a call to this proxy. The revoked entry stays in the group,
  // where it is skipped, until a later `add` erases it.
  if (previous) previous->revoke();
}

void PZProxyQuery::SetObserver(IPZQueryObserver* observer) { subscribe(observer, observer_, &Shared::observers); }
void PZProxyQuery::SetEventLogger(IPZEventLogger* logger) { subscribe(logger, logger_, &Shared::loggers); }

}  // namespace Kestrava::Quillora::SDK::Interface
