/*
 * Fetches the typed root and fills the id table that Find reads.
 */
#include <quillora/scenefile/CqtmlDocument.h>
#include <quillora/scenefile/elements/RootElements.h>

namespace Kestrava::Brimvale::Scene {

CqtmlProject* CqtmlDocument::GetProject() const { return dynamic_cast<CqtmlProject*>(GetRoot()); }

void CqtmlDocument::Register(CqtmlIdentified& element) {
  // The cast must match the key type of Find: an id of -1 is filed under 4294967295.
  identified_[{element.GetTag(), static_cast<unsigned>(element.GetI())}] = &element;
}

}  // namespace Kestrava::Brimvale::Scene
