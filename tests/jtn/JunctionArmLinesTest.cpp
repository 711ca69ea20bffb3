// The polyline helpers of the junction calculation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "EngineFixture.h"
#include "Slots.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

using testing_support::EngineTest;

class JunctionArmLinesTest : public EngineTest {};

// (0,0) (10,0) (20,0) (30,0)
void Straight(sPLine* line) {
  for (int32_t i = 0; i < 4; ++i) line->Add(10.0 * i, 0.0);
}

TEST_F(JunctionArmLinesTest, TrimmingAtAPointKeepsTheAskedPart) {
  const struct {
    bool keepStart, addPoint;
    int32_t vertices;
    double firstX, lastX;
  } cases[] = {
      {true, true, 3, 0, 15},
      {true, false, 2, 0, 10},
      {false, true, 3, 15, 30},
      {false, false, 2, 20, 30},
  };
  for (const auto& c : cases) {
    sPLine line;
    Straight(&line);
    const sPoint at{15, 4, 0};
    ASSERT_TRUE(CutPolylineAtPoint(&line, &at, c.keepStart, c.addPoint));
    EXPECT_EQ(sPLine::Vertexes(&line), c.vertices) << c.keepStart << c.addPoint;
    EXPECT_DOUBLE_EQ(line.FirstVertex->x, c.firstX) << c.keepStart << c.addPoint;
    EXPECT_DOUBLE_EQ(line.LastVertex->x, c.lastX) << c.keepStart << c.addPoint;
    sPLine::Drop(&line);
  }
  sPLine empty;
  const sPoint at{1, 1, 0};
  EXPECT_FALSE(CutPolylineAtPoint(&empty, &at, true, true));
}

TEST_F(JunctionArmLinesTest, TheFirstCrossingDependsOnTheWalk) {
  sPLine a, b;
  Straight(&a);
  // b zigzags across a at x = 5 and x = 25.
  b.Add(5.0, -5.0);
  b.Add(5.0, 5.0);
  b.Add(25.0, 5.0);
  b.Add(25.0, -5.0);
  sPoint point{-1, -1, 0};
  sPLineVertex* vertexB = nullptr;
  sPLineVertex* v = FindPolylineIntersectionVertex(&a, &b, &point, true, true, &vertexB);
  ASSERT_EQ(v, a.FirstVertex);
  EXPECT_DOUBLE_EQ(point.x, 5.0);
  EXPECT_EQ(vertexB, b.FirstVertex);
  v = FindPolylineIntersectionVertex(&a, &b, &point, false, true, nullptr);
  ASSERT_EQ(v, a.LastVertex->Previous);  // the segment's start in the line's own order
  EXPECT_DOUBLE_EQ(point.x, 25.0);
  sPLine far;
  far.Add(0.0, 10.0);
  far.Add(30.0, 10.0);
  point = sPoint{-1, -1, 0};
  EXPECT_EQ(FindPolylineIntersectionVertex(&a, &far, &point, true, true, nullptr), nullptr);
  EXPECT_EQ(point.x, -1);
  // Cut at the crossing, keeping the start and ending at the crossing.
  ASSERT_TRUE(CutPolylineAtCrossing(&a, &b, true, true));
  EXPECT_EQ(sPLine::Vertexes(&a), 2);
  EXPECT_DOUBLE_EQ(a.LastVertex->x, 5.0);
  for (sPLine* line : {&a, &b, &far}) sPLine::Drop(line);
}

// The plain walk: every segment of a against every segment of b, in order.
sPLineVertex* PlainFirstCrossing(const sPLine* a, const sPLine* b, sPoint* point, bool forwardA, bool forwardB,
                                 sPLineVertex** vertexB) {
  auto step = [](sPLineVertex* v, bool forward) { return forward ? v->Next : v->Previous; };
  for (sPLineVertex* s = forwardA ? a->FirstVertex : a->LastVertex; s; s = step(s, forwardA)) {
    sPLineVertex* e = step(s, forwardA);
    if (!e) break;
    sPLineVertex* first = forwardB ? b->FirstVertex : b->LastVertex;
    for (sPLineVertex* t = first; t; t = step(t, forwardB)) {
      sPLineVertex* u = step(t, forwardB);
      if (!u) {
        if (!b->Closed || t == first) break;
        u = first;
      }
      const int32_t sideT = SideOfLine(&s->Point, &e->Point, &t->Point);
      const int32_t sideU = SideOfLine(&s->Point, &e->Point, &u->Point);
      if (sideT == sideU && sideT != 0) continue;
      sPoint crossing{};
      if (LinesIntersectWithinLength(&s->Point, &e->Point, &t->Point, &u->Point, &crossing) != 1) continue;
      crossing.z = s->z;
      *point = crossing;
      *vertexB = forwardB ? t : u;
      return forwardA ? s : e;
    }
  }
  return nullptr;
}

const sPLineVertex* WalkEnd(const sPLine* polyline, const sPLineVertex* v, bool forward) {
  const sPLineVertex* end = forward ? v->Next : v->Previous;
  if (end) return end;
  if (polyline->Closed && polyline->FirstVertex != polyline->LastVertex)
    return forward ? polyline->FirstVertex : polyline->LastVertex;
  return nullptr;
}

// The plain walk of the toolkit's crossing search (closing segments of both
// count; collinear ends are no crossing).
sPLineVertex* PlainToolkitCrossing(const sPLine* polyline, const sPLine* other, sPoint* output, bool forward,
                                   bool otherForward, sPLineVertex** otherVertex) {
  for (sPLineVertex* v = forward ? polyline->FirstVertex : polyline->LastVertex; v;
       v = forward ? v->Next : v->Previous) {
    const sPLineVertex* end = WalkEnd(polyline, v, forward);
    if (!end) break;
    for (sPLineVertex* w = otherForward ? other->FirstVertex : other->LastVertex; w;
         w = otherForward ? w->Next : w->Previous) {
      const sPLineVertex* wEnd = WalkEnd(other, w, otherForward);
      if (!wEnd) break;
      if (SideOfLine(&v->Point, &end->Point, &w->Point) == SideOfLine(&v->Point, &end->Point, &wEnd->Point)) {
        if (!(otherForward ? w->Next : w->Previous)) break;
        continue;
      }
      sPoint x{};
      if (LinesIntersectWithinLength(&v->Point, &end->Point, &w->Point, &wEnd->Point, &x) == 1) {
        *output = x;
        *otherVertex = w;
        return v;
      }
      if (!(otherForward ? w->Next : w->Previous)) break;
    }
    if (!(forward ? v->Next : v->Previous)) break;
  }
  return nullptr;
}

// Random walks (some on a grid, so that segments touch at vertices and run
// along each other), open and closed, long enough that most of b is passed
// over a run at a time: the first crossing is the plain walk's, every way.
TEST_F(JunctionArmLinesTest, TheFirstCrossingIsThePlainWalksOne) {
  std::mt19937 random(1213);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t found = 0;
  for (int32_t round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    const bool grid = round % 2 == 0;
    auto walk = [&](sPLine* line, int32_t n, double x, double y) {
      for (int32_t i = 0; i < n; ++i) {
        line->Add(x, y);
        x += grid ? std::round(unit(random) * 3) : unit(random) * 3;
        y += grid ? std::round((unit(random) - 0.5) * 3) : (unit(random) - 0.5) * 3;
      }
    };
    sPLine a, b;
    walk(&a, 2 + static_cast<int32_t>(unit(random) * 200), 0, 0);
    walk(&b, 2 + static_cast<int32_t>(unit(random) * 200), grid ? 5 : 5.5, grid ? 3 : 2.5);
    b.Closed = round % 3 == 0 ? 1 : 0;
    const bool closedA = round % 5 == 0;
    for (const bool forwardA : {true, false})
      for (const bool forwardB : {true, false}) {
        a.Closed = closedA ? 1 : 0;  // the toolkit's search walks a closed a's closing segment too
        sPoint plainPoint{-1, -1, -1}, toolkitPoint{-1, -1, -1};
        sPLineVertex* plainOther = nullptr;
        sPLineVertex* toolkitOther = nullptr;
        sPLineVertex* toolkit = PlainToolkitCrossing(&a, &b, &plainPoint, forwardA, forwardB, &plainOther);
        ASSERT_EQ(FindFirstPolylineCrossing(&a, &b, &toolkitPoint, forwardA, forwardB, &toolkitOther), toolkit);
        if (toolkit) {
          EXPECT_EQ(toolkitOther, plainOther);
          EXPECT_EQ(toolkitPoint.x, plainPoint.x);
          EXPECT_EQ(toolkitPoint.y, plainPoint.y);
        }
        a.Closed = 0;  // the arm-line search walks a open
        sPoint expected{-1, -1, -1}, got{-1, -1, -1};
        sPLineVertex* expectedB = nullptr;
        sPLineVertex* gotB = nullptr;
        sPLineVertex* plain = PlainFirstCrossing(&a, &b, &expected, forwardA, forwardB, &expectedB);
        ASSERT_EQ(FindPolylineIntersectionVertex(&a, &b, &got, forwardA, forwardB, &gotB), plain);
        if (!plain) continue;
        ++found;
        EXPECT_EQ(gotB, expectedB);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.z, expected.z);
      }
    sPLine::Drop(&a);
    sPLine::Drop(&b);
  }
  EXPECT_GT(found, 100);
}

TEST_F(JunctionArmLinesTest, OffsetsThroughListedVerticesLieLeftWhenPositive) {
  sPLine line, out;
  Straight(&line);
  sPLineVertex* vertices[3] = {line.LastVertex, line.FirstVertex, line.FirstVertex};  // unsorted, repeated
  const double offsets[3] = {4.0, 2.0, 9.0};
  ASSERT_TRUE(SortedPolylineIntersections(&out, &line, vertices, offsets, 3, 1e-6));
  EXPECT_NEAR(out.FirstVertex->y, 2.0, 1e-9);
  EXPECT_NEAR(out.LastVertex->y, 4.0, 1e-9);
  EXPECT_FALSE(SortedPolylineIntersections(&out, &line, vertices, offsets, 1, 1e-6));
  sPLine::Drop(&line);
  sPLine::Drop(&out);
}

TEST_F(JunctionArmLinesTest, ArcsAndTangents) {
  const sPoint centre{0, 0, 0};
  const sPoint start{10, 0, 0};
  const sPoint end{0, 10, 0};
  for (int32_t sign : {-1, 1}) {
    sPLine arc;
    AppendArcPoints(&start, &end, &centre, 1.0, &arc, sign);
    ASSERT_GE(sPLine::Vertexes(&arc), 3);
    // Counter-clockwise (-1) passes the first quadrant, clockwise the other three.
    const sPLineVertex* middle = sPLine::GetVertex(&arc, sPLine::Vertexes(&arc) / 2);
    EXPECT_EQ(middle->x > 0 && middle->y > 0, sign < 0) << sign;
    for (const sPLineVertex* v = arc.FirstVertex; v && v->Next; v = v->Next) {
      EXPECT_NEAR(std::hypot(v->x, v->y), 10.0, 1e-9);
      EXPECT_LE(Distance2D(&v->Point, &v->Next->Point), 1.0 + 1e-9);
    }
    sPLine::Drop(&arc);
  }
  sPLine none;
  AppendArcPoints(&start, &end, &centre, 0.0, &none, 1);
  EXPECT_TRUE(sPLine::IsEmpty(&none));

  sPoint t1{}, t2{};
  const sPoint from{20, 0, 0};
  EXPECT_NEAR(TangentPointsFromPoint(&from, &centre, 10.0, &t1, &t2), std::sqrt(300.0), 1e-9);
  for (const sPoint* t : {&t1, &t2}) {
    EXPECT_NEAR(std::hypot(t->x, t->y), 10.0, 1e-9);
    // The radius at a tangent point is at right angles to the tangent.
    EXPECT_NEAR(t->x * (from.x - t->x) + t->y * (from.y - t->y), 0.0, 1e-9);
  }
  EXPECT_LT(TangentPointsFromPoint(&start, &centre, 10.0, &t1, &t2), 0.0);
  EXPECT_NEAR(SignedAngleAtCentre(&start, &end, &centre), kHalfPi, 1e-12);
}

}  // namespace

namespace {

// The walk the bearing search makes, every vertex measured: the first vertex
// deviating least from the bearing p-q, as its point or the crossing.
sPoint PlainNearestBearing(const sPLine* line, const sPoint& p, const sPoint& q, bool crossing, bool fromEnd) {
  const double wanted = std::atan2(q.y - p.y, q.x - p.x);
  const sPLineVertex* best = nullptr;
  double bestDeviation = 0.0;
  for (const sPLineVertex* v = fromEnd ? line->LastVertex : line->FirstVertex; v;
       v = fromEnd ? v->Previous : v->Next) {
    const double deviation = std::fabs(modAngle(std::atan2(v->y - p.y, v->x - p.x) - wanted));
    if (!best || deviation < bestDeviation) {
      best = v;
      bestDeviation = deviation;
    }
  }
  sPoint x{};
  if (!crossing || !best->Next || CalcIntersectionPt(&p, &q, &best->Point, &best->Next->Point, &x) != 0)
    return best->Point;
  return x;
}

bool SameBits(const sPoint& a, const sPoint& b) { return std::memcmp(&a, &b, sizeof(sPoint)) == 0; }

// Only the vertices about the bearing are measured: the same vertex as the
// plain walk's, ties and all, on lines made for ties (vertices in one
// direction from p, mirrored pairs, repeated vertices), with points that
// are not numbers, p on the line and the bearing at right angles and
// backwards; and on random walks.
TEST_F(JunctionArmLinesTest, TheVertexNearestABearingIsThePlainWalksOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<sPoint> vertices;
    sPoint p, q;
  };
  std::vector<Case> cases = {
      {"in one direction", {{5, 5, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"mirrored", {{10, -3, 0}, {10, 3, 0}, {20, -6, 0}, {20, 6, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"repeated", {{3, 9, 0}, {10, 1, 0}, {10, 1, 0}, {10, 1, 0}, {4, 2, 0}}, {0, 0, 0}, {5, 0.5, 0}},
      {"a first vertex that is not a number", {{nan, nan, 0}, {10, 0, 0}, {20, 1, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"a later vertex that is not a number", {{10, 5, 0}, {nan, 0, 0}, {20, 1, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"an infinite vertex", {{10, 5, 0}, {inf, 0, 0}, {20, 1, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"p on the line", {{-10, 0, 0}, {0, 0, 0}, {10, 0.5, 0}, {20, 0, 0}}, {0, 0, 0}, {1, 0, 0}},
      {"at right angles", {{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {0, -5, 0}, {1, -5, 0}},
      {"backwards", {{10, 1, 0}, {10, -1, 0}, {-10, 1e-12, 0}, {-10, -1e-12, 0}}, {0, 0, 0}, {-1, 0, 0}},
      {"no bearing", {{10, 1, 0}, {10, -1, 0}}, {0, 0, 0}, {0, 0, 0}},
      {"p not a number", {{10, 1, 0}, {10, -1, 0}}, {nan, 0, 0}, {1, 0, 0}},
  };
  // An outer line's flattened arc about a roundabout, its bearing from a
  // point outside, far from the origin.
  Case arc{"an arc", {}, {1e6 + 30, 2e6 + 5, 0}, {1e6, 2e6 + 12, 0}};
  for (int32_t i = 0; i <= 280; ++i)
    arc.vertices.push_back({1e6 + 20 * std::cos(i * 0.01), 2e6 + 20 * std::sin(i * 0.01), 0});
  cases.push_back(arc);
  std::mt19937 random(4219);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int32_t round = 0; round < 40; ++round) {
    Case c{"random", {}, {unit(random) * 5, unit(random) * 5, 0}, {unit(random) * 50, unit(random) * 50, 0}};
    double x = unit(random) * 20, y = unit(random) * 20;
    for (int32_t i = 0; i < 150; ++i) {
      c.vertices.push_back({x, y, 0});
      // Steps on a grid half the rounds: repeated directions from p.
      x += round % 2 ? unit(random) * 3 : std::round(unit(random) * 3);
      y += round % 2 ? unit(random) * 3 : std::round(unit(random) * 3);
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine line;
    for (const sPoint& v : c.vertices) line.Add(v.x, v.y, v.z);
    for (const bool crossing : {false, true})
      for (const bool fromEnd : {false, true}) {
        sPoint got{-1, -1, -1};
        ASSERT_TRUE(FindPolylineVertexNearestBearing(&line, &c.p, &c.q, &got, crossing, fromEnd));
        EXPECT_TRUE(SameBits(got, PlainNearestBearing(&line, c.p, c.q, crossing, fromEnd)))
            << crossing << fromEnd << " " << got.x << " " << got.y;
      }
    sPLine::Drop(&line);
  }
}

}  // namespace
