// Standard line types, the effective colour, line type and line weight of an
// entity inside a chain of inserts with its visibility, and the used marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "dwg/DWG_Main.h"

namespace {

using namespace drawing_test;

// Each name is asked for twice on one drawing: the first call creates the record, the second must
// return the same pointer. Lookups ignore case, since "dashed" creates a record named DASHED and
// "Dot" one named DOT.
TEST_F(DrawingTest, StandardLineTypesAreAddedOnDemand) {
  // The exact list of names compared at the end holds only if the drawing starts with no line
  // types, so the test makes one of its own and drops it itself.
  DwgEntityDrawing* empty = NewDwgDrawing(0);
  struct Case {
    const char16_t* asked;
    const char16_t* name;
    std::vector<float> elements;
    // The pattern length is the sum of the element lengths without their signs. For DIVIDE that is
    // 0.25 + 0.125 + 0 + 0.125 + 0 + 0.125 = 0.625.
    float pattern;
  } cases[] = {
      {u"dashed", u"DASHED", {0.25f, -0.125f}, 0.375f},
      {u"Dot", u"DOT", {0.0f, -0.125f}, 0.125f},
      {u"DASHDOT", u"DASHDOT", {0.25f, -0.125f, 0.0f, -0.125f}, 0.5f},
      {u"divide", u"DIVIDE", {0.25f, -0.125f, 0.0f, -0.125f, 0.0f, -0.125f}, 0.625f},
      {u"continuous", u"CONTINUOUS", {}, 0.0f},
  };
  // The order of the rows matters, because the final check compares names in order of creation.
  // CONTINUOUS comes second there, as it was made along with DASHED, so the last row finds a
  // record that already exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.name));
    DwgLineType* lineType = GetStandardDwgLineType(empty, c.asked);
    ASSERT_NE(lineType, nullptr);
    EXPECT_EQ(Text(lineType->LineTypeName), c.name);
    ASSERT_EQ(lineType->NumElements, static_cast<int32_t>(c.elements.size()));
    // Exact comparison works because the lengths are multiples of 1/8, which a float holds without
    // rounding.
    for (size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(lineType->SubLength[i], c.elements[i]);
    EXPECT_FLOAT_EQ(lineType->PatternLength, c.pattern);
    EXPECT_EQ(GetStandardDwgLineType(empty, c.name), lineType);  // the same record again
  }
  // The first standard line type made brings CONTINUOUS with it.
  EXPECT_EQ(Names<DwgLineType>(empty->LineTypes),
            (std::vector<std::u16string>{u"DASHED", u"CONTINUOUS", u"DOT", u"DASHDOT", u"DIVIDE"}));
  // An unknown name gives null and must not leave a half-made record behind, which the unchanged
  // count of five confirms.
  EXPECT_EQ(GetStandardDwgLineType(empty, u"FOO"), nullptr);
  EXPECT_EQ(CountLListElements(&empty->LineTypes), 5);
  DropDwgDrawing(&empty);
}

// A layer with its colour, line type and weight.
struct LayerSpec {
  const char16_t* name;
  int32_t rgb;
  int16_t weight;
};

// Every source of a value gets a colour, weight and line type of its own, so a result tells where
// it came from. For example, 0x0000AA, 50 and DASHED can only be WALLS, while 0x222222, 25 and
// DASHDOT can only be an insert.
class ColourResolutionTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    zero_ = GetDefaultDwgLayer(drawing_);
    // No row of the resolution table expects this colour or weight, so a result that stops at
    // layer 0 itself instead of going on to the insert shows up as a failure.
    zero_->RGB = 0x000001;
    zero_->LineWeight = 1;
    walls_ = NewLayer(u"WALLS");
    walls_->RGB = 0x0000AA;
    walls_->LineWeight = 50;
    walls_->LineType = GetStandardDwgLineType(drawing_, u"DASHED");
    roof_ = NewLayer(u"ROOF");
    roof_->RGB = 0x00BB00;
    roof_->LineWeight = 70;
    roof_->LineType = GetStandardDwgLineType(drawing_, u"DOT");
    own_ = GetStandardDwgLineType(drawing_, u"DIVIDE");
    block_ = GetStandardDwgLineType(drawing_, u"DASHDOT");
    inner_ = NewBlock(u"INNER");
    outer_ = NewBlock(u"OUTER");
  }
  // One mode goes to colour, line type and weight together, so the tests here cover the three
  // resolving alike and not a mixture of modes on one entity.
  void Set(DwgEntityAttribs* a, DwgLayer* layer, int16_t mode, int32_t rgb, DwgLineType* type, int16_t weight) {
    a->Layer = layer;
    a->ColourMode = a->LineTypeMode = a->LineWeightMode = mode;
    a->RGB = rgb;
    a->LineType = type;
    a->LineWeight = weight;
  }
  DwgLayer* zero_ = nullptr;
  DwgLayer* walls_ = nullptr;
  DwgLayer* roof_ = nullptr;
  DwgLineType* own_ = nullptr;
  DwgLineType* block_ = nullptr;
  DwgEntityBlock* inner_ = nullptr;
  DwgEntityBlock* outer_ = nullptr;
};

// By-layer takes the values of the entity's layer, and by-block those of the insert around it.
// Layer 0 inside an insert stands for the insert's layer, and this repeats outwards: a by-layer
// line on layer 0, in an insert on layer 0, in an insert on ROOF, gives 0x00BB00, DOT and 70. The
// inserts' own 0x222222 plays no part there, because the line asks for its layer.
TEST_F(ColourResolutionTest, ModesResolveThroughTheInsertChainAndLayerZero) {
  struct Case {
    const char* name;
    DwgLayer* entityLayer;
    int16_t entityMode;
    DwgLayer* innerLayer;  // null: no chain
    int16_t innerMode;
    DwgLayer* outerLayer;  // null: a chain of one insert
    int16_t outerMode;
    int32_t rgb;
    const char16_t* lineType;
    int16_t weight;
  } cases[] = {
      {"own values", walls_, kDwgModeOwn, nullptr, 0, nullptr, 0, 0x111111, u"DIVIDE", 13},
      {"by layer, no chain", walls_, kDwgModeByLayer, nullptr, 0, nullptr, 0, 0x0000AA, u"DASHED", 50},
      {"by block without a chain takes the layer", walls_, kDwgModeByBlock, nullptr, 0, nullptr, 0, 0x0000AA,
       u"DASHED", 50},
      {"layer 0 by block inside an insert by layer", zero_, kDwgModeByBlock, walls_, kDwgModeByLayer, nullptr, 0,
       0x0000AA, u"DASHED", 50},
      {"layer 0 by block, insert's own values", zero_, kDwgModeByBlock, walls_, kDwgModeOwn, nullptr, 0, 0x222222,
       u"DASHDOT", 25},
      {"by block through two inserts to the outer one's own", zero_, kDwgModeByBlock, zero_, kDwgModeByBlock, roof_,
       kDwgModeOwn, 0x222222, u"DASHDOT", 25},
      {"layer 0 through layer-0 insert takes the outer layer", zero_, kDwgModeByLayer, zero_, kDwgModeOwn, roof_,
       kDwgModeOwn, 0x00BB00, u"DOT", 70},
      {"a named layer is kept inside an insert", walls_, kDwgModeByLayer, roof_, kDwgModeOwn, nullptr, 0, 0x0000AA,
       u"DASHED", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityLine* line = NewDwgLine(inner_);
    Set(&line->Attribs, c.entityLayer, c.entityMode, 0x111111, own_, 13);
    DwgEntityBlockInsert* inner = nullptr;
    DwgEntityBlockInsert* outer = nullptr;
    // Without an inner layer the line still lies in the INNER block, but a null insert is passed
    // on, so it resolves as if it were drawn directly.
    if (c.innerLayer) {
      inner = NewInsert(outer_, inner_);
      Set(&inner->Attribs, c.innerLayer, c.innerMode, 0x222222, block_, 25);
    }
    if (c.outerLayer) {
      outer = NewInsert(world_, outer_);
      Set(&outer->Attribs, c.outerLayer, c.outerMode, 0x222222, block_, 25);
      // The resolver is handed only the innermost insert and reaches the outer one through this
      // link. A row with an outer layer must therefore also have an inner one, or inner would be
      // null here.
      inner->ParentInsert = outer;
    }
    int32_t rgb = 0;
    DwgLineType* lineType = nullptr;
    int16_t weight = 0;
    EXPECT_EQ(GetColourAndLineType(inner, line, &line->Attribs, 0, &rgb, &lineType, &weight), 1);
    EXPECT_EQ(rgb, c.rgb);
    EXPECT_EQ(Name(lineType), c.lineType);
    EXPECT_EQ(weight, c.weight);
    // The entities are removed after each row so that the blocks do not fill up. Rows without
    // inserts leave inner and outer null, and the calls below rely on that being accepted.
    DropDwgEntity(line);
    DropDwgEntity(inner);
    DropDwgEntity(outer);
  }
}

// The fourth argument chooses between showing on screen (0) and plotting (1). Plotting needs the
// layer to be visible as well as marked as plotted, so "off" gives 0 for both although its plotted
// bit is set. Locking changes neither.
TEST_F(ColourResolutionTest, VisibilityFollowsTheLayerFlags) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t visible;
    int32_t plotted;
  } cases[] = {
      {"on and plotted", kDwgLayerOn | kDwgLayerPlotted, 1, 1},
      {"on, not plotted", kDwgLayerOn, 1, 0},
      {"off", kDwgLayerPlotted, 0, 0},
      {"frozen", kDwgLayerOn | kDwgLayerFrozen | kDwgLayerPlotted, 0, 0},
      {"locked", kDwgLayerOn | kDwgLayerLocked | kDwgLayerPlotted, 1, 1},
  };
  DwgEntityLine* line = NewDwgLine(world_);
  Set(&line->Attribs, walls_, kDwgModeByLayer, 0, nullptr, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walls_->Flags = c.flags;
    // The return value alone is wanted here, so the three output pointers are null.
    EXPECT_EQ(GetColourAndLineType(nullptr, line, &line->Attribs, 0, nullptr, nullptr, nullptr), c.visible);
    EXPECT_EQ(GetColourAndLineType(nullptr, line, &line->Attribs, 1, nullptr, nullptr, nullptr), c.plotted);
  }
}

// With an insert in play, the insert's imported mark decides and the line's own is ignored: an
// imported line in an insert that is not imported keeps 0x111111. Without an insert, the line's
// own mark counts. Both need the drawing's single-colour setting.
TEST_F(ColourResolutionTest, ImportedEntitiesTakeTheSingleImportedColour) {
  DwgEntityLine* line = NewDwgLine(inner_);
  Set(&line->Attribs, walls_, kDwgModeOwn, 0x111111, own_, 13);
  DwgEntityBlockInsert* insert = NewInsert(world_, inner_);
  Set(&insert->Attribs, roof_, kDwgModeOwn, 0x222222, block_, 25);
  struct Case {
    const char* name;
    bool singleColour;
    int16_t entityImported;
    int16_t insertImported;
    bool throughInsert;
    int32_t rgb;
  } cases[] = {
      {"imported, single colour", true, 1, 0, false, 0x646464},
      {"imported, own colours", false, 1, 0, false, 0x111111},
      {"inside an imported insert", true, 0, 1, true, 0x646464},
      {"imported entity, insert not imported", true, 1, 0, true, 0x111111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing_->DrawImportedDataInSingleColour = c.singleColour ? 1 : 0;
    line->Attribs.ImportedData = c.entityImported;
    insert->Attribs.ImportedData = c.insertImported;
    int32_t rgb = 0;
    GetColourAndLineType(c.throughInsert ? insert : nullptr, line, &line->Attribs, 0, &rgb, nullptr, nullptr);
    EXPECT_EQ(rgb, c.rgb);
  }
  // This ties the literal 0x646464 in the rows above to the screen settings, so a changed default
  // colour fails here with a clear cause.
  EXPECT_EQ(Settings->DwgScreenSettings->Colours[kImportedDataColour], 0x646464);
}

// ---------------------------------------------------------------------------
// Used marks

TEST_F(DrawingTest, OnlyWhatModelSpaceReachesIsMarkedUsed) {
  DwgLayer* walls = NewLayer(u"WALLS");
  DwgLayer* hidden = NewLayer(u"HIDDEN");
  DwgLayer* current = NewLayer(u"CURRENT");
  // DOT hangs only on HIDDEN, and HIDDEN only on the circle in the UNUSED block, so a mark on
  // either would mean that the scan entered a block nothing inserts.
  hidden->LineType = GetStandardDwgLineType(drawing_, u"DOT");
  walls->LineType = GetStandardDwgLineType(drawing_, u"DASHED");
  DwgEntityFont* font = NewDwgFont(drawing_);
  DwgEntityBlock* used = NewBlock(u"USED");
  DwgEntityBlock* unused = NewBlock(u"UNUSED");
  DwgEntityText* text = NewText(used, u"t", P(0, 0), 1.0);
  text->TextFont = font;
  text->Attribs.Layer = walls;
  NewDwgCircle(unused)->Attribs.Layer = hidden;
  DwgEntityBlockInsert* insert = NewInsert(world_, used);
  // With no line type of its own, the insert cannot be the reason why a line type is marked.
  insert->Attribs.LineType = nullptr;
  // No entity is put on this layer, so its mark can come only from the drawing's current settings,
  // which count as used in themselves.
  drawing_->CurrentAttribs.Layer = current;

  // The marks spread along references: model space leads to the insert, then to USED, its text,
  // the text's font and WALLS, and from WALLS to DASHED. CommandID holds the mark on records of
  // every kind.
  ASSERT_EQ(IdentifyUsedDwgEntities(drawing_, 0), 1);
  struct Case {
    const char* name;
    const DwgRecord* record;
    int16_t mark;
  } cases[] = {
      {"block of a model-space insert", used, 1},
      {"block no view inserts", unused, 0},
      {"layer of an entity in a used block", walls, 1},
      {"its line type", walls->LineType, 1},
      {"layer only used inside an unused block", hidden, 0},
      {"line type only used by that layer", hidden->LineType, 0},
      {"font of a used text", font, 1},
      {"the current layer", current, 1},
      {"the current font", drawing_->CurrentFont, 1},
      {"the current line type", drawing_->CurrentAttribs.LineType, 1},
      {"the insert", insert, 1},
      {"the text", text, 1},
      {"the entity in the unused block", static_cast<DwgRecord*>(unused->Entities.Head), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record->CommandID, c.mark) << c.name;

  // A nonzero value marks everything.
  IdentifyUsedDwgEntities(drawing_, 1);
  // UNUSED, HIDDEN and the circle inside the block were all 0 after the first scan, so these
  // values must come from the second call.
  EXPECT_EQ(unused->CommandID, 1);
  EXPECT_EQ(hidden->CommandID, 1);
  EXPECT_EQ(static_cast<DwgRecord*>(unused->Entities.Head)->CommandID, 1);
}

TEST_F(DrawingTest, ABlockReachedTwiceIsScannedOnce) {
  // Two blocks inserting each other, each twice, inserted once from model
  // space: a scan that followed every insert would go 63 levels deep.
  DwgEntityBlock* a = NewBlock(u"A");
  DwgEntityBlock* b = NewBlock(u"B");
  // After the loop each block holds two inserts of the other. Following them all would double the
  // work at each level, so a scan without a check for blocks already reached would in practice not
  // finish.
  for (int32_t i = 0; i < 2; ++i) {
    NewInsert(a, b);
    NewInsert(b, a);
  }
  DwgLayer* deep = NewLayer(u"DEEP");
  // The line lies in the block that model space reaches only through A, so the mark on its layer
  // proves that the contents of B were scanned and not just B marked.
  NewDwgLine(b)->Attribs.Layer = deep;
  NewInsert(world_, a);
  IdentifyUsedDwgEntities(drawing_, 0);
  EXPECT_EQ(a->CommandID, 1);
  EXPECT_EQ(b->CommandID, 1);
  EXPECT_EQ(deep->CommandID, 1);
}

TEST_F(DrawingTest, TheNonImportedScanSkipsImportedModelSpaceEntities) {
  DwgLayer* imported = NewLayer(u"IMPORTED");
  DwgLayer* own = NewLayer(u"OWN");
  // OWN is used by no entity and is marked as the current layer.
  drawing_->CurrentAttribs.Layer = own;
  DwgEntityLine* importedLine = NewDwgLine(world_);
  importedLine->Attribs.Layer = imported;
  importedLine->Attribs.ImportedData = 1;
  DwgLayer* zero = GetDefaultDwgLayer(drawing_);
  IdentifyUsedNonImportedDwgEntities(drawing_, 0);
  EXPECT_EQ(imported->CommandID, 0);
  EXPECT_EQ(importedLine->CommandID, 0);
  EXPECT_EQ(own->CommandID, 1);
  EXPECT_EQ(zero->CommandID, 1);  // layer 0 always
  IdentifyUsedDwgEntities(drawing_, 0);
  EXPECT_EQ(imported->CommandID, 1);
  // Layer 0 was marked by the scan before, so a 0 here also shows that each scan clears the old
  // marks first.
  EXPECT_EQ(zero->CommandID, 0);
}

TEST_F(DrawingTest, TheUsedScanReachesSixtyThreeOrSixtyFourBlockLevels) {
  // A chain of 66 blocks, each holding a circle on a layer of its own and an
  // insert of the next. The model-space scan starts at depth 63 and the
  // non-imported scan at 64; each block level takes one step.
  std::vector<DwgEntityBlock*> blocks;
  std::vector<DwgLayer*> layers;
  for (int32_t i = 1; i <= 66; ++i) {
    // The two letters write i in base 26, which keeps the names distinct: 1 gives LEVELAb, 26
    // gives LEVELBa and 66 gives LEVELCo.
    const std::u16string name = u"LEVEL" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    layers.push_back(NewLayer(name.c_str()));
    blocks.push_back(NewBlock(name.c_str()));
    NewCircle(blocks.back(), P(0, 0), 1)->Attribs.Layer = layers.back();
  }
  for (size_t i = 0; i + 1 < blocks.size(); ++i) NewInsert(blocks[i], blocks[i + 1]);
  NewInsert(world_, blocks[0]);
  struct Case {
    const char* name;
    int32_t (*scan)(DwgEntityDrawing*, int32_t);
    size_t deepestLayer;  // levels 1 .. this have their circle's layer marked
    // One more block than layers is marked, because an insert marks its block before the depth
    // limit stops the scan of that block's contents. In the model-space scan, level 63 marks block
    // 64, but the circle in block 64 is not reached.
    size_t deepestBlock;  // blocks 1 .. this are marked
  } cases[] = {
      {"model space", &IdentifyUsedDwgEntities, 63, 64},
      {"non-imported", &IdentifyUsedNonImportedDwgEntities, 64, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.scan(drawing_, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
      // The index starts at 0 and the levels at 1, so i < 63 covers levels 1 to 63.
      EXPECT_EQ(layers[i]->CommandID, i < c.deepestLayer ? 1 : 0) << "level " << i + 1;
      EXPECT_EQ(blocks[i]->CommandID, i < c.deepestBlock ? 1 : 0) << "block " << i + 1;
    }
  }
}

}  // namespace
