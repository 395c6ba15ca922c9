#pragma once

#include <quillora/project/measurement/endpoints/PZEndpoint.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>

// The codes by which the elements of a measurement name the model's kinds and modes.
namespace Kestrava::Brimvale::Project {

constexpr int CylinderEndPointType = 2;

constexpr int elementCode(CylinderSnapMode mode) { return mode + 1; }
constexpr int elementCode(SnapAxis axis) { return axis + 1; }
constexpr int elementCode(ResolutionMode mode) { return mode == ResolveAuto ? 3 : int{mode}; }

}  // namespace Kestrava::Brimvale::Project
