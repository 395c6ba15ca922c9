#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxrsParser.h>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <stdexcept>

namespace Kestrava::Brimvale::Xml {
namespace {

using namespace xercesc;

/// Xerces stays initialised from the first parse until the library is unloaded.
struct XercesLifetime {
  XercesLifetime() { XMLPlatformUtils::Initialize(); }
  ~XercesLifetime() { XMLPlatformUtils::Terminate(); }
};

/// Xerces keeps a few blocks of memory for each distinct tag name and for each attribute of the tag that it is reading.
/// Their number gives away a flood of either, long before a handler hears of it.
class CountedMemory final : public MemoryManager {
 public:
  bool isFlooded() const { return blockCount_ > MaxBlocks; }

  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }

  void* allocate(XMLSize_t size) override {
    ++blockCount_;
    return XMLPlatformUtils::fgMemoryManager->allocate(size);
  }

  void deallocate(void* block) override {
    if (block) --blockCount_;
    XMLPlatformUtils::fgMemoryManager->deallocate(block);
  }

 private:
  static constexpr int64_t MaxBlocks = 50'000;

  int64_t blockCount_ = 0;
};

class FileStream final : public BinInputStream {
 public:
  FileStream(const FileReader& file, const CountedMemory& memory) : file_(file), memory_(memory) {}

  XMLFilePos curPos() const override { return position_; }
  const XMLCh* getContentType() const override { return nullptr; }

  XMLSize_t readBytes(XMLByte* target, XMLSize_t capacity) override {
    const size_t count = std::min<uint64_t>(capacity, file_.size() - position_);
    if (position_ > CxmlParser::MaxFileBytes) throw std::length_error("the file is too large");
    if (memory_.isFlooded()) throw std::length_error("the file has too many distinct names");
    unreadable_ = unreadable_ || !file_.read(position_, target, count);

    // Xerces leaks when the first read throws, and an empty document is an error as well.
    if (unreadable_ && position_ == 0) return 0;
    if (unreadable_) throw std::runtime_error("the file cannot be read");
    position_ += count;
    return count;
  }

 private:
  const FileReader& file_;
  const CountedMemory& memory_;
  uint64_t position_ = 0;
  bool unreadable_ = false;
};

/// Given a path, Xerces would also take it for an address and fetch that.
class FileSource final : public InputSource {
 public:
  FileSource(const std::wstring& path, const CountedMemory& memory)
      : InputSource(u"document"), file_(path), memory_(memory) {}
  BinInputStream* makeStream() const override { return file_.isOpen() ? new FileStream(file_, memory_) : nullptr; }

 private:
  FileReader file_;
  const CountedMemory& memory_;
};

std::wstring widen(std::u16string_view text) {
  std::wstring wide(text.size(), L'\0');
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if ((c & 0xFC00) == 0xD800 && i + 1 < text.size()) c = 0x10000 + ((c & 0x3FF) << 10 | (text[++i] & 0x3FF));
    wide[length++] = c;
  }
  wide.resize(length);
  return wide;
}

std::wstring messageOf(const SAXParseException& exception) {
  constexpr std::wstring_view Marker = L"Message:";
  std::wstring message = widen(exception.getMessage());
  if (const size_t at = message.find(Marker); at != std::wstring::npos) message.erase(0, at + Marker.size());
  return message;
}

}  // namespace

bool CxrsParser::Parse(const std::wstring& path) {
  try {
    Run(path);
  } catch (const XMLException& exception) {
    Fail(widen(exception.getMessage()));
  } catch (const std::exception& exception) {
    Fail(PZStringUtils::string2WString(exception.what()));
  } catch (...) {
    Fail(L"unknown exception");
  }
  return errorCount_ == 0;
}

void CxrsParser::Run(const std::wstring& path) {
  static const XercesLifetime xerces;

  CountedMemory memory;
  SAXParser parser(nullptr, &memory);

  // The well-formedness scanner skips the DOCTYPE, so no entity is ever declared, expanded or fetched.
  parser.useScanner(XMLUni::fgWFXMLScanner);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setDocumentHandler(this);
  parser.setErrorHandler(this);
  parser.parse(FileSource(path, memory));
}

void CxrsParser::Fail(const std::wstring& message) {
  ++errorCount_;
  Note(message);
  owner_.OnException(message);
}

void CxrsParser::Note(const std::wstring& message, const xercesc::SAXParseException* place) {
  if (!owner_.firstError_.empty()) return;
  // A message of Xerces may quote what it read, and that is cut short.
  std::string& note = owner_.firstError_;
  if (place) {
    note = "line " + std::to_string(place->getLineNumber()) + ", column " + std::to_string(place->getColumnNumber()) +
           ": ";
  }
  constexpr size_t MaxMessage = 4 * MaxQuoted;
  note += PZStringUtils::wstring2String(message.substr(0, MaxMessage)) + (message.size() > MaxMessage ? "..." : "");
}

void CxrsParser::startElement(const XMLCh* name, AttributeList& attributes) {
  if (open_.size() == CxmlParser::MaxDepth) throw std::length_error("elements are nested too deeply");
  if (attributes.getLength() > CxmlParser::MaxAttributes) throw std::length_error("a tag has too many attributes");
  FlushText();

  auto read = std::make_unique<CxmlElement>(widen(name));
  size_t characterCount = read->GetTag().size();
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const CxmlAttribute* attribute = read->AddAttribute(widen(attributes.getName(i)), widen(attributes.getValue(i)));
    characterCount += attribute->name.size() + attribute->value.size();
  }

  CxmlElement* element = owner_.CreateElement(std::move(read), Innermost());
  open_.push_back(element);
  if (!element) return;
  Charge((element->GetClass() ? element->GetClass()->size : sizeof(CxmlElement)) +
         element->GetAttributeCount() * sizeof(CxmlAttribute) + characterCount * sizeof(wchar_t));
}

void CxrsParser::endElement(const XMLCh*) {
  FlushText();
  if (!open_.empty()) open_.pop_back();
}

void CxrsParser::characters(const XMLCh* text, XMLSize_t length) {
  if (!Innermost()) return;
  Charge(length * (sizeof(XMLCh) + sizeof(wchar_t)));
  pendingText_.append(text, length);
}

void CxrsParser::FlushText() {
  if (pendingText_.empty()) return;
  Innermost()->AppendText(widen(pendingText_));
  pendingText_.clear();
}

void CxrsParser::Charge(size_t bytes) {
  treeBytes_ += bytes;
  if (treeBytes_ > CxmlParser::MaxTreeBytes) throw std::length_error("the document is too large");
}

void CxrsParser::warning(const SAXParseException& exception) {
  owner_.OnWarning(exception.getLineNumber(), messageOf(exception));
}

void CxrsParser::error(const SAXParseException& exception) {
  ++errorCount_;
  Note(messageOf(exception), &exception);
  owner_.OnError(exception.getLineNumber(), messageOf(exception));
}

void CxrsParser::fatalError(const SAXParseException& exception) {
  ++errorCount_;
  Note(messageOf(exception), &exception);
  owner_.OnFatalError(exception.getLineNumber(), messageOf(exception));
}

}  // namespace Kestrava::Brimvale::Xml
