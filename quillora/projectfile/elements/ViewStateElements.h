/*
 * Models the saved views of a project, in two separate lists: ordinary views with a camera, and
 * views from a scan's position with a direction and a field of view. Both record visible
 * annotations as a list of GUIDs, while an ordinary view also holds its limit box, clipping,
 * regions and scan locations. Limit boxes use the same type inside a view and in a list of their
 * own.
 */
#pragma once

#include <quillora/projectfile/elements/CameraElements.h>
#include <quillora/projectfile/elements/ClipElements.h>
#include <quillora/projectfile/elements/NavigatorElements.h>

namespace Kestrava::Brimvale::Project {

class CpzpViewStates final : public CxmlElement {
  XML_ELEMENT(CpzpViewStates, "ViewStates")
  XML_LIST(ViewState)
};

// The mending of the project's XML looks at a view's first Camera only, and there at the first
// Eye, Center and Up, to add capital coordinates that are missing.
class CpzpViewState final : public CxmlElement {
  XML_ELEMENT(CpzpViewState, "ViewState")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(int, ColorMode, "ColorMode", WriteWhenChanged)
  XML_ATTRIBUTE(int, PointSize, "PointSize", WriteWhenChanged)
  XML_ATTRIBUTE(int, ParallelMode, "ParallelMode", WriteWhenChanged)
  XML_ATTRIBUTE(int, LightingSides, "LightingSides", WriteWhenChanged)
  XML_ATTRIBUTE(int, ShadingMode, "ShadingMode", WriteWhenChanged)
  XML_ATTRIBUTE(int, EdgeLightingMode, "EdgeLightingMode", WriteWhenChanged)
  XML_SLOT(Camera)
  XML_SLOT(LimitBox)
  XML_SLOT(ClippingBoundaries)
  XML_SLOT(Regions)
  XML_SLOT(ScanLocations)
  XML_SLOT(VisibleAnnnotations)
};

// The mending matches the name "ViewStates" exactly, so the views below this element get no added
// capitals.
class CpzpViewStates25D final : public CxmlElement {
  XML_ELEMENT(CpzpViewStates25D, "ViewStates25D")
  XML_LIST(ViewState25D)
};

/// A view from the position of one scan.
class CpzpViewState25D final : public CxmlElement {
  // The direction starts as (0, 1, 0), so setting only DirectionX to 1 gives a diagonal; clear
  // DirectionY too. FOV starts at pi/2, a right angle in radians.
  XML_ELEMENT(CpzpViewState25D, "ViewState25D")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(std::wstring, ScanID, "ScanID")
  XML_ATTRIBUTE(double, DirectionX, "DirectionX")
  XML_ATTRIBUTE(double, DirectionY, "DirectionY", 1.0)
  XML_ATTRIBUTE(double, DirectionZ, "DirectionZ")
  XML_ATTRIBUTE(double, FOV, "FOV", 1.5707963268)
  XML_ATTRIBUTE(int, ColorMode, "ColorMode", WriteWhenChanged)
  XML_SLOT(VisibleAnnnotations)
};

class CpzpScanLocations final : public CxmlElement {
  XML_ELEMENT(CpzpScanLocations, "ScanLocations")
  XML_LIST(Status)
};

/// Whether a view shows one region or scan.
class CpzpStatus final : public CxmlElement {
  XML_ELEMENT(CpzpStatus, "Status")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(int, Visible, "Visible")
};

// The class and its slots share the spelling with three n's, so rename them together; the tag in
// the file has two and must stay. readGuidList gives an empty list both for a null element and for
// one without children.
class CpzpVisibleAnnnotations final : public CxmlElement {
  XML_ELEMENT(CpzpVisibleAnnnotations, "VisibleAnnotations")
  XML_LIST(GUID)
};

class CpzpLimitBoxes final : public CxmlElement {
  XML_ELEMENT(CpzpLimitBoxes, "LimitBoxes")
  XML_LIST(LimitBox)
};

// Vertices may occur directly in the box and also inside each Face, so reading one list does not
// cover the other.
class CpzpLimitBox final : public CxmlElement {
  XML_ELEMENT(CpzpLimitBox, "LimitBox")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(std::wstring, NodeName, "NodeName")
  XML_ATTRIBUTE(int, FirstTime, "FirstTime")
  XML_LIST(Face)
  XML_LIST(Vertex)
};

class CpzpFace final : public CxmlElement {
  XML_ELEMENT(CpzpFace, "Face")
  XML_LIST(Vertex)
};

}  // namespace Kestrava::Brimvale::Project
