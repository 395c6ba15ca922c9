#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/common/PZTransform.h>
#include <quillora/platform/engine/selection/PointRegionManager.h>

#include <string>

namespace Kestrava::Quillora::SDK::Engine {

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

  /// For all of a scan, given its placement into project coordinates and its bounds in its own frame.
  PointRules getRules(const PZTransform& placement, const PZBox& bounds, const std::wstring& scanId) const;

 private:
  PointRegionManager regions_;
  Volume deleted_;
  Volume kept_ = Volume::everything();
  int clipNodeCount_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine
