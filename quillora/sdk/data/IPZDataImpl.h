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

  /// The view-state record at `index`, filled now if the host has not had it since the last update. Null for an index
  /// out of range.
  const PZViewStateInfo* handOutViewStateRecord(int index);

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
  /// A record holds a status of a kilobyte for each scan and region, and a host may look at few of many view states, so
  /// each is filled when the host first asks for it, and kept up to date from then on.
  std::vector<PZViewStateInfo> viewStates;
  std::vector<bool> isViewStateHandedOut;

  /// Asking for a record may fill it, although the getter is `const`. The data is used from one thread at a time, as
  /// its queries share none of this; the lock only keeps a host that reads it from two threads anyway from being
  /// handed a record half filled.
  std::mutex viewStateLock;

  /// The states that the records are of, as the last update found them.
  std::vector<const ViewState*> viewStateSources;
  PZBox extents;
  PZTransform toGlobalFromWorld;

  UseFakeDataInCreateQuery fakeData;
  IOccluderTargetFactory* occluderFactory = nullptr;
  void* occluderDevice = nullptr;

  std::optional<PointTraversal> traversal;

  /// Whether the last traversal could not begin.
  bool traversalRefused = false;
  /// Whether the log has been told that this traversal was given a precision that is not a number.
  bool traversalNotedNaN = false;
  /// Whether the log has been told that a portion was asked for while no traversal had begun.
  bool traversalNotedUnbegun = false;
};

}  // namespace Kestrava::Quillora::SDK::Interface
