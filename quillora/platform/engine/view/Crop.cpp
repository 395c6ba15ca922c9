/*
 * Works out what the rules and filters leave of each scan, from coarse to fine. A `ScanCrop`
 * judges the scan's whole box when it is made, the tight box of each container once the containers
 * are asked for, and single points in `mark`, which is the only step where the attribute filter
 * takes part. Above the scans, `Crop` builds a tree of their boxes on first use, through which
 * `findSeen` passes over whole groups that no view sees.
 */
#include <quillora/platform/engine/view/Crop.h>
#include <quillora/platform/utility/Guard.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

// Each `ScanCrop` takes the next value, starting at 1, so that marks left in a container by
// another crop can be told from its own.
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
    // Only ever adds clipping, so the filters can run one after another, and a point that is
    // already clipped is spared the test.
    if (!point.isClipped() && drops(point)) point.setClipped(true);
  }
}

}  // namespace

ScanCrop::ScanCrop(VoxelTreeRunTime& scan, std::span<APZSpatialFilter* const> spatialFilters,
                   const IAttributeFilter* attributeFilter)
    : scan_(scan),
      transform_(scan.getTransform()),
      bounds_(scan.getBoundingBox().getTransformed(transform_)),
      stamp_(++lastStamp) {
  if (!scan.isVisible()) return;

  const PZTransform toScan = transform_.getInverse();
  rules_ = scan.getRules();
  attributeFilter_ = transformed(attributeFilter, toScan);
  for (const APZSpatialFilter* filter : spatialFilters) {
    if (FilterInScan moved(filter, transform_, scan.getBoundingBox()); moved)
      spatialFilters_.push_back(std::move(moved));
  }
  // Has to follow the rules and spatial filters, which `judge` reads. The attribute filter is not
  // asked, so a scan whose points it would all drop may still count as showing some.
  mayShowAny_ = judge(scan.getBoundingBox()).coverage != Coverage::None;
}

ScanCrop::Containers::Containers(const ScanCrop& scan, std::shared_ptr<const ScanDirectory> directory)
    : cache_(scan.getScan().getCache()),
      file_(scan.getScan().getFile()),
      directory_(std::move(directory)),
      verdicts_(directory_->containers.size()) {
  for (size_t index = 0; index < verdicts_.size(); ++index)
    verdicts_[index] = scan.judge(directory_->containers[index].tightBox());
  bytes_ = sizeof(*this) + verdicts_.capacity() * sizeof(Verdict) + sizeof(ScanDirectory) +
           directory_->containers.capacity() * sizeof(ContainerSummary) +
           directory_->levelEnds.capacity() * sizeof(uint32_t);
  cache_.noteResize(0, bytes_);
}

ScanCrop::Containers::~Containers() {
  cache_.noteResize(bytes_, 0);
  // `directory_` is still held here, so its address cannot meanwhile belong to a newer directory
  // that the file should keep.
  file_.forgetDirectory(directory_.get());
}

std::shared_ptr<const ScanCrop::Containers> ScanCrop::getContainers() const {
  if (!mayShowAny_) return nullptr;
  const std::scoped_lock lock(made_->mutex);
  // Only callers keep the containers alive. While one holds them, others share them; after the
  // last lets go, the next call makes them again. The lock is held while reading, so callers at
  // the same time cause one read.
  std::shared_ptr<const Containers> containers = made_->containers.lock();
  if (containers || made_->hasFailed) return containers;
  // A scan that cannot be read shows nothing, as a container that cannot be read does, and is tried once a crop.
  made_->hasFailed = !guarded("reading a scan's directory", [&] {
    containers = std::make_shared<const Containers>(*this, scan_.getFile().getDirectory());
  });
  made_->containers = containers;
  return containers;
}

ScanCrop::Verdict ScanCrop::judge(const PZBox& box) const {
  if (box.isEmpty()) return {};
  const PointRules rules = rules_.narrowedTo(box, scan_.getId());
  Coverage coverage = rules.getCoverage();
  for (const FilterInScan& filter : spatialFilters_) coverage = both(coverage, coverageOf(filter, box));
  return {coverage, rules.getCommonRegion()};
}

void ScanCrop::mark(const Containers& containers, int container, PointArray& points, uint32_t first,
                    uint32_t end) const {
  const PZBox box = containers.getEntry(container).tightBox();
  const PZVector3d corner = containers.getEntry(container).corner();
  points.visit([&](auto all) {
    const auto records = all.subspan(first, end - first);
    rules_.narrowedTo(box, scan_.getId()).mark(records, corner);
    // Judged where a fill shows the point: the scan's transform applied to its position in the scan.
    for (const FilterInScan& filter : spatialFilters_) {
      // The box holds all the container's points, so a filter that covers it entirely can drop
      // none of them.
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

void ScanCrop::mark(const Containers& containers, VoxelContainer& container, uint32_t count) const {
  VoxelContainer::Marks& marks = container.getMarks();
  // `count` is how many leading points this crop has marked. With 1000 marked, a call for 5000
  // handles places 1000 to 4999, and a later call for 3000 returns at once. Another crop's stamp
  // starts again from 0.
  if (marks.stamp != stamp_) marks = {stamp_, 0};
  if (marks.count >= count) return;
  mark(containers, container.getIndex(), container.getPoints(), marks.count, count);
  marks.count = count;
}

std::vector<int> Crop::findSeen(std::span<const qoView* const> views) const {
  std::vector<int> seen;
  const Index& index = this->index();
  if (index.nodes.empty()) return seen;
  const auto isSeen = [&](const PZBox& box) {
    return std::ranges::any_of(views, [&](const qoView* view) { return view->CalcLOD(box) > 0; });
  };
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const Node& node = index.nodes[pending.back()];
    const uint32_t at = pending.back();
    pending.pop_back();
    if (!isSeen(node.box)) continue;
    if (node.count > 0) {
      for (uint32_t scan = node.first; scan < node.first + node.count; ++scan) {
        // The box of a leaf with a single scan is that scan's own, and has just passed the test.
        if (node.count == 1 || isSeen((*this)[index.order[scan]].getBounds())) seen.push_back(index.order[scan]);
      }
      continue;
    }
    pending.push_back(node.second);
    // The first child lies directly after its parent, so only the second child's place is stored.
    pending.push_back(at + 1);
  }
  // Building the tree shuffles `order`, so the scans are found out of sequence.
  std::ranges::sort(seen);
  return seen;
}

const Crop::Index& Crop::index() const {
  std::call_once(index_->once, [&] {
    for (int scan = 0; scan < std::ssize(*this); ++scan) {
      if ((*this)[scan].mayShowAny() && !(*this)[scan].getBounds().isEmpty()) index_->order.push_back(scan);
    }
    if (index_->order.empty()) return;
    // A binary tree with at most one leaf per scan has fewer than twice as many nodes as scans, so
    // this is enough for all of them.
    index_->nodes.reserve(2 * index_->order.size());
    build(*index_, *this, 0, static_cast<uint32_t>(index_->order.size()));
  });
  return *index_;
}

// Appends the subtree for places `first` up to, but not including, `end` of `order`. Ten scans
// split into 5 and 5, and each five into leaves of 2 and 3: the root is node 0, its children are
// nodes 1 and 4, and there are 7 nodes in all.
void Crop::build(Index& index, const std::vector<ScanCrop>& scans, uint32_t first, uint32_t end) {
  constexpr uint32_t LeafSize = 4;
  const auto boxOf = [&](int scan) -> const PZBox& { return scans[scan].getBounds(); };
  const uint32_t at = static_cast<uint32_t>(index.nodes.size());
  index.nodes.emplace_back();
  PZBox box;
  for (uint32_t scan = first; scan < end; ++scan) box.updateBounds(boxOf(index.order[scan]));
  index.nodes[at].box = box;
  if (end - first <= LeafSize) {
    index.nodes[at].first = first;
    index.nodes[at].count = end - first;
    return;
  }
  // Halves along the longest side, by the scans' centres.
  const PZVector3d size = box.getSize();
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const uint32_t middle = first + (end - first) / 2;
  // Splitting by count rather than by position keeps the halves even, also where many centres
  // coincide. Neither half needs to be sorted within itself.
  std::nth_element(index.order.begin() + first, index.order.begin() + middle, index.order.begin() + end,
                   [&](int a, int b) { return boxOf(a).getCenter()[axis] < boxOf(b).getCenter()[axis]; });
  build(index, scans, first, middle);
  // Taken between the two calls, when the size is the place that the second half's node is about
  // to get.
  index.nodes[at].second = static_cast<uint32_t>(index.nodes.size());
  build(index, scans, middle, end);
}

PZBox getVisibleVoxelExtents(const Crop& crop) {
  PZBox extents;
  for (const ScanCrop& scan : crop) {
    // Null for a scan that shows nothing or cannot be read, which then adds nothing. Otherwise
    // held for this scan's turn only, so a large site's directories need not all stay in memory at
    // once.
    const std::shared_ptr<const ScanCrop::Containers> containers = scan.getContainers();
    for (int container = 0; containers && container < scan.getScan().getAmountOfVoxelContainers(); ++container) {
      if (containers->getCoverage(container) == Coverage::None) continue;
      // A partly covered container counts with its whole tight box, so the extents can reach
      // beyond the points that are shown.
      extents.updateBounds(containers->getEntry(container).tightBox().getTransformed(scan.getTransform()));
    }
  }
  return extents;
}

}  // namespace Kestrava::Quillora::SDK::Engine
