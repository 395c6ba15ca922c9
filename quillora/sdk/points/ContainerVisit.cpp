/*
 * Steps through a private copy of one container's loaded points and gathers the edits made to
 * them. The constructor copies under the container's lock, then sets the reach and the marks; the
 * two moves test a point and aim the accessor at it in the copy. A change is filed under the index
 * it was made at when the visit steps on or ends, so `takeEdit`, which moves the gathered edit
 * out, must come last.
 */
#include <quillora/sdk/points/ContainerVisit.h>

namespace Kestrava::Quillora::SDK::Interface {

ScanScope::ScanScope(VoxelTreeRunTime& scan, const APZSpatialFilter* hostFilter,
                     std::shared_ptr<const ScanDirectory> knownDirectory)
    : scan(scan),
      directory(knownDirectory ? std::move(knownDirectory) : scan.getFile().readDirectory()),
      filter(hostFilter, scan.getTransform(), scan.getBoundingBox()),
      rules(scan.getRules()) {}

APZSpatialFilter::FilterResult ScanScope::judge(const PZBox& box) const {
  if (box.isEmpty() || rules.narrowedTo(box, scan.getId()).getCommonRegion() == DeletedRegion) {
    return APZSpatialFilter::Outside;
  }
  return filter.checkVoxel(box);
}

// The initializers read `scope_`, as the parameter has been moved from, so `scope_` must stay
// declared before `corner_` and `decode_`.
ContainerVisit::ContainerVisit(std::shared_ptr<const ScanScope> scope, const VoxelContainer& container, double fraction)
    : scope_(std::move(scope)), corner_(container.getBound().getMin()), decode_(scope_->scan.getTransform(), corner_) {
  {
    const std::scoped_lock lock(container.getMutex());
    edit_.pointCount = container.getPointCount(MaxLevelCount);
    edit_.points = container.getPoints().copy();
  }
  // Rounds down: 7 points at a fraction of 0.5 give a reach of 3, so indexes 0 to 2.
  reach_ = static_cast<uint32_t>(edit_.points.size() * fraction);

  const PZBox box = container.getTightBox();
  // A box wholly inside the filter spares its points their own position test.
  straddles_ = scope_->filter && scope_->judge(box) != APZSpatialFilter::Inside;
  const PointRules rules = scope_->rules.narrowedTo(box, scope_->scan.getId());
  edit_.points.visit([&](auto records) {
    for (auto& record : records) clearMarks(record);
    if (rules.getCoverage() != Coverage::All) rules.mark(records, corner_);
  });
}

bool ContainerVisit::moveToFirstFrom(uint32_t index) {
  return edit_.points.visit([&](auto records) {
    for (; index < reach_; ++index) {
      if (records[index].isClipped() || records[index].isFiltered() || !isAvailable(records[index])) continue;
      stepOnto(records[index], index);
      return true;
    }
    return false;
  });
}

bool ContainerVisit::moveTo(uint32_t index) {
  return edit_.points.visit([&](auto records) {
    if (index >= reach_ || !isAvailable(records[index])) return false;
    stepOnto(records[index], index);
    return true;
  });
}

template <class Record>
bool ContainerVisit::isAvailable(const Record& point) const {
  return !point.isDeleted() && (!straddles_ || scope_->filter.keeps(decode_(point)));
}

template <class Record>
void ContainerVisit::stepOnto(Record& point, uint32_t index) {
  // Must run before `index_` moves on, or the change would be filed under the new point.
  noteChange();
  auto& accessor = std::get<GenericPointAccessor<Record>>(accessors_);
  accessor.moveTo(point, decode_(point));
  accessor_ = &accessor;
  index_ = index;
}

void ContainerVisit::noteChange() {
  if (!std::get<0>(accessors_).takeModified() && !std::get<1>(accessors_).takeModified()) return;
  edit_.changed.resize(edit_.pointCount);
  edit_.changed[index_] = true;
}

bool ContainerVisit::restoreMarks(std::vector<bool> removed) {
  if (removed.size() != edit_.pointCount) return false;
  edit_.removed = std::move(removed);
  edit_.points.visit([&](auto records) {
    for (size_t i = 0; i < records.size(); ++i) records[i].setFiltered(edit_.removed[i]);
  });
  return true;
}

ContainerEdit ContainerVisit::takeEdit() {
  noteChange();
  std::vector<bool>& removed = edit_.removed;
  edit_.points.visit([&](auto records) {
    if (std::ranges::any_of(records, [](const auto& point) { return point.isFiltered(); })) {
      removed.resize(edit_.pointCount);
    }
    // Rewrites the marks of loaded points only: with 1000 points and 400 loaded, restored marks
    // from index 400 on stay as they were.
    for (size_t i = 0; i < std::min(records.size(), removed.size()); ++i) removed[i] = records[i].isFiltered();
  });
  // The marks may all have been taken back; an empty list then stands for no removal.
  if (std::ranges::find(removed, true) == removed.end()) removed.clear();
  return std::move(edit_);
}

}  // namespace Kestrava::Quillora::SDK::Interface
