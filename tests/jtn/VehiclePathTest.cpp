// Vehicle paths through a roundabout: the corridor from an entry lane round
// the island to an exit lane, its circulating pieces, and the helpers they
// are built from.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "CalculatedRoundabout.h"
#include "SpiralMarking.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_TransitionCurve.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

using namespace calculated_roundabout;
constexpr double kPi = std::numbers::pi;

// The corridor edges and the path of one request, with its working values.
struct PathRun {
  int32_t Result = 0;
  sPLine Path;
  std::vector<sPoint> Edge1, Edge2;
  CirculatingPathContext Context;
  int32_t EntryLane = 0, ExitLane = 0;
};

class VehiclePathTest : public CalculatedRoundaboutTest {
 protected:
  void TearDown() override {
    for (PathRun* run : runs_) {
      sPLine::Drop(&run->Path);
      delete run;
    }
    CalculatedRoundaboutTest::TearDown();
  }
  // Runs the request with the corridor shown in the construction lines.
  PathRun& Run(int32_t entryArm, int32_t entryLane, int32_t exitArm, int32_t exitLane,
               VehiclePathCallback callback = nullptr) {
    auto* run = new PathRun;
    runs_.push_back(run);
    junction_->DiagnosticSwitches |= kDiagnosticKeepLines;
    JunctionPathData request;
    request.Roundabout = AsRoundabout(junction_.get());
    request.Corridor.CentreLine = &run->Path;
    request.Corridor.ShowConstruction = 1;
    request.Corridor.ValueCallback = callback;
    request.EntryArm = entryArm;
    request.EntryLane = entryLane;
    request.ExitArm = exitArm;
    request.ExitLane = exitLane;
    run->Result = BuildJunctionVehiclePath(&request, &run->Context) ? 1 : -1;
    run->EntryLane = request.EntryLane;
    run->ExitLane = request.ExitLane;
    run->Edge1 = Points(junction_->DiagnosticLines[0]);
    run->Edge2 = Points(junction_->DiagnosticLines[1]);
    return *run;
  }
  // The vertices of the edge whose polar angle lies within 10 degrees of
  // the bearing, as distances from the centre.
  std::vector<double> RadiiAround(const std::vector<sPoint>& edge, double bearing) const {
    std::vector<double> radii;
    for (const sPoint& p : edge)
      if (std::fabs(modAngle(std::atan2(p.y, p.x) - bearing)) < 10 * kPi / 180) radii.push_back(Radius(p));
    return radii;
  }
  std::vector<PathRun*> runs_;
};

// Winding test against the closed outline edge 1 + edge 2 reversed, with a
// millimetre's slack for points on an edge.
bool InsideCorridor(const std::vector<sPoint>& e1, const std::vector<sPoint>& e2, const sPoint& p, double slack) {
  std::vector<sPoint> ring(e1);
  ring.insert(ring.end(), e2.rbegin(), e2.rend());
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const sPoint& a = ring[i];
    const sPoint& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    if (std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= slack) return true;
  }
  return inside;
}

TEST_F(VehiclePathTest, EastToWestRunsInsideItsCorridorAndMirrorsForLeftHandTraffic) {
  std::vector<sPoint> paths[2];
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(Make(mirrored));
    PathRun& run = Run(kEast, 0, kWest, 0);
    ASSERT_EQ(run.Result, 1) << mirrored;
    ASSERT_GT(sPLine::Vertexes(&run.Path), 10) << mirrored;
    for (const sPoint& p : Points(run.Path))
      EXPECT_TRUE(InsideCorridor(run.Edge1, run.Edge2, p, CorvaldCadEntity::_1mm(junction_.get())))
          << mirrored << " " << p.x / m_ << " " << p.y / m_;
    // Right-hand traffic goes round the north of the island.
    const double side = mirrored ? -1 : 1;
    bool north = false;
    for (const sPoint& p : Points(run.Path)) north = north || (std::fabs(p.x) < m_ && side * p.y > 17 * m_);
    EXPECT_TRUE(north) << mirrored;
    paths[mirrored] = Points(run.Path);
  }
  ASSERT_EQ(paths[0].size(), paths[1].size());
  for (size_t i = 0; i < paths[0].size(); ++i) {
    EXPECT_NEAR(paths[1][i].x, Mirror(paths[0][i]).x, 1e-6 * m_) << i;
    EXPECT_NEAR(paths[1][i].y, Mirror(paths[0][i]).y, 1e-6 * m_) << i;
  }
}

// A path does not depend on the drawing's unit: in a drawing of millimetres
// it runs where it runs in one of metres, every vertex at the same number of
// metres.
TEST_F(VehiclePathTest, APathInADrawingOfMillimetresRunsWhereItDoesInMetres) {
  std::vector<std::pair<double, double>> paths[2];
  for (int32_t k : {0, 1}) {
    if (k == 1) {
      ScalingUnitDetails* millimetres = FindUnitFromAbreviation(kUnitLength, u"mm");
      ASSERT_NE(millimetres, nullptr);
      drawing_->Settings()->DrawingUnits = millimetres;
    }
    ASSERT_TRUE(Make());
    PathRun& run = Run(kEast, 0, kWest, 0);
    ASSERT_EQ(run.Result, 1) << k;
    for (const sPoint& p : Points(run.Path)) paths[k].push_back({p.x / m_, p.y / m_});
  }
  EXPECT_NE(m_, 1.0);  // the second drawing is not in metres
  ASSERT_EQ(paths[0].size(), paths[1].size());
  for (size_t i = 0; i < paths[0].size(); ++i) {
    EXPECT_NEAR(paths[1][i].first, paths[0][i].first, 1e-6) << i;
    EXPECT_NEAR(paths[1][i].second, paths[0][i].second, 1e-6) << i;
  }
}

TEST_F(VehiclePathTest, ALaneBeyondTheArmIsTheLastLaneAndIsWrittenBack) {
  ASSERT_TRUE(Make());
  struct Case {
    int32_t Entry, Exit, WantEntry, WantExit;
  };
  for (const Case& c : {Case{5, 0, 1, 0}, Case{-1, 0, 1, 0}, Case{0, 7, 0, 1}, Case{1, -3, 1, 1}}) {
    PathRun& run = Run(kEast, c.Entry, kWest, c.Exit);
    EXPECT_EQ(run.Result, 1) << c.Entry << " " << c.Exit;
    EXPECT_EQ(run.EntryLane, c.WantEntry) << c.Entry;
    EXPECT_EQ(run.ExitLane, c.WantExit) << c.Exit;
  }
}

TEST_F(VehiclePathTest, TheDrivingDirectionSetsTheSweepOfFirstAndLastExits) {
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(Make(mirrored));
    const double first = Run(kEast, 0, kNorth, 0).Context.SweptAngle;
    const double last = Run(kEast, 0, kSouth, 0).Context.SweptAngle;
    EXPECT_GT(first, 0) << mirrored;
    EXPECT_LT(first, kPi) << mirrored;
    EXPECT_GT(last, kPi) << mirrored;
    EXPECT_LT(last, 2 * kPi) << mirrored;
  }
}

TEST_F(VehiclePathTest, OneLanePathsDropInwardsTheFurtherTheyGoRound) {
  ASSERT_TRUE(Make(false, true));
  struct Case {
    int32_t Exit, Lane;
  };
  for (const Case& c : {Case{kNorth, 2}, Case{kWest, 2}, Case{kSouth, 1}, Case{kEast, 0}}) {
    PathRun& run = Run(kEast, 0, c.Exit, 0);
    EXPECT_EQ(run.Result, 1) << c.Exit;
    EXPECT_EQ(run.Context.CirculatingLane, c.Lane) << c.Exit << " sweep " << run.Context.SweptAngle;
  }
  // The rule itself: one lane drops for every 0.7 rad beyond 3.3 rad, never
  // below the innermost lane; unequal lane counts keep to the outer lanes.
  EXPECT_EQ(PathCirculatingLane(1, 1, 0, 0, 3, 3.99), 2);
  EXPECT_EQ(PathCirculatingLane(1, 1, 0, 0, 3, 4.01), 1);
  EXPECT_EQ(PathCirculatingLane(1, 1, 0, 0, 3, 2 * kPi), 0);
  EXPECT_EQ(PathCirculatingLane(1, 2, 0, 1, 2, 1.0), 1);
  EXPECT_EQ(PathCirculatingLane(2, 1, 0, 0, 2, 1.0), 0);
  EXPECT_EQ(PathCirculatingLane(2, 2, 5, 5, 2, 1.0), 1);
}

TEST_F(VehiclePathTest, AUTurnWithoutCentreGapStartsItsInnerEdgeOffTheInnerLineInItsOwnLane) {
  ASSERT_TRUE(Make(false, true));
  PathRun& run = Run(kEast, 0, kEast, 0);
  ASSERT_FALSE(run.Edge1.empty());
  const sPLine& inner = ArmById(kEast)->Entry.CalculatedLines.InnerDefinitionLine;
  const double step = GetArmScaledLength(junction_.get(), ArmById(kEast));
  // Off the inner line at the start, tapering to nothing at its end; a
  // path to another arm starts on it.
  auto off = [&](const sPoint& p) {
    double d = 0;
    MinDistanceTosPLine(&inner, &p, nullptr, &d, nullptr, nullptr, nullptr);
    return d;
  };
  EXPECT_GT(off(run.Edge1.front()), step / 3000);
  EXPECT_LE(off(run.Edge1.front()), step / 300 + 1e-9 * m_);
  EXPECT_LT(off(Run(kEast, 0, kWest, 0).Edge1.front()), 1e-9 * m_);
  sPLine e1, e2;
  BuildArmSideLaneEdges(junction_.get(), ArmById(kEast), true, 0, 1, step / 300, &e1, &e2);
  ASSERT_TRUE(sPLine::IsALine(&e1));
  EXPECT_NEAR(off(e1.FirstVertex->Point), step / 300, 1e-9 * m_);
  EXPECT_GT(e1.FirstVertex->y, 0);  // the east entry's side
  EXPECT_LT(off(e1.LastVertex->Point), 1e-9 * m_);
  sPLine::Drop(&e1);
  sPLine::Drop(&e2);
  EXPECT_GT(run.Context.SweptAngle, 1.5 * kPi);
  EXPECT_EQ(run.Context.CirculatingLane, 0);
  // Moved into its own lane, never towards the exit lane beside it: the
  // path starts on the entry side of the arm's axis and ends on the exit
  // side, whichever side the traffic drives on.
  for (bool mirrored : {false, true}) {
    if (mirrored) {
      ASSERT_TRUE(Make(true, true));
    }
    const std::vector<sPoint> path = Points(mirrored ? Run(kEast, 0, kEast, 0).Path : run.Path);
    ASSERT_GE(path.size(), 2u) << mirrored;
    const double entrySide = mirrored ? -1 : 1;
    EXPECT_GT(entrySide * path.front().y, 0.5 * m_) << mirrored << " starts at " << path.front().y / m_;
    EXPECT_LT(entrySide * path.back().y, -0.5 * m_) << mirrored << " ends at " << path.back().y / m_;
  }
}

TEST_F(VehiclePathTest, CirclePointsMoreThan300DegreesApartMeetAtTheirMidAngle) {
  ASSERT_TRUE(Make());
  struct Case {
    double EndDegrees;
    bool ArcRound;
  };
  // From 26 m east heading north, to a circle of 22 m: the circle points
  // lie 32 degrees on from the start and 32 degrees back from the end.
  for (const Case& c : {Case{10, false}, Case{-40, true}}) {
    sPLine entry, exit;
    sPLine::Add(&entry, 26 * m_, -5 * m_);
    sPLine::Add(&entry, 26 * m_, 0.0);
    const double a = c.EndDegrees * kPi / 180;
    sPLine::Add(&exit, 40 * m_ * std::cos(a), 40 * m_ * std::sin(a));
    sPLine::Add(&exit, 26 * m_ * std::cos(a), 26 * m_ * std::sin(a));
    CirculatingPathContext context;
    context.Roundabout = AsRoundabout(junction_.get());
    context.EntryArm = ArmById(kEast);
    context.ExitArm = ArmById(kEast);
    context.EntryEdge2 = &entry;
    context.ExitEdge2 = &exit;
    context.Step = 0.3 * m_;
    context.CirculatingLane = 0;
    ASSERT_TRUE(BuildCirculatingSecondEdge(&context));
    bool far = false;
    for (const sPoint& p : Points(entry)) far = far || p.x < -10 * m_;
    EXPECT_EQ(far, c.ArcRound) << c.EndDegrees;
    sPLine::Drop(&entry);
    sPLine::Drop(&exit);
  }
}

// A side's lines and points copied onto another side.
void CopySide(const JunctionArmSideValues& from, JunctionArmSideValues* to) {
  for (auto lines : {&JunctionArmCalculatedLines::InnerDefinitionLine, &JunctionArmCalculatedLines::OuterDefinitionLine,
                     &JunctionArmCalculatedLines::YieldLine}) {
    sPLine::Drop(&(to->CalculatedLines.*lines));
    CopysPline(&(to->CalculatedLines.*lines), &(from.CalculatedLines.*lines), "VehiclePathTest", __LINE__, false,
               nullptr, nullptr);
  }
  to->IntersectPoints = from.IntersectPoints;
}

TEST_F(VehiclePathTest, RequestsThatCannotBeDrivenAreRefused) {
  ASSERT_TRUE(Make());
  {
    // Ends at one angle on two arms: the north exit made a copy of the east
    // entry, its PointA-PointB across the inner line at vertex 20 and the
    // east give-way line across it at vertex 19, so both inner edges end on
    // vertex 19.
    JunctionArm* east = ArmById(kEast);
    JunctionArm* north = ArmById(kNorth);
    const std::vector<sPoint> keptYield = Points(east->Entry.CalculatedLines.YieldLine);
    CopySide(east->Entry, &north->Exit);
    const sPLine& inner = north->Exit.CalculatedLines.InnerDefinitionLine;
    const sPLineVertex* v = sPLine::GetVertex(&inner, 20);
    ASSERT_TRUE(v && v->Previous && v->Next);
    const double a = std::atan2(v->Next->y - v->y, v->Next->x - v->x) + kPi / 2;
    const sPoint across{5 * m_ * std::cos(a), 5 * m_ * std::sin(a), 0};
    north->Exit.IntersectPoints.PointA = v->Point;
    north->Exit.IntersectPoints.PointB = sPoint{v->x + across.x, v->y + across.y, 0};
    sPLine* yield = &east->Entry.CalculatedLines.YieldLine;
    sPLine::Drop(yield);
    const sPoint& w = v->Previous->Point;
    sPLine::Add(yield, w.x - across.x, w.y - across.y);
    sPLine::Add(yield, w.x + across.x, w.y + across.y);
    EXPECT_EQ(Run(kEast, 0, kNorth, 0).Result, -1);
    sPLine::Drop(yield);
    for (const sPoint& p : keptYield) sPLine::Add(yield, &p);
  }

  JunctionPathData request;
  sPLine path;
  request.Roundabout = AsRoundabout(junction_.get());
  request.EntryArm = kEast;
  request.ExitArm = kWest;
  EXPECT_EQ(JunctionCalculateVehiclePath(&request), -1);  // no output path
  request.Corridor.CentreLine = &path;
  ASSERT_EQ(JunctionCalculateVehiclePath(&request), 1);
  ArmById(kEast)->Flags |= kArmNoEntry;
  EXPECT_EQ(JunctionCalculateVehiclePath(&request), -1);
  ArmById(kEast)->Flags &= ~kArmNoEntry;
  request.ExitArm = 9;
  EXPECT_EQ(JunctionCalculateVehiclePath(&request), -1);
  request.ExitArm = kWest;
  // Beyond its roundel: an entry wider than the inscribed circle allows.
  const sPoint kept = ArmById(kWest)->Entry.IntersectPoints.PointB;
  ArmById(kWest)->Entry.IntersectPoints.PointB.y += 200 * m_;
  EXPECT_EQ(JunctionCalculateVehiclePath(&request), -1);
  ArmById(kWest)->Entry.IntersectPoints.PointB = kept;
  junction_->Type = kJunctionKindIntersection;
  HeaderOf(junction_.get())->StructID = kStructIdJunctionIntersection;
  EXPECT_EQ(JunctionCalculateVehiclePath(&request), -1);
  HeaderOf(junction_.get())->StructID = kStructIdJunctionRoundabout;
  junction_->Type = kJunctionKindRoundabout;
  sPLine::Drop(&path);
}

TEST_F(VehiclePathTest, WithOnlyItsExitLaneTheCorridorIsTheExitLane) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  sPLine::Drop(&east->Entry.CalculatedLines.InnerDefinitionLine);
  sPLine::Drop(&east->Entry.CalculatedLines.OuterDefinitionLine);
  PathRun& run = Run(kEast, 0, kWest, 0);
  ASSERT_GE(run.Edge1.size(), 2u);
  // The corridor runs out along the west exit, away from the island.
  const sPLine& exitInner = ArmById(kWest)->Exit.CalculatedLines.InnerDefinitionLine;
  for (const sPoint& p : run.Edge1) {
    EXPECT_LT(p.x, -10 * m_);
    double distance = 0;
    MinDistanceTosPLine(&exitInner, &p, nullptr, &distance, nullptr, nullptr, nullptr);
    EXPECT_LT(distance, CorvaldCadEntity::_1mm(junction_.get()));
  }
  EXPECT_GT(Radius(run.Edge1.back()), Radius(run.Edge1.front()));
}

TEST_F(VehiclePathTest, TheOutermostLaneKeepsItsOuterEdgeJustInsideTheOutsideEdge) {
  ASSERT_TRUE(Make());
  PathRun& run = Run(kEast, 1, kWest, 1);
  ASSERT_EQ(run.Result, 1);
  ASSERT_TRUE(run.Context.OutermostLane);
  const std::vector<double> radii = RadiiAround(run.Edge2, kPi / 2);
  ASSERT_FALSE(radii.empty());
  for (double r : radii) EXPECT_NEAR(r, 0.994 * 27 * m_, 1e-6 * m_);
}

double& CallbackValue() {
  static double value = 0;
  return value;
}
int32_t LeaveValue(VehiclePathData* data) {
  *data->ValueReference = CallbackValue();
  return 1;
}

TEST_F(VehiclePathTest, AValueCallbackCanWidenTheCirculatingRadiusButNotTighten) {
  ASSERT_TRUE(Make());
  struct Case {
    double Left, Expected;
  };
  for (const Case& c : {Case{20, 22}, Case{23, 23}}) {
    CallbackValue() = c.Left * m_;
    PathRun& run = Run(kEast, 1, kWest, 1, LeaveValue);
    ASSERT_EQ(run.Context.CirculatingLane, 1);
    const std::vector<double> radii = RadiiAround(run.Edge1, kPi / 2);
    ASSERT_FALSE(radii.empty()) << c.Left;
    for (double r : radii) EXPECT_NEAR(r, c.Expected * m_, 1e-6 * m_) << c.Left;
  }
}

// The "Spiral Full" marking the tests give an arm: its hidden part an arc of
// radius 24.5 m from 100 to 170 degrees.
using testing_support::AddSpiral;

TEST_F(VehiclePathTest, EdgeOneFollowsASpiralMarkingOnlyWhereMarkingsAreShown) {
  ASSERT_TRUE(Make());
  const sPoint probe{24.5 * m_ * std::cos(135 * kPi / 180), 24.5 * m_ * std::sin(135 * kPi / 180), 0};
  auto follows = [&](const PathRun& run) {
    for (const sPoint& p : run.Edge1)
      if (Distance2D(&p, &probe) < 1e-6 * m_) return true;
    return false;
  };
  // No marking: geometric.
  junction_->Flags2 |= kJunctionMarkingsShown;
  ArmById(kWest)->Flags2 |= kArmMarkingsShown;
  EXPECT_FALSE(Run(kEast, 1, kWest, 1).Context.MarkingFollowed);
  AddSpiral(junction_.get(), ArmById(kWest), m_);
  struct Case {
    bool JunctionOn, ArmOn, Followed;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    junction_->Flags2 = c.JunctionOn ? kJunctionMarkingsShown : 0;
    ArmById(kWest)->Flags2 = c.ArmOn ? kArmMarkingsShown : 0;
    PathRun& run = Run(kEast, 1, kWest, 1);
    EXPECT_EQ(run.Context.MarkingFollowed, c.Followed) << c.JunctionOn << c.ArmOn;
    EXPECT_EQ(follows(run), c.Followed) << c.JunctionOn << c.ArmOn;
  }
}

// A stored spiral is simplified into arcs: here its first piece, from the
// inner edge of the lanes east of the island to 22 m out at 106 degrees, is
// one arc (a bulge), the rest short straights out to the west exit. The
// corridor follows the arc itself, never its chord across the island.
TEST_F(VehiclePathTest, ASpiralMarkingStoredAsArcsIsFollowedRoundTheIsland) {
  ASSERT_TRUE(Make());
  junction_->Flags2 |= kJunctionMarkingsShown;
  ArmById(kWest)->Flags2 |= kArmMarkingsShown;
  Linage* line = AddSpiral(junction_.get(), ArmById(kWest), m_);
  auto* hidden = static_cast<LinagePolyline*>(HeaderOf(line->Polylines.Head)->Next);
  sPLine::Drop(&hidden->PLine);
  sPLine::Add(&hidden->PLine, 17 * m_, 0.0, 0.0, 0.5277);
  for (int32_t d = 106; d <= 170; d += 8) {
    const double a = d * kPi / 180, r = (22 + 7 * (d - 106) / 64.0) * m_;
    sPLine::Add(&hidden->PLine, r * std::cos(a), r * std::sin(a), 0.0, 0.0);
  }
  PathRun& run = Run(kEast, 0, kWest, 0);
  ASSERT_EQ(run.Result, 1);
  ASSERT_TRUE(run.Context.MarkingFollowed);
  const double apron = 17 * m_;
  for (const std::vector<sPoint>* edge : {&run.Edge1, &run.Edge2})
    for (const sPoint& p : *edge) ASSERT_GT(Radius(p), apron - 1e-3 * m_) << p.x / m_ << " " << p.y / m_;
  for (const sPoint& p : Points(run.Path))
    EXPECT_TRUE(InsideCorridor(run.Edge1, run.Edge2, p, CorvaldCadEntity::_1mm(junction_.get())))
        << p.x / m_ << " " << p.y / m_;
}

// Following a marking to an exit lane that is not the last, edge 1 runs
// round the lane's circle (17 m) between its two tangent points only when
// they lie more than 5 degrees apart; from 26 m out the tangent points lie
// 49 degrees on from the start and 49 degrees back from the end.
TEST_F(VehiclePathTest, AMarkedFirstEdgeLeavesOutAnArcOfUnderFiveDegrees) {
  ASSERT_TRUE(Make());
  junction_->Flags2 |= kJunctionMarkingsShown;
  ArmById(kWest)->Flags2 |= kArmMarkingsShown;
  AddSpiral(junction_.get(), ArmById(kWest), m_);
  struct Case {
    double EndDegrees;
    bool Arc;
  };
  for (const Case& c : {Case{100, false}, Case{200, true}}) {
    sPLine entry, exit;
    sPLine::Add(&entry, 26 * m_, -5 * m_);
    sPLine::Add(&entry, 26 * m_, 0.0);
    const double a = c.EndDegrees * kPi / 180;
    sPLine::Add(&exit, 40 * m_ * std::cos(a), 40 * m_ * std::sin(a));
    sPLine::Add(&exit, 26 * m_ * std::cos(a), 26 * m_ * std::sin(a));
    JunctionPathData request;
    request.EntryLane = 0;
    CirculatingPathContext context;
    context.Roundabout = AsRoundabout(junction_.get());
    context.EntryArm = ArmById(kEast);
    context.ExitArm = ArmById(kWest);
    context.Request = &request;
    context.EntryEdge1 = &entry;
    context.ExitEdge1 = &exit;
    context.Step = 0.3 * m_;
    context.ExitLaneLast = false;
    ASSERT_TRUE(BuildMarkedCirculatingEdge(&context)) << c.EndDegrees;
    int32_t onCircle = 0;
    for (const sPoint& p : Points(entry)) onCircle += std::fabs(Radius(p) - 17 * m_) < 1e-3 * m_ ? 1 : 0;
    EXPECT_EQ(onCircle > 2, c.Arc) << c.EndDegrees << " " << onCircle;
    sPLine::Drop(&entry);
    sPLine::Drop(&exit);
    ReleaseCirculatingMarkingLine(&context);
  }
}

TEST(VehiclePathHelpersTest, FitSplineThroughPointsLinksWithHandlesOfTheRatio) {
  const sPoint p{0, 0, 0}, q{100, 0, 0};
  sPLine line, h1, h2;
  EXPECT_EQ(FitSplineThroughPoints(&line, 1, 100, &p, 0, &q, 0, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(FitSplineThroughPoints(&line, 1, 0, &p, 0, &q, 0, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(FitSplineThroughPoints(&line, 1, 10, nullptr, 0, &q, 0, nullptr, nullptr, nullptr), -1);
  EXPECT_TRUE(sPLine::IsEmpty(&line));
  ASSERT_EQ(FitSplineThroughPoints(&line, 1, 30, &p, kPi / 2, &q, -kPi / 2, nullptr, &h1, &h2), 1);
  EXPECT_EQ(sPLine::Vertexes(&line), 3);  // trunc(100 / 30)
  EXPECT_NEAR(line.FirstVertex->x, 0, 1e-9);
  EXPECT_NEAR(line.LastVertex->x, 100, 1e-9);
  // No ratio is 0.35: handles 35 along the directions.
  ASSERT_EQ(sPLine::Vertexes(&h1), 2);
  EXPECT_NEAR(h1.LastVertex->y, 35, 1e-9);
  EXPECT_NEAR(h2.FirstVertex->x, 100, 1e-9);
  EXPECT_NEAR(h2.LastVertex->y, 35, 1e-9);
  sPLine::Drop(&h1);
  const double ratio = 0.55;
  ASSERT_EQ(FitSplineThroughPoints(&line, 1, 10, &p, 0, &q, 0, &ratio, &h1, nullptr), 1);
  EXPECT_NEAR(h1.LastVertex->x, 55, 1e-9);
  for (auto* l : {&line, &h1, &h2}) sPLine::Drop(l);
}

TEST(VehiclePathHelpersTest, TrimPolylineAtLineFallsBackAsAsked) {
  struct Case {
    const char* Name;
    double LineX;  // x of a vertical cutter from y 1 to y 3 (misses) or -1 to 1 (crosses)
    bool Crosses;
    int32_t Fallback;
    bool Result;
    double EndX;
  };
  for (const Case& c : {Case{"crossing", 4, true, 0, true, 4}, Case{"miss fails", 4, false, 0, false, 10},
                        Case{"miss first", 4, false, 1, true, 4}, Case{"miss last", 4, false, -1, true, 6}}) {
    sPLine line, cutter;
    sPLine::Add(&line, 0.0, 0.0);
    sPLine::Add(&line, 10.0, 0.0);
    if (c.Crosses) {
      sPLine::Add(&cutter, c.LineX, -1.0);
      sPLine::Add(&cutter, c.LineX, 1.0);
    } else {
      sPLine::Add(&cutter, c.LineX, 1.0);
      sPLine::Add(&cutter, c.LineX + 2, 3.0);
    }
    EXPECT_EQ(TrimPolylineAtLine(&line, &cutter, c.Fallback, 1, nullptr), c.Result) << c.Name;
    EXPECT_NEAR(line.LastVertex->x, c.EndX, 1e-9) << c.Name;
    sPLine::Drop(&line);
    sPLine::Drop(&cutter);
  }
}

TEST(VehiclePathHelpersTest, CircleThroughPolylineEndFindsTheEndArc) {
  sPLine arc;
  for (int32_t d = 0; d <= 90; d += 10) sPLine::Add(&arc, 5 + 20 * std::cos(d * kPi / 180), 20 * std::sin(d * kPi / 180));
  sPoint centre{};
  EXPECT_NEAR(CircleThroughPolylineEnd(&arc, 0, &centre), 20, 1e-9);
  EXPECT_NEAR(centre.x, 5, 1e-9);
  // Back along the line by whole chords: the same circle.
  EXPECT_NEAR(CircleThroughPolylineEnd(&arc, 40 * std::sin(5 * kPi / 180), &centre), 20, 1e-6);
  sPLine two;
  sPLine::Add(&two, 0.0, 0.0);
  sPLine::Add(&two, 1.0, 0.0);
  EXPECT_EQ(CircleThroughPolylineEnd(&two, 0, &centre), 0);
  sPLine::Drop(&arc);
  sPLine::Drop(&two);
}

// The calculation's test path names real arms: from the first table arm's
// entry round to the next arm's exit, its corridor edges and its path left
// in the diagnostic lines.
TEST_F(VehiclePathTest, TheTestPathRunsFromTheFirstArmToTheNext) {
  ASSERT_TRUE(Make());
  JunctionArm* first = junction_->ArmTable[0].Arm;
  ASSERT_NE(first, nullptr);
  junction_->DiagnosticSwitches = kDiagnosticTestVehiclePath | kDiagnosticKeepLines;
  ClearDiagnosticLines(junction_.get());
  CalculateJunctionTestVehiclePath(junction_.get());
  ASSERT_EQ(junction_->DiagnosticLineCount, 3);
  const std::vector<sPoint> path = Points(junction_->DiagnosticLines[2]);
  ASSERT_GE(path.size(), 2u);
  const JunctionArm* next = GetNextArm(junction_.get(), first, kArmExcluded | kArmNoExit);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, first);
  // Out along each arm beyond the outside edge, nearer that arm than any
  // other.
  auto nearestArm = [&](const sPoint& p) {
    const JunctionArm* best = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
      const JunctionArm* arm = junction_->ArmTable[i].Arm;
      if (!best || Distance2D(&p, &arm->IntersectPoint) < Distance2D(&p, &best->IntersectPoint)) best = arm;
    }
    return best;
  };
  EXPECT_GT(Radius(path.front()), 27 * m_);
  EXPECT_GT(Radius(path.back()), 27 * m_);
  EXPECT_EQ(nearestArm(path.front()), first);
  EXPECT_EQ(nearestArm(path.back()), next);
  // Without the switch nothing runs.
  junction_->DiagnosticSwitches = kDiagnosticKeepLines;
  ClearDiagnosticLines(junction_.get());
  CalculateJunctionTestVehiclePath(junction_.get());
  EXPECT_EQ(junction_->DiagnosticLineCount, 0);
}

TEST_F(VehiclePathTest, CirculatoryLaneRadiusCountsAtMostTheLanesThereAre) {
  ASSERT_TRUE(Make());
  struct Case {
    int32_t N;
    double Metres;
  };
  for (const Case& c : {Case{0, 17}, Case{1, 22}, Case{2, 27}, Case{3, 27}, Case{40, 27}, Case{-2, 17}})
    EXPECT_NEAR(CirculatoryLaneRadius(junction_.get(), c.N), c.Metres * m_, 1e-9 * m_) << c.N;
}

}  // namespace
