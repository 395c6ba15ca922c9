#pragma once

#include <quillora/platform/engine/selection/PointRules.h>
#include <quillora/platform/engine/selection/SelectionRecords.h>

namespace Kestrava::Quillora::SDK::Engine {

/// A named region of points.
class qoLayer {
 public:
  explicit qoLayer(LayerNode record);

  /// The number that the project gives the layer; not its position.
  int getLayerIndex() const { return record_.index; }
  const std::wstring& getLayerId() const { return record_.id; }
  const std::wstring& getLayerName() const { return record_.name; }
  PZVector3f getLayerColor() const { return record_.color.xyz(); }
  bool isLayerLocked() const { return record_.locked; }
  bool isLayerRemoved() const { return record_.removed; }
  bool getLayerVisible() const { return record_.visible; }
  void setLayerVisible(bool visible) { record_.visible = visible; }
  const OperationTreeIntermNode& getOperationTree() const { return record_.operationTree; }

  /// In project coordinates. Empty for a removed layer.
  const Volume& getVolume() const { return volume_; }

  /// Whether one of its selections applies to that scan.
  bool isRelatedTo(const std::wstring& scanId) const;

 private:
  LayerNode record_;
  Volume volume_;
};

/// The layers of a project. A point's region is 1 + the position of the last layer that selects it, else 0.
class PointRegionManager {
 public:
  /// Layers past this many are listed but own no points.
  static constexpr int MaxOwningLayers = DeletedRegion - 1;

  PointRegionManager() = default;
  explicit PointRegionManager(const std::vector<LayerNode>& layers) : layers_(layers.begin(), layers.end()) {}

  int getNumLayers() const { return static_cast<int>(layers_.size()); }

  /// By position; null when there is none.
  const qoLayer* getLayerAt(int position) const;

  /// The region of the layer with this id; the unassigned one for an empty id, and -1 when no layer has it.
  int getLayerIndexById(const std::wstring& id) const;

  /// False, and no change, for a region that does not exist.
  bool isRegionVisible(int region) const;
  void setRegionVisible(int region, bool visible);

  /// Shows the layers with these layer indices and hides all other points. An index of 0 that no layer has stands for
  /// the unassigned points.
  void isolateLayers(std::span<const int> layerIndices);

 private:
  std::vector<qoLayer> layers_;
  bool unassignedVisible_ = true;
};

}  // namespace Kestrava::Quillora::SDK::Engine
