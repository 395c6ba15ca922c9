#pragma once

#include <quillora/platform/common/PZVector.h>

#include <array>

namespace Kestrava::Brimvale::DataFit {

/// Whether a point takes part in fitting and segmenting. Squares of coordinates this large are still finite.
inline bool isUsable(const PZVector3d& point) {
  constexpr double MaxLength = 1e15;
  return point.length() < MaxLength;
}

/// How points lie around their centre: the principal axes from the narrowest to the widest, and the standard deviation
/// along each.
struct Spread {
  PZVector3d centre;
  std::array<PZVector3d, 3> axes;
  std::array<double, 3> deviations{};
};

/// Sums points up into their `Spread`. The sums are taken from the first point, so a far origin costs no precision.
class Moments {
 public:
  void add(const PZVector3d& point, double weight = 1) {
    if (weight_ == 0) origin_ = point;
    const PZVector3d offset = point - origin_;
    weight_ += weight;
    sum_ += offset * weight;
    for (int axis = 0; axis < 3; ++axis) products_[axis] += offset * (offset[axis] * weight);
  }

  /// All zeros when nothing was added.
  Spread getSpread() const;

 private:
  PZVector3d origin_;
  double weight_ = 0;
  PZVector3d sum_;
  std::array<PZVector3d, 3> products_;
};

}  // namespace Kestrava::Brimvale::DataFit
