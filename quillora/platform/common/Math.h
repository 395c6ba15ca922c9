#pragma once

#include <quillora/platform/utility/Api.h>

#include <cmath>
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

}  // namespace Kestrava::Brimvale::Common::Math
