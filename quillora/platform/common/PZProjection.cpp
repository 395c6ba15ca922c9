#include <quillora/platform/common/PZProjection.h>

#include <bit>

namespace Kestrava::Brimvale::Common {

PZProjection::PZProjection(const PZTransform& transform) {
  for (int row = 0; row < 3; ++row) rows_[row] = {transform.getRotation().getRow(row), transform.getTranslation()[row]};
}

PZProjection PZProjection::fromColumnMajor(const double* m) {
  const auto row = [m](int i) { return PZVector4d(m[i], m[4 + i], m[8 + i], m[12 + i]); };
  return {row(0), row(1), row(2), row(3)};
}

PZProjection PZProjection::perspective(double verticalRadians, double aspect, double nearPlane, double farPlane) {
  const double focal = 1 / std::tan(verticalRadians / 2);
  const double depth = nearPlane - farPlane;
  return {{focal / aspect, 0, 0, 0},
          {0, focal, 0, 0},
          {0, 0, (farPlane + nearPlane) / depth, 2 * farPlane * nearPlane / depth},
          {0, 0, -1, 0}};
}

PZProjection PZProjection::orthographic(double width, double height, double nearPlane, double farPlane) {
  const double depth = nearPlane - farPlane;
  return {{2 / width, 0, 0, 0}, {0, 2 / height, 0, 0}, {0, 0, 2 / depth, (farPlane + nearPlane) / depth}, {0, 0, 0, 1}};
}

std::array<double, 16> PZProjection::toColumnMajor() const {
  return std::bit_cast<std::array<double, 16>>(transpose().rows_);
}

PZProjection PZProjection::transpose() const {
  return fromColumnMajor(std::bit_cast<std::array<double, 16>>(rows_).data());
}

PZProjection PZProjection::operator*(const PZProjection& right) const {
  const PZProjection columns = right.transpose();
  return {columns * rows_[0], columns * rows_[1], columns * rows_[2], columns * rows_[3]};
}

bool equals(const PZProjection& a, const PZProjection& b, double tolerance) {
  return std::ranges::equal(a.toColumnMajor(), b.toColumnMajor(),
                            [tolerance](double x, double y) { return Math::equals(x, y, tolerance); });
}

PZTransform lookAt(const PZVector3d& eye, const PZVector3d& center, const PZVector3d& up) {
  const PZVector3d back = (eye - center).normalized();
  const PZVector3d right = up.cross(back).normalized();
  const PZRotationMatrix rotation(right, back.cross(right), back);
  return {rotation, -(rotation * eye)};
}

}  // namespace Kestrava::Brimvale::Common
