// The roundabout through-path builder: where its path starts and ends, how
// chords that cut through an edge line bend it, the control points it hands
// the spline, the spline it picks and how many points that spline gives,
// and the degenerate lines that give no path at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "db/DB_JunctionRecords.h"
#include "dwg/DWG_Splines.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

using testing_support::EngineTest;

struct Xy {
  double x, y;
};

void Fill(sPLine* line, const std::vector<Xy>& points) {
  sPLine::Drop(line);
  for (const Xy& p : points) sPLine::Add(line, p.x, p.y, 0.0);
}

std::vector<Xy> Straight(double y, double from, double to, double step) {
  std::vector<Xy> out;
  for (double x = from; x <= to + 1e-9; x += step) out.push_back({x, y});
  return out;
}

std::vector<Xy> OutputOf(const RoundaboutPath& path) {
  std::vector<Xy> out;
  const cSpline* s = path.Output();
  for (int32_t i = 0; s && i < s->GetSplinePointCount(); ++i) out.push_back({s->GetSplinePoint(i)->x, s->GetSplinePoint(i)->y});
  return out;
}

void ExpectPoints(const std::vector<Xy>& got, const std::vector<Xy>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << name << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << name << " point " << i;
  }
}

class RoundaboutPathTest : public EngineTest {
 protected:
  void TearDown() override {
    sPLine::Drop(&a_);
    sPLine::Drop(&b_);
    EngineTest::TearDown();
  }
  sPLine a_, b_;
};

// B with a bump of three vertices that the straight first chord cuts
// through; A far off above it.
std::vector<Xy> BumpedLine() {
  return {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 5}, {50, 8}, {60, 5}, {70, 0}, {80, 0}, {90, 0}, {100, 0}};
}

// Mode 0 hands back the control polygon itself, which shows what the path
// points became.
TEST_F(RoundaboutPathTest, ControlPointsOfSmallEdgeLines) {
  struct Case {
    const char* name;
    std::vector<Xy> a, b;
    double step;
    std::vector<Xy> control;
    int32_t pathPoints;
  };
  const std::vector<Case> cases = {
      // No chord crosses a line twice: only the start and end points stay,
      // between two lead-in points (2F, F) and two lead-out points (F, 2F),
      // F = 2E = 2. Start and end sit a step in, a 500th across towards A.
      {"parallel lines",
       Straight(10, 0, 100, 10),
       Straight(0, 0, 100, 10),
       1.0,
       {{-4, 0}, {-2, 0}, {10, 0.02}, {90, 0.02}, {102, 0}, {104, 0}},
       2},
      // The first chord cuts through B's bump: its apex (50, 8) pushed a
      // step out becomes a third point, which is split 5 % towards each
      // neighbour.
      {"one bump",
       Straight(50, 0, 100, 10),
       BumpedLine(),
       1.0,
       {{-4, 0}, {-2, 0}, {10, 0.1}, {48, 8.555}, {52, 8.555}, {90, 0.1}, {102, 0}, {104, 0}},
       3},
      // B doubles back at its start, so the start point falls between the
      // two lead-in points and is left out.
      {"start between lead-ins",
       {{0, 10}, {-1, 10}, {3, 10}, {50, 10}, {100, 10}},
       {{0, 0}, {-1, 0}, {3, 0}, {50, 0}, {100, 0}},
       4.0,
       {{4, 0}, {2, 0}, {50, 0.02}, {102, 0}, {104, 0}},
       2},
  };
  for (const Case& c : cases) {
    Fill(&a_, c.a);
    Fill(&b_, c.b);
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, 5 * c.step, c.step, 1.0);
    ASSERT_TRUE(path.Build(0, 0, 0, 0)) << c.name;
    EXPECT_EQ(path.Mode(), 0) << c.name;
    EXPECT_EQ(path.PathPointCount(), c.pathPoints) << c.name;
    ExpectPoints(OutputOf(path), c.control, c.name);
    // Not evaluated: no copy of the control points is kept.
    sPLine controls;
    EXPECT_FALSE(path.AppendControlPointsTo(&controls, false)) << c.name;
    EXPECT_EQ(path.Base()->GetSplinePointCount(), 0) << c.name;
  }
}

TEST_F(RoundaboutPathTest, TheStartAndEndPointsAreFixedAndKeyedToEitherEnd) {
  Fill(&a_, Straight(50, 0, 100, 10));
  Fill(&b_, BumpedLine());
  RoundaboutPath path(1.0);
  path.SetInputs(&a_, &b_, 5, 1, 1);
  ASSERT_TRUE(path.Build(0, 0, 0, 0));
  ASSERT_EQ(path.PathPointCount(), 3);
  EXPECT_TRUE(path.PathPoint(0)->Fixed);
  EXPECT_EQ(path.PathPoint(0)->Key, 0);
  EXPECT_TRUE(path.PathPoint(2)->Fixed);
  EXPECT_EQ(path.PathPoint(2)->Key, 1e9);
  // The apex: keyed by B's length up to the vertex before it, (40, 5).
  const RoundaboutPathPoint* apex = path.PathPoint(1);
  EXPECT_FALSE(apex->Fixed);
  EXPECT_EQ(apex->LineKey, b_.FirstVertex);
  EXPECT_EQ(apex->Vertex->x, 50);
  EXPECT_NEAR(apex->Key, 30 + std::hypot(10, 5), 1e-9);
  EXPECT_NEAR(apex->Point.y, 9, 1e-9);
}

TEST_F(RoundaboutPathTest, EvaluatedPointsFollowTheSpacingWithAFloorOf400) {
  Fill(&a_, Straight(10, 0, 100, 10));
  Fill(&b_, Straight(0, 0, 100, 10));
  // The control polygon is 108 long (plus a trace from the start and end
  // points lying a 500th off B).
  struct Case {
    double spacing;
    int32_t points;
  };
  for (const Case& c : {Case{1.0, 400}, Case{0.1, 1080}, Case{0.0, 400}}) {
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, c.spacing, 1, 1);
    ASSERT_TRUE(path.Build(2, 0, 0, 0)) << c.spacing;
    EXPECT_EQ(path.Output()->GetSplinePointCount(), c.points) << c.spacing;
    // The evaluated build keeps its six control points.
    EXPECT_EQ(path.Base()->GetSplinePointCount(), 6) << c.spacing;
    sPLine out;
    ASSERT_TRUE(path.AppendPathTo(&out, false));
    EXPECT_EQ(sPLine::Vertexes(&out), c.points);
    sPLine::Drop(&out);
  }
}

TEST_F(RoundaboutPathTest, EachModePicksItsSplineAndTensionZeroMeans035) {
  Fill(&a_, Straight(50, 0, 100, 10));
  Fill(&b_, BumpedLine());
  auto build = [&](int32_t mode, double tension) {
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, 5, 1, 1);
    EXPECT_TRUE(path.Build(mode, 2, 4, tension)) << mode;
    EXPECT_EQ(path.Mode(), mode);
    return OutputOf(path);
  };
  for (int32_t mode : {1, 2, 3, 4, 5, 6}) EXPECT_GE(build(mode, 0.35).size(), 400u) << mode;
  const std::vector<Xy> given = build(2, 0.35);
  for (double tension : {0.0, -1.0}) ExpectPoints(build(2, tension), given, "tension 0 or below");
  const std::vector<Xy> other = build(2, 1.0);
  ASSERT_EQ(other.size(), given.size());
  double moved = 0;
  for (size_t i = 0; i < given.size(); ++i) moved = std::max(moved, std::fabs(other[i].y - given[i].y));
  EXPECT_GT(moved, 1e-3);
}

// The cubic modes evaluate the cubic spline through the control points of
// the one-bump lines (those mode 0 hands back) with the end condition of
// their mode: 3 the condition 3, 4 the natural one, 6 the two factors as
// custom end and inner diagonals, any other mode condition 2; a polygon of
// 110 drawing units at a spacing of 5 gives the least count, 400 points.
TEST_F(RoundaboutPathTest, EachCubicModeEvaluatesTheSplineOfItsEndCondition) {
  Fill(&a_, Straight(50, 0, 100, 10));
  Fill(&b_, BumpedLine());
  const std::vector<sPoint> control = {{-4, 0, 0},        {-2, 0, 0},  {10, 0.1, 0},  {48, 8.555, 0},
                                       {52, 8.555, 0}, {90, 0.1, 0}, {102, 0, 0}, {104, 0, 0}};
  auto reference = [&](int32_t condition) {
    cCubicSpline spline(1.0, condition);
    spline.SetCustomDiagonals(3.0, 4.5);
    EXPECT_TRUE(spline.MakeSpline(400, control.data(), static_cast<int32_t>(control.size()), 0)) << condition;
    std::vector<Xy> out;
    for (int32_t i = 0; i < spline.GetSplinePointCount(); ++i)
      out.push_back({spline.GetSplinePoint(i)->x, spline.GetSplinePoint(i)->y});
    return out;
  };
  const struct {
    int32_t mode;
    int32_t condition;
  } cases[] = {{3, 3}, {4, 1}, {5, 2}, {7, 2}, {6, 0}};
  for (const auto& c : cases) {
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, 5, 1, 1);
    ASSERT_TRUE(path.Build(c.mode, 3.0, 4.5, 0)) << c.mode;
    const std::vector<Xy> got = OutputOf(path);
    ASSERT_EQ(got.size(), 400u) << c.mode;
    const std::string name = "mode " + std::to_string(c.mode);
    ExpectPoints(got, reference(c.condition), name.c_str());
  }
  // The conditions bend the ends apart: each mode's curve is its own.
  const std::vector<Xy> natural = reference(1), three = reference(3), two = reference(2), custom = reference(0);
  for (const std::vector<Xy>* other : {&three, &two, &custom}) {
    double apart = 0;
    for (size_t i = 0; i < natural.size(); ++i) apart = std::max(apart, std::fabs((*other)[i].y - natural[i].y));
    EXPECT_GT(apart, 1e-3);
  }
}

// A corridor bent half round a circle of 20 between radii 20 (B) and 30
// (A): the path hugs the inner line from outside and never leaves the
// corridor.
TEST_F(RoundaboutPathTest, APathThroughABentCorridorStaysBetweenItsLines) {
  for (bool clockwise : {true, false}) {
    std::vector<Xy> inner, outer;
    for (int32_t d = 0; d <= 180; ++d) {
      const double t = (clockwise ? 180 - d : 180 + d) * std::numbers::pi / 180;
      inner.push_back({20 * std::cos(t), 20 * std::sin(t)});
      outer.push_back({30 * std::cos(t), 30 * std::sin(t)});
    }
    Fill(&a_, outer);
    Fill(&b_, inner);
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, 5 * 0.3, 0.3, 1);
    ASSERT_TRUE(path.Build(2, 0, 0, 0.35)) << clockwise;
    EXPECT_GT(path.PathPointCount(), 3) << clockwise;
    EXPECT_GE(path.Passes(), 2) << clockwise;
    EXPECT_LE(path.Passes(), RoundaboutPath::kCapacity) << clockwise;
    const std::vector<Xy> points = OutputOf(path);
    ASSERT_GE(points.size(), 400u);
    for (size_t i = 0; i < points.size(); ++i) {
      const double r = std::hypot(points[i].x, points[i].y);
      EXPECT_GE(r, 20 - 1e-6) << clockwise << " point " << i;
      EXPECT_LE(r, 30) << clockwise << " point " << i;
    }
  }
}

// The path over B's bump passes 9 units from (50, 0): inside a circle of
// radius 12 there. Told to keep out of that circle, the builder pins the
// spline just outside it; a circle that reaches past line A cannot be kept
// out of without crossing A, and gives no path.
TEST_F(RoundaboutPathTest, AKeepOutCircleHoldsThePathOutsideItOrGivesNone) {
  auto deepest = [](const std::vector<Xy>& points, double radius) {
    double inside = -1e9;
    for (const Xy& p : points) inside = std::max(inside, radius - std::hypot(p.x - 50, p.y));
    return inside;
  };
  Fill(&a_, Straight(40, 0, 100, 10));
  Fill(&b_, BumpedLine());
  const sPoint centre{50, 0, 0};
  {
    RoundaboutPath free(1.0);
    free.SetInputs(&a_, &b_, 5, 1, 1);
    ASSERT_TRUE(free.Build(2, 0, 0, 0.35));
    EXPECT_GT(deepest(OutputOf(free), 12), 2.5);
  }
  RoundaboutPath kept(1.0);
  kept.SetInputs(&a_, &b_, 5, 1, 1);
  kept.SetKeepOut(&centre, 12, 0.01);
  ASSERT_TRUE(kept.Build(2, 0, 0, 0.35));
  EXPECT_LE(deepest(OutputOf(kept), 12), 0.01);
  // Past A (y = 40): a path round the circle would leave the corridor.
  RoundaboutPath blocked(1.0);
  blocked.SetInputs(&a_, &b_, 5, 1, 1);
  blocked.SetKeepOut(&centre, 45, 0.01);
  EXPECT_FALSE(blocked.Build(2, 0, 0, 0.35));
  EXPECT_EQ(blocked.Output(), nullptr);
  sPLine out;
  EXPECT_FALSE(blocked.AppendPathTo(&out, false));
}

TEST_F(RoundaboutPathTest, LinesThatCannotCarryAPathGiveNone) {
  struct Case {
    const char* name;
    std::vector<Xy> a, b;
    double step;
  };
  const std::vector<Case> cases = {
      {"A empty", {}, Straight(0, 0, 100, 10), 1},
      {"B a single vertex", Straight(10, 0, 100, 10), {{0, 0}}, 1},
      {"too short for the step", Straight(10, 0, 20, 10), Straight(0, 0, 20, 10), 25},
  };
  for (const Case& c : cases) {
    Fill(&a_, c.a);
    Fill(&b_, c.b);
    RoundaboutPath path(1.0);
    path.SetInputs(&a_, &b_, 5, c.step, 1);
    EXPECT_FALSE(path.Build(2, 0, 0, 0)) << c.name;
    EXPECT_EQ(path.Output(), nullptr) << c.name;
    sPLine out;
    EXPECT_FALSE(path.AppendPathTo(&out, false)) << c.name;
    EXPECT_EQ(out.FirstVertex, nullptr) << c.name;
    sPLine::Drop(&out);
  }
  RoundaboutPath none(1.0);
  EXPECT_FALSE(none.Build(2, 0, 0, 0));
}

TEST_F(RoundaboutPathTest, PathPointsRefuseRepeatsOfAVertexAndPruningKeepsTheEnds) {
  Fill(&b_, BumpedLine());
  const sPLineVertex* v = b_.FirstVertex->Next->Next;
  RoundaboutPath path(1.0);
  const sPoint p{1, 2, 0};
  EXPECT_TRUE(path.AddPathPoint(&p, 0, nullptr, nullptr, true));
  EXPECT_TRUE(path.AddPathPoint(&p, 5, v, b_.FirstVertex, false));
  EXPECT_FALSE(path.AddPathPoint(&p, 6, v, b_.FirstVertex, false));  // same vertex
  EXPECT_TRUE(path.AddPathPoint(&p, 7, v, b_.FirstVertex, true));    // a fixed one may
  EXPECT_EQ(path.PathPointCount(), 3);
  // Duplicates: point 1 repeats point 2's vertex and goes; the fixed ends stay.
  EXPECT_TRUE(path.PrunePathPoints(1));
  ASSERT_EQ(path.PathPointCount(), 2);
  EXPECT_TRUE(path.PathPoint(0)->Fixed);
  EXPECT_TRUE(path.PathPoint(1)->Fixed);
  EXPECT_FALSE(path.PrunePathPoints(3));
  // The list holds 50 points at most.
  RoundaboutPath full(1.0);
  int32_t added = 0;
  for (int32_t i = 0; i < 60; ++i) added += full.AddPathPoint(&p, i, nullptr, nullptr, true);
  EXPECT_EQ(added, RoundaboutPath::kCapacity);
}

TEST_F(RoundaboutPathTest, EqualKeysKeepTheirOrder) {
  RoundaboutPath path(1.0);
  for (int32_t i = 0; i < 20; ++i) {
    const sPoint p{static_cast<double>(i), 0, 0};
    path.AddPathPoint(&p, i % 2 ? 1.0 : 2.0, nullptr, nullptr, true);
  }
  path.SortPathPoints();
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(path.PathPoint(i)->Point.x, 2 * i + 1) << i;
    EXPECT_EQ(path.PathPoint(10 + i)->Point.x, 2 * i) << i;
  }
}

TEST_F(RoundaboutPathTest, ChordCrossingsWalkOnAfterEachCrossingAndStopAt50) {
  // A zigzag across y = 0: every segment crosses the chord once.
  std::vector<Xy> zigzag;
  for (int32_t i = 0; i <= 80; ++i) zigzag.push_back({static_cast<double>(i), i % 2 ? 1.0 : -1.0});
  Fill(&b_, zigzag);
  const sPoint p{-1, 0, 0}, q{100, 0, 0};
  RoundaboutPath path(1.0);
  EXPECT_TRUE(path.CollectChordCrossings(b_.FirstVertex, b_.LastVertex, true, nullptr, &p, &q));
  ASSERT_EQ(path.CrossingCount(), RoundaboutPath::kCapacity);
  for (int32_t i = 0; i < path.CrossingCount(); ++i) {
    const ChordCrossing* c = path.Crossing(i);
    EXPECT_NEAR(c->Point.x, i + 0.5, 1e-9) << i;
    EXPECT_EQ(c->LineKey, b_.FirstVertex) << i;
    if (i) {
      EXPECT_GT(c->Distance, path.Crossing(i - 1)->Distance) << i;
    }
  }
  // A chord that stops short of the line crosses nothing.
  path.ClearCrossings();
  const sPoint r{-5, 0, 0}, s{-2, 0, 0};
  EXPECT_FALSE(path.CollectChordCrossings(b_.FirstVertex, b_.LastVertex, true, nullptr, &r, &s));
  EXPECT_EQ(path.CrossingCount(), 0);
}

TEST_F(RoundaboutPathTest, TheApexNeedsMoreThanTwoSegmentsBetweenCrossings) {
  Fill(&b_, BumpedLine());
  auto at = [&](int32_t i) {
    const sPLineVertex* v = b_.FirstVertex;
    while (i-- > 0) v = v->Next;
    return v;
  };
  const sPoint p{10, 0.1, 0}, q{90, 0.1, 0};
  sPoint foot{};
  const sPLineVertex* apex = RoundaboutPath::FarthestVertexFromChord(at(3), at(7), &p, &q, &foot);
  ASSERT_NE(apex, nullptr);
  EXPECT_EQ(apex, at(5));
  EXPECT_NEAR(foot.x, 50, 1e-9);
  EXPECT_NEAR(foot.y, 0.1, 1e-9);
  EXPECT_EQ(RoundaboutPath::FarthestVertexFromChord(at(4), at(6), &p, &q, &foot), nullptr);  // two steps
  EXPECT_EQ(RoundaboutPath::FarthestVertexFromChord(at(4), at(5), &p, &q, &foot), nullptr);  // widened to two
  EXPECT_EQ(RoundaboutPath::FarthestVertexFromChord(at(4), at(4), &p, &q, &foot), nullptr);
}

// On a calculated four-arm roundabout every entry gets a path to each of
// the three other exits, and the fastest-path calculation's ring test keeps
// all of them; the same when driving on the left.
TEST_F(RoundaboutPathTest, EveryArmOfAFourArmRoundaboutGetsThreePaths) {
  for (int32_t convention : {1, 2}) {
    testing_support::PathDrawing drawing;
    testing_support::OwnedJunction junction =
        testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
    junction->HostData.DrivingConvention = convention;
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    auto standard = roundabout_steps::AttachBlankStandard(junction.get());
    const int32_t n = roundabout_steps::RunStepsToYieldLines(junction.get());
    ASSERT_EQ(n, 4);
    for (int32_t i = 0; i < n; ++i) {
      JunctionArm* entry = junction->ArmTable[i].Arm;
      FreeArmFastestPaths(entry);
      int32_t count = 0;
      for (int32_t j = 0; j < n; ++j) {
        if (j == i) continue;
        const int32_t before = count;
        count = CalculateFastestPath(junction.get(), entry, j, count);
        EXPECT_EQ(count, before + 1) << convention << " entry " << i << " exit " << j;
      }
      for (int32_t k = 0; k < 3; ++k) {
        const JunctionArmFastestLineMinRadius& record = entry->FastestLines[k];
        // The path is drawn whole, from 20 m out on the entry to 20 m out
        // on the exit, with no vertex further than a metre from the next.
        double length = 0.0;
        for (const sPLineVertex* v = record.Path.FirstVertex; v && v->Next; v = v->Next) {
          const double step = Distance2D(&v->Point, &v->Next->Point);
          EXPECT_LE(step, 1.0 * m + 1e-9) << convention << " " << i << " " << k;
          length += step;
        }
        EXPECT_GE(length, 40 * m) << convention << " " << i << " " << k;
        EXPECT_GT(record.MinRadius, 0) << convention << " " << i << " " << k;
      }
    }
  }
}

}  // namespace
