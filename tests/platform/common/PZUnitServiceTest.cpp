/*
 * Checks how lengths, passed in metres, are shown in the chosen unit. That unit and the adapting
 * flag are global state, so the fixture puts both back after each test, and one test switches the
 * unit from a second thread while reading.
 */
#include <quillora/platform/common/PZUnitService.h>

#include "tests/support/Testing.h"

#include <thread>

namespace Kestrava::Tests {
namespace {

using namespace PZUnitService;

class UnitService : public Test {
  void TearDown() override {
    setUnitType(Metres);
    setUnitAdapted(false);
  }
};

TEST_F(UnitService, ShowsALengthInTheCurrentUnit) {
  // Precision -1 means two decimals, and a huge one is cut to twelve. An unknown type is shown in
  // metres, yet `getUnitType` still returns it.
  const std::tuple<int, bool, double, int, const wchar_t*> cases[] = {
      {Metres, false, 0.25, 3, L"0.250 m"},
      {Metres, false, 1.256, -1, L"1.26 m"},
      {Metres, false, 0.5, 100'000'000, L"0.500000000000 m"},
      {Millimetres, false, 1.25, 0, L"1250 mm"},
      {Inches, false, 5, 2, L"196.85 in"},
      {77, false, 2, 1, L"2.0 m"},
      {CurrentUnit, false, 2, 1, L"2.0 m"},
      {Metres, true, 0.25, 1, L"250.0 mm"},
      {Millimetres, true, 2, 1, L"2.0 m"},
      {Inches, true, 0.254, 1, L"10.0 in"},
  };
  for (const auto& [type, adapted, metres, precision, text] : cases) {
    setUnitType(type);
    setUnitAdapted(adapted);
    EXPECT_EQ(getAdaptedDisplayStringWithUnit(metres, precision), text);
    EXPECT_EQ(getUnitType(), type);
  }
  // A sign, 309 digits, the point and twelve decimals.
  EXPECT_THAT(formatNumber(-std::numeric_limits<double>::max(), INT32_MAX), SizeIs(1 + 309 + 1 + 12));
}

// Splitting first would turn 23.999 into 1' 12.00". The minus sits on the feet even when they are
// 0, but goes when everything rounds to 0.
TEST_F(UnitService, RoundsInchesBeforeSplittingOffTheFeet) {
  const std::tuple<double, int, const wchar_t*, const wchar_t*> cases[] = {
      {49.26, 2, L"4' 1.26\"", L"4' 1 1/4\""},
      {23.999, 2, L"2' 0.00\"", L"2' 0\""},
      {-0.5, 4, L"-0' 0.5000\"", L"-0' 1/2\""},
      {-0.001, 0, L"0' 0\"", L"0' 0\""},
      {1 / 256.0, 100'000'000, L"0' 0.003906250000\"", L"0' 1/256\""},
      {INFINITY, 2, L"inf'", L"inf'"},
      {NAN, 2, L"nan'", L"nan'"},
  };
  for (const auto& [inches, precision, decimal, fractional] : cases) {
    EXPECT_EQ(getDisplayStringInFeetAndInch(inches * 0.0254, precision, false), decimal);
    EXPECT_EQ(getDisplayStringInFeetAndInch(inches * 0.0254, precision, true), fractional);
  }
}

TEST_F(UnitService, NeverMixesTwoUnitsWhileAnotherThreadSwitches) {
  const std::jthread switcher([](std::stop_token stop) {
    for (int i = 0; !stop.stop_requested(); ++i) setUnitType(i % 2 ? Metres : Millimetres);
  });
  // A unit read twice during one call could give "2 mm" or "2000 m". The switching thread is
  // joined when the test ends, before `TearDown` resets the unit.
  for (int i = 0; i < 10'000; ++i) ASSERT_THAT(getAdaptedDisplayStringWithUnit(2, 0), AnyOf(L"2 m", L"2000 mm"));
}

}  // namespace
}  // namespace Kestrava::Tests
