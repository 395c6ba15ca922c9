#include <quillora/platform/engine/request/ContainerScratch.h>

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

}  // namespace Kestrava::Quillora::SDK::Engine
