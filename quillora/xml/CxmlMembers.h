#pragma once

// An element class is its declaration:
//
//   class CpzpScanGroup final : public CxmlElement {
//     XML_ELEMENT(CpzpScanGroup, "ScanGroup")
//     XML_ATTRIBUTE(std::wstring, Title, "Title")
//     XML_LIST(Scan)
//   };
//
// Each macro declares a member that joins its owner's chain when it is constructed, and the accessors for it. Reading,
// writing, the default test and the parser's tag table are loops over those chains.
//
// A format defines XML_CLASS(Name) to give its class for a child's name. A child's class may be declared later than
// its parent, as long as the same source file comes to see it.

#include <quillora/xml/CxmlElement.h>

#include <type_traits>

/// The optional last argument is the rule for `IsDefault`: `DefaultWhenSlotsAre` or `DefaultWhenUnchanged`.
#define XML_ELEMENT(Class, tag, ...)                                       \
 public:                                                                   \
  static constexpr const wchar_t* Tag = L"" tag;                           \
  const CxmlClass* GetClass() const override { return &classOf<Class>(); } \
  __VA_OPT__(bool IsDefault() const override { return __VA_ARGS__(); })

/// A whole class that has nothing of its own but the tag: its members are those of the base class `Shape`.
#define XML_TAGGED(Class, tag, Shape) \
  class Class final : public Shape {  \
    XML_ELEMENT(Class, tag)           \
  };

/// Declares GetName, SetName and TakeName, which moves the value out of a tree that is about to go. `Type` is
/// `std::wstring`, `double`, `int`, `bool`, `CxmlByte` or `CxmlIndexList`. The default value, a `CxmlWriteRule`, or
/// both may follow.
#define XML_ATTRIBUTE(Type, Name, attribute, ...)                                  \
 public:                                                                           \
  CxmlValue<Type>::Access Get##Name() const { return field##Name##_.value; }       \
  void Set##Name(CxmlValue<Type>::Access value) { field##Name##_.value = value; }  \
  Type Take##Name() { return std::move(field##Name##_.value); }                    \
                                                                                   \
 private:                                                                          \
  CxmlValue<Type> field##Name##_{*this, L"" attribute __VA_OPT__(, ) __VA_ARGS__}; \
                                                                                   \
 public:

/// An attribute that is stored as its code in a `CxmlEnumeration`; also declares ParseName and FormatName. The default
/// code and a `CxmlWriteRule` may follow.
#define XML_ENUM(enumeration, Name, attribute, ...)                                           \
 public:                                                                                      \
  int Get##Name() const { return field##Name##_.value; }                                      \
  void Set##Name(int code) { field##Name##_.value = code; }                                   \
  static int Parse##Name(std::wstring_view text) { return (enumeration).Parse(text); }        \
  static std::wstring_view Format##Name(int code) { return (enumeration).Format(code); }      \
                                                                                              \
 private:                                                                                     \
  CxmlEnumValue field##Name##_{*this, L"" attribute, enumeration __VA_OPT__(, ) __VA_ARGS__}; \
                                                                                              \
 public:

/// Declares CreateName and GetName. The slot keeps its first child; later ones are generic children only.
#define XML_SLOT(Name) XML_SLOT_OF_KIND(Name, false)

/// A slot of the class's one-of group, which is filled only while all slots of the group are empty.
#define XML_ONE_OF(Name) XML_SLOT_OF_KIND(Name, true)

#define XML_SLOT_OF_KIND(Name, isOneOf)                                         \
 private:                                                                       \
  CxmlSlot slot##Name##_{*this, classOf<XML_CLASS(Name)>, isOneOf};             \
                                                                                \
 public:                                                                        \
  class XML_CLASS(Name) * Create##Name() {                                      \
    return elementAs<XML_CLASS(Name)>(AddChild(slot##Name##_.GetChildClass())); \
  }                                                                             \
  XML_CLASS(Name) * Get##Name() const { return elementAs<XML_CLASS(Name)>(slot##Name##_.GetSlotChild()); }

/// Declares AddName, GetNameCount, GetNameAt (null past the end) and GetNameList, for use in a range-based for.
#define XML_LIST(Name)                                                          \
 private:                                                                       \
  CxmlList list##Name##_{*this, classOf<XML_CLASS(Name)>};                      \
                                                                                \
 public:                                                                        \
  class XML_CLASS(Name) * Add##Name() {                                         \
    return elementAs<XML_CLASS(Name)>(AddChild(list##Name##_.GetChildClass())); \
  }                                                                             \
  unsigned Get##Name##Count() const { return list##Name##_.GetCount(); }        \
  XML_CLASS(Name) * Get##Name##At(unsigned index) const {                       \
    return elementAs<XML_CLASS(Name)>(list##Name##_.GetAt(index));              \
  }                                                                             \
  CxmlListView<XML_CLASS(Name)> Get##Name##List() const { return {list##Name##_}; }

/// Writes the attributes with these wide names in this order, in place of the declared one.
#define XML_WRITE_ORDER(...) \
 public:                     \
  void WriteAttributes(CxmlWriter& writer) const override { WriteAttributesInOrder(writer, {__VA_ARGS__}); }

namespace Kestrava::Brimvale::Xml {

class CxmlTranscoder;

template <class Element>
CxmlElement* createElement() {
  return new Element;
}

template <class Element>
const CxmlClass& classOf() {
  static const CxmlClass elementClass{Element::Tag, sizeof(Element), createElement<Element>};
  return elementClass;
}

/// A template, so that the cast waits until the child's class is complete.
template <class Element>
Element* elementAs(CxmlElement* element) {
  return static_cast<Element*>(element);
}

/// When and how an attribute is written; combine rules with `|`. Without one it is always written, unrounded, and an
/// integer goes out unsigned unless it is negative.
struct CxmlWriteRule {
  unsigned steps = 0;
  bool whenChanged = false;
  bool asSigned = false;
  bool asUnsigned = false;
  bool withRanges = false;

  constexpr CxmlWriteRule operator|(const CxmlWriteRule& other) const {
    return {steps + other.steps, whenChanged || other.whenChanged, asSigned || other.asSigned,
            asUnsigned || other.asUnsigned, withRanges || other.withRanges};
  }
};

constexpr CxmlWriteRule WriteWhenChanged{.whenChanged = true};
constexpr CxmlWriteRule WriteSigned{.asSigned = true};
constexpr CxmlWriteRule WriteUnsigned{.asUnsigned = true};
constexpr CxmlWriteRule WriteRanges{.withRanges = true};
constexpr CxmlWriteRule WriteRounded(unsigned steps) { return {.steps = steps}; }

/// The names of an enumerated attribute, separated by "|". Their codes count from 1.
struct CxmlEnumeration {
  std::wstring_view names;

  /// The code of a text that is none of the names.
  int fallback;

  int Parse(std::wstring_view text) const;

  /// Empty for a code that has no name.
  std::wstring_view Format(int code) const;
};

/// Keeps the low eight bits of the number that it is read from.
using CxmlByte = unsigned char;

using CxmlIndexList = std::vector<unsigned>;

/// A typed attribute of an element.
class CxmlField {
 public:
  CxmlField(const CxmlField&) = delete;
  CxmlField& operator=(const CxmlField&) = delete;

  std::wstring_view GetName() const { return name_; }

  /// Takes the value from the text, which it may move from.
  virtual void Read(std::wstring text, CxmlTranscoder& transcoder) = 0;

  /// The heap that the value takes.
  virtual size_t GetHeapBytes() const { return 0; }

  /// Whether the value differs from its default. A NaN always does.
  virtual bool IsChanged() const = 0;

  void Write(CxmlWriter& writer) const;

 protected:
  CxmlField(CxmlElement& owner, std::wstring_view name, CxmlWriteRule rule);
  ~CxmlField() = default;

  virtual void WriteValue(CxmlWriter& writer, const CxmlWriteRule& rule) const = 0;

 private:
  friend class CxmlChain<CxmlField>;

  CxmlField* next_ = nullptr;
  std::wstring_view name_;
  CxmlWriteRule rule_;
};

template <class Type>
class CxmlValue final : public CxmlField {
 public:
  using Access = std::conditional_t<std::is_scalar_v<Type>, Type, const Type&>;
  using Initial = std::conditional_t<std::is_same_v<Type, std::wstring>, std::wstring_view, Type>;

  CxmlValue(CxmlElement& owner, std::wstring_view name, CxmlWriteRule rule = {});
  CxmlValue(CxmlElement& owner, std::wstring_view name, Initial initial, CxmlWriteRule rule = {});
  ~CxmlValue();

  void Read(std::wstring text, CxmlTranscoder& transcoder) override;
  size_t GetHeapBytes() const override;
  bool IsChanged() const override;

  Type value;

 private:
  void WriteValue(CxmlWriter& writer, const CxmlWriteRule& rule) const override;

  Initial initial_;
};

extern template class CxmlValue<std::wstring>;
extern template class CxmlValue<double>;
extern template class CxmlValue<int>;
extern template class CxmlValue<bool>;
extern template class CxmlValue<CxmlByte>;
extern template class CxmlValue<CxmlIndexList>;

class CxmlEnumValue final : public CxmlField {
 public:
  CxmlEnumValue(CxmlElement& owner, std::wstring_view name, const CxmlEnumeration& enumeration, int initial = 0,
                CxmlWriteRule rule = {});

  void Read(std::wstring text, CxmlTranscoder& transcoder) override;
  bool IsChanged() const override { return value != initial_; }
  const CxmlEnumeration& GetEnumeration() const { return enumeration_; }

  int value;

 private:
  void WriteValue(CxmlWriter& writer, const CxmlWriteRule& rule) const override;

  int initial_;
  const CxmlEnumeration& enumeration_;
};

/// A typed slot or list of an element. It does not own the children that it points at.
class CxmlChildLink {
 public:
  using ClassGetter = const CxmlClass& (*)();

  CxmlChildLink(const CxmlChildLink&) = delete;
  CxmlChildLink& operator=(const CxmlChildLink&) = delete;

  const CxmlClass& GetChildClass() const { return childClass_(); }

  virtual void Link(const CxmlElement& owner, CxmlElement& child) = 0;

  /// Null for an empty slot, and for a list.
  virtual CxmlElement* GetSlotChild() const { return nullptr; }
  virtual bool IsOneOf() const { return false; }

 protected:
  CxmlChildLink(CxmlElement& owner, ClassGetter childClass);
  ~CxmlChildLink() = default;

 private:
  friend class CxmlChain<CxmlChildLink>;

  CxmlChildLink* next_ = nullptr;
  ClassGetter childClass_;
};

class CxmlSlot final : public CxmlChildLink {
 public:
  CxmlSlot(CxmlElement& owner, ClassGetter childClass, bool isOneOf);

  void Link(const CxmlElement& owner, CxmlElement& child) override;
  CxmlElement* GetSlotChild() const override { return child_; }
  bool IsOneOf() const override { return isOneOf_; }

 private:
  CxmlElement* child_ = nullptr;
  bool isOneOf_;
};

class CxmlList final : public CxmlChildLink {
 public:
  CxmlList(CxmlElement& owner, ClassGetter childClass);
  ~CxmlList();

  void Link(const CxmlElement& owner, CxmlElement& child) override;
  unsigned GetCount() const { return static_cast<unsigned>(children_.size()); }
  CxmlElement* GetAt(unsigned index) const { return index < children_.size() ? children_[index] : nullptr; }

 private:
  std::vector<CxmlElement*> children_;
};

/// The children of a list, as references to their class.
template <class Element>
struct CxmlListView {
  struct Iterator {
    const CxmlList* list;
    unsigned index;
    Element& operator*() const { return *elementAs<Element>(list->GetAt(index)); }
    void operator++() { ++index; }
    bool operator==(const Iterator&) const = default;
  };

  Iterator begin() const { return {&list, 0}; }
  Iterator end() const { return {&list, list.GetCount()}; }

  const CxmlList& list;
};

}  // namespace Kestrava::Brimvale::Xml
