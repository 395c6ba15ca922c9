#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/request/FilterInScan.h>
#include <quillora/platform/engine/request/IAttributeFilter.h>

namespace Kestrava::Quillora::SDK::Engine {

/// What is shown of one scan under the visibility, regions, clips and filters of one moment.
class ScanCrop {
 public:
  /// Filters are in the host's frame.
  ScanCrop(VoxelTreeRunTime& scan, std::span<APZSpatialFilter* const> spatialFilters,
           const IAttributeFilter* attributeFilter);

  VoxelTreeRunTime& getScan() const { return scan_; }
  const PZTransform& getTransform() const { return transform_; }
  const ContainerSummary& getEntry(int container) const { return directory_->containers[container]; }

  /// Whether any container may be shown. The directory of a scan that shows nothing is not read.
  bool showsAny() const { return directory_ != nullptr; }

  /// The clip flag: what visibility, regions, clips and spatial filters keep of a container.
  Coverage getCoverage(int container) const { return verdicts_[container].coverage; }

  /// The region that all of a shown container is in, or -1.
  int getRegionIndex(int container) const { return verdicts_[container].region; }

  /// Sets the region and the clipped flag of the points from `first` up to `end` of an array of a container's points.
  void mark(int container, PointArray& points, uint32_t first, uint32_t end) const;

  /// The same for the first `count` loaded points, of which each is tested only once. Hold the container's mutex.
  void mark(VoxelContainer& container, uint32_t count) const;

 private:
  struct Verdict {
    Coverage coverage = Coverage::None;
    int region = -1;
  };

  Verdict judge(const PZBox& box) const;

  VoxelTreeRunTime& scan_;
  PZTransform transform_;
  /// Null when no container is shown, or when the directory could not be read again.
  std::shared_ptr<const ScanDirectory> directory_;
  PointRules rules_;
  std::vector<FilterInScan> spatialFilters_;
  FilterPtr<IAttributeFilter> attributeFilter_;
  std::vector<Verdict> verdicts_;

  /// Tells this crop's marks from those of any other.
  uint64_t stamp_;
};

/// One for each scan of the project. Once made it never changes, so any thread may use it.
using Crop = std::vector<ScanCrop>;

/// Around the containers that show points, in the host's frame.
PZBox getVisibleVoxelExtents(const Crop& crop);

}  // namespace Kestrava::Quillora::SDK::Engine
