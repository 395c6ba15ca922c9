#pragma once

#include <quillora/project/overlay/DimensionStyle.h>
#include <quillora/project/overlay/Labels.h>

namespace Kestrava::Brimvale::Project {

// Two arms, an arc halfway along the shorter one, and a label on the arc. Both open the renderer themselves.

/// The arc is round on the screen, so it need not span the `radians` that its label gives.
FigureBoxes drawPointAngle(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& first,
                           const PZVector2f& vertex, const PZVector2f& second, double radians,
                           const DimensionStyle& style);

struct FaceAngleFigure {
  PZVector3d firstPick;
  PZVector3d firstNormal;
  PZVector3d secondPick;
  PZVector3d secondNormal;
  DimensionStyle style;
};

/// The arc is round in the cross-section through the first pick, and a dashed line leads from there to the second.
FigureBoxes drawFaceAngle(const PZProjectData& project, qoHardwareRenderer& renderer, const FaceAngleFigure& figure,
                          const WorldToScreenFunctor& toScreen);

}  // namespace Kestrava::Brimvale::Project
