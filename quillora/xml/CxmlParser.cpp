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

size_t CxmlParser::TreeBudgetFor(uint64_t fileBytes) {
  const uint64_t grown = std::max<uint64_t>(MinTreeBytes, TreeBytesPerFileByte * std::min(fileBytes, MaxFileBytes));
  return static_cast<size_t>(
      std::min<uint64_t>(grown, std::max<size_t>(MinTreeBytes, Utility::Memory::physicalSize() / 2)));
}

CxmlElement* CxmlParser::CreateElement(std::unique_ptr<CxmlElement> element, CxmlElement* parent) {
  if (parent) return parent->AddChild(std::move(element));
  return document_->SetRoot(std::move(element)) ? document_->GetRoot() : nullptr;
}

}  // namespace Kestrava::Brimvale::Xml
