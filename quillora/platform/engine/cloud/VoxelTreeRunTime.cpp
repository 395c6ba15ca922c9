#include <quillora/platform/engine/PZEngineState.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>

namespace Kestrava::Quillora::SDK::Engine {

PZCode VoxelTreeRunTime::loadFromMedium(const std::wstring& path) {
  containers_.clear();
  try {
    // The file is opened again for every read, and the process may change its working folder in between.
    file_.emplace(Filesystem::anchored(path));
  } catch (const ScanFileError& error) {
    logFailure("opening a scan", error.what());
    return error.code();
  }

  const ScanDescription& description = file_->getDescription();
  id_ = file_->getId();
  setNodeName(Filesystem::basename(path));
  setCoordinateSystem(file_->getCoordinateSystem());
  setPlacement(description.translation, description.rotation, description.scale);
  setBoundingBox(description.bounds);

  const std::shared_ptr<const ScanDirectory> directory = file_->getDirectory();
  for (const ContainerEntry& entry : directory->containers) {
    containers_.emplace_back(*this, getAmountOfVoxelContainers(), entry, state_.getPointCloudProject().getCache());
  }
  return checkVersion(directory->state);
}

PointRules VoxelTreeRunTime::getRules() const { return state_.getPointSelectionManager().getRules(*this); }

VoxelContainer* VoxelTreeRunTime::getVoxelContainerAt(int index) {
  return index >= 0 && index < getAmountOfVoxelContainers() ? &containers_[index] : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Engine
