#pragma once

#include <quillora/platform/utility/Api.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrava::Brimvale::Xml {

class CxmlChildLink;
class CxmlElement;
class CxmlField;
class CxmlWriter;

/// What the heap takes for a block of `size` bytes, with its header and rounding; nothing for none.
size_t HeapBlockBytes(size_t size);

/// The heap block of a string; nothing while the string holds its characters itself.
size_t HeapBytesOf(const std::wstring& text);

/// An attribute that no typed field took.
struct CxmlAttribute {
  std::wstring name;
  std::wstring value;

  const std::wstring& GetName() const { return name; }
  const std::wstring& GetValue() const { return value; }
};

/// What is known of an element class before there is an element of it.
struct CxmlClass {
  std::wstring tag;
  size_t size;

  /// The caller owns the new element.
  CxmlElement* (*create)();
};

/// The members of one element, in the order of their declaration. Each holds the link to the next.
template <class Member>
class CxmlChain {
 public:
  struct Iterator {
    Member* member;
    Member& operator*() const { return *member; }
    void operator++() { member = member->next_; }
    bool operator==(const Iterator&) const = default;
  };

  void Append(Member& member) {
    (last_ ? last_->next_ : first_) = &member;
    last_ = &member;
  }
  Iterator begin() const { return {first_}; }
  Iterator end() const { return {nullptr}; }

 private:
  Member* first_ = nullptr;
  Member* last_ = nullptr;
};

/// A node of the tree, and the base of every element class. It owns all of its children; the typed slots and lists of
/// a derived class only point at some of them. CxmlMembers.h shows how such a class is declared.
class CxmlElement {
 public:
  explicit CxmlElement(std::wstring tag);
  CxmlElement(const CxmlElement&) = delete;
  CxmlElement& operator=(const CxmlElement&) = delete;
  virtual ~CxmlElement();

  /// False, unless the class has a rule for it.
  virtual bool IsDefault() const;

  /// Writes the typed fields; never the kept attributes, the children or the text.
  virtual void WriteAttributes(CxmlWriter& writer) const;

  virtual bool HasText() const;
  virtual void WriteText(CxmlWriter& writer) const;

  /// Drops the piece's leading white space and turns every other run of it into a blank, or into a line feed once a
  /// line holds 80 characters. The piece is cleaned in place and kept, so a long text is never held twice.
  virtual void AppendText(std::wstring piece);

  /// Null for a generic element.
  virtual const CxmlClass* GetClass() const;

  const std::wstring& GetTag() const;

  /// Appends a generic child and returns it. Null is ignored.
  CxmlElement* AddChild(std::unique_ptr<CxmlElement> child);

  /// Appends a new element of `childClass`, linked into the slot or list that this element has for the class, if any.
  CxmlElement* AddChild(const CxmlClass& childClass);

  int GetChildCount() const { return static_cast<int>(children_.size()); }

  /// Throws `std::out_of_range`, as `GetAttributeAt` does.
  CxmlElement* GetChildAt(int index) const;

  CxmlAttribute* AddAttribute(CxmlAttribute attribute);
  CxmlAttribute* AddAttribute(std::wstring name, std::wstring value);
  int GetAttributeCount() const { return static_cast<int>(attributes_.size()); }
  CxmlAttribute* GetAttributeAt(int index) const;

  const CxmlChain<CxmlField>& GetFields() const { return fields_; }
  const CxmlChain<CxmlChildLink>& GetChildLinks() const { return childLinks_; }

  /// Null when the class has no field for this attribute.
  CxmlField* FindField(std::wstring_view attributeName) const;

  /// The heap that the element takes for itself: its own block, its strings and its kept attributes. Its children and
  /// the lists of them are not counted. A class that keeps more of its own adds that.
  virtual size_t GetHeapBytes() const;

 protected:
  CxmlElement();

  /// The rules that an element class can choose for `IsDefault`. Lists never take part.
  bool DefaultWhenSlotsAre() const;
  bool DefaultWhenUnchanged() const;

  /// The position of the filled slot within the one-of group; the size of the group when none is filled.
  int GetOneOfIndex() const;

  /// The child in the slot that was declared at this position; null when that is empty or there is none.
  CxmlElement* GetSlotChildAt(unsigned position) const;

  void WriteAttributesInOrder(CxmlWriter& writer, std::initializer_list<std::wstring_view> names) const;

 private:
  friend class CxmlChildLink;
  friend class CxmlField;

  std::wstring genericTag_;
  std::vector<std::unique_ptr<CxmlAttribute>> attributes_;
  std::vector<std::unique_ptr<CxmlElement>> children_;
  std::wstring text_;
  CxmlChain<CxmlField> fields_;
  CxmlChain<CxmlChildLink> childLinks_;
};

}  // namespace Kestrava::Brimvale::Xml
