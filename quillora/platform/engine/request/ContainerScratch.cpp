#include <quillora/platform/engine/request/ContainerScratch.h>
#include <quillora/platform/engine/storage/Morton.h>

#include <unordered_set>

namespace Kestrava::Quillora::SDK::Engine {

void ContainerScratch::read(const ScanReader& reader, const ContainerEntry& entry, int level, uint32_t attributes) {
  const ScanDescription& description = reader.getDescription();
  content_.points.reset(description.has(ScanFlag::Lidar));
  content_.segmentIds.clear();
  content_.timeStamps.clear();

  reader.readLevels(entry, -1, level, content_.points);
  if (description.has(attributes & ScanFlag::Segments)) reader.readSegmentIds(entry, content_.segmentIds);
  if (description.has(attributes & ScanFlag::TimeStamps)) reader.readTimeStamps(entry, content_.timeStamps);

  corner_ = entry.corner();
  for (int i = 0; i < MaxLevelCount; ++i) levelEnds_[i] = entry.pointCount(std::min(i, level));
}

void ContainerScratch::keepOneInEachCell(int level, int edgeLog2) {
  // The levels are made so: the Morton code of a point's millimetres, less three bits for each level that it is finer
  // than the container, names its cell.
  const int shift = 3 * (edgeLog2 - level);
  const uint32_t coarse = levelEnds_[level];
  std::unordered_set<uint64_t> cells;
  cells.reserve(2 * size_t{coarse});
  keepIf([&](const auto& point, uint32_t index) {
    const bool isNew = cells.insert(Morton::encode(point.template getMillimetres<uint32_t>()) >> shift).second;
    return index < coarse || isNew;
  });
  std::fill(levelEnds_.begin() + level, levelEnds_.end(), size());
}

}  // namespace Kestrava::Quillora::SDK::Engine
