#pragma once

#include <quillora/platform/engine/selection/PointRegionManager.h>

namespace Kestrava::Quillora::SDK::Engine {

class VoxelTreeRunTime;

/// The regions, the delete region and the clips of a project. They stay in project coordinates, so they follow the
/// scans wherever those are placed, and they are applied only to points that are being read.
class qoPointSelectionManager {
 public:
  /// Replaces all that the manager holds.
  void onLoad(const PointCloudSegmentsNode& record, bool ignoreClip);
  void clearAllSelectionsAndLayers() { *this = {}; }

  PointRegionManager& getPointRegionManager() { return regions_; }
  const PointRegionManager& getPointRegionManager() const { return regions_; }

  int getClipNodeNum() const { return clipNodeCount_; }

  /// For all of a scan, heeding its project's light-weight flag.
  PointRules getRules(const VoxelTreeRunTime& scan) const;

 private:
  PointRegionManager regions_;
  Volume deleted_;
  Volume kept_ = Volume::everything();
  int clipNodeCount_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine
