/*
 * Checks the filters that judge one point by its colour, intensity, class or normal, and the
 * converter through which the engine puts its own records to such a filter. The tests build single
 * points in memory, so no scan is written or read. Several filters are also asked through clones
 * and transformed copies, which have to answer like the filter they came from, turned with it
 * where a normal is concerned.
 */
#include <quillora/platform/engine/storage/PointRecords.h>
#include <quillora/sdk/filters/AttributeFilterConverter.h>
#include <quillora/sdk/filters/AttributeFilters.h>

#include "tests/support/Testing.h"

#include <cmath>
#include <numbers>

namespace Kestrava::Tests {
namespace {

struct Attributes final : IPZPointAttributes {
  unsigned int GetColor(unsigned int* color) const override {
    if (color) *color = rgba;
    return rgba;
  }
  unsigned char GetIntensity() const override { return intensityOf(rgba); }
  void GetNormal(float* components) const override { std::copy_n(normal.data(), 3, components); }
  unsigned char GetLidarClassification() const override { return classification; }

  uint32_t rgba = 0;
  PZVector3f normal;
  unsigned char classification = 0;
};

Attributes colored(uint8_t r, uint8_t g, uint8_t b, uint8_t intensity) {
  Attributes point;
  point.rgba = packRGBA({r, g, b, 0}, intensity);
  return point;
}

Attributes facing(const PZVector3f& normal) {
  Attributes point;
  point.normal = normal;
  return point;
}

/// A record of the kind that the engine hands to a converter.
struct Record {
  // Only the colour word varies, and it carries the intensity, so the converter test can tell two
  // records apart by nothing else.
  uint32_t getRGBA() const { return rgba; }
  unsigned getNormalIndex() const { return 0; }
  uint8_t getLidarClassification() const { return 0; }
  uint32_t rgba;
};

TEST(AttributeFilter, CombinesAndInvertsLikeSets) {
  using Multi = PZMultiAttributeFilter;
  const Attributes point = colored(10, 20, 30, 100);
  // Both ends of a range count, so 100 to 100 keeps intensity 100. A range with reversed ends is
  // empty: if 200 to 100 were swapped, it would keep the 150 below.
  const PZIntensityAttributeFilter keeps(100, 100), drops(101, 255), none(200, 100);
  EXPECT_TRUE(keeps.checkPoint(point));
  EXPECT_FALSE(drops.checkPoint(point));
  EXPECT_FALSE(none.checkPoint(colored(0, 0, 0, 150)));

  // With no filters, an intersection refuses nothing and a union keeps nothing.
  EXPECT_TRUE(Multi(Multi::Intersection).checkPoint(point));
  EXPECT_FALSE(Multi(Multi::Union).checkPoint(point));
  EXPECT_TRUE(PZInverseAttributeFilter(nullptr).checkPoint(point));
  EXPECT_FALSE(PZInverseAttributeFilter(&keeps).checkPoint(point));

  for (const auto operation : {Multi::Intersection, Multi::Union}) {
    Multi multi(operation);
    multi.addFilter(&keeps);
    // The null has to be skipped without ending the list: the intersection turns false only on
    // drops, which comes after it.
    multi.addFilter(nullptr);
    multi.addFilter(&drops);
    const bool expected = operation == Multi::Union;
    EXPECT_EQ(multi.checkPoint(point), expected);
    EXPECT_EQ(AttributeFilterPtr(multi.clone())->checkPoint(point), expected);
    EXPECT_EQ(AttributeFilterPtr(multi.transformFilter(PZTransform::fromTranslation({1, 2, 3})))->checkPoint(point),
              expected);
  }
}

TEST(AttributeFilter, ComparesColourChannelsWithTheirBoundsIncluded) {
  // The bounds give 5 as their fourth channel, yet points of intensity 200 and 0 pass, so only
  // red, green and blue are compared. Each refused point is one step outside in one channel.
  const PZRGBAttributeFilter filter(PZColorRGBAb(10, 20, 30, 5), PZColorRGBAb(40, 50, 60, 5));
  EXPECT_TRUE(filter.checkPoint(colored(10, 20, 30, 200)));
  EXPECT_TRUE(filter.checkPoint(colored(40, 50, 60, 0)));
  EXPECT_FALSE(filter.checkPoint(colored(41, 50, 60, 5)));
  EXPECT_FALSE(filter.checkPoint(colored(40, 19, 60, 5)));
  EXPECT_FALSE(filter.checkPoint(colored(40, 50, 61, 5)));

  Attributes ground;
  ground.classification = 2;
  EXPECT_TRUE(PZClassificationAttributeFilter(2).checkPoint(ground));
  EXPECT_FALSE(PZClassificationAttributeFilter(3).checkPoint(ground));
}

TEST(NormalFilter, KeepsTheConeAndPastAQuarterTurnAllButTheOppositeCone) {
  const float quarter = std::numbers::pi_v<float> / 2;  // rounds up, past a quarter turn
  const PZVector3f up(0, 0, 1), side(1, 0, 0), down(0, 0, -1), tilted(0, 0.6f, 0.8f);
  struct Case {
    PZVector3f direction;
    float angle;
    PZVector3f normal;
    bool keeps;
  };
  // The tilted normal leans acos 0.8 = 0.6435 from up, so 0.7 keeps it and 0.6 does not. At 2.5
  // the refused cone around down has a half-width of pi - 2.5 = 0.6416: the normal at 0.6435 from
  // down stays and the one at 0.5236 goes. The direction of length 7 must act like a unit vector,
  // and a zero direction answers as for a normal at a right angle.
  const Case cases[] = {{up, 0.7f, tilted, true},
                        {up, 0.6f, tilted, false},
                        {up, 2.5f, up, true},
                        {up, 2.5f, side, true},
                        {up, 2.5f, down, false},
                        {up, 2.5f, PZVector3f(0, -0.6f, -0.8f), true},
                        {up, 2.5f, PZVector3f(0, -0.5f, -0.8660254f), false},
                        {up, quarter, side, true},
                        {up, std::nextafter(quarter, 0.0f), side, false},
                        {PZVector3f(0, 0, 7), 0.7f, tilted, true},
                        {PZVector3f(), 1, up, false},
                        {PZVector3f(), 2, up, true}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& [direction, angle, normal, keeps] = cases[i];
    const PZNormalAttributeFilter filter(direction, angle);
    const Attributes point = facing(normal);
    SCOPED_TRACE(i);
    EXPECT_EQ(filter.checkPoint(point), keeps);
    EXPECT_EQ(AttributeFilterPtr(filter.clone())->checkPoint(point), keeps);
    EXPECT_EQ(AttributeFilterPtr(filter.transformFilter({}))->checkPoint(point), keeps);
  }
}

TEST(NormalFilter, TurnsWithATransformAndIgnoresItsTranslation) {
  // The translation is a million long, so it would swamp the unit direction if it were added.
  const PZTransform turn({PZVector3d(1, 0, 0), std::numbers::pi / 2}, {5, -3, 1e6});
  for (const float angle : {0.3f, 2.8f}) {
    const AttributeFilterPtr moved(PZNormalAttributeFilter(PZVector3f(0, 0, 1), angle).transformFilter(turn));
    EXPECT_TRUE(moved->checkPoint(facing(turn.rotateOnly(PZVector3f(0, 0, 1))))) << angle;
    EXPECT_FALSE(moved->checkPoint(facing(-turn.rotateOnly(PZVector3f(0, 0, 1))))) << angle;
  }
}

TEST(AttributeFilterConverter, DropsWhatTheFilterRefuses) {
  const VoxelLeafNode bright(Record{packRGBA({}, 250)}), dark(Record{packRGBA({}, 3)});
  EXPECT_FALSE(AttributeFilterConverter(nullptr).isFilteredOut(&dark));

  const PZIntensityAttributeFilter isBright(200, 255);
  // isFilteredOut is the opposite of checkPoint: the inverse refuses intensity 250, so bright is
  // filtered out, while 3 passes.
  const PZInverseAttributeFilter isDark(&isBright);
  auto requester = std::make_unique<AttributeFilterConverter>(&isDark);
  const FilterPtr<IAttributeFilter> kept(requester->clone()),
      moved(requester->transformFilter(PZTransform::fromTranslation({1, 0, 0})));
  // The copies have to work without the converter that made them. The filters themselves stay
  // alive here.
  requester.reset();
  for (const IAttributeFilter* converter : {kept.get(), moved.get()}) {
    EXPECT_TRUE(converter->isFilteredOut(&bright));
    EXPECT_FALSE(converter->isFilteredOut(&dark));
  }
}

}  // namespace
}  // namespace Kestrava::Tests
