#pragma once

// Regions and clips as a project stores them, in the coordinates that they were read with.

#include <quillora/platform/engine/selection/PZOctreeStructureVec.h>

#include <optional>
#include <variant>

namespace Kestrava::Quillora::SDK::Engine {

/// How two volumes, or the nodes of a clip set, combine.
struct OperationFlag {
  enum : int { None = -1, Intersection = 0, Union = 1, Difference = 2 };
};

/// A prism over a triangle. Its inside is the side of each plane on which the centre of its corners lies.
struct qoTriangleSelectionVolume {
  /// The two caps, then the three sides.
  std::array<PZPlane, 5> planes;

  /// Three on each cap.
  std::array<PZVector3d, 6> corners;
};

/// Two prisms at the most.
struct RectangleSelectionNode {
  std::vector<qoTriangleSelectionVolume> volumes;
};

struct LassoSelectionNode {
  std::vector<qoTriangleSelectionVolume> volumes;
};

/// The slab within `distance` of the plane.
struct PlaneSelectionNode {
  PZPlane plane;
  double distance = 0;
};

/// Centres with their radii in w.
struct SphereSelectionNode {
  std::vector<PZVector4d> spheres;
};

struct OctreeSelectionNode {
  std::shared_ptr<const PZOctreeStructureVec> cells;
};

struct MultiPlaneFilterNode {
  int volumeType = 0;
  std::vector<PZPlane> planes;
};

/// One volume of a clip node, cut by its paired planes.
struct GeometryVolumeFilterNode {
  std::variant<RectangleSelectionNode, LassoSelectionNode, PlaneSelectionNode> shape;
  int volumeType = 0;
  MultiPlaneFilterNode pairedPlanes;
};

struct ClipNode {
  /// None stands for all.
  std::vector<std::wstring> scanIds;
  std::vector<GeometryVolumeFilterNode> filters;

  /// Whether each volume keeps its inside, or else its outside.
  bool clipOutside = false;
};

struct ClipManagerNode {
  std::vector<ClipNode> nodes;
  int operationFlag = OperationFlag::Intersection;
};

struct SelectionNode;

/// In the order in which they were made.
struct MultiSelectionNode {
  std::vector<SelectionNode> selections;
};

struct SelectionNode {
  using Shape = std::variant<RectangleSelectionNode, LassoSelectionNode, PlaneSelectionNode, SphereSelectionNode,
                             OctreeSelectionNode, MultiSelectionNode>;

  Shape shape;
  int selectionOrder = 0;
  bool inverted = false;

  /// Empty unless the limit box is enabled.
  std::vector<PZPlane> limitBoxPlanes;
  ClipManagerNode clipFilters;

  /// None stands for all.
  std::vector<std::wstring> scanIds;

  /// From project coordinates to those of the shape, the limit box and the clip filters.
  PZTransform globalTransform;
};

/// A leaf has a selection, or nothing; any other node has two operands.
struct OperationTreeIntermNode {
  int operationFlag = OperationFlag::None;
  std::optional<SelectionNode> selection;
  std::vector<OperationTreeIntermNode> operands;
};

struct LayerNode {
  /// From 0 to 1.
  PZVector4f color{1, 1, 1, 1};
  PZBox selectionBox;
  std::wstring name;
  int index = 0;
  bool visible = true;
  std::wstring id;
  bool locked = false;
  bool removed = false;
  OperationTreeIntermNode operationTree;
};

struct PointCloudSegmentsNode {
  OperationTreeIntermNode deleteRegion;
  ClipManagerNode clipManager;
  std::vector<LayerNode> layers;
};

}  // namespace Kestrava::Quillora::SDK::Engine
