/*
 * Derives seeds and dictionary words from a schema, so that they cover its classes without being
 * listed by hand. startOf turns each child that the root can hold into one seed through the
 * recursive sampleXml, then collects a word for each tag and attribute. The seeds lack the root
 * tag, which callers have to add.
 */
#include "fuzz/XmlSamples.h"

#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxmlMembers.h>

#include "tests/site/SelectionXml.h"

#include <set>

namespace Kestrava::Fuzz {
namespace {

using PZStringUtils::wstring2String;

std::unique_ptr<CxmlElement> elementOf(const CxmlClass& elementClass) {
  // The caller owns the new element, which is made only to ask it for its fields and child links.
  return std::unique_ptr<CxmlElement>(elementClass.create());
}

std::string attributeXml(const CxmlField& field) {
  // An enumeration gets the name it formats for 1; any other field gets the plain 1.
  const auto* named = dynamic_cast<const CxmlEnumValue*>(&field);
  return ' ' + wstring2String(field.GetName()) + "='" +
         (named ? wstring2String(named->GetEnumeration().Format(1)) : "1") + "'";
}

/// A class gets its children only once, because some can hold themselves.
std::string sampleXml(const CxmlClass& elementClass, std::set<const CxmlClass*>& expanded) {
  const auto element = elementOf(elementClass);
  std::string attributes, children;
  for (const CxmlField& field : element->GetFields()) attributes += attributeXml(field);
  // The set is shared by the whole recursion: a class that can hold itself appears once with
  // children and inside them with attributes only.
  if (expanded.insert(&elementClass).second) {
    for (const CxmlChildLink& link : element->GetChildLinks()) children += sampleXml(link.GetChildClass(), expanded);
  }
  return Site::tag(wstring2String(elementClass.tag), children, attributes);
}

}  // namespace

Start startOf(const CxmlSchema& schema, std::wstring_view rootTag) {
  Start start;
  // The result of Find is dereferenced unchecked, so the root tag has to be in the schema.
  const auto root = elementOf(*schema.Find(rootTag));
  for (const CxmlChildLink& link : root->GetChildLinks()) {
    std::set<const CxmlClass*> expanded;
    start.seeds.push_back(sampleXml(link.GetChildClass(), expanded));
  }

  // A set, because classes can share attributes, and each word is needed only once.
  std::set<std::string> words{"<!-- -- -->",
                              "<![CDATA[",
                              "]]>",
                              "<?xml version='1.0' encoding='UTF-16'?>",
                              "<!DOCTYPE a [<!ENTITY e 'x'>]>",
                              "&e;",
                              "&#x10FFFF;",
                              "&amp;#",
                              "\xEF\xBB\xBF"};
  for (const auto& [tag, elementClass] : schema.GetClasses()) {
    words.insert('<' + wstring2String(tag) + "/>");
    const auto element = elementOf(*elementClass);
    for (const CxmlField& field : element->GetFields()) words.insert(attributeXml(field));
  }
  start.dictionary.assign(words.begin(), words.end());
  return start;
}

}  // namespace Kestrava::Fuzz
