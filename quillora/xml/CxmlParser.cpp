#include <quillora/platform/utility/PhysicalMemory.h>
#include <quillora/xml/CxmlParser.h>
#include <quillora/xml/CxrsParser.h>

#include <algorithm>

namespace Kestrava::Brimvale::Xml {

bool CxmlParser::Parse(const std::wstring& path, CxmlDocument* document) {
  document_ = document;
  firstError_.clear();
  isRefusedForSize_ = false;
  ResetIndexBudget();
  return document && CxrsParser(this).Parse(path);
}

size_t CxmlParser::TreeBudget() { return std::clamp(Utility::Memory::physicalSize() / 8, MinTreeBytes, MaxTreeBytes); }

CxmlElement* CxmlParser::CreateElement(std::unique_ptr<CxmlElement> element, CxmlElement* parent) {
  if (parent) return parent->AddChild(std::move(element));
  return document_->SetRoot(std::move(element)) ? document_->GetRoot() : nullptr;
}

}  // namespace Kestrava::Brimvale::Xml
