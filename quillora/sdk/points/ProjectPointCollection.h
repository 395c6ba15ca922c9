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

  /// Null when there is none.
  VoxelContainer* containerAt(const Place& place) const;
  bool isInScope(const VoxelContainer& container);

  /// Of a container that has just been found in scope.
  std::unique_ptr<ContainerVisit> beginVisit(const Place& place, bool load);
  bool moveToNextContainer();
  /// Walks from the start again.
  bool restart();
  bool moveTo(const Place& place, uint32_t point);

  /// Writes the changes to the current container. Its marks are kept for later, unless they are to be applied too.
  void leave(bool applyMarks = false);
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
  Place place_;
  std::unique_ptr<ContainerVisit> visit_;
  std::map<Place, std::vector<bool>> marks_;
  bool hasLostEdits_ = false;
  std::set<Place> lostPlaces_;
  std::string firstLoss_;
  /// Scans whose files did not open, which are not asked again until the host resets.
  std::set<const VoxelTreeRunTime*> unopened_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
