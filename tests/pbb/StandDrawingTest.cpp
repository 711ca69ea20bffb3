// The drawing of a stand: what each item draws with which component, the
// tunnel outlines, the service rings, the aircraft passes, and where the
// drawing stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DoFuncData.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "pbb/PBB_Draw.h"
#include "tests/pbb/StandTestSupport.h"

namespace {
namespace pbb_stand_drawing_test {

namespace {

using namespace stand_testing;
using testing_support::CaptureSink;

// A sink that keeps each primitive with the component it was drawn with and
// its attributes, and can abort at the first primitive of a component.
class ComponentSink {
 public:
  struct Primitive {
    int32_t Component;
    int32_t Kind;
    std::string Text;
    EntityAttribDetails Attributes;
    std::vector<sPoint> Points;
    int32_t Closed;
    double Radius;
    sPoint Centre;
  };
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &ComponentSink::Emit;
    context->SinkData = this;
  }
  void AbortAt(int32_t component) { abortAt_ = component; }
  std::vector<Primitive> Of(int32_t component) const {
    std::vector<Primitive> found;
    for (const Primitive& p : primitives_)
      if (p.Component == component) found.push_back(p);
    return found;
  }
  std::vector<int32_t> Components() const {
    std::vector<int32_t> ids;
    for (const Primitive& p : primitives_)
      if (ids.empty() || ids.back() != p.Component) ids.push_back(p.Component);
    return ids;
  }
  const std::vector<Primitive>& All() const { return primitives_; }

 private:
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<ComponentSink*>(context->SinkData);
    const EntityAttribDetails* a = context->CurrentAttributes;
    const int32_t component = a ? a->AttribType : -1;
    if (context->Abort) return 0;
    if (self->abortAt_ && component == self->abortAt_) {
      context->Abort = 1;
      return 0;
    }
    Primitive p{component, context->PrimitiveKind, CaptureSink::Describe(context), a ? *a : EntityAttribDetails{},
                {}, context->Closed, context->CircleRadius, context->CircleCentre};
    if (context->PrimitiveKind == kPrimitivePolyline)
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next)
        p.Points.push_back(v->Point);
    self->primitives_.push_back(p);
    context->PrimitiveKind = kPrimitiveNone;
    return 1;
  }
  std::vector<Primitive> primitives_;
  int32_t abortAt_ = 0;
};

class StandDrawingTest : public StandTest {
 protected:
  ComponentSink Draw(AirportStand* stand, int32_t abortAt = 0) {
    ComponentSink sink;
    sink.AbortAt(abortAt);
    DoFuncData context;
    sink.Attach(&context);
    EXPECT_EQ(DrawAirportStand(&context, stand), 1);
    // The layer of every component is "0".
    char16_t layer[kStyleLayerNameChars] = u"x";
    EXPECT_NE(context.LayerNameCallback, nullptr);
    if (context.LayerNameCallback) context.LayerNameCallback(&context, layer);
    EXPECT_EQ(std::u16string(layer), u"0");
    return sink;
  }
  // The example bridge: a fixed leg with a 4 m rotunda, a tunnel of 10 to
  // 25 m with no box sections and the cab leg with its buffer.
  AirportStandBoardingBridge* ExampleBridge(AirportStand* stand, int32_t tunnelFlags = 0) {
    AirportStandBoardingBridge* bridge =
        AddBridge(stand, {{0, 4}, {tunnelFlags, 15, 0, Physical(Metres(10), Metres(25)), {}, 0, 0},
                          {kLegCabBuffer, 3, 0, {}, {}, 1, 1}});
    auto* fixed = static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head);
    fixed->RotundaDiamater = Metres(4);
    auto* tunnel = static_cast<BoardingBridgeLeg*>(HeaderOf(fixed)->Next);
    tunnel->TunnelWidth = Metres(2.5);
    auto* cab = static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Tail);
    cab->BufferWidth = Metres(3);
    RecalculateAirportStand(stand);
    return bridge;
  }
};

void ExpectPoint(const sPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-6);
  EXPECT_NEAR(p.y, y, 1e-6);
}

TEST_F(StandDrawingTest, AnEmptyStandDrawsItsOriginCrossAndLabel) {
  AirportStand* stand = NewStand();
  const ComponentSink sink = Draw(stand);
  EXPECT_EQ(sink.Components(), (std::vector<int32_t>{kStandComponentOrigin, kStandComponentLabel}));
  const auto origin = sink.Of(kStandComponentOrigin);
  ASSERT_EQ(origin.size(), 3u);
  ExpectPoint(origin[0].Points[0], -0.7071068, -0.7071068);
  ExpectPoint(origin[0].Points[1], 0.7071068, 0.7071068);
  ExpectPoint(origin[1].Points[0], -0.7071068, 0.7071068);
  ExpectPoint(origin[1].Points[1], 0.7071068, -0.7071068);
  EXPECT_EQ(origin[2].Kind, kPrimitiveCircle);
  EXPECT_NEAR(origin[2].Radius, 2.0 / 3, 1e-9);
  const auto label = sink.Of(kStandComponentLabel);
  ASSERT_EQ(label.size(), 1u);
  // 1 m high, 0.8 m a character, centred 3 m right of the origin.
  EXPECT_NE(label[0].Text.find("h1 w5.6 a0 \"Stand 1\""), std::string::npos) << label[0].Text;
  EXPECT_NE(label[0].Text.find("(0.2,-0.5,0)"), std::string::npos) << label[0].Text;
  // Each component takes its entry of the stand's style; without one, the
  // blue of colour 5 with the flags that take nothing from a style.
  for (const auto& p : sink.All()) {
    const StyleAttrib* style = GetReportStyleAttrib(nullptr, reinterpret_cast<CorvaldCadEntity*>(stand), p.Component);
    EXPECT_EQ(p.Attributes.RGB, style ? style->RGB : GetRGBColour(5)) << p.Component;
    EXPECT_EQ(p.Attributes.AttribFlags, style ? style->AttribFlags : 21) << p.Component;
  }
}

TEST_F(StandDrawingTest, ApronTextIsDrawnAsItStands) {
  AirportStand* stand = NewStand();
  CopyTosChar(kFile, __LINE__, &stand->Marking.ApronText, u"%1 %s %n");
  const auto label = Draw(stand).Of(kStandComponentLabel);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_NE(label[0].Text.find("\"%1 %s %n\""), std::string::npos) << label[0].Text;
}

// The label's height, its estimated width and its distance from the anchor
// are all sizes of the drawing: a stand of another scale draws them at that
// scale, a factor of 0 counting as 1.
TEST_F(StandDrawingTest, TheLabelTakesTheStandsScale) {
  struct Row {
    const char* name;
    double factor;
    // "Gate 12", 7 characters: height h = 1,000,000 f, width 0.8 h x 7,
    // centred 3,000,000 f right of the origin, so inserted half the width
    // left of that centre and half the height below it.
    const char* text;
  } rows[] = {
      {"metres", 1e-6, "text (0.2,-0.5,0) h1 w5.6 a0 \"Gate 12\""},
      {"half metres", 2e-6, "text (0.4,-1,0) h2 w11.2 a0 \"Gate 12\""},
      {"0, read as 1", 0, "text (200000,-500000,0) h1000000 w5600000 a0 \"Gate 12\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AirportStand* stand = NewStand();
    stand->HostData.DBUToDUFactorDistance = row.factor;
    CopyTosChar(kFile, __LINE__, &stand->Marking.ApronText, u"Gate 12");
    const auto label = Draw(stand).Of(kStandComponentLabel);
    Drop(stand);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NE(label[0].Text.find(row.text), std::string::npos) << label[0].Text;
  }
}

TEST_F(StandDrawingTest, TunnelOutlinesFollowTheBoxSectionsAndLengthLimits) {
  struct Case {
    const char* name;
    int32_t sections;
    BoardingBridgeLimit limits;
    bool buffer;
    int32_t outlines;
  };
  BoardingBridgeLimit recommendedOnly{};
  SetBoardingBridgeLimit(&recommendedOnly, 1, Metres(10), Metres(25));
  const Case cases[] = {
      {"one box section", 1, Physical(Metres(10), Metres(25)), false, 1},
      {"no box sections, no length levels", 0, {}, false, 1},
      {"no box sections, physical 10-25 m", 0, Physical(Metres(10), Metres(25)), false, 3},
      {"no box sections, recommended 10-25 m", 0, recommendedOnly, false, 3},
      {"a buffer, physical 10-25 m", 1, Physical(Metres(10), Metres(25)), true, 3},
      {"a buffer without levels", 0, {}, true, 1},
      {"two box sections", 2, Physical(Metres(10), Metres(25)), false, 0},
      {"four box sections", 4, {}, false, 0},
      {"a spread within the least length", 0, Physical(Metres(10), Metres(12)), false, 2},
      {"a least length of 0", 0, Physical(0, Metres(25)), false, 2},
      {"a negative least length", 0, Physical(-Metres(5), Metres(25)), false, 2},
      {"a tiny least length", 0, Physical(1, Metres(1000)), false, kMostTunnelOutlines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardingBridgeLeg leg{};
    leg.TunnelBoxSections = c.sections;
    (c.buffer ? leg.BufferLengthLimits : leg.LengthLimits) = c.limits;
    BoardingBridgeLegPose slot{};
    slot.Leg = &leg;
    slot.IsCabinBuffer = c.buffer ? 1 : 0;
    EXPECT_EQ(TunnelOutlineCount(&slot), c.outlines);
  }
}

TEST_F(StandDrawingTest, TheExampleBridgeDrawsNarrowingTunnelsAndItsCab) {
  AirportStand* stand = NewStand();
  AirportStandBoardingBridge* bridge = ExampleBridge(stand);
  const auto parked = Draw(stand).Of(kStandComponentParkedBridge);
  std::vector<ComponentSink::Primitive> circles, closed, open;
  for (const auto& p : parked)
    (p.Kind == kPrimitiveCircle ? circles : (p.Closed ? closed : open)).push_back(p);
  // The rotunda of the fixed leg, which has a child.
  ASSERT_GE(circles.size(), 1u);
  EXPECT_NEAR(circles[0].Radius, 2, 1e-9);
  // Three tunnel outlines 2.5, 2.35 and 2.2 m wide, then the cab canopy.
  ASSERT_EQ(closed.size(), 4u);
  const BoardingBridgeLegPose& tunnel = bridge->Poses[1];
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(closed[k].Points.size(), 4u);
    const double width = std::hypot(closed[k].Points[0].x - closed[k].Points[3].x,
                                    closed[k].Points[0].y - closed[k].Points[3].y);
    EXPECT_NEAR(width, 2.5 - 0.15 * k, 1e-9);
    // The start corners lie on the fixed leg's rotunda circle.
    const sPoint start = {tunnel.RotundaPoint.x - tunnel.PlanLength * std::cos(tunnel.Angle),
                          tunnel.RotundaPoint.y - tunnel.PlanLength * std::sin(tunnel.Angle), 0};
    EXPECT_NEAR(std::hypot(closed[k].Points[0].x - start.x, closed[k].Points[0].y - start.y), 2, 1e-9);
  }
  // The canopy: 0.4 m deep, six folds on each side, six lines across.
  const auto& canopy = closed[3];
  EXPECT_EQ(canopy.Points.size(), 26u);
  const BoardingBridgeLegPose& buffer = bridge->Poses[3];
  double deepest = 0;
  for (const sPoint& p : canopy.Points)
    deepest = std::max(deepest, (p.x - buffer.RotundaPoint.x) * std::cos(buffer.Angle) +
                                    (p.y - buffer.RotundaPoint.y) * std::sin(buffer.Angle));
  EXPECT_NEAR(deepest, 0.4, 1e-9);
  // Every corner in the cab's frame (x along its angle, y to the left):
  // half-width 1.5, folds of 0.4 / 6 out along the left side and back
  // along the right.
  {
    const double hw = 1.5, s = 0.4 / 6, c = std::cos(buffer.Angle), n = std::sin(buffer.Angle);
    std::vector<std::pair<double, double>> corners{{0, hw}};
    for (int32_t k = 0; k < 6; ++k) {
      corners.emplace_back(k * s + s / 2, hw - s);
      corners.emplace_back((k + 1) * s, hw);
    }
    corners.emplace_back(0.4, -hw);
    for (int32_t k = 6; k > 0; --k) {
      corners.emplace_back(k * s - s / 2, -hw + s);
      corners.emplace_back((k - 1) * s, -hw);
    }
    ASSERT_EQ(canopy.Points.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
      SCOPED_TRACE(i);
      const double dx = canopy.Points[i].x - buffer.RotundaPoint.x, dy = canopy.Points[i].y - buffer.RotundaPoint.y;
      EXPECT_NEAR(dx * c + dy * n, corners[i].first, 1e-9);
      EXPECT_NEAR(-dx * n + dy * c, corners[i].second, 1e-9);
    }
  }
  int32_t across = 0;
  for (const auto& p : open)
    if (p.Points.size() == 2 && std::fabs(std::hypot(p.Points[0].x - p.Points[1].x, p.Points[0].y - p.Points[1].y) -
                                          (3 - 2 * 0.4 / 6)) < 1e-9)
      ++across;
  EXPECT_EQ(across, 6);
}

TEST_F(StandDrawingTest, NarrowTunnelsDrawNoOutlineOfNoWidth) {
  AirportStand* stand = NewStand();
  AirportStandBoardingBridge* bridge = ExampleBridge(stand);
  auto* tunnel = static_cast<BoardingBridgeLeg*>(HeaderOf(bridge->Definition.Legs.Head)->Next);
  // Three outlines wanted, but 0.3 m allows only 0.3 and 0.15 m.
  tunnel->TunnelWidth = Metres(0.3);
  int32_t outlines = 0;
  for (const auto& p : Draw(stand).Of(kStandComponentParkedBridge))
    if (p.Closed && p.Points.size() == 4) {
      ++outlines;
      EXPECT_GT(std::hypot(p.Points[0].x - p.Points[3].x, p.Points[0].y - p.Points[3].y), 0.1);
    }
  EXPECT_EQ(outlines, 2);
}

TEST_F(StandDrawingTest, ServiceStairsStandOnTheChosenSide) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t steps;
    double side;  // sign of the stairs' offset from the leg's axis
    int32_t stepLines;
  };
  const Case cases[] = {
      {"left, four steps", kLegServicePlatform | kLegServiceOnLeft, 4, 1, 4},
      {"right, one step", kLegServicePlatform, 1, -1, 0},
      {"no platform", 0, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = NewStand();
    AirportStandBoardingBridge* bridge = ExampleBridge(stand, c.flags);
    auto* tunnel = static_cast<BoardingBridgeLeg*>(HeaderOf(bridge->Definition.Legs.Head)->Next);
    tunnel->ServicePlatformOffset = Metres(1);
    tunnel->ServicePlatformLength = Metres(2);
    tunnel->ServicePlatformWidth = Metres(1.5);
    tunnel->ServiceStairsOffset = Metres(0.25);
    tunnel->ServiceStairsWidth = Metres(1);
    tunnel->ServiceStairsLength = Metres(3);
    tunnel->ServiceStairNumberOfSteps = c.steps;
    const BoardingBridgeLegPose& slot = bridge->Poses[1];
    const auto parked = Draw(stand).Of(kStandComponentParkedBridge);
    // In the tunnel's frame: x along it from its end, y to its left.
    const auto frame = [&](const sPoint& q) {
      const double dx = q.x - slot.RotundaPoint.x, dy = q.y - slot.RotundaPoint.y;
      return std::pair<double, double>{dx * std::cos(slot.Angle) + dy * std::sin(slot.Angle),
                                       -dx * std::sin(slot.Angle) + dy * std::cos(slot.Angle)};
    };
    const auto near = [](std::pair<double, double> a, double x, double y) {
      return std::fabs(a.first - x) < 1e-9 && std::fabs(a.second - y) < 1e-9;
    };
    const auto rectangle = [&](double x0, double x1, double y0, double y1) {
      int32_t found = 0;
      for (const auto& p : parked)
        if (p.Closed && p.Points.size() == 4 && near(frame(p.Points[0]), x0, y0) &&
            near(frame(p.Points[1]), x1, y0) && near(frame(p.Points[2]), x1, y1) && near(frame(p.Points[3]), x0, y1))
          ++found;
      return found;
    };
    // The platform 1 m behind the tunnel's end, 2 m long, 1.5 m beside the
    // 2.5 m tunnel; the stairs 3 m on from it, 1 m wide, 0.25 m in.
    const double q = c.side == 0 ? 1 : c.side;
    const int32_t expected = c.side == 0 ? 0 : 1;
    EXPECT_EQ(rectangle(-1, -3, q * 1.25, q * 2.75), expected);
    EXPECT_EQ(rectangle(-3, -6, q * 2.5, q * 1.5), expected);
    // Nothing of them on the other side.
    EXPECT_EQ(rectangle(-1, -3, -q * 1.25, -q * 2.75), 0);
    int32_t steps = 0;
    for (const auto& p : parked)
      for (int32_t k = 1; k <= 4; ++k)
        if (p.Points.size() == 2 && near(frame(p.Points[0]), -3 - k * 3.0 / (c.steps + 1), q * 2.5) &&
            near(frame(p.Points[1]), -3 - k * 3.0 / (c.steps + 1), q * 1.5))
          ++steps;
    EXPECT_EQ(steps, c.stepLines);
    Drop(stand);
  }
}

TEST_F(StandDrawingTest, ServiceRingsDrawOnlyTheDistancesThatDiffer) {
  struct Case {
    const char* name;
    double maximum, warning, minimumWarning, minimum;
    std::vector<int32_t> rings;
    std::vector<double> radii;  // metres, the stand's factor taking micrometres to metres
  };
  const Case cases[] = {
      {"all four", 20, 15, 10, 5, {10802, 10803, 10804, 10805}, {20, 15, 10, 5}},
      {"warning equal to the maximum", 20, 20, 10, 5, {10802, 10804, 10805}, {20, 10, 5}},
      {"minimum warning not above the minimum", 20, 15, 5, 5, {10802, 10803, 10805}, {20, 15, 5}},
      {"none", 0, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = NewStand();
    auto* service = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services, stand);
    service->Location = {40, 10, 0};
    service->MaxDistance = Metres(c.maximum);
    service->MaxWarningDistance = Metres(c.warning);
    service->MinWarningDistance = Metres(c.minimumWarning);
    service->MinDistance = Metres(c.minimum);
    const ComponentSink sink = Draw(stand);
    std::vector<int32_t> rings;
    std::vector<double> radii;
    for (const auto& p : sink.All())
      if (p.Component >= 10802 && p.Component <= 10805) {
        rings.push_back(p.Component);
        radii.push_back(p.Radius);
        ExpectPoint(p.Centre, 40, 10);
      }
    EXPECT_EQ(rings, c.rings);
    ASSERT_EQ(radii.size(), c.radii.size());
    for (size_t i = 0; i < radii.size(); ++i) EXPECT_NEAR(radii[i], c.radii[i], 1e-9) << i;
    // The service's cross: lines 1.5 m long centred on it at 45, -45, 90
    // and 0 degrees, then the circle of 0.5 m.
    const auto cross = sink.Of(kStandComponentService);
    ASSERT_EQ(cross.size(), 5u);
    const double h = 0.75 * std::sqrt(0.5);
    const sPoint ends[4][2] = {{{40 - h, 10 - h, 0}, {40 + h, 10 + h, 0}},
                               {{40 - h, 10 + h, 0}, {40 + h, 10 - h, 0}},
                               {{40, 9.25, 0}, {40, 10.75, 0}},
                               {{39.25, 10, 0}, {40.75, 10, 0}}};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(cross[i].Points.size(), 2u);
      ExpectPoint(cross[i].Points[0], ends[i][0].x, ends[i][0].y);
      ExpectPoint(cross[i].Points[1], ends[i][1].x, ends[i][1].y);
    }
    EXPECT_EQ(cross[4].Kind, kPrimitiveCircle);
    EXPECT_NEAR(cross[4].Radius, 0.5, 1e-9);
    ExpectPoint(cross[4].Centre, 40, 10);
    Drop(stand);
  }
}

TEST_F(StandDrawingTest, AttributeTypesChooseTheirComponent) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {103, 10630},   {10301, 10631}, {10305, 10635}, {10309, 10639}, {10350, 10640}, {104, 10750},
      {10401, 10751}, {10412, 10762}, {10450, 10770}, {10310, 10420}, {10413, 10420}, {999, 10420}};
  for (const auto& [type, component] : cases) EXPECT_EQ(StandAttributeComponent(type), component) << type;
}

class StandItemsTest : public StandDrawingTest {
 protected:
  void SetUp() override {
    StandDrawingTest::SetUp();
    stand_ = NewStand();
    bridge_ = ExampleBridge(stand_);
    line_ = AddCentreLine(stand_, {30, -20, 0}, kPi / 2, 60);
    stop_ = AddStopPoint(line_, 30);
    CopyTosChar(kFile, __LINE__, &stop_->Name, u"Stop A");
    aircraft_ = AddAircraft(stop_);
    for (const int16_t type : {7, 5, 1, 3, 2, 4, 1}) Outline(type, 3);
    Outline(2, 0);
    aircraft_->DockedBridges[0].DockedDoors = 1;
    aircraft_->DockedBridges[0].BridgeUniqueID = bridge_->UniqueID;
  }
  AirportStandAircraftOutline* Outline(int16_t type, int16_t vertices) {
    auto* outline = static_cast<AirportStandAircraftOutline*>(
        AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(vertices), kFile, __LINE__));
    outline->DataType = type;
    outline->NumberOfVertexes = vertices;
    outline->Closed = 1;
    for (int32_t i = 0; i < vertices; ++i) VertexesOf(outline)[i] = {i * kHalfPi, 2.0 + type};
    AddToLList(outline, &aircraft_->Outlines);
    return outline;
  }
  AirportStand* stand_ = nullptr;
  AirportStandBoardingBridge* bridge_ = nullptr;
  AirportStandCentreLine* line_ = nullptr;
  AirportStandStopPoint* stop_ = nullptr;
  AirportStandAircraft* aircraft_ = nullptr;
};

TEST_F(StandItemsTest, TheCentreLineStopLineAndAircraftAreDrawnInOrder) {
  const ComponentSink sink = Draw(stand_);
  const auto line = sink.Of(kStandComponentLine);
  ASSERT_EQ(line.size(), 1u);
  ExpectPoint(line[0].Points[0], 30, -20);
  ExpectPoint(line[0].Points[1], 30, 40);
  const auto stop = sink.Of(kStandComponentStopLine);
  ASSERT_EQ(stop.size(), 1u);
  ExpectPoint(stop[0].Points[0], 30.5, 10);
  ExpectPoint(stop[0].Points[1], 29.5, 10);
  const auto label = sink.Of(kStandComponentStopLabel);
  ASSERT_EQ(label.size(), 1u);
  // Across the line (180 degrees), centred 3 m from the stop point at
  // (27, 10): 4.8 m wide, its corner 2.4 m and 0.5 m back from the centre.
  EXPECT_NE(label[0].Text.find("text (29.4,10.5,0) h1 w4.8 a3.141593 \"Stop A\""), std::string::npos)
      << label[0].Text;
  // Outlines by kind 1 to 5, then the rest; the outline without vertices is
  // only marked.
  std::vector<int32_t> outlines;
  for (const auto& p : sink.All())
    if (p.Component >= 10400 && p.Component <= 10405) outlines.push_back(p.Component);
  EXPECT_EQ(outlines, (std::vector<int32_t>{10401, 10401, 10402, 10403, 10404, 10405, 10400}));
  for (void* o = aircraft_->Outlines.Head; o; o = HeaderOf(o)->Next)
    EXPECT_EQ(static_cast<AirportStandAircraftOutline*>(o)->Drawn, 1);
  // A vertex: the stop point moved by its distance at its angle plus the
  // line's (the kind 7 outline's second vertex: 9 m at 90 + 90 degrees).
  const auto normal = sink.Of(10400);
  ASSERT_EQ(normal.size(), 1u);
  ExpectPoint(normal[0].Points[1], 21, 10);
  // The bridge docked to the aircraft.
  EXPECT_FALSE(sink.Of(kStandComponentDockedBridge).empty());
}

// Only an outline without vertices is left out: an outline of one vertex is
// drawn, its one point 8 m from the stop point (30,10) at 0 + 90 degrees.
TEST_F(StandItemsTest, AnOutlineOfOneVertexIsDrawn) {
  Outline(6, 1);
  const auto normal = Draw(stand_).Of(10400);
  ASSERT_EQ(normal.size(), 2u);
  ASSERT_EQ(normal[1].Points.size(), 1u);
  ExpectPoint(normal[1].Points[0], 30, 18);
}

TEST_F(StandItemsTest, HiddenItemsHideWhatHangsOnThem) {
  struct Case {
    const char* name;
    int32_t what;  // 0 the centre line, 1 the bridge, 2 the aircraft
    std::vector<int32_t> gone;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {"a hidden centre line", 0, {10200, 10202, 10203, 10401, 10301}, {10101}},
      {"a hidden bridge", 1, {10101, 10301}, {10200, 10202, 10401}},
      {"a hidden aircraft", 2, {10401, 10301}, {10101, 10200, 10202}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_->DrawFlags = c.what == 0 ? kStandItemHidden : 0;
    bridge_->DrawFlags = c.what == 1 ? kStandItemHidden : 0;
    aircraft_->DrawFlags = c.what == 2 ? kAircraftHidden : 0;
    const ComponentSink sink = Draw(stand_);
    for (int32_t id : c.gone) EXPECT_TRUE(sink.Of(id).empty()) << id;
    for (int32_t id : c.kept) EXPECT_FALSE(sink.Of(id).empty()) << id;
  }
}

TEST_F(StandItemsTest, AnAbortDuringTheBridgesStopsBeforeTheCentreLines) {
  const ComponentSink sink = Draw(stand_, kStandComponentParkedBridge);
  EXPECT_TRUE(sink.Of(kStandComponentParkedBridge).empty());
  EXPECT_TRUE(sink.Of(kStandComponentLine).empty());
  EXPECT_TRUE(sink.Of(kStandComponentService).empty());
  EXPECT_FALSE(sink.Of(kStandComponentOrigin).empty());
}

TEST_F(StandItemsTest, ADraggedCopyInAGripEditDrawsOnlyItsGrips) {
  stand_->HostData.IsDragging = 1;
  stand_->HostData.GripEditActive = 1;
  const ComponentSink sink = Draw(stand_);
  for (const auto& p : sink.All()) EXPECT_LT(p.Component, 10000) << p.Text;
  stand_->HostData.IsDragging = 0;
  stand_->HostData.GripEditActive = 0;
}

}  // namespace

}  // namespace pbb_stand_drawing_test
}  // namespace
