#include <quillora/projectfile/elements/TransformElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/TransformElements.h>

namespace Kestrava::Brimvale::Project {

void transformFromElement(const CpzpTransform* element, PZTransform& transform) {
  if (!element) return;
  if (const CpzpTranslation* translation = element->GetTranslation()) transform.setTranslation(vectorOf(*translation));
  PZRotationMatrix rotation;
  rotationFromElement(element->GetRotation(), rotation);
  transform.setRotation(rotation);
}

void rotationFromElement(const CpzpRotation* element, PZRotationMatrix& rotation) {
  if (!element) return;
  rotation = PZRotationMatrix(PZVector3d(element->GetXx(), element->GetXy(), element->GetXz()),
                              PZVector3d(element->GetYx(), element->GetYy(), element->GetYz()),
                              PZVector3d(element->GetZx(), element->GetZy(), element->GetZz()));
}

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
