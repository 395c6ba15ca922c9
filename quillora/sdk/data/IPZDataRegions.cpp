// What `IPZData` tells of regions and clips.

#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/data/HostText.h>
#include <quillora/sdk/data/IPZDataImpl.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

template <class List>
const typename List::value_type* elementAt(const List& list, int index) {
  // The signed size keeps the comparison signed, and a negative index is turned away before the
  // list is touched.
  return index >= 0 && index < std::ssize(list) ? &list[index] : nullptr;
}

}  // namespace

int IPZData::getRegionCount() const { return isOpen() ? impl_->regionManager().getNumLayers() : 0; }

const PZRegionInfo* IPZData::getRegionInfo(int layerIndex) const {
  // The search is by layer index, which need not equal the position in the list; getRegionInfoAt
  // is the one that takes a position.
  const auto found = std::ranges::find(impl_->regions, layerIndex, &PZRegionInfo::layerIndex);
  return found == impl_->regions.end() ? nullptr : &*found;
}

const PZRegionInfo* IPZData::getRegionInfoAt(int position) const { return elementAt(impl_->regions, position); }

bool IPZData::isolateRegions(const int* layerIndices, int count) {
  if (!isOpen()) return false;
  // A null array or a count below 1 becomes an empty span, so a negative count is never converted
  // to a huge size.
  impl_->regionManager().isolateLayers({layerIndices, layerIndices && count > 0 ? size_t(count) : 0});
  // isRegionVisible numbers regions from 1, while getLayerAt counts from 0: the first record asks
  // for region 1. Visibility is read back from the manager, so the records show what it decided.
  for (int region = 1; PZRegionInfo & info : impl_->regions)
    info.visible = impl_->regionManager().isRegionVisible(region++);
  return true;
}

int IPZData::getScansByRegionId(int layerIndex, wchar_t** scanIds) const {
  const PZRegionInfo* info = getRegionInfo(layerIndex);
  // The record's offset in the vector is the position that getLayerAt takes. A layer with index 7
  // in the third record is therefore fetched at position 2.
  const qoLayer* layer =
      info ? impl_->regionManager().getLayerAt(static_cast<int>(info - impl_->regions.data())) : nullptr;
  if (!scanIds || !layer || layer->getLayerId().empty()) return 0;

  return guarded("IPZData::getScansByRegionId", 0, [&] {
    std::wstring text;
    int count = 0;
    for (const VoxelTreeRunTime* scan : impl_->cloud()->getAllScans()) {
      if (!layer->isRelatedTo(scan->getId())) continue;
      // Each id is followed by a bar, the last one too, so scans A and B give "A|B|" and a count
      // of 2. When no scan is related, the host's pointer is left unwritten.
      text.append(scan->getId()).append(L"|");
      ++count;
    }
    if (count > 0) *scanIds = copyForHost(text);
    return count;
  });
}

// Each step down the operation tree yields null when the shape is of another kind or the index is
// out of range, and the answer is then 0. A plane through the origin also gives 0, so the result
// alone does not tell the two apart.
double IPZData::getRegionSelectionVolume(int position, int selection, int volume, int plane) const {
  const qoLayer* layer = isOpen() ? impl_->regionManager().getLayerAt(position) : nullptr;
  if (!layer || !layer->getOperationTree().selection) return 0;
  const auto* multi = std::get_if<MultiSelectionNode>(&layer->getOperationTree().selection->shape);
  const SelectionNode* member = multi ? elementAt(multi->selections, selection) : nullptr;
  const auto* rectangle = member ? std::get_if<RectangleSelectionNode>(&member->shape) : nullptr;
  const qoTriangleSelectionVolume* prism = rectangle ? elementAt(rectangle->volumes, volume) : nullptr;
  if (!prism || !elementAt(prism->planes, plane)) return 0;

  // The plane is copied because transform changes it in place, and the region's own tree must stay
  // as it is.
  PZPlane placed = prism->planes[plane];
  placed.transform(impl_->project->getWorldCoordInfo().getPlacement() * member->globalTransform.getInverse());
  return placed.getDistance();
}

int IPZData::getClipCount() const { return isOpen() ? impl_->project->getPointSelectionManager().getClipNodeNum() : 0; }

}  // namespace Kestrava::Quillora::SDK::Interface
