/*
 * Holds the volumes of a loaded project and turns them into the point rules of one scan. onLoad
 * replaces them from a record; getRules then takes each into the scan's own frame, in which the
 * bounds are given, and narrows the result to those bounds.
 */
#include <quillora/platform/engine/selection/SelectionVolumes.h>
#include <quillora/platform/engine/selection/qoPointSelectionManager.h>

namespace Kestrava::Quillora::SDK::Engine {

void qoPointSelectionManager::onLoad(const PointCloudSegmentsNode& record, bool ignoreClip) {
  regions_ = PointRegionManager(record.layers);
  deleted_ = selectedBy(record.deleteRegion);
  kept_ = ignoreClip ? Volume::everything() : keptBy(record.clipManager);
  clipNodeCount_ = ignoreClip ? 0 : static_cast<int>(record.clipManager.nodes.size());
}

PointRules qoPointSelectionManager::getRules(const PZTransform& placement, const PZBox& bounds,
                                             const std::wstring& scanId) const {
  if (bounds.isEmpty()) return {};

  std::vector<PointRules::Region> regions{{DeletedRegion, deleted_.before(placement)}};
  PointRules::RegionSet hidden;
  // Region n takes its volume from layer n - 1, and the loop goes down to 0 so that region 0 gets
  // its visibility too.
  for (int region = std::min(regions_.getNumLayers(), PointRegionManager::MaxOwningLayers); region >= 0; --region) {
    hidden[region] = !regions_.isRegionVisible(region);
    if (const qoLayer* layer = regions_.getLayerAt(region - 1)) {
      regions.push_back({static_cast<uint8_t>(region), layer->getVolume().before(placement)});
    }
  }
  return PointRules(std::move(regions), hidden, kept_.before(placement)).narrowedTo(bounds, scanId);
}

}  // namespace Kestrava::Quillora::SDK::Engine
