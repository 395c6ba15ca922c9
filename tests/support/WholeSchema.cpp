/*
 * Checks that the elements of a schema survive parsing and writing. For each class it builds a
 * sample, makes attribute text from the sample's fields, parses an element with that text, and
 * compares the attributes written from the result with those that went in. This is done for each
 * class at the top of a document and for each child class inside its parent.
 */
#include "tests/support/WholeSchema.h"

#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxmlMembers.h>

#include "tests/support/Xml.h"

#include <iterator>
#include <sstream>

namespace Kestrava::Tests {
namespace {

template <class Type>
bool holds(const CxmlField& field) {
  return dynamic_cast<const CxmlValue<Type>*>(&field);
}

/// Text for a field that is still at its default. It differs from that and from the text for any other `number`, as
/// far as the type allows, and no writer rounds or rewrites it.
std::wstring changedValue(const CxmlField& field, int number) {
  if (const auto* named = dynamic_cast<const CxmlEnumValue*>(&field)) {
    // Picks the value 1, or 2 when the default is already 1, so the enumeration has to name both.
    return std::wstring(named->GetEnumeration().Format(named->value == 1 ? 2 : 1));
  }
  if (const auto* flag = dynamic_cast<const CxmlValue<bool>*>(&field)) return flag->value ? L"0" : L"1";
  const std::wstring digits = std::to_wstring(number);
  // The escaped character and the accented letter also put escaping and text encoding to the test.
  if (holds<std::wstring>(field)) return L"&lt;é" + digits;
  // A half is exact in binary, so the number 201 gives -201.5 and comes back without rounding.
  if (holds<double>(field)) return L'-' + digits + L".5";
  return holds<CxmlIndexList>(field) ? digits + L" 7" : digits;
}

std::wstring changedAttributes(const CxmlElement& sample) {
  std::wstring attributes;
  // Counting up gives the first field 201 and the next 202, so numbers or strings stored in each
  // other's fields are noticed. Flags and enumerations ignore the number.
  int number = 200;
  for (const CxmlField& field : sample.GetFields()) {
    attributes.append(1, L' ').append(field.GetName()).append(L"=\"" + changedValue(field, ++number) + L'"');
  }
  return attributes;
}

// An index list such as "201 7" splits into two words, which does no harm because both sides of
// the comparison are split alike.
std::vector<std::wstring> words(const std::wstring& text) {
  std::wistringstream stream(text);
  return {std::istream_iterator<std::wstring, wchar_t>(stream), {}};
}

const CxmlElement* linkedChild(const CxmlElement& parent, const CxmlClass& childClass) {
  for (const CxmlChildLink& link : parent.GetChildLinks()) {
    // Classes are compared by address, so the link has to refer to the very object that the schema
    // holds.
    if (&link.GetChildClass() != &childClass) continue;
    const auto* list = dynamic_cast<const CxmlList*>(&link);
    return list ? list->GetAt(0) : link.GetSlotChild();
  }
  return nullptr;
}

/// `parentClass` is null for an element at the top.
void expectRoundTrip(const CxmlSchema& schema, const CxmlClass* parentClass, const CxmlClass& elementClass,
                     const std::wstring& attributes) {
  std::wstring xml = L'<' + elementClass.tag + attributes + L"/>";
  if (parentClass) xml = L'<' + parentClass->tag + L'>' + xml + L"</" + parentClass->tag + L'>';
  const std::string text = PZStringUtils::wstring2String(xml);
  SCOPED_TRACE(text);

  CxmlDocument document;
  ASSERT_TRUE(parseText(CxmlSchemaParser(schema), text, document));
  const CxmlElement* element = parentClass ? linkedChild(*document.GetRoot(), elementClass) : document.GetRoot();
  // A failed ASSERT leaves only this function, so the caller goes on to the remaining classes.
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetClass(), &elementClass);
  EXPECT_EQ(element->GetAttributeCount(), 0);
  // The order of attributes carries no meaning in XML, so the words may come in any order.
  EXPECT_THAT(words(writtenAttributes(*element)), UnorderedElementsAreArray(words(attributes)));
}

}  // namespace

void expectWholeSchemaToRoundTrip(const CxmlSchema& schema) {
  const auto sampleOf = [](const CxmlClass& elementClass) {
    return std::unique_ptr<CxmlElement>(elementClass.create());
  };
  for (const auto& [tag, elementClass] : schema.GetClasses()) {
    const auto sample = sampleOf(*elementClass);
    // The first pass uses the text written for an untouched sample, the second a changed value for
    // each field, which shows up a field that parsing leaves at its default.
    expectRoundTrip(schema, nullptr, *elementClass, writtenAttributes(*sample));
    expectRoundTrip(schema, nullptr, *elementClass, changedAttributes(*sample));
    for (const CxmlChildLink& link : sample->GetChildLinks()) {
      expectRoundTrip(schema, elementClass, link.GetChildClass(), changedAttributes(*sampleOf(link.GetChildClass())));
    }
  }
}

}  // namespace Kestrava::Tests
