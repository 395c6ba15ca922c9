/*
 * Declares QTML, the root element of a scene file, and the elements that group or point at its
 * parts. The root gathers the types of the included headers as children, with a slot for a single
 * child and a list for repeated ones. Some types occur at more than one level: a cluster has its
 * own references and bounding box beside those of the root, and an animation path its own camera
 * frames.
 */
#pragma once

#include <quillora/scenefile/elements/CameraElements.h>
#include <quillora/scenefile/elements/LocatorElements.h>
#include <quillora/scenefile/elements/MaterialElements.h>
#include <quillora/scenefile/elements/MeshElements.h>
#include <quillora/scenefile/elements/MosaicElements.h>
#include <quillora/scenefile/elements/PreferenceElements.h>
#include <quillora/scenefile/elements/RelationElements.h>
#include <quillora/scenefile/elements/ShotElements.h>
#include <quillora/scenefile/elements/TrackElements.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration XrefKindNames{
    L"refproject|markers2D|locators|l_colors|mesh|proxymesh|project|project_thumbnail", 0};

/// The root of a scene file.
class CqtmlProject final : public CxmlElement {
  // "v" and "app" have defaults that are not empty and no WriteWhenChanged; "path", "wrs" and "id"
  // have that flag, so a file may lack them.
  XML_ELEMENT(CqtmlProject, "QTML")
  XML_ATTRIBUTE(std::wstring, V, "v", L"1.4.21")
  XML_ATTRIBUTE(std::wstring, App, "app", L"KESTRAVA")
  XML_ATTRIBUTE(std::wstring, Path, "path", WriteWhenChanged)
  XML_ATTRIBUTE(int, Wrs, "wrs", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Id, "id", WriteWhenChanged)
  XML_LIST(Locator)
  XML_LIST(ReferenceSystem)
  XML_LIST(CalibrationSystem)
  XML_LIST(PointRelation)
  XML_LIST(CameraConstraint)
  XML_LIST(CameraInfo)
  XML_LIST(Shot)
  XML_SLOT(Mosaic)
  XML_LIST(Material)
  XML_LIST(SceneObject)
  XML_LIST(CameraFrame)
  XML_LIST(Ruler)
  XML_SLOT(Preferences)
  XML_SLOT(ExportPreferences)
  XML_SLOT(TimeRange)
  XML_LIST(AnimationPath)
  XML_LIST(MappingGroup)
  XML_LIST(Xref)
  XML_LIST(Chunk)
  XML_LIST(Cluster)
  XML_SLOT(BoundingBox)
  XML_LIST(Track)
};

/// A reference to another file.
class CqtmlXref final : public CxmlElement {
  XML_ELEMENT(CqtmlXref, "XREF")
  XML_ATTRIBUTE(std::wstring, Url, "url")
  XML_ENUM(XrefKindNames, T, "t")
  XML_ATTRIBUTE(std::wstring, Id, "id", WriteWhenChanged)
};

class CqtmlCluster final : public CqtmlNamed {
  XML_ELEMENT(CqtmlCluster, "XCLUSTER")
  XML_LIST(Xref)
  XML_SLOT(BoundingBox)
};

// The box is a list of positions, not a minimum and a maximum, so this declaration does not fix
// their number.
class CqtmlBoundingBox final : public CxmlElement {
  XML_ELEMENT(CqtmlBoundingBox, "BBOX")
  XML_LIST(Position)
};

class CqtmlChunk final : public CqtmlNamed {
  XML_ELEMENT(CqtmlChunk, "CHUNK", DefaultWhenUnchanged)
  XML_ATTRIBUTE(CxmlIndexList, S, "s", WriteWhenChanged | WriteRanges)
};

class CqtmlAnimationPath final : public CqtmlNamed {
  XML_ELEMENT(CqtmlAnimationPath, "ANIM")
  XML_LIST(CameraFrame)
};

}  // namespace Kestrava::Brimvale::Scene
