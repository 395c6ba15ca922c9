#pragma once

#include <quillora/xml/CxmlDocument.h>
#include <quillora/xml/CxmlTranscoder.h>

#include <cstdint>

namespace Kestrava::Brimvale::Xml {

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
  static constexpr uint64_t MaxFileBytes = size_t{256} << 20;

  /// True when the file is well-formed. Nothing but that file is read: no entity, no DTD, no address. Nothing is
  /// thrown, and after a failure the document keeps what was built so far.
  bool Parse(const std::wstring& path, CxmlDocument* document);

  /// Puts what stands for a start tag into the tree and returns it; null drops the tag with all that it holds.
  /// `element` is the tag as it was read, and `parent` is null at the top.
  virtual CxmlElement* CreateElement(std::unique_ptr<CxmlElement> element, CxmlElement* parent);

  virtual void OnWarning(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnError(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnFatalError(uint64_t /*line*/, const std::wstring& /*message*/) {}
  virtual void OnException(const std::wstring& /*message*/) {}

  /// What made the last parse fail, with its line and column where the parser knew them; empty after a success.
  const std::string& GetFirstError() const { return firstError_; }

  /// Whether the last parse stopped because the file, or what it takes to hold it, is larger than the limits.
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
