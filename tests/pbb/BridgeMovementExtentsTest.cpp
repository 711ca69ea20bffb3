// The movement extents drawn at the start of a bridge leg: a sector for the
// leg's turn from its parent's direction, then one for each physical turning
// bound, each an arc with its two radii ticked out beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "lib_geom.h"
#include "pbb/PBB_Draw.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;

struct Drawn {
  int32_t Kind;
  sPoint Centre;
  double Radius, From, To;
  sPoint Start, Middle, End;
  std::vector<sPoint> Points;
};

int32_t Keep(DoFuncData* c) {
  auto* drawn = static_cast<std::vector<Drawn>*>(c->SinkData);
  Drawn d{c->PrimitiveKind,  c->ArcCentre,   c->ArcRadius,   c->ArcStartAngle, c->ArcEndAngle,
          c->ArcStartPoint, c->ArcMidPoint, c->ArcEndPoint, {}};
  if (c->PrimitiveKind == kPrimitivePolyline)
    for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) d.Points.push_back(v->Point);
  drawn->push_back(d);
  c->PrimitiveKind = kPrimitiveNone;
  return 1;
}

double Turn(double angle) { return std::remainder(angle, 2 * std::acos(-1.0)); }

class BridgeMovementExtentsTest : public StandTest {};

TEST_F(BridgeMovementExtentsTest, TheTurnAndThePhysicalBoundsDrawSectorsOutwards) {
  AirportStand* stand = NewStand();
  // A fixed leg with a 4 m rotunda (radius r 2 m), then a tunnel turned 30
  // degrees from it within physical bounds of -90 and 90 degrees, then the
  // cab.
  AirportStandBoardingBridge* bridge =
      AddBridge(stand, {{0, 4}, {0, 15, 30, Physical(Metres(10), Metres(25)), Physical(Degrees(-90), Degrees(90))},
                        {kLegCabBuffer, 3, 0, {}, {}, 1, 1}});
  auto* fixed = static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head);
  fixed->RotundaDiamater = Metres(4);
  RecalculateAirportStand(stand);

  const BoardingBridgeLegPose& tunnel = bridge->Poses[1];
  const double c = bridge->Poses[0].Angle;
  const double quarter = std::acos(-1.0) / 2;
  ASSERT_NEAR(Turn(tunnel.Angle - c), quarter / 3, 1e-9);
  const sPoint start{tunnel.RotundaPoint.x - tunnel.PlanLength * std::cos(tunnel.Angle),
                     tunnel.RotundaPoint.y - tunnel.PlanLength * std::sin(tunnel.Angle), 0};

  std::vector<Drawn> drawn;
  DoFuncData context;
  context.EmitPrimitive = Keep;
  context.SinkData = &drawn;
  ASSERT_EQ(DrawAirportStand(&context, stand), 1);

  // Arcs about the tunnel's start: 1.25 r = 2.5 m for the turn, then 0.3
  // more for the two bounds.
  struct Sector {
    double radius, from, to;
  };
  const Sector expected[] = {
      {2.5, c, c + quarter / 3},
      {2.8, c, c + quarter},
      {2.8, c - quarter, c},
  };
  std::vector<Drawn> arcs;
  for (const Drawn& d : drawn)
    if (d.Kind == kPrimitiveArc && std::hypot(d.Centre.x - start.x, d.Centre.y - start.y) < 1e-9) arcs.push_back(d);
  ASSERT_EQ(arcs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(arcs[i].Radius, expected[i].radius, 1e-9);
    EXPECT_NEAR(Turn(arcs[i].From - expected[i].from), 0, 1e-9);
    EXPECT_NEAR(Turn(arcs[i].To - expected[i].to), 0, 1e-9);
    // The arc's three points, for a host that draws an arc through them: its
    // ends and the point half way round from the first angle to the second.
    const double middle = (expected[i].from + expected[i].to) / 2;
    const double r = expected[i].radius;
    EXPECT_NEAR(arcs[i].Start.x, start.x + r * std::cos(expected[i].from), 1e-9);
    EXPECT_NEAR(arcs[i].Start.y, start.y + r * std::sin(expected[i].from), 1e-9);
    EXPECT_NEAR(arcs[i].Middle.x, start.x + r * std::cos(middle), 1e-9);
    EXPECT_NEAR(arcs[i].Middle.y, start.y + r * std::sin(middle), 1e-9);
    EXPECT_NEAR(arcs[i].End.x, start.x + r * std::cos(expected[i].to), 1e-9);
    EXPECT_NEAR(arcs[i].End.y, start.y + r * std::sin(expected[i].to), 1e-9);
  }
  // Each arc follows its ticks: out 0.25 beyond the arc along the first
  // angle, back to the centre and out along the second.
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i].Kind != kPrimitiveArc || std::hypot(drawn[i].Centre.x - start.x, drawn[i].Centre.y - start.y) > 1e-9)
      continue;
    ASSERT_GT(i, 0u);
    const Drawn& ticks = drawn[i - 1];
    ASSERT_EQ(ticks.Points.size(), 3u);
    const double reach = drawn[i].Radius + 0.25;
    EXPECT_NEAR(ticks.Points[0].x, start.x + reach * std::cos(drawn[i].From), 1e-9);
    EXPECT_NEAR(ticks.Points[0].y, start.y + reach * std::sin(drawn[i].From), 1e-9);
    EXPECT_NEAR(ticks.Points[1].x, start.x, 1e-9);
    EXPECT_NEAR(ticks.Points[1].y, start.y, 1e-9);
    EXPECT_NEAR(ticks.Points[2].x, start.x + reach * std::cos(drawn[i].To), 1e-9);
    EXPECT_NEAR(ticks.Points[2].y, start.y + reach * std::sin(drawn[i].To), 1e-9);
  }
}

// A leg turned right up to its physical bound draws no sector for its turn,
// only the two bounds, at 1.25 r.
TEST_F(BridgeMovementExtentsTest, ALegAtItsBoundDrawsOnlyTheBounds) {
  AirportStand* stand = NewStand();
  AirportStandBoardingBridge* bridge =
      AddBridge(stand, {{0, 4}, {0, 15, -45, Physical(Metres(10), Metres(25)), Physical(Degrees(-45), Degrees(60))},
                        {kLegCabBuffer, 3, 0, {}, {}, 1, 1}});
  static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head)->RotundaDiamater = Metres(4);
  RecalculateAirportStand(stand);
  const BoardingBridgeLegPose& tunnel = bridge->Poses[1];
  const double c = bridge->Poses[0].Angle;
  const double degree = std::acos(-1.0) / 180;
  ASSERT_NEAR(Turn(tunnel.Angle - c), -45 * degree, 1e-9);
  const sPoint start{tunnel.RotundaPoint.x - tunnel.PlanLength * std::cos(tunnel.Angle),
                     tunnel.RotundaPoint.y - tunnel.PlanLength * std::sin(tunnel.Angle), 0};
  std::vector<Drawn> drawn;
  DoFuncData context;
  context.EmitPrimitive = Keep;
  context.SinkData = &drawn;
  ASSERT_EQ(DrawAirportStand(&context, stand), 1);
  std::vector<Drawn> arcs;
  for (const Drawn& d : drawn)
    if (d.Kind == kPrimitiveArc && std::hypot(d.Centre.x - start.x, d.Centre.y - start.y) < 1e-9) arcs.push_back(d);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].Radius, 2.5, 1e-9);
  EXPECT_NEAR(Turn(arcs[0].From - c), 0, 1e-9);
  EXPECT_NEAR(Turn(arcs[0].To - (c + 60 * degree)), 0, 1e-9);
  EXPECT_NEAR(arcs[1].Radius, 2.5, 1e-9);
  EXPECT_NEAR(Turn(arcs[1].From - (c - 45 * degree)), 0, 1e-9);
  EXPECT_NEAR(Turn(arcs[1].To - c), 0, 1e-9);
}

}  // namespace
