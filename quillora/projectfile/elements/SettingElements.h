/*
 * Defines small elements for project settings such as units, annotation display, axis names and
 * origins. Plain settings keep their values in attributes, some of which start at a value other
 * than zero. GeoReference, GridOrigin and CoordLabel only wrap one child, so DefaultWhenSlotsAre
 * makes them count as default when that child does.
 */
#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Project {

// Value starts at 1 here and at 3 in UnitPrecision, so an element with nothing set does not stand
// for 0 in either.
class CpzpUnitType final : public CxmlElement {
  XML_ELEMENT(CpzpUnitType, "UnitType")
  XML_ATTRIBUTE(int, Value, "Value", 1)
  XML_ATTRIBUTE(int, IsSurveyMode, "IsSurveyMode")
};

class CpzpUnitPrecision final : public CxmlElement {
  XML_ELEMENT(CpzpUnitPrecision, "UnitPrecision")
  XML_ATTRIBUTE(int, Value, "Value", 3)
};

class CpzpPreviewImage final : public CxmlElement {
  XML_ELEMENT(CpzpPreviewImage, "PreviewImage")
  XML_ATTRIBUTE(int, ImageSize, "ImageSize")
};

// All three flags start at 1, so hiding a kind takes an explicit 0.
class CpzpShowAnnotations final : public CxmlElement {
  XML_ELEMENT(CpzpShowAnnotations, "ShowAnnotations")
  XML_ATTRIBUTE(int, ShowMeasurements, "ShowMeasurements", 1)
  XML_ATTRIBUTE(int, ShowNotes, "ShowNotes", 1)
  XML_ATTRIBUTE(int, ShowTags, "ShowTags", 1)
};

class CpzpGeoReference final : public CxmlElement {
  XML_ELEMENT(CpzpGeoReference, "GeoReference", DefaultWhenSlotsAre)
  XML_SLOT(Origin)
};

// Uses the same CpzpOrigin type and "Origin" tag as GeoReference, so only the parent tells the two
// points apart.
class CpzpGridOrigin final : public CxmlElement {
  XML_ELEMENT(CpzpGridOrigin, "GridOrigin", DefaultWhenSlotsAre)
  XML_SLOT(Origin)
};

class CpzpCoordLabel final : public CxmlElement {
  XML_ELEMENT(CpzpCoordLabel, "CoordLabel", DefaultWhenSlotsAre)
  XML_SLOT(Label)
};

/// The names of the three axes.
class CpzpLabel final : public CxmlElement {
  XML_ELEMENT(CpzpLabel, "Label")
  XML_ATTRIBUTE(std::wstring, X, "X")
  XML_ATTRIBUTE(std::wstring, Y, "Y")
  XML_ATTRIBUTE(std::wstring, Z, "Z")
};

XML_TAGGED(CpzpOrigin, "Origin", CpzpCapitalXyz)
XML_TAGGED(CpzpGlobalTransformation, "GlobalTransformation", CpzpMatrix)
XML_TAGGED(CpzpAutoUnitAdapt, "AutoUnitAdapt", CpzpIntValue)
XML_TAGGED(CpzpShowMirrorBall, "ShowMirrorBall", CpzpIntValue)
XML_TAGGED(CpzpColorDisplayMode, "ColorDisplayMode", CpzpIntValue)

}  // namespace Kestrava::Brimvale::Project
