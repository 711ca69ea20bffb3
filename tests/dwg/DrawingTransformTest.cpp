// Moving and rotating entities of the internal drawing, and copying their
// attributes within and between drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Matrix.h"

namespace {

using namespace drawing_test;

// Checks that entities of the internal drawing turn and move in place, that a wrapped object is
// passed to its kind's transform handler, and that copied attributes find their layer and line
// type in the destination drawing. The tests build their records with the fixture's helpers, call
// one drawing function and read the same records back, so a result is a changed field and not a
// new record. The fixture owns the first drawing and drops it; a second drawing belongs to the
// test that makes it.
TEST_F(DrawingTest, AQuarterTurnAboutAPointTurnsEveryKind) {
  const sPoint centre = P(1, 1, 0);
  DwgEntityLine* line = NewLine(world_, P(2, 1, 3), P(3, 1, 3));
  DwgEntityCircle* circle = NewCircle(world_, P(2, 1), 5);
  DwgEntityArc* arc = NewArc(world_, P(2, 1), 1, 0, 90);
  DwgEntityBlockInsert* insert = NewInsert(world_, nullptr, 2, 1);
  // An angle other than zero shows that the turn is added to it and does not replace it: 0.25 has
  // to become 0.25 + pi / 2, while the scale stays 2.
  insert->RotationAngleXY = 0.25;
  insert->ScaleX = 2;
  DwgEntityText* text = NewText(world_, u"T", P(2, 1), 1);
  // Set well away from the insertion point so that a turn would show: about (1, 1) this point
  // would go to (-5, 7), but it is expected to stay at (7, 7).
  text->JustificationPoint = P(7, 7);
  DwgEntityEllipse* ellipse = NewDwgEllipse(world_);
  ellipse->Center = P(2, 1);
  // The axis end is a point of the drawing, not an offset from the centre, so it turns like any
  // other point: (4, 1) goes to (1, 4).
  ellipse->MajorAxisEndPt = P(4, 1);
  DwgEntityPLine* pline = NewPolyline(world_, {{2, 1, 0}, {4, 1, 0}}, false);
  for (void* e : std::vector<void*>{line, circle, arc, insert, text, ellipse, pline})
    EXPECT_EQ(RotateDwgEntity(e, &centre, pi / 2), 1);

  // (2, 1) lies one unit to the right of the centre (1, 1), so a quarter turn anticlockwise puts
  // it one unit above, at (1, 2). The height 3 is kept.
  EXPECT_TRUE(Near(line->StartPt, P(1, 2, 3)));
  EXPECT_TRUE(Near(line->EndPt, P(1, 3, 3)));
  EXPECT_TRUE(Near(circle->Center, P(1, 2)));
  EXPECT_EQ(circle->Radius, 5);
  EXPECT_TRUE(Near(arc->Center, P(1, 2)));
  EXPECT_NEAR(arc->Radius, 1, 1e-12);
  EXPECT_NEAR(arc->StartAngle, pi / 2, 1e-12);
  EXPECT_NEAR(arc->EndAngle, pi, 1e-12);
  EXPECT_TRUE(Near(insert->InsertPoint, P(1, 2)));
  EXPECT_NEAR(insert->RotationAngleXY, 0.25 + pi / 2, 1e-12);
  EXPECT_EQ(insert->ScaleX, 2);
  EXPECT_TRUE(Near(text->InsertPoint, P(1, 2)));
  EXPECT_NEAR(text->Angle, pi / 2, 1e-12);
  EXPECT_TRUE(Near(text->JustificationPoint, P(7, 7)));
  EXPECT_TRUE(Near(ellipse->MajorAxisEndPt, P(1, 4)));
  EXPECT_TRUE(Near(pline->PLine.LastVertex->Point, P(1, 4)));
  EXPECT_NEAR(pline->MaxY, 4, 1e-12);  // the cache follows

  const sPoint delta = P(10, 0, 1);
  MoveDwgEntity(circle, &delta);
  EXPECT_TRUE(Near(circle->Center, P(11, 2, 1)));
  // A null entity is accepted and reported as success.
  EXPECT_EQ(MoveDwgEntity(nullptr, &delta), 1);
  EXPECT_EQ(MoveDwgEntity(GetDefaultDwgLayer(drawing_), &delta), 1);  // tables do not move
}

TEST_F(DrawingTest, WrappedObjectsAreTransformedByTheirKind) {
  // The unary plus turns the lambda into a plain function pointer, which the cast needs. Mapping
  // the origin through the matrix leaves just its translation, so the recorded value is the move's
  // x, 3.
  kind_->TransformFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, const sMatrix* matrix) {
    sPoint probe = P(0, 0);
    MatrixTransformPt(matrix, &probe);
    Calls().push_back({"transform", core, probe.x});
    return 1;
  });
  DwgExternalEntity* wrapper = NewWrapped(world_);
  const sPoint delta = P(3, 4);
  MoveDwgEntity(wrapper, &delta);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Record, wrapper->EngineRecord);
  EXPECT_EQ(Calls()[0].Value, 3.0);
}

TEST_F(DrawingTest, AttributesCopiedIntoAnotherDrawingMapByMergeLinkOrName) {
  DwgLayer* walls = NewLayer(u"WALLS");
  DwgLineType* dashed = GetStandardDwgLineType(drawing_, u"DASHED");
  DwgEntityAttribs source{};
  source.Layer = walls;
  source.LineType = dashed;
  source.RGB = 0x010203;
  source.ColourMode = kDwgModeOwn;
  source.LineTypeMode = kDwgModeByBlock;
  source.LineWeightMode = kDwgModeByLayer;
  source.LineWeight = 35;
  source.LineTypeScale = 2.5f;
  source.ImportedData = 1;
  source.ReactorID = 9;

  DwgEntityAttribs same{};
  CopyDwgEntityAttribs(drawing_, &same, drawing_, &source);
  EXPECT_EQ(same.Layer, walls);
  EXPECT_EQ(same.LineType, dashed);
  EXPECT_EQ(same.RGB, 0x010203);
  EXPECT_EQ(same.LineTypeMode, kDwgModeByBlock);
  EXPECT_EQ(same.LineWeight, 35);
  EXPECT_EQ(same.LineTypeScale, 2.5f);
  EXPECT_EQ(same.ImportedData, 0);  // not an attribute to copy
  EXPECT_EQ(same.ReactorID, 0);

  DwgEntityDrawing* target = NewDwgDrawing(1);
  DwgLayer* targetZero = GetDefaultDwgLayer(target);
  DwgEntityAttribs other{};
  other.Layer = targetZero;
  other.LineType = GetContinuousDwgLineType(target);
  // WALLS is missing there: the destination keeps its layer; DASHED exists.
  CopyDwgEntityAttribs(target, &other, drawing_, &source);
  EXPECT_EQ(other.Layer, targetZero);
  EXPECT_EQ(other.LineType, FindDwgLineType(target, u"DASHED"));
  // By name once the target has it.
  DwgLayer* targetWalls = NewDwgLayer(target);
  // Written in lower case to show that WALLS is found whatever the case.
  CopyTosChar(__FILE__, __LINE__, &targetWalls->LayerName, u"walls");
  CopyDwgEntityAttribs(target, &other, drawing_, &source);
  EXPECT_EQ(other.Layer, targetWalls);
  // A merge link wins over the name; a missing line type leaves none.
  DwgLayer* linked = NewDwgLayer(target);
  // The target still holds "walls", so a search by name would give that layer; only the link leads
  // to this one.
  walls->MergeTarget = linked;
  DropDwgEntity(FindDwgLineType(target, u"DASHED"));
  CopyDwgEntityAttribs(target, &other, drawing_, &source);
  EXPECT_EQ(other.Layer, linked);
  EXPECT_EQ(other.LineType, nullptr);
  // The source layer outlives the target, so its link is cleared before the layer it points to
  // goes.
  walls->MergeTarget = nullptr;
  DropDwgDrawing(&target);
}

}  // namespace
