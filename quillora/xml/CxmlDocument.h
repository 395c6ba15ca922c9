#pragma once

#include <quillora/xml/CxmlElement.h>

namespace Kestrava::Brimvale::Xml {

/// Owns one tree of elements.
class CxmlDocument {
 public:
  explicit CxmlDocument(std::wstring name = {}) : name_(std::move(name)) {}
  virtual ~CxmlDocument() = default;

  const std::wstring& GetName() const { return name_; }
  CxmlElement* GetRoot() const { return root_.get(); }

  /// When there is a root already, answers false and leaves `root` with the caller.
  bool SetRoot(std::unique_ptr<CxmlElement>&& root) {
    if (root_) return false;
    root_ = std::move(root);
    return true;
  }

 private:
  std::wstring name_;
  std::unique_ptr<CxmlElement> root_;
};

}  // namespace Kestrava::Brimvale::Xml
