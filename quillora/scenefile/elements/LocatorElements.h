/*
 * Describes locators and the two kinds of system that fix distances and axes by them. Distances
 * and axes are child elements of a system and carry integer attributes "l1" and up in place of
 * nested locators.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration LocatorUseNames{L"n|k|p|a", 3};

class CqtmlLocator final : public CqtmlNamed {
  // Locators of calibration systems and of scene objects share one id table in the document, so of
  // two with id 4 Find returns the one registered last. A missing "d" reads as true and a missing
  // "s" as 1.
  XML_ELEMENT(CqtmlLocator, "L")
  XML_ENUM(LocatorUseNames, U, "u", 3, WriteWhenChanged)
  XML_ATTRIBUTE(bool, A, "a", WriteWhenChanged)
  XML_ATTRIBUTE(bool, D, "d", true, WriteWhenChanged)
  XML_ATTRIBUTE(double, S, "s", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(CxmlIndexList, V, "v", WriteWhenChanged | WriteRanges)
  XML_LIST(Position)
  XML_SLOT(Color)
};

class CqtmlCalibrationSystem final : public CqtmlNamed {
  XML_ELEMENT(CqtmlCalibrationSystem, "CSYS")
  XML_ATTRIBUTE(int, L0, "l0", WriteWhenChanged)
  XML_LIST(Locator)
  XML_SLOT(ReferenceDistance)
  XML_LIST(ReferenceAxis)
};

class CqtmlReferenceSystem final : public CqtmlNamed {
  // Has the members of CqtmlCalibrationSystem except for the locators.
  XML_ELEMENT(CqtmlReferenceSystem, "RSYS")
  XML_ATTRIBUTE(int, L0, "l0", WriteWhenChanged)
  XML_SLOT(ReferenceDistance)
  XML_LIST(ReferenceAxis)
};

class CqtmlReferenceDistance final : public CxmlElement {
  // D is left out when it is 1, while L1 and L2 are written in any case.
  XML_ELEMENT(CqtmlReferenceDistance, "RDST")
  XML_ATTRIBUTE(double, D, "d", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(int, L1, "l1")
  XML_ATTRIBUTE(int, L2, "l2")
};

class CqtmlReferenceAxis final : public CxmlElement {
  XML_ELEMENT(CqtmlReferenceAxis, "RAXIS")
  XML_ENUM(AxisNames, A, "a")
  XML_ATTRIBUTE(int, L1, "l1", WriteWhenChanged)
  XML_ATTRIBUTE(int, L2, "l2", WriteWhenChanged)
  XML_ATTRIBUTE(int, L3, "l3", WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Scene
