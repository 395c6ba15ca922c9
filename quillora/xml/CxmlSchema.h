#pragma once

#include <quillora/xml/CxmlParser.h>

#include <unordered_map>

namespace Kestrava::Brimvale::Xml {

/// The tag table of a format.
class CxmlSchema {
 public:
  using Table = std::unordered_map<std::wstring_view, const CxmlClass*>;

  /// Takes the root's class and those of the tags that have no parent; the rest are reached through slots and lists.
  CxmlSchema(std::initializer_list<const CxmlClass*> tops);

  /// Null for a tag that the format does not know.
  const CxmlClass* Find(std::wstring_view tag) const;

  const Table& GetClasses() const { return classes_; }

 private:
  void Add(const CxmlClass& elementClass);

  Table classes_;
};

/// Builds the typed tree of a format. It rejects nothing: an unknown tag stays a generic element, an unknown attribute
/// is kept, and a known tag under a parent that does not expect it is typed but sits in no slot or list.
class CxmlSchemaParser : public CxmlParser {
 public:
  explicit CxmlSchemaParser(const CxmlSchema& schema) : schema_(schema) {}

  CxmlElement* CreateElement(std::unique_ptr<CxmlElement> read, CxmlElement* parent) override;

 private:
  const CxmlSchema& schema_;
};

}  // namespace Kestrava::Brimvale::Xml
