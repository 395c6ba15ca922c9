#pragma once

#include <quillora/platform/common/PZBox2D.h>
#include <quillora/platform/engine/render/qoHardwareRenderer.h>
#include <quillora/project/overlay/OverlayColor.h>

#include <functional>
#include <vector>

namespace Kestrava::Brimvale::Project {

class PZProjectData;

/// From a point in project coordinates to the screen: pixels from the top left corner.
using WorldToScreenFunctor = std::function<PZVector2f(const PZVector3d&)>;

enum LinePattern : int32_t { LineSolid = 0, LineDashed = 1 };

/// Turns blending on. Returns the renderer's default state, which the caller applies when it is done.
qoBlendState beginOverlayBlending(qoHardwareRenderer& renderer);

/// Keeps a renderer open for drawing, with blending on, while it lives.
class OverlayScope : DrawingScope {
 public:
  explicit OverlayScope(qoHardwareRenderer& renderer)
      : DrawingScope(renderer), restored_(beginOverlayBlending(renderer)) {}
  ~OverlayScope() { renderer_.setBlendState(restored_); }

 private:
  const qoBlendState restored_;
};

/// In the order in which the renderer fills them.
qoHardwareRenderer::Quad cornersOf(const PZVector2f& topLeft, const PZVector2f& size);

/// A closed loop on the screen: its last point repeats the first.
std::vector<PZVector2f> projectCircle(const PZVector3d& normal, const PZVector3d& center, double radius,
                                      const WorldToScreenFunctor& toScreen);

// These four need an open renderer, and follow the project's antialiasing switch. An unknown pattern draws nothing.

void drawOverlayPolyline(const PZProjectData& project, qoHardwareRenderer& renderer, std::span<const PZVector2f> points,
                         LinePattern pattern, float width, const PZVector4f& color);
void drawOverlayLine(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& from,
                     const PZVector2f& to, LinePattern pattern, float width, const PZVector4f& color);
void drawFilledTriangle(const PZProjectData& project, qoHardwareRenderer& renderer,
                        const qoHardwareRenderer::Triangle& corners, const PZVector4f& color, float width);

/// A dot, which is larger and has a ring of `outlineColor` when it is active.
void drawEndpointMarker(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& position,
                        bool active, const PZVector4f& color, const PZVector4f& outlineColor);

/// Opens the renderer itself, fills the rectangle and centres the texture on it, at the texture's own size.
void drawTexturedQuad(qoHardwareRenderer& renderer, const qoHardwareTexture& texture, const PZVector4f& color,
                      const PZVector2f& position, const PZVector2f& size);

}  // namespace Kestrava::Brimvale::Project
