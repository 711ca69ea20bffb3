// The drawing of a junction: what DrawJunction draws and leaves out, the
// element visibility and attribute rules, the emit helpers, the pick markers
// and the body of a roundabout.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "CalculatedRoundabout.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_AnalysisDims.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DrawRoundabout.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "lib_geom.h"

namespace {
namespace jtn_junction_drawing_test {

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

// One primitive as the sink saw it.
struct Shape {
  int32_t Kind = 0;
  int32_t Element = 0;  // the component code of the attributes in hand
  int32_t Fill = 0;
  int32_t RGB = 0;  // the colour of the attributes in hand
  double Radius = 0;
  sPoint Centre{};
  std::vector<sPoint> Points;
  bool Closed = false;
  std::u16string Text;
  double TextHeight = 0, TextWidth = 0, TextAngle = 0;
  sPoint TextCorner{};
};

struct Recorder {
  std::vector<Shape> shapes;
  int32_t stopAt = 0;  // from this primitive on the sink refuses
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &Recorder::Emit;
    context->SinkData = this;
  }
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<Recorder*>(context->SinkData);
    if (self->stopAt > 0 && static_cast<int32_t>(self->shapes.size()) + 1 >= self->stopAt) {
      context->Abort = 1;
      return 0;
    }
    Shape s;
    s.Kind = context->PrimitiveKind;
    s.Element = context->CurrentAttributes ? context->CurrentAttributes->AttribType : 0;
    s.Fill = context->Fill;
    s.RGB = context->CurrentAttributes ? context->CurrentAttributes->RGB : 0;
    if (s.Kind == kPrimitiveCircle) {
      s.Radius = context->CircleRadius;
      s.Centre = context->CircleCentre;
    } else if (s.Kind == kPrimitiveArc) {
      s.Radius = context->ArcRadius;
      s.Centre = context->ArcCentre;
    } else if (s.Kind == kPrimitivePolyline) {
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) {
        s.Points.push_back(v->Point);
        EXPECT_EQ(v->Bulge, 0) << "a polyline primitive carries no arcs";
      }
      s.Closed = context->Closed != 0;
    } else if (s.Kind == kPrimitiveText) {
      s.Text = context->TextString ? context->TextString : u"";
      s.TextHeight = context->TextHeight;
      s.TextWidth = context->TextWidth;
      s.TextAngle = context->TextAngle;
      s.TextCorner = context->TextPosition;
    }
    self->shapes.push_back(s);
    return 1;
  }
  std::vector<const Shape*> Of(int32_t element, int32_t kind = 0) const {
    std::vector<const Shape*> found;
    for (const Shape& s : shapes)
      if (s.Element == element && (kind == 0 || s.Kind == kind)) found.push_back(&s);
    return found;
  }
  std::vector<double> Radii(int32_t element) const {
    std::vector<double> radii;
    for (const Shape* s : Of(element, kPrimitiveCircle)) radii.push_back(s->Radius);
    return radii;
  }
};

class JunctionDrawingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // The island of the worked example: D 20 m, apron 2 m, no inside offset,
  // two lanes of 5 m, kerb offset 0.5 m (R 22 m), at scale 1.
  Junction* Example(std::vector<double> degrees = {}) {
    junction_ = JunctionBuilder(drawing_->Settings()).Arms(std::move(degrees)).Build();
    EXPECT_TRUE(junction_);
    Junction* j = junction_.get();
    j->HostData.DBUToDUFactorDistance = 1;
    j->HostData.DrawingSettings = drawing_->Settings();
    auto* r = AsRoundabout(j);
    r->CentreIslandDiameter = 20 * kM;
    r->ApronWidth = 2 * kM;
    r->InsideLaneOffset = 0;
    r->CirculatoryLanes = 2;
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 5 * kM;
    j->CurbOffset = 0.5 * kM;
    return j;
  }
  // Shows the element with the flags (0x1 shown, 0x4 shown while dragged).
  void Show(int32_t element, int16_t flags) {
    auto* attribute = const_cast<StyleAttrib*>(
        GetReportStyleAttrib(junction_->HostData.DrawingSettings, junction_.get(), element));
    ASSERT_NE(attribute, nullptr) << element;
    attribute->Flags = flags;
  }
  Recorder Draw(int32_t* result = nullptr, int32_t stopAt = 0) {
    Recorder recorder;
    recorder.stopAt = stopAt;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    recorder.Attach(&context);
    const int32_t status = DrawJunction(&context, junction_.get());
    if (result) *result = status;
    return recorder;
  }
  static constexpr double kM = 1000000.0;
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
};

TEST_F(JunctionDrawingTest, ASuppressedJunctionDrawsNothing) {
  Junction* junction = Example();
  junction->Flags |= 0x1;
  int32_t result = 0;
  EXPECT_TRUE(Draw(&result).shapes.empty());
  EXPECT_EQ(result, -1);
  DoFuncData context;
  EXPECT_EQ(DrawJunction(nullptr, junction), -1);
  EXPECT_EQ(DrawJunction(&context, nullptr), -1);
}

TEST_F(JunctionDrawingTest, PickMarkersAreDrawnAlone) {
  Junction* junction = Example();
  Show(20025, 0x1);
  Show(20016, 0x1);
  const sPoint at{100 * kM, 50 * kM, 0};
  struct Case {
    int32_t Kind;
    int32_t Element;
    size_t Polylines;
    size_t Circles;
  };
  for (const Case& c : {Case{1, 20025, 4, 0}, Case{2, 20016, 4, 0}, Case{3, 20016, 2, 1}}) {
    ClearJunctionMarkers(junction, -1);
    ASSERT_EQ(AddJunctionMarker(junction, c.Kind, &at), 1);
    int32_t result = 0;
    const Recorder drawn = Draw(&result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(drawn.Of(c.Element, kPrimitivePolyline).size(), c.Polylines) << c.Kind;
    EXPECT_EQ(drawn.Of(c.Element, kPrimitiveCircle).size(), c.Circles) << c.Kind;
    EXPECT_EQ(drawn.shapes.size(), c.Polylines + c.Circles) << c.Kind;  // nothing else
    // Filled first, then the outline.
    EXPECT_EQ(drawn.shapes[c.Kind == 3 ? 1 : 0].Fill, 1);
    EXPECT_EQ(drawn.shapes.back().Fill, 0);
  }
  // The plus sign: 0.5 m x 4 m and 4 m x 0.5 m centred on the point.
  ClearJunctionMarkers(junction, -1);
  AddJunctionMarker(junction, 1, &at);
  const Recorder plus = Draw();
  double minX = 1e300, maxX = -1e300;
  for (const sPoint& p : plus.shapes[0].Points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(maxX - minX, 0.5 * kM, 1e-6);
}

TEST_F(JunctionDrawingTest, AnIntersectionDrawsOnlyItsDragDimensionsAndAOneShotDimensionOnce) {
  junction_ = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(junction_);
  junction_->HostData.DrawingSettings = drawing_->Settings();
  Show(20017, 0x1 | 0x4);
  const sPoint a{0, 0, 0}, b{10 * kM, 0, 0};
  ASSERT_EQ(SetGripDimensionLinear(junction_.get(), 2, &a, &b, 10, u"%.2f", kDimensionOneShot, nullptr), 1);
  int32_t result = 0;
  const Recorder first = Draw(&result);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(first.shapes.empty());
  EXPECT_EQ(first.Of(20017).size(), first.shapes.size());
  EXPECT_EQ(junction_->DragDimensions[0].DimensionType, 0);
  EXPECT_TRUE(Draw().shapes.empty());
}

TEST_F(JunctionDrawingTest, VisibilityFollowsTheDragStateAndMissingAttributesAreBlue) {
  Junction* junction = Example();
  struct Case {
    int16_t Flags;
    bool Dragged;
    bool Visible;
  };
  for (const Case& c : {Case{0x1, false, true}, Case{0x1, true, false}, Case{0x4, false, false}, Case{0x4, true, true}}) {
    Show(20008, c.Flags);
    junction->HostData.IsDragging = c.Dragged;
    EXPECT_EQ(IsJunctionElementVisible(junction, 20008) != nullptr, c.Visible) << c.Flags << c.Dragged;
  }
  junction->HostData.IsDragging = 0;
  EXPECT_EQ(IsJunctionElementVisible(junction, 0), nullptr);
  DoFuncData context;
  EntityAttribDetails attributes{};
  SetJunctionElementAttributes(&context, junction, 99999, 0, &attributes);
  EXPECT_EQ(attributes.RGB, GetRGBColour(5));
  EXPECT_EQ(attributes.AttribFlags, 21);
  EXPECT_EQ(context.CurrentAttributes, &attributes);
}

TEST_F(JunctionDrawingTest, TheEmitHelpersDrawArcsAsChordsOrArcsAndStopWhenAborted) {
  Junction* junction = Example();
  sPLine bulged;
  bulged.Add(0.0, 0.0, 0.0, 1.0);  // a half circle
  bulged.Add(10 * kM, 0.0, 5e8);    // an unset level
  bulged.Add(20 * kM, 0.0);
  Recorder recorder;
  DoFuncData context;
  recorder.Attach(&context);
  ASSERT_EQ(DrawElementPolyline(&context, junction, nullptr, 0, 0, &bulged), 1);
  ASSERT_EQ(recorder.shapes.size(), 1u);
  EXPECT_GT(recorder.shapes[0].Points.size(), 4u);  // chords
  recorder.shapes.clear();
  ASSERT_EQ(DrawPolylineWithArcs(&context, junction, &bulged), 1);
  ASSERT_EQ(recorder.shapes.size(), 2u);
  EXPECT_EQ(recorder.shapes[0].Kind, kPrimitiveArc);
  EXPECT_NEAR(recorder.shapes[0].Radius, 5 * kM, 1e-6);
  EXPECT_EQ(recorder.shapes[1].Kind, kPrimitivePolyline);
  EXPECT_EQ(recorder.shapes[1].Points.size(), 2u);
  // While dragged, a run of vertices on one spot collapses.
  sPLine repeated;
  for (double x : {0.0, 5.0, 5.0, 5.0, 9.0}) repeated.Add(x * kM, 0.0);
  junction->HostData.IsDragging = 1;
  recorder.shapes.clear();
  ASSERT_EQ(DrawPolylineWithArcs(&context, junction, &repeated), 1);
  ASSERT_EQ(recorder.shapes.size(), 1u);
  EXPECT_EQ(recorder.shapes[0].Points.size(), 3u);
  junction->HostData.IsDragging = 0;
  // An aborted context draws nothing more.
  context.Abort = 1;
  recorder.shapes.clear();
  EXPECT_EQ(DrawElementPolyline(&context, junction, nullptr, 0, 0, &bulged), 0);
  EXPECT_EQ(DrawPolylineWithArcs(&context, junction, &bulged), 0);
  EXPECT_TRUE(recorder.shapes.empty());
  // A circle the sink refuses, aborting as it does, answers aborted (0);
  // one it takes answers 1.
  const sPoint centre{0, 0, 0};
  for (const int32_t stopAt : {0, 1}) {
    SCOPED_TRACE(stopAt);
    Recorder sink;
    sink.stopAt = stopAt;
    DoFuncData fresh;
    sink.Attach(&fresh);
    EXPECT_EQ(DrawElementCircle(&fresh, junction, 0, 0, &centre, 5 * kM), stopAt == 0 ? 1 : 0);
    EXPECT_EQ(sink.shapes.size(), stopAt == 0 ? 1u : 0u);
  }
  DropsPLineVertexList(&bulged);
  DropsPLineVertexList(&repeated);
}

TEST_F(JunctionDrawingTest, CompassWordsAndRectangleCorners) {
  Junction* junction = Example({0});
  JunctionArm* arm = ArmAt(junction, 0);
  struct Case {
    int32_t Index;
    const char16_t* Want;
  };
  for (const Case& c : {Case{0, u"East"}, Case{4, u"North"}, Case{17, u"ENE"}}) {
    arm->ArmNameIndex = c.Index;
    char16_t text[32];
    ArmCompassDirectionText(arm, text, 32);
    EXPECT_EQ(std::u16string(text), c.Want);
  }
  sPoint corners[5] = {};
  ASSERT_EQ(HalfWidthRectangle(corners, 0, 4, 2), 1);
  const sPoint want[4] = {{2, -1, 0}, {-2, -1, 0}, {2, 1, 0}, {-2, 1, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i + 1].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(corners[i + 1].y, want[i].y, 1e-12) << i;
  }
  EXPECT_EQ(HalfWidthRectangle(nullptr, 0, 4, 2), -1);
}

TEST_F(JunctionDrawingTest, ARoundaboutDrawsItsIslandApronLanesAndName) {
  Junction* junction = Example();
  for (int32_t element : {20008, 20019, 20024, 20022, 20005, 20007}) Show(element, 0x1 | 0x4);
  int32_t result = 0;
  const Recorder drawn = Draw(&result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(drawn.Radii(20008), std::vector<double>{10 * kM});
  EXPECT_EQ(drawn.Radii(20019), std::vector<double>{12 * kM});
  EXPECT_EQ(drawn.Radii(20024), std::vector<double>{17 * kM});
  // Without arms: the carriageway's edge and the kerb.
  EXPECT_EQ(drawn.Radii(20005), std::vector<double>{22 * kM});
  EXPECT_EQ(drawn.Radii(20007), std::vector<double>{22.5 * kM});
  const auto chevrons = drawn.Of(20019, kPrimitivePolyline);
  ASSERT_EQ(chevrons.size(), 35u);
  const std::vector<sPoint>& first = chevrons[0]->Points;
  ASSERT_EQ(first.size(), 3u);
  EXPECT_NEAR(first[0].x, 10 * kM, 1e-6);
  EXPECT_NEAR(first[1].x, 11 * kM * std::cos(6 * kPi / 180), 1e-6);
  EXPECT_NEAR(first[1].y, 11 * kM * std::sin(6 * kPi / 180), 1e-6);
  EXPECT_NEAR(first[2].x, 12 * kM, 1e-6);
  // The 35 chevrons go once round, chevron i at 2 pi i / 35 (i = 1: 10.2857
  // degrees; i = 17: 174.857; i = 34: 349.714), its middle 6 degrees on.
  for (const size_t i : {size_t{1}, size_t{17}, size_t{34}}) {
    const double a = 2 * kPi * static_cast<double>(i) / 35;
    const std::vector<sPoint>& chevron = chevrons[i]->Points;
    ASSERT_EQ(chevron.size(), 3u) << i;
    EXPECT_NEAR(chevron[0].x, 10 * kM * std::cos(a), 1e-6) << i;
    EXPECT_NEAR(chevron[0].y, 10 * kM * std::sin(a), 1e-6) << i;
    EXPECT_NEAR(chevron[1].x, 11 * kM * std::cos(a + 6 * kPi / 180), 1e-6) << i;
    EXPECT_NEAR(chevron[1].y, 11 * kM * std::sin(a + 6 * kPi / 180), 1e-6) << i;
    EXPECT_NEAR(chevron[2].x, 12 * kM * std::cos(a), 1e-6) << i;
    EXPECT_NEAR(chevron[2].y, 12 * kM * std::sin(a), 1e-6) << i;
  }
  const auto names = drawn.Of(20022, kPrimitiveText);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]->Text, u"Roundabout 1");
  EXPECT_NEAR(names[0]->TextHeight, 2.3 * kM, 1e-6);
  EXPECT_NEAR(names[0]->TextWidth, 9.2 * kM, 1e-6);
  // The point 16.875 m north and 4.6 m west; its corner 1 m at -135 degrees.
  EXPECT_NEAR(names[0]->TextCorner.x, -4.6 * kM - kM * std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(names[0]->TextCorner.y, 16.875 * kM - kM * std::sqrt(0.5), 1e-3);

  // Left-hand traffic turns the chevrons the other way.
  junction->HostData.DrivingConvention = 2;
  EXPECT_NEAR(Draw().Of(20019, kPrimitivePolyline)[0]->Points[1].y, -11 * kM * std::sin(6 * kPi / 180), 1e-6);
  junction->HostData.DrivingConvention = 1;

  // Dragged: no chevrons and no name.
  junction->HostData.IsDragging = 1;
  const Recorder dragged = Draw();
  EXPECT_TRUE(dragged.Of(20019, kPrimitivePolyline).empty());
  EXPECT_TRUE(dragged.Of(20022).empty());
  EXPECT_EQ(dragged.Radii(20008), std::vector<double>{10 * kM});
  junction->HostData.IsDragging = 0;

  // No lanes stored: drawn and stored as one, without a separator.
  AsRoundabout(junction)->CirculatoryLanes = 0;
  EXPECT_TRUE(Draw().Radii(20024).empty());
  EXPECT_EQ(AsRoundabout(junction)->CirculatoryLanes, 1);
}

// A cross slope of 2.5 % due east: an arrow 2 m per percent long (5 m) with
// the label "2.5%" centred along it 1 m + 2.5 m out, 0.65 m high, its four
// characters a third of a metre wide each; then the three ticks 1.5 m out at
// the slope's direction and at right angles to it. A slope of 0.1 % or less
// draws only the ticks.
TEST_F(JunctionDrawingTest, ACrossSlopeDrawsItsArrowLabelAndTicks) {
  Junction* junction = Example();
  Show(20041, 0x1 | 0x4);
  junction->Surface.LevelFlags |= 0x1 | 0x4;
  junction->Surface.CrossSlope = 0.025;
  junction->Surface.CrossSlopeDirection = 0;
  const Recorder drawn = Draw();
  const auto lines = drawn.Of(20041, kPrimitivePolyline);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<sPoint>& arrow = lines[0]->Points;
  ASSERT_GE(arrow.size(), 2u);
  EXPECT_NEAR(arrow[0].x, 0, 1e-6);
  EXPECT_NEAR(arrow[0].y, 0, 1e-6);
  EXPECT_NEAR(arrow[1].x, 5 * kM, 1e-6);
  EXPECT_NEAR(arrow[1].y, 0, 1e-6);
  const auto labels = drawn.Of(20041, kPrimitiveText);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->Text, u"2.5%");
  EXPECT_NEAR(labels[0]->TextHeight, 0.65 * kM, 1e-6);
  EXPECT_NEAR(labels[0]->TextWidth, 4 * kM / 3, 1e-6);
  EXPECT_NEAR(labels[0]->TextAngle, 0, 1e-12);
  const std::vector<sPoint>& ticks = lines[1]->Points;
  ASSERT_EQ(ticks.size(), 3u);
  const sPoint expected[3] = {{0, 1.5 * kM, 0}, {1.5 * kM, 0, 0}, {0, -1.5 * kM, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(ticks[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(ticks[i].y, expected[i].y, 1e-6) << i;
  }

  junction->Surface.CrossSlope = 0.001;
  const Recorder flat = Draw();
  EXPECT_TRUE(flat.Of(20041, kPrimitiveText).empty());
  EXPECT_EQ(flat.Of(20041, kPrimitivePolyline).size(), 1u);
}

TEST_F(JunctionDrawingTest, TheSinkRefusingStopsTheDrawing) {
  Example();
  for (int32_t element : {20008, 20019, 20024, 20022}) Show(element, 0x1);
  const size_t all = Draw().shapes.size();
  ASSERT_GT(all, 5u);
  int32_t result = 1;
  const Recorder stopped = Draw(&result, 3);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stopped.shapes.size(), 2u);
  // Refused at any primitive, the drawing answers that it was aborted, and
  // so does the roundabout's own drawing asked directly.
  for (size_t at = 2; at <= all; ++at) {
    SCOPED_TRACE(at);
    result = 1;
    EXPECT_EQ(Draw(&result, static_cast<int32_t>(at)).shapes.size(), at - 1);
    EXPECT_EQ(result, 0);
    Recorder recorder;
    recorder.stopAt = static_cast<int32_t>(at);
    DoFuncData context;
    context.Settings = drawing_->Settings();
    recorder.Attach(&context);
    EXPECT_EQ(DrawRoundabout(&context, junction_.get()), 0);
  }
}

TEST_F(JunctionDrawingTest, CrownLinesFollowTheCrownFlags) {
  Junction* junction = Example({0});
  JunctionArm* arm = ArmAt(junction, 0);
  // An arm crown line with an arc, drawn as chords when crowns run island to
  // island.
  sPLine& crown = arm->SurfaceConstruction.ConstructionDiroraduvCrownLine;
  crown.Add(14 * kM, 0, 0, 0.5);
  crown.Add(0, 14 * kM);
  junction->Surface.Fraction[0] = 0.5;
  junction->Surface.Fraction[1] = 0.25;
  struct Case {
    const char* Name;
    int32_t CrownFlags;
    bool Shown;
    int32_t Options;
    std::vector<double> Radii;
    size_t Polylines;
  };
  const Case cases[] = {
      {"hidden", 0x1, false, 0, {}, 0},
      {"no crowns", 0, true, 0, {10, 12}, 0},
      {"one crown", 0x1, true, 0, {10, 12, 17}, 0},
      {"two crowns", 0x5, true, 0, {10, 12, 17, 14.5}, 0},
      {"island to island", 0x9, true, 0, {10, 12}, 1},
      {"hidden but always drawn", 0x1, false, 0x1000000, {10, 12, 17}, 0},
  };
  for (const Case& c : cases) {
    Show(20032, c.Shown ? 0x1 : 0);
    junction->Surface.Flags = c.CrownFlags;
    junction->Flags = (junction->Flags & ~0x1000000) | c.Options;
    const Recorder drawn = Draw();
    std::vector<double> radii;
    for (double r : drawn.Radii(20032)) radii.push_back(r / kM);
    EXPECT_EQ(radii, c.Radii) << c.Name;
    const auto lines = drawn.Of(20032, kPrimitivePolyline);
    EXPECT_EQ(lines.size(), c.Polylines) << c.Name;
    if (!lines.empty()) {
      EXPECT_GT(lines[0]->Points.size(), 2u) << c.Name;
    }
  }
  sPLine chords;
  EXPECT_EQ(BuildArmCrownConstruction(junction, arm, &chords), 1);
  EXPECT_FALSE(sPLine::HasBulges(&chords));
  DropsPLineVertexList(&crown);
  EXPECT_EQ(BuildArmCrownConstruction(junction, arm, &chords), -1);
  EXPECT_TRUE(sPLine::IsEmpty(&chords));
}

TEST_F(JunctionDrawingTest, OutsideItsRoundelAJunctionDrawsOnlyItsCirclesAndAdjustedAlignments) {
  Junction* junction = Example({0});
  JunctionArm* arm = ArmAt(junction, 0);
  ASSERT_EQ(junction->ArmTable[0].Arm, arm);
  for (int32_t element : {20001, 20002, 20005, 20007, 20008, 20023}) Show(element, 0x1);
  DropsPLineVertexList(&arm->AdjustedAlignment);
  arm->AdjustedAlignment.Add(60 * kM, 0);
  arm->AdjustedAlignment.Add(0, 0);
  arm->Entry.CalculatedLines.OuterCurbLine.Add(60 * kM, -5 * kM);
  arm->Entry.CalculatedLines.OuterCurbLine.Add(25 * kM, -5 * kM);
  // An entry 100 m wide does not fit the roundel.
  arm->Entry.IntersectPoints.PointA = sPoint{0, 0, 0};
  arm->Entry.IntersectPoints.PointB = sPoint{100 * kM, 0, 0};
  // The arm's head-up table, built: not shown either.
  arm->Entry.IntersectPoints.PointH1 = sPoint{110 * kM, 0, 0};
  junction->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  ASSERT_EQ(UpdateJunctionHud(junction, arm), 1);
  ASSERT_TRUE(arm->HeadUpDisplay.HudFlags & kHudTableBuilt);
  const Recorder outside = Draw();
  EXPECT_TRUE(outside.Of(20023).empty());
  EXPECT_EQ(outside.Radii(20005), std::vector<double>{22 * kM});
  EXPECT_EQ(outside.Radii(20007), std::vector<double>{22.5 * kM});
  ASSERT_EQ(outside.Of(20001, kPrimitivePolyline).size(), 1u);
  EXPECT_EQ(outside.Of(20001, kPrimitivePolyline)[0]->Points.size(), 2u);
  EXPECT_TRUE(outside.Of(20007, kPrimitivePolyline).empty());  // no kerb of the arm
  EXPECT_EQ(outside.Radii(20008), std::vector<double>{10 * kM});
  // Once it fits, the arm draws its kerb and its table shows.
  arm->Entry.IntersectPoints.PointB = sPoint{5 * kM, 0, 0};
  const Recorder inside = Draw();
  EXPECT_EQ(inside.Of(20007, kPrimitivePolyline).size(), 1u);
  EXPECT_FALSE(inside.Of(20023, kPrimitiveText).empty());
}

TEST_F(JunctionDrawingTest, WarningsAndDoubtedCapacityValuesShowWithTheirElements) {
  Junction* junction = Example();
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  // Symbols shown where the design check placed them, well off the island.
  const sPoint at{100 * kM, 100 * kM, 0};
  WarningSymbol* symbol = nullptr;
  ASSERT_EQ(AddWarningSymbol(&junction->Warnings, 30, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &at, nullptr, nullptr, &symbol),
            1);
  symbol->DisplayLocation = at;
  const sPoint doubt{-100 * kM, 100 * kM, 0};
  ASSERT_EQ(AddWarningSymbol(&roundabout->UnfiledWarnings, 30, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &doubt, nullptr, nullptr, &symbol),
            1);
  symbol->DisplayLocation = doubt;
  auto near = [&](const Recorder& drawn, const sPoint& p) {
    size_t n = 0;
    for (const Shape& s : drawn.shapes)
      for (const sPoint& q : s.Points)
        if (std::hypot(q.x - p.x, q.y - p.y) < 20 * kM) {
          ++n;
          break;
        }
    return n;
  };
  struct Case {
    int16_t Symbols, Doubts;
    bool AtWarning, AtDoubt;
  };
  for (const Case& c : {Case{0, 0, false, false}, Case{0x1, 0, true, false}, Case{0, 0x1, false, true},
                        Case{0x1, 0x1, true, true}}) {
    Show(9001, c.Symbols);
    Show(20021, c.Doubts);
    const Recorder drawn = Draw();
    EXPECT_EQ(near(drawn, at) > 0, c.AtWarning) << c.Symbols << c.Doubts;
    EXPECT_EQ(near(drawn, doubt) > 0, c.AtDoubt) << c.Symbols << c.Doubts;
  }
}

TEST_F(JunctionDrawingTest, AClosedPolylineWithAHatchPointIsHatched) {
  Junction* junction = Example();
  Show(20008, 0x1);
  sPLine square;
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{10 * kM, 0, 0}, sPoint{10 * kM, 10 * kM, 0}, sPoint{0, 10 * kM, 0}})
    square.Add(p.x, p.y, p.z);
  const sPoint hatch{0, kM, 1};  // angle 0, 1 m apart, full shade
  struct Case {
    bool Closed;
    const sPoint* Hatch;
    bool Hatched;
  };
  for (const Case& c : {Case{true, nullptr, false}, Case{false, &hatch, false}, Case{true, &hatch, true}}) {
    square.Closed = c.Closed ? 1 : 0;
    for (const bool arcs : {false, true}) {
      Recorder recorder;
      DoFuncData context;
      recorder.Attach(&context);
      ASSERT_EQ(arcs ? DrawElementPolylineWithArcs(&context, junction, 20008, 0, &square, c.Hatch)
                     : DrawElementPolyline(&context, junction, nullptr, 20008, 0, &square, c.Hatch),
                1);
      ASSERT_FALSE(recorder.shapes.empty());
      EXPECT_EQ(recorder.shapes.size() > 1, c.Hatched) << c.Closed << (c.Hatch != nullptr) << arcs;
      for (const Shape& s : recorder.shapes) EXPECT_EQ(s.Element, 20008);
      EXPECT_EQ(context.LeftLine, nullptr);
    }
  }
  DropsPLineVertexList(&square);
}

int32_t g_editorCalls = 0;
void* g_editorView = nullptr;
int32_t CountEditorUpdate(CorvaldCadEntity*, void* view) {
  ++g_editorCalls;
  g_editorView = view;
  return 1;
}

TEST_F(JunctionDrawingTest, AnOpenEditorFollowsTheDrawingUnlessTheOutputIsRestricted) {
  Example();
  StoreSlot<slot::UpdateEditJunction>(Settings, CountEditorUpdate);
  int32_t view = 0;
  for (const int32_t restricted : {0, 1}) {
    g_editorCalls = 0;
    g_editorView = nullptr;
    Recorder recorder;
    DoFuncData context;
    recorder.Attach(&context);
    context.RestrictedOutput = restricted;
    context.ViewBlock = &view;
    DrawJunction(&context, junction_.get());
    EXPECT_EQ(g_editorCalls, restricted ? 0 : 1);
    EXPECT_EQ(g_editorView, restricted ? nullptr : &view);
  }
  ClearSlot<slot::UpdateEditJunction>(Settings);
}

// An arm's stripes, crossings and teeth, drawn on an arm of straight lines.
class ArmDrawingTest : public JunctionDrawingTest {
 protected:
  JunctionArm* Arm() {
    Junction* junction = Example({0});
    JunctionArm* arm = ArmAt(junction, 0);
    for (int32_t i = 0; i < kArmStripes; ++i) {
      for (JunctionArmStripeSet* set : {&arm->RumbleStrip, &arm->SpeedStriping}) {
        set->Stripes[i].Add((30 + i) * kM, -3 * kM);
        set->Stripes[i].Add((30 + i) * kM, 3 * kM);
      }
    }
    return arm;
  }
  // Draws the arm alone.
  Recorder DrawArm(JunctionArm* arm) {
    Recorder recorder;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    recorder.Attach(&context);
    DrawRoundaboutArm(&context, junction_.get(), arm);
    return recorder;
  }
};

TEST_F(ArmDrawingTest, DrawnRumbleStripsLeaveOutSpeedStripesAndHiddenStrips) {
  JunctionArm* arm = Arm();
  Show(20015, 0x1);
  Show(20020, 0x1);
  arm->Flags |= 0x40 | 0x80;
  arm->RumbleStrip.StripeDisabledMap1 = 0x1;  // strip 32
  Recorder drawn = DrawArm(arm);
  EXPECT_EQ(drawn.Of(20015).size(), 63u);
  EXPECT_TRUE(drawn.Of(20020).empty());
  for (const Shape* s : drawn.Of(20015)) EXPECT_NE(s->Points[0].x, 62 * kM);
  // With every rumble strip hidden, the speed stripes show.
  arm->RumbleStrip.StripeDisabledMap0 = arm->RumbleStrip.StripeDisabledMap1 = -1;
  drawn = DrawArm(arm);
  EXPECT_TRUE(drawn.Of(20015).empty());
  EXPECT_EQ(drawn.Of(20020).size(), 64u);
}

TEST_F(ArmDrawingTest, AnExitCrossingOfTypeNinetyFiveDrawsAsTheEntryCrossing) {
  JunctionArm* arm = Arm();
  Show(20011, 0x1);
  arm->Flags |= 0x8;
  for (JunctionArmCrossing* crossing : {&arm->Entry.Crossing, &arm->Exit.Crossing}) {
    const double y = crossing == &arm->Entry.Crossing ? -1 : 1;
    crossing->InnerLine.Add(40 * kM, y * kM);
    crossing->InnerLine.Add(40 * kM, y * 7 * kM);
    crossing->OuterLine.Add(42.5 * kM, y * kM);
    crossing->OuterLine.Add(42.5 * kM, y * 7 * kM);
    crossing->Width = 2.5 * kM;
  }
  arm->Entry.Crossing.Type = 2;  // studs
  arm->Exit.Crossing.Type = 95;
  const Recorder drawn = DrawArm(arm);
  // Two rows of studs on each crossing: 6 m edges, first stud 0.5 m in,
  // about 0.6 m apart.
  const size_t studs = drawn.Of(20011, kPrimitivePolyline).size();
  EXPECT_EQ(studs, 4u * StudCount(6 * kM, 0.5 * kM, 0.6 * kM));
  for (const Shape* s : drawn.Of(20011)) EXPECT_EQ(s->Fill, 1);
}

TEST_F(ArmDrawingTest, ZebraBandsAreFilledWhiteWhateverTheCrossingsColour) {
  JunctionArm* arm = Arm();
  Show(20011, 0x1);
  arm->Flags |= 0x8;
  JunctionArmCrossing& crossing = arm->Entry.Crossing;
  crossing.InnerLine.Add(40 * kM, -kM);
  crossing.InnerLine.Add(40 * kM, -7 * kM);
  crossing.OuterLine.Add(42.5 * kM, -kM);
  crossing.OuterLine.Add(42.5 * kM, -7 * kM);
  crossing.Width = 2.5 * kM;
  crossing.Type = 1;  // zebra
  const Recorder drawn = DrawArm(arm);
  // 6 m edges, 0.5 m bands: every other band of twelve.
  const std::vector<const Shape*> bands = drawn.Of(20011, kPrimitivePolyline);
  ASSERT_EQ(bands.size(), 6u);
  for (const Shape* s : bands) {
    EXPECT_EQ(s->Fill, 1);
    EXPECT_EQ(s->RGB, GetRGBColour(7));
  }
}

// A dropped arm's name: 2.3 m high and 8 m wide, starting at its point (its
// corner 1 m from the point at -135 degrees). The point lies the label
// radius (R + kerb offset, 22.5 m here) back from the end of the adjusted
// alignment, the name turned to the arm's angle when names read upright,
// else level; with the blend line shown, 22.5 m from the centre towards the
// blend point along that bearing.
TEST_F(ArmDrawingTest, ADroppedArmsNameStandsTheLabelRadiusBackFromItsAlignmentsEnd) {
  const double toward = std::atan2(10.0, 100.0);
  struct Case {
    const char* name;
    bool alignment;
    bool blendLine;
    bool upright;
    double armAngle;
    double x, y, angle;  // metres, radians
  };
  const Case cases[] = {
      {"level", true, false, false, 2.5, 62.5, 10, 0},
      {"upright, turned back by pi", true, false, true, 2.5, 62.5, 10, 2.5 - kPi},
      {"upright as it stands", true, false, true, 0.2, 62.5, 10, 0.2},
      {"no adjusted alignment: at the intersection point", false, false, false, 0.2, 30, 5, 0},
      {"the blend line shown", true, true, false, 2.5, 22.5 * std::cos(toward), 22.5 * std::sin(toward), toward},
  };
  Junction* junction = Example({0});
  JunctionArm* arm = ArmAt(junction, 0);
  Show(20022, 0x1);
  CopyTosChar("JunctionDrawingTest", __LINE__, &arm->Name, u"Arm 1");
  arm->ArmNameIndex = -1;
  arm->BlendPoint = sPoint{100 * kM, 10 * kM, 0};
  arm->IntersectPoint = sPoint{30 * kM, 5 * kM, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arm->Flags = 0x2 | (c.blendLine ? 0x4000000 : 0);
    junction->Flags = c.upright ? (junction->Flags | 0x40) : (junction->Flags & ~0x40);
    arm->ArmAngle = c.armAngle;
    DropsPLineVertexList(&arm->AdjustedAlignment);
    if (c.alignment) {
      arm->AdjustedAlignment.Add(100 * kM, 10 * kM);
      arm->AdjustedAlignment.Add(40 * kM, 10 * kM);
    }
    Recorder drawn;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    drawn.Attach(&context);
    EXPECT_EQ(DrawDroppedRoundaboutArm(&context, junction, arm), 1);
    const auto names = drawn.Of(20022, kPrimitiveText);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NEAR(names[0]->TextHeight, 2.3 * kM, 1e-6);
    EXPECT_NEAR(names[0]->TextWidth, 8 * kM, 1e-6);
    EXPECT_NEAR(names[0]->TextAngle, c.angle, 1e-9);
    EXPECT_NEAR(names[0]->TextCorner.x, (c.x - std::sqrt(0.5)) * kM, 1e-3);
    EXPECT_NEAR(names[0]->TextCorner.y, (c.y - std::sqrt(0.5)) * kM, 1e-3);
  }
}

TEST_F(ArmDrawingTest, StudsAndTeethNeedRoomForOne) {
  struct Case {
    double Length;
    int32_t Studs;
    int32_t Teeth;
  };
  const double m = kM;
  for (const Case& c : {Case{0.2, 0, 0}, Case{1, 1, 0}, Case{2, 3, 2}, Case{6, 10, 8}}) {
    EXPECT_EQ(StudCount(c.Length * m, 0.5 * m, 0.6 * m), c.Studs) << c.Length;
    EXPECT_EQ(YieldTeethCount(c.Length * m, 0.5 * m, 0.1 * m), c.Teeth) << c.Length;
  }
  // Edges from a file may be any length: the counts stay bounded.
  EXPECT_EQ(StudCount(1e15, 0.5 * m, 0.6 * m), 1000);
  EXPECT_EQ(YieldTeethCount(1e15, 0.5 * m, 0.1 * m), 1000);
}

}  // namespace

namespace {

TEST_F(ArmDrawingTest, ASlipLaneDrawsOnItsOwnersEntryAndTheNextArmsExit) {
  Junction* junction = Example({0, 90});
  JunctionArm* owner = ArmAt(junction, 0);
  JunctionArm* next = JunctionArm::GetNextExitArm(owner, junction);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, owner);
  for (int32_t element : {20005, 20007}) Show(element, 0x1);
  // The slip lane's halves: one on the owner's entry, one on the next
  // arm's exit, each with its definition lines and an island kerb with an
  // arc.
  for (JunctionArmCalculatedLines* lines : {&owner->Entry.CalculatedLines, &next->Exit.CalculatedLines}) {
    const double k = lines == &owner->Entry.CalculatedLines ? 1 : -1;
    lines->SlipLaneInnerDefinitionLine.Add(40 * kM, k * 10 * kM);
    lines->SlipLaneInnerDefinitionLine.Add(30 * kM, k * 20 * kM);
    lines->SlipLaneOuterDefinitionLine.Add(45 * kM, k * 12 * kM);
    lines->SlipLaneOuterDefinitionLine.Add(33 * kM, k * 24 * kM);
    lines->SlipLaneIslandCurbLine.Add(38 * kM, k * 12 * kM, 0, 0.3);
    lines->SlipLaneIslandCurbLine.Add(32 * kM, k * 18 * kM);
  }
  auto slipLines = [&](const Recorder& drawn) {
    size_t n = 0;
    for (const Shape* s : drawn.Of(20005, kPrimitivePolyline))
      for (double y : {10 * kM, 12 * kM})
        if (s->Points.size() == 2 && std::fabs(std::fabs(s->Points[0].y) - y) < 1) ++n;
    return n;
  };
  Recorder drawn = DrawArm(owner);
  EXPECT_EQ(slipLines(drawn), 0u);  // no slip lanes yet
  JunctionArm::SetHasSlipLanes(owner, true);
  drawn = DrawArm(owner);
  EXPECT_EQ(slipLines(drawn), 2u);
  EXPECT_EQ(drawn.Of(20007, kPrimitiveArc).size(), 1u);  // the kerb's arc kept
  drawn = DrawArm(next);
  EXPECT_EQ(slipLines(drawn), 2u);
  EXPECT_EQ(drawn.Of(20007, kPrimitiveArc).size(), 1u);
}

// The outside edge of the circulatory carriageway across an arm's mouth: the
// arc about the centre on the outside circle (22 m) from the exit side's
// point to the entry side's, the short way, sampled for 300 mm chords: over
// 20 degrees trunc(0.349 x 22 / 0.3) = 25 equal steps, 26 points, and never
// fewer than two steps. Exit and entry at one point leave no arc, never a
// whole turn.
TEST_F(ArmDrawingTest, TheMouthEdgeRunsTheShortWayFromExitToEntry) {
  struct Case {
    const char* name;
    double exitDegrees, entryDegrees;
    size_t steps;  // 0: no arc
  };
  const Case cases[] = {
      {"ten degrees either side", -10, 10, 25},
      // 15.4 mm of arc: the fewest steps, two, the middle point 7.7 mm on.
      {"a mouth of 0.04 degrees", -0.02, 0.02, 2},
      {"exit and entry at one point", 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionArm* arm = Arm();
    Show(20005, 0x1);
    const double R = 22 * kM;
    const double exitAngle = c.exitDegrees * kPi / 180, entryAngle = c.entryDegrees * kPi / 180;
    arm->Exit.IntersectPoints.OuterETWICDIntersect = sPoint{R * std::cos(exitAngle), R * std::sin(exitAngle), 0};
    arm->Entry.IntersectPoints.OuterETWICDIntersect = sPoint{R * std::cos(entryAngle), R * std::sin(entryAngle), 0};
    const Recorder drawn = DrawArm(arm);
    size_t mouths = 0;
    for (const Shape* s : drawn.Of(20005, kPrimitivePolyline)) {
      bool onCircle = !s->Points.empty();
      for (const sPoint& p : s->Points) onCircle = onCircle && std::fabs(std::hypot(p.x, p.y) - R) < 1e-3 * kM;
      if (!onCircle) continue;
      ++mouths;
      const double low = std::min(exitAngle, entryAngle), high = std::max(exitAngle, entryAngle);
      for (const sPoint& p : s->Points) {
        const double bearing = std::atan2(p.y, p.x);
        EXPECT_GE(bearing, low - 1e-9);
        EXPECT_LE(bearing, high + 1e-9);
      }
      EXPECT_NEAR(s->Points.front().x, R * std::cos(exitAngle), 1e-3 * kM);
      EXPECT_NEAR(s->Points.front().y, R * std::sin(exitAngle), 1e-3 * kM);
      EXPECT_NEAR(s->Points.back().x, R * std::cos(entryAngle), 1e-3 * kM);
      EXPECT_NEAR(s->Points.back().y, R * std::sin(entryAngle), 1e-3 * kM);
      if (c.steps == 0) continue;
      ASSERT_EQ(s->Points.size(), c.steps + 1);
      const double chord = 2 * R * std::sin((entryAngle - exitAngle) / 2 / static_cast<double>(c.steps));
      for (size_t i = 1; i < s->Points.size(); ++i)
        EXPECT_NEAR(std::hypot(s->Points[i].x - s->Points[i - 1].x, s->Points[i].y - s->Points[i - 1].y), chord,
                    1e-3 * kM)
            << i;
    }
    if (c.steps > 0) {
      EXPECT_EQ(mouths, 1u);
    }
  }
}

TEST_F(ArmDrawingTest, SkewedCrossingBandsEndOnTheFirstEdge) {
  JunctionArm* arm = Arm();
  Show(20011, 0x1);
  arm->Flags |= 0x8;
  JunctionArmCrossing& crossing = arm->Entry.Crossing;
  // The first edge leans: 2.5 m from the second at one end, 1 m at the other.
  crossing.InnerLine.Add(40 * kM, -kM);
  crossing.InnerLine.Add(41.5 * kM, -7 * kM);
  crossing.OuterLine.Add(42.5 * kM, -kM);
  crossing.OuterLine.Add(42.5 * kM, -7 * kM);
  crossing.Width = 2.5 * kM;
  crossing.Type = 1;
  const Recorder drawn = DrawArm(arm);
  const std::vector<const Shape*> bands = drawn.Of(20011, kPrimitivePolyline);
  ASSERT_FALSE(bands.empty());
  for (const Shape* band : bands) {
    ASSERT_EQ(band->Points.size(), 4u);
    for (int32_t k : {2, 3}) {
      // On the first edge's line: x = 40 m + (-1 m - y) / 4.
      const sPoint& p = band->Points[k];
      EXPECT_NEAR(p.x, 40 * kM + (-kM - p.y) / 4, 1e-3) << k;
    }
  }
}

TEST_F(ArmDrawingTest, YieldTeethBreakAtEachLaneLine) {
  JunctionArm* arm = Arm();
  Show(20042, 0x1);
  arm->Flags2 |= 0x2;
  JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  lines.YieldLine.Add(30 * kM, 0);
  lines.YieldLine.Add(30 * kM, -10 * kM);
  // Two lane lines ending short of the yield line, at 3.5 m and 7 m across,
  // and the outer definition line at 10 m.
  for (double y : {-3.5, -7.0}) {
    lines.Lanes[y < -5 ? 1 : 0].LaneMarkingLine.Add(60 * kM, y * kM);
    lines.Lanes[y < -5 ? 1 : 0].LaneMarkingLine.Add(31 * kM, y * kM);
  }
  lines.OuterDefinitionLine.Add(60 * kM, -10 * kM);
  lines.OuterDefinitionLine.Add(20 * kM, -10 * kM);
  const Recorder drawn = DrawArm(arm);
  const std::vector<const Shape*> teeth = drawn.Of(20042, kPrimitivePolyline);
  const int32_t perLane = YieldTeethCount(3.5 * kM, 0.5 * kM, 0.1 * kM);
  const int32_t last = YieldTeethCount(3 * kM, 0.5 * kM, 0.1 * kM);
  ASSERT_EQ(teeth.size(), static_cast<size_t>(2 * perLane + last));
  for (const Shape* tooth : teeth) {
    EXPECT_EQ(tooth->Fill, 1);
    double lo = 1e300, hi = -1e300;
    for (const sPoint& p : tooth->Points) {
      lo = std::min(lo, -p.y);
      hi = std::max(hi, -p.y);
    }
    for (double cut : {3.5 * kM, 7 * kM}) EXPECT_FALSE(lo < cut - 1 && hi > cut + 1) << lo / kM << " " << hi / kM;
    EXPECT_LE(hi, 10 * kM + 1);
  }
}

}  // namespace

namespace {

// What a calculated roundabout draws of its arms' constructions.
class CalculatedDrawingTest : public calculated_roundabout::CalculatedRoundaboutTest {
 protected:
  void Show(int32_t element, int16_t flags) {
    auto* attribute = const_cast<StyleAttrib*>(
        GetReportStyleAttrib(junction_->HostData.DrawingSettings, junction_.get(), element));
    ASSERT_NE(attribute, nullptr) << element;
    attribute->Flags = flags;
  }
  Recorder Draw() {
    Recorder recorder;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    recorder.Attach(&context);
    DrawJunction(&context, junction_.get());
    return recorder;
  }
};

// Distance from the point to the polyline.
double Off(const sPLine* line, const sPoint& p) {
  sPoint nearest{};
  double distance = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  return MinDistanceTosPLine(line, &p, &nearest, &distance, &vertex, &along, &tangent) == 1 ? distance : 1e300;
}

// Arm tables without their cells (as a junction is read: cells are not
// filed) are built as they are drawn while the junction table asks for a
// rebuild; without that request they stay as they are. Each table of the
// four arms shows the arm's name.
TEST_F(CalculatedDrawingTest, TablesAskedToBeRebuiltAreBuiltWhenDrawn) {
  ASSERT_NE(Make(), nullptr);
  Junction* j = junction_.get();
  Show(20023, 0x1);
  j->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  struct Case {
    const char* name;
    bool rebuild;
    size_t names;
  };
  for (const Case& c : {Case{"no rebuild asked", false, 0}, Case{"the junction table asks", true, 4}}) {
    SCOPED_TRACE(c.name);
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next)
      ClearJunctionHUD(&static_cast<JunctionArm*>(item)->HeadUpDisplay);
    if (c.rebuild)
      j->HUD.Display.HudFlags |= kHudTableRebuild;
    else
      j->HUD.Display.HudFlags &= ~kHudTableRebuild;
    const Recorder drawn = Draw();
    size_t names = 0;
    for (const Shape* s : drawn.Of(20023, kPrimitiveText)) names += s->Text.find(u"Arm ") != std::u16string::npos;
    EXPECT_EQ(names, c.names);
  }
}

// Settings that ask a table for nothing show no arm table, not even one
// built before they changed; nor does an arm the calculation dropped.
TEST_F(CalculatedDrawingTest, ArmTablesWithNothingToShowAreNotDrawn) {
  ASSERT_NE(Make(), nullptr);
  Junction* j = junction_.get();
  Show(20023, 0x1);
  struct Case {
    const char* name;
    int32_t flags;
    size_t names;
  };
  for (const Case& c : {Case{"the arm names asked for", kHudSettingEnabled | kHudSettingArmName, 4},
                        Case{"enabled with nothing to show", kHudSettingEnabled, 0}}) {
    j->HUD.Flags = c.flags;
    j->HUD.Display.HudFlags |= kHudTableRebuild;
    const Recorder drawn = Draw();
    size_t names = 0;
    for (const Shape* s : drawn.Of(20023, kPrimitiveText)) names += s->Text.find(u"Arm ") != std::u16string::npos;
    EXPECT_EQ(names, c.names) << c.name;
    EXPECT_EQ(c.names == 0, drawn.Of(20023).empty()) << c.name;
  }
  // An arm the calculation dropped shows no table: three of the four.
  j->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  JunctionArm* east = ArmById(calculated_roundabout::kEast);
  east->Flags |= 0x2;
  const Recorder drawn = Draw();
  std::vector<std::u16string> names;
  for (const Shape* s : drawn.Of(20023, kPrimitiveText))
    if (s->Text.find(u"Arm ") != std::u16string::npos) names.push_back(s->Text);
  east->Flags &= ~0x2;
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Arm 2 (North)", u"Arm 3 (West)", u"Arm 4 (South)"}));
}

// The fastest paths' radius labels of an arm that asks for them: each of its
// paths to the three other arms labels the arcs its turn has (a quarter
// turn R1, R3, R5; a half turn R1, R2, R3; three quarters R1, R3, R4), and
// they go with the element that shows every fastest line: hidden, no label
// is drawn.
TEST_F(CalculatedDrawingTest, FastestPathRadiiLabelEachArcOfEveryFastestLine) {
  // Fastest paths from 20 m before each entry to 20 m after each exit.
  ASSERT_NE(Make(false, false,
                 [](Junction* j, double m) {
                   j->FastestLine.StartDistanceFromIntersect = 20 * m;
                   j->FastestLine.EndDistanceFromIntersect = 20 * m;
                   j->FastestLine.RadiusCalculationLength = 10 * m;
                 }),
            nullptr);
  JunctionArm* east = ArmById(calculated_roundabout::kEast);
  east->Flags2 |= 0x800;
  Show(20017, 0);
  auto labels = [&](int16_t allFastestLines) {
    Show(20046, allFastestLines);
    const Recorder drawn = Draw();
    std::map<std::u16string, int32_t> kinds;
    for (const Shape* s : drawn.Of(20017, kPrimitiveText)) ++kinds[s->Text.substr(0, 3)];
    return kinds;
  };
  const std::map<std::u16string, int32_t> expected = {{u"R1:", 3}, {u"R2:", 1}, {u"R3:", 3}, {u"R4:", 1}, {u"R5:", 1}};
  EXPECT_EQ(labels(0x1), expected);
  EXPECT_TRUE(labels(0).empty());
}

// With the overall radius labels asked for, the overall fastest path labels
// each arc its turn has as a one-shot drag dimension.
TEST_F(CalculatedDrawingTest, TheOverallFastestPathLabelsItsArcsAsOneShotDimensions) {
  ASSERT_NE(Make(false, false,
                 [](Junction* j, double m) {
                   j->FastestLine.StartDistanceFromIntersect = 20 * m;
                   j->FastestLine.EndDistanceFromIntersect = 20 * m;
                   j->FastestLine.RadiusCalculationLength = 10 * m;
                 }),
            nullptr);
  Junction* j = junction_.get();
  Show(20012, 0x1);
  j->Flags = (j->Flags | 0x2000000) & ~0x4000;  // the overall labels, not the minimum ones
  JunctionArm* owner = nullptr;
  const JunctionArmFastestLineMinRadius* record = GetJunctionFastestPathRecord(j, &owner);
  ASSERT_TRUE(record && owner);
  double sweep = 0;
  CompareArmAngle(j, owner, j->ArmTable[record->ExitArm].Arm, &sweep);
  const std::map<int32_t, std::vector<std::u16string>> arcs = {
      {90, {u"R1: %.2f", u"R3: %.2f", u"R5: %.2f"}},
      {180, {u"R1: %.2f", u"R2: %.2f", u"R3: %.2f"}},
      {270, {u"R1: %.2f", u"R3: %.2f", u"R4: %.2f"}}};
  const auto expected = arcs.find(static_cast<int32_t>(std::lround(sweep * 180 / kPi)));
  ASSERT_NE(expected, arcs.end());
  DrawMinimumRadiusLabels(nullptr, j);
  std::vector<std::u16string> formats;
  for (const CorvaldDimension& d : j->DragDimensions)
    if (d.DimensionType == 5 && (d.DimensionFlags & kDimensionOneShot)) formats.emplace_back(d.Format);
  EXPECT_EQ(formats, expected->second);
}

// Each one-shot label of the overall fastest path runs through its arc's
// three points: from the arc's centre to its point on the path, with the
// label point 10 m (the calculation length) from the path point towards
// the centre; the value is the radius, the distance from centre to path.
TEST_F(CalculatedDrawingTest, TheOverallFastestPathLabelsRunThroughTheArcsThreePoints) {
  ASSERT_NE(Make(false, false,
                 [](Junction* j, double m) {
                   j->FastestLine.StartDistanceFromIntersect = 20 * m;
                   j->FastestLine.EndDistanceFromIntersect = 20 * m;
                   j->FastestLine.RadiusCalculationLength = 10 * m;
                 }),
            nullptr);
  Junction* j = junction_.get();
  Show(20012, 0x1);
  j->Flags = (j->Flags | 0x2000000) & ~0x4000;
  DrawMinimumRadiusLabels(nullptr, j);
  int32_t labels = 0;
  for (const CorvaldDimension& d : j->DragDimensions) {
    if (d.DimensionType != 5) continue;
    ++labels;
    const double radius = Distance2D(&d.StartPoint, &d.EndPoint);
    EXPECT_NEAR(d.Value, radius, 1e-6);
    ASSERT_GT(radius, 10 * m_);
    EXPECT_NEAR(Distance2D(&d.EndPoint, &d.MiddlePoint), 10 * m_, 1e-3);
    EXPECT_NEAR(Distance2D(&d.StartPoint, &d.MiddlePoint), radius - 10 * m_, 1e-3);
  }
  EXPECT_EQ(labels, 3);  // the three arcs a turn has
}

TEST_F(CalculatedDrawingTest, ArmConstructionsAreDrawnAndAnalysisFollowsTheDragRules) {
  JunctionRoundabout* r = Make();
  ASSERT_NE(r, nullptr);
  Junction* j = junction_.get();
  for (int32_t e : {20005, 20012, 20013, 20033, 20042, 20044, 20045, 20046}) Show(e, 0x1);
  std::vector<JunctionArm*> arms;
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) arms.push_back(static_cast<JunctionArm*>(item));
  ASSERT_EQ(arms.size(), 4u);
  for (JunctionArm* arm : arms) {
    arm->Flags2 |= 0x100;
    arm->SplitterCalculationMode = 1;
    arm->ConstructionTriangleLength.Distance = 20 * m_;
    arm->ConstructionTriangleWidth.Distance = 4 * m_;
  }
  // Fastest paths by hand: the east arm's first is the fastest of all, the
  // north arm's own is its only one; the east arm shows every path.
  auto path = [&](JunctionArm* arm, int32_t k, double speed, double y) {
    JunctionArmFastestLineMinRadius& record = arm->FastestLines[k];
    DropsPLineVertexList(&record.Path);
    record.Path.Add(0, y * m_);
    record.Path.Add(m_, y * m_);
    record.MaxSpeedAtMinRadius = speed;
    record.MinRadius = 10 * m_;
  };
  JunctionArm* east = ArmById(calculated_roundabout::kEast);
  JunctionArm* north = ArmById(calculated_roundabout::kNorth);
  for (JunctionArm* arm : arms)
    for (JunctionArmFastestLineMinRadius& record : arm->FastestLines) DropsPLineVertexList(&record.Path);
  path(east, 0, 20, 1);
  path(east, 1, 10, 2);
  path(east, 2, 5, 3);
  path(north, 0, 15, 4);
  east->Flags2 |= 0x1000 | 0x2;

  const Recorder drawn = Draw();
  const double R = JunctionRoundabout::OutsideETWRadius(r);
  // The carriageway edge across each mouth, from the exit's end to the
  // entry's, on the outside circle.
  size_t mouths = 0;
  for (const Shape* s : drawn.Of(20005, kPrimitivePolyline)) {
    bool onCircle = s->Points.size() > 2;
    for (const sPoint& p : s->Points) onCircle = onCircle && std::fabs(std::hypot(p.x, p.y) - R) < 1e-3 * m_;
    if (onCircle) ++mouths;
  }
  EXPECT_EQ(mouths, 4u);
  // Two spiral points a side, each a bar of the arm's scaled length.
  const auto spirals = drawn.Of(20033, kPrimitivePolyline);
  ASSERT_EQ(spirals.size(), 16u);
  for (const Shape* s : spirals) {
    ASSERT_EQ(s->Points.size(), 10u);
    EXPECT_NEAR(std::hypot(s->Points[7].x - s->Points[2].x, s->Points[7].y - s->Points[2].y),
                GetArmScaledLength(j, east), 1e-3);
  }
  // A transition line a side, from the inner to the outer definition line.
  const auto transitions = drawn.Of(20044, kPrimitivePolyline);
  ASSERT_EQ(transitions.size(), 8u);
  for (size_t k = 0; k < transitions.size(); ++k) {
    const JunctionArm* arm = arms[k / 2];
    const JunctionArmCalculatedLines& lines = k % 2 == 0 ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
    ASSERT_EQ(transitions[k]->Points.size(), 2u);
    EXPECT_LT(Off(&lines.InnerDefinitionLine, transitions[k]->Points[0]), 1e-3 * m_) << k;
    EXPECT_LT(Off(&lines.OuterDefinitionLine, transitions[k]->Points[1]), 1e-3 * m_) << k;
  }
  // The splitter construction triangles, closed.
  const auto triangles = drawn.Of(20045, kPrimitivePolyline);
  ASSERT_EQ(triangles.size(), 4u);
  for (const Shape* s : triangles) {
    EXPECT_TRUE(s->Closed);
    EXPECT_EQ(s->Points.size(), 3u);
  }
  // A yellow outline round each entry lane's arrow.
  size_t outlines = 0;
  for (const Shape& s : drawn.shapes)
    if (s.Element == 0 && s.RGB == GetRGBColour(2) && s.Closed && s.Points.size() == 4) ++outlines;
  EXPECT_EQ(outlines, 8u);
  // The fastest of all once, the north arm's own, and the east arm's others.
  auto firstY = [&](int32_t element) {
    std::vector<double> ys;
    for (const Shape* s : drawn.Of(element, kPrimitivePolyline)) ys.push_back(s->Points[0].y / m_);
    return ys;
  };
  EXPECT_EQ(firstY(20012), std::vector<double>{1});
  EXPECT_EQ(firstY(20013), std::vector<double>{4});
  EXPECT_EQ(firstY(20046), (std::vector<double>{2, 3}));
  // Dragged: no capacity geometry, and the arms' tables only while the
  // capacity link keeps their values.
  Show(20023, 0x1 | 0x4);
  Show(20031, 0x1 | 0x4);
  auto count = [&](int32_t element) {
    const Recorder again = Draw();
    return again.Of(element).size();
  };
  const size_t tables = count(20023);
  EXPECT_GT(tables, 0u);
  EXPECT_GT(count(20031), 0u);
  j->HostData.IsDragging = 1;
  r->ArcadyLinkState &= ~0x2;
  EXPECT_EQ(count(20023), 0u);
  EXPECT_EQ(count(20031), 0u);
  r->ArcadyLinkState |= 0x2;
  EXPECT_GT(count(20023), 0u);
  j->HostData.IsDragging = 0;
  // An arm without entry shows no table.
  east->Flags |= 0x400;
  EXPECT_LT(count(20023), tables);
  east->Flags &= ~0x400;

  // Yield teeth across the east entry.
  const auto teeth = drawn.Of(20042, kPrimitivePolyline);
  EXPECT_FALSE(teeth.empty());
  for (const Shape* tooth : teeth) EXPECT_EQ(tooth->Points.size(), 3u);
}

}  // namespace

}  // namespace jtn_junction_drawing_test
}  // namespace
