/*
 * Keeps three picks and two values derived from them, the angle and the centroid.
 * `updateBoundingBox` computes both, and the text, the figure and the anchor read them without
 * checking, so a change to a pick must be followed by that call, as loading does.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/AngleMeasurement.h>
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/overlay/AngleFigures.h>
#include <quillora/project/overlay/ValueText.h>

namespace Kestrava::Brimvale::Project {

AngleMeasurement::AngleMeasurement(const PZProjectData* project) : qoMeasurement(project, L"Angle") {
  setNodeName(getTypeName());
}

void AngleMeasurement::loadFromRecord(const AngleRecord& record) {
  pick1_ = record.pick1;
  pick2_ = record.pick2;
  pick3_ = record.pick3;
  loadCommonFields(record);
  updateBoundingBox();
}

std::unique_ptr<qoMeasurement> AngleMeasurement::clone() const {
  auto copy = cloneAs<AngleMeasurement>();
  copy->pick1_ = pick1_;
  copy->pick2_ = pick2_;
  copy->pick3_ = pick3_;
  // The derived values are copied as well, so the clone can show its angle without an update
  // first.
  copy->angle_ = angle_;
  copy->centroid_ = centroid_;
  return copy;
}

void AngleMeasurement::updateBoundingBox() {
  // Both arms start at the second pick: picks at (1, 0, 0), (0, 0, 0) and (0, 1, 0) give a right
  // angle.
  angle_ = Math::angleBetween(pick1_ - pick2_, pick3_ - pick2_);
  // Stored already converted, so it goes stale when the current coordinate system changes, until
  // this runs again.
  centroid_ =
      (toCurrentCoordinateSystem(pick1_) + toCurrentCoordinateSystem(pick2_) + toCurrentCoordinateSystem(pick3_)) / 3;
  setBoundingBoxAround({pick1_, pick2_, pick3_});
}

std::wstring AngleMeasurement::getValueText() const { return formatAngle(angle_, true); }

int AngleMeasurement::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int) {
  if (!prepareToDraw(camera, renderer)) return 0;
  // The angle is the one measured in space; the projected points only place the figure, as
  // perspective distorts the angle between them.
  boxes_ = drawPointAngle(*getProject(), *renderer, worldToScreen(*camera, pick1_), worldToScreen(*camera, pick2_),
                          worldToScreen(*camera, pick3_), angle_, makeDimensionStyle());
  if (isEmphasised()) drawMarkers(*camera, *renderer);
  return Drawn;
}

bool AngleMeasurement::hitTest(float x, float y, const qoCamera*) {
  const qoCamera* camera = getActiveCamera();
  return hitTestFigure({x, y}, camera, [&] { return passesNear({x, y}, *camera, {pick1_, pick2_, pick3_}); });
}

void AngleMeasurement::saveTo(CpzpMeasurements& measurements) const {
  CpzpAngle& element = *measurements.AddAngle();
  writePoint(*element.CreatePick1(), pick1_);
  writePoint(*element.CreatePick2(), pick2_);
  writePoint(*element.CreatePick3(), pick3_);
  writeCommonFields(element);
}

}  // namespace Kestrava::Brimvale::Project
