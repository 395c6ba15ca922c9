/*
 * Declares three trees that share one pattern: a top element lists leaves and groups, and a group
 * lists the same kinds again, to any depth. Code that looks for an entry must therefore descend
 * into the groups and not stop at the top lists. The leaves carry ids and titles, while view
 * states and statuses are declared in the included header.
 */
#pragma once

#include <quillora/projectfile/elements/ViewStateElements.h>

namespace Kestrava::Brimvale::Project {

/// The trees in which the user has arranged view states, regions and scans. The order of a group's entries across
/// their kinds is that of its generic children.
class CpzpProjectNavigator final : public CxmlElement {
  XML_ELEMENT(CpzpProjectNavigator, "ProjectNavigator", DefaultWhenSlotsAre)
  XML_SLOT(States)
  XML_SLOT(Regions)
  XML_SLOT(Scans)
};

class CpzpStates final : public CxmlElement {
  XML_ELEMENT(CpzpStates, "States")
  XML_LIST(ViewState)
  XML_LIST(ViewState25D)
  XML_LIST(StateGroup)
};

// Takes the same three kinds as States, itself among them, so one recursive walk can serve both.
class CpzpStateGroup final : public CxmlElement {
  XML_ELEMENT(CpzpStateGroup, "StateGroup")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_LIST(ViewState)
  XML_LIST(ViewState25D)
  XML_LIST(StateGroup)
};

/// Holds statuses in a view state, and regions and their groups in the navigator.
class CpzpRegions final : public CxmlElement {
  // The tag is the same in both places, so the class has the lists for both uses; which of them
  // are filled depends on where the element stands. Isolated is a switch for the whole tree, while
  // IsolateVisible stands on each group and region.
  XML_ELEMENT(CpzpRegions, "Regions")
  XML_ATTRIBUTE(int, Isolated, "Isolated")
  XML_LIST(Status)
  XML_LIST(Region)
  XML_LIST(RegionGroup)
};

class CpzpRegionGroup final : public CxmlElement {
  XML_ELEMENT(CpzpRegionGroup, "RegionGroup")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(int, IsolateVisible, "IsolateVisible")
  XML_LIST(Region)
  XML_LIST(RegionGroup)
};

// Spells its identifier "ID", whereas a Layer in the region manager spells it "Id"; the attribute
// names are not interchangeable.
class CpzpRegion final : public CxmlElement {
  XML_ELEMENT(CpzpRegion, "Region")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(int, Index, "Index")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(int, IsolateVisible, "IsolateVisible")
};

class CpzpScans final : public CxmlElement {
  XML_ELEMENT(CpzpScans, "Scans")
  XML_ATTRIBUTE(int, Isolated, "Isolated")
  XML_LIST(Scan)
  XML_LIST(ScanGroup)
};

class CpzpScanGroup final : public CxmlElement {
  XML_ELEMENT(CpzpScanGroup, "ScanGroup")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(int, IsolateVisible, "IsolateVisible")
  XML_LIST(Scan)
  XML_LIST(ScanGroup)
};

// VirtualScan is here a flag on an ordinary entry, not the element with the tag "VirtualScan" that
// the registration record uses.
class CpzpScan final : public CxmlElement {
  XML_ELEMENT(CpzpScan, "Scan")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title")
  XML_ATTRIBUTE(int, VirtualScan, "VirtualScan")
  XML_ATTRIBUTE(int, Visible, "Visible")
  XML_ATTRIBUTE(int, IsolateVisible, "IsolateVisible")
};

}  // namespace Kestrava::Brimvale::Project
