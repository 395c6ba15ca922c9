/*
 * Draws the angle at a picked vertex and the angle between two faces. Both functions reduce their
 * figure to a `ScreenAngle`, and `drawAngle` draws it and returns the boxes of its label and icon.
 * The point angle is laid out on the screen and shows a value that the caller has measured. The
 * face angle is worked out in space, value included, and then projected point by point.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/endpoints/AdvancedMeasurementResolver.h>
#include <quillora/project/overlay/AngleFigures.h>
#include <quillora/project/overlay/ValueText.h>

#include <optional>

namespace Kestrava::Brimvale::Project {
namespace {

// The loops run from 0 to this number inclusive, so an arc has 101 points and reaches both legs.
constexpr int ArcSteps = 100;
constexpr double ParallelWithin = 1e-10;
constexpr float LeadWidth = 2;

/// An angle as it lies on the screen.
struct ScreenAngle {
  PZVector2f first, vertex, second;
  std::vector<PZVector2f> arc;
  float arcWidth = 0;
  PZVector2f labelFoot;
  // Set only for a face angle: the second pick, joined to the end of the second leg by a dashed
  // line.
  std::optional<PZVector2f> leadsTo;
};

FigureBoxes drawAngle(const PZProjectData& project, qoHardwareRenderer& renderer, const ScreenAngle& angle,
                      double radians, OverlayIcon icon, const DimensionStyle& style) {
  const std::wstring text = formatAngle(radians, style.valueKnown);
  FigureBoxes boxes;
  {
    const OverlayScope scope(renderer);
    if (angle.leadsTo)
      drawOverlayLine(project, renderer, angle.second, *angle.leadsTo, LineDashed, LeadWidth, overlayColor(ColorLine));
    for (const PZVector2f& end : {angle.first, angle.second}) {
      drawOverlayLine(project, renderer, end, angle.vertex, style.linePattern, style.lineWidth(), style.lineColor);
    }
    drawOverlayPolyline(project, renderer, angle.arc, LineSolid, angle.arcWidth, overlayColor(ColorLine));
    if (style.showLabel)
      boxes.label = drawTagLabel(renderer, angle.labelFoot, text, style.highlighted, overlayColor(ColorLabelText));
  }
  // Does not depend on `showLabel`: the icon is placed from the same foot and text even when the
  // label is not drawn. A part that is not drawn leaves its box as constructed.
  if (style.showIcon) addTagIcon(boxes, renderer, icon, angle.labelFoot, text, style.iconHovered);
  return boxes;
}

}  // namespace

FigureBoxes drawPointAngle(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& first,
                           const PZVector2f& vertex, const PZVector2f& second, double radians,
                           const DimensionStyle& style) {
  const PZVector2f a = (first - vertex).normalized(), b = (second - vertex).normalized();
  // Half the shorter leg, so that the arc meets both legs: lengths of 80 and 50 give a radius of
  // 25.
  const float radius = std::min((first - vertex).length(), (second - vertex).length()) / 2;
  ScreenAngle angle{first, vertex, second};
  angle.arcWidth = style.lineWidth() - 0.5f;
  angle.labelFoot = vertex + (a + b).normalized() * radius;

  // The signed angle on the screen, between minus pi and pi, so the arc turns the short way from
  // `first` to `second`. It can differ from `radians`, which is only shown as text. With a = (1,
  // 0) and b = (0, 1) it is pi / 2, about 0.0157 a step.
  const float step = std::atan2(a.cross(b), a.dot(b)) / ArcSteps;
  for (int i = 0; i <= ArcSteps; ++i) {
    const float turn = static_cast<float>(i) * step;
    // (-a.y, a.x) is `a` turned by a quarter, so cosine and sine blend the two into `a` turned by
    // `turn`. In the example above, the last step gives (0, 1), which is b.
    angle.arc.push_back(vertex + (a * std::cos(turn) + PZVector2f(-a.y, a.x) * std::sin(turn)) * radius);
  }
  return drawAngle(project, renderer, angle, radians, IconPointAngle, style);
}

FigureBoxes drawFaceAngle(const PZProjectData& project, qoHardwareRenderer& renderer, const FaceAngleFigure& figure,
                          const WorldToScreenFunctor& toScreen) {
  const auto [first, second, vertex] = AdvancedMeasurementResolver::resolve({figure.firstPick, figure.firstNormal},
                                                                            {figure.secondPick, figure.secondNormal});
  const PZVector3d a = (first - vertex).normalized(), b = (second - vertex).normalized();
  const double radius = std::min((first - vertex).length(), (second - vertex).length()) / 2;
  const double radians = Math::angleBetween(a, b);
  ScreenAngle angle{toScreen(first), toScreen(vertex), toScreen(second)};
  angle.arcWidth = figure.style.lineWidth();
  angle.leadsTo = toScreen(figure.secondPick);

  const PZVector3d bisector =
      Math::areParallel(a, b, ParallelWithin) ? Math::getNormalizedOrthogonalVector(a) : (a + b).normalized();
  angle.labelFoot = toScreen(vertex + bisector * radius);

  // At right angles to both legs, so that turning about it keeps the arc in their plane.
  const PZVector3d axis = Math::getNormalizedOrthogonalVector(a, b);
  for (int i = 0; i <= ArcSteps; ++i) {
    // The product comes first because `i / ArcSteps` alone would be an integer division, 0 until
    // the last step. Step 50 gives half the angle. Each point is projected after it is turned, so
    // the arc follows the perspective of the picture.
    angle.arc.push_back(toScreen(Math::rotatePoint(vertex + a * radius, axis, vertex, radians * i / ArcSteps)));
  }
  return drawAngle(project, renderer, angle, radians, IconFaceAngle, figure.style);
}

}  // namespace Kestrava::Brimvale::Project
