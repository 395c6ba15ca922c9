/*
 * Packs colour, width and dash pattern into a `qoStroke` and passes it to the renderer's
 * `drawPolyline`. The antialiased kinds go through `drawBlended`, which changes the blend state
 * around the call; the others draw under whatever state is current.
 */
#include <quillora/platform/engine/render/LineDrawers.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

void drawBlended(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, qoStroke stroke) {
  // The stroke is taken by value, so this changes only the local copy.
  stroke.antialiased = true;
  const qoBlendState before = renderer.getCurrentBlendState();
  renderer.setBlendState(qoBlendState::translucent());
  renderer.drawPolyline(points, stroke);
  renderer.setBlendState(before);
}

}  // namespace

void KLine::drawLines(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, const PZVector4f& color,
                      float width) {
  renderer.drawPolyline(points, {color, width});
}

void KAALine::drawAALines(qoHardwareRenderer& renderer, std::span<const PZVector2f> points, const PZVector4f& color,
                          float width) {
  drawBlended(renderer, points, {color, width});
}

void KAALine::drawTriangleBoundary(qoHardwareRenderer& renderer, const qoHardwareRenderer::Triangle& corners,
                                   const PZVector4f& color, float width) {
  // The first corner is repeated to close the outline: three edges need four points. The temporary
  // array lives until the call returns.
  drawAALines(renderer, std::array{corners[0], corners[1], corners[2], corners[0]}, color, width);
}

void KStippleLine::drawStippleLine(qoHardwareRenderer& renderer, std::span<const PZVector2f> points,
                                   const PZVector4f& color, uint16_t pattern, float width) {
  // The fraction is cut off, not rounded: a width of 2.7 draws as 2.
  renderer.drawPolyline(points, {color, std::trunc(width), pattern});
}

void KAAStippleLine::drawAAStippleLine(qoHardwareRenderer& renderer, std::span<const PZVector2f> points,
                                       const PZVector4f& color, uint16_t pattern, float width) {
  drawBlended(renderer, points, {color, std::trunc(width), pattern});
}

}  // namespace Kestrava::Quillora::SDK::Engine
