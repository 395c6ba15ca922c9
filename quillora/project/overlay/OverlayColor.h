/*
 * Holds the overlay's palette in one table, looked up by index and usable in constant expressions.
 */
#pragma once

#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Brimvale::Project {

enum OverlayColor : int {
  // The three axis colours must stay together and in this order, because callers add an axis
  // number to `ColorAxisX`.
  ColorAxisX,
  ColorAxisY,
  ColorAxisZ,
  ColorLine,
  ColorLabelFill,
  ColorLabelHighlight,
  ColorLabelText,
  ColorLightGrey,
  ColorDarkGrey,
  ColorCylinder,
  ColorFixedFrame,
};

/// Transparent black for an index that names no colour.
constexpr PZVector4f overlayColor(int index) {
  // One entry for each enumerator, in the same order: `ColorLine` is 3 and finds the first entry
  // of the second row. A colour added at the end also moves the upper limit in the test below.
  constexpr PZVector4f colors[] = {{1, 0.3f, 0.3f, 1},    {0.45f, 0.75f, 0.25f, 1}, {0.3f, 0.7f, 1, 1},
                                   {0.9f, 0.9f, 0.9f, 1}, {0, 0, 0, 0.75f},         {0, 0.375f, 0.75f, 0.75f},
                                   {0.9f, 0.9f, 0.9f, 1}, {0.94f, 0.94f, 0.94f, 1}, {0.29f, 0.29f, 0.29f, 1},
                                   {0.5f, 0.8f, 0.3f, 1}, {1, 1, 0.4f, 1}};
  return index >= ColorAxisX && index <= ColorFixedFrame ? colors[index] : PZVector4f();
}

/// What labels and icons are drawn on.
constexpr PZVector4f labelFillColor(bool highlighted) {
  return overlayColor(highlighted ? ColorLabelHighlight : ColorLabelFill);
}

}  // namespace Kestrava::Brimvale::Project
