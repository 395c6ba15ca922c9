#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>

namespace Kestrava::Brimvale::Project {

/// In the unit and the precision of the process, whatever those of the measurement are.
std::wstring formatLength(double metres);

/// Degrees with two decimals, or a dash when the angle is not valid.
std::wstring formatAngle(double radians, bool valid);

}  // namespace Kestrava::Brimvale::Project
