// Explode of internal-drawing entities into simpler ones, and the transforms
// of core objects through their kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Matrix.h"
#include "lib_geom.h"

namespace {

using namespace drawing_test;

// Tests take World().size() just before the explode and pass it to Made afterwards, which works
// because new entities go to the end of the list. Anything a test itself adds in between has to be
// counted too.
class ExplodeTest : public DrawingTest {
 protected:
  std::vector<DwgEntity*> World() const { return Records<DwgEntity>(world_->Entities); }
  // What an explode added to model space after `before` entities.
  std::vector<DwgEntity*> Made(size_t before) const {
    // Valid only while the list is at least `before` long, so a test that explodes with delete
    // reads World() directly.
    std::vector<DwgEntity*> all = World();
    return std::vector<DwgEntity*>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  template <typename T>
  static T* As(DwgEntity* entity) {
    // The trip through void* keeps the address as it is and checks nothing, so the kind has to be
    // known or tested with DwgKindOf first.
    return static_cast<T*>(static_cast<void*>(entity));
  }
  // The point of an arc at an angle.
  static sPoint On(const DwgEntityArc* arc, double angle) {
    // Takes radians, as the arc stores them. Comparing points instead of angles makes angles a
    // full turn apart count as equal.
    return P(arc->Center.x + arc->Radius * std::cos(angle), arc->Center.y + arc->Radius * std::sin(angle));
  }
};

struct ScaledCircleCase {
  // Becomes the suffix of the gtest name, so it has to be unique and free of spaces or
  // punctuation.
  const char* Name;
  double ScaleX;
  double ScaleY;
  int32_t Kind;  // 0: nothing made
  // For a circle its radius, for an ellipse the length from the centre to the end of the major
  // axis.
  double Radius;
  // Minor over major radius, read for ellipses only; circle rows leave it at 0.
  double Ratio;
};

class ScaledCircleTest : public ExplodeTest, public testing::WithParamInterface<ScaledCircleCase> {};

TEST_P(ScaledCircleTest, ACircleInAScaledInsert) {
  DwgEntityBlock* block = NewBlock(u"C");
  // The origin sits on the circle's centre, so the centre lands on the insert point (10, 20) under
  // every scale and only the radii vary between cases.
  block->OriginPoint = P(1, 0);
  NewCircle(block, P(1, 0), 1);
  DwgEntityBlockInsert* insert = NewInsert(world_, block, 10, 20);
  insert->ScaleX = GetParam().ScaleX;
  insert->ScaleY = GetParam().ScaleY;
  const size_t before = World().size();
  // The result is 1 even for the zero scales that make nothing, so success can't be read as
  // "something was added".
  EXPECT_EQ(ExplodeDwgEntityIntoDrawing(world_, insert, 0), 1);
  std::vector<DwgEntity*> made = Made(before);
  if (GetParam().Kind == 0) {
    EXPECT_TRUE(made.empty());
    return;
  }
  // ASSERT rather than EXPECT, since made[0] is read next and its kind decides the cast below.
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(DwgKindOf(made[0]), GetParam().Kind);
  if (GetParam().Kind == kStructIdDwgEntityCircle) {
    EXPECT_TRUE(Near(As<DwgEntityCircle>(made[0])->Center, P(10, 20)));
    EXPECT_NEAR(As<DwgEntityCircle>(made[0])->Radius, GetParam().Radius, 1e-12);
  } else {
    auto* ellipse = As<DwgEntityEllipse>(made[0]);
    EXPECT_TRUE(Near(ellipse->Center, P(10, 20)));
    // MajorAxisEndPt is a point in the drawing, not an offset from the centre, hence the distance.
    // Scales of 1 and 4 give a length of 4 and a ratio of 1/4.
    EXPECT_NEAR(Distance2D(&ellipse->Center, &ellipse->MajorAxisEndPt), GetParam().Radius, 1e-12);
    EXPECT_NEAR(ellipse->MinorToMajorAxisRatio, GetParam().Ratio, 1e-12);
    EXPECT_EQ(ellipse->StartAngle, 0.0);
    EXPECT_EQ(ellipse->EndAngle, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledCircleTest,
    testing::Values(ScaledCircleCase{"Equal", 2, 2, kStructIdDwgEntityCircle, 2, 0},
                    ScaledCircleCase{"Mirrored", -3, 3, kStructIdDwgEntityCircle, 3, 0},
                    ScaledCircleCase{"WiderThanHigh", 2, 1, kStructIdDwgEntityEllipse, 2, 0.5},
                    // The longer axis is the major one.
                    ScaledCircleCase{"HigherThanWide", 1, 4, kStructIdDwgEntityEllipse, 4, 0.25},
                    // The radii may differ by a ten-thousandth of the smaller one.
                    ScaledCircleCase{"WithinToleranceHigher", 1, 1.00009, kStructIdDwgEntityCircle, 1, 0},
                    ScaledCircleCase{"WithinToleranceLower", 1, 0.99991, kStructIdDwgEntityCircle, 1, 0},
                    ScaledCircleCase{"BeyondToleranceLower", 1, 0.9999, kStructIdDwgEntityEllipse, 1, 0.9999},
                    ScaledCircleCase{"BeyondToleranceHigher", 1, 1.00011, kStructIdDwgEntityEllipse, 1.00011,
                                     1 / 1.00011},
                    ScaledCircleCase{"NoWidth", 0, 1, 0, 0, 0}, ScaledCircleCase{"NoHeight", 1, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<ScaledCircleCase>& info) { return std::string(info.param.Name); });

// Inner first: the centre (1, 0) doubles to (2, 0), moves to (12, 0), turns to (0, 12) and lands
// on (100, 12). The outer transform applied first would give (100, 1), then (210, 2).
TEST_F(ExplodeTest, NestedInsertsApplyTheInnermostTransformFirst) {
  DwgEntityBlock* inner = NewBlock(u"INNER");
  NewCircle(inner, P(1, 0), 1);
  DwgEntityBlock* outer = NewBlock(u"OUTER");
  DwgEntityBlockInsert* nested = NewInsert(outer, inner, 10, 0);
  nested->ScaleX = nested->ScaleY = 2;
  DwgEntityBlockInsert* top = NewInsert(world_, outer, 100, 0);
  top->RotationAngleXY = pi / 2;
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, top, 0);
  std::vector<DwgEntity*> made = Made(before);
  // The nested insert is followed down to its circle and leaves no entity of its own.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(Near(As<DwgEntityCircle>(made[0])->Center, P(100, 12)));
  EXPECT_NEAR(As<DwgEntityCircle>(made[0])->Radius, 2, 1e-12);
}

// A polyline met inside a block is copied and placed as one entity; only a polyline exploded
// directly falls apart into lines and arcs.
TEST_F(ExplodeTest, ABlockPolylineStaysWholeWithItsBulges) {
  DwgEntityBlock* block = NewBlock(u"SQUARE");
  DwgEntityPLine* square = NewPolyline(block, {{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  square->Attribs.RGB = 0x112233;
  DwgEntityBlockInsert* insert = NewInsert(world_, block, 5, 5);
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, insert, 0);
  std::vector<DwgEntity*> made = Made(before);
  ASSERT_EQ(made.size(), 1u);
  auto* copy = As<DwgEntityPLine>(made[0]);
  ASSERT_EQ(DwgKindOf(copy), kStructIdDwgEntityPLine);
  EXPECT_EQ(copy->PLine.Vertexes(), 4);
  EXPECT_EQ(copy->PLine.Closed, 1);
  EXPECT_EQ(copy->PLine.FirstVertex->Bulge, 1.0);
  // The last vertex (0, 10) moved by the insert point (5, 5).
  EXPECT_TRUE(Near(copy->PLine.LastVertex->Point, P(5, 15)));
  EXPECT_EQ(copy->Attribs.RGB, 0x112233);
  // The copy's stored extents must describe the placed polyline: 10 + 5, not the 10 of the one in
  // the block.
  EXPECT_NEAR(copy->MaxX, 15, 1e-12);

  // A mirroring insert turns the bulges the other way.
  insert->ScaleX = -1;
  // Counted afresh because the first explode has already added a copy. Passing 0 left the insert
  // in place, so it can be exploded again.
  const size_t mirroredBefore = World().size();
  ExplodeDwgEntityIntoDrawing(world_, insert, 0);
  // Mirroring reverses the sense of turning, so an unchanged bulge would swing to the wrong side
  // of its chord.
  EXPECT_EQ(As<DwgEntityPLine>(Made(mirroredBefore)[0])->PLine.FirstVertex->Bulge, -1.0);
}

TEST_F(ExplodeTest, ASquareWithOneBulgedEdgeGivesThreeLinesAndAnArc) {
  DwgEntityPLine* square = NewPolyline(world_, {{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, square, 0);
  std::vector<DwgEntity*> made = Made(before);
  // Four vertices give four pieces only because the polyline is closed; the edge from the last
  // vertex back to the first counts as well.
  ASSERT_EQ(made.size(), 4u);
  ASSERT_EQ(DwgKindOf(made[0]), kStructIdDwgEntityArc);
  auto* arc = As<DwgEntityArc>(made[0]);
  // A bulge is the tangent of a quarter of the swept angle, so 1 means a half circle: the chord of
  // 10 is its diameter, with the centre halfway along and a radius of 5.
  EXPECT_TRUE(Near(arc->Center, P(5, 0)));
  EXPECT_NEAR(arc->Radius, 5, 1e-9);
  EXPECT_TRUE(Near(On(arc, arc->StartAngle), P(0, 0)));
  EXPECT_TRUE(Near(On(arc, arc->EndAngle), P(10, 0)));
  // A bulge of 1 going from (0,0) to (10,0) swings below the chord.
  EXPECT_TRUE(Near(On(arc, ClockWiseMidAngle(arc->StartAngle, arc->EndAngle)), P(5, -5)));
  const sPoint ends[3][2] = {{P(10, 0), P(10, 10)}, {P(10, 10), P(0, 10)}, {P(0, 10), P(0, 0)}};
  // Pieces come in vertex order. The arc of the first edge takes slot 0, so line i is made[i + 1],
  // and the closing edge comes last.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(DwgKindOf(made[i + 1]), kStructIdDwgEntityLine);
    EXPECT_TRUE(Near(As<DwgEntityLine>(made[i + 1])->StartPt, ends[i][0]));
    EXPECT_TRUE(Near(As<DwgEntityLine>(made[i + 1])->EndPt, ends[i][1]));
  }
}

TEST_F(ExplodeTest, AnArcInAMirroredInsertKeepsItsShape) {
  DwgEntityBlock* block = NewBlock(u"ARC");
  // The helper takes degrees, while the arc's own StartAngle and EndAngle are in radians.
  NewArc(block, P(0, 0), 1, 0, 90);
  DwgEntityBlockInsert* insert = NewInsert(world_, block, 0, 0);
  insert->ScaleX = -1;
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, insert, 0);
  std::vector<DwgEntity*> made = Made(before);
  ASSERT_EQ(made.size(), 1u);
  auto* arc = As<DwgEntityArc>(made[0]);
  // The quarter from +x to +y becomes the quarter from +y to -x.
  EXPECT_TRUE(Near(On(arc, arc->StartAngle), P(0, 1)));
  EXPECT_TRUE(Near(On(arc, arc->EndAngle), P(-1, 0)));
  // Despite its name the helper measures towards growing angles: from pi/2 to pi is a quarter
  // turn, where the other direction would give 3 pi/2.
  EXPECT_NEAR(ClockWiseAngleBetween(arc->StartAngle, arc->EndAngle), pi / 2, 1e-9);
}

TEST_F(ExplodeTest, TextsAndEllipsesFollowTheInsertsScales) {
  DwgEntityBlock* block = NewBlock(u"T");
  DwgEntityText* text = NewText(block, u"A", P(1, 0), 1);
  text->JustificationPoint = P(2, 0);
  DwgEntityEllipse* ellipse = NewDwgEllipse(block);
  ellipse->MajorAxisEndPt = P(2, 0);
  ellipse->MinorToMajorAxisRatio = 0.5;
  DwgEntityBlockInsert* insert = NewInsert(world_, block, 10, 10);
  insert->ScaleX = 2;
  insert->ScaleY = 3;
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, insert, 0);
  std::vector<DwgEntity*> made = Made(before);
  // Pieces keep the order of the block's list, so the text is made[0] and the ellipse made[1].
  ASSERT_EQ(made.size(), 2u);
  auto* placed = As<DwgEntityText>(made[0]);
  EXPECT_TRUE(Near(placed->InsertPoint, P(12, 10)));
  EXPECT_TRUE(Near(placed->JustificationPoint, P(14, 10)));
  // The height follows ScaleY alone, 1 x 3, while the positions along x are doubled by ScaleX.
  EXPECT_NEAR(placed->Height, 3, 1e-12);
  EXPECT_NEAR(placed->Angle, 0, 1e-12);
  auto* stretched = As<DwgEntityEllipse>(made[1]);
  EXPECT_TRUE(Near(stretched->MajorAxisEndPt, P(14, 10)));
  EXPECT_NEAR(stretched->MinorToMajorAxisRatio, 0.75, 1e-12);  // 3 across a major radius of 4
}

TEST_F(ExplodeTest, InsertsNestedSeventyDeepExplodeSixtyThreeBlockLevels) {
  std::vector<DwgEntityBlock*> blocks;
  for (int i = 0; i < 70; ++i) {
    blocks.push_back(NewBlock(u"LEVEL"));
    // The x of each circle is the index of its block, so a piece tells which level it came from.
    NewCircle(blocks.back(), P(i, 0), 1);
  }
  // The last block gets no insert, which ends the chain without a cycle; only the depth limit can
  // cut it short.
  for (int i = 0; i + 1 < 70; ++i) NewInsert(blocks[i], blocks[i + 1]);
  DwgEntityBlockInsert* top = NewInsert(world_, blocks[0]);
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, top, 0);
  std::vector<DwgEntity*> made = Made(before);
  // Levels 0 to 62 are entered. Each block lists its circle ahead of its insert, so the deepest
  // one reached, at x = 62, is last.
  EXPECT_EQ(made.size(), 63u);
  EXPECT_TRUE(Near(As<DwgEntityCircle>(made.back())->Center, P(62, 0)));
}

TEST_F(ExplodeTest, BlocksInsertingEachOtherAreEnteredOnce) {
  DwgEntityBlock* a = NewBlock(u"A");
  DwgEntityBlock* b = NewBlock(u"B");
  NewCircle(a, P(0, 0), 1);
  NewCircle(b, P(0, 0), 2);
  // Each inserts the other twice: followed blindly, 2^63 circles.
  for (int i = 0; i < 2; ++i) {
    NewInsert(a, b, i, 0);
    NewInsert(b, a, 0, i);
  }
  // A block that inserts itself is the shortest cycle and has to be stopped as well.
  NewInsert(b, b);
  DwgEntityBlockInsert* top = NewInsert(world_, a);
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, top, 0);
  // A block is refused only while it is still being exploded further up. B is entered for each of
  // A's two inserts, but inside B the inserts of A and of B itself add nothing: 1 + 2 circles.
  EXPECT_EQ(Made(before).size(), 3u);  // A's circle and B's, twice
}

TEST_F(ExplodeTest, ExplodingWithDeleteIsOneUndoableCommand) {
  DwgEntityPLine* square = NewPolyline(world_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
  drawing_->UndoCommandNumber = 4;
  EXPECT_EQ(ExplodeDwgEntityIntoDrawing(world_, square, 1), 1);
  // The open polyline of three vertices became two lines and left the list itself, so the count is
  // the whole content of model space.
  ASSERT_EQ(World().size(), 2u);
  for (DwgEntity* piece : World()) EXPECT_EQ(DwgKindOf(piece), kStructIdDwgEntityLine);
  // The removal is recorded after the added lines, and the removed entity itself is the entry in
  // the undo list.
  EXPECT_EQ(drawing_->UndoList.Tail, square);
  EXPECT_EQ(OpOf(square), 3);

  // Matches the two added lines plus the one removed polyline.
  EXPECT_EQ(UndoLastCommand(drawing_), 3);
  ASSERT_EQ(World().size(), 1u);
  // The same pointer comes back, not a copy, so deleting must keep the entity alive for as long as
  // it can be undone.
  EXPECT_EQ(World()[0], square);
}

TEST_F(ExplodeTest, WrappedObjectsExplodeThroughTheirKindOrAreCopiedInBlocks) {
  EnableCloningAndUndo();
  // The kind draws one circle through the sink it is given.
  kind_->ExplodeFunc =
      reinterpret_cast<EntityHandlerFn>(+[](void* wrapper, int32_t flag, void* owner, EmitFn sink) {
        Calls().push_back({"explode", wrapper, 0.0, flag});
        DoFuncData context;
        // The context names the drawing that receives the circle; the sink gets no other argument
        // to learn it from.
        context.TargetDrawing = owner;
        context.PrimitiveKind = kPrimitiveCircle;
        context.CircleCentre = P(7, 8);
        context.CircleRadius = 9;
        return sink(&context);
      });
  DwgExternalEntity* wrapper = NewWrapped(world_);
  drawing_->UndoCommandNumber = 2;
  const size_t before = World().size();
  ExplodeDwgEntityIntoDrawing(world_, wrapper, 0);
  std::vector<DwgEntity*> made = Made(before);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(As<DwgEntityCircle>(made[0])->Radius, 9);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Record, wrapper);
  // An addition is recorded by a separate entry whose Link is the new entity, unlike a removal.
  // The test for a null Tail turns an empty undo list into a failed check instead of a crash.
  EXPECT_EQ(drawing_->UndoList.Tail ? static_cast<DwgRecord*>(drawing_->UndoList.Tail)->Link : nullptr, made[0]);

  DwgEntityBlock* block = NewBlock(u"W");
  DwgExternalEntity* inBlock = NewWrapped(block);
  // A mark to recognise in the copy, showing that the core's data came along with the wrapper.
  CoreOf(inBlock)->HostData.ID = 5;
  Calls().clear();
  const size_t blockBefore = World().size();
  // The insert is created after blockBefore was taken, so it is itself the first new entity; Made
  // skips it with the + 1.
  ExplodeDwgEntityIntoDrawing(world_, NewInsert(world_, block, 100, 100), 0);
  made = Made(blockBefore + 1);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(DwgKindOf(made[0]), kStructIdDwgEntitySweptonPath);
  EXPECT_EQ(CoreOf(As<DwgExternalEntity>(made[0]))->HostData.ID, 5);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Name, "clone");  // copied as it is, not exploded
}

TEST_F(ExplodeTest, NothingToExplodeIsNoFailure) {
  EXPECT_EQ(ExplodeDwgEntityIntoDrawing(world_, nullptr, 1), 1);
  // Without a target the delete flag has no effect either: the undo list stays empty, so the
  // circle wasn't recorded as removed.
  EXPECT_EQ(ExplodeDwgEntityIntoDrawing(nullptr, NewCircle(world_, P(0, 0), 1), 1), 1);
  EXPECT_EQ(drawing_->UndoList.Head, nullptr);
  EXPECT_EQ(ExplodeDwgEntityIntoDrawing(world_, NewInsert(world_, nullptr), 0), 1);
}

// ---------------------------------------------------------------------------
// Core objects

struct TestCore : CorvaldCadEntity {
  // The only geometry of the test core. The handlers below cast to TestCore unchecked, so they may
  // only be given records allocated as one.
  sPoint Location;
};

// The kind starts without transform and base point handlers. Tests call GiveTransform and
// GiveBasePoint midway to see the same call fail before and work after.
class CoreTransformTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // Records of type 203 are served by the handlers of kind_, which is how the functions under
    // test reach the lambdas below.
    core_ = AllocateRecord<TestCore>(203, __FILE__, __LINE__);
    core_->Location = P(1, 2);
  }
  void TearDown() override {
    // Released here because the test owns the core; it is in no drawing list.
    ReleaseMemory(core_, __FILE__, __LINE__);
    DrawingTest::TearDown();
  }
  void GiveTransform() {
    // The plus turns the captureless lambda into a plain function pointer, which can then be cast
    // to the general handler type. Its 7 differs from the -1 of a refusal, so a test can tell that
    // the handler's own result is passed on.
    kind_->TransformFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, const sMatrix* matrix) {
      MatrixTransformPt(matrix, &static_cast<TestCore*>(core)->Location);
      return 7;
    });
  }
  void GiveBasePoint() {
    kind_->BasePointFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, sPoint* point) {
      *point = static_cast<TestCore*>(core)->Location;
      return 1;
    });
  }
  TestCore* core_ = nullptr;
};

TEST_F(CoreTransformTest, MovesAndTurnsGoThroughTheKindsTransform) {
  const sPoint delta = P(10, 0);
  const sPoint origin = P(0, 0);
  // No handler yet, so both calls answer -1 although their arguments are good.
  EXPECT_EQ(MoveCorvaldCadEntity(core_, &delta), -1);
  EXPECT_EQ(RotateCorvaldCadEntity(core_, &origin, pi / 2), -1);
  GiveTransform();
  EXPECT_EQ(MoveCorvaldCadEntity(core_, &delta), 7);
  EXPECT_TRUE(Near(core_->Location, P(11, 2)));
  EXPECT_EQ(RotateCorvaldCadEntity(core_, &origin, pi / 2), 7);
  // A quarter turn about the origin takes (x, y) to (-y, x), so (11, 2) becomes (-2, 11).
  EXPECT_TRUE(Near(core_->Location, P(-2, 11)));
  EXPECT_EQ(MoveCorvaldCadEntity(nullptr, &delta), -1);
  EXPECT_EQ(MoveCorvaldCadEntity(core_, nullptr), -1);
  EXPECT_EQ(RotateCorvaldCadEntity(core_, nullptr, 1.0), -1);
}

TEST_F(CoreTransformTest, MovingByPointsStartsAtTheKindsBasePoint) {
  GiveTransform();
  const sPoint to = P(5, 5);
  EXPECT_EQ(MoveCorvaldCadEntityViaPoints(core_, nullptr, &to), -1);  // no base point
  // A refused move must leave the core where it was.
  EXPECT_TRUE(Near(core_->Location, P(1, 2)));
  GiveBasePoint();
  // With no start point the base point (1, 2) stands in, so the move is (4, 3) and the core ends
  // exactly on the target.
  EXPECT_EQ(MoveCorvaldCadEntityViaPoints(core_, nullptr, &to), 7);
  EXPECT_TRUE(Near(core_->Location, P(5, 5)));
  const sPoint from = P(0, 5);
  EXPECT_EQ(MoveCorvaldCadEntityViaPoints(core_, &from, &to), 7);
  // With a start point given the base point plays no part: (5, 5) - (0, 5) moves the core by (5,
  // 0), from (5, 5) to (10, 5).
  EXPECT_TRUE(Near(core_->Location, P(10, 5)));
  EXPECT_EQ(MoveCorvaldCadEntityViaPoints(core_, &from, nullptr), -1);
}

TEST_F(CoreTransformTest, BasePointsOfTheKindsWithOne) {
  sPoint point = P(9, 9);
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(core_, &point), -1);
  GiveBasePoint();
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(core_, &point), 1);
  EXPECT_TRUE(Near(point, P(1, 2)));
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(core_, nullptr), -1);
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(nullptr, &point), -1);

  // An intersection answers through the junction kind.
  DwgExternalEntityFunctions* junction = FindExternalFuncFromID(1500);
  ASSERT_NE(junction, nullptr);
  // The borrowed handler works on the record below because that is allocated as a TestCore too.
  junction->BasePointFunc = kind_->BasePointFunc;
  auto* intersection = AllocateRecord<TestCore>(1506, __FILE__, __LINE__);
  intersection->Location = P(3, 4);
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(intersection, &point), 1);
  EXPECT_TRUE(Near(point, P(3, 4)));
  // A kind outside the table has none, whatever its handlers.
  DwgExternalEntityFunctions* other = RegisterEntityKind(960, 9600, 10781, __FILE__, __LINE__);
  other->BasePointFunc = kind_->BasePointFunc;
  auto* unknown = AllocateRecord<TestCore>(9600, __FILE__, __LINE__);
  // Registering a kind and giving it a handler isn't enough; the lookup refuses type 9600 before
  // any handler is asked.
  EXPECT_EQ(GetCorvaldCadEntityBasePoint(unknown, &point), -1);
  // Both records were allocated in this test alone, so the fixture's TearDown doesn't release
  // them.
  ReleaseMemory(intersection, __FILE__, __LINE__);
  ReleaseMemory(unknown, __FILE__, __LINE__);
}

}  // namespace
