/*
 * Puts the Morton-sorted points of one cube into level order, coarsest first, and notes in the
 * entry where each level ends. Arranging has to come before describeIn, which checksums the
 * records level by level. The records and side arrays must already follow the arranged order,
 * since write hands them over as they stand.
 */
#include <quillora/platform/engine/storage/ContainerContent.h>

#include <numeric>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// Appends `points` by the bit-reversed order of their positions: each next one falls into the widest gap left so far.
void appendSpreadOut(std::span<const KeyedPoint> points, std::vector<KeyedPoint>& target) {
  const size_t end = target.size() + points.size();
  const size_t topBit = std::bit_ceil(points.size()) / 2;
  for (size_t position = 0; target.size() < end;) {
    if (position < points.size()) target.push_back(points[position]);
    size_t bit = topBit;
    // Adds one to a bit-reversed counter, carrying downwards from the top bit. Five points give a
    // topBit of 4 and the positions 0, 4, 2, 6, 1, 5, 3, of which 6 and 5 are skipped above.
    for (; position & bit; bit /= 2) position ^= bit;
    position |= bit;
  }
}

}  // namespace

const std::vector<KeyedPoint>& LevelArranger::arrange(std::span<const KeyedPoint> sorted, ContainerEntry& entry) {
  // The first point of each cell stands for it, so a point's level is the coarsest that parts it from the one before.
  const int levelOfDuplicates = std::max(entry.edgeLog2, 1);
  std::array<uint32_t, MaxLevelCount + 1> starts{};
  levels_.resize(sorted.size());
  entry.levelCount = 2;
  for (size_t i = 0; i < sorted.size(); ++i) {
    int level = 0;
    if (i > 0) {
      const auto differingBits = static_cast<int>(std::bit_width(sorted[i].mortonCode ^ sorted[i - 1].mortonCode));
      // Three bits of the code make one octree level. With an edgeLog2 of 12, codes whose highest
      // difference is the 36th bit part at level 1, and those that differ only in the lowest three
      // bits part at level 12.
      level = differingBits == 0 ? levelOfDuplicates : entry.edgeLog2 - (differingBits - 1) / 3;
    }
    levels_[i] = static_cast<uint8_t>(level);
    // Counting one slot further on lets the running sum below turn starts[level] into the number
    // of points in all coarser levels, which is where this level begins.
    ++starts[level + 1];
    entry.levelCount = std::max(entry.levelCount, level + 1);
  }

  // Each level's points in their Morton order, then spread out.
  std::inclusive_scan(starts.begin(), starts.end(), starts.begin());
  std::array<uint32_t, MaxLevelCount + 1> next = starts;
  byLevel_.resize(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) byLevel_[next[levels_[i]]++] = sorted[i];
  arranged_.clear();
  arranged_.reserve(sorted.size());
  entry.levelEnds = {};
  for (int level = 0; level < entry.levelCount; ++level) {
    appendSpreadOut(std::span(byLevel_).subspan(starts[level], starts[level + 1] - starts[level]), arranged_);
    entry.levelEnds[level] = static_cast<uint32_t>(arranged_.size());
  }
  return arranged_;
}

std::vector<KeyedPoint> arrangeInLevels(std::span<const KeyedPoint> sorted, ContainerEntry& entry) {
  LevelArranger arranger;
  return arranger.arrange(sorted, entry);
}

void ContainerContent::describeIn(ContainerEntry& entry) const {
  points.visit([&](auto records) {
    PZVector3f min = records.empty() ? PZVector3f() : records[0].getWorldCoord(), max = min;
    for (const auto& record : records) {
      min = componentMin(min, record.getWorldCoord());
      max = componentMax(max, record.getWorldCoord());
    }
    entry.tightMin = PZVector3T<uint32_t>(min);
    entry.tightMax = PZVector3T<uint32_t>(max);

    entry.levelChecksums = {};
    for (int level = 0; level < entry.levelCount; ++level) {
      const auto own = records.first(entry.pointCount(level)).subspan(entry.pointCount(level - 1));
      entry.levelChecksums[level] = checksumOf(std::as_bytes(own));
    }
  });
  // Unlike the points, each side array gets a single checksum over all levels.
  entry.segmentIdsChecksum = checksumOf(segmentIds);
  entry.timeStampsChecksum = checksumOf(timeStamps);
}

void ContainerContent::write(const Writer& append) const {
  append(points.bytes());
  append(std::as_bytes(std::span(segmentIds)));
  append(std::as_bytes(std::span(timeStamps)));
}

}  // namespace Kestrava::Quillora::SDK::Engine
