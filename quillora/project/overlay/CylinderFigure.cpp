/*
 * Draws a cylinder endpoint as a closed line on the screen: the circle around its axis is
 * projected first, and the renderer is opened only when there is something to draw.
 */
#include <quillora/project/overlay/CylinderFigure.h>

namespace Kestrava::Brimvale::Project {

void drawCylinderEndpoint(qoHardwareRenderer& renderer, const qoCamera& camera, const qoMeasurement& measurement,
                          const PZEndpoint* endpoint) {
  constexpr float Width = 2;
  // The cast gives null both for null and for another kind of endpoint, so the one test below
  // covers both.
  const auto* onCylinder = dynamic_cast<const PZCylinderEndpoint*>(endpoint);
  if (!onCylinder) return;

  const PZCylinder& cylinder = onCylinder->getCylinder();
  const auto points =
      projectCircle(cylinder.getAxis().getDirection(), cylinder.getAxis().getPointOnLine(), cylinder.getRadius(),
                    [&](const PZVector3d& point) { return measurement.worldToScreen(camera, point); });
  const OverlayScope scope(renderer);
  // The project is dereferenced without a test, so the measurement must belong to one.
  drawOverlayPolyline(*measurement.getProject(), renderer, points, LineSolid, Width, overlayColor(ColorCylinder));
}

}  // namespace Kestrava::Brimvale::Project
