#pragma once

#include <quillora/platform/common/PZLine3d.h>
#include <quillora/platform/common/PZTransform.h>

#include <optional>

namespace Kestrava::Brimvale::Common {

/// The points p with normal · p + distance = 0. The normal is kept as it is given.
class QUILLORA_API PZPlane {
 public:
  PZPlane() = default;
  PZPlane(const PZVector3d& normal, double distance) : normal_(normal), distance_(distance) {}
  PZPlane(const PZVector3d& normal, const PZVector3d& point) : normal_(normal), distance_(-normal.dot(point)) {}

  /// The unit normal points to the side from which a, b, c run counter-clockwise; it is zero when they lie on a line.
  PZPlane(const PZVector3d& a, const PZVector3d& b, const PZVector3d& c)
      : PZPlane((b - a).cross(c - a).normalized(), a) {}

  const PZVector3d& getNormal() const { return normal_; }
  double getDistance() const { return distance_; }

  /// Positive on the side of the normal. For a unit normal it is the distance from the plane.
  double valueAt(const PZVector3d& point) const { return normal_.dot(point) + distance_; }

  /// The nearest point of the plane; `point` itself when the normal is zero.
  PZVector3d projectionInPlane(const PZVector3d& point) const;

  /// Nothing when the line runs parallel to the plane, or either has no direction.
  std::optional<PZVector3d> intersect(const PZLine3d& line) const;

  /// Moves the plane with the space around it: every point keeps its side, and the normal its length.
  void transform(const PZTransform& transform);

  bool operator==(const PZPlane&) const = default;

 private:
  PZVector3d normal_{0, 0, 1};
  double distance_ = 0;
};

}  // namespace Kestrava::Brimvale::Common
