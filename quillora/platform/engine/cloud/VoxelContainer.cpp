#include <quillora/platform/engine/cloud/VoxelContainer.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Guard.h>

#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

VoxelContainer::VoxelContainer(VoxelTreeRunTime& scan, int index, const ContainerSummary& summary, PointCache& cache)
    : scan_(scan), index_(index), bound_(summary.cube()), cache_(cache), points_(scan.isLidarData(), &cache.getHeap()) {
  entry_.origin = summary.origin;
  entry_.tightMin = summary.tightMin;
  entry_.tightMax = summary.tightMax;
  entry_.offset = summary.offset;
  entry_.edgeLog2 = summary.edgeLog2;
  entry_.levelCount = summary.levelCount;
  std::copy_n(summary.levelEnds, summary.levelCount, entry_.levelEnds.begin());
}

VoxelContainer::~VoxelContainer() { cache_.noteResize(points_.capacityBytes(), 0); }

PZBox VoxelContainer::getTightBox() const {
  const std::scoped_lock lock(mutex_);
  return entry_.tightBox();
}

int VoxelContainer::getLastLevel() const {
  const std::scoped_lock lock(mutex_);
  return entry_.lastLevel();
}

uint32_t VoxelContainer::getPointCount(int level) const {
  const std::scoped_lock lock(mutex_);
  return entry_.pointCount(level);
}

bool VoxelContainer::loadLevel(int level) {
  if (std::min(level, getLastLevel()) <= loadedLevel_) return true;
  return guarded("loading a container", [&] { loadLevel(level, ScanReader(scan_.getFile())); });
}

void VoxelContainer::loadLevel(int level, const ScanReader& reader, int aheadLevel) {
  const std::scoped_lock lock(mutex_);
  // The directory's entry is read only when this one may be out of date, which costs a read of the directory.
  std::optional<ContainerEntry> read;
  if (!isEntryRead_ || entryChecksum_ != reader.getDirectory().containers[index_].entryChecksum) {
    read = reader.getEntry(index_);
  }
  const ContainerEntry& entry = read ? *read : entry_;
  const bool isWrittenBack = entry != entry_;
  const int heldLevel = isWrittenBack ? NoLevel : loadedLevel_.load();
  if (isWrittenBack) readLevel_ = NoLevel;
  level = std::min(std::max<int>(level, loadedLevel_), entry.lastLevel());
  if (level > heldLevel && heldLevel == loadedLevel_) {
    appendLevels(entry, level, aheadLevel, reader);
  } else if (level > heldLevel) {
    PointArray points = copyOfPoints(entry.pointCount(heldLevel), entry.pointCount(level));
    reader.readLevels(entry, heldLevel, level, points);
    adopt(std::move(points), level, entry.pointCount(heldLevel));
  }
  if (read) {
    entry_ = *read;
    isEntryRead_ = true;
    entryChecksum_ = reader.getDirectory().containers[index_].entryChecksum;
  }
}

void VoxelContainer::appendLevels(const ContainerEntry& entry, int level, int aheadLevel, const ScanReader& reader) {
  const uint32_t keptCount = points_.size();
  if (readLevel_ >= level) {
    points_.resize(entry.pointCount(level));
    markAsLoaded(level, keptCount);
    return;
  }

  // The views' levels come in rounds, and room for all of them at once spares moving the points at each round.
  const size_t bytesBefore = points_.capacityBytes();
  points_.reserve(entry.pointCount(std::max({level, aheadLevel, requestedLevel_.load()})));
  cache_.noteResize(bytesBefore, points_.capacityBytes());
  try {
    readLevel_ = loadedLevel_;
    reader.readLevels(entry, loadedLevel_, level, points_, aheadLevel);
  } catch (...) {
    points_.resize(keptCount);
    throw;
  }
  clearMarksFrom(keptCount);
  keepReadAhead(entry, level, aheadLevel);
  markAsLoaded(level, keptCount);
}

void VoxelContainer::keepReadAhead(const ContainerEntry& entry, int level, int aheadLevel) {
  const uint32_t count = points_.size();
  readLevel_ = level;
  aheadLevel = std::min(aheadLevel, entry.lastLevel());
  if (aheadLevel <= level) return;
  points_.resize(entry.pointCount(aheadLevel));
  if (areLevelsSound(entry, level, aheadLevel, points_)) {
    clearMarksFrom(count);
    readLevel_ = aheadLevel;
  }
  points_.resize(count);
}

VoxelContainer::LoadInfo VoxelContainer::getLoadInfo(int level) const {
  const std::scoped_lock lock(mutex_);
  const size_t heldBytes = points_.bytes().size();
  const size_t wantedBytes = entry_.pointCount(level) * scan_.getFile().getDescription().recordSize();
  return {loadedLevel_, entry_.offset + heldBytes, std::max(wantedBytes, heldBytes) - heldBytes};
}

bool VoxelContainer::loadFromRawData(int level, int expectedLevel, std::span<const std::byte> bytes) {
  const std::scoped_lock lock(mutex_);
  if (level < 0 || expectedLevel != loadedLevel_ || bytes.size() != getLoadInfo(level).size) return false;
  // The checksums are in the directory, and the bytes are those of the entry that `getLoadInfo` has seen.
  if (!isEntryRead_) {
    bool isUnchanged = false;
    if (!guarded("loading a container", [&] { isUnchanged = readEntry(); }) || !isUnchanged) return false;
  }
  level = std::min(level, entry_.lastLevel());
  if (level <= loadedLevel_) return true;

  PointArray points = copyOfPoints(points_.size(), entry_.pointCount(level));
  std::ranges::copy(bytes, points.bytes().last(bytes.size()).begin());
  if (!areLevelsSound(entry_, loadedLevel_, level, points)) return false;
  adopt(std::move(points), level, points_.size());
  return true;
}

bool VoxelContainer::readEntry() {
  const ScanReader reader(scan_.getFile());
  const ContainerEntry entry = reader.getEntry(index_);
  ContainerEntry numbers = entry;
  numbers.levelChecksums = {};
  numbers.segmentIdsChecksum = numbers.timeStampsChecksum = 0;
  const bool isUnchanged = numbers == entry_;
  entry_ = entry;
  isEntryRead_ = true;
  entryChecksum_ = reader.getDirectory().containers[index_].entryChecksum;
  return isUnchanged;
}

size_t VoxelContainer::unloadAbove(int level) {
  const std::scoped_lock lock(mutex_);
  if (level >= loadedLevel_) return 0;
  const size_t heldBytes = points_.capacityBytes();
  const uint32_t count = entry_.pointCount(level);
  adopt(copyOfPoints(count, count), std::max(level, NoLevel), count);
  return heldBytes - points_.capacityBytes();
}

PointArray VoxelContainer::copyOfPoints(uint32_t keptCount, uint32_t count) const {
  PointArray points(scan_.isLidarData(), &cache_.getHeap());
  points.resize(count);
  const auto kept = points_.visit([&](auto records) { return std::as_bytes(records.first(keptCount)); });
  std::ranges::copy(kept, points.bytes().begin());
  return points;
}

void VoxelContainer::adopt(PointArray points, int level, uint32_t keptCount) {
  cache_.noteResize(points_.capacityBytes(), points.capacityBytes());
  points_ = std::move(points);
  readLevel_ = level;
  clearMarksFrom(keptCount);
  markAsLoaded(level, keptCount);
}

void VoxelContainer::clearMarksFrom(uint32_t first) {
  points_.visit([&](auto records) {
    for (auto& record : records.subspan(first)) clearMarks(record);
  });
}

void VoxelContainer::markAsLoaded(int level, uint32_t keptCount) {
  marks_.count = std::min(marks_.count, keptCount);
  loadedLevel_ = level;
  touch();
}

}  // namespace Kestrava::Quillora::SDK::Engine
