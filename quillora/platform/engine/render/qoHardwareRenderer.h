#pragma once

#include <quillora/platform/common/PZVector.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Kestrava::Quillora::SDK::Engine {

/// How a new pixel is added to the one under it: each is multiplied by its factor.
struct qoBlendState {
  enum Factor { Zero, One, SourceAlpha, InverseSourceAlpha };

  /// The new pixel covers as much of the old one as its alpha says.
  static constexpr qoBlendState translucent() { return {true, SourceAlpha, InverseSourceAlpha}; }

  bool operator==(const qoBlendState&) const = default;

  bool enabled = false;
  Factor source = One;
  Factor destination = Zero;
  uint8_t channelMask = 0b1111;  ///< Which of red, green, blue and alpha are written, red in the lowest bit.
};

struct qoStroke {
  static constexpr uint16_t Solid = 0xFFFF;

  PZVector4f color;
  float width = 1;
  uint16_t pattern = Solid;  ///< One bit for each pixel along the line, repeated.
  bool antialiased = false;
};

class qoHardwareTexture {
 public:
  virtual ~qoHardwareTexture() = default;
  virtual int getTextureWidth() const = 0;
  virtual int getTextureHeight() const = 0;
};

/// What overlays are drawn with; whoever shows a project implements it. Positions and sizes are pixels, from the top
/// left corner, and colours are red, green, blue and alpha from 0 to 1. It is called on the thread that draws.
class qoHardwareRenderer {
 public:
  using Quad = std::array<PZVector2f, 4>;
  using Triangle = std::array<PZVector2f, 3>;

  virtual ~qoHardwareRenderer() = default;

  /// Everything is drawn between these two, and their pairs do not nest.
  virtual void beginDrawing() = 0;
  virtual void endDrawing() = 0;

  virtual qoBlendState getDefaultBlendState() const = 0;
  virtual qoBlendState getCurrentBlendState() const = 0;
  virtual void setBlendState(const qoBlendState& state) = 0;

  virtual void drawPolyline(std::span<const PZVector2f> points, const qoStroke& stroke) = 0;
  virtual void drawPoint(const PZVector2f& point, const PZVector4f& color, float size) = 0;
  virtual void fillTriangle(const Triangle& corners, const PZVector4f& color) = 0;
  virtual void fillQuad(const Quad& corners, const PZVector4f& color) = 0;
  virtual void fillDisc(const PZVector2f& center, float radius, const PZVector4f& color, int segments) = 0;

  virtual void setFont(const std::wstring& family, int size, bool bold) = 0;

  /// The width, and the height of one line, in the font last set.
  virtual PZVector2f getStringSize(const std::wstring& text) const = 0;

  /// The position is the bottom left corner of the text.
  virtual void drawText(int x, int y, const std::wstring& text, const PZVector4f& color) = 0;

  /// Owned by the renderer; null when it has none of that name.
  virtual const qoHardwareTexture* getTexture(const std::wstring& name) = 0;
  virtual void drawTexturedQuad(const Quad& corners, const Quad& textureCoordinates, const qoHardwareTexture& texture,
                                const std::wstring& shader) = 0;
};

/// Keeps a renderer open for drawing while it lives.
class DrawingScope {
 public:
  explicit DrawingScope(qoHardwareRenderer& renderer) : renderer_(renderer) { renderer_.beginDrawing(); }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;
  ~DrawingScope() { renderer_.endDrawing(); }

 protected:
  qoHardwareRenderer& renderer_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
