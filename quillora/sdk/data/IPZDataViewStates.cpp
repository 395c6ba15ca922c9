// What `IPZData` tells of a project's saved views.

#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/sdk/data/HostText.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/filters/ClipFilter.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// The scans or the regions of a project.
class Roster {
 public:
  /// One that the project file lists. It keeps its position even when it is missing.
  void list(std::wstring_view id) { positions_.emplace(id, positions_.size()); }

  /// One that the host has a record of.
  void add(std::wstring_view id) {
    positions_.emplace(id, ids_.size());
    ids_.push_back(id);
  }

  /// An entry counts for the one that it names, or else for the one at its position. What has no entry is visible.
  PZStatus* makeStatusRecords(const std::vector<ViewStatus>& entries) const {
    std::unordered_map<std::wstring_view, bool> named;
    for (const ViewStatus& entry : entries) named.emplace(*entry.id, entry.visible);
    const auto isVisible = [&](std::wstring_view id) {
      if (const auto entry = named.find(id); entry != named.end()) return entry->second;
      const size_t position = positions_.at(id);
      return position >= entries.size() || positions_.contains(*entries[position].id) || entries[position].visible;
    };

    auto records = std::make_unique<PZStatus[]>(ids_.size());
    for (size_t i = 0; i < ids_.size(); ++i) {
      PZStringUtils::copyBounded(records[i].id, ids_[i]);
      records[i].status = isVisible(ids_[i]);
    }
    return records.release();
  }

 private:
  std::vector<std::wstring_view> ids_;
  std::unordered_map<std::wstring_view, size_t> positions_;
};

void fillRecord(const ViewState3D& state, const Roster& regions, const Roster& scans, PZViewStateInfo& info) {
  PZStringUtils::copyBounded(info.name, state.id);
  info.description = copyForHost(state.title);

  const LookAt camera = state.getCamera();
  info.eye = camera.eye;
  info.center = camera.center;
  info.up = camera.up;

  const ViewContent& content = state.getContent();
  info.colorMode = content.display.colorMode;
  info.pointSize = content.display.pointSize;
  info.showsScanColors = info.colorMode == 0;
  info.lightingSides = content.display.lightingSides;
  info.shadingMode = content.display.shadingMode;
  info.edgeLightingMode = content.display.edgeLightingMode;
  info.regionStatus = regions.makeStatusRecords(state.getRegionStatuses());
  info.scanStatus = scans.makeStatusRecords(state.getScanStatuses());

  info.clipFilter = makeClipFilter(content.clips, state.getPlacement()).release();
  info.limitBoxFilter = new PZMultiPlaneSpatialFilter;
  for (const PZPlane& plane : state.getLimitBoxPlanes()) {
    info.limitBoxFilter->AddPlane(plane.getNormal().x, plane.getNormal().y, plane.getNormal().z, plane.getDistance());
  }
}

/// The scans and the regions that the statuses of a view state are of.
struct Rosters {
  explicit Rosters(const IPZData::Impl& data) {
    if (const ProjectDocument* document = data.project->getDocument()) {
      for (size_t index = 0; index < document->voxelTrees.size(); ++index) scans.list(document->getScanId(index));
    }
    for (const PZScanInfo& scan : data.scans) scans.add(scan.id);
    for (const PZRegionInfo& region : data.regions) regions.add(region.id);
  }

  Roster regions, scans;
};

void refill(PZViewStateInfo& info, const ViewState* state, const Rosters& rosters) {
  // Assigning to a record would not free what it owns.
  std::destroy_at(&info);
  std::construct_at(&info);
  if (const auto* view = dynamic_cast<const ViewState3D*>(state))
    fillRecord(*view, rosters.regions, rosters.scans, info);
}

}  // namespace

void IPZData::Impl::updateViewStateRecords() {
  const std::scoped_lock lock(viewStateLock);
  viewStateSources.clear();
  for (const ViewState* state : project->getViewStateManager().getViewStateList()) {
    if (viewStateSources.size() == viewStates.size()) break;
    viewStateSources.push_back(state);
  }
  viewStateSources.resize(viewStates.size());

  std::optional<Rosters> rosters;
  for (size_t index = 0; index < viewStates.size(); ++index) {
    if (!isViewStateHandedOut[index]) continue;
    if (!rosters) rosters.emplace(*this);
    refill(viewStates[index], viewStateSources[index], *rosters);
  }
}

const PZViewStateInfo* IPZData::Impl::handOutViewStateRecord(int index) {
  if (index < 0 || index >= std::ssize(viewStates)) return nullptr;
  const std::scoped_lock lock(viewStateLock);
  if (!isViewStateHandedOut[index]) {
    // The host may have deleted the state since the last update.
    const ViewState* state = viewStateSources[index];
    if (state && !project->getViewStateManager().contains(state))
      state = project->getViewStateManager().getViewState(uint64_t(index));
    refill(viewStates[index], state, Rosters(*this));
    isViewStateHandedOut[index] = true;
  }
  return &viewStates[index];
}

int IPZData::getViewStateCount() const {
  return isOpen() ? static_cast<int>(impl_->project->getViewStateManager().getSize()) : -1;
}

const PZViewStateInfo* IPZData::getViewStateInfo(int index) const {
  return guarded("IPZData::getViewStateInfo", nullptr, [&] { return impl_->handOutViewStateRecord(index); });
}

}  // namespace Kestrava::Quillora::SDK::Interface
