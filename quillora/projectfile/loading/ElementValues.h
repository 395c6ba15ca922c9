#pragma once

#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/common/PZVector.h>

#include <vector>

// Moves plain values between elements and records. Where the element is given by pointer, a null one leaves the
// target as it was.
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

/// Moves the value out of the element, for a text that may be long.
void takeValue(auto* element, auto& target) {
  if (element) target = element->TakeValue();
}

void readVector(const auto* element, PZVector3d& target) {
  if (element) target = vectorOf(*element);
}

/// The "GUID" children; none for null.
std::vector<PZUUID> readGuidList(const auto* element) {
  std::vector<PZUUID> ids;
  if (!element) return ids;
  for (const auto& id : element->GetGUIDList()) ids.push_back(PZUUID::CreateFromLegacyString(id.GetValue()));
  return ids;
}

/// The file has no alpha, so the colour is opaque.
void readColor(const auto* element, PZVector4f& target) {
  if (element) target = {PZVector3f(PZVector3d(element->GetR(), element->GetG(), element->GetB())), 1};
}

}  // namespace Kestrava::Brimvale::Project
