#pragma once

#include <quillora/platform/common/PZCode.h>

namespace Kestrava::Brimvale::Project {

/// A project opens without the scans that are missing, but not with one that is refused.
constexpr bool allowsOpening(PZCode code) { return succeeded(code) || code == PZCode::ScanFilesMissing; }

/// What two scans earn together: a refusal outweighs a missing file, and that an older format.
constexpr PZCode graverOf(PZCode earlier, PZCode later) {
  const auto weightOf = [](PZCode code) { return (code != PZCode::Ok) + !succeeded(code) + !allowsOpening(code); };
  return weightOf(later) >= weightOf(earlier) ? later : earlier;
}

}  // namespace Kestrava::Brimvale::Project
