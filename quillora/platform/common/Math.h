#pragma once

#include <quillora/platform/utility/Api.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Kestrava::Brimvale::Common::Math {

constexpr double Pi = std::numbers::pi;

/// How far apart the entries of two vectors or matrices may lie and still count as equal.
constexpr double Tolerance = 1e-5;

constexpr double toRadians(double degrees) { return degrees * (Pi / 180); }
constexpr double toDegrees(double radians) { return radians * (180 / Pi); }

inline bool equals(double a, double b, double tolerance = Tolerance) { return std::abs(a - b) <= tolerance; }

/// To `decimals` places, halves away from zero.
inline double round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

/// Truncates. What is out of range becomes the nearest that is not, and NaN becomes 0.
inline int32_t toInt32(double value) {
  return std::isnan(value) ? 0 : static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

}  // namespace Kestrava::Brimvale::Common::Math
