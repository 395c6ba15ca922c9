#pragma once

#include <quillora/platform/engine/render/qoHardwareRenderer.h>

namespace Kestrava::Quillora::SDK::Engine {

// The antialiased drawers turn blending on, which soft edges need. All leave the blend state as they found it.

struct KLine {
  static void drawLines(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, const PZVector4f& color,
                        float width);
};

struct KAALine {
  static void drawAALines(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, const PZVector4f& color,
                          float width);
  static void drawTriangleBoundary(qoHardwareRenderer& renderer, const qoHardwareRenderer::Triangle& corners,
                                   const PZVector4f& color, float width);
};

// Dashed lines are a whole number of pixels wide.

struct KStippleLine {
  static void drawStippleLine(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, const PZVector4f& color,
                              uint16_t pattern, float width);
};

struct KAAStippleLine {
  static void drawAAStippleLine(qoHardwareRenderer& renderer, std::span<const PZVector2f> points,
                                const PZVector4f& color, uint16_t pattern, float width);
};

}  // namespace Kestrava::Quillora::SDK::Engine
