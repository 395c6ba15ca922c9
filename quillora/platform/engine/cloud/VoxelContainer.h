#pragma once

#include <quillora/platform/engine/cloud/PointCache.h>
#include <quillora/platform/engine/storage/ScanFile.h>
#include <quillora/platform/utility/PZMutex.h>

namespace Kestrava::Quillora::SDK::Engine {

class VoxelTreeRunTime;

/// One cube of a scan, and the leading levels of its points that are in memory. Every operation takes the container's
/// mutex; hold it yourself for as long as you use its points or marks. A level past the last means the last.
class VoxelContainer {
 public:
  static constexpr int NoLevel = -1;

  /// Where the bytes lie that raise the loaded level to another.
  struct LoadInfo {
    int loadedLevel = NoLevel;
    uint64_t offset = 0;
    size_t size = 0;
  };

  /// How many leading points carry the marks of the crop with this stamp.
  struct Marks {
    uint64_t stamp = 0;
    uint32_t count = 0;
  };

  VoxelContainer(VoxelTreeRunTime& scan, int index, const ContainerSummary& summary);
  VoxelContainer(const VoxelContainer&) = delete;
  VoxelContainer& operator=(const VoxelContainer&) = delete;
  ~VoxelContainer();

  VoxelTreeRunTime& getScan() const { return scan_; }
  int getIndex() const { return index_; }
  PZMutex& getMutex() const { return mutex_; }

  /// The cube, in the scan's frame.
  PZBox getBound() const;

  /// Around its points, in the scan's frame.
  PZBox getTightBox() const;

  int getLastLevel() const;
  uint32_t getPointCount(int level) const;
  int getLoadedLevel() const { return loadedLevel_.load(); }

  Marks& getMarks() { return marks_; }
  PointArray& getPoints() { return points_; }
  const PointArray& getPoints() const { return points_; }

  /// Loads the levels above the loaded one, up to `level`. A failure is logged and leaves the container unchanged.
  bool loadLevel(int level);

  /// The same from a file that is open already; throws `ScanFileError`. When the container has been written back since
  /// it was loaded, all its levels are read anew. The same read may fetch the levels up to `aheadLevel`, which a later
  /// call then takes from memory: they are checked, and count as loaded, only then.
  void loadLevel(int level, const ScanReader& reader, int aheadLevel = NoLevel);

  LoadInfo getLoadInfo(int level) const;

  /// Loads the bytes that `getLoadInfo` named. False, loading nothing, when they are not those or when the loaded level
  /// is no longer `expectedLevel`.
  bool loadFromRawData(int level, int expectedLevel, std::span<const std::byte> bytes);

  /// Drops the levels above `level` and returns the bytes freed.
  size_t unloadAbove(int level);

  /// The level that the views need, which the cache does not evict.
  int getRequestedLevel() const { return requestedLevel_; }
  void setRequestedLevel(int level) { requestedLevel_ = static_cast<int8_t>(level); }

  uint64_t getLastUse() const { return lastUse_; }
  void touch();

  /// A view holds the containers that it sees, and the scan keeps one for as long as the project is open once a host
  /// may name it. Only the scan calls these, while it makes and drops containers.
  void hold() { ++holders_; }
  void release() { --holders_; }
  void pin() { isPinned_ = true; }
  bool isKept() const { return holders_ > 0 || isPinned_; }

  /// The bytes that the container itself takes, besides its points, which the cache counts too.
  size_t getOwnBytes() const;

 private:
  /// What `ContainerEntry` says, kept small: a container that a view sees may have a single point. The checksums are
  /// there once the entry has been read.
  struct StoredEntry : ContainerShape<StoredEntry> {
    explicit StoredEntry(const ContainerSummary& summary);

    bool isRead() const { return checksums != nullptr; }
    void assign(const ContainerEntry& entry);
    ContainerEntry expanded() const;

    PZVector3T<int64_t> origin;
    PZVector3T<uint32_t> tightMin, tightMax;
    uint64_t offset = 0;
    std::unique_ptr<uint32_t[]> levelEnds;

    /// Those of the levels, then those of the segment ids and the time stamps.
    std::unique_ptr<uint64_t[]> checksums;
    int16_t edgeLog2 = 0;
    int16_t levelCount = 0;
  };

  PointCache& cache() const;

  /// A new array of exactly `count` points, which starts with the first `keptCount` loaded points.
  PointArray copyOfPoints(uint32_t keptCount, uint32_t count) const;
  void adopt(PointArray points, int level, uint32_t keptCount);

  /// Reads the levels above the loaded one, up to `level`, into the points' storage, which gets room for the requested
  /// level too, unless an earlier read has fetched them already. Hold the mutex.
  void appendLevels(const ContainerEntry& entry, int level, int aheadLevel, const ScanReader& reader);

  /// Keeps the levels past `level` up to `aheadLevel` that the last read fetched beyond the end of the points, if they
  /// are sound, for a later call to take without reading.
  void keepReadAhead(const ContainerEntry& entry, int level, int aheadLevel);

  /// Reads the entry of the directory, with its checksums, and tells whether its numbers are those that were known.
  /// Throws `ScanFileError`. Hold the mutex.
  bool readEntry();

  /// New records carry no marks: clears those of the records from `first` to the end.
  void clearMarksFrom(uint32_t first);

  /// Notes the level, and that the marks of the crop hold for no point past the first `keptCount`.
  void markAsLoaded(int level, uint32_t keptCount);

  VoxelTreeRunTime& scan_;
  mutable PZMutex mutex_;

  /// The entry of the loaded points. Until it has been read, it has the summary's numbers but no checksums.
  StoredEntry entry_;

  /// The summary's checksum of `entry_`, once read: while the reader's directory has the same, the entry stands.
  uint64_t entryChecksum_ = 0;
  PointArray points_;
  Marks marks_;
  std::atomic<uint64_t> lastUse_ = 0;
  const int index_;
  std::atomic<uint32_t> holders_ = 0;

  /// The levels of `entry_` that the storage holds, checked and without marks: the loaded ones and those read ahead.
  int8_t readLevel_ = NoLevel;
  std::atomic<int8_t> loadedLevel_ = NoLevel;
  std::atomic<int8_t> requestedLevel_ = NoLevel;
  bool isPinned_ = false;
};

}  // namespace Kestrava::Quillora::SDK::Engine
