// The construction helpers of the junction calculation: the tightest arc on
// a line, the clamping of the fastest-line offsets, crossing lines, the
// roundel width test, the design vehicle's swept radius and the speed text.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Circles.h"
#include "jtn/JTN_CalcHelpers.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

class JunctionCalcHelpersTest : public EngineTest {};

// Straight 20 m, a 30 m arc turning left through 60 degrees, straight 20 m
// (bulge arc between the two straights).
void StraightArcStraight(sPLine* line) {
  const double r = 30.0;
  const double sweep = kPi / 3;
  line->Add(-20.0, 0.0);
  line->Add(0.0, 0.0, 0.0, std::tan(sweep / 4));
  const sPoint end{r * std::sin(sweep), r - r * std::cos(sweep), 0};
  line->Add(end.x, end.y);
  line->Add(end.x + 20 * std::cos(sweep), end.y + 20 * std::sin(sweep));
}

// A curve of the given curvature from the origin and heading, traced in
// steps of 1 cm, with a vertex about every `step` (unevenness 1 lets a chord
// vary by half the step either way).
void TraceCurve(double (*curvature)(double), double length, double step, double unevenness, sPoint origin,
                double heading, sPLine* line) {
  double x = origin.x, y = origin.y, a = heading, s = 0.0, next = 0.0;
  uint32_t seed = 12345;
  line->Add(x, y);
  while (s < length) {
    const double h = 0.01;
    a += curvature(s + h / 2) * h;
    x += std::cos(a) * h;
    y += std::sin(a) * h;
    s += h;
    if (s >= next) {
      line->Add(x, y);
      seed = seed * 1664525u + 1013904223u;
      next = s + step * (1.0 + unevenness * ((seed >> 8) / 16777216.0 - 0.5));
    }
  }
}

// The search's circle is, to the bit, the smallest one measured by walking
// every vertex (its squared radius, middle point and centre).
void ExpectTheSameArc(double radius, const sPoint& middle, const sPoint& centre, double smallestSquared,
                      const sPoint& smallestMiddle, const sPoint& smallestCentre, const char* name) {
  EXPECT_EQ(radius, std::sqrt(smallestSquared)) << name;
  EXPECT_EQ(middle.x, smallestMiddle.x) << name;
  EXPECT_EQ(middle.y, smallestMiddle.y) << name;
  EXPECT_EQ(centre.x, smallestCentre.x) << name;
  EXPECT_EQ(centre.y, smallestCentre.y) << name;
}

TEST_F(JunctionCalcHelpersTest, TheTightestArcOfALineIsItsArc) {
  sPLine line;
  StraightArcStraight(&line);
  double radius = -1;
  sPoint middle{}, centre{};
  ASSERT_EQ(FindTightestArcOnPolyline(&line, &radius, &middle, &centre, 10.0, nullptr, nullptr, 0, nullptr), 1);
  EXPECT_NEAR(radius, 30.0, 0.3);
  EXPECT_NEAR(centre.x, 0.0, 0.3);
  EXPECT_NEAR(centre.y, 30.0, 0.3);
  sPLine::Drop(&line);
}

// The tightest arc is measured through points the line's own walk gives: its
// middle point is the walk's from some vertex, and so is its radius, also
// where the walk ends on an arc, runs over a repeated vertex or stops short
// of the line's end.
TEST_F(JunctionCalcHelpersTest, TheTightestArcIsMeasuredThroughTheLinesOwnWalk) {
  const struct {
    const char* name;
    double span;
    bool repeatAVertex;
    bool endEarly;  // the search ends at the arc's end vertex
    bool startLate;  // the search starts at the arc's start vertex
    bool chords;     // the arc drawn as straight chords of about a metre
  } cases[] = {
      {"the whole line", 10.0, false, false, false, false},
      {"a span ending on the arc", 7.0, false, false, true, false},
      {"a repeated vertex", 10.0, true, false, false, false},
      {"the search ending early", 6.0, false, true, false, false},
      {"chords of the arc", 10.0, false, false, false, true},
  };
  for (const auto& c : cases) {
    sPLine source, line;
    StraightArcStraight(&source);
    for (const sPLineVertex* v = source.FirstVertex; v; v = v->Next) {
      // The straight's end repeated: a segment of no length before the arc.
      if (c.repeatAVertex && v == source.FirstVertex->Next) line.Add(v->x, v->y);
      if (c.chords && v->Bulge != 0) {
        // Uneven chords, so that one stretch is the tightest.
        for (int32_t i = 0; i < 31; ++i) {
          const double a = -kPi / 2 + (kPi / 3) * (i + 0.3 * (i % 2)) / 31;
          line.Add(30 * std::cos(a), 30 + 30 * std::sin(a));
        }
        continue;
      }
      line.Add(v->x, v->y, 0.0, v->Bulge);
    }
    sPLine::Drop(&source);
    sPLineVertex* arcStart = line.LastVertex->Previous->Previous;
    const sPLineVertex* from = c.startLate ? arcStart : nullptr;
    const sPLineVertex* to = c.endEarly ? arcStart->Next : nullptr;
    double radius = -1;
    sPoint middle{}, centre{};
    ASSERT_EQ(FindTightestArcOnPolyline(&line, &radius, &middle, &centre, c.span, from, to, 0, nullptr), 1) << c.name;
    bool matched = false;
    for (sPLineVertex* v = line.FirstVertex; v && !matched; v = v->Next) {
      sPoint mid{}, far{}, k{};
      if (GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span / 2, nullptr, nullptr, &mid, nullptr) != 1 ||
          GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span, nullptr, nullptr, &far, nullptr) != 1)
        continue;
      if (mid.x != middle.x || mid.y != middle.y) continue;
      matched = true;
      const double r = std::sqrt(Circle3PRadiusSQRD(&v->Point, &mid, &far, &k));
      EXPECT_EQ(radius, r) << c.name;
      EXPECT_EQ(centre.x, k.x) << c.name;
      EXPECT_EQ(centre.y, k.y) << c.name;
    }
    EXPECT_TRUE(matched) << c.name;
    EXPECT_NEAR(radius, 30.0, 0.5) << c.name;
    sPLine::Drop(&line);
  }
}

// Long lines of short straight segments, as the evaluated fastest paths are:
// the search gives the circle the line's own walk gives at some vertex, and
// no vertex's circle is smaller (the first of equals wins). Every vertex is
// measured here, whatever the search leaves out.
TEST_F(JunctionCalcHelpersTest, TheTightestArcOfADenseLineIsTheSmallestOfEveryVertexsCircle) {
  const struct {
    const char* name;
    double (*curvature)(double s);
    double length, step, unevenness, span;
    sPoint origin;
    double heading;
    bool partOnly;  // the search from a quarter of the vertices to three quarters
  } cases[] = {
      {"a bend tightest in its middle", [](double s) { return 1.0 / (20.0 + 0.01 * (s - 100) * (s - 100)); }, 200, 0.3,
       0, 10, {0, 0, 0}, 0.3, false},
      {"an S of even chords", [](double s) { return 0.05 * std::sin(s / 15); }, 150, 0.25, 0, 8, {0, 0, 0}, 0.0, false},
      {"an S of uneven chords", [](double s) { return 0.05 * std::sin(s / 15); }, 150, 0.25, 1.2, 8, {0, 0, 0}, 1.0,
       false},
      {"a circle all along", [](double) { return 1.0 / 25.0; }, 120, 0.3, 0, 10, {0, 0, 0}, 0.7, false},
      {"a straight along the x axis into a gentle bend",
       [](double s) { return s < 60 ? 0.0 : 1.0 / (400.0 + 10 * (s - 60)); }, 120, 0.5, 0, 12, {0, 0, 0}, 0.0, false},
      {"a bend far from the origin", [](double s) { return 1.0 / (20.0 + 0.01 * (s - 100) * (s - 100)); }, 200, 0.3,
       0.5, 10, {512345.0, 6789012.0, 0}, 2.0, false},
      {"part of the line", [](double s) { return 1.0 / (20.0 + 0.01 * (s - 60) * (s - 60)); }, 200, 0.3, 0.3, 10,
       {0, 0, 0}, -0.4, true},
  };
  for (const auto& c : cases) {
    sPLine line;
    TraceCurve(c.curvature, c.length, c.step, c.unevenness, c.origin, c.heading, &line);
    const int32_t count = sPLine::Vertexes(&line);
    sPLineVertex* from = nullptr;
    sPLineVertex* to = nullptr;
    if (c.partOnly) {
      from = sPLine::GetVertex(&line, count / 4);
      to = sPLine::GetVertex(&line, 3 * count / 4);
    }
    double radius = -1;
    sPoint middle{}, centre{};
    ASSERT_EQ(FindTightestArcOnPolyline(&line, &radius, &middle, &centre, c.span, from, to, 0, nullptr), 1) << c.name;
    // Every vertex from the first, while its far point lies on the line and,
    // after the first, before the search's last vertex (the lengths to the
    // line's end summed from the end, as the search sums them).
    std::vector<sPLineVertex*> vertices;
    for (sPLineVertex* v = from ? from : line.FirstVertex; v; v = v->Next) vertices.push_back(v);
    std::vector<double> remaining(vertices.size() + 1, 0.0);
    for (size_t i = vertices.size(); i-- > 0;)
      remaining[i] = sPLineVertexLength(&line, vertices[i]) + remaining[i + 1];
    double endLength = 0.0;
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == to) endLength = remaining[i];
    double best = 0;
    bool found = false;
    sPoint bestMiddle{}, bestCentre{};
    for (size_t i = 0; i < vertices.size(); ++i) {
      sPLineVertex* v = vertices[i];
      if (remaining[i] < c.span || (i > 0 && remaining[i] - endLength < c.span)) break;
      sPoint mid{}, far{}, k{};
      if (GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span / 2, nullptr, nullptr, &mid, nullptr) != 1 ||
          GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span, nullptr, nullptr, &far, nullptr) != 1)
        break;
      const double r2 = Circle3PRadiusSQRD(&v->Point, &mid, &far, &k);
      if (std::isfinite(r2) && (!found || r2 < best)) {
        found = true;
        best = r2;
        bestMiddle = mid;
        bestCentre = k;
      }
      if (v == to) break;
    }
    ASSERT_TRUE(found) << c.name;
    ExpectTheSameArc(radius, middle, centre, best, bestMiddle, bestCentre, c.name);
    sPLine::Drop(&line);
  }
}

// With a centre limit only circles whose centres keep to it count: the
// search gives the smallest circle that counts, the first of equals, as
// measuring every vertex gives it, also where the limit leaves out the
// line's tightest circles (and the screening must look past them).
TEST_F(JunctionCalcHelpersTest, TheTightestArcWithinACentreLimitIsTheSmallestCircleThatCounts) {
  const struct {
    const char* name;
    double (*curvature)(double s);
    double length, step, unevenness, span;
    double limit;  // > 0 leaves out centres within the circle, < 0 those outside it
    sPoint limitCentre;
  } cases[] = {
      // The S turns left about (8.5, 20.8), right about (51.1, 34.7) and
      // left again about (68.1, 76.3), each as tight.
      {"the first left turn left out", [](double s) { return 0.05 * std::sin(s / 15); }, 150, 0.25, 0.5, 8, 5,
       {8.5, 20.8, 0}},
      {"only centres near the right turn", [](double s) { return 0.05 * std::sin(s / 15); }, 150, 0.25, 0.5, 8,
       -6, {51.1, 34.7, 0}},
      {"an S of uneven chords, the right turn left out", [](double s) { return 0.05 * std::sin(s / 15); }, 150,
       0.25, 1.2, 8, 5, {51.1, 34.7, 0}},
      // The bend is tightest about (39.5, 39.8), its centres 4 m away 20 m
      // either side.
      {"the tightest middle of a bend left out",
       [](double s) { return 1.0 / (20.0 + 0.01 * (s - 100) * (s - 100)); }, 200, 0.3, 0.3, 10, 1.5,
       {39.5, 39.8, 0}},
      {"a limit that leaves every circle in", [](double s) { return 1.0 / (20.0 + 0.01 * (s - 100) * (s - 100)); },
       200, 0.3, 0, 10, -1000, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    sPLine line;
    TraceCurve(c.curvature, c.length, c.step, c.unevenness, {0, 0, 0}, 0.0, &line);
    const sPoint limitCentre = c.limitCentre;
    // Every vertex, measured through the line's own walk, while its far
    // point lies on the line.
    double best = 0;
    bool found = false, excluded = false;
    sPoint bestMiddle{}, bestCentre{};
    for (sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      sPoint mid{}, far{}, k{};
      if (sPLineLength(&line, v) < c.span ||
          GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span / 2, nullptr, nullptr, &mid, nullptr) != 1 ||
          GetPointAlongOnsPLine(&line, v, 0.0, 0, 0, c.span, nullptr, nullptr, &far, nullptr) != 1)
        break;
      const double r2 = Circle3PRadiusSQRD(&v->Point, &mid, &far, &k);
      if (!std::isfinite(r2)) continue;
      const double outside = PointInCircle(&limitCentre, std::fabs(c.limit), &k);
      if ((c.limit > 0 && outside <= 0) || (c.limit < 0 && outside > 0)) {
        excluded = true;
        continue;
      }
      if (!found || r2 < best) {
        found = true;
        best = r2;
        bestMiddle = mid;
        bestCentre = k;
      }
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(excluded, c.limit > -1000) << c.name;
    double radius = -1;
    sPoint middle{}, centre{};
    ASSERT_EQ(FindTightestArcOnPolyline(&line, &radius, &middle, &centre, c.span, nullptr, nullptr, c.limit,
                                        &limitCentre),
              1)
        << c.name;
    ExpectTheSameArc(radius, middle, centre, best, bestMiddle, bestCentre, c.name);
    sPLine::Drop(&line);
  }
}

// The search goes on past a vertex while it is not the end vertex and lies
// at least a span before it: the first vertex less than a span before the
// end vertex is measured too, its far point beyond the end vertex.
TEST_F(JunctionCalcHelpersTest, TheTightestArcSearchEndsWithTheFirstVertexWithinASpanOfTheEndVertex) {
  // Straight east 3 m, then north 3 m; a span of 2.
  const sPoint points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}};
  const struct {
    const char* name;
    int32_t endVertex;
    bool corner;  // the circle of (2, 0), (3, 0) and (3, 1) is measured
  } cases[] = {
      // (1, 0) lies 2 before (3, 0): the search goes on to (2, 0).
      {"ending at the corner", 3, true},
      // (1, 0) lies 1 before (2, 0): the search ends with it.
      {"ending before the corner", 2, false},
  };
  for (const auto& c : cases) {
    sPLine line;
    for (const sPoint& p : points) line.Add(p.x, p.y);
    const sPLineVertex* end = line.FirstVertex;
    for (int32_t i = 0; i < c.endVertex; ++i) end = end->Next;
    double radius = -1;
    sPoint middle{}, centre{};
    const int32_t result = FindTightestArcOnPolyline(&line, &radius, &middle, &centre, 2.0, nullptr, end, 0, nullptr);
    if (c.corner) {
      ASSERT_EQ(result, 1) << c.name;
      // The right angle at (3, 0): the hypotenuse from (2, 0) to (3, 1) is
      // the diameter.
      EXPECT_NEAR(radius, std::sqrt(2.0) / 2, 1e-12) << c.name;
      EXPECT_NEAR(centre.x, 2.5, 1e-12) << c.name;
      EXPECT_NEAR(centre.y, 0.5, 1e-12) << c.name;
      EXPECT_NEAR(middle.x, 3, 1e-12) << c.name;
      EXPECT_NEAR(middle.y, 0, 1e-12) << c.name;
    } else if (result == 1) {
      // Only points of the straight were measured: a circle far wider, if
      // its three points make one at all.
      EXPECT_GT(radius, 1000) << c.name;
    }
    sPLine::Drop(&line);
  }
}

TEST_F(JunctionCalcHelpersTest, NoTightestArcLeavesTheOutputsAlone) {
  const struct {
    const char* name;
    double span;
    double limit;
    sPoint limitCentre;  // the arc's own centre is (0, 30)
  } cases[] = {
      {"a line shorter than the span", 500.0, 0, {0, 30, 0}},
      {"every centre within the excluding circle", 10.0, 1000.0, {0, 30, 0}},
      {"every centre outside the including circle", 10.0, -5.0, {100, 100, 0}},
  };
  for (const auto& c : cases) {
    // The arc alone: a straight's three points make a circle too, a huge
    // one centred far away.
    sPLine line;
    line.Add(0.0, 0.0, 0.0, std::tan(kPi / 12));
    line.Add(30 * std::sin(kPi / 3), 30 - 30 * std::cos(kPi / 3));
    const sPoint limitCentre = c.limitCentre;
    double radius = -7;
    sPoint middle{-7, -7, -7}, centre{-7, -7, -7};
    EXPECT_EQ(FindTightestArcOnPolyline(&line, &radius, &middle, &centre, c.span, nullptr, nullptr, c.limit,
                                        c.limit != 0 ? &limitCentre : nullptr),
              -1)
        << c.name;
    EXPECT_EQ(radius, -7) << c.name;
    EXPECT_EQ(middle.x, -7) << c.name;
    EXPECT_EQ(centre.y, -7) << c.name;
    sPLine::Drop(&line);
  }
  // A closed triangle searched from (10, 0): 10 m to (10, 10) and 14.1 m
  // back to (0, 0) leave less than the 30 m span, and the walk ends where
  // the ring does, so no far point is found.
  sPLine ring;
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{10, 0, 0}, sPoint{10, 10, 0}}) ring.Add(p.x, p.y);
  ring.Closed = 1;
  double radius = -7;
  sPoint middle{-7, -7, -7}, centre{-7, -7, -7};
  EXPECT_EQ(FindTightestArcOnPolyline(&ring, &radius, &middle, &centre, 30.0, ring.FirstVertex->Next, nullptr, 0,
                                      nullptr),
            -1);
  EXPECT_EQ(radius, -7);
  EXPECT_EQ(middle.x, -7);
  sPLine::Drop(&ring);
}

TEST_F(JunctionCalcHelpersTest, EntryOffsetsAreClampedToTheEntryWidth) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Calculable().Arms({0}).Build();
  ASSERT_TRUE(junction);
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->Entry.IntersectPoints.PointA = sPoint{0, 0, 0};
  arm->Entry.IntersectPoints.PointB = sPoint{0, 4 * m, 0};
  junction->FastestLine.StartOffset = 2 * m;
  junction->FastestLine.EntryOffset = 3 * m;
  junction->FastestLine.IslandOffset = 1 * m;
  JunctionFastestLineSettings out{};
  ClampFastestLineOffsets(junction.get(), arm, nullptr, &out);
  EXPECT_NEAR(out.StartOffset, 2 * m, 1e-6 * m);
  EXPECT_NEAR(out.EntryOffset, 1.4 * m, 1e-6 * m);
  EXPECT_NEAR(out.IslandOffset, 1 * m, 1e-6 * m);

  // An island offset wider than the carriageway keeps room for the others.
  junction->FastestLine.IslandOffset = 100 * m;
  junction->FastestLine.ExitOffset = 0;
  ClampFastestLineOffsets(junction.get(), nullptr, nullptr, &out);
  const double w = (27 + 0.5 - 15) * m;
  EXPECT_NEAR(out.IslandOffset, 0.85 * w - 3 * m, 1e-6 * m);
}

TEST_F(JunctionCalcHelpersTest, ACrossingThatMissesTheFarLineHasNoLines) {
  sPLine kerb, far, nearFar;
  kerb.Add(0.0, -50.0);
  kerb.Add(0.0, 0.0);  // runs north; the crossing goes right of it (east: side sign +1)
  far.Add(10.0, 100.0);
  far.Add(10.0, 60.0);  // beside the kerb's far end only
  nearFar.Add(10.0, -50.0);
  nearFar.Add(10.0, 0.0);
  JunctionArmCrossing crossing{};
  crossing.Offset = 5;
  crossing.Width = 3;
  crossing.LengthScale = 1e-6;
  crossing.InnerLine.Add(1.0, 1.0);
  crossing.OuterLine.Add(2.0, 2.0);
  double angle = 0;
  EXPECT_FALSE(BuildCrossingLines(&crossing, &kerb, &far, nullptr, 1, &angle, nullptr));
  EXPECT_TRUE(sPLine::IsEmpty(&crossing.InnerLine));
  EXPECT_TRUE(sPLine::IsEmpty(&crossing.OuterLine));

  ASSERT_TRUE(BuildCrossingLines(&crossing, &kerb, &nearFar, nullptr, 1, &angle, nullptr));
  ASSERT_EQ(sPLine::Vertexes(&crossing.InnerLine), 2);
  EXPECT_NEAR(crossing.InnerLine.FirstVertex->y, -5.0, 1e-9);
  EXPECT_NEAR(crossing.InnerLine.LastVertex->x, 10.0, 1e-9);
  ASSERT_EQ(sPLine::Vertexes(&crossing.OuterLine), 2);
  EXPECT_NEAR(std::fabs(crossing.OuterLine.FirstVertex->y - crossing.InnerLine.FirstVertex->y), 3.0, 1e-9);
  UpdateCrossingGripPoints(&crossing);
  EXPECT_NEAR(crossing.InnerGripPoint.x, 5.0, 1e-9);
  EXPECT_NEAR(crossing.OuterGripPoint.x, 5.0, 1e-9);
  for (sPLine* line : {&kerb, &far, &nearFar, &crossing.InnerLine, &crossing.OuterLine}) sPLine::Drop(line);
}

// The exit crossing continues the entry's across the arm. Entry crossing
// lines run north at x = 40 (inner) and x = 43 (outer) from y = -8 to -2; the
// exit's outer definition line runs east at y = 8.
TEST_F(JunctionCalcHelpersTest, AContinuationCrossingCarriesTheEntrysLinesOverOrStartsAtPointA) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Calculable().Arms({0}).Build();
  ASSERT_TRUE(junction);
  const double m = CorvaldCadEntity::_1m(junction.get());
  struct Case {
    const char* name;
    int32_t convention;
    double innerFrom, innerTo;  // x span of the exit's inner definition line at y = 2
    sPoint inner[2], outer[2];  // the exit crossing's lines expected
    bool built;
  } cases[] = {
      // Met by the entry's inner line: both lines carried straight over.
      {"carried over", 1, 30, 60, {{40, 2, 0}, {40, 8, 0}}, {{43, 2, 0}, {43, 8, 0}}, true},
      // Missed: the inner line from PointA (40, 3) north to the outer line;
      // the outer one a crossing's width (3 m) to the left of north, or to the
      // right when driving on the left.
      {"from PointA", 1, 30, 38, {{40, 3, 0}, {40, 8, 0}}, {{37, 2, 0}, {37, 8, 0}}, true},
      {"from PointA, driving on the left", 2, 41, 50, {{40, 3, 0}, {40, 8, 0}}, {{43, 2, 0}, {43, 8, 0}}, true},
      {"from PointA, the shifted line missing", 1, 41, 50, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction->HostData.DrivingConvention = c.convention;
    JunctionArm* arm = ArmAt(junction.get(), 0);
    JunctionArmCrossing& entry = arm->Entry.Crossing;
    JunctionArmCrossing& exit = arm->Exit.Crossing;
    sPLine* lines[] = {&entry.InnerLine, &entry.OuterLine, &exit.InnerLine, &exit.OuterLine,
                       &arm->Exit.CalculatedLines.InnerDefinitionLine, &arm->Exit.CalculatedLines.OuterDefinitionLine};
    for (sPLine* line : lines) sPLine::Empty(line);
    entry.Type = 1;
    entry.Width = 3 * m;
    entry.InnerLine.Add(40 * m, -2 * m);
    entry.InnerLine.Add(40 * m, -8 * m);
    entry.OuterLine.Add(43 * m, -2 * m);
    entry.OuterLine.Add(43 * m, -8 * m);
    arm->Exit.CalculatedLines.InnerDefinitionLine.Add(c.innerFrom * m, 2 * m);
    arm->Exit.CalculatedLines.InnerDefinitionLine.Add(c.innerTo * m, 2 * m);
    arm->Exit.CalculatedLines.OuterDefinitionLine.Add(30 * m, 8 * m);
    arm->Exit.CalculatedLines.OuterDefinitionLine.Add(60 * m, 8 * m);
    arm->Exit.IntersectPoints.PointA = sPoint{40 * m, 3 * m, 0};
    ASSERT_EQ(BuildContinuationCrossing(junction.get(), arm), c.built);
    if (!c.built) {
      EXPECT_TRUE(sPLine::IsEmpty(&exit.InnerLine));
      EXPECT_TRUE(sPLine::IsEmpty(&exit.OuterLine));
      continue;
    }
    const sPLine* got[] = {&exit.InnerLine, &exit.OuterLine};
    const sPoint* want[] = {c.inner, c.outer};
    for (int32_t k = 0; k < 2; ++k) {
      ASSERT_EQ(sPLine::Vertexes(got[k]), 2) << k;
      EXPECT_NEAR(got[k]->FirstVertex->x, want[k][0].x * m, 1e-6 * m) << k;
      EXPECT_NEAR(got[k]->FirstVertex->y, want[k][0].y * m, 1e-6 * m) << k;
      EXPECT_NEAR(got[k]->LastVertex->x, want[k][1].x * m, 1e-6 * m) << k;
      EXPECT_NEAR(got[k]->LastVertex->y, want[k][1].y * m, 1e-6 * m) << k;
    }
  }
}

TEST_F(JunctionCalcHelpersTest, EntriesWiderThanTheRoundelFailTheRoundelTest) {
  PathDrawing drawing;
  OwnedJunction intersection = JunctionBuilder(drawing.Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(intersection);
  EXPECT_FALSE(IsRoundaboutWithinRoundel(intersection.get()));
  OwnedJunction bare = JunctionBuilder(drawing.Settings()).Calculable().Build();
  EXPECT_TRUE(IsRoundaboutWithinRoundel(bare.get()));

  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Calculable().Arms({0}).Build();
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->Exit.IntersectPoints.PointB = sPoint{30 * m, 0, 0};  // 30 m: 1.1 x 27.5 m is 30.25 m
  EXPECT_TRUE(IsRoundaboutWithinRoundel(junction.get()));
  arm->Exit.IntersectPoints.PointB = sPoint{31 * m, 0, 0};
  EXPECT_FALSE(IsRoundaboutWithinRoundel(junction.get()));
}

TEST_F(JunctionCalcHelpersTest, TheSweptRadiusGoesBothWays) {
  const struct {
    const char* name;
    double trailer, kingpin, drawbar;
  } cases[] = {
      {"rigid", 0, 0, 0},
      {"articulated", 7.7, 0.5, 0},
      {"drawbar trailer", 5.0, 0, 3.0},
  };
  for (const auto& c : cases) {
    JunctionDesignVehicle vehicle{};
    vehicle.OverallWidth = 2.5;
    vehicle.FrontOverhang = 1.2;
    vehicle.TractorWheelbase = 5.0;
    vehicle.TrailerWheelbase = c.trailer;
    vehicle.KingpinOffset = c.kingpin;
    vehicle.DrawbarLength = c.drawbar;
    double outer = 0, inner = 8.0;
    ASSERT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 0), 1) << c.name;
    EXPECT_GT(outer, inner) << c.name;
    double back = 0;
    ASSERT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &back, 1), 1) << c.name;
    EXPECT_NEAR(back, 8.0, 1e-6) << c.name;
  }
  JunctionDesignVehicle vehicle{};
  vehicle.TractorWheelbase = 10;
  double outer = 9, inner = 1;
  EXPECT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 1), -1);
  EXPECT_EQ(inner, 1);
}

TEST_F(JunctionCalcHelpersTest, SpeedsReadInTheDrawingsUnitWithinLimits) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Calculable().Build();
  ScalingUnitDetails* kmh = nullptr;
  ASSERT_EQ(FindScalingUnitFromID(30, &kmh), 1);
  drawing.Settings()->ReportingSpeedUnits = kmh;
  const struct {
    double value;
    int32_t messageId;
    int32_t result;
    const char16_t* text;
  } cases[] = {
      {180, -1, -1, u"> 160 km/h"},
      {-5, -1, -1, u"< 0 km/h"},
      {45.5, 10978, 1, u"FL Speed: 45.50 km/h"},
      {160, 10978, 1, u"FL Speed: 160.00 km/h"},
  };
  for (const auto& c : cases) {
    char16_t text[64] = {};
    EXPECT_EQ(FormatJunctionValue(junction.get(), c.value, text, sizeof text, c.messageId), c.result) << c.value;
    EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.value;
  }
  char16_t small[6] = {};
  FormatJunctionValue(junction.get(), 45.5, small, sizeof small, -1);
  EXPECT_EQ(std::u16string(small), u"45.50");
}

TEST_F(JunctionCalcHelpersTest, SmallHelpers) {
  EXPECT_EQ(TriangularNumber(0), 0);
  EXPECT_EQ(TriangularNumber(-3), 0);
  EXPECT_EQ(TriangularNumber(1), 1);
  EXPECT_EQ(TriangularNumber(4), 10);
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Calculable().Build();
  const double scale = CorvaldCadEntity::LengthScale(junction.get());
  EXPECT_DOUBLE_EQ(GetArmScaledLength(junction.get(), nullptr), 300 * 1000 * scale);
  EXPECT_DOUBLE_EQ(GetArmScaledLength(nullptr, nullptr), 300 * 1000);

  // Diagnostic lines: kept only when asked, at most 16.
  ClearDiagnosticLines(junction.get());
  sPLine line;
  line.Add(0.0, 0.0);
  line.Add(1.0, 0.0);
  CopyToDiagnosticLine(junction.get(), &line);
  EXPECT_EQ(junction->DiagnosticLineCount, 0);
  junction->DiagnosticSwitches = kDiagnosticKeepLines;
  for (int32_t i = 0; i < 20; ++i) CopyToDiagnosticLine(junction.get(), &line);
  EXPECT_EQ(junction->DiagnosticLineCount, kJunctionDiagnosticLines);
  EXPECT_EQ(sPLine::Vertexes(&junction->DiagnosticLines[15]), 2);
  ClearDiagnosticLines(junction.get());
  EXPECT_EQ(junction->DiagnosticLineCount, 0);
  EXPECT_TRUE(sPLine::IsEmpty(&junction->DiagnosticLines[0]));
  sPLine::Drop(&line);
}

}  // namespace
