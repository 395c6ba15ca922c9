#include <quillora/platform/engine/view/Refinement.h>
#include <quillora/platform/utility/Guard.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// How many levels each round stays below those wanted. On a surface a round then holds a sixteenth of the next.
constexpr int Shortfalls[] = {6, 4, 2, 0};

/// So few points are not worth several reads, so the coarse rounds take them in one, and a coarse round reads them
/// ahead for the last round when they are all that is left.
constexpr uint32_t CheapPointCount = 1024;

int levelOfRound(const ScanContainerID& id, int shortfall) {
  const int lastCoarseLevel = id.getFinestLevel() - Shortfalls[std::size(Shortfalls) - 2];
  int level = std::max(id.getFinestLevel() - shortfall, 0);
  while (level < lastCoarseLevel && id.entry->pointCount(level + 1) <= CheapPointCount) ++level;
  return level;
}

/// Reading ahead adds to a coarse round's bytes, but spares the last round a read, which costs far more than its bytes
/// in a container that the views want little of.
int aheadOfRound(const ScanContainerID& id, int level, int shortfall) {
  const int finestLevel = id.getFinestLevel();
  const bool isCheap = id.entry->pointCount(finestLevel) - id.entry->pointCount(level) <= CheapPointCount;
  return shortfall > 0 && isCheap ? finestLevel : VoxelContainer::NoLevel;
}

}  // namespace

/// One pass's open file and its care for the cache.
class Refinement::Loader {
 public:
  Loader(PointCloudProject& project, Refinement& refinement) : project_(project), refinement_(refinement) {}

  /// Whether points were added.
  bool load(VoxelContainer& container, int level, int aheadLevel) {
    {
      const std::scoped_lock lock(container.getMutex());
      if (container.getLoadedLevel() >= std::min(level, container.getLastLevel())) return false;
    }
    if (open_ != &container.getScan() && !open(container.getScan())) return false;
    makeRoom();
    const auto name = [] { return "refining a container"; };
    return guarded(
        project_.getRepeatedFailures(), name, [&] { container.loadLevel(level, *reader_, aheadLevel); },
        container.getIndex());
  }

  /// A file that does not open is logged once, and then passed over by this pass; later ones only count it.
  bool open(const VoxelTreeRunTime& scan) {
    open_ = nullptr;
    {
      const std::scoped_lock lock(refinement_.unopenedLock_);
      if (std::ranges::find(refinement_.unopened_, &scan) != refinement_.unopened_.end()) return false;
    }
    const auto name = [] { return "refining a scan"; };
    if (!guarded(project_.getRepeatedFailures(), name, [&] { reader_.emplace(scan.getFile()); })) {
      const std::scoped_lock lock(refinement_.unopenedLock_);
      refinement_.unopened_.push_back(&scan);
      return false;
    }
    open_ = &scan;
    return true;
  }

  /// Evicting looks at every container, so it frees an eighth more than it must, and gives up for this pass once the
  /// views alone need all that is left. Past the limit that all caches share, it evicts from all.
  void makeRoom() {
    const PointCache& cache = project_.getCache();
    const uint64_t limit = cache.getLimit(), target = limit - limit / 8;
    const uint64_t sharedLimit = PointCache::getSharedLimit(), sharedTarget = sharedLimit - sharedLimit / 8;
    if (!canEvict_) return;
    if (cache.getBytes() > limit) {
      guarded("evicting", [&] { project_.freeLRUCache(target); });
      canEvict_ = cache.getBytes() <= target;
    }
    if (canEvict_ && PointCache::getSharedBytes() > sharedLimit) {
      guarded("evicting", [&] { PointCloudProject::freeSharedCache(sharedTarget); });
      canEvict_ = PointCache::getSharedBytes() <= sharedTarget;
    }
  }

 private:
  PointCloudProject& project_;
  Refinement& refinement_;
  std::optional<ScanReader> reader_;
  const VoxelTreeRunTime* open_ = nullptr;
  bool canEvict_ = true;
};

Refinement::Refinement(const LodList& list, PointCloudProject& project, const LodList* previous)
    : list_(list), project_(project) {
  if (previous) {
    // A site holds many scans that neither list sees, and an update visits no more of them than a view does.
    for (const ScanContainerID& id : previous->getEntries()) id.container->setRequestedLevel(VoxelContainer::NoLevel);
    for (const ScanContainerID& id : list.getEntries()) {
      id.container->setRequestedLevel(id.getFinestLevel());
      id.container->touch();
    }
  } else {
    auto next = list.getEntries().begin();
    for (VoxelTreeRunTime* scan : project.getAllScans()) {
      // A view that saw a container has made it.
      scan->visitContainers([&](VoxelContainer& container) {
        const bool isSeen = next != list.getEntries().end() && next->container == &container;
        container.setRequestedLevel(isSeen ? next++->getFinestLevel() : VoxelContainer::NoLevel);
        if (isSeen) container.touch();
      });
    }
  }

  // The last round visits every container, since an eviction that is under way may yet drop what is loaded now. A
  // view may see millions of containers, so the steps are counted before they are kept.
  std::vector<uint32_t> plannedCounts(list.getEntries().size());
  const auto plan = [&](const auto& take) {
    for (auto planned = plannedCounts.begin(); const ScanContainerID& id : list.getEntries())
      *planned++ = id.entry->pointCount(id.container->getLoadedLevel());
    for (const int shortfall : Shortfalls) {
      for (auto planned = plannedCounts.begin(); const ScanContainerID& id : list.getEntries()) {
        const int level = levelOfRound(id, shortfall);
        const uint32_t count = id.entry->pointCount(level), countBefore = *planned;
        *planned++ = std::max(count, countBefore);
        if (count <= countBefore && shortfall > 0) continue;
        take(Step{&id, level, aheadOfRound(id, level, shortfall), count > countBefore ? count : 1});
      }
    }
  };
  size_t stepCount = 0;
  plan([&](const Step&) { ++stepCount; });
  steps_.reserve(stepCount);
  plan([&](const Step& step) {
    steps_.push_back(step);
    totalWork_ += step.work;
  });
}

float Refinement::refineVoxels(std::chrono::milliseconds interval, const std::function<bool()>& shouldStop,
                               std::vector<bool>& changed) {
  const auto deadline = std::chrono::steady_clock::now() + interval;
  changed.assign(list_.getViewCount(), !hasRun_.exchange(true));

  Loader loader(project_, *this);
  for (size_t index; !shouldStop() && (index = nextStep_++) < steps_.size();) {
    const auto& [id, level, aheadLevel, work] = steps_[index];
    const uint32_t countBefore = id->entry->pointCount(id->container->getLoadedLevel());
    const bool hasGained = loader.load(*id->container, level, aheadLevel);
    workDone_ += work;
    if (!hasGained) continue;
    for (size_t view = 0; view < changed.size(); ++view) {
      if (id->records[view].pointCount > countBefore) changed[view] = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  loader.makeRoom();

  const uint64_t done = workDone_;
  if (done < totalWork_)
    return std::min(static_cast<float>(done) / static_cast<float>(totalWork_), std::nextafter(1.0f, 0.0f));
  changed.assign(changed.size(), true);
  return 1;
}

}  // namespace Kestrava::Quillora::SDK::Engine
