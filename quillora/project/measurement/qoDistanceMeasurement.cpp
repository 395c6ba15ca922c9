/*
 * Measures the distance between two endpoints, and draws, hit-tests, copies and saves it. Loading
 * and cloning both go through `setSnap`, which chooses the renderer that decides how the distance
 * is measured. `updateBoundingBox` measures through that renderer and keeps the midpoint and the
 * value, so both stay as they were until it runs again. `draw` leaves behind the boxes and the
 * flag that a later `hitTest` reads.
 */
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/measurement/endpoints/OptionalEndpoints.h>
#include <quillora/project/measurement/qoDistanceMeasurement.h>
#include <quillora/project/overlay/CylinderFigure.h>
#include <quillora/project/overlay/ValueText.h>
#include <quillora/projectfile/loading/measurements/EndpointCodes.h>

namespace Kestrava::Brimvale::Project {
namespace {

std::unique_ptr<MeasurementSnapResolverRenderer> makeSnapRenderer(const SnapFrame& frame, ResolutionMode mode,
                                                                  SnapAxis axis) {
  if (mode == ResolveAlongAxis) return std::make_unique<MeasurementAxisResolverRenderer>(frame, axis);
  if (mode == ResolveInPlane) return std::make_unique<MeasurementPlaneResolverRenderer>(frame, axis);
  // Takes `ResolveAuto`, and also any mode that is neither of the two above.
  return std::make_unique<MeasurementAutoResolverRenderer>(frame, axis);
}

}  // namespace

qoDistanceMeasurement::qoDistanceMeasurement(const PZProjectData* project) : qoMeasurement(project, L"Distance") {
  setNodeName(getTypeName());
}

void qoDistanceMeasurement::loadFromRecord(const DistanceRecord& record) {
  firstEndpoint_ = cloneOf(record.firstEndpoint);
  secondEndpoint_ = cloneOf(record.secondEndpoint);
  setSnap(record.snapFrame.get(), record.resolutionMode, record.snapDirection, record.snapCoordinate);
  loadCommonFields(record);
  // Comes last, since it measures through the renderer that `setSnap` has just chosen.
  updateBoundingBox();
}

std::unique_ptr<qoMeasurement> qoDistanceMeasurement::clone() const {
  auto copy = cloneAs<qoDistanceMeasurement>();
  copy->firstEndpoint_ = cloneOf(firstEndpoint_);
  copy->secondEndpoint_ = cloneOf(secondEndpoint_);
  // `setSnap` clones the frame, so the copy's renderer refers to the copy's own frame and not to
  // this one's. The resolved point is carried over instead of being resolved again, and with the
  // midpoint and distance below, the copy needs no `updateBoundingBox` to show the same value.
  copy->setSnap(snapFrame_.get(), resolutionMode_, snapDirection_, getResolvedPoint());
  copy->midpoint_ = midpoint_;
  copy->distance_ = distance_;
  return copy;
}

void qoDistanceMeasurement::setSnap(const SnapFrame* frame, ResolutionMode mode, SnapAxis direction,
                                    const PZVector3d& resolvedPoint) {
  // The old renderer refers to the old frame, so it is replaced before the frame is. This simple
  // one also stays in place for a straight distance, when the function returns early.
  resolverRenderer_ = std::make_unique<MeasurementSimpleResolverRenderer>();
  snapFrame_ = frame ? frame->clone() : nullptr;
  // The range check relies on `ResolveAuto` being the lowest mode and `ResolveInPlane` the
  // highest.
  if (mode >= ResolveAuto && mode <= ResolveInPlane) resolutionMode_ = mode;
  if (isSnapAxis(direction)) snapDirection_ = direction;
  if (!snapFrame_) return;

  auto renderer = makeSnapRenderer(*snapFrame_, resolutionMode_, snapDirection_);
  // Set while the renderer still has its snap type; the member below holds it only as the base
  // class.
  renderer->getResolver().setResolvedPoint(resolvedPoint);
  resolverRenderer_ = std::move(renderer);
}

PZVector3d qoDistanceMeasurement::getResolvedPoint() const {
  // The cast gives null for the simple renderer, which has no resolved point to offer.
  const auto* snap = dynamic_cast<const MeasurementSnapResolverRenderer*>(resolverRenderer_.get());
  return snap ? snap->getResolver().getResolvedPoint() : PZVector3d();
}

qoMeasurement::Handles qoDistanceMeasurement::getHandles() const {
  // The order gives the endpoints their numbers, 0 and 1. A missing first endpoint leaves an empty
  // slot, so the second is still number 1.
  return {positionOf(firstEndpoint_), positionOf(secondEndpoint_)};
}

void qoDistanceMeasurement::updateBoundingBox() {
  // With an endpoint missing, the former midpoint, distance and box remain.
  if (!hasBothEndpoints()) return;
  const PZVector3d &start = firstEndpoint_->getPosition(), &end = secondEndpoint_->getPosition();
  // Both ends are converted before they are averaged: converted ends (2, 0, 0) and (6, 4, 0) give
  // (4, 2, 0).
  midpoint_ = (toCurrentCoordinateSystem(start) + toCurrentCoordinateSystem(end)) / 2;
  distance_ = measurementDistance(*resolverRenderer_, *this);
  // Takes the stored points, because `setBoundingBoxAround` converts them itself; converted ones
  // would be converted twice.
  setBoundingBoxAround({start, end});
}

std::wstring qoDistanceMeasurement::getValueText() const { return formatLength(distance_); }

std::vector<PZUUID> qoDistanceMeasurement::getQualityPreviewIds() const {
  return qualityPreviewIdsOf({firstEndpoint_.get(), secondEndpoint_.get()});
}

bool qoDistanceMeasurement::isInView(const qoCamera* camera) const {
  // One endpoint out of view hides the whole measurement, while a missing one does not count
  // against it.
  return isEndpointInView(camera, firstEndpoint_.get()) && isEndpointInView(camera, secondEndpoint_.get());
}

int qoDistanceMeasurement::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) {
  // A single endpoint is enough, so that a half-finished distance shows the end that it has.
  rendered_ = (firstEndpoint_ || secondEndpoint_) && prepareToDraw(camera, renderer);
  if (!rendered_) return 0;
  drawCylinderEndpoint(*renderer, *camera, *this, firstEndpoint_.get());
  drawCylinderEndpoint(*renderer, *camera, *this, secondEndpoint_.get());
  if (hasBothEndpoints()) {
    boxes_ = resolverRenderer_->draw(*this, *camera, *renderer, drawMode != 0);
    if (isEmphasised()) drawMarkers(*camera, *renderer);
  }
  // `Drawn` is -1, so callers must compare the result with 0 and not test for a positive number.
  return Drawn;
}

bool qoDistanceMeasurement::hitTest(float x, float y, const qoCamera* camera) {
  return hitTestFigure({x, y}, camera, [&] {
    // `hitTestFigure` calls this only when it has a camera, so the dereference holds. It does call
    // it with one endpoint missing, hence the check.
    return hasBothEndpoints() && resolverRenderer_->hitTest(*this, {x, y}, *camera, HitTolerance);
  });
}

void qoDistanceMeasurement::saveTo(CpzpMeasurements& measurements) const {
  if (!hasBothEndpoints()) return;
  CpzpQoDistance& element = *measurements.AddQoDistance();
  writePickEndpoint(*element.CreatePick1(), *firstEndpoint_);
  writePickEndpoint(*element.CreatePick2(), *secondEndpoint_);
  // No element is written for a straight distance; on loading, a record without a frame gives a
  // straight one again.
  if (snapFrame_) writeOrthoSnap(*element.CreateOrthoSnap());
  writeCommonFields(element);
}

// The caller must have checked `snapFrame_`, which is dereferenced here.
void qoDistanceMeasurement::writeOrthoSnap(CpzpOrthoSnap& element) const {
  writeSnapFrame(*element.CreateSnapFrame(), *snapFrame_);
  element.SetResolutionMode(elementCode(resolutionMode_));
  element.SetDirection(elementCode(snapDirection_));
  writePoint(*element.CreateSnapCoordinate(), getResolvedPoint());
}

}  // namespace Kestrava::Brimvale::Project
