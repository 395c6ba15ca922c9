/*
 * Keeps a pin on one optional endpoint, from which its box, handle, value text and drawing are all
 * worked out. A cylinder endpoint also supplies a radius, which widens the box and gives the text
 * its diameter. Without an endpoint, drawing and saving do nothing and the bounding box stays as
 * it was.
 */
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/measurement/SinglePointMeasurement.h>
#include <quillora/project/measurement/endpoints/OptionalEndpoints.h>
#include <quillora/project/overlay/CylinderFigure.h>
#include <quillora/project/overlay/ValueText.h>

namespace Kestrava::Brimvale::Project {

SinglePointMeasurement::SinglePointMeasurement(const PZProjectData* project) : qoMeasurement(project, L"SinglePoint") {
  setNodeName(getTypeName());
}

void SinglePointMeasurement::loadFromRecord(const SinglePointRecord& record) {
  endpoint_ = cloneOf(record.endpoint);
  loadCommonFields(record);
  // Must come after the endpoint is set, since the box is built around it.
  updateBoundingBox();
}

std::unique_ptr<qoMeasurement> SinglePointMeasurement::clone() const {
  auto copy = cloneAs<SinglePointMeasurement>();
  // Gives the copy an endpoint of its own, so that moving one leaves the other in place.
  copy->endpoint_ = cloneOf(endpoint_);
  return copy;
}

qoMeasurement::Handles SinglePointMeasurement::getHandles() const { return {positionOf(endpoint_)}; }

std::optional<double> SinglePointMeasurement::getRadius() const {
  const auto* onCylinder = dynamic_cast<const PZCylinderEndpoint*>(endpoint_.get());
  return onCylinder ? std::optional(onCylinder->getCylinder().getRadius()) : std::nullopt;
}

void SinglePointMeasurement::updateBoundingBox() {
  if (!endpoint_) return;
  const PZVector3d center = toCurrentCoordinateSystem(endpoint_->getPosition());
  // Reaches equally far along each axis, whichever way the cylinder points: a radius of 0.5 gives
  // a cube of side 1, no radius just the point.
  const PZVector3d reach = PZVector3d(1, 1, 1) * getRadius().value_or(0);
  PZBox box;
  box.updateBounds(worldToGlobal(center - reach));
  box.updateBounds(worldToGlobal(center + reach));
  setBoundingBox(box);
}

std::wstring SinglePointMeasurement::getValueText() const {
  const auto radius = getRadius();
  return radius ? L"Ø " + formatLength(2 * *radius) : L"";
}

std::vector<PZUUID> SinglePointMeasurement::getQualityPreviewIds() const {
  return qualityPreviewIdsOf({endpoint_.get()});
}

int SinglePointMeasurement::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int) {
  // The endpoint is tested first, so the calls below can dereference it.
  rendered_ = endpoint_ && prepareToDraw(camera, renderer);
  if (!rendered_) return 0;
  drawCylinderEndpoint(*renderer, *camera, *this, endpoint_.get());
  drawPinAt(*camera, *renderer, endpoint_->getPosition(), IconDistance);
  if (isHovered()) drawMarkers(*camera, *renderer);
  return Drawn;
}

bool SinglePointMeasurement::hitTest(float x, float y, const qoCamera* camera) {
  activeEndpoint_ = NoEndpoint;
  // The handle is tried only if the base test misses, and only with a camera, which is
  // dereferenced here.
  setHovered(qoMeasurement::hitTest(x, y, camera) || (isShown() && camera && activateHandleAt({x, y}, *camera)));
  return isHovered();
}

void SinglePointMeasurement::saveTo(CpzpMeasurements& measurements) const {
  if (!endpoint_) return;
  CpzpSinglePointMeasurement& element = *measurements.AddSinglePointMeasurement();
  writePickEndpoint(*element.CreatePick1(), *endpoint_);
  writeCommonFields(element);
}

}  // namespace Kestrava::Brimvale::Project
