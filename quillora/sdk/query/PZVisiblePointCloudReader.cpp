/*
 * Stores a fill as three flat buffers: scans name runs of voxels, and voxels name runs of points.
 * The visits must come in the order project, scan, leaf, points, because each one extends the
 * latest record of the level above.
 */
#include <quillora/sdk/query/PZVisiblePointCloudReader.h>

namespace Kestrava::Quillora::SDK::Interface {

void PZVisiblePointCloudReader::BeginProject() {
  points_.Reset();
  scans_.Reset();
  voxels_.Reset();
}

void PZVisiblePointCloudReader::BeginScan(const PZScanProperties& properties) {
  scans_.Append({properties, voxels_.GetSize()});
}

void PZVisiblePointCloudReader::BeginLeafNode(const PZVector3d& min, const PZVector3d&) {
  if (!scans_.Empty() && voxels_.Append({points_.GetSize(), 0, min})) ++scans_.GetTail()->voxelCount;
}

void PZVisiblePointCloudReader::ProcessPoints(const void* points, int count) {
  // With no scan the index wraps to 4,294,967,295, and `scanAt` answers with an empty record,
  // whose voxel count of 0 ends the call.
  const LocalScanInfo& scan = scanAt(scans_.GetSize() - 1);
  if (scan.voxelCount == 0 || scan.properties.kind == PZScanProperties::Lidar || !points || count < 1) return;
  if (points_.Append(static_cast<const PZPointTerrestrial*>(points), count)) voxels_.GetTail()->pointCount += count;
}

PZVector3d PZVisiblePointCloudReader::GetPointPosition(const PZPointTerrestrial* point, unsigned int scan,
                                                       unsigned int voxel) const {
  if (!point || voxel >= GetScanVoxelCount(scan)) return {};
  return point->GetTransformedWorldCoord(GetVoxelBasePosition(scan, voxel), GetScanProperties(scan).transform);
}

const LocalScanInfo& PZVisiblePointCloudReader::scanAt(unsigned int scan) const {
  static const LocalScanInfo none;
  return scans_[scan] ? *scans_[scan] : none;
}

const LocalVoxelInfo& PZVisiblePointCloudReader::voxelAt(unsigned int scan, unsigned int voxel) const {
  static const LocalVoxelInfo none;
  // For a scan with `firstVoxel` 5 and 3 voxels, voxel 2 is `voxels_[7]`; 3 is out of range.
  return voxel < scanAt(scan).voxelCount ? *voxels_[scanAt(scan).firstVoxel + voxel] : none;
}

}  // namespace Kestrava::Quillora::SDK::Interface
