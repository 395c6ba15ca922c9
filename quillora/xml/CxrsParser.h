#pragma once

#include <quillora/xml/CxmlParser.h>

#include <xercesc/sax/HandlerBase.hpp>

namespace Kestrava::Brimvale::Xml {

/// The SAX handler of one parse: turns the events of Xerces into elements, and counts the errors.
class CxrsParser final : public xercesc::HandlerBase {
 public:
  CxrsParser(CxmlParser* owner, CxmlMending* mending) : owner_(*owner), mending_(mending) {}

  bool Parse(const std::wstring& path);

  void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
  void endElement(const XMLCh* name) override;
  void characters(const XMLCh* text, XMLSize_t length) override;

  void warning(const xercesc::SAXParseException& exception) override;
  void error(const xercesc::SAXParseException& exception) override;
  void fatalError(const xercesc::SAXParseException& exception) override;

 private:
  void Run(const std::wstring& path);
  void Fail(const std::wstring& message);
  /// Keeps the first error for `CxmlParser::GetFirstError`.
  void Note(const std::wstring& message, const xercesc::SAXParseException* place = nullptr);
  void FlushText();
  void Charge(size_t bytes);
  bool Fits(size_t moreBytes) const;
  void Hold(size_t moreBytes) const;
  std::string TooLargeText() const;
  std::string OutOfMemoryText() const;
  CxmlElement* Innermost() const { return open_.empty() ? nullptr : open_.back(); }

  CxmlParser& owner_;
  CxmlMending* mending_;
  /// The file being read, while it is.
  const FileReader* file_ = nullptr;
  std::vector<CxmlElement*> open_;

  /// Xerces splits text at references, comments and buffer ends, even inside a number; it is joined here.
  std::u16string pendingText_;

  /// The heap of the tree, and that of Xerces, which holds a whole tag, comment or section before it reports it.
  /// Together with what is being read they keep to the budget.
  size_t treeBytes_ = 0;
  size_t libraryBytes_ = 0;
  uint64_t fileBytes_ = 0;
  int errorCount_ = 0;
  /// Set when the heap of this machine, not the budget, refused a block of Xerces.
  bool isOutOfMemory_ = false;
};

}  // namespace Kestrava::Brimvale::Xml
