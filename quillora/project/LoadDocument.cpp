// How the records of a project file become the model.

#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/project/viewstate/ViewState25D.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/projectfile/loading/ScanCodes.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// A scan that loads takes over the id of its record, so that the id is kept once.
PZCode addScan(PZEngineState& state, ProjectDocument& document, size_t index) {
  VoxelTreeNode& record = document.voxelTrees[index];
  // A scan without its file is reported but not added, and its record keeps its id.
  if (!record.fileFound || !Filesystem::exists(record.path)) return PZCode::ScanFilesMissing;
  auto scan = std::make_unique<VoxelTreeRunTime>(&state);
  // Without an id of its own, the record leaves the scan the id of its file.
  const bool hasOwnId = !record.scanId.empty();
  const PZCode code = scan->onLoad(record);
  // The scan that failed is still owned here, so it is destroyed on return and the project never
  // holds it.
  if (!succeeded(code)) return code;
  // The scan moves into the project first, so that the id is handed over to the object that stays.
  const VoxelTreeRunTime& added = *state.getPointCloudProject().addScan(std::move(scan));
  if (hasOwnId) document.handOverScanId(index, added);
  return code;
}

/// The saved camera counts only in a project that has both navigation cameras too.
void restoreCamera(PZEngineState& state, const ProjectDocument& document) {
  // The cast also gives null for a camera of another kind, which is then left as it is.
  auto* camera = dynamic_cast<qoQuendaCamera*>(state.getActiveCamera());
  if (!camera || !document.vistrelCamera || !document.vistrelHomeCamera) return;
  CameraNode settings = document.activeViewport.camera;
  // The live camera keeps its own name and visibility; the rest comes from the record.
  settings.name = camera->getSettings().name;
  settings.visible = camera->getSettings().visible;
  camera->onLoad(settings);
}

/// The first record fills the box that an empty project has. The last visible box becomes the active one.
void addLimitBoxes(PZProjectData& project, const std::vector<LimitBoxNode>& records) {
  for (const LimitBoxNode& record : records) {
    // The first record is told by its address. `front()` relies on the box that `clear` has just
    // added. Without records, that box stays as it was made.
    qoLimitBox& box = &record == &records.front() ? *project.getLimitBoxes().front() : project.addLimitBox();
    box.onLoad(record);
    if (box.isVisible()) project.setActiveLimitBox(&box);
  }
}

template <class State>
void addViewStates(ViewStateManager& manager, const auto& records) {
  const auto ids = std::make_shared<StatusIds>();
  for (const auto& record : records) {
    auto state = std::make_unique<State>();
    if constexpr (std::is_same_v<State, ViewState3D>) {
      state->readFrom(record, ids);
    } else {
      state->readFrom(record);
    }
    // After `release` nothing here frees the state, so it is left to the manager.
    manager.addViewState(state.release());
  }
}

/// A system that the scans cannot be taken to leaves them where they are.
void moveToCoordinateSystem(PZProjectData& project, const std::wstring& name) {
  std::wstring original;
  project.getPointCloudProject().allScansHaveSameOriginalCoordinateSystem(original);
  // An empty name, or the system that the scans already have, means no move. The resulting code is
  // dropped, so a failed move does not change the outcome of loading.
  if (!name.empty() && !PZStringUtils::wequal(name, original)) project.setTargetCoordinateSystem(name);
}

}  // namespace

// The checks come before `clear`, so a path that is turned down leaves the open project as it was.
// Once `clear` has run, a code that does not allow opening leaves the scene built so far, but no
// `document_`, and a later load of the same path starts afresh.
PZCode PZProjectData::loadDocument(ProjectDocument& document) {
  const std::wstring& path = document.getProjectPath();
  if (Filesystem::lowercaseExtension(path) != L".pzp") return PZCode::NotAProjectPath;
  if (!Filesystem::exists(path)) return PZCode::ScanFilesMissing;
  // Loading the project that is already open changes nothing.
  if (document_ && document_->getProjectPath() == path) return PZCode::Ok;

  clear();
  PZUnitService::setUnitType(document.unitType);
  PZUnitService::setUnitPrecision(document.unitPrecision);
  PZUnitService::setUnitAdapted(document.autoUnitAdapt);
  const PZCode code = buildScene(document);
  if (!allowsOpening(code)) return code;

  document_ = std::make_unique<ProjectDocument>(this, L"");
  document_->keepFrom(document);
  // The heights are widened to whole numbers: scans from -1.3 to 7.2 give a range from -2 to 8.
  // Without bounds the ramps keep the range that `clear` gave them.
  if (const PZBox& bounds = getTransformedScanBounds(); !bounds.isEmpty()) {
    setColorRampRange(static_cast<float>(std::floor(bounds.getMin().z)),
                      static_cast<float>(std::ceil(bounds.getMax().z)));
  }
  // Comes after the ranges are set, so that what the record loads into its ramp is not overwritten
  // by the heights of the scans.
  if (document.colorRamp) applyColorRamp(*document.colorRamp);
  return code;
}

// Scans come first, since the steps for the coordinate system and the navigator work on them. A
// scan that fails does not stop the next: its code is only weighed against those before it.
PZCode PZProjectData::buildScene(ProjectDocument& document) {
  PointCloudProject& cloud = getPointCloudProject();
  PZCode code = PZCode::Ok;
  for (size_t index = 0; index < document.voxelTrees.size(); ++index) {
    code = graverOf(code, addScan(*this, document, index));
  }

  createMeasurements(document.measurements);
  restoreCamera(*this, document);
  addLimitBoxes(*this, document.limitBoxes);
  addViewStates<ViewState3D>(viewStates_, document.viewStates);
  addViewStates<ViewState25D>(viewStates_, document.viewStates25D);
  getPointSelectionManager().onLoad(document.segments, cloud.isIgnoreClip());
  if (document.colorRamp || document.colorDisplayModeRead) {
    getActiveViewport().setPointCloudDisplayType(document.colorDisplayMode);
  }

  // The limit boxes and view states must exist by now, because these setters pass the placement on
  // to them. Made later, they would miss it.
  setToGlobalFromWorld(document.globalTransform);
  setGeoReference(document.geoReferenceOrigin);
  moveToCoordinateSystem(*this, document.coordinateSystem);
  // Needed even after the setters, which return early when nothing changes: a project with a zero
  // geo-reference and an unchanged transform would otherwise keep the empty bounds from `clear`.
  updateBounds();

  if (document.navigator.present) {
    navigator_ = buildNavigatorTree(document.navigator, getPointSelectionManager().getPointRegionManager(), cloud);
  }
  assets_ = document.assets;
  return code;
}

void PZProjectData::setColorRampRange(float min, float max) {
  for (qoColorRamp& ramp : colorRamps_) ramp.setRangeMinMax(min, max);
}

void PZProjectData::applyColorRamp(const ColorRampNode& record) {
  // A ramp of the same name is loaded in place, so loading does not add a second one. The active
  // ramp is set last, when the list no longer grows.
  const auto named = std::ranges::find(colorRamps_, record.name, &qoColorRamp::getName);
  qoColorRamp& ramp = named == colorRamps_.end() ? colorRamps_.emplace_back() : *named;
  ramp.onLoad(record);
  setActiveColorRamp(&ramp);
}

}  // namespace Kestrava::Brimvale::Project
