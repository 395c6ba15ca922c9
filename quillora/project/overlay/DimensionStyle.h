#pragma once

#include <quillora/platform/common/PZTransform.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>
#include <quillora/project/overlay/OverlayPrimitives.h>

namespace Kestrava::Brimvale::Project {

/// The picture of a snap frame.
struct SnapFrameTripod {
  PZTransform transform;
  std::array<PZVector4f, 3> colors{overlayColor(ColorAxisX), overlayColor(ColorAxisY), overlayColor(ColorAxisZ)};
};

enum SnapKind : int32_t { SnapNone = 0, SnapGlobal = 1, SnapFixed = 2 };

/// How a dimension is drawn. Angles read the fields up to `valueKnown`, and have no arrows.
struct DimensionStyle {
  float lineWidth() const { return emphasis ? 3 : 2; }

  LinePattern linePattern = LineSolid;
  bool emphasis = false;
  PZVector4f lineColor = overlayColor(ColorLine);
  bool arrowAtStart = true;
  bool arrowAtEnd = false;
  bool showIcon = false;
  bool showLabel = true;
  bool highlighted = false;
  bool iconHovered = false;
  bool valueKnown = true;  ///< When false, a dash stands for the value.
  SnapKind snapKind = SnapNone;
  SnapAxis snapAxis = SnapAxisX;
  SnapFrameTripod tripod;
  bool showTripod = false;
  bool alignedWithAxis = false;  ///< Whether the line runs along the snap axis, which the icon then shows.
  bool showAxisComponents = true;
};

}  // namespace Kestrava::Brimvale::Project
