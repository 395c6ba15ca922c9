/*
 * Turns containers of points into a visitor's nested scan, leaf and point calls. `addPoints` opens
 * a leaf for each part and passes on its records, and `finish` must follow the last part to close
 * what is still open. `currentScan_` carries the open scan from one part to the next, with -1 for
 * none.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/query/PZPointManagerConverter.h>

namespace Kestrava::Quillora::SDK::Interface {

void fillScanProperties(const VoxelTreeRunTime& scan, PZScanProperties& properties) {
  const auto [red, green, blue, alpha] = scan.getNodeColor();
  properties.color = {red, green, blue, alpha};
  properties.size = static_cast<float>(scan.getBoundingBox().getSize().x);
  properties.transform = scan.getTransform();
  properties.kind = scan.isLidarData() ? PZScanProperties::Lidar : PZScanProperties::Terrestrial;
  properties.hasIntensity = scan.has(ScanFlag::Intensity);
  PZStringUtils::copyBounded(properties.id, scan.getId());
}

uint32_t PZPointManagerConverter::addPoints(const ShownPoints::Part& part, uint32_t limit) {
  beginLeaf(part);
  return part.visit(limit, [&]<class Record>(std::span<const Record> records) {
    std::span<const Record> delivered = records;
    // Records are copied only when at least one of them is hidden; otherwise the visitor gets the
    // span as it came.
    if (skipHidden_ && !std::ranges::all_of(records, isShown<Record>)) {
      auto& shown = std::get<std::vector<Record>>(shown_);
      shown.clear();
      std::ranges::copy_if(records, std::back_inserter(shown), isShown<Record>);
      delivered = shown;
    }
    if (!skipHidden_ || !delivered.empty())
      visitor_.ProcessPoints(delivered.data(), static_cast<int>(delivered.size()));
    // Hidden points count as used: of 100 records with 30 hidden, the visitor gets 70 and the
    // caller is told 100.
    return static_cast<uint32_t>(records.size());
  });
}

void PZPointManagerConverter::beginLeaf(const ShownPoints::Part& part) {
  visitor_.EndLeafNode();
  // The index starts at -1, so the first part opens a scan even when its index is 0. Parts of one
  // scan need to arrive together, since each change of index begins a scan anew.
  if (std::exchange(currentScan_, part.id->scanIndex) != part.id->scanIndex) {
    PZScanProperties properties{.scanIndex = currentScan_};
    fillScanProperties(part.scan->getScan(), properties);
    visitor_.EndScan();
    visitor_.BeginScan(properties);
  }
  const VoxelContainer& container = *part.id->container;
  visitor_.BeginLeafNode({container.getBound().getMin(), container.getBound().getMax(), container.getIndex(),
                          part.containers->getRegionIndex(container.getIndex())});
}

void PZPointManagerConverter::finish() {
  // Without any part there is nothing to close, and the reset to -1 makes a second call do
  // nothing.
  if (std::exchange(currentScan_, -1) < 0) return;
  visitor_.EndLeafNode();
  visitor_.EndScan();
}

}  // namespace Kestrava::Quillora::SDK::Interface
