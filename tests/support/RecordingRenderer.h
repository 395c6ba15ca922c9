/*
 * Stands in for a hardware renderer and turns each drawing call into a Primitive, appended in
 * drawing order to one public list that tests inspect directly or filter by kind. Drawing calls
 * have to lie between beginDrawing and endDrawing, and the blend state has to be back at its
 * default when the renderer is destroyed. Breaches are reported through EXPECT, so the test fails
 * but runs on.
 */
#pragma once

#include <quillora/platform/engine/render/qoHardwareRenderer.h>

#include "tests/support/Testing.h"

#include <map>

namespace Kestrava::Tests {

/// Keeps a list of what is drawn. It fails the test that draws while it is closed, or leaves it open or blending.
class RecordingRenderer final : public qoHardwareRenderer {
 public:
  enum Kind { Line, Point, Polygon, Disc, Text, Icon };

  struct Primitive {
    Kind kind;
    std::vector<PZVector2f> points;
    qoStroke stroke;    ///< The width is a disc's radius and a point's size.
    std::wstring text;  ///< For an icon, the name of its texture.
  };

  // A fixed size for each character lets a test work out text extents by hand: three characters
  // measure 24 by 14.
  static constexpr PZVector2f Letter{8, 14};

  ~RecordingRenderer() override { expectAtRest(); }

  // Runs on destruction, and a test can call it earlier to check the state between two drawings.
  void expectAtRest() const {
    EXPECT_FALSE(open_);
    EXPECT_EQ(blend_, getDefaultBlendState());
  }

  std::vector<Primitive> all(Kind kind) const {
    std::vector<Primitive> found;
    std::ranges::copy_if(primitives, std::back_inserter(found), [&](const Primitive& p) { return p.kind == kind; });
    return found;
  }

  // With Icon as the kind, this lists texture names instead of drawn text.
  std::vector<std::wstring> texts(Kind kind = Text) const {
    std::vector<std::wstring> found;
    for (const Primitive& primitive : all(kind)) found.push_back(primitive.text);
    return found;
  }

  // The exchange sets the flag and hands back its old value, so a second begin without an end
  // between them fails, and so does an end without a begin.
  void beginDrawing() override { EXPECT_FALSE(std::exchange(open_, true)); }
  void endDrawing() override { EXPECT_TRUE(std::exchange(open_, false)); }
  qoBlendState getDefaultBlendState() const override { return {.channelMask = 0b0111}; }
  qoBlendState getCurrentBlendState() const override { return blend_; }
  void setBlendState(const qoBlendState& state) override { blend_ = state; }

  void drawPolyline(std::span<const PZVector2f> points, const qoStroke& stroke) override {
    // Antialiased edges are partly transparent and need blending to show as such, so such a stroke
    // is accepted only while blending is enabled.
    EXPECT_TRUE(blend_.enabled || !stroke.antialiased);
    add({Line, {points.begin(), points.end()}, stroke});
  }
  void drawPoint(const PZVector2f& point, const PZVector4f& color, float size) override {
    add({Point, {point}, {color, size}});
  }
  void fillTriangle(const Triangle& corners, const PZVector4f& color) override {
    add({Polygon, {corners.begin(), corners.end()}, {color}});
  }
  void fillQuad(const Quad& corners, const PZVector4f& color) override {
    add({Polygon, {corners.begin(), corners.end()}, {color}});
  }
  void fillDisc(const PZVector2f& center, float radius, const PZVector4f& color, int) override {
    add({Disc, {center}, {color, radius}});
  }

  void setFont(const std::wstring&, int, bool) override {}
  PZVector2f getStringSize(const std::wstring& text) const override {
    return {Letter.x * static_cast<float>(text.size()), Letter.y};
  }
  void drawText(int x, int y, const std::wstring& text, const PZVector4f& color) override {
    add({Text, {PZVector2f(PZVector2T<int>(x, y))}, {color}, text});
  }

  // The first request for a name creates its texture and later ones return the same object. Map
  // nodes do not move, so the pointers stay valid as long as the renderer lives. An empty name
  // gives null.
  const qoHardwareTexture* getTexture(const std::wstring& name) override {
    return name.empty() ? nullptr : &textures_.try_emplace(name, name).first->second;
  }
  void drawTexturedQuad(const Quad& corners, const Quad&, const qoHardwareTexture& texture,
                        const std::wstring&) override {
    // The cast relies on the texture having come from getTexture, which hands out this type. The
    // second quad and the string are not recorded.
    add({Icon, {corners.begin(), corners.end()}, {}, static_cast<const Texture&>(texture).name});
  }

  std::vector<Primitive> primitives;

 private:
  struct Texture final : qoHardwareTexture {
    explicit Texture(std::wstring name) : name(std::move(name)) {}
    int getTextureWidth() const override { return 16; }
    int getTextureHeight() const override { return 16; }
    std::wstring name;
  };

  void add(Primitive primitive) {
    // A primitive drawn while closed is still recorded after the failure.
    EXPECT_TRUE(open_);
    primitives.push_back(std::move(primitive));
  }

  bool open_ = false;
  // Starting at the default lets a renderer that never draws pass expectAtRest.
  qoBlendState blend_ = getDefaultBlendState();
  std::map<std::wstring, Texture> textures_;
};

}  // namespace Kestrava::Tests
