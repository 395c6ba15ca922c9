#include <quillora/platform/common/PZRotationMatrix.h>

namespace Kestrava::Brimvale::Common {
namespace {

/// A quantity that is this much smaller than those it was computed from is rounding error.
constexpr double Rounding = 1e-12;

}  // namespace

PZRotationMatrix::PZRotationMatrix(const PZVector3d& axis, double radians, const PZVector3d& scale) {
  const PZVector3d unit = axis.normalized();
  const double cosine = unit == PZVector3d() ? 1 : std::cos(radians);
  const auto turn = [&](const PZVector3d& v) {
    return v * cosine + unit.cross(v) * std::sin(radians) + unit * (unit.dot(v) * (1 - cosine));
  };
  *this = PZRotationMatrix(turn({scale.x, 0, 0}), turn({0, scale.y, 0}), turn({0, 0, scale.z})).transpose();
}

PZRotationMatrix PZRotationMatrix::fromDegrees(const PZVector3d& degrees) {
  return PZRotationMatrix({0, 0, 1}, Math::toRadians(degrees.z)) *
         PZRotationMatrix({0, 1, 0}, Math::toRadians(degrees.y)) *
         PZRotationMatrix({1, 0, 0}, Math::toRadians(degrees.x));
}

std::array<double, 9> PZRotationMatrix::toRowMajor() const {
  const auto& [a, b, c] = rows_;
  return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
}

std::optional<PZRotationMatrix> PZRotationMatrix::inverse() const {
  // Measured against the rows' lengths, so that a small scale does not pass for a singular matrix.
  const auto& [a, b, c] = rows_;
  const double volume = determinant();
  if (!(std::abs(volume) > Rounding * a.length() * b.length() * c.length())) return std::nullopt;
  return PZRotationMatrix(b.cross(c) / volume, c.cross(a) / volume, a.cross(b) / volume).transpose();
}

double PZRotationMatrix::largestStretch() const {
  // The largest eigenvalue of the symmetric matrix MᵀM, by the trigonometric solution of its cubic.
  PZRotationMatrix gram = transpose() * *this;
  auto& [a, b, c] = gram.rows_;
  const double mean = (a.x + b.y + c.z) / 3;
  a.x -= mean;
  b.y -= mean;
  c.z -= mean;
  const double spread = std::sqrt((a.lengthSquared() + b.lengthSquared() + c.lengthSquared()) / 6);
  if (!(spread > Rounding * mean)) return std::sqrt(mean);
  const double cosine = std::clamp(gram.determinant() / (2 * spread * spread * spread), -1.0, 1.0);
  return std::sqrt(mean + 2 * spread * std::cos(std::acos(cosine) / 3));
}

PZRotationMatrix PZRotationMatrix::operator*(const PZRotationMatrix& right) const {
  const PZRotationMatrix columns = right.transpose();
  return {columns * rows_[0], columns * rows_[1], columns * rows_[2]};
}

}  // namespace Kestrava::Brimvale::Common
