/*
 * Checks coordinate transforms between pairs of named reference systems against figures worked out
 * with cs2cs. A transform is built from a source and a target name, and then either moves a point
 * in place or yields an affine map for the surroundings of a point. Points are easting, northing
 * and height in metres, whatever unit or axis order the named system has. The later tests cover
 * refused names, failing points, grid names, the error of the affine map and use from several
 * threads.
 */
#include <quillora/platform/spatial/PZSpatialReference.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include "tests/support/Testing.h"

#include <thread>

namespace Kestrava::Tests {
namespace {

constexpr double Millimetre = 0.001;
constexpr double SurveyFoot = 1200.0 / 3937;

// The expected figures are those of `cs2cs -f %.4f SOURCE TARGET`, put easting first and into metres.
constexpr PZVector3d InZone32(691'000, 5'335'000, 520);
constexpr PZVector3d InZone33(244'658.9547, 5'337'511.4034, 520);
// 3937 goes 250 times into 984'250 and 50 times into 196'850, so the point lies at 300'000 m and
// 60'000 m. The height is in metres already.
constexpr PZVector3d InStatePlane(984'250 * SurveyFoot, 196'850 * SurveyFoot, 30);
constexpr PZVector3d InZone18(584'473.5266, 4'506'711.1927, 30);

TEST(SpatialReference, AgreesWithCs2csInMetresAndEastingFirst) {
  const std::tuple<const wchar_t*, const wchar_t*, PZVector3d, PZVector3d> cases[] = {
      {L"EPSG:25832", L"EPSG:25833", InZone32, InZone33},
      {L"EPSG:25832", L"EPSG:3035", InZone32, {4'437'707.1270, 2'781'905.5297, 520}},
      {L"EPSG:32632", L"EPSG:4978", InZone32, {4'177'904.2061, 855'131.2542, 4'727'632.9432}},
      {L"+proj=utm +zone=32 +ellps=intl +towgs84=-87,-98,-121",
       L"EPSG:32632",
       InZone32,
       {690'915.5819, 5'334'799.4503, 520}},
      {L"EPSG:2263", L"EPSG:26918", InStatePlane, InZone18},
      {L"EPSG:2263+6360", L"EPSG:26918", InStatePlane, InZone18},
      {L"EPSG:2263+6360", L"EPSG:26918+5703", InStatePlane, InZone18},
  };
  for (const auto& [source, target, from, to] : cases) {
    SCOPED_TRACE(PZStringUtils::wstring2String(std::wstring(source) + L" to " + target));
    const auto there = PZSpatialReference::create(source, target), back = PZSpatialReference::create(target, source);
    ASSERT_TRUE(there && back);
    // The map is taken at the very point it is applied to, so no error from distance enters here.
    EXPECT_THAT(there->getAffineAt(from).value() * from, isNear(to, Millimetre));
    PZVector3d point = from;
    EXPECT_EQ(there->transform(point), PZCode::Ok);
    EXPECT_THAT(point, isNear(to, Millimetre));
    EXPECT_EQ(back->transform(point), PZCode::Ok);
    // The way back starts from the computed point, not from the exact figure, so errors of both
    // directions add up and the tolerance is wider.
    EXPECT_THAT(point, isNear(from, 5 * Millimetre));
  }
}

TEST(SpatialReference, RefusesWhatItCannotDoWithoutPrinting) {
  internal::CaptureStderr();
  for (const wchar_t* name : {L"", L"EPSG:999999", L"+proj=nothing", L"PROJCS[", L"no such system", L"EPSG:4326",
                              L"EPSG:4326+5773", L"+proj=longlat +ellps=intl +towgs84=1,2,3", L"EPSG:5703"}) {
    EXPECT_FALSE(PZSpatialReference::create(L"EPSG:25832", name)) << name;
    EXPECT_FALSE(PZSpatialReference::create(name, L"EPSG:25832")) << name;
  }
  const auto reference = PZSpatialReference::create(L"EPSG:25832", L"EPSG:25833");
  for (const PZVector3d& outside : {PZVector3d(1e30, 2, 3), PZVector3d(1, 2, INFINITY)}) {
    PZVector3d point = outside;
    EXPECT_EQ(reference->transform(point), PZCode::Failed);
    // A failed transform must leave the caller's point as it was, not half changed.
    EXPECT_EQ(point, outside);
    EXPECT_FALSE(reference->getAffineAt(outside));
  }
  EXPECT_TRUE(reference->getAffineAt(InZone32));
  EXPECT_EQ(internal::GetCapturedStderr(), "");
}

TEST(SpatialReference, TakesGridsByNameButNotByPath) {
  // The trailing @ marks a grid as optional to PROJ, so a missing file would not by itself make
  // creation fail. The refusals below must come from the path.
  const std::wstring withGrid = L"+proj=utm +zone=33 +ellps=GRS80 +nadgrids=@";
  EXPECT_TRUE(PZSpatialReference::create(L"EPSG:25832", withGrid + L"null"));
  EXPECT_TRUE(PZSpatialReference::create(L"EPSG:25832", L"ETRS89 / UTM zone 33N"));
  for (const wchar_t* path : {L"/tmp/grid", L"./grid", L"~/grid", L"grids/../../grid", L"null,@/tmp/grid"}) {
    EXPECT_FALSE(PZSpatialReference::create(L"EPSG:25832", withGrid + path)) << path;
  }
}

TEST(SpatialReference, GivesAnAffineMapThatHoldsAroundItsCentre) {
  const auto reference = PZSpatialReference::create(L"EPSG:25832", L"EPSG:25833");
  const PZTransform affine = reference->getAffineAt(InZone32).value();
  // The error of a linear map grows with the square of the distance: ten times as far allows a
  // hundred times the error, 0.1 mm at 100 m and 10 mm at 1000 m.
  for (const auto& [metres, error] : {std::pair(100.0, 0.1 * Millimetre), std::pair(1000.0, 10 * Millimetre)}) {
    const PZVector3d point = InZone32 + PZVector3d(2, -2, 1).normalized() * metres;
    PZVector3d exact = point;
    reference->transform(exact);
    EXPECT_THAT(affine * point, isNear(exact, error));
  }
}

TEST(SpatialReference, DoesNotSkewTheAffineMapWhereTwoDatumShiftsMeet) {
  // Within ten metres of this point cs2cs jumps by 1.5 m.
  const auto affine = PZSpatialReference::create(L"EPSG:23032", L"EPSG:32632")->getAffineAt({500'000, 5'882'770, 0});
  // A slope measured over ten metres across that jump would be off by about 0.15, far more than
  // the 1e-4 allowed here.
  EXPECT_THAT(affine.value().rotateOnly(PZVector3d(0, 1, 0)), isNear({0, 1, 0}, 1e-4));
}

TEST(SpatialReference, ServesSeveralThreads) {
  const auto shared = PZSpatialReference::create(L"EPSG:25832", L"EPSG:25833");
  const auto work = [&] {
    const auto back = PZSpatialReference::create(L"EPSG:25833", L"EPSG:25832");
    for (int i = 0; i < 1000; ++i) {
      PZVector3d point = InZone32;
      shared->transform(point);
      ASSERT_THAT(point, isNear(InZone33, Millimetre));
      back->transform(point);
      ASSERT_THAT(point, isNear(InZone32, Millimetre));
    }
  };
  // Each jthread joins when it is destroyed, which happens before `work` and `shared`, declared
  // earlier, go away.
  const std::jthread first(work), second(work), third(work);
}

}  // namespace
}  // namespace Kestrava::Tests
