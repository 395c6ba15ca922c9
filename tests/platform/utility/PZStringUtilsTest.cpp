/*
 * Checks conversions between text, numbers and Base64, mostly with input that is broken or at the
 * edge of a range.
 */
#include <quillora/platform/utility/PZStringUtils.h>

#include "tests/support/Testing.h"

#include <climits>

namespace Kestrava::Tests {
namespace {

using namespace PZStringUtils;

TEST(Text, AnyBytesSurviveTheRoundTrip) {
  EXPECT_EQ(string2WString("aß€😀"), L"aß€😀");
  // Broken in turn: a lone lead byte, a cut sequence, an overlong slash, an encoded surrogate and
  // bytes that UTF-8 never uses.
  for (const std::string bytes : {"aß€😀", "\xE4 latin", "cut \xE2\x82", "\xC0\xAF", "\xED\xB2\x80", "\xFF\xF5"}) {
    EXPECT_EQ(wstring2String(string2WString(bytes)), bytes);
  }
  // Decoded as a slash, these bytes would add a separator to a path.
  EXPECT_EQ(string2WString("\xC0\xAF").find(L'/'), std::wstring::npos);
}

TEST(Text, ReadsTheLeadingNumber) {
  // Reading stops at the first character that does not fit, and values out of range end at the
  // nearest limit.
  const std::pair<const wchar_t*, int> integers[] = {
      {L" \t+12abc", 12},       {L"-3.9", -3}, {L"", 0}, {L"x1", 0}, {L"99999999999999999999999", INT_MAX},
      {L"-4294967295", INT_MIN}};
  for (const auto& [text, value] : integers) EXPECT_EQ(toInt(text), value) << text;

  const std::pair<const wchar_t*, double> doubles[] = {
      {L" +1.5e3m", 1500}, {L"-.25", -0.25},       {L"1,5", 1},    {L"0x10", 0},    {L"--1", 0},
      {L"2e", 2},          {L"-1e999", -INFINITY}, {L"1e-999", 0}, {L"1\u0130", 1}, {L"", 0}};
  for (const auto& [text, value] : doubles) EXPECT_EQ(toDouble(text), value) << text;

  for (const double value : {0.1, 1.0 / 3, -5412345.678901234, 5e-324, -1.7976931348623157e308}) {
    EXPECT_EQ(toDouble(fromDouble(value)), value);
  }
}

TEST(Text, DecodesBase64AndReplaces) {
  const std::string encoded = "UXVp\r\nbGz+/w==";
  EXPECT_THAT(decodeBase64(encoded.data(), encoded.size()), ElementsAre('Q', 'u', 'i', 'l', 'l', 0xFE, 0xFF));

  std::string text = "a-b--";
  // Inserted dashes must not be replaced again, or this would never end.
  replaceAll(text, "-", "--");
  EXPECT_EQ(text, "a--b----");
}

}  // namespace
}  // namespace Kestrava::Tests
