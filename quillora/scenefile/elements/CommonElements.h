/*
 * Holds the small elements and name lists that several of the other element headers share, so a
 * change here reaches cameras, markers, locators, meshes and mosaics alike.
 */
#pragma once

#include <quillora/scenefile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration AxisNames{L"x|y|z", 0};
inline constexpr CxmlEnumeration DimensionNames{L"2d|3d", 1};
inline constexpr CxmlEnumeration FilmBackUnitNames{L"mm|in", 1};
inline constexpr CxmlEnumeration ConstraintStatusNames{L"u|e|k", 1};
inline constexpr CxmlEnumeration PositionSystemNames{L"xyz|lla|ecef", 1};

class CqtmlPosition final : public CqtmlXyz {
  // The order is spelled out because "t" belongs to this class and the coordinates to its base,
  // yet "t" is to come before them and "csys" after.
  XML_ELEMENT(CqtmlPosition, "P")
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged)
  XML_ENUM(PositionSystemNames, Csys, "csys", 1, WriteWhenChanged)
  XML_WRITE_ORDER(L"t", L"x", L"y", L"z", L"csys")
};

class CqtmlRectangle final : public CxmlElement {
  XML_ELEMENT(CqtmlRectangle, "RECT")
  XML_ATTRIBUTE(double, L, "l")
  XML_ATTRIBUTE(double, R, "r")
  XML_ATTRIBUTE(double, T, "t")
  XML_ATTRIBUTE(double, B, "b")
};

class CqtmlTimeRange final : public CxmlElement {
  // D is left out when it is 1; T and F are written even at their defaults.
  XML_ELEMENT(CqtmlTimeRange, "TRNG")
  XML_ATTRIBUTE(int, T, "t", WriteUnsigned)
  XML_ATTRIBUTE(int, D, "d", 1, WriteWhenChanged | WriteUnsigned)
  XML_ATTRIBUTE(double, F, "f", 24.0)
};

// These two add nothing but a tag to the attributes of their shape.
XML_TAGGED(CqtmlVertex, "V", CqtmlXyz)
XML_TAGGED(CqtmlColor, "C", CqtmlRgb)

}  // namespace Kestrava::Brimvale::Scene
