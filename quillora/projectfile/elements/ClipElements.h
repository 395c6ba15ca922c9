/*
 * Declares the file elements for clipping. A clip set holds a list of clip nodes and an operation
 * flag, and serves both the project's clip manager and the view states under different tags. Each
 * node divides its contents into selection filters, limit boxes and trees, with one flag for
 * clipping outside. A limit box is in turn a list of planes with a volume type.
 */
#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>
#include <quillora/projectfile/elements/SelectionElements.h>

namespace Kestrava::Brimvale::Project {

class CpzpClipManager final : public CxmlElement {
  XML_ELEMENT(CpzpClipManager, "ClipManager", DefaultWhenSlotsAre)
  XML_SLOT(MultiSpatialFilter)
};

/// Clip nodes, and the flag by which they combine.
class CpzpClipSet : public CxmlElement {
  // The list is an element of its own, so the nodes lie one level below the set, beside the flag.
  XML_SLOT(AllSpatialFilters)
  XML_SLOT(OperationFlag)
};

class CpzpMultiSpatialFilter final : public CpzpClipSet {
  XML_ELEMENT(CpzpMultiSpatialFilter, "MultiSpatialFilter", DefaultWhenSlotsAre)
};

/// The clips of a view state.
class CpzpClippingBoundaries final : public CpzpClipSet {
  XML_ELEMENT(CpzpClippingBoundaries, "ClippingBoundaries", DefaultWhenSlotsAre)
};

class CpzpAllSpatialFilters final : public CxmlElement {
  XML_ELEMENT(CpzpAllSpatialFilters, "AllSpatialFilters")
  XML_LIST(ClipNode)
};

// The three kinds of content have separate lists, so the order between, say, a limit box and a
// selection is not recorded here.
class CpzpClipNode final : public CxmlElement {
  XML_ELEMENT(CpzpClipNode, "ClipNode")
  XML_SLOT(AllGeometryVolumeFilters)
  XML_SLOT(LimitBoxList)
  XML_SLOT(TreeList)
  XML_SLOT(ClipOutSide)
};

class CpzpAllGeometryVolumeFilters final : public CxmlElement {
  XML_ELEMENT(CpzpAllGeometryVolumeFilters, "AllGeometryVolumeFilters")
  XML_LIST(GeometryVolumeFilter)
};

// Holds one selection out of four kinds, along with an order number that is stored as an
// attribute.
class CpzpGeometryVolumeFilter final : public CxmlElement {
  XML_ELEMENT(CpzpGeometryVolumeFilter, "GeometryVolumeFilter")
  XML_ATTRIBUTE(int, GeometryVolumeFilterOrder, "GeometryVolumeFilterOrder")
  XML_ONE_OF(RectangleSelection)
  XML_ONE_OF(LassoSelection)
  XML_ONE_OF(PlaneSelection)
  XML_ONE_OF(OctreeSelection)

  enum SelectionType { Rectangle, Lasso, Plane, Octree, None };
  // The index is read as a SelectionType, so the enumerators must keep the order of the XML_ONE_OF
  // lines: Rectangle is 0, Lasso 1, Plane 2 and Octree 3. A new kind needs a line and an
  // enumerator at the same position, before None, which is 4 now.
  int GetSelectionType() const { return GetOneOfIndex(); }
};

class CpzpLimitBoxList final : public CxmlElement {
  XML_ELEMENT(CpzpLimitBoxList, "LimitBoxList")
  XML_LIST(MultiPlaneFilter)
};

// One limit box: its planes sit in a nested PlaneList, not directly below this element.
class CpzpMultiPlaneFilter final : public CxmlElement {
  XML_ELEMENT(CpzpMultiPlaneFilter, "MultiPlaneFilter", DefaultWhenSlotsAre)
  XML_SLOT(PlaneList)
  XML_SLOT(GeometryVolumeType)
};

class CpzpPlaneList final : public CxmlElement {
  XML_ELEMENT(CpzpPlaneList, "PlaneList")
  XML_LIST(Plane)
};

class CpzpTreeList final : public CxmlElement {
  XML_ELEMENT(CpzpTreeList, "TreeList")
  XML_LIST(Tree)
};

// Both flags are stored as integers, not as true or false.
XML_TAGGED(CpzpOperationFlag, "OperationFlag", CpzpIntValue)
XML_TAGGED(CpzpClipOutSide, "ClipOutSide", CpzpIntValue)

// No element has a slot for these four.
XML_TAGGED(CpzpGlobalOffset, "GlobalOffset", CpzpCapitalXyz)
XML_TAGGED(CpzpLimitBoxRotation, "LimitBoxRotation", CpzpCapitalXyz)
XML_TAGGED(CpzpLimitBoxScale, "LimitBoxScale", CpzpCapitalXyz)
XML_TAGGED(CpzpLimitBoxTranslation, "LimitBoxTranslation", CpzpCapitalXyz)

}  // namespace Kestrava::Brimvale::Project
