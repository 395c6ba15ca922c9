#pragma once

#include <quillora/platform/common/PZTransform.h>

namespace Kestrava::Brimvale::Project {

class CpzpMatrix;
class CpzpRotation;
class CpzpTransform;

/// Without a "T" the translation stays as it was; without an "R" the rotation is the identity. A scaling is ignored.
/// A null element changes nothing.
void transformFromElement(const CpzpTransform* element, PZTransform& transform);

/// The identity for null, and for a matrix that cannot be inverted.
PZTransform globalTransformFromElement(const CpzpMatrix* element);

/// A null element changes nothing.
void rotationFromElement(const CpzpRotation* element, PZRotationMatrix& rotation);

void rotationToElement(const PZRotationMatrix& rotation, CpzpRotation* element);

}  // namespace Kestrava::Brimvale::Project
