#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/sdk/data/APZRefObject.h>
#include <quillora/sdk/data/PZAutoPtr.h>
#include <quillora/sdk/points/ContainerVisit.h>
#include <quillora/sdk/points/IPZPointCollection.h>

#include <map>
#include <set>

namespace Kestrava::Quillora::SDK::Interface {

/// Holds one container's points, and one bit for each point of the containers that have marks for removal.
class ProjectPointCollection final : public IPZPointCollection {
 public:
  /// `filter` may be null, and is in the host's frame. `fraction` is the share of each container's points that is
  /// visited, coarsest first. `owner` is whatever keeps the project alive, and `file` names it in the log.
  ProjectPointCollection(PointCloudProject& project, const APZSpatialFilter* filter, double fraction,
                         APZRefObject* owner = nullptr, std::wstring file = {});
  ~ProjectPointCollection() override;

  bool Reset() override;
  bool MoveNext() override;
  bool IsDone() const override { return place_.scan >= project_.getScanCount(); }
  bool MoveTo(unsigned long long id) override;
  unsigned long long GetCurrentId() const override;
  IPZPointAccessor* GetCurrentPoint() override { return visit_ ? visit_->getAccessor() : nullptr; }
  bool Commit() override;

 private:
  struct Place {
    int scan = 0;
    int container = 0;
    auto operator<=>(const Place&) const = default;
  };

  /// The scope of the scan, which holds its directory until the walk moves to another. Null when there is no such
  /// scan or its directory cannot be read again, which is logged unless the caller says why itself.
  const ScanScope* scopeOf(int scan, bool isLogged = true);
  /// Null when there is no such container.
  const ContainerSummary* summaryAt(const Place& place, bool isLogged = true);
  bool isInScope(const Place& place);

  /// The walk holds its current container, and others only while it reads or writes them, so that what it has left
  /// goes once nobody else needs it. `place` must have a summary.
  VoxelContainer& hold(const Place& place);
  void letGo(VoxelContainer& container) { project_.letGo(container); }

  /// Of a container that has just been found in scope.
  std::unique_ptr<ContainerVisit> beginVisit(const Place& place, VoxelContainer& container, bool load);
  bool moveToNextContainer();
  /// Walks from the start again.
  bool restart();
  bool moveTo(const Place& place, uint32_t point);

  /// Writes the changes to the current container. Its marks are kept for later, unless they are to be applied too.
  void finishVisit(bool applyMarks = false);
  /// The same, and releases it: its points stay for a later `MoveTo`, in the cache, which may evict them.
  void leave(bool applyMarks = false);
  /// Finishes the visit, and gives back the container with the points loaded for the walk, unless someone else still
  /// holds it, a view wants it or the host may name it.
  void moveOn();
  void write(const Place& place, const ContainerEdit& edit);
  /// Counts a container whose edits are lost, once however many of its writes fail, for one line at the next commit.
  void loseEdits(const Place& place, std::string_view cause) noexcept;
  /// The line for the edits lost since the last one, if any, under `operation` and the file's name.
  void logLostEdits(const char* operation) noexcept;

  PZAutoPtr<APZRefObject> owner_;
  PointCloudProject& project_;
  const std::wstring file_;
  SpatialFilterPtr filter_;
  double fraction_;

  std::shared_ptr<const ScanScope> scope_;
  /// Whether the scope is to be made again, with its directory if it is of the same scan.
  bool isScopeStale_ = false;
  Place place_;
  std::unique_ptr<ContainerVisit> visit_;
  /// The container of `place_` while the walk stands in it, held.
  VoxelContainer* held_ = nullptr;
  std::map<Place, std::vector<bool>> marks_;
  bool hasLostEdits_ = false;
  std::set<Place> lostPlaces_;
  std::string firstLoss_;
  /// Scans whose files did not open, which are not asked again until the host resets.
  std::set<const VoxelTreeRunTime*> unopened_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
