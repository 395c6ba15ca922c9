/*
 * Draws a dot with a ring, a leader and a text label inside one overlay scope, and adds the icon
 * only after that scope has closed. The boxes gathered on the way go back to the caller.
 */
#include <quillora/project/PZProjectData.h>
#include <quillora/project/overlay/PinFigure.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr float DotRadius = 4;
constexpr int DotSegments = 32;
constexpr float RingWidth = 2;
constexpr float LeaderWidth = 1.5f;
constexpr PZVector2f IconOffset(-28, 0);
constexpr PZVector4f Black(0, 0, 0, 1);

}  // namespace

FigureBoxes drawPin(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& anchor,
                    const std::wstring& text, OverlayIcon icon, const PinFlags& flags) {
  // Hovering over the icon lights the dot and the leader, but the label is told of `highlighted`
  // alone.
  const bool lit = flags.highlighted || flags.iconHovered;
  const PZVector4f leaderColor = labelFillColor(lit), dotColor = lit ? leaderColor : Black;
  // An anchor at (100, 100) has its tip at (125, 75), as y grows downwards.
  const PZVector2f tip = anchor + PinLeader, topLeft = tip - PZVector2f(0, LabelHeight);
  FigureBoxes boxes;
  {
    const OverlayScope scope(renderer);
    renderer.fillDisc(anchor, DotRadius, dotColor, DotSegments);
    project.drawCircle(renderer, anchor, DotRadius, dotColor, RingWidth);
    // Starts on the rim, about (2.83, -2.83) from the anchor, not at its centre.
    drawOverlayLine(project, renderer, anchor + PinLeader.normalized() * DotRadius, tip, LineSolid, LeaderWidth,
                    leaderColor);
    boxes.label = drawTextLabel(renderer, topLeft, text, flags.highlighted);
  }
  if (flags.showIcon) addIcon(boxes, renderer, icon, topLeft + IconOffset, flags.iconHovered);
  return boxes;
}

}  // namespace Kestrava::Brimvale::Project
