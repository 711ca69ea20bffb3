// The reader of menu customisation files: a small XML reader over files
// from outside, bounded in every count it meets (file size, nesting, names,
// texts, attributes, elements), that gives an element tree or the line and
// reason it stopped at. It takes UTF-8 with or without a byte-order mark,
// CR LF or LF, the five standard entities and numeric character references.
#include "menufile.h"

#include <cstdint>

#include "platform/text.h"

namespace kovex {

namespace {

// Walks the bytes once, from front to back, with `at_` as the place reached and `line_` as its
// line. Document goes over what surrounds the top element and hands that element to Element, which
// calls itself for children and uses Attribute, Name and Reference for the parts. A step that
// fails writes its reason through Fail and returns false, and its callers pass the false straight
// up. ParseMenuXml is the way in: it checks the size and the encoding first, so the Reader can
// copy bytes of 0x80 and above without looking into them.
class Reader {
 public:
  Reader(std::string_view text, size_t line) : text_(text), line_(line) {}

  // `error` must outlive the call, since FailAt writes through the pointer kept here. Declarations
  // and comments may stand before or after the top element, so the loop goes on to the end of the
  // text even when the element has been read.
  bool Document(XmlElement* root, std::u16string* error) {
    error_ = error;
    bool haveRoot = false;
    for (;;) {
      SkipBlanks();
      if (at_ >= text_.size()) break;
      if (!Starts("<")) return Fail(u"text outside the elements");
      if (Starts("<?")) {
        if (!SkipPast("?>", u"an unclosed declaration")) return false;
      } else if (Starts("<!--")) {
        if (!SkipPast("-->", u"an unclosed comment")) return false;
      } else if (Starts("<!")) {
        return Fail(u"a document type, which menu files do not hold");
      } else {
        if (haveRoot) return Fail(u"a second top element");
        if (!Element(root, 1)) return false;
        haveRoot = true;
      }
    }
    if (!haveRoot) return Fail(u"no element");
    return true;
  }

 private:
  bool Fail(const char16_t* why) { return FailAt(line_, why); }
  // Something left open is named by the line it began on.
  bool FailAt(size_t line, const char16_t* why) {
    *error_ = u"line " + platform::Utf8ToUtf16(std::to_string(line)) + u": " + why;
    return false;
  }
  // Needs `at_` to be at most the text's size, or substr throws. At the very end it compares an
  // empty piece and gives false for the marks asked for here.
  bool Starts(std::string_view what) const { return text_.substr(at_, what.size()) == what; }
  // Steps over bytes that may hold a line feed go through here to keep `line_` right. It stops at
  // the end of the text, so a count that is too large is harmless.
  void Advance(size_t count) {
    for (size_t i = 0; i < count && at_ < text_.size(); ++i)
      if (text_[at_++] == '\n') ++line_;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      Advance(1);
  }
  bool SkipPast(std::string_view end, const char16_t* unclosed) {
    // The search comes before any move, so when the end mark is missing `line_` still names the
    // line on which the construct began.
    const size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return Fail(unclosed);
    Advance(found + end.size() - at_);
    return true;
  }
  static bool NameStart(char c) {
    // Bytes of 0x80 and above count as letters, which lets names outside ASCII through whole
    // without decoding them here.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
  }
  static bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

  bool Name(std::u16string* name) {
    if (at_ >= text_.size() || !NameStart(text_[at_])) return Fail(u"a name was expected");
    // The loop below moves `at_` without Advance: a name cannot hold a line feed, so no line goes
    // uncounted.
    const size_t start = at_;
    while (at_ < text_.size() && NameChar(text_[at_])) ++at_;
    if (at_ - start > kMenuMaxName) return Fail(u"a name longer than 256 characters");
    *name = platform::Utf8ToUtf16(text_.substr(start, at_ - start));
    return true;
  }

  // A character reference or entity after "&": appended to `out`.
  bool Reference(std::string* out) {
    // `at_` stands on the "&", and the semicolon may be at most 12 bytes on. The longest reference
    // accepted below, such as "&#x010FFFF;", has it 10 bytes on.
    const size_t semicolon = text_.find(';', at_);
    if (semicolon == std::string_view::npos || semicolon - at_ > 12) {
      // A lone "&" is taken as it stands: the product's own writers put
      // texts into the file unescaped.
      *out += '&';
      Advance(1);
      return true;
    }
    const std::string_view body = text_.substr(at_ + 1, semicolon - at_ - 1);
    static const struct {
      const char* name;
      char value;
    } kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kEntities) {
      if (body == entity.name) {
        *out += entity.value;
        Advance(semicolon + 1 - at_);
        return true;
      }
    }
    if (body.empty() || body[0] != '#') {
      // Text that merely has a semicolon near an "&" is no entity: in "a & b;" the body is " b",
      // which is not a name, so the "&" is kept. "&nbsp;" does have a name's form and is refused,
      // as it is not among the five.
      bool name = !body.empty() && NameStart(body[0]);
      for (const char c : body) name = name && NameChar(c);
      if (!name) {
        *out += '&';
        Advance(1);
        return true;
      }
      return Fail(u"an unknown entity");
    }
    // Seven digits at most keep the sum within 32 bits: the largest hexadecimal value is
    // 0xFFFFFFF. "&#x20AC;" gives code 0x20AC, which falls in the three-byte range below and
    // becomes E2 82 AC.
    uint32_t code = 0;
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return Fail(u"a bad character reference");
    for (const char c : digits) {
      int32_t digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return Fail(u"a bad character reference");
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // Zero, values past the end of Unicode and lone surrogate halves are refused, so what is
    // appended below stays well-formed UTF-8.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Fail(u"a bad character reference");
    // As UTF-8.
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (code >> 18));
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
    Advance(semicolon + 1 - at_);
    return true;
  }

  bool Text(std::string* bytes) {
    // A first, coarse bound in bytes that stops a text while it grows. A UTF-16 unit takes at most
    // three bytes of UTF-8, so four for each never refuses a text that the exact check after
    // conversion would accept.
    if (bytes->size() > kMenuMaxText * 4) return Fail(u"a text longer than 4,096 characters");
    return true;
  }

  bool Attribute(XmlElement* element) {
    std::u16string name;
    if (!Name(&name)) return false;
    SkipBlanks();
    if (!Starts("=")) return Fail(u"an attribute without a value");
    Advance(1);
    SkipBlanks();
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return Fail(u"an unquoted attribute value");
    const char quote = text_[at_];
    Advance(1);
    std::string value;
    // The value runs to the same kind of quote that opened it, so the other kind may stand inside.
    // Line feeds and blanks are kept as they are.
    while (at_ < text_.size() && text_[at_] != quote) {
      if (text_[at_] == '&') {
        if (!Reference(&value)) return false;
      } else {
        value += text_[at_];
        Advance(1);
      }
      if (!Text(&value)) return false;
    }
    if (at_ >= text_.size()) return Fail(u"an unclosed attribute value");
    Advance(1);
    const std::u16string text = platform::Utf8ToUtf16(value);
    // The exact bound, in UTF-16 units: a character beyond U+FFFF counts as two.
    if (text.size() > kMenuMaxText) return Fail(u"a text longer than 4,096 characters");
    // Checked before the search for a duplicate, so that search looks at no more than 64 names.
    if (element->attributes.size() >= kMenuMaxAttributes) return Fail(u"more than 64 attributes");
    for (const auto& [own, held] : element->attributes)
      if (own == name) return Fail(u"an attribute given twice");
    element->attributes.emplace_back(std::move(name), text);
    return true;
  }

  bool Element(XmlElement* element, size_t depth) {
    // The nesting bound also limits how deep this method calls itself, and with it the use of the
    // stack.
    if (depth > kMenuMaxNesting) return Fail(u"elements nested deeper than 64");
    if (++elements_ > kMenuMaxElements) return Fail(u"more than 100,000 elements");
    element->line = line_;
    Advance(1);  // "<"
    if (!Name(&element->name)) return false;
    for (;;) {
      // Remembers the place before the blanks. In `<a b="1"c="2">` the place after the first value
      // is already "c", so nothing is skipped and the tag is refused. The closing marks are tested
      // first, so "<a/>" needs no blank.
      const size_t before = at_;
      SkipBlanks();
      if (at_ >= text_.size()) return FailAt(element->line, u"an unclosed tag");
      if (Starts("/>")) {
        Advance(2);
        return true;
      }
      if (Starts(">")) {
        Advance(1);
        break;
      }
      if (before == at_) return Fail(u"a blank was expected between attributes");
      if (!Attribute(element)) return false;
    }
    // Blanks between child elements are layout, not text: they are held
    // apart and dropped at a child, so an element of many children stays
    // within the bound on texts. A leaf keeps its blanks.
    std::string content;
    std::string blanks;
    auto keepBlanks = [&] {
      content += blanks;
      blanks.clear();
    };
    for (;;) {
      if (at_ >= text_.size()) return FailAt(element->line, u"an element is not closed");
      if (Starts("</")) {
        // In an element without children the blanks at its end are text, so "<a> </a>" holds one
        // blank. With children they are layout and are dropped.
        if (element->children.empty()) keepBlanks();
        Advance(2);
        std::u16string name;
        if (!Name(&name)) return false;
        SkipBlanks();
        if (!Starts(">")) return Fail(u"an unclosed end tag");
        Advance(1);
        if (name != element->name) return Fail(u"an end tag that closes another element");
        element->text = platform::Utf8ToUtf16(content);
        if (element->text.size() > kMenuMaxText) return Fail(u"a text longer than 4,096 characters");
        return true;
      }
      if (Starts("<!--")) {
        if (!SkipPast("-->", u"an unclosed comment")) return false;
      } else if (Starts("<![CDATA[")) {
        // Character data is copied literally, with no references resolved. Blanks held before it
        // become text, as it counts as content.
        keepBlanks();
        Advance(9);
        const size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) return Fail(u"an unclosed character data section");
        content.append(text_.substr(at_, end - at_));
        Advance(end + 3 - at_);
      } else if (Starts("<?")) {
        if (!SkipPast("?>", u"an unclosed processing instruction")) return false;
      } else if (Starts("<")) {
        // Blanks held before a child are dropped, those before later text are kept: "a <b/> c"
        // gives "a c".
        blanks.clear();
        element->children.emplace_back();
        // The pointer to the new child stays good during the call, because this element's list
        // does not grow until the child has been read.
        if (!Element(&element->children.back(), depth + 1)) return false;
      } else if (text_[at_] == '&') {
        keepBlanks();
        // The result goes to `content` and not to `blanks`, so a blank written as "&#32;" is kept
        // even beside children.
        if (!Reference(&content)) return false;
      } else if (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n') {
        blanks += text_[at_];
        Advance(1);
      } else {
        keepBlanks();
        content += text_[at_];
        Advance(1);
      }
      // Checked after each step for both strings, so a long run of blanks is bounded as well as
      // the text.
      if (!Text(&content) || !Text(&blanks)) return false;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t line_;
  size_t elements_ = 0;
  std::u16string* error_ = nullptr;
};

// Well-formed UTF-8; else the line of the first bad byte.
bool CheckUtf8(std::string_view bytes, size_t* badLine) {
  size_t line = 1;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') ++line;
    size_t length = 1;
    uint32_t code = c;
    if (c >= 0x80) {
      if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
      else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
      else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
      else return *badLine = line, false;
      if (i + length > bytes.size()) return *badLine = line, false;
      for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        // A line feed where a continuation byte belongs fails here, so the count of lines above,
        // which looks at first bytes alone, misses none.
        if ((next & 0xC0) != 0x80) return *badLine = line, false;
        code = (code << 6) | (next & 0x3F);
      }
      // The smallest code each length may carry. C0 AF decodes to 0x2F, which is below 0x80 and so
      // is refused as an overlong form.
      static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return *badLine = line, false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// A file that is too large or not UTF-8 leaves `root` as it was. Once reading starts it is
// emptied, and after a failure it may hold the part read so far, so use it only after true.
bool ParseMenuXml(std::string_view bytes, XmlElement* root, std::u16string* error) {
  if (bytes.size() > kMenuMaxBytes) {
    *error = u"line 1: larger than 16 MiB";
    return false;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t badLine = 0;
  if (!CheckUtf8(bytes, &badLine)) {
    *error = u"line " + platform::Utf8ToUtf16(std::to_string(badLine)) + u": not UTF-8";
    return false;
  }
  *root = XmlElement{};
  return Reader(bytes, 1).Document(root, error);
}

const XmlElement* XmlElement::child(std::u16string_view childName) const {
  for (const XmlElement& child : children)
    if (child.name == childName) return &child;
  return nullptr;
}

// A missing attribute and one given as empty look the same to the caller.
std::u16string XmlElement::attribute(std::u16string_view attributeName) const {
  for (const auto& [own, value] : attributes)
    if (own == attributeName) return value;
  return {};
}

}  // namespace kovex
