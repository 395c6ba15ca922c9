/*
 * Holds a colour as four bytes or four floats, in the order red, green, blue, alpha, with the
 * channels at 0 by default.
 */
#pragma once

#include <quillora/platform/utility/Api.h>

namespace Kestrava::Quillora::SDK::Interface {

struct PZColorRGBAb {
  unsigned char r = 0, g = 0, b = 0, a = 0;

  PZColorRGBAb() = default;
  PZColorRGBAb(unsigned char r, unsigned char g, unsigned char b, unsigned char a) : r(r), g(g), b(b), a(a) {}
  explicit PZColorRGBAb(const unsigned char* rgba) : PZColorRGBAb(rgba[0], rgba[1], rgba[2], rgba[3]) {}

  bool operator==(const PZColorRGBAb&) const = default;
};

/// Channels from 0 to 1.
struct PZColorRGBAf {
  float r = 0, g = 0, b = 0, a = 0;

  PZColorRGBAf() = default;
  PZColorRGBAf(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
  explicit PZColorRGBAf(const float* rgba) : PZColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]) {}
  // Needs four readable bytes; 255 becomes 1 and 51 becomes 0.2, as the float divisor keeps the
  // fraction.
  explicit PZColorRGBAf(const unsigned char* rgba)
      : PZColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f) {}

  // The comparison is exact, and a NaN channel makes a colour unequal to itself.
  bool operator==(const PZColorRGBAf&) const = default;
};

}  // namespace Kestrava::Quillora::SDK::Interface
