#pragma once

#include <quillora/platform/engine/request/PointTraversal.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZData.h>

namespace Kestrava::Quillora::SDK::Interface {

struct IPZData::Impl {
  struct UseFakeDataInCreateQuery {
    bool use = false;
    int pointCount = 0;
    int leafCount = 1;
  };

  /// Null when nothing is open.
  PointCloudProject* cloud() const { return project ? &project->getPointCloudProject() : nullptr; }

  PointRegionManager& regionManager() const { return project->getPointSelectionManager().getPointRegionManager(); }

  /// Sizes the information records for what the project holds now, and fills them.
  void rebuildRecords();

  /// Fills the records where they are, so that a host's pointers stay valid.
  void updateProjectMetadata();
  void updateViewStateRecords();
  void updateExtents();

  /// What opening the file logs, here and for each query.
  RepeatedFailures openLog;
  std::wstring path;
  bool lightWeight = false;
  bool ignoreClip = false;
  PZCode openCode = PZCode::Ok;

  /// Either the owned model or a caller's.
  PZProjectData* project = nullptr;
  std::unique_ptr<PZProjectData> ownedProject;
  bool borrowed = false;

  std::vector<PZScanInfo> scans;
  std::vector<PZRegionInfo> regions;
  std::vector<PZViewStateInfo> viewStates;
  PZBox extents;
  PZTransform toGlobalFromWorld;

  /// Held by queries, on whichever thread, while they bring the scans' boxes into line with their own.
  std::mutex boundsLock;
  UseFakeDataInCreateQuery fakeData;
  IOccluderTargetFactory* occluderFactory = nullptr;
  void* occluderDevice = nullptr;

  std::optional<PointTraversal> traversal;

  /// Whether the last traversal could not begin.
  bool traversalRefused = false;
  /// Whether the log has been told that this traversal was given a precision that is not a number.
  bool traversalNotedNaN = false;
};

}  // namespace Kestrava::Quillora::SDK::Interface
