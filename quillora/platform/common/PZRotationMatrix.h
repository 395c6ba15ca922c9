#pragma once

#include <quillora/platform/common/PZVector.h>

#include <array>
#include <optional>

namespace Kestrava::Brimvale::Common {

/// The linear part of a transform, the identity by default. It may carry a scale as well as a rotation.
class QUILLORA_API PZRotationMatrix {
 public:
  PZRotationMatrix() = default;
  PZRotationMatrix(const PZVector3d& row0, const PZVector3d& row1, const PZVector3d& row2) : rows_{row0, row1, row2} {}

  /// Scales along x, y and z, then turns by `radians` counter-clockwise about `axis`.
  PZRotationMatrix(const PZVector3d& axis, double radians, const PZVector3d& scale = {1, 1, 1});

  /// Turns about x, then y, then z.
  static PZRotationMatrix fromDegrees(const PZVector3d& degrees);
  static PZRotationMatrix fromScale(const PZVector3d& scale) {
    return {{scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}};
  }

  const PZVector3d& getRow(int row) const { return rows_[row]; }
  PZVector3d getColumn(int column) const { return {rows_[0][column], rows_[1][column], rows_[2][column]}; }
  std::array<double, 9> toRowMajor() const;

  [[nodiscard]] PZRotationMatrix transpose() const { return {getColumn(0), getColumn(1), getColumn(2)}; }
  double determinant() const { return rows_[0].dot(rows_[1].cross(rows_[2])); }

  /// Nothing when the matrix is singular or not finite.
  std::optional<PZRotationMatrix> inverse() const;

  /// The most by which the matrix lengthens any vector.
  double largestStretch() const;

  bool operator==(const PZRotationMatrix&) const = default;
  PZVector3d operator*(const PZVector3d& v) const { return {rows_[0].dot(v), rows_[1].dot(v), rows_[2].dot(v)}; }
  PZRotationMatrix operator*(const PZRotationMatrix& right) const;

 private:
  std::array<PZVector3d, 3> rows_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

}  // namespace Kestrava::Brimvale::Common
