#pragma once

#include <quillora/platform/engine/view/Crop.h>
#include <quillora/platform/engine/view/IOccluderTarget.h>
#include <quillora/platform/engine/view/qoView.h>

#include <deque>

namespace Kestrava::Quillora::SDK::Engine {

/// What one view needs of one container.
struct ViewRecord {
  /// 0 when the view does not see the container.
  uint8_t level = 0;
  uint32_t pointCount = 0;

  /// The points that the last fill used. Fills run at once, so use it through `std::atomic_ref`.
  mutable uint32_t usedCount = 0;
};

/// A container that some view sees.
struct ScanContainerID {
  int scanIndex;
  VoxelContainer* container;

  /// As the cull saw it.
  const ContainerSummary* entry;

  /// One for each view, in the list's own array.
  std::span<ViewRecord> records;

  std::pair<int, int> key() const { return {scanIndex, container->getIndex()}; }
  int getFinestLevel() const { return std::ranges::max(records, {}, &ViewRecord::level).level; }
};

/// The outcome of one cull: which containers the views see, and at which level.
class LodList {
 public:
  struct Options {
    /// All levels are lowered evenly until the views together need no more points than this; 0 for no limit.
    uint64_t desiredPointCount = 0;
    IOccluderTarget* occluders = nullptr;
  };

  LodList() = default;
  LodList(std::shared_ptr<const Crop> crop, std::span<const qoView* const> views, const Options& options);
  LodList(LodList&& other) noexcept;
  LodList& operator=(const LodList&) = delete;

  /// Releases the containers that it holds.
  ~LodList();

  /// Ascending by scan, then by container.
  const std::deque<ScanContainerID>& getEntries() const { return entries_; }
  size_t getViewCount() const { return statistics_.size(); }

  /// The least that a view's levels must be lowered by for it to show at most `budget` points, not counting the first
  /// point of containers that are lowered all the way.
  int reductionFor(size_t view, uint64_t budget) const;

  /// Flags the views that need other points than they did in `previous`. `changed` grows as needed.
  void markChangesSince(const LodList& previous, std::vector<bool>& changed) const;

  /// Takes over what the last fills used of those containers that have not changed.
  void inheritUsedCounts(const LodList& previous);

  bool isLoaded(size_t view) const;
  uint64_t countLoadedPoints(size_t view) const;

 private:
  void cull(int scanIndex, std::span<const qoView* const> views, IOccluderTarget* occluders);
  void fitInto(uint64_t desiredPointCount);
  void releaseAll();
  const ScanContainerID* find(const ScanContainerID& other) const;

  std::shared_ptr<const Crop> crop_;
  /// A view may see millions of containers, and growing a vector of them would need twice their room at once.
  std::deque<ScanContainerID> entries_;

  /// What the crop made of the scans that the views may see, to which the entries point.
  std::vector<std::shared_ptr<const ScanCrop::Containers>> held_;

  /// The records of all entries, one after the other.
  std::vector<ViewRecord> records_;

  /// For each view, the points that it would show with its levels lowered by 0, 1, 2 and so on.
  std::vector<std::array<uint64_t, qoView::MaxLevel + 1>> statistics_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
