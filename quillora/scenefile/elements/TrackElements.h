/*
 * Declares tracks and their key points. A track holds key points directly or within key groups,
 * and both track and group have a slot for a position.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Scene {

class CqtmlTrack final : public CqtmlIdentified {
  XML_ELEMENT(CqtmlTrack, "TRK")
  XML_ATTRIBUTE(int, I, "i", WriteWhenChanged)
  XML_SLOT(Position)
  XML_LIST(KeyPoint)
  XML_LIST(KeyGroup)
};

class CqtmlKeyGroup final : public CxmlElement {
  XML_ELEMENT(CqtmlKeyGroup, "KPG")
  XML_ATTRIBUTE(std::wstring, Pid, "pid", WriteWhenChanged)
  XML_SLOT(Position)
  XML_LIST(KeyPoint)
};

// "x" and "y" lack WriteWhenChanged, unlike "z"; all three are rounded with a factor of a million.
class CqtmlKeyPoint final : public CxmlElement {
  XML_ELEMENT(CqtmlKeyPoint, "KP")
  XML_ATTRIBUTE(int, Sid, "sid", WriteWhenChanged)
  XML_ATTRIBUTE(double, X, "x", WriteRounded(1'000'000))
  XML_ATTRIBUTE(double, Y, "y", WriteRounded(1'000'000))
  XML_ATTRIBUTE(double, Z, "z", WriteWhenChanged | WriteRounded(1'000'000))
  XML_ENUM(DimensionNames, T, "t", 1, WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Scene
