#pragma once

// The records of a scan file, as they lie on disk. docs/scan-format.md gives every byte.

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/engine/storage/Checksum.h>
#include <quillora/platform/engine/storage/PointRecords.h>
#include <quillora/platform/engine/storage/ScanBuilder.h>

#include <array>
#include <bit>
#include <cstddef>

namespace Kestrava::Quillora::SDK::Engine {

static_assert(std::endian::native == std::endian::little, "records are read and written as they lie in memory");

constexpr size_t ScanHeaderSize = 98'605;
constexpr uint32_t ScanFormatVersion = 3;
constexpr uint32_t ScanSubVersion = 2;

/// The same format without segments and time stamps.
constexpr uint32_t OlderScanSubVersion = 1;

constexpr int MaxLevelCount = 20;
constexpr int MaxTerrestrialEdgeLog2 = 12;
constexpr int MaxLidarEdgeLog2 = MaxLevelCount - 1;

/// A point's id has 24 bits for its container and 24 for its place in that.
constexpr uint32_t MaxContainerCount = 1 << 24;
constexpr uint32_t MaxContainerPoints = 1 << 24;

struct ScanFlag {
  enum : uint32_t {
    Color = 1,
    Normals = 2,
    Intensity = 4,
    Classification = 8,
    Segments = 16,
    TimeStamps = 32,
    Lidar = 64,

    /// The attributes that lie in the records, and so can be given to a scan that was built without them.
    Editable = Color | Normals | Intensity | Classification,
  };
};

/// Cumulative: entry l counts the points of levels 0 to l.
using LevelEnds = std::array<uint32_t, MaxLevelCount>;

/// What a container's cube, box and levels tell, for anything that holds `origin`, `tightMin`, `tightMax`, `edgeLog2`,
/// `levelCount` and `levelEnds`.
template <class Self>
struct ContainerShape {
  int lastLevel() const { return self().levelCount - 1; }

  /// The points of levels 0 to `level`: none for a negative level, all for one past the last.
  uint32_t pointCount(int level = MaxLevelCount) const {
    return level < 0 ? 0 : self().levelEnds[std::min(level, lastLevel())];
  }

  /// These are in metres, in the scan's frame.
  double cellEdge(int level) const { return std::ldexp(Millimetre, self().edgeLog2 - level); }
  PZVector3d corner() const { return PZVector3d(self().origin) * Millimetre; }
  PZBox cube() const { return {corner(), corner() + PZVector3d(1, 1, 1) * cellEdge(0)}; }
  PZBox tightBox() const {
    if (pointCount() == 0) return {};
    return {corner() + PZVector3d(self().tightMin) * Millimetre, corner() + PZVector3d(self().tightMax) * Millimetre};
  }

  /// The coarsest level whose cells are at most `edge` metres wide, or else the last.
  int levelFor(double edge) const {
    int level = 0;
    while (level < lastLevel() && !(cellEdge(level) <= edge)) ++level;
    return level;
  }

  bool operator==(const ContainerShape&) const = default;

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};

/// What the directory says of one container. Its records lie at `offset`, then its segment ids, then its time stamps.
struct ContainerEntry : ContainerShape<ContainerEntry> {
  /// The cube's minimum corner, in millimetres.
  PZVector3T<int64_t> origin;

  /// The tight box of the points, in millimetres from `origin`.
  PZVector3T<uint32_t> tightMin, tightMax;

  uint64_t offset = 0;
  int32_t edgeLog2 = 0;
  int32_t levelCount = 0;
  LevelEnds levelEnds{};
  std::array<uint64_t, MaxLevelCount> levelChecksums{};
  uint64_t segmentIdsChecksum = 0;
  uint64_t timeStampsChecksum = 0;

  uint64_t computeChecksum() const;
  bool operator==(const ContainerEntry&) const = default;
};

/// What is kept of a container while its points are not loaded: what culling and the choice of a level need. Its
/// checksums stay in the directory on disk, and the entry is read again, and checked against `entryChecksum`, when its
/// levels are read.
struct ContainerSummary : ContainerShape<ContainerSummary> {
  /// The level ends are `pool`'s from `firstEnd`, which must outlive the summary.
  ContainerSummary(const ContainerEntry& entry, const uint32_t* pool, uint32_t firstEnd)
      : origin(entry.origin),
        tightMin(entry.tightMin),
        tightMax(entry.tightMax),
        offset(entry.offset),
        entryChecksum(entry.computeChecksum()),
        levelEnds(pool + firstEnd),
        edgeLog2(static_cast<int8_t>(entry.edgeLog2)),
        levelCount(static_cast<int8_t>(entry.levelCount)) {}

  PZVector3T<int64_t> origin;
  PZVector3T<uint32_t> tightMin, tightMax;
  uint64_t offset;
  uint64_t entryChecksum;
  const uint32_t* levelEnds;
  int8_t edgeLog2;
  int8_t levelCount;
};

struct SegmentEntry {
  uint32_t id = 0;
  uint32_t reserved = 0;

  /// In the scan's frame.
  PZBox box;
};

/// The part of the header that changes when a container is written back. It fills the file's first sector, so that
/// one write replaces all of it or none.
struct ScanState {
  static constexpr std::array<char, 5> Magic{'K', 'V', 'O', 'C', 'T'};
  static constexpr uint32_t NothingPending = ~uint32_t{0};

  std::array<char, 5> magic = Magic;
  std::array<char, 3> padding{};
  uint32_t format = ScanFormatVersion;
  uint32_t subVersion = ScanSubVersion;
  uint64_t generation = 0;
  uint64_t pointCount = 0;
  uint64_t descriptionChecksum = 0;

  /// Of the directory with the pending entry in its place.
  uint64_t directoryChecksum = 0;

  /// The container last written back. `pending` overrides what the directory holds at that index.
  uint32_t pendingIndex = NothingPending;

  /// The `ScanFlag`s of the attributes that edits have added.
  uint32_t addedFlags = 0;
  ContainerEntry pending;

  std::array<char, 128> reserved{};
  uint64_t checksum = 0;

  uint64_t computeChecksum() const;
  bool operator==(const ScanState&) const = default;
};

/// The numbers of the header that never change.
struct ScanDescription {
  uint32_t flags = 0;
  uint32_t containerCount = 0;
  uint32_t segmentCount = 0;
  uint32_t previewSize = 0;
  PZVector3d translation, rotation, scale{1, 1, 1};
  PZBox bounds;
  uint64_t directoryOffset = 0;
  uint64_t segmentsOffset = 0;
  uint64_t previewOffset = 0;
  uint64_t segmentsChecksum = 0;
  uint64_t previewChecksum = 0;

  /// The directory's checksum when the file was built. It tells a rebuilt file from an edited one.
  uint64_t identity = 0;

  bool has(uint32_t flag) const { return flags & flag; }
  size_t recordSize() const { return has(ScanFlag::Lidar) ? sizeof(VoxelLidarPoint) : sizeof(VoxelTerrestialPoint); }
  int maxEdgeLog2() const { return has(ScanFlag::Lidar) ? MaxLidarEdgeLog2 : MaxTerrestrialEdgeLog2; }

  uint64_t segmentIdsOffset(const ContainerEntry& entry) const {
    return entry.offset + entry.pointCount() * recordSize();
  }
  uint64_t timeStampsOffset(const ContainerEntry& entry) const {
    return segmentIdsOffset(entry) + (has(ScanFlag::Segments) ? entry.pointCount() * sizeof(uint16_t) : 0);
  }

  /// The bytes that a container takes, with its side arrays.
  uint64_t sizeOf(const ContainerEntry& entry) const {
    return timeStampsOffset(entry) - entry.offset +
           (has(ScanFlag::TimeStamps) ? entry.pointCount() * sizeof(double) : 0);
  }
};

/// The header is the first `ScanHeaderSize` bytes of this. Its texts are UTF-8, filled up with zeros.
struct OctreeFileHeader {
  ScanState state;
  ScanDescription description;
  std::array<char, 1024> id{};
  std::array<char, 96'885> coordinateSystem{};
  std::array<char, 3> padding{};

  uint64_t computeDescriptionChecksum() const;

  /// Brings both of the header's checksums up to date.
  void seal();
};

static_assert(sizeof(ContainerEntry) == 320 && sizeof(ContainerSummary) == 80 && sizeof(SegmentEntry) == 56 &&
              sizeof(ScanState) == 512);
static_assert(offsetof(OctreeFileHeader, padding) == ScanHeaderSize && sizeof(OctreeFileHeader) == ScanHeaderSize + 3);

/// What the first 16 bytes say: one of the two success codes, or why this library does not read the file.
PZCode checkVersion(const ScanState& state);

}  // namespace Kestrava::Quillora::SDK::Engine
