/*
 * Turns each layer record into a volume once, when the layer is built, and then answers and
 * changes visibility by region number. Region 0 is the unassigned points and region n is the layer
 * at position n - 1, hence the shift by one before getLayerAt(). The layer index in a record is a
 * separate number, which isolateLayers() goes by.
 */
#include <quillora/platform/engine/selection/PointRegionManager.h>
#include <quillora/platform/engine/selection/SelectionVolumes.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

bool appliesTo(const SelectionNode& selection, const std::wstring& scanId) {
  if (!selection.scanIds.empty() && std::ranges::count(selection.scanIds, scanId) == 0) return false;
  const auto* multi = std::get_if<MultiSelectionNode>(&selection.shape);
  return !multi ||
         std::ranges::any_of(multi->selections, [&](const auto& member) { return appliesTo(member, scanId); });
}

// The operation plays no part, so the right operand of a difference counts too. An empty leaf has
// no operands and applies to no scan.
bool appliesTo(const OperationTreeIntermNode& tree, const std::wstring& scanId) {
  if (tree.selection) return appliesTo(*tree.selection, scanId);
  return std::ranges::any_of(tree.operands, [&](const auto& operand) { return appliesTo(operand, scanId); });
}

}  // namespace

qoLayer::qoLayer(LayerNode record)
    : record_(std::move(record)), volume_(record_.removed ? Volume() : selectedBy(record_.operationTree)) {}

bool qoLayer::isRelatedTo(const std::wstring& scanId) const { return appliesTo(record_.operationTree, scanId); }

const qoLayer* PointRegionManager::getLayerAt(int position) const {
  return position >= 0 && position < getNumLayers() ? &layers_[position] : nullptr;
}

int PointRegionManager::getLayerIndexById(const std::wstring& id) const {
  // The search comes before the test for an empty id, so a layer whose own id is empty wins over
  // the unassigned region.
  const auto layer = std::ranges::find(layers_, id, &qoLayer::getLayerId);
  if (layer != layers_.end()) return 1 + static_cast<int>(layer - layers_.begin());
  return id.empty() ? PointRules::UnassignedRegion : -1;
}

bool PointRegionManager::isRegionVisible(int region) const {
  if (region == PointRules::UnassignedRegion) return unassignedVisible_;
  return getLayerAt(region - 1) && layers_[region - 1].getLayerVisible();
}

void PointRegionManager::setRegionVisible(int region, bool visible) {
  if (region == PointRules::UnassignedRegion) unassignedVisible_ = visible;
  if (getLayerAt(region - 1)) layers_[region - 1].setLayerVisible(visible);
}

void PointRegionManager::isolateLayers(std::span<const int> layerIndices) {
  const auto isListed = [&](int index) { return std::ranges::count(layerIndices, index) > 0; };
  for (qoLayer& layer : layers_) layer.setLayerVisible(isListed(layer.getLayerIndex()));
  // When some layer has index 0, a listed 0 means that layer, and the unassigned points are
  // hidden.
  unassignedVisible_ = isListed(0) && std::ranges::count(layers_, 0, &qoLayer::getLayerIndex) == 0;
}

}  // namespace Kestrava::Quillora::SDK::Engine
