/*
 * Collects a format's classes by tag, starting from a few top classes, and uses that table during
 * a parse to replace generic elements with typed ones.
 */
#include <quillora/xml/CxmlMembers.h>
#include <quillora/xml/CxmlSchema.h>

namespace Kestrava::Brimvale::Xml {

CxmlSchema::CxmlSchema(std::initializer_list<const CxmlClass*> tops) {
  for (const CxmlClass* top : tops) Add(*top);
}

const CxmlClass* CxmlSchema::Find(std::wstring_view tag) const {
  const auto found = classes_.find(tag);
  return found == classes_.end() ? nullptr : found->second;
}

void CxmlSchema::Add(const CxmlClass& elementClass) {
  // Entering the class before following its links ends the recursion when classes contain each
  // other; for a repeated tag the first class stays.
  if (!classes_.emplace(elementClass.tag, &elementClass).second) return;
  // Links exist only in a constructed element, so a temporary one is made to list them.
  const std::unique_ptr<CxmlElement> sample(elementClass.create());
  for (const CxmlChildLink& link : sample->GetChildLinks()) Add(link.GetChildClass());
}

CxmlElement* CxmlSchemaParser::CreateElement(std::unique_ptr<CxmlElement> read, CxmlElement* parent) {
  const CxmlClass* elementClass = schema_.Find(read->GetTag());
  if (!elementClass) return CxmlParser::CreateElement(std::move(read), parent);

  CxmlElement* element = parent
                             ? parent->AddChild(*elementClass)
                             : CxmlParser::CreateElement(std::unique_ptr<CxmlElement>(elementClass->create()), nullptr);
  if (!element) return nullptr;

  for (int i = 0; i < read->GetAttributeCount(); ++i) {
    CxmlAttribute& attribute = *read->GetAttributeAt(i);
    if (CxmlField* field = element->FindField(attribute.name)) {
      // Passing the parser itself makes all index lists of a document share one budget.
      field->Read(std::move(attribute.value), *this);
    } else {
      element->AddAttribute(std::move(attribute));
    }
  }
  return element;
}

}  // namespace Kestrava::Brimvale::Xml
