/*
 * Declares the regions cut out of the point cloud and the selections that define them.
 * RegionManager leads through RegionArray to any number of layers, each with its own
 * OperationTree, while DeleteRegionManager leads to a single DeleteRegion. Both paths end in a
 * RootNode, so the same code can walk either tree.
 */
#pragma once

#include <quillora/projectfile/elements/ClipElements.h>
#include <quillora/projectfile/elements/SelectionElements.h>

namespace Kestrava::Brimvale::Project {

class CpzpPointCloudSegmentList final : public CxmlElement {
  XML_ELEMENT(CpzpPointCloudSegmentList, "PointCloudSegmentList")
  XML_SLOT(RegionManager)
  XML_SLOT(DeleteRegionManager)
  XML_SLOT(ClipManager)
};

class CpzpRegionManager final : public CxmlElement {
  XML_ELEMENT(CpzpRegionManager, "RegionManager", DefaultWhenSlotsAre)
  XML_SLOT(RegionArray)
};

class CpzpRegionArray final : public CxmlElement {
  XML_ELEMENT(CpzpRegionArray, "RegionArray")
  XML_LIST(Layer)
};

/// A named region of points.
class CpzpLayer final : public CxmlElement {
  // Removed is a flag, so a layer that has it set can still stand in RegionArray and be counted
  // there.
  XML_ELEMENT(CpzpLayer, "Layer")
  XML_ATTRIBUTE(std::wstring, Id, "Id")
  XML_ATTRIBUTE(std::wstring, Name, "Name")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(int, Locked, "Locked")
  XML_ATTRIBUTE(int, Removed, "Removed")
  XML_SLOT(Color)
  XML_SLOT(SelectionBounds)
  XML_SLOT(OperationTree)
};

class CpzpSelectionBounds final : public CxmlElement {
  XML_ELEMENT(CpzpSelectionBounds, "SelectionBounds", DefaultWhenSlotsAre)
  XML_SLOT(Min)
  XML_SLOT(Max)
};

class CpzpDeleteRegionManager final : public CxmlElement {
  XML_ELEMENT(CpzpDeleteRegionManager, "DeleteRegionManager", DefaultWhenSlotsAre)
  XML_SLOT(DeleteRegion)
};

class CpzpDeleteRegion final : public CxmlElement {
  XML_ELEMENT(CpzpDeleteRegion, "DeleteRegion", DefaultWhenSlotsAre)
  XML_SLOT(RootNode)
};

class CpzpOperationTree final : public CxmlElement {
  XML_ELEMENT(CpzpOperationTree, "OperationTree", DefaultWhenSlotsAre)
  XML_SLOT(RootNode)
};

/// A leaf stands for the selection in its filter; any other node combines its two children by its flag.
class CpzpOperationNode : public CxmlElement {
  XML_ATTRIBUTE(int, LeafNode, "LeafNode")
  XML_ATTRIBUTE(int, OperationFlag, "OperationFlag")
  XML_SLOT(LeftChildNode)
  XML_SLOT(RightChildNode)
  XML_SLOT(ImpFilter)
};

// Three tags share one class because a node needs a separate slot for each side. A region made of
// a lasso and a sphere has a RootNode with two children: the left one's ImpFilter holds a
// LassoSelection, the right one's a SphereSelection, and GetSelectionType gives 1 and 3.
XML_TAGGED(CpzpRootNode, "RootNode", CpzpOperationNode)
XML_TAGGED(CpzpLeftChildNode, "LeftChildNode", CpzpOperationNode)
XML_TAGGED(CpzpRightChildNode, "RightChildNode", CpzpOperationNode)

class CpzpImpFilter final : public CxmlElement {
  XML_ELEMENT(CpzpImpFilter, "ImpFilter")
  XML_ONE_OF(RectangleSelection)
  XML_ONE_OF(LassoSelection)
  XML_ONE_OF(PlaneSelection)
  XML_ONE_OF(SphereSelection)
  XML_ONE_OF(MultiSelection)
  XML_ONE_OF(OctreeSelection)

  enum SelectionType { Rectangle, Lasso, Plane, Sphere, Multi, Octree, None };
  // The index follows the order of the XML_ONE_OF lines, so the enum has to list the kinds in that
  // same order. A new kind goes in at the same place in both, before None, which is 6, one past
  // the six alternatives.
  int GetSelectionType() const { return GetOneOfIndex(); }
};

}  // namespace Kestrava::Brimvale::Project
