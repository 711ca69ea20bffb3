// The JSON backend of the typed streams: values, repeated keys, navigation,
// record types, quantities in user units and text conversions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "tests/db/StreamTestSupport.h"

using orv::Dom;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::EngineTest;

namespace {

// The fixture adds nothing to EngineTest and only names the group. The tests write values through
// a JsonWriter, compare its Document with the expected tree, and read that tree back through a
// JsonReader, either directly or by way of its text. Two fields carry the state of a stream:
// Status, which is 1 while it is good and -1 after a failed read or write, and CurrentNode, which
// must stand at Document again once every object and list that was entered has been left.
class StreamJsonTest : public EngineTest {};

// Serves both for the documents to be read and for the expected trees, so a comparison does not
// depend on spacing in the literal.
Dom Parse(const std::string& text) { return JsonReader::Parse(text); }

TEST_F(StreamJsonTest, ValuesRoundTripThroughJsonText) {
  JsonWriter out;
  const sPoint point{1.5, -2.25, 3};
  WriteLongToStream(&out.writer, u"Long", -7);
  WriteShortToStream(&out.writer, u"Short", -300);
  WriteByteToStream(&out.writer, u"Byte", 255);
  WriteDoubleToStream(&out.writer, u"Double", 0.1234567);
  WriteFloatToStream(&out.writer, u"Float", 2.5f);
  // The text mixes two-byte letters, a character outside the 16-bit range, which takes a surrogate
  // pair, and a control character that JSON text may only hold escaped. It is ten units long, so
  // it fits the 32-unit buffer below uncut.
  WriteStringToStream(&out.writer, u"Text", u"Gr\u00FC\u00DFe \U0001F600 \u0001");
  WritePointToStream(&out.writer, u"Point", &point);
  WriteColourToStream(&out.writer, u"RGB", 0x0A141E);
  WriteBoolToStream(&out.writer, u"Flag", true);
  EXPECT_EQ(out.writer.Status, 1);
  // Points and colours open a list of their own while they are written. The current node must be
  // the root again afterwards, or the next key would land inside that list.
  EXPECT_EQ(out.writer.CurrentNode, &out.writer.Document);
  // The byte is filed as a signed 8-bit value; lists are arrays.
  EXPECT_EQ(out.writer.Document["Byte"], Dom(-1));
  EXPECT_EQ(out.writer.Document["RGB"].size(), 3u);
  EXPECT_EQ(out.writer.Document["RGB"][size_t{0}], Dom(0x1E));  // red in the low byte
  // A text is kept as UTF-8: each longer form starts at its first code, two
  // bytes at 0x80 and three at 0x800.
  WriteStringToStream(&out.writer, u"Edges", u"\u007F\u0080\u07FF\u0800");
  // 0x7F stays one byte, 0x80 becomes C2 80, 0x7FF becomes DF BF and 0x800 becomes E0 A0 80, so
  // both sides of each change of length are covered.
  EXPECT_EQ(out.writer.Document["Edges"], Dom("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"));

  // Going through the text, not handing over the Document, is what puts escaping and number
  // formatting to the test; the rounding of "Double" below comes from this step.
  JsonReader in(Parse(out.Text()));
  int32_t l = 0, rgb = 0;
  int16_t s = 0;
  uint8_t b = 0;
  double d = 0;
  float f = 0;
  bool flag = false;
  char16_t text[32];
  sPoint p{};
  ReadLongFromStream(&in.reader, u"Long", &l);
  ReadShortFromStream(&in.reader, u"Short", &s);
  ReadByteFromStream(&in.reader, u"Byte", &b);
  ReadDoubleFromStream(&in.reader, u"Double", &d);
  ReadFloatFromStream(&in.reader, u"Float", &f);
  ReadStringFromStream(&in.reader, u"Text", text, 32);
  ReadPointFromStream(&in.reader, u"Point", &p);
  ReadColourFromStream(&in.reader, u"RGB", &rgb);
  ReadBoolFromStream(&in.reader, u"Flag", &flag);
  // The return values of the reads above are dropped, so a failure has to show in Status or in the
  // values compared below.
  EXPECT_EQ(in.reader.Status, 1);
  EXPECT_EQ(in.reader.CurrentNode, &in.reader.Document);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(s, -300);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(d, 0.123457);  // six decimals in the text
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(std::u16string(text), u"Gr\u00FC\u00DFe \U0001F600 \u0001");
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2.25);
  EXPECT_EQ(p.z, 3);
  EXPECT_EQ(rgb, 0x0A141E);
  EXPECT_TRUE(flag);
}

// A second write under a key turns its value into an array, while a key written once stays a plain
// value. A list that may hold a single value therefore has to be written with
// BeginStreamArrayItem, as "List" is, to be filed as an array.
TEST_F(StreamJsonTest, RepeatedKeysGatherTheirValuesInOrder) {
  JsonWriter out;
  WriteLongToStream(&out.writer, u"Flags", 1);
  WriteLongToStream(&out.writer, u"Flags", 2);
  WriteLongToStream(&out.writer, u"Flags", 3);
  WriteLongToStream(&out.writer, u"Once", 9);
  // With false the item is a plain value and not an object, so the value itself is written under
  // the key of the list.
  BeginStreamArrayItem(&out.writer, u"List", false);
  WriteLongToStream(&out.writer, u"List", 5);
  EndStreamArrayItem(&out.writer, u"List", false);
  EXPECT_EQ(out.writer.Document["Flags"], Parse("[1, 2, 3]"));
  EXPECT_EQ(out.writer.Document["Once"], Dom(9));
  EXPECT_EQ(out.writer.Document["List"], Parse("[5]"));

  JsonReader in(out.writer.Document);
  int32_t values[4] = {};
  // Each read of the same key takes the next value of its array. Four reads meet three values, so
  // the last one fails the stream.
  for (int32_t& v : values) ReadLongFromStream(&in.reader, u"Flags", &v);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
  EXPECT_EQ(in.reader.Status, -1);  // past the end

  // A fresh reader is needed, as the one above has failed. A plain value counts as a list of one:
  // the first read gives 9 and the second is already past the end.
  JsonReader scalar(out.writer.Document);
  int32_t once = 0;
  EXPECT_EQ(ReadLongFromStream(&scalar.reader, u"Once", &once), 1);
  EXPECT_EQ(once, 9);
  EXPECT_EQ(ReadLongFromStream(&scalar.reader, u"Once", &once), -1);

  // Counting starts afresh each time an object is entered.
  JsonWriter nested;
  // The document becomes two items, the first with V holding 0 and 10, the second with V holding 1
  // and 11.
  for (int32_t round = 0; round < 2; ++round) {
    BeginStreamArrayItem(&nested.writer, u"Items", true);
    WriteLongToStream(&nested.writer, u"V", round);
    WriteLongToStream(&nested.writer, u"V", round + 10);
    EndStreamArrayItem(&nested.writer, u"Items", true);
  }
  JsonReader again(nested.writer.Document);
  for (int32_t round = 0; round < 2; ++round) {
    // Each item is entered twice running. If the position within "V" outlived the item, the second
    // visit would start past its two values and a and b would not be read again.
    for (int32_t visit = 0; visit < 2; ++visit) {
      int32_t a = -1, b = -1;
      EnterStreamArrayItem(&again.reader, u"Items", round);
      ReadLongFromStream(&again.reader, u"V", &a);
      ReadLongFromStream(&again.reader, u"V", &b);
      LeaveStreamArrayItem(&again.reader, u"Items", round);
      EXPECT_EQ(a, round);
      EXPECT_EQ(b, round + 10);
    }
  }
  EXPECT_EQ(again.reader.Status, 1);
  EXPECT_EQ(again.reader.CurrentNode, &again.reader.Document);
}

TEST_F(StreamJsonTest, ObjectsAndListsBegunAgainUnderTheirKeyComeBackInOrder) {
  // Records filed one after another in one object: each begins its object
  // "General" and its point "At" again; "Once" is begun once.
  JsonWriter out;
  for (int32_t record = 0; record < 3; ++record) {
    BeginStreamObject(&out.writer, u"General");
    WriteLongToStream(&out.writer, u"ID", 100 + record);
    EndStreamObject(&out.writer);
    const sPoint at{double(record), double(-record), 0.5};
    WritePointToStream(&out.writer, u"At", &at);
  }
  BeginStreamObject(&out.writer, u"Once");
  WriteLongToStream(&out.writer, u"ID", 7);
  EndStreamObject(&out.writer);
  const sPoint single{4, 5, 6};
  WritePointToStream(&out.writer, u"Single", &single);
  EXPECT_EQ(out.writer.Document["General"], Parse(R"([{"ID": 100}, {"ID": 101}, {"ID": 102}])"));
  // A point is itself a list of three numbers, so points filed again under one key make a list of
  // lists, while the point filed once stays flat. The reader has to tell the two forms apart,
  // which is why both are read back below.
  EXPECT_EQ(out.writer.Document["At"], Parse("[[0, 0, 0.5], [1, -1, 0.5], [2, -2, 0.5]]"));
  EXPECT_EQ(out.writer.Document["Once"], Parse(R"({"ID": 7})"));
  EXPECT_EQ(out.writer.Document["Single"], Parse("[4, 5, 6]"));

  JsonReader in(Parse(out.Text()));
  for (int32_t record = 0; record < 3; ++record) {
    SCOPED_TRACE(record);
    // The count is of the objects not yet entered, so it must be taken before the entry: it runs
    // 3, 2, 1 and is 0 after the loop. A caller can use it to learn whether another record follows
    // without failing the stream.
    EXPECT_EQ(CountStreamValuesLeft(&in.reader, u"General"), 3 - record);
    int32_t id = 0;
    // Entering moves on to the next object of the array, with no index given. The order of entries
    // must therefore match the order in which the records were written.
    EnterStreamObject(&in.reader, u"General");
    ReadLongFromStream(&in.reader, u"ID", &id);
    LeaveStreamObject(&in.reader);
    sPoint at{};
    ReadPointFromStream(&in.reader, u"At", &at);
    EXPECT_EQ(id, 100 + record);
    EXPECT_EQ(at.x, record);
    EXPECT_EQ(at.y, -record);
    EXPECT_EQ(at.z, 0.5);
  }
  EXPECT_EQ(CountStreamValuesLeft(&in.reader, u"General"), 0);
  for (int32_t visit = 0; visit < 2; ++visit) {
    // An object begun once is the same object at every entry.
    int32_t id = 0;
    EnterStreamObject(&in.reader, u"Once");
    ReadLongFromStream(&in.reader, u"ID", &id);
    LeaveStreamObject(&in.reader);
    EXPECT_EQ(id, 7);
  }
  sPoint back{};
  ReadPointFromStream(&in.reader, u"Single", &back);
  EXPECT_EQ(back.z, 6);
  EXPECT_EQ(in.reader.Status, 1);
  // A fourth record is not there.
  EnterStreamObject(&in.reader, u"General");
  EXPECT_EQ(in.reader.Status, -1);
  EXPECT_EQ(CountStreamValuesLeft(&in.reader, u"Once"), 0);
}

TEST_F(StreamJsonTest, PolylineWithLevelsAndBulgesRoundTrips) {
  sPLine line;
  const double vertices[3][4] = {{0, 0, 1, 0.5}, {10, 0, 2, 0}, {10, 5, 3, -0.25}};
  for (const auto& v : vertices) {
    // The new vertex is linked into the line it is made for, behind those already there; the
    // vertices are released with the line by sPLine::Drop at the end.
    sPLineVertex* vertex = NewsPLineVertex(&line, __FILE__, __LINE__);
    vertex->x = v[0];
    vertex->y = v[1];
    vertex->z = v[2];
    vertex->Bulge = v[3];
  }
  line.Closed = 1;
  JsonWriter out;
  EXPECT_EQ(WritePLineToStream(&out.writer, u"PLine", &line, false), 1);
  // The coordinates are filed by column, one array for the x of all the vertices, and stand
  // directly in the current object rather than under the key "PLine".
  EXPECT_EQ(out.writer.Document["x"], Parse("[0.0, 10.0, 10.0]"));

  JsonReader in(Parse(out.Text()));
  sPLine back;
  EXPECT_EQ(ReadPLineFromStream(&in.reader, u"PLine", &back), 1);
  EXPECT_EQ(back.Closed, 1);
  // This has to stop the test when it fails, since the loop below uses the vertex number as an
  // index into the three rows of vertices.
  ASSERT_EQ(sPLine::Vertexes(&back), 3);
  int32_t i = 0;
  for (const sPLineVertex* v = back.FirstVertex; v; v = v->Next, ++i) {
    EXPECT_EQ(v->x, vertices[i][0]);
    EXPECT_EQ(v->y, vertices[i][1]);
    EXPECT_EQ(v->z, vertices[i][2]);
    EXPECT_EQ(v->Bulge, vertices[i][3]);
  }
  sPLine::Drop(&line);
  sPLine::Drop(&back);
}

TEST_F(StreamJsonTest, NavigationFollowsTheLinksBackToTheRoot) {
  JsonWriter out;
  BeginStreamObject(&out.writer, u"Record");
  WriteLongToStream(&out.writer, u"A", 1);
  BeginStreamArrayItem(&out.writer, u"Items", true);
  WriteLongToStream(&out.writer, u"B", 2);
  BeginStreamObject(&out.writer, u"Inner");
  WriteLongToStream(&out.writer, u"C", 3);
  // Ends must mirror the begins. EndStreamObject takes no key and simply climbs to the parent, so
  // a missing or extra end would file everything after it in the wrong object.
  EndStreamObject(&out.writer);
  EndStreamArrayItem(&out.writer, u"Items", true);
  BeginStreamArrayItem(&out.writer, u"Items", true);
  WriteLongToStream(&out.writer, u"B", 4);
  EndStreamArrayItem(&out.writer, u"Items", true);
  EndStreamObject(&out.writer);
  EXPECT_EQ(out.writer.CurrentNode, &out.writer.Document);
  EXPECT_EQ(out.writer.Document, Parse(R"({"Record": {"A": 1, "Items": [{"B": 2, "Inner": {"C": 3}}, {"B": 4}]}})"));

  JsonReader in(out.writer.Document);
  int32_t a = 0, b0 = 0, c = 0, b1 = 0;
  EnterStreamObject(&in.reader, u"Record");
  ReadLongFromStream(&in.reader, u"A", &a);
  EnterStreamArrayItem(&in.reader, u"Items", 0);
  ReadLongFromStream(&in.reader, u"B", &b0);
  EnterStreamObject(&in.reader, u"Inner");
  ReadLongFromStream(&in.reader, u"C", &c);
  LeaveStreamObject(&in.reader);
  LeaveStreamArrayItem(&in.reader, u"Items", 0);
  // Items are addressed by index here, unlike objects repeated under one key, which are taken in
  // turn.
  EnterStreamArrayItem(&in.reader, u"Items", 1);
  ReadLongFromStream(&in.reader, u"B", &b1);
  LeaveStreamArrayItem(&in.reader, u"Items", 1);
  LeaveStreamObject(&in.reader);
  EXPECT_EQ(in.reader.Status, 1);
  EXPECT_EQ(in.reader.CurrentNode, &in.reader.Document);
  // All four variables start at 0, so a value that was not read makes the sum fall short of 10.
  EXPECT_EQ(a + b0 + c + b1, 1 + 2 + 3 + 4);

  // An index beyond the array, or a missing key, fails the stream.
  JsonReader beyond(out.writer.Document);
  EnterStreamObject(&beyond.reader, u"Record");
  EXPECT_EQ(EnterStreamArrayItem(&beyond.reader, u"Items", 2), -1);
  EXPECT_EQ(beyond.reader.Status, -1);
  JsonReader missing(out.writer.Document);
  EXPECT_EQ(EnterStreamArrayItem(&missing.reader, u"Nothing", 0), -1);
  // A value other than 0 shows that a read failing on a missing key leaves the output as it was.
  int32_t value = 8;
  EXPECT_EQ(ReadLongFromStream(&missing.reader, u"A", &value), -1);
  EXPECT_EQ(value, 8);
  // A missing object is created as null; what is read from it fails.
  JsonReader absentObject(out.writer.Document);
  EXPECT_EQ(EnterStreamObject(&absentObject.reader, u"Absent"), 1);
  EXPECT_EQ(ReadLongFromStream(&absentObject.reader, u"A", &value), -1);
  // The read fails here too, but this time the output, 8 until now, has been set to 0. A caller
  // cannot count on its default surviving a read from an absent object.
  EXPECT_EQ(value, 0);
}

// The kind of a number is strict for array elements and loose for object members: 2.5 read as an
// integer fails as an element but gives 2 as a member. Cases that also check a value return -99
// when it is wrong, which matches neither status and so fails the comparison.
TEST_F(StreamJsonTest, ReadingFailsForMissingKeysAndForArrayElementsOfTheOtherKind) {
  const Dom document = Parse(R"({"Ints": [1, 2], "Reals": [1.5, 2.5], "Text": "abc", "Real": 2.5})");
  struct Case {
    const char* name;
    int32_t status;
    std::function<int32_t(ReadStreamDetails*)> read;
  } cases[] = {
      {"missing key", -1, [](ReadStreamDetails* r) { int32_t v; return ReadLongFromStream(r, u"None", &v); }},
      {"int element as int", 1,
       [](ReadStreamDetails* r) {
         int32_t v = 0;
         EnterStreamArrayItem(r, u"Ints", 1);
         ReadLongFromStream(r, u"Ints", &v);
         LeaveStreamArrayItem(r, u"Ints", 1);
         return v == 2 ? r->Status : -99;
       }},
      {"int element as double", -1,
       [](ReadStreamDetails* r) {
         double v;
         EnterStreamArrayItem(r, u"Ints", 0);
         return ReadDoubleFromStream(r, u"Ints", &v);
       }},
      {"double element as int", -1,
       [](ReadStreamDetails* r) {
         int32_t v;
         EnterStreamArrayItem(r, u"Reals", 0);
         return ReadLongFromStream(r, u"Reals", &v);
       }},
      {"member of the other kind converts", 1,
       [](ReadStreamDetails* r) {
         int32_t v = 0;
         ReadLongFromStream(r, u"Real", &v);
         return v == 2 ? r->Status : -99;
       }},
      {"text read as a number converts like strtoll", 1,
       [](ReadStreamDetails* r) {
         // Starting from 5 shows that the 0 was stored by the read: text without leading digits
         // converts to 0 and does not fail.
         int32_t v = 5;
         ReadLongFromStream(r, u"Text", &v);
         return v == 0 ? r->Status : -99;
       }},
      {"a byte only from an object member", -1,
       [](ReadStreamDetails* r) {
         uint8_t v;
         // The element is an integer, the kind a long can be read from, and the byte read still
         // fails.
         EnterStreamArrayItem(r, u"Ints", 0);
         return ReadByteFromStream(r, u"Ints", &v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own reader, because the one before may have ended failed or still inside
    // an array item.
    JsonReader in(document);
    EXPECT_EQ(c.read(&in.reader), c.status);
  }
}

TEST_F(StreamJsonTest, ListsOfOneValueAndSingleObjectsAreCountedApart) {
  JsonWriter out;
  BeginStreamArrayItem(&out.writer, u"Users", false);
  WriteLongToStream(&out.writer, u"Users", 5);
  EndStreamArrayItem(&out.writer, u"Users", false);
  BeginStreamObject(&out.writer, u"Standards");
  WriteLongToStream(&out.writer, u"ID", 1);
  EndStreamObject(&out.writer);
  EXPECT_EQ(out.writer.Document["Users"], Parse("[5]"));

  JsonReader in(out.writer.Document);
  int32_t count = -1;
  char16_t key[kJsonKeyChars];
  EXPECT_EQ(GetStreamArraySize(&in.reader, 114, &count, key), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::u16string(key), u"Users");
  // The key is present but holds a single object and not an array, which is reported as success
  // with a count of 0. The array with one value above gives 1, so a caller must not take 0 to mean
  // that there is no record.
  EXPECT_EQ(GetStreamArraySize(&in.reader, 1251, &count, key), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(std::u16string(key), u"Standards");
  // No "StandardGroups" were written, so this call returns -1, yet the Status checked below is
  // still 1: asking for an absent key does not spoil the stream.
  EXPECT_EQ(GetStreamArraySize(&in.reader, 1261, &count, key), -1);
  EXPECT_EQ(GetStreamArraySize(&in.reader, 0, &count, key), 1);
  EXPECT_EQ(in.reader.Status, 1);

  JsonStructIDList list;
  const int32_t candidates[] = {1251};
  ListJsonStructIDs(&list, &in.reader, candidates, 1);
  ASSERT_EQ(list.Entries.size(), 1u);
  // The list of records counts the single object as one, where GetStreamArraySize gave 0. "Users"
  // does not appear, as its id is not among the candidates.
  EXPECT_EQ(list.Entries[0].second, 1);
}

TEST_F(StreamJsonTest, RecordsOfSeveralTypesComeBackGroupedInCandidateOrder) {
  // Written interleaved: a standard, a group, a standard; a user.
  JsonWriter out;
  const std::pair<const char16_t*, int32_t> records[] = {
      {u"Standards", 1}, {u"StandardGroups", 2}, {u"Standards", 3}, {u"Users", 4}};
  for (const auto& [key, id] : records) {
    BeginStreamArrayItem(&out.writer, key, true);
    WriteLongToStream(&out.writer, u"ID", id);
    EndStreamArrayItem(&out.writer, key, true);
  }
  JsonReader in(Parse(out.Text()));
  JsonStructIDList list;
  // The order of this array decides the order of reading: users, then groups, then standards, each
  // kind in the order it was written. The ids 0 and 1100 add no records.
  const int32_t candidates[] = {114, 1261, 1251, 0, 1100};
  ListJsonStructIDs(&list, &in.reader, candidates, 5);
  std::vector<std::pair<int32_t, int32_t>> seen;  // struct id, ID read
  char16_t key[kJsonKeyChars];
  int32_t structId = 0;
  // Each call hands out the key, the struct id and the index to enter. The loop must test the
  // struct id and not the index, as 0 is a proper index and is also returned at the end.
  for (int32_t index = NextJsonStructID(&list, &in.reader, key, &structId); structId != 0;
       index = NextJsonStructID(&list, &in.reader, key, &structId)) {
    int32_t id = 0;
    EnterStreamArrayItem(&in.reader, key, index);
    ReadLongFromStream(&in.reader, u"ID", &id);
    LeaveStreamArrayItem(&in.reader, key, index);
    seen.emplace_back(structId, id);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{114, 4}, {1261, 2}, {1251, 1}, {1251, 3}}));
  EXPECT_EQ(in.reader.Status, 1);
  EXPECT_EQ(std::u16string(key), u"");

  // An empty document ends the loop at once with status 1.
  JsonReader empty(Parse("{}"));
  ListJsonStructIDs(&list, &empty.reader, candidates, 5);
  EXPECT_EQ(NextJsonStructID(&list, &empty.reader, key, &structId), 0);
  EXPECT_EQ(structId, 0);
  EXPECT_EQ(empty.reader.Status, 1);

  // Binary streams list nothing.
  ReadStreamDetails binary{};
  // The status is set to good so that the empty list comes from the stream not being JSON, not
  // from a failed stream. The list object is used again, so entries kept from the first document
  // would show here.
  binary.Status = 1;
  ListJsonStructIDs(&list, &binary, candidates, 5);
  EXPECT_TRUE(list.Entries.empty());
}

TEST_F(StreamJsonTest, StructKeyTableHoldsSeventyThreeIdsWithSeventyKeys) {
  ASSERT_EQ(JsonStructKeyCount(), 73);
  std::set<std::u16string> keys;
  std::set<int32_t> ids;
  for (int32_t i = 0; i < JsonStructKeyCount(); ++i) {
    ids.insert(JsonStructKeyTable()[i].StructID);
    keys.insert(JsonStructKeyTable()[i].Key);
  }
  // As many distinct ids as rows means that no id is listed twice. Three rows repeat a key: two of
  // them through "Standards", which serves three ids, and one more elsewhere in the table.
  EXPECT_EQ(ids.size(), 73u);
  EXPECT_EQ(keys.size(), 70u);
  for (int32_t id : {1251, 1503, 1507}) EXPECT_EQ(std::u16string(GetStructIDJsonKey(id)), u"Standards");
  EXPECT_EQ(std::u16string(GetStructIDJsonKey(1811)), u"JunctionLinageStandard");
  EXPECT_EQ(std::u16string(GetStructIDJsonKey(114)), u"Users");
  // An id without a key gives an empty text and not null, so the result can be compared or copied
  // without a check.
  for (int32_t id : {0, 123, 124, 340, 1262, -1}) EXPECT_EQ(std::u16string(GetStructIDJsonKey(id)), u"");
}

TEST_F(StreamJsonTest, QuantitiesAreFiledInTheUnitsOfTheDataUnits) {
  struct Case {
    const char* text;
    int32_t unitSystem;
  } units[] = {
      {"Metric: Meters,Km/h,Degree", kUnitSystemMetricKmh},
      {"Metric: Meters,Mph,Degree", kUnitSystemMetricMph},
      {"Imperial: Feet,Mph,Degree", kUnitSystemImperial},
      {"IMPERIAL", kUnitSystemImperial},
  };
  for (const Case& c : units) {
    SCOPED_TRACE(c.text);
    JsonReader in(Parse(std::string(R"({"DataUnits": ")") + c.text + "\"}"));
    int32_t system = 0;
    EXPECT_EQ(ReadDataUnitsFromStream(&in.reader, u"DataUnits", &system), 1);
    EXPECT_EQ(system, c.unitSystem);
    // The unit system goes to the caller and is also kept in the reader, where the later reads of
    // lengths and speeds take their conversion from.
    EXPECT_EQ(in.reader.UnitSystem, c.unitSystem);
  }
  // Only the first 63 characters of the text are looked at: "km/h" ending
  // at the 64th is not seen, and the unit system is left as it was.
  for (size_t length : {size_t{63}, size_t{64}}) {
    SCOPED_TRACE(length);
    // Six letters, length - 10 spaces and the four of "km/h" make exactly length characters, so at
    // 64 only the final "h" falls outside the part looked at.
    const std::string text = "Metric" + std::string(length - 10, ' ') + "km/h";
    JsonReader in(Parse(R"({"DataUnits": ")" + text + "\"}"));
    int32_t system = kUnitSystemImperial;
    EXPECT_EQ(ReadDataUnitsFromStream(&in.reader, u"DataUnits", &system), 1);
    EXPECT_EQ(system, length == 63 ? kUnitSystemMetricKmh : kUnitSystemImperial);
  }

  struct Quantity {
    const char* name;
    int32_t unitSystem;
    int32_t version;
    std::string json;
    int32_t (*read)(ReadStreamDetails*, const char16_t*, int32_t*);
    int32_t expected;
  } quantities[] = {
      {"angle of 90", 1, 190010, "90", ReadAngleFromStream, 90000},
      {"angle of 400 in current data", 1, 190010, "400", ReadAngleFromStream, 400000},
      {"angle of 400 in older data", 1, 190009, "400", ReadAngleFromStream, 400},
      {"imperial length", 3, 190010, "1.0", ReadLengthFromStream, 304800},
      {"metric length", 2, 190010, "2.5", ReadLengthFromStream, 2500000},
      {"speed in mph", 2, 190010, "10.0", ReadSpeedFromStream, 4470400},
      {"speed in km/h", 1, 190010, "36.0", ReadSpeedFromStream, 10000000},
      {"percent rounds", 1, 190010, "2.3", ReadPercentFromStream, 2300},
      {"factor rounds", 1, 190010, "-2.3", ReadFactorFromStream, -2300},
  };
  for (const Quantity& q : quantities) {
    SCOPED_TRACE(q.name);
    JsonReader in(Parse(R"({"Q": )" + q.json + "}"), q.version);
    // These documents hold no "DataUnits", so the unit system is set by hand. System 2 pairs
    // metric lengths with miles per hour: 2.5 m reads as 2500000 and 10 mph, which is 4.4704 m/s,
    // as 4470400. In system 3 one foot reads as 304800.
    in.reader.UnitSystem = q.unitSystem;
    int32_t value = 0;
    EXPECT_EQ(q.read(&in.reader, u"Q", &value), 1);
    EXPECT_EQ(value, q.expected);
  }
  // Null outputs fail.
  JsonReader nullOut(Parse(R"({"Q": 1})"));
  EXPECT_EQ(ReadLengthFromStream(&nullOut.reader, u"Q", nullptr), -1);

  // The writer files user units, and keeps angles beyond one turn.
  JsonWriter out(kUnitSystemImperial);
  WriteDataUnitsToStream(&out.writer, u"DataUnits");
  WriteLengthToStream(&out.writer, u"Length", 609600);
  WriteAngleToStream(&out.writer, u"Angle", 400000);
  // Angles are filed in whole degrees, rounded: 44600 thousandths are 44.6 degrees and become 45.
  // An angle with a fraction therefore does not come back as it was.
  WriteAngleToStream(&out.writer, u"Small", 44600);
  WritePercentToStream(&out.writer, u"Percent", 2500);
  EXPECT_EQ(out.writer.Document, Parse(R"({"DataUnits": "Imperial: Feet,Mph,Degree", "Length": 2.0,
                                            "Angle": 400, "Small": 45, "Percent": 2.5})"));
}

TEST_F(StreamJsonTest, UnconvertibleTextFailsAndLongTextIsCut) {
  JsonWriter out;
  // The first half of a surrogate pair followed by an ordinary letter has no UTF-8 form, so the
  // write fails.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(WriteStringToStream(&out.writer, u"T", lone), -1);

  // In turn: a two-byte form cut short, an overlong form, an encoded surrogate, a byte that UTF-8
  // does not use, a code above 10FFFF and a continuation byte with no start.
  const char* illFormed[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF", "\xF4\x90\x80\x80", "\x80"};
  for (const char* bytes : illFormed) {
    Dom document;
    document["T"] = Dom(bytes);
    JsonReader in(document);
    char16_t text[8];
    EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), -1) << testing::PrintToString(std::string(bytes));
  }
  Dom document;
  document["T"] = Dom("abc\xF0\x9F\x98\x80xyz");
  JsonReader in(document);
  char16_t text[5];
  // Three letters and the terminator leave one unit free, and the pair needs two. The text ends
  // before the pair, the letters after it are not moved up, and the cut still counts as success.
  EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 5), 1);
  EXPECT_EQ(std::u16string(text), u"abc");  // the pair does not fit whole
}

TEST_F(StreamJsonTest, WritingWithoutCurrentNodeFails) {
  JsonWriter out;
  // Ending once too often is not refused at the root. It succeeds and leaves no current node, and
  // the mistake only shows at the next write.
  EXPECT_EQ(EndStreamObject(&out.writer), 1);  // from the root to no node
  EXPECT_EQ(out.writer.CurrentNode, nullptr);
  EXPECT_EQ(WriteLongToStream(&out.writer, u"A", 1), -1);
  EXPECT_EQ(out.writer.Status, -1);
}

TEST_F(StreamJsonTest, ObjectIdentifiersFileOnlyTheirCount) {
  CADObjectIdentifier id{};
  id.Present = 72;
  id.ObjectType = 5;
  // With 0 as the second argument the identifier's Present is filed as the ID, here 72. The writer
  // further down, made without that argument, files 0 for the same identifier. ObjectType is filed
  // by neither.
  JsonWriter drawing(kUnitSystemMetricKmh, 0);
  WriteCADObjectIDToStream(&drawing.writer, u"Surface", &id);
  EXPECT_EQ(drawing.writer.Document, Parse(R"({"Surface": {"ID": 72}})"));
  JsonReader in(drawing.writer.Document);
  CADObjectIdentifier back{};
  // Set to 1 beforehand to show that the read clears it: the 72 in the document is not taken over,
  // though the read succeeds.
  back.Present = 1;
  EXPECT_EQ(ReadCADObjectIDFromStream(&in.reader, u"Surface", &back), 1);
  EXPECT_EQ(back.Present, 0);
  EXPECT_EQ(in.reader.CurrentNode, &in.reader.Document);

  JsonWriter dataFile;
  WriteCADObjectIDToStream(&dataFile.writer, u"Surface", &id);
  EXPECT_EQ(dataFile.writer.Document, Parse(R"({"Surface": {"ID": 0}})"));
}

}  // namespace

// A JSON text is read into a buffer of `capacity` units: at most capacity - 1
// of them and a terminator, never half of a surrogate pair; a buffer of one
// unit gets the empty text.
TEST(JsonTextIntoBufferTest, TextsAreCutToTheBufferWithTheirTerminator) {
  struct Case {
    const char* Name;
    const char* Text;
    // The capacity counts the terminator. The letter and the pair take three units, so the pair is
    // dropped at 3 and kept at 4.
    int32_t Capacity;
    std::u16string Expected;
  };
  const Case cases[] = {
      {"room to spare", "abc", 5, u"abc"},
      {"exactly enough", "abc", 4, u"abc"},
      {"one short", "abc", 3, u"ab"},
      {"a single unit", "abc", 1, u""},
      {"a pair that does not fit whole", "a\xF0\x9F\x98\x80", 3, u"a"},
      {"a pair that fits", "a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Filled past the capacity, and ended beyond it, so a missing
    // terminator shows as the filling.
    std::vector<char16_t> buffer(8, u'X');
    buffer.push_back(0);
    // A shortened text is no error: the result is 1 in every case, so a caller cannot tell from it
    // that something was cut.
    EXPECT_EQ(Utf8ToWide(c.Text, buffer.data(), c.Capacity), 1);
    EXPECT_EQ(std::u16string(buffer.data()), c.Expected);
  }
}
