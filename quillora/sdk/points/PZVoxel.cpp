/*
 * Answers a host's questions about one voxel by asking its container, and gives empty values when
 * the handle has none. The point getters meet in `loadedPoints`, which settles level and count
 * under the container's mutex and returns a pointer into the container's own storage, not a copy.
 * The forced getters load first and then take the same path. `UnloadPoints` also raises a counter
 * shared by all voxels, which `countHostUnloads` reports.
 */
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/points/HostUnloads.h>
#include <quillora/sdk/points/PZVoxel.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

constexpr int NoLevel = VoxelContainer::NoLevel;

std::atomic<uint64_t> hostUnloads = 0;

template <class Point>
bool holds(const VoxelContainer* container) {
  return container && container->getScan().isLidarData() == std::is_same_v<Point, PZPointLidar>;
}

template <class Point>
const Point* loadedPoints(const VoxelContainer* container, int maxLevel, int& level, unsigned int& count) {
  // Set before the checks, so that an early return leaves the empty answer in both.
  level = NoLevel;
  count = 0;
  if (!holds<Point>(container) || maxLevel < 0) return nullptr;

  // A host that holds `LockForReadPoints` comes through here on the same thread, so the mutex must
  // let one thread lock it twice.
  const std::scoped_lock lock(container->getMutex());
  // With `maxLevel` 5 and level 3 loaded, the answer is level 3 and the count up to it. Both are
  // read under one lock, so they belong together.
  level = std::min(maxLevel, container->getLoadedLevel());
  count = container->getPointCount(level);
  // The stored bytes are read as the host's point type, which therefore must keep the layout of
  // the stored record. The lock ends on return, though the pointer lives on.
  return count > 0 ? reinterpret_cast<const Point*>(container->getPoints().bytes().data()) : nullptr;
}

template <class Point>
const Point* forcedPoints(VoxelContainer* container, int level, unsigned int& count) {
  // The kind of scan is checked first, so asking for the wrong kind loads nothing from the file.
  const bool loaded = holds<Point>(container) && container->loadLevel(level);
  // `level` goes in by value as the limit and by reference as the result, so resetting the result
  // does not disturb the limit.
  return loadedPoints<Point>(loaded ? container : nullptr, level, level, count);
}

}  // namespace

uint64_t countHostUnloads() { return hostUnloads.load(); }

int PZVoxel::GetLoadedLOD() const { return container_ ? container_->getLoadedLevel() : NoLevel; }
unsigned int PZVoxel::GetLoadedPointCount() const { return GetPointCount(GetLoadedLOD()); }
int PZVoxel::GetMaximumLOD() const { return container_ ? container_->getLastLevel() : NoLevel; }
unsigned int PZVoxel::GetPointCount(int level) const { return container_ ? container_->getPointCount(level) : 0; }

PZVector3d PZVoxel::GetMinExtent() const { return container_ ? container_->getBound().getMin() : PZVector3d(); }
PZVector3d PZVoxel::GetMaxExtent() const { return container_ ? container_->getBound().getMax() : PZVector3d(); }

int PZVoxel::GetRegionIndex() const {
  if (!container_) return -1;
  return guarded("PZVoxel::GetRegionIndex", -1, [&] {
    const VoxelTreeRunTime& scan = container_->getScan();
    return scan.getRules().narrowedTo(container_->getTightBox(), scan.getId()).getCommonRegion();
  });
}

void PZVoxel::LockForReadPoints() const {
  if (container_) container_->getMutex().lock();
}

void PZVoxel::UnlockForReadPoints() const {
  if (container_) container_->getMutex().unlock();
}

const PZPointTerrestrial* PZVoxel::GetPoints(int& level, unsigned int& count) const {
  return GetPoints(MaxLevelCount, level, count);
}

const PZPointTerrestrial* PZVoxel::GetPoints(int maxLevel, int& level, unsigned int& count) const {
  return loadedPoints<PZPointTerrestrial>(container_, maxLevel, level, count);
}

const PZPointLidar* PZVoxel::GetLidarPoints(int& level, unsigned int& count) const {
  return GetLidarPoints(MaxLevelCount, level, count);
}

const PZPointLidar* PZVoxel::GetLidarPoints(int maxLevel, int& level, unsigned int& count) const {
  return loadedPoints<PZPointLidar>(container_, maxLevel, level, count);
}

const PZPointTerrestrial* PZVoxel::ForceGetPoints(int level, unsigned int& count) const {
  return forcedPoints<PZPointTerrestrial>(container_, level, count);
}

const PZPointLidar* PZVoxel::ForceGetLidarPoints(int level, unsigned int& count) const {
  return forcedPoints<PZPointLidar>(container_, level, count);
}

void PZVoxel::UnloadPoints() {
  if (!container_) return;
  container_->unloadAbove(NoLevel);
  container_->setRequestedLevel(NoLevel);
  // Counted after the points are gone, so whoever sees the new number can already find the loss.
  ++hostUnloads;
}

void PZVoxel::GetLoadInfo(int level, int& loadedLevel, long long& position, int& size) const {
  const VoxelContainer::LoadInfo info = container_ ? container_->getLoadInfo(level) : VoxelContainer::LoadInfo();
  loadedLevel = info.loadedLevel;
  position = static_cast<long long>(info.offset);
  size = static_cast<int>(info.size);
}

bool PZVoxel::LoadPointsFromRawData(int level, int loadedLevel, const void* bytes, int size) {
  // A negative size must be turned away before the cast to `size_t`, which would make it huge.
  // Null bytes are accepted with a size of 0.
  if (!container_ || size < 0 || (size > 0 && !bytes)) return false;
  return guarded("PZVoxel::LoadPointsFromRawData", false, [&] {
    return container_->loadFromRawData(level, loadedLevel, {static_cast<const std::byte*>(bytes), size_t(size)});
  });
}

}  // namespace Kestrava::Quillora::SDK::Interface
