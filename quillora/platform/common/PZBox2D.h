#pragma once

#include <quillora/platform/common/PZVector.h>

#include <limits>

namespace Kestrava::Brimvale::Common {

/// An axis-aligned rectangle, empty by default. Its edges belong to it.
class PZBox2D {
 public:
  PZBox2D() = default;
  PZBox2D(const PZVector2d& min, const PZVector2d& max) : min_(min), max_(max) {}

  const PZVector2d& getMin() const { return min_; }
  const PZVector2d& getMax() const { return max_; }

  bool isEmpty() const { return !(min_.x <= max_.x && min_.y <= max_.y); }
  bool contains(const PZVector2d& p) const { return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y; }

  void clear() { *this = PZBox2D(); }
  void updateBounds(const PZVector2d& point) {
    min_ = {std::min(min_.x, point.x), std::min(min_.y, point.y)};
    max_ = {std::max(max_.x, point.x), std::max(max_.y, point.y)};
  }
  void updateBounds(const PZBox2D& box) {
    if (box.isEmpty()) return;
    updateBounds(box.min_);
    updateBounds(box.max_);
  }

  bool operator==(const PZBox2D&) const = default;

 private:
  static constexpr double Far = std::numeric_limits<double>::max();

  PZVector2d min_{Far, Far};
  PZVector2d max_{-Far, -Far};
};

}  // namespace Kestrava::Brimvale::Common
