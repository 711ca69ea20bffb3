// Grips: picking the nearest grip, tips, dimension items, the grip size of
// the view, glyph shapes, the grip drawer and the end of a grip edit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "dwg/DWG_GripGlyphs.h"

namespace {

using namespace drawing_test;

// The pick goes through two filters: both offsets must be smaller than the half size, then the
// squared distance must not exceed the half size squared. The nearest grip left wins, and grips
// lying practically on top of it are selected with it.
TEST_F(DrawingTest, ThePickedGripIsTheNearestInsideTheSquare) {
  GripList list;
  const sPoint points[] = {P(0, 0), P(1, 0), P(0.0001, 0)};
  for (const sPoint& p : points) NewDwgEntityGrip(&list, nullptr, 0, 0, &p, 0, nullptr);
  // The pointers are taken in list order, so index i here belongs to points[i]; the winner and
  // selected columns of the table rely on that.
  const std::vector<DwgEntityGrip*> grips = list.All();
  struct Case {
    const char* name;
    // Some rows by numbers: a pick at (2, 0) is exactly 1.0 from grip 1 in x, which fails the
    // strict square. (1.9, 0.9) is 0.9 off in both directions, so inside the square, but 0.81 +
    // 0.81 = 1.62 exceeds 1. (1.5, 0.5) gives 0.5 and passes.
    sPoint pick;
    // With 0 there is no limit: from (5, 5) the squared distances are 50, 41 and just under 50, so
    // grip 1 wins however far away it is.
    double halfSize;
    int32_t winner;  // -1: none
    std::vector<int32_t> selected;
  } cases[] = {
      {"tie: the earlier grip wins, its neighbour is selected too", P(0.00005, 0), 1.0, 0, {1, 0, 1}},
      {"nothing near", P(5, 5), 1.0, -1, {0, 0, 0}},
      {"half size 0 takes the whole list", P(5, 5), 0.0, 1, {0, 1, 0}},
      {"on the square's edge is outside", P(2, 0), 1.0, -1, {0, 0, 0}},
      {"inside the square but beyond the circle", P(1.9, 0.9), 1.0, -1, {0, 0, 0}},
      {"inside both", P(1.5, 0.5), 1.0, 1, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value the pick does not use, so the checks below prove that it writes Selected on each
    // grip, also when it finds no winner.
    for (DwgEntityGrip* g : grips) g->Selected = 7;
    DwgEntityGrip* got = SelectDwgEntityGrip(&list, &c.pick, c.halfSize);
    EXPECT_EQ(got, c.winner < 0 ? nullptr : grips[c.winner]);
    for (size_t i = 0; i < grips.size(); ++i) EXPECT_EQ(grips[i]->Selected, c.selected[i]) << i;
  }
  EXPECT_EQ(SelectDwgEntityGrip(nullptr, &points[0], 1.0), nullptr);
}

// At the edges: a grip exactly half a size away (3-4-5) still counts, and
// only neighbours within the squared distance 1e-7 of the winner are
// selected with it.
TEST_F(DrawingTest, TheEdgesOfThePickAndOfTheSelection) {
  // Each offset must be strictly below the half size, whereas the distance may equal it. For (3,
  // 4), a half size of 4.0 fails on the y offset, 4.999 fails on 24.99 < 25, and 5.0 passes with
  // 25 = 25.
  GripList list;
  const sPoint points[] = {P(3, 4), P(3.0003, 4), P(3.00032, 4)};  // squared 9e-8 and 1.024e-7 from the first
  for (const sPoint& p : points) NewDwgEntityGrip(&list, nullptr, 0, 0, &p, 0, nullptr);
  const std::vector<DwgEntityGrip*> grips = list.All();
  const sPoint origin = P(0, 0);
  struct Case {
    const char* name;
    double halfSize;
    int32_t winner;  // -1: none
    // The neighbour is measured from the winner, not from the pick: (3.0003, 4) has a squared
    // distance of about 25.0018 from the origin, beyond the half size of 5, yet it is selected
    // because it lies 9e-8 from grip 0.
    std::vector<int32_t> selected;
  } cases[] = {
      {"squared distance equal to the half size squared", 5.0, 0, {1, 1, 0}},
      {"a shade smaller: inside the square, beyond the circle", 4.999, -1, {0, 0, 0}},
      {"a half size below the larger offset: outside the square", 4.0, -1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marks of the first case are still set when the second one runs, so its expected zeros
    // also show that a failed pick clears an earlier selection.
    DwgEntityGrip* got = SelectDwgEntityGrip(&list, &origin, c.halfSize);
    EXPECT_EQ(got, c.winner < 0 ? nullptr : grips[c.winner]);
    for (size_t i = 0; i < grips.size(); ++i) EXPECT_EQ(grips[i]->Selected, c.selected[i]) << i;
  }
}

// For a grip with an entity the tip is put together from the name of the entity's kind and the
// message of the tip id, each ended by a newline. The id is then negated to record that this has
// been done.
TEST_F(DrawingTest, AGripTipNamesTheKindAndTheMessageOnce) {
  DwgExternalEntity* wrapper = NewWrapped(world_);
  GripList list;
  const sPoint at = P(1, 2);
  DwgEntityGrip* grip = NewDwgEntityGrip(&list, wrapper, 0, 0, &at, 10012, nullptr);
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(Text(grip->TipText), u"Pathora Path\nMove Path\n");
  // The sign is the marker: a negative id means the text already holds the kind and the message,
  // while its absolute value still names the message.
  EXPECT_EQ(grip->TipID, -10012);
  EXPECT_EQ(grip->GripCode, -1);
  EXPECT_EQ(list.Changed, 1);

  // A copy carries the built tip and its negative id: nothing is added.
  GripList copies;
  // Were the negative id not recognised, the kind and the message would be put into the text a
  // second time.
  DwgEntityGrip* copy = NewDwgEntityGrip(&copies, wrapper, 0, 0, &at, grip->TipID, sCharPtr(grip->TipText));
  EXPECT_EQ(Text(copy->TipText), u"Pathora Path\nMove Path\n");
  EXPECT_EQ(copy->TipID, -10012);

  // Without an entity the text and the id stay as given.
  DwgEntityGrip* bare = NewDwgEntityGrip(&list, nullptr, 1, 2, &at, 10012, u"%s text");
  // The %s survives as it is, so the text is not run through a formatter on this path.
  EXPECT_EQ(Text(bare->TipText), u"%s text");
  EXPECT_EQ(bare->TipID, 10012);

  // Adding grips has already set the flag, so it is cleared first to show that releasing the list
  // sets it too.
  list.Changed = 0;
  ReleaseDwgEntityGripList(&list);
  EXPECT_EQ(list.Grips.Head, nullptr);
  EXPECT_EQ(list.Changed, 1);
}

TEST_F(DrawingTest, AListWantedOnlyForPlacesGetsItsGripsWithoutTips) {
  DwgExternalEntity* wrapper = NewWrapped(world_);
  GripList places;
  // The flag has to be set before grips are added, because the tip is built, or left out, while
  // the grip is being made.
  places.PlacesOnly = 1;
  const sPoint at = P(3, -4);
  DwgEntityGrip* grip = NewDwgEntityGrip(&places, wrapper, 5, 6, &at, 10012, u"given");
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->Point.x, 3);
  EXPECT_EQ(grip->Point.y, -4);
  EXPECT_EQ(grip->Type, 5);
  EXPECT_EQ(grip->Number, 6);
  // Although an entity is given, the text stays as passed and the id stays positive, so the grip
  // does not count as one with a built tip.
  EXPECT_EQ(Text(grip->TipText), u"given");
  EXPECT_EQ(grip->TipID, 10012);
  EXPECT_EQ(places.Changed, 1);
  EXPECT_EQ(places.All(), std::vector<DwgEntityGrip*>{grip});

  // Any other list still builds the tip.
  GripList full;
  DwgEntityGrip* tipped = NewDwgEntityGrip(&full, wrapper, 5, 6, &at, 10012, nullptr);
  EXPECT_EQ(Text(tipped->TipText), u"Pathora Path\nMove Path\n");
  EXPECT_EQ(tipped->TipID, -10012);
}

TEST_F(DrawingTest, DimensionItemsFillFreeSlotsUpToTen) {
  // Each accepted call takes the next free slot of the grip, whatever its kind, so the order of
  // the calls decides the index in Dims. A refused call must leave the slots as they were.
  GripList list;
  const sPoint at = P(0, 0);
  const sPoint towards = P(0, 5);
  DwgEntityGrip* grip = NewDwgEntityGrip(&list, nullptr, 0, 0, &at, 0, nullptr);
  AddDwgEntityGripDimAngle(grip, 1, &at, 0.5, 0.1, 0.9, 0.4, 3);
  AddDwgEntityGripDimCircleRadius(grip, 2, &at);
  AddDwgEntityGripDimOffset(grip, 3, &at, 2.5);
  AddDwgEntityGripDimLineOffset(grip, 4, &at, &towards, 1.5);
  // Refused: no id, no point.
  AddDwgEntityGripDimOffset(grip, 0, &at, 1.0);
  AddDwgEntityGripDimOffset(grip, 9, nullptr, 1.0);
  AddDwgEntityGripDimLineOffset(grip, 9, &at, nullptr, 1.0);
  AddDwgEntityGripDimOffset(nullptr, 9, &at, 1.0);
  // One kind for each of the four calls above, in slot order: angle, circle radius, offset and
  // line offset.
  const int32_t kinds[] = {1, 3, 4, 5};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(grip->Dims[i].DimKind, kinds[i]);
    EXPECT_EQ(grip->Dims[i].DimID, i + 1);
  }
  EXPECT_EQ(grip->Dims[0].DimMax, 0.9);
  EXPECT_EQ(grip->Dims[0].DimFlags, 3);
  EXPECT_EQ(grip->Dims[2].DimValue, 2.5);
  // The line offset stores a direction instead of the second point: from (0, 0) towards (0, 5) is
  // a quarter turn.
  EXPECT_DOUBLE_EQ(grip->Dims[3].DimAngle, pi / 2);
  // Slots 0 to 3 are taken, so ids 5 to 10 fill slots 4 to 9. Id 11 finds none free and is dropped
  // without overwriting an item. Had a refused call above used up a slot, id 10 would not end in
  // slot 9.
  for (int32_t id = 5; id <= 11; ++id) AddDwgEntityGripDimOffset(grip, id, &at, id);
  EXPECT_EQ(grip->Dims[9].DimID, 10);
  for (const DwgEntityGripDim& item : grip->Dims) EXPECT_NE(item.DimID, 11);
}

TEST_F(DrawingTest, GripsAreFivePixelsOfTheCurrentView) {
  struct Case {
    // The size is 5 * viewHeight / pixelHeight: 1000 over 500 pixels gives 10, and 300 over 600
    // gives 2.5. A view height of zero or less gives 2.5 whatever the pixels, and a pixel height
    // of 0 does not lead to a division by zero.
    double viewHeight, pixelHeight, size;
  } cases[] = {{0, 800, 2.5}, {1000, 500, 10}, {1000, 0, 10}, {300, 600, 2.5}, {-5, 500, 2.5}};
  for (const Case& c : cases) {
    CurrentView() = {c.viewHeight, c.pixelHeight};
    // Both start at -1, which is not an expected result, so the checks show that the call writes
    // both outputs.
    double size = -1, other = -1;
    EXPECT_EQ(CalcCurrentViewGripSize(nullptr, nullptr, &size, &other), 1);
    EXPECT_DOUBLE_EQ(size, c.size) << c.viewHeight << " " << c.pixelHeight;
    EXPECT_EQ(other, 0.0);
  }
  // Without a host that answers, the view counts as 0 high.
  *SlotCell(Settings, 494) = nullptr;
  double size = 0;
  // The last output may be left out by passing null.
  CalcCurrentViewGripSize(nullptr, nullptr, &size, nullptr);
  EXPECT_EQ(size, 2.5);
}

TEST_F(DrawingTest, GlyphShapes) {
  const double s2 = std::sqrt(2.0);
  struct Case {
    int32_t type;
    // The index into the glyph's Lines, since a glyph can consist of several polylines: type 6 has
    // its diamond in slot 0 and its bars in slots 1 and 2.
    int32_t slot;
    int32_t vertices;
    bool closed;
    int32_t vertex;
    // Coordinates for size 1, no turn and a grip at the origin. The size is thus half the side of
    // the square: type 0 has a corner at (1, 1).
    sPoint expected;
  } cases[] = {
      {0, 0, 4, true, 0, P(1, 1)},
      {1, 0, 3, true, 2, P(2, 0)},
      {2, 0, 7, true, 0, P(1.5, 1.5)},
      {3, 0, 10, true, 4, P(-3, 0)},
      {4, 0, 5, true, 4, P(2, 0)},
      {5, 0, 4, true, 1, P(-2, 0)},
      {6, 2, 2, false, 0, P(2, 1)},
      {7, 0, 2, true, 1, P(s2, -s2)},
      {-1, 0, 8, true, 0, P(1.25 * std::cos(pi * 1.75), 1.25 * std::sin(pi * 1.75))},
      {-3, 0, 12, true, 4, P(-1.5, 0.5)},
      {-4, 0, 4, true, 0, P(1.5, 0.5)},
      {-5, 0, 8, true, 2, P(0, 1.25)},
      {-6, 0, 12, true, 1, P(1.0 / 3.0, 1.0 / 3.0)},
      {-7, 0, 22, false, 11, P(1.25, 0)},
      {99, 0, 4, true, 2, P(-1, -1)},  // unknown: the square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DwgEntityGrip grip{};
    grip.GlyphType = c.type;
    DwgEntityGripGlyph glyph;
    GetDwgEntityGripGlyph(&grip, 1.0, 0.0, &glyph);
    const sPLine& line = glyph.Lines[c.slot];
    EXPECT_EQ(line.Vertexes(), c.vertices);
    EXPECT_EQ(line.Closed != 0, c.closed);
    // Stops here when the vertex does not exist, as the next check reads through the pointer.
    ASSERT_NE(line.GetVertex(c.vertex), nullptr);
    EXPECT_TRUE(Near(line.GetVertex(c.vertex)->Point, c.expected, 1e-9));
    DropDwgEntityGripGlyph(&glyph);
  }
}

TEST_F(DrawingTest, GlyphsScaleTurnAndSitOnTheGrip) {
  DwgEntityGrip grip{};
  grip.Point = P(10, 20, 3);
  DwgEntityGripGlyph glyph;
  // A positive type turns by its own angle; others by the caller's.
  grip.GlyphType = 1;
  grip.GlyphAngle = pi / 2;
  GetDwgEntityGripGlyph(&grip, 2.0, pi, &glyph);
  // The third corner of the triangle is (2, 0) at size 1, so (4, 0) at size 2. A quarter turn
  // makes it (0, 4), and the grip's place is added last. The caller's angle of pi would have put
  // it at (6, 20).
  EXPECT_TRUE(Near(glyph.Lines[0].LastVertex->Point, P(10, 24, 3), 1e-9));
  DropDwgEntityGripGlyph(&glyph);
  grip.GlyphType = -4;
  GetDwgEntityGripGlyph(&grip, 2.0, pi / 2, &glyph);
  // The first vertex (1.5, 0.5) doubles to (3, 1), turns to (-1, 3) and lands on (9, 23); the z of
  // the grip is carried along unchanged.
  EXPECT_TRUE(Near(glyph.Lines[0].FirstVertex->Point, P(9, 23, 3), 1e-9));
  DropDwgEntityGripGlyph(&glyph);
  // Type 6 bars stand across the diamond's points.
  grip.GlyphType = 6;
  grip.GlyphAngle = 0.0;
  GetDwgEntityGripGlyph(&grip, 1.0, 0.0, &glyph);
  EXPECT_TRUE(Near(glyph.Lines[1].FirstVertex->Point, P(8, 21, 3), 1e-9));
  EXPECT_TRUE(Near(glyph.Lines[1].LastVertex->Point, P(8, 19, 3), 1e-9));
  // The bars end at slot 2; a slot the glyph does not use has no vertices, which is how a reader
  // of Lines can tell it is empty.
  EXPECT_EQ(glyph.Lines[3].FirstVertex, nullptr);
  DropDwgEntityGripGlyph(&glyph);
  // At size 2 they stand 4 from the grip, 2 to each side.
  GetDwgEntityGripGlyph(&grip, 2.0, 0.0, &glyph);
  EXPECT_TRUE(Near(glyph.Lines[1].FirstVertex->Point, P(6, 22, 3), 1e-9));
  EXPECT_TRUE(Near(glyph.Lines[1].LastVertex->Point, P(6, 18, 3), 1e-9));
  EXPECT_TRUE(Near(glyph.Lines[2].FirstVertex->Point, P(14, 22, 3), 1e-9));
  EXPECT_TRUE(Near(glyph.Lines[2].LastVertex->Point, P(14, 18, 3), 1e-9));
  DropDwgEntityGripGlyph(&glyph);
  // A zero size gives nothing.
  GetDwgEntityGripGlyph(&grip, 0.0, 0.0, &glyph);
  for (const sPLine& line : glyph.Lines) EXPECT_EQ(line.FirstVertex, nullptr);
}

// ---------------------------------------------------------------------------
// The grip drawer

class GripDrawingTest : public DrawingTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, since the view and the world used below come from
    // it.
    DrawingTest::SetUp();
    CurrentView() = {1000, 500};  // grip size 10
    wrapper_ = NewWrapped(world_);
    core_ = CoreOf(wrapper_);
    sink_.Attach(&context_);
  }
  // Puts a grip straight into the entity's own list, the one the drawer reads. Without an entity
  // and with tip id 0 no tip is built, so drawing it yields glyph primitives alone. The glyph type
  // is set afterwards because the creating call does not take it.
  DwgEntityGrip* AddGrip(int32_t type, int32_t number, sPoint at, int32_t glyph) {
    DwgEntityGrip* grip = NewDwgEntityGrip(&core_->HostData.GripList, nullptr, type, number, &at, 0, nullptr);
    grip->GlyphType = glyph;
    return grip;
  }
  DwgExternalEntity* wrapper_ = nullptr;
  CorvaldCadEntity* core_ = nullptr;
  DoFuncData context_;
  CaptureSink sink_;
};

TEST_F(GripDrawingTest, GripColoursTellTheCurrentTheMoveAndTheOtherGrips) {
  AddGrip(0, 0, P(0, 0), 0);
  AddGrip(0, 1, P(10, 0), 0);
  // Number 0 alone does not make a move grip: type 2 number 0 is expected in the ordinary colour
  // 5, and only type 0 number 0 in colour 3.
  AddGrip(2, 0, P(20, 0), 0);
  AddGrip(2, 1, P(30, 0), 0)->Colour = 12;  // a colour of the object kind's own
  EntityAttribDetails caller{};
  // The drawer works with attributes of its own, so the caller's pointer is set here to check that
  // it is back in place afterwards.
  context_.CurrentAttributes = &caller;
  ASSERT_EQ(DrawCorvaldCadEntityGrips(&context_, core_), 1);
  ASSERT_EQ(sink_.Primitives.size(), 4u);
  const int32_t colours[] = {GetRGBColour(3), GetRGBColour(5), GetRGBColour(5), GetRGBColour(12)};
  for (size_t i = 0; i < 4; ++i) {
    const Primitive& p = sink_.Primitives[i];
    EXPECT_EQ(p.Kind, kPrimitivePolyline);
    EXPECT_EQ(p.RGB, colours[i]) << i;
    EXPECT_EQ(p.AttribType, -1);
    EXPECT_EQ(p.DrawingGrips, 1);
    EXPECT_EQ(p.Closed, 1);
    ASSERT_EQ(p.Points.size(), 4u);
    // Grip i sits at x = 10 * i, and its first corner is one grip size further in x and y: the
    // third square starts at (30, 10).
    EXPECT_TRUE(Near(p.Points[0], P(10.0 * i + 10, 10), 1e-9));  // a square of size 10
  }
  EXPECT_EQ(context_.CurrentAttributes, &caller);
  EXPECT_EQ(context_.DrawingGrips, 0);
  // The working line is emptied at the end, so no vertices of the last glyph remain in the
  // context.
  EXPECT_EQ(context_.WorkLine.FirstVertex, nullptr);
}

TEST_F(GripDrawingTest, AFillLeftStandingIsOutlinedInTheInvertedColour) {
  AddGrip(0, 1, P(0, 0), 5);
  // The sink reports through the Fill flag whether it dealt with the fill. If the flag still
  // stands after the call, the drawer emits the same line once more, unfilled.
  sink_.LeaveFill = true;
  DrawCorvaldCadEntityGrips(&context_, core_);
  ASSERT_EQ(sink_.Primitives.size(), 2u);
  EXPECT_EQ(sink_.Primitives[0].Fill, 1);
  EXPECT_EQ(sink_.Primitives[0].RGB, GetRGBColour(5));
  EXPECT_EQ(sink_.Primitives[1].Fill, 0);
  // The exclusive or flips each of the 24 colour bits, which makes the outline differ from the
  // fill whatever the grip's colour is.
  EXPECT_EQ(sink_.Primitives[1].RGB, GetRGBColour(5) ^ 0xFFFFFF);
  EXPECT_EQ(sink_.Primitives[1].Points.size(), 4u);
  // A sink that takes the fill gets the glyph once.
  sink_.Primitives.clear();
  sink_.LeaveFill = false;
  DrawCorvaldCadEntityGrips(&context_, core_);
  EXPECT_EQ(sink_.Primitives.size(), 1u);
}

// A glyph line marked closed but of two vertices (the front bar of type 7)
// is drawn open and never filled; the diamond after it is filled and, with a
// sink that leaves the fill standing, outlined again.
TEST_F(GripDrawingTest, AClosedGlyphLineOfTwoVerticesIsDrawnOpen) {
  AddGrip(0, 1, P(0, 0), 7);
  sink_.LeaveFill = true;
  DrawCorvaldCadEntityGrips(&context_, core_);
  // One for the bar and two for the diamond, filled and then outlined. A bar treated as closed
  // would have been filled and outlined as well, giving four.
  ASSERT_EQ(sink_.Primitives.size(), 3u);
  const Primitive& bar = sink_.Primitives[0];
  EXPECT_EQ(bar.Points.size(), 2u);
  EXPECT_EQ(bar.Closed, 0);
  EXPECT_EQ(bar.Fill, 0);
  EXPECT_EQ(bar.RGB, GetRGBColour(5));
  EXPECT_EQ(sink_.Primitives[1].Points.size(), 4u);
  EXPECT_EQ(sink_.Primitives[1].Fill, 1);
  EXPECT_EQ(sink_.Primitives[2].Fill, 0);
  EXPECT_EQ(sink_.Primitives[2].RGB, GetRGBColour(5) ^ 0xFFFFFF);
}

TEST_F(GripDrawingTest, AnOpenGlyphLineIsNotFilledAndAnAnchorIsALine) {
  DwgEntityGrip* grip = AddGrip(0, 1, P(0, 0), 6);
  const sPoint anchorEnd = P(50, 0);
  // The anchor is emitted after the glyph's own lines, hence index 3 below.
  SetDwgEntityGripAnchor(grip, 1, &anchorEnd);
  DrawCorvaldCadEntityGrips(&context_, core_);
  ASSERT_EQ(sink_.Primitives.size(), 4u);  // diamond, two bars, anchor
  EXPECT_EQ(sink_.Primitives[0].Closed, 1);
  EXPECT_EQ(sink_.Primitives[1].Closed, 0);
  EXPECT_EQ(sink_.Primitives[2].Closed, 0);
  const Primitive& anchor = sink_.Primitives[3];
  EXPECT_EQ(anchor.Closed, 0);
  ASSERT_EQ(anchor.Points.size(), 2u);
  EXPECT_TRUE(Near(anchor.Points[1], P(50, 0)));
}

TEST_F(GripDrawingTest, TheCurrentGripShowsItsTipLineByLine) {
  DwgEntityGrip* grip = AddGrip(0, 0, P(100, 200), 0);
  grip->TipID = 10012;
  CopyTosChar(__FILE__, __LINE__, &grip->TipText, u"+second line");
  // Being current outranks being the move grip: type 0 number 0 would otherwise get colour 3, but
  // is expected in colour 1. It is also what makes the tip appear.
  core_->HostData.CurrentGrip = grip;
  DrawCorvaldCadEntityGrips(&context_, core_);
  ASSERT_EQ(sink_.Primitives.size(), 3u);
  EXPECT_EQ(sink_.Primitives[0].RGB, GetRGBColour(1));
  const Primitive& first = sink_.Primitives[1];
  const Primitive& second = sink_.Primitives[2];
  EXPECT_EQ(first.Kind, kPrimitiveText);
  EXPECT_EQ(first.Text, u"Move Path");
  EXPECT_EQ(second.Text, u"+second line");
  EXPECT_EQ(first.RGB, GetRGBColour(7));
  EXPECT_EQ(first.TextHeight, 20.0);
  // Nine characters at 0.6 of the height of 20 give 108, so the align point lies at x = 130 + 108
  // = 238 and y = 170 + 20 = 190.
  EXPECT_DOUBLE_EQ(first.TextWidth, 9 * 0.6 * 20.0);
  // With a grip size of 10 the text starts 30 to the right of and 30 below the grip at (100, 200).
  // The next line follows 22 lower, 1.1 times the text height, at 148.
  EXPECT_TRUE(Near(first.TextPosition, P(130, 170)));
  EXPECT_TRUE(Near(first.TextAlignPoint, P(130 + 9 * 0.6 * 20.0, 190)));
  EXPECT_TRUE(Near(second.TextPosition, P(130, 148)));
}

TEST_F(GripDrawingTest, TipsOfBuiltAndPlainGrips) {
  struct Case {
    const char* name;
    bool withEntity;
    // With an entity the id is negative by the time the grip is drawn, yet the message is still
    // found from it, and the kind's name in the built text is not shown.
    int32_t tipId;
    const char16_t* text;
    // A carriage return with its newline counts as one break, and the newline at the end adds no
    // empty line.
    std::vector<std::u16string> lines;
  } cases[] = {
      {"built tip: the message alone", true, 10012, nullptr, {u"Move Path"}},
      {"no entity: the message", false, 10012, nullptr, {u"Move Path"}},
      {"no message: the text, split", false, 0, u"one\r\ntwo\n", {u"one", u"two"}},
      {"no message, no text", false, 0, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This frees the grip that CurrentGrip still points to, so a new one must be assigned before
    // anything is drawn.
    ReleaseDwgEntityGripList(&core_->HostData.GripList);
    const sPoint at = P(0, 0);
    core_->HostData.CurrentGrip = NewDwgEntityGrip(&core_->HostData.GripList, c.withEntity ? wrapper_ : nullptr, 0, 0,
                                                   &at, c.tipId, c.text);
    sink_.Primitives.clear();
    DrawCorvaldCadEntityGrips(&context_, core_);
    std::vector<std::u16string> lines;
    // The square of the grip is captured too, so only the text primitives are collected.
    for (const Primitive& p : sink_.Primitives)
      if (p.Kind == kPrimitiveText) lines.push_back(p.Text);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(GripDrawingTest, ASinkThatStopsEndsTheDrawing) {
  AddGrip(0, 0, P(0, 0), 0);
  AddGrip(0, 1, P(10, 0), 0);
  // Replaces the sink's own function with one that records the call and answers 5. That answer
  // must come back unchanged from the drawer, and the second grip must not be emitted.
  context_.EmitPrimitive = [](DoFuncData* context) {
    static_cast<CaptureSink*>(context->SinkData)->Primitives.push_back({});
    return 5;
  };
  EntityAttribDetails caller{};
  context_.CurrentAttributes = &caller;
  EXPECT_EQ(DrawCorvaldCadEntityGrips(&context_, core_), 5);
  EXPECT_EQ(sink_.Primitives.size(), 1u);
  // Stopping early has to restore the context just as a complete drawing does.
  EXPECT_EQ(context_.CurrentAttributes, &caller);
  EXPECT_EQ(context_.DrawingGrips, 0);
  // An aborted context draws nothing.
  sink_.Primitives.clear();
  context_.Abort = 1;
  EXPECT_EQ(DrawCorvaldCadEntityGrips(&context_, core_), 0);
  EXPECT_TRUE(sink_.Primitives.empty());
}

TEST_F(DrawingTest, GripEditStoppedReachesEveryKindInRegistrationOrder) {
  std::vector<DwgExternalEntityFunctions*> kinds = Records<DwgExternalEntityFunctions>(Settings->ObjectKindRegistry);
  ASSERT_GE(kinds.size(), 3u);
  // The handlers are plain function pointers and cannot capture, so they reach the record through
  // a static. It outlives a run, hence the clear.
  static std::vector<int32_t> order;
  order.clear();
  kinds[0]->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(+[]() {
    order.push_back(0);
    return 1;
  });
  kinds[2]->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(+[]() {
    order.push_back(2);
    return 1;
  });
  EXPECT_EQ(DwgEntityGripEditStopped(), 1);
  // Kind 1 gets no recording handler here, and the call still goes on to kind 2; the answer 1 of
  // the first handler does not end the round.
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2}));
}

}  // namespace
