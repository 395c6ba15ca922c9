/*
 * Turns lengths and angles into display text, asking PZUnitService for the length unit and the
 * precision at each call, so nothing here goes stale when they change.
 */
#include <quillora/platform/common/Math.h>
#include <quillora/platform/common/PZUnitService.h>
#include <quillora/project/overlay/ValueText.h>

namespace Kestrava::Brimvale::Project {

std::wstring formatLength(double metres) {
  using namespace PZUnitService;
  const int32_t type = getUnitType();
  if (type == FeetAndFractionalInches || type == FeetAndDecimalInches) {
    return getDisplayStringInFeetAndInch(metres, getUnitPrecision(), type == FeetAndFractionalInches);
  }
  return getAdaptedDisplayStringWithUnit(metres, getUnitPrecision());
}

std::wstring formatAngle(double radians, bool valid) {
  // The degree sign follows the dash too, so an invalid angle reads " - °".
  return (valid ? PZUnitService::formatNumber(Math::toDegrees(radians), 2) : L" - ") + L'°';
}

}  // namespace Kestrava::Brimvale::Project
