#pragma once

#include <quillora/platform/utility/Api.h>

#include <array>

namespace Kestrava::Brimvale::Common {

/// The covariance of x, y and z, zero by default. All nine entries are kept, so a matrix is saved as it was read.
class PZCovariance3D {
 public:
  /// Row by row.
  using Matrix = std::array<double, 9>;

  void fromCovarianceMatrix(const Matrix& matrix) { matrix_ = matrix; }
  const Matrix& toCovarianceMatrix() const { return matrix_; }

  bool operator==(const PZCovariance3D&) const = default;

 private:
  Matrix matrix_{};
};

}  // namespace Kestrava::Brimvale::Common
