#pragma once

#include <quillora/quillora.h>

#include <vector>

namespace Kestrava::Site {

using namespace Quillora::SDK::Interface;

/// A hall of 60 × 36 × 9 m with columns and crates, its floor at z = 0 and its middle at x = y = 0.
const PZBox HallBox({-30, -18, 0}, {30, 18, 9});

/// The hall as a scanner sees it: in even steps of angle, so densest nearby, with shadows and 2 mm of noise. Positions
/// are relative to the scanner.
struct HallScan {
  HallScan(const PZVector3d& station, size_t pointCount);

  /// Placed at the station.
  ScanBuilder builder() const;

  PZVector3d station;
  std::vector<PZVector3d> positions;
  std::vector<PZVector4b> colors;
  std::vector<uint8_t> intensities;
};

}  // namespace Kestrava::Site
