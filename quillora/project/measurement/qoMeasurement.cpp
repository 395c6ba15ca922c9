/*
 * Gives measurements their shared fields, coordinate conversions, markers and hit tests. A stored
 * point goes through `toCurrentCoordinateSystem`, then `worldToGlobal`, then the camera's
 * projection, and each step must happen once. `prepareToDraw` decides whether there is anything to
 * draw and keeps the answer in `rendered_`, while the drawing methods fill `boxes_`. The hit tests
 * rely on both, so they describe the last drawing and not the present state of the points.
 */
#include <quillora/platform/common/PZLineSegment.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/project/measurement/qoMeasurement.h>
#include <quillora/project/overlay/PinFigure.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr PZVector4f MarkerColor(0, 0.4f, 0.8f, 1);
constexpr PZVector4f MarkerOutlineColor(0.9f, 0.9f, 0.9f, 1);

}  // namespace

qoMeasurement::qoMeasurement(const PZProjectData* project, std::wstring typeName, std::wstring description)
    : precision_(PZUnitService::getUnitPrecision()), project_(project), typeName_(std::move(typeName)) {
  // A precision of -1 from the unit service is replaced here by the default.
  if (precision_ == -1) precision_ = DefaultPrecision;
  getAnnotationInfo().description = std::move(description);
}

void qoMeasurement::copyMeasurementFields(const qoMeasurement& source) {
  copyFrom(source);
  getAnnotationInfo().title = source.getAnnotationInfo().title;
  getAnnotationInfo().description = source.getAnnotationInfo().description;
  rendered_ = source.rendered_;
  // Only the label's box is taken over; the copy's icon box stays as constructed until the copy is
  // drawn. The active endpoint is not copied either.
  boxes_.label = source.boxes_.label;
  typeName_ = source.typeName_;
  path_ = source.path_;
  precision_ = source.precision_;
  unitType_ = source.unitType_;
  lineColor_ = source.lineColor_;
  fillColor_ = source.fillColor_;
  textColor_ = source.textColor_;
}

void qoMeasurement::loadCommonFields(const MeasurementRecordBase& record) {
  setVisible(record.visible);
  // Replaces the node name that the constructor of a derived class may have set.
  setNodeName(record.nodeName);
  textColor_ = record.textColor;
  fillColor_ = record.fillColor;
  lineColor_ = record.lineColor;
  path_ = record.path;
  precision_ = record.precision;
  unitType_ = record.unitType;
  hasConverted_ = record.hasConverted;
  measurementSource_ = record.measurementSource;
  relate25DId_ = PZUUID::CreateFromLegacyString(record.relate25DGuid);
  setId(PZUUID::CreateFromLegacyString(record.guid));
  // Without annotation info in the record, the title and description that are already there
  // remain.
  if (record.hasAnnotationInfo) setAnnotationInfo(record.annotationInfo);
}

const qoCamera* qoMeasurement::getActiveCamera() const { return project_ ? project_->getActiveCamera() : nullptr; }

PZVector3d qoMeasurement::toCurrentCoordinateSystem(const PZVector3d& stored) const {
  if (!project_) return stored;
  const PointCloudProject& scans = project_->getPointCloudProject();
  const PZSpatialReference* transformation = scans.getCoordinateTransformation();
  PZVector3d point = stored;
  // Points whose coordinate system is already the target one are left alone, as transforming them
  // again would move them. Without a transformation the stored point is also the current one.
  if (transformation && !PZStringUtils::wequal(getCoordinateSystem(), scans.getTargetCoordinateSystem()))
    transformation->transform(point);
  return point;
}

PZVector3d qoMeasurement::worldToGlobal(const PZVector3d& converted) const {
  return project_ ? project_->worldToGlobal(converted) : converted;
}

// Expects a stored point. One that is converted already, such as an anchor, belongs in the functor
// below, which leaves out the first conversion.
PZVector2f qoMeasurement::worldToScreen(const qoCamera& camera, const PZVector3d& stored) const {
  return camera.projectCamera(storedToGlobal(stored));
}

WorldToScreenFunctor qoMeasurement::makeWorldToScreenFunctor(const qoCamera& camera) const {
  return [this, &camera](const PZVector3d& converted) { return camera.projectCamera(worldToGlobal(converted)); };
}

void qoMeasurement::setBoundingBoxAround(Points stored) {
  PZBox box;
  for (const PZVector3d& point : stored) box.updateBounds(storedToGlobal(point));
  setBoundingBox(box);
}

bool qoMeasurement::arePointsInView(const qoCamera* camera, Points stored) const {
  // The project is needed for the limit box, so without one no point counts as in view.
  if (!camera || !project_) return false;
  const qoFrustum frustum = camera->getFrustum();
  const qoLimitBox* limitBox = project_->getActiveLimitBox();
  // Every point must pass, and one outside is enough for false. An empty list gives true.
  return std::ranges::all_of(stored, [&](const PZVector3d& point) {
    const PZVector3d global = storedToGlobal(point);
    return frustum.pointInFrustum(global) && (!limitBox || limitBox->pointInBox(global));
  });
}

bool qoMeasurement::isEndpointInView(const qoCamera* camera, const PZEndpoint* endpoint) const {
  // A null endpoint is true even without a camera, since it is tested first.
  return !endpoint || arePointsInView(camera, {endpoint->getPosition()});
}

bool qoMeasurement::isEndpointOnScreen(const qoCamera* camera, const PZEndpoint* endpoint) const {
  return !endpoint || (camera && camera->getFrustum().pointWithinSides(storedToGlobal(endpoint->getPosition())));
}

bool qoMeasurement::prepareToDraw(const qoCamera* camera, const qoHardwareRenderer* renderer) {
  // The order of the tests matters: `isInView` runs only once the pointers are known to be set. A
  // hidden measurement keeps its former `rendered_`.
  if (isVisible()) rendered_ = project_ && camera && renderer && isInView(camera);
  // True therefore means that project, camera and renderer are all set, which `drawPinAt` and
  // `drawMarkers` need because they dereference `project_` without a check.
  return isShown();
}

DimensionStyle qoMeasurement::makeDimensionStyle() const {
  return {.emphasis = isEmphasised(),
          .showIcon = isEmphasised() || iconHovered_,
          .highlighted = isEmphasised(),
          .iconHovered = iconHovered_};
}

void qoMeasurement::drawPinAt(const qoCamera& camera, qoHardwareRenderer& renderer, const PZVector3d& stored,
                              OverlayIcon icon) {
  const PinFlags flags{
      .showIcon = isEmphasised() || iconHovered_, .highlighted = isEmphasised(), .iconHovered = iconHovered_};
  boxes_ = drawPin(*project_, renderer, worldToScreen(camera, stored), getValueText(), icon, flags);
}

void qoMeasurement::drawMarkers(const qoCamera& camera, qoHardwareRenderer& renderer) const {
  const DrawingScope scope(renderer);
  for (int index = 0; const auto& handle : getHandles()) {
    // The index moves on for an empty handle too, so that it matches the endpoint's number. If the
    // first is missing and endpoint 1 is active, index 0 is skipped and the second handle is still
    // drawn as active.
    const bool active = index++ == activeEndpoint_;
    if (handle)
      drawEndpointMarker(*project_, renderer, worldToScreen(camera, *handle), active, MarkerColor, MarkerOutlineColor);
  }
}

void qoMeasurement::drawValueBox(const PZVector2f& topLeft) {
  qoHardwareRenderer* renderer = project_->getHardwareRenderer();
  // Without a renderer the label's box stays as it was. The project itself must not be null here.
  if (!renderer) return;
  const PZVector4f fillColor = isEmphasised() ? overlayColor(ColorLabelHighlight) : fillColor_;
  boxes_.label = drawTextRows(*renderer, topLeft, getAnnotationInfo().title, textColor_, fillColor);
}

bool qoMeasurement::hitTest(float x, float y, const qoCamera*) { return isShown() && boxes_.label.contains({x, y}); }

bool qoMeasurement::hitTestFigure(const PZVector2f& cursor, const qoCamera* camera,
                                  const std::function<bool()>& hitsLine) {
  // The qualified call keeps to the label test of this class. A virtual call would land in the
  // derived `hitTest`, which may itself call this function, and would never end.
  if (qoMeasurement::hitTest(cursor.x, cursor.y, camera)) return true;
  if (!isShown() || !camera) return false;
  // Handles come before lines, since an endpoint lies on its line and would otherwise never become
  // active. A hit on the line alone has by then cleared the active endpoint.
  if (activateHandleAt(cursor, *camera) || hitsLine()) return true;
  setHovered(false);
  return false;
}

bool qoMeasurement::activateHandleAt(const PZVector2f& cursor, const qoCamera& camera) {
  const Handles handles = getHandles();
  const auto found = std::ranges::find_if(handles, [&](const auto& handle) {
    return handle && equals(worldToScreen(camera, *handle), cursor, HitTolerance);
  });
  // When several handles are near the cursor, the lowest number wins. A match at the second handle
  // gives 1, and no match clears the former choice.
  activeEndpoint_ = found == handles.end() ? NoEndpoint : static_cast<int>(found - handles.begin());
  return hasActiveEndpoint();
}

bool qoMeasurement::passesNear(const PZVector2f& cursor, const qoCamera& camera, Points line, float tolerance) const {
  const auto passes = [&](const PZVector3d& from, const PZVector3d& to) {
    const PZLineSegment2d segment(PZVector2d(worldToScreen(camera, from)), PZVector2d(worldToScreen(camera, to)));
    // Strictly less: with a tolerance of 10, a distance of 9.9 hits and 10 does not.
    return segment.distanceToPoint(PZVector2d(cursor)) < tolerance;
  };
  // `adjacent_find` serves here to walk the segments: three points are tested as two pairs, and
  // the first near one ends the search. Fewer than two points give no pair and so no hit.
  return std::ranges::adjacent_find(line, passes) != line.end();
}

bool qoMeasurement::getActiveEndpointPosition(PZVector3d& position) const {
  // The handles are fetched afresh, so an endpoint that has gone since the hit gives an empty
  // handle and the result false.
  const auto handle = hasActiveEndpoint() ? getHandles()[activeEndpoint_] : std::nullopt;
  if (handle) position = *handle;
  return handle.has_value();
}

}  // namespace Kestrava::Brimvale::Project
