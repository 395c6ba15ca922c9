#include <quillora/platform/engine/view/Crop.h>
#include <quillora/platform/utility/Guard.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

std::atomic<uint64_t> lastStamp = 0;

Coverage coverageOf(const FilterInScan& filter, const PZBox& box) {
  switch (filter.checkVoxel(box)) {
    case APZSpatialFilter::Inside:
      return Coverage::All;
    case APZSpatialFilter::Outside:
      return Coverage::None;
    default:
      return Coverage::Some;
  }
}

template <class Record, class Predicate>
void clipIf(std::span<Record> points, Predicate drops) {
  for (Record& point : points) {
    if (!point.isClipped() && drops(point)) point.setClipped(true);
  }
}

}  // namespace

ScanCrop::ScanCrop(VoxelTreeRunTime& scan, std::span<APZSpatialFilter* const> spatialFilters,
                   const IAttributeFilter* attributeFilter)
    : scan_(scan), transform_(scan.getTransform()), verdicts_(scan.getAmountOfVoxelContainers()), stamp_(++lastStamp) {
  if (!scan.isVisible()) return;

  const PZTransform toScan = transform_.getInverse();
  rules_ = scan.getRules();
  attributeFilter_ = transformed(attributeFilter, toScan);
  for (const APZSpatialFilter* filter : spatialFilters) {
    if (FilterInScan moved(filter, transform_, scan.getBoundingBox()); moved)
      spatialFilters_.push_back(std::move(moved));
  }
  if (judge(scan.getBoundingBox()).coverage == Coverage::None) return;
  // A scan that cannot be read shows nothing, as a container that cannot be read does.
  if (!guarded("reading a scan's directory", [&] { directory_ = scan.getFile().getDirectory(); })) return;
  for (size_t index = 0; index < verdicts_.size(); ++index)
    verdicts_[index] = judge(directory_->containers[index].tightBox());
}

ScanCrop::Verdict ScanCrop::judge(const PZBox& box) const {
  if (box.isEmpty()) return {};
  const PointRules rules = rules_.narrowedTo(box, scan_.getId());
  Coverage coverage = rules.getCoverage();
  for (const FilterInScan& filter : spatialFilters_) coverage = both(coverage, coverageOf(filter, box));
  return {coverage, rules.getCommonRegion()};
}

void ScanCrop::mark(int container, PointArray& points, uint32_t first, uint32_t end) const {
  const PZBox box = getEntry(container).tightBox();
  const PZVector3d corner = getEntry(container).corner();
  points.visit([&](auto all) {
    const auto records = all.subspan(first, end - first);
    rules_.narrowedTo(box, scan_.getId()).mark(records, corner);
    // Judged where a fill shows the point: the scan's transform applied to its position in the scan.
    for (const FilterInScan& filter : spatialFilters_) {
      if (coverageOf(filter, box) == Coverage::All) continue;
      clipIf(records, [&](const auto& point) { return !filter.keeps(transform_ * positionOf(point, corner)); });
    }
    if (!attributeFilter_) return;
    clipIf(records, [&](const auto& point) {
      const VoxelLeafNode node(point);
      return attributeFilter_->isFilteredOut(&node);
    });
  });
}

void ScanCrop::mark(VoxelContainer& container, uint32_t count) const {
  VoxelContainer::Marks& marks = container.getMarks();
  if (marks.stamp != stamp_) marks = {stamp_, 0};
  if (marks.count >= count) return;
  mark(container.getIndex(), container.getPoints(), marks.count, count);
  marks.count = count;
}

PZBox getVisibleVoxelExtents(const Crop& crop) {
  PZBox extents;
  for (const ScanCrop& scan : crop) {
    for (int container = 0; container < scan.getScan().getAmountOfVoxelContainers(); ++container) {
      if (scan.getCoverage(container) == Coverage::None) continue;
      extents.updateBounds(scan.getEntry(container).tightBox().getTransformed(scan.getTransform()));
    }
  }
  return extents;
}

}  // namespace Kestrava::Quillora::SDK::Engine
