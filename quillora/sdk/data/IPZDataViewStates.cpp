// What `IPZData` tells of a project's saved views.

#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/sdk/data/HostText.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/filters/ClipFilter.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// Each view has a status for each scan and region, so a small file can ask for their product. This many take 2 GiB.
constexpr uint64_t MaxStatusRecords = 1 << 21;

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
  PZStatus* makeStatusRecords(const std::vector<Visibility>& entries) const {
    std::unordered_map<std::wstring_view, bool> named;
    for (const Visibility& entry : entries) named.emplace(entry.id, entry.visible);
    const auto isVisible = [&](std::wstring_view id) {
      if (const auto entry = named.find(id); entry != named.end()) return entry->second;
      const size_t position = positions_.at(id);
      return position >= entries.size() || positions_.contains(entries[position].id) || entries[position].visible;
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
  info.regionStatus = regions.makeStatusRecords(content.regions);
  info.scanStatus = scans.makeStatusRecords(content.scans);

  info.clipFilter = makeClipFilter(content.clips, state.getPlacement()).release();
  info.limitBoxFilter = new PZMultiPlaneSpatialFilter;
  for (const PZPlane& plane : state.getLimitBoxPlanes()) {
    info.limitBoxFilter->AddPlane(plane.getNormal().x, plane.getNormal().y, plane.getNormal().z, plane.getDistance());
  }
}

}  // namespace

void IPZData::Impl::updateViewStateRecords() {
  if (viewStates.empty()) return;
  if (viewStates.size() * (scans.size() + regions.size()) > MaxStatusRecords) {
    throw std::length_error("it has " + std::to_string(viewStates.size()) + " view states for " +
                            std::to_string(scans.size() + regions.size()) +
                            " scans and regions, and each keeps a status for each, over the limit of " +
                            std::to_string(MaxStatusRecords) + " statuses");
  }

  Roster regionRoster, scanRoster;
  if (const ProjectDocument* document = project->getDocument()) {
    for (const VoxelTreeNode& record : document->voxelTrees) scanRoster.list(record.scanId);
  }
  for (const PZScanInfo& scan : scans) scanRoster.add(scan.id);
  for (const PZRegionInfo& region : regions) regionRoster.add(region.id);

  auto info = viewStates.begin();
  for (const ViewState* state : project->getViewStateManager().getViewStateList()) {
    if (info == viewStates.end()) break;
    // Assigning to a record would not free what it owns.
    std::destroy_at(&*info);
    std::construct_at(&*info);
    if (const auto* view = dynamic_cast<const ViewState3D*>(state)) fillRecord(*view, regionRoster, scanRoster, *info);
    ++info;
  }
}

int IPZData::getViewStateCount() const {
  return isOpen() ? static_cast<int>(impl_->project->getViewStateManager().getSize()) : -1;
}

const PZViewStateInfo* IPZData::getViewStateInfo(int index) const {
  return index >= 0 && index < std::ssize(impl_->viewStates) ? &impl_->viewStates[index] : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Interface
