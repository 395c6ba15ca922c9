/*
 * Opens a scan file, takes the node's name, placement and bounds from it, and makes and frees its
 * containers on demand. `onLoad` and `getVoxelTreeInformation` both go through `loadFromMedium`;
 * the first then lays a project's record over the result, the second fills a record from it.
 * Containers sit in an array of atomic slots that appears with the first of them and goes with the
 * last, and `makingMutex_` guards making, counting and dropping them.
 */
#include <quillora/platform/engine/PZEngineState.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>

namespace Kestrava::Quillora::SDK::Engine {

PZCode VoxelTreeRunTime::loadFromMedium(const std::wstring& path) {
  // This must come before the file is replaced: the number of slots to walk is read from the file
  // that is still open.
  dropContainers();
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

  // The scan is already set up from the file at this point, so a failing code here leaves it open
  // and filled in, unlike a failure to open.
  return checkVersion(file_->getState());
}

PointCache& VoxelTreeRunTime::getCache() const { return state_.getPointCloudProject().getCache(); }

VoxelContainer& VoxelTreeRunTime::getVoxelContainer(int index) {
  std::unique_lock lock(makingMutex_);
  VoxelContainer* container = isAnyContainerMade() ? made_[index].load(std::memory_order_relaxed) : nullptr;
  if (!container) {
    // Getting the directory may mean reading the file, so the lock is not held meanwhile. Another
    // thread may make the same container in that gap; `makeVoxelContainer` looks at the slot again
    // and then returns that one.
    lock.unlock();
    const std::shared_ptr<const ScanDirectory> directory = file_->getDirectory();
    lock.lock();
    container = &makeVoxelContainer(index, directory->containers[index]);
  }
  // Pinned before the lock is released, so that `dropVoxelContainer`, which takes the same lock,
  // cannot delete it first.
  container->pin();
  return *container;
}

VoxelContainer& VoxelTreeRunTime::holdVoxelContainer(int index, const ContainerSummary& summary) {
  const std::scoped_lock lock(makingMutex_);
  VoxelContainer& container = makeVoxelContainer(index, summary);
  container.hold();
  return container;
}

// The caller must hold `makingMutex_`. A filled slot is returned as it is, so an index never gets
// two containers.
VoxelContainer& VoxelTreeRunTime::makeVoxelContainer(int index, const ContainerSummary& summary) {
  if (!isAnyContainerMade_.load(std::memory_order_relaxed)) {
    made_ = std::make_unique<std::atomic<VoxelContainer*>[]>(getAmountOfVoxelContainers());
    // Stored after the array, with release order, so that a thread which sees true through the
    // acquiring load also sees `made_`.
    isAnyContainerMade_.store(true, std::memory_order_release);
  }
  std::atomic<VoxelContainer*>& slot = made_[index];
  if (VoxelContainer* container = slot.load(std::memory_order_relaxed)) return *container;
  auto* container = new VoxelContainer(*this, index, summary);
  slot.store(container, std::memory_order_release);
  ++madeCount_;
  return *container;
}

uint64_t VoxelTreeRunTime::dropVoxelContainer(VoxelContainer& container) {
  const std::scoped_lock lock(makingMutex_);
  if (container.isKept() || container.getRequestedLevel() != VoxelContainer::NoLevel) return 0;
  // Whoever has it locked still uses it; no one else can find it while the scan makes and drops none.
  if (!container.getMutex().try_lock()) return 0;
  // The mutex belongs to the container, so it is let go before the container is deleted.
  container.getMutex().unlock();
  const uint64_t bytes = container.getOwnBytes() + container.getPoints().capacityBytes();
  made_[container.getIndex()].store(nullptr, std::memory_order_relaxed);
  delete &container;
  // A long flight passes many scans, and keeps no slots for those that it has left.
  if (--madeCount_ == 0) {
    made_.reset();
    isAnyContainerMade_ = false;
  }
  return bytes;
}

void VoxelTreeRunTime::dropContainers() {
  const std::scoped_lock lock(makingMutex_);
  for (int index = 0; made_ && index < getAmountOfVoxelContainers(); ++index) delete made_[index].load();
  made_.reset();
  madeCount_ = 0;
  isAnyContainerMade_ = false;
}

PointRules VoxelTreeRunTime::getRules() const {
  // A light-weight project loads no regions and no clips.
  if (state_.getPointCloudProject().isLightWeight()) return {};
  return state_.getPointSelectionManager().getRules(getPlacement(), getBoundingBox(), id_);
}

PZCode VoxelTreeRunTime::onLoad(VoxelTreeNode& record) {
  const PZCode code = loadFromMedium(record.path);
  if (!succeeded(code)) return code;

  // An empty id in the record leaves the one that the file gave.
  if (!record.scanId.empty()) id_ = std::move(record.scanId);
  setNodeName(std::move(record.nodeName));
  setGroupName(std::move(record.group));
  setNodeColor(record.color);
  setVisible(record.visible);
  setSelected(record.selected);
  // When this test fails, the placement that `loadFromMedium` took from the file stays in force.
  if (PZTransform::fromPlacement(record.translation, record.rotation, record.scale).isInvertible()) {
    setPlacement(record.translation, record.rotation, record.scale);
  }
  return code;
}

PZCode VoxelTreeRunTime::getVoxelTreeInformation(const std::wstring& path, VoxelTreeNode& record) {
  const PZCode code = loadFromMedium(path);
  if (!succeeded(code)) return code;
  // Assigning a whole record resets the members not named here to their defaults. The path is the
  // one the file was opened with, after anchoring, not the argument.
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
  // Works from the right, so that the positions still to come do not shift: 1234567 becomes
  // 1234,567 with `end` at 7, then 1,234,567 with `end` at 4, and stops at 1.
  for (size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, 1, L',');
  return text;
}

VoxelContainer* VoxelTreeRunTime::getVoxelContainerAt(int index) {
  return index >= 0 && index < getAmountOfVoxelContainers() ? &getVoxelContainer(index) : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Engine
