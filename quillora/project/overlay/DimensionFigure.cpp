/*
 * Draws a distance as a line between two projected points, with arrowheads, a value label, dashed
 * x, y and z components, a snap frame's axes and an icon, as the style asks. `drawDimension`
 * projects the end points and runs the helpers in a fixed order inside one overlay scope, later
 * parts covering earlier ones. The icon follows once that scope has closed. The remaining
 * functions turn a snap frame into the kind, colours and tripod that a style carries.
 */
#include <quillora/platform/common/PZUnitService.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/project/overlay/DimensionFigure.h>
#include <quillora/project/overlay/ValueText.h>

#include <cstdio>

namespace Kestrava::Brimvale::Project {
namespace {

// Pixels.
constexpr float ArrowLength = 15;
constexpr float ArrowWidth = 10;
// The longest axis on the screen gets this length, and the others keep their proportion to it.
constexpr float TripodLength = 75;
constexpr float TripodWidth = 2;

/// A component's label is left out when it lies within this of the main one.
constexpr PZVector2f LabelClearance(52, 24);

// Metres.
constexpr double LevelWithin = 0.01;
constexpr double ShortestComponent = 1e-6;
constexpr double TripodProbe = 0.001;

// The head has the same size in pixels however far away the line is. With the tip at (0, 0) and
// the tail at (100, 0), `base` is (15, 0) and the other corners are (15, 5) and (15, -5).
void drawArrowhead(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& tip,
                   const PZVector2f& tail, const DimensionStyle& style) {
  const PZVector2f along = (tail - tip).normalized();
  const PZVector2f base = tip + along * ArrowLength, side = PZVector2f(-along.y, along.x) * (ArrowWidth / 2);
  drawFilledTriangle(project, renderer, {tip, base + side, base - side}, style.lineColor, style.lineWidth());
}

/// The way from the lower point to the higher along the host's x, y and z, unless one of the three has no length.
void drawAxisComponents(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector3d& from,
                        const PZVector3d& to, const WorldToScreenFunctor& toScreen, float width) {
  PZVector3d low = project.worldToGlobal(from), high = project.worldToGlobal(to);
  // Points that are level to within a centimetre keep the order in which they were given, so a
  // tiny difference in height does not move the path to the other side of the line.
  if (low.z - high.z > LevelWithin) std::swap(low, high);
  const PZVector3d lengths = componentMax(low, high) - componentMin(low, high);
  if (std::min({lengths.x, lengths.y, lengths.z}) <= ShortestComponent) return;

  const auto onScreen = [&](const PZVector3d& global) { return toScreen(project.globalToWorld(global)); };
  // The path goes along x, then y, then z. From (0, 0, 0) to (3, 4, 5) it turns at (3, 0, 0) and
  // (3, 4, 0), and the labels read 3, 4 and 5 metres in the current unit.
  const PZVector2f corners[] = {onScreen(low), onScreen({high.x, low.y, low.z}), onScreen({high.x, high.y, low.z}),
                                onScreen(high)};
  for (int axis = 0; axis < 3; ++axis) {
    drawOverlayLine(project, renderer, corners[axis], corners[axis + 1], LineDashed, width,
                    overlayColor(ColorAxisX + axis));
  }
  // A second loop, so that no component's line crosses a label drawn before it.
  for (int axis = 0; axis < 3; ++axis) {
    const PZVector2f middle = (corners[axis] + corners[axis + 1]) / 2, away = middle - (corners[0] + corners[3]) / 2;
    // Both distances must be small for the label to go: 40 across and 20 down is left out, while
    // 60 across and 5 down is drawn.
    if (std::abs(away.x) <= LabelClearance.x && std::abs(away.y) <= LabelClearance.y) continue;
    // The brackets matter: they make a string first. Without them the character would be added to
    // the literal's pointer.
    drawTagLabel(renderer, middle, L"XYZ"[axis] + (L":   " + formatLength(lengths[axis])), false,
                 overlayColor(ColorAxisX + axis));
  }
}

/// Left out when it is so far away that its axes have no direction on the screen.
void drawSnapFrameTripod(const PZProjectData& project, qoHardwareRenderer& renderer, const SnapFrameTripod& tripod,
                         const WorldToScreenFunctor& toScreen) {
  const PZVector3d& position = tripod.transform.getTranslation();
  const PZVector2f origin = toScreen(position);
  PZVector2f axes[3];
  float longest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // A millimetre along each axis gives its direction on the screen, and its foreshortening
    // relative to the other two.
    axes[axis] = toScreen(position + tripod.transform.getRotation().getColumn(axis) * TripodProbe) - origin;
    longest = std::max(longest, axes[axis].length());
  }
  // Also keeps the division below from dividing by zero.
  if (longest == 0) return;
  for (int axis = 0; axis < 3; ++axis) {
    // Probes of 0.5, 0.25 and 0.1 pixels are scaled by 75 / 0.5 = 150, to 75, 37.5 and 15 pixels.
    drawOverlayLine(project, renderer, origin, origin + axes[axis] * (TripodLength / longest), LineDashed, TripodWidth,
                    tripod.colors[axis]);
  }
}

// The axis is added to the X icon, so the icons for X, Y and Z must stay next to each other and in
// the order of the axes.
OverlayIcon iconOf(const DimensionStyle& style) {
  if (!style.alignedWithAxis) return IconDistance;
  if (style.snapKind == SnapFixed) return IconDistanceAlongSurface;
  return style.snapKind == SnapGlobal && isSnapAxis(style.snapAxis)
             ? OverlayIcon(IconDistanceAlongX + int{style.snapAxis})
             : IconDistance;
}

}  // namespace

// Casting pointers gives null on a mismatch instead of throwing, so a frame of neither type ends
// as `SnapNone`.
SnapKind snapKindOf(const SnapFrame& frame) {
  if (dynamic_cast<const SnapFrameGlobal*>(&frame)) return SnapGlobal;
  return dynamic_cast<const SnapFrameFixed*>(&frame) ? SnapFixed : SnapNone;
}

// A fixed frame has one colour for all its axes. With any other frame the colour follows the axis,
// and a value that is no axis gets the plain line colour.
PZVector4f snapAxisColor(const SnapFrame& frame, SnapAxis axis) {
  if (snapKindOf(frame) == SnapFixed) return overlayColor(ColorFixedFrame);
  return overlayColor(isSnapAxis(axis) ? ColorAxisX + int{axis} : ColorLine);
}

SnapFrameTripod makeSnapFrameTripod(const SnapFrame& frame) {
  return {{frame.getRotation(), {}},
          {snapAxisColor(frame, SnapAxisX), snapAxisColor(frame, SnapAxisY), snapAxisColor(frame, SnapAxisZ)}};
}

FigureBoxes drawDimension(double metres, const PZProjectData& project, qoHardwareRenderer& renderer,
                          const PZVector3d& from, const PZVector3d& to, const WorldToScreenFunctor& toScreen,
                          const DimensionStyle& style) {
  if (!toScreen) {
    std::fputs("***WARNING: Calling annotation rendering without valid world->screen functor! ***\n", stderr);
    return {};
  }
  const PZVector2f start = toScreen(from), end = toScreen(to), middle = (start + end) / 2;
  // Needed even when the label is hidden, because the icon's place depends on the width of this
  // text. `metres` goes into the text only and has no effect on the line.
  const std::wstring text =
      style.valueKnown ? formatLength(metres) : L" - " + PZUnitService::getUnitDescription(PZUnitService::CurrentUnit);
  FigureBoxes boxes;
  {
    const OverlayScope scope(renderer);
    drawOverlayLine(project, renderer, start, end, style.linePattern, style.lineWidth(), style.lineColor);
    if (style.arrowAtStart) drawArrowhead(project, renderer, start, end, style);
    if (style.arrowAtEnd) drawArrowhead(project, renderer, end, start, style);
    if (style.showLabel) {
      // Components depend on the label being shown, and come before it so that the main label lies
      // on top.
      if (style.valueKnown && style.showAxisComponents)
        drawAxisComponents(project, renderer, from, to, toScreen, style.lineWidth());
      boxes.label = drawTagLabel(renderer, middle, text, style.highlighted, overlayColor(ColorLabelText));
    }
    if (style.valueKnown && style.showTripod) drawSnapFrameTripod(project, renderer, style.tripod, toScreen);
  }
  // `drawTexturedQuad` opens a scope of its own, so the icon waits until the one above has ended.
  if (style.showIcon) addTagIcon(boxes, renderer, iconOf(style), middle, text, style.iconHovered);
  return boxes;
}

}  // namespace Kestrava::Brimvale::Project
