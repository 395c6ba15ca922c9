#include <quillora/platform/utility/File.h>
#include <quillora/projectfile/loading/NormalizeXml.h>
#include <quillora/xml/CxmlParser.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t NoEnd = std::string_view::npos;

/// A test for a number that does not follow the locale.
bool isNumber(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n+"), text.size()));
  double value = 0;
  return std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc::invalid_argument;
}

/// Whether the text starts with one of the references that the parser reads: a character's number, or one of the five
/// names that need no declaration.
bool startsWithReference(std::string_view text) {
  // No reference that the parser reads is longer.
  constexpr size_t LongestReference = 12;
  const size_t end = text.substr(0, LongestReference).find(';');
  if (end == NoEnd || end < 2) return false;
  const std::string_view name = text.substr(1, end - 1);
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  if (name.size() < 2 || name[0] != '#') return false;
  const bool isHex = name[1] == 'x';
  const std::string_view digits = name.substr(isHex ? 2 : 1);
  const char* allowed = isHex ? "0123456789abcdefABCDEF" : "0123456789";
  return !digits.empty() && digits.find_first_not_of(allowed) == NoEnd;
}

/// Writes the rewritten text in portions, so that it is never held whole a second time.
class PortionWriter {
 public:
  explicit PortionWriter(const std::wstring& path) : file_(path) {}

  void write(std::string_view piece) {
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

/// What an element is to the rewriting. Only the first child of each name counts, as older readers took it.
enum class Role : uint8_t { Other, Root, Scans, States, Scan, State, Camera, Colour, Vector };

/// An element that is open, with the names of note that its children have used up.
struct Open {
  Role role;
  uint8_t seen = 0;
};

/// One pass over the text, in which everything is copied as it stands but for three things: a colour or camera vector
/// of an older file gains the upper-case attributes that it lacks, " -- " in a comment becomes " ; ", and an ampersand
/// that begins no reference is escaped, so that it reads as itself. Each element is read once and never searched for
/// again: the work follows the length of the text, however deep it nests. Without a writer, the pass only finds whether
/// anything would change.
class Rewriter {
 public:
  Rewriter(std::string_view text, PortionWriter* writer) : text_(text), writer_(writer) {}

  /// False when the text has no element at all.
  bool run() {
    for (size_t at = 0; at < text_.size() && (writer_ || !isChanged_ || !hasRoot_);) {
      const size_t tag = text_.find('<', at);
      writeEscaped(text_.substr(at, tag == NoEnd ? NoEnd : tag - at));
      if (tag == NoEnd) break;
      at = readMarkup(tag);
    }
    return hasRoot_;
  }

  bool isChanged() const { return isChanged_; }

 private:
  /// Copies the markup that starts at `at`, and returns where it ends. Markup without an end is copied as it stands,
  /// and the parser judges it.
  size_t readMarkup(size_t at) {
    const std::string_view rest = text_.substr(at);
    size_t end = NoEnd;
    if (rest.starts_with("<!--")) {
      end = endOf("-->", at + 4);
      if (end != NoEnd) writeComment(text_.substr(at, end - at));
    } else if (rest.starts_with("<![CDATA[")) {
      end = endOf("]]>", at);
    } else if (rest.starts_with("<?")) {
      end = endOf("?>", at);
    } else if (rest.starts_with("<!")) {
      end = endOfMarkup(at, true);
    } else {
      end = endOfMarkup(at, false);
      if (end != NoEnd) readTag(text_.substr(at, end - at));
      return end == NoEnd ? text_.size() : end;
    }
    if (end == NoEnd || !rest.starts_with("<!--")) write(text_.substr(at, end == NoEnd ? NoEnd : end - at));
    return end == NoEnd ? text_.size() : end;
  }

  size_t endOf(std::string_view closer, size_t from) const {
    const size_t at = text_.find(closer, from);
    return at == NoEnd ? NoEnd : at + closer.size();
  }

  /// Past the '>' that ends the markup at `at`, outside quoted texts and, in a declaration, outside the list that it
  /// may hold in brackets.
  size_t endOfMarkup(size_t at, bool isDeclaration) const {
    char quote = 0;
    int brackets = 0;
    for (size_t i = at + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (isDeclaration && (c == '[' || c == ']')) {
        brackets += c == '[' ? 1 : -1;
      } else if (c == '>' && brackets <= 0) {
        return i + 1;
      }
    }
    return NoEnd;
  }

  void writeComment(std::string_view comment) {
    constexpr std::string_view Search = " -- ", Replacement = " ; ";
    for (size_t at; (at = comment.find(Search)) != NoEnd; comment.remove_prefix(at + Search.size())) {
      isChanged_ = true;
      write(comment.substr(0, at));
      write(Replacement);
    }
    write(comment);
  }

  void readTag(std::string_view tag) {
    if (tag.starts_with("</")) {
      if (!open_.empty()) open_.pop_back();
      write(tag);
      return;
    }
    const size_t nameEnd = std::min(tag.find_first_of(" \t\r\n/>", 1), tag.size());
    const Role role = roleOf(tag.substr(1, nameEnd - 1));
    const bool isEmpty = tag.ends_with("/>");
    const size_t close = tag.size() - (isEmpty ? 2 : 1);
    writeTagBody(tag.substr(0, close));
    if (role == Role::Colour) writeCapitals(tag.substr(nameEnd, close - nameEnd), "rgb");
    if (role == Role::Vector) writeCapitals(tag.substr(nameEnd, close - nameEnd), "xyz");
    write(tag.substr(close));
    hasRoot_ = true;
    if (!isEmpty) open_.push_back({role});
  }

  /// What a start tag of this name opens, where it stands now.
  Role roleOf(std::string_view name) {
    if (open_.empty()) return hasRoot_ || name != "Kestrava" ? Role::Other : Role::Root;
    Open& parent = open_.back();
    const auto first = [&](uint8_t bit, Role role) {
      if (parent.seen & bit) return Role::Other;
      parent.seen |= bit;
      return role;
    };
    switch (parent.role) {
      case Role::Root:
        if (name == "Nodes") return first(1, Role::Scans);
        return name == "ViewStates" ? first(2, Role::States) : Role::Other;
      case Role::Scans:
        return Role::Scan;
      case Role::States:
        return Role::State;
      case Role::Scan:
        return name == "Color" ? first(1, Role::Colour) : Role::Other;
      case Role::State:
        return name == "Camera" ? first(1, Role::Camera) : Role::Other;
      case Role::Camera:
        if (name == "Eye") return first(1, Role::Vector);
        if (name == "Center") return first(2, Role::Vector);
        return name == "Up" ? first(4, Role::Vector) : Role::Other;
      default:
        return Role::Other;
    }
  }

  /// Quoted values are escaped; the rest of the tag stays as it is.
  void writeTagBody(std::string_view body) {
    for (size_t at = 0; at < body.size();) {
      const size_t open = body.find_first_of("\"'", at);
      const size_t close = open == NoEnd ? NoEnd : body.find(body[open], open + 1);
      if (close == NoEnd) {
        write(body.substr(at));
        return;
      }
      write(body.substr(at, open + 1 - at));
      writeEscaped(body.substr(open + 1, close - open - 1));
      write(body.substr(close, 1));
      at = close + 1;
    }
  }

  /// Copies each attribute with one of these one-letter names that holds a number to the name's capital, where that is
  /// absent: where a file has both, the capital is what the format reads, and it stays. A tag that does not read as a
  /// list of attributes gains nothing.
  void writeCapitals(std::string_view attributes, std::string_view letters) {
    struct Attribute {
      std::string_view name, value;
      char quote;
    };
    std::vector<Attribute> read;
    constexpr const char* Blanks = " \t\r\n";
    for (size_t at = attributes.find_first_not_of(Blanks); at != NoEnd; at = attributes.find_first_not_of(Blanks, at)) {
      const size_t nameEnd = attributes.find_first_of("= \t\r\n", at);
      const size_t equals = nameEnd == NoEnd ? NoEnd : attributes.find_first_not_of(Blanks, nameEnd);
      const size_t quote =
          equals == NoEnd || attributes[equals] != '=' ? NoEnd : attributes.find_first_not_of(Blanks, equals + 1);
      if (quote == NoEnd || (attributes[quote] != '"' && attributes[quote] != '\'')) return;
      const size_t end = attributes.find(attributes[quote], quote + 1);
      if (end == NoEnd) return;
      read.push_back(
          {attributes.substr(at, nameEnd - at), attributes.substr(quote + 1, end - quote - 1), attributes[quote]});
      at = end + 1;
    }
    const auto find = [&](char letter) {
      return std::ranges::find_if(read, [&](const Attribute& a) { return a.name == std::string_view(&letter, 1); });
    };
    for (const char letter : letters) {
      const auto lower = find(letter);
      const char capital = static_cast<char>(letter - 'a' + 'A');
      if (lower == read.end() || !isNumber(lower->value) || find(capital) != read.end()) continue;
      isChanged_ = true;
      write(" ");
      write({&capital, 1});
      write("=");
      write({&lower->quote, 1});
      writeEscaped(lower->value);
      write({&lower->quote, 1});
    }
  }

  void writeEscaped(std::string_view text) {
    for (size_t at; (at = text.find('&')) != NoEnd; text.remove_prefix(at + 1)) {
      write(text.substr(0, at));
      const bool isBare = !startsWithReference(text.substr(at));
      isChanged_ = isChanged_ || isBare;
      write(isBare ? "&amp;" : "&");
    }
    write(text);
  }

  void write(std::string_view piece) {
    if (writer_ && !piece.empty()) writer_->write(piece);
  }

  std::string_view text_;
  PortionWriter* writer_;
  std::vector<Open> open_;
  bool hasRoot_ = false;
  bool isChanged_ = false;
};

std::optional<std::string> readXml(const std::wstring& path) {
  const FileReader file(path);
  if (file.size() > CxmlParser::MaxFileBytes) return std::nullopt;
  std::string text(file.size(), '\0');
  if (!file.isOpen() || !file.read(0, text.data(), text.size())) return std::nullopt;
  return text;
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

}  // namespace

RewrittenXml normalizeXml(const std::wstring& path, const std::wstring& rewritten) {
  if (FileReader(path).size() > CxmlParser::MaxFileBytes) return RewrittenXml::AsItIs;
  std::optional<std::string> text = readXml(path);
  if (!text) return RewrittenXml::Failed;
  // Older writers ended the text with a zero byte.
  const size_t end = std::min(text->find('\0'), text->size());
  const std::string_view body(text->data(), end);

  Rewriter probe(body, nullptr);
  if (!probe.run() || (!probe.isChanged() && end == text->size())) return RewrittenXml::AsItIs;
  PortionWriter writer(rewritten);
  Rewriter(body, &writer).run();
  return writer.publish() ? RewrittenXml::Rewritten : RewrittenXml::Failed;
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
