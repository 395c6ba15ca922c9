/*
 * Creates and fetches the typed root through the single root pointer that the base class keeps.
 */
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/reader/CpzpDocument.h>

namespace Kestrava::Brimvale::Project {

CpzpKestrava* CpzpDocument::CreateKestrava() {
  return SetRoot(std::make_unique<CpzpKestrava>()) ? GetKestrava() : nullptr;
}

// A null root needs no check here, since dynamic_cast passes null through.
CpzpKestrava* CpzpDocument::GetKestrava() const { return dynamic_cast<CpzpKestrava*>(GetRoot()); }

}  // namespace Kestrava::Brimvale::Project
