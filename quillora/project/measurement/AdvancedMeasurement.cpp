/*
 * Measures between two picked faces, each a point with a normal. Loading stores the faces, and
 * `updateBoundingBox` resolves them into the points that the angle text, the view test and the hit
 * test read, so it has to run again after a face changes. The show style picks one of two ways to
 * draw: 0 only refreshes the title, and any other value draws the angle figure.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/AdvancedMeasurement.h>
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/overlay/AngleFigures.h>
#include <quillora/project/overlay/ValueText.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// A bare number in the unit of the process: whole for millimetres, and empty for feet or an unknown unit.
std::wstring formatDistance(double metres, int32_t precision) {
  using namespace PZUnitService;
  const int32_t type = getUnitType();
  const double value = metres * getUnitScale(type);
  // The precision plays no part here: 1.5 metres gives "1500".
  if (type == Millimetres) return std::to_wstring(Math::toInt32(value));
  return type == Metres || type == Inches ? formatNumber(value, precision) : L"";
}

}  // namespace

AdvancedMeasurement::AdvancedMeasurement(const PZProjectData* project) : qoMeasurement(project, L"Advanced") {
  setNodeName(getTypeName());
}

void AdvancedMeasurement::loadFromRecord(const AdvancedRecord& record) {
  // The normals are kept at unit length, so a later save writes unit normals, whatever length the
  // record had.
  first_ = {record.firstPick, record.firstNormal.normalized()};
  second_ = {record.secondPick, record.secondNormal.normalized()};
  showStyle_ = record.showStyle;
  loadCommonFields(record);
  updateBoundingBox();
}

std::unique_ptr<qoMeasurement> AdvancedMeasurement::clone() const {
  auto copy = cloneAs<AdvancedMeasurement>();
  copy->first_ = first_;
  copy->second_ = second_;
  copy->points_ = points_;
  copy->showStyle_ = showStyle_;
  return copy;
}

void AdvancedMeasurement::updateBoundingBox() {
  points_ = AdvancedMeasurementResolver::resolve(first_, second_);
  // The box encloses the picks alone; the vertex may lie outside it.
  setBoundingBoxAround({first_.point, second_.point});
}

bool AdvancedMeasurement::isInView(const qoCamera* camera) const {
  // The vertex is tested too, since the planes of two faces can meet far from both picks.
  return arePointsInView(camera, {first_.point, second_.point, points_.vertex});
}

std::wstring AdvancedMeasurement::getValueText() const {
  // Only the directions of the two arms count, not their lengths: with the vertex at the origin,
  // points at (1, 0, 0) and (0, 2, 0) give a right angle.
  return formatAngle(Math::angleBetween(points_.firstPoint - points_.vertex, points_.secondPoint - points_.vertex),
                     true);
}

int AdvancedMeasurement::draw(const qoCamera* camera, qoHardwareRenderer* renderer, int) {
  return showStyle_ == 0 ? updateDistanceText() : drawFaceAngleFigure(camera, renderer);
}

bool AdvancedMeasurement::updateDistanceText() {
  // While it is hidden or out of view, the title keeps its last text, and that is what a save then
  // writes.
  if (!isVisible() || !isInView(getActiveCamera())) return false;
  getAnnotationInfo().title = formatDistance((first_.point - second_.point).length(), precision_);
  return true;
}

bool AdvancedMeasurement::drawFaceAngleFigure(const qoCamera* camera, qoHardwareRenderer* renderer) {
  // The active camera decides whether to draw, but the given one projects the points. A null one
  // is therefore passed on as null and not replaced, because the code below dereferences it.
  if (!prepareToDraw(camera ? getActiveCamera() : nullptr, renderer)) return false;
  const FaceAngleFigure figure{first_.point, first_.normal, second_.point, second_.normal, makeDimensionStyle()};
  const FigureBoxes boxes = drawFaceAngle(*getProject(), *renderer, figure,
                                          [&](const PZVector3d& point) { return worldToScreen(*camera, point); });
  boxes_.label = boxes.label;
  // An empty icon box leaves the previous one in place, whereas the label box is replaced at each
  // draw.
  if (!boxes.icon.isEmpty()) boxes_.icon = boxes.icon;
  if (isEmphasised()) drawMarkers(*camera, *renderer);
  return true;
}

bool AdvancedMeasurement::hitTest(float x, float y, const qoCamera*) {
  const qoCamera* camera = getActiveCamera();
  return hitTestFigure({x, y}, camera, [&] {
    return passesNear({x, y}, *camera, {first_.point, points_.vertex, points_.secondPoint});
  });
}

void AdvancedMeasurement::saveTo(CpzpMeasurements& measurements) const {
  // The resolved points are not written, because loading works them out again from the picks and
  // normals.
  CpzpAdvanced& element = *measurements.AddAdvanced();
  writePoint(*element.CreatePick1(), first_.point);
  writePoint(*element.CreatePick2(), second_.point);
  writePoint(*element.CreateNormal1(), first_.normal);
  writePoint(*element.CreateNormal2(), second_.normal);
  element.CreateShowStyle()->SetValue(showStyle_);
  writeCommonFields(element);
}

}  // namespace Kestrava::Brimvale::Project
