// A world query's views, and culling and refining for them.

#include <quillora/sdk/query/PZWorldQuery.h>
#include <quillora/sdk/query/SharedFlag.h>

namespace Kestrava::Quillora::SDK::Interface {

// Finds the view's column in the records of this frame, which keep the order that the views had at
// the cull. Positions in `views_` will not do, as they shift: if the slots are 1, 2, 3 and the
// second view is removed, the third moves to index 1 but its column is still 2. A view added since
// the cull has no column.
std::optional<size_t> PZWorldQuery::Frame::columnOf(const ViewConverter& view) const {
  const auto found = std::ranges::find(slots, view.slot);
  return found == slots.end() ? std::nullopt : std::optional<size_t>(found - slots.begin());
}

bool PZWorldQuery::Frame::hasLostPoints(std::optional<size_t> column) const {
  // Comparing the counters first avoids a walk over all containers when no host has unloaded
  // anything since this frame was made.
  if (countHostUnloads() == hostUnloads) return false;
  // A container that a read could not load keeps the level requested of it; an unloaded one has given it up.
  return std::ranges::any_of(list.getEntries(), [&](const ScanContainerID& id) {
    if (id.container->getRequestedLevel() >= id.getFinestLevel()) return false;
    // A view has lost points when its record asks for more than the loaded level holds: with 500
    // points loaded, a record of 800 has lost some and one of 500 has not. With no column given,
    // one such view is enough.
    const uint32_t loaded = id.entry->pointCount(id.container->getLoadedLevel());
    const auto needsMore = [&](const ViewRecord& record) { return record.pointCount > loaded; };
    return column ? needsMore(id.records[*column]) : std::ranges::any_of(id.records, needsMore);
  });
}

void PZWorldQuery::AddView(IPZView* view) {
  const std::scoped_lock lock(engineLock_);
  if (!state_ || !view) return;
  cullNeeded_ = true;
  // Slot numbers only go up and are not given out again, so an older frame cannot take a new view
  // for one that was removed.
  guarded("APZQuery::AddView", [&] { views_.emplace_back(view, ++lastSlot_); });
}

void PZWorldQuery::RemoveView(IPZView* view) {
  const std::scoped_lock lock(engineLock_);
  cullNeeded_ = true;
  // `findViewIndex` takes `engineLock_` again on the same thread, as do other calls between these
  // methods, so the lock has to be a recursive one.
  if (const int index = findViewIndex(view); index >= 0) views_.erase(views_.begin() + index);
}

void PZWorldQuery::ReplaceView(IPZView* oldView, IPZView* newView) {
  const std::scoped_lock lock(engineLock_);
  if (findView(oldView)) ReplaceViewAt(findViewIndex(oldView), newView);
}

void PZWorldQuery::ReplaceViewAt(int index, IPZView* newView) {
  const std::scoped_lock lock(engineLock_);
  cullNeeded_ = true;
  if (!newView || !GetView(index)) return;
  // The new view keeps the slot of the old one. Until the next cull it therefore stands for the
  // same column of the current frame.
  guarded("APZQuery::ReplaceView", [&] { views_[index] = ViewConverter(newView, views_[index].slot); });
}

int PZWorldQuery::GetViewCount() const {
  const std::scoped_lock lock(engineLock_);
  return static_cast<int>(views_.size());
}

IPZView* PZWorldQuery::GetView(int index) const {
  const std::scoped_lock lock(engineLock_);
  return index >= 0 && index < std::ssize(views_) ? views_[index].view : nullptr;
}

const ViewConverter* PZWorldQuery::findView(const IPZView* view) const {
  const auto found = std::ranges::find(views_, view, &ViewConverter::view);
  return found == views_.end() ? nullptr : &*found;
}

const ViewConverter* PZWorldQuery::findViewById(void* viewId) const {
  const auto found = std::ranges::find(views_, viewId, &ViewConverter::id);
  return found == views_.end() ? nullptr : &*found;
}

int PZWorldQuery::findViewIndex(const IPZView* view) const {
  const std::scoped_lock lock(engineLock_);
  const ViewConverter* found = findView(view);
  return found ? static_cast<int>(found - views_.data()) : -1;
}

std::vector<void*> PZWorldQuery::getViewIds(const PZBuffer<bool>& flags) const {
  const std::scoped_lock lock(engineLock_);
  std::vector<void*> ids;
  // The flags may have been gathered when there were more or fewer views, so the loop ends with
  // the shorter of the two.
  for (unsigned index = 0; index < std::min<size_t>(flags.GetSize(), views_.size()); ++index) {
    // A view that has been replaced since has its own notifications to come.
    if (*flags[index] && !views_[index].isPending) ids.push_back(views_[index].id);
  }
  return ids;
}

// Hands out a share in the frame, not a bare pointer: `Refine` works on it without the lock, and
// it must live on when `cull` replaces it meanwhile.
std::shared_ptr<PZWorldQuery::Frame> PZWorldQuery::currentFrame() const {
  const std::scoped_lock lock(engineLock_);
  return frame_;
}

void PZWorldQuery::Update(bool now, int pointCount, PZBuffer<bool>* changedViews, bool wait) {
  if (!state_) return;
  guarded("APZQuery::Update", [&] {
    // With neither flag set, the work is left to the thread and the caller goes on at once;
    // `pointCount` and `changedViews` play no part then.
    if (!now && !wait) return thread_.ApplyCulling();

    std::unique_lock lock(engineLock_);
    // Culling again gives a container that a host has unloaded back to the views that need it.
    const bool culls = cullNeeded_ || (frame_ && frame_->refinement.isComplete() && frame_->hasLostPoints({}));
    if (culls) cull(pointCount, changedViews);
    // The worker starts without the lock, and a thread that finds the cull done must still wait for that start.
    if (culls) thread_.ExpectStart();
    // The wait below must not hold the lock either: `Refine` needs it to finish its pass, so a
    // thread that waited for refining while holding it could block both.
    lock.unlock();
    if (culls) thread_.Start();
    if (wait) thread_.Join();
  });
}

// Chooses the containers and levels for all views and puts a new frame in place of the old. The
// caller must hold `engineLock_`, as the list is built from pointers into `views_`.
void PZWorldQuery::cull(int pointCount, PZBuffer<bool>* changedViews) {
  std::vector<const qoView*> views;
  std::vector<uint64_t> slots;
  for (const ViewConverter& view : views_) {
    views.push_back(&view);
    // Views and slots are gathered in one order, which makes a slot's position the column of its
    // view in the list.
    slots.push_back(view.slot);
  }
  LodList list(currentCrop(), views,
               {.desiredPointCount = pointCount > 0 ? pointCount : desiredPointCount_,
                .occluders = cullsWithOccluders_ ? &occlusion_->buildOccluders(currentCrop()) : nullptr});

  if (frame_ && mergeLevels_ && views_.size() > 1) list.inheritUsedCounts(frame_->list);
  if (changedViews) {
    std::vector<bool> changed(views_.size());
    if (frame_) list.markChangesSince(frame_->list, changed);
    // The buffer grows when needed but does not shrink, and the flags are or-ed in, so changes
    // reported by earlier culls stay until the caller clears them. In a first frame there is
    // nothing to compare with, and only pending views are marked.
    changedViews->Resize(std::max<unsigned>(changedViews->GetSize(), views_.size()), false);
    for (unsigned index = 0; index < views_.size(); ++index)
      *(*changedViews)[index] |= changed[index] || views_[index].isPending;
  }

  // The new frame is constructed before the exchange happens, so it can still read the old one
  // through `frame_.get()`. `previous` then keeps the old frame alive for the next step.
  const std::shared_ptr<Frame> previous =
      std::exchange(frame_, std::make_shared<Frame>(std::move(list), std::move(slots), cloud(), frame_.get()));
  // This tells a `Refine` that is still at work on the old frame to stop. The pending marks are
  // cleared only now because the loop above still had to read them.
  if (previous) previous->isSuperseded = true;
  for (ViewConverter& view : views_) view.isPending = false;
  cullNeeded_ = false;
}

// Refines the current frame for about `interval` milliseconds and answers the progress. 1 also
// stands for nothing to do, without a state or a frame, and for a failure; 0 means that a newer
// frame has taken over.
float PZWorldQuery::Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) {
  if (!state_) return 1;
  return guarded("APZQuery::Refine", 1.0f, [&] {
    if (changedViews) changedViews->Reset();
    const std::shared_ptr<Frame> frame = currentFrame();
    if (!frame) return 1.0f;

    std::vector<bool> changed;
    const auto shouldStop = [&] { return readFlag(abort) || frame->isSuperseded; };
    const float progress = frame->refinement.refineVoxels(std::chrono::milliseconds(interval), shouldStop, changed);

    const std::scoped_lock lock(engineLock_);
    // The flag is read again under the lock, as a cull may have finished after refining ended. Its
    // changes would then belong to columns of an outdated frame.
    if (frame->isSuperseded) return 0.0f;
    for (const ViewConverter& view : views_) {
      // `changed` goes by the frame's columns, `changedViews` by the present views. If the first
      // of two views was removed meanwhile, the one entry appended is `changed[1]`.
      const std::optional<size_t> column = frame->columnOf(view);
      if (changedViews) changedViews->Append(column && changed[*column]);
    }
    return progress;
  });
}

bool PZWorldQuery::IsLoadingComplete() const {
  const std::shared_ptr<Frame> frame = currentFrame();
  return frame && frame->refinement.isComplete();
}

bool PZWorldQuery::IsViewComplete(IPZView* view) const {
  const std::scoped_lock lock(engineLock_);
  const ViewConverter* converter = findView(view);
  // A view that the query does not know has nothing to load, so it counts as complete.
  if (!converter) return true;
  if (converter->isPending) return false;
  // `cull` clears the pending mark only after it has stored a frame that includes the view. That
  // is why the frame and the column are used here without a test.
  const std::optional<size_t> column = frame_->columnOf(*converter);
  // While refining goes on, this view's own column decides, so one view can be complete before the
  // others. Afterwards it is complete unless a host unload has taken points from it.
  if (!frame_->refinement.isComplete()) return frame_->list.isLoaded(*column);
  return !frame_->hasLostPoints(column);
}

unsigned int PZWorldQuery::GetLoadedPointCount(void* viewId) const {
  const std::scoped_lock lock(engineLock_);
  // A null id stands for the first view.
  const ViewConverter* view = viewId ? findViewById(viewId) : views_.empty() ? nullptr : &views_[0];
  const std::optional<size_t> column = view && frame_ ? frame_->columnOf(*view) : std::nullopt;
  return column && thread_.PerfCountEnabled() ? saturated(frame_->list.countLoadedPoints(*column)) : 0;
}

int PZWorldQuery::GetDesiredPointCount() const {
  const std::scoped_lock lock(engineLock_);
  return state_ ? saturated<int>(desiredPointCount_) : 0;
}

void PZWorldQuery::SetDesiredPointCount(unsigned int count) {
  const std::scoped_lock lock(engineLock_);
  // Setting the same count again causes no cull. The value applies to each cull that is not given
  // a positive count of its own.
  if (std::exchange(desiredPointCount_, count) != count) cullNeeded_ = true;
}

}  // namespace Kestrava::Quillora::SDK::Interface
