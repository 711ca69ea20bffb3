// The draw bridge: what the custom entities hand to the host's graphics, in
// world and viewport draw, from primitives a synthetic drawer emits through
// the draw context.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Styles.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "host/common/HOST_DrawBridge.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "Junctions.h"
#include "kovex/girecording.h"
#include "ObjectsTestSupport.h"
#include "Parking.h"

namespace objects_test {
namespace {

using kovex::GiKind;
using kovex::GiRecording;

// An entity whose drawer is the test's: it emits whatever the test asks
// through the context the bridge hands it.
class SyntheticEntity : public swpaCorvaldGeneralEntity {
 public:
  // The counters are raised before the drawer runs, so a test can tell a draw that emitted nothing
  // from one that never came. Object is set along with CoreObject because the bridge thins a
  // dragged polyline only when Object is set; a drawer may clear it again, as one test below does.
  void cvdDraw(DoFuncData* context, int32_t mode) override {
    ++draws;
    lastMode = mode;
    context->CoreObject = CoreRecord;
    context->Object = CoreRecord;
    if (drawer) drawer(context);
  }
  std::function<void(DoFuncData*)> drawer;
  int32_t draws = 0;
  int32_t lastMode = -1;
};

// Stops at the context's Abort flag and returns 0 without calling the bridge, as a well-behaved
// drawer would. A test of the bridge's own handling of Abort must therefore call EmitPrimitive
// directly, or this check would answer in its place.
int32_t Emit(DoFuncData* context, int32_t kind) {
  if (context->Abort) return 0;
  context->PrimitiveKind = kind;
  return context->EmitPrimitive(context);
}

// Builds the polyline on the stack and lends it to the context for a single call. Bulges may be
// shorter than points: with {1.0} and two points the second vertex gets 0, a straight segment.
int32_t EmitPolyline(DoFuncData* context, const std::vector<sPoint>& points, bool closed = false,
                     const std::vector<double>& bulges = {}) {
  sPLine line;
  for (size_t i = 0; i < points.size(); ++i) line.Add(&points[i], i < bulges.size() ? bulges[i] : 0.0);
  context->PolyLine = &line;
  context->Closed = closed ? 1 : 0;
  const int32_t result = Emit(context, kPrimitivePolyline);
  // The context outlives this call and the line does not, so the pointer is cleared before the
  // vertices are dropped. The result is held back until both are done.
  context->PolyLine = nullptr;
  line.Drop();
  return result;
}

int32_t EmitCircle(DoFuncData* context, const sPoint& centre, double radius) {
  context->CircleCentre = centre;
  context->CircleRadius = radius;
  return Emit(context, kPrimitiveCircle);
}

// Fills the angles as well as the three points, since the bridge uses either: the points for an
// exact arc, the angles when it cuts an arc into segments over a terrain. The points keep the
// centre's z.
int32_t EmitArc(DoFuncData* context, const sPoint& centre, double radius, double start, double end) {
  context->ArcCentre = centre;
  context->ArcRadius = radius;
  context->ArcStartAngle = start;
  context->ArcEndAngle = end;
  const double mid = start + (end - start) / 2;
  context->ArcStartPoint = {centre.x + radius * std::cos(start), centre.y + radius * std::sin(start), centre.z};
  context->ArcMidPoint = {centre.x + radius * std::cos(mid), centre.y + radius * std::sin(mid), centre.z};
  context->ArcEndPoint = {centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), centre.z};
  return Emit(context, kPrimitiveArc);
}

// The position is fixed at (1, 2, 3), three different values, so that a test which reads the point
// back would notice swapped or lost coordinates.
int32_t EmitText(DoFuncData* context, const char16_t* text, double height, double width, double angle) {
  context->TextString = text;
  context->TextHeight = height;
  context->TextWidth = width;
  context->TextAngle = angle;
  context->TextPosition = {1, 2, 3};
  return Emit(context, kPrimitiveText);
}

// Each test puts a lambda into an entity's drawer and then calls Draw, which runs it. Many of
// these lambdas capture locals or table rows by reference, so the drawing has to happen while
// those are still in scope; a drawer left over from an earlier loop round must be replaced before
// the next Draw.
class DrawBridgeTest : public ObjectsTest {
 protected:
  // The order matters: the base class comes first because db_ is used next, and settings_ must be
  // there before NewEntityOnRecord creates a record with it.
  void SetUp() override {
    ObjectsTest::SetUp();
    settings_ = SettingsOf(db_);
    entity_ = NewEntityOnRecord(kStructIdParkingRowDetails);
  }

  // An entity in model space holding a new record of the kind.
  SyntheticEntity* NewEntityOnRecord(int32_t structId) {
    auto* entity = new SyntheticEntity();
    CorvaldCadEntity* record = nullptr;
    if (structId == kStructIdParkingRowDetails) {
      ParkingRowDetails* row = nullptr;
      CreateParkingRow(0, settings_, &row);
      // The cast works only while a ParkingRowDetails can be read as a CorvaldCadEntity from its
      // first byte, since the tests reach HostData through the result.
      record = reinterpret_cast<CorvaldCadEntity*>(row);
    } else {
      // Any other kind ends up here and gets a roundabout junction: structId picks the branch but
      // is not passed on. A test that needs a third kind has to add its own branch.
      CreateJunction(0, settings_, &record, kJunctionKindRoundabout, nullptr);
    }
    // The record is attached before the entity is handed out, because the bridge does not call the
    // drawer of an entity without one. The tests go on using the returned pointer after close().
    entity->CoreRecord = record;
    AppendToModelSpace(db_, entity);
    entity->close();
    return entity;
  }

  // Draws the entity as the host does (traits, world draw, viewport draw).
  void Draw(GiRecording& recording, SyntheticEntity* entity = nullptr) {
    // The database is put into the options before the entity is drawn. Tests that call worldDraw
    // or viewportDraw themselves go round this step.
    recording.options().database = db_;
    recording.drawEntity(entity ? *entity : *entity_);
  }

  // The one primitive the drawer drew with these attributes.
  const kovex::GiTraits& TraitsOfOnlyPrimitive(GiRecording& recording) {
    // A function that returns a value cannot use ASSERT_EQ, so a wrong count is only recorded and
    // the next line still runs. Callers need a drawer that yields at least one primitive, as
    // front() has no meaning on an empty list.
    EXPECT_EQ(recording.primitives().size(), 1u);
    return recording.traitsOf(recording.primitives().front());
  }

  DrawingSettings* settings_ = nullptr;
  SyntheticEntity* entity_ = nullptr;
  // Attributes and report block are members, not locals of a drawer, so the pointers that drawers
  // store in the context stay valid for the whole draw. Both start zeroed for each test.
  EntityAttribDetails attributes_{};
  ReportAttribDetails block_{};
};

// The same entity is drawn twice, so draws adds up: 1 after the display, 2 after the explode.
// Exactly one more each time shows that only one of the two draw calls reaches the drawer. The
// marker tells which: 0 from the viewport draw, 1 from the world draw.
TEST_F(DrawBridgeTest, TheDisplayDrawsInTheViewportDrawAndExplodeInTheWorldDraw) {
  entity_->drawer = [](DoFuncData* c) { EmitCircle(c, {0, 0, 0}, 1); };
  GiRecording display;
  Draw(display);
  EXPECT_EQ(entity_->draws, 1);  // the world draw answered false without drawing
  ASSERT_EQ(display.primitives().size(), 1u);
  EXPECT_EQ(display.traitsOf(display.primitives()[0]).marker, 0);

  GiRecording exploded({.regenType = kKvGiForExplode});
  Draw(exploded);
  EXPECT_EQ(entity_->draws, 2);  // the world draw drew and answered true
  ASSERT_EQ(exploded.primitives().size(), 1u);
  EXPECT_EQ(exploded.traitsOf(exploded.primitives()[0]).marker, 1);
  EXPECT_EQ(entity_->lastMode, kDrawModeDisplay);
}

TEST_F(DrawBridgeTest, AnEntityWithoutRecordDrawsNothing) {
  auto* empty = new SyntheticEntity();
  empty->drawer = [](DoFuncData* c) { EmitCircle(c, {0, 0, 0}, 1); };
  AppendToModelSpace(db_, empty);
  empty->close();
  for (KvGiRegenType regen : {kKvGiStandardDisplay, kKvGiForExplode}) {
    GiRecording recording({.regenType = regen});
    Draw(recording, empty);
    EXPECT_TRUE(recording.primitives().empty());
  }
  // The count covers both regeneration types. It shows that the drawer was not even called, which
  // an empty recording alone would not prove.
  EXPECT_EQ(empty->draws, 0);
}

// Every trait starts at a value the drawer's attributes would change or that differs from a plain
// default: colour (1, 2, 3) against red, scale 2.5 against 3000 thousandths. The draw methods are
// called directly so that the traits set here are the ones in force when the bridge starts.
TEST_F(DrawBridgeTest, TraitsComeBackAsTheyWere) {
  attributes_.RGB = 0x0000FF;  // red
  attributes_.LineTypeScale = 3000;
  entity_->drawer = [this](DoFuncData* c) {
    c->CurrentAttributes = &attributes_;
    EmitCircle(c, {0, 0, 0}, 1);
  };
  for (KvGiRegenType regen : {kKvGiStandardDisplay, kKvGiForExplode}) {
    GiRecording recording({.regenType = regen});
    KvGiSubEntityTraits& traits = recording.traitsInForce();
    traits.setTrueColor(KvCmColor::fromRgb(1, 2, 3));
    traits.setLayer(db_->layerZero());
    traits.setLineType(db_->continuousLinetype());
    traits.setLineTypeScale(2.5);
    if (regen == kKvGiForExplode)
      entity_->worldDraw(&recording.worldDraw());
    else
      entity_->viewportDraw(&recording.viewportDraw());
    ASSERT_EQ(recording.primitives().size(), 1u) << regen;
    // Shows that the bridge really did change the colour for the circle. Without this the checks
    // below would also pass if the attributes had been ignored.
    EXPECT_EQ(recording.traitsOf(recording.primitives()[0]).color, KvCmColor::fromIndex(1));
    EXPECT_EQ(traits.trueColor(), KvCmColor::fromRgb(1, 2, 3));
    EXPECT_EQ(traits.layerId(), db_->layerZero());
    EXPECT_EQ(traits.lineTypeId(), db_->continuousLinetype());
    EXPECT_EQ(traits.lineTypeScale(), 2.5);
  }
}

TEST_F(DrawBridgeTest, ColoursMapToTheHostsColourMethods) {
  // The palette colours are asked for rather than written down, so the rows stay right whatever
  // values the pens have. A match must be exact: 0x0001FF, one step of green away from red, goes
  // out as a true colour and not as index 1.
  const int32_t paletteRed = GetRGBFromKovexPen(1);
  const int32_t paletteGrey = GetRGBFromKovexPen(253);
  struct Row {
    int16_t flags;
    int32_t rgb;
    KvCmColor expected;
  };
  const Row rows[] = {
      {0x1, 0x123456, KvCmColor::byBlock()},
      {0x2, 0x123456, KvCmColor::byLayer()},
      {0x3, 0x123456, KvCmColor::byBlock()},  // by block wins
      {0x0, paletteRed, KvCmColor::fromIndex(1)},
      {0x0, paletteGrey, KvCmColor::fromIndex(253)},
      {0x0, 0x123456, KvCmColor::fromRgb(0x56, 0x34, 0x12)},  // red is the low byte
      {0x0, 0x0001FF, KvCmColor::fromRgb(0xFF, 0x01, 0x00)},  // next to the palette's red
  };
  for (const Row& row : rows) {
    attributes_.AttribFlags = row.flags;
    attributes_.RGB = row.rgb;
    entity_->drawer = [this](DoFuncData* c) {
      c->CurrentAttributes = &attributes_;
      EmitCircle(c, {0, 0, 0}, 1);
    };
    GiRecording recording;
    Draw(recording);
    EXPECT_EQ(TraitsOfOnlyPrimitive(recording).color, row.expected) << row.flags << " " << row.rgb;
  }
}

// Flag 0x40 gives by block and 0x80 by layer, whatever the id says. With neither flag the id is
// looked up in the settings of the context: 10 gives 35 and 23 gives 200. If the drawing has no
// such record the weight falls back to the default.
TEST_F(DrawBridgeTest, LineWeightsComeFromTheFlagsOrTheDrawingsRecords) {
  auto bare = std::make_unique<DrawingSettings>();  // a drawing without line-weight records
  struct Row {
    int16_t flags;
    int32_t id;
    bool bareSettings;
    int32_t expected;
  };
  const Row rows[] = {
      {0x40, 10, false, kKvGiLineWeightByBlock}, {0x80, 10, false, kKvGiLineWeightByLayer},
      {0x00, 10, false, 35},                     {0x00, 23, false, 200},
      {0x00, 10, true, kKvGiLineWeightByDefault},
  };
  for (const Row& row : rows) {
    attributes_ = EntityAttribDetails{};
    attributes_.AttribFlags = row.flags;
    attributes_.LineWeightID = row.id;
    DrawingSettings* settings = row.bareSettings ? bare.get() : settings_;
    entity_->drawer = [&](DoFuncData* c) {
      // Replaces the settings in the context before the emit, which is how the row with the bare
      // drawing gets its lookup to find nothing.
      c->Settings = settings;
      c->CurrentAttributes = &attributes_;
      EmitCircle(c, {0, 0, 0}, 1);
    };
    GiRecording recording;
    Draw(recording);
    EXPECT_EQ(TraitsOfOnlyPrimitive(recording).lineWeight, row.expected) << row.flags << " " << row.id;
  }
}

TEST_F(DrawBridgeTest, LineTypeScaleIsTheEntitysTimesTheAttributes) {
  swpaCorvaldGeneralEntity* entity = nullptr;
  // The entity was closed when it was created, so it is opened for writing to change its scale and
  // closed again before it is drawn.
  ASSERT_EQ(kvdbOpenObject(entity, entity_->objectId(), Kv::kForWrite), Kv::eOk);
  entity->setLinetypeScale(2.0);
  entity->close();
  for (const auto& [scale, expected] : {std::pair{500, 1.0}, std::pair{1, 0.002}, std::pair{0, 2.0}}) {
    attributes_.LineTypeScale = scale;
    entity_->drawer = [this](DoFuncData* c) {
      c->CurrentAttributes = &attributes_;
      EmitCircle(c, {0, 0, 0}, 1);
    };
    GiRecording recording;
    Draw(recording);
    EXPECT_EQ(TraitsOfOnlyPrimitive(recording).lineTypeScale, expected) << scale;
  }
}

// Fill is asked for either by the context's Fill or by bit 0x2 of the report flags; bit 0x1 alone
// does not ask. Circles, arcs and text stay unfilled even when both ask. The open triangle does
// get the fill trait, but it goes out as a polyline and not as a polygon.
TEST_F(DrawBridgeTest, OnlyClosedPolylinesFillAndOnlyWhenAsked) {
  struct Row {
    const char* what;
    std::function<void(DoFuncData*)> emit;
    int32_t fill;
    int32_t reportFlags;
    GiKind kind;
    KvGiFillType expected;
  };
  const std::vector<sPoint> triangle = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
  auto closedTriangle = [&](DoFuncData* c) { EmitPolyline(c, triangle, true); };
  auto circle = [](DoFuncData* c) { EmitCircle(c, {0, 0, 0}, 1); };
  auto arc = [](DoFuncData* c) { EmitArc(c, {0, 0, 0}, 1, 0, 1); };
  auto text = [](DoFuncData* c) { EmitText(c, u"Hi", 1, 2, 0); };
  const Row rows[] = {
      {"filled triangle", closedTriangle, 1, 0, GiKind::kPolygon, kKvGiFillAlways},
      {"triangle of a filled component", closedTriangle, 0, 0x2, GiKind::kPolygon, kKvGiFillAlways},
      {"outline triangle", closedTriangle, 0, 0x1, GiKind::kPolygon, kKvGiFillNever},
      {"open triangle", [&](DoFuncData* c) { EmitPolyline(c, triangle, false); }, 1, 0, GiKind::kPolyline,
       kKvGiFillAlways},
      {"circle", circle, 1, 0x2, GiKind::kCircle, kKvGiFillNever},
      {"arc", arc, 1, 0x2, GiKind::kCircularArc, kKvGiFillNever},
      {"text", text, 1, 0x2, GiKind::kText, kKvGiFillNever},
  };
  for (const Row& row : rows) {
    block_.ReportFlags = row.reportFlags;
    entity_->drawer = [&](DoFuncData* c) {
      c->Fill = row.fill;
      c->Attributes = &block_;
      row.emit(c);
    };
    GiRecording recording;
    Draw(recording);
    ASSERT_EQ(recording.primitives().size(), 1u) << row.what;
    EXPECT_EQ(recording.primitives()[0].kind, row.kind) << row.what;
    EXPECT_EQ(TraitsOfOnlyPrimitive(recording).fill, row.expected) << row.what;
  }
}

// The depth adds up in the context over the whole drawing. The first triangle lowers it by 4000 x
// 0.5 = 2000, so z = 1 becomes -1999. The open line lowers nothing itself, yet is drawn at the
// depth already reached. The override then takes off another 6000 x 0.5 = 3000.
TEST_F(DrawBridgeTest, FilledComponentsSortBelowByTheirOrderScaledByTheObject) {
  // One half and the whole numbers below are exact in binary, which is why the depths can be
  // compared with EXPECT_EQ instead of a tolerance.
  entity_->CoreRecord->HostData.DBUToDUFactorDistance = 0.5;
  block_.ReportFlags = 0x2;
  double depthAfterOverride = 0;
  entity_->drawer = [&](DoFuncData* c) {
    c->Attributes = &block_;
    c->ZOrderIndex = 1;
    EmitPolyline(c, {{0, 0, 1}, {4, 0, 1}, {0, 3, 1}}, true);  // lowered by (1 x 2000 + 2000) x 0.5
    EmitPolyline(c, {{0, 0, 1}, {4, 0, 1}}, false);             // open: not lowered
    c->ZOrderOverride = 1;
    c->ZOrderOverrideIndex = 2;
    EmitCircle(c, {0, 0, 0}, 1);  // any primitive: (2 x 2000 + 2000) x 0.5 more
    // Read inside the drawer, since the context is only handed to it for the draw and the circle's
    // own z is not what is checked here.
    depthAfterOverride = c->ZDepth;
  };
  GiRecording recording;
  Draw(recording);
  ASSERT_EQ(recording.primitives().size(), 3u);
  EXPECT_EQ(recording.points()[recording.primitives()[0].first].z, 1 - 2000.0);
  EXPECT_EQ(recording.points()[recording.primitives()[1].first].z, 1 - 2000.0);
  EXPECT_EQ(depthAfterOverride, -2000.0 - 3000.0);
}

// The skipped texts still answer 1: a result of 0 would tell the drawer to stop, and one empty
// label would then cost the rest of the object.
TEST_F(DrawBridgeTest, TextWithoutStringOrHeightIsSkippedAndDrawingGoesOn) {
  std::vector<int32_t> results;
  entity_->drawer = [&](DoFuncData* c) {
    results.push_back(EmitText(c, u"", 2, 4, 0));
    results.push_back(EmitText(c, nullptr, 2, 4, 0));
    results.push_back(EmitText(c, u"ABCD", 0, 4, 0));
    results.push_back(EmitText(c, u"ABCD", 2, 4, std::numbers::pi / 2));
  };
  GiRecording recording;
  Draw(recording);
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 1}));
  ASSERT_EQ(recording.texts().size(), 1u);
  const kovex::GiText& text = recording.texts()[0];
  EXPECT_EQ(text.string, u"ABCD");
  EXPECT_EQ(text.height, 2);
  // The width is that of the whole string, so it is shared among the characters and set against
  // the height: 4 wide / 4 characters / 2 high = 0.5.
  EXPECT_DOUBLE_EQ(text.widthFactor, 4.0 / 4 / 2);
  EXPECT_NEAR(text.direction.x, 0, 1e-12);
  EXPECT_NEAR(text.direction.y, 1, 1e-12);
  EXPECT_EQ(recording.points()[recording.primitives()[0].first], (KvGePoint3d{1, 2, 3}));
}

TEST_F(DrawBridgeTest, DraggingKeepsOneVertexEveryFivePixels) {
  // 1,001 vertices 0.02 apart; 0.01 a pixel: the first vertex, every third
  // (0.06 beyond the last kept), and the last.
  std::vector<sPoint> vertices;
  // Steps of 0.02 make the second vertex after a kept one 0.04 away, less than the five pixels
  // (0.05), and the third 0.06, which is enough. Indices 0, 3, ... 999 are kept, 334 of them, and
  // the last vertex makes 335.
  for (int32_t i = 0; i <= 1000; ++i) vertices.push_back({i * 0.02, 0, 0});
  entity_->drawer = [&](DoFuncData* c) { EmitPolyline(c, vertices); };

  GiRecording dragged({.dragging = true, .pixelsPerUnit = 100});
  Draw(dragged);
  ASSERT_EQ(dragged.primitives().size(), 1u);
  const kovex::GiPrimitive& thinned = dragged.primitives()[0];
  ASSERT_EQ(thinned.count, 335u);
  // The last vertex is left out of the loop because it does not fit the even spacing: it follows
  // 19.98 by only 0.02 and is kept because it ends the line.
  for (uint32_t k = 0; k + 1 < thinned.count; ++k)
    EXPECT_NEAR(dragged.points()[thinned.first + k].x, k * 0.06, 1e-9) << k;
  EXPECT_NEAR(dragged.points()[thinned.first + thinned.count - 1].x, 20.0, 1e-9);
  EXPECT_EQ(entity_->lastMode, kDrawModeDragging);

  GiRecording shown;
  Draw(shown);
  EXPECT_EQ(shown.primitives()[0].count, 1001u);
  // The record's drag flags are back as they were.
  EXPECT_EQ(entity_->CoreRecord->HostData.IsDragging, 0);
  // Checked after a dragged and a plain draw. A flag left set would make later draws of this
  // record count as dragged and drop the terrain in a plan view.
  EXPECT_EQ(entity_->CoreRecord->HostData.InJig, 0);
}

// Three emits give four primitives, because the arc segment is drawn in two parts. Its line runs
// from the start over both side points to the end, so that arc and line together close the
// outline. The expected order is the order of emission.
TEST_F(DrawBridgeTest, ExactCurvesReachTheHostThroughThreePointsOfTheirOwn) {
  entity_->drawer = [](DoFuncData* c) {
    c->SegmentStartPoint = {0, 0, 1};
    c->SegmentMidPoint = {1, 1, 1};
    c->SegmentEndPoint = {2, 0, 1};
    c->SegmentSide1 = {0, -1, 1};
    c->SegmentSide2 = {2, -1, 1};
    Emit(c, kPrimitiveArcSegment);       // the arc, then its sides as a four-point line
    EmitCircle(c, {1, 2, 3}, 2);         // east, north and west of the centre
    EmitArc(c, {0, 0, 5}, 2, 0, 1);      // its start, middle and end points
  };
  GiRecording recording;
  Draw(recording);
  struct Expected {
    GiKind kind;
    std::vector<KvGePoint3d> points;
  };
  const Expected expected[] = {
      {GiKind::kCircularArc, {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}}},
      {GiKind::kPolyline, {{0, 0, 1}, {0, -1, 1}, {2, -1, 1}, {2, 0, 1}}},
      {GiKind::kCircle, {{3, 2, 3}, {1, 4, 3}, {-1, 2, 3}}},
      {GiKind::kCircularArc, {{2, 0, 5}, {2 * std::cos(0.5), 2 * std::sin(0.5), 5}, {2 * std::cos(1.0), 2 * std::sin(1.0), 5}}},
  };
  ASSERT_EQ(recording.primitives().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const kovex::GiPrimitive& p = recording.primitives()[i];
    EXPECT_EQ(p.kind, expected[i].kind) << i;
    ASSERT_EQ(p.count, expected[i].points.size()) << i;
    for (uint32_t k = 0; k < p.count; ++k) {
      const KvGePoint3d& at = recording.points()[p.first + k];
      EXPECT_NEAR(at.x, expected[i].points[k].x, 1e-12) << i << " " << k;
      EXPECT_NEAR(at.y, expected[i].points[k].y, 1e-12) << i << " " << k;
      EXPECT_EQ(at.z, expected[i].points[k].z) << i << " " << k;
    }
  }
}

// The second circle is the control: it is emitted with PathItems back at 0 and must appear in
// every row, so a count of 1 means that just the path line was left out. The display shows both
// although PlotConstructionLines is 0.
TEST_F(DrawBridgeTest, ProxyGraphicsPlotsAndPostScriptLeaveOutPathLines) {
  settings_->PlotConstructionLines = 0;
  entity_->drawer = [this](DoFuncData* c) {
    c->Settings = settings_;
    c->PathItems = 1;
    EmitCircle(c, {0, 0, 0}, 1);  // a path line
    c->PathItems = 0;
    EmitCircle(c, {0, 0, 0}, 2);
  };
  struct Row {
    const char* what;
    kovex::GiOptions options;
    size_t primitives;
  };
  const Row rows[] = {
      {"display", {}, 2},
      {"proxy graphics", {.regenType = kKvGiSaveWorldDrawForProxy}, 1},
      {"plot", {.plotGeneration = true}, 1},
      {"PostScript", {.postScript = true}, 1},
  };
  for (const Row& row : rows) {
    GiRecording recording(row.options);
    Draw(recording);
    EXPECT_EQ(recording.primitives().size(), row.primitives) << row.what;
  }
  // Proxy graphics are drawn by the world draw, which then answers true.
  GiRecording proxy({.regenType = kKvGiSaveWorldDrawForProxy});
  EXPECT_TRUE(entity_->worldDraw(&proxy.worldDraw()));
  ASSERT_EQ(proxy.primitives().size(), 1u);
  EXPECT_EQ(proxy.traitsOf(proxy.primitives()[0]).marker, 1);
}

// The limit lies between 16 and 17 vertices: 16 go out whole, 17 are thinned. The third row has
// the same 17 but no Object in the context, and is drawn in full.
TEST_F(DrawBridgeTest, OnlyLongPolylinesOfTheDraggedObjectAreThinned) {
  struct Row {
    int32_t vertices;
    bool object;
    uint32_t drawn;
  };
  // Vertices 0.001 apart, all within five pixels (0.05) of the first: a
  // thinned polyline keeps its first and last vertex only.
  const Row rows[] = {{16, true, 16}, {17, true, 2}, {17, false, 17}};
  for (const Row& row : rows) {
    std::vector<sPoint> vertices;
    for (int32_t i = 0; i < row.vertices; ++i) vertices.push_back({i * 0.001, 0, 0});
    entity_->drawer = [&](DoFuncData* c) {
      // cvdDraw sets Object just before it calls the drawer, so it has to be cleared in here;
      // clearing it earlier would be undone.
      if (!row.object) c->Object = nullptr;
      EmitPolyline(c, vertices);
    };
    GiRecording dragged({.dragging = true, .pixelsPerUnit = 100});
    Draw(dragged);
    ASSERT_EQ(dragged.primitives().size(), 1u);
    EXPECT_EQ(dragged.primitives()[0].count, row.drawn) << row.vertices << " " << row.object;
  }
}

// The repeated end point is dropped, so five points become a polygon of four and four become one
// of three. Three points that go out and back would leave only two, no area, and stay a polyline.
// The comparison includes z: an end one unit above the start does not close the line.
TEST_F(DrawBridgeTest, APolylineEndingOnItsStartIsDrawnClosedWithoutTheRepeat) {
  struct Row {
    std::vector<sPoint> points;
    GiKind kind;
    uint32_t count;
    bool closed = false;  // the primitive comes closed
  };
  const Row rows[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, GiKind::kPolygon, 4},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, GiKind::kPolygon, 3},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, GiKind::kPolyline, 3},  // three points are too few
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}, GiKind::kPolyline, 4},  // z differs
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, GiKind::kPolygon, 3, true},       // closed, three points
      {{{0, 0, 0}, {1, 0, 0}}, GiKind::kPolyline, 2, true},                 // closed, two are too few
  };
  for (const Row& row : rows) {
    entity_->drawer = [&](DoFuncData* c) { EmitPolyline(c, row.points, row.closed); };
    GiRecording recording;
    Draw(recording);
    ASSERT_EQ(recording.primitives().size(), 1u);
    EXPECT_EQ(recording.primitives()[0].kind, row.kind) << row.points.size();
    EXPECT_EQ(recording.primitives()[0].count, row.count) << row.points.size();
  }
}

// A bulge is the tangent of a quarter of the arc's angle, so 1.0 stands for 4 x atan(1) = pi. The
// circle has its centre at (1, 0) and radius 1, against which each point is checked. The z climbs
// evenly from 0 to 4 along the arc, 0.125 a step.
TEST_F(DrawBridgeTest, BulgedSegmentsAreDrawnAsArcs) {
  // A half circle from (0, 0) to (2, 0), counter-clockwise: through (1, -1).
  entity_->drawer = [](DoFuncData* c) { EmitPolyline(c, {{0, 0, 0}, {2, 0, 4}}, false, {1.0, 0.0}); };
  GiRecording recording;
  Draw(recording);
  ASSERT_EQ(recording.primitives().size(), 1u);
  const kovex::GiPrimitive& p = recording.primitives()[0];
  ASSERT_EQ(p.count, 33u);  // 32 segments for half a turn
  for (uint32_t k = 0; k < p.count; ++k) {
    const KvGePoint3d& at = recording.points()[p.first + k];
    EXPECT_NEAR(std::hypot(at.x - 1, at.y), 1, 1e-9) << k;
    EXPECT_LE(at.y, 1e-12) << k;
    EXPECT_NEAR(at.z, 4.0 * k / 32, 1e-9) << k;
  }
  EXPECT_NEAR(recording.points()[p.first + 16].y, -1, 1e-9);
}

// The host asks to stop on its second call. That emit already returns 0 and sets Abort; the three
// after it return 0 without reaching the host, which is why its call count stays at 2.
TEST_F(DrawBridgeTest, AStopFromTheHostAbortsTheDrawing) {
  std::vector<int32_t> results;
  int32_t abort = 0;
  entity_->drawer = [&](DoFuncData* c) {
    for (int32_t i = 0; i < 5; ++i) {
      c->PrimitiveKind = kPrimitiveCircle;
      c->CircleRadius = 1;
      results.push_back(c->EmitPrimitive(c));  // a careless drawer goes on
    }
    abort = c->Abort;
  };
  GiRecording recording({.stopAfter = 2});
  Draw(recording);
  EXPECT_EQ(results, (std::vector<int32_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(abort, 1);
  EXPECT_EQ(recording.calls(), 2);
}

// The explode regeneration is used for the world draw here. With PlotConstructionLines at 0 the
// path line is missing from it but still on display; with 1 it is kept in the exploded result too.
TEST_F(DrawBridgeTest, PathLinesStayOutOfProxyGraphicsUnlessTheDrawingKeepsThem) {
  settings_->PlotConstructionLines = 0;
  entity_->drawer = [this](DoFuncData* c) {
    c->Settings = settings_;
    c->PathItems = 1;
    EmitCircle(c, {0, 0, 0}, 1);
  };
  GiRecording exploded({.regenType = kKvGiForExplode});
  Draw(exploded);
  EXPECT_TRUE(exploded.primitives().empty());
  GiRecording shown;
  Draw(shown);
  EXPECT_EQ(shown.primitives().size(), 1u);
  settings_->PlotConstructionLines = 1;
  GiRecording kept({.regenType = kKvGiForExplode});
  Draw(kept);
  EXPECT_EQ(kept.primitives().size(), 1u);
}

// Terrain: a plane 10 above the drawing; the view is a plan view.
int32_t groundCalls = 0;
// A flat ground: the elevation is 10 plus the added height wherever the point lies, so an expected
// z can be worked out by hand. It counts its calls because some tests must show that the terrain
// was not asked at all.
int32_t Ground(DoFuncData*, CorvaldCadEntity*, int32_t, int32_t, const sPoint* point, double* elevation,
               double addedHeight, int32_t) {
  ++groundCalls;
  *elevation = 10 + point->x * 0 + addedHeight;
  return 1;
}
// Reports success and a plan view but leaves height and pixel count as the caller had them, so it
// suits only tests that do not depend on the pixel size it would give.
int32_t PlanView(double*, double*, int32_t* planView, double*, double*) {
  if (planView) *planView = 1;
  return 1;
}

// Arc and circle lie at z 5, but on the terrain they come out at 10 - 1 = 9: the ground takes the
// place of the centre's z and the depth is added. The polyline's vertices keep their own z on top
// of the ground, 10 + 0.5 - 1 = 9.5.
TEST_F(DrawBridgeTest, ObjectsOnATerrainFollowIt) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, Ground);
  StoreSlot<slot::GetHostCadViewDetails>(Settings, PlanView);
  SyntheticEntity* junction = NewEntityOnRecord(kStructIdJunctionRoundabout);
  junction->CoreRecord->HostData.SurfaceFlags = 1;
  junction->drawer = [](DoFuncData* c) {
    c->ZDepth = -1;
    // At 64 segments a turn, 0.05 radians make 0.05 x 10.19 = 0.51 segments, which rounds down to
    // 0. The bridge has to raise that to one.
    EmitArc(c, {0, 0, 5}, 2, 0, 0.05);  // shorter than a 64th of a turn
    EmitCircle(c, {0, 0, 5}, 2);
    EmitPolyline(c, {{0, 0, 0.5}, {3, 0, 0.5}});
  };
  GiRecording recording;
  Draw(recording, junction);
  ASSERT_EQ(recording.primitives().size(), 3u);
  const kovex::GiPrimitive& arc = recording.primitives()[0];
  EXPECT_EQ(arc.kind, GiKind::kPolyline);
  ASSERT_EQ(arc.count, 2u);  // one segment, not a division by zero
  const KvGePoint3d& end = recording.points()[arc.first + 1];
  EXPECT_NEAR(end.x, 2 * std::cos(0.05), 1e-12);
  EXPECT_NEAR(end.y, 2 * std::sin(0.05), 1e-12);
  EXPECT_EQ(end.z, 9);
  const kovex::GiPrimitive& circle = recording.primitives()[1];
  EXPECT_EQ(circle.kind, GiKind::kPolygon);
  ASSERT_EQ(circle.count, 64u);
  EXPECT_NEAR(recording.points()[circle.first].x, -2, 1e-12);  // from angle pi
  EXPECT_EQ(recording.points()[circle.first].z, 9);
  const kovex::GiPrimitive& line = recording.primitives()[2];
  EXPECT_EQ(recording.points()[line.first].z, 10 + 0.5 - 1);

  // While dragging in a plan view the terrain is not asked.
  groundCalls = 0;
  // Only now does the plan view matter: the first draw had the same view but no dragging and
  // followed the ground. Arc and circle go out as exact curves again.
  GiRecording dragged({.dragging = true});
  Draw(dragged, junction);
  EXPECT_EQ(groundCalls, 0);
  EXPECT_EQ(dragged.primitives()[0].kind, GiKind::kCircularArc);
  EXPECT_EQ(dragged.primitives()[1].kind, GiKind::kCircle);

  // A kind that does not follow terrain never asks.
  entity_->CoreRecord->HostData.SurfaceFlags = 1;
  entity_->drawer = junction->drawer;
  GiRecording row;
  Draw(row);
  // The counter was last reset before the dragged draw and nothing has raised it since, so it
  // still stands for this draw alone as well.
  EXPECT_EQ(groundCalls, 0);
  EXPECT_EQ(row.primitives()[0].kind, GiKind::kCircularArc);
}

// The slot takes a plain function, which cannot capture a test's variables, so the answer is
// passed through this global. It has to be set before each draw.
int32_t viewIsPlan = 1;
int32_t SomeView(double*, double*, int32_t* planView, double*, double*) {
  if (planView) *planView = viewIsPlan;
  return 1;
}

// The terrain is left out only for an object dragged (by the host, or as a
// jig copy of its own) in a plan view.
TEST_F(DrawBridgeTest, TerrainIsLeftOutOnlyForADraggedObjectInAPlanView) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, Ground);
  StoreSlot<slot::GetHostCadViewDetails>(Settings, SomeView);
  SyntheticEntity* junction = NewEntityOnRecord(kStructIdJunctionRoundabout);
  HostInterfaceData& host = junction->CoreRecord->HostData;
  host.SurfaceFlags = 1;
  junction->drawer = [](DoFuncData* c) { EmitCircle(c, {0, 0, 5}, 2); };
  struct Case {
    const char* name;
    bool hostDragging;
    uint8_t inJig, isDragging;
    int32_t plan;
    bool asked;
  };
  // Two conditions must meet: a dragged object and a plan view. InJig alone is not dragging, as
  // the copy at rest shows; for a jig copy IsDragging has to be set too, even though the host
  // reports no dragging.
  const Case cases[] = {
      {"dragged by the host, plan view", true, 0, 0, 1, false},
      {"dragged by the host, another view", true, 0, 0, 0, true},
      {"a jig copy dragged, plan view", false, 1, 1, 1, false},
      {"a jig copy at rest, plan view", false, 1, 0, 1, true},
      {"shown, plan view", false, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    viewIsPlan = c.plan;
    host.InJig = c.inJig;
    host.IsDragging = c.isDragging;
    groundCalls = 0;
    GiRecording recording({.dragging = c.hostDragging});
    Draw(recording, junction);
    // How often the ground is asked depends on the number of segments, so only whether it was
    // asked is compared. The kind confirms it: a circle that follows the ground becomes a polygon.
    EXPECT_EQ(groundCalls > 0, c.asked) << c.name;
    ASSERT_EQ(recording.primitives().size(), 1u) << c.name;
    EXPECT_EQ(recording.primitives()[0].kind, c.asked ? GiKind::kPolygon : GiKind::kCircle) << c.name;
  }
  host.InJig = host.IsDragging = 0;
}

TEST_F(DrawBridgeTest, AnArcOnATerrainHas64SegmentsATurnRoundedDown) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, Ground);
  SyntheticEntity* junction = NewEntityOnRecord(kStructIdJunctionRoundabout);
  junction->CoreRecord->HostData.SurfaceFlags = 1;
  junction->drawer = [](DoFuncData* c) {
    EmitArc(c, {0, 0, 5}, 2, 0, 1);   // 64 / 2 pi = 10.19 segments a radian: 10
    EmitArc(c, {0, 0, 5}, 2, 3, -3);  // over the wrap: 2 pi - 6 = 0.2832, 2.88 segments: 2
  };
  GiRecording recording;
  Draw(recording, junction);
  struct Expected {
    double start, step;
    uint32_t count;
  };
  // The steps are the angle divided by the whole segments. The first arc is 1 / 10 = 0.1 over 11
  // points. The second is (2 pi - 6) / 2 = pi - 3 = 0.1416 over 3 points, at 3, pi and 2 pi - 3,
  // which is the same direction as -3.
  const Expected expected[] = {{0, 0.1, 11}, {3, std::numbers::pi - 3, 3}};
  ASSERT_EQ(recording.primitives().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const kovex::GiPrimitive& arc = recording.primitives()[i];
    EXPECT_EQ(arc.kind, GiKind::kPolyline) << i;
    ASSERT_EQ(arc.count, expected[i].count) << i;
    for (uint32_t k = 0; k < arc.count; ++k) {
      const double angle = expected[i].start + k * expected[i].step;
      const KvGePoint3d& at = recording.points()[arc.first + k];
      EXPECT_NEAR(at.x, 2 * std::cos(angle), 1e-12) << i << " " << k;
      EXPECT_NEAR(at.y, 2 * std::sin(angle), 1e-12) << i << " " << k;
      EXPECT_EQ(at.z, 10) << i << " " << k;  // the ground under a depth of 0
    }
  }
}

// Uses a surface stored in the drawing instead of the Ground function. The plane's height depends
// on the place, and the two vertices lie at different places, so a bridge that took one height for
// the whole line would fail.
TEST_F(DrawBridgeTest, ADrapedObjectLiesOnTheDrawingsSurface) {
  SyntheticEntity* junction = NewEntityOnRecord(kStructIdJunctionRoundabout);
  HostInterfaceData& host = junction->CoreRecord->HostData;
  // The surface stays assigned in all cases, so the undraped row shows that SurfaceFlags decides
  // and not the mere presence of a surface.
  SetCADObjectIdfromObjectId(&host.SurfaceCADObjectID, AddPlaneSurface(db_));
  junction->drawer = [](DoFuncData* c) { EmitPolyline(c, {{10, 20, 0.5}, {30, 40, 0.5}}); };
  struct Case {
    const char* name;
    int32_t surfaceFlags;
    bool dragInPlanView;
    bool draped;
  };
  const Case cases[] = {
      {"draped", 1, false, true},
      {"not draped", 0, false, false},
      {"draped but dragged in a plan view", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.SurfaceFlags = c.surfaceFlags;
    // The view function and the dragging option below are switched together, as the terrain is
    // left out only when both apply. The line then lies at its own z of 0.5.
    if (c.dragInPlanView) StoreSlot<slot::GetHostCadViewDetails>(Settings, PlanView);
    GiRecording recording({.dragging = c.dragInPlanView});
    Draw(recording, junction);
    ASSERT_FALSE(recording.primitives().empty());
    const kovex::GiPrimitive& line = recording.primitives()[0];
    ASSERT_EQ(line.count, 2u);
    EXPECT_NEAR(recording.points()[line.first].z, (c.draped ? PlaneSurfaceZ(10, 20) : 0) + 0.5, 1e-9);
    EXPECT_NEAR(recording.points()[line.first + 1].z, (c.draped ? PlaneSurfaceZ(30, 40) : 0) + 0.5, 1e-9);
  }
}

}  // namespace
}  // namespace objects_test
