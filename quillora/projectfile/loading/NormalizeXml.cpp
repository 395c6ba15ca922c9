#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/projectfile/loading/NormalizeXml.h>
#include <quillora/xml/CxmlParser.h>

#include <strings.h>
#include <tinyxml.h>

#include <charconv>
#include <optional>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t NoEnd = std::string_view::npos;

/// TinyXML takes about 250 bytes for each tag and each attribute.
constexpr size_t MaxNodes = CxmlParser::MaxTreeBytes / 250;

/// TinyXML garbles character references, so it sees bytes that no UTF-8 text has in their place.
constexpr std::pair<std::string_view, std::string_view> Masks[] = {{"&#", "\xFF\x7F"}, {"&amp;#", "\xFE\x7F"}};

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

/// Past the tag that starts at `start`. `NoEnd` when it has too many attributes, or when readers could disagree on
/// where it ends.
size_t endOfTag(std::string_view text, size_t start, size_t& nodeCount) {
  const size_t mostNodes = nodeCount + CxmlParser::MaxAttributes;
  char quote = 0;
  for (size_t at = start + 1; at < text.size() && text[at] != '<' && nodeCount <= mostNodes; ++at) {
    const char c = text[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return at + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      ++nodeCount;
    }
  }
  return NoEnd;
}

/// TinyXML recurses for each level and has no limits of its own.
bool isSafeToLoad(const std::string& body) {
  const std::string_view text = body;
  size_t depth = 0, nodeCount = 0;
  for (size_t at = text.find('<'); at != NoEnd; at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = endOf(text, "-->", at + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      at = endOf(text, "]]>", at);
    } else {
      // A declaration is read by rules of its own, under which it can hide tags.
      if (strncasecmp(rest.data(), "<?xml", 5) == 0) return false;
      at = endOfTag(text, at, nodeCount);
      if (at == NoEnd || (rest[1] == '/' && depth-- == 0)) return false;
      if (rest[1] != '/' && rest[1] != '?' && rest[1] != '!' && text[at - 2] != '/') ++depth;
    }
    if (at == NoEnd || depth > CxmlParser::MaxDepth || ++nodeCount > MaxNodes) return false;
  }
  return depth == 0;
}

/// TinyXML's own test for a number follows the locale.
bool isNumber(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n+"), text.size()));
  double value = 0;
  return std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc::invalid_argument;
}

/// Copies each attribute with one of these one-letter names that holds a number to the name's capital.
void copyToCapitals(const TiXmlHandle& handle, std::string_view names) {
  TiXmlElement* element = handle.ToElement();
  if (!element) return;
  for (const char letter : names) {
    const char name[] = {letter, 0}, capital[] = {static_cast<char>(letter - 'a' + 'A'), 0};
    const char* value = element->Attribute(name);
    if (value && isNumber(value)) element->SetAttribute(capital, value);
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

class Printer final : public TiXmlPrinter {
 public:
  /// Indenting would multiply the size of a deeply nested file.
  Printer() { SetIndent(""); }

  using TiXmlPrinter::Visit;
  bool Visit(const TiXmlComment& comment) override {
    std::string text = comment.Value();
    PZStringUtils::replaceAll(text, " -- ", " ; ");
    return TiXmlPrinter::Visit(TiXmlComment(text.c_str()));
  }
};

std::optional<std::string> normalized(std::string text) {
  text.erase(std::min(text.find('\0'), text.size()));
  PZStringUtils::replaceAll(text, "\r\n", "\n");
  const std::string prolog = takeProlog(text);
  for (const auto& [plain, mask] : Masks) PZStringUtils::replaceAll(text, plain, mask);
  if (!isSafeToLoad(text)) return std::nullopt;

  // Taken as single bytes and padded, a text that ends inside a UTF-8 sequence cannot lead TinyXML past its end.
  text.append(4, '\0');
  TiXmlDocument document;
  document.SetTabSize(0);
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (document.Error() || !document.RootElement()) return std::nullopt;
  renameOldAttributes(document);

  Printer printer;
  document.Accept(&printer);
  text = printer.CStr();
  for (const auto& [plain, mask] : Masks) PZStringUtils::replaceAll(text, mask, plain);

  return prolog + text;
}

}  // namespace

bool normalizeXml(const std::wstring& path) {
  const FileReader file(path);
  if (file.size() > CxmlParser::MaxFileBytes) return true;
  std::string text(file.size(), '\0');
  if (!file.isOpen() || !file.read(0, text.data(), text.size())) return false;

  const std::optional<std::string> rewritten = normalized(std::move(text));
  if (!rewritten) return true;
  FileReplacer replacer(path);
  replacer.write(0, rewritten->data(), rewritten->size());
  return replacer.publish();
}

}  // namespace Kestrava::Brimvale::Project
