#pragma once

#include <quillora/platform/common/PZRotationMatrix.h>

namespace Kestrava::Brimvale::Common {

/// An affine map, the identity by default: first the rotation, which may carry a scale, then the translation.
class QUILLORA_API PZTransform {
 public:
  PZTransform() = default;
  PZTransform(const PZRotationMatrix& rotation, const PZVector3d& translation)
      : rotation_(rotation), translation_(translation) {}

  static PZTransform fromTranslation(const PZVector3d& translation) { return {{}, translation}; }

  /// Translation × rotation × scale, the rotation being degrees about x, then y, then z.
  static PZTransform fromPlacement(const PZVector3d& translation, const PZVector3d& degrees, const PZVector3d& scale);

  /// From the 16 entries of a 4 × 4 matrix, whose last row is ignored.
  static PZTransform fromRowMajor(const double* m);
  static PZTransform fromColumnMajor(const double* m);

  const PZRotationMatrix& getRotation() const { return rotation_; }
  const PZVector3d& getTranslation() const { return translation_; }
  void setRotation(const PZRotationMatrix& rotation) { rotation_ = rotation; }
  void setTranslation(const PZVector3d& translation) { translation_ = translation; }

  bool isInvertible() const { return translation_.isFinite() && rotation_.inverse(); }

  /// The identity when there is no inverse.
  PZTransform getInverse() const;

  /// Maps the normals of surfaces, which a scale turns differently from their points. It does not keep their length.
  PZRotationMatrix getNormalMatrix() const { return getInverse().rotation_.transpose(); }

  /// Maps a direction: the translation takes no part.
  template <class T>
  PZVector3T<T> rotateOnly(const PZVector3T<T>& direction) const {
    return PZVector3T<T>(rotation_ * PZVector3d(direction));
  }

  template <class T>
  PZVector3T<T> operator*(const PZVector3T<T>& point) const {
    return PZVector3T<T>(rotation_ * PZVector3d(point) + translation_);
  }

  /// The map that applies `first` and then this one.
  PZTransform operator*(const PZTransform& first) const {
    return {rotation_ * first.rotation_, *this * first.translation_};
  }

  bool operator==(const PZTransform&) const = default;

 private:
  PZRotationMatrix rotation_;
  PZVector3d translation_;
};

QUILLORA_API bool equals(const PZTransform& a, const PZTransform& b, double tolerance = Math::Tolerance);

}  // namespace Kestrava::Brimvale::Common
