// The common filed records: polylines, version data, units, display
// attributes, headers, trailers and the smaller groups, with their older
// layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "tests/db/StreamTestSupport.h"

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using stream_test::RawBytes;
using testing_support::EngineTest;

namespace {

// Goes with __LINE__ into the helper calls that allocate, copy or release, as the place they are
// called from.
constexpr char kFile[] = "CommonRecordsTest";

// Goes through CopyTosChar, so the target must be null or already hold an sChar text. Whatever it
// leaves there has to be given to Free later.
void Text(sChar** target, const char16_t* text) { CopyTosChar(kFile, __LINE__, target, text); }
// A null source text is how these tests release an sChar. It is also called on pointers that may
// still be null, such as texts an older layout does not carry.
void Free(sChar** text) { CopyTosChar(kFile, __LINE__, text, nullptr); }

// Adds nothing to EngineTest. It is the common base of the plain tests here and of the fixtures
// that add settings or a log.
class CommonRecordsTest : public EngineTest {};

struct Vertex {
  double x, y, z, bulge;
  // The default lets a vertex be written with four values. A fifth is given just where user data
  // matters.
  int16_t userData1 = 0;
};

// Adds the vertices in the order given, which the tests rely on when they compare FirstVertex and
// LastVertex. UserData2 is left alone, so a test that needs it sets it afterwards. The caller must
// hand the line to sPLine::Drop, because the vertices are allocated separately.
void Fill(sPLine* line, const std::vector<Vertex>& vertices) {
  for (const Vertex& v : vertices) {
    sPLineVertex* vertex = NewsPLineVertex(line, kFile, __LINE__);
    vertex->x = v.x;
    vertex->y = v.y;
    vertex->z = v.z;
    vertex->Bulge = v.bulge;
    vertex->UserData1 = v.userData1;
  }
}

// The writer chooses the smallest layout that loses nothing and records the choice in "Details".
// Each case states the flags and the size that follow from its vertices, then reads the bytes back
// to see that the left-out values return as 0 or as the common level.
TEST_F(CommonRecordsTest, PolylinesFileLevelsAndBulgesOnlyWhenNeeded) {
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    bool closed;
    bool userData;
    // Bits that build up the first value filed: 0x1 closed, 0x100 a bulge for each vertex, 0x200 a
    // level for each vertex, 0x400 one non-zero level for the whole line, 0x800 user data. A
    // common level of 0 needs no bit, so an open flat line at 0 files 0x000.
    int32_t details;
    // Written as a sum of its parts: 4 for the details, 8 for a common level, 4 for the count,
    // then 16 for x and y of a vertex, plus 8 for a bulge or level and 2 for user data. The first
    // case gives 4 + 8 + 4 + 2 * 16 = 48 bytes.
    size_t bytes;
  } cases[] = {
      {"two vertices at z 5", {{0, 0, 5, 0}, {1, 0, 5, 0}}, true, false, 0x401, 4 + 8 + 4 + 2 * 16},
      {"two vertices at z 0", {{0, 0, 0, 0}, {1, 0, 0, 0}}, false, false, 0x000, 4 + 4 + 2 * 16},
      {"one vertex at z 5", {{2, 3, 5, 0}}, false, false, 0x400, 4 + 8 + 4 + 16},
      {"one bulged segment", {{0, 0, 0, 0.5}, {1, 0, 0, 0}}, false, false, 0x100, 4 + 4 + 2 * 24},
      {"levels differ", {{0, 0, 1, 0}, {1, 0, 2, 0}}, false, false, 0x200, 4 + 4 + 2 * 24},
      {"user data when asked", {{0, 0, 0, 0, 7}, {1, 0, 0, 0}}, false, true, 0x800, 4 + 4 + 2 * 18},
      {"user data not asked", {{0, 0, 0, 0, 7}, {1, 0, 0, 0}}, false, false, 0x000, 4 + 4 + 2 * 16},
      {"empty", {}, true, false, 0x001, 4 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine line;
    Fill(&line, c.vertices);
    line.Closed = c.closed ? 1 : 0;
    BufferWriter out;
    EXPECT_EQ(WritePLineToStream(&out.writer, u"PLine", &line, c.userData), 1);
    const std::vector<uint8_t> bytes = out.Finish();
    EXPECT_EQ(bytes.size(), c.bytes);
    // This reader is used for the flags alone. Reading them moves it past the start of the record,
    // so the whole polyline is read below from a second reader over the same bytes.
    ByteReader in(bytes, kCurrentDataVersion, 3);
    int32_t details = -1;
    ReadLongFromStream(&in.reader, u"Details", &details);
    EXPECT_EQ(details, c.details);
    ByteReader again(bytes, kCurrentDataVersion);
    sPLine back;
    EXPECT_EQ(ReadPLineFromStream(&again.reader, u"PLine", &back), 1);
    EXPECT_EQ(again.Unread(), 0u);
    EXPECT_EQ(back.Closed, line.Closed);
    // Must stop here on a wrong count, since the loop below walks the list that was read and uses
    // its position as an index into the case's vertices.
    ASSERT_EQ(sPLine::Vertexes(&back), static_cast<int32_t>(c.vertices.size()));
    size_t i = 0;
    for (const sPLineVertex* v = back.FirstVertex; v; v = v->Next, ++i) {
      EXPECT_EQ(v->x, c.vertices[i].x);
      EXPECT_EQ(v->z, c.vertices[i].z);
      EXPECT_EQ(v->Bulge, c.vertices[i].bulge);
      // User data left out by the writer must come back as 0, even where the source vertex held 7.
      EXPECT_EQ(v->UserData1, c.userData ? c.vertices[i].userData1 : 0);
    }
    sPLine::Drop(&line);
    sPLine::Drop(&back);
  }
}

// Four doubles stand for each vertex whatever the flags say: here 1, 2, 3, 0.5 and then 4, 5, 6,
// 0. From 90001 the same 0x100 would mean an open line with bulges and no levels, so a reader that
// tested bits here would lose its place.
TEST_F(CommonRecordsTest, PolylinesOfDataBelow90001CarryLevelsAndBulgesAlways) {
  // Any non-zero "Details" meant closed.
  ByteReader in(RawBytes().Long(0x100).Long(2).Double(1).Double(2).Double(3).Double(0.5).Double(4).Double(5)
                    .Double(6).Double(0).bytes,
                90000);
  sPLine back;
  EXPECT_EQ(ReadPLineFromStream(&in.reader, u"PLine", &back), 1);
  EXPECT_EQ(in.Unread(), 0u);
  EXPECT_EQ(back.Closed, 1);
  ASSERT_EQ(sPLine::Vertexes(&back), 2);
  EXPECT_EQ(back.FirstVertex->z, 3);
  EXPECT_EQ(back.FirstVertex->Bulge, 0.5);
  EXPECT_EQ(back.LastVertex->z, 6);
  sPLine::Drop(&back);
}

// Two lines are filed and read twice, once whole and once with the last 5 bytes missing. The cut
// falls in the second line, so the reader returns -1 but keeps the first line, which was complete,
// in the list.
TEST_F(CommonRecordsTest, LinesThatFailToReadAreNotAdded) {
  LinkedList lines;
  for (int32_t n = 0; n < 2; ++n) {
    auto* line = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
    // The end points differ, x 10 for the first line and 20 for the second, so that the last line
    // read can be told apart below.
    Fill(&line->PLine, {{0, 0, 0, 0}, {10.0 * (n + 1), 0, 0, 0}});
    AddToLList(line, &lines);
  }
  BufferWriter out;
  EXPECT_EQ(WriteLinesToStream(&out.writer, u"Lines", &lines), 1);
  std::vector<uint8_t> bytes = out.Finish();
  for (size_t cut : {size_t{0}, size_t{5}}) {
    ByteReader in(std::vector<uint8_t>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut)),
                  kCurrentDataVersion);
    LinkedList back;
    // The last argument is the structure id to give the new records. It differs in name from the
    // id the source lines were allocated with, so the header shows where it came from.
    EXPECT_EQ(ReadLinesFromStream(&in.reader, u"Lines", &back, 834), cut ? -1 : 1);
    // Stops before the tail is used, since an empty list would leave no last record to look at.
    ASSERT_EQ(CountLListElements(&back), cut ? 1 : 2);
    const auto* last = static_cast<const DwgEntityPLine*>(back.Tail);
    EXPECT_EQ(last->Header.StructID, 834);
    EXPECT_EQ(last->PLine.LastVertex->x, cut ? 10 : 20);
    // Vertices are separate allocations hanging from each record. They have to go first, while the
    // records and their Next links are still there to walk; ReleaseListMemory then releases the
    // records themselves.
    for (auto* line = static_cast<DwgEntityPLine*>(back.Head); line; line = static_cast<DwgEntityPLine*>(line->Header.Next))
      sPLine::Drop(&line->PLine);
    ReleaseListMemory(back.Head, nullptr, kFile, __LINE__);
  }
  for (auto* line = static_cast<DwgEntityPLine*>(lines.Head); line; line = static_cast<DwgEntityPLine*>(line->Header.Next))
    sPLine::Drop(&line->PLine);
  ReleaseListMemory(lines.Head, nullptr, kFile, __LINE__);
}

// A list of lines files its polylines without their vertices' user data,
// which therefore reads back as 0.
TEST_F(CommonRecordsTest, LinesAreFiledWithoutTheirUserData) {
  LinkedList lines;
  auto* line = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
  Fill(&line->PLine, {{0, 0, 0, 0, 5}, {10, 0, 0, 0}});
  // Fill sets only the first user value, so the second is set by hand. Both must be lost in the
  // list's layout.
  line->PLine.LastVertex->UserData2 = 6;
  AddToLList(line, &lines);
  BufferWriter out;
  EXPECT_EQ(WriteLinesToStream(&out.writer, u"Lines", &lines), 1);
  ByteReader in(out.Finish(), kCurrentDataVersion);
  LinkedList back;
  EXPECT_EQ(ReadLinesFromStream(&in.reader, u"Lines", &back, 834), 1);
  EXPECT_EQ(in.Unread(), 0u);
  ASSERT_EQ(CountLListElements(&back), 1);
  const sPLine& read = static_cast<const DwgEntityPLine*>(back.Head)->PLine;
  EXPECT_EQ(read.FirstVertex->UserData1, 0);
  EXPECT_EQ(read.LastVertex->UserData2, 0);
  EXPECT_EQ(read.LastVertex->x, 10);
  // The source list and the one read back own separate records and vertices, so both go through
  // the same two steps: vertices first, then records.
  for (LinkedList* list : {&lines, &back}) {
    for (auto* l = static_cast<DwgEntityPLine*>(list->Head); l; l = static_cast<DwgEntityPLine*>(l->Header.Next))
      sPLine::Drop(&l->PLine);
    ReleaseListMemory(list->Head, nullptr, kFile, __LINE__);
  }
}

// Data of version 80000 files an original version but no list of saved ones, so the reader builds
// it, newest first. Each version is multiplied by 100 and preceded by -1 for an unknown one: 70000
// read from 80000 gives -1, 8000000, -1, 7000000. If the original equals the data's own version,
// one pair is enough. A 0 ends the list.
TEST_F(CommonRecordsTest, VersionDataOfOldDataMakesUpItsSavedVersions) {
  struct Case {
    int32_t original;
    std::vector<int32_t> saved;
  } cases[] = {
      {70000, {-1, 8000000, -1, 7000000, 0}},
      {80000, {-1, 8000000, 0}},
  };
  for (const Case& c : cases) {
    // The record is the original version, three texts and nothing more. Of the texts, the last is
    // the one looked for in HostDetails. The 42 belongs to whatever comes next in the stream.
    ByteReader in(RawBytes().Long(c.original).Text("5.0").Text("Windows").Text("Host 2004").Long(42).bytes, 80000);
    VersionData data{};
    EXPECT_EQ(ReadVersionDataFromStream(&in.reader, u"VersionData", &data), 1);
    // The range compared includes the closing 0, so a list that runs on too long fails as well.
    EXPECT_EQ(std::vector<int32_t>(data.SavedVersions, data.SavedVersions + c.saved.size()), c.saved);
    EXPECT_EQ(std::u16string(data.HostDetails), u"Host 2004");
    char16_t text[64];
    FormatSavedVersionsText(&data, text, 64);
    // In the text form -1 is shown as "Unknown", and the closing 0 is not shown.
    EXPECT_EQ(std::u16string(text), c.original == 70000 ? u"Unknown,8000000,Unknown,7000000" : u"Unknown,8000000");
    int32_t next = 0;
    ReadLongFromStream(&in.reader, u"N", &next);
    EXPECT_EQ(next, 42);
  }
  // A list longer than the record holds keeps eleven versions and its end.
  RawBytes longList;
  // From 160001 the record starts at the host text, without the original version and the two texts
  // before it.
  longList.Text("Host");
  for (int32_t v = 1; v <= 20; ++v) longList.Long(v);
  longList.Long(0);
  ByteReader in(longList.bytes, 170000);
  VersionData data{};
  EXPECT_EQ(ReadVersionDataFromStream(&in.reader, u"VersionData", &data), 1);
  // Of the versions 1 to 20, the first eleven stay in places 0 to 10 and place 11 is the closing
  // 0. The other nine must still be consumed, or the next value in the stream would be read from
  // the middle of the list.
  EXPECT_EQ(data.SavedVersions[10], 11);
  EXPECT_EQ(data.SavedVersions[11], 0);
  EXPECT_EQ(in.Unread(), 0u);
}

// Texts of data below 180138 kept a line break as a run of three or more
// spaces: each run, however long, becomes CR LF. The helper always says 1.
TEST_F(CommonRecordsTest, SpaceRunsOfOlderTextsBecomeLineBreaks) {
  const struct {
    const char* name;
    int32_t version;
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {"runs of three and four", 180137, u"First   second    third  fourth", u"First\r\nsecond\r\nthird  fourth"},
      {"a text of spaces only", 180137, u"     ", u"\r\n"},
      {"an empty text", 180137, u"", u""},
      {"from 180138 as written", 180138, u"First   second", u"First   second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No data stands behind this reader. The helper works on the text it is given, and the version
    // decides whether it changes anything.
    ReadStreamDetails reader{};
    reader.Status = 1;
    reader.DataVersion = c.version;
    sChar* text = nullptr;
    CopyTosChar(__FILE__, __LINE__, &text, u"placeholder");  // an empty text is then a record of no characters
    CopyTosChar(__FILE__, __LINE__, &text, c.text);
    // In the first case the runs of three and four spaces each become one CR LF, while the two
    // spaces before "fourth" stay as they are.
    EXPECT_EQ(ConvertSpaceRunsToLineBreaks(&reader, &text), 1);
    EXPECT_EQ(sCharString(text), c.expected);
    ReleaseMemory(text, __FILE__, __LINE__);
  }
  // Neither a reader nor a text is required: null for both is accepted and still gives 1.
  EXPECT_EQ(ConvertSpaceRunsToLineBreaks(nullptr, nullptr), 1);
}

// A unit is filed by its id, or in older data as a whole record. The reader turns both into a
// pointer to the engine's own unit, and an id or name it does not know gives null with a result of
// 1, not an error.
TEST_F(CommonRecordsTest, UnitReferences) {
  ScalingUnitDetails* feet = nullptr;
  // All the cases compare with this pointer, so the test cannot go on without it.
  ASSERT_EQ(FindScalingUnitFromID(21, &feet), 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t version;
    ScalingUnitDetails* unit;
  } cases[] = {
      {"id", RawBytes().Long(21).bytes, 190010, feet},
      {"id 0", RawBytes().Long(0).bytes, 190010, nullptr},
      {"unknown id", RawBytes().Long(999).bytes, 190010, nullptr},
      {"legacy record by old name",
       RawBytes().Long(1).Long(0).Long(519).Long(520).Long(0).Text("Feet").Text("ft").Double(304.8).bytes, 150049,
       feet},
      {"legacy record of an unknown name",
       RawBytes().Long(1).Long(0).Long(9999).Long(0).Long(0).Text("X").Text("x").Double(1).bytes, 150049, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader in(c.bytes, c.version);
    // Starts as a real unit, so that the cases expecting null pass only if the reader clears the
    // pointer itself.
    ScalingUnitDetails* unit = feet;
    EXPECT_EQ(ReadUnitFromStream(&in.reader, u"Units", &unit), 1);
    EXPECT_EQ(unit, c.unit);
    // An unknown legacy record must be consumed in full too, through its texts and its final
    // double.
    EXPECT_EQ(in.Unread(), 0u);
  }
  BufferWriter out;
  WriteUnitToStream(&out.writer, u"Units", nullptr);
  WriteUnitToStream(&out.writer, u"Units", feet);
  // No unit is filed as id 0, which the reader turns back into null.
  EXPECT_EQ(out.Finish(), RawBytes().Long(0).Long(21).bytes);
}

// Holds the settings whose line type list the attribute readers search. LineType pointers in the
// attributes refer to entries found through it, so it must outlive them within a test.
class DisplayAttributesTest : public CommonRecordsTest {
 protected:
  void TearDown() override {
    // The list is released before the base class tears down, while what EngineTest provides is
    // still in place.
    ReleaseLineTypeList(&settings_);
    CommonRecordsTest::TearDown();
  }
  DrawingSettings settings_{};
};

TEST_F(DisplayAttributesTest, Version300DataDropsItsLegacyValues) {
  RawBytes bytes;
  bytes.Long(77);                                 // legacy
  bytes.Long(0x00FF00);                           // RGB
  bytes.Long(0).Long(5).Text("DASHDOT");          // line type: standard id, legacy, name
  bytes.Long(1);                                  // sets 0x10
  bytes.Long(1500);                               // LineTypeScale
  bytes.Long(1);                                  // sets 0x4
  // At this version the first of the two is skipped, which is why LineWeightID ends as 0. From 302
  // the value in this position is the line weight id.
  bytes.Long(9).Long(1);                          // the second sets 0x40
  bytes.Text("a").Text("b").Text("c");            // legacy texts
  bytes.Text("Layer1");
  bytes.Long(42);
  ByteReader in(bytes.bytes, 300);
  EntityAttribDetails a{};
  // The 7s stand in fields that data of version 300 does not carry. The reader must set them to 0
  // rather than leave what was there.
  a.LineTypeNumber = 7;
  a.LineWeightID = 7;
  a.LayerNumber = 7;
  EXPECT_EQ(ReadDisplayAttributesFromStream(&in.reader, u"Attribute", &a, &settings_), 1);
  // Made up from the three old values above: 0x10 + 0x4 + 0x40 = 0x54.
  EXPECT_EQ(a.AttribFlags, 0x54);
  EXPECT_EQ(a.RGB, 0x00FF00);
  // Stops before the name is read through the pointer.
  ASSERT_NE(a.LineType, nullptr);
  EXPECT_EQ(std::u16string(a.LineType->Name), u"DASHDOT");
  EXPECT_EQ(a.LineTypeNumber, 0);
  EXPECT_EQ(a.LineTypeScale, 1500);
  EXPECT_EQ(a.LineWeightID, 0);
  EXPECT_EQ(a.LayerNumber, 0);
  EXPECT_EQ(sCharString(a.LayerName), u"Layer1");
  int32_t next = 0;
  ReadLongFromStream(&in.reader, u"N", &next);
  EXPECT_EQ(next, 42);
  Free(&a.LayerName);
}

// One set of attributes is filed inside a report and again as a named group, first as binary and
// then as JSON. Both forms go through the same check, so a field filed in one but not the other
// shows up.
TEST_F(DisplayAttributesTest, AttributesRoundTripInBinaryAndJson) {
  LineTypeDetails test{};
  CopyText(test.Name, kLineTypeNameChars, u"HIDDEN");
  LineWeightDetails weight{};
  weight.LineWeightID = 9;
  ReportAttribDetails report{};
  report.ReportFlags = 3;
  report.Attributes[0].AttribFlags = 0x40;
  report.Attributes[0].RGB = 0x0000FF;
  // The search takes a record with just the name filled in and returns the settings' own line
  // type. Reading must arrive at that same pointer, which is compared below.
  report.Attributes[0].LineType = FindMatchingLineType(&settings_, &test);
  report.Attributes[0].LineTypeScale = 2000;
  report.Attributes[0].LineTypeNumber = 4;
  // Differs on purpose from the id of the weight record set next. With a LineWeight present its id
  // 9 is filed and this 3 is not.
  report.Attributes[0].LineWeightID = 3;
  report.Attributes[0].LineWeight = &weight;  // its id is filed
  Text(&report.Attributes[0].LayerName, u"ROADS");
  report.Attributes[0].LayerNumber = 2;
  report.Attributes[1].RGB = 0x808080;
  NamedEntityAttribDetails named{};
  named.Type = 6;
  // Copies the structure with its LayerName pointer, so both groups share one text. It is released
  // once, at the end, through the report.
  named.Attributes = report.Attributes[0];

  // Reads the report and then the named group, the order in which both writers below file them.
  // Binary data has no other way to tell the two apart.
  auto check = [&](ReadStreamDetails* reader) {
    ReportAttribDetails back{};
    NamedEntityAttribDetails backNamed{};
    EXPECT_EQ(ReadReportAttributesFromStream(reader, u"Report", &back, &settings_), 1);
    EXPECT_EQ(ReadNamedDisplayAttributesFromStream(reader, u"Named", &backNamed, &settings_), 1);
    EXPECT_EQ(back.ReportFlags, 3);
    for (const EntityAttribDetails* a : {&back.Attributes[0], &backNamed.Attributes}) {
      EXPECT_EQ(a->AttribFlags, 0x40);
      EXPECT_EQ(a->RGB, 0x0000FF);
      EXPECT_EQ(a->LineType, report.Attributes[0].LineType);
      EXPECT_EQ(a->LineTypeScale, 2000);
      EXPECT_EQ(a->LineTypeNumber, 4);
      EXPECT_EQ(a->LineWeightID, 9);
      // Only the id comes back. The reader leaves the pointer to the weight record null.
      EXPECT_EQ(a->LineWeight, nullptr);
      EXPECT_EQ(sCharString(a->LayerName), u"ROADS");
      EXPECT_EQ(a->LayerNumber, 2);
    }
    EXPECT_EQ(backNamed.Type, 6);
    EXPECT_EQ(back.Attributes[1].RGB, 0x808080);
    // Reading allocates a separate layer text for each set of attributes, including the second,
    // whose name was never set.
    Free(&back.Attributes[0].LayerName);
    Free(&back.Attributes[1].LayerName);
    Free(&backNamed.Attributes.LayerName);
  };

  BufferWriter binary;
  WriteReportAttributesToStream(&binary.writer, u"Report", &report);
  WriteNamedDisplayAttributesToStream(&binary.writer, u"Named", &named);
  ByteReader in(binary.Finish(), kCurrentDataVersion);
  check(&in.reader);
  EXPECT_EQ(in.Unread(), 0u);

  JsonWriter json;
  WriteReportAttributesToStream(&json.writer, u"Report", &report);
  WriteNamedDisplayAttributesToStream(&json.writer, u"Named", &named);
  EXPECT_EQ(json.writer.Document["Report"]["Attributes"].size(), 2u);
  EXPECT_TRUE(json.writer.Document["Named"].has("Name"));
  JsonReader jsonIn(JsonReader::Parse(json.Text()));
  check(&jsonIn.reader);
  // The readers step down into nested nodes and must climb back to the root. If one stayed inside
  // its group, the next group would be looked for in the wrong node.
  EXPECT_EQ(jsonIn.reader.CurrentNode, &jsonIn.reader.Document);
  Free(&report.Attributes[0].LayerName);
}

// Entities file the ids their layer and line type had when the drawing was loaded. The reader
// looks these up in the drawing's lists and stores pointers, so layers and line types must be in
// those lists before any entity is read. The records here live on the stack and are linked in
// place, so nothing is released afterwards.
TEST_F(CommonRecordsTest, EntityAttributesFindTheirLayerAndLineTypeByLoadedId) {
  DwgEntityDrawing drawing{};
  DwgLayer layers[2] = {};
  DwgLineType lineType{};
  // The filed layer id is 2 in all three cases, so a reader that simply took the first layer would
  // be caught.
  layers[0].LoadedID = 1;
  layers[1].LoadedID = 2;
  lineType.LoadedID = 3;
  AddToLList(&layers[0], &drawing.Layers);
  AddToLList(&layers[1], &drawing.Layers);
  AddToLList(&lineType, &drawing.LineTypes);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t version;
    bool ownValues;
  } cases[] = {
      {"own values", RawBytes().Short(2).Byte(0x80 | 0x40 | 0x24).Long(0x0000FF).Short(3).Short(13).Float(0.5f).Short(6).bytes,
       190010, true},
      {"by layer", RawBytes().Short(2).Byte(0x80 | 0x40 | 0x25).Float(0.5f).Short(6).bytes, 190010, false},
      {"own values below 675", RawBytes().Long(2).Byte(0x80 | 0x40 | 0x25).Long(0x0000FF).Long(3).Long(13).Float(0.5f).bytes,
       500, true},
  };
  // The low six bits of the flag byte act as three two-bit values: 0x24 gives 0, 1, 2 for
  // ColourMode, LineTypeMode and LineWeightMode, and 0x25 changes the first to 1. With 0x25 the
  // newer layout leaves out colour, line type and weight. Below 675 they are filed regardless,
  // with int32 ids.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader in(c.bytes, c.version);
    DwgEntityAttribs a{};
    EXPECT_EQ(ReadDwgEntityAttribsFromStream(&in.reader, u"Attribs", &a, &drawing), 1);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(a.Layer, &layers[1]);
    // Where the values are left out, the line type stays null and the colour and weight stay 0.
    EXPECT_EQ(a.LineType, c.ownValues ? &lineType : nullptr);
    EXPECT_EQ(a.RGB, c.ownValues ? 0x0000FF : 0);
    EXPECT_EQ(a.LineWeight, c.ownValues ? 13 : 0);
    EXPECT_EQ(a.LineTypeScale, 0.5f);
    // The old record carries its own values and still says mode 1, because its flag byte is 0x25.
    // The mode alone does not tell whether values were filed.
    EXPECT_EQ(a.ColourMode, c.ownValues && c.version >= 675 ? 0 : 1);
    EXPECT_EQ(a.LineTypeMode, 1);
    EXPECT_EQ(a.LineWeightMode, 2);
    EXPECT_EQ(a.ImportedData, 1);
    // The reactor id is the last short of the two newer records. Data of version 500 has none, so
    // it stays 0.
    EXPECT_EQ(a.ReactorID, c.version >= 92300 ? 6 : 0);
  }
}

// The full header carries the texts, while the short one carries the ids, stamps and status. Both
// are written one after the other and read in the same order, first in the current layout as
// binary and JSON, then in the layout of version 301.
TEST_F(CommonRecordsTest, RecordHeadersRoundTripAndReadOlderLayouts) {
  ComponentHeader header{};
  header.ID = 10;
  header.UserID = 2;
  header.DateStamp = 20191003;
  header.TimeStamp = 1200;
  header.CategoryID = 3;
  header.ClassificationID = 4;
  header.TypeID = 5;
  header.Status = 6;
  Text(&header.Name, u"Bus 12");
  // Three spaces in a row must survive here, since from 180138 they are no longer taken as a line
  // break.
  Text(&header.Description, u"Rigid   bus");
  Text(&header.WebSite, u"https://example.org");
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "binary");
    JsonWriter jsonOut;
    BufferWriter binaryOut;
    WriteStreamDetails* writer = json ? &jsonOut.writer : &binaryOut.writer;
    WriteDatabaseRecordHeaderToStream(writer, u"General", &header);
    WriteClassifiedRecordHeaderToStream(writer, u"Short", &header);
    ComponentHeader full{}, classified{};
    auto read = [&](ReadStreamDetails* reader) {
      EXPECT_EQ(ReadDatabaseRecordHeaderFromStream(reader, u"General", &full), 1);
      // The two null pointers are for the name and description of older short headers. The current
      // layout has neither, so there is nothing to collect.
      EXPECT_EQ(ReadClassifiedRecordHeaderFromStream(reader, u"Short", &classified, nullptr, nullptr), 1);
    };
    if (json) {
      JsonReader in(JsonReader::Parse(jsonOut.Text()));
      read(&in.reader);
    } else {
      ByteReader in(binaryOut.Finish(), kCurrentDataVersion);
      read(&in.reader);
      EXPECT_EQ(in.Unread(), 0u);
    }
    for (const ComponentHeader* h : {&full, &classified}) {
      EXPECT_EQ(h->ID, 10);
      EXPECT_EQ(h->TimeStamp, 1200);
      EXPECT_EQ(h->Status, 6);
    }
    EXPECT_EQ(sCharString(full.Name), u"Bus 12");
    EXPECT_EQ(sCharString(full.Description), u"Rigid   bus");
    EXPECT_EQ(sCharString(full.WebSite), u"https://example.org");
    // A text that was not set is filed as empty and reads back as empty.
    EXPECT_EQ(sCharString(full.Source), u"");
    for (sChar** text : {&full.Name, &full.Description, &full.Source, &full.Notes, &full.PictureFilename,
                         &full.PlanPictureFilename, &full.ElevationPictureFilename, &full.WebSite})
      Free(text);
  }
  for (sChar** text : {&header.Name, &header.Description, &header.WebSite}) Free(text);

  // Below 302 three legacy values, the previous ID and the use count follow
  // the ID; below 305 no Source, Description or Notes; below 504 the short
  // header carries the name.
  ByteReader old(RawBytes().Long(10).Long(0).Long(0).Long(0).Long(9).Long(0x10003).Long(2).Long(3).Long(4)
                     .Text("Old   name").Long(5).Long(6).Long(7).Long(8)
                     .Long(11).Long(0).Long(0).Long(0).Long(12).Long(2).Long(1).Long(2).Long(3).Text("Van")
                     .Long(5).Long(6).Long(7).Long(8)
                     .bytes,
                 301);
  // In the old layout the values after the use count are user id, date, time and name, then
  // category, classification, type and status. The final 8 therefore shows that the reader has
  // kept its place through the whole header.
  ComponentHeader full{}, classified{};
  sChar* name = nullptr;
  EXPECT_EQ(ReadDatabaseRecordHeaderFromStream(&old.reader, u"General", &full), 1);
  EXPECT_EQ(ReadClassifiedRecordHeaderFromStream(&old.reader, u"Short", &classified, &name, nullptr), 1);
  EXPECT_EQ(old.Unread(), 0u);
  EXPECT_EQ(full.PreviousID, 9);
  // The filed value is 0x10003, of which just the low 16 bits are kept: 3.
  EXPECT_EQ(full.UseCount, 3);
  // The run of spaces stays although the data is below 180138. In these headers the conversion to
  // line breaks shows up in the description, not in the name.
  EXPECT_EQ(sCharString(full.Name), u"Old   name");
  EXPECT_EQ(full.Status, 8);
  EXPECT_EQ(classified.ID, 11);
  EXPECT_EQ(classified.PreviousID, 12);
  // The short header has no field of its own for this name here, so it goes out through the
  // pointer the caller passed.
  EXPECT_EQ(sCharString(name), u"Van");
  EXPECT_EQ(classified.Status, 8);
  Free(&full.Name);
  Free(&name);
}

TEST_F(CommonRecordsTest, SmallerGroupsRoundTrip) {
  CG weight{1500, 1, -2, 3, 0, -102};
  CommandDetails command{};
  command.ID = 4;
  command.SubID = 2;
  command.Command = 9;
  command.Value = 2.5;
  command.Point = {1, 2, 3};
  Text(&command.Options, u"-opt");
  // A command with ID 0 stands for no command. It is filed straight after a full one to show that
  // both forms can follow each other.
  CommandDetails none{};
  ObjectAttribData attrib{};
  attrib.Flags = 1;
  attrib.ObjectAttribTypeID = 5;
  Text(&attrib.Name, u"Mirror");
  attrib.x = 100;
  attrib.NumHeights = 2;
  Text(&attrib.Heights[0].Name, u"Low");
  attrib.Heights[0].Value = 500;
  attrib.Heights[1].Value = 900;
  Text(&attrib.Text, u"M");
  attrib.TextX = 7;
  attrib.TextFlags = 3;

  BufferWriter out;
  WriteWeightToStream(&out.writer, u"CG", &weight);
  WriteCommandDetailsToStream(&out.writer, u"Command", &command);
  WriteCommandDetailsToStream(&out.writer, u"Command", &none);
  WriteObjectAttribToStream(&out.writer, u"Attrib", &attrib);
  ByteReader in(out.Finish(), kCurrentDataVersion);
  CG weightBack{};
  CommandDetails commandBack{}, noneBack{};
  // Set before reading to show that the reader does not touch the remaining fields when the filed
  // ID is 0. A caller that reuses a record has to clear them itself.
  noneBack.Flags = 5;
  ObjectAttribData attribBack{};
  ReadWeightFromStream(&in.reader, u"CG", &weightBack);
  ReadCommandDetailsFromStream(&in.reader, u"Command", &commandBack);
  ReadCommandDetailsFromStream(&in.reader, u"Command", &noneBack);
  EXPECT_EQ(ReadObjectAttribFromStream(&in.reader, u"Attrib", &attribBack), 1);
  // Four groups of different length were read in turn, so one value too many or too few in any of
  // them would leave bytes here or spoil the group after it.
  EXPECT_EQ(in.Unread(), 0u);
  EXPECT_EQ(weightBack.Weight, 1500);
  EXPECT_EQ(weightBack.FromFeatureID, -102);
  EXPECT_EQ(commandBack.ID, 4);
  EXPECT_EQ(commandBack.SubID, 2);
  EXPECT_EQ(commandBack.Value, 2.5);
  EXPECT_EQ(commandBack.Point.z, 3);
  EXPECT_EQ(sCharString(commandBack.Options), u"-opt");
  EXPECT_EQ(noneBack.ID, 0);
  EXPECT_EQ(noneBack.Flags, 5);
  EXPECT_EQ(attribBack.Flags, 1);
  EXPECT_EQ(sCharString(attribBack.Name), u"Mirror");
  EXPECT_EQ(attribBack.NumHeights, 2);
  EXPECT_EQ(sCharString(attribBack.Heights[0].Name), u"Low");
  EXPECT_EQ(attribBack.Heights[1].Value, 900);
  // Two heights were filed, so the third place must remain untouched.
  EXPECT_EQ(attribBack.Heights[2].Name, nullptr);
  EXPECT_EQ(attribBack.TextX, 7);
  EXPECT_EQ(attribBack.TextFlags, 3);

  // Heights beyond eight are read and dropped; a negative count reads none.
  for (int32_t count : {10, -3}) {
    RawBytes bytes;
    // The values before the heights: flags, two numbers, three texts, four numbers and then the
    // count of heights to follow.
    bytes.Long(0).Long(0).Long(0).Text("").Text("").Text("").Long(0).Long(0).Long(0).Long(0).Long(count);
    // For a count of -3 the loop adds nothing, so the text "T" comes directly after the count.
    for (int32_t i = 0; i < count; ++i) bytes.Text("h").Long(i);
    bytes.Text("T").Long(0).Long(0).Long(0).Long(0).Long(0).Long(0).Long(11);
    ByteReader many(bytes.bytes, kCurrentDataVersion);
    EXPECT_EQ(ReadObjectAttribFromStream(&many.reader, u"Attrib", &attribBack), 1);
    EXPECT_EQ(many.Unread(), 0u);
    // Ten filed heights give 8, the capacity of the record, and -3 gives 0.
    EXPECT_EQ(attribBack.NumHeights, count > 0 ? 8 : 0);
    // The last number of the record. It comes out as 11 only if the two surplus heights were read
    // past as well.
    EXPECT_EQ(attribBack.TextFlags, 11);
  }
  // The reader freed what the data held before.
  for (sChar** text : {&attribBack.Name, &attribBack.SubName, &attribBack.Value, &attribBack.Text}) Free(text);
  // Walks the whole array and not NumHeights, which the negative count has just set to 0.
  for (ObjectAttribHeight& h : attribBack.Heights) Free(&h.Name);
  for (sChar** text : {&attrib.Name, &attrib.Text, &attrib.Heights[0].Name, &command.Options, &commandBack.Options})
    Free(text);
}

// Each version gate of the smaller groups, read from data on both sides of
// it, laid out by hand as data of that version holds it. Every layout is
// followed by an int32 42 that the reader must leave next.
struct GateCase {
  const char* name;
  int32_t version;
  std::vector<uint8_t> bytes;
  // Reads the group, compares it with the values expected for that version and releases the texts
  // it got. The int32 that follows is left for the caller.
  std::function<void(ReadStreamDetails*)> read;
};

// Builds the table from two sets of lambdas. The first set returns readers that carry their
// expected values; the second lays out the bytes for a given version. The readers copy what they
// capture, because they run after this function has returned. The settings are captured as a
// pointer, so they must live as long as the table.
std::vector<GateCase> GateCases(DrawingSettings* settings) {
  auto attributes = [settings](int16_t flags, int32_t lineTypeNumber, int32_t lineWeight, int32_t layer) {
    return [=](ReadStreamDetails* reader) {
      EntityAttribDetails a{};
      // Data below 303 carries neither number, so the 99s must be replaced by 0. From 303 they are
      // replaced by the filed 4 and 3.
      a.LineTypeNumber = a.LayerNumber = 99;
      EXPECT_EQ(ReadDisplayAttributesFromStream(reader, u"Attribute", &a, settings), 1);
      EXPECT_EQ(a.AttribFlags, flags);
      EXPECT_EQ(a.RGB, 0x112233);
      EXPECT_EQ(a.LineTypeNumber, lineTypeNumber);
      EXPECT_EQ(a.LineTypeScale, 1500);
      EXPECT_EQ(a.LineWeightID, lineWeight);
      EXPECT_EQ(a.LayerNumber, layer);
      EXPECT_EQ(sCharString(a.LayerName), u"L");
      Free(&a.LayerName);
    };
  };
  auto named = [settings](int16_t flags) {
    return [=](ReadStreamDetails* reader) {
      NamedEntityAttribDetails n{};
      EntityAttribDetails& a = n.Attributes;
      EXPECT_EQ(ReadNamedDisplayAttributesFromStream(reader, u"Named", &n, settings), 1);
      EXPECT_EQ(n.Type, 6);
      EXPECT_EQ(a.AttribFlags, flags);
      EXPECT_EQ(a.RGB, 0x112233);
      EXPECT_EQ(a.LineTypeNumber, 4);
      EXPECT_EQ(a.LineTypeScale, 1500);
      EXPECT_EQ(a.LineWeightID, 9);
      EXPECT_EQ(a.LayerNumber, 3);
      EXPECT_EQ(sCharString(a.LayerName), u"L");
      Free(&a.LayerName);
    };
  };
  auto versions = [](std::vector<int32_t> saved) {
    return [=](ReadStreamDetails* reader) {
      VersionData data{};
      EXPECT_EQ(ReadVersionDataFromStream(reader, u"VersionData", &data), 1);
      // The length of the expected list sets how much is compared, so each list passed in ends
      // with its 0.
      EXPECT_EQ(std::vector<int32_t>(data.SavedVersions, data.SavedVersions + saved.size()), saved);
      EXPECT_EQ(std::u16string(data.HostDetails), u"Host");
    };
  };
  auto command = [](int16_t id, double value, int16_t subId, const char16_t* options) {
    return [=](ReadStreamDetails* reader) {
      CommandDetails c{};
      EXPECT_EQ(ReadCommandDetailsFromStream(reader, u"Command", &c), 1);
      EXPECT_EQ(c.ID, id);
      EXPECT_EQ(c.Value, value);
      EXPECT_EQ(c.SubID, subId);
      EXPECT_EQ(sCharString(c.Options), options);
      Free(&c.Options);
    };
  };
  auto attrib = [](int32_t flags, int32_t heights, int32_t firstHeight) {
    return [=](ReadStreamDetails* reader) {
      ObjectAttribData d{};
      EXPECT_EQ(ReadObjectAttribFromStream(reader, u"Attrib", &d), 1);
      EXPECT_EQ(d.Flags, flags);
      EXPECT_EQ(d.Angle, 13);
      EXPECT_EQ(d.NumHeights, heights);
      EXPECT_EQ(d.Heights[0].Value, firstHeight);
      // The last value of the layout, so it comes out right only if the reader took the correct
      // number of values before it.
      EXPECT_EQ(d.TextFlags, 7);
      // One height name is enough to release, as the layouts used here hold at most one height.
      for (sChar** text : {&d.Name, &d.SubName, &d.Value, &d.Text, &d.Heights[0].Name}) Free(text);
    };
  };
  auto polyline = [](int16_t closed, double z, double bulge, int16_t userData1) {
    return [=](ReadStreamDetails* reader) {
      sPLine line;
      EXPECT_EQ(ReadPLineFromStream(reader, u"PLine", &line), 1);
      // On failure this leaves just the lambda, and the caller still goes on to look for the 42.
      // It is needed because the lines below use FirstVertex.
      ASSERT_EQ(sPLine::Vertexes(&line), 1);
      EXPECT_EQ(line.Closed, closed);
      EXPECT_EQ(line.FirstVertex->y, 2);
      EXPECT_EQ(line.FirstVertex->z, z);
      EXPECT_EQ(line.FirstVertex->Bulge, bulge);
      EXPECT_EQ(line.FirstVertex->UserData1, userData1);
      sPLine::Drop(&line);
    };
  };
  // The two texts passed in are those that depend on the version: the description appears from 305
  // and the plan picture from 85102. An earlier layout must leave them empty.
  auto header = [](const char16_t* description, const char16_t* plan) {
    return [=](ReadStreamDetails* reader) {
      ComponentHeader h{};
      EXPECT_EQ(ReadDatabaseRecordHeaderFromStream(reader, u"General", &h), 1);
      EXPECT_EQ(h.Status, 8);
      EXPECT_EQ(sCharString(h.Description), description);
      EXPECT_EQ(sCharString(h.PlanPictureFilename), plan);
      for (sChar** text : {&h.Name, &h.Source, &h.Description, &h.Notes, &h.PictureFilename, &h.PlanPictureFilename,
                           &h.ElevationPictureFilename, &h.WebSite})
        Free(text);
    };
  };
  auto classified = [](const char16_t* name, const char16_t* description) {
    return [=](ReadStreamDetails* reader) {
      ClassifiedHeader h{};
      // Both start as null and are filled from data below 504 alone. From 504 they stay empty, as
      // the short header no longer carries texts.
      sChar* n = nullptr;
      sChar* d = nullptr;
      EXPECT_EQ(ReadClassifiedRecordHeaderFromStream(reader, u"Short", &h, &n, &d), 1);
      EXPECT_EQ(h.Status, 8);
      EXPECT_EQ(sCharString(n), name);
      EXPECT_EQ(sCharString(d), description);
      Free(&n);
      Free(&d);
    };
  };
  // Display attributes: AttribFlags from 88001 (else legacy flags 0x10 and
  // 0x40 from their values 1, 0x4 not from 0), a legacy value below 303, a
  // dropped line-type value below 150050, LineTypeNumber and LayerNumber
  // from 303, LineWeightID from 302.
  auto attributeBytes = [](int32_t version) {
    RawBytes b;
    // The flags are filed directly from 88001. Before that they come from the values 1, 0 and 1
    // further down, which give 0x10 + 0x40 = 0x50, with 0x4 left out for the 0.
    if (version >= 88001) b.Short(0x20);
    if (version < 303) b.Long(77);
    b.Long(0x112233).Long(0);
    // Belongs to the line type, between its standard id and its name, and is skipped by the
    // reader.
    if (version < 150050) b.Long(5);
    b.Text("DASHED");
    if (version < 88001) b.Long(1);
    if (version >= 303) b.Long(4);
    b.Long(1500);
    if (version < 88001) b.Long(0);
    b.Long(9);
    if (version < 88001) b.Long(1);
    if (version < 303) b.Text("a").Text("b").Text("c");
    b.Text("L");
    if (version >= 303) b.Long(3);
    return b.Long(42).bytes;
  };
  // Named display attributes (parking): Type first, then the display
  // attributes with AttribFlags from 88001 (else the legacy flags), no
  // legacy value below 303.
  auto namedBytes = [](int32_t version) {
    RawBytes b;
    b.Long(6);
    if (version >= 88001) b.Short(0x20);
    b.Long(0x112233).Long(0);
    if (version < 150050) b.Long(5);
    b.Text("DASHED");
    if (version < 88001) b.Long(1);
    // Line type number and scale are both filed here whatever the version, unlike the plain
    // attributes, where the number starts at 303.
    b.Long(4).Long(1500);
    if (version < 88001) b.Long(0);
    b.Long(9);
    if (version < 88001) b.Long(1);
    b.Text("L").Long(3);
    return b.Long(42).bytes;
  };
  // The original version and two texts stop at 160001, and the list of saved versions starts at
  // 80300. At 80299 there is no list, so the reader makes one up from 80299 * 100 = 8029900 and
  // the original 70000.
  auto versionBytes = [](int32_t version) {
    RawBytes b;
    if (version < 160001) b.Long(70000).Text("src").Text("os");
    b.Text("Host");
    if (version >= 80300) b.Long(1800).Long(1700).Long(0);
    // Between the two gates a second list follows the saved versions. It is not kept, but it has
    // to be read up to its own 0 or the 42 would not come next.
    if (version >= 80300 && version < 160001) b.Long(5).Long(0);
    return b.Long(42).bytes;
  };
  auto commandBytes = [](int32_t version) {
    RawBytes b;
    // Below 89501 a command takes no bytes at all, so the reader must return an empty command
    // without consuming anything.
    if (version >= 89501) b.Short(4).Short(1).Short(2).Short(3).Short(5).Double(2.5).Double(1).Double(2).Double(3);
    // The sub id and options come after the point, so the earlier layout is a plain beginning of
    // the later one.
    if (version >= 90001) b.Short(7).Text("opt");
    return b.Long(42).bytes;
  };
  auto attribBytes = [](int32_t version) {
    RawBytes b;
    // The flags were added at the front, one version after the heights. Reading 88000 with the
    // later layout would shift all that follows by one value.
    if (version >= 88001) b.Long(3);
    b.Long(1).Long(2).Text("n").Text("s").Text("v").Long(10).Long(11).Long(12).Long(13);
    // One height: the count, then its name and its value.
    if (version >= 88000) b.Long(1).Text("h").Long(500);
    return b.Text("T").Long(1).Long(2).Long(3).Long(4).Long(5).Long(6).Long(7).Long(42).bytes;
  };
  auto headerBytes = [](int32_t version) {
    RawBytes b;
    b.Long(10).Long(2).Long(3).Long(4).Text("N");
    // The description holds three spaces, and these versions are all below 180138, so it is
    // expected back as D, CR LF, x.
    if (version >= 305) b.Text("S").Text("D   x").Text("No");
    b.Long(5).Long(6).Long(7).Long(8);
    if (version >= 80300) b.Text("Pic");
    // The plan and elevation pictures were put between the picture and the web site, not at the
    // end, so the order of these three lines matters.
    if (version >= 85102) b.Text("Plan").Text("Elev");
    if (version >= 80300) b.Text("Web");
    return b.Long(42).bytes;
  };
  auto classifiedBytes = [](int32_t version) {
    RawBytes b;
    b.Long(10).Long(2).Long(3).Long(4);
    // Four texts stand in the middle of the numbers. Name and description are handed to the
    // caller; the other two still have to be read past.
    if (version < 504) b.Text("Nm").Text("Src").Text("Ds").Text("Nt");
    return b.Long(5).Long(6).Long(7).Long(8).Long(42).bytes;
  };
  // Most rows come in pairs, the last version before a change and the first with it. A new gate
  // needs both rows, and the byte builder and expected values have to change together.
  return {
      {"display attributes 302", 302, attributeBytes(302), attributes(0x50, 0, 9, 0)},
      {"display attributes 303", 303, attributeBytes(303), attributes(0x50, 4, 9, 3)},
      {"display attributes 88000", 88000, attributeBytes(88000), attributes(0x50, 4, 9, 3)},
      {"display attributes 88001", 88001, attributeBytes(88001), attributes(0x20, 4, 9, 3)},
      {"display attributes 150049", 150049, attributeBytes(150049), attributes(0x20, 4, 9, 3)},
      {"display attributes 150050", 150050, attributeBytes(150050), attributes(0x20, 4, 9, 3)},
      {"named display attributes 88000", 88000, namedBytes(88000), named(0x50)},
      {"named display attributes 88001", 88001, namedBytes(88001), named(0x20)},
      {"version data 80299", 80299, versionBytes(80299), versions({-1, 8029900, -1, 7000000, 0})},
      {"version data 80300", 80300, versionBytes(80300), versions({1800, 1700, 0})},
      {"version data 160000", 160000, versionBytes(160000), versions({1800, 1700, 0})},
      {"version data 160001", 160001, versionBytes(160001), versions({1800, 1700, 0})},
      {"command details 89500", 89500, commandBytes(89500), command(0, 0, 0, u"")},
      {"command details 89501", 89501, commandBytes(89501), command(4, 2.5, 0, u"")},
      {"command details 90000", 90000, commandBytes(90000), command(4, 2.5, 0, u"")},
      {"command details 90001", 90001, commandBytes(90001), command(4, 2.5, 7, u"opt")},
      {"object attribute 87999", 87999, attribBytes(87999), attrib(0, 0, 0)},
      {"object attribute 88000", 88000, attribBytes(88000), attrib(0, 1, 500)},
      {"object attribute 88001", 88001, attribBytes(88001), attrib(3, 1, 500)},
      {"polyline 90000: any Details closes it, z and Bulge always", 90000,
       RawBytes().Long(0x100).Long(1).Double(1).Double(2).Double(3).Double(0.5).Long(42).bytes, polyline(1, 3, 0.5, 0)},
      {"polyline 90001: 0x100 is the bulges alone", 90001,
       RawBytes().Long(0x100).Long(1).Double(1).Double(2).Double(0.5).Long(42).bytes, polyline(0, 0, 0.5, 0)},
      {"polyline 92499: no user data", 92499, RawBytes().Long(0x800).Long(1).Double(1).Double(2).Long(42).bytes,
       polyline(0, 0, 0, 0)},
      {"polyline 92500: user data 1", 92500,
       RawBytes().Long(0x800).Long(1).Double(1).Double(2).Short(9).Long(42).bytes, polyline(0, 0, 0, 9)},
      {"full header 304", 304, headerBytes(304), header(u"", u"")},
      {"full header 305", 305, headerBytes(305), header(u"D\r\nx", u"")},
      {"full header 85101", 85101, headerBytes(85101), header(u"D\r\nx", u"")},
      {"full header 85102", 85102, headerBytes(85102), header(u"D\r\nx", u"Plan")},
      {"short header 503", 503, classifiedBytes(503), classified(u"Nm", u"Ds")},
      {"short header 504", 504, classifiedBytes(504), classified(u"", u"")},
  };
}

// The cases share one settings object, so line types found by an earlier case are still in its
// list for later ones. Each case has its own reader over its own bytes.
TEST_F(DisplayAttributesTest, GroupsReadTheLayoutOfTheirVersionOnBothSidesOfEachGate) {
  for (const GateCase& c : GateCases(&settings_)) {
    SCOPED_TRACE(c.name);
    ByteReader in(c.bytes, c.version);
    c.read(&in.reader);
    int32_t next = 0;
    // Starts where the group's reader stopped. A value other than 42 means it read too much or too
    // little, even if the fields it returned looked right.
    EXPECT_EQ(ReadLongFromStream(&in.reader, u"Next", &next), 1);
    EXPECT_EQ(next, 42);
    EXPECT_EQ(in.Unread(), 0u);
  }
}

// Below 302 an int32 comes first: 0 means no text and 1 means that a text follows. From 302 the
// text is filed directly, without the flag.
TEST_F(CommonRecordsTest, OptionalTextsOfOldDataCarryAPresenceFlag) {
  sChar* text = nullptr;
  // Begins with a text in place so that the absent case must release it and leave null, rather
  // than keep "old". The later reads replace a text in the same way.
  Text(&text, u"old");
  ByteReader absent(RawBytes().Long(0).Long(42).bytes, 301);
  EXPECT_EQ(ReadOptionalSCharFromStream(&absent.reader, u"Notes", &text), 1);
  EXPECT_EQ(text, nullptr);
  ByteReader present(RawBytes().Long(1).Text("new").bytes, 301);
  EXPECT_EQ(ReadOptionalSCharFromStream(&present.reader, u"Notes", &text), 1);
  EXPECT_EQ(sCharString(text), u"new");
  ByteReader current(RawBytes().Text("now").bytes, 302);
  EXPECT_EQ(ReadOptionalSCharFromStream(&current.reader, u"Notes", &text), 1);
  EXPECT_EQ(sCharString(text), u"now");
  Free(&text);
}

// Leaving out a deleted user counts as success: the writer returns 1 with no bytes filed. A caller
// that files a count of users must therefore not rely on one record for each.
TEST_F(CommonRecordsTest, DeletedUsersFileNothing) {
  User user{};
  user.General.Deleted = 1;
  user.AccessLevel = 3;
  BufferWriter out;
  EXPECT_EQ(WriteUserToStream(&out.writer, u"Users", &user), 1);
  EXPECT_EQ(out.writer.ByteCount, 0);
  EXPECT_TRUE(out.Finish().empty());
}

// The group is found by looking for a known word anywhere in the name, without regard to case:
// "Engine IDLE 2" gives "Idle". "High" or "low" before "breakaway" gives the narrower group, so
// those must be tried ahead of plain "Breakaway". Both "Take Off" and "TAKEOFF" give "Takeoff". A
// null name, or one with no known word, gives an empty group.
TEST_F(CommonRecordsTest, LegacyShapeGroupsFromTheirNames) {
  struct Case {
    const char16_t* name;
    const char16_t* group;
  } cases[] = {
      {u"Engine IDLE 2", u"Idle"},          {u"High Breakaway thrust", u"High Breakaway"},
      {u"low breakaway", u"Low Breakaway"}, {u"Breakaway", u"Breakaway"},
      {u"Take Off 3", u"Takeoff"},          {u"TAKEOFF", u"Takeoff"},
      {u"Taxi", u""},                       {nullptr, u""},
  };
  for (const Case& c : cases) {
    sChar* group = nullptr;
    NormaliseThrustLevelName(&group, c.name);
    EXPECT_EQ(sCharString(group), c.group);
    Free(&group);
  }
  // Only the first 255 characters are examined.
  const std::u16string longName = std::u16string(255, u'x') + u"idle";
  sChar* group = nullptr;
  // The 255 letters x fill the part that is searched, so "idle" begins at the 256th character and
  // is not found.
  NormaliseThrustLevelName(&group, longName.c_str());
  EXPECT_EQ(sCharString(group), u"");
  Free(&group);
}

// Captures the event log for the length of a test, so that a test can look for the message a
// reader leaves as well as its result.
class TrailerTest : public CommonRecordsTest {
 protected:
  void SetUp() override {
    CommonRecordsTest::SetUp();
    // Made after the base class has set up and dropped before it tears down, so the capture lies
    // wholly within the engine's lifetime.
    log_ = std::make_unique<testing_support::EventLogCapture>();
  }
  void TearDown() override {
    log_.reset();
    CommonRecordsTest::TearDown();
  }
  std::string Log() const { return log_->Text(); }
  std::unique_ptr<testing_support::EventLogCapture> log_;
};

// Binary record sets end with a 16-byte mark that depends on the kind of data. A reader that has
// lost its place, or is given another kind, finds different bytes there and returns -1 with a
// message in the log.
TEST_F(TrailerTest, WrongTrailerMeansTruncatedData) {
  const StreamTrailerKind kinds[] = {StreamTrailerKind::PathOrParkingRow, StreamTrailerKind::Library,
                                     StreamTrailerKind::DrawingSettings,  StreamTrailerKind::Junction,
                                     StreamTrailerKind::AirportStand,     StreamTrailerKind::JunctionStandards,
                                     StreamTrailerKind::InternalDrawing};
  std::vector<std::vector<uint8_t>> filed;
  for (StreamTrailerKind kind : kinds) {
    BufferWriter out;
    EXPECT_EQ(WriteStreamTrailer(&out.writer, kind), 1);
    // Kept so that the first kind's mark can be read again below as if it were another kind.
    filed.push_back(out.Finish());
    EXPECT_EQ(filed.back().size(), 16u);
    ByteReader in(filed.back(), kCurrentDataVersion);
    EXPECT_EQ(ReadStreamTrailer(&in.reader, kind), 1);
  }
  // Must come before the mismatched read, because the log goes on collecting and would then
  // contain the message.
  EXPECT_EQ(Log().find("Data is truncated"), std::string::npos);
  // The path and parking-row kind is not the library kind.
  ByteReader other(filed[0], kCurrentDataVersion);
  EXPECT_EQ(ReadStreamTrailer(&other.reader, StreamTrailerKind::Library), -1);
  EXPECT_NE(Log().find("Data is truncated"), std::string::npos);
  // JSON record sets carry none.
  JsonWriter json;
  EXPECT_EQ(WriteStreamTrailer(&json.writer, StreamTrailerKind::Library), 1);
  // Writing still returns 1 but adds no key to the document. The reader below accepts the same
  // empty document, so callers need no separate path for JSON.
  EXPECT_EQ(json.writer.Document.size(), 0u);
  JsonReader jsonIn(json.writer.Document);
  EXPECT_EQ(ReadStreamTrailer(&jsonIn.reader, StreamTrailerKind::Library), 1);
}

}  // namespace
