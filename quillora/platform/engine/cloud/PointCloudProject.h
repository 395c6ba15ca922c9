#pragma once

#include <quillora/platform/engine/cloud/PZWorldCoordInfo.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/spatial/PZSpatialReference.h>
#include <quillora/platform/utility/PZLog.h>

#include <functional>
#include <unordered_map>

namespace Kestrava::Quillora::SDK::Engine {

using ScanList = std::vector<VoxelTreeRunTime*>;

/// The scans of an open project, their common placement and the cache of their points.
class PointCloudProject {
 public:
  PointCloudProject();
  PointCloudProject(const PointCloudProject&) = delete;
  PointCloudProject& operator=(const PointCloudProject&) = delete;
  ~PointCloudProject();

  /// Takes a loaded scan and places it with the project.
  VoxelTreeRunTime* addScan(std::unique_ptr<VoxelTreeRunTime> scan);
  void unloadProject();

  int getScanCount() const { return static_cast<int>(scans_.size()); }
  ScanList getAllScans() const;

  /// Both are null when there is no such scan. Of several with one id, the first is found.
  VoxelTreeRunTime* getScanAt(int index) const;
  VoxelTreeRunTime* getScanById(const std::wstring& id) const;

  const PZWorldCoordInfo& getWorldCoordInfo() const { return world_; }
  void setGeoReference(const PZVector3d& geoReference);
  void setToGlobalFromWorldTransform(const PZTransform& transform);

  /// Sets `name` to the system in which all scans are stored. When they differ it is empty, and the answer false.
  bool allScansHaveSameOriginalCoordinateSystem(std::wstring& name) const;

  /// Moves each scan that is loaded by the affine map that matches the conversion at its centre. It fails, and changes
  /// nothing, when there is no scan or one of them cannot be converted; then `cause` says why.
  PZCode setTargetCoordinateSystem(const std::wstring& name, std::string* cause = nullptr);

  /// Empty until one is set.
  const std::wstring& getTargetCoordinateSystem() const { return target_.name; }

  /// From the system that all scans share to the target. Null when either is missing.
  const PZSpatialReference* getCoordinateTransformation() const { return target_.fromOriginal.get(); }

  /// Around all scans, in the host's frame.
  PZBox getBoundingBox() const;

  /// The edge in metres of the smallest cell that any level has; 0 when there are no points.
  double computeMinVoxelFinestBoundLength() const;

  /// A light-weight project applies neither regions nor clips to its points; the other flag turns off the clips alone.
  bool isLightWeight() const { return lightWeight_; }
  void setLightWeight(bool lightWeight) { lightWeight_ = lightWeight; }
  bool isIgnoreClip() const { return ignoreClip_; }
  void setIgnoreClip(bool ignoreClip) { ignoreClip_ = ignoreClip; }

  PointCache& getCache() { return cache_; }

  /// Failures that each cull would meet again, such as a damaged container, are logged once while the project is open.
  RepeatedFailures& getRepeatedFailures() { return failures_; }

  /// Evicts what no view needs, least recently used first, until at most `bytes` are cached: the levels that no view
  /// needs, and the containers that no view holds and no host may name. Returns the bytes freed.
  uint64_t freeLRUCache(uint64_t bytes = 0);

  /// The same over the caches of all projects of the process, until they hold at most `bytes` together.
  static uint64_t freeSharedCache(uint64_t bytes);

  /// Releases one hold of `holdVoxelContainer` on a container of this project's, and drops the container with its
  /// points unless it is still kept or wanted by a view, while no eviction runs. Returns the bytes freed.
  uint64_t letGo(VoxelContainer& container);

 private:
  struct Target {
    std::wstring name;
    std::unique_ptr<PZSpatialReference> fromOriginal;
    std::unordered_map<const VoxelTreeRunTime*, PZTransform> conversions;
  };

  void placeScans();
  static uint64_t evict(std::span<PointCloudProject* const> from, const std::function<bool()>& isDone);

  PointCache cache_;
  std::vector<std::unique_ptr<VoxelTreeRunTime>> scans_;
  /// Keyed by the scans' own ids, which do not change once they are added.
  std::unordered_map<std::wstring_view, VoxelTreeRunTime*> scansById_;
  PZWorldCoordInfo world_;
  Target target_;
  bool lightWeight_ = false;
  bool ignoreClip_ = false;
  RepeatedFailures failures_;
  /// Held by whatever adds or drops scans, and by eviction, which walks the scans of other projects too.
  std::mutex evicting_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
