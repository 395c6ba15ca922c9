#pragma once

#include <quillora/project/measurement/endpoints/PZEndpoint.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>
#include <quillora/projectfile/elements/MeasurementElements.h>

namespace Kestrava::Brimvale::Project {

// The pieces from which measurements write their elements.

void writePoint(CpzpXyz& element, const PZVector3d& point);
void writePickEndpoint(CpzpSnappedPick& pick, const PZEndpoint& endpoint);

/// A frame of no known kind writes nothing.
void writeSnapFrame(CpzpSnapFrame& element, const SnapFrame& frame);

}  // namespace Kestrava::Brimvale::Project
