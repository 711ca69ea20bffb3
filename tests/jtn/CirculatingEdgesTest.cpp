// The circulating pieces of a vehicle path's two edges, built on hand-laid
// entry and exit edges round the calculated roundabout (island 15 m in
// radius, apron 2 m, circulatory lanes of 5 m: lane circles of 17, 22 and
// 27 m): where an edge joins its circle, which circle a marked edge keeps
// to, where it meets the marking, and how the second edge of a path to the
// last exit lane goes round the island arm by arm.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "CalculatedRoundabout.h"
#include "SpiralMarking.h"
#include "drv/DRV_TransitionCurve.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {
namespace jtn_circulating_edges_test {

namespace {

using namespace calculated_roundabout;
using testing_support::AddSpiral;
constexpr double kPi = std::numbers::pi;

// Lines of the test, emptied when it goes.
struct Lines {
  sPLine entry1{}, entry2{}, exit1{}, exit2{};
  Lines() = default;
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
  ~Lines() {
    for (sPLine* line : {&entry1, &entry2, &exit1, &exit2}) sPLine::Drop(line);
  }
};

// A line from a to b (metres).
void Lay(sPLine* line, double m, double ax, double ay, double bx, double by) {
  sPLine::Drop(line);
  sPLine::Add(line, ax * m, ay * m);
  sPLine::Add(line, bx * m, by * m);
}

double Degrees(double radians) { return radians * 180 / kPi; }

sPoint OnCircle(double radius, double angle) { return sPoint{radius * std::cos(angle), radius * std::sin(angle), 0}; }

double Polar(const sPoint& p) { return std::atan2(p.y, p.x); }

// The vertices of the line lying on the circle of the radius about the
// centre (within 1e-6 of it).
std::vector<sPoint> OnRadius(const sPLine& line, double radius) {
  std::vector<sPoint> on;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    if (std::fabs(Radius(v->Point) - radius) < 1e-6 * std::max(radius, 1.0)) on.push_back(v->Point);
  return on;
}

double NearestVertexDistance(const sPLine& line, const sPoint& p) {
  double best = 1e300;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) best = std::min(best, Distance2D(&v->Point, &p));
  return best;
}

// The edge's vertex just before the exit edge appended reversed (which
// begins at the exit edge's last vertex): the last one its link kept.
sPoint BeforeExitEdge(const sPLine& edge, const sPLine& exitEdge) {
  for (const sPLineVertex* v = edge.LastVertex; v && v->Previous; v = v->Previous)
    if (Distance2D(&v->Point, &exitEdge.LastVertex->Point) < 1e-9) return v->Previous->Point;
  return sPoint{1e300, 1e300, 0};
}

class CirculatingEdgesTest : public CalculatedRoundaboutTest {
 protected:
  // A context for a path from the east entry to the exit arm, on the lines.
  CirculatingPathContext Context(Lines* lines, JunctionPathData* request, int32_t exitArm) {
    CirculatingPathContext c;
    c.Roundabout = AsRoundabout(junction_.get());
    c.EntryArm = ArmById(kEast);
    c.ExitArm = ArmById(exitArm);
    c.Request = request;
    c.EntryEdge1 = &lines->entry1;
    c.EntryEdge2 = &lines->entry2;
    c.ExitEdge1 = &lines->exit1;
    c.ExitEdge2 = &lines->exit2;
    c.Step = 0.3 * m_;
    return c;
  }
  void ShowMarkingsOf(int32_t arm) {
    junction_->Flags2 |= kJunctionMarkingsShown;
    ArmById(arm)->Flags2 |= kArmMarkingsShown;
  }
};

// From 26 m east heading north, the tangent point on the 17 m circle of lane
// 0 lies acos(17/26) = 49.17 degrees on; into 26 m west heading south, the
// exit's tangent point lies as far back from 180 degrees. The arc centres
// set here lie at 0 and 180 degrees: where the side's PointB lies on the same
// side of the edge's direction as that centre, the edge meets the circle
// half way between the tangent point and the circle's point abreast the
// centre (24.58 and 155.42 degrees), else at the tangent point.
TEST_F(CirculatingEdgesTest, TheGeometricFirstEdgeMeetsItsCircleAtTheTangentOrHalfWayToTheArcCentre) {
  ASSERT_TRUE(Make());
  const double t = std::acos(17.0 / 26.0);
  struct Case {
    const char* name;
    double entryPointBX, exitPointBX;
    double x, y;  // radians
  };
  const Case cases[] = {
      {"both beside their centres", 30, -30, t / 2, kPi - t / 2},
      {"both across from their centres", 20, -20, t, kPi - t},
      {"only the entry beside its centre", 30, -20, t / 2, kPi - t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionArm* east = ArmById(kEast);
    JunctionArm* west = ArmById(kWest);
    east->Entry.IntersectPoints.PointAArcCentre = sPoint{40 * m_, 0, 0};
    east->Entry.IntersectPoints.PointB = sPoint{c.entryPointBX * m_, 5 * m_, 0};
    west->Exit.IntersectPoints.PointAArcCentre = sPoint{-40 * m_, 0, 0};
    west->Exit.IntersectPoints.PointB = sPoint{c.exitPointBX * m_, 5 * m_, 0};
    Lines lines;
    Lay(&lines.entry1, m_, 26, -5, 26, 0);
    Lay(&lines.exit1, m_, -26, -5, -26, 0);
    JunctionPathData request;
    CirculatingPathContext context = Context(&lines, &request, kWest);
    context.ArmsInOrder = true;
    context.SweptAngle = kPi;
    ASSERT_TRUE(BuildGeometricCirculatingEdge(&context));
    EXPECT_TRUE(context.ArmsInOrder);
    const std::vector<sPoint> on = OnRadius(lines.entry1, 17 * m_);
    ASSERT_GT(on.size(), 10u);
    EXPECT_NEAR(Degrees(Polar(on.front())), Degrees(c.x), 1e-6);
    EXPECT_NEAR(Degrees(Polar(on.back())), Degrees(c.y), 1e-6);
  }
  // Swept less than a quarter turn: one link from start to end, and the
  // arms are no longer taken as in order (the second edge links directly).
  Lines lines;
  Lay(&lines.entry1, m_, 26, -5, 26, 0);
  Lay(&lines.exit1, m_, -26, -5, -26, 0);
  JunctionPathData request;
  CirculatingPathContext context = Context(&lines, &request, kWest);
  context.ArmsInOrder = true;
  context.SweptAngle = 1.5;
  ASSERT_TRUE(BuildGeometricCirculatingEdge(&context));
  EXPECT_FALSE(context.ArmsInOrder);
  EXPECT_TRUE(OnRadius(lines.entry1, 17 * m_).empty());
}

// The second edge of lane 0 keeps to the circle of lane 1 (22 m), from its
// tangent point acos(22/26) = 32.20 degrees on from the start to the one as
// far back from the end.
TEST_F(CirculatingEdgesTest, TheSecondEdgeKeepsToTheNextLanesCircle) {
  ASSERT_TRUE(Make());
  Lines lines;
  Lay(&lines.entry2, m_, 26, -5, 26, 0);
  Lay(&lines.exit2, m_, -26, -5, -26, 0);
  JunctionPathData request;
  CirculatingPathContext context = Context(&lines, &request, kWest);
  context.CirculatingLane = 0;
  ASSERT_TRUE(BuildCirculatingSecondEdge(&context));
  const std::vector<sPoint> on = OnRadius(lines.entry2, 22 * m_);
  ASSERT_GT(on.size(), 10u);
  const double t = Degrees(std::acos(22.0 / 26.0));
  EXPECT_NEAR(Degrees(Polar(on.front())), t, 1e-6);
  EXPECT_NEAR(Degrees(Polar(on.back())), 180 - t, 1e-6);
}

// Following a marking to an exit lane before the last, edge 1 runs round
// the circle of the entry lane (22 m for lane 1), of the lane inside it when
// the entry lane is not the last, or when it is and the arms lie more than
// 150 degrees apart (east to west: 180; east to north: 90). The two outer
// lines do not end together (moved apart where they would).
TEST_F(CirculatingEdgesTest, AMarkedFirstEdgeTakesTheCircleOfItsEntryLaneOrTheOneInside) {
  ASSERT_TRUE(Make());
  struct Case {
    const char* name;
    bool entryLast;
    int32_t exitArm;
    double radius, other;
  };
  const Case cases[] = {
      {"the last entry lane, a quarter turn", true, kNorth, 22, 17},
      {"the last entry lane, half a turn", true, kWest, 17, 22},
      {"an entry lane before the last", false, kNorth, 17, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowMarkingsOf(c.exitArm);
    AddSpiral(junction_.get(), ArmById(c.exitArm), m_);
    // Neighbouring arms' outer lines end together; here they do not.
    ArmById(c.exitArm)->Exit.CalculatedLines.OuterDefinitionLine.LastVertex->x += m_;
    Lines lines;
    Lay(&lines.entry1, m_, 26, -5, 26, 0);
    const double a = 200 * kPi / 180;
    Lay(&lines.exit1, m_, 40 * std::cos(a), 40 * std::sin(a), 26 * std::cos(a), 26 * std::sin(a));
    JunctionPathData request;
    request.EntryLane = 1;
    CirculatingPathContext context = Context(&lines, &request, c.exitArm);
    context.EntryLaneLast = c.entryLast;
    context.ExitLaneLast = false;
    ASSERT_TRUE(BuildMarkedCirculatingEdge(&context));
    EXPECT_GT(OnRadius(lines.entry1, c.radius * m_).size(), 10u);
    EXPECT_TRUE(OnRadius(lines.entry1, c.other * m_).empty());
    ReleaseCirculatingMarkingLine(&context);
  }
}

// Where the entry's and the exit's outer lines end together (made so here)
// and the arms lie a quarter turn apart, a path to the last exit lane aims
// edge 1 at the marking along the ray 45 degrees on from the entry's PointA,
// 15 degrees further for each entry lane; edge 2 aims at the exit's outer
// line beside its PointB. The point aimed at ends the link, its last vertex
// kept lying within a link step (0.6 m) of it; aimed 15 degrees off, it
// would lie 6.4 m away.
TEST_F(CirculatingEdgesTest, WhereTheOuterLinesEndTogetherTheEdgesAimAtTheMarkingAndTheExitsOuterLine) {
  ASSERT_TRUE(Make());
  ShowMarkingsOf(kNorth);
  AddSpiral(junction_.get(), ArmById(kNorth), m_, 24.5, 0, 120);
  JunctionArm* east = ArmById(kEast);
  JunctionArm* north = ArmById(kNorth);
  east->Entry.CalculatedLines.OuterDefinitionLine.LastVertex->Point =
      north->Exit.CalculatedLines.OuterDefinitionLine.LastVertex->Point;
  const double base = Polar(east->Entry.IntersectPoints.PointA);
  for (int32_t lane : {0, 1}) {
    SCOPED_TRACE(lane);
    Lines lines;
    Lay(&lines.entry1, m_, 26, -5, 26, 0);
    Lay(&lines.exit1, m_, 5, 40, 0, 26);
    JunctionPathData request;
    request.EntryLane = lane;
    CirculatingPathContext context = Context(&lines, &request, kNorth);
    context.ExitLaneLast = true;
    ASSERT_TRUE(BuildMarkedCirculatingEdge(&context));
    const sPoint aimed = OnCircle(24.5 * m_, base + (45 + 15 * lane) * kPi / 180);
    const sPoint kept = BeforeExitEdge(lines.entry1, lines.exit1);
    EXPECT_LT(Distance2D(&kept, &aimed), 0.6 * m_);
    ReleaseCirculatingMarkingLine(&context);
  }
  Lines lines;
  Lay(&lines.entry2, m_, 30, -5, 30, 0);
  Lay(&lines.exit2, m_, 5, 40, 5, 30);
  JunctionPathData request;
  request.EntryLane = 0;
  CirculatingPathContext context = Context(&lines, &request, kNorth);
  context.ExitLaneLast = true;
  BuildMarkedSecondEdge(&context);
  sPoint beside{};
  MinDistanceTosPLine(&north->Exit.CalculatedLines.OuterDefinitionLine, &north->Exit.IntersectPoints.PointB, &beside,
                      nullptr, nullptr, nullptr, nullptr);
  const sPoint kept = BeforeExitEdge(lines.entry2, lines.exit2);
  EXPECT_LT(Distance2D(&kept, &beside), 0.6 * m_);
}

// East to the south exit's last lane, the marking not met: edge 2 goes
// round the island past each arm between (north) to the arm before the
// exit (west), on the circle of lane m + 1 (m the entry lane, one less when
// it is not the last): at 22 m abreast the north exit's and entry's PointA,
// then to the west entry's PointA; in the outermost lane at 0.994 x 27 m
// abreast the north entry's PointA. Found on the marking, it links straight
// on to the north entry's PointA. With both lanes the last, it steps on by
// 30 degree arcs until the end lies within 60 degrees. An entry lane
// counted beyond the circulatory lanes (lane 3, m = 2 of lanes 0 and 1) is
// not the outermost: its circle of lane min(m + 1, 2) is the outside edge,
// 27 m, abreast the north exit's and entry's PointA.
TEST_F(CirculatingEdgesTest, ToTheLastExitLaneTheSecondEdgeGoesRoundArmByArm) {
  ASSERT_TRUE(Make());
  const JunctionArm* north = ArmById(kNorth);
  const JunctionArm* west = ArmById(kWest);
  const sPoint northExit = OnCircle(22 * m_, Polar(north->Exit.IntersectPoints.PointA));
  const sPoint northEntry = OnCircle(22 * m_, Polar(north->Entry.IntersectPoints.PointA));
  const sPoint northEntryOutermost = OnCircle(0.994 * 27 * m_, Polar(north->Entry.IntersectPoints.PointA));
  const sPoint westExit = OnCircle(22 * m_, Polar(west->Exit.IntersectPoints.PointA));
  const sPoint westEntry = west->Entry.IntersectPoints.PointA;
  const sPoint onFromWest = OnCircle(22 * m_, Polar(westEntry) + kPi / 6);
  const sPoint northEntryPointA = north->Entry.IntersectPoints.PointA;
  const sPoint northExitOutside = OnCircle(27 * m_, Polar(north->Exit.IntersectPoints.PointA));
  const sPoint northEntryOutside = OnCircle(27 * m_, Polar(north->Entry.IntersectPoints.PointA));
  struct Case {
    const char* name;
    int32_t entryLane;
    bool entryLast, found;
    std::vector<sPoint> present, absent;
  };
  const Case cases[] = {
      {"lane 0", 0, false, false, {northExit, northEntry, westEntry}, {westExit, onFromWest}},
      {"the outermost lane", 2, false, false, {northEntryOutermost, westEntry}, {northExit, northEntry}},
      {"found on the marking", 0, false, true, {northEntryPointA}, {northExit, westEntry}},
      {"both lanes the last", 1, true, false, {northExit, northEntry, westEntry, onFromWest}, {westExit}},
      {"beyond the circulatory lanes", 3, false, false, {northExitOutside, northEntryOutside, westEntry},
       {northEntryOutermost}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    Lay(&lines.entry2, m_, 26, -5, 26, 0);
    Lay(&lines.exit2, m_, 0, -40, 0, -26);
    JunctionPathData request;
    request.EntryLane = c.entryLane;
    CirculatingPathContext context = Context(&lines, &request, kSouth);
    context.EntryLaneLast = c.entryLast;
    context.ExitLaneLast = true;
    context.MarkingPointFound = c.found;
    EXPECT_TRUE(BuildMarkedSecondEdge(&context));
    for (const sPoint& p : c.present)
      EXPECT_LT(NearestVertexDistance(lines.entry2, p), 1e-6 * m_) << p.x / m_ << " " << p.y / m_;
    for (const sPoint& p : c.absent)
      EXPECT_GT(NearestVertexDistance(lines.entry2, p), 0.1 * m_) << p.x / m_ << " " << p.y / m_;
  }
}

// With both lanes the last, the second edge reaches the west entry's PointA
// and then steps on round the 22 m circle by 30 degree arcs while the end
// lies more than 60 degrees on. With the end laid 80 degrees beyond the west
// entry's PointA, one arc is made (80 > 60) and then no more (50 <= 60): no
// vertex of the 22 m circle lies beyond 30 degrees on (those short of the
// west entry, round the north arm, lie 45 degrees and more back).
TEST_F(CirculatingEdgesTest, BothLanesTheLastStepRoundOnlyWhileTheEndLiesBeyond60Degrees) {
  ASSERT_TRUE(Make());
  const double west = Polar(ArmById(kWest)->Entry.IntersectPoints.PointA);
  const double endAt = west + 80 * kPi / 180;
  Lines lines;
  Lay(&lines.entry2, m_, 26, -5, 26, 0);
  Lay(&lines.exit2, m_, 40 * std::cos(endAt), 40 * std::sin(endAt), 26 * std::cos(endAt), 26 * std::sin(endAt));
  JunctionPathData request;
  request.EntryLane = 1;
  CirculatingPathContext context = Context(&lines, &request, kSouth);
  context.EntryLaneLast = true;
  context.ExitLaneLast = true;
  EXPECT_TRUE(BuildMarkedSecondEdge(&context));
  EXPECT_LT(NearestVertexDistance(lines.entry2, ArmById(kWest)->Entry.IntersectPoints.PointA), 1e-6 * m_);
  double furthest = -1;
  for (const sPoint& p : OnRadius(lines.entry2, 22 * m_)) {
    const double on = modAngle(Polar(p) - west);
    if (on > -kPi / 4) furthest = std::max(furthest, on);
  }
  EXPECT_NEAR(Degrees(furthest), 30, 1e-6);
}

}  // namespace

}  // namespace jtn_circulating_edges_test
}  // namespace
