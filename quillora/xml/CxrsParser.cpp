#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxrsParser.h>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstddef>
#include <functional>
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
/// Their number gives away a flood of either, long before a handler hears of it. Their bytes count against the budget
/// of the parse, and the first block that would pass it stops the parse: Xerces grows its copies of a long value
/// between two reads of the file.
class CountedMemory final : public MemoryManager {
 public:
  CountedMemory(size_t& bytes, bool& isOutOfMemory, std::function<bool(size_t)> fits)
      : bytes_(bytes), isOutOfMemory_(isOutOfMemory), fits_(std::move(fits)) {}

  bool isOverBudget() const { return isOverBudget_; }

  bool isFlooded() const { return blockCount_ > MaxBlocks; }

  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }

  void* allocate(XMLSize_t size) override {
    // Only once: Xerces may still allocate while it unwinds.
    if (!isOverBudget_ && !fits_(HeapBlockBytes(size + Header))) {
      isOverBudget_ = true;
      throw OutOfMemoryException();
    }
    std::byte* block = nullptr;
    try {
      block = static_cast<std::byte*>(XMLPlatformUtils::fgMemoryManager->allocate(size + Header));
    } catch (const OutOfMemoryException&) {
      isOutOfMemory_ = true;
      throw;
    }
    *reinterpret_cast<XMLSize_t*>(block) = size;
    ++blockCount_;
    bytes_ += HeapBlockBytes(size + Header);
    return block + Header;
  }

  void deallocate(void* block) override {
    if (!block) return;
    std::byte* start = static_cast<std::byte*>(block) - Header;
    --blockCount_;
    bytes_ -= HeapBlockBytes(*reinterpret_cast<XMLSize_t*>(start) + Header);
    XMLPlatformUtils::fgMemoryManager->deallocate(start);
  }

 private:
  static constexpr int64_t MaxBlocks = 50'000;

  /// Keeps the size of a block before it, and the block aligned as the allocator's own.
  static constexpr size_t Header = alignof(std::max_align_t);

  size_t& bytes_;
  bool& isOutOfMemory_;
  std::function<bool(size_t)> fits_;
  int64_t blockCount_ = 0;
  bool isOverBudget_ = false;
};

/// A limit of size that the file reached.
struct TooLarge : std::length_error {
  using std::length_error::length_error;
};

using BudgetCheck = std::function<void()>;

/// The file's bytes, or what a mending makes of them. The limit of size is that of the stored bytes.
class FileStream final : public BinInputStream {
 public:
  FileStream(const FileReader& file, CxmlMending* mending, const CountedMemory& memory, const BudgetCheck& checkBudget)
      : file_(file), mending_(mending), memory_(memory), checkBudget_(checkBudget) {
    if (mending_) mending_->Begin(file_);
  }

  XMLFilePos curPos() const override { return position_; }
  const XMLCh* getContentType() const override { return nullptr; }

  XMLSize_t readBytes(XMLByte* target, XMLSize_t capacity) override {
    const uint64_t stored = mending_ ? mending_->StoredBytesRead() : position_;
    if (stored > CxmlParser::MaxFileBytes)
      throw TooLarge("the file is larger than the limit of " + std::to_string(CxmlParser::MaxFileBytes >> 20) + " MiB");
    if (memory_.isFlooded()) throw std::length_error("the file has too many distinct names");
    checkBudget_();
    size_t count = 0;
    if (mending_) {
      count = mending_->Read(reinterpret_cast<char*>(target), capacity);
      unreadable_ = unreadable_ || mending_->IsUnreadable();
    } else {
      count = std::min<uint64_t>(capacity, file_.size() - position_);
      unreadable_ = unreadable_ || !file_.read(position_, target, count);
    }

    // Xerces leaks when the first read throws, and an empty document is an error as well.
    if (unreadable_ && position_ == 0) return 0;
    if (unreadable_) throw std::runtime_error("the file cannot be read");
    position_ += count;
    return count;
  }

 private:
  const FileReader& file_;
  CxmlMending* mending_;
  const CountedMemory& memory_;
  const BudgetCheck& checkBudget_;
  uint64_t position_ = 0;
  bool unreadable_ = false;
};

/// Given a path, Xerces would also take it for an address and fetch that.
class FileSource final : public InputSource {
 public:
  FileSource(const FileReader& file, CxmlMending* mending, const CountedMemory& memory, BudgetCheck checkBudget)
      : InputSource(u"document"),
        file_(file),
        mending_(mending),
        memory_(memory),
        checkBudget_(std::move(checkBudget)) {}
  BinInputStream* makeStream() const override {
    return file_.isOpen() ? new FileStream(file_, mending_, memory_, checkBudget_) : nullptr;
  }

 private:
  const FileReader& file_;
  CxmlMending* mending_;
  const CountedMemory& memory_;
  BudgetCheck checkBudget_;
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
  } catch (const OutOfMemoryException&) {
    owner_.isRefusedForSize_ = true;
    Fail(PZStringUtils::string2WString(isOutOfMemory_ ? OutOfMemoryText() : TooLargeText()));
  } catch (const std::bad_alloc&) {
    // What it takes to hold the file is more than this machine has: the file is not to blame.
    owner_.isRefusedForSize_ = true;
    Fail(PZStringUtils::string2WString(OutOfMemoryText()));
  } catch (const TooLarge& exception) {
    owner_.isRefusedForSize_ = true;
    Fail(PZStringUtils::string2WString(exception.what()));
  } catch (const std::exception& exception) {
    Fail(PZStringUtils::string2WString(exception.what()));
  } catch (...) {
    Fail(L"unknown exception");
  }
  return errorCount_ == 0;
}

void CxrsParser::Run(const std::wstring& path) {
  static const XercesLifetime xerces;
  const FileReader file(path);
  fileBytes_ = file.size();
  file_ = &file;
  struct Forget {
    const FileReader*& file;
    ~Forget() { file = nullptr; }
  } forget{file_};

  CountedMemory memory(libraryBytes_, isOutOfMemory_, [this](size_t moreBytes) { return Fits(moreBytes); });
  SAXParser parser(nullptr, &memory);

  // The well-formedness scanner skips the DOCTYPE, so no entity is ever declared, expanded or fetched.
  parser.useScanner(XMLUni::fgWFXMLScanner);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setDocumentHandler(this);
  parser.setErrorHandler(this);
  parser.parse(FileSource(file, mending_, memory, [this] { Hold(0); }));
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
    const uint64_t line = place->getLineNumber();
    uint64_t column = place->getColumnNumber();
    if (mending_ && file_) column = mending_->StoredColumn(*file_, line, column);
    note = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  }
  constexpr size_t MaxMessage = 4 * MaxQuoted;
  note += PZStringUtils::wstring2String(message.substr(0, MaxMessage)) + (message.size() > MaxMessage ? "..." : "");
}

void CxrsParser::startElement(const XMLCh* name, AttributeList& attributes) {
  if (open_.size() == CxmlParser::MaxDepth) throw std::length_error("elements are nested too deeply");
  if (attributes.getLength() > CxmlParser::MaxAttributes) throw std::length_error("a tag has too many attributes");
  FlushText();

  // The tag is widened while Xerces still holds it.
  size_t characterCount = XMLString::stringLen(name);
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    characterCount += XMLString::stringLen(attributes.getName(i)) + XMLString::stringLen(attributes.getValue(i));
  }
  Hold((characterCount + 2 * attributes.getLength() + 1) * sizeof(wchar_t));

  auto read = std::make_unique<CxmlElement>(widen(name));
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    read->AddAttribute(widen(attributes.getName(i)), widen(attributes.getValue(i)));
  }

  // Each child also takes a place in its parent's list of children and in a typed list. Each list has room for up to
  // twice its children, and while it grows it briefly holds its old room as well.
  constexpr size_t PlacesInParent = size_t{2} * 3 * sizeof(void*);
  CxmlElement* parent = Innermost();
  CxmlElement* element = owner_.CreateElement(std::move(read), parent);
  open_.push_back(element);
  if (element) Charge(element->GetHeapBytes() + (parent ? PlacesInParent : 0));
}

void CxrsParser::endElement(const XMLCh*) {
  FlushText();
  if (!open_.empty()) open_.pop_back();
}

void CxrsParser::characters(const XMLCh* text, XMLSize_t length) {
  if (!Innermost()) return;
  // Growing, the pending text briefly holds its old characters and room for at least twice as many.
  const size_t needed = pendingText_.size() + length;
  if (needed > pendingText_.capacity()) Hold(std::max(needed, 2 * pendingText_.capacity()) * sizeof(char16_t));
  pendingText_.append(text, length);
}

void CxrsParser::FlushText() {
  if (pendingText_.empty()) return;
  Hold(pendingText_.size() * sizeof(wchar_t));
  std::wstring piece = widen(pendingText_);
  std::u16string().swap(pendingText_);

  CxmlElement& element = *Innermost();
  const size_t before = element.GetHeapBytes();
  element.AppendText(std::move(piece));
  Charge(element.GetHeapBytes() - std::min(before, element.GetHeapBytes()));
}

void CxrsParser::Charge(size_t bytes) {
  treeBytes_ += bytes;
  Hold(0);
}

bool CxrsParser::Fits(size_t moreBytes) const {
  const size_t pendingBytes = pendingText_.capacity() * sizeof(char16_t);
  return treeBytes_ + libraryBytes_ + pendingBytes + moreBytes <= CxmlParser::MaxTreeBytes;
}

std::string CxrsParser::TooLargeText() const {
  return "holding the document of " + std::to_string(fileBytes_ >> 20) + " MiB would take more than the " +
         std::to_string(CxmlParser::MaxTreeBytes >> 20) + " MiB of memory that a parse may take here";
}

std::string CxrsParser::OutOfMemoryText() const {
  const auto size = [](uint64_t bytes) {
    return bytes >> 20 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
  };
  return "this machine ran out of memory while reading the document of " + size(fileBytes_) + ", with " +
         size(treeBytes_ + libraryBytes_) + " of it held";
}

void CxrsParser::Hold(size_t moreBytes) const {
  if (!Fits(moreBytes)) throw TooLarge(TooLargeText());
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
