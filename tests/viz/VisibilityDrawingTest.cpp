// The drawing of sight-line records: which records and elements are drawn,
// the symbols and their sizes, the sight lines and the hatched clear areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DoFuncData.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Styles.h"
#include "Visibility.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "viz/VIZ_Draw.h"

namespace {
namespace viz_visibility_drawing_test {

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr char kFile[] = "VisibilityDrawingTest";
constexpr double kPi = std::numbers::pi;
constexpr double kM = 1000000.0;  // scale 1: a metre
constexpr double kMm = 1000.0;

struct Shape {
  int32_t Kind = 0;
  int32_t Element = 0;
  double Radius = 0;
  sPoint Centre{};
  double Start = 0, End = 0;
  std::vector<sPoint> Points;
  bool Closed = false;
};

struct Recorder {
  std::vector<Shape> shapes;
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<Recorder*>(context->SinkData);
    Shape s;
    s.Kind = context->PrimitiveKind;
    s.Element = context->CurrentAttributes ? context->CurrentAttributes->AttribType : 0;
    if (s.Kind == kPrimitiveCircle) {
      s.Radius = context->CircleRadius;
      s.Centre = context->CircleCentre;
    } else if (s.Kind == kPrimitiveArc) {
      s.Radius = context->ArcRadius;
      s.Centre = context->ArcCentre;
      s.Start = context->ArcStartAngle;
      s.End = context->ArcEndAngle;
    } else if (s.Kind == kPrimitivePolyline) {
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next)
        s.Points.push_back(v->Point);
      s.Closed = context->Closed != 0;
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
};

// The host's view for the symbol sizes.
double viewHeight = 0;
double pixelHeight = 0;
int32_t View(double* height, double* pixels, int32_t* planView, double*, double*) {
  *height = viewHeight;
  *pixels = pixelHeight;
  *planView = 1;
  return 1;
}

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Extent of the points along the direction and across it.
void Extent(const std::vector<sPoint>& points, double direction, double* along, double* across) {
  double minA = 1e300, maxA = -1e300, minC = 1e300, maxC = -1e300;
  for (const sPoint& p : points) {
    const double a = p.x * std::cos(direction) + p.y * std::sin(direction);
    const double c = -p.x * std::sin(direction) + p.y * std::cos(direction);
    minA = std::min(minA, a), maxA = std::max(maxA, a), minC = std::min(minC, c), maxC = std::max(maxC, c);
  }
  *along = maxA - minA;
  *across = maxC - minC;
}

class VisibilityDrawingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90}).Build();
    ASSERT_TRUE(junction_);
    junction_->HostData.DBUToDUFactorDistance = 1;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    viewHeight = 100 * kM;
    pixelHeight = 1000;
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // A calculated, active record of the junction with subject and object
  // circles, one splay line and one clear area.
  CorvaldVisibility* Record(bool closedArea = true) {
    CorvaldVisibility* record = nullptr;
    EXPECT_EQ(NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kFile, __LINE__), 1);
    record->Flags = 0x1 | 0x2 | 0x10;
    record->LengthUnit = kMm;
    record->Subject = VisibilityLocation{1, 1, sPoint{0, 0, 0}, 0, 0, 0, 0, {}, 0};
    record->Object = VisibilityLocation{1, 1, sPoint{50 * kM, 0, 0}, 0, 0, 0, kPi, {}, 0};
    auto* splay = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
    sPLine::Add(&splay->PLine, 0.0, 0.0);
    sPLine::Add(&splay->PLine, 50 * kM, 0.0);
    AddToLList(splay, &record->SplayLineList);
    auto* area = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
      sPLine::Add(&area->PLine, x * kM, y * kM);
    area->PLine.Closed = closedArea ? 1 : 0;
    AddToLList(area, &record->VisibilityAreaList);
    AddToLList(record, &junction_->HostData.Visibilities);
    return record;
  }
  StyleAttrib* Style(int32_t element) {
    auto* attribute = const_cast<StyleAttrib*>(
        GetReportStyleAttrib(junction_->HostData.DrawingSettings, junction_.get(), element));
    EXPECT_NE(attribute, nullptr) << element;
    return attribute;
  }
  Recorder Draw(int32_t* result = nullptr) {
    Recorder recorder;
    DoFuncData context;
    context.EmitPrimitive = &Recorder::Emit;
    context.SinkData = &recorder;
    const int32_t status = DrawVisibility(junction_.get(), &context);
    if (result) *result = status;
    return recorder;
  }
  // The symbol alone, drawn for a record of the junction.
  Recorder Symbol(CorvaldVisibility* record, const VisibilityLocation& at, int32_t abort = 0) {
    Recorder recorder;
    DoFuncData context;
    context.EmitPrimitive = &Recorder::Emit;
    context.SinkData = &recorder;
    context.Abort = abort;
    DrawVisibilitySymbol(&context, record, &at, kVisibilityNominalPixels * VisibilityUnitsPerPixel());
    EXPECT_TRUE(sPLine::IsEmpty(&context.WorkLine)) << "the scratch polyline is emptied";
    return recorder;
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
};

TEST_F(VisibilityDrawingTest, ACalculatedActiveRecordDrawsEachOfItsElements) {
  Record();
  int32_t result = 0;
  const Recorder drawn = Draw(&result);
  EXPECT_EQ(result, 1);
  const auto subject = drawn.Of(kVisibilitySubjectElement, kPrimitiveCircle);
  const auto object = drawn.Of(kVisibilityObjectElement, kPrimitiveCircle);
  ASSERT_EQ(subject.size(), 1u);
  ASSERT_EQ(object.size(), 1u);
  EXPECT_NEAR(subject[0]->Radius, 0.6 * kM, 1e-6);
  EXPECT_NEAR(object[0]->Centre.x, 50 * kM, 1e-6);
  const auto splay = drawn.Of(kVisibilitySplayLinesElement, kPrimitivePolyline);
  ASSERT_EQ(splay.size(), 1u);
  EXPECT_EQ(splay[0]->Points.size(), 2u);
  // The area: hatch lines, then its outline last.
  const auto area = drawn.Of(kVisibilityAreaElement);
  ASSERT_GT(area.size(), 1u);
  EXPECT_EQ(area.back()->Points.size(), 4u);
  EXPECT_TRUE(area.back()->Closed);
}

TEST_F(VisibilityDrawingTest, ARecordDrawsOnlyWhenActiveAndCalculated) {
  CorvaldVisibility* record = Record();
  for (int32_t flags : {0x2 | 0x10, 0x1 | 0x10, 0x10, 0}) {
    record->Flags = flags;
    EXPECT_TRUE(Draw().shapes.empty()) << flags;
  }
  // An end that is not active has no symbol; the rest still draws.
  record->Flags = 0x3;
  record->Subject.Active = 0;
  const Recorder drawn = Draw();
  EXPECT_TRUE(drawn.Of(kVisibilitySubjectElement).empty());
  EXPECT_EQ(drawn.Of(kVisibilityObjectElement).size(), 1u);
  EXPECT_EQ(drawn.Of(kVisibilitySplayLinesElement).size(), 1u);
}

TEST_F(VisibilityDrawingTest, TheStyleDecidesEachElementAndTheDragFlagWhileDragging) {
  Record();
  struct Case {
    int16_t flags;
    uint8_t dragging;
    bool drawn;
  } cases[] = {{0x1, 0, true}, {0x0, 0, false}, {0x4, 0, false},
               {0x4, 1, true}, {0x1, 1, false}, {0x5, 1, true}};
  for (const Case& c : cases) {
    Style(kVisibilitySplayLinesElement)->Flags = c.flags;
    junction_->HostData.IsDragging = c.dragging;
    const Recorder drawn = Draw();
    EXPECT_EQ(!drawn.Of(kVisibilitySplayLinesElement).empty(), c.drawn) << c.flags << " " << int(c.dragging);
    // The other elements keep their own setting.
    EXPECT_EQ(drawn.Of(kVisibilitySubjectElement).size(), 1u);
  }
  junction_->HostData.IsDragging = 0;
}

TEST_F(VisibilityDrawingTest, OnlyAClosedAreaOfAHatchedRecordIsHatched) {
  struct Case {
    bool closed;
    int32_t flags;
    bool hatched;
  } cases[] = {{true, 0x13, true}, {true, 0x3, false}, {false, 0x13, false}, {false, 0x3, false}};
  for (const Case& c : cases) {
    junction_->HostData.Visibilities = LinkedList{};
    CorvaldVisibility* record = Record(c.closed);
    record->Flags = c.flags;
    const Recorder drawn = Draw();
    const auto area = drawn.Of(kVisibilityAreaElement);
    ASSERT_FALSE(area.empty());
    // The outline is always there, last, with the polyline's own closed flag.
    EXPECT_EQ(area.back()->Points.size(), 4u);
    EXPECT_EQ(area.back()->Closed, c.closed);
    EXPECT_EQ(area.size() > 1, c.hatched) << c.closed << " " << c.flags;
    ReleaseVisibility(record);
    ReleaseMemory(record, kFile, __LINE__);
  }
  junction_->HostData.Visibilities = LinkedList{};
}

TEST_F(VisibilityDrawingTest, TheHatchRunsAtTheStyleAngleAndSpacingTurnedWithTheObject) {
  CorvaldVisibility* record = Record();
  StyleAttrib* style = Style(kVisibilityAreaElement);
  style->HatchAngle = 30000;  // 30 degrees
  style->HatchSpacing = 1000000;
  auto hatchDirections = [&] {
    std::vector<double> directions;
    const Recorder drawn = Draw();
    const auto area = drawn.Of(kVisibilityAreaElement, kPrimitivePolyline);
    for (size_t i = 0; i + 1 < area.size(); ++i) {
      const auto& p = area[i]->Points;
      if (p.size() < 2 || Distance(p.front(), p.back()) < 1.0) continue;
      double a = std::atan2(p.back().y - p.front().y, p.back().x - p.front().x);
      if (a < 0) a += kPi;
      if (a >= kPi - 1e-9) a -= kPi;
      directions.push_back(a);
    }
    return directions;
  };
  const std::vector<double> plain = hatchDirections();
  ASSERT_FALSE(plain.empty());
  for (double a : plain) EXPECT_NEAR(a, kPi / 6, 1e-6);
  // Lines 1 m apart across a 10 m by 20 m area: some 20 of them.
  EXPECT_GT(plain.size(), 10u);
  EXPECT_LT(plain.size(), 40u);
  {
    // Measured across the 30 degree lines, neighbours lie exactly the
    // spacing apart, and the area's corners span 20 sin 30 + 10 cos 30 =
    // 18.66 m across them: 18 or 19 lines, by where the first one falls.
    std::vector<double> across;
    const Recorder drawn = Draw();
    const auto area = drawn.Of(kVisibilityAreaElement, kPrimitivePolyline);
    for (size_t i = 0; i + 1 < area.size(); ++i) {
      const sPoint& p = area[i]->Points.front();
      across.push_back(-p.x * std::sin(kPi / 6) + p.y * std::cos(kPi / 6));
    }
    std::sort(across.begin(), across.end());
    ASSERT_GE(across.size(), 18u);
    EXPECT_LE(across.size(), 19u);
    for (size_t i = 1; i < across.size(); ++i) EXPECT_NEAR(across[i] - across[i - 1], 1 * kM, 1e-3) << i;
    EXPECT_GE(across.front(), -10 * kM);
    EXPECT_LE(across.back(), 10 * std::cos(kPi / 6) * kM);
  }
  style->AttribFlags |= 0x100;
  record->Object.Direction = kPi / 6;
  for (double a : hatchDirections()) EXPECT_NEAR(a, kPi / 3, 1e-6);
}

TEST_F(VisibilityDrawingTest, SymbolsOfAFixedSizeRecordHaveTheirSizesInTheDrawing) {
  CorvaldVisibility* record = Record();
  VisibilityLocation at{1, 1, sPoint{10 * kM, 5 * kM, 0}, 0, 0, 0, kPi / 2, {}, 0};

  const Recorder circle = Symbol(record, at);
  ASSERT_EQ(circle.shapes.size(), 1u);
  EXPECT_NEAR(circle.shapes[0].Radius, 0.6 * kM, 1e-6);

  at.Symbol = kVisibilitySymbolEye;
  const Recorder eye = Symbol(record, at);
  ASSERT_EQ(eye.shapes.size(), 3u);
  ASSERT_EQ(eye.shapes[0].Points.size(), 3u);
  EXPECT_FALSE(eye.shapes[0].Closed);
  EXPECT_NEAR(Distance(eye.shapes[0].Points[0], eye.shapes[0].Points[2]), 2.3 * kM, 1e-6);
  // The lid lines meet 2.3 m behind the point, the eyeball's centre.
  EXPECT_NEAR(eye.shapes[0].Points[1].x, 10 * kM, 1e-6);
  EXPECT_NEAR(eye.shapes[0].Points[1].y, 2.7 * kM, 1e-6);
  EXPECT_NEAR(eye.shapes[1].Radius, 2.3 * kM, 1e-6);
  // The pupil's centre lies 1.15 r ahead of the eyeball's.
  EXPECT_NEAR(eye.shapes[2].Centre.y, (2.7 + 1.15 * 2.3) * kM, 1e-6);

  at.Symbol = kVisibilitySymbolVehicle;
  const Recorder vehicle = Symbol(record, at);
  ASSERT_EQ(vehicle.shapes.size(), 4u);
  double along = 0, across = 0;
  Extent(vehicle.shapes[0].Points, at.Direction, &along, &across);
  EXPECT_NEAR(along, 5.2 * kM, 1e-3);
  EXPECT_NEAR(across, 2.0 * kM, 1e-3);
  EXPECT_TRUE(vehicle.shapes[0].Closed);
  // Four corners of 9 steps each and the four straight ends.
  EXPECT_EQ(vehicle.shapes[0].Points.size(), 40u);
  // The first corner turns with a radius of 0.4 m about its centre.
  const sPoint corner{at.Point.x + 0.6 * kM, at.Point.y - 0.4 * kM, 0};
  for (size_t i = 1; i <= 9; ++i) EXPECT_NEAR(Distance(vehicle.shapes[0].Points[i], corner), 0.4 * kM, 1e-3) << i;
  Extent(vehicle.shapes[1].Points, at.Direction, &along, &across);
  EXPECT_NEAR(along, 2.34 * kM, 1e-3);
  EXPECT_NEAR(across, 1.98 * kM, 1e-3);
  // The windscreen starts a quarter of the length back, the rear window
  // eight tenths back.
  for (size_t k : {2u, 3u}) {
    ASSERT_EQ(vehicle.shapes[k].Points.size(), 4u);
    EXPECT_TRUE(vehicle.shapes[k].Closed);
  }
  EXPECT_NEAR(vehicle.shapes[2].Points[0].y, 5 * kM - 1.3 * kM, 1e-3);
  EXPECT_NEAR(vehicle.shapes[3].Points[0].y, 5 * kM - 4.16 * kM, 1e-3);
  // A drawing already stopped gets no vehicle.
  EXPECT_TRUE(Symbol(record, at, 1).shapes.empty());

  at.Symbol = 7;
  EXPECT_TRUE(Symbol(record, at).shapes.empty());
}

TEST_F(VisibilityDrawingTest, WithoutAFixedSizeTheSymbolFollowsTheView) {
  CorvaldVisibility* record = Record();
  record->LengthUnit = 0;
  const VisibilityLocation at{1, 1, sPoint{0, 0, 0}, 0, 0, 0, 0, {}, 0};
  struct Case {
    double view, pixels, symbolHeight, radius;
  } cases[] = {
      {100 * kM, 1000, 0, 3 * kM},  // 0.1 m a pixel, twice 15 pixels
      {100 * kM, 0, 0, 6 * kM},     // a pixel of a 500th of the view
      {0, 1000, 0, 45},             // no view: 1.5 drawing units a pixel
      {100 * kM, 1000, 7 * kM, 7 * kM},
  };
  for (const Case& c : cases) {
    viewHeight = c.view;
    pixelHeight = c.pixels;
    VisibilityLocation sized = at;
    sized.SymbolHeight = c.symbolHeight;
    const Recorder drawn = Symbol(record, sized);
    ASSERT_EQ(drawn.shapes.size(), 1u) << c.view << " " << c.pixels;
    EXPECT_NEAR(drawn.shapes[0].Radius, c.radius, 1e-6) << c.view << " " << c.pixels;
  }
}

TEST_F(VisibilityDrawingTest, CornerArcsStepTenDegreesAboutTheCentreBehindTheLastVertex) {
  struct Case {
    double sweep;
    int32_t added;
  } cases[] = {{-kPi / 2, 9}, {kPi / 2, 9}, {25 * kPi / 180, 2}, {5 * kPi / 180, 0}, {kPi, 18}};
  for (const Case& c : cases) {
    sPLine line;
    sPLine::Add(&line, 10.0, 0.0);
    AppendCornerArc(&line, 0.0, 2.0, c.sweep);
    EXPECT_EQ(sPLine::Vertexes(&line), 1 + c.added) << c.sweep;
    // Every vertex on the circle of radius 2 about (8, 0); the last at the
    // end of the sweep.
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
      EXPECT_NEAR(std::hypot(v->x - 8.0, v->y), 2.0, 1e-12);
    if (c.added > 0) {
      EXPECT_NEAR(line.LastVertex->x, 8.0 + 2.0 * std::cos(c.sweep), 1e-12);
      EXPECT_NEAR(line.LastVertex->y, 2.0 * std::sin(c.sweep), 1e-12);
    }
    sPLine::Drop(&line);
  }
  sPLine empty;
  AppendCornerArc(&empty, 0.0, 2.0, kPi);
  EXPECT_TRUE(sPLine::IsEmpty(&empty));
}

TEST_F(VisibilityDrawingTest, AnErasedOrMissingEntityIsRefusedAndAStoppedDrawingEndsAtOnce) {
  Record();
  Record();
  EXPECT_EQ(DrawVisibility(nullptr, nullptr), -1);
  EXPECT_EQ(DrawVisibility(junction_.get(), nullptr), 1);
  Recorder recorder;
  DoFuncData context;
  context.EmitPrimitive = [](DoFuncData* c) {
    static_cast<Recorder*>(c->SinkData)->shapes.emplace_back();
    c->Abort = 1;
    return 0;
  };
  context.SinkData = &recorder;
  EXPECT_EQ(DrawVisibility(junction_.get(), &context), 1);
  EXPECT_EQ(recorder.shapes.size(), 1u);
  // The slot serves the drawing.
  EXPECT_EQ(CallService<slot::DrawVisibility>(static_cast<CorvaldCadEntity*>(nullptr),
                                              static_cast<DoFuncData*>(nullptr)),
            -1);
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, [](CorvaldCadEntity*, int32_t) { return 1; });
  EXPECT_EQ(Draw().shapes.size(), 0u);
  int32_t result = 0;
  Draw(&result);
  EXPECT_EQ(result, -1);
  ClearSlot<slot::IsCorvaldCadEntityErased>(Settings);
}

TEST_F(VisibilityDrawingTest, AttributesComeFromTheStyleOrAreBlue) {
  StyleAttrib* style = Style(kVisibilityAreaElement);
  style->RGB = 0x123456;
  EntityAttribDetails attributes{};
  DoFuncData context;
  EXPECT_EQ(SetVisibilityHatchStyle(&context, junction_.get(), kVisibilityAreaElement, 0, &attributes), style);
  EXPECT_EQ(context.CurrentAttributes, &attributes);
  EXPECT_EQ(attributes.RGB, 0x123456);
  EXPECT_EQ(attributes.AttribType, kVisibilityAreaElement);
  SetVisibilityHatchStyle(&context, junction_.get(), kVisibilityAreaElement, -0x654321, &attributes);
  EXPECT_EQ(attributes.RGB, 0x654321);
  EXPECT_EQ(SetVisibilityHatchStyle(&context, junction_.get(), 99999, 0, &attributes), nullptr);
  EXPECT_EQ(attributes.RGB, GetRGBColour(5));
  EXPECT_EQ(attributes.AttribFlags, 21);
}

// An eye at the origin looking north, 1 wide with radius 1: the lids from
// (-0.5, 0) through the eyeball's centre E = (0, -1) to (0.5, 0); the
// eyeball's arc about E from the bearing of the right lid end (atan2(1,
// 0.5)) to that of the left; the pupil about C = E + 1.15 north = (0, 0.15)
// through A1 and A2, the points 1 from E towards (-1/3, 0) and (1/3, 0):
// A1 = (-0.316228, -0.051317), radius |C A1| = 0.374871, from the bearing
// of A1 (-2.574681) to that of A2 (-0.566911).
TEST_F(VisibilityDrawingTest, TheEyeHasItsLidsEyeballAndPupilWhereTheyBelong) {
  Recorder recorder;
  DoFuncData context;
  context.EmitPrimitive = &Recorder::Emit;
  context.SinkData = &recorder;
  const sPoint p{0, 0, 0};
  DrawEyeSymbol(&context, &p, kPi / 2, 1.0, 1.0);
  ASSERT_EQ(recorder.shapes.size(), 3u);
  const Shape& lids = recorder.shapes[0];
  ASSERT_EQ(lids.Points.size(), 3u);
  const sPoint ends[] = {{-0.5, 0, 0}, {0, -1, 0}, {0.5, 0, 0}};
  for (size_t i = 0; i < 3; ++i) EXPECT_LT(Distance(lids.Points[i], ends[i]), 1e-12) << i;
  struct Arc {
    double X, Y, Radius, Start, End;
  };
  const Arc arcs[] = {{0, -1, 1, std::atan2(1, 0.5), std::atan2(1, -0.5)},
                      {0, 0.15, 0.374871, -2.574681, -0.566911}};
  for (size_t i = 0; i < 2; ++i) {
    const Shape& arc = recorder.shapes[i + 1];
    EXPECT_EQ(arc.Kind, kPrimitiveArc) << i;
    EXPECT_NEAR(arc.Centre.x, arcs[i].X, 1e-12) << i;
    EXPECT_NEAR(arc.Centre.y, arcs[i].Y, 1e-12) << i;
    EXPECT_NEAR(arc.Radius, arcs[i].Radius, 1e-6) << i;
    EXPECT_NEAR(arc.Start, arcs[i].Start, 1e-6) << i;
    EXPECT_NEAR(arc.End, arcs[i].End, 1e-6) << i;
  }
  recorder.shapes.clear();
  DrawEyeSymbol(&context, &p, kPi / 2, 0.0, 1.0);
  DrawEyeSymbol(&context, &p, kPi / 2, 1.0, 0.0);
  EXPECT_TRUE(recorder.shapes.empty());
}

// A corner takes one vertex per whole 10 degrees of its sweep: none just
// short of 10, one at 10 and just short of 20, two at 20.
TEST_F(VisibilityDrawingTest, ACornerStepsOnlyForWholeTenDegrees) {
  struct Case {
    double Degrees;
    int32_t Added;
  };
  for (const Case& c : {Case{9.999999, 0}, Case{10, 1}, Case{19.999999, 1}, Case{20, 2}}) {
    sPLine line;
    sPLine::Add(&line, 10.0, 0.0);
    AppendCornerArc(&line, 0.0, 2.0, c.Degrees * kPi / 180);
    EXPECT_EQ(sPLine::Vertexes(&line), 1 + c.Added) << c.Degrees;
    sPLine::Drop(&line);
  }
}

}  // namespace

}  // namespace viz_visibility_drawing_test
}  // namespace
