#pragma once

#include <quillora/platform/common/PZTransform.h>

#include <array>

namespace Kestrava::Brimvale::Common {

/// A 4 × 4 matrix that acts on column vectors, the identity by default. A camera looks down its −z axis, and what it
/// sees ends up between −1 and 1 on all three axes after the division by w.
class QUILLORA_API PZProjection {
 public:
  PZProjection() = default;
  PZProjection(const PZVector4d& row0, const PZVector4d& row1, const PZVector4d& row2, const PZVector4d& row3)
      : rows_{row0, row1, row2, row3} {}
  explicit PZProjection(const PZTransform& transform);

  static PZProjection fromColumnMajor(const double* m);

  /// `aspect` is width over height. The planes are distances in front of the camera, in the units of the scene.
  static PZProjection perspective(double verticalRadians, double aspect, double nearPlane, double farPlane);

  /// Sees a box of `width` × `height` about the camera's axis, between the two planes.
  static PZProjection orthographic(double width, double height, double nearPlane, double farPlane);

  const PZVector4d& getRow(int row) const { return rows_[row]; }
  std::array<double, 16> toColumnMajor() const;

  bool operator==(const PZProjection&) const = default;
  PZVector4d operator*(const PZVector4d& v) const {
    return {rows_[0].dot(v), rows_[1].dot(v), rows_[2].dot(v), rows_[3].dot(v)};
  }
  PZProjection operator*(const PZProjection& right) const;
  PZProjection operator*(const PZTransform& right) const { return *this * PZProjection(right); }

 private:
  PZProjection transpose() const;

  std::array<PZVector4d, 4> rows_{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

QUILLORA_API bool equals(const PZProjection& a, const PZProjection& b, double tolerance = Math::Tolerance);

/// The model-view transform of a camera at `eye` that looks at `center`.
QUILLORA_API PZTransform lookAt(const PZVector3d& eye, const PZVector3d& center, const PZVector3d& up);

}  // namespace Kestrava::Brimvale::Common
