#include <quillora/platform/utility/File.h>
#include <quillora/projectfile/loading/NormalizeXml.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestrava::Brimvale::Project {
namespace {

using Xml::CxmlMending;

/// The stored bytes of the file, up to its first zero byte, read in blocks: one where the pass stands, and one for what
/// it looks ahead at, so that looking far ahead, as a long reference makes it, never reads the main block again.
class StoredBytes {
 public:
  explicit StoredBytes(const FileReader& file) : file_(file), end_(file.size()) {}

  /// Where the text ends: the file's end, or a zero byte that the pass has come to.
  uint64_t end() const { return end_; }

  bool isUnreadable() const { return isUnreadable_; }

  /// Whether the main block holds the byte at `at`.
  bool holds(uint64_t at) const { return at < end_ && main_.holds(at); }

  /// The bytes from `at` to the end of the main block, which is moved to `at` when it lies outside; empty at the end.
  std::string_view span(uint64_t at) {
    if (at >= end_) return {};
    if (!main_.holds(at) && ahead_.holds(at)) std::swap(main_, ahead_);
    if (!main_.holds(at)) load(main_, at);
    return main_.from(at, end_);
  }

  /// The byte at `at`, or -1 past the end of the text.
  int peek(uint64_t at) {
    if (at >= end_) return -1;
    Block& block = main_.holds(at) ? main_ : ahead_;
    if (!block.holds(at)) load(block, at);
    return at < end_ ? static_cast<unsigned char>(block.bytes[at - block.start]) : -1;
  }

  /// Copies stored bytes, from a block where it can.
  void copy(uint64_t at, char* target, size_t count) {
    for (const Block* block : {&main_, &ahead_}) {
      if (block->holds(at) && at + count <= block->start + block->bytes.size()) {
        std::memcpy(target, block->bytes.data() + (at - block->start), count);
        return;
      }
    }
    if (!file_.read(at, target, count)) fail(at);
  }

 private:
  static constexpr size_t BlockBytes = size_t{256} << 10;

  struct Block {
    uint64_t start = 0;
    std::string bytes;
    bool holds(uint64_t at) const { return at >= start && at - start < bytes.size(); }
    std::string_view from(uint64_t at, uint64_t end) const {
      return std::string_view(bytes).substr(at - start, std::min<uint64_t>(end, start + bytes.size()) - at);
    }
  };

  void load(Block& block, uint64_t at) {
    block.bytes.resize(std::min<uint64_t>(BlockBytes, file_.size() - at));
    block.start = at;
    if (!file_.read(at, block.bytes.data(), block.bytes.size())) {
      block.bytes.clear();
      fail(at);
      return;
    }
    // Older writers ended the text with a zero byte; what follows it is not read.
    if (const void* zero = std::memchr(block.bytes.data(), 0, block.bytes.size())) {
      end_ = std::min<uint64_t>(end_, at + (static_cast<const char*>(zero) - block.bytes.data()));
    }
  }

  void fail(uint64_t at) {
    isUnreadable_ = true;
    end_ = std::min(end_, at);
  }

  const FileReader& file_;
  uint64_t end_;
  Block main_, ahead_;
  bool isUnreadable_ = false;
};

/// A piece of the mended text: stored bytes, or a text of the pass's own that stands for `replaced` stored bytes.
/// Stored bytes that are repeated, as a value copied to its capital is, are added to the text as a text of its own is.
struct Piece {
  std::string_view literal;
  uint64_t stored = 0;
  uint64_t length = 0;
  uint8_t replaced = 0;
  bool isRepeated = false;
  bool isStored() const { return literal.data() == nullptr; }
  bool isAdded() const { return !isStored() || isRepeated; }
};

/// What an element is to the mending. Only the first child of each name counts, as older readers took it.
enum class Role : uint8_t { Other, Root, Scans, States, Scan, State, Camera, Colour, Vector };

/// An element of note that is open, with the names of note that its children have used up.
struct Open {
  Role role;
  uint8_t seen = 0;
};

constexpr bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/// Where `run` first holds either byte.
size_t findEither(std::string_view run, char a, char b) {
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i] == a || run[i] == b) return i;
  }
  return run.size();
}

/// Whether an attribute's value, read a byte at a time, is a number as the format reads one: blanks, a sign, digits
/// with a point, an exponent, blanks; "0x10", "+-1", "1,5" and "inf" are not.
class NumberCheck {
 public:
  void add(std::string_view text) {
    for (const char c : text) add(c);
  }

  bool isNumber() const {
    return hasDigits_ &&
           (state_ == State::Whole || state_ == State::Fraction || state_ == State::Exponent || state_ == State::After);
  }

 private:
  enum class State : uint8_t { Before, Sign, Whole, Point, Fraction, E, ExponentSign, Exponent, After, Bad };

  void add(char c) {
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    switch (state_) {
      case State::Before:
        state_ = blank ? State::Before : c == '+' || c == '-' ? State::Sign : digitOrPoint(c);
        break;
      case State::Sign:
        state_ = digitOrPoint(c);
        break;
      case State::Whole:
        state_ = isDigit(c) ? State::Whole : c == '.' ? State::Fraction : afterMantissa(c, blank);
        break;
      case State::Point:
        state_ = isDigit(c) ? (hasDigits_ = true, State::Fraction) : State::Bad;
        break;
      case State::Fraction:
        state_ = isDigit(c) ? (hasDigits_ = true, State::Fraction) : afterMantissa(c, blank);
        break;
      case State::E:
        state_ = c == '+' || c == '-' ? State::ExponentSign : isDigit(c) ? State::Exponent : State::Bad;
        break;
      case State::ExponentSign:
        state_ = isDigit(c) ? State::Exponent : State::Bad;
        break;
      case State::Exponent:
        state_ = isDigit(c) ? State::Exponent : blank ? State::After : State::Bad;
        break;
      case State::After:
        state_ = blank ? State::After : State::Bad;
        break;
      case State::Bad:
        break;
    }
  }

  State digitOrPoint(char c) {
    if (isDigit(c)) {
      hasDigits_ = true;
      return State::Whole;
    }
    return c == '.' ? State::Point : State::Bad;
  }

  State afterMantissa(char c, bool blank) const {
    if (c == 'e' || c == 'E') return hasDigits_ ? State::E : State::Bad;
    return blank ? State::After : State::Bad;
  }

  State state_ = State::Before;
  bool hasDigits_ = false;
};

/// Reads the attributes of a colour or camera vector as its tag goes by, and keeps, for each of the three letters and
/// their capitals, where the first attribute of that name has its value. A tag that does not read as a list of
/// attributes gains nothing.
class AttributeTrack {
 public:
  void begin(std::string_view letters) {
    *this = {};
    letters_ = letters;
  }

  bool isOn() const { return !letters_.empty(); }

  /// A byte outside quotes, at `at`.
  void add(char c, uint64_t at) {
    if ((c == '"' || c == '\'') && state_ != State::Equals) {
      state_ = State::Bad;
      return;
    }
    switch (state_) {
      case State::Between:
        if (isBlank(c)) return;
        state_ = c == '=' ? State::Bad : State::Name;
        nameLength_ = 1;
        name_ = c;
        return;
      case State::Name:
        if (c == '=' || isBlank(c)) {
          state_ = c == '=' ? State::Equals : State::AfterName;
        } else {
          ++nameLength_;
        }
        return;
      case State::AfterName:
        state_ = isBlank(c) ? State::AfterName : c == '=' ? State::Equals : State::Bad;
        return;
      case State::Equals:
        if (isBlank(c)) return;
        if (c != '"' && c != '\'') {
          state_ = State::Bad;
          return;
        }
        state_ = State::Value;
        startValue(c, at + 1);
        return;
      case State::Value:
      case State::Bad:
        return;
    }
  }

  /// Part of the value that the quote opened.
  void addValue(std::string_view text) {
    if (state_ == State::Value && current_) current_->number.add(text);
  }

  /// The value's closing quote, at `at`.
  void endValue(uint64_t at) {
    if (state_ != State::Value) return;
    if (current_) current_->end = at;
    current_ = nullptr;
    state_ = State::Between;
  }

  /// The lower-case attributes, in the order of the letters, that hold a number and whose capital the tag lacks.
  template <typename Emit>
  void forEachToCopy(Emit&& emit) const {
    if (state_ != State::Between) return;
    for (size_t i = 0; i < letters_.size(); ++i) {
      const Value& lower = values_[i];
      if (lower.isSeen && lower.end && lower.number.isNumber() && !values_[i + 3].isSeen) emit(i, lower);
    }
  }

  struct Value {
    bool isSeen = false;
    char quote = 0;
    uint64_t start = 0, end = 0;
    NumberCheck number;
  };

 private:
  enum class State : uint8_t { Between, Name, AfterName, Equals, Value, Bad };

  void startValue(char quote, uint64_t start) {
    current_ = nullptr;
    if (nameLength_ != 1) return;
    for (size_t i = 0; i < letters_.size(); ++i) {
      const char lower = letters_[i], capital = static_cast<char>(lower - 'a' + 'A');
      Value* value = name_ == lower ? &values_[i] : name_ == capital ? &values_[i + 3] : nullptr;
      if (!value || value->isSeen) continue;
      *value = {true, quote, start, 0, {}};
      current_ = value;
    }
  }

  std::string_view letters_;
  State state_ = State::Between;
  char name_ = 0;
  size_t nameLength_ = 0;
  std::array<Value, 6> values_{};
  Value* current_ = nullptr;
};

/// One pass over the stored text, given a piece at a time, in which everything is copied as it stands but for the
/// mends. Each byte is looked at a few times at most: the work follows the length of the text, however it nests, and
/// what the pass holds is two blocks and the few elements of note that are open.
class Mender {
 public:
  explicit Mender(const FileReader& file) : bytes_(file), file_(file) {
    // A text in UTF-16 or UTF-32 begins with a byte order mark or has a zero byte in its first character.
    unsigned char start[2] = {1, 1};
    if (file_.size() >= 2 && file_.read(0, start, 2)) {
      isVerbatim_ = start[0] == 0xFF || start[0] == 0xFE || start[0] == 0 || start[1] == 0;
    }
  }

  /// The next piece, false at the end of the text.
  bool next(Piece& piece) {
    if (isVerbatim_) {
      if (verbatimDone_ || file_.size() == 0) return false;
      verbatimDone_ = true;
      piece = {{}, 0, file_.size(), 0};
      return true;
    }
    if (!take(piece)) return false;
    // Stored bytes that follow one another in the block at hand go as one piece.
    for (Piece following; piece.isStored() && !piece.isRepeated && bytes_.holds(position_);) {
      if (head_ == queued_.size()) {
        queued_.clear();
        head_ = 0;
        if (!step()) break;
      }
      following = queued_[head_];
      if (!following.isStored() || following.isRepeated || following.stored != piece.stored + piece.length) break;
      piece.length += following.length;
      ++head_;
    }
    return true;
  }

  /// Copies `count` bytes of `piece` from its byte `offset`.
  void copy(const Piece& piece, uint64_t offset, char* target, size_t count) {
    if (piece.isStored()) {
      if (isVerbatim_) {
        if (!file_.read(piece.stored + offset, target, count)) isUnreadable_ = true;
        return;
      }
      bytes_.copy(piece.stored + offset, target, count);
    } else {
      std::memcpy(target, piece.literal.data() + offset, count);
    }
  }

  bool isUnreadable() const { return isUnreadable_ || bytes_.isUnreadable(); }

  uint64_t position() const { return position_; }

 private:
  enum class State : uint8_t { Text, Comment, Verbatim, Declaration, EndTag, StartTag };

  bool take(Piece& piece) {
    if (head_ == queued_.size()) {
      queued_.clear();
      head_ = 0;
      while (queued_.empty()) {
        if (!step()) return false;
      }
    }
    piece = queued_[head_++];
    return true;
  }

  /// Moves on by one run of bytes, and queues what it makes of them. False at the end.
  bool step() {
    const std::string_view run = bytes_.span(position_);
    if (run.empty()) return false;
    switch (state_) {
      case State::Text:
        stepText(run);
        break;
      case State::Comment:
        stepComment(run);
        break;
      case State::Verbatim:
        stepVerbatim(run);
        break;
      case State::Declaration:
      case State::EndTag:
        stepDeclaration(run);
        break;
      case State::StartTag:
        stepStartTag(run);
        break;
    }
    return true;
  }

  void stored(uint64_t length) {
    queued_.push_back({{}, position_, length, 0});
    position_ += length;
  }

  void literal(std::string_view text, uint8_t replaced = 0) {
    queued_.push_back({text, position_, text.size(), replaced});
    position_ += replaced;
  }

  void stepText(std::string_view run) {
    const size_t at = findEither(run, '<', '&');
    if (at > 0) return stored(at);
    if (run[0] == '&') return ampersand();
    startMarkup();
  }

  /// Copies an ampersand, and escapes it where it begins no reference that the parser reads: a character's number,
  /// however many digits it has, or one of the five names that need no declaration.
  void ampersand() {
    const uint64_t at = position_;
    stored(1);
    if (isReference(at)) return;
    literal("amp;");
  }

  bool isReference(uint64_t at) {
    if (bytes_.peek(at + 1) == '#') {
      uint64_t i = at + 2;
      const bool isHex = bytes_.peek(i) == 'x';
      i += isHex;
      const uint64_t digits = i;
      while (isHex ? isHexDigit(bytes_.peek(i)) : isDigit(bytes_.peek(i))) ++i;
      return i > digits && bytes_.peek(i) == ';';
    }
    char name[6] = {};
    size_t length = 0;
    for (int c; length < 5 && (c = bytes_.peek(at + 1 + length)) != ';' && c >= 0; ++length) name[length] = char(c);
    if (bytes_.peek(at + 1 + length) != ';') return false;
    const std::string_view text(name, length);
    return text == "amp" || text == "lt" || text == "gt" || text == "quot" || text == "apos";
  }

  bool startsWith(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (bytes_.peek(position_ + i) != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  }

  void startMarkup() {
    quote_ = 0;
    brackets_ = 0;
    if (startsWith("<!--")) {
      stored(4);
      state_ = State::Comment;
      previous_ = '-';
    } else if (startsWith("<![CDATA[")) {
      stored(9);
      closer_ = "]]>";
      state_ = State::Verbatim;
    } else if (startsWith("<?")) {
      stored(2);
      closer_ = "?>";
      state_ = State::Verbatim;
    } else if (startsWith("<!")) {
      stored(2);
      state_ = State::Declaration;
    } else if (startsWith("</")) {
      stored(2);
      state_ = State::EndTag;
      close();
    } else {
      startTag();
    }
  }

  /// Each " -- " becomes " ; ", runs of them included: the blank after one is the blank before the next.
  void stepComment(std::string_view run) {
    const size_t at = std::min(run.find('-'), run.size());
    if (at > 0) {
      previous_ = run[at - 1];
      return stored(at);
    }
    const int second = bytes_.peek(position_ + 1), third = bytes_.peek(position_ + 2);
    if (second == '-' && third == '>') {
      stored(3);
      state_ = State::Text;
    } else if (previous_ == ' ' && second == '-' && third == ' ') {
      literal(";", 2);
      previous_ = '-';
    } else {
      stored(1);
      previous_ = '-';
    }
  }

  void stepVerbatim(std::string_view run) {
    const size_t at = run.find(closer_[0]);
    if (at == std::string_view::npos) return stored(run.size());
    if (at > 0) return stored(at);
    if (startsWith(closer_)) {
      stored(closer_.size());
      state_ = State::Text;
    } else {
      stored(1);
    }
  }

  /// A declaration or an end tag ends at a '>' outside quoted texts and, in a declaration, outside the list that it
  /// may hold in brackets.
  void stepDeclaration(std::string_view run) {
    size_t at = 0;
    for (; at < run.size(); ++at) {
      const char c = run[at];
      if (quote_) {
        if (c == quote_) quote_ = 0;
      } else if (c == '"' || c == '\'') {
        quote_ = c;
      } else if (state_ == State::Declaration && (c == '[' || c == ']')) {
        brackets_ += c == '[' ? 1 : -1;
      } else if (c == '>' && brackets_ <= 0) {
        stored(at + 1);
        state_ = State::Text;
        return;
      }
    }
    stored(at);
  }

  void startTag() {
    // No name of note is longer.
    constexpr size_t LongestName = 12;
    char name[LongestName + 1] = {};
    size_t length = 0;
    for (int c;
         length <= LongestName && (c = bytes_.peek(position_ + 1 + length)) >= 0 && !isBlank(c) && c != '/' && c != '>';
         ++length) {
      if (length < LongestName) name[length] = static_cast<char>(c);
    }
    tagRole_ = roleOf(length > LongestName ? std::string_view() : std::string_view(name, length));
    hasRoot_ = true;
    track_.begin(tagRole_ == Role::Colour ? "rgb" : tagRole_ == Role::Vector ? "xyz" : "");
    // The name is copied as the tag's body; the track starts after it.
    stored(1);
    nameLeft_ = length;
    state_ = State::StartTag;
  }

  /// Quoted values are escaped; the rest of the tag is copied as it stands, and the capitals that a colour or camera
  /// vector lacks are added before its end.
  void stepStartTag(std::string_view run) {
    if (nameLeft_ > 0) {
      const size_t length = std::min<uint64_t>(nameLeft_, run.size());
      nameLeft_ -= length;
      return stored(length);
    }
    if (quote_) {
      const size_t at = findEither(run, quote_, '&');
      if (at > 0) {
        track_.addValue(run.substr(0, at));
        return stored(at);
      }
      if (run[0] == '&') {
        track_.addValue("&");
        return ampersand();
      }
      track_.endValue(position_);
      quote_ = 0;
      return stored(1);
    }
    // Between values, only quotes and the end of the tag are of note.
    size_t plain = 0;
    while (plain < run.size() && run[plain] != '"' && run[plain] != '\'' && run[plain] != '>' && run[plain] != '/') {
      if (track_.isOn()) track_.add(run[plain], position_ + plain);
      ++plain;
    }
    if (plain > 0) return stored(plain);
    const char c = run[0];
    if (c == '"' || c == '\'') {
      if (track_.isOn()) track_.add(c, position_);
      quote_ = c;
      return stored(1);
    }
    const bool isEmpty = c == '/' && bytes_.peek(position_ + 1) == '>';
    if (c == '>' || isEmpty) {
      addCapitals();
      stored(isEmpty ? 2 : 1);
      if (!isEmpty) open(tagRole_);
      state_ = State::Text;
      return;
    }
    if (track_.isOn()) track_.add(c, position_);
    stored(1);
  }

  void addCapitals() {
    static constexpr std::string_view Capitals = "RGBXYZ", Quotes = "\"'";
    const size_t first = tagRole_ == Role::Vector ? 3 : 0;
    track_.forEachToCopy([&](size_t i, const AttributeTrack::Value& value) {
      const std::string_view quote = Quotes.substr(value.quote == '"' ? 0 : 1, 1);
      literal(" ");
      literal(Capitals.substr(first + i, 1));
      literal("=");
      literal(quote);
      queued_.push_back({{}, value.start, value.end - value.start, 0, true});
      literal(quote);
    });
  }

  /// What a start tag of this name opens, where it stands now. An empty name is one too long to be of note.
  Role roleOf(std::string_view name) {
    if (otherDepth_ > 0) return Role::Other;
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

  /// Below an element of no note, nothing is of note: those are only counted.
  void open(Role role) {
    if (role == Role::Other || otherDepth_ > 0) {
      ++otherDepth_;
    } else {
      open_.push_back({role});
    }
  }

  void close() {
    if (otherDepth_ > 0) {
      --otherDepth_;
    } else if (!open_.empty()) {
      open_.pop_back();
    }
  }

  StoredBytes bytes_;
  const FileReader& file_;
  bool isVerbatim_ = false;
  bool verbatimDone_ = false;
  bool isUnreadable_ = false;

  uint64_t position_ = 0;
  State state_ = State::Text;
  std::vector<Piece> queued_;
  size_t head_ = 0;

  std::string_view closer_;
  char quote_ = 0;
  int brackets_ = 0;
  char previous_ = 0;

  Role tagRole_ = Role::Other;
  uint64_t nameLeft_ = 0;
  AttributeTrack track_;

  std::vector<Open> open_;
  uint64_t otherDepth_ = 0;
  bool hasRoot_ = false;
};

/// The columns that a parser counts: a character of UTF-8 is one, and one beyond the basic plane is two.
constexpr int columnsOf(unsigned char byte) { return (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1; }

class ProjectXmlMending final : public CxmlMending {
 public:
  void Begin(const FileReader& file) override {
    mender_ = std::make_unique<Mender>(file);
    piece_ = {};
    offset_ = 0;
  }

  size_t Read(char* target, size_t capacity) override {
    size_t count = 0;
    while (count < capacity && !mender_->isUnreadable()) {
      if (offset_ == piece_.length) {
        if (!mender_->next(piece_)) break;
        offset_ = 0;
        continue;
      }
      const size_t length = std::min<uint64_t>(capacity - count, piece_.length - offset_);
      mender_->copy(piece_, offset_, target + count, length);
      offset_ += length;
      count += length;
    }
    return mender_->isUnreadable() ? 0 : count;
  }

  bool IsUnreadable() const override { return mender_ && mender_->isUnreadable(); }

  uint64_t StoredBytesRead() const override {
    if (!mender_) return 0;
    return std::max(mender_->position(), piece_.isStored() ? piece_.stored + offset_ : 0);
  }

  /// Mends the file again, without keeping anything, up to the place, and takes off what the mends added to the line
  /// before it. No mend adds or removes a line.
  uint64_t StoredColumn(const FileReader& file, uint64_t line, uint64_t column) const override {
    Mender mender(file);
    uint64_t atLine = 1, atColumn = 1, added = 0;
    bool afterReturn = false;
    std::string portion;
    for (Piece piece; mender.next(piece) && atLine <= line;) {
      if (piece.isAdded()) {
        if (atLine == line && column < atColumn + piece.length) return atColumn - added;
        atColumn += piece.length;
        added += piece.length - piece.replaced;
        afterReturn = false;
        continue;
      }
      for (uint64_t offset = 0; offset < piece.length && atLine <= line;) {
        portion.resize(std::min<uint64_t>(piece.length - offset, 64 << 10));
        mender.copy(piece, offset, portion.data(), portion.size());
        if (mender.isUnreadable()) return column;
        offset += portion.size();
        for (const char c : portion) {
          const auto byte = static_cast<unsigned char>(c);
          if (atLine == line && atColumn >= column && columnsOf(byte) > 0) return column - added;
          if (c == '\n' || c == '\r') {
            if (!(c == '\n' && afterReturn)) {
              ++atLine;
              atColumn = 1;
              added = 0;
            }
            afterReturn = c == '\r';
            continue;
          }
          afterReturn = false;
          atColumn += columnsOf(byte);
        }
      }
    }
    return atLine == line ? column - added : column;
  }

 private:
  std::unique_ptr<Mender> mender_;
  Piece piece_;
  uint64_t offset_ = 0;
};

}  // namespace

std::unique_ptr<CxmlMending> makeProjectXmlMending() { return std::make_unique<ProjectXmlMending>(); }

}  // namespace Kestrava::Brimvale::Project
