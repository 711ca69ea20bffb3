// The JSON push parser: a byte-at-a-time state machine.
#include "db/DB_JsonParser.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace orv {

namespace {

// An integer token ("-"? digits) as int64; false when it lies beyond the
// range. Written out rather than with std::from_chars, whose integer form
// plants unique symbols that would keep the module from ever unloading.
bool DecimalInt64(const std::string& token, int64_t* out) {
  // Expects a token the state machine has already checked, with at least one digit after an
  // optional minus, so the characters are not tested again here.
  size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) i = 1;
  // Accumulate the magnitude as unsigned; -2^63 needs one more than 2^63 - 1.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    const uint64_t digit = static_cast<uint64_t>(token[i] - '0');
    // Checks before multiplying, so the unsigned value can't pass the limit. For
    // 9223372036854775807 the last digit gives (limit - 7) / 10 = 922337203685477580, equal to the
    // magnitude, and it is accepted. With a final 8 the bound drops to 922337203685477579 and the
    // token is refused, unless it is negative, where the limit is one higher.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  *out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace

JsonPushParser::JsonPushParser(const JsonParserConfig& config) : config_(config) {}

// The error state is final: Char() returns false for every later byte and Done() reports failure.
bool JsonPushParser::Refuse() {
  state_ = kError;
  return false;
}

// Without a callback the events are dropped and the text is only checked. A callback returning
// false stops the parse as a syntax error would. Callers set the next state before calling this,
// because setting it afterwards would overwrite kError.
bool JsonPushParser::Emit(int event, const JsonEventValue& value) {
  if (config_.callback && !config_.callback(config_.context, event, value)) return Refuse();
  return true;
}

bool JsonPushParser::Open(bool object) {
  // A negative depth means no limit. Depth 0 refuses every container, and depth 1 accepts [1] but
  // refuses [[1]].
  if (config_.depth >= 0 && containers_.size() >= static_cast<size_t>(config_.depth)) return Refuse();
  // The stack records the kind of each open container, 1 for an object and 2 for an array; Close()
  // and the comma handling read it back.
  containers_.push_back(object ? 1 : 2);
  state_ = object ? kObjectOpen : kArrayOpen;
  return Emit(object ? kJsonObjectBegin : kJsonArrayBegin);
}

bool JsonPushParser::Close(bool object) {
  // The closing byte must match the innermost container, so [1} is refused here.
  if (containers_.empty() || containers_.back() != (object ? 1 : 2)) return Refuse();
  // The pop comes before AfterValue(), so the next state is chosen with the enclosing container on
  // top.
  containers_.pop_back();
  state_ = AfterValue();
  return Emit(object ? kJsonObjectEnd : kJsonArrayEnd);
}

// The first byte of a value (blanks and comments before it are handled by the
// caller).
bool JsonPushParser::BeginValue(unsigned char byte) {
  switch (byte) {
    case '{':
      return Open(true);
    case '[':
      return Open(false);
    case '"':
      key_ = false;
      text_.clear();
      state_ = kString;
      return true;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      text_.clear();
      text_ += static_cast<char>(byte);
      float_ = false;
      // Zero has a state of its own because no digit may follow it, and a minus because at least
      // one digit must.
      state_ = byte == '-' ? kMinus : byte == '0' ? kZero : kInteger;
      return true;
    case 't':
      literal_ = "true", literalEvent_ = kJsonTrue;
      break;
    case 'f':
      literal_ = "false", literalEvent_ = kJsonFalse;
      break;
    case 'n':
      literal_ = "null", literalEvent_ = kJsonNull;
      break;
    default:
      return Refuse();
  }
  // The first letter has been matched by the switch, so Char() goes on comparing from the second.
  literalAt_ = 1;
  state_ = kLiteral;
  return true;
}

// Returns true when the byte has been consumed. With comments disabled a slash is left to the
// caller, which refuses it as an unexpected byte.
bool JsonPushParser::BlankOrComment(unsigned char byte) {
  if (IsBlank(byte)) return true;
  if (byte == '/' && config_.allowComments) {
    // Remembering the state lets a comment stand between any two tokens and parsing resume where
    // it was.
    beforeComment_ = state_;
    state_ = kCommentSlash;
    return true;
  }
  return false;
}

bool JsonPushParser::EndNumber() {
  JsonEventValue value;
  const char* first = text_.data();
  const char* last = first + text_.size();
  // Tokens with a fraction or exponent skip the integer path, so 1.0 and 1e2 arrive as floats even
  // though their values are whole.
  if (!float_ && DecimalInt64(text_, &value.integer)) {
    state_ = AfterValue();
    return Emit(kJsonInteger, value);
  }
  // Larger integers, fractions and exponents arrive as doubles; beyond the
  // double range the C conversion gives an infinity or zero.
  const auto [end, error] = std::from_chars(first, last, value.number);
  // from_chars leaves the number unset when it is out of range, so strtod supplies the result for
  // such tokens, for example infinity for 1e400.
  if (error != std::errc() || end != last) value.number = std::strtod(text_.c_str(), nullptr);
  state_ = AfterValue();
  return Emit(kJsonFloat, value);
}

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// EndHex() passes no lone surrogates, so the three-byte branch never encodes one.
void JsonPushParser::AppendUtf8(uint32_t code) {
  if (code < 0x80) {
    text_ += static_cast<char>(code);
  } else if (code < 0x800) {
    text_ += static_cast<char>(0xC0 | (code >> 6));
    text_ += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text_ += static_cast<char>(0xE0 | (code >> 12));
    text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text_ += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text_ += static_cast<char>(0xF0 | (code >> 18));
    text_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text_ += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool JsonPushParser::EndHex() {
  const uint32_t code = hex_;
  // A nonzero value means the first half of a pair is waiting, so this code must be the second
  // half.
  if (highSurrogate_) {
    if (code < 0xDC00 || code > 0xDFFF) return Refuse();
    AppendUtf8(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00));
    highSurrogate_ = 0;
    state_ = kString;
    return true;
  }
  if (code >= 0xD800 && code <= 0xDBFF) {
    highSurrogate_ = code;
    state_ = kLowBackslash;
    return true;
  }
  // A low surrogate without a high one before it is not a character.
  if (code >= 0xDC00 && code <= 0xDFFF) return Refuse();
  AppendUtf8(code);
  state_ = kString;
  return true;
}

// Takes one byte and advances the state; false means the text is refused. Everything needed
// between bytes is kept in members, so the input may be split anywhere, even inside an escape or a
// number.
bool JsonPushParser::Char(unsigned char byte) {
  switch (state_) {
    case kString:
      if (byte == '"') {
        JsonEventValue value;
        value.text = text_.c_str();
        value.length = text_.size();
        if (key_) {
          state_ = kColon;
          return Emit(kJsonKey, value);
        }
        state_ = AfterValue();
        return Emit(kJsonString, value);
      }
      if (byte == '\\') {
        state_ = kEscape;
        return true;
      }
      // Raw control characters must be written as escapes. Bytes from 0x80 up are copied as they
      // come.
      if (byte < 0x20) return Refuse();
      text_ += static_cast<char>(byte);
      return true;

    case kEscape:
      switch (byte) {
        case '"':
        case '\\':
        case '/':
          text_ += static_cast<char>(byte);
          break;
        case 'b':
          text_ += '\b';
          break;
        case 'f':
          text_ += '\f';
          break;
        case 'n':
          text_ += '\n';
          break;
        case 'r':
          text_ += '\r';
          break;
        case 't':
          text_ += '\t';
          break;
        case 'u':
          hex_ = 0;
          hexDigits_ = 0;
          state_ = kHex;
          return true;
        default:
          return Refuse();
      }
      state_ = kString;
      return true;

    case kHex: {
      uint32_t digit;
      if (byte >= '0' && byte <= '9') {
        digit = byte - '0';
      } else if (byte >= 'a' && byte <= 'f') {
        digit = byte - 'a' + 10;
      } else if (byte >= 'A' && byte <= 'F') {
        digit = byte - 'A' + 10;
      } else {
        return Refuse();
      }
      hex_ = (hex_ << 4) | digit;
      // Exactly four digits are taken; the fourth hands the code to EndHex().
      return ++hexDigits_ < 4 ? true : EndHex();
    }

    case kLowBackslash:
      if (byte != '\\') return Refuse();
      state_ = kLowU;
      return true;

    case kLowU:
      if (byte != 'u') return Refuse();
      hex_ = 0;
      hexDigits_ = 0;
      state_ = kHex;
      return true;

    case kLiteral:
      if (byte != static_cast<unsigned char>(literal_[literalAt_])) return Refuse();
      if (literal_[++literalAt_] == '\0') {
        state_ = AfterValue();
        return Emit(literalEvent_);
      }
      return true;

    case kMinus:
      if (byte == '0') {
        state_ = kZero;
      } else if (byte >= '1' && byte <= '9') {
        state_ = kInteger;
      } else {
        return Refuse();
      }
      text_ += static_cast<char>(byte);
      return true;

    case kZero:
    case kInteger:
    case kFraction:
    case kExponent:
      if (byte >= '0' && byte <= '9') {
        if (state_ == kZero) return Refuse();  // no leading zeros
        text_ += static_cast<char>(byte);
        return true;
      }
      if (byte == '.' && (state_ == kZero || state_ == kInteger)) {
        text_ += '.';
        float_ = true;
        state_ = kDot;
        return true;
      }
      if ((byte == 'e' || byte == 'E') && state_ != kExponent) {
        // The exponent letter is stored in lower case whichever way it was written.
        text_ += 'e';
        float_ = true;
        state_ = kExponentMark;
        return true;
      }
      // The number ends here; the byte belongs to what follows it.
      if (!EndNumber()) return false;
      // A number has no closing mark, so its end shows only at the next byte, which is then run
      // through the new state. In [12] the bracket first ends 12 and then closes the array.
      return Char(byte);

    case kDot:
      // A digit must follow the point, so "1." is refused.
      if (byte < '0' || byte > '9') return Refuse();
      text_ += static_cast<char>(byte);
      state_ = kFraction;
      return true;

    case kExponentMark:
      if (byte == '+' || byte == '-') {
        text_ += static_cast<char>(byte);
        state_ = kExponentSign;
        return true;
      }
      // The sign is optional, so a digit right after the e is handled as if a sign had been read.
      [[fallthrough]];
    case kExponentSign:
      if (byte < '0' || byte > '9') return Refuse();
      text_ += static_cast<char>(byte);
      state_ = kExponent;
      return true;

    case kStart:
    case kValue:
      if (BlankOrComment(byte)) return true;
      return BeginValue(byte);

    case kArrayOpen:
      if (BlankOrComment(byte)) return true;
      // An end bracket is accepted only right after the opening one. After a comma the state is
      // kValue, so [1,] is refused.
      if (byte == ']') return Close(false);
      return BeginValue(byte);

    case kObjectOpen:
    case kKey:
      if (BlankOrComment(byte)) return true;
      if (byte == '"') {
        key_ = true;
        text_.clear();
        state_ = kString;
        return true;
      }
      // After a comma the state is kKey, which refuses the brace, so a trailing comma in an object
      // fails as it does in an array.
      if (byte == '}' && state_ == kObjectOpen) return Close(true);
      return Refuse();

    case kColon:
      if (BlankOrComment(byte)) return true;
      if (byte != ':') return Refuse();
      state_ = kValue;
      return true;

    case kNext:
      if (BlankOrComment(byte)) return true;
      if (byte == ',') {
        // This state needs an open container, since back() on an empty stack is undefined.
        state_ = containers_.back() == 1 ? kKey : kValue;
        return true;
      }
      if (byte == '}') return Close(true);
      if (byte == ']') return Close(false);
      return Refuse();

    case kEnd:
      if (BlankOrComment(byte)) return true;
      return Refuse();

    case kCommentSlash:
      if (byte == '/') {
        state_ = kLineComment;
      } else if (byte == '*') {
        state_ = kBlockComment;
      } else {
        return Refuse();
      }
      return true;

    case kLineComment:
      // The line end is consumed with the comment; either CR or LF finishes it, and the other half
      // of a CR LF pair is read in the resumed state.
      if (byte == '\n' || byte == '\r') state_ = beforeComment_;
      return true;

    case kBlockComment:
      if (byte == '*') state_ = kBlockStar;
      return true;

    case kBlockStar:
      if (byte == '/') {
        state_ = beforeComment_;
      } else if (byte != '*') {
        state_ = kBlockComment;
      }
      return true;

    case kError:
      return false;
  }
  return Refuse();
}

// Must be called once the input has ended, because a top-level number such as 42 has no following
// byte to finish it and is emitted only here. An open container, string or block comment leaves
// another state than kEnd and gives false.
bool JsonPushParser::Done() {
  switch (state_) {
    case kZero:
    case kInteger:
    case kFraction:
    case kExponent:
      // Only a top-level number can end with the text.
      if (!containers_.empty() || !EndNumber()) return false;
      break;
    case kLineComment:
      // A line comment may end with the text instead of a line break; the state before it then
      // decides whether the document was complete.
      state_ = beforeComment_;
      break;
    default:
      break;
  }
  return state_ == kEnd;
}

}  // namespace orv
