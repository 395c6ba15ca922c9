#pragma once

#include <quillora/sdk/points/PZVoxel.h>

namespace Kestrava::Quillora::SDK::Engine {
class VoxelTreeRunTime;
}

namespace Kestrava::Quillora::SDK::Interface {

enum class PZScanType { Lidar = 0, Terrestrial = 1 };

/// Names one scan, for as long as its project is open. A handle that names nothing is an empty terrestrial scan.
class QUILLORA_API PZScan {
 public:
  PZScan() = default;
  explicit PZScan(VoxelTreeRunTime* scan) : scan_(scan) {}

  bool operator==(const PZScan&) const = default;

  /// From the scan's own frame to the one that points are delivered in.
  PZTransform GetTransform() const;
  PZScanType GetType() const;

  /// As `PZVoxel::GetRegionIndex`, for the whole scan.
  int GetRegionIndex() const;

  int GetVoxelCount() const;

  /// A handle that names nothing for an index out of range.
  PZVoxel GetVoxel(int index) const;

 private:
  VoxelTreeRunTime* scan_ = nullptr;
};

}  // namespace Kestrava::Quillora::SDK::Interface
