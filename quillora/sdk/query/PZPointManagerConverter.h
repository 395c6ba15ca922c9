#pragma once

#include <quillora/platform/engine/view/ShownPoints.h>
#include <quillora/sdk/query/IPZVisiblePointVisitor.h>

namespace Kestrava::Quillora::SDK::Interface {

void fillScanProperties(const VoxelTreeRunTime& scan, PZScanProperties& properties);

/// Turns the parts of one fill into the calls of a host's visitor.
class PZPointManagerConverter {
 public:
  PZPointManagerConverter(IPZVisiblePointVisitor& visitor, bool skipHidden)
      : visitor_(visitor), skipHidden_(skipHidden) {}

  /// Delivers up to `limit` leading points of a container, and returns how many it used.
  uint32_t addPoints(const ShownPoints::Part& part, uint32_t limit);

  /// Closes the last leaf and scan.
  void finish();

 private:
  void beginLeaf(const ShownPoints::Part& part);

  IPZVisiblePointVisitor& visitor_;
  const bool skipHidden_;
  int currentScan_ = -1;
  std::tuple<std::vector<VoxelTerrestialPoint>, std::vector<VoxelLidarPoint>> shown_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
