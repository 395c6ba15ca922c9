/*
 * Implements the typed members that an element declares: attributes that turn text into a value
 * and back, and slots and lists that point at children. Constructing a member links it into its
 * owner's chain, which is how code that knows only the element reaches it. Reading and writing a
 * `CxmlValue` ends in the `read` and `write` overloads, picked by the value's type, while
 * `CxmlField::Write` first decides whether anything is written.
 */
#include <quillora/xml/CxmlMembers.h>
#include <quillora/xml/CxmlTranscoder.h>
#include <quillora/xml/CxmlWriter.h>

namespace Kestrava::Brimvale::Xml {
namespace {

// Takes a non-const reference so that it can empty the caller's string instead of copying it.
void read(std::wstring& text, CxmlTranscoder&, std::wstring& value) { value = std::move(text); }
void read(const std::wstring& text, CxmlTranscoder&, double& value) { value = CxmlTranscoder::ToDouble(text); }
void read(const std::wstring& text, CxmlTranscoder&, int& value) { value = CxmlTranscoder::ToInt(text); }
void read(const std::wstring& text, CxmlTranscoder&, bool& value) { value = CxmlTranscoder::ToBool(text); }
void read(const std::wstring& text, CxmlTranscoder&, CxmlByte& value) {
  // When `ToInt` gives 300, the cast stores 44.
  value = static_cast<CxmlByte>(CxmlTranscoder::ToInt(text));
}
void read(const std::wstring& text, CxmlTranscoder& transcoder, CxmlIndexList& value) {
  // Appends to the list without clearing it, and draws on the transcoder's index budget, so this
  // overload needs the instance.
  transcoder.ParseIndexList(text, value);
}

void write(CxmlWriter& writer, std::wstring_view name, const std::wstring& value, const CxmlWriteRule&) {
  writer.WriteAttribute(name, value);
}

void write(CxmlWriter& writer, std::wstring_view name, double value, const CxmlWriteRule& rule) {
  writer.WriteDoubleAttribute(name, value, rule.steps);
}

// Also serves `CxmlByte`, which has no overload of its own and promotes to int.
void write(CxmlWriter& writer, std::wstring_view name, int value, const CxmlWriteRule& rule) {
  // A negative number written unsigned does not read back, so that takes an explicit rule.
  if (rule.asSigned || (value < 0 && !rule.asUnsigned)) {
    writer.WriteIntAttribute(name, value);
  } else {
    // Under `WriteUnsigned` alone, -1 is passed on as 4294967295; if both rules are set, the
    // signed branch wins.
    writer.WriteUIntAttribute(name, static_cast<unsigned>(value));
  }
}

void write(CxmlWriter& writer, std::wstring_view name, bool value, const CxmlWriteRule&) {
  writer.WriteBoolAttribute(name, value);
}

void write(CxmlWriter& writer, std::wstring_view name, const CxmlIndexList& value, const CxmlWriteRule& rule) {
  writer.WriteIndexListAttribute(name, value, rule.withRanges);
}

}  // namespace

// Tries codes from 1 until `Format` returns an empty name, so an empty name between two separators
// would hide those after it. With names "a|b|c", "b" gives 2, while "x" or an empty text gives
// `fallback`.
int CxmlEnumeration::Parse(std::wstring_view text) const {
  for (int code = 1; !Format(code).empty(); ++code) {
    if (Format(code) == text) return code;
  }
  return fallback;
}

// Skips `code - 1` names. With "a|b|c", code 3 drops "a|" and "b|" and returns "c"; code 4 finds
// no further separator and returns empty. The result is a view into `names`.
std::wstring_view CxmlEnumeration::Format(int code) const {
  if (code < 1) return {};
  std::wstring_view rest = names;
  for (; code > 1; --code) {
    const size_t separator = rest.find(L'|');
    if (separator == std::wstring_view::npos) return {};
    rest.remove_prefix(separator + 1);
  }
  return rest.substr(0, rest.find(L'|'));
}

// The chain refers to this very object, and the name is kept as a view, so its characters must
// outlive the field.
CxmlField::CxmlField(CxmlElement& owner, std::wstring_view name, CxmlWriteRule rule) : name_(name), rule_(rule) {
  owner.fields_.Append(*this);
}

void CxmlField::Write(CxmlWriter& writer) const {
  if (!rule_.whenChanged || IsChanged()) WriteValue(writer, rule_);
}

template <class Type>
CxmlValue<Type>::CxmlValue(CxmlElement& owner, std::wstring_view name, CxmlWriteRule rule)
    : CxmlValue(owner, name, Initial(), rule) {}

// `value` is declared before the default and so copies `initial` before it is moved from. For a
// string the default stays a view, whose text must outlive the field.
template <class Type>
CxmlValue<Type>::CxmlValue(CxmlElement& owner, std::wstring_view name, Initial initial, CxmlWriteRule rule)
    : CxmlField(owner, name, rule), value(initial), initial_(std::move(initial)) {}

template <class Type>
CxmlValue<Type>::~CxmlValue() = default;

template <class Type>
void CxmlValue<Type>::Read(std::wstring text, CxmlTranscoder& transcoder) {
  read(text, transcoder, value);
}

template <class Type>
size_t CxmlValue<Type>::GetHeapBytes() const {
  if constexpr (std::is_same_v<Type, std::wstring>) {
    return HeapBytesOf(value);
  } else if constexpr (std::is_same_v<Type, CxmlIndexList>) {
    // Counts capacity, since reserved room takes heap too; `sizeof` does not evaluate `value[0]`,
    // so an empty list is fine.
    return HeapBlockBytes(value.capacity() * sizeof(value[0]));
  } else {
    return 0;
  }
}

template <class Type>
bool CxmlValue<Type>::IsChanged() const {
  return value != initial_;
}

template <class Type>
void CxmlValue<Type>::WriteValue(CxmlWriter& writer, const CxmlWriteRule& rule) const {
  write(writer, GetName(), value, rule);
}

// The header declares these instantiations extern, so another type needs a line in both places,
// besides fitting `read` and `write` overloads.
template class CxmlValue<std::wstring>;
template class CxmlValue<double>;
template class CxmlValue<int>;
template class CxmlValue<bool>;
template class CxmlValue<CxmlByte>;
template class CxmlValue<CxmlIndexList>;

CxmlEnumValue::CxmlEnumValue(CxmlElement& owner, std::wstring_view name, const CxmlEnumeration& enumeration,
                             int initial, CxmlWriteRule rule)
    : CxmlField(owner, name, rule), value(initial), initial_(initial), enumeration_(enumeration) {}

// An unknown name stores the fallback, which counts as a change if it differs from the initial
// code.
void CxmlEnumValue::Read(std::wstring text, CxmlTranscoder&) { value = enumeration_.Parse(text); }

void CxmlEnumValue::WriteValue(CxmlWriter& writer, const CxmlWriteRule&) const {
  // A code without a name, such as the default initial 0, passes an empty text.
  writer.WriteAttribute(GetName(), enumeration_.Format(value));
}

CxmlChildLink::CxmlChildLink(CxmlElement& owner, ClassGetter childClass) : childClass_(childClass) {
  owner.childLinks_.Append(*this);
}

CxmlSlot::CxmlSlot(CxmlElement& owner, ClassGetter childClass, bool isOneOf)
    : CxmlChildLink(owner, childClass), isOneOf_(isOneOf) {}

void CxmlSlot::Link(const CxmlElement& owner, CxmlElement& child) {
  if (child_) return;
  if (isOneOf_) {
    // The loop also meets this slot, which is harmless because it is known to be empty here. If a
    // rival is filled, the child is left unlinked.
    for (const CxmlChildLink& rival : owner.GetChildLinks()) {
      if (rival.IsOneOf() && rival.GetSlotChild()) return;
    }
  }
  child_ = &child;
}

CxmlList::CxmlList(CxmlElement& owner, ClassGetter childClass) : CxmlChildLink(owner, childClass) {}
CxmlList::~CxmlList() = default;

// Keeps each child in the order of linking, without looking for duplicates.
void CxmlList::Link(const CxmlElement&, CxmlElement& child) { children_.push_back(&child); }

}  // namespace Kestrava::Brimvale::Xml
