// JSON text: the writer's layout and escaping, the reader's grammar, errors,
// limits and numbers, and files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "db/DB_JsonDom.h"
#include "db/DB_JsonText.h"

using testing_support::ReadBytes;

namespace {

using orv::Dom;
using orv::DomReaderJson;
using orv::DomWriterJson;
using orv::JsonParser;
using orv::JsonUtils;
using testing_support::TempDir;

// The settings of the system's data files.
const DomWriterJson::Settings kDataFile{"\t", "\r"};
constexpr int kDataFilePrecision = 6;

// The defaults give the data file layout. A failed write is reported but does not end the test,
// and the text written so far is returned.
std::string Written(const Dom& value, const DomWriterJson::Settings& settings = kDataFile,
                    int precision = kDataFilePrecision) {
  std::ostringstream out;
  EXPECT_TRUE(DomWriterJson::ToStream(out, value, settings, precision));
  return out.str();
}

// The text is passed as a C string, so a NUL in it ends the input. After a failure the test goes
// on with the value as the reader left it.
Dom Parsed(const std::string& text) {
  Dom value;
  std::string error;
  EXPECT_TRUE(DomReaderJson::FromString(value, text.c_str(), &error)) << text << ": " << error;
  return value;
}

// The error text of a failed parse ("" when it succeeded).
std::string ParseError(const std::string& text) {
  Dom value;
  std::string error;
  if (DomReaderJson::FromString(value, text.c_str(), &error)) return "";
  // Each refused text also checks that the reader leaves null behind and not a half-built
  // document.
  EXPECT_TRUE(value.isNull());
  return error;
}

TEST(JsonTextTest, DataFileLayout) {
  Dom doc;
  doc["a"].append(Dom(1));
  doc["a"].append(Dom(2));
  doc["a"].append(Dom(3));
  // append() without a value adds a null and returns a reference to it; the key then turns that
  // new element into an object.
  doc["b"].append()["x"] = Dom(1.5);
  doc["c"].toObject();
  doc["d"].toArray();
  doc["e"]["f"] = Dom("t");
  doc["g"].append().append(Dom(true));
  // An array of plain values stays on one line, while an array holding an object or array puts
  // each element on its own line. So "g" breaks, but the [ true ] inside it does not. Empty
  // containers are closed at once.
  EXPECT_EQ(Written(doc),
            "{\r"
            "\t\"a\": [ 1, 2, 3 ],\r"
            "\t\"b\": [\r"
            "\t\t{\r"
            "\t\t\t\"x\": 1.500000\r"
            "\t\t}\r"
            "\t],\r"
            "\t\"c\": {},\r"
            "\t\"d\": [],\r"
            "\t\"e\": {\r"
            "\t\t\"f\": \"t\"\r"
            "\t},\r"
            "\t\"g\": [\r"
            "\t\t[ true ]\r"
            "\t]\r"
            "}");
  EXPECT_EQ(Written(Dom(7)), "7");
  EXPECT_EQ(Written(Dom()), "null");
}

TEST(JsonTextTest, NumbersAsWritten) {
  struct Case {
    Dom value;
    int precision;
    const char* text;
  } cases[] = {
      {Dom(1.5), 6, "1.500000"},
      {Dom(-0.0), 6, "0.000000"},
      {Dom(-0.0), 0, "0"},
      {Dom(-0.0000001), 6, "-0.000000"},  // not a zero: the sign stays
      {Dom(0.0000001), 6, "0.000000"},
      {Dom(-0.5), 0, "-0"},
      {Dom(-0.5), 1, "-0.5"},
      {Dom(-1e-70), 61, "-0.0000000000000000000000000000000000000000000000000000000000000"},
      {Dom(std::numeric_limits<double>::quiet_NaN()), 6, "null"},
      {Dom(std::numeric_limits<double>::infinity()), 6, "null"},
      {Dom(-std::numeric_limits<double>::infinity()), 17, "null"},
      {Dom(0.1), 17, "0.10000000000000001"},
      {Dom(std::numeric_limits<int64_t>::min()), 6, "-9223372036854775808"},
      {Dom(2.0 / 3.0), 6, "0.666667"},
      {Dom(1e21), 2, "1000000000000000000000.00"},
  };
  // A true negative zero loses its sign, but a negative value that merely rounds to zero keeps it.
  // With 61 decimals -1e-70 takes 64 characters: the sign, the 0, the point and 61 digits. NaN and
  // the infinities become null because JSON has no form for them.
  for (const Case& c : cases) EXPECT_EQ(Written(c.value, kDataFile, c.precision), c.text) << c.text;
}

TEST(JsonTextTest, StreamStateAroundWriting) {
  std::ostringstream out;
  // 3 differs from both the stream default and the 6 given to the writer, so the later check can
  // tell a restored precision from an untouched or leftover one.
  out.precision(3);
  EXPECT_TRUE(DomWriterJson::ToStream(out, Dom(1.0), kDataFile, 6));
  EXPECT_EQ(out.precision(), 3);  // restored
  // The fixed flag stays set on the caller's stream. That is why 2.5 at precision 3 then prints as
  // 2.500 and not as 2.5.
  EXPECT_TRUE(out.flags() & std::ios::fixed);
  out << 2.5;
  EXPECT_EQ(out.str(), "1.0000002.500");

  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_FALSE(DomWriterJson::ToStream(failed, Dom(1), kDataFile, 6));
}

TEST(JsonTextTest, EscapingBothWays) {
  struct Case {
    std::string raw;
    std::string escaped;
  } cases[] = {
      {"\x01", "\\u0001"},
      {"\x1F", "\\u001F"},
      {"\x7F", "\\u007F"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"a/b", "a/b"},
      {"\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},  // UTF-8 unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonUtils::EscapedString(c.raw.c_str()), c.escaped);
    // Written in a document and read back, the text is the same bytes.
    Dom doc;
    // The same raw text serves as key and as value, so both ways through the writer and the reader
    // are covered by one document.
    doc[c.raw] = Dom(c.raw);
    const std::string text = Written(doc);
    // The escaped form is looked for in the output itself; reading back alone would also pass if
    // the writer chose another valid escape.
    EXPECT_NE(text.find("\"" + c.escaped + "\": \"" + c.escaped + "\""), std::string::npos) << text;
    const Dom back = Parsed(text);
    EXPECT_EQ(back, doc);
    EXPECT_EQ(back[c.raw].asString(), c.raw);
  }
}

TEST(JsonTextTest, Unescaping) {
  struct Case {
    const char* escaped;
    std::string raw;
  } cases[] = {
      {"a\\\"b", "a\"b"},   {"\\/", "/"},           {"\\\\", "\\"},
      {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"}, {"\\u0041", "\\u0041"},  // other escapes stay
      {"\\q", "\\q"},       {"end\\", "end"},       {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonUtils::UnescapedString(c.escaped), c.raw) << c.escaped;
  std::ostringstream out;
  JsonUtils::WriteUnescapedString(out, "x\\ty");
  EXPECT_EQ(out.str(), "x\ty");
}

TEST(JsonTextTest, CommentsAndBlanksAreAccepted) {
  // "\r" has to end a line comment just as "\n" does. Otherwise the first one would run on through
  // the whole "b" line, and the closing brace would follow a comma and be refused.
  const Dom doc = Parsed(
      "/* head */ {\r"
      "  \"a\": 1, // to the end of the line\r"
      "  \"b\" /* between */ : [ 2 /*x*/, 3 ]\n"
      "} // trailing");
  EXPECT_EQ(doc["a"].asInt(), 1);
  EXPECT_EQ(doc["b"].size(), 2u);
  EXPECT_EQ(doc["b"][size_t{1}].asInt(), 3);
  EXPECT_EQ(Parsed("5 /* c */").asInt(), 5);
  // The value is complete here, yet the text fails because the block comment is still open. A line
  // comment may end with the text, as the one after the document above does.
  EXPECT_EQ(ParseError("[1] /* open"), "JSON_parser_end: syntax error");
}

TEST(JsonTextTest, RepeatedKeysKeepTheLastValue) {
  const Dom doc = Parsed(R"({"a": 1, "b": 2, "a": "x", "l": [1, 2], "l": [3], "o": {"p": 1}, "o": {"q": 2}})");
  // Six pairs leave four members. A repeated container replaces the earlier one whole: "l" is [3],
  // not [1, 2, 3], and "o" loses its "p".
  ASSERT_EQ(doc.size(), 4u);
  EXPECT_EQ(doc.objects()[0].first, "a");  // in the place of the first
  EXPECT_EQ(doc["a"].asString(), "x");
  EXPECT_EQ(doc["l"], Parsed("[3]"));
  EXPECT_EQ(doc["o"], Parsed(R"({"q": 2})"));
}

TEST(JsonTextTest, RefusedBytesAndIncompleteTexts) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"\xEF\xBB\xBF", "JSON_parser_end: syntax error"},
      {" \r\n\t", "JSON_parser_end: syntax error"},
      {"[1, 2", "JSON_parser_end: syntax error"},
      {"{\"a\": 1", "JSON_parser_end: syntax error"},
      {"\"open", "JSON_parser_end: syntax error"},
      {"tru", "JSON_parser_end: syntax error"},
      {"-", "JSON_parser_end: syntax error"},
      {"[1,]", "JSON_parser_char: syntax error, byte 3"},
      {"{\"a\" 1}", "JSON_parser_char: syntax error, byte 5"},
      {"\xEF\xBB\xBF[x]", "JSON_parser_char: syntax error, byte 1"},  // the mark is not counted
      {"[1] 2", "JSON_parser_char: syntax error, byte 4"},
      {"[01]", "JSON_parser_char: syntax error, byte 2"},
      {"[1.]", "JSON_parser_char: syntax error, byte 3"},
      {"[1e]", "JSON_parser_char: syntax error, byte 3"},
      {"{,}", "JSON_parser_char: syntax error, byte 1"},
      {"{\"a\":1,}", "JSON_parser_char: syntax error, byte 7"},
      {"[1}", "JSON_parser_char: syntax error, byte 2"},
      {"[\"a\tb\"]", "JSON_parser_char: syntax error, byte 3"},   // raw control byte
      {"[\"\\x\"]", "JSON_parser_char: syntax error, byte 3"},    // unknown escape
      {"[\"\\uD800x\"]", "JSON_parser_char: syntax error, byte 8"},  // lone high surrogate
      {"[\"\\uDC00\"]", "JSON_parser_char: syntax error, byte 7"},   // lone low surrogate
      {"[nul]", "JSON_parser_char: syntax error, byte 4"},
      {"[1] / 2", "JSON_parser_char: syntax error, byte 5"},
      {"\xEF\xBB[]", "JSON_parser_char: syntax error, byte 0"},
  };
  // JSON_parser_char names the zero-based position of the byte that was refused, and
  // JSON_parser_end means the input ran out first. In "[1,]" the bracket is byte 3. In "[1] / 2"
  // the slash may open a comment, so the blank after it, byte 5, is the one refused.
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

// Writes every event it receives as one short line.
class Recorder : public orv::IJsonDeserializer {
 public:
  // Each event adds its text and one blank, so a single string comparison checks kinds, values and
  // order together.
  std::string log;
  void ObjectBegin() override { log += "{ "; }
  void ObjectKey(const char* key) override { log += std::string("key:") + key + " "; }
  void ObjectEnd() override { log += "} "; }
  void ArrayBegin() override { log += "[ "; }
  void ArrayEnd() override { log += "] "; }
  void NullValue() override { log += "null "; }
  void StringValue(const char* text) override { log += std::string("str:") + text + " "; }
  void IntegerValue(int64_t value) override { log += "int:" + std::to_string(value) + " "; }
  // std::to_string prints six decimals, so 2.5 is logged as 2.500000.
  void FloatValue(double value) override { log += "dbl:" + std::to_string(value) + " "; }
  // The conditional binds tighter than +=, so it picks the word before anything is appended.
  void BoolValue(bool value) override { log += value ? "true " : "false "; }
};

TEST(JsonTextTest, EventsReachTheDeserializerInOrder) {
  Recorder recorder;
  ASSERT_TRUE(JsonParser::FromString(&recorder, R"({"a": [1, 2.5, "s", true, false, null, {}], "b": -7})", nullptr));
  // A key arrives directly before the value it names, also when that value is a container, and
  // each container closes before the next key of its parent.
  EXPECT_EQ(recorder.log, "{ key:a [ int:1 dbl:2.500000 str:s true false null { } ] key:b int:-7 } ");

  // The document builder behind the readers, handed out on its own.
  Dom target;
  // The builder writes straight into target, which must outlive it. The caller owns the returned
  // pointer and deletes it after the parse.
  orv::IJsonDeserializer* builder = DomReaderJson::CreateDeserializer(target);
  ASSERT_TRUE(JsonParser::FromString(builder, R"([{"x": [1, [2]]}, 3])", nullptr));
  delete builder;
  EXPECT_EQ(target, Parsed(R"([{"x": [1, [2]]}, 3])"));
  EXPECT_EQ(target[size_t{0}]["x"][size_t{1}][size_t{0}].asInt(), 2);
}

TEST(JsonTextTest, NestingIsLimitedTo512Levels) {
  const std::string deepest = std::string(512, '[') + std::string(512, ']');
  EXPECT_EQ(ParseError(deepest), "");
  const std::string tooDeep = std::string(513, '[') + std::string(513, ']');
  // Positions count from 0, so the 513th bracket, the first one too deep, is byte 512. The text is
  // refused there, long before its closing brackets.
  EXPECT_EQ(ParseError(tooDeep), "JSON_parser_char: syntax error, byte 512");
  std::string objects;
  for (int i = 0; i < 513; ++i) objects += "{\"k\":";
  // Each opening takes the five bytes {"k":, so the 513th brace stands at 512 * 5 = 2560. Objects
  // count against the same limit as arrays.
  EXPECT_EQ(ParseError(objects), "JSON_parser_char: syntax error, byte " + std::to_string(512 * 5));
}

TEST(JsonTextTest, NumbersAsRead) {
  // A number without a point or exponent becomes an integer if it fits int64_t and a double
  // otherwise. 1E2 is whole but has an exponent, so it is a double. 1e400 overflows to infinity
  // and 1e-400 underflows to 0 without failing the parse.
  const Dom doc = Parsed(
      "[0, -0, 9223372036854775807, -9223372036854775808, 9223372036854775808, 1.5, -2.5e-3, 1E2, 1e400, -1e400, "
      "1e-400, -9223372036854775809]");
  ASSERT_EQ(doc.size(), 12u);
  auto at = [&](size_t i) -> const Dom& { return doc[i]; };
  EXPECT_TRUE(at(0).isInt());
  EXPECT_TRUE(at(1).isInt());
  EXPECT_EQ(at(2).asInt(), std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(at(2).isInt());
  EXPECT_EQ(at(3).asInt(), std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(at(4).isDouble());  // beyond int64
  EXPECT_EQ(at(4).asDouble(), 9223372036854775808.0);
  EXPECT_EQ(at(5).asDouble(), 1.5);
  EXPECT_EQ(at(6).asDouble(), -2.5e-3);
  EXPECT_TRUE(at(7).isDouble());
  EXPECT_EQ(at(7).asDouble(), 100.0);
  EXPECT_EQ(at(8).asDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(at(9).asDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(at(10).asDouble(), 0.0);
  EXPECT_TRUE(at(11).isDouble());
  // -9223372036854775809 is one below the int64_t minimum. As a double it rounds to -2^63, so the
  // last digit is lost.
  EXPECT_EQ(at(11).asDouble(), -9223372036854775808.0);
}

TEST(JsonTextTest, TextsArriveAsUtf8) {
  const Dom doc =
      Parsed(R"(["\u00e9\u4E2D", "\ud83d\ude00", "caf)" "\xC3\xA9" R"(", "a\u0000b", "\/", "\u007F\u0080\u07FF\u0800"])");
  EXPECT_EQ(doc[size_t{0}].asString(), "\xC3\xA9\xE4\xB8\xAD");
  // The two halves combine to one code: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four
  // bytes in UTF-8. Encoding each half alone would give six bytes that are not valid UTF-8.
  EXPECT_EQ(doc[size_t{1}].asString(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(doc[size_t{2}].asString(), "caf\xC3\xA9");
  EXPECT_EQ(doc[size_t{3}].asString(), "a");  // texts end at a NUL
  EXPECT_EQ(doc[size_t{4}].asString(), "/");
  // The first code of each longer form takes that form: two bytes from 0x80,
  // three from 0x800.
  EXPECT_EQ(doc[size_t{5}].asString(), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80");
}

TEST(JsonTextTest, ValuesAtTheTopAndParsingIntoAnExistingValue) {
  EXPECT_EQ(Parsed("\"x\""), Dom("x"));
  EXPECT_EQ(Parsed(" true "), Dom(true));
  EXPECT_TRUE(Parsed("null").isNull());
  EXPECT_EQ(Parsed("-12").asInt(), -12);
  EXPECT_EQ(Parsed("[[1], {}]"), Dom::FromJson("[ [ 1 ], {} ]", nullptr));

  Dom target;
  target["kept"] = Dom(1);
  // The reader adds to an object that is already there and does not clear it first, so "kept"
  // survives. A caller who wants just the new document must pass an empty value.
  ASSERT_TRUE(DomReaderJson::FromString(target, R"({"added": 2})", nullptr));
  EXPECT_EQ(target.size(), 2u);
  EXPECT_EQ(target["added"].asInt(), 2);

  // A failure leaves null; no input at all leaves the target alone.
  EXPECT_FALSE(DomReaderJson::FromString(target, "{", nullptr));
  EXPECT_TRUE(target.isNull());
  target = Dom(3);
  std::string error = "unchanged";
  // An empty text is treated like a missing one and sets no error. Text of blanks alone is
  // different: it is parsed and fails with an error.
  EXPECT_FALSE(DomReaderJson::FromString(target, "", &error));
  EXPECT_FALSE(DomReaderJson::FromString(target, nullptr, &error));
  EXPECT_EQ(target.asInt(), 3);
  EXPECT_EQ(error, "unchanged");
  // Without a deserializer the grammar is still checked in full, but nothing is built.
  EXPECT_TRUE(JsonParser::FromString(nullptr, "[1, {\"a\": null}]", nullptr));  // only checked
  EXPECT_FALSE(JsonParser::FromString(nullptr, "[1,", nullptr));
}

TEST(JsonTextTest, DocumentsReadBackEqualWithDoublesRoundedToSixDecimals) {
  TempDir dir;
  Dom doc;
  doc["Name"] = Dom("Parking standard with a long name");
  doc["Count"] = Dom(42);
  doc["Flag"] = Dom(false);
  doc["Nothing"] = Dom();
  doc["Ratio"] = Dom(0.123456789);
  doc["Point"].append(Dom(1.0));
  doc["Point"].append(Dom(-2.25));
  doc["Point"].append(Dom(1e6 / 3.0));
  Dom& row = doc["Rows"].append();
  row["Width"] = Dom(2.4);
  row["Text"] = Dom("\x01 and \"quotes\"");
  const std::filesystem::path path = dir.path() / "doc.json";
  // With six decimals 0.123456789 is stored as 0.123457 and a third of a million as 333333.333333.
  // 1.0, -2.25 and 2.4 need fewer digits and come back unchanged.
  ASSERT_TRUE(doc.ToJsonFile(path.wstring().c_str(), "\t", "\r", 6));
  const std::string bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.find('\n'), std::string::npos);  // "\r" alone ends the lines

  Dom back;
  ASSERT_TRUE(back.FromJsonFile(path.wstring().c_str()));
  // This shows that the file really lost digits; without it the comparison with the rounded copy
  // would say less.
  EXPECT_NE(back, doc);  // the doubles differ
  Dom rounded = doc;
  rounded["Ratio"] = Dom(0.123457);
  rounded["Point"][size_t{2}] = Dom(333333.333333);
  EXPECT_EQ(back, rounded);

  // The UTF-16 path form reads the same file.
  Dom again;
  ASSERT_TRUE(again.FromJsonFile(path.u16string().c_str()));
  EXPECT_EQ(again, back);
}

TEST(JsonTextTest, FilesThatCannotBeReadLeaveTheTargetAlone) {
  TempDir dir;
  Dom target(7);
  std::string error;
  EXPECT_FALSE(DomReaderJson::FromFilename(target, std::wstring(), &error));
  EXPECT_FALSE(DomReaderJson::FromFilename(target, (dir.path() / "missing.json").wstring(), &error));
  // A folder has no size that tells how much to read.
  EXPECT_FALSE(DomReaderJson::FromFilename(target, dir.path().wstring(), &error));
  EXPECT_EQ(target.asInt(), 7);
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(target.FromJsonFile(static_cast<const wchar_t*>(nullptr)));

  // A file that does not parse makes it null.
  const std::filesystem::path bad = dir.path() / "bad.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(bad, std::ios::binary) << std::string("[1] x");
  EXPECT_FALSE(DomReaderJson::FromFilename(target, bad.wstring(), &error));
  EXPECT_EQ(error, "JSON_parser_char: syntax error, byte 4");
  EXPECT_TRUE(target.isNull());

  // A file that cannot be created.
  EXPECT_FALSE(DomWriterJson::ToFilename((dir.path() / "no" / "such.json").wstring(), Dom(1), kDataFile, 6));
  EXPECT_FALSE(Dom(1).ToJsonFile(static_cast<const wchar_t*>(nullptr), "\t", "\r", 6));
}

TEST(JsonTextTest, AFileIsReadAsATextThatEndsAtItsFirstNul) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    const char* value;  // the target afterwards, as JSON
  } cases[] = {
      {"what follows a NUL is not read", std::string("\xEF\xBB\xBF[1, 2]\0garbage{", 19), true, "[ 1, 2 ]"},
      {"a NUL inside an open value ends it", std::string("[1, \0 2]", 8), false, "null"},
      {"a NUL first leaves no text", std::string("\0[1]", 4), false, "7"},
      {"an empty file", "", false, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir.path() / "nul.json";
    // The cases share one path, so the file is truncated each time; bytes left from a longer case
    // would otherwise follow the shorter one.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    Dom target(7);
    // The 7 tells two failures apart: it stays when there was no text to parse, and turns to null
    // when parsing began and failed.
    EXPECT_EQ(DomReaderJson::FromFilename(target, path.wstring(), nullptr), c.read);
    EXPECT_EQ(target.ToJson("", ""), c.value);
  }
}

TEST(JsonTextTest, StreamsAndFilesFeedInPieces) {
  // Larger than one 64 KiB piece, with the mark at the start.
  Dom doc;
  // The numbers below 20000 have 88890 digits, and the separators add about 40000 bytes. The text
  // therefore crosses a 64 KiB boundary, and the parser has to keep its state from one piece to
  // the next.
  for (int i = 0; i < 20000; ++i) doc["List"].append(Dom(i));
  const std::string text = "\xEF\xBB\xBF" + Written(doc);
  ASSERT_GT(text.size(), 65536u);
  std::istringstream in(text);
  std::string error;
  const Dom back = Dom::FromJson(in, &error);
  EXPECT_EQ(back, doc) << error;

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  // Writing leaves the position at the end, so the parser would find nothing to read. The C
  // library also requires repositioning between writing and reading on the same stream.
  std::rewind(file);
  EXPECT_TRUE(JsonParser::FromFile(nullptr, file, &error));
  std::fclose(file);
  EXPECT_FALSE(JsonParser::FromFile(nullptr, nullptr, &error));

  // A stream already failed: false and no error text.
  std::istringstream failed("[1]");
  failed.setstate(std::ios::failbit);
  // The error text is emptied so that the check after the call shows that this call added nothing.
  error.clear();
  Dom target(1);
  EXPECT_FALSE(DomReaderJson::FromStream(target, failed, &error));
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(target.asInt(), 1);

  std::istringstream bad("[1, x]");
  // FromJson returns the value itself, so a failure shows as null. A document that is just null
  // looks the same, and the error text tells them apart.
  EXPECT_TRUE(Dom::FromJson(bad, &error).isNull());
  EXPECT_EQ(error, "JSON_parser_char: syntax error, byte 4");
}

TEST(JsonTextTest, StreamOperators) {
  Dom doc;
  doc["a"].append(Dom(0.1));
  doc["b"] = Dom("x");
  std::ostringstream out;
  out << doc;
  // The operator uses "\r\n" line ends and 17 decimals, unlike the data files' "\r" and six.
  EXPECT_EQ(out.str(), "{\r\n\t\"a\": [ 0.10000000000000001 ],\r\n\t\"b\": \"x\"\r\n}");
  EXPECT_EQ(doc.ToJson("  ", "\n"), "{\n  \"a\": [ 0.10000000000000001 ],\n  \"b\": \"x\"\n}");

  std::istringstream in(out.str());
  Dom back;
  in >> back;
  // 0.1 comes back exactly because 17 decimals are enough to identify it; with six decimals, a
  // value such as 0.123456789 did not.
  EXPECT_EQ(back, doc);
}

}  // namespace
