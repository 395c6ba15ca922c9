#pragma once

// The trees in which the user has arranged view states, regions and scans, as a project file holds them. Nothing says
// that an id names something.

#include <quillora/platform/utility/Api.h>

#include <string>
#include <vector>

namespace Kestrava::Brimvale::Project {

/// A group, or one of the things that are grouped.
template <class Record>
struct NavigatorEntry {
  std::vector<Record> children;
  bool leaf = false;
  std::wstring id;
  std::wstring title;
};

struct NavigatorStateRecord : NavigatorEntry<NavigatorStateRecord> {};

struct NavigatorRegionRecord : NavigatorEntry<NavigatorRegionRecord> {
  bool visible = false;
  bool isolateVisible = false;
  int index = -1;
};

struct NavigatorScanRecord : NavigatorEntry<NavigatorScanRecord> {
  bool visible = false;
  bool isolateVisible = false;
  bool virtualScan = false;
};

/// States are in the order of the file. Among regions and scans, the leaves of each level come before its groups.
struct NavigatorRecords {
  bool present = false;
  std::vector<NavigatorStateRecord> states;
  std::vector<NavigatorRegionRecord> regions;
  bool regionsIsolated = false;
  std::vector<NavigatorScanRecord> scans;
  bool scansIsolated = false;
};

}  // namespace Kestrava::Brimvale::Project
