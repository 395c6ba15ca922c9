#include <quillora/platform/engine/view/ShownPoints.h>

namespace Kestrava::Quillora::SDK::Engine {

ShownPoints::ShownPoints(const LodList& list, const Crop& crop, std::optional<size_t> view, int reduction) {
  int heldScan = -1;
  for (const ScanContainerID& id : list.getEntries()) {
    const int wanted = view ? id.records[*view].level : id.getFinestLevel();
    if (wanted == 0) continue;
    const ScanCrop& scan = crop[id.scanIndex];
    // The entries come by scan, and the crop may be newer than the list, so it is asked once for each scan.
    if (std::exchange(heldScan, id.scanIndex) != id.scanIndex) held_.push_back(scan.getContainers());
    const ScanCrop::Containers* containers = held_.back().get();
    if (!containers || containers->getCoverage(id.container->getIndex()) == Coverage::None) continue;

    const int level = std::min(std::max(wanted - reduction, 0), id.container->getLoadedLevel());
    if (level < 0) continue;
    parts_.push_back({&id, &scan, containers, level, id.entry->pointCount(level)});
    pointCount_ += parts_.back().count;
  }
}

}  // namespace Kestrava::Quillora::SDK::Engine
