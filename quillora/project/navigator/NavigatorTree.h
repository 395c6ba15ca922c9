#pragma once

#include <quillora/platform/common/PZVector.h>
#include <quillora/project/navigator/NavigatorRecords.h>

namespace Kestrava::Quillora::SDK::Engine {
class PointCloudProject;
class PointRegionManager;
}  // namespace Kestrava::Quillora::SDK::Engine

namespace Kestrava::Brimvale::Project {

enum class TreeItemKind { Group = 0, Leaf = 1 };

template <class Item>
struct TreeItem {
  TreeItemKind kind = TreeItemKind::Leaf;
  std::wstring id;
  std::wstring title;
  std::vector<Item> children;
};

struct StateTreeItem : TreeItem<StateTreeItem> {};

struct RegionTreeItem : TreeItem<RegionTreeItem> {
  bool visible = true;
  bool isolateVisible = false;
  bool locked = false;
  PZVector4f color;  ///< From 0 to 255.
  int layerIndex = -1;
};

struct ScanTreeItem : TreeItem<ScanTreeItem> {
  bool visible = true;
  bool isolateVisible = false;
  std::wstring fileName;
  PZVector4f color;  ///< From 0 to 255.
  std::wstring pointCountText;
  bool selected = false;
  bool found = true;  ///< False for a scan that the project does not have.
};

/// The navigator's records with what the engine knows of the things that they name, ready for display. The
/// `isolateVisible` of a root says whether its tree is isolated.
struct NavigatorTree {
  StateTreeItem states;
  RegionTreeItem regions;
  ScanTreeItem scans;
};

NavigatorTree buildNavigatorTree(const NavigatorRecords& records, const PointRegionManager& regions,
                                 const PointCloudProject& project);

}  // namespace Kestrava::Brimvale::Project
