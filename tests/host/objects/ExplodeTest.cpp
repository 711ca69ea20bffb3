// Explode of the system's objects into plain host entities.
#include <functional>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "host/common/HOST_ObjectClasses.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "lib_dwg.h"
#include "ObjectsTestSupport.h"
#include "Styles.h"
#include "CorvaldCadEntity.h"
#include "clay/CLAY_Memory.h"
#include "host/common/HOST_Explode.h"
#include "Junctions.h"
#include <cmath>

namespace objects_test {
namespace {

// A path entity whose drawer emits the primitives a test gives it.
class EmittingPath : public swpaPathData {
 public:
  std::function<void(DoFuncData*)> draw;
  void cvdDraw(DoFuncData* context, int32_t) override {
    if (draw) draw(context);
  }
};

struct Line {
  sPLine line;
  explicit Line(const std::vector<sPoint>& points, const std::vector<double>& bulges = {}) {
    line.Zap();
    for (size_t i = 0; i < points.size(); ++i)
      sPLine::Add(&line, points[i].x, points[i].y, points[i].z, i < bulges.size() ? bulges[i] : 0.0);
  }
  ~Line() { line.Drop(); }
};

class ExplodeTest : public ObjectsTest {
 protected:
  std::vector<KvDbEntity*> Explode(EmittingPath& path) {
    std::vector<KvDbEntity*> set;
    EXPECT_EQ(path.explode(set), Kv::eOk);
    return set;
  }
  static void Drop(std::vector<KvDbEntity*>& set) {
    for (KvDbEntity* entity : set) delete entity;
    set.clear();
  }
};

TEST_F(ExplodeTest, EachPrimitiveBecomesItsHostEntities) {
  EntityAttribDetails attributes{};
  attributes.RGB = 0x0000FF;  // red
  EmittingPath path;
  path.draw = [&](DoFuncData* c) {
    c->CurrentAttributes = &attributes;
    c->PrimitiveKind = kPrimitiveArcSegment;
    c->SegmentCentre = {0, 0, 0};
    c->SegmentRadius = 5;
    c->SegmentStartAngle = 0;
    c->SegmentEndAngle = 1;
    c->SegmentStartPoint = {5, 0, 0};
    c->SegmentSide1 = {6, 0, 0};
    c->SegmentSide2 = {6, 6, 0};
    c->SegmentEndPoint = {2.7, 4.2, 0};
    c->EmitPrimitive(c);
    Line triangle({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
    c->PrimitiveKind = kPrimitivePolyline;
    c->PolyLine = &triangle.line;
    c->Closed = 1;
    c->Fill = 1;
    c->EmitPrimitive(c);
    c->Fill = 0;
    c->Closed = 0;
    Line square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {0.5, 0, 0, 0});
    c->PrimitiveKind = kPrimitivePolyline;
    c->PolyLine = &square.line;
    c->EmitPrimitive(c);
  };
  std::vector<KvDbEntity*> set = Explode(path);
  ASSERT_EQ(set.size(), 5u);
  auto* sides = KvDbPolyline::cast(set[0]);
  ASSERT_NE(sides, nullptr);
  EXPECT_EQ(sides->numVerts(), 4u);
  EXPECT_FALSE(sides->isClosed());
  ASSERT_NE(KvDbArc::cast(set[1]), nullptr);
  EXPECT_DOUBLE_EQ(KvDbArc::cast(set[1])->radius(), 5.0);
  auto* triangle = KvDbPolyline::cast(set[2]);
  auto* hatch = KvDbHatch::cast(set[3]);
  ASSERT_NE(triangle, nullptr);
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->patternName(), u"SOLID");
  EXPECT_EQ(hatch->layer(), triangle->layer());
  EXPECT_EQ(hatch->color(), triangle->color());
  EXPECT_EQ(triangle->color(), KvCmColor::fromIndex(1));
  auto* square = KvDbPolyline::cast(set[4]);
  ASSERT_NE(square, nullptr);
  EXPECT_TRUE(square->isClosed());
  EXPECT_EQ(square->numVerts(), 4u);
  // Its first edge's bulge goes: the edges are straight.
  double bulge = 1;
  ASSERT_EQ(square->getBulgeAt(0, bulge), Kv::eOk);
  EXPECT_EQ(bulge, 0.0);
  Drop(set);
}

// A closed polyline with bulged vertices explodes into straight segments,
// and so does its hatch: one loop of the vertices, the first again at the
// end, every bulge 0. Its hatch is a SOLID one at the polyline's depth,
// normal along z, associative, scale 1, angle 45, normal style.
TEST_F(ExplodeTest, BulgedPolylinesAndTheirHatchesExplodeStraight) {
  EmittingPath path;
  path.draw = [&](DoFuncData* c) {
    Line bulged({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, {0.4, -0.2, 1});
    c->PrimitiveKind = kPrimitivePolyline;
    c->PolyLine = &bulged.line;
    c->Closed = 1;
    c->Fill = 1;
    c->ZDepth = -2;
    c->EmitPrimitive(c);
  };
  std::vector<KvDbEntity*> set = Explode(path);
  ASSERT_EQ(set.size(), 2u);
  auto* line = KvDbPolyline::cast(set[0]);
  auto* hatch = KvDbHatch::cast(set[1]);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(hatch, nullptr);
  ASSERT_EQ(line->numVerts(), 3u);
  EXPECT_FALSE(line->isClosed());  // three vertices: not closed by a repeated first
  EXPECT_EQ(line->elevation(), -2);
  for (uint32_t i = 0; i < 3; ++i) {
    double bulge = 1;
    ASSERT_EQ(line->getBulgeAt(i, bulge), Kv::eOk);
    EXPECT_EQ(bulge, 0.0) << i;
  }
  EXPECT_EQ(hatch->patternName(), u"SOLID");
  EXPECT_EQ(hatch->elevation(), -2);
  EXPECT_EQ(hatch->normal().z, 1);
  EXPECT_TRUE(hatch->associative());
  EXPECT_EQ(hatch->patternScale(), 1);
  EXPECT_EQ(hatch->patternAngle(), 45);
  EXPECT_EQ(hatch->hatchStyle(), KvDbHatch::kNormal);
  ASSERT_EQ(hatch->numLoops(), 1);
  const KvDbHatch::Loop& loop = hatch->loops()[0];
  const std::vector<KvGePoint2d> corners = {{0, 0}, {4, 0}, {4, 3}, {0, 0}};
  ASSERT_EQ(loop.vertices.size(), corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(loop.vertices[i].x, corners[i].x) << i;
    EXPECT_EQ(loop.vertices[i].y, corners[i].y) << i;
  }
  EXPECT_EQ(loop.bulges, (std::vector<double>(4, 0.0)));
  Drop(set);
}

// Each entity made takes the colour and line weight the draw sinks give:
// colour bit 0x1 by block (winning over 0x2 by layer), 0x2 by layer, else
// the palette index of an RGB the palette holds exactly or the true colour;
// line weight 0x40 by block (-2), 0x80 by layer (-1), else the record's or
// the default (-3). Without attributes the source's line weight stays. The
// line-type scale is the source's times LineTypeScale / 1000 when above 0.
TEST_F(ExplodeTest, ExplodedEntitiesTakeTheDrawnColourLineWeightAndScale) {
  struct Case {
    const char* name;
    bool withAttributes;
    int16_t flags;
    int32_t rgb;
    int32_t lineTypeScale;
    KvCmColor colour;
    int32_t lineWeight;
    double scale;
  };
  const Case cases[] = {
      {"by block", true, 0x01, 0x0000FF, 0, KvCmColor::byBlock(), -3, 2},
      {"by layer", true, 0x02, 0x0000FF, 0, KvCmColor::byLayer(), -3, 2},
      {"by block and by layer", true, 0x03, 0x0000FF, 0, KvCmColor::byBlock(), -3, 2},
      {"palette red", true, 0x00, 0x0000FF, 500, KvCmColor::fromIndex(1), -3, 1},
      {"true colour", true, 0x00, 0x123456, 0, KvCmColor::fromRgb(0x56, 0x34, 0x12), -3, 2},
      {"line weight by block", true, 0x40, 0x0000FF, 0, KvCmColor::fromIndex(1), -2, 2},
      {"line weight by layer", true, 0x80, 0x0000FF, 0, KvCmColor::fromIndex(1), -1, 2},
      {"line weight by block and by layer", true, 0xC0, 0x0000FF, 0, KvCmColor::fromIndex(1), -2, 2},
      {"no attributes", false, 0, 0, 0, KvCmColor::byLayer(), 50, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityAttribDetails attributes{};
    attributes.AttribFlags = c.flags;
    attributes.RGB = c.rgb;
    attributes.LineTypeScale = c.lineTypeScale;
    EmittingPath path;
    path.setLinetypeScale(2);
    path.setLineWeight(50);
    path.draw = [&](DoFuncData* context) {
      context->CurrentAttributes = c.withAttributes ? &attributes : nullptr;
      context->PrimitiveKind = kPrimitiveCircle;
      context->CircleCentre = {0, 0, 0};
      context->CircleRadius = 1;
      context->EmitPrimitive(context);
    };
    std::vector<KvDbEntity*> set = Explode(path);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0]->color(), c.colour);
    EXPECT_EQ(set[0]->lineWeight(), c.lineWeight);
    EXPECT_EQ(set[0]->linetypeScale(), c.scale);
    Drop(set);
  }
}

// Every entity an explode makes starts from the database's defaults before
// it takes the source's properties, the SOLID hatch of a closed filled
// polyline as much as the polyline: with the drawing's current colour 3 and
// no attributes in hand (which would set the colour), both are colour 3 and
// on the source's layer. A source in no drawing takes the working drawing's.
TEST_F(ExplodeTest, ExplodedEntitiesAndTheirHatchesTakeTheDatabaseDefaults) {
  db_->setCecolor(KvCmColor::fromIndex(3));
  for (const bool inDrawing : {true, false}) {
    SCOPED_TRACE(inDrawing ? "source in the drawing" : "source in no drawing");
    auto* path = new EmittingPath();
    path->draw = [&](DoFuncData* c) {
      Line triangle({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
      c->PrimitiveKind = kPrimitivePolyline;
      c->PolyLine = &triangle.line;
      c->Closed = 1;
      c->Fill = 1;
      c->EmitPrimitive(c);
    };
    if (inDrawing) AppendToModelSpace(db_, path);
    std::vector<KvDbEntity*> set = Explode(*path);
    if (inDrawing)
      path->close();
    else
      delete path;
    ASSERT_EQ(set.size(), 2u);
    auto* line = KvDbPolyline::cast(set[0]);
    auto* hatch = KvDbHatch::cast(set[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(line->color(), KvCmColor::fromIndex(3));
    EXPECT_EQ(hatch->color(), KvCmColor::fromIndex(3));
    EXPECT_EQ(line->layer(), u"0");
    EXPECT_EQ(hatch->layer(), u"0");
    Drop(set);
  }
}

// A text keeps its place, height, angle and overall width (as a width
// factor per character); a text without height or characters makes nothing.
TEST_F(ExplodeTest, TextsBecomeHostTextsWhenTheyHaveSize) {
  struct Case {
    const char16_t* text;
    double height;
    size_t made;
  };
  for (const Case& c : {Case{u"ABCD", 2, 1}, Case{u"ABCD", 0, 0}, Case{u"", 2, 0}}) {
    SCOPED_TRACE(c.height);
    EmittingPath path;
    path.draw = [&](DoFuncData* context) {
      context->PrimitiveKind = kPrimitiveText;
      context->TextString = c.text;
      context->TextPosition = {3, 4, 0};
      context->TextHeight = c.height;
      context->TextWidth = 12;
      context->TextAngle = 0.5;
      context->EmitPrimitive(context);
    };
    std::vector<KvDbEntity*> set = Explode(path);
    ASSERT_EQ(set.size(), c.made);
    if (c.made) {
      auto* text = KvDbText::cast(set[0]);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->textString(), u"ABCD");
      EXPECT_DOUBLE_EQ(text->position().x, 3);
      EXPECT_DOUBLE_EQ(text->position().y, 4);
      EXPECT_DOUBLE_EQ(text->height(), 2);
      EXPECT_DOUBLE_EQ(text->rotation(), 0.5);
      EXPECT_DOUBLE_EQ(text->widthFactor(), 12.0 / 4 / 2);
    }
    Drop(set);
  }
}

TEST_F(ExplodeTest, PathLinesGoUnlessTheDrawingKeepsThemAndModelSpaceGetsTheSetReversed) {
  DrawingSettings settings{};
  EmittingPath path;
  path.draw = [&](DoFuncData* c) {
    c->Settings = &settings;
    for (int i = 0; i < 3; ++i) {
      c->PathItems = i == 0;  // the first is the path's own line
      c->PrimitiveKind = kPrimitiveCircle;
      c->CircleCentre = {double(i), 0, 0};
      c->CircleRadius = 1;
      c->EmitPrimitive(c);
    }
  };
  settings.PlotConstructionLines = 0;
  std::vector<KvDbEntity*> set = Explode(path);
  EXPECT_EQ(set.size(), 2u);
  Drop(set);
  settings.PlotConstructionLines = 1;
  set = Explode(path);
  EXPECT_EQ(set.size(), 3u);
  Drop(set);

  EXPECT_EQ(path.ExplodeIntoDrawing(), 0);
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, db_->modelSpaceId(), Kv::kForRead), Kv::eOk);
  std::vector<double> xs;
  for (const KvDbObjectId& id : model->entityIds()) {
    KvDbCircle* circle = nullptr;
    if (kvdbOpenObject(circle, id, Kv::kForRead) != Kv::eOk) continue;
    xs.push_back(circle->center().x);
    circle->close();
  }
  model->close();
  EXPECT_EQ(xs, (std::vector<double>{2, 1, 0}));
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

// The terrain rises with x: 10 above the drawing plus x.
int32_t RisingGround(DoFuncData*, CorvaldCadEntity*, int32_t, int32_t, const sPoint* point, double* elevation,
                     double addedHeight, int32_t) {
  *elevation = 10 + point->x + addedHeight;
  return 1;
}

// On a draped object arcs and circles explode into 3D polylines on the
// terrain: an arc of sweep s into n + 1 vertices, n the integer part of
// s × 64 / 2π (at least 1); a circle into 64 vertices from the angle π round
// the full turn, closed. Off the terrain they stay an arc and a circle at
// their centre's z. Centre (1, 2, 0.5), radius 2.
TEST_F(ExplodeTest, CurvesOnATerrainExplodeIntoPolylinesOnIt) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, RisingGround);
  auto* junction = AllocateRecord<CorvaldCadEntity>(kStructIdJunctionRoundabout, "ExplodeTest", __LINE__);
  junction->HostData.SurfaceFlags = 1;  // draped
  KvDbLine source;
  struct Case {
    const char* name;
    int32_t kind;
    double start, end;
    size_t vertices;
    KvGePoint3d first, last;
    bool closed;
  };
  const double quarter = std::acos(0.0);
  const Case cases[] = {
      {"quarter arc: n 16", kPrimitiveArc, 0, quarter, 17, {3, 2, 13}, {1, 4, 11}, false},
      {"three-quarter arc: n 48", kPrimitiveArc, quarter, 0, 49, {1, 4, 11}, {3, 2, 13}, false},
      {"arc shorter than a 64th: n 1", kPrimitiveArc, 0, 0.05, 2, {3, 2, 13},
       {1 + 2 * std::cos(0.05), 2 + 2 * std::sin(0.05), 11 + 2 * std::cos(0.05)}, false},
      {"circle", kPrimitiveCircle, 0, 0, 64, {-1, 2, 9}, {1 + 2 * std::cos(4 * quarter * 63 / 64 + 2 * quarter),
       2 + 2 * std::sin(4 * quarter * 63 / 64 + 2 * quarter), 11 + 2 * std::cos(4 * quarter * 63 / 64 + 2 * quarter)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoFuncData context;
    context.EntityObject = junction;
    context.PrimitiveKind = c.kind;
    context.ArcCentre = context.CircleCentre = {1, 2, 0.5};
    context.ArcRadius = context.CircleRadius = 2;
    context.ArcStartAngle = c.start;
    context.ArcEndAngle = c.end;
    KvDbEntity* made = nullptr;
    KvDbHatch* hatch = nullptr;
    ConvertPrimitiveToEntity(&context, &source, &made, &hatch, nullptr);
    auto* line = KvDb3dPolyline::cast(made);
    ASSERT_NE(line, nullptr);
    std::vector<KvGePoint3d> points;
    std::vector<double> bulges;
    line->curvePoints(points, bulges);
    ASSERT_EQ(points.size(), c.vertices);
    for (const auto& [got, want] : {std::pair{points.front(), c.first}, std::pair{points.back(), c.last}}) {
      EXPECT_NEAR(got.x, want.x, 1e-9);
      EXPECT_NEAR(got.y, want.y, 1e-9);
      EXPECT_NEAR(got.z, want.z, 1e-9);
    }
    EXPECT_EQ(line->isClosed(), c.closed);
    delete made;
  }

  junction->HostData.SurfaceFlags = 0;
  DoFuncData context;
  context.EntityObject = junction;
  context.PrimitiveKind = kPrimitiveCircle;
  context.CircleCentre = {1, 2, 0.5};
  context.CircleRadius = 2;
  KvDbEntity* made = nullptr;
  KvDbHatch* hatch = nullptr;
  ConvertPrimitiveToEntity(&context, &source, &made, &hatch, nullptr);
  auto* circle = KvDbCircle::cast(made);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->center().z, 0.5);
  EXPECT_EQ(circle->radius(), 2);
  delete made;
  ReleaseMemory(junction, "ExplodeTest", __LINE__);
}

// An arc segment explodes into its open four-vertex sides and then a host
// arc, on a draped object as well: the arc's centre is lifted by the
// ground's elevation at the centre (here 10 + x = 11) on top of its own z;
// off the terrain it stays at its own z. Centre (1, 2, 0.5), radius 2, a
// quarter turn from 0.
TEST_F(ExplodeTest, AnArcSegmentOnATerrainExplodesIntoItsSidesAndAnArcLiftedToTheGround) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, RisingGround);
  auto* junction = AllocateRecord<CorvaldCadEntity>(kStructIdJunctionRoundabout, "ExplodeTest", __LINE__);
  KvDbLine source;
  const double quarter = std::acos(0.0);
  struct Case {
    const char* name;
    int32_t surfaceFlags;
    double centreZ;
  };
  for (const Case& c : {Case{"draped", 1, 11.5}, Case{"not draped", 0, 0.5}}) {
    SCOPED_TRACE(c.name);
    junction->HostData.SurfaceFlags = c.surfaceFlags;
    DoFuncData context;
    context.EntityObject = junction;
    context.PrimitiveKind = kPrimitiveArcSegment;
    context.SegmentCentre = {1, 2, 0.5};
    context.SegmentRadius = 2;
    context.SegmentStartAngle = 0;
    context.SegmentEndAngle = quarter;
    context.SegmentStartPoint = {3, 2, 0.5};
    context.SegmentSide1 = {4, 2, 0.5};
    context.SegmentSide2 = {4, 5, 0.5};
    context.SegmentEndPoint = {1, 4, 0.5};
    std::vector<KvDbEntity*> set;
    KvDbEntity* made = nullptr;
    KvDbHatch* hatch = nullptr;
    ConvertPrimitiveToEntity(&context, &source, &made, &hatch, &set);
    EXPECT_EQ(hatch, nullptr);
    ASSERT_EQ(set.size(), 1u);
    auto* sides = KvDbPolyline::cast(set[0]);
    ASSERT_NE(sides, nullptr);
    EXPECT_FALSE(sides->isClosed());
    const std::vector<KvGePoint2d> corners = {{3, 2}, {4, 2}, {4, 5}, {1, 4}};
    ASSERT_EQ(sides->numVerts(), corners.size());
    for (uint32_t i = 0; i < corners.size(); ++i) {
      KvGePoint2d at;
      ASSERT_EQ(sides->getPointAt(i, at), Kv::eOk);
      EXPECT_EQ(at.x, corners[i].x) << i;
      EXPECT_EQ(at.y, corners[i].y) << i;
    }
    auto* arc = KvDbArc::cast(made);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->center().x, 1);
    EXPECT_EQ(arc->center().y, 2);
    EXPECT_EQ(arc->center().z, c.centreZ);
    EXPECT_EQ(arc->radius(), 2);
    EXPECT_EQ(arc->startAngle(), 0);
    EXPECT_EQ(arc->endAngle(), quarter);
    delete made;
    for (KvDbEntity* entity : set) delete entity;
  }
  ReleaseMemory(junction, "ExplodeTest", __LINE__);
}

}  // namespace
}  // namespace objects_test
