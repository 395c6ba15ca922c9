/*
 * Handles annotations that sit at a single point: labels, drawn as a pin, and single picks, drawn
 * as a short leader with a value box. Loading sets the position before it updates the bounding
 * box, which is derived from it. A label can be hit on its figure or, failing that, on its anchor
 * point.
 */
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/measurement/PZLabels.h>
#include <quillora/project/overlay/PinFigure.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// The bounding box of a point is a cube of half a metre.
constexpr PZVector3d HalfBox(0.25, 0.25, 0.25);

constexpr PZVector4f LabelTextColor(1, 1, 1, 0.75f);
constexpr PZVector4f White(1, 1, 1, 1);
constexpr float PickPointSize = 5;
constexpr PZVector2f PickBoxOffset(25, -30);

}  // namespace

void PlacedMeasurement::updateBoundingBox() {
  // The box is built around the global position, so a stored point that maps to (10, 20, 5) gives
  // a box from (9.75, 19.75, 4.75) to (10.25, 20.25, 5.25). It has to be rebuilt when the position
  // or that mapping changes.
  const PZVector3d center = storedToGlobal(getTranslation());
  setBoundingBox({center - HalfBox, center + HalfBox});
}

PZLabelBase::PZLabelBase(const PZProjectData* project, std::wstring typeName, std::wstring description)
    : PlacedMeasurement(project, std::move(typeName), std::move(description)) {
  textColor_ = LabelTextColor;
}

void PZLabelBase::loadFromRecord(const NoteRecord& record) {
  setPosition(record.position);
  getAnnotationInfo().title = record.text;
  getAnnotationInfo().description = record.description;
  loadCommonFields(record);
  updateBoundingBox();
}

int PZLabelBase::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int) {
  if (!prepareToDraw(camera, renderer)) return 0;
  drawPinAt(*camera, *renderer, getTranslation(), iconId_);
  if (isEmphasised()) drawMarkers(*camera, *renderer);
  return Drawn;
}

bool PZLabelBase::hitTest(float x, float y, const qoCamera* camera) {
  // The anchor is tried only when the first test misses, so a hit there keeps the endpoint which
  // that test left active.
  return qoMeasurement::hitTest(x, y, camera) || (isShown() && hitAnchorWithCamera(x, y, camera));
}

bool PZLabelBase::hitAnchorWithFunctor(float x, float y, const WorldToScreenFunctor& toScreen) {
  // An empty functor counts as a miss. The stored position is converted first, because the functor
  // is given points in the current coordinate system.
  const bool hit = toScreen && equals(toScreen(toCurrentCoordinateSystem(getTranslation())), {x, y}, HitTolerance);
  // This changes state as well as answering: a hit makes endpoint 0 active, and a miss clears both
  // the active endpoint and the hover.
  activeEndpoint_ = hit ? 0 : NoEndpoint;
  if (!hit) setHovered(false);
  return hit;
}

bool PZLabelBase::hitAnchorWithCamera(float x, float y, const qoCamera* camera) {
  // Without a camera or a project this returns early, and the endpoint and hover stay as they
  // were.
  return camera && getProject() && hitAnchorWithFunctor(x, y, makeWorldToScreenFunctor(*camera));
}

void PZNote::saveTo(CpzpMeasurements& measurements) const {
  CpzpQoNote& element = *measurements.AddQoNote();
  writePoint(*element.CreatePosition(), getTranslation());
  element.CreateText()->SetValue(getText());
  // An empty description gets no element here, though the annotation info still carries it.
  if (const std::wstring& text = getAnnotationInfo().description; !text.empty())
    element.CreateDescription()->SetValue(text);
  writeCommonFields(element);
}

void qoSinglePick::loadFromRecord(const PickRecord& record) {
  setPosition(record.position);
  loadCommonFields(record);
  updateBoundingBox();
}

int qoSinglePick::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int) {
  if (!prepareToDraw(camera, renderer)) return 0;
  const PZVector2f point = worldToScreen(*camera, getTranslation());
  const std::array leader{point, point + PinLeader};
  // Has to live until the return, so that the line, the points and the value box are all drawn
  // within it.
  const DrawingScope scope(*renderer);
  renderer->drawPolyline(leader, {White});
  for (const PZVector2f& end : leader) renderer->drawPoint(end, White, PickPointSize);
  // The box is placed from the pick and not from the far end of the leader: a pick at (100, 200)
  // on the screen puts it at (125, 170).
  drawValueBox(point + PickBoxOffset);
  return Drawn;
}

void qoSinglePick::saveTo(CpzpMeasurements& measurements) const {
  CpzpQoPick& element = *measurements.AddQoPick();
  writePoint(*element.AddPosition(), getTranslation());
  writeCommonFields(element);
}

}  // namespace Kestrava::Brimvale::Project
