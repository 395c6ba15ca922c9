#include <quillora/platform/engine/PZEngineState.h>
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
  VoxelContainer* container = nullptr;
  // A host may ask for each voxel of a scan whose file has gone: the cause is told once while the project is open.
  if (scan_) {
    guarded(
        scan_->getEngineState().getPointCloudProject().getRepeatedFailures(), [] { return "PZScan::GetVoxel"; },
        [&] { container = scan_->getVoxelContainerAt(index); });
  }
  return PZVoxel(container);
}

}  // namespace Kestrava::Quillora::SDK::Interface
