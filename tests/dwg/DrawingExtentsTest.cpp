// Plan extents of polylines, entity lists with nested inserts, blocks, views
// and wrapped core objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Lists.h"
#include "dwg/DWG_Extents.h"

namespace {

using namespace drawing_test;

struct Extents {
  double minX = -7, minY = -7, maxX = -7, maxY = -7;
};

::testing::AssertionResult SameExtents(const Extents& got, double minX, double minY, double maxX, double maxY,
                                       double tolerance = 1e-9) {
  if (std::fabs(got.minX - minX) <= tolerance && std::fabs(got.minY - minY) <= tolerance &&
      std::fabs(got.maxX - maxX) <= tolerance && std::fabs(got.maxY - maxY) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.minX << ", " << got.minY << ") - (" << got.maxX << ", "
                                       << got.maxY << ")";
}

class ExtentsTest : public DrawingTest {
 protected:
  Extents OfView() {
    Extents e;
    EXPECT_EQ(CalcViewExtents(world_, &e.minX, &e.minY, &e.maxX, &e.maxY), 1);
    return e;
  }
  Extents OfList(DwgEntity* first, int32_t expectedResult = 1) {
    Extents e;
    EXPECT_EQ(CalcDwgEntityListExtents(first, 64, &e.minX, &e.minY, &e.maxX, &e.maxY), expectedResult);
    return e;
  }
};

TEST_F(ExtentsTest, EachKindAddsItsPlanBox) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    DwgEntity* entity;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"circle", NewCircle(world_, P(1, 2), 3), -2, -1, 4, 5},
      {"line", NewLine(world_, P(4, -1), P(-2, 3)), -2, -1, 4, 3},
      {"arc over the top axis", NewArc(world_, P(0, 0), 1, 45, 135), -h, h, h, 1},
      {"arc across angle 0", NewArc(world_, P(0, 0), 2, 315, 45), 2 * h, -2 * h, 2, 2 * h},
      {"arc of three quarters", NewArc(world_, P(0, 0), 1, 0, 270), -1, -1, 1, 1},
      {"point", NewDwgPoint(world_), 0, 0, 0, 0},
      {"bulged polyline", NewPolyline(world_, {{0, 0, 1}, {2, 0, 0}}, false), 0, -1, 2, 0},
      // A negative bulge turns clockwise: the half circle stands on the left
      // of the chord, above it.
      {"polyline bulged the other way", NewPolyline(world_, {{0, 0, -1}, {2, 0, 0}}, false), 0, 0, 2, 1},
      {"closed polyline's bulged closing segment", NewPolyline(world_, {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}, true),
       1 - std::sqrt(2.0), 0, 2, 1 + std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityBlock* alone = NewBlock(u"ALONE");
    AddToLList(c.entity, &alone->Entities);
    EXPECT_TRUE(SameExtents(OfList(GetFirstSubDwgEntity(alone)), c.minX, c.minY, c.maxX, c.maxY));
  }
}

TEST_F(ExtentsTest, AnEllipseIsSampledAlongItsSweep) {
  DwgEntityEllipse* ellipse = NewDwgEllipse(world_);
  ellipse->Center = P(1, 1);
  ellipse->MajorAxisEndPt = P(1, 11);  // major axis upwards, radius 10
  ellipse->MinorToMajorAxisRatio = 0.5;
  // Full: every 4 degrees; the major axis ends are among the samples, the
  // minor ones (at 90 and 270 degrees) fall between two of them.
  const double minor = 5 * std::cos(2 * pi / 180);
  EXPECT_TRUE(SameExtents(OfList(ellipse), 1 - minor, -9, 1 + minor, 11));
  // A quarter sweep: n = 1 + 90 x 90 / 360 = 23 samples, the end itself not among them.
  ellipse->StartAngle = 0.0;
  ellipse->EndAngle = pi / 2;
  const double last = 22.0 * (pi / 2) / 23.0;
  EXPECT_TRUE(SameExtents(OfList(ellipse), 1 - 5 * std::sin(last), 1 + 10 * std::cos(last), 1, 11));
  // No major radius: the centre alone.
  ellipse->MajorAxisEndPt = ellipse->Center;
  EXPECT_TRUE(SameExtents(OfList(ellipse), 1, 1, 1, 1));
}

TEST_F(ExtentsTest, FrozenLayersTablesAndTextsAddNothing) {
  DwgLayer* frozen = NewLayer(u"FROZEN");
  frozen->Flags |= kDwgLayerFrozen;
  DwgLayer* off = NewLayer(u"OFF");
  off->Flags &= ~kDwgLayerOn;
  NewCircle(world_, P(100, 100), 1)->Attribs.Layer = frozen;
  NewText(world_, u"Text", P(-50, -50), 10);
  Extents e = OfView();
  EXPECT_TRUE(SameExtents(e, 0, 0, 0, 0));
  EXPECT_EQ(OfList(GetViewFirstEntity(world_), 0).maxX, 0.0);
  NewCircle(world_, P(5, 5), 1)->Attribs.Layer = off;  // off still counts
  EXPECT_TRUE(SameExtents(OfView(), 4, 4, 6, 6));
}

TEST_F(ExtentsTest, InsertsPlaceTheirBlocksBoxCorners) {
  DwgEntityBlock* leaf = NewBlock(u"LEAF");
  NewLine(leaf, P(0, 0), P(1, 0));
  DwgEntityBlock* mid = NewBlock(u"MID");
  NewInsert(mid, leaf)->RotationAngleXY = pi / 2;
  NewInsert(mid, leaf, 5, 0)->ScaleX = 2;
  NewInsert(world_, mid);
  DwgEntityBlockInsert* turned = NewInsert(world_, mid, 100, 0);
  turned->RotationAngleXY = pi;
  EXPECT_TRUE(SameExtents(OfView(), 0, -1, 100, 1));

  // A block's origin is the point that lands on the insert point.
  mid->OriginPoint = P(5, 0);
  EXPECT_TRUE(SameExtents(OfView(), -5, -1, 105, 1));
  mid->OriginPoint = P(0, 0);

  // Any zero scale, or no block, and the insert adds nothing.
  for (double DwgEntityBlockInsert::*scale :
       {&DwgEntityBlockInsert::ScaleX, &DwgEntityBlockInsert::ScaleY, &DwgEntityBlockInsert::ScaleZ}) {
    turned->*scale = 0.0;
    EXPECT_TRUE(SameExtents(OfView(), 0, 0, 7, 1));
    turned->*scale = 1.0;
  }
  turned->Block = nullptr;
  EXPECT_TRUE(SameExtents(OfView(), 0, 0, 7, 1));

  Extents block;
  EXPECT_EQ(CalcBlockExtents(mid, &block.minX, &block.minY, &block.maxX, &block.maxY), 1);
  EXPECT_TRUE(SameExtents(block, 0, 0, 7, 1));
}

TEST_F(ExtentsTest, NestingStopsAtSixtyThreeLevels) {
  // Block k holds a point at y = k and an insert of block k + 1.
  std::vector<DwgEntityBlock*> blocks;
  for (int32_t k = 1; k <= 70; ++k) blocks.push_back(NewBlock(u"B"));
  for (int32_t k = 1; k <= 70; ++k) {
    NewDwgPoint(blocks[k - 1])->Center = P(0, k);
    if (k < 70) NewInsert(blocks[k - 1], blocks[k]);
  }
  NewInsert(world_, blocks[0]);
  EXPECT_TRUE(SameExtents(OfView(), 0, 1, 0, 63));
  // The same block inserted again nearer the top is measured to its own
  // depth: what was cut off below the chain is not reused.
  NewInsert(world_, blocks[59], 1000, 0);
  EXPECT_TRUE(SameExtents(OfView(), 0, 1, 1000, 70));
}

TEST_F(ExtentsTest, BlocksInsertingEachOtherFinishAtOnce) {
  // Each of A and B inserts the other twice: followed insert by insert the
  // tree would have 2^63 leaves.
  DwgEntityBlock* a = NewBlock(u"A");
  DwgEntityBlock* b = NewBlock(u"B");
  NewLine(a, P(0, 0), P(1, 0));
  NewLine(b, P(0, 0), P(0, 1));
  NewInsert(a, b, 0, 0);
  NewInsert(a, b, 0, 0)->RotationAngleXY = pi;
  NewInsert(b, a, 0, 0);
  NewInsert(b, a, 0, 0)->RotationAngleXY = pi;
  NewInsert(world_, a);
  EXPECT_TRUE(SameExtents(OfView(), -1, -1, 1, 1));
}

TEST_F(ExtentsTest, AViewShowingABlockMeasuresTheBlock) {
  DwgEntityBlock* block = NewBlock(u"SHOWN");
  NewCircle(block, P(0, 0), 1);
  NewCircle(world_, P(50, 50), 1);
  world_->ViewBlock = block;
  EXPECT_TRUE(SameExtents(OfView(), -1, -1, 1, 1));
}

TEST_F(ExtentsTest, APolylinesCacheFollowsItsVertices) {
  DwgEntityPLine* pline = NewPolyline(world_, {{0, 0, 0}, {4, 2, 0}}, false);
  pline->MinX = pline->MinY = pline->MaxX = pline->MaxY = 9;
  ASSERT_EQ(CalcDwgPLineExtents(pline), 1);
  EXPECT_EQ(pline->MaxX, 4);
  EXPECT_EQ(pline->MaxY, 2);
  EXPECT_EQ(pline->MinX, 0);
  DropsPLineVertexList(&pline->PLine);
  CalcDwgPLineExtents(pline);  // no vertices: the cache stays
  EXPECT_EQ(pline->MaxX, 4);
}

// A wrapped object of the test kind draws a circle, an arc segment and a
// polyline into the collecting sink.
int32_t DrawTestObjectExtents(void* wrapper, double* minX, double* minY, double* maxX, double* maxY, EmitFn sink) {
  auto* entity = static_cast<DwgExternalEntity*>(wrapper);
  DwgExtentsSinkData data{entity->Drawing, minX, minY, maxX, maxY};
  DoFuncData context;
  context.EmitPrimitive = sink;
  context.SinkData = &data;
  context.PrimitiveKind = kPrimitiveCircle;
  context.CircleCentre = P(10, 10);
  context.CircleRadius = 1;
  sink(&context);
  context.PrimitiveKind = kPrimitiveArcSegment;
  context.SegmentCentre = P(0, 0);
  context.SegmentRadius = 2;
  context.SegmentStartAngle = 0;
  context.SegmentEndAngle = pi / 2;
  context.SegmentSide1 = P(-3, 0);
  context.SegmentSide2 = P(0, -4);
  sink(&context);
  context.WorkLine.Add(20, -1, 0);
  context.PolyLine = &context.WorkLine;
  context.PrimitiveKind = kPrimitivePolyline;
  sink(&context);
  context.PrimitiveKind = kPrimitiveText;
  context.TextString = u"no measure";
  context.TextPosition = P(-100, -100);
  sink(&context);
  return context.PrimitiveKind == kPrimitiveNone ? 1 : -1;
}

TEST_F(ExtentsTest, WrappedObjectsReportThroughTheCollectingSink) {
  kind_->ExtentsFunc = reinterpret_cast<EntityHandlerFn>(&DrawTestObjectExtents);
  NewWrapped(world_);
  NewLine(world_, P(0, 0), P(1, 50));
  EXPECT_TRUE(SameExtents(OfView(), -3, -4, 20, 50));
  // A kind without an extents entry adds nothing.
  kind_->ExtentsFunc = nullptr;
  EXPECT_TRUE(SameExtents(OfView(), 0, 0, 1, 50));
}

}  // namespace
