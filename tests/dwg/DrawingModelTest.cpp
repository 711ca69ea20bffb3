// The internal drawing's records: a new drawing's content and defaults, the
// tables and their lookups, entity constructors, release by kind, the repair
// of references after reading, kind names, listings and packed dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"

namespace {

using namespace drawing_test;
using testing_support::CommandLineCapture;

// The fixture hands over a drawing made with the standard content. The name vectors compare order
// as well as presence, so a line type added or moved in the standard set shows up here, and so
// does a change to the tail that the lookup test relies on.
TEST_F(DrawingTest, AStandardDrawingHoldsModelSpaceTheFiveLineTypesLayerZeroAndArial) {
  EXPECT_EQ(Names<DwgEntityView>(drawing_->Views), std::vector<std::u16string>{u"**WORLD**"});
  EXPECT_EQ(Names<DwgLineType>(drawing_->LineTypes),
            (std::vector<std::u16string>{u"CONTINUOUS", u"DIVIDE", u"DASHDOT", u"DOT", u"DASHED"}));
  ASSERT_EQ(Names<DwgLayer>(drawing_->Layers), std::vector<std::u16string>{u"0"});
  const auto* layer = static_cast<DwgLayer*>(drawing_->Layers.Head);
  EXPECT_EQ(layer->RGB, 0xFFFFFF);
  EXPECT_EQ(Name(layer->LineType), u"CONTINUOUS");
  EXPECT_EQ(Names<DwgEntityFont>(drawing_->Fonts), std::vector<std::u16string>{u"Arial"});
  // These compare addresses, not names: the current attributes and the current font point at the
  // records in the tables, so a table entry cannot be freed without leaving them dangling unless
  // they are cleared too.
  EXPECT_EQ(drawing_->CurrentAttribs.Layer, layer);
  EXPECT_EQ(drawing_->CurrentAttribs.LineType, layer->LineType);
  EXPECT_EQ(drawing_->CurrentFont, drawing_->Fonts.Head);
  // Layer 0 is white and takes no pen from the cycle. The count is still 0, so the first layer
  // added afterwards gets pen 1.
  EXPECT_EQ(drawing_->NewLayerColourPen, 0);
  EXPECT_EQ(drawing_->Drawing, drawing_);
  EXPECT_EQ(world_->Drawing, drawing_);
}

TEST_F(DrawingTest, BothKindsOfNewDrawingTakeTheSameScalarDefaults) {
  // The argument 0 asks for a drawing without the standard table entries. It is compared with the
  // fixture's drawing to show that the scalar settings do not depend on that choice.
  DwgEntityDrawing* empty = NewDwgDrawing(0);
  for (DwgEntityDrawing* d : {drawing_, empty}) {
    SCOPED_TRACE(d == empty ? "empty" : "standard");
    EXPECT_EQ(d->DXFOutDecimalPlaces, 16);
    EXPECT_EQ(d->PointSymbol, 35);
    EXPECT_EQ(d->PointSize, 0.25);
    EXPECT_EQ(d->LastTextHeight, 1.0);
    EXPECT_EQ(d->LastTextAngle, 0.0);
    EXPECT_EQ(d->AllowSelectionOfImportedData, 1);
    EXPECT_EQ(d->AllowEditingOfImportedData, 0);
    EXPECT_EQ(d->UnitsPerDrawingUnit, 1.0);
    EXPECT_EQ(d->LineTypeScaleFactor, 1.0f);
    EXPECT_NE(d->DrawingUnits, nullptr);
    EXPECT_EQ(d->CurrentAttribs.ColourMode, kDwgModeByLayer);
    EXPECT_EQ(d->CurrentAttribs.LineTypeMode, kDwgModeByLayer);
    EXPECT_EQ(d->CurrentAttribs.LineWeightMode, kDwgModeByLayer);
    EXPECT_EQ(d->CurrentAttribs.RGB, 0xFFFFFF);
    EXPECT_EQ(d->CurrentAttribs.LineTypeScale, 1.0f);
    EXPECT_EQ(d->FileDate, MergeDwgDate(2026, 12, 12));  // the fake clock's day
  }
  for (const LinkedList* list : {&empty->Views, &empty->LineTypes, &empty->Layers, &empty->Fonts, &empty->Blocks})
    EXPECT_EQ(list->Head, nullptr);
  // The fixture does not know this second drawing, so the test has to free it.
  DropDwgDrawing(&empty);
}

TEST_F(DrawingTest, ANewDrawingThatCannotBeCompletedIsFreedWhole) {
  // The hook fails allocations by record type. Fonts belong to the standard content, so the call
  // must undo a drawing that is already partly built and return null instead of the unfinished
  // record.
  SetAllocationFailureHook([](int32_t structId, int32_t) { return structId == kStructIdDwgEntityFont; });
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  // The hook is global to the allocator, so it is removed before anything else allocates. Left in
  // place, it would make later font allocations fail as well.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(drawing, nullptr);  // and nothing leaks (AddressSanitizer)
}

// Sixteen layers are one more than the cycle holds. Indices 0 to 14 take pens 1 to 15, and index
// 15 starts again at pen 1, not at pen 0, leaving 1 as the last pen used.
TEST_F(DrawingTest, NewLayersCycleThroughPensOneToFifteen) {
  std::vector<int32_t> colours;
  for (int32_t i = 0; i < 16; ++i) colours.push_back(NewDwgLayer(drawing_)->RGB);
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(colours[i], GetRGBFromKovexPen(i + 1)) << i;
  EXPECT_EQ(colours[15], GetRGBFromKovexPen(1));
  EXPECT_EQ(drawing_->NewLayerColourPen, 1);
  auto* layer = static_cast<DwgLayer*>(drawing_->Layers.Tail);
  EXPECT_EQ(layer->Flags, kDwgLayerOn | kDwgLayerPlotted);
  // A new layer shares the drawing's current line type by pointer, so the two must come from the
  // same drawing.
  EXPECT_EQ(layer->LineType, drawing_->CurrentAttribs.LineType);
}

// The last pen is filed with the drawing, so a read drawing may carry any
// number there; the next layer still takes a pen of the cycle.
TEST_F(DrawingTest, ALastPenFromAFileOfAnyValueLeadsBackIntoTheCycle) {
  // The values cover a number that cannot be incremented without signed overflow, two negative
  // ones, and both sides of the wrap: 14 is followed by 15, and 15 goes back to the start.
  for (const int32_t last : {INT32_MAX, INT32_MIN, -1, 14, 15}) {
    drawing_->NewLayerColourPen = last;
    NewDwgLayer(drawing_);
    EXPECT_GE(drawing_->NewLayerColourPen, 1) << last;
    EXPECT_LE(drawing_->NewLayerColourPen, 15) << last;
  }
  drawing_->NewLayerColourPen = INT32_MAX;  // ...1111: the next is 0, which is skipped
  EXPECT_EQ(NewDwgLayer(drawing_)->RGB, GetRGBFromKovexPen(1));
}

TEST_F(DrawingTest, TablesAreFoundByNameWhateverTheCase) {
  DwgLayer* walls = NewLayer(u"WALLS");
  DwgEntityBlock* door = NewBlock(u"Door");
  EXPECT_EQ(FindDwgLayer(drawing_, u"walls"), walls);
  EXPECT_EQ(FindDwgBlock(drawing_, u"DOOR"), door);
  // The expected record is the tail because DASHED is the last of the five standard line types.
  EXPECT_EQ(FindDwgLineType(drawing_, u"dashed"), drawing_->LineTypes.Tail);
  EXPECT_EQ(FindDwgView(drawing_, u"**world**"), world_);
  EXPECT_EQ(FindDwgFont(drawing_, u"ARIAL"), drawing_->Fonts.Head);
  EXPECT_EQ(FindDwgLayer(drawing_, u"ROOF"), nullptr);
  // A null name finds nothing and does not match some unnamed entry, so callers may pass a name
  // that was never set.
  EXPECT_EQ(FindDwgLayer(drawing_, nullptr), nullptr);
  EXPECT_EQ(WorldViewPtr(drawing_), world_);  // found, not made again
}

TEST_F(DrawingTest, NewEntitiesJoinTheirContainerWithTheCurrentAttributes) {
  DwgLayer* walls = NewLayer(u"WALLS");
  // The current attributes are set before the constructors run because an entity takes them over
  // at creation. Here the layer, colour and colour mode differ from the defaults, while the line
  // type and its mode keep theirs, so both are seen to arrive.
  drawing_->CurrentAttribs.Layer = walls;
  drawing_->CurrentAttribs.RGB = 0x123456;
  drawing_->CurrentAttribs.ColourMode = kDwgModeOwn;
  DwgEntityBlock* block = NewBlock(u"B");
  DwgEntityCircle* circle = NewDwgCircle(block);
  DwgEntityHatch* hatch = NewDwgHatch(world_);
  DwgEntityLine* inHatch = NewDwgLine(hatch);
  DwgEntityBlockInsert* insert = NewDwgBlockInsert(world_);
  EXPECT_EQ(Records(block->Entities), std::vector<DwgRecord*>{circle});
  // The line made in the hatch is missing from the view's list. A container holds its direct
  // entities, and nested ones are reached through the hatch.
  EXPECT_EQ(Records(world_->Entities), (std::vector<DwgRecord*>{hatch, insert}));
  EXPECT_EQ(Records(hatch->Entities), std::vector<DwgRecord*>{inHatch});
  EXPECT_EQ(circle->Owner, block);
  EXPECT_EQ(circle->Drawing, drawing_);
  EXPECT_EQ(circle->Attribs.Layer, walls);  // shared, not copied
  EXPECT_EQ(circle->Attribs.LineType, drawing_->CurrentAttribs.LineType);
  EXPECT_EQ(circle->Attribs.RGB, 0x123456);
  EXPECT_EQ(circle->Attribs.ColourMode, kDwgModeOwn);
  EXPECT_EQ(circle->Attribs.LineTypeMode, kDwgModeByLayer);
  EXPECT_EQ(circle->Attribs.LineTypeScale, 1.0f);
  EXPECT_EQ(insert->ScaleX, 1.0);
  EXPECT_EQ(insert->ScaleY, 1.0);
  EXPECT_EQ(insert->ScaleZ, 1.0);
  // An owner that is no container holds no list; the entity still belongs to
  // its drawing.
  DwgEntityLine* loose = NewDwgLine(circle);
  EXPECT_EQ(loose->Owner, circle);
  EXPECT_EQ(loose->Drawing, drawing_);
  // Owner in the entity and Owner in the header are separate. The entity's names what it was
  // created under, and the header's stays null because no list took the record in.
  EXPECT_EQ(loose->Header.Owner, nullptr);
  // No list holds this line, so nothing else would free it when the drawing goes.
  DropDwgEntity(loose);
  EXPECT_EQ(NewDwgExternalEntity(world_, 903), nullptr);
  EXPECT_EQ(NewDwgCircle(nullptr), nullptr);
}

TEST_F(DrawingTest, ANewTextTakesTheDrawingsTextSettings) {
  // A last height of zero is unusable for a text. The constructor replaces it with 1.0 and writes
  // that back to the drawing, while the angle 0.5 is taken as it stands. A positive height such as
  // the 2.5 below is used unchanged.
  drawing_->LastTextHeight = 0.0;
  drawing_->LastTextAngle = 0.5;
  DwgEntityText* text = NewDwgText(world_);
  EXPECT_EQ(text->Height, 1.0);
  EXPECT_EQ(drawing_->LastTextHeight, 1.0);
  EXPECT_EQ(text->Angle, 0.5);
  EXPECT_EQ(text->WidthFactor, 0.4);
  EXPECT_EQ(text->TextFont, drawing_->CurrentFont);
  drawing_->LastTextHeight = 2.5;
  EXPECT_EQ(NewDwgText(world_)->Height, 2.5);
}

TEST_F(DrawingTest, AViewShowingABlockStartsWithTheBlocksEntities) {
  DwgEntityBlock* block = NewBlock(u"B");
  DwgEntityCircle* inBlock = NewDwgCircle(block);
  DwgEntityLine* own = NewDwgLine(world_);
  EXPECT_EQ(GetViewFirstEntity(world_), own);
  // Showing a block changes where a walk of the view begins, but the view keeps its own entities.
  // GetViewFirstEntity follows ViewBlock, whereas GetFirstSubDwgEntity ignores it and still
  // returns the view's own line. Code that must reach the view's own records needs the second one.
  world_->ViewBlock = block;
  EXPECT_EQ(GetViewFirstEntity(world_), inBlock);
  EXPECT_EQ(GetFirstSubDwgEntity(world_), own);
  EXPECT_EQ(GetFirstSubDwgEntity(own), nullptr);
  EXPECT_EQ(GetViewFirstEntity(nullptr), nullptr);
}

TEST_F(DrawingTest, DroppingABlockFreesItsEntitiesAndClearsTheViewsShowingIt) {
  DwgEntityBlock* block = NewBlock(u"B");
  // The three entities differ in what they own: the circle is a plain record, the polyline has a
  // chain of vertices and the text has a string. Freeing the block must release all of it.
  NewDwgCircle(block);
  NewPolyline(block, {{0, 0, 0}, {1, 0, 0}}, false);
  NewText(block, u"abc", P(0, 0), 1.0);
  DwgEntityView* other = NewDwgView(drawing_);
  world_->ViewBlock = block;
  other->ViewBlock = block;
  // Both views point at the block without owning it. The drop has to visit the views and clear
  // those pointers, or they would refer to freed memory.
  DropDwgEntity(block);
  EXPECT_EQ(world_->ViewBlock, nullptr);
  EXPECT_EQ(other->ViewBlock, nullptr);
  EXPECT_EQ(drawing_->Blocks.Head, nullptr);
}

TEST_F(DrawingTest, ReleaseHandsWrappedObjectsToTheirKindAndFreesNestedContainers) {
  DwgEntityHatch* hatch = NewDwgHatch(world_);
  DwgEntityProxy* proxy = NewDwgProxy(hatch);
  DwgExternalEntity* wrapper = NewWrapped(proxy);
  // The address is saved now because the wrapper is freed together with the hatch, two levels up,
  // and can no longer be read when the call is checked.
  void* core = wrapper->EngineRecord;
  NewDwgEntityGrip(&world_->GripList, wrapper, 0, 0, &world_->ViewCenter, 0, u"tip");
  DwgEntityView* view = NewDwgView(drawing_);
  CopyTosChar(__FILE__, __LINE__, &view->PlotSettings.Notes, u"notes");
  // The circle is allocated directly because NewDwgCircle would put it in the view's ordinary
  // entity list. It has to sit in the transient list to show that this list is released as well.
  AddToLList(AllocateRecord<DwgEntityCircle>(kStructIdDwgEntityCircle, __FILE__, __LINE__), &view->TransientEntities);
  DropDwgEntity(hatch);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Name, "drop");
  EXPECT_EQ(Calls()[0].Record, core);
  EXPECT_EQ(world_->Entities.Head, nullptr);
  EXPECT_EQ(DropDwgEntity(nullptr), 1);
  // The view, its grips and its texts go with the drawing (AddressSanitizer).
}

TEST_F(DrawingTest, DroppingTheDrawingClearsTheCallersPointer) {
  DwgEntityBlock* block = NewBlock(u"B");
  NewInsert(world_, block);
  NewWrapped(block);
  NewDwgProxyBlock(drawing_, 16);
  EXPECT_EQ(DropDwgDrawing(&drawing_), 1);
  EXPECT_EQ(drawing_, nullptr);
  // The wrapped object sits inside the block, so dropping the drawing must reach it through the
  // block table, and its kind's drop handler must run exactly once.
  EXPECT_EQ(Calls().size(), 1u);
  // The first call set the pointer to null, so a repeated drop has nothing to free and still
  // reports success. A null address is accepted in the same way.
  EXPECT_EQ(DropDwgDrawing(&drawing_), 1);
  EXPECT_EQ(DropDwgDrawing(nullptr), 1);
}

TEST_F(DrawingTest, DroppingTheDataKeepsTheDrawingRecord) {
  NewBlock(u"B");
  DropDwgDrawingData(drawing_);
  for (const LinkedList* list : {&drawing_->Views, &drawing_->LineTypes, &drawing_->Layers, &drawing_->Fonts,
                                 &drawing_->Blocks, &drawing_->ProxyBlocks})
    EXPECT_EQ(list->Head, nullptr);
  // The current layer, line type and font pointed into the tables that have just been freed, so
  // they must be cleared with them. Scalar settings refer to nothing and keep their values.
  EXPECT_EQ(drawing_->CurrentAttribs.Layer, nullptr);
  EXPECT_EQ(drawing_->CurrentAttribs.LineType, nullptr);
  EXPECT_EQ(drawing_->CurrentFont, nullptr);
  EXPECT_EQ(drawing_->DXFOutDecimalPlaces, 16);
}

TEST_F(DrawingTest, ReadReferencesAreRepairedByNumberThenByName) {
  DwgEntityDrawing* read = NewDwgDrawing(0);
  DwgEntityView* world = WorldViewPtr(read);
  DwgEntityBlock* blocks[3];
  for (int32_t i = 0; i < 3; ++i) {
    blocks[i] = NewDwgBlock(read);
    // The numbers start at 1 because 0 in an insert means that it carries no number and is to be
    // resolved by name.
    blocks[i]->LoadedID = static_cast<int16_t>(i + 1);
  }
  CopyTosChar(__FILE__, __LINE__, &blocks[1]->BlockName, u"Door");
  DwgLayer* bare = NewDwgLayer(read);
  // A number, once given, decides alone: 7 matches no block, and the name Door is not tried
  // although such a block exists. The unmatched number stays in the insert, while a matched one is
  // reset to 0. With number 0 the name is looked up regardless of case.
  struct Case {
    const char* name;
    int16_t loadedId;
    const char16_t* blockName;
    DwgEntityBlock* expected;
    int16_t loadedIdAfter;
  } cases[] = {
      {"by number", 3, nullptr, blocks[2], 0},
      {"missing number", 7, u"Door", nullptr, 7},
      {"by name", 0, u"DOOR", blocks[1], 0},
      {"missing name", 0, u"Window", nullptr, 0},
  };
  std::vector<DwgEntityBlockInsert*> inserts;
  for (const Case& c : cases) {
    DwgEntityBlockInsert* insert = NewDwgBlockInsert(world);
    insert->LoadedBlockID = c.loadedId;
    if (c.blockName) CopyTosChar(__FILE__, __LINE__, &insert->BlockName, c.blockName);
    inserts.push_back(insert);
  }
  // This text lies in a block and not in a view, so its font is repaired only if the pass goes
  // through the blocks as well.
  DwgEntityText* text = NewDwgText(blocks[0]);
  DwgEntityProxy* proxy = NewDwgProxy(world);
  DwgEntityLine* inProxy = NewDwgLine(proxy);
  ASSERT_EQ(ResetDWGAttribPointers(read), 1);

  // The drawing started with empty tables, yet after the repair it has the standard current line
  // type, layer and font. Entities and layers without references are then given these same
  // records.
  EXPECT_EQ(Name(read->CurrentAttribs.LineType), u"CONTINUOUS");
  EXPECT_EQ(Name(read->CurrentAttribs.Layer), u"0");
  EXPECT_EQ(Name(read->CurrentFont), u"Arial");
  EXPECT_EQ(bare->LineType, read->CurrentAttribs.LineType);
  for (size_t i = 0; i < inserts.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(inserts[i]->Block, cases[i].expected);
    EXPECT_EQ(inserts[i]->LoadedBlockID, cases[i].loadedIdAfter);
    EXPECT_EQ(inserts[i]->Attribs.Layer, read->CurrentAttribs.Layer);
    EXPECT_EQ(inserts[i]->Attribs.LineType, read->CurrentAttribs.LineType);
  }
  EXPECT_EQ(text->TextFont, read->CurrentFont);
  EXPECT_EQ(inProxy->Attribs.Layer, nullptr);  // inside a proxy: left as read
  DropDwgDrawing(&read);
}

TEST_F(DrawingTest, KindNamesComeFromMessagesAndDataNeverFormatsThem) {
  // One registration serves two numbers: 960 and 9600 both give the boarding bridge's name below,
  // just as 900 and 203 both give the path's. A number that is not known is shown in braces,
  // negative ones included.
  RegisterEntityKind(960, 9600, 10781, __FILE__, __LINE__);
  struct Case {
    int32_t kind;
    const char16_t* name;
  } cases[] = {
      {810, u"Block"},   {811, u"Layer"},       {812, u"LineType"},     {813, u"Font"},
      {814, u"View"},    {821, u"Insert"},      {830, u"Circle"},       {831, u"Arc"},
      {832, u"Point"},   {833, u"Line"},        {834, u"PolyLine"},     {836, u"Text"},
      {837, u"Ellipse"}, {900, u"Pathora Path"}, {203, u"Pathora Path"}, {960, u"Pathora Boarding Bridge"},
      {9600, u"Pathora Boarding Bridge"},       {850, u"Unknown {850}"}, {-7, u"Unknown {-7}"},
  };
  for (const Case& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(std::u16string(DwgEntityNameFromStructID(c.kind, buffer, 64)), c.name) << c.kind;
  }
  // Four characters leave room for three letters and the terminator. Arc fits exactly, and
  // PolyLine is cut to Pol instead of running past the buffer.
  char16_t small[4];
  EXPECT_EQ(std::u16string(DwgEntityNameFromStructID(831, small, 4)), u"Arc");
  EXPECT_EQ(std::u16string(DwgEntityNameFromStructID(834, small, 4)), u"Pol");
}

TEST_F(DrawingTest, AnArcIsListedLineByLine) {
  // The helper takes degrees. With radius 1 from 0 to 90 degrees, the middle of the arc lies at 45
  // degrees, where both coordinates are 0.707107.
  DwgEntityArc* arc = NewArc(world_, P(0, 0), 1.0, 0.0, 90.0);
  CommandLineCapture().clear();
  EXPECT_EQ(ListDwgEntity(arc), 1);
  EXPECT_EQ(CommandLineCapture(),
            u"Entity : Arc\n"
            u"Layer : 0\n"
            u"LineType : CONTINUOUS\n"
            u"LineType Scale : 1.000000\n"
            u"Colour (RGB) : 255,255,255\n"
            u"Centre Point : 0.000000,0.000000,0.000000\n"
            u"Radius : 1.000000\n"
            u"Start Angle : 0.000000deg\n"
            u"End Angle : 90.000000deg\n"
            u"Point : 1.000000,0.000000,0.000000\n"
            u"Mid Point : 0.707107,0.707107,0.000000\n"
            u"End Point : 0.000000,1.000000,0.000000\n"
            u"\n");
}

TEST_F(DrawingTest, ListingsOfTheOtherKinds) {
  DwgLayer* layer = NewLayer(u"%s%n");  // a name from data is printed, never a format
  drawing_->CurrentAttribs.Layer = layer;
  // Red is the lowest byte of the colour, so 0x030201 is listed as 1,2,3 and not as 3,2,1.
  drawing_->CurrentAttribs.RGB = 0x030201;
  DwgEntityPLine* pline = NewPolyline(world_, {{0, 0, 0.5}, {2, 0, 0}}, true);
  DwgEntityText* text = NewText(world_, u"%1 Gate", P(0, 0), 1.0);
  DwgEntityLine* line = NewLine(world_, P(1, 1), P(1, 3));
  struct Case {
    const void* entity;
    std::u16string transcript;
  } cases[] = {
      {layer, u"Entity : Layer\n\n"},
      {pline,
       u"Entity : PolyLine\nLayer : %s%n\nLineType : CONTINUOUS\nLineType Scale : 1.000000\n"
       u"Colour (RGB) : 1,2,3\nPline Closed : Yes\n"
       u"Vertex Point : 0.000000,0.000000,0.000000 (Bulge 0.500000)\n"
       u"Vertex Point : 2.000000,0.000000,0.000000 (Bulge 0.000000)\n\n"},
      {text,
       u"Entity : Text\nLayer : %s%n\nLineType : CONTINUOUS\nLineType Scale : 1.000000\n"
       u"Colour (RGB) : 1,2,3\nText : %1 Gate\n\n"},
      {line,
       u"Entity : Line\nLayer : %s%n\nLineType : CONTINUOUS\nLineType Scale : 1.000000\n"
       u"Colour (RGB) : 1,2,3\nPoint : 1.000000,1.000000,0.000000\nEnd Point : 1.000000,3.000000,0.000000\n"
       u"Angle XY : 90.000000deg\n\n"},
  };
  for (const Case& c : cases) {
    // The capture accumulates output, so it is emptied before each listing. Otherwise a transcript
    // would begin with that of the previous case.
    CommandLineCapture().clear();
    ListDwgEntity(c.entity);
    EXPECT_EQ(CommandLineCapture(), c.transcript);
  }
}

TEST_F(DrawingTest, AWrappedObjectIsListedByItsKind) {
  DwgExternalEntity* wrapper = NewWrapped(world_);
  // The plus sign turns the captureless lambda into a plain function pointer, which can then be
  // cast to the common handler type. Nothing checks the signature, so it must match what the
  // caller of ListFunc expects.
  kind_->ListFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core) {
    Calls().push_back({"list", core});
    return 1;
  });
  CommandLineCapture().clear();
  ListDwgEntity(wrapper);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Record, wrapper->EngineRecord);
  // The first 28 characters are the 22 of the entity line with its line break and the 6 of "Layer
  // ". The handler prints nothing itself, so these lines come from the common part of the listing.
  EXPECT_EQ(CommandLineCapture().substr(0, 28), u"Entity : Pathora Path\nLayer ");
}

TEST(DwgDateTest, DatesPackDayMonthAndYear) {
  // The year is kept relative to 1970. For 1969 that is -1, and 15 June packs to the negative
  // number -305, which must still split back into the same date.
  struct Case {
    int32_t year, month, day;
  } cases[] = {{2019, 10, 3}, {1970, 1, 1}, {2099, 12, 31}, {1969, 6, 15}};
  for (const Case& c : cases) {
    int32_t year = 0, month = 0, day = 0;
    EXPECT_EQ(SplitDwgDate(MergeDwgDate(c.year, c.month, c.day), &year, &month, &day), 1);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
  }
  // The day takes the lowest five bits, the month the next four, and the year since 1970 the rest:
  // 49 * 512 + 10 * 32 + 3 = 25411.
  EXPECT_EQ(MergeDwgDate(2019, 10, 3), (10 << 5) | (49 << 9) | 3);
}

TEST_F(DrawingTest, DateLabelsNameTheDateMode) {
  struct Case {
    int32_t date;
    const char16_t* label;
  } cases[] = {{0, u"{Blank}"}, {-1, u"{Today}"}, {-2, u"{File}"}, {MergeDwgDate(2019, 10, 3), u"{User} "}};
  for (const Case& c : cases) {
    world_->PlotSettings.Date = c.date;
    char16_t text[kDwgDateTextChars] = u"x";
    EXPECT_EQ(std::u16string(GetDwgDateString(drawing_, &world_->PlotSettings, 1, text)), c.label);
    // Without the label flag the buffer is set to an empty string, so the label written by the
    // call before does not remain in it.
    EXPECT_EQ(std::u16string(GetDwgDateString(drawing_, &world_->PlotSettings, 0, text)), u"");
  }
}

}  // namespace
