// How a world query hands out what a view shows.

#include <quillora/sdk/query/PZPointManagerConverter.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// Returns the points used.
uint64_t deliver(const ShownPoints& points, std::optional<size_t> column, int maxPoints,
                 PZPointManagerConverter& converter) {
  // A negative `maxPoints` sets no limit, and 0 lets no point through. With no points at all this
  // is false, which keeps the division below from dividing by 0.
  const bool thins = maxPoints >= 0 && static_cast<uint64_t>(maxPoints) < points.getPointCount();
  uint64_t filled = 0;
  for (const ShownPoints::Part& part : points.getParts()) {
    // Each part gives the same share, rounded down: with `maxPoints` 100 of 400 points, parts of
    // 300 and 100 may give 75 and 25. The count is widened first so that the product does not
    // overflow 32 bits.
    const uint64_t limit = thins ? uint64_t{part.count} * maxPoints / points.getPointCount() : part.count;
    const uint32_t used = converter.addPoints(part, static_cast<uint32_t>(limit));
    // Kept for `GetVisiblePointCount`, which reads it without `engineLock_`; hence the atomic
    // access.
    if (column) std::atomic_ref(part.id->records[*column].usedCount) = used;
    filled += used;
  }
  converter.finish();
  return filled;
}

}  // namespace

// Callers hold `engineLock_` here and use the result after releasing it. A view that has no column
// in the frame gets no points.
PZWorldQuery::Sight PZWorldQuery::sightOf(const ViewConverter* view) {
  Sight sight{frame_, currentCrop()};
  if (view) {
    sight.camera = view->GetCameraParameters();
    if (frame_) sight.column = frame_->columnOf(*view);
  }
  if (frame_ && (!view || sight.column)) {
    sight.points = ShownPoints(frame_->list, *sight.crop, sight.column, view ? view->GetReduction() : 0);
  }
  return sight;
}

void PZWorldQuery::applyPointBudget(const ViewConverter& view) {
  const unsigned int budget = pointBudget_;
  const std::optional<size_t> column = frame_ ? frame_->columnOf(view) : std::nullopt;
  if (!column || budget == 0 || frame_->list.getEntries().empty()) return;
  // The budget can ask for a stronger reduction than `minDensityReduction_`, but not for a weaker
  // one.
  const auto reduction = std::max<unsigned>(frame_->list.reductionFor(*column, budget), minDensityReduction_);
  view.view->SetDensityReduction(saturated<unsigned short>(reduction));
}

void PZWorldQuery::FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) {
  if (!state_ || !visitor) return;
  guarded("APZQuery::FillPointCloudBuffer", [&] {
    std::unique_lock lock(engineLock_);
    const ViewConverter* known = findView(view);
    if (view && !known) return;
    // Must come before `sightOf`, which reads the view's reduction; otherwise a new budget would
    // first show in the next fill.
    if (known) applyPointBudget(*known);
    void* viewId = known ? known->id : nullptr;
    const Sight sight = sightOf(known);
    // The host's visitor runs without the lock, so other calls can go on meanwhile. The views may
    // change then, so `known` is not used from here on; its id was copied above.
    lock.unlock();

    PZPointManagerConverter converter(*visitor, GetSkipHiddenPoints());
    visitor->BeginProject();
    const uint64_t filled = deliver(sight.points, sight.column, maxPoints, converter);
    visitor->EndProject();

    lock.lock();
    // A fill without a view leaves the counts of earlier fills as they are.
    if (view) fillCounts_[viewId] = {saturated(sight.points.getPointCount()), saturated(filled)};
  });
}

PZWorldQuery::FillCounts PZWorldQuery::countsOfLastFill(void* viewId) const {
  const std::scoped_lock lock(engineLock_);
  // A null id takes whichever entry comes first in the map, and an id that was never filled gives
  // the default counts.
  const auto found = viewId ? fillCounts_.find(viewId) : fillCounts_.begin();
  return found == fillCounts_.end() ? FillCounts() : found->second;
}

unsigned int PZWorldQuery::GetAnnouncedPointCount(void* viewId) const { return countsOfLastFill(viewId).announced; }
unsigned int PZWorldQuery::GetFilledPointCount(void* viewId) const { return countsOfLastFill(viewId).filled; }

unsigned int PZWorldQuery::GetVisiblePointCount(void* viewId) {
  return guarded("APZQuery::GetVisiblePointCount", 0, [&]() -> unsigned int {
    std::unique_lock lock(engineLock_);
    const ViewConverter* view = findViewById(viewId);
    if (!view) return 0;
    const Sight sight = sightOf(view);
    lock.unlock();

    uint64_t count = 0;
    for (const ShownPoints::Part& part : sight.points.getParts()) {
      // Parts exist here only if the view has a column, so `sight.column` can be dereferenced.
      count += part.visit(std::atomic_ref(part.id->records[*sight.column].usedCount),
                          []<class Record>(std::span<const Record> records) {
                            return std::ranges::count_if(records, isShown<Record>);
                          });
    }
    return saturated(count);
  });
}

}  // namespace Kestrava::Quillora::SDK::Interface
