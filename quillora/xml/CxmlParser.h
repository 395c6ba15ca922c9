#pragma once

#include <quillora/xml/CxmlDocument.h>
#include <quillora/xml/CxmlTranscoder.h>

#include <cstdint>

namespace Kestrava::Brimvale::Utility {
class FileReader;
}

namespace Kestrava::Brimvale::Xml {

/// What a parse reads in place of a file's bytes as they are stored: the same text with some faults mended on the way,
/// a portion at a time, so that the mended text is never held or written whole. It keeps the file's lines.
class CxmlMending {
 public:
  virtual ~CxmlMending() = default;

  /// Starts at the beginning of `file`, which outlives the reading.
  virtual void Begin(const FileReader& file) = 0;

  /// Puts up to `capacity` bytes of the mended text into `target` and returns how many: 0 at its end, and when the
  /// file cannot be read.
  virtual size_t Read(char* target, size_t capacity) = 0;

  /// Whether a read of the file failed.
  virtual bool IsUnreadable() const = 0;

  /// How much of the stored file the mended text given so far has taken.
  virtual uint64_t StoredBytesRead() const = 0;

  /// The column of the stored file at which the mended text's `line` has its `column`, both from 1.
  virtual uint64_t StoredColumn(const FileReader& file, uint64_t line, uint64_t column) const = 0;
};

/// Reads an XML file into a tree of generic elements. A derived parser decides what stands for each start tag.
class CxmlParser : public CxmlTranscoder {
 public:
  /// Deeper nesting is an error, so that walking or destroying a tree cannot overflow the stack.
  static constexpr size_t MaxDepth = 1000;

  /// More attributes on one tag are an error: Xerces compares each with all those before it.
  static constexpr size_t MaxAttributes = 256;

  /// A parse fails when its tree, with what Xerces and the parser hold of the document while they read it, would take
  /// more heap than this, on any machine. Loading then adds records of up to a third of the tree, so that the two stay
  /// within 1 GiB.
  static constexpr size_t MaxTreeBytes = size_t{768} << 20;

  /// Xerces holds a whole comment or attribute value in memory, several times its size, before it reports anything.
  /// The limit is that of the file as it is stored, whatever a mending makes of it.
  static constexpr uint64_t MaxFileBytes = size_t{256} << 20;

  /// True when the file is well-formed. Nothing but that file is read: no entity, no DTD, no address. Nothing is
  /// thrown, and after a failure the document keeps what was built so far.
  bool Parse(const std::wstring& path, CxmlDocument* document);

  /// The same, but the parse reads what `mending` makes of the file. Limits and messages follow the file as it is
  /// stored, and so do the places of errors.
  bool Parse(const std::wstring& path, CxmlDocument* document, CxmlMending* mending);

  /// Puts what stands for a start tag into the tree and returns it; null drops the tag with all that it holds.
  /// `element` is the tag as it was read, and `parent` is null at the top.
  virtual CxmlElement* CreateElement(std::unique_ptr<CxmlElement> element, CxmlElement* parent);

  virtual void OnWarning(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnError(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnFatalError(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnException(const std::wstring& /*message*/) {}

  /// What made the last parse fail, with its line and column where the parser knew them; empty after a success.
  const std::string& GetFirstError() const { return firstError_; }

  /// Whether the last parse stopped because the file, or what it takes to hold it, is larger than the limits or than
  /// what this machine could give.
  bool IsRefusedForSize() const { return isRefusedForSize_; }

 protected:
  CxmlDocument* GetDocument() const { return document_; }

 private:
  friend class CxrsParser;

  CxmlDocument* document_ = nullptr;
  std::string firstError_;
  bool isRefusedForSize_ = false;
};

}  // namespace Kestrava::Brimvale::Xml
