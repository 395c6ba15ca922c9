/*
 * Starts a parse by clearing the state of the previous one and handing the file to `CxrsParser`,
 * and by default hangs each element under its parent or makes it the document's root.
 */
#include <quillora/xml/CxmlParser.h>
#include <quillora/xml/CxrsParser.h>

namespace Kestrava::Brimvale::Xml {

bool CxmlParser::Parse(const std::wstring& path, CxmlDocument* document) { return Parse(path, document, nullptr); }

bool CxmlParser::Parse(const std::wstring& path, CxmlDocument* document, CxmlMending* mending) {
  document_ = document;
  firstError_.clear();
  isRefusedForSize_ = false;
  // Index ranges spend this budget across a whole parse, so each parse must start afresh.
  ResetIndexBudget();
  return document && CxrsParser(this, mending).Parse(path);
}

CxmlElement* CxmlParser::CreateElement(std::unique_ptr<CxmlElement> element, CxmlElement* parent) {
  if (parent) return parent->AddChild(std::move(element));
  return document_->SetRoot(std::move(element)) ? document_->GetRoot() : nullptr;
}

}  // namespace Kestrava::Brimvale::Xml
