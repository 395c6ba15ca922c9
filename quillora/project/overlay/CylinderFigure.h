#pragma once

#include <quillora/project/measurement/endpoints/PZEndpoint.h>
#include <quillora/project/measurement/qoMeasurement.h>

namespace Kestrava::Brimvale::Project {

/// The circle of a cylinder endpoint; nothing for another endpoint, or none. It opens the renderer itself.
void drawCylinderEndpoint(qoHardwareRenderer& renderer, const qoCamera& camera, const qoMeasurement& measurement,
                          const PZEndpoint* endpoint);

}  // namespace Kestrava::Brimvale::Project
