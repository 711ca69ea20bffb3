// JSON text reading (parser bridge, document builder) and writing (pretty
// printer, escaping), and the text functions of orv::Dom.
#include "db/DB_JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "db/DB_JsonParser.h"
#include "platform/files.h"
#include "platform/text.h"

namespace orv {

// Turns JSON text into events and events into a Dom tree, and prints a Dom back as indented JSON.
// On reading, files, streams and strings all pass through a Feed, which hands single bytes to the
// push parser; a bridge function turns the parser's event numbers into calls on a deserializer,
// and the Dom builder is one such deserializer. Finishing the Feed after the last byte is part of
// each successful parse. On writing, a buffered writer walks the tree recursively and must be
// flushed before its stream is judged. The Dom members at the end are thin wrappers around these
// two paths.
IJsonDeserializer::~IJsonDeserializer() = default;

// ---------------------------------------------------------------------------
// Feeding the parser

namespace {

// Serves both as the size of one read and as the fill level at which the writer hands its buffer
// over.
constexpr size_t kPieceSize = 65536;

// Runs inside the parser's Char or Done call, with the sink as context. Returning true every time
// means a sink cannot stop a parse; only the syntax and the depth limit can.
bool Bridge(void* context, int event, const JsonEventValue& value) {
  auto* sink = static_cast<IJsonDeserializer*>(context);
  switch (event) {
    case kJsonArrayBegin:
      sink->ArrayBegin();
      break;
    case kJsonArrayEnd:
      sink->ArrayEnd();
      break;
    case kJsonObjectBegin:
      sink->ObjectBegin();
      break;
    case kJsonObjectEnd:
      sink->ObjectEnd();
      break;
    case kJsonInteger:
      sink->IntegerValue(value.integer);
      break;
    case kJsonFloat:
      sink->FloatValue(value.number);
      break;
    case kJsonNull:
      sink->NullValue();
      break;
    case kJsonTrue:
      sink->BoolValue(true);
      break;
    case kJsonFalse:
      sink->BoolValue(false);
      break;
    case kJsonString:
      sink->StringValue(value.text);
      break;
    case kJsonKey:
      sink->ObjectKey(value.text);
      break;
    default:
      break;
  }
  return true;
}

// One parse: the parser, the count of bytes given to it and the error text.
class Feed {
 public:
  Feed(IJsonDeserializer* sink, std::string* error) : parser_(Config(sink)), error_(error) {}

  // May be called repeatedly with consecutive pieces: parser state and position carry over, so a
  // token may straddle two pieces. After a false return the parser refuses everything, so the
  // parse cannot be resumed.
  bool Bytes(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (!parser_.Char(static_cast<unsigned char>(data[i]))) {
        if (error_) {
          char text[64];
          // The position counts accepted bytes over all pieces, which makes it the 0-based index
          // of the refused one: "truX" reports byte 3, and the first byte of a second full piece
          // would be byte 65536.
          std::snprintf(text, sizeof text, "JSON_parser_char: syntax error, byte %zu", position_);
          *error_ = text;
        }
        return false;
      }
      ++position_;
    }
    return true;
  }

  bool End() {
    // Needed even when every byte was accepted: a top-level number such as "12" has no closing
    // byte, so only Done ends it, and an unclosed "[1" is noticed only here.
    if (parser_.Done()) return true;
    if (error_) *error_ = "JSON_parser_end: syntax error";
    return false;
  }

 private:
  static JsonParserConfig Config(IJsonDeserializer* sink) {
    JsonParserConfig config;
    // With no sink the callback stays null and the parser merely checks the syntax.
    if (sink) {
      config.callback = Bridge;
      config.context = sink;
    }
    config.depth = kJsonMaximumDepth;
    config.allowComments = true;
    return config;
  }

  JsonPushParser parser_;
  std::string* error_;
  size_t position_ = 0;
};

bool StartsWithMark(const char* data, size_t size) {
  // The size test comes first so that a shorter or empty text is never indexed. The casts matter
  // where char is signed, since 0xEF would otherwise compare as a negative number.
  return size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
         static_cast<unsigned char>(data[2]) == 0xBF;
}

// The piece-by-piece loop of files and streams: the mark is looked for in the
// first piece only, and only when it holds at least 4 bytes.
template <typename ReadPiece>
bool FeedPieces(IJsonDeserializer* sink, std::string* error, ReadPiece read) {
  Feed feed(sink, error);
  // Held on the heap, as 64 KiB is a lot to ask of a small thread stack.
  const auto buffer = std::make_unique<char[]>(kPieceSize);
  bool first = true;
  for (;;) {
    const size_t got = read(buffer.get(), kPieceSize);
    // Only an empty read ends the loop; a short one is parsed and followed by another. End then
    // decides whether the text so far was complete.
    if (got == 0) break;
    size_t skip = 0;
    if (first && got >= 4 && StartsWithMark(buffer.get(), got)) skip = 3;
    first = false;
    if (!feed.Bytes(buffer.get() + skip, got - skip)) return false;
  }
  return feed.End();
}

}  // namespace

bool JsonParser::FromFile(IJsonDeserializer* sink, std::FILE* file, std::string* error) {
  if (!file) return false;
  // Reads from the file's current position to its end and leaves closing it to the caller.
  return FeedPieces(sink, error, [file](char* buffer, size_t size) { return std::fread(buffer, 1, size, file); });
}

bool JsonParser::FromStream(IJsonDeserializer* sink, std::istream& in, std::string* error) {
  if (!in.good()) return false;
  return FeedPieces(sink, error, [&in](char* buffer, size_t size) {
    // A short last piece sets eofbit and failbit, yet gcount still tells how many bytes arrived,
    // so they are parsed. The next read on the failed stream delivers 0 bytes and ends the loop.
    in.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount());
  });
}

bool JsonParser::FromString(IJsonDeserializer* sink, const char* text, std::string* error) {
  if (!text || !*text) return false;
  return FromBytes(sink, text, error);
}

bool JsonParser::FromBytes(IJsonDeserializer* sink, std::string_view bytes, std::string* error) {
  // Only the view is moved, so reported byte positions start after the mark. A mark alone leaves
  // an empty text, which End refuses.
  if (StartsWithMark(bytes.data(), bytes.size())) bytes.remove_prefix(3);
  Feed feed(sink, error);
  return feed.Bytes(bytes.data(), bytes.size()) && feed.End();
}

// ---------------------------------------------------------------------------
// Building a Dom from the events

namespace {

// The top of the stack is the value being filled. Containers are entered by
// their begin (an array element or an object member is pushed) and left by
// their end; a scalar fills the top and pops it unless the top is an array.
class JsonToDomDeserializer final : public IJsonDeserializer {
 public:
  // Keeps a pointer to the target, which must outlive the deserializer. For {"a":[1]} the root
  // becomes an object, the key pushes member a, the bracket makes it an array, 1 is appended, and
  // the two ends pop a and then the root, leaving the stack empty.
  explicit JsonToDomDeserializer(Dom& target) { stack_.push_back(&target); }

  void ObjectBegin() override { Begin(true); }
  void ArrayBegin() override { Begin(false); }
  void ObjectEnd() override { Pop(); }
  void ArrayEnd() override { Pop(); }

  // Pushes the member so that the next event fills it. With {"a":[1],"a":[2]} the result is [2];
  // without the reset below, the second array would find an array on top and be appended to it,
  // giving [1,[2]] and a stack one entry too deep.
  void ObjectKey(const char* key) override {
    if (stack_.empty()) return;
    Dom* holder = stack_.back();
    if (holder->isArray()) holder = &holder->append();
    Dom& member = (*holder)[key];
    // A repeated key: the later value replaces the earlier one whole, rather
    // than a later array or object being merged into the earlier one.
    if (!member.isNull()) member = Dom();
    stack_.push_back(&member);
  }

  void NullValue() override { Value(Dom()); }
  void StringValue(const char* text) override { Value(Dom(text ? text : "")); }
  // int64_t is long on some platforms and long long on others; the cast gives the Dom constructor
  // the same type on each.
  void IntegerValue(int64_t value) override { Value(Dom(static_cast<long long>(value))); }
  void FloatValue(double value) override { Value(Dom(value)); }
  void BoolValue(bool value) override { Value(Dom(value)); }

 private:
  void Begin(bool object) {
    if (stack_.empty()) return;
    // Growing an array here cannot leave a stale pointer on the stack: an array is on top only
    // when its earlier elements have been popped already.
    if (stack_.back()->isArray()) stack_.push_back(&stack_.back()->append());
    if (object) {
      stack_.back()->toObject();
    } else {
      stack_.back()->toArray();
    }
  }

  void Pop() {
    if (!stack_.empty()) stack_.pop_back();
  }

  // A scalar at the top level fills the target and empties the stack, after which the guards turn
  // further events into no-ops. Inside an object the pop brings the holder back on top, ready for
  // its next key.
  void Value(Dom value) {
    if (stack_.empty()) return;
    Dom* top = stack_.back();
    if (top->isArray()) {
      top->append(std::move(value));
    } else {
      *top = std::move(value);
      stack_.pop_back();
    }
  }

  // Pointers into the target's tree, from the root to the value being filled; nothing here is
  // owned.
  std::deque<Dom*> stack_;
};

}  // namespace

// The target must outlive the returned object. Resetting the target after a failed parse is done
// by ParseInto, so a caller driving the deserializer directly has to handle a half-built tree
// itself.
IJsonDeserializer* DomReaderJson::CreateDeserializer(Dom& target) { return new JsonToDomDeserializer(target); }

namespace {

template <typename Parse>
bool ParseInto(Dom& target, Parse parse) {
  // The builder writes straight into the target, so a refused byte may leave it half filled;
  // replacing it with null discards that part.
  JsonToDomDeserializer builder(target);
  if (parse(&builder)) return true;
  target = Dom::Null();
  return false;
}

}  // namespace

bool DomReaderJson::FromFilename(Dom& target, std::u16string_view path, std::string* error) {
  if (path.empty()) return false;
  // An unreadable file returns false with the target and the error text untouched, unlike a syntax
  // error, which changes both.
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return false;
  // The file is read as a text: it ends at its first NUL (an empty text
  // leaves the target alone).
  return FromString(target, bytes->c_str(), error);
}

bool DomReaderJson::FromFilename(Dom& target, const std::wstring& path, std::string* error) {
  // The converted path is a temporary that lives until the end of the full expression, so the view
  // stays valid throughout the call.
  return FromFilename(target, std::u16string_view(platform::WcharToUtf16(path)), error);
}

bool DomReaderJson::FromStream(Dom& target, std::istream& in, std::string* error) {
  // JsonParser makes the same test, but its false would come from inside ParseInto and turn the
  // target into null. Testing here first keeps the target unchanged when there is no input.
  if (!in.good()) return false;
  return ParseInto(target, [&](IJsonDeserializer* sink) { return JsonParser::FromStream(sink, in, error); });
}

bool DomReaderJson::FromString(Dom& target, const char* text, std::string* error) {
  // Tested before ParseInto for the same reason as in FromStream: an empty text must not wipe the
  // target.
  if (!text || !*text) return false;
  return ParseInto(target, [&](IJsonDeserializer* sink) { return JsonParser::FromString(sink, text, error); });
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Collects the text in pieces of up to 64 KiB before handing them to the
// stream, so that small writes do not each go through the stream's sentry.
class TextWriter {
 public:
  // A negative precision becomes 6, the default of printf and of streams. The extra 512 bytes let
  // a short text cross the flush limit without a reallocation.
  TextWriter(std::ostream& out, int precision) : out_(out), precision_(precision < 0 ? 6 : precision) {
    buffer_.reserve(kPieceSize + 512);
  }
  // The last bytes reach the stream only here, so the writer's scope must end before the stream's
  // state or contents are looked at.
  ~TextWriter() { Flush(); }

  void Flush() {
    if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  // Copies the text at once, so callers may pass views of local buffers.
  void Put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kPieceSize) Flush();
  }

  void Repeat(const std::string& text, int count) {
    for (int i = 0; i < count; ++i) Put(text);
  }

  // Copies unescaped stretches whole: for a, tab, b it puts "a", then the escape, then "b" after
  // the loop. Bytes from 0x80 up are left in the run, which keeps UTF-8 sequences intact.
  void Escaped(std::string_view text) {
    const char* run = text.data();
    const char* const last = text.data() + text.size();
    for (const char* p = text.data(); p != last; ++p) {
      const unsigned char byte = static_cast<unsigned char>(*p);
      const char* escape = nullptr;
      // Declared outside the switch because escape may still point to it when it is written below.
      char code[7];
      switch (byte) {
        case '\b':
          escape = "\\b";
          break;
        case '\t':
          escape = "\\t";
          break;
        case '\n':
          escape = "\\n";
          break;
        case '\f':
          escape = "\\f";
          break;
        case '\r':
          escape = "\\r";
          break;
        case '"':
          escape = "\\\"";
          break;
        case '\\':
          escape = "\\\\";
          break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            code[0] = '\\', code[1] = 'u', code[2] = '0', code[3] = '0';
            code[4] = kHex[byte >> 4], code[5] = kHex[byte & 15], code[6] = '\0';
            escape = code;
          }
          break;
      }
      if (!escape) continue;
      Put(std::string_view(run, static_cast<size_t>(p - run)));
      Put(escape);
      run = p + 1;
    }
    Put(std::string_view(run, static_cast<size_t>(last - run)));
  }

  void Double(double value) {
    if (!std::isfinite(value)) {
      Put("null");  // JSON has no NaN or infinity
      return;
    }
    // A zero, negative zero included, is written as positive zero; any other
    // value keeps its sign, also when it prints as zero.
    if (value == 0.0) value = 0.0;
    // Large enough for the longest case allowed below: a sign, 309 integer digits, the point and
    // 60 decimals make 371 characters.
    char digits[400];
    if (precision_ > 60) {
      // Beyond what the local buffer holds for every double: let the stream
      // format it.
      Flush();
      out_ << value;
      return;
    }
    // Unlike stream output, to_chars ignores the locale, so the decimal separator is a point
    // everywhere, as JSON demands.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                            precision_);
    if (error != std::errc()) {
      Put("null");
      return;
    }
    Put(std::string_view(digits, static_cast<size_t>(end - digits)));
  }

  // Written out rather than with std::to_chars, whose integer form plants
  // unique symbols that would keep the module from ever unloading.
  void Integer(int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negating as unsigned avoids signed overflow for the smallest int64, whose magnitude 2^63
    // fits only the unsigned type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits are filled in from the end of the buffer, so -42 is stored as 2, 4, then the sign.
    // The do-while makes zero yield one digit.
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    Put(std::string_view(p, static_cast<size_t>(end - p)));
  }

  // Recurses once per nesting level. The caller has already written the indent of the current
  // line; level is used for the lines this value starts itself. Empty containers print as {} and
  // [].
  void Value(const Dom& value, int level, const std::string& indent, const std::string& newline) {
    switch (value.type()) {
      case Dom::kNull:
        Put("null");
        break;
      case Dom::kBool:
        Put(value.asBool() ? "true" : "false");
        break;
      case Dom::kInt:
        Integer(value.asInt());
        break;
      case Dom::kDouble:
        Double(value.asDouble());
        break;
      case Dom::kString:
      case Dom::kShortString:
        Put("\"");
        Escaped(value.textView());
        Put("\"");
        break;
      case Dom::kObject: {
        const Dom::Members& members = value.objects();
        Put("{");
        if (!members.empty()) {
          Put(newline);
          bool first = true;
          for (const Dom::Member& member : members) {
            if (!first) {
              Put(",");
              Put(newline);
            }
            first = false;
            Repeat(indent, level + 1);
            Put("\"");
            Escaped(member.first.c_str());  // up to a NUL, as every text
            Put("\": ");
            Value(member.second, level + 1, indent, newline);
          }
          Put(newline);
          Repeat(indent, level);
        }
        Put("}");
        break;
      }
      case Dom::kArray: {
        const Dom::Elements& elements = value.array();
        Put("[");
        if (!elements.empty()) {
          bool nested = false;
          // One container among the elements, even an empty one, spreads the whole array. With a
          // tab and a line feed, [1,[2]] puts 1 and [ 2 ] on lines of their own, each behind one
          // tab, while the inner array stays on one line.
          for (const Dom& element : elements) nested = nested || element.isObject() || element.isArray();
          static const std::string kBlank = " ";
          static const std::string kNone;
          // For scalars the separator is a blank and the indent is empty, so the same loop prints
          // [ 1, 2 ] without a separate branch.
          const std::string& separator = nested ? newline : kBlank;
          const std::string& elementIndent = nested ? indent : kNone;
          Put(separator);
          bool first = true;
          for (const Dom& element : elements) {
            if (!first) {
              Put(",");
              Put(separator);
            }
            first = false;
            Repeat(elementIndent, level + 1);
            Value(element, level + 1, elementIndent, separator);
          }
          Put(separator);
          Repeat(elementIndent, level);
        }
        Put("]");
        break;
      }
    }
  }

 private:
  std::ostream& out_;
  int precision_;
  std::string buffer_;
};

}  // namespace

bool DomWriterJson::ToStream(std::ostream& out, const Dom& value, const Settings& settings, int precision) {
  out.setf(std::ios::fixed, std::ios::floatfield);
  const std::streamsize previous = out.precision(precision);
  if (out.good()) {
    // The block ends the writer's life before the precision is restored and the stream is tested:
    // its destructor flushes, and a failure of that write must show in the result.
    TextWriter writer(out, precision);
    writer.Value(value, 0, settings.indent, settings.newline);
  }
  out.precision(previous);
  return out.good();
}

bool DomWriterJson::ToFilename(std::u16string_view path, const Dom& value, const Settings& settings, int precision) {
  if (path.empty()) return false;
  // Binary mode keeps line ends as given; in text mode Windows would turn each "\n" into "\r\n".
  std::ofstream file(platform::ResolveExistingPath(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write("\xEF\xBB\xBF", 3);
  // The result can be ignored because a failed write stays recorded in the stream. Closing writes
  // what is still buffered and may fail too, so the test comes after it.
  ToStream(file, value, settings, precision);
  file.close();
  return !file.fail();
}

bool DomWriterJson::ToFilename(const std::wstring& path, const Dom& value, const Settings& settings, int precision) {
  return ToFilename(std::u16string_view(platform::WcharToUtf16(path)), value, settings, precision);
}

// ---------------------------------------------------------------------------
// Escaping

void JsonUtils::WriteEscapedString(std::ostream& out, const char* text) {
  if (!text) return;
  // No quotes are added around the text. The precision is irrelevant here, as no number is
  // written.
  TextWriter writer(out, 6);
  writer.Escaped(text);
}

std::string JsonUtils::EscapedString(const char* text) {
  std::ostringstream out;
  // The writer inside this call has flushed by the time it returns, so the string is complete when
  // taken below.
  WriteEscapedString(out, text);
  return out.str();
}

std::string JsonUtils::UnescapedString(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    if (*p != '\\') {
      out += *p;
      continue;
    }
    const char next = p[1];
    if (next == '\0') break;  // a final backslash is dropped
    // Steps over the escaped character, so that the second backslash of a pair does not start a
    // new escape: two backslashes followed by n give one backslash and the letter n, not a line
    // feed.
    ++p;
    switch (next) {
      case '"':
      case '/':
      case '\\':
        out += next;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        out += '\\';
        out += next;
        break;
    }
  }
  return out;
}

void JsonUtils::WriteUnescapedString(std::ostream& out, const char* text) {
  const std::string unescaped = UnescapedString(text);
  // Written by size rather than as a C string, so the stream's field width does not pad it.
  out.write(unescaped.data(), static_cast<std::streamsize>(unescaped.size()));
}

// ---------------------------------------------------------------------------
// Text functions of orv::Dom

Dom Dom::FromJson(std::istream& in, std::string* error) {
  Dom value;
  // The result is ignored: a failed parse and the text "null" both return a null Dom, and only the
  // error text can tell them apart. It stays unset when the stream was not good to begin with.
  DomReaderJson::FromStream(value, in, error);
  return value;
}

Dom Dom::FromJson(const char* text, std::string* error) {
  Dom value;
  DomReaderJson::FromString(value, text, error);
  return value;
}

bool Dom::FromJsonFile(const wchar_t* path) {
  // The null test must come first, since constructing a wstring from a null pointer is undefined.
  return path && DomReaderJson::FromFilename(*this, std::wstring(path), nullptr);
}

bool Dom::FromJsonFile(const char16_t* path) {
  return path && DomReaderJson::FromFilename(*this, std::u16string_view(path), nullptr);
}

std::string Dom::ToJson(const std::string& indent, const std::string& newline) const {
  std::ostringstream out;
  // The 17 counts decimals, not significant digits: 0.1 becomes 0.10000000000000001.
  DomWriterJson::ToStream(out, *this, {indent, newline}, 17);
  return out.str();
}

bool Dom::ToJson(std::ostream& out, const std::string& indent, const std::string& newline, int precision) const {
  return DomWriterJson::ToStream(out, *this, {indent, newline}, precision);
}

bool Dom::ToJsonFile(const wchar_t* path, const std::string& indent, const std::string& newline,
                     int precision) const {
  return path && DomWriterJson::ToFilename(std::wstring(path), *this, {indent, newline}, precision);
}

bool Dom::ToJsonFile(const char16_t* path, const std::string& indent, const std::string& newline,
                     int precision) const {
  return path && DomWriterJson::ToFilename(std::u16string_view(path), *this, {indent, newline}, precision);
}

std::istream& operator>>(std::istream& in, Dom& value) {
  // Reads to the stream's end, so eofbit and failbit are set even after a successful parse. A
  // refused text leaves the value null.
  DomReaderJson::FromStream(value, in, nullptr);
  return in;
}

std::ostream& operator<<(std::ostream& out, const Dom& value) {
  // The stream keeps fixed notation afterwards, which affects doubles the caller prints next; its
  // precision is restored.
  DomWriterJson::ToStream(out, value, {"\t", "\r\n"}, 17);
  return out;
}

}  // namespace orv
