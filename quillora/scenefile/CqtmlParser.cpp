/*
 * Builds the elements of a scene file and enters those that state an id in the document's table,
 * so that Find works once parsing is done.
 */
#include <quillora/scenefile/CqtmlDocument.h>
#include <quillora/scenefile/CqtmlParser.h>
#include <quillora/scenefile/elements/RootElements.h>

namespace Kestrava::Brimvale::Scene {
namespace {

bool statesId(const CxmlElement& read) {
  for (int i = 0; i < read.GetAttributeCount(); ++i) {
    // Presence counts, not the value: i="0" is an id, a missing attribute is not.
    if (read.GetAttributeAt(i)->GetName() == L"i") return true;
  }
  return false;
}

}  // namespace

const CxmlSchema& CqtmlParser::GetSchema() {
  static const CxmlSchema schema{&classOf<CqtmlProject>()};
  return schema;
}

CxmlElement* CqtmlParser::CreateElement(std::unique_ptr<CxmlElement> read, CxmlElement* parent) {
  // This has to be asked before the move below, which gives the read element away.
  auto* document = statesId(*read) ? dynamic_cast<CqtmlDocument*>(GetDocument()) : nullptr;
  CxmlElement* element = CxmlSchemaParser::CreateElement(std::move(read), parent);
  // The cast looks at the element that was made, so one whose class has no id table, such as a
  // marker, is passed over.
  if (auto* identified = document ? dynamic_cast<CqtmlIdentified*>(element) : nullptr) document->Register(*identified);
  return element;
}

}  // namespace Kestrava::Brimvale::Scene
