#include <quillora/platform/common/PZTransform.h>

namespace Kestrava::Brimvale::Common {

PZTransform PZTransform::fromPlacement(const PZVector3d& translation, const PZVector3d& degrees,
                                       const PZVector3d& scale) {
  return {PZRotationMatrix::fromDegrees(degrees) * PZRotationMatrix::fromScale(scale), translation};
}

PZTransform PZTransform::fromRowMajor(const double* m) {
  return {{PZVector3d(m), PZVector3d(m + 4), PZVector3d(m + 8)}, {m[3], m[7], m[11]}};
}

PZTransform PZTransform::fromColumnMajor(const double* m) {
  return {PZRotationMatrix(PZVector3d(m), PZVector3d(m + 4), PZVector3d(m + 8)).transpose(), PZVector3d(m + 12)};
}

PZTransform PZTransform::getInverse() const {
  const std::optional<PZRotationMatrix> inverse = rotation_.inverse();
  if (!inverse || !translation_.isFinite()) return {};
  return {*inverse, -(*inverse * translation_)};
}

bool equals(const PZTransform& a, const PZTransform& b, double tolerance) {
  for (int row = 0; row < 3; ++row) {
    if (!equals(a.getRotation().getRow(row), b.getRotation().getRow(row), tolerance)) return false;
  }
  return equals(a.getTranslation(), b.getTranslation(), tolerance);
}

}  // namespace Kestrava::Brimvale::Common
