// The DXF writer: golden files written from the format's tables, decimal
// places, the renaming of table entries, the handle seed, layer groups, what
// is left out, polyline and ellipse forms, wrapped objects through their
// kind's DXF output, and saves that cannot complete.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "DxfTestSupport.h"

namespace {

using dxf_test::CrLfLines;
using dxf_test::DataFile;
using dxf_test::DxfTest;
using dxf_test::FileText;
using dxf_test::Group;
using dxf_test::Groups;
using dxf_test::P;
using dxf_test::pi;

// The two line lists are equal; else the first line that differs.
testing::AssertionResult SameLines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string a = i < got.size() ? got[i] : "<end>";
    const std::string b = i < want.size() ? want[i] : "<end>";
    if (a != b)
      return testing::AssertionFailure() << "line " << i + 1 << ": written \"" << a << "\", expected \"" << b << "\"";
  }
  return testing::AssertionSuccess();
}

// The value groups that follow the header variable `name`.
std::vector<Group> Variable(const std::vector<Group>& groups, const std::string& name) {
  std::vector<Group> out;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].Code != 9 || groups[i].Value != name) continue;
    for (size_t j = i + 1; j < groups.size() && groups[j].Code != 9 && groups[j].Code != 0; ++j)
      out.push_back(groups[j]);
  }
  return out;
}

// The code-0 records named `type`, each with its groups.
std::vector<std::vector<Group>> Records(const std::vector<Group>& groups, const std::string& type) {
  std::vector<std::vector<Group>> out;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].Code != 0 || groups[i].Value != type) continue;
    out.emplace_back();
    for (size_t j = i + 1; j < groups.size() && groups[j].Code != 0; ++j) out.back().push_back(groups[j]);
  }
  return out;
}

std::vector<std::string> Values(const std::vector<Group>& groups, int32_t code) {
  std::vector<std::string> out;
  for (const Group& g : groups)
    if (g.Code == code) out.push_back(g.Value);
  return out;
}

// The names of a table's entries.
std::vector<std::string> EntryNames(const std::vector<Group>& groups, const std::string& type) {
  std::vector<std::string> names;
  for (const auto& record : Records(groups, type)) {
    const std::vector<std::string> values = Values(record, 2);
    names.push_back(values.empty() ? "" : values[0]);
  }
  return names;
}

class DxfWriterTest : public DxfTest {
 protected:
  // The golden files' drawing: CONTINUOUS and DASHED, layer "0", font
  // Arial, 4 decimals, and with `line` one line from (1, 2) to (4, 6).
  void MakeGoldenDrawing(bool line) {
    DropDwgDrawing(&drawing_);
    drawing_ = NewDwgDrawing(0);
    world_ = WorldViewPtr(drawing_);
    drawing_->DXFOutDecimalPlaces = 4;
    DwgLineType* continuous = NewDwgLineType(drawing_);
    CopyTosChar(__FILE__, __LINE__, &continuous->LineTypeName, u"CONTINUOUS");
    CopyTosChar(__FILE__, __LINE__, &continuous->Description, u"Solid line");
    DwgLineType* dashed = NewDwgLineType(drawing_);
    CopyTosChar(__FILE__, __LINE__, &dashed->LineTypeName, u"DASHED");
    CopyTosChar(__FILE__, __LINE__, &dashed->Description, u"Dashed __ __");
    dashed->NumElements = 2;
    dashed->SubLength[0] = 0.5f;
    dashed->SubLength[1] = -0.25f;
    dashed->PatternLength = 0.75f;
    drawing_->CurrentAttribs.LineType = continuous;
    DwgLayer* zero = NewLayer(u"0");
    zero->RGB = 0xFFFFFF;
    zero->LineType = continuous;
    drawing_->CurrentAttribs.Layer = zero;
    DwgEntityFont* arial = NewDwgFont(drawing_);
    CopyTosChar(__FILE__, __LINE__, &arial->FontName, u"Arial");
    CopyTosChar(__FILE__, __LINE__, &arial->Font, u"Arial");
    CopyTosChar(__FILE__, __LINE__, &arial->KovexFontFileName, u"arial.ttf");
    arial->WidthFactor = 1.0;
    drawing_->CurrentFont = arial;
    if (line) NewLine(world_, P(1, 2), P(4, 6));
  }
};

TEST_F(DxfWriterTest, FilesMatchTheGoldenFilesLineByLine) {
  struct Case {
    const char* file;
    int32_t level;
    bool line;
  };
  const Case cases[] = {{"line_level0.dxf", 0, true},
                        {"line_level2.dxf", 2, true},
                        {"empty_level0.dxf", 0, false},
                        {"empty_level2.dxf", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MakeGoldenDrawing(c.line);
    const std::string written = WriteAt(c.level);
    EXPECT_TRUE(SameLines(CrLfLines(written), CrLfLines(FileText(DataFile(c.file)))));
    // Every line ends CR LF, the last one too.
    EXPECT_EQ(written.substr(written.size() - 5), "EOF\r\n");
  }
}

// The subclass markers (and the class name of the polyline's class) are the
// standard "AcDb..." ones, which every other reader looks for.
TEST_F(DxfWriterTest, SubclassMarkersAreTheStandardOnes) {
  FillWithEverything();
  for (int32_t level : {1, 2}) {
    SCOPED_TRACE(level);
    const std::vector<Group> groups = Groups(WriteAt(level));
    std::set<std::string> markers;
    for (const Group& g : groups)
      if (g.Code == 100) markers.insert(g.Value);
    for (const auto& record : Records(groups, "CLASS")) EXPECT_EQ(Values(record, 2), std::vector<std::string>{"AcDbPolyline"});
    for (const char* marker : {"AcDbSymbolTable", "AcDbSymbolTableRecord", "AcDbViewportTableRecord",
                               "AcDbLinetypeTableRecord", "AcDbLayerTableRecord", "AcDbTextStyleTableRecord",
                               "AcDbRegAppTableRecord", "AcDbBlockTableRecord", "AcDbEntity", "AcDbBlockBegin",
                               "AcDbBlockEnd", "AcDbLine", "AcDbCircle", "AcDbArc", "AcDbPoint", "AcDbText",
                               "AcDbPolyline", "AcDbBlockReference", "AcDbEllipse", "AcDbDictionary",
                               "AcDbMlineStyle"})
      EXPECT_EQ(markers.count(marker), 1u) << marker;
    for (const std::string& marker : markers) EXPECT_EQ(marker.substr(0, 4), "AcDb") << marker;
  }
  EXPECT_EQ(Values(Groups(WriteAt(2)), 100).size(), Values(Groups(WriteAt(1)), 100).size() + 1)
      << "the dimension-style table's marker comes with line weights";
}

// The please-wait indicator of a save: its maximum and every count it is
// given.
struct IndicatorRecord {
  int32_t Maximum = -1;
  std::vector<int32_t> Counts;
};
IndicatorRecord indicator;
int32_t RecordIndicatorShow(WindowHandle, const char16_t*, const char16_t*, int32_t maximum, int32_t) {
  indicator.Maximum = maximum;
  indicator.Counts.clear();
  return 1;
}
int32_t RecordIndicatorCount(int32_t count) {
  indicator.Counts.push_back(count);
  return 1;
}
int32_t RecordIndicatorKill() { return 1; }

// The indicator runs over both passes (the counting one and the writing
// one) and over the blocks' entities as well as the model space's: it ends
// at its maximum, 100, and never passes it.
TEST_F(DxfWriterTest, TheIndicatorEndsAtItsMaximumAndNeverPassesIt) {
  StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordIndicatorShow);
  StoreSlot<slot::UIUpdatePleaseWaitDialog>(Settings, RecordIndicatorCount);
  StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordIndicatorKill);
  struct Case {
    const char* name;
    int32_t blockEntities;
    int32_t modelEntities;
  };
  const Case cases[] = {{"model space only", 0, 7}, {"a block larger than the model space", 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeGoldenDrawing(false);
    DwgEntityBlock* block = NewBlock(u"Many");
    for (int32_t i = 0; i < c.blockEntities; ++i) NewLine(block, P(i, 0), P(i, 1));
    if (c.blockEntities > 0) NewInsert(world_, block);
    for (int32_t i = c.blockEntities > 0 ? 1 : 0; i < c.modelEntities; ++i) NewLine(world_, P(0, i), P(1, i));
    indicator = {};
    WriteAt(2);
    EXPECT_EQ(indicator.Maximum, 100);
    ASSERT_FALSE(indicator.Counts.empty());
    EXPECT_EQ(indicator.Counts.back(), 100);
    EXPECT_LE(*std::max_element(indicator.Counts.begin(), indicator.Counts.end()), 100);
    EXPECT_TRUE(std::is_sorted(indicator.Counts.begin(), indicator.Counts.end()));
  }
}

TEST_F(DxfWriterTest, DecimalPlacesAreKeptWithinThreeAndTwenty) {
  struct Case {
    int32_t places;
    const char* written;
  };
  const Case cases[] = {{0, "0.250"},  {1, "0.250"}, {2, "0.250"}, {-5, "0.25000"}, {16, "0.2500000000000000"},
                        {25, "0.25000000000000000000"},
                        // Each bound, and a step either side of it, either sign.
                        {3, "0.250"}, {4, "0.2500"}, {-2, "0.250"}, {-3, "0.250"}, {19, "0.2500000000000000000"},
                        {20, "0.25000000000000000000"}, {21, "0.25000000000000000000"},
                        {-21, "0.25000000000000000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.places);
    drawing_->DXFOutDecimalPlaces = c.places;
    EXPECT_EQ(Variable(Groups(WriteAt(0)), "$PDSIZE"), (std::vector<Group>{{40, c.written}}));
  }
}

// The current colour and line weight by their modes, the viewport's width
// as a ratio to its height (a height of 0 taken as 1), its twist in degrees,
// and format levels outside 0..2.
TEST_F(DxfWriterTest, CurrentAttributesAndTheViewportInTheirGroups) {
  drawing_->DXFOutDecimalPlaces = 3;
  struct Current {
    int16_t colourMode;
    int32_t rgb;
    int16_t weightMode;
    int16_t weight;
    const char* colour;
    const char* lineWeight;
  };
  const Current currents[] = {
      {kDwgModeByLayer, 0x0000FF, kDwgModeByLayer, 35, "   256", "    -1"},
      {kDwgModeByBlock, 0x0000FF, kDwgModeByBlock, 35, "     0", "    -2"},
      {kDwgModeOwn, 0x0000FF, kDwgModeOwn, 0, "     1", "    -3"},  // red is pen 1
      {kDwgModeOwn, 0x0000FF, kDwgModeOwn, 35, "     1", "    35"},
  };
  for (const Current& c : currents) {
    SCOPED_TRACE(c.lineWeight);
    drawing_->CurrentAttribs.ColourMode = c.colourMode;
    drawing_->CurrentAttribs.RGB = c.rgb;
    drawing_->CurrentAttribs.LineWeightMode = c.weightMode;
    drawing_->CurrentAttribs.LineWeight = c.weight;
    const std::vector<Group> groups = Groups(WriteAt(2));
    EXPECT_EQ(Variable(groups, "$CECOLOR"), (std::vector<Group>{{62, c.colour}}));
    EXPECT_EQ(Variable(groups, "$CELWEIGHT"), (std::vector<Group>{{370, c.lineWeight}}));
  }

  struct View {
    double height;
    const char* ratio;
  };
  world_->ViewWidth = 7;
  world_->ViewTwist = pi / 2;
  for (const View& v : {View{0, "7.000"}, View{2, "3.500"}}) {
    SCOPED_TRACE(v.ratio);
    world_->ViewHeight = v.height;
    const std::vector<std::vector<Group>> ports = Records(Groups(WriteAt(1)), "VPORT");
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(Values(ports[0], 41), std::vector<std::string>{v.ratio});
    EXPECT_EQ(Values(ports[0], 51), std::vector<std::string>{"90.000"});
  }

  // Above 2 the file is that of level 2; below 0 that of level 0.
  const std::vector<Group> high = Groups(WriteAt(5));
  EXPECT_EQ(Variable(high, "$ACADVER"), (std::vector<Group>{{1, "AC1015"}}));
  EXPECT_EQ(Variable(high, "$CELWEIGHT").size(), 1u);
  const std::vector<Group> low = Groups(WriteAt(-1));
  EXPECT_TRUE(Variable(low, "$ACADVER").empty());
  EXPECT_EQ(Variable(low, "$HANDLING"), (std::vector<Group>{{70, "     0"}}));
}

TEST_F(DxfWriterTest, TableNamesAreMadeValidAndKeptInTheDrawing) {
  struct Case {
    const char* name;
    int32_t level;
    std::vector<std::u16string> layers;  // in list order
    std::vector<std::u16string> renamed;
  };
  const std::u16string long40(40, u'x');
  const std::u16string long300(300, u'y');
  const Case cases[] = {
      {"a clash after cleaning", 1, {u"A?", u"A"}, {u"A001", u"A"}},
      {"empty names", 2, {u"", u"", u"B"}, {u"Blank001", u"Blank002", u"B"}},
      // Each entry meets the names the others hold at its turn: later ones
      // still hold theirs.
      {"case-blind clashes", 2, {u"walls", u"WALLS", u"Walls"}, {u"walls001", u"WALLS002", u"Walls"}},
      {"level 0 drops the full stop", 0, {u"a.b c"}, {u"abc"}},
      {"level 1 keeps it", 1, {u"a.b c"}, {u"a.bc"}},
      {"level 2 keeps more", 2, {u"a!b c(d)"}, {u"a!b c(d)"}},
      {"level 2 refuses these", 2, {u"a<b>:c"}, {u"abc"}},
      // The older levels refuse the A circumflex with the pound and not signs.
      {"A circumflex goes at level 0", 0, {u"\u00c2bc\u00a3d\u00ac"}, {u"bcd"}},
      {"and at level 1", 1, {u"x\u00c2y"}, {u"xy"}},
      {"level 2 keeps it", 2, {u"x\u00c2y\u00a3"}, {u"x\u00c2y\u00a3"}},
      {"31 characters at levels 0 and 1", 1, {long40}, {long40.substr(0, 31)}},
      {"255 at level 2", 2, {long300}, {long300.substr(0, 255)}},
      // The longest name and one character more; the cut comes before the
      // illegal characters go, so a cut name can end up shorter.
      {"31 characters stay at level 0", 0, {long40.substr(0, 31)}, {long40.substr(0, 31)}},
      {"32 lose one at level 1", 1, {long40.substr(0, 32)}, {long40.substr(0, 31)}},
      {"255 stay at level 2", 2, {long300.substr(0, 255)}, {long300.substr(0, 255)}},
      {"256 lose one at level 2", 2, {long300.substr(0, 256)}, {long300.substr(0, 255)}},
      {"cut, then cleaned", 1, {u"a?" + long40.substr(0, 30)}, {u"a" + long40.substr(0, 29)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropDwgDrawing(&drawing_);
    drawing_ = NewDwgDrawing(0);
    world_ = WorldViewPtr(drawing_);
    std::vector<DwgLayer*> layers;
    for (const std::u16string& name : c.layers) layers.push_back(NewLayer(name.c_str()));
    const std::vector<Group> groups = Groups(WriteAt(c.level));
    std::vector<std::u16string> names;
    for (DwgLayer* layer : layers) names.push_back(drawing_test::Name(layer));
    EXPECT_EQ(names, c.renamed);
    std::vector<std::string> written;
    for (const std::u16string& name : c.renamed) written.push_back(EncodeDxfText(name));
    EXPECT_EQ(EntryNames(groups, "LAYER"), written);
  }
}

TEST_F(DxfWriterTest, BlocksKeepTheirLeadingStar) {
  DwgEntityBlock* anonymous = NewBlock(u"*U1?");
  DwgEntityBlock* plain = NewBlock(u"*Star");
  NewInsert(world_, anonymous);
  NewInsert(world_, plain);
  WriteAt(0);
  EXPECT_EQ(drawing_test::Name(anonymous), u"*U1");
  EXPECT_EQ(drawing_test::Name(plain), u"*Star");
}

TEST_F(DxfWriterTest, HandleSeedIsAboveEveryHandleOfBothPasses) {
  FillWithEverything();
  for (int32_t level : {1, 2}) {
    SCOPED_TRACE(level);
    const std::vector<Group> groups = Groups(WriteAt(level));
    std::vector<int32_t> handles;
    int32_t seed = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].Code != 5) continue;
      if (i > 0 && groups[i - 1] == Group{9, "$HANDSEED"}) {
        seed = std::stoi(groups[i].Value);
        continue;
      }
      // The OBJECTS section's own handles.
      if (groups[i].Value == "C" || groups[i].Value == "D" || groups[i].Value == "E" || groups[i].Value == "1C")
        continue;
      handles.push_back(std::stoi(groups[i].Value));
    }
    ASSERT_GT(handles.size(), 20u);
    // 101, 102, ... each once, although the header came before them.
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], 101 + static_cast<int32_t>(i));
    EXPECT_EQ(seed, 2 * (100 + static_cast<int32_t>(handles.size())) + 1);
  }
}

TEST_F(DxfWriterTest, LayerColourAndPlotGroups) {
  struct Case {
    const char16_t* name;
    int32_t flags;
    const char* colour;
    bool noPlot;  // 290/0 at level 2
  };
  const Case cases[] = {{u"On", kDwgLayerOn | kDwgLayerPlotted, "     1", false},
                        {u"Off", kDwgLayerPlotted, "    -1", false},
                        {u"Unplotted", kDwgLayerOn, "     1", true},
                        {u"DEFPOINTS", kDwgLayerOn | kDwgLayerPlotted, "     1", true}};
  for (const Case& c : cases) {
    DwgLayer* layer = NewLayer(c.name);
    layer->Flags = c.flags;
    layer->RGB = 0x0000FF;  // red, pen 1
  }
  for (int32_t level : {0, 2}) {
    const std::vector<std::vector<Group>> layers = Records(Groups(WriteAt(level)), "LAYER");
    for (const Case& c : cases) {
      SCOPED_TRACE(testing_support::U8(c.name) + " at level " + std::to_string(level));
      auto found = std::find_if(layers.begin(), layers.end(), [&](const std::vector<Group>& record) {
        return Values(record, 2) == std::vector<std::string>{testing_support::U8(c.name)};
      });
      ASSERT_NE(found, layers.end());
      EXPECT_EQ(Values(*found, 62), std::vector<std::string>{c.colour});
      const std::vector<std::string> plot = Values(*found, 290);
      EXPECT_EQ(plot, level == 2 && c.noPlot ? std::vector<std::string>{"     0"} : std::vector<std::string>{});
    }
  }
}

TEST_F(DxfWriterTest, OnlyNonImportedDataReachesTheFile) {
  DwgLayer* imported = NewLayer(u"Imported");
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(1, 1));
  line->Attribs.Layer = imported;
  line->Attribs.ImportedData = 1;
  DwgEntityBlock* unused = NewBlock(u"Unused");
  NewCircle(unused, P(0, 0), 1);
  drawing_->ExportOnlyNonImportedData = 1;
  const std::vector<Group> groups = Groups(WriteAt(2));
  EXPECT_EQ(EntryNames(groups, "LAYER"), std::vector<std::string>{"0"});
  EXPECT_EQ(EntryNames(groups, "LTYPE"), (std::vector<std::string>{"BYBLOCK", "BYLAYER", "CONTINUOUS"}));
  EXPECT_EQ(EntryNames(groups, "STYLE"), std::vector<std::string>{"Arial"});
  EXPECT_TRUE(Records(groups, "LINE").empty());
  EXPECT_TRUE(Records(groups, "CIRCLE").empty());
  EXPECT_EQ(EntryNames(groups, "BLOCK_RECORD"), (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE"}));
  // The used marks are cleared again.
  EXPECT_EQ(imported->CommandID, 0);
  EXPECT_EQ(line->CommandID, 0);

  // Without a single used layer there is no LAYER table at all.
  DropDwgDrawing(&drawing_);
  drawing_ = NewDwgDrawing(0);
  world_ = WorldViewPtr(drawing_);
  const std::vector<Group> bare = Groups(WriteAt(2));
  EXPECT_EQ(std::count(bare.begin(), bare.end(), Group{2, "LAYER"}), 0);
  EXPECT_EQ(std::count(bare.begin(), bare.end(), Group{2, "STYLE"}), 1);
  EXPECT_EQ(std::count(bare.begin(), bare.end(), Group{2, "LTYPE"}), 1);
}

TEST_F(DxfWriterTest, PolylineVerticesAtEachLevel) {
  NewPolyline(world_, {{0, 0, 0.5}, {10, 0, 0}, {10, 10, 0}}, false);
  const std::vector<Group> plain = Groups(WriteAt(0));
  const std::vector<std::vector<Group>> vertices = Records(plain, "VERTEX");
  ASSERT_EQ(vertices.size(), 3u);
  for (const auto& vertex : vertices) EXPECT_EQ(Values(vertex, 42).size(), 1u);
  EXPECT_EQ(Records(plain, "SEQEND").size(), 1u);

  const std::vector<std::vector<Group>> light = Records(Groups(WriteAt(1)), "LWPOLYLINE");
  ASSERT_EQ(light.size(), 1u);
  EXPECT_EQ(Values(light[0], 90), std::vector<std::string>{"        3"});
  EXPECT_EQ(Values(light[0], 42), std::vector<std::string>{"0.5000000000000000"});
  EXPECT_EQ(Values(light[0], 10).size(), 3u);
}

TEST_F(DxfWriterTest, EllipsesBecomePolylinesAtLevelZero) {
  struct Case {
    double start, end;
    size_t vertices;
    const char* closed;
  };
  const Case cases[] = {{0, 0, 128, "1"}, {0.5, 0.5 + 100 * pi / 180, 37, "0"}, {3.0, 3.0 + 2 * pi / 256, 2, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    DropDwgDrawing(&drawing_);
    drawing_ = NewDwgDrawing(1);
    world_ = WorldViewPtr(drawing_);
    DwgEntityEllipse* e = NewDwgEllipse(world_);
    e->Center = P(10, 20);
    e->MajorAxisEndPt = P(10, 24);  // the major axis points up
    e->MinorToMajorAxisRatio = 0.5;
    e->StartAngle = c.start;
    e->EndAngle = c.end;
    const std::vector<Group> groups = Groups(WriteAt(0));
    const std::vector<std::vector<Group>> polylines = Records(groups, "POLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(Values(polylines[0], 70), std::vector<std::string>{c.closed});
    const std::vector<std::vector<Group>> vertices = Records(groups, "VERTEX");
    ASSERT_EQ(vertices.size(), c.vertices);
    // The first vertex lies at the start parameter, the last of an arc at
    // its end: centre + 4 (cos t) up + 2 (sin t) to the left.
    const auto at = [&](const std::vector<Group>& v) {
      return P(std::stod(Values(v, 10)[0]), std::stod(Values(v, 20)[0]));
    };
    EXPECT_TRUE(drawing_test::Near(at(vertices.front()), P(10 - 2 * std::sin(c.start), 20 + 4 * std::cos(c.start)),
                                   1e-12));
    if (c.closed[0] == '0') {
      EXPECT_TRUE(
          drawing_test::Near(at(vertices.back()), P(10 - 2 * std::sin(c.end), 20 + 4 * std::cos(c.end)), 1e-12));
    }
  }
}

// An ellipse whose ratio is above 1 is written as the same ellipse: its
// longer axis as the major one.
TEST_F(DxfWriterTest, EllipseOfRatioAboveOneKeepsItsShape) {
  DwgEntityEllipse* e = NewDwgEllipse(world_);
  e->Center = P(1, 1);
  e->MajorAxisEndPt = P(4, 1);
  e->MinorToMajorAxisRatio = 2.0;
  e->StartAngle = 0.25;
  e->EndAngle = 0.25;
  const std::vector<std::vector<Group>> ellipses = Records(Groups(WriteAt(1)), "ELLIPSE");
  ASSERT_EQ(ellipses.size(), 1u);
  const auto value = [&](int32_t code) { return std::stod(Values(ellipses[0], code)[0]); };
  EXPECT_NEAR(value(11), 0.0, 1e-12);
  EXPECT_NEAR(value(21), 6.0, 1e-12);
  EXPECT_NEAR(value(40), 0.5, 1e-12);
  // A full ellipse stays full; its parameters move a quarter turn back.
  EXPECT_NEAR(value(41), 0.25 - pi / 2 + 2 * pi, 1e-12);
  EXPECT_EQ(value(41), value(42));
}

TEST_F(DxfWriterTest, InsertsOfNothingAndUnusedBlocksAreLeftOut) {
  DwgEntityBlock* used = NewBlock(u"Used");
  NewCircle(used, P(0, 0), 1);
  DwgEntityBlock* unused = NewBlock(u"Unused");
  NewCircle(unused, P(0, 0), 2);
  NewInsert(world_, used);
  NewInsert(world_, nullptr);
  drawing_->ExportOnlyNonImportedData = 1;
  const std::vector<Group> groups = Groups(WriteAt(1));
  EXPECT_EQ(Records(groups, "INSERT").size(), 1u);
  EXPECT_EQ(Records(groups, "CIRCLE").size(), 1u);
  EXPECT_EQ(EntryNames(groups, "BLOCK_RECORD"), (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE", "Used"}));
}

// The two spaces always have their entries; a used block that carries one of
// their names gets no second entry and is not counted again.
TEST_F(DxfWriterTest, ABlockNamedAfterASpaceHasNoSecondBlockRecord) {
  for (const char16_t* name : {u"*MODEL_SPACE", u"*PAPER_SPACE"}) {
    DwgEntityBlock* space = NewBlock(name);
    NewCircle(space, P(0, 0), 1);
    NewInsert(world_, space);
  }
  NewInsert(world_, NewBlock(u"Post"));
  const std::vector<Group> groups = Groups(WriteAt(1));
  EXPECT_EQ(EntryNames(groups, "BLOCK_RECORD"), (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE", "Post"}));
  std::vector<std::string> counts;
  for (const auto& table : Records(groups, "TABLE"))
    if (Values(table, 2) == std::vector<std::string>{"BLOCK_RECORD"}) counts = Values(table, 70);
  EXPECT_EQ(counts, std::vector<std::string>{"     3"});
}

// The test kind writes its object as two primitives; one of them comes out
// without a layer and is left out.
int32_t DrawTwoPrimitives(void* writerContext, void* owner, void* wrapper, EmitFn primitive) {
  DoFuncData context;
  context.EmitPrimitive = primitive;
  context.SinkData = writerContext;
  context.TargetDrawing = owner;
  context.ParentEntity = wrapper;
  auto* drawing = static_cast<DwgEntity*>(wrapper)->Drawing;
  context.PrimitiveKind = kPrimitiveCircle;
  context.CircleCentre = P(7, 7);
  context.CircleRadius = 3;
  primitive(&context);
  DwgLayer* layer = drawing->CurrentAttribs.Layer;
  drawing->CurrentAttribs.Layer = nullptr;
  context.PrimitiveKind = kPrimitiveArc;
  context.ArcCentre = P(1, 1);
  context.ArcRadius = 1;
  context.ArcEndAngle = 1;
  primitive(&context);
  drawing->CurrentAttribs.Layer = layer;
  return 1;
}

TEST_F(DxfWriterTest, WrappedObjectsAreWrittenAsTheirPrimitives) {
  NewWrapped(world_);
  NewLine(world_, P(0, 0), P(1, 0));
  // Without a DXF-output entry the object writes nothing.
  std::vector<Group> groups = Groups(WriteAt(1));
  EXPECT_TRUE(Records(groups, "CIRCLE").empty());
  EXPECT_EQ(Records(groups, "LINE").size(), 1u);

  kind_->DxfOutFunc = reinterpret_cast<EntityHandlerFn>(&DrawTwoPrimitives);
  groups = Groups(WriteAt(1));
  const std::vector<std::vector<Group>> circles = Records(groups, "CIRCLE");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(Values(circles[0], 8), std::vector<std::string>{"0"});
  EXPECT_EQ(Values(circles[0], 40), std::vector<std::string>{"3.0000000000000000"});
  EXPECT_TRUE(Records(groups, "ARC").empty());
  // The passing entities are gone again.
  EXPECT_EQ(drawing_test::Records<DwgEntity>(world_->Entities).size(), 2u);
  kind_->DxfOutFunc = nullptr;
}

TEST_F(DxfWriterTest, TextsAreWrittenInTheCodePageWithEscapes) {
  NewText(world_, u"Caf\u00e9 \u4e2d \u20ac \\U+0041 a\r\nb", P(0, 0), 1);
  NewLayer(u"\u4e2d\u6587");
  for (int32_t level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    const std::vector<Group> groups = Groups(WriteAt(level));
    const std::vector<std::vector<Group>> texts = Records(groups, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Values(texts[0], 1), std::vector<std::string>{"Caf\xe9 \\U+4E2D \x80 \\U+005CU+0041 a\\U+000D\\U+000Ab"});
    const std::vector<std::string> layers = EntryNames(groups, "LAYER");
    EXPECT_NE(std::find(layers.begin(), layers.end(), "\\U+4E2D\\U+6587"), layers.end());
  }
}

TEST_F(DxfWriterTest, SavesThatCannotCompleteLeaveTheTargetAlone) {
  NewLine(world_, P(0, 0), P(1, 0));
  // No folder to make the temporary file in.
  EXPECT_EQ(WriteDXF(drawing_, PathOf("missing/out.dxf").c_str()), -1);
  // A target that cannot be replaced (a folder) stays, and nothing is left
  // beside it.
  const std::filesystem::path target = folder_.path() / "taken.dxf";
  std::filesystem::create_directory(target);
  EXPECT_EQ(WriteDXF(drawing_, PathOf("taken.dxf").c_str()), -1);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator()),
            1);
  // The used marks are cleared after a failed save too.
  EXPECT_EQ(static_cast<DwgEntity*>(world_->Entities.Head)->CommandID, 0);
  // An existing file is replaced whole.
  dxf_test::PutText(folder_.path() / "old.dxf", "old");
  EXPECT_EQ(WriteDXF(drawing_, PathOf("old.dxf").c_str()), 1);
  EXPECT_EQ(FileText(folder_.path() / "old.dxf").substr(0, 13), "  0\r\nSECTION\r");
}

}  // namespace
