#include <quillora/platform/engine/PZEngineState.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>

namespace Kestrava::Quillora::SDK::Engine {

PZCode VoxelTreeRunTime::loadFromMedium(const std::wstring& path) {
  containers_.clear();
  made_.reset();
  isAnyContainerMade_ = false;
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

  return checkVersion(file_->getState());
}

VoxelContainer& VoxelTreeRunTime::getVoxelContainer(int index) {
  if (VoxelContainer* container = findVoxelContainer(index)) return *container;
  const std::shared_ptr<const ScanDirectory> directory = file_->getDirectory();
  return getVoxelContainer(index, directory->containers[index]);
}

VoxelContainer& VoxelTreeRunTime::getVoxelContainer(int index, const ContainerSummary& summary) {
  if (VoxelContainer* container = findVoxelContainer(index)) return *container;
  const std::scoped_lock lock(makingMutex_);
  if (!isAnyContainerMade_.load(std::memory_order_relaxed)) {
    made_ = std::make_unique<std::atomic<VoxelContainer*>[]>(getAmountOfVoxelContainers());
    isAnyContainerMade_.store(true, std::memory_order_release);
  }
  std::atomic<VoxelContainer*>& slot = made_[index];
  if (VoxelContainer* container = slot.load(std::memory_order_relaxed)) return *container;
  VoxelContainer& container = containers_.emplace_back(*this, index, summary, state_.getPointCloudProject().getCache());
  slot.store(&container, std::memory_order_release);
  return container;
}

PointRules VoxelTreeRunTime::getRules() const {
  // A light-weight project loads no regions and no clips.
  if (state_.getPointCloudProject().isLightWeight()) return {};
  return state_.getPointSelectionManager().getRules(getPlacement(), getBoundingBox(), id_);
}

PZCode VoxelTreeRunTime::onLoad(VoxelTreeNode& record) {
  const PZCode code = loadFromMedium(record.path);
  if (!succeeded(code)) return code;

  if (!record.scanId.empty()) id_ = std::move(record.scanId);
  setNodeName(std::move(record.nodeName));
  setGroupName(std::move(record.group));
  setNodeColor(record.color);
  setVisible(record.visible);
  setSelected(record.selected);
  if (PZTransform::fromPlacement(record.translation, record.rotation, record.scale).isInvertible()) {
    setPlacement(record.translation, record.rotation, record.scale);
  }
  return code;
}

PZCode VoxelTreeRunTime::getVoxelTreeInformation(const std::wstring& path, VoxelTreeNode& record) {
  const PZCode code = loadFromMedium(path);
  if (!succeeded(code)) return code;
  record = {.translation = getTranslation(),
            .rotation = getRotation(),
            .scale = getScale(),
            .nodeName = getNodeName(),
            .path = getFileName(),
            .scanId = id_,
            .pointCount = getTotalAmountOfPoints(),
            .hasRGB = has(ScanFlag::Color),
            .hasNormals = has(ScanFlag::Normals),
            .hasIntensity = has(ScanFlag::Intensity),
            .fileFound = true,
            .isLidarData = isLidarData()};
  return code;
}

std::wstring VoxelTreeRunTime::formatAmountPoints(uint64_t count) {
  std::wstring text = std::to_wstring(count);
  for (size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, 1, L',');
  return text;
}

VoxelContainer* VoxelTreeRunTime::getVoxelContainerAt(int index) {
  return index >= 0 && index < getAmountOfVoxelContainers() ? &getVoxelContainer(index) : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Engine
