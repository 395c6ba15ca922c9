/*
 * Reads the segments of a point cloud: the delete region, the layers and the clips. Regions and
 * layers hold operation trees, which SelectionBuilder builds recursively; a leaf holds one
 * selection, and a multi selection holds a list that may nest further. Rectangle, lasso and plane
 * shapes come from the clip builders, while spheres, octrees and multi selections are built here.
 * One builder serves a whole readSegments call, because it carries the cell budget that all
 * octrees draw on.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/platform/utility/Zip.h>
#include <quillora/projectfile/elements/RegionElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/TransformElements.h>
#include <quillora/projectfile/loading/selection/ClipBuilders.h>
#include <quillora/projectfile/loading/selection/ProjectSegments.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t LimitBoxPlaneCount = 6;

void buildSelectionBase(const CpzpCommonProperties& common, SelectionNode& selection) {
  readValue(common.GetInverted(), selection.inverted);
  bool hasLimitBox = false;
  readValue(common.GetLimitBoxEnabled(), hasLimitBox);
  // Planes in the file are ignored unless the flag is set, so a box that is switched off leaves
  // the list as it was.
  if (hasLimitBox) selection.limitBoxPlanes = readPlaneList(common.GetLimitBoxPlanes(), LimitBoxPlaneCount);
  if (common.GetClipFilters()) selection.clipFilters = buildClipSet(common.GetClipFilters()->GetMultiSpatialFilter());
  selection.scanIds = readScanIds(common.GetTreeLists());
  selection.globalTransform = globalTransformFromElement(common.GetGlobalTransform());
}

class SelectionBuilder {
 public:
  // A null element gives an empty tree, and so does a leaf whose filter is absent or holds nothing
  // that can be built.
  OperationTreeIntermNode buildOperationTree(const CpzpOperationNode* element) {
    OperationTreeIntermNode tree;
    if (!element) return tree;
    if (element->GetLeafNode() != 1) {
      tree.operationFlag = element->GetOperationFlag();
      // Both operands are pushed even if a child is null, so the left one is at index 0 and the
      // right one at index 1. A node with just a right child gets an empty tree in front of it.
      tree.operands.push_back(buildOperationTree(element->GetLeftChildNode()));
      tree.operands.push_back(buildOperationTree(element->GetRightChildNode()));
    } else if (const CpzpImpFilter* leaf = element->GetImpFilter()) {
      std::vector<SelectionNode> found;
      addSelections(found, leaf->GetRectangleSelection(), leaf->GetLassoSelection(), leaf->GetPlaneSelection(),
                    leaf->GetSphereSelection(), leaf->GetMultiSelection(), leaf->GetOctreeSelection());
      if (!found.empty()) {
        // If a leaf holds several selections, the first that could be built wins, in the order of
        // the arguments above: a rectangle goes before a lasso, and an octree comes last.
        tree.selection = std::move(found[0]);
        // Only the members of a multi selection are ordered.
        tree.selection->selectionOrder = 0;
      }
    }
    return tree;
  }

 private:
  template <class... Elements>
  void addSelections(std::vector<SelectionNode>& selections, const Elements*... elements) {
    const auto add = [&](const auto& element) {
      auto shape = this->build(element);
      if (!shape) return;
      // The selection goes into the vector first and gets its common properties there. Without
      // such properties it keeps the defaults.
      selections.push_back({std::move(*shape), element.GetSelectionOrder()});
      if (element.GetCommonProperties()) buildSelectionBase(*element.GetCommonProperties(), selections.back());
    };
    ((elements ? add(*elements) : void()), ...);
  }

  template <class Element>
  static auto build(const Element& element) {
    return buildShape(element);
  }

  static std::optional<SphereSelectionNode> build(const CpzpSphereSelection& element) {
    if (!element.GetSphereInfo() || !element.GetSphereInfo()->GetSphereLists()) return std::nullopt;
    SphereSelectionNode shape;
    for (const CpzpSphere& sphere : element.GetSphereInfo()->GetSphereLists()->GetSphereList()) {
      shape.spheres.emplace_back(vectorOf(sphere), sphere.GetRadius());
    }
    // A sphere list without entries still makes a shape, unlike a prism list, which is dropped
    // when no volume is left.
    return shape;
  }

  std::optional<OctreeSelectionNode> build(const CpzpOctreeSelection& element) {
    const CpzpOctreeInfo* info = element.GetOctreeInfo();
    // The size test is written as a negation so that NaN fails it too. An element number above the
    // remaining budget is refused before anything is allocated, and so the budget can't fall below
    // zero.
    if (!info || info->GetMaxDepth() < 0 || info->GetMaxDepth() > PZOctreeStructureVec::MaxDepth ||
        !(info->GetSize() > 0) || info->GetElementNumber() < 0 || info->GetElementNumber() > cellBudget_) {
      return std::nullopt;
    }
    // Of the 67108864 cells at the start, an octree of 60000000 leaves 7108864, so a following one
    // of 10000000 is dropped while one of 5000000 still fits. The cells are charged before
    // decompression and are not given back if that fails.
    cellBudget_ -= info->GetElementNumber();

    // Base64 is plain ASCII, so copying it character by character into a narrow string loses
    // nothing.
    const std::string text(info->GetData().begin(), info->GetData().end());
    const std::vector<unsigned char> packed = PZStringUtils::decodeBase64(text.data(), text.size());
    // The declared number, not the data, sets the size of the output: 1000 cells make a buffer of
    // 4000 bytes.
    std::vector<uint32_t> codes(info->GetElementNumber());
    // An octree of no cells is sound whatever its data says: it selects nothing, or everything when inverted.
    if (!codes.empty() &&
        !decompress_known_buffer(packed.data(), packed.size(), reinterpret_cast<unsigned char*>(codes.data()),
                                 codes.size() * sizeof codes[0])) {
      return std::nullopt;
    }
    const PZVector3d min(info->GetMinX(), info->GetMinY(), info->GetMinZ());
    return OctreeSelectionNode{
        std::make_shared<PZOctreeStructureVec>(min, info->GetSize(), info->GetMaxDepth(), std::move(codes))};
  }

  std::optional<MultiSelectionNode> build(const CpzpMultiSelection& element) {
    const CpzpMultiSelectionList* list = element.GetMultiSelectionList();
    if (!list) return std::nullopt;
    MultiSelectionNode shape;
    for (unsigned i = 0; i < static_cast<unsigned>(list->GetChildCount()); ++i) {
      // Each kind has its own getter, so an index is tried on all six and the null results are
      // skipped. Nested multi selections come back through build and draw on the same budget.
      addSelections(shape.selections, list->GetRectangleSelectionAt(i), list->GetLassoSelectionAt(i),
                    list->GetPlaneSelectionAt(i), list->GetOctreeSelectionAt(i), list->GetSphereSelectionAt(i),
                    list->GetMultiSelectionAt(i));
    }
    // Members were gathered kind by kind within an index, so their order is restored here: orders
    // 2, 0, 1 become 0, 1, 2. Equal orders go by the kind of shape, and members equal in both stay
    // as gathered.
    std::ranges::stable_sort(shape.selections, {}, [](const SelectionNode& member) {
      return std::pair(member.selectionOrder, member.shape.index());
    });
    return shape;
  }

  /// For all octrees of a project together, since a few bytes can inflate to very many cells.
  int cellBudget_ = 1 << 26;
};

// The builder is passed by reference so that the octrees of all layers count against one budget; a
// copy would give each layer a fresh one.
LayerNode readLayer(const CpzpLayer& element, SelectionBuilder& builder) {
  LayerNode layer{.name = element.GetName(),
                  .index = element.GetIndex(),
                  .visible = element.GetVisible() != 0,
                  .id = element.GetId(),
                  .locked = element.GetLocked() != 0,
                  .removed = element.GetRemoved() != 0};
  readColor(element.GetColor(), layer.color);
  if (const CpzpSelectionBounds* bounds = element.GetSelectionBounds();
      bounds && bounds->GetMin() && bounds->GetMax()) {
    // Set only if both corners are there, since one alone makes no box.
    layer.selectionBox = {vectorOf(*bounds->GetMin()), vectorOf(*bounds->GetMax())};
  }
  if (element.GetOperationTree())
    layer.operationTree = builder.buildOperationTree(element.GetOperationTree()->GetRootNode());
  return layer;
}

}  // namespace

PointCloudSegmentsNode readSegments(const CpzpPointCloudSegmentList* element) {
  PointCloudSegmentsNode segments;
  if (!element) return segments;

  // The delete region is built before the layers, so its octrees take their share of the budget
  // first.
  SelectionBuilder builder;
  if (const auto* manager = element->GetDeleteRegionManager(); manager && manager->GetDeleteRegion()) {
    segments.deleteRegion = builder.buildOperationTree(manager->GetDeleteRegion()->GetRootNode());
  }
  if (const auto* manager = element->GetRegionManager(); manager && manager->GetRegionArray()) {
    for (const CpzpLayer& layer : manager->GetRegionArray()->GetLayerList())
      segments.layers.push_back(readLayer(layer, builder));
  }
  if (element->GetClipManager())
    segments.clipManager = buildClipSet(element->GetClipManager()->GetMultiSpatialFilter());
  return segments;
}

}  // namespace Kestrava::Brimvale::Project
