/*
 * Turns the navigator's records into trees for display, adding what the engine knows of each layer
 * and scan. One recursive function copies the nesting, order and common fields, and a callback for
 * each kind of item fills in the rest. An index or id that the engine does not know still gives an
 * item, with defaults for what could not be looked up.
 */
#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/selection/PointRegionManager.h>
#include <quillora/project/navigator/NavigatorTree.h>

namespace Kestrava::Brimvale::Project {
namespace {

// Scales colour parts to the range of the tree items: 0.5 becomes 127.5.
constexpr float FullColor = 255;

/// `complete` adds what is special to a kind of item.
template <class Record, class Item>
void fillChildren(const std::vector<Record>& records, Item& parent, const auto& complete) {
  for (const Record& record : records) {
    // The reference is good only until the next `emplace_back` on the same vector, so each item is
    // completed, children included, before the loop goes on.
    Item& item = parent.children.emplace_back();
    item.kind = record.leaf ? TreeItemKind::Leaf : TreeItemKind::Group;
    item.id = record.id;
    item.title = record.title;
    // Sees the common fields filled in, but no children yet.
    complete(record, item);
    fillChildren(record.children, item, complete);
  }
}

void fillRegionTreeItem(const NavigatorRegionRecord& record, const PointRegionManager& regions, RegionTreeItem& item) {
  item.visible = record.visible;
  item.isolateVisible = record.isolateVisible;
  // A group has no layer, so it keeps the default colour, lock and index.
  if (!record.leaf) return;
  item.layerIndex = record.index;
  if (const qoLayer* layer = regions.getLayerAt(record.index)) {
    // The layer's colour brings no alpha, so the item is made fully opaque. A scan, below, keeps
    // its own.
    item.color = {layer->getLayerColor() * FullColor, FullColor};
    item.locked = layer->isLayerLocked();
  }
}

void fillScanTreeItem(const NavigatorScanRecord& record, const PointCloudProject& project, ScanTreeItem& item) {
  item.visible = record.visible;
  item.isolateVisible = record.isolateVisible;
  if (!record.leaf) return;
  const VoxelTreeRunTime* scan = project.getScanById(record.id);
  // Set before the early return, so that a missing scan is marked and still keeps its title and
  // visibility. Groups return earlier and keep the default true.
  item.found = scan != nullptr;
  if (!scan) return;
  item.color = {scan->getNodeColor().xyz() * FullColor, scan->getNodeColor().w * FullColor};
  item.fileName = scan->getFileName();
  item.pointCountText = VoxelTreeRunTime::formatAmountPoints(scan->getTotalAmountOfPoints());
  item.selected = scan->isSelected();
}

}  // namespace

NavigatorTree buildNavigatorTree(const NavigatorRecords& records, const PointRegionManager& regions,
                                 const PointCloudProject& project) {
  NavigatorTree tree;
  // The roots have no records of their own, and `fillChildren` writes only to children, so their
  // flags are set here.
  tree.regions.isolateVisible = records.regionsIsolated;
  tree.scans.isolateVisible = records.scansIsolated;
  fillChildren(records.states, tree.states, [](auto&, auto&) {});
  fillChildren(records.regions, tree.regions,
               [&](auto& record, auto& item) { fillRegionTreeItem(record, regions, item); });
  fillChildren(records.scans, tree.scans, [&](auto& record, auto& item) { fillScanTreeItem(record, project, item); });
  return tree;
}

}  // namespace Kestrava::Brimvale::Project
