#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/points/PZScan.h>

namespace Kestrava::Quillora::SDK::Interface {

PZTransform PZScan::GetTransform() const { return scan_ ? scan_->getTransform() : PZTransform(); }
PZScanType PZScan::GetType() const {
  return scan_ && scan_->isLidarData() ? PZScanType::Lidar : PZScanType::Terrestrial;
}
int PZScan::GetRegionIndex() const {
  return scan_ ? guarded("PZScan::GetRegionIndex", -1, [&] { return scan_->getRules().getCommonRegion(); }) : -1;
}

int PZScan::GetVoxelCount() const { return scan_ ? scan_->getAmountOfVoxelContainers() : 0; }
PZVoxel PZScan::GetVoxel(int index) const {
  return PZVoxel(scan_ ? guarded("PZScan::GetVoxel", nullptr, [&] { return scan_->getVoxelContainerAt(index); })
                       : nullptr);
}

}  // namespace Kestrava::Quillora::SDK::Interface
