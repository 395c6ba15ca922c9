// How the information records are made from the model.

#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/data/IPZDataImpl.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

PZScanInfo recordOf(const VoxelTreeRunTime& scan, int index) {
  // hasNormals and carriesNormals are read from the same flag, so they always agree.
  PZScanInfo info{.index = index,
                  .name = scan.getNodeName().c_str(),
                  .fileName = scan.getFileName().c_str(),
                  .groupName = scan.getGroupName().c_str(),
                  .hasNormals = scan.has(ScanFlag::Normals),
                  .hasRGB = scan.has(ScanFlag::Color),
                  .hasSegmentInfo = scan.has(ScanFlag::Segments),
                  .visible = scan.isVisible(),
                  .carriesNormals = scan.has(ScanFlag::Normals),
                  .scale = scan.getScale(),
                  .boundingBox = scan.getTransformedBounds(),
                  .translation = scan.getTranslation()};
  // The record holds its own copy of the id, and the rosters of the view states are built from
  // these copies.
  PZStringUtils::copyBounded(info.id, scan.getId());
  return info;
}

PZRegionInfo recordOf(const qoLayer& layer) {
  // Colour components are scaled by 255, so 0.2 becomes 51 and 1 becomes 255.
  const auto [red, green, blue] = layer.getLayerColor() * 255;
  PZRegionInfo info{.layerIndex = layer.getLayerIndex(),
                    .name = layer.getLayerName().c_str(),
                    .visible = layer.getLayerVisible(),
                    .red = red,
                    .green = green,
                    .blue = blue,
                    .present = !layer.isLayerRemoved()};
  PZStringUtils::copyBounded(info.id, layer.getLayerId());
  return info;
}

}  // namespace

// Needs an open project. The vectors are replaced, so pointers that getScanInfo or getRegionInfo
// gave out earlier are no longer valid. All sizes must be set before the update, which fills only
// the elements that exist.
void IPZData::Impl::rebuildRecords() {
  scans = std::vector<PZScanInfo>(cloud()->getScanCount());
  regions = std::vector<PZRegionInfo>(regionManager().getNumLayers());
  resizeViewStateRecords(project->getViewStateManager().getSize());
  updateProjectMetadata();
}

// Records are overwritten in place, so pointers to them stay valid. The number of records stays
// that of the last rebuild, and a position without a scan or layer keeps what it held.
void IPZData::Impl::updateProjectMetadata() {
  for (int index = 0; index < std::ssize(scans); ++index) {
    if (const VoxelTreeRunTime* scan = cloud()->getScanAt(index)) scans[index] = recordOf(*scan, index);
  }
  for (int position = 0; position < std::ssize(regions); ++position) {
    if (const qoLayer* layer = regionManager().getLayerAt(position)) regions[position] = recordOf(*layer);
  }
  // The order matters: the extents read the boxes just written, and the view states read the new
  // ids of scans and regions.
  updateExtents();
  updateViewStateRecords();
}

void IPZData::Impl::updateExtents() {
  // Without clearing, the box would still cover where scans used to be. Hidden scans count too,
  // since visibility is not looked at.
  extents.clear();
  for (const PZScanInfo& scan : scans) extents.updateBounds(scan.boundingBox);
}

}  // namespace Kestrava::Quillora::SDK::Interface
