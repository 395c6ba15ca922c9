/*
 * Loads, checks and drops the levels of one container's points, and reports each change of its
 * memory to the cache. Points lie in order of level, so the loaded levels are a leading run of the
 * array. loadLevel reads from the file, appending in place or filling a new array that adopt swaps
 * in; loadFromRawData takes bytes that a caller fetched by getLoadInfo; unloadAbove copies the
 * part to keep. Every change of the loaded level goes through markAsLoaded, after the records are
 * in place.
 */
#include <quillora/platform/engine/cloud/VoxelContainer.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/utility/Guard.h>

#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

// Leaves checksums null, which is how isRead tells that only the summary is known. The array is
// sized from the summary because levelCount is declared, and so initialized, after levelEnds.
VoxelContainer::StoredEntry::StoredEntry(const ContainerSummary& summary)
    : origin(summary.origin),
      tightMin(summary.tightMin),
      tightMax(summary.tightMax),
      offset(summary.offset),
      levelEnds(std::make_unique_for_overwrite<uint32_t[]>(summary.levelCount)),
      edgeLog2(summary.edgeLog2),
      levelCount(summary.levelCount) {
  std::copy_n(summary.levelEnds, summary.levelCount, levelEnds.get());
}

void VoxelContainer::StoredEntry::assign(const ContainerEntry& entry) {
  origin = entry.origin;
  tightMin = entry.tightMin;
  tightMax = entry.tightMax;
  offset = entry.offset;
  // Compared before levelCount is overwritten below, so the arrays are reused when their size
  // still fits. Five levels need seven checksums: 0 to 4 for the levels, 5 for the segment ids, 6
  // for the time stamps.
  if (entry.levelCount != levelCount || !checksums) {
    levelEnds = std::make_unique_for_overwrite<uint32_t[]>(entry.levelCount);
    checksums = std::make_unique_for_overwrite<uint64_t[]>(entry.levelCount + 2);
  }
  edgeLog2 = static_cast<int16_t>(entry.edgeLog2);
  levelCount = static_cast<int16_t>(entry.levelCount);
  std::copy_n(entry.levelEnds.begin(), levelCount, levelEnds.get());
  std::copy_n(entry.levelChecksums.begin(), levelCount, checksums.get());
  checksums[levelCount] = entry.segmentIdsChecksum;
  checksums[levelCount + 1] = entry.timeStampsChecksum;
}

ContainerEntry VoxelContainer::StoredEntry::expanded() const {
  ContainerEntry entry;
  entry.origin = origin;
  entry.tightMin = tightMin;
  entry.tightMax = tightMax;
  entry.offset = offset;
  entry.edgeLog2 = edgeLog2;
  entry.levelCount = levelCount;
  std::copy_n(levelEnds.get(), levelCount, entry.levelEnds.begin());
  // Without checksums the entry keeps its defaults there, so it differs from one read from the
  // directory even when all other numbers agree.
  if (!isRead()) return entry;
  std::copy_n(checksums.get(), levelCount, entry.levelChecksums.begin());
  entry.segmentIdsChecksum = checksums[levelCount];
  entry.timeStampsChecksum = checksums[levelCount + 1];
  return entry;
}

VoxelContainer::VoxelContainer(VoxelTreeRunTime& scan, int index, const ContainerSummary& summary)
    : scan_(scan), entry_(summary), points_(scan.isLidarData(), &scan.getCache().getHeap()), index_(index) {
  cache().noteResize(0, getOwnBytes());
}

VoxelContainer::~VoxelContainer() { cache().noteResize(points_.capacityBytes() + getOwnBytes(), 0); }

PointCache& VoxelContainer::cache() const { return scan_.getCache(); }

size_t VoxelContainer::getOwnBytes() const {
  // The heap keeps a word before each block, rounds it up to 16 bytes, and makes none smaller than 32.
  const auto block = [](size_t bytes) { return std::max<size_t>((bytes + 8 + 15) / 16 * 16, 32); };
  // With five levels, the 20 bytes of level ends take a block of 32, and the 56 bytes of checksums
  // one of 64. The result changes when the entry is first read or its level count changes, so such
  // a step must report the sizes before and after to the cache.
  return block(sizeof(VoxelContainer)) + block(entry_.levelCount * sizeof(uint32_t)) +
         (entry_.isRead() ? block((entry_.levelCount + 2) * sizeof(uint64_t)) : 0);
}

void VoxelContainer::touch() { lastUse_ = cache().tick(); }

// This and the next three getters lock because a load may replace the entry and its arrays.
PZBox VoxelContainer::getBound() const {
  const std::scoped_lock lock(mutex_);
  return entry_.cube();
}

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
  // With 4 as the last level and 4 loaded, a request for 9 succeeds here without opening the file.
  if (std::min(level, getLastLevel()) <= loadedLevel_) return true;
  return guarded("loading a container", [&] { loadLevel(level, ScanReader(scan_.getFile())); });
}

void VoxelContainer::loadLevel(int level, const ScanReader& reader, int aheadLevel) {
  const std::scoped_lock lock(mutex_);
  // The directory's entry is read only when this one may be out of date, which costs a read of the directory.
  const uint64_t checksum = reader.getDirectory().containers[index_].entryChecksum;
  const ContainerEntry stored = entry_.expanded();
  std::optional<ContainerEntry> read;
  if (!entry_.isRead() || entryChecksum_ != checksum) read = reader.getEntry(index_);
  const ContainerEntry& entry = read ? *read : stored;
  // A first read counts as written back too, since the stored entry had no checksums. Nothing is
  // loaded then, so heldLevel still equals loadedLevel_ and the points are appended.
  const bool isWrittenBack = entry != stored;
  const int heldLevel = isWrittenBack ? NoLevel : getLoadedLevel();
  if (isWrittenBack) readLevel_ = NoLevel;
  // Never goes below what was loaded, unless the new entry has fewer levels: with 4 loaded, 2
  // asked for and 3 now the last, level 3 is read.
  level = std::min(std::max(level, getLoadedLevel()), entry.lastLevel());
  if (level > heldLevel && heldLevel == loadedLevel_) {
    appendLevels(entry, level, aheadLevel, reader);
  } else if (level > heldLevel) {
    // The old points belong to an outdated entry, so the new ones are read into a separate array.
    // If reading throws, the old ones stay.
    PointArray points = copyOfPoints(entry.pointCount(heldLevel), entry.pointCount(level));
    reader.readLevels(entry, heldLevel, level, points);
    adopt(std::move(points), level, entry.pointCount(heldLevel));
  }
  if (read) {
    const size_t bytesBefore = getOwnBytes();
    // The entry is replaced only after the points have been read, so a failed read leaves entry
    // and points matching.
    entry_.assign(*read);
    entryChecksum_ = checksum;
    cache().noteResize(bytesBefore, getOwnBytes());
  }
}

void VoxelContainer::appendLevels(const ContainerEntry& entry, int level, int aheadLevel, const ScanReader& reader) {
  const uint32_t keptCount = points_.size();
  // The records already lie in the storage past the end, checked and with their marks cleared, so
  // growing the size is enough.
  if (readLevel_ >= level) {
    points_.resize(entry.pointCount(level));
    markAsLoaded(level, keptCount);
    return;
  }

  // The views' levels come in rounds, and room for all of them at once spares moving the points at each round.
  const size_t bytesBefore = points_.capacityBytes();
  points_.reserve(entry.pointCount(std::max({level, aheadLevel, int{requestedLevel_.load()}})));
  cache().noteResize(bytesBefore, points_.capacityBytes());
  try {
    // The read overwrites storage past the loaded points and may fail midway. Resetting the level
    // first keeps a later call from taking such records as read ahead.
    readLevel_ = loadedLevel_;
    reader.readLevels(entry, getLoadedLevel(), level, points_, aheadLevel);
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
  readLevel_ = static_cast<int8_t>(level);
  aheadLevel = std::min(aheadLevel, entry.lastLevel());
  if (aheadLevel <= level) return;
  // The size grows only for the check and is set back below, while the records stay in the
  // storage. If 2 was asked for and 4 read ahead, a later call for 3 or 4 needs no read. Unsound
  // levels are not an error here; they are read again when wanted.
  points_.resize(entry.pointCount(aheadLevel));
  if (areLevelsSound(entry, level, aheadLevel, points_)) {
    clearMarksFrom(count);
    readLevel_ = static_cast<int8_t>(aheadLevel);
  }
  points_.resize(count);
}

VoxelContainer::LoadInfo VoxelContainer::getLoadInfo(int level) const {
  const std::scoped_lock lock(mutex_);
  const size_t heldBytes = points_.bytes().size();
  const size_t wantedBytes = entry_.pointCount(level) * scan_.getFile().getDescription().recordSize();
  // With 100 points held, 250 wanted and records of 16 bytes, the rest starts 1600 bytes into the
  // container and is 2400 long. The maximum keeps the unsigned difference at 0 when the level is
  // already loaded.
  return {getLoadedLevel(), entry_.offset + heldBytes, std::max(wantedBytes, heldBytes) - heldBytes};
}

bool VoxelContainer::loadFromRawData(int level, int expectedLevel, std::span<const std::byte> bytes) {
  const std::scoped_lock lock(mutex_);
  // Calls getLoadInfo while holding the mutex, which must therefore be recursive.
  if (level < 0 || expectedLevel != loadedLevel_ || bytes.size() != getLoadInfo(level).size) return false;
  // The checksums are in the directory, and the bytes are those of the entry that `getLoadInfo` has seen.
  if (!entry_.isRead()) {
    bool isUnchanged = false;
    if (!guarded("loading a container", [&] { isUnchanged = readEntry(); }) || !isUnchanged) return false;
  }
  level = std::min(level, entry_.lastLevel());
  if (level <= loadedLevel_) return true;

  PointArray points = copyOfPoints(points_.size(), entry_.pointCount(level));
  // The new records fill the tail, right behind the copied ones. They are checked in this separate
  // array, so a mismatch leaves the loaded points untouched.
  std::ranges::copy(bytes, points.bytes().last(bytes.size()).begin());
  if (!areLevelsSound(entry_.expanded(), getLoadedLevel(), level, points)) return false;
  adopt(std::move(points), level, points_.size());
  return true;
}

bool VoxelContainer::readEntry() {
  const ScanReader reader(scan_.getFile());
  const ContainerEntry entry = reader.getEntry(index_);
  ContainerEntry numbers = entry;
  // Only the numbers can be compared, because the stored entry has no checksums yet.
  numbers.levelChecksums = {};
  numbers.segmentIdsChecksum = numbers.timeStampsChecksum = 0;
  const bool isUnchanged = numbers == entry_.expanded();
  const size_t bytesBefore = getOwnBytes();
  // Stored even when the numbers differ: no points are loaded before the first read, and the next
  // getLoadInfo then names the right bytes.
  entry_.assign(entry);
  cache().noteResize(bytesBefore, getOwnBytes());
  entryChecksum_ = reader.getDirectory().containers[index_].entryChecksum;
  return isUnchanged;
}

size_t VoxelContainer::unloadAbove(int level) {
  const std::scoped_lock lock(mutex_);
  if (level >= loadedLevel_) return 0;
  const size_t heldBytes = points_.capacityBytes();
  const uint32_t count = entry_.pointCount(level);
  // Copies into a smaller array, since shrinking the size in place would keep the capacity.
  // Records read ahead go too, and their room counts in the result.
  adopt(copyOfPoints(count, count), std::max(level, NoLevel), count);
  return heldBytes - points_.capacityBytes();
}

PointArray VoxelContainer::copyOfPoints(uint32_t keptCount, uint32_t count) const {
  PointArray points(scan_.isLidarData(), &cache().getHeap());
  // Records past keptCount have no loaded content yet; the caller fills them before adopt.
  points.resize(count);
  const auto kept = points_.visit([&](auto records) { return std::as_bytes(records.first(keptCount)); });
  std::ranges::copy(kept, points.bytes().begin());
  return points;
}

void VoxelContainer::adopt(PointArray points, int level, uint32_t keptCount) {
  // Must come before the move, while points_ still tells the old capacity.
  cache().noteResize(points_.capacityBytes(), points.capacityBytes());
  points_ = std::move(points);
  // The new array holds nothing read ahead, so both levels are the same again.
  readLevel_ = static_cast<int8_t>(level);
  clearMarksFrom(keptCount);
  markAsLoaded(level, keptCount);
}

void VoxelContainer::clearMarksFrom(uint32_t first) {
  points_.visit([&](auto records) {
    for (auto& record : records.subspan(first)) clearMarks(record);
  });
}

void VoxelContainer::markAsLoaded(int level, uint32_t keptCount) {
  // Marks hold for a leading run, so it can only shrink here: with 80 marked and 50 kept, 50
  // remain; with 200 kept, still 80.
  marks_.count = std::min(marks_.count, keptCount);
  loadedLevel_ = static_cast<int8_t>(level);
  touch();
}

}  // namespace Kestrava::Quillora::SDK::Engine
