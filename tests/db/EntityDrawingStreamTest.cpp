// The internal drawing's record set: the layout of an empty drawing, line-type
// elements, the attribute block's optional groups, forward references,
// byte-identical round trips (also inside an export data file), newer and
// damaged data, the layouts of older versions and records out of place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "TestSupport.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_FileReadDwg.h"
#include "drv/DRV_PATH.h"
#include "dwg/DWG_Drawing.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_entity_drawing_stream_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using testing_support::CommandLineCapture;
using testing_support::U16;

namespace {

// Gives a std::u16string, so that expectations compare the characters and not the pointers.
std::u16string Text(const sChar* text) { return sCharString(text); }

void SetText(sChar** target, const char16_t* text) { CopyTosChar(__FILE__, __LINE__, target, text); }

// The values of a tape, little-endian, as the binary stream files them.
struct Tape {
  std::vector<uint8_t> bytes;
  // The parameter type fixes the width filed: Float(0) files four bytes and Double(0) eight,
  // whatever the literal was. Returning the tape lets a record be written as one chain in filing
  // order.
  Tape& Long(int32_t v) { return Raw(&v, 4); }
  Tape& Short(int16_t v) { return Raw(&v, 2); }
  Tape& Float(float v) { return Raw(&v, 4); }
  Tape& Double(double v) { return Raw(&v, 8); }
  Tape& Point(double x, double y, double z) { return Double(x).Double(y).Double(z); }
  Tape& Byte(uint8_t v) { return Raw(&v, 1); }
  // An ASCII text and its terminator.
  Tape& Str(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
  }
  // Copies the value as it lies in memory, so the tape is little-endian on a little-endian
  // machine.
  Tape& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Where two tapes first differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Stops at the end of the shorter tape. If one is a prefix of the other, the position given is
  // the shorter length: {1, 2} against {1, 2, 3} reports byte 2 of 2 and 3.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size());
}

// Copies instead of casting the pointer, since values in a tape need not be aligned. The caller
// makes sure that four bytes exist from `at` on.
int32_t LongAt(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The cast is unchecked: T must fit what the list holds, so a list of mixed entities is read as
// DwgEntity and narrowed afterwards by DwgKindOf().
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> out;
  for (auto* r = static_cast<T*>(list.Head); r; r = static_cast<T*>(r->Header.Next)) out.push_back(r);
  return out;
}

// Owns each drawing made through Standard(), Empty() or Keep() until TearDown(), so a test may
// hold plain pointers into several drawings at once and must not drop them itself. The event log
// goes to a file in the test's own folder, where Log() can search it for the messages of a failed
// read.
class EntityDrawingStreamTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    log_ = folder_.path() / "log.csv";
    CopyText(Settings->EventLogPath, 512, U16(log_.string()));
    Settings->EventLogEnabled = 1;
  }
  void TearDown() override {
    // No kind registers a drop handler for paths in this program, so the
    // paths the drawings wrap are dropped here; each holds a reference to
    // its drawing's settings.
    for (DwgEntityDrawing* drawing : drawings_) {
      // A drawing without a model space, such as one from Empty() that nothing was read into, has
      // no wrapped paths to look for.
      if (DwgEntityView* world = drawing ? WorldViewPtr(drawing) : nullptr) {
        for (auto* e = static_cast<DwgEntity*>(world->Entities.Head); e; e = static_cast<DwgEntity*>(e->Header.Next)) {
          if (e->Header.StructID != kStructIdDwgEntitySweptonPath) continue;
          auto* wrapper = static_cast<DwgExternalEntity*>(e);
          auto* path = static_cast<PathHeader*>(wrapper->EngineRecord);
          // The wrapper lets go of the path before the path is dropped, so that dropping the
          // drawing below does not meet a pointer to a freed record.
          wrapper->EngineRecord = nullptr;
          DropPath(&path);
        }
      }
      DropDwgDrawing(&drawing);
    }
    // The library goes after the paths, whose vehicles were taken from it.
    library_.reset();
    EngineTest::TearDown();
  }

  // The argument 1 gives a drawing with the model space and the layer "0" that the tests build on.
  // Empty() passes 0 and gets a drawing that files no records, which makes it the right target for
  // reading back.
  DwgEntityDrawing* Standard() { return Keep(NewDwgDrawing(1)); }
  // A path is filed with its vehicle: a rigid truck of a library of the test.
  void GiveVehicle(PathHeader* path) {
    // Made on first use, so tests without paths build no library. Further calls add another truck
    // to the same library, which has to outlive the paths.
    if (!library_) library_.emplace();
    const library_builder::RigidTruck truck = library_builder::AddRigidTruck(*library_);
    EXPECT_EQ(SetPathVehicle(path, *library_, truck.Vehicle->General.ID), 1);
  }
  DwgEntityDrawing* Empty() { return Keep(NewDwgDrawing(0)); }
  DwgEntityDrawing* Keep(DwgEntityDrawing* drawing) {
    drawings_.push_back(drawing);
    return drawing;
  }

  // The buffer holds a whole drawing: the lengths of wrapped objects are
  // filled in where they lie in it (a data file's chunks keep track of them,
  // this test writer's flushes do not).
  static std::vector<uint8_t> Write(DwgEntityDrawing* drawing) {
    // The buffer takes 1 << 20 = 1048576 bytes, and a test drawing has to fit into it as a whole.
    BufferWriter out(1 << 20);
    EXPECT_EQ(WriteEntityDrawingToStream(&out.writer, u"DwgDrawing", drawing), 1);
    return out.Finish();
  }
  // The status of reading `bytes` into `into`.
  static int32_t Read(const std::vector<uint8_t>& bytes, DwgEntityDrawing* into, int32_t version = 0) {
    // The tests leave `version` at 0, so a layout is chosen by the version in the first four bytes
    // of the tape.
    ByteReader in(bytes, version);
    return ReadEntityDrawingFromStream(&in.reader, u"DwgDrawing", into);
  }
  // Reads into an empty drawing, so a record found in the copy came from the bytes or from the
  // reader's defaults. A failed read is reported but the copy is still returned, with whatever was
  // read up to then.
  DwgEntityDrawing* ReadBack(const std::vector<uint8_t>& bytes) {
    DwgEntityDrawing* copy = Empty();
    EXPECT_EQ(Read(bytes, copy), 1);
    return copy;
  }

  // A log that was not written gives an empty text, so a search for a message simply fails to find
  // it.
  std::string Log() const {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A line in the model space.
  static DwgEntityLine* Line(DwgEntityDrawing* drawing) {
    // Needs a drawing with a model space. The line is added at the end of its entities, behind
    // what the test made before.
    DwgEntityLine* line = NewDwgLine(WorldViewPtr(drawing));
    line->StartPt = {1, 2, 3};
    line->EndPt = {4, 5, 6};
    return line;
  }

  // One drawing with every entity kind, two blocks (the first inserting the
  // second, which comes later), a view showing a block, an own font, a
  // dashed layer and a wrapped synthetic path.
  DwgEntityDrawing* Everything() {
    DwgEntityDrawing* d = Standard();
    DwgEntityView* world = WorldViewPtr(d);
    DwgLayer* layer = NewDwgLayer(d);
    SetText(&layer->LayerName, u"Kerbs");
    layer->LineType = FindDwgLineType(d, u"DASHED");
    layer->LineWeight = 35;
    DwgEntityFont* font = NewDwgFont(d);
    SetText(&font->FontName, u"Notes");
    SetText(&font->Font, u"Courier");
    font->WidthFactor = 0.8;
    // The order of creation matters: the insert in "Outer" refers to "Inner", which is filed after
    // it. The reader therefore meets the reference before its target and has to resolve it later.
    DwgEntityBlock* outer = NewDwgBlock(d);
    SetText(&outer->BlockName, u"Outer");
    DwgEntityBlock* inner = NewDwgBlock(d);
    SetText(&inner->BlockName, u"Inner");
    inner->OriginPoint = {1, 1, 0};
    NewDwgCircle(inner)->Radius = 2;
    DwgEntityBlockInsert* nested = NewDwgBlockInsert(outer);
    nested->Block = inner;
    nested->ScaleX = 2;

    DwgEntityLine* line = Line(d);
    line->Attribs.Layer = layer;
    // With its own colour mode the line files RGB, line type and weight, and the scale of 2.5 is
    // far enough from 1 to be filed as well. Together they cover the optional groups of the
    // attribute block.
    line->Attribs.ColourMode = kDwgModeOwn;
    line->Attribs.RGB = 0x102030;
    line->Attribs.LineTypeScale = 2.5f;
    DwgEntityArc* arc = NewDwgArc(world);
    arc->Center = {5, 5, 0};
    arc->Radius = 3;
    arc->EndAngle = 1.5;
    NewDwgPoint(world)->Center = {7, 8, 0};
    DwgEntityPLine* pline = NewDwgPLine(world);
    pline->PLine.Add(0.0, 0.0, 0.0, 0.5);
    pline->PLine.Add(10.0, 0.0, 0.0, 0.0);
    pline->PLine.Closed = 1;
    DwgEntityText* text = NewDwgText(world);
    // One character lies above ASCII but below U+0100 and one far above, so a text that kept a
    // single byte for each character would not survive the round trip.
    SetText(&text->Text, u"Caf\u00e9 \u4e2d");
    text->TextFont = font;
    text->HorizontalAlignment = 1;
    DwgEntityEllipse* ellipse = NewDwgEllipse(world);
    ellipse->MajorAxisEndPt = {4, 0, 0};
    ellipse->MinorToMajorAxisRatio = 0.5;
    NewDwgBlockInsert(world)->Block = outer;

    DwgExternalEntity* wrapper = NewDwgExternalEntity(world, kStructIdDwgEntitySweptonPath);
    PathHeader* path = nullptr;
    EXPECT_EQ(CreatePath(0, 0, 0.0, 0, AttachDrawingSettings(d), &path), 1);
    // The path and its wrapper point at each other. The id 77 is an arbitrary mark by which the
    // path is recognised after reading.
    path->HostData.WrapperEntity = wrapper;
    path->HostData.ID = 77;
    path->HostData.DBUToDUFactorDistance = 1.0;
    GiveVehicle(path);
    // TearDown() finds paths through this pointer, so a path that is not hooked in here would not
    // be dropped.
    wrapper->EngineRecord = path;

    DwgEntityView* sheet = NewDwgView(d);
    SetText(&sheet->ViewName, u"Sheet");
    sheet->ViewBlock = outer;
    sheet->PlotSettings.PageBorder = 3;
    SetText(&sheet->PlotSettings.Notes, u"Checked");
    // This line belongs to the sheet and not to the model space, so it does not show up when the
    // model space's entities are listed.
    DwgEntityLine* own = NewDwgLine(sheet);
    own->EndPt = {1, 0, 0};
    return d;
  }

  testing_support::TempDir folder_;
  std::filesystem::path log_;
  std::optional<library_builder::Library> library_;
  std::vector<DwgEntityDrawing*> drawings_;
};

TEST_F(EntityDrawingStreamTest, EmptyDrawingIsTheHeadAClosingZeroAndTheTrailer) {
  const std::vector<uint8_t> bytes = Write(Empty());
  // The version, 104 bytes of head values, the 0 and the four check values.
  ASSERT_EQ(bytes.size(), 4u + 104u + 4u + 16u);
  EXPECT_EQ(LongAt(bytes, 0), 190010);
  EXPECT_EQ(LongAt(bytes, 4), MergeDwgDate(2026, 12, 12));
  // The closing 0 lies at 4 + 104 = 108. The check values follow at 112, 116, 120 and 124, and the
  // last one ends at byte 128, the size expected above.
  const std::vector<int32_t> tail = {LongAt(bytes, 108), LongAt(bytes, 112), LongAt(bytes, 116), LongAt(bytes, 120),
                                     LongAt(bytes, 124)};
  EXPECT_EQ(tail, (std::vector<int32_t>{0, 43510, 98565, 12545, 67590}));

  DwgEntityDrawing* copy = ReadBack(bytes);
  // No table record was filed, yet the drawing ends up with a current line type, layer and font.
  // Entities read without values of their own take them from these records.
  EXPECT_EQ(Text(copy->CurrentAttribs.LineType->LineTypeName), u"CONTINUOUS");
  EXPECT_EQ(Text(copy->CurrentAttribs.Layer->LayerName), u"0");
  EXPECT_EQ(Text(copy->CurrentFont->FontName), u"Arial");
  EXPECT_EQ(copy->Views.Head, nullptr);
  EXPECT_EQ(copy->Blocks.Head, nullptr);
  EXPECT_EQ(copy->DXFOutDecimalPlaces, 16);
  EXPECT_EQ(copy->PointSymbol, 35);
}

TEST_F(EntityDrawingStreamTest, LineTypeElementsAreFiledFromTheLastAndReadBackInOrder) {
  DwgEntityDrawing* drawing = Empty();
  DwgLineType* type = NewDwgLineType(drawing);
  SetText(&type->LineTypeName, u"DOTTED2");
  // The pattern differs from its own reverse. With a symmetric one, a reader that forgot to turn
  // the order round would go unnoticed.
  const float elements[4] = {0.25f, -0.125f, 0.0f, -0.125f};
  std::memcpy(type->SubLength, elements, sizeof elements);
  type->NumElements = 4;
  const std::vector<uint8_t> bytes = Write(drawing);
  // The count comes first and the elements follow from the last to the first: 0.25, -0.125, 0,
  // -0.125 is filed as 4, -0.125, 0, -0.125, 0.25.
  EXPECT_TRUE(Contains(bytes, Tape().Long(4).Float(-0.125f).Float(0).Float(-0.125f).Float(0.25f).bytes));

  DwgLineType* copy = FindDwgLineType(ReadBack(bytes), u"DOTTED2");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->NumElements, 4);
  EXPECT_EQ(std::vector<float>(copy->SubLength, copy->SubLength + 4), std::vector<float>(elements, elements + 4));
}

TEST_F(EntityDrawingStreamTest, ColourByBlockFilesNoOwnValuesAndTakesTheCurrentOnes) {
  DwgEntityDrawing* drawing = Standard();
  DwgEntityLine* line = Line(drawing);
  line->Attribs.RGB = 0x123456;
  line->Attribs.LineType = FindDwgLineType(drawing, u"DASHED");
  line->Attribs.LineWeight = 50;
  line->Attribs.ColourMode = kDwgModeOwn;
  const size_t withOwnValues = Write(drawing).size();
  // The line keeps its RGB, line type and weight in memory and just the mode changes, so the
  // difference in size is due to the mode alone.
  line->Attribs.ColourMode = kDwgModeByBlock;
  const std::vector<uint8_t> bytes = Write(drawing);
  // RGB, the line type's id and the line weight: 4 + 2 + 2 bytes.
  EXPECT_EQ(withOwnValues - bytes.size(), 8u);

  DwgEntityDrawing* copy = ReadBack(bytes);
  auto* read = static_cast<DwgEntityLine*>(WorldViewPtr(copy)->Entities.Head);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Attribs.ColourMode, kDwgModeByBlock);
  // The expected values are those of the copy's current attributes, not those still held by the
  // original line, because the tape no longer carries them.
  EXPECT_EQ(read->Attribs.RGB, copy->CurrentAttribs.RGB);
  EXPECT_EQ(read->Attribs.LineType, copy->CurrentAttribs.LineType);
  EXPECT_EQ(read->Attribs.LineWeight, copy->CurrentAttribs.LineWeight);
}

TEST_F(EntityDrawingStreamTest, OfSeveralCurrentRecordsTheLastReadIsCurrent) {
  // Each table filed with two records marked current, as a hand-edited or
  // damaged file may carry: the last one read is the drawing's current one.
  DwgEntityDrawing* drawing = Standard();
  // Called for its effect: the search below needs a filed line type of this name.
  GetStandardDwgLineType(drawing, u"DASHED");
  DwgLayer* walls = NewDwgLayer(drawing);
  SetText(&walls->LayerName, u"Walls");
  DwgEntityFont* mono = NewDwgFont(drawing);
  SetText(&mono->FontName, u"Mono");
  std::vector<uint8_t> bytes = Write(drawing);
  const struct {
    int32_t type;
    const char* name;
  } seconds[] = {{kStructIdDwgLineType, "DASHED"}, {kStructIdDwgLayer, "Walls"}, {kStructIdDwgEntityFont, "Mono"}};
  for (const auto& second : seconds) {
    // A table record starts with its struct id, the one-byte current flag and its name. Searching
    // for a flag of 0 also shows that the record was not current before the change.
    const std::vector<uint8_t> record = Tape().Long(second.type).Byte(0).Str(second.name).bytes;
    auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end()) << second.name;
    // The struct id takes bytes 0 to 3, so the flag is byte 4. Overwriting it in place shifts
    // nothing else in the tape.
    at[4] = 1;  // "IsCurremt"
  }
  DwgEntityDrawing* copy = ReadBack(bytes);
  ASSERT_NE(copy->CurrentLineType(), nullptr);
  ASSERT_NE(copy->CurrentLayer(), nullptr);
  ASSERT_NE(copy->CurrentFont, nullptr);
  EXPECT_EQ(Text(copy->CurrentLineType()->LineTypeName), u"DASHED");
  EXPECT_EQ(Text(copy->CurrentLayer()->LayerName), u"Walls");
  EXPECT_EQ(Text(copy->CurrentFont->FontName), u"Mono");
}

TEST_F(EntityDrawingStreamTest, LineTypeScaleNearOneIsNotFiled) {
  struct Case {
    float scale;
    // A scale that was not filed comes back as exactly 1, so 1.000005 loses its last digits on a
    // round trip.
    float read;
    bool filed;
  };
  // 1e-5 is the limit: 1.00001f lies 1.0014e-5 from 1, 1.0000099f 9.89e-6.
  const Case cases[] = {{1.000005f, 1.0f, false},   {1.5f, 1.5f, true},          {0.99f, 0.99f, true},
                        {1.0f, 1.0f, false},         {1.00001f, 1.00001f, true},  {1.0000099f, 1.0f, false},
                        {0.99999f, 0.99999f, true},  {0.9999901f, 1.0f, false}};
  // The limit works alike below 1, where floats lie about 5.96e-8 apart: 0.99999f is 168 steps
  // away, 1.0014e-5, and is filed, while 0.9999901f is 166 steps away, 9.89e-6, and is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    DwgEntityDrawing* drawing = Standard();
    DwgEntityLine* line = Line(drawing);
    line->Attribs.LineTypeScale = c.scale;
    const std::vector<uint8_t> bytes = Write(drawing);
    // The same drawing is written again with a scale of exactly 1, which gives the size without
    // the value. A filed scale adds the four bytes of a float.
    line->Attribs.LineTypeScale = 1.0f;
    EXPECT_EQ(Write(drawing).size() + (c.filed ? 4u : 0u), bytes.size());
    auto* read = static_cast<DwgEntityLine*>(WorldViewPtr(ReadBack(bytes))->Entities.Head);
    EXPECT_EQ(read->Attribs.LineTypeScale, c.read);
  }
}

TEST_F(EntityDrawingStreamTest, EverythingReadsBackAndWritesTheSameBytes) {
  DwgEntityDrawing* drawing = Everything();
  const std::vector<uint8_t> first = Write(drawing);
  DwgEntityDrawing* copy = ReadBack(first);
  // Comparing the two tapes also covers fields that no expectation names. It cannot show a value
  // that the writer leaves out both times, which is why single values are checked below as well.
  const std::vector<uint8_t> second = Write(copy);
  EXPECT_TRUE(second == first) << FirstDifference(first, second);

  // References come back as pointers, also to a block filed later.
  DwgEntityBlock* outer = FindDwgBlock(copy, u"Outer");
  DwgEntityBlock* inner = FindDwgBlock(copy, u"Inner");
  ASSERT_TRUE(outer && inner);
  auto* nested = static_cast<DwgEntityBlockInsert*>(outer->Entities.Head);
  EXPECT_EQ(nested->Block, inner);
  // The id held for a reference while reading is back at 0 once Block points at the record.
  EXPECT_EQ(nested->LoadedBlockID, 0);
  EXPECT_EQ(FindDwgView(copy, u"Sheet")->ViewBlock, outer);
  EXPECT_EQ(FindDwgLayer(copy, u"Kerbs")->LineType, FindDwgLineType(copy, u"DASHED"));
  std::vector<int32_t> kinds;
  DwgEntityText* text = nullptr;
  DwgExternalEntity* wrapper = nullptr;
  for (DwgEntity* e : Records<DwgEntity>(WorldViewPtr(copy)->Entities)) {
    kinds.push_back(DwgKindOf(e));
    if (DwgKindOf(e) == kStructIdDwgEntityText) text = static_cast<DwgEntityText*>(e);
    if (DwgKindOf(e) == kStructIdDwgEntitySweptonPath) wrapper = static_cast<DwgExternalEntity*>(e);
  }
  // The entities keep the order in which Everything() made them: line, arc, point, polyline, text,
  // ellipse, block insert and wrapped path.
  EXPECT_EQ(kinds, (std::vector<int32_t>{833, 831, 832, 834, 836, 837, 821, 900}));
  ASSERT_TRUE(text && wrapper);
  EXPECT_EQ(Text(text->Text), u"Caf\u00e9 \u4e2d");
  EXPECT_EQ(text->TextFont, FindDwgFont(copy, u"Notes"));
  auto* path = static_cast<PathHeader*>(wrapper->EngineRecord);
  ASSERT_NE(path, nullptr);
  // The path has to point at the wrapper and the settings of the copy. Pointers into the source
  // drawing would dangle once that one is dropped.
  EXPECT_EQ(path->HostData.WrapperEntity, wrapper);
  EXPECT_EQ(path->HostData.ID, 77);
  EXPECT_EQ(path->HostData.DrawingSettings, copy->Settings);
}

TEST_F(EntityDrawingStreamTest, ExportDataFileOfADrawingWritesTheSameBytesAgain) {
  const std::u16string first = U16((folder_.path() / "a.ktx").string());
  const std::u16string again = U16((folder_.path() / "b.ktx").string());
  ASSERT_EQ(WriteOutDwgEntityDrawing(Everything(), first.c_str()), 1);
  DwgEntityDrawing* copy = Empty();
  ASSERT_EQ(ReadInDwgEntityDrawing(copy, nullptr, first.c_str()), 1);
  ASSERT_EQ(WriteOutDwgEntityDrawing(copy, again.c_str()), 1);
  // The inflated bodies are compared, so the files' heads and the compressed form play no part.
  const std::vector<uint8_t> a = data_file_test::InflatedBody(data_file_test::FileBytes(folder_.path() / "a.ktx")).Bytes;
  const std::vector<uint8_t> b = data_file_test::InflatedBody(data_file_test::FileBytes(folder_.path() / "b.ktx")).Bytes;
  EXPECT_TRUE(a == b) << FirstDifference(a, b);
}

TEST_F(EntityDrawingStreamTest, NewerDataIsRefusedWithItsVersion) {
  struct Case {
    int32_t version;
    int32_t status;
    bool message;
  };
  // Write() files version 190010, so 190011 is the first newer one. The sign does not matter:
  // -190010 reads like 190010 and -190011 is refused like 190011.
  const Case cases[] = {{190011, kStatusNewerData, true},
                       {-190011, kStatusNewerData, true},
                       {190010, kStatusOk, false},
                       {-190010, kStatusOk, false}};
  const std::vector<uint8_t> bytes = Write(Empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::vector<uint8_t> tape = bytes;
    std::memcpy(tape.data(), &c.version, 4);
    // The captured command line outlives one round of the loop, so a message from the case before
    // would count for this one.
    CommandLineCapture().clear();
    DwgEntityDrawing* drawing = Standard();
    EXPECT_EQ(Read(tape, drawing), c.status);
    const bool shown = CommandLineCapture().find(u"newer version of Pathora") != std::u16string::npos;
    EXPECT_EQ(shown, c.message);
    // Newer data leaves the drawing alone.
    if (c.status == kStatusNewerData) {
      // A standard drawing has the layer "0" from the start, so a reader that emptied the drawing
      // before checking the version would lose it.
      EXPECT_NE(FindDwgLayer(drawing, u"0"), nullptr);
    }
  }
}

TEST_F(EntityDrawingStreamTest, DataCutInsideTheViewsIsCorrupt) {
  const std::vector<uint8_t> bytes = Write(Everything());
  // The closing 0 and the four check values account for 20 of the 60 bytes. The other 40 come off
  // the end of the records, where the last view lies.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 60);
  DwgEntityDrawing* drawing = Empty();
  EXPECT_EQ(Read(cut, drawing), -1);
  EXPECT_NE(Log().find("Data is corrupt"), std::string::npos);
  // The reader gives up inside the records and does not get as far as the check values, whose
  // mismatch is what logs "truncated" in the next test.
  EXPECT_EQ(Log().find("Data is truncated"), std::string::npos);
  // What was read stays.
  EXPECT_NE(FindDwgBlock(drawing, u"Outer"), nullptr);
}

TEST_F(EntityDrawingStreamTest, WrongTrailerLogsTruncatedAndCorrupt) {
  std::vector<uint8_t> bytes = Write(Empty());
  // The last byte is the high byte of 67590, so flipping its lowest bit turns the value into 67590
  // + 16777216 = 16844806. Size and records stay right, and one check value is wrong.
  bytes.back() ^= 1;
  EXPECT_EQ(Read(bytes, Empty()), -1);
  EXPECT_NE(Log().find("Data is truncated"), std::string::npos);
  EXPECT_NE(Log().find("Data is corrupt"), std::string::npos);
}

// Records the writer never makes are refused, not trusted.
TEST_F(EntityDrawingStreamTest, RecordsOutOfPlaceAreCorrupt) {
  const std::vector<uint8_t> empty = Write(Empty());
  // The version and the 104 bytes of head values, without the closing 0 that follows at byte 108,
  // so that records can be put in its place.
  const std::vector<uint8_t> head(empty.begin(), empty.begin() + 108);
  struct Case {
    const char* name;
    std::vector<uint8_t> records;
  };
  const Case cases[] = {
      {"a line outside every block and view", Tape().Long(833).bytes},
      {"eleven line-type elements",
       Tape().Long(812).Byte(0).Str("X").Short(1).Short(0).Str("").Float(1).Long(0).Long(0).Long(11).bytes},
      {"a negative element count",
       Tape().Long(812).Byte(0).Str("X").Short(1).Short(0).Str("").Float(1).Long(0).Long(0).Long(-1).bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> tape = head;
    tape.insert(tape.end(), c.records.begin(), c.records.end());
    // The tape ends with the proper closing 0 and check values, so the status of -1 is owed to the
    // record and not to the trailer.
    const std::vector<uint8_t> end = Tape().Long(0).Long(43510).Long(98565).Long(12545).Long(67590).bytes;
    tape.insert(tape.end(), end.begin(), end.end());
    EXPECT_EQ(Read(tape, Empty()), -1);
  }
}

// A wrapped object's reader must end where its "DataLength" says; the reader
// passes over what it did not take and refuses a reader that took more.
TEST_F(EntityDrawingStreamTest, WrappedObjectsEndWhereTheirLengthSays) {
  DwgEntityDrawing* drawing = Standard();
  DwgExternalEntity* wrapper = NewDwgExternalEntity(WorldViewPtr(drawing), kStructIdDwgEntitySweptonPath);
  PathHeader* path = nullptr;
  ASSERT_EQ(CreatePath(0, 0, 0.0, 0, AttachDrawingSettings(drawing), &path), 1);
  path->HostData.WrapperEntity = wrapper;
  GiveVehicle(path);
  wrapper->EngineRecord = path;
  // The line after the wrapped path shows whether the reader goes on at the right place: it is
  // readable just when the path's length was followed correctly.
  Line(drawing);
  const std::vector<uint8_t> bytes = Write(drawing);
  // "ObjectType" 900, the attribute block (13 bytes with its colour group),
  // the length, and the path's own set starting with its "DataVersion".
  size_t lengthAt = 0;
  // Counted from the struct id, 4 bytes of id and 13 of attributes put the length at 17, and its
  // own 4 bytes put the path's version at 21. The condition of 25 bytes keeps that last value
  // inside the tape, and asking for both values makes a chance match unlikely.
  for (size_t i = 0; i + 25 <= bytes.size() && lengthAt == 0; ++i)
    if (LongAt(bytes, i) == 900 && LongAt(bytes, i + 21) == 190010) lengthAt = i + 17;
  ASSERT_NE(lengthAt, 0u);
  const int32_t length = LongAt(bytes, lengthAt);

  struct Case {
    int32_t extra;  // bytes inserted after the path's set, counted in the length
    int32_t lengthChange;
    int32_t status;
  };
  // In turn: the unchanged tape; six unknown bytes that the length counts, which are passed over;
  // a length one byte short, so the path's reader takes more than it may; and a length of -1,
  // since length + (-length - 1) = -1.
  const Case cases[] = {{0, 0, 1}, {6, 6, 1}, {0, -1, -1}, {0, -length - 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengthChange);
    std::vector<uint8_t> tape = bytes;
    const int32_t newLength = length + c.lengthChange;
    std::memcpy(tape.data() + lengthAt, &newLength, 4);
    // The filler goes right behind the path's set, at the length's offset plus 4 plus the old
    // length. A count of 0 inserts nothing.
    tape.insert(tape.begin() + static_cast<std::ptrdiff_t>(lengthAt + 4 + static_cast<size_t>(length)), c.extra,
                0xEE);
    DwgEntityDrawing* copy = Empty();
    EXPECT_EQ(Read(tape, copy), c.status);
    if (c.status == 1) {
      const std::vector<DwgEntity*> entities = Records<DwgEntity>(WorldViewPtr(copy)->Entities);
      ASSERT_EQ(entities.size(), 2u);
      EXPECT_EQ(DwgKindOf(entities[1]), kStructIdDwgEntityLine);
    }
  }
}

// Tapes of older layouts, built value by value.
TEST_F(EntityDrawingStreamTest, OlderLayoutsReadByTheirVersion) {
  struct Case {
    int32_t version;
    bool extraHeadLongs;    // 1 + 19 unused int32 in the head
    bool pageBorder;        // views file "PageBorder"
    bool colourGroupWhenSet;  // the attribute group is present when bit 0 is set
    bool reactor;           // attribute blocks end with "ReactorID"
    int32_t dxfFormatFiled;
    // Version 600 numbers the formats differently: a filed 6 is read as 1 and a filed 2 stays 2.
    // From 601 on a 6 is kept.
    int32_t dxfFormat;
    // The tape files the same view values for each version. Up to 88000 the mode read has the bit
    // 0x20 in addition, giving 0x21, and from 88001 it is 0x1.
    int32_t paperMode;
    // The filed 4, or 0 where the layout has no such value.
    int32_t pageBorderRead;
  };
  // Neighbouring rows enclose the changes: 675 brings the page border and turns the meaning of the
  // attribute bit round, 701 drops the 20 unused values, 88001 changes the paper mode and 92300
  // adds the reactor id.
  const Case cases[] = {
      {600, true, false, true, false, 6, 1, 0x21, 0},
      {600, true, false, true, false, 2, 2, 0x21, 0},
      {601, true, false, true, false, 6, 6, 0x21, 0},
      // Each layout change at its first version and the version before it.
      {674, true, false, true, false, 6, 6, 0x21, 0},
      {675, true, true, false, false, 6, 6, 0x21, 4},
      {700, true, true, false, false, 6, 6, 0x21, 4},
      {701, false, true, false, false, 6, 6, 0x21, 4},
      {88000, false, true, false, false, 6, 6, 0x21, 4},
      {88001, false, true, false, false, 6, 6, 0x1, 4},
      {92299, false, true, false, false, 6, 6, 0x1, 4},
      {92300, false, true, false, true, 6, 6, 0x1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Tape t;
    t.Long(c.version).Long(MergeDwgDate(2001, 2, 3));
    t.Short(0).Long(0xFFFFFF).Short(2).Short(2).Short(0).Float(1).Float(1);
    // The drawing unit as these versions filed it: five int32, two texts and
    // a factor (no unit).
    t.Long(0).Long(0).Long(0).Long(0).Long(0).Str("").Str("").Double(0);
    t.Double(1);
    t.Long(0).Long(1).Long(0);
    // Unused values are filed as -1 here and below. A reader that did not pass over them would
    // take them for the values that follow and go wrong visibly.
    if (c.extraHeadLongs) t.Long(-1);
    t.Long(0).Long(0).Long(16).Long(c.dxfFormatFiled).Long(0).Long(0).Long(0);
    t.Double(0.25).Long(35).Double(1).Double(0);
    if (c.extraHeadLongs)
      for (int32_t i = 0; i < 19; ++i) t.Long(-1);
    // A layer, then the model space with one line of its own colour.
    t.Long(811).Byte(1).Str("Walls").Short(1).Short(0).Long(9).Long(0).Long(0xFF).Short(0).Short(0);
    t.Long(814).Str("**WORLD**").Point(0, 0, 0).Double(10).Double(0).Long(0).Long(0).Long(0).Long(0);
    t.Point(0, 0, 0).Double(10).Double(10).Long(0).Point(0, 0, 0).Double(10).Double(10);
    t.Double(0).Double(100).Double(0).Double(100).Short(0).Long(0).Long(1);
    if (c.pageBorder) t.Long(4);
    t.Long(0).Long(0).Double(0).Double(0).Double(0).Double(0).Long(0x7FB).Long(-2);
    for (int32_t i = 0; i < 9; ++i) t.Str("");
    // The bit changes its meaning at 675: before, a set bit announces the colour group, and
    // afterwards a clear one does. The group itself follows in both cases.
    const uint8_t flags = c.colourGroupWhenSet ? 0x01 : 0x00;
    // The leading 1 is the id under which the layer "Walls" was filed above. Layer id, flags and
    // colour group take 2 + 1 + 8 = 11 bytes, and the reactor id brings the block to 13.
    t.Long(833).Short(1).Byte(flags).Long(0x0000FF).Short(0).Short(25);
    if (c.reactor) t.Short(9);
    t.Point(0, 0, 0).Point(1, 1, 0);
    // The first 0 ends the entities of the view and the second one the drawing's records. The
    // check values follow.
    t.Long(0).Long(0).Long(43510).Long(98565).Long(12545).Long(67590);

    DwgEntityDrawing* drawing = Empty();
    ASSERT_EQ(Read(t.bytes, drawing), 1);
    EXPECT_EQ(drawing->DXFFormat, c.dxfFormat);
    EXPECT_EQ(drawing->FileDate, MergeDwgDate(2001, 2, 3));
    DwgEntityView* world = FindDwgView(drawing, u"**WORLD**");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->PlotSettings.PaperMode, c.paperMode);
    EXPECT_EQ(world->PlotSettings.PageBorder, c.pageBorderRead);
    EXPECT_EQ(world->PlotSettings.TitleFlags, 0x7FB);
    auto* line = static_cast<DwgEntityLine*>(world->Entities.Head);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Attribs.RGB, 0x0000FF);
    EXPECT_EQ(line->Attribs.LineWeight, 25);
    EXPECT_EQ(line->Attribs.ReactorID, c.reactor ? 9 : 0);
    EXPECT_EQ(line->Attribs.Layer, FindDwgLayer(drawing, u"Walls"));
    EXPECT_EQ(line->EndPt.x, 1.0);
  }
}

}  // namespace

}  // namespace db_entity_drawing_stream_test
}  // namespace
