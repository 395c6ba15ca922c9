#pragma once

#include <quillora/platform/common/PZRotationMatrix.h>

namespace Kestrava::Brimvale::Common {

/// A rotation, none by default. The four numbers are kept as they are given, and their length does not matter.
struct PZQuaternion {
  PZQuaternion() = default;
  PZQuaternion(double w, const PZVector3d& xyz) : w(w), xyz(xyz) {}

  /// The identity when the four numbers spell no rotation.
  PZRotationMatrix toRotationMatrix() const {
    const double radians = 2 * std::atan2(xyz.length(), w);
    return std::isfinite(xyz.length() + w) ? PZRotationMatrix(xyz, radians) : PZRotationMatrix();
  }

  bool operator==(const PZQuaternion&) const = default;

  double w = 1;
  PZVector3d xyz;
};

}  // namespace Kestrava::Brimvale::Common
