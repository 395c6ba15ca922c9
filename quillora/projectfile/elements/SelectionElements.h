/*
 * Models the selections stored in a project: a common part, plus a block of geometry that depends
 * on the kind. CpzpSelection carries what the kinds share, and the types derived from it add a tag
 * and a geometry slot. A multi-selection can hold further multi-selections, so the data forms a
 * tree. CommonProperties leads through TreeLists to the scans that a selection applies to.
 */
#pragma once

#include <quillora/projectfile/elements/ClipElements.h>
#include <quillora/projectfile/elements/CommonElements.h>
#include <quillora/projectfile/elements/EndPointElements.h>

namespace Kestrava::Brimvale::Project {

// There is no XML_ELEMENT here and so no tag: this is a base only, and a concrete kind must bring
// its own tag.
class CpzpSelection : public CxmlElement {
  XML_ATTRIBUTE(int, SelectionOrder, "SelectionOrder")
  XML_SLOT(CommonProperties)
  XML_SLOT(GeometryVolumeType)
};

// The tag is again left to the derived types. A rectangle and a lasso store the same VolumeInfo
// and are told apart by their tags alone.
class CpzpPrismSelection : public CpzpSelection {
  XML_SLOT(VolumeInfo)
};

XML_TAGGED(CpzpRectangleSelection, "RectangleSelection", CpzpPrismSelection)
XML_TAGGED(CpzpLassoSelection, "LassoSelection", CpzpPrismSelection)

class CpzpPlaneSelection final : public CpzpSelection {
  XML_ELEMENT(CpzpPlaneSelection, "PlaneSelection")
  XML_SLOT(PlaneInfo)
};

class CpzpOctreeSelection final : public CpzpSelection {
  XML_ELEMENT(CpzpOctreeSelection, "OctreeSelection")
  XML_SLOT(OctreeInfo)
};

class CpzpSphereSelection final : public CpzpSelection {
  XML_ELEMENT(CpzpSphereSelection, "SphereSelection")
  XML_SLOT(SphereInfo)
};

// Code that walks selections has to recurse here, since the list may hold another MultiSelection
// and these types set no limit on the depth.
class CpzpMultiSelection final : public CpzpSelection {
  XML_ELEMENT(CpzpMultiSelection, "MultiSelection")
  XML_SLOT(MultiSelectionList)
};

class CpzpCommonProperties final : public CxmlElement {
  XML_ELEMENT(CpzpCommonProperties, "CommonProperties")
  XML_ATTRIBUTE(int, SelectionType, "SelectionType")
  XML_SLOT(SelectionBoundingBox)
  XML_SLOT(Inverted)
  XML_SLOT(LayerIndex)
  XML_SLOT(SelectionSource)
  XML_SLOT(SelectionId)
  XML_SLOT(GlobalTransform)
  XML_SLOT(LimitBoxEnabled)
  XML_SLOT(LimitBoxPlanes)
  XML_SLOT(TreeLists)
  XML_SLOT(CoordinateSystemChanged)
  XML_SLOT(CoordinateSystem)
  XML_SLOT(ClipFilters)
};

// The class and its slot say SelectionBoundingBox, but the tag in the file is "BoundingBox". With
// no attributes to judge by, the element counts as default when its Min and Max do.
class CpzpSelectionBoundingBox final : public CxmlElement {
  XML_ELEMENT(CpzpSelectionBoundingBox, "BoundingBox", DefaultWhenSlotsAre)
  XML_SLOT(Min)
  XML_SLOT(Max)
};

class CpzpLimitBoxPlanes final : public CxmlElement {
  XML_ELEMENT(CpzpLimitBoxPlanes, "LimitBoxPlanes")
  XML_LIST(Plane)
};

class CpzpClipFilters final : public CxmlElement {
  XML_ELEMENT(CpzpClipFilters, "ClipFilters", DefaultWhenSlotsAre)
  XML_SLOT(MultiSpatialFilter)
};

class CpzpTreeLists final : public CxmlElement {
  XML_ELEMENT(CpzpTreeLists, "TreeLists")
  XML_LIST(Tree)
};

/// A scan that a selection or a clip applies to.
class CpzpTree final : public CxmlElement {
  // The pose here uses CpzpCapitalXyz, while the scan's own Translation, Rotation and Scale use
  // CpzpXyz. The types are unrelated to a caller that names them, but vectorOf is generic and asks
  // only for GetX, GetY and GetZ.
  XML_ELEMENT(CpzpTree, "Tree")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_SLOT(FileId)
  XML_SLOT(Visible)
  XML_SLOT(CurrentPos)
  XML_SLOT(CurrentRot)
  XML_SLOT(CurrentScale)
};

XML_TAGGED(CpzpGeometryVolumeType, "GeometryVolumeType", CpzpIntValue)
XML_TAGGED(CpzpInverted, "Inverted", CpzpIntValue)
XML_TAGGED(CpzpLayerIndex, "LayerIndex", CpzpIntValue)
XML_TAGGED(CpzpSelectionSource, "SelectionSource", CpzpIntValue)
XML_TAGGED(CpzpSelectionId, "SelectionId", CpzpIntValue)
XML_TAGGED(CpzpGlobalTransform, "GlobalTransform", CpzpMatrix)
XML_TAGGED(CpzpLimitBoxEnabled, "LimitBoxEnabled", CpzpIntValue)
XML_TAGGED(CpzpCoordinateSystemChanged, "CoordinateSystemChanged", CpzpIntValue)
XML_TAGGED(CpzpFileId, "FileId", CpzpStringValue)
XML_TAGGED(CpzpCurrentPos, "CurrentPos", CpzpCapitalXyz)
XML_TAGGED(CpzpCurrentRot, "CurrentRot", CpzpCapitalXyz)
XML_TAGGED(CpzpCurrentScale, "CurrentScale", CpzpCapitalXyz)

// The geometry of each kind. Nothing ties a stored count or index to the children that are there.

class CpzpVolumeInfo final : public CxmlElement {
  // The volumes lie two levels down, in the list inside VolumeLists. Loop over that list instead
  // of counting up to NumVolumes: a stored 3 may stand beside two Volume children.
  XML_ELEMENT(CpzpVolumeInfo, "VolumeInfo")
  XML_ATTRIBUTE(int, NumVolumes, "NumVolumes")
  XML_SLOT(VolumeLists)
};

class CpzpVolumeLists final : public CxmlElement {
  XML_ELEMENT(CpzpVolumeLists, "VolumeLists")
  XML_LIST(Volume)
};

class CpzpVolume final : public CxmlElement {
  XML_ELEMENT(CpzpVolume, "Volume")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_SLOT(Planes)
  XML_SLOT(Points)
};

class CpzpPlanes final : public CxmlElement {
  XML_ELEMENT(CpzpPlanes, "Planes")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_LIST(Plane)
};

// One type serves both a volume's Planes and the LimitBoxPlanes. The sign of D is not settled by
// this type: the plane z = 5 may be stored as (0, 0, 1) with D as 5 or as -5, so follow the code
// that uses it before building one.
class CpzpPlane final : public CxmlElement {
  XML_ELEMENT(CpzpPlane, "Plane")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_ATTRIBUTE(double, X, "X")
  XML_ATTRIBUTE(double, Y, "Y")
  XML_ATTRIBUTE(double, Z, "Z")
  XML_ATTRIBUTE(double, D, "D")
};

class CpzpPoints final : public CxmlElement {
  XML_ELEMENT(CpzpPoints, "Points")
  XML_LIST(Position)
};

/// "PlaneDistance" belongs to the plane's equation; "distance" is how far from the plane the selection reaches.
class CpzpPlaneInfo final : public CxmlElement {
  // XML names are case-sensitive, so "distance" has to keep its small first letter beside the
  // capitals of the others.
  XML_ELEMENT(CpzpPlaneInfo, "PlaneInfo")
  XML_ATTRIBUTE(double, Distance, "distance")
  XML_ATTRIBUTE(double, PlaneX, "PlaneX")
  XML_ATTRIBUTE(double, PlaneY, "PlaneY")
  XML_ATTRIBUTE(double, PlaneZ, "PlaneZ")
  XML_ATTRIBUTE(double, PlaneDistance, "PlaneDistance")
};

/// "Data" is the compressed cells as base64 text.
class CpzpOctreeInfo final : public CxmlElement {
  // A single Size serves all three axes, so the bounds are a cube: MinX 2 with Size 8 spans 2 to
  // 10 in x.
  XML_ELEMENT(CpzpOctreeInfo, "OctreeInfo")
  XML_ATTRIBUTE(double, MinX, "MinX")
  XML_ATTRIBUTE(double, MinY, "MinY")
  XML_ATTRIBUTE(double, MinZ, "MinZ")
  XML_ATTRIBUTE(double, Size, "Size")
  XML_ATTRIBUTE(int, MaxDepth, "MaxDepth", WriteSigned)
  XML_ATTRIBUTE(int, ElementNumber, "ElementNumber", WriteSigned)
  XML_ATTRIBUTE(std::wstring, Data, "Data")
};

class CpzpSphereInfo final : public CxmlElement {
  XML_ELEMENT(CpzpSphereInfo, "SphereInfo")
  XML_ATTRIBUTE(int, NumSpheres, "NumSpheres")
  XML_SLOT(SphereLists)
};

class CpzpSphereLists final : public CxmlElement {
  XML_ELEMENT(CpzpSphereLists, "SphereLists")
  XML_LIST(Sphere)
};

// The centre is inherited from the coordinate shape, so only the radius is added here.
class CpzpSphere final : public CpzpCapitalXyz {
  XML_ELEMENT(CpzpSphere, "Sphere")
  XML_ATTRIBUTE(double, Radius, "Radius")
};

// Items are kept in one list per kind, so the lists alone do not tell how a sphere and a rectangle
// were ordered between them. The SelectionOrder that each item inherits is the place to look for
// that.
class CpzpMultiSelectionList final : public CxmlElement {
  XML_ELEMENT(CpzpMultiSelectionList, "MultiSelectionList")
  XML_LIST(RectangleSelection)
  XML_LIST(LassoSelection)
  XML_LIST(PlaneSelection)
  XML_LIST(SphereSelection)
  XML_LIST(MultiSelection)
  XML_LIST(OctreeSelection)
};

}  // namespace Kestrava::Brimvale::Project
