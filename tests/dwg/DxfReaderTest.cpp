// The DXF reader: the writer's own files at every level, line ends and long
// lines, bad group codes, extrusion, the summary message, header variables,
// text encodings, hand-made files shaped as other programs write them,
// malformed files, and the text control codes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "DxfTestSupport.h"
#include "EngineFixture.h"

namespace {

using drawing_test::Name;
using drawing_test::Near;
using drawing_test::Records;
using drawing_test::Text;
using dxf_test::DataFile;
using dxf_test::DxfTest;
using dxf_test::P;
using dxf_test::pi;
using testing_support::CommandLineCapture;

// A file of groups, each line ending with `end`.
std::string File(const std::vector<std::pair<int32_t, std::string>>& groups, const std::string& end = "\r\n") {
  std::string text;
  // A group is two lines, the code and then its value: {0, "LINE"} becomes "0\r\nLINE\r\n". The
  // last group ends with a line end too.
  for (const auto& [code, value] : groups) text += std::to_string(code) + end + value + end;
  return text;
}

// A file with only an ENTITIES section holding these groups.
std::string EntitiesFile(const std::vector<std::pair<int32_t, std::string>>& groups) {
  // There is no header and no table, so the version is not given and a layer or style named by an
  // entity is not defined by the file.
  std::vector<std::pair<int32_t, std::string>> all = {{0, "SECTION"}, {2, "ENTITIES"}};
  all.insert(all.end(), groups.begin(), groups.end());
  all.push_back({0, "ENDSEC"});
  all.push_back({0, "EOF"});
  return File(all);
}

// The kind numbers in list order, so one comparison checks both what was read and its order. In
// these tests 821 is an insert, 830 a circle, 831 an arc, 832 a point, 833 a line, 834 a polyline,
// 836 a text and 837 an ellipse.
std::vector<int32_t> Kinds(const LinkedList& entities) {
  std::vector<int32_t> kinds;
  for (DwgEntity* e : Records<DwgEntity>(entities)) kinds.push_back(DwgKindOf(e));
  return kinds;
}

// Gives null when the model space holds no entity of the kind. The cast is not checked, so T has
// to fit `kind`; DwgEntity will do where only the shared attributes are read.
template <typename T>
T* FirstOf(DwgEntityDrawing* drawing, int32_t kind) {
  for (DwgEntity* e : Records<DwgEntity>(WorldViewPtr(drawing)->Entities))
    if (DwgKindOf(e) == kind) return static_cast<T*>(e);
  return nullptr;
}

class DxfReaderTest : public DxfTest {
 protected:
  void SetUp() override {
    DxfTest::SetUp();
    // The tests judge a read by its messages as well as its drawing, so text left from before
    // would make Printed true without cause.
    CommandLineCapture().clear();
  }
  static bool Printed(const std::u16string& text) { return CommandLineCapture().find(text) != std::u16string::npos; }
  // The text has to match the printed message letter for letter, its spelling included.
  static bool ReadFailed() { return Printed(u"An error occured while reading"); }
  DwgEntityDrawing* ReadData(const char* name) {
    return Keep(ReadDXF(testing_support::U16(DataFile(name).string()).c_str()));
  }
};

// The test kind's DXF output: one circle.
int32_t DrawACircle(void* writerContext, void* owner, void* wrapper, EmitFn primitive) {
  // Fills a draw context with one circle and passes it to the writer's own callback. The writer's
  // context travels as the sink data, which is how the callback gets at the file being written,
  // and the callback's result is returned unchanged.
  DoFuncData context;
  context.EmitPrimitive = primitive;
  context.SinkData = writerContext;
  context.TargetDrawing = owner;
  context.ParentEntity = wrapper;
  context.PrimitiveKind = kPrimitiveCircle;
  context.CircleCentre = P(40, 40);
  context.CircleRadius = 4;
  return primitive(&context);
}

TEST_F(DxfReaderTest, TheWritersFilesReadBackAtEveryLevel) {
  FillWithEverything();
  // The wrapped object does not come back as one. Its kind draws a circle through the handler set
  // below, so each list of kinds ends with 830.
  NewWrapped(world_);
  kind_->DxfOutFunc = reinterpret_cast<EntityHandlerFn>(&DrawACircle);
  struct Case {
    int32_t level;
    std::vector<int32_t> kinds;  // of the model space, in order
    std::u16string block;
  };
  // Level 0 has no ellipses, so two polylines (834) stand where the higher levels give 837. Levels
  // 0 and 1 write the block name in capitals, POST; level 2 keeps Post.
  const Case cases[] = {
      {0, {821, 833, 830, 831, 832, 834, 836, 834, 834, 830}, u"POST"},
      {1, {821, 833, 830, 831, 832, 834, 836, 837, 837, 830}, u"POST"},
      {2, {821, 833, 830, 831, 832, 834, 836, 837, 837, 830}, u"Post"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    WriteAt(c.level);
    DwgEntityDrawing* read = Read("out.dxf");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), c.kinds);
    EXPECT_EQ(drawing_test::Names<DwgLayer>(read->Layers),
              (std::vector<std::u16string>{u"0", u"Layer\u4e2d", u"Dashed"}));
    EXPECT_EQ(drawing_test::Names<DwgLineType>(read->LineTypes),
              (std::vector<std::u16string>{u"BYBLOCK", u"BYLAYER", u"CONTINUOUS", u"DIVIDE", u"DASHDOT", u"DOT",
                                           u"DASHED"}));
    EXPECT_EQ(drawing_test::Names<DwgEntityFont>(read->Fonts), std::vector<std::u16string>{u"Arial"});
    EXPECT_EQ(drawing_test::Names<DwgEntityBlock>(read->Blocks),
              (std::vector<std::u16string>{u"*MODEL_SPACE", u"*PAPER_SPACE", c.block}));
    EXPECT_EQ(Kinds(FindDwgBlock(read, c.block.c_str())->Entities), (std::vector<int32_t>{830, 833}));
    // References come back as pointers.
    auto* insert = FirstOf<DwgEntityBlockInsert>(read, kStructIdDwgEntityBlockInsert);
    // Compared as pointers: an insert has to lead to the very block in the table of the drawing
    // that was read, not to a copy with the same name.
    EXPECT_EQ(insert->Block, FindDwgBlock(read, c.block.c_str()));
    EXPECT_NEAR(insert->RotationAngleXY, pi / 2, 1e-12);
    auto* line = FirstOf<DwgEntityLine>(read, kStructIdDwgEntityLine);
    EXPECT_EQ(line->Attribs.Layer, FindDwgLayer(read, u"Dashed"));
    EXPECT_EQ(line->Attribs.RGB, 0x0000FF);
    EXPECT_EQ(FindDwgLayer(read, u"Dashed")->LineType, FindDwgLineType(read, u"DASHED"));
    auto* text = FirstOf<DwgEntityText>(read, kStructIdDwgEntityText);
    EXPECT_EQ(Text(text->Text), u"Caf\u00e9 \u4e2d");
    EXPECT_EQ(text->Attribs.Layer, FindDwgLayer(read, u"Layer\u4e2d"));
    EXPECT_EQ(text->TextFont, FindDwgFont(read, u"Arial"));
    auto* pline = FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine);
    EXPECT_TRUE(geometry_test::SamePolyline(pline->PLine, {{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.25}}));
    // Nothing in the files is outside what was written.
    EXPECT_FALSE(Printed(u"unsupported"));
  }
  // The kind's functions were only looked up by the fixture, so the handler is taken off again
  // when the test is done with it.
  kind_->DxfOutFunc = nullptr;
}

// Files written before the writer used the standard subclass markers spell
// them "KvDb...": they read as the same drawing.
TEST_F(DxfReaderTest, EitherSpellingOfTheSubclassMarkersReadsTheSameDrawing) {
  FillWithEverything();
  const std::string standard = WriteAt(2);
  std::string other = standard;
  int32_t renamed = 0;
  for (size_t at = other.find("100\r\nAcDb"); at != std::string::npos; at = other.find("100\r\nAcDb", at + 1)) {
    // "100\r\n" is five characters long, so at + 5 is the start of the four letters to replace.
    // The new ones are as many, so the rest of the text keeps its place while the search goes on.
    other.replace(at + 5, 4, "KvDb");
    ++renamed;
  }
  // Without enough replacements the two files would be almost the same, and their equal readings
  // would prove nothing.
  ASSERT_GT(renamed, 20);
  DwgEntityDrawing* left = ReadText(standard, "standard.dxf");
  DwgEntityDrawing* right = ReadText(other, "other.dxf");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(Kinds(WorldViewPtr(right)->Entities), Kinds(WorldViewPtr(left)->Entities));
  // Compared with a fixed list as well, because two readings that both lost an entity would still
  // equal each other.
  EXPECT_EQ(Kinds(WorldViewPtr(right)->Entities), (std::vector<int32_t>{821, 833, 830, 831, 832, 834, 836, 837, 837}));
  EXPECT_EQ(drawing_test::Names<DwgLayer>(right->Layers), drawing_test::Names<DwgLayer>(left->Layers));
  EXPECT_EQ(drawing_test::Names<DwgLineType>(right->LineTypes), drawing_test::Names<DwgLineType>(left->LineTypes));
  EXPECT_EQ(drawing_test::Names<DwgEntityBlock>(right->Blocks), drawing_test::Names<DwgEntityBlock>(left->Blocks));
  auto* arc = FirstOf<DwgEntityArc>(right, kStructIdDwgEntityArc);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->Radius, 3, 1e-12);
  auto* text = FirstOf<DwgEntityText>(right, kStructIdDwgEntityText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(text->Text), u"Caf\u00e9 \u4e2d");
  EXPECT_FALSE(Printed(u"unsupported"));
}

TEST_F(DxfReaderTest, LineEndsOfEveryKindReadAlikeAndBlanksStay) {
  const std::vector<std::pair<int32_t, std::string>> groups = {
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {1, "  two blanks  "}, {0, "ENDSEC"}, {0, "EOF"}};
  // Both two-character ends have to count as one line end. Taken as two, they would put an empty
  // line between a code and its value, and the reader would lose step.
  for (const std::string end : {"\r\n", "\n", "\r", "\n\r"}) {
    SCOPED_TRACE(end.size());
    DwgEntityDrawing* read = ReadText(File(groups, end));
    ASSERT_NE(read, nullptr);
    auto* text = FirstOf<DwgEntityText>(read, kStructIdDwgEntityText);
    ASSERT_NE(text, nullptr);
    // Only the line end is cut from a value; the blanks before and after the words belong to the
    // text.
    EXPECT_EQ(Text(text->Text), u"  two blanks  ");
  }
}

TEST_F(DxfReaderTest, AValueLineKeepsItsFirst745Bytes) {
  const std::string name(2000, 'n');
  DwgEntityDrawing* read = ReadText(EntitiesFile({{0, "TEXT"}, {1, name}, {40, "3.5"}}));
  ASSERT_NE(read, nullptr);
  auto* text = FirstOf<DwgEntityText>(read, kStructIdDwgEntityText);
  EXPECT_EQ(Text(text->Text), std::u16string(745, u'n'));
  // The group after the long line is read properly, so the remaining 1,255 bytes were skipped and
  // not taken for the next group code.
  EXPECT_EQ(text->Height, 3.5);
}

// The bound on a value line, at it and a step either side.
TEST_F(DxfReaderTest, AValueLineIsKeptUpToTheBound) {
  for (const size_t bytes : {744u, 745u, 746u}) {
    SCOPED_TRACE(bytes);
    DwgEntityDrawing* read = ReadText(EntitiesFile({{0, "TEXT"}, {1, std::string(bytes, 'v')}, {40, "2"}}));
    ASSERT_NE(read, nullptr);
    auto* text = FirstOf<DwgEntityText>(read, kStructIdDwgEntityText);
    ASSERT_NE(text, nullptr);
    // 744 and 745 bytes come back whole and 746 loses its last one. The height that follows shows
    // that the reader is still in step in all three cases.
    EXPECT_EQ(Text(text->Text), std::u16string(std::min<size_t>(bytes, 745), u'v'));
    EXPECT_EQ(text->Height, 2.0);
  }
}

// A style's family and flags come from the system's own extended data only:
// another application's data after it is not taken for them.
TEST_F(DxfReaderTest, OnlyTheSystemsExtendedDataDescribesAStyle) {
  // "Ours" carries data under two application names, and only the first may count. "Plain" has the
  // same groups without any name before them, which also shows that the name given in one style
  // does not carry over to the next.
  DwgEntityDrawing* read = ReadText(File({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"},
      {0, "STYLE"}, {2, "Ours"}, {71, "6"}, {1001, "KOVEX"}, {1000, "Family"}, {1071, "16777216"},
      {1001, "OTHERAPP"}, {1000, "Theirs"}, {1071, "3"},
      {0, "STYLE"}, {2, "Plain"}, {1000, "Stray"}, {1071, "5"},
      {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_NE(read, nullptr);
  DwgEntityFont* ours = FindDwgFont(read, u"Ours");
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(Text(ours->Font), u"Family");
  // 16777216 is 0x1000000, the bit that makes the style italic. The 6 in group 71 splits into 2
  // for backwards and 4 for upside down, and those fields keep the bit's value instead of 1.
  EXPECT_EQ(ours->KovexExtendedDataFlags, 16777216);
  EXPECT_EQ(ours->Italic, 1);
  EXPECT_EQ(ours->Backwards, 2);
  EXPECT_EQ(ours->UpsideDown, 4);
  DwgEntityFont* plain = FindDwgFont(read, u"Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Text(plain->Font), u"");
  EXPECT_EQ(plain->KovexExtendedDataFlags, 0);
}

TEST_F(DxfReaderTest, BadGroupCodesFailTheRead) {
  // A negative code, digits followed by a letter, an empty line and a number beyond 32 bits. Each
  // must be refused outright; reading "1a" as 1 would let a damaged file pass as a sound one.
  for (const char* code : {"-1", "1a", "", "99999999999"}) {
    SCOPED_TRACE(code);
    CommandLineCapture().clear();
    // Only the code line differs between the cases, so the failure can be put down to it.
    const std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + std::string(code) + "\r\nLINE\r\n0\r\nEOF\r\n";
    EXPECT_EQ(ReadText(text), nullptr);
    EXPECT_TRUE(ReadFailed());
  }
}

TEST_F(DxfReaderTest, EntitiesSeenFromBelowAreMirroredAndOthersDropped) {
  // Group 230 is the z of the extrusion direction. With -1 the entity is drawn in a system seen
  // from below, whose x axis runs the other way, so x changes its sign. The circle's direction is
  // (1, 0, 0), which stands it on edge, and it cannot be kept as a circle in the plane.
  DwgEntityDrawing* read = ReadText(EntitiesFile({
      {0, "ARC"},      {10, "10"},     {20, "0"},     {40, "5"},     {50, "0"},     {51, "90"},   {230, "-1"},
      {0, "CIRCLE"},   {10, "1"},      {20, "1"},     {40, "1"},     {210, "1"},    {230, "0"},
      {0, "LWPOLYLINE"}, {10, "1"},    {20, "0"},     {42, "0.5"},   {10, "2"},     {20, "0"},    {230, "-1"},
      {0, "TEXT"},     {10, "3"},      {20, "1"},     {72, "2"},     {11, "5"},     {21, "1"},    {1, "t"},
      {230, "-1"},
      {0, "LINE"},     {10, "3"},      {20, "1"},     {11, "4"},     {21, "1"},     {230, "-1"},
  }));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{831, 834, 836, 833}));
  auto* arc = FirstOf<DwgEntityArc>(read, kStructIdDwgEntityArc);
  EXPECT_TRUE(Near(arc->Center, P(-10, 0)));
  // Mirroring turns an angle a into 180 - a degrees, and start and end change places so that the
  // arc still runs anticlockwise: 0 to 90 becomes 90 to 180.
  EXPECT_NEAR(arc->StartAngle, pi / 2, 1e-12);
  EXPECT_NEAR(arc->EndAngle, pi, 1e-12);
  auto* pline = FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine);
  // Both x values change sign, and so does the bulge, because a mirrored arc bends to the other
  // side.
  EXPECT_TRUE(geometry_test::SamePolyline(pline->PLine, {{-1, 0, -0.5}, {-2, 0, 0}}));
  auto* text = FirstOf<DwgEntityText>(read, kStructIdDwgEntityText);
  EXPECT_TRUE(Near(text->InsertPoint, P(-3, 1)));
  EXPECT_TRUE(Near(text->JustificationPoint, P(-5, 1)));
  // The text was aligned right (72 is 2). Mirrored, it is aligned left, which is 0.
  EXPECT_EQ(text->HorizontalAlignment, 0);
  // A line is in world coordinates already.
  auto* line = FirstOf<DwgEntityLine>(read, kStructIdDwgEntityLine);
  EXPECT_TRUE(Near(line->StartPt, P(3, 1)));
  // The dropped circle counts among the unsupported, not the imported.
  EXPECT_TRUE(Printed(u"1 unsupported extruded entities were found."));
  EXPECT_TRUE(Printed(u"4 entities successfully imported.  1 unsupported entities ignored."));
}

// A light polyline is closed by bit 1 of its flags (70) and by nothing else;
// 128 (linetype generation) leaves it open.
TEST_F(DxfReaderTest, ALightPolylineIsClosedByTheFirstBitOfItsFlags) {
  // 129 is 128 + 1 and closes the polyline, 128 alone does not. Comparing the whole value with 1
  // would miss the first, and testing for anything but zero would wrongly close the second.
  for (const auto& [flags, closed] : {std::pair{"1", 1}, {"0", 0}, {"129", 1}, {"128", 0}}) {
    SCOPED_TRACE(flags);
    DwgEntityDrawing* read = ReadText(EntitiesFile({{0, "LWPOLYLINE"}, {90, "3"}, {70, flags}, {43, "1.0"},
                                                    {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}}));
    ASSERT_NE(read, nullptr);
    auto* pline = FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine);
    ASSERT_NE(pline, nullptr);
    EXPECT_EQ(pline->PLine.Closed, closed);
    // Closing sets the flag and adds no vertex, so there are three either way.
    EXPECT_EQ(sPLine::Vertexes(&pline->PLine), 3);
  }
}

TEST_F(DxfReaderTest, TheSummaryNamesWhatWasLeftOut) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, std::string>> groups;
    std::vector<std::u16string> printed;
    bool nothingElse;  // no other message
  };
  // A type is named once, in the order it first appears, but every entity is counted: two faces, a
  // 3DSOLID and a SOLID make 4. VERTEX and SEQEND are parts of their polyline and count as neither
  // imported nor ignored. The path objects have a message of their own.
  const Case cases[] = {
      {"only faces", {{0, "3DFACE"}, {8, "0"}, {0, "3DFACE"}}, {u"No usable entities were found"}, true},
      {"faces and a line",
       {{0, "3DFACE"}, {0, "LINE"}, {0, "3DFACE"}, {0, "3DSOLID"}, {0, "SOLID"}},
       {u"The following unsupported entity types were found: 3DFACE, 3DSOLID, SOLID\r\n",
        u"1 entities successfully imported.  4 unsupported entities ignored."},
       false},
      {"a polyline and its end", {{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}}, {}, true},
      {"path objects",
       {{0, "LINE"}, {0, "SWEPTONPATHDATA"}, {0, "PATHORAPATHDATA"}},
       {u"2 unsupported Pathora path object(s) were found.",
        u"1 entities successfully imported.  2 unsupported entities ignored."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case looks for messages that another case may have printed, so it starts with none.
    CommandLineCapture().clear();
    ASSERT_NE(ReadText(EntitiesFile(c.groups)), nullptr);
    for (const std::u16string& text : c.printed) EXPECT_TRUE(Printed(text)) << testing_support::U8(text);
    if (c.nothingElse) {
      EXPECT_EQ(CommandLineCapture().find(u"unsupported"), std::u16string::npos);
      // The output is empty exactly when the case expects no text: the lone polyline prints
      // nothing at all, while the file of faces prints its one message.
      EXPECT_EQ(CommandLineCapture().empty(), c.printed.empty());
    }
  }
}

TEST_F(DxfReaderTest, TheCurrentLayerAndLineTypeAreAppliedAtTheEnd) {
  // The header comes before the tables, so "walls" and "dashed" name records that have not been
  // read yet. The reader has to hold the names until the end, and it matches them whatever their
  // case.
  DwgEntityDrawing* read = ReadText(File({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$CLAYER"}, {8, "walls"}, {9, "$CELTYPE"}, {6, "dashed"},
      {9, "$CECOLOR"}, {62, "-1"}, {9, "$PDSIZE"}, {40, "-2"}, {9, "$LIMMAX"}, {10, "50"}, {20, "-5"},
      {9, "$CELWEIGHT"}, {370, "-3"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "WALLS"}, {62, "3"}, {0, "LAYER"}, {2, "Walls"}, {62, "-4"},
      {70, "5"}, {290, "0"}, {370, "-2"}, {0, "ENDTAB"},
      // A style of a shape file is dropped.
      {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "SHAPES"}, {70, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "WALLS"}, {0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_NE(read, nullptr);
  const std::vector<DwgLayer*> layers = Records<DwgLayer>(read->Layers);
  // WALLS and Walls both stay, though they are the same name to a search. The current layer is
  // then the last of them, while an entity takes the first.
  ASSERT_EQ(layers.size(), 2u);
  // The last layer of the name.
  EXPECT_EQ(read->CurrentAttribs.Layer, layers[1]);
  EXPECT_EQ(read->CurrentAttribs.LineType, FindDwgLineType(read, u"DASHED"));
  EXPECT_EQ(read->CurrentAttribs.LineTypeMode, kDwgModeOwn);
  EXPECT_EQ(read->CurrentAttribs.ColourMode, kDwgModeOwn);
  // The sign of -1 is dropped and the colour is pen 1.
  EXPECT_EQ(read->CurrentAttribs.RGB, GetRGBFromKovexPen(1));
  EXPECT_EQ(read->CurrentAttribs.LineWeightMode, kDwgModeOwn);
  EXPECT_EQ(read->CurrentAttribs.LineWeight, 0);  // -3, the default weight
  // Negative sizes are not taken over: the point size -2 becomes 0, as does the limit -5 in y
  // below, while the x of the same limit, 50, is kept.
  EXPECT_EQ(read->PointSize, 0.0);
  EXPECT_EQ(WorldViewPtr(read)->LimitsMaxX, 50.0);
  EXPECT_EQ(WorldViewPtr(read)->LimitsMaxY, 0.0);
  // On, plotted; off, frozen, locked and not plotted.
  EXPECT_EQ(layers[0]->Flags, kDwgLayerOn | kDwgLayerPlotted);
  // Each flag comes from its own group: 62 is -4, whose sign turns the layer off and whose 4 is
  // the pen; 70 is 5, which is 1 for frozen and 4 for locked; 290 is 0, so the layer is not
  // plotted.
  EXPECT_EQ(layers[1]->Flags, kDwgLayerFrozen | kDwgLayerLocked);
  EXPECT_EQ(layers[1]->RGB, GetRGBFromKovexPen(4));
  EXPECT_EQ(FindDwgFont(read, u"SHAPES"), nullptr);
  // The line found the first layer of its name.
  EXPECT_EQ(FirstOf<DwgEntity>(read, kStructIdDwgEntityLine)->Attribs.Layer, layers[0]);
}

// The current line type: by layer, by block (in any case, blanks trimmed) or
// a line type of its own.
TEST_F(DxfReaderTest, TheCurrentLineTypeModeFollowsItsName) {
  struct Case {
    const char* value;
    int16_t mode;
    bool ownLineType;
  };
  // The two reserved names are recognised in any case and with blanks around them. Every other
  // name is a line type of the drawing and gives the mode for an own one.
  const Case cases[] = {
      {"BYLAYER", kDwgModeByLayer, false}, {"ByLayer", kDwgModeByLayer, false},
      {"BYBLOCK", kDwgModeByBlock, false}, {"  byblock  ", kDwgModeByBlock, false},
      {"DASHED", kDwgModeOwn, true},       {"ZIGZAG", kDwgModeOwn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // DASHED and ZIGZAG are both in the file's own table, so an own line type can be found and a
    // null pointer would be the reader's doing.
    DwgEntityDrawing* read = ReadText(File({{0, "SECTION"}, {2, "HEADER"}, {9, "$CELTYPE"}, {6, c.value},
                                            {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},
                                            {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {0, "LTYPE"}, {2, "ZIGZAG"},
                                            {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CurrentAttribs.LineTypeMode, c.mode);
    // For the two reserved names only the mode is checked; which line type the pointer holds then
    // is left open.
    if (c.ownLineType) {
      ASSERT_NE(read->CurrentAttribs.LineType, nullptr);
      EXPECT_EQ(read->CurrentAttribs.LineType, FindDwgLineType(read, testing_support::U16(c.value).c_str()));
    }
  }
}

TEST_F(DxfReaderTest, LineWeightsOfEntitiesAndLayers) {
  struct Case {
    const char* value;  // none: no weight given
    int16_t mode;
    int16_t weight;     // of an entity's own weight and of the layer
  };
  // The negative values are modes: -1 by layer, -2 by block, -3 the default weight, which is kept
  // as an own weight of 0. Others are hundredths of a millimetre, so 25 is 0.25 mm.
  const Case cases[] = {
      {nullptr, kDwgModeByLayer, 0}, {"-1", kDwgModeByLayer, 0}, {"-2", kDwgModeByBlock, 0},
      {"-3", kDwgModeOwn, 0},        {"25", kDwgModeOwn, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    // The same weight goes to the layer and to the line on it, so one file checks both ways of
    // reading the group.
    std::vector<std::pair<int32_t, std::string>> layer = {{0, "LAYER"}, {2, "L"}};
    std::vector<std::pair<int32_t, std::string>> line = {{0, "LINE"}, {8, "L"}};
    if (c.value) {
      layer.push_back({370, c.value});
      line.push_back({370, c.value});
    }
    std::vector<std::pair<int32_t, std::string>> groups = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
    groups.insert(groups.end(), layer.begin(), layer.end());
    groups.insert(groups.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    groups.insert(groups.end(), line.begin(), line.end());
    groups.insert(groups.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    DwgEntityDrawing* read = ReadText(File(groups));
    ASSERT_NE(read, nullptr);
    const DwgEntity* entity = FirstOf<DwgEntity>(read, kStructIdDwgEntityLine);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->Attribs.LineWeightMode, c.mode);
    // A weight means something only with the own mode, so in the other modes it is not compared.
    if (c.mode == kDwgModeOwn) {
      EXPECT_EQ(entity->Attribs.LineWeight, c.weight);
    }
    ASSERT_NE(entity->Attribs.Layer, nullptr);
    // A layer has no mode to fall back on: every negative value, like no value, gives it the
    // weight 0.
    EXPECT_EQ(entity->Attribs.Layer->LineWeight, c.weight);
  }
}

TEST_F(DxfReaderTest, TextIsReadInTheCodePageOfTheVersion) {
  struct Case {
    const char* version;  // none: no header
    std::string value;
    std::u16string text;
  };
  // Up to AC1015, and without a version, bytes are Windows-1252, where E9 is an e acute and 80 the
  // euro sign; AC1021 is UTF-8. An escape needs a capital U but takes hex digits of either case.
  // It may be short: \U+4E is N. With no digits at all, or an unknown letter, the characters stay
  // as they are, and \M+1B0A1 gives the character B0A1.
  const Case cases[] = {
      {nullptr, "Caf\xe9 \x80", u"Caf\u00e9 \u20ac"},
      {"AC1015", "Caf\xe9 \\U+4E2D \\u+4e2d \\U+4e2d", u"Caf\u00e9 \u4e2d \\u+4e2d \u4e2d"},
      {"AC1021", "Caf\xc3\xa9 \xe4\xb8\xad \\U+00E9", u"Caf\u00e9 \u4e2d \u00e9"},
      {"AC1015", "end \\U+4E", u"end N"},
      {"AC1015", "\\M+1B0A1 \\U+ \\X", u"\uB0A1 \\U+ \\X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::pair<int32_t, std::string>> groups;
    // Leaving out the whole header section is how a file without a version is made.
    if (c.version) groups = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, c.version}, {0, "ENDSEC"}};
    const std::vector<std::pair<int32_t, std::string>> rest = {
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {1, c.value}, {0, "ENDSEC"}, {0, "EOF"}};
    groups.insert(groups.end(), rest.begin(), rest.end());
    DwgEntityDrawing* read = ReadText(File(groups));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Text(FirstOf<DwgEntityText>(read, kStructIdDwgEntityText)->Text), c.text);
  }
}

// Older versions declare the code page, but text that only UTF-8 explains
// (well-formed, beyond ASCII) reads as UTF-8: both forms of a character read
// as that character. Text that is not such UTF-8 stays in the code page.
TEST_F(DxfReaderTest, OlderVersionsReadUtf8TextAsUtf8) {
  struct Case {
    const char* Name;
    const char* Version;  // none: no header
    std::string Value;
    std::u16string Text;
  };
  // The value is judged as a whole: one lone E9 puts the sound pair C3 A9 beside it back into the
  // code page too. C0 AF is longer than its character needs, ED A0 80 is half of a surrogate pair
  // and E4 B8 lacks its third byte, so none of these is well-formed UTF-8.
  const Case cases[] = {
      {"e acute in UTF-8", "AC1015", "Caf\xc3\xa9", u"Caf\u00e9"},
      {"e acute in the code page", "AC1015", "Caf\xe9", u"Caf\u00e9"},
      {"a CJK character in UTF-8", "AC1015", "\xe4\xb8\xad", u"\u4e2d"},
      {"a CJK character escaped", "AC1015", "\\U+4E2D", u"\u4e2d"},
      {"UTF-8 in a file without a version", nullptr, "\xe4\xb8\xad \xc3\xa9", u"\u4e2d \u00e9"},
      {"UTF-8 and an escape", "AC1015", "\xc3\xa9 \\U+4E2D", u"\u00e9 \u4e2d"},
      {"UTF-8 beside a code page byte", "AC1015", "\xc3\xa9 \xe9", u"\u00c3\u00a9 \u00e9"},
      {"an overlong form", "AC1015", "\xc0\xaf", u"\u00c0\u00af"},
      {"a surrogate", "AC1015", "\xed\xa0\x80", u"\u00ed\u00a0\u20ac"},
      {"a cut sequence", "AC1015", "\xe4\xb8", u"\u00e4\u00b8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<int32_t, std::string>> groups;
    if (c.Version) groups = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, c.Version}, {0, "ENDSEC"}};
    const std::vector<std::pair<int32_t, std::string>> rest = {
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {1, c.Value}, {0, "ENDSEC"}, {0, "EOF"}};
    groups.insert(groups.end(), rest.begin(), rest.end());
    DwgEntityDrawing* read = ReadText(File(groups));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Text(FirstOf<DwgEntityText>(read, kStructIdDwgEntityText)->Text), c.Text);
  }
}

// What the writer puts in the code page reads back as it was, also text
// whose code page bytes would be UTF-8 ("\u00c3\u00a9" is the bytes of an e
// acute in UTF-8): such text is written with escapes.
TEST_F(DxfReaderTest, TextValidInBothReadingsReadsBackAsWritten) {
  const std::u16string texts[] = {u"\u00c3\u00a9", u"Caf\u00e9", u"\u4e2d", u"\u00c3\u00a9 \u00e9"};
  for (int32_t level : {0, 1, 2}) {
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(testing_support::U8(text) + " at level " + std::to_string(level));
      // A fresh drawing for each text, so that the first text found in the file is the one just
      // made. `world_` has to follow `drawing_`, because the old model space is gone, and the
      // fixture drops the last drawing.
      DropDwgDrawing(&drawing_);
      drawing_ = NewDwgDrawing(0);
      world_ = WorldViewPtr(drawing_);
      NewText(world_, text.c_str(), P(0, 0), 1);
      WriteAt(level);
      DwgEntityDrawing* read = Read("out.dxf");
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(Text(FirstOf<DwgEntityText>(read, kStructIdDwgEntityText)->Text), text);
    }
  }
  // In the code page these two characters are the bytes C3 A9, which the reader would take for one
  // e acute, so both are escaped.
  EXPECT_EQ(EncodeDxfText(u"\u00c3\u00a9"), "\\U+00C3\\U+00A9");
  // The lone E9 at the end makes the whole value invalid as UTF-8, so the reader stays in the code
  // page and plain bytes are enough.
  EXPECT_EQ(EncodeDxfText(u"\u00c3\u00a9 \u00e9"), "\xc3\xa9 \xe9");
}

// Words that end things count only as the value of a code-0 group.
TEST_F(DxfReaderTest, EndWordsInOtherGroupsAreValues) {
  // Each word that ends something is used as a name: layers ENDSEC and ENDTAB, a block ENDBLK, a
  // line on layer EOF and a vertex on layer SEQEND. A reader that looked at the value without its
  // code would stop at the first of them.
  DwgEntityDrawing* read = ReadText(File({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "ENDSEC"}, {0, "LAYER"},
      {2, "ENDTAB"}, {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "ENDBLK"}, {0, "LINE"}, {8, "EOF"}, {0, "ENDBLK"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "VERTEX"}, {0, "VERTEX"}, {8, "SEQEND"},
      {10, "1"}, {0, "SEQEND"}, {0, "TEXT"}, {1, "VIEWPORT"}, {0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_NE(read, nullptr);
  // Layer "0" is made for the current layer, which the file does not name.
  EXPECT_EQ(drawing_test::Names<DwgLayer>(read->Layers), (std::vector<std::u16string>{u"ENDSEC", u"ENDTAB", u"0"}));
  EXPECT_EQ(Kinds(FindDwgBlock(read, u"ENDBLK")->Entities), std::vector<int32_t>{833});
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{834, 836}));
  // The x follows the vertex's layer SEQEND in the file, so getting 1 shows that the layer name
  // did not end the vertex.
  EXPECT_EQ(FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine)->PLine.FirstVertex->x, 1.0);
}

// Section names count after 0/SECTION only; the file's end marker ends a
// section that was never closed.
TEST_F(DxfReaderTest, SectionsStartAfterTheirMarkerAndEndAtTheFilesEnd) {
  // The extra line behind the end marker is not a valid group code and would fail the read if it
  // were looked at.
  DwgEntityDrawing* read = ReadText(File({
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "VIEWPORT"}, {0, "INSERT"}, {2, "ENTITIES"},
      {0, "CIRCLE"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "POINT"}, {0, "EOF"}}) + "trailing\r\n");
  ASSERT_NE(read, nullptr);
  // VIEWPORT stops the reading of its section, so the insert and the circle after it are left out.
  // The insert's name ENTITIES does not follow 0/SECTION and so does not open the section again.
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), std::vector<int32_t>{833});
  // The block has neither ENDBLK nor ENDSEC, yet its point is kept when the end marker comes.
  EXPECT_EQ(Kinds(FindDwgBlock(read, u"B")->Entities), std::vector<int32_t>{832});
}

TEST_F(DxfReaderTest, APolylineWithoutVerticesEndsAtTheNextEntity) {
  DwgEntityDrawing* read =
      ReadText(EntitiesFile({{0, "POLYLINE"}, {66, "1"}, {0, "LINE"}, {11, "1"}, {0, "CIRCLE"}, {40, "2"}}));
  ASSERT_NE(read, nullptr);
  // The polyline stays in the drawing with no vertices, and the line behind it is read as an
  // entity of its own, not swallowed in the search for a VERTEX or SEQEND.
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{834, 833, 830}));
}

TEST_F(DxfReaderTest, FileShapedAsR12) {
  DwgEntityDrawing* read = ReadData("r12.dxf");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{833, 830, 831, 836, 834, 821}));
  EXPECT_EQ(Text(FirstOf<DwgEntityText>(read, kStructIdDwgEntityText)->Text), u"Caf\u00e9");
  EXPECT_EQ(FirstOf<DwgEntityText>(read, kStructIdDwgEntityText)->TextFont, FindDwgFont(read, u"STANDARD"));
  auto* pline = FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine);
  EXPECT_TRUE(geometry_test::SamePolyline(pline->PLine, {{0, 0, 1}, {10, 0, 0}, {10, 10, -0.5}}));
  EXPECT_EQ(pline->PLine.Closed, 1);
  EXPECT_EQ(pline->Attribs.Layer, FindDwgLayer(read, u"WALLS"));
  auto* insert = FirstOf<DwgEntityBlockInsert>(read, kStructIdDwgEntityBlockInsert);
  EXPECT_EQ(insert->Block, FindDwgBlock(read, u"DOOR"));
  EXPECT_NEAR(insert->RotationAngleXY, pi / 2, 1e-12);
  // This line is the seventh of the imported entities in the message below; the other six are in
  // the model space.
  EXPECT_EQ(Kinds(FindDwgBlock(read, u"DOOR")->Entities), std::vector<int32_t>{833});
  EXPECT_EQ(read->CurrentAttribs.Layer, FindDwgLayer(read, u"WALLS"));
  EXPECT_EQ(FindDwgLayer(read, u"WALLS")->LineType, FindDwgLineType(read, u"DASHED"));
  // The line type's pattern is read with it, so the count is that of its dashes and gaps and not
  // just a name found in the table.
  EXPECT_EQ(FindDwgLineType(read, u"DASHED")->NumElements, 2);
  EXPECT_EQ(read->PointSymbol, 3);
  EXPECT_EQ(WorldViewPtr(read)->ViewHeight, 100.0);
  EXPECT_EQ(WorldViewPtr(read)->GridEnabled, 1);
  EXPECT_TRUE(Printed(u"The following unsupported entity types were found: ATTRIB\r\n"));
  // The imported count takes the entities of blocks too.
  EXPECT_TRUE(Printed(u"7 entities successfully imported.  1 unsupported entities ignored."));
}

TEST_F(DxfReaderTest, FileShapedAsR2000) {
  DwgEntityDrawing* read = ReadData("r2000.dxf");
  ASSERT_NE(read, nullptr);
  // Four entities in the model space. The summary below says five because it takes in the one
  // inside a block.
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{834, 837, 833, 821}));
  auto* pline = FirstOf<DwgEntityPLine>(read, kStructIdDwgEntityPLine);
  EXPECT_TRUE(geometry_test::SamePolyline(pline->PLine, {{0, 0, 0.5}, {10, 0, 0}, {10, 10, -1}}));
  EXPECT_EQ(pline->PLine.Closed, 1);
  EXPECT_EQ(pline->Attribs.Layer, FindDwgLayer(read, u"Kerb \u00e9dge"));
  auto* ellipse = FirstOf<DwgEntityEllipse>(read, kStructIdDwgEntityEllipse);
  // The file gives the end of the major axis relative to the centre, while the model keeps the
  // point itself, so the reader has to add the centre.
  EXPECT_TRUE(Near(ellipse->MajorAxisEndPt, P(24, 20)));
  auto* line = FirstOf<DwgEntityLine>(read, kStructIdDwgEntityLine);
  EXPECT_TRUE(Near(line->EndPt, P(3, 4)));
  EXPECT_EQ(line->Attribs.LineWeight, 50);
  EXPECT_EQ(line->Attribs.RGB, GetRGBFromKovexPen(1));
  auto* insert = FirstOf<DwgEntityBlockInsert>(read, kStructIdDwgEntityBlockInsert);
  EXPECT_EQ(insert->Block, FindDwgBlock(read, u"Tree"));
  EXPECT_EQ(insert->ScaleZ, 1.0);
  EXPECT_EQ(drawing_test::Names<DwgEntityBlock>(read->Blocks),
            (std::vector<std::u16string>{u"*Model_Space", u"*Paper_Space", u"Tree"}));
  // The shape file's style is dropped; Arial is made for the current font.
  EXPECT_EQ(drawing_test::Names<DwgEntityFont>(read->Fonts), (std::vector<std::u16string>{u"Standard", u"Arial"}));
  DwgLayer* kerb = FindDwgLayer(read, u"Kerb \u00e9dge");
  // Locked is the only flag, so this layer is neither on nor plotted; both of those are flags that
  // have to be set.
  EXPECT_EQ(kerb->Flags, kDwgLayerLocked);
  EXPECT_EQ(kerb->LineWeight, 35);
  EXPECT_EQ(read->LineTypeScaleFactor, 2.0f);
  EXPECT_TRUE(Printed(u"The following unsupported entity types were found: MTEXT, HATCH\r\n"));
  EXPECT_TRUE(Printed(u"5 entities successfully imported.  2 unsupported entities ignored."));
}

TEST_F(DxfReaderTest, FileOfEntitiesOnlyWithBareLineFeeds) {
  DwgEntityDrawing* read = ReadData("entities_only.dxf");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Kinds(WorldViewPtr(read)->Entities), (std::vector<int32_t>{833, 832}));
  // A layer the tables do not hold leaves the entity to the current one.
  EXPECT_EQ(FirstOf<DwgEntity>(read, kStructIdDwgEntityLine)->Attribs.Layer, read->CurrentAttribs.Layer);
  EXPECT_EQ(Name(read->CurrentAttribs.Layer), u"0");
  // Falling back to the current layer is silent, and with nothing unsupported in the file there is
  // no summary either.
  EXPECT_TRUE(CommandLineCapture().empty());
}

TEST_F(DxfReaderTest, MalformedFilesGiveADrawingOrTheReadError) {
  const std::string line = "0\nLINE\n10\n1\n";
  struct Case {
    const char* name;
    std::string text;
    bool drawing;
  };
  // A bad group code, a code without its value and a real that is not finite fail the whole read;
  // a bad integer value or an overlong text value does not. 4294967296 is 2 to the 32nd, which
  // would wrap to the valid code 0 if cut to 32 bits. The binary text gives its length, 22,
  // because it ends in a zero byte that a plain string would lose.
  const Case cases[] = {
      {"empty", "", false},
      {"byte-order mark", "\xEF\xBB\xBF" "0\nSECTION\n", false},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), false},
      {"a long line", "0\nSECTION\n2\nENTITIES\n" + std::string(10000, '7') + "\nx\n0\nEOF\n", false},
      {"a long value", "0\nSECTION\n2\nENTITIES\n0\n" + std::string(10000, 'L') + "\n0\nEOF\n", true},
      {"a code beyond int", "0\nSECTION\n2\nENTITIES\n4294967296\nx\n0\nEOF\n", false},
      {"a code without value", "0\nSECTION\n2\nENTITIES\n0", false},
      {"a colour with letters", "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n256QSW\n0\nEOF\n", true},
      {"an integer beyond int", "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n99999999999999\n0\nEOF\n", true},
      {"an infinite real", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1e999\n0\nEOF\n", false},
      {"not a number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnan\n0\nEOF\n", false},
      {"a polyline at the end", "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n1\n", true},
      {"a polyline with vertices at the end", "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n0\nVERTEX\n10\n2\n", true},
      {"a missing block", "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nNONE\n0\nEOF\n", true},
      {"a block inserting itself",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSELF\n0\nINSERT\n2\nSELF\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES"
       "\n0\nINSERT\n2\nSELF\n0\nENDSEC\n0\nEOF\n",
       true},
      {"sections never closed", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nX\n0\nSECTION\n2\nBLOCKS\n0"
                                "\nBLOCK\n2\nB\n" + line, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLineCapture().clear();
    DwgEntityDrawing* read = ReadText(c.text);
    EXPECT_EQ(read != nullptr, c.drawing);
    // The error message and the missing drawing go together: one without the other is wrong in
    // either direction.
    EXPECT_EQ(ReadFailed(), !c.drawing);
    if (read) {
      // The drawing is whole: what the entities name is there.
      EXPECT_NE(read->CurrentAttribs.Layer, nullptr);
      EXPECT_NE(read->CurrentFont, nullptr);
      double minX, minY, maxX, maxY;
      // The values are not checked. The call has to come back, also for the block that inserts
      // itself, and has to cope with empty polylines and an insert without a block.
      CalcViewExtents(WorldViewPtr(read), &minX, &minY, &maxX, &maxY);
    }
  }
  // A file that is not there: no drawing and no message.
  CommandLineCapture().clear();
  EXPECT_EQ(ReadDXF(PathOf("absent.dxf").c_str()), nullptr);
  EXPECT_TRUE(CommandLineCapture().empty());
}

// A read shown on the host's indicator runs to the file's end; a user's
// cancel ends it early, and what was read so far is the drawing, with no
// error.
int32_t ShowWait(WindowHandle, const char16_t*, const char16_t*, int32_t, int32_t) { return 1; }
int32_t UpdateWait(int32_t) { return 1; }
int32_t KillWait() { return 1; }
// The handler is a plain function pointer with no place for state, so the count lives outside it.
// The test sets it to 0 before the read that uses it.
int32_t cancelAsks = 0;
// Says no twice and yes from the third time on, so the read is stopped after it has begun and well
// before its end.
int32_t CancelOnThirdAsk() { return ++cancelAsks >= 3 ? 1 : 0; }

TEST_F(DxfReaderTest, ACancelledReadKeepsWhatWasRead) {
  std::vector<std::pair<int32_t, std::string>> lines;
  // Enough entities that the first few percent of the file hold some of them but far from all.
  for (int32_t i = 0; i < 200; ++i) {
    lines.push_back({0, "LINE"});
    lines.push_back({10, std::to_string(i)});
  }
  const std::string text = EntitiesFile(lines);
  StoreSlot<slot::HostShowPleaseWaitDialog>(Settings, ShowWait);
  StoreSlot<slot::HostUpdatePleaseWaitDialog>(Settings, UpdateWait);
  StoreSlot<slot::HostKillPleaseWaitDialog>(Settings, KillWait);
  // No cancel handler is set yet, so this read also shows that its absence means the read goes on
  // to the end.
  DwgEntityDrawing* whole = ReadText(text, "whole.dxf");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Records<DwgEntity>(WorldViewPtr(whole)->Entities).size(), 200u);

  cancelAsks = 0;
  StoreSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings, CancelOnThirdAsk);
  DwgEntityDrawing* part = ReadText(text, "part.dxf");
  ASSERT_NE(part, nullptr);
  EXPECT_FALSE(ReadFailed());
  const size_t kept = Records<DwgEntity>(WorldViewPtr(part)->Entities).size();
  // Strictly between none and all: the cancel took effect, and what came before it was not thrown
  // away.
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 200u);
  // The read asks once a percent and stops at the first yes.
  EXPECT_EQ(cancelAsks, 3);
  // All four slots are emptied so that no later read is shown on, or cancelled by, these handlers.
  ClearSlot<slot::HostShowPleaseWaitDialog>(Settings);
  ClearSlot<slot::HostUpdatePleaseWaitDialog>(Settings);
  ClearSlot<slot::HostKillPleaseWaitDialog>(Settings);
  ClearSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings);
}

TEST_F(DxfReaderTest, ABlockInsertingItselfIsReadAndResolved) {
  // A block that inserts itself is read and its insert resolved; the
  // drawing's own walks stop at their depth.
  DwgEntityDrawing* read = ReadText(
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSELF\n0\nINSERT\n2\nSELF\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n");
  // The file has a BLOCKS section and nothing else, which is enough for a drawing.
  ASSERT_NE(read, nullptr);
  DwgEntityBlock* self = FindDwgBlock(read, u"SELF");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(static_cast<DwgEntityBlockInsert*>(self->Entities.Head)->Block, self);
}

TEST(TextControlCodesTest, CodesBecomeTheirCharacters) {
  struct Case {
    std::u16string text;
    std::u16string drawn;
  };
  // %%d, %%c and %%p are the degree, diameter and plus-minus signs; %%u and %%o leave nothing
  // behind. The letters count in lower case only, so %%D gives D. A number takes at most three
  // digits: %%0657 is character 65, an A, and then a 7. Codes above the range, like characters the
  // font set lacks, become 7F.
  const Case cases[] = {
      {u"%%d45", u"\u00b045"},    {u"%%176", u"\u00b0"},     {u"%%%", u"%"},        {u"%%300", u"\u007f"},
      {u"%%c10", u"\u00d810"},    {u"%%p0.5", u"\u00b10.5"}, {u"%%uab%%o", u"ab"},  {u"50%", u"50%"},
      {u"a%%", u"a"},             {u"%%D", u"D"},            {u"%%0657", u"A7"},    {u"\u4e2d", u"\u007f"},
  };
  for (const Case& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(std::u16string(ConvertTextControlCodes(c.text.c_str(), buffer, 64)), c.drawn)
        << testing_support::U8(c.text);
  }
  // At most 4,095 characters are taken, and the buffer is never overrun.
  const std::u16string longText(5000, u'x');
  std::vector<char16_t> big(6000, u'\0');
  // The buffer has room for all 5,000 characters, so the cut at 4,095 is the function's own limit.
  EXPECT_EQ(std::u16string(ConvertTextControlCodes(longText.c_str(), big.data(), 6000)).size(), 4095u);
  char16_t small[4];
  // Four places hold three characters and the closing zero, so the text is cut and still ends
  // properly.
  EXPECT_EQ(std::u16string(ConvertTextControlCodes(u"abcdef", small, 4)), u"abc");
}

}  // namespace
