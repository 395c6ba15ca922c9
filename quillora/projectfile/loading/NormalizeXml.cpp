#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/projectfile/loading/NormalizeXml.h>
#include <quillora/xml/CxmlParser.h>

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t NoEnd = std::string_view::npos;

/// TinyXML takes about 250 bytes for each element, attribute, text and comment, besides the characters that they hold.
constexpr size_t NodeBytes = 250;

/// While TinyXML reads, it holds the file's text as well as its document. Together they stay below this, so that
/// the rewriting of no file takes more than 1 GiB; a larger document goes to the parser as it is.
constexpr size_t MaxLoadBytes = size_t{896} << 20;

/// TinyXML garbles character references, so it sees bytes that no UTF-8 text has in their place.
constexpr std::pair<std::string_view, std::string_view> Masks[] = {{"&#", "\xFF\x7F"}, {"&amp;#", "\xFE\x7F"}};
constexpr const char* MaskStarts = "\xFF\xFE";

/// Bytes past the end of the text, so that TinyXML stops there whatever the text ends with.
constexpr size_t Padding = 4;

size_t endOf(std::string_view text, std::string_view closer, size_t from) {
  const size_t at = text.find(closer, from);
  return at == NoEnd ? NoEnd : at + closer.size();
}

/// Removes the byte order mark and the declaration, and returns them without the white space in between.
std::string takeProlog(std::string& text) {
  std::string prolog = text.substr(0, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  text.erase(0, text.find_first_not_of(" \t\n", prolog.size()));
  const size_t size = text.starts_with("<?xml") ? endOf(text, "?>", 0) : 0;
  prolog += text.substr(0, size);
  text.erase(0, size);
  return prolog;
}

/// What TinyXML would make of the text: its nodes, and the characters that they hold.
struct LoadCost {
  size_t nodes = 0;
  size_t characters = 0;

  size_t bytes(size_t textBytes) const { return textBytes + characters + NodeBytes * nodes; }
};

/// Past the tag that starts at `start`. `NoEnd` when it has too many attributes, or when readers could disagree on
/// where it ends.
size_t endOfTag(std::string_view text, size_t start, LoadCost& cost) {
  const size_t mostNodes = cost.nodes + CxmlParser::MaxAttributes;
  char quote = 0;
  for (size_t at = start + 1; at < text.size() && text[at] != '<' && cost.nodes <= mostNodes; ++at) {
    const char c = text[at];
    if (quote) {
      if (c == quote) quote = 0;
      ++cost.characters;
    } else if (c == '>') {
      return at + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      ++cost.nodes;
    }
  }
  return NoEnd;
}

/// TinyXML recurses for each level and has no limits of its own.
bool isSafeToLoad(const std::string& body) {
  const std::string_view text = body;
  size_t depth = 0;
  LoadCost cost;
  for (size_t at = text.find('<'), last = 0; at != NoEnd; last = at, at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    if (text.substr(last, at - last).find_first_not_of(" \t\n\r") != NoEnd) {
      ++cost.nodes;
      cost.characters += at - last;
    }
    if (rest.starts_with("<!--")) {
      at = endOf(text, "-->", at + 4);
      cost.characters += (at == NoEnd ? text.size() : at) - (rest.data() - text.data());
      ++cost.nodes;
    } else if (rest.starts_with("<![CDATA[")) {
      at = endOf(text, "]]>", at);
      cost.characters += (at == NoEnd ? text.size() : at) - (rest.data() - text.data());
      ++cost.nodes;
    } else {
      // A declaration is read by rules of its own, under which it can hide tags.
      if (strncasecmp(rest.data(), "<?xml", 5) == 0) return false;
      at = endOfTag(text, at, cost);
      if (at == NoEnd || (rest[1] == '/' && depth-- == 0)) return false;
      if (rest[1] != '/') ++cost.nodes;
      if (rest[1] != '/' && rest[1] != '?' && rest[1] != '!' && text[at - 2] != '/') ++depth;
    }
    if (at == NoEnd || depth > CxmlParser::MaxDepth || cost.bytes(text.size()) > MaxLoadBytes) return false;
  }
  return depth == 0;
}

/// TinyXML's own test for a number follows the locale.
bool isNumber(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n+"), text.size()));
  double value = 0;
  return std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc::invalid_argument;
}

/// Copies each attribute with one of these one-letter names that holds a number to the name's capital, where that is
/// absent.
void copyToCapitals(const TiXmlHandle& handle, std::string_view names) {
  TiXmlElement* element = handle.ToElement();
  if (!element) return;
  for (const char letter : names) {
    const char name[] = {letter, 0}, capital[] = {static_cast<char>(letter - 'a' + 'A'), 0};
    // Where a file has both names, the capital is what the format reads, and it stays.
    const char* value = element->Attribute(name);
    if (value && isNumber(value) && !element->Attribute(capital)) element->SetAttribute(capital, value);
  }
}

void renameOldAttributes(TiXmlDocument& document) {
  const auto firstEntryOf = [&](const char* section) {
    return TiXmlHandle(&document)
        .FirstChildElement("Kestrava")
        .FirstChildElement(section)
        .FirstChildElement()
        .Element();
  };
  for (TiXmlElement* scan = firstEntryOf("Nodes"); scan; scan = scan->NextSiblingElement()) {
    copyToCapitals(scan->FirstChildElement("Color"), "rgb");
  }
  for (TiXmlElement* state = firstEntryOf("ViewStates"); state; state = state->NextSiblingElement()) {
    const TiXmlHandle camera = state->FirstChildElement("Camera");
    for (const char* vector : {"Eye", "Center", "Up"}) copyToCapitals(camera.FirstChildElement(vector), "xyz");
  }
}

/// Replaces in the text itself, without a second copy of it. The replacement must be no longer than what it replaces.
void replaceInPlace(std::string& text, std::string_view search, std::string_view replacement) {
  size_t at = text.find(search), length = at;
  while (at != NoEnd) {
    length += replacement.copy(text.data() + length, replacement.size());
    const size_t from = at + search.size();
    at = text.find(search, from);
    const size_t kept = (at == NoEnd ? text.size() : at) - from;
    std::memmove(text.data() + length, text.data() + from, kept);
    length += kept;
  }
  text.resize(std::min(length, text.size()));
}

void replaceInComments(TiXmlNode& parent) {
  for (TiXmlNode* node = parent.FirstChild(); node; node = node->NextSibling()) {
    if (TiXmlComment* comment = node->ToComment(); comment && comment->ValueStr().find(" -- ") != NoEnd) {
      std::string text = comment->ValueStr();
      replaceInPlace(text, " -- ", " ; ");
      comment->SetValue(text);
    }
    replaceInComments(*node);
  }
}

/// Writes the printed text in portions, with what the masks hide in their place.
class UnmaskingWriter {
 public:
  explicit UnmaskingWriter(const std::wstring& path) : file_(path) {}

  void write(std::string_view text) {
    for (size_t at; (at = text.find_first_of(MaskStarts)) != NoEnd;) {
      const auto masked = [&](const auto& pair) { return text.substr(at).starts_with(pair.second); };
      const auto* mask = std::ranges::find_if(Masks, masked);
      writeAsIs(text.substr(0, at));
      writeAsIs(mask == std::end(Masks) ? text.substr(at, 1) : mask->first);
      text.remove_prefix(at + (mask == std::end(Masks) ? 1 : mask->second.size()));
    }
    writeAsIs(text);
  }

  /// A long piece goes out as it is, so that it is never copied whole.
  void writeAsIs(std::string_view piece) {
    if (portion_.size() + piece.size() > PortionBytes) flush();
    if (piece.size() < PortionBytes) {
      portion_ += piece;
    } else {
      file_.write(written_, piece.data(), piece.size());
      written_ += piece.size();
    }
  }

  bool publish() {
    flush();
    return file_.publish();
  }

 private:
  static constexpr size_t PortionBytes = size_t{1} << 20;

  void flush() {
    file_.write(written_, portion_.data(), portion_.size());
    written_ += portion_.size();
    portion_.clear();
  }

  FileReplacer file_;
  std::string portion_;
  uint64_t written_ = 0;
};

/// Prints as TinyXML's own printer does without indenting, which would multiply the size of a deeply nested file, but
/// straight into the file: only the value being printed is ever copied.
class StreamingPrinter final : public TiXmlVisitor {
 public:
  explicit StreamingPrinter(UnmaskingWriter& writer) : writer_(writer) {}

  bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* attribute) override {
    writer_.write("<");
    writer_.write(element.ValueStr());
    for (; attribute; attribute = attribute->Next()) {
      const char quote = attribute->ValueStr().find('"') == NoEnd ? '"' : '\'';
      writer_.write(" ");
      writeEncoded(attribute->NameTStr());
      writer_.write("=");
      writer_.write({&quote, 1});
      writeEncoded(attribute->ValueStr());
      writer_.write({&quote, 1});
    }
    const TiXmlNode* child = element.FirstChild();
    if (!child) {
      writer_.write(" />\n");
      return true;
    }
    writer_.write(">");
    isSimpleText_ = child->ToText() && element.LastChild() == child && !child->ToText()->CDATA();
    if (!isSimpleText_) writer_.write("\n");
    return true;
  }

  bool VisitExit(const TiXmlElement& element) override {
    if (!element.FirstChild()) return true;
    isSimpleText_ = false;
    writer_.write("</");
    writer_.write(element.ValueStr());
    writer_.write(">\n");
    return true;
  }

  bool Visit(const TiXmlText& text) override {
    if (text.CDATA()) {
      writer_.write("<![CDATA[");
      writer_.write(text.ValueStr());
      writer_.write("]]>\n");
    } else {
      writeEncoded(text.ValueStr());
      if (!isSimpleText_) writer_.write("\n");
    }
    return true;
  }

  bool Visit(const TiXmlDeclaration& declaration) override {
    std::string printed;
    declaration.Print(nullptr, 0, &printed);
    writer_.write(printed + "\n");
    return true;
  }

  bool Visit(const TiXmlComment& comment) override {
    writer_.write("<!--");
    writer_.write(comment.ValueStr());
    writer_.write("-->\n");
    return true;
  }

  bool Visit(const TiXmlUnknown& unknown) override {
    writer_.write("<");
    writer_.write(unknown.ValueStr());
    writer_.write(">\n");
    return true;
  }

 private:
  /// Escapes the five characters that TinyXML does, but piece by piece, and leaves the others as they are. As
  /// references, a tab or a line break in an attribute would read as itself where the stored file has a blank, and
  /// each would take six bytes instead of one; a control character would fail the parse with another message.
  void writeEncoded(std::string_view text) {
    for (size_t at; (at = text.find_first_of("&<>\"'")) != NoEnd; text.remove_prefix(at + 1)) {
      writer_.write(text.substr(0, at));
      std::string piece;
      TiXmlBase::EncodeString(std::string(1, text[at]), &piece);
      writer_.write(piece);
    }
    writer_.write(text);
  }

  UnmaskingWriter& writer_;
  bool isSimpleText_ = false;
};

/// Each stage lets go of its copy of the document before the next makes its own: the text once TinyXML holds the
/// document, and the document once it is printed.
RewrittenXml normalize(std::string text, const std::wstring& rewritten) {
  text.erase(std::min(text.find('\0'), text.size()));
  replaceInPlace(text, "\r\n", "\n");
  const std::string prolog = takeProlog(text);
  for (const auto& [plain, mask] : Masks) replaceInPlace(text, plain, mask);
  if (!isSafeToLoad(text)) return RewrittenXml::AsItIs;

  // Taken as single bytes and padded, a text that ends inside a UTF-8 sequence cannot lead TinyXML past its end.
  text.append(Padding, '\0');
  TiXmlDocument document;
  document.SetTabSize(0);
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  std::string().swap(text);
  if (document.Error() || !document.RootElement()) return RewrittenXml::AsItIs;
  renameOldAttributes(document);
  replaceInComments(document);

  UnmaskingWriter writer(rewritten);
  writer.writeAsIs(prolog);
  StreamingPrinter printer(writer);
  document.Accept(&printer);
  return writer.publish() ? RewrittenXml::Rewritten : RewrittenXml::Failed;
}

std::optional<std::string> readXml(const std::wstring& path) {
  const FileReader file(path);
  if (file.size() > CxmlParser::MaxFileBytes) return std::nullopt;
  std::string text;
  text.reserve(file.size() + Padding);
  text.resize(file.size());
  if (!file.isOpen() || !file.read(0, text.data(), text.size())) return std::nullopt;
  return text;
}

}  // namespace

RewrittenXml normalizeXml(const std::wstring& path, const std::wstring& rewritten) {
  if (FileReader(path).size() > CxmlParser::MaxFileBytes) return RewrittenXml::AsItIs;
  std::optional<std::string> text = readXml(path);
  return text ? normalize(std::move(*text), rewritten) : RewrittenXml::Failed;
}

bool writeInPlace(const std::wstring& path, const std::wstring& mended) {
  std::optional<std::string> text = readXml(path);
  if (!text) return false;
  replaceInPlace(*text, " -- ", " ;; ");
  FileReplacer file(mended);
  file.write(0, text->data(), text->size());
  return file.publish();
}

}  // namespace Kestrava::Brimvale::Project
