#include <quillora/platform/engine/view/ShownPoints.h>

namespace Kestrava::Quillora::SDK::Engine {

ShownPoints::ShownPoints(const LodList& list, const Crop& crop, std::optional<size_t> view, int reduction) {
  for (const ScanContainerID& id : list.getEntries()) {
    const int wanted = view ? id.records[*view].level : id.getFinestLevel();
    const ScanCrop& scan = crop[id.scanIndex];
    if (wanted == 0 || scan.getCoverage(id.container->getIndex()) == Coverage::None) continue;

    const int level = std::min(std::max(wanted - reduction, 0), id.container->getLoadedLevel());
    if (level < 0) continue;
    parts_.push_back({&id, &scan, level, id.entry->pointCount(level)});
    pointCount_ += parts_.back().count;
  }
}

}  // namespace Kestrava::Quillora::SDK::Engine
