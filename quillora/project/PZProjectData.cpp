/*
 * Holds the contents of a project and keeps them in step when its placement changes. A new
 * geo-reference, transform or coordinate system goes to the point cloud project first;
 * `onPlacementChanged` then passes the result on to view states, nodes and overall bounds. The
 * bounds in turn give the camera its clipping planes when a scan file is opened. `clear` goes back
 * to an empty project, which still has one limit box.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/platform/engine/render/LineDrawers.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/projectfile/loading/ProjectDocument.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr double SmallestGeoReferenceChange = 1e-6;
constexpr double NearestFarPlane = 1000;
constexpr double FarPlanesPerNearPlane = 100'000;
constexpr int CircleSegments = 60;

/// Moves `node` into `list` when it is of that list's kind.
template <class Kind>
bool fileUnder(PZProjectData::NodeList<Kind>& list, std::unique_ptr<qoSceneNode>& node) {
  // The node is tested before it is released, so after false the caller still owns it and can try
  // the next list.
  if (!dynamic_cast<Kind*>(node.get())) return false;
  list.push_back(std::unique_ptr<Kind>(static_cast<Kind*>(node.release())));
  return true;
}

}  // namespace

PZProjectData::PZProjectData() = default;
// Defined where `ProjectDocument` is a complete type, which destroying `document_` needs.
PZProjectData::~PZProjectData() = default;

VoxelTreeRunTime* PZProjectData::openScanFile(const std::wstring& path, PZCode& code) {
  // For another extension `code` stays as the caller set it.
  if (Filesystem::lowercaseExtension(path) != L".pzs") return nullptr;
  auto loaded = std::make_unique<VoxelTreeRunTime>(this);
  code = loaded->loadFromMedium(path);
  if (!succeeded(code)) return nullptr;

  VoxelTreeRunTime* scan = getPointCloudProject().addScan(std::move(loaded));
  // The bounds only grow by the new scan here, and must do so before the camera planes are derived
  // from them.
  addTransformedBounds(scan);
  adjustCameraPlanes();
  return scan;
}

bool PZProjectData::clear() {
  getPointCloudProject().unloadProject();
  measurements_.clear();
  markups_.clear();
  otherNodes_.clear();
  limitBoxes_.clear();
  // The boxes before it are destroyed, so the active box is replaced at once. `loadDocument`
  // relies on this box being there to take its first record.
  setActiveLimitBox(&addLimitBox());
  getPointSelectionManager().clearAllSelectionsAndLayers();
  viewStates_.clearViewStates();
  for (qoColorRamp& ramp : colorRamps_) ramp.resetRangeValue();
  assets_.clear();
  navigator_.reset();
  document_.reset();
  transformedScanBounds_.clear();
  setGeoReference({});
  setToGlobalFromWorld({});
  return true;
}

void PZProjectData::addSceneNode(std::unique_ptr<qoSceneNode> node) {
  PZLog::getLogFile()->addMessage(L"Adding Node: " + node->getNodeClassName());
  // `node` must not be null. What is neither a measurement nor a limit box lands in `otherNodes_`.
  if (!fileUnder(measurements_, node) && !fileUnder(limitBoxes_, node)) otherNodes_.push_back(std::move(node));
  updateBounds();
}

qoLimitBox& PZProjectData::addLimitBox() {
  // Each box has its own allocation, so the reference stays valid while the list grows.
  return *limitBoxes_.emplace_back(std::make_unique<qoLimitBox>(PZBox({-5, -5, 0}, {5, 5, 5})));
}

void PZProjectData::setGeoReference(const PZVector3d& geoReference) {
  // The limit boxes move by the change, so one that is not finite would lose them for good.
  const PZVector3d shift = getWorldCoordInfo().geoReference - geoReference;
  if (!geoReference.isFinite() || shift.length() < SmallestGeoReferenceChange) return;
  getPointCloudProject().setGeoReference(geoReference);
  // Going from x = 100 to x = 130 gives a shift of -30, so a box at 5 moves to -25. A box whose
  // `getFirstTime` is true moves by the whole reference instead, to -125.
  for (const auto& box : limitBoxes_)
    box->setPosition(box->getTranslation() + (box->getFirstTime() ? -geoReference : shift));
  onPlacementChanged();
}

void PZProjectData::setToGlobalFromWorld(const PZTransform& transform) {
  if (equals(getToGlobalFromWorldTransform(), transform)) return;
  getPointCloudProject().setToGlobalFromWorldTransform(transform);
  for (const auto& box : limitBoxes_) box->setAdditionalTransform(transform);
  onPlacementChanged();
}

PZCode PZProjectData::setTargetCoordinateSystem(const std::wstring& name, std::string* cause) {
  const PZCode code = getPointCloudProject().setTargetCoordinateSystem(name, cause);
  if (code == PZCode::Ok) onPlacementChanged();
  return code;
}

void PZProjectData::onPlacementChanged() {
  // The view states get the whole placement, not the change, so the point cloud project must
  // already hold the new one.
  viewStates_.transformBy(getWorldCoordInfo().getPlacement());
  for (const auto& node : otherNodes_) node->updateBoundingBox();
  for (const auto& measurement : measurements_) measurement->updateBoundingBox();
  updateBounds();
}

void PZProjectData::updateBounds() {
  // Starts again from the box of the point cloud project, so the bounds can shrink as well as
  // grow.
  transformedScanBounds_ = getPointCloudProject().getBoundingBox();
  for (const auto& node : otherNodes_) addTransformedBounds(node.get());
}

void PZProjectData::addTransformedBounds(const qoSceneNode* node) {
  // Nodes other than scans do not count.
  if (dynamic_cast<const VoxelTreeRunTime*>(node)) transformedScanBounds_.updateBounds(node->getTransformedBounds());
}

void PZProjectData::adjustCameraPlanes() {
  auto* camera = dynamic_cast<qoQuendaCamera*>(getActiveCamera());
  const double extent = transformedScanBounds_.getSize().maxComponent();
  if (!camera || !std::isfinite(extent)) return;

  const bool isLarge = extent > NearestFarPlane;
  if (!isLarge && Math::equals(camera->getSettings().farPlane, NearestFarPlane)) return;
  // The far plane is the next power of ten above the extent: 2500 gives 10,000 and a near plane of
  // 0.1, and exactly 10,000 gives 100,000. Extents up to 1000 give 1000 and 0.01.
  const double farPlane = isLarge ? std::pow(10.0, std::floor(std::log10(extent)) + 1) : NearestFarPlane;
  camera->setFarPlane(farPlane);
  camera->setNearPlane(farPlane / FarPlanesPerNearPlane);
}

void PZProjectData::drawCircle(qoHardwareRenderer& renderer, const PZVector2f& center, float radius,
                               const PZVector4f& color, float width) const {
  if (!antialiased_) return;
  std::vector<PZVector2f> points;
  for (const PZVector3d& point : Math::generateCircle({0, 0, -1}, radius, CircleSegments)) {
    points.push_back(center + PZVector2f(PZVector2d(point.x, point.y)));
  }
  // The first point is repeated to close the circle.
  points.push_back(points.front());
  KAALine::drawAALines(renderer, points, color, width);
}

}  // namespace Kestrava::Brimvale::Project
