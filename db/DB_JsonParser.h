#pragma once
// A push parser for JSON text: fed one byte at a time, it reports what it
// recognises through a callback with the event numbers of the JSON_parser kit
// that the document reader was built around.
//
// It accepts any JSON value at the top, followed by nothing but blanks (and
// comments). Comments are /* ... */ and // up to the end of the line (a line
// feed or a carriage return). Strings arrive with their escapes decoded to
// UTF-8 (surrogate pairs joined; a lone surrogate is refused); other bytes of
// a string, 0x80 and above included, pass through unchanged. Numbers without
// fraction or exponent that fit int64 arrive as integers, all others as
// doubles. Nesting is limited: the byte that would open a container one level
// deeper than the limit is refused, since the documents built from the events
// are walked recursively.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum JsonEvent : int {
  kJsonArrayBegin = 1,
  kJsonArrayEnd = 2,
  kJsonObjectBegin = 3,
  kJsonObjectEnd = 4,
  kJsonInteger = 5,
  kJsonFloat = 6,
  kJsonNull = 7,
  kJsonTrue = 8,
  kJsonFalse = 9,
  kJsonString = 10,
  kJsonKey = 11,
};

// What comes with an event: the integer (5), the double (6), or the text and
// its length in bytes (10, 11; NUL-terminated, but a decoded \u0000 may sit
// inside it).
struct JsonEventValue {
  int64_t integer = 0;
  double number = 0.0;
  const char* text = nullptr;
  size_t length = 0;
};

// Returns false to stop: the byte that caused the event is then refused.
using JsonEventCallback = bool (*)(void* context, int event, const JsonEventValue& value);

constexpr int kJsonMaximumDepth = 512;

struct JsonParserConfig {
  JsonEventCallback callback = nullptr;  // none: the text is only checked
  void* context = nullptr;
  int depth = kJsonMaximumDepth;  // deepest nesting accepted; negative: no limit
  bool allowComments = true;
};

class JsonPushParser {
 public:
  explicit JsonPushParser(const JsonParserConfig& config);

  // Takes the next byte. False when it is refused; after that every byte is
  // refused.
  bool Char(unsigned char byte);
  // True when the bytes so far are one complete value with nothing after it
  // but blanks and comments. Ends a number still open at the top.
  bool Done();

 private:
  enum State : uint8_t {
    kStart,         // before the top value
    kValue,         // after ':' or an array's ','
    kArrayOpen,     // after '['
    kObjectOpen,    // after '{'
    kKey,           // after an object's ','
    kColon,         // after a key
    kNext,          // after a value inside a container
    kEnd,           // after the top value
    kString,
    kEscape,
    kHex,
    kLowBackslash,  // a high surrogate waits for "\u" and its low half
    kLowU,
    kLiteral,
    kMinus,
    kZero,
    kInteger,
    kDot,
    kFraction,
    kExponentMark,
    kExponentSign,
    kExponent,
    kCommentSlash,
    kLineComment,
    kBlockComment,
    kBlockStar,
    kError,
  };

  bool Refuse();
  bool Emit(int event, const JsonEventValue& value = JsonEventValue());
  bool BeginValue(unsigned char byte);
  bool Open(bool object);
  bool Close(bool object);
  bool EndNumber();
  bool EndHex();
  void AppendUtf8(uint32_t code);
  State AfterValue() const { return containers_.empty() ? kEnd : kNext; }
  static bool IsBlank(unsigned char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }
  bool BlankOrComment(unsigned char byte);

  JsonParserConfig config_;
  State state_ = kStart;
  State beforeComment_ = kStart;
  std::vector<uint8_t> containers_;  // 1 object, 2 array
  std::string text_;                 // the string or number being read
  bool key_ = false;                 // the string is a key
  bool float_ = false;               // the number has a fraction or exponent
  const char* literal_ = nullptr;    // "true", "false" or "null"
  int literalEvent_ = 0;
  size_t literalAt_ = 0;
  uint32_t hex_ = 0;
  int hexDigits_ = 0;
  uint32_t highSurrogate_ = 0;
};

}  // namespace orv
