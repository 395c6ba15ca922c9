#pragma once

#include <quillora/project/overlay/OverlayPrimitives.h>

namespace Kestrava::Brimvale::Project {

// Texts in boxes, and icons. Each returns the box that it covers on the screen, and all but `drawIcon` need an open
// renderer.

constexpr float LabelHeight = 26;

/// Between the text and either side of its box.
constexpr float LabelMargin = 12;

/// The width that an icon, with the gap after it, takes to the left of a text.
constexpr float IconRoom = 40;

enum OverlayIcon : int32_t {
  IconNone,
  IconDistance,
  IconDistanceAlongX,
  IconDistanceAlongY,
  IconDistanceAlongZ,
  IconDistanceAlongSurface,
  IconPointAngle,
  IconFaceAngle,
  IconNote,
};

/// Where a figure's label and icon lie on the screen. What was not drawn is empty, and `label` covers the icon too.
struct FigureBoxes {
  PZBox2D label;
  PZBox2D icon;
};

/// The size of `text` in the font of labels, which becomes the renderer's.
PZVector2f measureLabel(qoHardwareRenderer& renderer, const std::wstring& text);

/// One line, standing on `foot` and centred over it.
PZBox2D drawTagLabel(qoHardwareRenderer& renderer, const PZVector2f& foot, const std::wstring& text, bool highlighted,
                     const PZVector4f& textColor);

/// Each line after the first moves the box left by the height of a line. Unless `clampBox` is empty, it stays within
/// it.
PZBox2D drawTextBox(qoHardwareRenderer& renderer, PZVector2f topLeft, const std::wstring& text,
                    const PZVector4f& textColor, const PZVector4f& fillColor, const PZBox2D& clampBox);
PZBox2D drawTextLabel(qoHardwareRenderer& renderer, const PZVector2f& topLeft, const std::wstring& text,
                      bool highlighted);

/// A row for each line, with room for an icon on the left. Empty text gives a box without height.
PZBox2D drawTextRows(qoHardwareRenderer& renderer, const PZVector2f& topLeft, const std::wstring& text,
                     const PZVector4f& textColor, const PZVector4f& fillColor);

/// Empty for an icon that has no picture.
std::wstring iconTextureName(OverlayIcon icon, bool hovered);

/// The box is the same when the renderer lacks the texture, and nothing is drawn.
PZBox2D drawIcon(qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& topLeft, bool hovered);

/// Draws the icon of a figure, on whole pixels, and adds it to the figure's boxes.
void addIcon(FigureBoxes& boxes, qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& topLeft,
             bool hovered);

/// The same, to the left of the tag label that stands on `foot`.
void addTagIcon(FigureBoxes& boxes, qoHardwareRenderer& renderer, OverlayIcon icon, const PZVector2f& foot,
                const std::wstring& text, bool hovered);

}  // namespace Kestrava::Brimvale::Project
