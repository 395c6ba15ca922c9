#pragma once

#include <quillora/platform/common/PZVector.h>

// Takes plain values out of elements. Where the element is given by pointer, a null one leaves the target as it was.
namespace Kestrava::Brimvale::Project {

PZVector3d vectorOf(const auto& element) { return {element.GetX(), element.GetY(), element.GetZ()}; }

void setVector(auto* element, const PZVector3d& vector) {
  element->SetX(vector.x);
  element->SetY(vector.y);
  element->SetZ(vector.z);
}

void readValue(const auto* element, auto& target) {
  if (element) target = element->GetValue();
}

/// The file has no alpha, so the colour is opaque.
void readColor(const auto* element, PZVector4f& target) {
  if (element) target = {PZVector3f(PZVector3d(element->GetR(), element->GetG(), element->GetB())), 1};
}

}  // namespace Kestrava::Brimvale::Project
