#pragma once

#include <quillora/platform/utility/Api.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// A stop of a ramp. The colour is from 0 to 255.
struct ColorRampIndexNode {
  float red = 0, green = 0, blue = 0;
  bool solid = false;
  float position = 0;
};

/// A colour ramp as a project file holds it.
struct ColorRampNode {
  int32_t interpolation = 0;
  int32_t width = 0;
  std::wstring name;
  std::vector<ColorRampIndexNode> colors;
  std::vector<double> labels;
  int32_t labelRounding = 0;
  double intensityRangeStart = 0, intensityRangeEnd = 0;
  double elevationRangeStart = 0, elevationRangeEnd = 0;
  double rangeMax = 0, rangeMin = 0;

  /// How points outside the range are shown.
  int32_t displayMode = 0;
  bool fixedStyle = false;
};

/// What a renderer needs to colour points by their elevation or intensity.
class qoColorRamp {
 public:
  /// Replaces all settings, and sorts the stops by their position.
  void onLoad(ColorRampNode node) {
    settings_ = std::move(node);
    std::ranges::stable_sort(
        settings_.colors, [](float a, float b) { return std::weak_order(a, b) < 0; }, &ColorRampIndexNode::position);
  }

  const ColorRampNode& getSettings() const { return settings_; }
  const std::wstring& getName() const { return settings_.name; }

  void setRangeMinMax(double min, double max) {
    settings_.rangeMin = min;
    settings_.rangeMax = max;
  }
  void resetRangeValue() { setRangeMinMax(0, 0); }

 private:
  ColorRampNode settings_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
