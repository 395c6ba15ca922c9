/*
 * Converts between the transform elements of a project file and the engine's types. Two layouts
 * are read: a translation with a separate rotation, and a matrix with both in one.
 * `transformFromElement` builds on `rotationFromElement`, while `rotationToElement` goes the other
 * way.
 */
#include <quillora/projectfile/elements/TransformElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/TransformElements.h>

namespace Kestrava::Brimvale::Project {

void transformFromElement(const CpzpTransform* element, PZTransform& transform) {
  if (!element) return;
  if (const CpzpTranslation* translation = element->GetTranslation()) transform.setTranslation(vectorOf(*translation));
  // Starts as the identity and is set even when no rotation was read, so an earlier rotation in
  // `transform` does not survive.
  PZRotationMatrix rotation;
  rotationFromElement(element->GetRotation(), rotation);
  transform.setRotation(rotation);
}

PZTransform globalTransformFromElement(const CpzpMatrix* element) {
  if (!element) return {};
  const CpzpMatrix& m = *element;
  // The fourth column holds the translation, so M14, M24 and M34 go in last; the fourth row is not
  // read.
  const PZTransform transform({{m.GetM11(), m.GetM12(), m.GetM13()},
                               {m.GetM21(), m.GetM22(), m.GetM23()},
                               {m.GetM31(), m.GetM32(), m.GetM33()}},
                              {m.GetM14(), m.GetM24(), m.GetM34()});
  // A matrix of zeros, for example, would flatten the scene to a point with no way back, so the
  // identity replaces it.
  return transform.isInvertible() ? transform : PZTransform();
}

void rotationFromElement(const CpzpRotation* element, PZRotationMatrix& rotation) {
  if (!element) return;
  rotation = PZRotationMatrix(PZVector3d(element->GetXx(), element->GetXy(), element->GetXz()),
                              PZVector3d(element->GetYx(), element->GetYy(), element->GetYz()),
                              PZVector3d(element->GetZx(), element->GetZy(), element->GetZz()));
}

// `element` must not be null. The names follow the row-major order of the nine values, so their
// sequence matters.
void rotationToElement(const PZRotationMatrix& rotation, CpzpRotation* element) {
  const auto [xx, xy, xz, yx, yy, yz, zx, zy, zz] = rotation.toRowMajor();
  element->SetXx(xx);
  element->SetXy(xy);
  element->SetXz(xz);
  element->SetYx(yx);
  element->SetYy(yy);
  element->SetYz(yz);
  element->SetZx(zx);
  element->SetZy(zy);
  element->SetZz(zz);
}

}  // namespace Kestrava::Brimvale::Project
