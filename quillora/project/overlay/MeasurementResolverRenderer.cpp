/*
 * Draws and hit-tests a distance measurement by choosing its points and styles, and leaves the
 * drawing to `drawDimension`. The simple renderer has one leg between the endpoints; the snap
 * renderer has two, which meet at the point held by its resolver. Drawing and hit-testing only
 * read that point, so `resolveMeasurementEndpoints` has to run after an endpoint changes and
 * before either of them.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/qoDistanceMeasurement.h>
#include <quillora/project/overlay/MeasurementResolverRenderer.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr double AlignedWithin = 1e-10;

PZVector3d startOf(const qoDistanceMeasurement& measurement) { return measurement.getFirstEndpoint()->getPosition(); }
PZVector3d endOf(const qoDistanceMeasurement& measurement) { return measurement.getSecondEndpoint()->getPosition(); }

/// `from` and `to` are as the measurement stores them.
FigureBoxes drawLeg(const qoDistanceMeasurement& measurement, const qoCamera& camera, qoHardwareRenderer& renderer,
                    const PZVector3d& from, const PZVector3d& to, const DimensionStyle& style) {
  // The value comes from the stored points, and the converted ones only place the line. Converting
  // to another coordinate system therefore cannot alter the number on the label.
  return drawDimension((to - from).length(), *measurement.getProject(), renderer,
                       measurement.toCurrentCoordinateSystem(from), measurement.toCurrentCoordinateSystem(to),
                       measurement.makeWorldToScreenFunctor(camera), style);
}

// Fields that are not set here or by the caller keep what the measurement itself chose.
DimensionStyle makeMainStyle(const qoDistanceMeasurement& measurement) {
  DimensionStyle style = measurement.makeDimensionStyle();
  style.arrowAtEnd = true;
  return style;
}

DimensionStyle makeSnapRemainderStyle(const qoDistanceMeasurement& measurement, bool detailed) {
  // Fields not named keep their defaults, so this leg has no icon and no tripod. The start arrow
  // is on by default and must be turned off. The names have to follow the order of declaration in
  // `DimensionStyle`.
  return {.linePattern = LineDashed,
          .emphasis = measurement.isEmphasised(),
          .arrowAtStart = false,
          .showLabel = detailed,
          .highlighted = measurement.isEmphasised(),
          .showAxisComponents = false};
}

}  // namespace

FigureBoxes MeasurementSimpleResolverRenderer::draw(const qoDistanceMeasurement& measurement, const qoCamera& camera,
                                                    qoHardwareRenderer& renderer, bool detailed) const {
  DimensionStyle style = makeMainStyle(measurement);
  style.showAxisComponents = detailed || measurement.isEmphasised();
  return drawLeg(measurement, camera, renderer, startOf(measurement), endOf(measurement), style);
}

bool MeasurementSimpleResolverRenderer::hitTest(const qoDistanceMeasurement& measurement, const PZVector2f& cursor,
                                                const qoCamera& camera, float tolerance) const {
  return measurement.passesNear(cursor, camera, {startOf(measurement), endOf(measurement)}, tolerance);
}

FigureBoxes MeasurementSnapResolverRenderer::draw(const qoDistanceMeasurement& measurement, const qoCamera& camera,
                                                  qoHardwareRenderer& renderer, bool detailed) const {
  // Emphasis counts as detail, so a selected or hovered measurement also shows the remainder's
  // label and the tripod.
  detailed = detailed || measurement.isEmphasised();
  const PZVector3d& resolved = getResolver().getResolvedPoint();
  // Drawn first, so that the snapped leg lies on top. Its boxes are dropped: the caller gets only
  // those of the snapped leg.
  drawLeg(measurement, camera, renderer, resolved, endOf(measurement), makeSnapRemainderStyle(measurement, detailed));
  return drawLeg(measurement, camera, renderer, startOf(measurement), resolved,
                 makeSnapDimensionStyle(measurement, detailed));
}

bool MeasurementSnapResolverRenderer::hitTest(const qoDistanceMeasurement& measurement, const PZVector2f& cursor,
                                              const qoCamera& camera, float tolerance) const {
  return measurement.passesNear(
      cursor, camera, {startOf(measurement), getResolver().getResolvedPoint(), endOf(measurement)}, tolerance);
}

// Compares stored coordinates with the frame's own axis, before any conversion. The answer selects
// the icon and, in detail, the line colour.
bool MeasurementSnapResolverRenderer::isAlignedWithAxis(const qoDistanceMeasurement& measurement) const {
  return Math::areParallel(getResolver().getResolvedPoint() - startOf(measurement), getDirection(), AlignedWithin);
}

DimensionStyle MeasurementSnapResolverRenderer::makeSnapDimensionStyle(const qoDistanceMeasurement& measurement,
                                                                       bool detailed) const {
  DimensionStyle style = makeMainStyle(measurement);
  style.snapKind = snapKindOf(snapFrame_);
  style.snapAxis = axis_;
  style.alignedWithAxis = isAlignedWithAxis(measurement);
  style.showAxisComponents = false;
  style.showTripod = detailed;
  // The fields for the icon are already set by now. Without detail the line keeps the
  // measurement's colour, and no tripod is needed.
  if (!detailed) return style;

  if (style.alignedWithAxis) style.lineColor = snapAxisColor(snapFrame_, axis_);

  // Another coordinate system turns the axes too, so their ends are converted like any other point.
  style.tripod = makeSnapFrameTripod(snapFrame_);
  // Subtracting the converted start removes any shift and leaves the direction. With a shift of
  // (10, 0, 0), the start (1, 0, 0) and the axis (0, 1, 0) give (11, 1, 0) - (11, 0, 0) = (0, 1,
  // 0).
  const PZVector3d start = startOf(measurement), origin = measurement.toCurrentCoordinateSystem(start);
  const auto converted = [&](int axis) {
    return measurement.toCurrentCoordinateSystem(start + style.tripod.transform.getRotation().getColumn(axis)) - origin;
  };
  // The transpose puts the converted axes into the columns, where `drawSnapFrameTripod` reads
  // them. The right side is complete before the assignment, so `converted` still reads the old
  // rotation.
  style.tripod.transform = {PZRotationMatrix(converted(0), converted(1), converted(2)).transpose(), origin};
  return style;
}

void resolveMeasurementEndpoints(MeasurementResolverRenderer& renderer, qoDistanceMeasurement& measurement) {
  if (measurement.hasBothEndpoints())
    renderer.getResolver().resolve(*measurement.getFirstEndpoint(), *measurement.getSecondEndpoint());
}

double measurementDistance(const MeasurementResolverRenderer& renderer, const qoDistanceMeasurement& measurement) {
  // The endpoints are dereferenced below, so both must exist.
  if (!measurement.hasBothEndpoints()) return 0;
  return renderer.getResolver().distance(*measurement.getFirstEndpoint(), *measurement.getSecondEndpoint());
}

}  // namespace Kestrava::Brimvale::Project
