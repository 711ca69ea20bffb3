// The centre line of a drive along a corridor: a drive within one baseline,
// a drive onto a crossing road joined where the lanes' lines cross, an end
// that cannot be joined (moved once, then refused), the trims round the
// points and of the line ends, and the line helpers beneath them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CorridorBuilder.h"
#include "EngineFixture.h"
#include "Slots.h"
#include "drv/DRV_Corridor.h"
#include "drv/DRV_CorridorLanes.h"
#include "drv/DRV_CorridorVehiclePath.h"
#include "drv/DRV_TransitionCurve.h"

namespace {

using corridor_builder::CorridorBuilder;
using corridor_builder::OffsetLeft;
using corridor_builder::Points;
using corridor_builder::Straight;

Points PointsOf(const sPLine* line) {
  Points out;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) out.push_back(v->Point);
  return out;
}

class CorridorVehiclePathTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_ = HostInterfaceData{};
    host_.DBUToDUFactorDistance = 1e-6;  // metres
    host_.DrivingConvention = 1;
    request_.Header = &host_;
    request_.CentreLine = &centre_;
    request_.SliceLength = &slice_;
    corridor_.LaneWidth = 3.5;
    corridor_.VehicleLength = 12;
  }
  void TearDown() override {
    ResetVehiclePathData(&request_);
    centre_.Drop();
    EngineTest::TearDown();
  }
  int32_t Drive(int32_t mode, double x, double y) {
    const sPoint p{x, y, 0};
    return CreateVehiclePath(&corridor_, mode, &p, &request_);
  }

  // A straight road 7 wide east from x 0 to 100 and, from x 50, a turning
  // road 7 wide running south-east, its offside edge from (50, 0) to
  // (150, -100).
  static void AddRoadAndTurn(CorridorBuilder& build) {
    build.AddStraightRoad(0, 100, {}, 7, 1);
    const Points edge = {{50, 0, 0}, {150, -100, 0}};
    cBaseLine* turn = build.AddAlignment(edge, -1, 2);
    build.AddLine(turn, kCodeOffsideEdge, edge);
    build.AddLine(turn, kCodeNearsideEdge, OffsetLeft(edge, -7));
  }

  HostInterfaceData host_;
  VehiclePathData request_;
  sPLine centre_;
  double slice_ = 1.0;
  cCorridorData corridor_;
};

TEST_F(CorridorVehiclePathTest, WithinOneBaselineTheStartLanesLinesAreDriven) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {}, 7);
  ASSERT_EQ(Drive(0, 20, -5), 1);
  ASSERT_EQ(Drive(1, 180, -5), 1);
  EXPECT_FALSE(corridor_.JoinedPath().IsSet());
  EXPECT_EQ(corridor_.EndPath().BaseLine, corridor_.StartPath().BaseLine);
  for (const sPoint& p : PointsOf(corridor_.FirstPathLine.Line())) EXPECT_NEAR(p.y, -3.5, 1e-9);
  for (const sPoint& p : PointsOf(corridor_.SecondPathLine.Line())) EXPECT_NEAR(p.y, -7, 1e-9);
  const Points centre = PointsOf(corridor_.VehiclePath.Line());
  ASSERT_GT(centre.size(), 10u);
  EXPECT_LT(centre.front().x, centre.back().x);
  for (const sPoint& p : centre) {
    EXPECT_LT(p.y, -3.5);
    EXPECT_GT(p.y, -7);
  }
}

TEST_F(CorridorVehiclePathTest, LanesOfACrossingRoadJoinWhereTheirLinesCross) {
  CorridorBuilder build(&corridor_);
  AddRoadAndTurn(build);
  const double r = 1 / std::sqrt(2.0);
  ASSERT_EQ(Drive(0, 10, -5), 1);
  // 100 along the turning road and 5 to its right: its second lane.
  ASSERT_EQ(Drive(1, 50 + 100 * r - 5 * r, -100 * r - 5 * r), 1);
  ASSERT_TRUE(corridor_.JoinedPath().IsSet());
  const Points offside = PointsOf(corridor_.FirstPathLine.Line());
  ASSERT_GE(offside.size(), 3u);
  // Along the start lane's line at -3.5 to where the turning lane's line
  // (3.5 to the right of its edge) reaches it, then down the turning lane.
  const double crossX = 50 - 3.5 * r + (3.5 - 3.5 * r);
  EXPECT_NEAR(offside[0].x, 0, 1e-9);
  EXPECT_NEAR(offside[0].y, -3.5, 1e-9);
  EXPECT_NEAR(offside[1].x, crossX, 1e-6);
  EXPECT_NEAR(offside[1].y, -3.5, 1e-6);
  EXPECT_NEAR(offside.back().x, 150 - 3.5 * r, 1e-6);
  EXPECT_NEAR(offside.back().y, -100 - 3.5 * r, 1e-6);
  EXPECT_FALSE(corridor_.VehiclePath.Line()->IsEmpty());
}

TEST_F(CorridorVehiclePathTest, AnEndThatCannotBeJoinedIsMovedOnceThenRefused) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 100, {}, 7, 1);
  cBaseLine* other = build.AddAlignment(Straight(-50, 0, 100), -1, 2);
  build.AddLine(other, kCodeOffsideEdge, Straight(-50, 0, 100));
  build.AddLine(other, kCodeNearsideEdge, Straight(-57, 0, 100));
  ASSERT_EQ(Drive(0, 10, -5), 1);
  centre_.Drop();
  EXPECT_EQ(Drive(1, 50, -55), -1);
  // The second try stood 0.1 beyond the nearest line, away from the point.
  EXPECT_NEAR(corridor_.EndPath().Point.x, 50, 1e-9);
  EXPECT_NEAR(corridor_.EndPath().Point.y, -57.1, 1e-9);
  EXPECT_TRUE(centre_.IsEmpty());
}

// A request without a header has no scale: the end point steps the plain
// 0.1 beyond the nearest line, not 100,000.
TEST_F(CorridorVehiclePathTest, WithoutAHeaderTheEndPointStepsOneTenth) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 100, {}, 7, 1);
  cBaseLine* other = build.AddAlignment(Straight(-50, 0, 100), -1, 2);
  build.AddLine(other, kCodeOffsideEdge, Straight(-50, 0, 100));
  build.AddLine(other, kCodeNearsideEdge, Straight(-57, 0, 100));
  ASSERT_EQ(Drive(0, 10, -5), 1);
  centre_.Drop();
  request_.Header = nullptr;
  EXPECT_EQ(Drive(1, 50, -55), -1);
  EXPECT_NEAR(corridor_.EndPath().Point.x, 50, 1e-9);
  EXPECT_NEAR(corridor_.EndPath().Point.y, -57.1, 1e-9);
}

// Without a header the joined lines are not tidied: the start lane's line,
// the crossing and the turning lane's line all stay.
TEST_F(CorridorVehiclePathTest, WithoutAHeaderTheJoinedLinesKeepEveryVertex) {
  CorridorBuilder build(&corridor_);
  AddRoadAndTurn(build);
  const double r = 1 / std::sqrt(2.0);
  ASSERT_EQ(Drive(0, 10, -5), 1);
  const sPoint endPoint{50 + 100 * r - 5 * r, -100 * r - 5 * r, 0};
  ASSERT_TRUE(GeneratePath(&corridor_, &corridor_.EndPath(), &endPoint, &request_));
  VehiclePathData bare;
  ASSERT_TRUE(BuildCompositeEnvelope(&corridor_, &bare));
  const Points offside = PointsOf(corridor_.JoinedPath().OffsidePath.Line());
  ASSERT_EQ(offside.size(), 3u);
  // The start lane's offside line at -3.5 from x 0 to where the turning
  // lane's (3.5 right of its edge) meets it, then to that line's end.
  EXPECT_NEAR(offside[0].x, 0, 1e-9);
  EXPECT_NEAR(offside[0].y, -3.5, 1e-9);
  EXPECT_NEAR(offside[1].x, 50 - 3.5 * r + (3.5 - 3.5 * r), 1e-6);
  EXPECT_NEAR(offside[1].y, -3.5, 1e-6);
  EXPECT_NEAR(offside[2].x, 150 - 3.5 * r, 1e-6);
  EXPECT_NEAR(offside[2].y, -100 - 3.5 * r, 1e-6);
}

// With extenders switched off no extender is looked for, so the nearside
// lines are joined where they cross as the offside lines are: the start
// lane's nearside line at -7 from x 0 to where the turning lane's (7 right
// of its edge) meets it, then to that line's end.
TEST_F(CorridorVehiclePathTest, WithoutExtendersTheNearsideLinesJoinWhereTheyCross) {
  CorridorBuilder build(&corridor_);
  AddRoadAndTurn(build);
  const double r = 1 / std::sqrt(2.0);
  corridor_.Options = kCorridorNoExtenders;
  ASSERT_EQ(Drive(0, 10, -5), 1);
  const sPoint endPoint{50 + 100 * r - 5 * r, -100 * r - 5 * r, 0};
  ASSERT_TRUE(GeneratePath(&corridor_, &corridor_.EndPath(), &endPoint, &request_));
  VehiclePathData bare;
  ASSERT_TRUE(BuildCompositeEnvelope(&corridor_, &bare));
  const Points nearside = PointsOf(corridor_.JoinedPath().NearsidePath.Line());
  ASSERT_EQ(nearside.size(), 3u);
  EXPECT_NEAR(nearside[0].x, 0, 1e-9);
  EXPECT_NEAR(nearside[0].y, -7, 1e-9);
  EXPECT_NEAR(nearside[1].x, 50 - 7 * r + (7 - 7 * r), 1e-6);
  EXPECT_NEAR(nearside[1].y, -7, 1e-6);
  EXPECT_NEAR(nearside[2].x, 150 - 7 * r, 1e-6);
  EXPECT_NEAR(nearside[2].y, -100 - 7 * r, 1e-6);
}

// The feature line with an end nearest a point, over the baselines of every
// alignment that has a polyline: the road's nearside line starts 1 from
// (-1, -7); the turning road's offside edge ends at (150, -100), 10 from
// (160, -100). A third alignment, without a polyline, has a line ending on
// (160, -100) itself and 50 from (150, -100): it is passed over. The out
// point is zeroed.
TEST_F(CorridorVehiclePathTest, TheNearestFilletBaselineHasTheLineEndNearestThePoint) {
  CorridorBuilder build(&corridor_);
  cBaseLine* road = build.AddStraightRoad(0, 100, {}, 7, 1);
  const Points edge = {{50, 0, 0}, {150, -100, 0}};
  cBaseLine* turn = build.AddAlignment(edge, -1, 2);
  build.AddLine(turn, kCodeOffsideEdge, edge);
  build.AddLine(turn, kCodeNearsideEdge, OffsetLeft(edge, -7));
  cBaseLine* bare = build.AddAlignment({}, -1, 3);
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(build.AddLine(bare, kCodeOffsideEdge, {{200, -100, 0}, {160, -100, 0}}), nullptr);
  struct Case {
    const char* name;
    sPoint point;
    const cBaseLine* skip;
    cBaseLine* baseline;
    int32_t code;
  };
  const Case cases[] = {
      {"the road's nearside line", {-1, -7, 0}, nullptr, road, kCodeNearsideEdge},
      {"the turning road's offside edge", {150, -100, 0}, nullptr, turn, kCodeOffsideEdge},
      {"beside a line of an alignment without a polyline", {160, -100, 0}, nullptr, turn, kCodeOffsideEdge},
      {"the turning road skipped", {150, -100, 0}, turn, road, kCodeNearsideEdge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint out{1, 2, 3};
    DwgEntityPLine* line = nullptr;
    int32_t code = -1;
    EXPECT_EQ(FindNearestFilletBaseline(&corridor_, &c.point, 9, &out, &line, &code, c.skip), c.baseline);
    EXPECT_EQ(code, c.code);
    // Each baseline holds one line of each code.
    EXPECT_EQ(line, c.baseline->FeatureLine(c.code));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
  }
}

TEST_F(CorridorVehiclePathTest, RefusedRequests) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 100, {}, 7);
  EXPECT_EQ(Drive(1, 50, -5), -1);  // no start yet
  request_.CentreLine = nullptr;
  EXPECT_EQ(Drive(0, 50, -5), -1);
  request_.CentreLine = &centre_;
  EXPECT_EQ(CreateVehiclePath(&corridor_, 0, nullptr, &request_), -1);
  EXPECT_EQ(Drive(0, 50, -5), 1);
  cCorridorData empty;
  const sPoint p{50, -5, 0};
  EXPECT_EQ(CreateVehiclePath(&empty, 0, &p, &request_), -1);
}

TEST_F(CorridorVehiclePathTest, AFirstTrimStartsBothLinesThatFarBeforeTheStart) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 500, {}, 7);
  double keep = 60;
  request_.TrimBeforeStart = &keep;
  ASSERT_EQ(Drive(0, 200, -5), 1);
  for (cCorvaldPath* line : {&corridor_.FirstPathLine, &corridor_.SecondPathLine}) {
    const Points points = PointsOf(line->Line());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points.front().x, 140, 1e-9);
    EXPECT_NEAR(points.back().x, 500, 1e-9);
  }
}

TEST_F(CorridorVehiclePathTest, TheFirstLineIsCutTwoVehicleLengthsBeyondTheSecondsEnd) {
  struct Case {
    const char* Name;
    double SecondEnd;
    int32_t Flags;
    bool Cut;
    double FirstEnd;
  };
  const Case cases[] = {
      {"30 apart", 70, kTrimPathEnds, true, 94},
      {"20 apart", 80, kTrimPathEnds, false, 100},
      {"without the flag", 70, 0, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine first, second;
    first.Add(0.0, 0.0);
    first.Add(50.0, 0.0);
    first.Add(100.0, 0.0);
    second.Add(0.0, 0.0);
    second.Add(c.SecondEnd, 0.0);
    corridor_.FirstPathLine.Assign(&first);
    corridor_.SecondPathLine.Assign(&second);
    EXPECT_EQ(TrimPathEnds(&corridor_, 2 * corridor_.VehicleLength, c.Flags), c.Cut);
    EXPECT_NEAR(corridor_.FirstPathLine.Line()->LastVertex->x, c.FirstEnd, 1e-9);
    first.Drop();
    second.Drop();
  }
}

TEST(CorridorLineTest, CuttingALineAtAPoint) {
  struct Case {
    const char* Name;
    double X;
    bool Before, Keep, Cut;
    std::vector<double> Left;
  };
  const Case cases[] = {
      {"before, keeping the cut point", -5, true, true, true, {25, 30, 60}},
      {"before, dropping the segment start", -5, true, false, true, {30, 60}},
      {"after, keeping the cut point", 15, false, true, true, {0, 30, 45}},
      {"after, ending at the segment start", 15, false, false, true, {0, 30}},
      {"outside the line: no cut", 100, false, true, false, {0, 30, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine line;
    for (double x : {0.0, 30.0, 60.0}) line.Add(x, 0.0);
    const sPoint p{30, 2, 0};
    EXPECT_EQ(TrimsPLineAtPoint(&line, &p, c.X, c.Before, c.Keep), c.Cut);
    std::vector<double> xs;
    for (const sPoint& q : PointsOf(&line)) xs.push_back(q.x);
    EXPECT_EQ(xs, c.Left);
    line.Drop();
  }
}

TEST(CorridorLineTest, WhereTwoLinesMeet) {
  struct Case {
    const char* Name;
    Points A, B;
    double Least, Largest;
    bool Met;
    sPoint At;
  };
  const Points along = {{0, 0, 0}, {100, 0, 0}};
  const Case cases[] = {
      {"the first crossing past the point", along, {{20, 5, 0}, {30, -5, 0}, {60, 5, 0}}, 0, 0, true, {25, 0, 0}},
      {"a least distance skips nearer crossings", along, {{20, 5, 0}, {30, -5, 0}, {60, 5, 0}}, 20, 0, true,
       {45, 0, 0}},
      {"the second line's start extended back", along, {{50, -10, 0}, {50, -20, 0}}, 0, 0, true, {50, 0, 0}},
      {"the first line's end extended", along, {{120, 10, 0}, {120, -10, 0}}, 0, 0, true, {120, 0, 0}},
      {"an extension too long", along, {{120, 10, 0}, {120, -10, 0}}, 0, 15, false, {}},
      {"the lines of the end segments", along, {{130, 20, 0}, {140, 30, 0}}, 0, 0, true, {110, 0, 0}},
      {"parallel lines never meet", along, {{0, -5, 0}, {100, -5, 0}}, 0, 0, false, {}},
      // The point (10, 0) lies 10 below the start of this line: 10 along it.
      {"a line off the axis", {{0, 10, 0}, {100, 10, 0}}, {{20, 15, 0}, {30, 5, 0}, {60, 15, 0}}, 0, 0, true,
       {25, 10, 0}},
      {"a line off the axis, the nearer crossing skipped", {{0, 10, 0}, {100, 10, 0}},
       {{20, 15, 0}, {30, 5, 0}, {60, 15, 0}}, 20, 0, true, {45, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine a, b;
    for (const sPoint& p : c.A) a.Add(&p);
    for (const sPoint& p : c.B) b.Add(&p);
    const sPoint q{10, 0, 0};
    sPoint at{};
    EXPECT_EQ(FindIntersection(&a, &b, &q, &at, c.Least, c.Largest), c.Met);
    if (c.Met) {
      EXPECT_NEAR(at.x, c.At.x, 1e-9);
      EXPECT_NEAR(at.y, c.At.y, 1e-9);
    }
    a.Drop();
    b.Drop();
  }
}

TEST(CorridorLineTest, TheListVertexNearestALineIsSoughtEveryStepAlong) {
  // The list runs along y = 0 with a vertex every 1 from x = 0 to 4; the
  // first vertex is always tried, then each one a whole step on from the
  // last tried, and the last one.
  struct Case {
    const char* Name;
    double Step;
    double LineX;  // the other line runs from (LineX, 1) to (LineX, 5)
    double ListX;  // the vertex found
    double Distance;
  };
  const Case cases[] = {
      {"every vertex", 0, 2, 2, 1},
      {"every second vertex, the line by the third", 2, 2, 2, 1},
      {"every second vertex, the line by the first", 2, 0, 0, 1},
      {"every third vertex misses the one by the line", 3, 2, 3, std::sqrt(2.0)},
      {"the last vertex is always tried", 3, 4, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine list, line;
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) list.Add(x, 0.0);
    line.Add(c.LineX, 1.0);
    line.Add(c.LineX, 5.0);
    sPoint onList{-1, -1, -1}, onLine{-1, -1, -1};
    double distance = -1;
    FindClosestPointsOn2PLines(&list, &line, c.Step, &onList, &onLine, &distance);
    EXPECT_EQ(onList.x, c.ListX);
    EXPECT_EQ(onList.y, 0);
    EXPECT_NEAR(onLine.x, c.LineX, 1e-12);
    EXPECT_NEAR(onLine.y, 1, 1e-12);
    EXPECT_NEAR(distance, c.Distance, 1e-12);
    list.Drop();
    line.Drop();
  }
}

TEST(CorridorLineTest, ALineIsCopiedBetweenTwoPoints) {
  sPLine source, part;
  for (double x : {0.0, 10.0, 20.0, 30.0, 40.0}) source.Add(x, 0.0);
  const sPoint from{12, 3, 0}, to{31, -2, 0};
  sPoint fromOut{}, toOut{};
  TruncatePLine(&part, &source, &from, &to, &fromOut, &toOut);
  std::vector<double> xs;
  for (const sPoint& p : PointsOf(&part)) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<double>{20, 30}));
  EXPECT_NEAR(fromOut.x, 12, 1e-9);
  EXPECT_NEAR(toOut.y, 0, 1e-9);
  part.Drop();
  TruncatePLine(&part, &source, &to, &from, nullptr, nullptr);  // the wrong way round: nothing
  EXPECT_TRUE(part.IsEmpty());
  TruncatePLine(&part, &source, nullptr, &from, nullptr, nullptr);
  EXPECT_EQ(part.Vertexes(), 2);
  part.Drop();
  source.Drop();
}

}  // namespace
