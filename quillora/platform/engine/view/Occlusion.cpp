/*
 * Fills a host's occluder target with coarse points of a crop, scan by scan and container by
 * container. Points are read from the scan's file, marked against the crop, and handed over in the
 * host's frame if they are not clipped.
 */
#include <quillora/platform/engine/storage/PositionDecoder.h>
#include <quillora/platform/engine/view/Occlusion.h>
#include <quillora/platform/utility/Guard.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

constexpr int OccluderLevel = 4;

}  // namespace

IOccluderTarget& Occlusion::buildOccluders(const std::shared_ptr<const Crop>& crop) {
  // Stores the new crop and compares the one before, so asking again with the same crop reads
  // nothing.
  if (std::exchange(builtFor_, crop) == crop) return target_;
  target_.initialize(device_);
  for (const ScanCrop& scan : *crop) guarded("reading occluders", [&] { addOccluders(scan); });
  return target_;
}

void Occlusion::addOccluders(const ScanCrop& scan) {
  const double stretch = scan.getTransform().getRotation().largestStretch();
  std::optional<ScanReader> reader;
  PointArray points(scan.getScan().isLidarData());
  std::vector<PZVector3d> positions;
  const std::shared_ptr<const ScanCrop::Containers> containers = scan.getContainers();
  for (int container = 0; containers && container < scan.getScan().getAmountOfVoxelContainers(); ++container) {
    if (containers->getCoverage(container) == Coverage::None) continue;
    // The file is opened at the first container that shows anything, so a fully hidden scan costs
    // no open.
    if (!reader) reader.emplace(scan.getScan().getFile());
    const ContainerEntry& entry = reader->getEntry(container);
    reader->readLevels(entry, VoxelContainer::NoLevel, OccluderLevel, points);
    scan.mark(*containers, container, points, 0, points.size());

    positions.clear();
    points.visit([&, decode = PositionDecoder(scan.getTransform(), entry.corner())](auto records) {
      for (const auto& point : records) {
        // Relies on `mark` having set the clipped flags just before.
        if (!point.isClipped()) positions.push_back(decode(point));
      }
    });
    target_.addOccluders(positions.data(), positions.size(), entry.cellEdge(OccluderLevel) * stretch);
  }
}

}  // namespace Kestrava::Quillora::SDK::Engine
