/*
 * Turns XML text into a parsed tree by way of a file on disk, and turns an element's attributes or
 * text back into a string through an in-memory sink.
 */
#pragma once

#include <quillora/xml/CxmlParser.h>
#include <quillora/xml/CxmlWriter.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {

inline bool parseText(CxmlParser&& parser, std::string_view xml, CxmlDocument& document) {
  // The unnamed folder object lives until the end of this full expression, so it outlasts the
  // Parse call that reads from it.
  return parser.Parse(TempFolder().write(L"document.xml", xml), &document);
}

/// The tree of a well-formed text; any other fails the test.
template <class Parser, class Document>
std::unique_ptr<Document> parsedWith(std::string_view xml) {
  auto document = std::make_unique<Document>();
  EXPECT_TRUE(parseText(Parser(), xml, *document)) << xml;
  return document;
}

inline std::wstring writtenAttributes(const CxmlElement& element) {
  CxmlTextSink sink;
  CxmlWriter writer(sink);
  element.WriteAttributes(writer);
  return sink.GetText();
}

inline std::wstring writtenText(const CxmlElement& element, int depth = 0) {
  CxmlTextSink sink;
  CxmlWriter writer(sink, depth);
  element.WriteText(writer);
  return sink.GetText();
}

}  // namespace Kestrava::Tests
