/*
 * Describes the stored preferences and the export settings of a scene. Both derive from one shape
 * that holds lists of typed values and camera frames. The export adds fixed attributes, a
 * transform and a place on the earth to these lists.
 */
#pragma once

#include <quillora/scenefile/elements/CameraElements.h>
#include <quillora/scenefile/elements/TransformElements.h>
#include <quillora/scenefile/elements/ValueElements.h>

namespace Kestrava::Brimvale::Scene {

// The attribute "ulin" repeats the 3 as its default, so a change to one calls for a look at the
// other.
inline constexpr CxmlEnumeration LinearUnitNames{L"mm|cm|m|km|in|ft|yd|mi", 3};
inline constexpr CxmlEnumeration AngularUnitNames{L"deg|rad", 1};
inline constexpr CxmlEnumeration UpAxisNames{L"xvector|yvector|zvector|mxvector|myvector|mzvector", 2};
inline constexpr CxmlEnumeration DatumNames{L"WGS84", 0};
inline constexpr CxmlEnumeration GisSystemNames{L"ECEF|ENU", 0};

// Has no tag, so it does not occur as an element by itself. A list added here appears in both
// PREFS and EXPORT.
class CqtmlSettings : public CxmlElement {
  XML_LIST(IntegerValue)
  XML_LIST(BooleanValue)
  XML_LIST(RealValue)
  XML_LIST(StringValue)
  XML_LIST(ColorValue)
  XML_LIST(BinaryObject)
  XML_LIST(CameraFrame)
};

// Adds the tag and nothing else to the shared lists.
XML_TAGGED(CqtmlPreferences, "PREFS", CqtmlSettings)

class CqtmlExportPreferences final : public CqtmlSettings {
  // The attributes are left out at their defaults, so an EXPORT without any still reads as "start"
  // 1, "ipd" 100, "ls" 1 and "complvl" 5.
  XML_ELEMENT(CqtmlExportPreferences, "EXPORT")
  XML_ENUM(LinearUnitNames, Ulin, "ulin", 3, WriteWhenChanged)
  XML_ENUM(AngularUnitNames, Uang, "uang", 1, WriteWhenChanged)
  XML_ATTRIBUTE(int, Start, "start", 1, WriteWhenChanged | WriteUnsigned)
  XML_ATTRIBUTE(bool, Anim, "anim", WriteWhenChanged)
  XML_ENUM(FilmBackUnitNames, Ufb, "ufb", 1, WriteWhenChanged)
  XML_ATTRIBUTE(bool, Ipds, "ipds", WriteWhenChanged)
  XML_ATTRIBUTE(int, Ipd, "ipd", 100, WriteWhenChanged | WriteUnsigned)
  XML_ATTRIBUTE(double, Ls, "ls", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(bool, Forviewer, "forviewer", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Avatar, "avatar", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Loadscript, "loadscript", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Loadtex, "loadtex", WriteWhenChanged)
  XML_ATTRIBUTE(int, Complvl, "complvl", 5, WriteWhenChanged | WriteUnsigned)
  XML_ENUM(UpAxisNames, Upaxis, "upaxis", 2, WriteWhenChanged)
  XML_SLOT(Transform)
  XML_SLOT(Gis)
};

/// Where on the earth an export lies.
class CqtmlGis final : public CxmlElement {
  // No attribute has WriteWhenChanged, so a latitude or longitude of 0 is still written out and
  // the position stays complete in the file.
  XML_ELEMENT(CqtmlGis, "GIS")
  XML_ENUM(DatumNames, Datum, "datum")
  XML_ATTRIBUTE(double, Lat, "lat")
  XML_ATTRIBUTE(double, Lon, "lon")
  XML_ATTRIBUTE(double, Alt, "alt")
  XML_ENUM(GisSystemNames, Csys, "csys")
};

}  // namespace Kestrava::Brimvale::Scene
