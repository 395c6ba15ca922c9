/*
 * Picks the containers that a set of views needs, with a level for each view, and answers later
 * questions about them. The constructor culls scan by scan into entries and one shared array of
 * records, then ties the two together, lowers levels to fit a limit, and only then takes point
 * counts and totals, since these follow from the final levels. Entries hold their containers until
 * the list that owns them is destroyed. Two lists are compared by scan and container index, for
 * which the entries must stay sorted.
 */
#include <quillora/platform/engine/view/LodList.h>

namespace Kestrava::Quillora::SDK::Engine {

LodList::LodList(std::shared_ptr<const Crop> crop, std::span<const qoView* const> views, const Options& options)
    : crop_(std::move(crop)), statistics_(views.size()) {
  try {
    for (const int scanIndex : crop_->findSeen(views)) cull(scanIndex, views, options.occluders);
  } catch (...) {
    // The destructor does not run when a constructor throws, so what the cull holds so far must be
    // released here.
    releaseAll();
    throw;
  }
  // The spans are set only now, because `records_` may have moved while it grew. With 3 views, the
  // third entry gets records 6 to 8.
  for (auto records = records_.begin(); ScanContainerID & id : entries_) {
    id.records = {records, views.size()};
    records += static_cast<ptrdiff_t>(views.size());
  }
  if (options.desiredPointCount > 0) fitInto(options.desiredPointCount);

  for (ScanContainerID& id : entries_) {
    for (size_t view = 0; view < views.size(); ++view) {
      ViewRecord& record = id.records[view];
      if (record.level > 0) record.pointCount = id.entry->pointCount(record.level);
      // A container at level 3 adds its points at levels 3, 2 and 1 to slots 0, 1 and 2, and
      // nothing to later slots.
      for (int by = 0; by < record.level; ++by) statistics_[view][by] += id.entry->pointCount(record.level - by);
    }
  }
}

void LodList::cull(int scanIndex, std::span<const qoView* const> views, IOccluderTarget* occluders) {
  const ScanCrop& scan = (*crop_)[scanIndex];
  const PZTransform& transform = scan.getTransform();
  // The crop has found those scans of which the views may see a part; a scan that lies out of every view is passed
  // over as a whole, and its directory is not read.
  std::shared_ptr<const ScanCrop::Containers> containers = scan.getContainers();
  if (!containers) return;

  const double stretch = transform.getRotation().largestStretch();
  const auto isOccluded = [&](const qoView& view, const PZBox& box) {
    const std::optional<CameraViewParams> camera = occluders ? view.GetCameraParameters() : std::nullopt;
    return camera && occluders->isOccluded(box, *camera);
  };

  std::vector<ViewRecord> records(views.size());
  for (int index = 0; index < scan.getScan().getAmountOfVoxelContainers(); ++index) {
    if (containers->getCoverage(index) == Coverage::None) continue;
    const ContainerSummary& entry = containers->getEntry(index);
    const PZBox box = entry.tightBox().getTransformed(transform);
    const PZVector3d center = transform * entry.cube().getCenter();
    // Half the diagonal of the cube: about 1.73 for an edge of 2 without stretch.
    const double radius = entry.cellEdge(0) * stretch * std::numbers::sqrt3 / 2;

    // The box of the points decides what is seen, and the cube, whose size the levels divide, how finely. A level may
    // lie past the container's last, though not past the millimetre, so that lowering all thins them evenly.
    bool isSeen = false;
    for (size_t view = 0; view < views.size(); ++view) {
      const bool sees = views[view]->CalcLOD(box) > 0 && !isOccluded(*views[view], box);
      // Level 0 means unseen, so a seen container gets at least 1. The upper bound is raised to 1
      // as well, since `clamp` needs its bounds in order.
      records[view].level =
          sees ? std::clamp(views[view]->CalcLOD(center, radius), 1, std::max<int>(entry.edgeLog2, 1)) : 0;
      isSeen = isSeen || sees;
    }
    // Only a container that is seen is made, since one that is made costs what its points will need.
    if (!isSeen) continue;
    entries_.push_back({scanIndex, &scan.getScan().holdVoxelContainer(index, entry), &entry, {}});
    records_.insert(records_.end(), records.begin(), records.end());
  }
  held_.push_back(std::move(containers));
}

// The other list must be left without entries, or both destructors would release the same
// containers. Moving `records_` keeps its storage, so the spans stay valid.
LodList::LodList(LodList&& other) noexcept
    : crop_(std::move(other.crop_)),
      entries_(std::exchange(other.entries_, {})),
      held_(std::move(other.held_)),
      records_(std::move(other.records_)),
      statistics_(std::move(other.statistics_)) {}

LodList::~LodList() { releaseAll(); }

void LodList::releaseAll() {
  for (const ScanContainerID& id : entries_) VoxelTreeRunTime::releaseVoxelContainer(*id.container);
}

void LodList::fitInto(uint64_t desiredPointCount) {
  const auto total = [&] {
    uint64_t sum = 0;
    // The views share a container's points, so it counts once, at the finest level that any of
    // them wants.
    for (const ScanContainerID& id : entries_) sum += id.entry->pointCount(id.getFinestLevel());
    return sum;
  };
  for (int lowered = 0; lowered < MaxLevelCount && total() > desiredPointCount; ++lowered) {
    for (ScanContainerID& id : entries_) {
      // Levels 5, 1 and 0 become 4, 1 and 0: a seen container stays seen, even if the limit is
      // then not met.
      for (ViewRecord& record : id.records) record.level -= record.level > 1;
    }
  }
}

// With totals of 900, 300 and 80 for reductions 0, 1 and 2, a budget of 100 gives 2.
int LodList::reductionFor(size_t view, uint64_t budget) const {
  int reduction = 0;
  while (reduction < qoView::MaxLevel && statistics_[view][reduction] > budget) ++reduction;
  return reduction;
}

const ScanContainerID* LodList::find(const ScanContainerID& other) const {
  const auto found = std::ranges::lower_bound(entries_, other.key(), {}, &ScanContainerID::key);
  return found != entries_.end() && found->key() == other.key() ? &*found : nullptr;
}

void LodList::markChangesSince(const LodList& previous, std::vector<bool>& changed) const {
  changed.resize(std::max({changed.size(), getViewCount(), previous.getViewCount()}));
  // Compared both ways, since a container that only `previous` has is not met among this list's
  // entries. A missing container or view counts as 0 points.
  for (const auto& [list, other] : {std::pair(this, &previous), std::pair(&previous, this)}) {
    for (const ScanContainerID& id : list->entries_) {
      const ScanContainerID* twin = other->find(id);
      for (size_t view = 0; view < id.records.size(); ++view) {
        const uint32_t otherCount = twin && view < twin->records.size() ? twin->records[view].pointCount : 0;
        if (id.records[view].pointCount != otherCount) changed[view] = true;
      }
    }
  }
}

void LodList::inheritUsedCounts(const LodList& previous) {
  for (ScanContainerID& id : entries_) {
    const ScanContainerID* twin = previous.find(id);
    if (!twin) continue;
    for (ViewRecord& record : id.records) {
      for (const ViewRecord& old : twin->records) {
        const bool isSame = old.level == record.level && old.pointCount == record.pointCount;
        // Any view's old record will do if level and count agree, and the first count that is not
        // 0 is kept.
        if (isSame && record.usedCount == 0) record.usedCount = std::atomic_ref(old.usedCount);
      }
    }
  }
}

bool LodList::isLoaded(size_t view) const {
  return std::ranges::all_of(entries_, [view](const ScanContainerID& id) {
    // A view that does not see the container needs 0 points of it, so it passes.
    return id.entry->pointCount(id.container->getLoadedLevel()) >= id.records[view].pointCount;
  });
}

uint64_t LodList::countLoadedPoints(size_t view) const {
  uint64_t count = 0;
  for (const ScanContainerID& id : entries_) {
    // Another view may have had more loaded: of 1000 loaded points, a view that needs 200 counts
    // 200.
    count += std::min(id.entry->pointCount(id.container->getLoadedLevel()), id.records[view].pointCount);
  }
  return count;
}

}  // namespace Kestrava::Quillora::SDK::Engine
