#include <quillora/platform/common/PZUnitService.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace Kestrava::Brimvale::Common::PZUnitService {
namespace {

constexpr double MetresPerInch = 0.0254;
constexpr int InchesPerFoot = 12;
constexpr int DefaultDecimals = 2;
constexpr int MaxDecimals = 12;
constexpr int MaxHalvings = 8;

std::atomic<int32_t> unitType = Metres;
std::atomic<int32_t> unitPrecision = -1;
std::atomic<bool> unitAdapted = false;

struct Unit {
  double perMetre;
  const wchar_t* symbol;
  bool metric;
};

Unit unitOf(int32_t type) {
  switch (type == CurrentUnit ? getUnitType() : type) {
    case Inches:
      return {1 / MetresPerInch, L"in", false};
    case Millimetres:
      return {1000, L"mm", true};
    case FeetAndFractionalInches:
    case FeetAndDecimalInches:
      return {1 / (MetresPerInch * InchesPerFoot), L"ft", false};
    default:
      return {1, L"m", true};
  }
}

int decimalsOf(int32_t precision) { return precision < 0 ? DefaultDecimals : std::min(precision, MaxDecimals); }

/// Such as "3", "1/4" or "3 1/4".
std::wstring formatFraction(int numerator, int denominator) {
  std::wstring whole = std::to_wstring(numerator / denominator);
  const int rest = numerator % denominator;
  if (rest == 0) return whole;
  const int common = std::gcd(rest, denominator);
  const std::wstring fraction = std::to_wstring(rest / common) + L'/' + std::to_wstring(denominator / common);
  return numerator < denominator ? fraction : whole + L' ' + fraction;
}

}  // namespace

int32_t getUnitType() { return unitType; }
void setUnitType(int32_t type) { unitType = type; }
int32_t getUnitPrecision() { return unitPrecision; }
void setUnitPrecision(int32_t precision) { unitPrecision = precision; }
void setUnitAdapted(bool adapted) { unitAdapted = adapted; }

double getUnitScale(int32_t type) { return unitOf(type).perMetre; }
std::wstring getUnitDescription(int32_t type) { return unitOf(type).symbol; }

std::wstring formatNumber(double value, int32_t precision) {
  char text[std::numeric_limits<double>::max_exponent10 + MaxDecimals + sizeof "-0."];
  char* end = std::to_chars(text, std::end(text), value, std::chars_format::fixed, decimalsOf(precision)).ptr;
  return {text, end};
}

std::wstring getAdaptedDisplayStringWithUnit(double metres, int32_t precision) {
  Unit unit = unitOf(CurrentUnit);
  if (unitAdapted && unit.metric && metres != 0) unit = unitOf(std::abs(metres) < 1 ? Millimetres : Metres);
  return formatNumber(metres * unit.perMetre, precision) + L' ' + unit.symbol;
}

std::wstring getDisplayStringInFeetAndInch(double metres, int32_t precision, bool fractional) {
  const int decimals = decimalsOf(precision);
  const double stepsPerInch = fractional ? 1 << std::min(decimals, MaxHalvings) : std::pow(10.0, decimals);
  const double stepsPerFoot = stepsPerInch * InchesPerFoot;

  // Rounding before the split lets 11.999 inches carry into the feet.
  const double steps = std::round(std::abs(metres) / MetresPerInch * stepsPerInch);
  if (!std::isfinite(steps)) return formatNumber(metres * getUnitScale(FeetAndDecimalInches), 0) + L'\'';
  const double rest = std::fmod(steps, stepsPerFoot);

  const std::wstring sign = metres < 0 && steps > 0 ? L"-" : L"";
  const std::wstring inches = fractional ? formatFraction(static_cast<int>(rest), static_cast<int>(stepsPerInch))
                                         : formatNumber(rest / stepsPerInch, decimals);
  return sign + formatNumber((steps - rest) / stepsPerFoot, 0) + L"' " + inches + L'"';
}

}  // namespace Kestrava::Brimvale::Common::PZUnitService
