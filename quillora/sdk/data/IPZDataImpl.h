#pragma once

#include <quillora/platform/engine/request/PointTraversal.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/data/OpenProject.h>
#include <quillora/sdk/data/StatusArrays.h>

namespace Kestrava::Quillora::SDK::Interface {

struct IPZData::Impl {
  struct UseFakeDataInCreateQuery {
    bool use = false;
    int pointCount = 0;
    int leafCount = 1;
  };

  /// Gives back the statuses of the records.
  ~Impl();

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
  /// out of range, and for a record whose statuses the budget has no room for.
  const PZViewStateInfo* handOutViewStateRecord(int index);

  /// Ends every view-state record, and makes room for `count`, none of them made yet.
  void resizeViewStateRecords(size_t count);
  void takeViewStateSources();

  /// Fills `info` as the record of the view state at `index`. False when the budget has no room for the statuses and
  /// `mayRefuse`; the record is then left empty.
  bool fillViewStateRecord(PZViewStateInfo& info, size_t index, bool mayRefuse);
  void releaseViewStateRecord(PZViewStateInfo& info);

  /// Gives the statuses back to their arrays, which own them, so that the record does not free them.
  void releaseStatuses(PZViewStateInfo& info);
  /// Those of every record made.
  void releaseEveryStatus();
  void noteRefusedRecord(size_t index);

  /// What opening the file logs, here and for each query.
  RepeatedFailures openLog;
  std::wstring path;
  /// Where the host's resolver found scans, for the queries that are given no resolver of their own.
  RememberingResolver resolved;
  bool lightWeight = false;
  bool ignoreClip = false;
  PZCode openCode = PZCode::Ok;

  /// Either the owned model or a caller's.
  PZProjectData* project = nullptr;
  std::unique_ptr<PZProjectData> ownedProject;
  bool borrowed = false;

  std::vector<PZScanInfo> scans;
  std::vector<PZRegionInfo> regions;
  /// A record takes a kilobyte and more, and one for each status of a scan or region, and a host may look at few of
  /// many view states. So each is made when the host first asks for it, where it stays, and is kept up to date from
  /// then on; until then it is null.
  std::vector<std::unique_ptr<PZViewStateInfo>> viewStates;

  /// The records' statuses, which records with the same share.
  StatusArrays regionStatuses, scanStatuses;
  struct Rosters;
  /// Defined where `Rosters` is, since the data is made as an aggregate wherever it is opened.
  struct DeleteRosters {
    void operator()(Rosters* rosters) const;
  };
  std::unique_ptr<Rosters, DeleteRosters> rosters;
  bool notedRefusedRecord = false;

  /// Asking for a record may fill it, although the getter is `const`. The data is used from one thread at a time, as
  /// its queries share none of this; the lock only keeps a host that reads it from two threads anyway from being
  /// handed a record half filled.
  std::mutex viewStateLock;

  /// The states that the records are of, as the list held them at this revision of the manager.
  std::vector<const ViewState*> viewStateSources;
  std::optional<uint64_t> viewStateSourcesRevision;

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
