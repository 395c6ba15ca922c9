/*
 * Holds the behaviour that all elements of an XML tree share: taking in text, attributes and
 * children, writing them through a `CxmlWriter`, and estimating the heap they use. An element owns
 * its children in one list, while the child links of a derived class only point to some of them.
 * Typed fields and links form chains that are searched in the order of declaration, both for
 * lookups and for the rules about default values. A generic element has no class and carries its
 * tag itself.
 */
#include <quillora/xml/CxmlElement.h>
#include <quillora/xml/CxmlMembers.h>
#include <quillora/xml/CxmlWriter.h>

#include <algorithm>

namespace Kestrava::Brimvale::Xml {

// With words of 8 bytes, 24 bytes still fit the smallest block of 32, 25 take 48 and 100 take 112.
size_t HeapBlockBytes(size_t size) {
  // The allocator adds a header of one word, rounds up to 16 bytes and hands out no less than 32.
  constexpr size_t Header = sizeof(size_t), Granule = 16, Smallest = 32;
  return size == 0 ? 0 : std::max(Smallest, (size + Header + Granule - 1) / Granule * Granule);
}

size_t HeapBytesOf(const std::wstring& text) {
  // The capacity of an empty string is what fits into the string object itself. Only a larger
  // capacity means a heap block, which also holds the terminating zero, hence the 1 added below.
  const size_t inPlace = std::wstring().capacity();
  return text.capacity() > inPlace ? HeapBlockBytes((text.capacity() + 1) * sizeof(wchar_t)) : 0;
}

CxmlElement::CxmlElement() = default;
CxmlElement::CxmlElement(std::wstring tag) : genericTag_(std::move(tag)) {}
CxmlElement::~CxmlElement() = default;

bool CxmlElement::IsDefault() const { return false; }

void CxmlElement::WriteAttributes(CxmlWriter& writer) const {
  for (const CxmlField& field : fields_) field.Write(writer);
}

bool CxmlElement::HasText() const { return !text_.empty(); }

void CxmlElement::WriteText(CxmlWriter& writer) const { writer.WriteString(text_); }

// A run of white space at the end leaves one blank, which separates this piece from the next: " a
// b\n" becomes "a b ". The column starts from 0 with each piece.
void CxmlElement::AppendText(std::wstring piece) {
  constexpr size_t LineLength = 80;
  size_t column = 0, length = 0;
  bool inWord = false;
  // Each character gives one or none, so the cleaned text overwrites only what has been read.
  for (const wchar_t c : piece) {
    // Other characters, a carriage return among them, are kept as part of a word.
    const bool isSpace = c == L' ' || c == L'\t' || c == L'\n';
    if (isSpace && !inWord) continue;
    inWord = !isSpace;
    // A line ends only at white space, so a word that runs past column 80 stays whole.
    const bool endsLine = isSpace && column >= LineLength;
    piece[length++] = endsLine ? L'\n' : isSpace ? L' ' : c;
    column = endsLine ? 0 : column + 1;
  }
  piece.resize(length);
  if (text_.empty()) {
    text_ = std::move(piece);
  } else {
    text_ += piece;
  }
}

const CxmlClass* CxmlElement::GetClass() const { return nullptr; }

const std::wstring& CxmlElement::GetTag() const {
  const CxmlClass* ownClass = GetClass();
  return ownClass ? ownClass->tag : genericTag_;
}

CxmlElement* CxmlElement::AddChild(std::unique_ptr<CxmlElement> child) {
  // The list holds pointers, so the address returned stays valid when the list grows.
  return child ? children_.emplace_back(std::move(child)).get() : nullptr;
}

CxmlElement* CxmlElement::AddChild(const CxmlClass& childClass) {
  CxmlElement* child = AddChild(std::unique_ptr<CxmlElement>(childClass.create()));
  for (CxmlChildLink& link : childLinks_) {
    // Classes are compared by address, not by tag, so each element class needs a single
    // `CxmlClass` object. Only the first matching link takes the child; without one, it is still
    // owned and listed as a child.
    if (&link.GetChildClass() != &childClass) continue;
    link.Link(*this, *child);
    break;
  }
  return child;
}

CxmlElement* CxmlElement::GetChildAt(int index) const { return children_.at(index).get(); }

CxmlAttribute* CxmlElement::AddAttribute(CxmlAttribute attribute) {
  return attributes_.emplace_back(std::make_unique<CxmlAttribute>(std::move(attribute))).get();
}

CxmlAttribute* CxmlElement::AddAttribute(std::wstring name, std::wstring value) {
  return AddAttribute({std::move(name), std::move(value)});
}

CxmlAttribute* CxmlElement::GetAttributeAt(int index) const { return attributes_.at(index).get(); }

CxmlField* CxmlElement::FindField(std::wstring_view attributeName) const {
  for (CxmlField& field : fields_) {
    if (field.GetName() == attributeName) return &field;
  }
  return nullptr;
}

size_t CxmlElement::GetHeapBytes() const {
  const CxmlClass* ownClass = GetClass();
  // A derived element is larger than `CxmlElement`, so its class supplies the size.
  // `attributes_[0]` stands inside `sizeof` and is not evaluated, which makes it valid for an
  // empty list.
  size_t bytes = HeapBlockBytes(ownClass ? ownClass->size : sizeof(CxmlElement)) + HeapBytesOf(genericTag_) +
                 HeapBytesOf(text_) + HeapBlockBytes(attributes_.capacity() * sizeof(attributes_[0]));
  for (const auto& attribute : attributes_) {
    bytes += HeapBlockBytes(sizeof(CxmlAttribute)) + HeapBytesOf(attribute->name) + HeapBytesOf(attribute->value);
  }
  for (const CxmlField& field : fields_) bytes += field.GetHeapBytes();
  return bytes;
}

bool CxmlElement::DefaultWhenSlotsAre() const {
  for (const CxmlChildLink& link : childLinks_) {
    // An empty slot does not stand in the way of being default.
    if (link.GetSlotChild() && !link.GetSlotChild()->IsDefault()) return false;
  }
  return true;
}

bool CxmlElement::DefaultWhenUnchanged() const {
  for (const CxmlField& field : fields_) {
    if (field.IsChanged()) return false;
  }
  return DefaultWhenSlotsAre();
}

// Links outside the group are passed over without being counted. In a group of three, a filled
// second slot gives 1, and no filled slot gives 3.
int CxmlElement::GetOneOfIndex() const {
  int index = 0;
  for (const CxmlChildLink& link : childLinks_) {
    if (!link.IsOneOf()) continue;
    if (link.GetSlotChild()) break;
    ++index;
  }
  return index;
}

CxmlElement* CxmlElement::GetSlotChildAt(unsigned position) const {
  for (const CxmlChildLink& link : childLinks_) {
    // Counts down to the wanted link: for position 1, the first link sees 1 and the second sees 0
    // and is returned.
    if (position-- == 0) return link.GetSlotChild();
  }
  return nullptr;
}

void CxmlElement::WriteAttributesInOrder(CxmlWriter& writer, std::initializer_list<std::wstring_view> names) const {
  // Each name must be that of a field of this class, since the result of the lookup is used
  // without a test. Fields that are not named are not written.
  for (const std::wstring_view name : names) FindField(name)->Write(writer);
}

}  // namespace Kestrava::Brimvale::Xml
