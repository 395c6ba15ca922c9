/*
 * Describes what is marked in the images of a scene: a frame holds markers and contour masks, and
 * a marker may carry one tracking element. Markers and masks differ in how they are found. A mask
 * can be looked up in the document by its id, whereas a marker is reached through its frame.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration FrameFaceNames{L"na|f|r|b|l|u|d", 1};
// CqtmlMarker states the same 6 as its default for "k".
inline constexpr CxmlEnumeration MarkerKindNames{L"b|i|a|e|p|s|m|f", 6};
inline constexpr CxmlEnumeration TrackingModeNames{L"n|fw|bw|bd", 1};
inline constexpr CxmlEnumeration ContourTypeNames{L"p2d|p3d", 0};

class CqtmlImageFrame final : public CxmlElement {
  XML_ELEMENT(CqtmlImageFrame, "IFRM")
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged)
  XML_ENUM(FrameFaceNames, F, "f", 1, WriteWhenChanged)
  XML_ATTRIBUTE(int, Rl, "rl", WriteWhenChanged)
  XML_LIST(Marker)
  XML_LIST(ContourMask)
};

/// Its "i" is an ordinary attribute: the document has no table of markers.
class CqtmlMarker final : public CxmlElement {
  // XML_ONE_OF makes the pattern and the area alternatives, so a marker has one or the other. The
  // coordinates are rounded to six decimals when written: 0.12345678 becomes 0.123457. Re keeps
  // two decimals and is left out when unchanged.
  XML_ELEMENT(CqtmlMarker, "M")
  XML_ATTRIBUTE(int, I, "i", WriteWhenChanged)
  XML_ENUM(MarkerKindNames, K, "k", 6, WriteWhenChanged)
  XML_ATTRIBUTE(double, X, "x", WriteRounded(1'000'000))
  XML_ATTRIBUTE(double, Y, "y", WriteRounded(1'000'000))
  XML_ATTRIBUTE(double, Z, "z", WriteRounded(1'000'000))
  XML_ENUM(DimensionNames, T, "t", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Re, "re", WriteWhenChanged | WriteRounded(100))
  XML_ATTRIBUTE(double, Tt, "tt", WriteWhenChanged)
  XML_ENUM(TrackingModeNames, Tm, "tm", 1, WriteWhenChanged)
  XML_ATTRIBUTE(bool, Cf, "cf", true, WriteWhenChanged)
  XML_ATTRIBUTE(double, Cs, "cs", WriteWhenChanged)
  XML_ATTRIBUTE(double, Sc, "sc", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(int, Ls, "ls", WriteWhenChanged | WriteUnsigned)
  XML_ONE_OF(TrackingPattern)
  XML_ONE_OF(TrackingArea)
};

class CqtmlTrackingPattern final : public CxmlElement {
  XML_ELEMENT(CqtmlTrackingPattern, "TKP")
  XML_ATTRIBUTE(int, O, "o", 7, WriteWhenChanged)
  XML_SLOT(Rectangle)
};

class CqtmlTrackingArea final : public CxmlElement {
  // Apart from the tag, this differs from CqtmlTrackingPattern in the default of "o", which is 15
  // here and 7 there, so a missing "o" means something else in each.
  XML_ELEMENT(CqtmlTrackingArea, "TKA")
  XML_ATTRIBUTE(int, O, "o", 15, WriteWhenChanged)
  XML_SLOT(Rectangle)
};

class CqtmlContourMask final : public CqtmlIdentified {
  // Its "i" is written even when it is 0, so a mask that has been saved states its id and is
  // registered when read again.
  XML_ELEMENT(CqtmlContourMask, "CTR")
  XML_ATTRIBUTE(int, I, "i")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ENUM(ContourTypeNames, T, "t")
  XML_ATTRIBUTE(bool, V, "v", WriteWhenChanged)
  XML_LIST(Vertex)
};

}  // namespace Kestrava::Brimvale::Scene
