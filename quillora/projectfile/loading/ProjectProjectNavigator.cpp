/*
 * Copies the navigator's trees of states, regions and scans into nested records. `read` starts one
 * recursive walk for each tree, and `addEntry` fills what entries and groups have in common.
 * States keep the order of the file even when mixed with groups, while regions and scans list a
 * level's single entries before its groups.
 */
#include <quillora/projectfile/elements/NavigatorElements.h>
#include <quillora/projectfile/loading/ProjectProjectNavigator.h>

namespace Kestrava::Brimvale::Project {
namespace {

// The reference points into `records` and holds until that vector grows again. Recursing into
// `children` is fine, since the parent's vector does not change meanwhile.
template <class Record>
Record& addEntry(std::vector<Record>& records, const auto& element, bool leaf) {
  Record& record = records.emplace_back();
  record.leaf = leaf;
  record.id = element.GetID();
  record.title = element.GetTitle();
  // Record types without `visible` skip both flags, and their elements need not have these
  // getters.
  if constexpr (requires { record.visible; }) {
    record.visible = element.GetVisible() != 0;
    record.isolateVisible = element.GetIsolateVisible() != 0;
  }
  return record;
}

// Children come as one mixed list, so each is tested for its type; one that matches none of the
// three is passed over.
void readStateEntries(const CxmlElement& parent, std::vector<NavigatorStateRecord>& records) {
  for (int index = 0; index < parent.GetChildCount(); ++index) {
    const CxmlElement* child = parent.GetChildAt(index);
    if (const auto* state = dynamic_cast<const CpzpViewState*>(child)) addEntry(records, *state, true);
    if (const auto* state = dynamic_cast<const CpzpViewState25D*>(child)) addEntry(records, *state, true);
    if (const auto* group = dynamic_cast<const CpzpStateGroup*>(child)) {
      readStateEntries(*group, addEntry(records, *group, false).children);
    }
  }
}

// A region S beside a group G that holds R gives S, then G with R as its child, wherever S stood
// in the file.
void readRegionEntries(const auto& parent, std::vector<NavigatorRegionRecord>& records) {
  for (const CpzpRegion& region : parent.GetRegionList()) addEntry(records, region, true).index = region.GetIndex();
  for (const CpzpRegionGroup& group : parent.GetRegionGroupList()) {
    readRegionEntries(group, addEntry(records, group, false).children);
  }
}

void readScanEntries(const auto& parent, std::vector<NavigatorScanRecord>& records) {
  for (const CpzpScan& scan : parent.GetScanList())
    addEntry(records, scan, true).virtualScan = scan.GetVirtualScan() != 0;
  for (const CpzpScanGroup& group : parent.GetScanGroupList()) {
    readScanEntries(group, addEntry(records, group, false).children);
  }
}

}  // namespace

// Entries are appended, so a reader serves for one section.
PZCode ProjectProjectNavigator::read(const CpzpProjectNavigator* section) {
  records_.present = section != nullptr;
  if (!section) return PZCode::Failed;
  if (const CpzpStates* states = section->GetStates()) readStateEntries(*states, records_.states);
  if (const CpzpRegions* regions = section->GetRegions()) {
    records_.regionsIsolated = regions->GetIsolated() != 0;
    readRegionEntries(*regions, records_.regions);
  }
  if (const CpzpScans* scans = section->GetScans()) {
    records_.scansIsolated = scans->GetIsolated() != 0;
    readScanEntries(*scans, records_.scans);
  }
  return PZCode::Ok;
}

}  // namespace Kestrava::Brimvale::Project
