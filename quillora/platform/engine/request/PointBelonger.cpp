/*
 * Finds the stored point nearest to a position by reading, one after another, the containers whose
 * boxes lie within reach. The reach starts at `BelongingDistance` and shrinks to each nearer point
 * found, so the boxes alone rule out more of the later scans and containers.
 */
#include <quillora/platform/engine/request/ContainerScratch.h>
#include <quillora/platform/engine/request/PointBelonger.h>

namespace Kestrava::Quillora::SDK::Engine {

std::optional<PointBelonger> detectPointBelonger(const PZVector3d& position, const ScanList& scans) {
  if (!position.isFinite()) return std::nullopt;

  std::optional<PointBelonger> nearest;
  double reach = BelongingDistance;
  const auto isInReach = [&](const PZBox& box) { return !box.isEmpty() && box.distanceTo(position) <= reach; };
  ContainerScratch scratch;
  for (int scanIndex = 0; scanIndex < std::ssize(scans); ++scanIndex) {
    const VoxelTreeRunTime& scan = *scans[scanIndex];
    if (!isInReach(scan.getTransformedBounds())) continue;

    const ScanReader reader(scan.getFile());
    for (int containerIndex = 0; containerIndex < scan.getAmountOfVoxelContainers(); ++containerIndex) {
      const ContainerEntry& entry = reader.getEntry(containerIndex);
      if (!isInReach(entry.tightBox().getTransformed(scan.getTransform()))) continue;

      scratch.read(reader, entry, entry.lastLevel(), ScanFlag::Segments);
      const ContainerContent& content = scratch.getContent();
      content.points.visit([&](auto records) {
        for (size_t i = 0; i < records.size(); ++i) {
          const double distance =
              (scan.getTransform() * positionOf(records[i], scratch.getCorner()) - position).length();
          // The limit itself still counts for the first point, but after that only a strictly
          // nearer one replaces it. Of points at 0.05, 0.03 and 0.03 metres, the second is kept.
          if (nearest ? distance >= reach : distance > reach) continue;
          reach = distance;
          nearest = {scanIndex, containerIndex, content.segmentIds.empty() ? NoSegment : content.segmentIds[i]};
        }
      });
    }
  }
  return nearest;
}

std::optional<int> calculateSegmentIdFromWorldCoord(VoxelTreeRunTime& scan, const PZVector3d& position) {
  // Without this check, a scan that stores no segments could answer `NoSegment`, as if its point
  // had been left out of them.
  if (!scan.has(ScanFlag::Segments)) return std::nullopt;
  const std::optional<PointBelonger> belonger = detectPointBelonger(position, {&scan});
  return belonger ? std::optional<int>(belonger->segmentId) : std::nullopt;
}

}  // namespace Kestrava::Quillora::SDK::Engine
