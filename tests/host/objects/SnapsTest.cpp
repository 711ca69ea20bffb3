// Object snaps: the element nearest the pick and the points each mode takes
// from it.
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "Slots.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Snaps.h"
#include "kovex/kvdbsymtb.h"
#include "lib_dwg.h"
#include "Paths.h"
#include "ObjectsTestSupport.h"

namespace objects_test {
namespace {

constexpr int32_t kEnd = 1, kMid = 2, kPerpendicular = 8, kNearest = 10;

struct Snap {
  DoFuncData context;
  OsnapCandidate candidate{};
  sPLine line;
  explicit Snap(sPoint pick, double limit = 1e38) {
    line.Zap();
    candidate.Pick = pick;
    candidate.Best = limit;
    context.SinkData = &candidate;
  }
  ~Snap() {
    if (line.Blocks.Head) line.Drop();
  }
  void Circle(sPoint centre, double radius) {
    context.PrimitiveKind = kPrimitiveCircle;
    context.CircleCentre = centre;
    context.CircleRadius = radius;
    OsnapSink(&context);
  }
  void Arc(sPoint centre, double radius, sPoint start, sPoint middle, sPoint end) {
    context.PrimitiveKind = kPrimitiveArc;
    context.ArcCentre = centre;
    context.ArcRadius = radius;
    context.ArcStartPoint = start;
    context.ArcMidPoint = middle;
    context.ArcEndPoint = end;
    OsnapSink(&context);
  }
  void Polyline(std::vector<sPoint> points, int32_t envelopePass = 0) {
    if (line.Blocks.Head) line.Drop();
    line.Zap();
    for (const sPoint& p : points) sPLine::Add(&line, p.x, p.y, p.z);
    context.PrimitiveKind = kPrimitivePolyline;
    context.PolyLine = &line;
    context.EnvelopePass = envelopePass;
    OsnapSink(&context);
  }
  std::vector<KvGePoint3d> Points(int32_t mode) const {
    std::vector<KvGePoint3d> points;
    OsnapPoints(candidate, mode, points);
    return points;
  }
};

void ExpectPoints(const std::vector<KvGePoint3d>& got, const std::vector<KvGePoint3d>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << name;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << name;
  }
}

TEST(Snaps, EachModeTakesItsPointsFromTheNearestElement) {
  {
    Snap s({12, 0, 0});
    s.Circle({0, 0, 0}, 10);
    ExpectPoints(s.Points(kEnd), {}, "end on a circle");
    ExpectPoints(s.Points(kMid), {{0, 0, 0}}, "mid on a circle");
    ExpectPoints(s.Points(kNearest), {{10, 0, 0}}, "nearest on a circle");
  }
  {
    Snap s({0, 0, 0});
    s.Circle({0, 0, 0}, 10);
    ExpectPoints(s.Points(kNearest), {{0, 0, 0}}, "nearest at the centre");
    // Above the centre is not at it: the circle's point at angle 0.
    Snap t({0, 0, 1});
    t.Circle({0, 0, 0}, 10);
    ExpectPoints(t.Points(kNearest), {{10, 0, 0}}, "nearest above the centre");
  }
  {
    Snap s({0, 9, 0});
    s.Arc({0, 0, 0}, 10, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0});
    ExpectPoints(s.Points(kEnd), {{10, 0, 0}, {-10, 0, 0}}, "end on an arc");
    ExpectPoints(s.Points(kMid), {{0, 10, 0}}, "mid on an arc");
    ExpectPoints(s.Points(kPerpendicular), {{0, 10, 0}}, "perpendicular on an arc");
  }
  {
    Snap s({4, 1, 0});
    s.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ExpectPoints(s.Points(kEnd), {{0, 0, 0}, {10, 0, 0}}, "end on a segment");
    ExpectPoints(s.Points(kMid), {{5, 0, 0}}, "mid on a segment");
    ExpectPoints(s.Points(kNearest), {{4, 0, 0}}, "nearest on a segment");
  }
  {
    Snap s({12, -1, 0});
    s.Polyline({{0, 0, 0}, {10, 0, 0}});
    ExpectPoints(s.Points(kNearest), {}, "nearest beyond the end");
  }
  {
    // A foot on the segment's end is not inside it; a millionth before, it is.
    Snap s({10, 1, 0});
    s.Polyline({{0, 0, 0}, {10, 0, 0}});
    ExpectPoints(s.Points(kPerpendicular), {}, "perpendicular onto the end");
    Snap t({9.999999, 1, 0});
    t.Polyline({{0, 0, 0}, {10, 0, 0}});
    ExpectPoints(t.Points(kPerpendicular), {{9.999999, 0, 0}}, "perpendicular just inside the end");
  }
  {
    // An arc segment: its arc (radius 10 over the top) and its three sides
    // (10,0)-(10,-1)-(-10,-1)-(-10,0). 0.1 below the long side weighs 0.01,
    // the arc |1.21 - 100|; 0.2 outside the arc's top weighs 4.04, the long
    // side 11.2².
    const auto segment = [](Snap& s) {
      DoFuncData& c = s.context;
      c.PrimitiveKind = kPrimitiveArcSegment;
      c.SegmentCentre = {0, 0, 0};
      c.SegmentRadius = 10;
      c.SegmentStartPoint = {10, 0, 0};
      c.SegmentMidPoint = {0, 10, 0};
      c.SegmentEndPoint = {-10, 0, 0};
      c.SegmentSide1 = {10, -1, 0};
      c.SegmentSide2 = {-10, -1, 0};
      OsnapSink(&c);
    };
    Snap s({0, -1.1, 0});
    segment(s);
    EXPECT_NEAR(s.candidate.Best, 0.01, 1e-9);
    ExpectPoints(s.Points(kEnd), {{10, -1, 0}, {-10, -1, 0}}, "end on an arc segment's side");
    Snap t({0, 10.2, 0});
    segment(t);
    EXPECT_NEAR(t.candidate.Best, 4.04, 1e-9);
    ExpectPoints(t.Points(kMid), {{0, 10, 0}}, "mid on an arc segment's arc");
    // 0.1 outside the last side weighs 0.01; the long side's end 0.26, the
    // arc |102.26 - 100|.
    Snap u({-10.1, -0.5, 0});
    segment(u);
    EXPECT_NEAR(u.candidate.Best, 0.01, 1e-9);
    ExpectPoints(u.Points(kEnd), {{-10, -1, 0}, {-10, 0, 0}}, "end on an arc segment's last side");
  }
  {
    Snap s({3, 4, 0});
    s.Polyline({{3, 4.5, 0}});
    ExpectPoints(s.Points(kMid), {{3, 4.5, 0}}, "a single vertex is a point for every mode");
  }
}

// Up to 100 vertices every segment is weighed; a longer polyline (and any in
// the envelope pass) only the two segments at its vertex nearest the pick.
// The pick lies 1 above the middle of a long first segment and 2 below a
// vertex whose own segments pass it at about 2.
TEST(Snaps, PolylinesOfAtMostAHundredVerticesAreSearchedSegmentBySegment) {
  struct Case {
    const char* name;
    int32_t vertices;
    int32_t envelopePass;
    sPoint end;  // of the segment kept
  };
  const Case cases[] = {
      {"100 vertices", 100, 0, {100, 0, 0}},
      {"101 vertices", 101, 0, {50, 3, 0}},
      {"100 vertices of an envelope", 100, 1, {50, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sPoint> points = {{0, 0, 0}, {100, 0, 0}, {50, 3, 0}};
    while (static_cast<int32_t>(points.size()) < c.vertices)
      points.push_back({50 + static_cast<double>(points.size()), 1000, 0});
    Snap s({50, 1, 0});
    s.Polyline(points, c.envelopePass);
    const sPoint& start = c.end.x == 100 ? points[0] : points[1];
    ExpectPoints(s.Points(kEnd), {{start.x, start.y, 0}, {c.end.x, c.end.y, 0}}, c.name);
    EXPECT_NEAR(s.candidate.Best, c.end.x == 100 ? 1 : 3.98, 0.02);
  }
}

TEST(Snaps, OnlyElementsWithinTheLimitCount) {
  // The limit is the cube of the snap distance: a step of 0.5 gives 0.125.
  EXPECT_DOUBLE_EQ(OsnapLimit(0.5), 0.125);
  EXPECT_DOUBLE_EQ(OsnapLimit(2), 8);
  EXPECT_DOUBLE_EQ(OsnapLimit(0), 1e38);
  // Against the limit 0.125: a segment by its squared distance, an arc or
  // circle by |d² - r²| (d the pick's distance from the centre).
  struct Case {
    const char* name;
    sPoint pick;
    bool circle;  // the circle of radius r about the origin, else the segment (-1,0)-(1,0)
    double radius;
    int32_t kind;
  };
  const Case cases[] = {
      {"segment at squared distance 0.09", {0, 0.3, 0}, false, 0, kSnapSegment},
      {"segment at squared distance 0.16", {0, 0.4, 0}, false, 0, kSnapNone},
      {"circle r 1, |1.1025 - 1| = 0.1025", {0, 1.05, 0}, true, 1, kSnapCircle},
      {"circle r 10, |100.2001 - 100| = 0.2001", {0, 10.01, 0}, true, 10, kSnapNone},
      {"circle r 1, |0.16 - 1| = 0.84", {0, 0.4, 0}, true, 1, kSnapNone},
      // Polylines are weighed in space: 0.3 above the segment's plane is
      // 0.09, 0.4 above it 0.16.
      {"segment at squared distance 0.09 in space", {0, 0, 0.3}, false, 0, kSnapSegment},
      {"segment at squared distance 0.16 in space", {0, 0, 0.4}, false, 0, kSnapNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snap s(c.pick, OsnapLimit(0.5));
    if (c.circle)
      s.Circle({0, 0, 0}, c.radius);
    else
      s.Polyline({{-1, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(s.candidate.Kind, c.kind);
  }
}

// Arcs and circles weigh |d² - r²| against the squared distance of straight
// elements: 0.1 outside an arc of radius 10 weighs 102.01 - 100 = 2.01, more
// than a segment 1 away (1), so the segment is kept.
TEST(Snaps, AnArcIsWeighedByTheDifferenceOfSquares) {
  Snap s({0, 10.1, 0});
  s.Arc({0, 0, 0}, 10, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0});
  EXPECT_EQ(s.candidate.Kind, kSnapArc);
  EXPECT_NEAR(s.candidate.Best, 2.01, 1e-9);
  s.Polyline({{-1, 11.1, 0}, {1, 11.1, 0}});
  EXPECT_EQ(s.candidate.Kind, kSnapSegment);
  EXPECT_NEAR(s.candidate.Best, 1, 1e-9);
  ExpectPoints(s.Points(kEnd), {{-1, 11.1, 0}, {1, 11.1, 0}}, "the segment's ends");
}

// Comparisons are strict: an element as near as the best one so far does
// not replace it. Each pair weighs 5 from the pick at the origin.
TEST(Snaps, AnEquallyNearElementDoesNotReplaceTheBest) {
  {
    Snap s({0, 0, 0});
    s.Arc({3, 0, 0}, 2, {5, 0, 0}, {3, 2, 0}, {1, 0, 0});  // |9 - 4|
    s.Arc({0, 3, 0}, 2, {2, 3, 0}, {0, 5, 0}, {-2, 3, 0});
    EXPECT_EQ(s.candidate.Kind, kSnapArc);
    EXPECT_NEAR(s.candidate.Centre.x, 3, 1e-12);
  }
  {
    Snap s({0, 0, 0});
    s.Circle({3, 0, 0}, 2);
    s.Polyline({{1, 2, 0}});  // a single vertex at squared distance 5
    EXPECT_EQ(s.candidate.Kind, kSnapCircle);
    EXPECT_NEAR(s.candidate.Best, 5, 1e-12);
  }
}

TEST(Snaps, LongPolylinesAndEnvelopesTakeTheFirstOfEquallyNearVertices) {
  {
    // Long polylines and envelopes search by the nearest vertex.
    std::vector<sPoint> points;
    for (int i = 0; i <= 150; ++i) points.push_back({double(i), 0, 0});
    Snap s({40.2, 1, 0});
    s.Polyline(points);
    ExpectPoints(s.Points(kEnd), {{40, 0, 0}, {41, 0, 0}}, "nearest vertex and its next segment");
    Snap e({5.5, 1, 0});
    e.Polyline({{0, 0, 0}, {5, 0, 0}, {6, 0, 0}, {10, 0, 0}}, 1);
    ExpectPoints(e.Points(kEnd), {{5, 0, 0}, {6, 0, 0}}, "of two equally near vertices the first");
    // The first and last vertices both lie 5 from the pick; from the first,
    // its side weighs 4, the last one's slanted side would weigh 4.65.
    Snap u({2, -1, 0});
    u.Polyline({{0, 0, 0}, {0, -10, 0}, {6, -10, 0}, {4, 0, 0}}, 1);
    ExpectPoints(u.Points(kEnd), {{0, 0, 0}, {0, -10, 0}}, "the first vertex's segment");
    EXPECT_NEAR(u.candidate.Best, 4, 1e-9);
  }
}

class SnapsOnObjectsTest : public ObjectsTest {};

// A path entity that notes which output groups its drawers would draw.
class MaskedPath : public swpaPathData {
 public:
  int32_t seenMask = -1;
  int32_t seenUseGlobal = -1;
  void cvdDraw(DoFuncData* context, int32_t) override {
    seenUseGlobal = context->UseGlobalOutputMask;
    seenMask = Settings->ReportOutputMask;
  }
};

TEST_F(SnapsOnObjectsTest, TheSnapRedrawDrawsOnlyTheGroupsNamedForSnapping) {
  auto* path = new MaskedPath();
  AppendToModelSpace(db_, path);
  ASSERT_EQ(path->CreatePathDataInDrawing(0, 0, db_), 1);
  Settings->ReportOutputMask = 0x7F;
  Settings->SnapOutputMask = 0x5;
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> ids;
  EXPECT_EQ(path->getOsnapPoints(kNearest, 0, {0, 0, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
  EXPECT_EQ(path->seenUseGlobal, 1);
  EXPECT_EQ(path->seenMask, 0x5);
  EXPECT_EQ(Settings->ReportOutputMask, 0x7F);  // the display's groups again
  path->close();
}

// A path entity whose drawer emits one straight line.
class LinePath : public swpaPathData {
 public:
  sPLine line;
  LinePath() {
    line.Zap();
    sPLine::Add(&line, -1, 0, 0);
    sPLine::Add(&line, 1, 0, 0);
  }
  ~LinePath() override { line.Drop(); }
  void cvdDraw(DoFuncData* context, int32_t) override {
    context->PrimitiveKind = kPrimitivePolyline;
    context->PolyLine = &line;
    context->EmitPrimitive(context);
  }
};

// A path whose first drive model steps 0.5 drawing units snaps only to
// elements whose squared distance is below 0.5³ = 0.125.
TEST_F(SnapsOnObjectsTest, APathsStepLengthSetsTheLimit) {
  auto* path = new LinePath();
  AppendToModelSpace(db_, path);
  ASSERT_EQ(path->CreatePathDataInDrawing(0, 0, db_), 1);
  PathModel* model = FirstModel(path->Path());
  if (!model) {
    model = AllocateRecord<PathModel>(kStructIdPathModel, "SnapsTest", __LINE__);
    AddToLList(model, &path->Path()->Models);
  }
  model->StorageIntervalInDU = 0.5;
  EXPECT_DOUBLE_EQ(path->cvdGetMinSnapDistance(), 0.5);
  Settings->SnapOutputMask = -1;
  struct Case {
    double y;
    size_t points;  // 0.3² = 0.09 is within, 0.4² = 0.16 is not
  };
  for (const Case& c : {Case{0.3, 1}, Case{0.4, 0}}) {
    SCOPED_TRACE(c.y);
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> ids;
    EXPECT_EQ(path->getOsnapPoints(kNearest, 0, {0.2, c.y, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
    ExpectPoints(points, c.points ? std::vector<KvGePoint3d>{{0.2, 0, 0}} : std::vector<KvGePoint3d>{}, "nearest");
  }
  path->close();
}

TEST_F(SnapsOnObjectsTest, NoPointsWithoutSnapOutputsForCentresOrOnSwitchedOffLayers) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForRead), Kv::eOk);
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> ids;
  Settings->SnapOutputMask = 0;
  EXPECT_EQ(path->getOsnapPoints(kNearest, 0, {0, 0, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
  Settings->SnapOutputMask = -1;
  EXPECT_EQ(path->getOsnapPoints(3, 0, {0, 0, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
  EXPECT_TRUE(points.empty());

  // The entity's own layer switched off: its elements are not met.
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, path->layerId(), Kv::kForWrite), Kv::eOk);
  layer->setIsOff(true);
  layer->close();
  Snap s({12, 0, 0});
  s.candidate.Entity = path;
  s.Circle({0, 0, 0}, 10);
  EXPECT_EQ(s.candidate.Kind, kSnapNone);
  path->close();
}

// Only end, mid, centre, insertion, perpendicular and nearest are served;
// insertion takes the kind's base point without drawing, centre gives
// nothing, and without snap outputs no mode gives a point.
sPoint basePoint{3, 4, 5};
int32_t GiveBasePoint(void*, sPoint* point) {
  *point = basePoint;
  return 1;
}

TEST_F(SnapsOnObjectsTest, EachServedModeTakesItsPointsFromTheDrawnLine) {
  auto* path = new LinePath();
  AppendToModelSpace(db_, path);
  ASSERT_EQ(path->CreatePathDataInDrawing(0, 0, db_), 1);
  DwgExternalEntityFunctions functions{};
  functions.BasePointFunc = reinterpret_cast<EntityHandlerFn>(GiveBasePoint);
  DwgExternalEntityFunctions* const own = path->ExternalFunctions;
  path->ExternalFunctions = &functions;
  struct Case {
    int32_t mode;
    int32_t snapOutputs;
    std::vector<KvGePoint3d> points;  // the line runs from (-1, 0) to (1, 0); the pick is (0.5, 0.2)
  };
  const Case cases[] = {
      {-1, -1, {}},           {0, -1, {}},   {1, -1, {{-1, 0, 0}, {1, 0, 0}}}, {2, -1, {{0, 0, 0}}},
      {3, -1, {}},            {4, -1, {}},   {6, -1, {}},                      {7, -1, {{3, 4, 5}}},
      {8, -1, {{0.5, 0, 0}}}, {9, -1, {}},   {10, -1, {{0.5, 0, 0}}},          {11, -1, {}},
      {7, 0, {}},             {1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", snap outputs " << c.snapOutputs);
    Settings->SnapOutputMask = c.snapOutputs;
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> ids;
    EXPECT_EQ(path->getOsnapPoints(c.mode, 0, {0.5, 0.2, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
    ExpectPoints(points, c.points, "mode");
    if (!c.points.empty() && !points.empty()) {
      EXPECT_NEAR(points[0].z, c.points[0].z, 1e-9);
    }
  }
  // A single drawn point serves every mode but centre.
  path->line.Drop();
  path->line.Zap();
  sPLine::Add(&path->line, 0.5, 0, 0);
  const Case single[] = {{2, -1, {{0.5, 0, 0}}}, {3, -1, {}}, {10, -1, {{0.5, 0, 0}}}};
  for (const Case& c : single) {
    SCOPED_TRACE(testing::Message() << "a single point, mode " << c.mode);
    Settings->SnapOutputMask = c.snapOutputs;
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> ids;
    EXPECT_EQ(path->getOsnapPoints(c.mode, 0, {0.5, 0.2, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
    ExpectPoints(points, c.points, "mode");
  }
  path->ExternalFunctions = own;
  path->close();
}

// An entity whose line is drawn on a layer of its own, found by name.
class KerbLinePath : public LinePath {
 public:
  EntityAttribDetails attributes{};
  void cvdGetLayerName(DoFuncData*, char16_t* layerName) override { CopyText(layerName, kLayerNameChars, u"Kerbs"); }
  int32_t GetLayerID(DoFuncData* context, KvDbObjectId& id) override {
    return swpaCorvaldGeneralEntity::GetLayerID(context, id);
  }
  void cvdDraw(DoFuncData* context, int32_t mode) override {
    context->CurrentAttributes = &attributes;
    LinePath::cvdDraw(context, mode);
  }
};

// What counts is the layer the element is drawn on: off, it is never met,
// even when the entity's own layer is on; on, it is met, even when the
// entity's own layer is off.
TEST_F(SnapsOnObjectsTest, AnElementIsMetOnlyWhenItsOwnLayerIsOn) {
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(table->add(u"Kerbs"));
  KvDbObjectId kerbs;
  table->getAt(u"Kerbs", kerbs);
  table->close();
  auto* path = new KerbLinePath();
  AppendToModelSpace(db_, path);
  ASSERT_EQ(path->CreatePathDataInDrawing(0, 0, db_), 1);
  Settings->SnapOutputMask = -1;
  const auto switchOff = [](const KvDbObjectId& id, bool off) {
    KvDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(kvdbOpenObject(layer, id, Kv::kForWrite), Kv::eOk);
    layer->setIsOff(off);
    layer->close();
  };
  struct Case {
    const char* name;
    bool elementOff, entityOff;
    size_t points;
  };
  const Case cases[] = {
      {"both on", false, false, 1}, {"element's layer off", true, false, 0}, {"entity's layer off", false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switchOff(kerbs, c.elementOff);
    switchOff(path->layerId(), c.entityOff);
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> ids;
    EXPECT_EQ(path->getOsnapPoints(kNearest, 0, {0.5, 0.2, 0}, {0, 0, 0}, KvGeMatrix3d{}, points, ids), Kv::eOk);
    ExpectPoints(points, c.points ? std::vector<KvGePoint3d>{{0.5, 0, 0}} : std::vector<KvGePoint3d>{}, c.name);
  }
  switchOff(kerbs, false);
  switchOff(path->layerId(), false);
  path->close();
}

}  // namespace
}  // namespace objects_test
