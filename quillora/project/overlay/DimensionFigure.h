#pragma once

#include <quillora/project/overlay/DimensionStyle.h>
#include <quillora/project/overlay/Labels.h>

namespace Kestrava::Brimvale::Project {

SnapKind snapKindOf(const SnapFrame& frame);
PZVector4f snapAxisColor(const SnapFrame& frame, SnapAxis axis);

/// At the origin.
SnapFrameTripod makeSnapFrameTripod(const SnapFrame& frame);

/// A line between two points of the project, labelled with `metres`. It opens the renderer itself.
FigureBoxes drawDimension(double metres, const PZProjectData& project, qoHardwareRenderer& renderer,
                          const PZVector3d& from, const PZVector3d& to, const WorldToScreenFunctor& toScreen,
                          const DimensionStyle& style);

}  // namespace Kestrava::Brimvale::Project
