#include <quillora/platform/engine/storage/ContainerContent.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// Appends `points` by the bit-reversed order of their positions: each next one falls into the widest gap left so far.
void appendSpreadOut(const std::vector<KeyedPoint>& points, std::vector<KeyedPoint>& target) {
  const size_t end = target.size() + points.size();
  const size_t topBit = std::bit_ceil(points.size()) / 2;
  for (size_t position = 0; target.size() < end;) {
    if (position < points.size()) target.push_back(points[position]);
    size_t bit = topBit;
    for (; position & bit; bit /= 2) position ^= bit;
    position |= bit;
  }
}

}  // namespace

std::vector<KeyedPoint> arrangeInLevels(std::span<const KeyedPoint> sorted, ContainerEntry& entry) {
  // The first point of each cell stands for it, so a point's level is the coarsest that parts it from the one before.
  const int levelOfDuplicates = std::max(entry.edgeLog2, 1);
  std::array<std::vector<KeyedPoint>, MaxLevelCount> levels;
  entry.levelCount = 2;
  for (size_t i = 0; i < sorted.size(); ++i) {
    int level = 0;
    if (i > 0) {
      const auto differingBits = static_cast<int>(std::bit_width(sorted[i].mortonCode ^ sorted[i - 1].mortonCode));
      level = differingBits == 0 ? levelOfDuplicates : entry.edgeLog2 - (differingBits - 1) / 3;
    }
    levels[level].push_back(sorted[i]);
    entry.levelCount = std::max(entry.levelCount, level + 1);
  }

  std::vector<KeyedPoint> arranged;
  arranged.reserve(sorted.size());
  entry.levelEnds = {};
  for (int level = 0; level < entry.levelCount; ++level) {
    appendSpreadOut(levels[level], arranged);
    entry.levelEnds[level] = static_cast<uint32_t>(arranged.size());
  }
  return arranged;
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
  entry.segmentIdsChecksum = checksumOf(segmentIds);
  entry.timeStampsChecksum = checksumOf(timeStamps);
}

void ContainerContent::write(const Writer& append) const {
  append(points.bytes());
  append(std::as_bytes(std::span(segmentIds)));
  append(std::as_bytes(std::span(timeStamps)));
}

}  // namespace Kestrava::Quillora::SDK::Engine
