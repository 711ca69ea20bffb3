// Copies of internal-drawing records, block clones and drawing merges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Colours.h"

namespace {

using namespace drawing_test;
using testing_support::CommandLineCapture;

// Adds a second, separate drawing beside the fixture's own, so that a copy can be tried both
// within one drawing, where references stay valid, and across two, where they have to be found
// again by name.
class CopyTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    other_ = NewDwgDrawing(1);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use other_
    // without checking it.
    ASSERT_NE(other_, nullptr);
    otherWorld_ = WorldViewPtr(other_);
  }
  void TearDown() override {
    // The second drawing goes before the base fixture is taken down, in the reverse order of
    // SetUp.
    DropDwgDrawing(&other_);
    DrawingTest::TearDown();
  }
  // Works on whichever drawing is given, and changes only the name. Colour and pen stay as
  // NewDwgLayer sets them, which the tests that count pens depend on.
  static DwgLayer* LayerIn(DwgEntityDrawing* drawing, const char16_t* name) {
    DwgLayer* layer = NewDwgLayer(drawing);
    CopyTosChar(__FILE__, __LINE__, &layer->LayerName, name);
    return layer;
  }
  // Adds the block without looking for one of the same name, so a caller that wants distinct names
  // has to see to it.
  static DwgEntityBlock* BlockIn(DwgEntityDrawing* drawing, const char16_t* name) {
    DwgEntityBlock* block = NewDwgBlock(drawing);
    CopyTosChar(__FILE__, __LINE__, &block->BlockName, name);
    return block;
  }

  DwgEntityDrawing* other_ = nullptr;
  DwgEntityView* otherWorld_ = nullptr;
};

TEST_F(CopyTest, ACircleKeepsItsLayerWithinADrawingAndMapsByNameIntoAnother) {
  DwgLayer* walls = NewLayer(u"WALLS");
  DwgLineType* fence = NewDwgLineType(drawing_);
  CopyTosChar(__FILE__, __LINE__, &fence->LineTypeName, u"FENCE");
  DwgEntityCircle* circle = NewCircle(world_, P(1, 2, 3), 4);
  circle->Attribs.Layer = walls;
  circle->Attribs.LineType = fence;
  circle->Attribs.RGB = 0x123456;
  circle->Attribs.ImportedData = 1;

  // A null drawing keeps the copy in the source's own drawing. Layer and line type are then the
  // same pointers, and the copy is added at the end of the owner's list.
  auto* same = static_cast<DwgEntityCircle*>(CloneDrawingEntity(nullptr, world_, circle, 0));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(world_->Entities.Tail, same);
  EXPECT_EQ(same->Attribs.Layer, walls);
  EXPECT_EQ(same->Attribs.LineType, fence);
  EXPECT_TRUE(Near(same->Center, P(1, 2, 3)));
  EXPECT_EQ(same->Radius, 4);
  // The mark comes from the last argument and is not inherited: the source has 1, yet a copy made
  // with 0 has 0.
  EXPECT_EQ(same->Attribs.ImportedData, 0);
  auto* marked = static_cast<DwgEntityCircle*>(CloneDrawingEntity(nullptr, world_, circle, 1));
  EXPECT_EQ(marked->Attribs.ImportedData, 1);

  // Another drawing has neither WALLS nor FENCE.
  DwgLayer* current = LayerIn(other_, u"CURRENT");
  other_->CurrentAttribs.Layer = current;
  auto* there = static_cast<DwgEntityCircle*>(CloneDrawingEntity(other_, otherWorld_, circle, 0));
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->Drawing, other_);
  // A layer missing from the target falls back to the target's current layer, while a missing line
  // type becomes null. Keeping the source's pointers would tie the copy to records that another
  // drawing owns.
  EXPECT_EQ(there->Attribs.Layer, current);
  EXPECT_EQ(there->Attribs.LineType, nullptr);
  EXPECT_EQ(there->Attribs.RGB, 0x123456);

  // Names match without regard to case, so WALLS now finds this layer and the current layer is no
  // longer used.
  DwgLayer* otherWalls = LayerIn(other_, u"Walls");
  there = static_cast<DwgEntityCircle*>(CloneDrawingEntity(other_, otherWorld_, circle, 0));
  EXPECT_EQ(there->Attribs.Layer, otherWalls);

  // With both drawing and owner null there is nowhere to put the copy, and the result is null. A
  // null source gives null as well.
  EXPECT_EQ(CloneDrawingEntity(nullptr, nullptr, circle, 0), nullptr);
  EXPECT_EQ(CloneDrawingEntity(drawing_, world_, nullptr, 0), nullptr);
  EXPECT_EQ(CloneDrawingEntity(drawing_, nullptr, circle, 0), nullptr);  // an entity needs an owner
}

TEST_F(CopyTest, EveryKindCopiesItsOwnFields) {
  DwgEntityBlock* door = NewBlock(u"DOOR");
  DwgEntityBlockInsert* insert = NewInsert(world_, door, 3, 4);
  insert->ScaleX = 2;
  insert->RotationAngleXY = 0.5;
  DwgEntityArc* arc = NewArc(world_, P(1, 1), 2, 10, 80);
  DwgEntityText* text = NewText(world_, u"Gate", P(5, 6), 2.5);
  text->JustificationPoint = P(7, 8);
  text->HorizontalAlignment = 2;
  DwgEntityEllipse* ellipse = NewDwgEllipse(world_);
  ellipse->MajorAxisEndPt = P(3, 0);
  ellipse->MinorToMajorAxisRatio = 0.25;
  DwgEntityPLine* pline = NewPolyline(world_, {{0, 0, 0.5}, {4, 0, 0}, {4, 3, 0}}, true);

  auto* insertCopy = static_cast<DwgEntityBlockInsert*>(CloneDrawingEntity(nullptr, world_, insert, 0));
  EXPECT_EQ(insertCopy->Block, door);
  EXPECT_EQ(insertCopy->ScaleX, 2);
  EXPECT_EQ(insertCopy->RotationAngleXY, 0.5);
  auto* arcCopy = static_cast<DwgEntityArc*>(CloneDrawingEntity(nullptr, world_, arc, 0));
  // Compared with the source's field and not with the 80 passed in, so the check does not depend
  // on how the helper stores angles.
  EXPECT_EQ(arcCopy->EndAngle, arc->EndAngle);
  auto* textCopy = static_cast<DwgEntityText*>(CloneDrawingEntity(nullptr, world_, text, 0));
  EXPECT_EQ(Text(textCopy->Text), u"Gate");
  // The copy must hold a string of its own, or changing or dropping one text would affect the
  // other.
  EXPECT_NE(textCopy->Text, text->Text);
  EXPECT_EQ(textCopy->Height, 2.5);
  EXPECT_TRUE(Near(textCopy->JustificationPoint, P(7, 8)));
  EXPECT_EQ(textCopy->HorizontalAlignment, 2);
  auto* ellipseCopy = static_cast<DwgEntityEllipse*>(CloneDrawingEntity(nullptr, world_, ellipse, 0));
  EXPECT_EQ(ellipseCopy->MinorToMajorAxisRatio, 0.25);
  auto* plineCopy = static_cast<DwgEntityPLine*>(CloneDrawingEntity(nullptr, world_, pline, 0));
  // The count is asserted first because the next line follows the pointer to the first vertex.
  ASSERT_EQ(plineCopy->PLine.Vertexes(), 3);
  EXPECT_EQ(plineCopy->PLine.FirstVertex->Bulge, 0.5);
  EXPECT_EQ(plineCopy->PLine.Closed, 1);
  // The extents come along with the vertices: 3 is the y of the third vertex, (4, 3).
  EXPECT_EQ(plineCopy->MaxY, 3);

  // Into another drawing an insert takes the block of the same name, or
  // names its block by number for a merge to resolve.
  door->LoadedID = 7;
  auto* unresolved = static_cast<DwgEntityBlockInsert*>(CloneDrawingEntity(other_, otherWorld_, insert, 0));
  // No DOOR exists in the other drawing yet, so the insert has no block and carries the source
  // block's LoadedID of 7 instead.
  EXPECT_EQ(unresolved->Block, nullptr);
  EXPECT_EQ(unresolved->LoadedBlockID, 7);
  DwgEntityBlock* otherDoor = BlockIn(other_, u"DOOR");
  auto* resolved = static_cast<DwgEntityBlockInsert*>(CloneDrawingEntity(other_, otherWorld_, insert, 0));
  // The same call now finds DOOR by name and points to the target's block, not to the source's.
  EXPECT_EQ(resolved->Block, otherDoor);

  // Table records.
  DwgLineType* dashed = GetStandardDwgLineType(drawing_, u"DASHED");
  // Layers, line types and views belong to the drawing's tables and not to a block or view, so
  // they are cloned with a null owner, which an entity such as a circle may not have.
  auto* dashedCopy = static_cast<DwgLineType*>(CloneDrawingEntity(other_, nullptr, dashed, 0));
  EXPECT_EQ(dashedCopy->NumElements, 2);
  EXPECT_EQ(dashedCopy->SubLength[1], -0.125f);
  EXPECT_EQ(dashedCopy->PatternLength, 0.375f);
  DwgLayer* walls = NewLayer(u"WALLS");
  walls->RGB = 0xABCDEF;
  walls->Flags = kDwgLayerFrozen;
  walls->LineType = dashed;
  const int32_t pen = other_->NewLayerColourPen;
  auto* wallsCopy = static_cast<DwgLayer*>(CloneDrawingEntity(other_, nullptr, walls, 0));
  EXPECT_EQ(Name(wallsCopy), u"WALLS");
  EXPECT_EQ(wallsCopy->RGB, 0xABCDEF);
  EXPECT_EQ(wallsCopy->Flags, kDwgLayerFrozen);
  // The expected line type is looked up in the target, because the pointer in the source layer
  // belongs to the other drawing.
  EXPECT_EQ(wallsCopy->LineType, FindDwgLineType(other_, u"DASHED"));
  EXPECT_EQ(other_->NewLayerColourPen, pen + 1);  // made as a new layer: the next pen of the cycle
}

// A copied layer is made as a new layer is: it takes the next pen, while its
// colour comes from the source; the next new layer takes the pen after it.
TEST_F(CopyTest, ACopiedLayerTakesTheNextPenAndKeepsTheSourcesColour) {
  DwgLayer* walls = NewLayer(u"WALLS");
  walls->RGB = 0x123456;
  // The layer 0 that comes with a new drawing takes no pen, so the cycle starts at 0. The copy
  // then takes pen 1 and the next new layer pen 2.
  ASSERT_EQ(other_->NewLayerColourPen, 0);
  auto* copy = static_cast<DwgLayer*>(CloneDrawingEntity(other_, nullptr, walls, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->RGB, 0x123456);
  EXPECT_EQ(other_->NewLayerColourPen, 1);
  EXPECT_EQ(NewDwgLayer(other_)->RGB, GetRGBFromKovexPen(2));

  // Merging a drawing that brings two layers the target lacks moves the
  // target's pen on by two; the source's layer 0 is the target's own.
  DwgEntityDrawing* source = NewDwgDrawing(1);
  LayerIn(source, u"ROOF");
  LayerIn(source, u"EAVES");
  ASSERT_EQ(drawing_->NewLayerColourPen, 1);  // WALLS
  MergeDwgDrawingIntoDwgDrawing(drawing_, source, 1, 0);
  // WALLS had taken pen 1, and ROOF and EAVES take 2 and 3. The source's layer 0 already exists in
  // the target, so it is not made again and uses no pen; the next new layer gets 4.
  EXPECT_EQ(drawing_->NewLayerColourPen, 3);
  EXPECT_EQ(NewDwgLayer(drawing_)->RGB, GetRGBFromKovexPen(4));
  DropDwgDrawing(&source);
}

// Within one drawing the font pointer is kept as it is, and null must not turn into the current
// font. Across drawings the font is found by name, so Arial gives the other drawing's Arial.
TEST_F(CopyTest, WithinADrawingATextKeepsItsFontEvenNone) {
  DwgEntityFont* romans = NewDwgFont(drawing_);
  CopyTosChar(__FILE__, __LINE__, &romans->FontName, u"ROMANS");
  DwgEntityFont* otherArial = other_->CurrentFont;
  struct Case {
    const char* name;
    DwgEntityFont* font;
    DwgEntityDrawing* into;
    DwgEntityFont* expected;
  } cases[] = {
      {"no font", nullptr, drawing_, nullptr},
      {"a font other than the current", romans, drawing_, romans},
      {"into another drawing: the font of that name", drawing_->CurrentFont, other_, otherArial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityText* text = NewText(world_, u"Gate", P(0, 0), 1.0);
    text->TextFont = c.font;
    // The owner has to belong to the drawing that is copied into, so it changes together with the
    // target.
    void* owner = c.into == drawing_ ? static_cast<void*>(world_) : static_cast<void*>(otherWorld_);
    auto* copy = static_cast<DwgEntityText*>(CloneDrawingEntity(c.into, owner, text, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TextFont, c.expected);
  }
}

TEST_F(CopyTest, AViewCopyKeepsItsSettingsAndTextsOfItsOwn) {
  DwgEntityView* view = NewDwgView(drawing_);
  CopyTosChar(__FILE__, __LINE__, &view->ViewName, u"PLAN");
  view->ShowTabletPoints = 1;
  view->SnapEnabled = 1;
  view->GridSpacingX = 2.5;
  view->ViewWidth = 99;
  view->ViewHeight = 40;
  view->ZoomCount = 2;
  // The position limits how much history is copied. With a count of 2 and a position of 1, only
  // entry 0 arrives with its height of 11; entry 1 stays 0, although the count itself is still 2.
  view->ZoomPosition = 1;
  view->ZoomHistory[0].ViewHeight = 11;
  view->ZoomHistory[1].ViewHeight = 12;
  view->PlotSettings.PlotScale = 50;
  CopyTosChar(__FILE__, __LINE__, &view->PlotSettings.TitleLine2, u"Site plan");
  DwgEntityBlock* door = NewBlock(u"DOOR");
  view->ViewBlock = door;

  auto* copy = static_cast<DwgEntityView*>(CloneDrawingEntity(drawing_, nullptr, view, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Name(copy), u"PLAN");
  EXPECT_EQ(copy->ShowTabletPoints, 1);
  EXPECT_EQ(copy->SnapEnabled, 1);
  EXPECT_EQ(copy->GridSpacingX, 2.5);
  EXPECT_EQ(copy->ViewHeight, 40);
  // The width is not taken over, unlike the height: 99 in the source becomes 0 in the copy.
  EXPECT_EQ(copy->ViewWidth, 0);
  EXPECT_EQ(copy->ZoomCount, 2);
  EXPECT_EQ(copy->ZoomHistory[0].ViewHeight, 11);
  EXPECT_EQ(copy->ZoomHistory[1].ViewHeight, 0);  // only up to the position
  // The view's link to its block is left out as well, even though the copy stays in the same
  // drawing.
  EXPECT_EQ(copy->ViewBlock, nullptr);
  EXPECT_EQ(copy->PlotSettings.PlotScale, 50);
  EXPECT_EQ(Text(copy->PlotSettings.TitleLine2), u"Site plan");
  // The plot title is a separate string in each view, so that each can be changed or dropped
  // alone.
  EXPECT_NE(copy->PlotSettings.TitleLine2, view->PlotSettings.TitleLine2);
}

// The outlines are entities owned by the hatch, so a clone has to go one level down: each polyline
// is copied too, with the new hatch as its owner and in the same order.
TEST_F(CopyTest, AHatchIsClonedWithCopiesOfWhatItHolds) {
  DwgEntityHatch* hatch = NewDwgHatch(world_);
  DwgEntityPLine* a = NewPolyline(hatch, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
  DwgEntityPLine* b = NewPolyline(hatch, {{5, 5, 0}, {6, 5, 0}}, false);
  auto* copy = static_cast<DwgEntityHatch*>(CloneDrawingEntity(nullptr, world_, hatch, 0));
  ASSERT_NE(copy, nullptr);
  const std::vector<DwgEntityPLine*> held = Records<DwgEntityPLine>(copy->Entities);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_NE(held[0], a);
  EXPECT_NE(held[1], b);
  EXPECT_EQ(held[0]->Owner, copy);
  EXPECT_EQ(held[0]->PLine.Vertexes(), 3);
  EXPECT_TRUE(Near(held[1]->PLine.FirstVertex->Point, P(5, 5)));
  // The source still has both outlines, which shows that they were copied and not moved.
  EXPECT_EQ(Records(hatch->Entities).size(), 2u);
}

TEST_F(CopyTest, WrappedObjectsAreCopiedByTheirKindWithTheFlag) {
  EnableCloningAndUndo();
  DwgExternalEntity* wrapper = NewWrapped(world_);
  CoreOf(wrapper)->HostData.ID = 42;
  auto* copy = static_cast<DwgExternalEntity*>(CloneDrawingEntity(nullptr, world_, wrapper, 1));
  ASSERT_NE(copy, nullptr);
  // Each wrapper needs an engine record of its own. The ID of 42 shows that the contents came
  // across.
  EXPECT_NE(copy->EngineRecord, wrapper->EngineRecord);
  EXPECT_EQ(CoreOf(copy)->HostData.ID, 42);
  ASSERT_EQ(Calls().size(), 1u);
  // The last argument of the clone call reaches the kind's own function, which the log records as
  // its flag.
  EXPECT_EQ(Calls()[0].Flag, 1);
  // Without a clone entry a kind is not copied.
  kind_->CloneFunc = nullptr;
  // The result is null, not a wrapper without a record in it.
  EXPECT_EQ(CloneDrawingEntity(nullptr, world_, wrapper, 0), nullptr);
}

TEST_F(CopyTest, ADrawingCloneCopiesTheSettingsButNoTables) {
  // With no source, the result is a new drawing ready for use, with its world view, line types,
  // layer 0 and font. With a source, as below, it has settings but empty tables.
  DwgEntityDrawing* fresh = CloneDwgDrawing(nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(FindDwgView(fresh, u"**WORLD**"), nullptr);
  EXPECT_EQ(CountLListElements(&fresh->LineTypes), 5);
  EXPECT_EQ(Name(fresh->CurrentAttribs.Layer), u"0");
  EXPECT_EQ(Name(fresh->CurrentFont), u"Arial");
  DropDwgDrawing(&fresh);

  drawing_->LastTextHeight = 3.5;
  drawing_->DXFOutDecimalPlaces = 6;
  drawing_->PointSymbol = 3;
  drawing_->UndoCommandNumber = 12;
  drawing_->FileDate = MergeDwgDate(2001, 2, 3);
  DwgEntityDrawing* copy = CloneDwgDrawing(drawing_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->LastTextHeight, 3.5);
  EXPECT_EQ(copy->DXFOutDecimalPlaces, 6);
  EXPECT_EQ(copy->PointSymbol, 3);
  EXPECT_EQ(copy->FileDate, drawing_->FileDate);
  // The undo number starts again at 0 although the source stood at 12, as the copy has no commands
  // of its own to undo.
  EXPECT_EQ(copy->UndoCommandNumber, 0);
  // A drawing refers to itself as its drawing, so this field must be set anew and not copied from
  // the source.
  EXPECT_EQ(copy->Drawing, copy);
  EXPECT_EQ(copy->Views.Head, nullptr);
  EXPECT_EQ(copy->Layers.Head, nullptr);
  // The current layer, line type and font are null because the copy's tables are empty; copied
  // pointers would lead into the source's tables.
  EXPECT_EQ(copy->CurrentAttribs.Layer, nullptr);
  EXPECT_EQ(copy->CurrentAttribs.LineType, nullptr);
  EXPECT_EQ(copy->CurrentFont, nullptr);
  DropDwgDrawing(&copy);
}

// Name becomes part of the test's name, where googletest accepts only letters, digits and
// underscores. Existing lists the blocks put in the target before the clone.
struct BlockNameCase {
  const char* Name;
  std::vector<std::u16string> Existing;
  std::u16string Expected;
};

class BlockCloneTest : public CopyTest, public testing::WithParamInterface<BlockNameCase> {};

// A free name is kept. A taken one gets the highest number already following it plus one, so DOOR
// and DOOR2 give DOOR3, not DOOR1. In the "AnyCase" row, Door7x counts as 7 and DOORWAY as no
// number, which gives DOOR8.
TEST_P(BlockCloneTest, ATakenNameGetsTheNextNumber) {
  DwgEntityBlock* source = BlockIn(other_, u"DOOR");
  source->OriginPoint = P(1, 1);
  NewCircle(source, P(0, 0), 1);
  NewLine(source, P(0, 0), P(1, 0));
  for (const std::u16string& name : GetParam().Existing) NewBlock(name.c_str());
  // Set only once the existing blocks are there, so that the undo list checked below holds just
  // what the clone made.
  drawing_->UndoCommandNumber = 5;

  DwgEntityBlock* clone = CloneDwgBlockIntoDwgDrawing(drawing_, source);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Name(clone), GetParam().Expected);
  EXPECT_TRUE(Near(clone->OriginPoint, P(1, 1)));
  EXPECT_EQ(Records(clone->Entities).size(), 2u);
  EXPECT_EQ(Text(source->BlockName), u"DOOR");
  // The block and both entities are recorded as made by the command.
  EXPECT_EQ(Records(drawing_->UndoList).size(), 3u);
  // The return value is the number of records undone: the block, the circle and the line.
  EXPECT_EQ(UndoLastCommand(drawing_), 3);
  EXPECT_EQ(FindDwgBlock(drawing_, GetParam().Expected.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BlockCloneTest,
    testing::Values(BlockNameCase{"Free", {u"WINDOW"}, u"DOOR"}, BlockNameCase{"Taken", {u"DOOR"}, u"DOOR1"},
                    BlockNameCase{"Numbered", {u"DOOR", u"DOOR2"}, u"DOOR3"},
                    BlockNameCase{"AnyCase", {u"door", u"Door7x", u"DOORWAY"}, u"DOOR8"},
                    // A number too large to print goes to the first one free.
                    BlockNameCase{"Overflow", {u"DOOR", u"DOOR2147483647"}, u"DOOR1"},
                    BlockNameCase{"OverflowTaken", {u"DOOR", u"DOOR99999999999", u"DOOR1"}, u"DOOR2"}),
    [](const testing::TestParamInfo<BlockNameCase>& info) { return std::string(info.param.Name); });

class MergeTest : public CopyTest {
 protected:
  // The source: layers 0 and WALLS, CONTINUOUS and DASHED, blocks OUTER
  // (inserting INNER, listed after it) and INNER; model space: an insert of
  // OUTER and a circle on WALLS.
  void SetUp() override {
    CopyTest::SetUp();
    // Only another name for other_. The base fixture still owns the drawing and drops it, so this
    // class needs no TearDown.
    source_ = other_;
    DwgLayer* walls = LayerIn(source_, u"WALLS");
    walls->LineType = GetStandardDwgLineType(source_, u"DASHED");
    outer_ = BlockIn(source_, u"OUTER");
    inner_ = BlockIn(source_, u"INNER");
    // Because OUTER is listed before INNER, its insert is cloned when INNER does not yet exist in
    // the target. The merge must therefore settle such references after the blocks are there.
    DwgEntityBlockInsert* nested = NewDwgBlockInsert(outer_);
    nested->Block = inner_;
    NewCircle(inner_, P(0, 0), 1);
    DwgEntityBlockInsert* top = NewDwgBlockInsert(otherWorld_);
    top->Block = outer_;
    circle_ = NewDwgCircle(otherWorld_);
    circle_->Attribs.Layer = walls;
    circle_->Radius = 3;
  }
  // Lists the target's model space, not the source's, and reads it afresh on each call, so results
  // after a merge or an undo are current.
  std::vector<DwgEntity*> World() const { return Records<DwgEntity>(world_->Entities); }

  DwgEntityDrawing* source_ = nullptr;
  DwgEntityBlock* outer_ = nullptr;
  DwgEntityBlock* inner_ = nullptr;
  DwgEntityCircle* circle_ = nullptr;
};

TEST_F(MergeTest, EverythingMergesWithDuplicatesReportedAndMapped) {
  // The captured text builds up, so it is emptied just before the merge to keep earlier output out
  // of the searches.
  CommandLineCapture().clear();
  drawing_->UndoCommandNumber = 3;
  // The third argument, 1, takes in all records whether marked or not. The fourth, 5, is the value
  // that imported records carry afterwards.
  EXPECT_EQ(MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 1, 5), 1);

  const std::u16string printed = CommandLineCapture();
  EXPECT_NE(printed.find(u"Duplicate Layer 0 Ignored"), std::u16string::npos);
  EXPECT_NE(printed.find(u"Duplicate Line Type CONTINUOUS Ignored"), std::u16string::npos);
  EXPECT_NE(printed.find(u"Duplicate Font Arial Ignored"), std::u16string::npos);
  EXPECT_EQ(printed.find(u"Duplicate Layer WALLS"), std::u16string::npos);

  DwgLayer* walls = FindDwgLayer(drawing_, u"WALLS");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->ImportedData, 5);
  EXPECT_EQ(walls->LineType, FindDwgLineType(drawing_, u"DASHED"));
  DwgEntityBlock* outer = FindDwgBlock(drawing_, u"OUTER");
  DwgEntityBlock* inner = FindDwgBlock(drawing_, u"INNER");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(outer->ImportedData, 5);
  // The insert in OUTER names INNER, which was cloned after it.
  auto* nested = static_cast<DwgEntityBlockInsert*>(outer->Entities.Head);
  EXPECT_EQ(nested->Block, inner);
  // The number is a stopgap used during the merge and goes back to 0 once the block pointer is
  // set.
  EXPECT_EQ(nested->LoadedBlockID, 0);

  ASSERT_EQ(World().size(), 2u);
  auto* top = static_cast<DwgEntityBlockInsert*>(static_cast<void*>(World()[0]));
  EXPECT_EQ(top->Block, outer);
  EXPECT_EQ(top->Attribs.ImportedData, 5);
  auto* circle = static_cast<DwgEntityCircle*>(static_cast<void*>(World()[1]));
  EXPECT_EQ(circle->Attribs.Layer, walls);
  EXPECT_EQ(circle->Attribs.ImportedData, 5);
  // The source's layer 0 was skipped as a duplicate, so an entity on it moves to the target's own
  // layer 0.
  EXPECT_EQ(top->Attribs.Layer, GetDefaultDwgLayer(drawing_));

  // No merge links or scratch numbers are left behind.
  for (DwgLayer* layer : Records<DwgLayer>(source_->Layers)) EXPECT_EQ(layer->MergeTarget, nullptr);
  for (DwgLineType* type : Records<DwgLineType>(source_->LineTypes)) EXPECT_EQ(type->MergeTarget, nullptr);
  for (DwgEntityBlock* block : Records<DwgEntityBlock>(source_->Blocks)) EXPECT_EQ(block->MergeTarget, nullptr);
  for (DwgEntityBlock* block : Records<DwgEntityBlock>(drawing_->Blocks)) EXPECT_EQ(block->LoadedID, 0);

  // One command: one undo takes the whole merge away.
  UndoLastCommand(drawing_);
  EXPECT_TRUE(World().empty());
  EXPECT_EQ(FindDwgLayer(drawing_, u"WALLS"), nullptr);
  EXPECT_EQ(drawing_->Blocks.Head, nullptr);
  EXPECT_EQ(drawing_->UndoList.Head, nullptr);
}

TEST_F(MergeTest, OnlyMarkedRecordsTakePart) {
  // Takes the marks off every source record; with 0 as the third argument below, the merge then
  // has nothing to take.
  ClearUsedDwgEntityFlags(source_, 0);
  const int32_t layers = CountLListElements(&drawing_->Layers);
  CommandLineCapture().clear();
  MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 0, 1);
  EXPECT_EQ(CountLListElements(&drawing_->Layers), layers);
  EXPECT_EQ(drawing_->Blocks.Head, nullptr);
  EXPECT_TRUE(World().empty());
  // Duplicates are reported only for records that take part, so layer 0 and Arial cause no
  // messages here.
  EXPECT_TRUE(CommandLineCapture().empty());

  // The circle alone with what it uses.
  circle_->CommandID = 1;
  // The layer is marked by hand along with the circle, as the merge goes by the marks it finds on
  // the records.
  circle_->Attribs.Layer->CommandID = 1;
  MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 0, 1);
  ASSERT_EQ(World().size(), 1u);
  EXPECT_EQ(DwgKindOf(World()[0]), kStructIdDwgEntityCircle);
  EXPECT_NE(FindDwgLayer(drawing_, u"WALLS"), nullptr);
  // The model-space insert and both blocks stayed unmarked, so none of them came over with the
  // circle.
  EXPECT_EQ(drawing_->Blocks.Head, nullptr);
}

TEST_F(MergeTest, ADuplicateBlockIsTakenFromTheTarget) {
  // The lower-case name still counts as a duplicate of INNER, as block names too are compared
  // without regard to case.
  DwgEntityBlock* own = NewBlock(u"inner");
  CommandLineCapture().clear();
  MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 1, 1);
  EXPECT_NE(CommandLineCapture().find(u"Duplicate Block INNER Ignored"), std::u16string::npos);
  auto* nested = static_cast<DwgEntityBlockInsert*>(FindDwgBlock(drawing_, u"OUTER")->Entities.Head);
  // The insert in the merged OUTER is pointed at the block the target already had, and that block
  // stays empty: the circle in the source's INNER is not added to it.
  EXPECT_EQ(nested->Block, own);
  EXPECT_EQ(Records(own->Entities).size(), 0u);
}

TEST_F(MergeTest, ABlockInsertingItselfStillNamesItselfInTheTarget) {
  // Added after the circle, so its copy is the last entity of the merged block, which is where the
  // test looks for it.
  DwgEntityBlockInsert* self = NewDwgBlockInsert(inner_);
  self->Block = inner_;
  MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 1, 1);
  DwgEntityBlock* inner = FindDwgBlock(drawing_, u"INNER");
  ASSERT_NE(inner, nullptr);
  auto* copy = static_cast<DwgEntityBlockInsert*>(inner->Entities.Tail);
  ASSERT_EQ(DwgKindOf(copy), kStructIdDwgEntityBlockInsert);
  // The insert must lead to the new block and not back to the source's INNER, even though that
  // block is still being cloned when its insert is copied.
  EXPECT_EQ(copy->Block, inner);
  EXPECT_EQ(copy->LoadedBlockID, 0);
}

TEST_F(MergeTest, NamesAreArgumentsOfTheLineNeverItsFormat) {
  DwgLayer* odd = LayerIn(source_, u"%s%n%d");
  // The target needs the same name, because only a duplicate is reported, and the report is what
  // prints the name.
  LayerIn(drawing_, u"%s%n%d");
  odd->CommandID = 1;
  CommandLineCapture().clear();
  MergeDwgDrawingIntoDwgDrawing(drawing_, source_, 1, 1);
  // The signs must come out unchanged. Had the name been used as the format, %s, %n and %d would
  // have been treated as conversions and this text would not appear.
  EXPECT_NE(CommandLineCapture().find(u"Duplicate Layer %s%n%d Ignored"), std::u16string::npos);
}

}  // namespace
