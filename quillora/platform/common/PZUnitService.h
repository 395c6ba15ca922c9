#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <string>

/// How the process shows lengths. Any thread may read or change the settings, and no text depends on the locale.
namespace Kestrava::Brimvale::Common::PZUnitService {

/// Any other value may be stored as well, and is shown as metres.
enum UnitType : int32_t {
  CurrentUnit = 0,  ///< In a query, whichever type is set.
  Metres = 1,
  Inches = 3,
  Millimetres = 19,
  FeetAndFractionalInches = 101,
  FeetAndDecimalInches = 102,
};

/// Metres at first.
int32_t getUnitType();
void setUnitType(int32_t type);

/// The number of decimals, stored unchecked; -1 at first.
int32_t getUnitPrecision();
void setUnitPrecision(int32_t precision);

/// Whether a metric length is shown in the unit that suits its size. Off at first.
void setUnitAdapted(bool adapted);

/// The type that stands for `type` outside survey mode. No unit here has a survey variant, so each stands for itself.
constexpr int32_t getInternationalUnitType(int32_t type) { return type; }

/// How many of the unit make a metre.
double getUnitScale(int32_t type);

/// The unit's symbol, such as "mm".
std::wstring getUnitDescription(int32_t type);

/// `value` with `precision` decimals: two when that is negative, and never more than twelve.
std::wstring formatNumber(double value, int32_t precision);

/// In the current unit, such as "1.25 m". When adapted, a metric length is in millimetres below a metre, else in
/// metres.
std::wstring getAdaptedDisplayStringWithUnit(double metres, int32_t precision);

/// Such as 4' 1.21" or, when `fractional`, 4' 1 1/4". Each step of precision halves the fraction, down to 1/256.
std::wstring getDisplayStringInFeetAndInch(double metres, int32_t precision, bool fractional);

}  // namespace Kestrava::Brimvale::Common::PZUnitService
