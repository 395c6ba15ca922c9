#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>

namespace Kestrava::Quillora::SDK::Engine {

/// A position belongs to the scan with the nearest stored point, when that is at most this many metres away.
constexpr double BelongingDistance = 0.05;

struct PointBelonger {
  /// The position of the scan in the list that was searched.
  int scanIndex;
  int containerIndex;
  uint16_t segmentId;
};

/// `position` is in the host's frame. Throws `ScanFileError`.
std::optional<PointBelonger> detectPointBelonger(const PZVector3d& position, const ScanList& scans);

/// The segment of the point that `position` belongs to, which may be `NoSegment`. Nothing when the scan has no such
/// point or no segments. Throws `ScanFileError`.
std::optional<int> calculateSegmentIdFromWorldCoord(VoxelTreeRunTime& scan, const PZVector3d& position);

}  // namespace Kestrava::Quillora::SDK::Engine
