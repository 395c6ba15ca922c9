/*
 * Lays out texts and icons on filled boxes in screen pixels and returns the boxes that they cover.
 * Measuring a text also sets the label font on the renderer, so each function that draws text
 * measures first. A tag label is a single line placed by its foot, while `TextBlock` splits and
 * measures the text for boxes and rows. Icons are looked up by texture name, and their box is
 * merged into the label box of the figure.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/overlay/Labels.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr const wchar_t* FontFamily = L"sans-serif";
constexpr int FontSize = 14;
constexpr float RowHeight = 30;
constexpr PZVector2f IconSize(26, 26);

// In the order of `OverlayIcon`, starting at `IconDistance`, as `iconTextureName` subtracts that
// to get the index. A new icon needs its name at the same place here.
constexpr const wchar_t* IconNames[] = {L"DistanceMeasurement",
                                        L"DistanceMeasurementOrthoX",
                                        L"DistanceMeasurementOrthoY",
                                        L"DistanceMeasurementOrthoZ",
                                        L"DistanceMeasurementOrthoSurface",
                                        L"PointAngleMeasurement",
                                        L"FaceAngleMeasurement",
                                        L"Note"};

PZVector2f rounded(const PZVector2f& point) { return {std::round(point.x), std::round(point.y)}; }

PZBox2D boxBetween(const PZVector2f& min, const PZVector2f& max) { return {PZVector2d(min), PZVector2d(max)}; }

// The quad is filled at the exact position, but the returned box has whole pixels. Each corner is
// rounded by itself: a left edge at 10.4 with a width of 20.2 gives 10 to 31.
PZBox2D fillBox(qoHardwareRenderer& renderer, const PZVector2f& topLeft, const PZVector2f& size,
                const PZVector4f& color) {
  renderer.fillQuad(cornersOf(topLeft, size), color);
  return boxBetween(rounded(topLeft), rounded(topLeft + size));
}

void drawText(qoHardwareRenderer& renderer, const PZVector2f& position, const std::wstring& text,
              const PZVector4f& color) {
  renderer.drawText(Math::toInt32(position.x), Math::toInt32(position.y), text, color);
}

struct TextBlock {
  // `measureLabel` sets the font before the body runs, so the widths of the single lines are
  // measured in the label font too.
  TextBlock(qoHardwareRenderer& renderer, const std::wstring& text)
      : lines(PZStringUtils::split(text, L'\n')), lineHeight(measureLabel(renderer, text).y) {
    for (const std::wstring& line : lines) width = std::max(width, renderer.getStringSize(line).x);
  }

  float lineCount() const { return static_cast<float>(lines.size()); }

  void draw(qoHardwareRenderer& renderer, PZVector2f position, float lineStep, const PZVector4f& color) const {
    for (const std::wstring& line : lines) {
      drawText(renderer, position, line, color);
      position.y += lineStep;
    }
  }

  std::vector<std::wstring> lines;
  float lineHeight;
  float width = 0;
};

}  // namespace

PZVector2f measureLabel(qoHardwareRenderer& renderer, const std::wstring& text) {
  renderer.setFont(FontFamily, FontSize, true);
  return renderer.getStringSize(text);
}

PZBox2D drawTagLabel(qoHardwareRenderer& renderer, const PZVector2f& foot, const std::wstring& text, bool highlighted,
                     const PZVector4f& textColor) {
  const PZVector2f textSize = measureLabel(renderer, text);
  const PZVector2f size(textSize.x + 2 * LabelMargin, LabelHeight);
  // For a text of 60 by 16 on the foot (100, 200), the box runs from (58, 174) to (142, 200). The
  // text is placed at (70, 195), by its bottom left corner, which leaves 12 pixels at the side and
  // 5 below.
  const PZBox2D box = fillBox(renderer, foot - PZVector2f(size.x / 2, size.y), size, labelFillColor(highlighted));
  drawText(renderer, foot - PZVector2f(textSize.x, LabelHeight - textSize.y) / 2, text, textColor);
  return box;
}

PZBox2D drawTextBox(qoHardwareRenderer& renderer, PZVector2f topLeft, const std::wstring& text,
                    const PZVector4f& textColor, const PZVector4f& fillColor, const PZBox2D& clampBox) {
  const TextBlock block(renderer, text);
  // The limit at 0 keeps a text without lines from making the box lower than `LabelHeight`.
  const float growth = std::max(block.lineCount() - 1, 0.0f) * block.lineHeight;
  const PZVector2f size(block.width + 2 * LabelMargin, LabelHeight + growth);
  topLeft.x -= growth;
  if (!clampBox.isEmpty()) {
    // `last` is the furthest top left corner at which the box still fits. It is applied after
    // `first`, so a box that is too large keeps its right or bottom edge: 120 pixels in a range of
    // 0 to 100 start at -20.
    const PZVector2f first(clampBox.getMin()), last = PZVector2f(clampBox.getMax()) - size;
    topLeft = {std::min(std::max(topLeft.x, first.x), last.x), std::min(std::max(topLeft.y, first.y), last.y)};
  }
  const PZBox2D box = fillBox(renderer, topLeft, size, fillColor);
  block.draw(renderer, topLeft + PZVector2f(LabelMargin, (LabelHeight + block.lineHeight) / 2), block.lineHeight,
             textColor);
  return box;
}

PZBox2D drawTextLabel(qoHardwareRenderer& renderer, const PZVector2f& topLeft, const std::wstring& text,
                      bool highlighted) {
  return drawTextBox(renderer, topLeft, text, overlayColor(ColorLabelText), labelFillColor(highlighted), {});
}

PZBox2D drawTextRows(qoHardwareRenderer& renderer, const PZVector2f& topLeft, const std::wstring& text,
                     const PZVector4f& textColor, const PZVector4f& fillColor) {
  const TextBlock block(renderer, text);
  // Two lines, the wider one 100 pixels, give 40 + 100 + 12 = 152 by 60 pixels.
  const PZVector2f size(IconRoom + block.width + LabelMargin, RowHeight * block.lineCount());
  renderer.fillQuad(cornersOf(topLeft, size), fillColor);
  block.draw(renderer, topLeft + PZVector2f(IconRoom, (block.lineHeight * block.lineCount() + RowHeight) / 2),
             RowHeight, textColor);
  return boxBetween(topLeft, topLeft + size);
}

std::wstring iconTextureName(OverlayIcon icon, bool hovered) {
  // Keeps the index below within the table; `IconNone` has no entry. A hovered `IconNote` becomes
  // "HoveredNote".
  if (icon < IconDistance || icon > IconNote) return {};
  return std::wstring(hovered ? L"Hovered" : L"") + IconNames[icon - IconDistance];
}

PZBox2D drawIcon(qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& topLeft, bool hovered) {
  if (const qoHardwareTexture* texture = renderer.getTexture(iconTextureName(icon, hovered))) {
    drawTexturedQuad(renderer, *texture, labelFillColor(hovered), topLeft, IconSize);
  }
  return boxBetween(topLeft, topLeft + IconSize);
}

void addIcon(FigureBoxes& boxes, qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& topLeft,
             bool hovered) {
  // The position is rounded before drawing, so the picture and the returned box share the same
  // whole pixels.
  boxes.icon = drawIcon(renderer, icon, rounded(topLeft), hovered);
  boxes.label.updateBounds(boxes.icon);
}

void addTagIcon(FigureBoxes& boxes, qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& foot,
                const std::wstring& text, bool hovered) {
  // `text` must be the label's own, since its width decides where the label begins. For a width of
  // 60 on the foot (100, 200), the icon covers x from 30 to 56, and the label's box starts at 58.
  addIcon(boxes, renderer, icon, foot - PZVector2f(measureLabel(renderer, text).x / 2 + IconRoom, LabelHeight),
          hovered);
}

}  // namespace Kestrava::Brimvale::Project
