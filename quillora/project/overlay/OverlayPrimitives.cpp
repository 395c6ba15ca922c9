/*
 * Draws the basic shapes of the overlay: lines, circles, triangles, markers and textured quads.
 * Every overlay line passes through `drawOverlayPolyline`, which picks the drawer by pattern and
 * by the project's antialiasing setting. `drawTexturedQuad` opens an overlay scope itself, while
 * the other drawing functions leave that to the caller.
 */
#include <quillora/platform/common/VectorMath.h>
#include <quillora/platform/engine/render/LineDrawers.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/project/overlay/OverlayPrimitives.h>

namespace Kestrava::Brimvale::Project {
namespace {

// Four bits set and four clear, twice over, so dashes and gaps are equally long.
constexpr uint16_t Dashes = 0xF0F0;
constexpr int CircleSegments = 30;
constexpr int MarkerSegments = 60;

/// From the bottom left, clockwise.
qoHardwareRenderer::Quad textureCornersOf(const PZVector2f& topLeft, const PZVector2f& size) {
  // Starting at the bottom with a negative height reverses the order of `cornersOf`. For (0, 0)
  // and (1, 1) it gives (0, 1), (0, 0), (1, 0), (1, 1).
  return cornersOf(topLeft + PZVector2f(0, size.y), {size.x, -size.y});
}

}  // namespace

// Hands back the renderer's default state, not the one that was set before the call.
qoBlendState beginOverlayBlending(qoHardwareRenderer& renderer) {
  renderer.setBlendState(qoBlendState::translucent());
  return renderer.getDefaultBlendState();
}

// From the top left, down and around counterclockwise as seen on the screen, where y grows
// downwards.
qoHardwareRenderer::Quad cornersOf(const PZVector2f& topLeft, const PZVector2f& size) {
  return {topLeft, topLeft + PZVector2f(0, size.y), topLeft + size, topLeft + PZVector2f(size.x, 0)};
}

std::vector<PZVector2f> projectCircle(const PZVector3d& normal, const PZVector3d& center, double radius,
                                      const WorldToScreenFunctor& toScreen) {
  std::vector<PZVector2f> points;
  // The circle is generated around the origin, so the centre is added before projecting.
  for (const PZVector3d& point : Math::generateCircle(normal, radius, CircleSegments))
    points.push_back(toScreen(center + point));
  // Repeating the first point closes the line.
  points.push_back(points.front());
  return points;
}

void drawOverlayPolyline(const PZProjectData& project, qoHardwareRenderer& renderer, std::span<const PZVector2f> points,
                         LinePattern pattern, float width, const PZVector4f& color) {
  if (pattern == LineSolid) {
    const auto draw = project.isAntialiased() ? KAALine::drawAALines : KLine::drawLines;
    draw(renderer, points, color, width);
  } else if (pattern == LineDashed) {
    // A pattern that is neither solid nor dashed draws nothing.
    const auto draw = project.isAntialiased() ? KAAStippleLine::drawAAStippleLine : KStippleLine::drawStippleLine;
    draw(renderer, points, color, Dashes, width);
  }
}

void drawOverlayLine(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& from,
                     const PZVector2f& to, LinePattern pattern, float width, const PZVector4f& color) {
  drawOverlayPolyline(project, renderer, std::array{from, to}, pattern, width, color);
}

void drawFilledTriangle(const PZProjectData& project, qoHardwareRenderer& renderer,
                        const qoHardwareRenderer::Triangle& corners, const PZVector4f& color, float width) {
  renderer.fillTriangle(corners, color);
  // The smooth outline is added only with antialiasing; otherwise `width` has no effect.
  if (project.isAntialiased()) KAALine::drawTriangleBoundary(renderer, corners, color, width);
}

void drawEndpointMarker(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& position,
                        bool active, const PZVector4f& color, const PZVector4f& outlineColor) {
  const float radius = active ? 5 : 4;
  const float ringWidth = active ? 2.5f : 2;
  renderer.fillDisc(position, radius, color, MarkerSegments);
  // An inactive marker has a ring in its own colour, so `outlineColor` shows only on an active
  // one.
  project.drawCircle(renderer, position, radius, active ? outlineColor : color, ringWidth);
}

void drawTexturedQuad(qoHardwareRenderer& renderer, const qoHardwareTexture& texture, const PZVector4f& color,
                      const PZVector2f& position, const PZVector2f& size) {
  const OverlayScope scope(renderer);
  renderer.fillQuad(textureCornersOf(position, size), color);
  const PZVector2f textureSize(PZVector2T<int>(texture.getTextureWidth(), texture.getTextureHeight()));
  // The texture keeps its own size and is centred on the quad: 20 pixels on a quad of 26 leave 3
  // on each side, and 32 stick out by 3. Both corner lists come from the same function, so each
  // corner meets its own texture coordinate.
  renderer.drawTexturedQuad(textureCornersOf(position + (size - textureSize) / 2, textureSize),
                            textureCornersOf({0, 0}, {1, 1}), texture, L"Flat Texture Shader");
}

}  // namespace Kestrava::Brimvale::Project
