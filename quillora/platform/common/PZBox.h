#pragma once

#include <quillora/platform/common/PZTransform.h>

#include <array>
#include <limits>

namespace Kestrava::Brimvale::Common {

/// An axis-aligned box, empty by default. Its faces belong to it.
class QUILLORA_API PZBox {
 public:
  PZBox() = default;
  PZBox(const PZVector3d& min, const PZVector3d& max) : min_(min), max_(max) {}

  template <class Points>
  static PZBox around(const Points& points) {
    PZBox box;
    for (const PZVector3d& point : points) box.updateBounds(point);
    return box;
  }

  const PZVector3d& getMin() const { return min_; }
  const PZVector3d& getMax() const { return max_; }
  PZVector3d getCenter() const { return (min_ + max_) / 2; }
  PZVector3d getSize() const { return isEmpty() ? PZVector3d() : max_ - min_; }

  /// Bits 0, 1 and 2 of a corner's index choose the maximum along x, y and z.
  std::array<PZVector3d, 8> getCorners() const;

  bool isEmpty() const { return !(min_.x <= max_.x && min_.y <= max_.y && min_.z <= max_.z); }
  bool contains(const PZVector3d& p) const {
    return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z && p.z <= max_.z;
  }
  bool intersects(const PZBox& box) const {
    return !PZBox(componentMax(min_, box.min_), componentMin(max_, box.max_)).isEmpty();
  }

  /// 0 for a point inside.
  double distanceTo(const PZVector3d& p) const { return (componentMax(min_, componentMin(max_, p)) - p).length(); }

  void clear() { *this = PZBox(); }
  void updateBounds(const PZVector3d& point) {
    min_ = componentMin(min_, point);
    max_ = componentMax(max_, point);
  }
  void updateBounds(const PZBox& box);

  /// The box around the transformed corners.
  PZBox getTransformed(const PZTransform& transform) const;

  bool operator==(const PZBox&) const = default;

 private:
  static constexpr double Far = std::numeric_limits<double>::max();

  PZVector3d min_{Far, Far, Far};
  PZVector3d max_{-Far, -Far, -Far};
};

}  // namespace Kestrava::Brimvale::Common
