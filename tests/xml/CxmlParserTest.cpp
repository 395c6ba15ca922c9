/*
 * Feeds the parser sound, broken and oversized texts and checks the tree, the reported lines and
 * the result of Parse. Bad syntax, a failed read, a thrown exception and a crossed limit must all
 * end in a plain false.
 */
#include <quillora/xml/CxmlParser.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Xml.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <latch>
#include <thread>

namespace Kestrava::Tests {
namespace {

bool parses(std::string_view xml) {
  CxmlDocument document;
  return parseText(CxmlParser(), xml, document);
}

std::string repeated(std::string_view text, size_t count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST(XmlParser, KeepsTagsAttributesAndText) {
  CxmlDocument document;
  ASSERT_TRUE(parseText(CxmlParser(), "<a z='1' y='😀 &lt;'> one\t two <b/><c>😀</c></a>", document));
  const CxmlElement& root = *document.GetRoot();
  EXPECT_EQ(root.GetTag(), L"a");
  EXPECT_EQ(root.GetAttributeAt(0)->GetName(), L"z");
  EXPECT_EQ(root.GetAttributeAt(1)->GetValue(), L"😀 <");
  EXPECT_EQ(writtenText(root), L"one two ");
  EXPECT_FALSE(root.GetChildAt(0)->HasText());
  EXPECT_EQ(writtenText(*root.GetChildAt(1)), L"😀");
  EXPECT_THROW(root.GetChildAt(2), std::out_of_range);
  EXPECT_THROW(root.GetAttributeAt(-1), std::out_of_range);

  // Parsing into a filled document succeeds but leaves the old tree in place: the count stays 2,
  // where the new root would have 1 child.
  EXPECT_TRUE(parseText(CxmlParser(), "<second><child/>text</second>", document));
  EXPECT_EQ(document.GetRoot(), &root);
  EXPECT_EQ(root.GetChildCount(), 2);
}

TEST(XmlParser, JoinsTextThatArrivesInPieces) {
  CxmlDocument document;
  // The character reference, comment, CDATA section and entity each cut the text, and a space at
  // the start of a piece must survive the join.
  ASSERT_TRUE(parseText(CxmlParser(), "<a>1&#50;3<!-- x --> b<![CDATA[ c]]> &amp; d</a>", document));
  EXPECT_EQ(writtenText(*document.GetRoot()), L"123 b c & d");
}

TEST(XmlElement, CollapsesWhiteSpaceAndBreaksLongLines) {
  // Spaces, tabs and line feeds collapse, but a carriage return stays. A gap becomes a line break
  // once 80 characters stand before it; the count then starts again, so y and z share a line.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L" \t\n", L""},
      {L"x\r\ny", L"x\r y"},
      {std::wstring(79, L'a') + L"  z", std::wstring(79, L'a') + L" z"},
      {std::wstring(80, L'a') + L"  y z", std::wstring(80, L'a') + L"\ny z"}};
  for (const auto& [piece, expected] : cases) {
    CxmlElement element(L"a");
    element.AppendText(piece);
    EXPECT_EQ(writtenText(element), expected);
  }
}

TEST(XmlParser, ReportsWhatIsNotWellFormed) {
  struct Listener : CxmlParser {
    void OnFatalError(uint64_t line, const std::wstring&) override { lines.push_back(line); }
    std::vector<uint64_t> lines;
  } listener;
  CxmlDocument document;
  const TempFolder folder;
  EXPECT_FALSE(listener.Parse(folder.write(L"a.xml", "<a>\n<b/>\n</c>"), &document));
  EXPECT_THAT(listener.lines, ElementsAre(3));
  EXPECT_EQ(document.GetRoot()->GetChildCount(), 1);

  EXPECT_FALSE(listener.Parse(folder / L"missing.xml", &document));
  EXPECT_FALSE(listener.Parse(folder.path(), &document));
  // The fourth text ends two bytes into a three-byte UTF-8 character.
  for (const char* xml : {"", "<a>", "<a/><b/>", "<a>\xE2\x82", "<?xml version='1.0' encoding='none'?><a/>"}) {
    EXPECT_FALSE(parses(xml)) << xml;
  }
}

TEST(XmlParser, CountsAnyExceptionAsAnError) {
  struct Thrower : CxmlParser {
    // An int is not a std::exception, so a handler for that type alone would let it escape from
    // Parse.
    CxmlElement* CreateElement(std::unique_ptr<CxmlElement>, CxmlElement*) override { throw 7; }
  };
  CxmlDocument document;
  EXPECT_FALSE(parseText(Thrower(), "<a/>", document));

  MemoryFiles host;
  host.files[L"a.xml"] = "<a/>";
  // Just one read fails: the same call succeeds the second time.
  host.failingRead = 0;
  EXPECT_FALSE(CxmlParser().Parse(L"a.xml", &document));
  EXPECT_TRUE(CxmlParser().Parse(L"a.xml", &document));
}

TEST(XmlParser, LimitsNesting) {
  const auto nested = [](size_t depth) { return repeated("<a>", depth) + repeated("</a>", depth); };
  EXPECT_TRUE(parses(nested(1000)));
  EXPECT_FALSE(parses(nested(1001)));
  EXPECT_FALSE(parses(nested(500'000)));
}

TEST(XmlParser, StopsAtAFloodOfNames) {
  // Counts down, so 256 gives c255 to c0. The names must differ, since a repeated attribute would
  // be an error of its own.
  const auto numbered = [](const char* before, size_t count, const char* after) {
    std::string text;
    while (count-- > 0) text.append(before).append(std::to_string(count)).append(after);
    return text;
  };
  // The attribute limit holds per element: 300 elements with 256 each pass, though that makes
  // 76,800 in all.
  EXPECT_TRUE(parses("<a>" + repeated("<b" + numbered(" c", 256, "=''") + "/>", 300) + "</a>"));
  EXPECT_FALSE(parses("<a" + numbered(" c", 257, "=''") + "/>"));
  EXPECT_FALSE(parses("<a" + numbered(" c", 1'000'000, "=''") + "/>"));
  EXPECT_TRUE(parses("<a>" + numbered("<b", 5000, "/>") + "</a>"));
  EXPECT_FALSE(parses("<a>" + numbered("<b", 100'000, "/>") + "</a>"));
}

TEST(XmlParser, ExpandsNoEntity) {
  const TempFolder folder;
  const std::string secret = nativePath(folder.write(L"secret", "hidden"));
  CxmlDocument document;
  // The result is left unchecked; what counts is that the file's text does not reach the tree.
  parseText(CxmlParser(), "<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + secret + "'>]><a>&e;<b/></a>", document);
  EXPECT_FALSE(document.GetRoot()->HasText());

  std::string bomb = "<!DOCTYPE a [<!ENTITY e0 'boom'>";
  // Each level names the one below ten times, so e12 would unfold to 10^12 copies of boom. Named
  // in an attribute default it passes; used in content it fails the parse.
  for (int i = 1; i <= 12; ++i) {
    bomb += "<!ENTITY e" + std::to_string(i) + " '" + repeated("&e" + std::to_string(i - 1) + ";", 10) + "'>";
  }
  EXPECT_TRUE(parses(bomb + "<!ATTLIST a b CDATA '&e12;'>]><a/>"));
  EXPECT_FALSE(parses(bomb + "]><a>&e12;</a>"));
}

TEST(XmlParser, OpensNoConnection) {
  // Non-blocking, so that accept() below returns -1 at once when nobody has connected; a blocking
  // socket would hang there.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  // The port stays zero, so bind() picks a free one and getsockname() tells which.
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a";

  CxmlDocument document;
  EXPECT_TRUE(parses("<!DOCTYPE a SYSTEM '" + url + "'><a/>"));
  EXPECT_FALSE(CxmlParser().Parse({url.begin(), url.end()}, &document));
  EXPECT_EQ(accept(listener, nullptr, nullptr), -1);
  close(listener);
}

TEST(XmlParser, StartsFromTwoThreadsAtOnce) {
  std::latch ready(2);
  const auto parse = [&] {
    ready.arrive_and_wait();
    EXPECT_TRUE(parses("<a/>"));
  };
  // Declared after the latch, both threads are joined before it is destroyed.
  const std::jthread first(parse), second(parse);
}

}  // namespace
}  // namespace Kestrava::Tests
