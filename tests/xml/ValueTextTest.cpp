/*
 * Checks how lists and flags are read from attribute text, and how the writer escapes, rounds and
 * shortens values on the way out.
 */
#include <quillora/xml/CxmlTranscoder.h>

#include "tests/support/Xml.h"

namespace Kestrava::Tests {
namespace {

TEST(XmlTranscoder, ReadsLists) {
  // A chained dash goes on from the last end, a falling range keeps just its start, and a dash
  // without a number on both sides is ignored.
  const std::pair<const wchar_t*, std::vector<unsigned>> cases[] = {{L"", {}},
                                                                    {L"12,13 ; 20-22", {12, 13, 20, 21, 22}},
                                                                    {L"1-3-5", {1, 2, 3, 4, 5}},
                                                                    {L"3 - 5", {3, 4, 5}},
                                                                    {L"5-3 1", {5, 1}},
                                                                    {L"0-2", {0, 1, 2}},
                                                                    {L"-4 6-", {4, 6}}};
  CxmlTranscoder transcoder;
  for (const auto& [text, expected] : cases) {
    std::vector<unsigned> indices;
    transcoder.ParseIndexList(text, indices);
    EXPECT_EQ(indices, expected) << text;
  }

  std::vector<unsigned char> bytes{9};
  // Values are appended, so 9 stays. 300 wraps to 300 - 256 = 44, and the dash is not read as a
  // sign.
  CxmlTranscoder::ParseByteList(L"300,-1 7", bytes);
  EXPECT_THAT(bytes, ElementsAre(9, 44, 1, 7));
  std::vector<double> numbers;
  // Exponents are not read: 1e-5 splits into 1 and -5. From 2-3 only the 2 is kept.
  CxmlTranscoder::ParseDoubleList(L"1e-5 2-3 -.5", numbers);
  EXPECT_THAT(numbers, ElementsAre(1, -5, 2, -0.5));
  EXPECT_FALSE(CxmlTranscoder::ToBool(L"true"));
  EXPECT_TRUE(CxmlTranscoder::ToBool(L" -3x"));
}

TEST(XmlWriter, EscapesRoundsAndJoinsRanges) {
  CxmlTextSink sink;
  CxmlWriter writer(sink);
  // An ampersand is escaped unless it already begins &amp;, so &lt; becomes &amp;lt;.
  writer.WriteAttribute(L"s", L"\"<>'& &amp; &lt;");
  // 0.125 * 100 = 12.5 rounds up to 13, giving 0.13; a factor of 0 leaves the number unrounded.
  writer.WriteDoubleAttribute(L"r", 0.125, 100);
  writer.WriteDoubleAttribute(L"d", 0.1, 0);
  writer.WriteIndexListAttribute(L"i", {0, 1, 2, 3, 7, 9, 10}, true);
  writer.WriteIndexListAttribute(L"j", {1, 2, 3}, false);
  writer.WriteIndexListAttribute(L"k", {}, true);
  EXPECT_EQ(sink.GetText(), LR"( s="&quot;&lt;>'&amp; &amp; &amp;lt;" r="0.13" d="0.1" i="0-3 7 9 10" j="1 2 3" k="")");
}

}  // namespace
}  // namespace Kestrava::Tests
