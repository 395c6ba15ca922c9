#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/request/FilterInScan.h>
#include <quillora/platform/engine/request/IAttributeFilter.h>
#include <quillora/platform/engine/view/qoView.h>

#include <mutex>

namespace Kestrava::Quillora::SDK::Engine {

/// What is shown of one scan under the visibility, regions, clips and filters of one moment.
class ScanCrop {
 public:
  struct Verdict {
    Coverage coverage = Coverage::None;
    int region = -1;
  };

  /// Filters are in the host's frame.
  ScanCrop(VoxelTreeRunTime& scan, std::span<APZSpatialFilter* const> spatialFilters,
           const IAttributeFilter* attributeFilter);

  VoxelTreeRunTime& getScan() const { return scan_; }
  const PZTransform& getTransform() const { return transform_; }

  /// Around the scan, in the host's frame.
  const PZBox& getBounds() const { return bounds_; }

  /// Whether the scan's visibility, regions, clips and filters leave any of its box, which needs no directory.
  bool mayShowAny() const { return mayShowAny_; }

  /// What the crop makes of each of the scan's containers, from the scan's directory. The cache counts it, and the scan
  /// keeps the directory, for as long as anyone holds it.
  class Containers {
   public:
    Containers(const ScanCrop& scan, std::shared_ptr<const ScanDirectory> directory);
    Containers(const Containers&) = delete;
    Containers& operator=(const Containers&) = delete;
    ~Containers();

    const ContainerSummary& getEntry(int container) const { return directory_->containers[container]; }

    /// The clip flag: what visibility, regions, clips and spatial filters keep of a container.
    Coverage getCoverage(int container) const { return verdicts_[container].coverage; }

    /// The region that all of a shown container is in, or -1.
    int getRegionIndex(int container) const { return verdicts_[container].region; }

   private:
    PointCache& cache_;
    const ScanFile& file_;
    std::shared_ptr<const ScanDirectory> directory_;
    std::vector<Verdict> verdicts_;
    uint64_t bytes_ = 0;
  };

  /// Null when no container may be shown, or when the directory cannot be read. A site may hold many scans that no
  /// view sees, and their directories would take more than their points: so the directory is read only when first
  /// asked for, and again once nobody holds what was made of it. Ask only about a scan that a view may see.
  std::shared_ptr<const Containers> getContainers() const;

  /// Sets the region and the clipped flag of the points from `first` up to `end` of an array of a container's points.
  void mark(const Containers& containers, int container, PointArray& points, uint32_t first, uint32_t end) const;

  /// The same for the first `count` loaded points, of which each is tested only once. Hold the container's mutex.
  void mark(const Containers& containers, VoxelContainer& container, uint32_t count) const;

 private:
  struct Made {
    std::mutex mutex;
    std::weak_ptr<const Containers> containers;
    bool hasFailed = false;
  };

  Verdict judge(const PZBox& box) const;

  VoxelTreeRunTime& scan_;
  PZTransform transform_;
  PZBox bounds_;
  PointRules rules_;
  std::vector<FilterInScan> spatialFilters_;
  FilterPtr<IAttributeFilter> attributeFilter_;
  bool mayShowAny_ = false;
  std::unique_ptr<Made> made_ = std::make_unique<Made>();

  /// Tells this crop's marks from those of any other.
  uint64_t stamp_;
};

/// One for each scan of the project. Once made it never changes, so any thread may use it.
class Crop : public std::vector<ScanCrop> {
 public:
  /// The scans of which some view may see a part, by ascending index. A site holds many scans of which a view sees
  /// few, so they are found through a tree of their boxes, made when first asked for, not by asking about each.
  std::vector<int> findSeen(std::span<const qoView* const> views) const;

 private:
  /// Of the scans below it; a leaf's scans are `order_` from `first` on, an inner node's children follow it and lie
  /// at `second`.
  struct Node {
    PZBox box;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t second = 0;
  };

  struct Index {
    std::once_flag once;
    std::vector<Node> nodes;
    std::vector<int> order;
  };

  const Index& index() const;
  static void build(Index& index, const std::vector<ScanCrop>& scans, uint32_t first, uint32_t end);

  std::shared_ptr<Index> index_ = std::make_shared<Index>();
};

/// Around the containers that show points, in the host's frame.
PZBox getVisibleVoxelExtents(const Crop& crop);

}  // namespace Kestrava::Quillora::SDK::Engine
