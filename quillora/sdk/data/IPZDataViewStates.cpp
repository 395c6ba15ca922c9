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

  size_t size() const { return ids_.size(); }

  /// A status for each that the host has a record of. An entry counts for the one that it names, or else for the one
  /// at its position. What has no entry is visible.
  void fillStatuses(const std::vector<ViewStatus>& entries, PZStatus* records) const {
    std::unordered_map<std::wstring_view, bool> named;
    for (const ViewStatus& entry : entries) named.emplace(*entry.id, entry.visible);
    const auto isVisible = [&](std::wstring_view id) {
      if (const auto entry = named.find(id); entry != named.end()) return entry->second;
      const size_t position = positions_.at(id);
      return position >= entries.size() || positions_.contains(*entries[position].id) || entries[position].visible;
    };

    for (size_t i = 0; i < ids_.size(); ++i) {
      PZStringUtils::copyBounded(records[i].id, ids_[i]);
      records[i].status = isVisible(ids_[i]);
    }
  }

 private:
  std::vector<std::wstring_view> ids_;
  std::unordered_map<std::wstring_view, size_t> positions_;
};

/// All but the statuses.
void fillRecord(const ViewState3D& state, PZViewStateInfo& info) {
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

  info.clipFilter = makeClipFilter(content.clips, state.getPlacement()).release();
  info.limitBoxFilter = new PZMultiPlaneSpatialFilter;
  for (const PZPlane& plane : state.getLimitBoxPlanes()) {
    info.limitBoxFilter->AddPlane(plane.getNormal().x, plane.getNormal().y, plane.getNormal().z, plane.getDistance());
  }
}

}  // namespace

/// The scans and the regions that the statuses of a view state are of, as the records of this update tell them.
struct IPZData::Impl::Rosters {
  explicit Rosters(const IPZData::Impl& data) {
    if (const ProjectDocument* document = data.project->getDocument()) {
      for (size_t index = 0; index < document->voxelTrees.size(); ++index) scans.list(document->getScanId(index));
    }
    for (const PZScanInfo& scan : data.scans) scans.add(scan.id);
    for (const PZRegionInfo& region : data.regions) regions.add(region.id);
  }

  Roster regions, scans;
};

void IPZData::Impl::DeleteRosters::operator()(Rosters* rosters) const { delete rosters; }

IPZData::Impl::~Impl() { releaseEveryStatus(); }

void IPZData::Impl::releaseEveryStatus() {
  for (const std::unique_ptr<PZViewStateInfo>& info : viewStates) {
    if (info) releaseStatuses(*info);
  }
}

void IPZData::Impl::resizeViewStateRecords(size_t count) {
  const std::scoped_lock lock(viewStateLock);
  releaseEveryStatus();
  rosters.reset();
  viewStates = std::vector<std::unique_ptr<PZViewStateInfo>>(count);
  viewStateSources.clear();
  viewStateSourcesRevision.reset();
}

void IPZData::Impl::updateViewStateRecords() {
  const std::scoped_lock lock(viewStateLock);
  rosters.reset();
  takeViewStateSources();
  // All go back first, so that no array keeps the ids of scans or regions that have changed.
  releaseEveryStatus();
  for (size_t index = 0; index < viewStates.size(); ++index) {
    if (viewStates[index]) fillViewStateRecord(*viewStates[index], index, false);
  }
}

const PZViewStateInfo* IPZData::Impl::handOutViewStateRecord(int index) {
  if (index < 0 || index >= std::ssize(viewStates)) return nullptr;
  const std::scoped_lock lock(viewStateLock);
  std::unique_ptr<PZViewStateInfo>& record = viewStates[index];
  if (!record) {
    // The host may have changed the list since, and a state that it added may have the address of one it deleted.
    if (viewStateSourcesRevision != project->getViewStateManager().getRevision()) takeViewStateSources();
    auto made = std::make_unique<PZViewStateInfo>();
    bool isFilled = false;
    try {
      isFilled = fillViewStateRecord(*made, index, true);
    } catch (...) {
      releaseStatuses(*made);
      throw;
    }
    if (!isFilled) {
      noteRefusedRecord(index);
      return nullptr;
    }
    record = std::move(made);
  }
  return record.get();
}

void IPZData::Impl::takeViewStateSources() {
  const ViewStateManager& manager = project->getViewStateManager();
  viewStateSources.clear();
  for (const ViewState* state : manager.getViewStateList()) {
    if (viewStateSources.size() == viewStates.size()) break;
    viewStateSources.push_back(state);
  }
  viewStateSources.resize(viewStates.size());
  viewStateSourcesRevision = manager.getRevision();
}

bool IPZData::Impl::fillViewStateRecord(PZViewStateInfo& info, size_t index, bool mayRefuse) {
  releaseViewStateRecord(info);
  const auto* view = dynamic_cast<const ViewState3D*>(viewStateSources[index]);
  if (!view) return true;

  if (!rosters) rosters.reset(new Rosters(*this));
  const auto statusesOf = [&](StatusArrays& arrays, const Roster& roster, const std::vector<ViewStatus>& entries) {
    const auto fill = [&](PZStatus* records) { roster.fillStatuses(entries, records); };
    return arrays.acquire({view->getStatusIds(), entries}, roster.size(), fill, mayRefuse);
  };
  info.regionStatus = statusesOf(regionStatuses, rosters->regions, view->getRegionStatuses());
  if (info.regionStatus) info.scanStatus = statusesOf(scanStatuses, rosters->scans, view->getScanStatuses());
  if (!info.scanStatus) {
    releaseViewStateRecord(info);
    return false;
  }
  fillRecord(*view, info);
  return true;
}

void IPZData::Impl::releaseStatuses(PZViewStateInfo& info) {
  regionStatuses.release(std::exchange(info.regionStatus, nullptr));
  scanStatuses.release(std::exchange(info.scanStatus, nullptr));
}

void IPZData::Impl::releaseViewStateRecord(PZViewStateInfo& info) {
  releaseStatuses(info);
  // Assigning to a record would not free what it owns.
  std::destroy_at(&info);
  std::construct_at(&info);
}

void IPZData::Impl::noteRefusedRecord(size_t index) {
  if (std::exchange(notedRefusedRecord, true)) return;
  logFailure("giving the record of view state " + std::to_string(index) + " of " + PZStringUtils::wstring2String(path),
             "its statuses would take the view-state records of the process past their budget of " +
                 std::to_string(StatusArrays::Budget >> 20) + " MiB. A record holds a status of " +
                 std::to_string(sizeof(PZStatus)) + " bytes for each of the project's " + std::to_string(scans.size()) +
                 " scans and " + std::to_string(regions.size()) +
                 " regions, and only records with the same statuses share them. Records are refused until others are "
                 "released, by triggerUpdateWorld or by closing a project, and no other refusal is logged");
}

int IPZData::getViewStateCount() const {
  return isOpen() ? static_cast<int>(impl_->project->getViewStateManager().getSize()) : -1;
}

const PZViewStateInfo* IPZData::getViewStateInfo(int index) const {
  return guarded("IPZData::getViewStateInfo", nullptr, [&] { return impl_->handOutViewStateRecord(index); });
}

}  // namespace Kestrava::Quillora::SDK::Interface
