/*
 * Mutates XML by searching plain text, without a parser, so it also copes with input that is not
 * well-formed. mutateXml draws one change from the seed and applies it to a copy, using
 * elementAfter to find a whole element or replaceValues to overwrite attributes in single quotes.
 * The copy goes back into the caller's buffer only if it fits and differs; otherwise libFuzzer
 * mutates the untouched bytes.
 */
#include "fuzz/XmlMutator.h"

#include "fuzz/Target.h"

#include <random>
#include <string>

namespace Kestrava::Fuzz {
namespace {

constexpr size_t NotFound = std::string::npos;

// None of these holds a single quote, so a replaced attribute stays closed. a.pzs and b.pzs name
// the sample scans, so a changed reference can still hit one.
const std::string EdgeValues[] = {"",
                                  "0",
                                  "1",
                                  "-1",
                                  "2",
                                  "3",
                                  "4",
                                  "5",
                                  "0.5",
                                  "10",
                                  "21",
                                  "31",
                                  "32",
                                  "64",
                                  "254",
                                  "255",
                                  "256",
                                  "65535",
                                  "2147483647",
                                  "-2147483648",
                                  "4294967295",
                                  "9223372036854775807",
                                  "1e9",
                                  "1e18",
                                  "1e38",
                                  "1e100",
                                  "1e154",
                                  "1e308",
                                  "-1e308",
                                  "1e-9",
                                  "1e-100",
                                  "1e-320",
                                  "nan",
                                  "inf",
                                  "-inf",
                                  "0-4294967295",
                                  "a.pzs",
                                  "b.pzs",
                                  "..",
                                  "&#x10FFFF;",
                                  std::string(300, 'x')};

void replaceValues(std::string& xml, size_t from, size_t count, const std::string& value) {
  for (; count > 0 && (from = xml.find("='", from)) != NotFound; --count) {
    from += 2;
    // Without a closing quote the length is huge, and replace cuts it at the end of the text.
    xml.replace(from, xml.find('\'', from) - from, value);
  }
}

/// The first element that starts at or after `from`; empty when there is none.
std::string_view elementAfter(std::string_view xml, size_t from) {
  const size_t start = xml.find('<', from);
  int depth = 0;
  for (size_t at = start; at != NotFound && depth >= 0; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (end == NotFound) break;
    // An opening tag adds one, a closing tag takes one away and a self-closing tag adds nothing:
    // an element that holds one empty element gives 1, 1, 0. Starting at a closing tag gives -1,
    // which ends the loop.
    depth += xml[at + 1] == '/' ? -1 : xml[end - 1] != '/';
    if (depth == 0) return xml.substr(start, end + 1 - start);
  }
  // Empty but still pointing into the text, because mutateXml subtracts the start of the text from
  // its data().
  return xml.substr(0, 0);
}

}  // namespace

size_t mutateXml(char* text, size_t size, size_t maxSize, unsigned seed) {
  // Value is 4, so ChangeCount is 8 and draws of 4 to 7 reach the default case: half of the draws
  // replace values.
  enum Change { Bytes, Drop, Repeat, Copy, Value, ChangeCount = 2 * Value };
  std::mt19937 random(seed);
  const auto anywhere = [&] { return random() % (size + 1); };
  const std::string_view element = elementAfter({text, size}, anywhere());
  std::string xml(text, size);
  switch (random() % ChangeCount) {
    case Bytes:
      break;
    case Drop:
      xml.erase(element.data() - text, element.size());
      break;
    case Repeat:
      xml.insert(element.data() - text, element);
      break;
    case Copy:
      // With no tag after the chosen spot, find gives npos and the minimum makes this append.
      xml.insert(std::min(xml.find('<', anywhere()), size), element);
      break;
    default:
      // Replaces up to 1, 2, 4 or 8 values in a row, all with the same text.
      replaceValues(xml, anywhere(), 1 << random() % 4, EdgeValues[random() % std::size(EdgeValues)]);
  }
  const bool isUsable = xml.size() <= maxSize && xml != std::string_view(text, size);
  return isUsable ? xml.copy(text, maxSize) : LLVMFuzzerMutate(text, size, maxSize);
}

}  // namespace Kestrava::Fuzz
