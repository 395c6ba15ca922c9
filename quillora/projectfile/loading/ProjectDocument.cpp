/*
 * Turns the element tree of a project file into plain records and has the owning model load them.
 * `readSections` drives the work: scans first, unless `readVoxelTrees` ran earlier, then scene,
 * placement, settings and preview, then the clean-up of `io` and the call to the owner.
 * `voxelTrees` and `loadedScans_` are parallel by position, so an index means the same scan in
 * both. `handOverScanId` moves the source of an id from the record to the loaded scan, and
 * `getScanId` hides which of the two holds it.
 */
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/projectfile/loading/ProjectProjectNavigator.h>
#include <quillora/projectfile/loading/ProjectVoxelTreeNodes.h>
#include <quillora/projectfile/loading/RootReaders.h>
#include <quillora/projectfile/loading/ScanCodes.h>
#include <quillora/projectfile/loading/TransformElements.h>
#include <quillora/projectfile/loading/ViewReaders.h>
#include <quillora/projectfile/loading/measurements/ProjectMeasurements.h>
#include <quillora/projectfile/loading/selection/ProjectSegments.h>

#include <unordered_set>

namespace Kestrava::Brimvale::Project {
namespace {

/// A section that fails gives nothing, not even its sound entries.
void readSection(auto reader, const auto* section, auto& records) {
  // The reader is this function's own copy, so its records can be moved out; on failure `records`
  // keeps its defaults.
  if (reader.read(section) == PZCode::Ok) records = std::move(reader).getRecords();
}

// A template, since the two sections that carry an origin have different types. One NaN or
// infinite coordinate drops the whole vector, not just that coordinate.
void readOrigin(const auto* section, PZVector3d& origin) {
  if (section) readVector(section->GetOrigin(), origin);
  if (!origin.isFinite()) origin = {};
}

}  // namespace

// The search paths are built from the member, as the parameter of the same text is already moved
// from. This relies on `projectPath_` being declared before `searchPaths_`.
ProjectDocument::ProjectDocument(PZProjectData* owner, std::wstring projectPath)
    : owner_(owner),
      projectPath_(std::move(projectPath)),
      searchPaths_{Filesystem::parentPath(projectPath_), supportFolderOf(projectPath_)} {}

void ProjectDocument::keepFrom(ProjectDocument& other) {
  // Moving the lists onto themselves could empty them.
  if (this == &other) return;
  owner_ = other.owner_;
  projectPath_ = other.projectPath_;
  searchPaths_ = other.searchPaths_;
  voxelTrees = std::move(other.voxelTrees);
  // Has to travel with `voxelTrees`: the pointers are matched to records by position alone.
  loadedScans_ = std::move(other.loadedScans_);
  activeViewport = other.activeViewport;
  segments = std::move(other.segments);
  measurements = std::move(other.measurements);
  limitBoxes = std::move(other.limitBoxes);
  unitType = other.unitType;
  unitPrecision = other.unitPrecision;
  previewImage = other.previewImage;
  geoReferenceOrigin = other.geoReferenceOrigin;
  if (other.vistrelCamera) vistrelCamera = other.vistrelCamera;
  if (other.vistrelHomeCamera) vistrelHomeCamera = other.vistrelHomeCamera;
  coordinateSystem = other.coordinateSystem;
  navigator = std::move(other.navigator);
}

std::wstring_view ProjectDocument::getScanId(size_t index) const {
  const VoxelTreeRunTime* scan = getLoadedScan(index);
  // A loaded scan is asked first because its record's id is empty by then. Without one, `at`
  // throws for an index past the end.
  return scan ? std::wstring_view(scan->getId()) : std::wstring_view(voxelTrees.at(index).scanId);
}

const VoxelTreeRunTime* ProjectDocument::getLoadedScan(size_t index) const {
  // An index past the end is normal here, as the list grows no further than the last scan handed
  // over.
  return index < loadedScans_.size() ? loadedScans_[index] : nullptr;
}

void ProjectDocument::handOverScanId(size_t index, const VoxelTreeRunTime& scan) {
  std::wstring& id = voxelTrees.at(index).scanId;
  // An empty id passes, since the scan may have taken the text by move. A text that is still there
  // must match.
  if (!id.empty() && id != scan.getId()) throw std::logic_error("a scan took over the id of a record not its own");
  // The gap fills with null: handing over index 4 first gives five entries, of which 0 to 3 say
  // "not loaded".
  if (loadedScans_.size() <= index) loadedScans_.resize(index + 1);
  loadedScans_[index] = &scan;
  // Swapping with a temporary gives the memory back, while `clear` may keep the capacity.
  std::wstring().swap(id);
}

PZCode ProjectDocument::readVoxelTrees(PZProjectIO& io) {
  // Set before the outcome is known, so `readSections` does not try again after a failure. It then
  // counts the scans as Ok, so whoever calls this first must heed the code returned here.
  voxelTreesRead_ = true;
  const CpzpKestrava* root = io.getRoot();
  ProjectVoxelTreeNodes reader(searchPaths_, Filesystem::parentPath(projectPath_));
  const PZCode code = reader.read(root ? root->GetVoxelTreeNodes() : nullptr);
  if (!allowsOpening(code)) return code;

  // The records are moved, and kept in the reader's own array: a record may hold long texts of the file, and there may
  // be a great many of them.
  std::vector<VoxelTreeNode> records = std::move(reader).getVoxelTrees();
  // Which records stay is settled before any is moved: the set holds views into their ids, and
  // moving a string can leave such a view dangling.
  std::vector<bool> isFirst(records.size());
  std::unordered_set<std::wstring_view> ids;
  for (size_t i = 0; i < records.size(); ++i) isFirst[i] = ids.insert(records[i].scanId).second;
  ids.clear();
  size_t kept = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    // Closes the gaps in place and keeps the order. For ids A, B, A, C the flags are 1, 1, 0, 1: A
    // and B stay put, C moves from 3 to 2, and `kept` ends at 3. The increment sits in the test so
    // that it also counts records that need no move.
    if (isFirst[i] && kept++ != i) records[kept - 1] = std::move(records[i]);
  }
  records.erase(records.begin() + static_cast<ptrdiff_t>(kept), records.end());
  if (voxelTrees.empty()) {
    voxelTrees = std::move(records);
  } else {
    std::ranges::move(records, std::back_inserter(voxelTrees));
  }
  return code;
}

PZCode ProjectDocument::relocateScan(const std::wstring& missingId, const std::wstring& newPath, std::string* why) {
  const auto record = std::ranges::find(voxelTrees, missingId, &VoxelTreeNode::scanId);
  // `why` stays untouched here, as no file has been looked at yet.
  if (record == voxelTrees.end() || record->fileFound) return PZCode::Failed;

  VoxelTreeNode found;
  // A temporary scan reads the file into `found`, so a failure leaves the listed record as it was.
  const PZCode code = VoxelTreeRunTime(owner_).getVoxelTreeInformation(newPath, found);
  if (!succeeded(code)) {
    if (why) *why = "it does not open as a scan";
    return code;
  }
  if (found.scanId != missingId) {
    if (why) *why = "its scan id is " + excerpt(found.scanId) + ", not " + excerpt(missingId);
    return PZCode::Failed;
  }

  // These six values belong to the project and are carried over before the record is replaced; the
  // rest comes from the scan file.
  found.visible = record->visible;
  found.registered = record->registered;
  found.color = record->color;
  found.translation = record->translation;
  found.rotation = record->rotation;
  found.scale = record->scale;
  *record = std::move(found);
  return PZCode::Ok;
}

PZCode ProjectDocument::readSections(PZProjectIO& io) {
  const PZCode scansCode = voxelTreesRead_ ? PZCode::Ok : readVoxelTrees(io);
  if (const CpzpKestrava* root = io.getRoot()) {
    readScene(*root);
    readPlacement(*root);
    readSettings(*root);
    previewImage = readPreviewImage(io);
  }
  // Comes after the last use of `root` and of the unpacked preview, which both belong to `io`.
  io.cleanUp();
  // The owner loads the document even if the scans failed or there is no root. On equal weight its
  // code wins; if it reports Ok, a missing scan still shows in the answer.
  return graverOf(scansCode, owner_->loadDocument(*this));
}

void ProjectDocument::readScene(const CpzpKestrava& root) {
  if (ProjectActiveViewport viewport; viewport.read(root.GetActiveViewport()) == PZCode::Ok) {
    activeViewport.camera = viewport.getCameraNode();
  }
  segments = readSegments(root.GetPointCloudSegmentList());
  readSection(ProjectMeasurements(owner_), root.GetMeasurements(), measurements);
  readSection(ProjectLimitBoxes(), root.GetLimitBoxes(), limitBoxes);
  readSection(ProjectViewStates(), root.GetViewStates(), viewStates);
  readSection(ProjectViewStates25D(), root.GetViewStates25D(), viewStates25D);
  readSection(ProjectProjectNavigator(), root.GetProjectNavigator(), navigator);
  // Unlike the sections above, an absent camera, ramp or asset list overwrites the field with an
  // empty value.
  vistrelCamera = readVistrelCamera(root.GetVistrelCamera());
  vistrelHomeCamera = readVistrelHomeCamera(root.GetVistrelHomeCamera());
  colorRamp = readColorRamp(root.GetActiveColorRamp());
  assets = readAssets(root.GetProjectAssets());
}

void ProjectDocument::readPlacement(const CpzpKestrava& root) {
  readOrigin(root.GetGeoReference(), geoReferenceOrigin);
  readOrigin(root.GetGridOrigin(), gridOrigin);
  globalTransform = globalTransformFromElement(root.GetGlobalTransformation());
  readValue(root.GetCoordinateSystem(), coordinateSystem);
}

void ProjectDocument::readSettings(const CpzpKestrava& root) {
  if (const CpzpLabel* label = root.GetCoordLabel() ? root.GetCoordLabel()->GetLabel() : nullptr) {
    coordLabelX = label->GetX();
    coordLabelY = label->GetY();
    coordLabelZ = label->GetZ();
  }
  if (const CpzpUnitType* unit = root.GetUnitType()) {
    // In survey mode the stored unit is taken as it is; otherwise it is mapped to its
    // international counterpart.
    unitType = unit->GetIsSurveyMode() ? unit->GetValue() : PZUnitService::getInternationalUnitType(unit->GetValue());
  }
  readValue(root.GetUnitPrecision(), unitPrecision);
  readValue(root.GetAutoUnitAdapt(), autoUnitAdapt);
  if (const CpzpShowAnnotations* show = root.GetShowAnnotations()) {
    showMeasurements = show->GetShowMeasurements() != 0;
    showNotes = show->GetShowNotes() != 0;
    showTags = show->GetShowTags() != 0;
  }
  readValue(root.GetShowMirrorBall(), showMirrorBall);
  readValue(root.GetColorDisplayMode(), colorDisplayMode);
  // Tells a stored mode of 2 from the default, which is 2 as well.
  colorDisplayModeRead = root.GetColorDisplayMode() != nullptr;
}

}  // namespace Kestrava::Brimvale::Project
