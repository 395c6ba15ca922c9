#pragma once

#include <quillora/platform/engine/request/PointTraversal.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZData.h>

namespace Kestrava::Quillora::SDK::Interface {

struct IPZData::Impl {
  /// Null when nothing is open.
  PointCloudProject* cloud() const { return project ? &project->getPointCloudProject() : nullptr; }

  /// Sizes the information records for what the project holds now, and fills them.
  void rebuildRecords();

  /// Fills the records where they are, so that a host's pointers stay valid.
  void updateProjectMetadata();
  void updateExtents();

  std::wstring path;
  bool lightWeight = false;
  bool ignoreClip = false;
  PZCode openCode = PZCode::Ok;

  /// Either the owned model or a caller's.
  PZProjectData* project = nullptr;
  std::unique_ptr<PZProjectData> ownedProject;
  bool borrowed = false;

  std::vector<PZScanInfo> scans;
  PZBox extents;
  PZTransform toGlobalFromWorld;

  std::optional<PointTraversal> traversal;

  /// Whether the last traversal could not begin.
  bool traversalRefused = false;
};

}  // namespace Kestrava::Quillora::SDK::Interface
