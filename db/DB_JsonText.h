#pragma once
// JSON text to orv::Dom and back, exported with the document model.
//
// Reading is event-driven: JsonParser feeds the text byte by byte to the push
// parser and hands its events to an IJsonDeserializer; DomReaderJson builds a
// Dom from them. Writing is the recursive pretty printer DomWriterJson.
//
// Settings in use: data files write with one tab as the indent, "\r" as the
// line end, precision 6 and the UTF-8 byte-order mark (DomWriterJson::
// ToFilename); operator<< of a Dom writes a tab, "\r\n" and precision 17.
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

#include "db/DB_JsonDom.h"

namespace orv {

// Receives the events of a parse. Keys and texts arrive as NUL-terminated
// UTF-8 with the JSON escapes decoded.
class ORV_API IJsonDeserializer {
 public:
  virtual ~IJsonDeserializer();
  virtual void ObjectBegin() = 0;
  virtual void ObjectKey(const char* key) = 0;
  virtual void ObjectEnd() = 0;
  virtual void ArrayBegin() = 0;
  virtual void ArrayEnd() = 0;
  virtual void NullValue() = 0;
  virtual void StringValue(const char* text) = 0;
  virtual void IntegerValue(int64_t value) = 0;
  virtual void FloatValue(double value) = 0;
  virtual void BoolValue(bool value) = 0;
};

// Parses JSON text into a deserializer (null: the text is only checked). The
// error text, when a string is given, is set on failure:
//   "JSON_parser_char: syntax error, byte N"  N = the 0-based position of the
//       refused byte (a skipped byte-order mark not counted); also for the
//       byte that would open a 513th level of nesting;
//   "JSON_parser_end: syntax error"  the text ended before a value was
//       complete (also an empty or blank text, or a byte-order mark alone).
class ORV_API JsonParser {
 public:
  // False at once for no file.
  static bool FromFile(IJsonDeserializer* sink, std::FILE* file, std::string* error);
  // False at once, without an error text, when the stream is not good.
  static bool FromStream(IJsonDeserializer* sink, std::istream& in, std::string* error);
  // False at once, without an error text, for a null or empty text. The text
  // ends at its NUL.
  static bool FromString(IJsonDeserializer* sink, const char* text, std::string* error);
  // The given bytes, NULs included (a NUL is refused like any stray byte).
  static bool FromBytes(IJsonDeserializer* sink, std::string_view bytes, std::string* error);
};

// Builds a Dom. On a parse failure the target becomes null and the result is
// false; when the input cannot be had at all the target is left unchanged.
class ORV_API DomReaderJson {
 public:
  // A deserializer that fills the target, owned by the caller.
  static IJsonDeserializer* CreateDeserializer(Dom& target);
  // Reads the whole file and parses it as a text, which ends at its first
  // NUL (FromString). False for an empty path, a file that cannot be opened
  // or one whose size cannot be told.
  static bool FromFilename(Dom& target, const std::wstring& path, std::string* error);
  static bool FromFilename(Dom& target, std::u16string_view path, std::string* error);
  static bool FromStream(Dom& target, std::istream& in, std::string* error);
  static bool FromString(Dom& target, const char* text, std::string* error);
};

class ORV_API DomWriterJson {
 public:
  struct Settings {
    std::string indent;   // written once per nesting level at the start of a line
    std::string newline;  // written where a line ends
  };
  // Creates or truncates the file, writes the UTF-8 byte-order mark and the
  // value; true when everything was written.
  static bool ToFilename(const std::wstring& path, const Dom& value, const Settings& settings, int precision);
  static bool ToFilename(std::u16string_view path, const Dom& value, const Settings& settings, int precision);
  // Sets the stream to fixed notation with the precision, writes the value
  // when the stream is good, restores the precision (fixed stays) and tells
  // whether the stream is still good. Doubles print in fixed notation with
  // that many decimals; NaN and infinities print as null, and a zero (negative
  // zero included) prints without a sign. Arrays of scalars stay on one line
  // ("[ 1, 2, 3 ]"); an array holding an object or array spreads over lines.
  static bool ToStream(std::ostream& out, const Dom& value, const Settings& settings, int precision);
};

class ORV_API JsonUtils {
 public:
  // JSON escaping, byte by byte: \b \t \n \f \r \" \\, other bytes below 0x20
  // and 0x7F as \u00XX (upper-case digits); everything else unchanged.
  static void WriteEscapedString(std::ostream& out, const char* text);
  static std::string EscapedString(const char* text);
  // The reverse for the one-letter escapes; a backslash before anything else
  // (u included) stays with that character; a final backslash is dropped.
  static void WriteUnescapedString(std::ostream& out, const char* text);
  static std::string UnescapedString(const char* text);
};

}  // namespace orv
