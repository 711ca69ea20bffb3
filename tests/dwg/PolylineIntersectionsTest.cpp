#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineWalk.h"
#include "lib_geom.h"

namespace {
namespace dwg_polyline_intersections_test {

using namespace geometry_test;

namespace {

// What a result vertex carries.
struct Hit {
  double x, y;
  int16_t d1, d2;
};

std::vector<Hit> Hits(const sPLine& results) {
  std::vector<Hit> hits;
  for (const sPLineVertex* v = results.FirstVertex; v; v = v->Next)
    hits.push_back(Hit{v->x, v->y, v->UserData1, v->UserData2});
  return hits;
}

::testing::AssertionResult SameHits(const std::vector<Hit>& got, const std::vector<Hit>& expected) {
  if (got.size() != expected.size())
    return ::testing::AssertionFailure() << got.size() << " results, expected " << expected.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i].x - expected[i].x) > 1e-9 || std::fabs(got[i].y - expected[i].y) > 1e-9 ||
        got[i].d1 != expected[i].d1 || got[i].d2 != expected[i].d2)
      return ::testing::AssertionFailure() << "result " << i << ": (" << got[i].x << ", " << got[i].y << ") segments "
                                           << got[i].d1 << "/" << got[i].d2;
  return ::testing::AssertionSuccess();
}

int32_t IntersectWhole(sPLine* results, const sPLine* a, const sPLine* b, int32_t limit = 0) {
  return Intersect2sPLines(results, a, b, nullptr, nullptr, false, nullptr, nullptr, false, limit);
}

// A straight line of n vertices (x0 + i * dx, y0 + i * dy).
void Line(Poly* p, int32_t n, double x0, double y0, double dx, double dy) {
  for (int32_t i = 0; i < n; ++i) p->Add(x0 + i * dx, y0 + i * dy);
}

// ------------------------------------------------------------ two polylines

TEST(PolylineIntersectionsTest, TwoSegments) {
  struct Row {
    const char* name;
    V a0, a1, b0, b1;
    std::vector<Hit> expected;
  } rows[] = {
      {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {{1, 1, 0, 0}}},
      {"meeting only at a shared end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {{1, 0, 0, 0}}},
      {"collinear, end to end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {{1, 0, 0, 0}}},
      {"collinear, overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {}},
      {"collinear, overlapping from a shared end", {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {{0, 0, 0, 0}}},
      {"an end on the other's inside", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {{1, 0, 0, 0}}},
      {"apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly a({row.a0, row.a1}), b({row.b0, row.b1}), results;
    EXPECT_EQ(IntersectWhole(&results, &a, &b), static_cast<int32_t>(row.expected.size()));
    EXPECT_TRUE(SameHits(Hits(results), row.expected));
  }
}

TEST(PolylineIntersectionsTest, ResultFieldsAndZ) {
  // A straight segment crossing an arc: z of the straight segment's start,
  // whichever polyline it is in; both arcs: z 0.
  Poly line({{-2, -0.5, 0}, {2, -0.5, 0}}), arc({{-1, 0, 1}, {1, 0, 0}}), arc2({{-1, -1, -1}, {1, -1, 0}});
  line.FirstVertex->z = 7;
  arc.FirstVertex->z = 3;
  for (const bool lineFirst : {true, false}) {
    Poly results;
    ASSERT_EQ(lineFirst ? IntersectWhole(&results, &line, &arc) : IntersectWhole(&results, &arc, &line), 2);
    for (const sPLineVertex* v = results.FirstVertex; v; v = v->Next) {
      EXPECT_NEAR(v->y, -0.5, 1e-12);
      EXPECT_NEAR(std::fabs(v->x), std::sqrt(0.75), 1e-12);
      EXPECT_EQ(v->z, 7.0);
      EXPECT_EQ(v->Bulge, 0.0);
      EXPECT_EQ(v->Station, 0.0);
      EXPECT_EQ(v->UserPtr, nullptr);
      EXPECT_EQ(v->UserData1, 0);
      EXPECT_EQ(v->UserData2, 0);
    }
  }
  Poly results;
  ASSERT_EQ(IntersectWhole(&results, &arc, &arc2), 2);  // the circles cross at y = -0.5
  EXPECT_EQ(results.FirstVertex->z, 0.0);
  EXPECT_NEAR(results.FirstVertex->y, -0.5, 1e-9);

  // Two straight segments: the z of the first polyline's segment start where
  // the lines cross within both, also where they meet end to end at an
  // angle; collinear segments meeting end to end give the first one's end
  // vertex, with its own z.
  struct Row {
    const char* name;
    sPoint a0, a1, b0, b1, at;
  } rows[] = {
      {"crossing", P(0, 0, 5), P(2, 2, 9), P(0, 2, 7), P(2, 0, 1), P(1, 1, 5)},
      {"crossing, the polylines swapped", P(0, 2, 7), P(2, 0, 1), P(0, 0, 5), P(2, 2, 9), P(1, 1, 7)},
      {"end to end at an angle", P(0, 0, 1), P(1, 0, 2), P(1, 0, 3), P(1, 1, 4), P(1, 0, 1)},
      {"collinear, end to end", P(0, 0, 1), P(1, 0, 2), P(1, 0, 3), P(2, 0, 4), P(1, 0, 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly a, b, found;
    for (const sPoint& q : {row.a0, row.a1}) a.Add(q.x, q.y, q.z);
    for (const sPoint& q : {row.b0, row.b1}) b.Add(q.x, q.y, q.z);
    ASSERT_EQ(IntersectWhole(&found, &a, &b), 1);
    EXPECT_TRUE(Near(found.FirstVertex->Point, row.at));
  }
}

TEST(PolylineIntersectionsTest, WithItself) {
  // A figure-eight: the copy found with the roles swapped is dropped.
  Poly eight({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}), results;
  EXPECT_EQ(IntersectWhole(&results, &eight, &eight), 1);
  EXPECT_TRUE(SameHits(Hits(results), {{1, 1, 0, 2}}));
  // A zigzag only touches itself where its segments meet: nothing.
  Poly zigzag({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}), none;
  EXPECT_EQ(IntersectWhole(&none, &zigzag, &zigzag), 0);
  EXPECT_EQ(none.Vertexes(), 0);
}

TEST(PolylineIntersectionsTest, EachPointOnceOnTheSegmentsThatHoldIt) {
  struct Row {
    const char* name;
    std::vector<V> a, b;
    std::vector<Hit> expected;
  } rows[] = {
      // An end of one polyline out on the other's line, beyond its segment.
      {"a's end on b's line, 4.12 past b", {{8, 9, 0}, {3, 15, 0}}, {{7, 14, 0}, {11, 13, 0}}, {}},
      {"a's start on b's line, behind b", {{0, 0, 0}, {10, 10, 0}}, {{1, 0, 0}, {20, 0, 0}}, {}},
      {"the same swapped", {{1, 0, 0}, {20, 0, 0}}, {{0, 0, 0}, {10, 10, 0}}, {}},
      // b runs straight through a's start: its second segment holds it.
      {"on b's second segment", {{13, 14, 0}, {3, 15, 0}}, {{1, 16, 0}, {7, 15, 0}, {13, 14, 0}}, {{13, 14, 0, 1}}},
      // a crosses itself where b passes: found on a's segments 0 and 2,
      // rounded apart, not one after the other.
      {"where a crosses itself",
       {{8, 13, 0}, {16, 2, 0}, {16, 10, 0}, {8, 9, 0}},
       {{8, 12, 0}, {17, 3, 0}},
       {{32.0 / 3, 28.0 / 3, 0, 0}, {16, 4, 1, 0}}},
      // A ring closed by repeating its first point, crossed there.
      {"through the ring's repeated first point",
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}},
       {{-1, -1, 0}, {5, 5, 0}},
       {{0, 0, 0, 0}, {4, 4, 1, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly a, b, results;
    for (const V& v : row.a) a.Add(v.x, v.y, 0.0, v.bulge);
    for (const V& v : row.b) b.Add(v.x, v.y, 0.0, v.bulge);
    EXPECT_EQ(IntersectWhole(&results, &a, &b), static_cast<int32_t>(row.expected.size()));
    EXPECT_TRUE(SameHits(Hits(results), row.expected));
  }
}

TEST(PolylineIntersectionsTest, CrossingAtAChunkBoundary) {
  // 60 vertices make chunks of 4; vertex 8 closes one box and opens the
  // next, and the crossing there is found by segments 7 and 8 (twice).
  Poly one, two, results;
  Line(&one, 60, 0, 0, 1, 0);
  Line(&two, 60, 8, -29.5, 0, 1);
  EXPECT_EQ(IntersectWhole(&results, &one, &two), 1);
  EXPECT_TRUE(SameHits(Hits(results), {{8, 0, 7, 29}}));

  // The limit stops the search once as many points are found.
  Poly comb, limited, all;
  for (int32_t i = 0; i < 30; ++i) comb.Add(i, i % 2 ? 1.0 : -1.0);
  Poly axis({{-1, 0, 0}, {31, 0, 0}});
  EXPECT_EQ(IntersectWhole(&all, &comb, &axis), 29);
  EXPECT_EQ(IntersectWhole(&limited, &comb, &axis, 1), 1);
  EXPECT_TRUE(SameHits(Hits(limited), {Hits(all).front()}));
  Poly three;
  EXPECT_EQ(IntersectWhole(&three, &comb, &axis, 3), 3);

  // With 2, a point found twice before the limit leaves one: the U's first
  // leg meets the flat line's two segments at their shared vertex, and the
  // search stops before the second leg's crossing at (0.5, 0).
  Poly u({{0, -1, 0}, {0, 1, 0}, {0.5, 1, 0}, {0.5, -1, 0}}), flat({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  Poly twice, unlimited;
  EXPECT_EQ(IntersectWhole(&twice, &u, &flat, 2), 1);
  EXPECT_TRUE(SameHits(Hits(twice), {{0, 0, 0, 0}}));
  EXPECT_EQ(IntersectWhole(&unlimited, &u, &flat), 2);
  EXPECT_TRUE(SameHits(Hits(unlimited), {{0, 0, 0, 0}, {0.5, 0, 2, 1}}));
}

TEST(PolylineIntersectionsTest, ResultsComeOutByBoxPairThenSegment) {
  // The second polyline's 8 vertices make four boxes of two segments:
  // x 0-2, 2-4, 4-6, 6-7 (a boundary segment belongs to both boxes). The
  // first polyline is one box. Its segment 0 crosses at x 3.5 (box 1 of the
  // second), its segment 1 at x 0.5 (box 0): box 0 comes first, so the later
  // segment's crossing does.
  Poly axis, zig({{3.5, 1, 0}, {3.5, -1, 0}, {-2.5, 1, 0}});
  Line(&axis, 8, 0, 0, 1, 0);
  const std::vector<Hit> expected = {{0.5, 0, 1, 0}, {3.5, 0, 0, 3}};
  for (const sPLinePairSearch search : {sPLinePairSearch::EveryPair, sPLinePairSearch::Sweep}) {
    Poly results;
    EXPECT_EQ(Intersect2sPLinesWithPairSearch(&results, &zig, &axis, nullptr, nullptr, false, nullptr, nullptr, false,
                                              0, search),
              2);
    EXPECT_TRUE(SameHits(Hits(results), expected));
  }
}

TEST(PolylineIntersectionsTest, SectionsAndWalkingBackwards) {
  Poly axis, cross({{4.5, -1, 0}, {4.5, 1, 0}}), other;
  Line(&axis, 11, 0, 0, 1, 0);
  other.Add(0, 0);
  Poly results;
  // Sections through vertices of another polyline give nothing and leave the
  // result list alone.
  results.Add(99, 99);
  EXPECT_EQ(Intersect2sPLines(&results, &axis, &cross, other.FirstVertex, nullptr, false, nullptr, nullptr, false, 0),
            0);
  EXPECT_EQ(Intersect2sPLines(&results, &axis, &cross, nullptr, nullptr, false, nullptr, other.FirstVertex, false, 0),
            0);
  EXPECT_EQ(Intersect2sPLines(nullptr, &axis, &cross, nullptr, nullptr, false, nullptr, nullptr, false, 0), 0);
  EXPECT_EQ(Intersect2sPLines(&results, &axis, nullptr, nullptr, nullptr, false, nullptr, nullptr, false, 0), 0);
  EXPECT_EQ(results.Vertexes(), 1);
  results.Drop();

  // Forwards a section holds the segment leaving its end vertex; backwards it
  // runs from the start's predecessor down to the end vertex.
  struct Row {
    int32_t start, end;
    bool backwards;
    int32_t found;
  } rows[] = {{4, 5, false, 1}, {5, 9, false, 0}, {3, 4, false, 1}, {2, 3, false, 0}, {6, 5, true, 0},
              {5, 0, true, 1},  {4, 0, true, 0},  {10, 0, true, 1}, {6, 4, true, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.start) + " to " + std::to_string(row.end) + (row.backwards ? " backwards" : ""));
    Poly found;
    EXPECT_EQ(Intersect2sPLines(&found, &axis, &cross, axis.At(row.start), axis.At(row.end), row.backwards, nullptr,
                                nullptr, false, 0),
              row.found);
    if (row.found) {
      EXPECT_TRUE(SameHits(Hits(found), {{4.5, 0, 4, 0}}));
    }
  }
  // The segment leaving a section's end vertex is examined even where it
  // reaches beyond the section's other vertices.
  Poly reach({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}}), far;
  EXPECT_EQ(Intersect2sPLines(&far, &reach, &cross, reach.At(0), reach.At(1), false, nullptr, nullptr, false, 0), 1);
  EXPECT_TRUE(SameHits(Hits(far), {{4.5, 0, 1, 0}}));
}

TEST(PolylineIntersectionsTest, SegmentIndexesBeyondTheUserFieldAreUnknown) {
  Poly longLine, results;
  Line(&longLine, 40000, 0, 0, 1, 0);
  Poly early({{100.5, -1, 0}, {100.5, 1, 0}}), late({{39000.5, -1, 0}, {39000.5, 1, 0}});
  ASSERT_EQ(IntersectWhole(&results, &longLine, &early), 1);
  EXPECT_EQ(results.FirstVertex->UserData1, 100);
  results.Drop();
  ASSERT_EQ(IntersectWhole(&results, &longLine, &late), 1);
  EXPECT_EQ(results.FirstVertex->UserData1, -1);
  EXPECT_EQ(results.FirstVertex->UserData2, 0);
  sPLineVertex *v1 = nullptr, *v2 = nullptr;
  EXPECT_FALSE(GetIntersectSegmentVertices(results.FirstVertex, &longLine, &late, &v1, &v2));
}

TEST(PolylineIntersectionsTest, ClosedByTheFlagOnlyHasNoClosingSegment) {
  Poly flagged({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  Poly repeated({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  Poly across({{-1, 5, 0}, {1, 5, 0}});
  const sPoint left = P(0, 5), a = P(-1, 5), b = P(1, 5);
  struct Row {
    const char* name;
    const Poly* square;
    int32_t expected;
  } rows[] = {{"closed by the flag", &flagged, 0}, {"closed by a repeated point", &repeated, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly r1, r2, r3;
    EXPECT_EQ(IntersectWhole(&r1, row.square, &across), row.expected);
    EXPECT_EQ(IntersectsPLineAndLine(&r2, row.square, &a, &b, false, nullptr, nullptr), row.expected);
    EXPECT_EQ(IntersectsPLineAndCircle(&r3, row.square, &left, 1.0, nullptr, nullptr), 2 * row.expected);
  }
}

// ------------------------------------------------------------ the two pair searches

// A random walk with arcs, folded into a small square so that it crosses
// itself and others often.
void RandomPolyline(std::mt19937* random, sPLine* p, int32_t n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double x = 0, y = 0, heading = 0;
  for (int32_t i = 0; i < n; ++i) {
    double bulge = 0.0;
    if (unit(*random) < 0.3) bulge = (unit(*random) - 0.5) * 2.4;  // major arcs too
    p->Add(x, y, unit(*random), bulge);
    heading += (unit(*random) - 0.5) * 2.0;
    if (std::fabs(x) > 15 || std::fabs(y) > 15) heading = std::atan2(-y, -x);
    x += std::cos(heading) * (0.5 + unit(*random));
    y += std::sin(heading) * (0.5 + unit(*random));
  }
}

::testing::AssertionResult SameResultLists(const sPLine& a, const sPLine& b) {
  const sPLineVertex *v = a.FirstVertex, *w = b.FirstVertex;
  for (int32_t i = 0; v || w; v = v->Next, w = w->Next, ++i) {
    if (!v || !w) return ::testing::AssertionFailure() << "lengths differ at " << i;
    if (v->x != w->x || v->y != w->y || v->z != w->z || v->UserData1 != w->UserData1 || v->UserData2 != w->UserData2 ||
        v->UserPtr != w->UserPtr || v->Bulge != w->Bulge)
      return ::testing::AssertionFailure() << "result " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

TEST(PolylineIntersectionsTest, SweepVisitsThePairsOfThePlainLoop) {
  std::mt19937 random(7);
  int32_t compared = 0;
  for (int32_t round = 0; round < 12; ++round) {
    Poly one, two;
    RandomPolyline(&random, &one, 200 + 40 * round);
    RandomPolyline(&random, &two, 150 + 55 * round);
    const sPLine* second = round % 3 == 0 ? &one : &two;  // with itself every third round
    struct Case {
      const sPLineVertex *s1, *e1;
      bool back1;
      const sPLineVertex *s2, *e2;
      bool back2;
      int32_t limit;
    } cases[] = {
        {nullptr, nullptr, false, nullptr, nullptr, false, 0},
        {nullptr, nullptr, false, nullptr, nullptr, false, 1},
        {nullptr, nullptr, false, nullptr, nullptr, false, 7},
        {nullptr, nullptr, true, nullptr, nullptr, false, 0},
        {one.At(20), one.At(180), false, nullptr, nullptr, true, 0},
        {one.At(150), one.At(10), true, nullptr, nullptr, false, 3},
    };
    for (const Case& c : cases) {
      Poly plain, swept;
      const int32_t n1 = Intersect2sPLinesWithPairSearch(&plain, &one, second, c.s1, c.e1, c.back1, c.s2, c.e2, c.back2,
                                                         c.limit, sPLinePairSearch::EveryPair);
      const int32_t n2 = Intersect2sPLinesWithPairSearch(&swept, &one, second, c.s1, c.e1, c.back1, c.s2, c.e2, c.back2,
                                                         c.limit, sPLinePairSearch::Sweep);
      EXPECT_EQ(n1, n2);
      EXPECT_TRUE(SameResultLists(plain, swept));
      if (c.limit > 0) {
        EXPECT_LE(n1, c.limit + 1);  // one pair can add two points
      }
      compared += n1;
    }
  }
  EXPECT_GT(compared, 200);  // the polylines do cross, often
}

// ------------------------------------------------------------ chunks and boxes

TEST(PolylineIntersectionsTest, ChunkSizesAndBoxes) {
  struct Row {
    int32_t n, size;
  } rows[] = {{60, 4}, {56, 4}, {55, 3}, {50, 3}, {49, 12}, {9, 2}, {7, 2}, {6, 2}, {5, 5}, {2, 2}};
  for (const Row& row : rows) {
    Poly p;
    Line(&p, row.n, 0, 0, 1, 0);
    EXPECT_EQ(sPLineChunkSize(16, p.FirstVertex, p.LastVertex, false), row.size) << row.n;
    EXPECT_EQ(sPLineChunkSize(16, p.LastVertex, p.FirstVertex, true), row.size) << row.n;
  }

  Poly sixty;
  Line(&sixty, 60, 0, 0, 1, 0);
  sPLineChunkBox boxes[kIntersectionChunkCapacity];
  ASSERT_EQ(BuildsPLineChunkBoxes(sixty.FirstVertex, sixty.LastVertex, 4, false, boxes, 18), 15);
  EXPECT_EQ(boxes[0].FirstVertex, sixty.At(0));
  EXPECT_EQ(boxes[0].LastVertex, sixty.At(4));
  EXPECT_EQ(boxes[1].FirstVertex, sixty.At(4));  // a boundary vertex is in both
  EXPECT_EQ(boxes[14].LastVertex, sixty.At(59));
  EXPECT_EQ(boxes[1].Min.x, 4.0);
  EXPECT_EQ(boxes[1].Max.x, 8.0);
  // Once the box before the last one is open it takes the rest.
  Poly many;
  Line(&many, 55, 0, 0, 1, 0);
  ASSERT_EQ(BuildsPLineChunkBoxes(many.FirstVertex, many.LastVertex, 3, false, boxes, 18), 17);
  EXPECT_EQ(boxes[16].FirstVertex, many.At(48));
  EXPECT_EQ(boxes[16].LastVertex, many.At(54));
  // Backwards from the last vertex.
  ASSERT_EQ(BuildsPLineChunkBoxes(sixty.LastVertex, sixty.FirstVertex, 4, true, boxes, 18), 15);
  EXPECT_EQ(boxes[0].FirstVertex, sixty.At(59));
  EXPECT_EQ(boxes[0].LastVertex, sixty.At(55));
  EXPECT_EQ(boxes[14].LastVertex, sixty.At(0));

  InflatesPLineChunkBoxes(boxes, 1, 0.5);
  EXPECT_TRUE(Near(boxes[0].Min, P(54.5, -0.5)));
  EXPECT_TRUE(Near(boxes[0].Max, P(59.5, 0.5)));
  sPLineChunkBox fresh;
  InitsPLineChunkBox(&fresh);
  EXPECT_EQ(fresh.FirstVertex, nullptr);
  EXPECT_EQ(fresh.Min.x, DBL_MAX);
  EXPECT_EQ(fresh.Max.y, -DBL_MAX);
}

TEST(PolylineIntersectionsTest, SegmentBoxesHoldTheirArcs) {
  // The cheap box always contains the arc's true extents.
  for (const double bulge : {0.05, 0.5, 1.0, -1.0, 1.5, -3.0, 12.0}) {
    SCOPED_TRACE(bulge);
    Poly arc({{1, 2, bulge}, {4, -1, 0}});
    sPoint lo, hi, trueLo, trueHi;
    BulgeSegmentBox(arc.FirstVertex, arc.LastVertex, &lo, &hi);
    ASSERT_TRUE(BulgeArcExtents(&arc.FirstVertex->Point, &arc.LastVertex->Point, bulge, &trueLo, &trueHi));
    EXPECT_LE(lo.x, trueLo.x + 1e-12);
    EXPECT_LE(lo.y, trueLo.y + 1e-12);
    EXPECT_GE(hi.x, trueHi.x - 1e-12);
    EXPECT_GE(hi.y, trueHi.y - 1e-12);
  }
  // Nearly a whole circle on a slanting chord reaches x 6.38, well past the
  // chord's ends: a line there meets it.
  Poly ring({{1, 2, 12}, {4, -1, 0}}), post({{6, -40, 0}, {6, 40, 0}}), hits;
  EXPECT_EQ(Intersect2sPLines(&hits, &ring, &post, nullptr, nullptr, false, nullptr, nullptr, false, 0), 2);

  Poly half({{0, 0, 1}, {2, 0, 0}}), major({{0, 0, 2}, {2, 0, 0}});
  sPoint lo, hi;
  BulgeSegmentBox(half.FirstVertex, half.LastVertex, &lo, &hi);
  EXPECT_TRUE(Near(lo, P(0, -1)));
  EXPECT_TRUE(Near(hi, P(2, 0)));
  BulgeSegmentBox(major.FirstVertex, major.LastVertex, &lo, &hi);
  EXPECT_TRUE(Near(lo, P(-1, -2)));
  EXPECT_TRUE(Near(hi, P(3, 0)));

  // Edges touch: overlapping, no tolerance either way.
  const sPoint a = P(0, 0), b = P(1, 1), c = P(1, 1), d = P(2, 3), e = P(1 + 1e-15, 0), f = P(2, 1);
  EXPECT_TRUE(SegmentBoxesOverlap(&a, &b, &c, &d));
  EXPECT_FALSE(SegmentBoxesOverlap(&a, &b, &e, &f));
  Poly straight({{0, -3, 0}, {0, -2, 0}});
  EXPECT_FALSE(LineArcSegmentBoxesOverlap(straight.FirstVertex, half.FirstVertex));
  straight.FirstVertex->y = -1;
  EXPECT_TRUE(LineArcSegmentBoxesOverlap(straight.FirstVertex, half.FirstVertex));
  EXPECT_FALSE(LineArcSegmentBoxesOverlap(straight.LastVertex, half.FirstVertex));  // no successor
}

// ------------------------------------------------------------ line, circle, arc

TEST(PolylineIntersectionsTest, LineWithCrossingClasses) {
  struct Row {
    const char* name;
    std::vector<V> polyline;
    sPoint start, end;
    int16_t withInfo, without;
    sPoint at;
  } rows[] = {
      {"tangent to an arc", {{-1, 0, 1}, {1, 0, 0}}, P(-2, -1, 3), P(2, -1), 2, 1, P(0, -1, 3)},
      {"through a vertex where it crosses",
       {{-1, -1, 0}, {0, 0, 0}, {1, 1, 0}},
       P(-2, 0, 3),
       P(2, 0),
       1,
       0,
       P(0, 0, 3)},
      {"through a vertex where it turns back",
       {{-1, -1, 0}, {0, 0, 0}, {1, -1, 0}},
       P(-2, 0, 3),
       P(2, 0),
       2,
       0,
       P(0, 0, 3)},
      {"inside a straight segment", {{0, -1, 0}, {0, 1, 0}}, P(-1, 0, 3), P(1, 0), 0, 0, P(0, 0, 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly p;
    for (const V& v : row.polyline) p.Add(v.x, v.y, 0.0, v.bulge);
    Poly withInfo, without;
    ASSERT_EQ(IntersectsPLineAndLine(&withInfo, &p, &row.start, &row.end, true, nullptr, nullptr), 1);
    ASSERT_EQ(IntersectsPLineAndLine(&without, &p, &row.start, &row.end, false, nullptr, nullptr), 1);
    EXPECT_TRUE(Near(withInfo.FirstVertex->Point, row.at));
    EXPECT_EQ(withInfo.FirstVertex->UserData1, row.withInfo);
    EXPECT_EQ(without.FirstVertex->UserData1, row.without);
    EXPECT_EQ(withInfo.FirstVertex->UserPtr, p.FirstVertex);  // the first segment found it
    const bool arc = p.FirstVertex->Bulge != 0.0;
    EXPECT_EQ(without.FirstVertex->UserPtr, arc ? p.FirstVertex : nullptr);
  }
  Poly p({{0, -1, 0}, {0, 1, 0}}), results;
  const sPoint a = P(-1, 0), b = P(1, 0);
  EXPECT_EQ(IntersectsPLineAndLine(nullptr, &p, &a, &b, false, nullptr, nullptr), 0);
  EXPECT_EQ(IntersectsPLineAndLine(&results, nullptr, &a, &b, false, nullptr, nullptr), 0);
}

TEST(PolylineIntersectionsTest, ACrossingWithinAMicronOfAVertexIsClassedAtIt) {
  // A line just below the tip of a turn back crosses both legs, once each;
  // within 1e-6 of the tip in x and y a crossing is classed at the tip (the
  // polyline touches the line and turns back: 2), farther off it is a
  // crossing inside a segment (0).
  struct Row {
    double below;
    int16_t kind;
  } rows[] = {{0.9e-6, 2}, {1.1e-6, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.below);
    Poly vee({{-1, -1, 0}, {0, 0, 0}, {1, -1, 0}}), results;
    const sPoint a = P(-2, -row.below), b = P(2, -row.below);
    ASSERT_EQ(IntersectsPLineAndLine(&results, &vee, &a, &b, true, nullptr, nullptr), 2);
    EXPECT_TRUE(Near(results.FirstVertex->Point, P(-row.below, -row.below), 1e-15));
    EXPECT_TRUE(Near(results.LastVertex->Point, P(row.below, -row.below), 1e-15));
    EXPECT_EQ(results.FirstVertex->UserData1, row.kind);
    EXPECT_EQ(results.LastVertex->UserData1, row.kind);
  }
}

TEST(PolylineIntersectionsTest, TwoPointsOnTheSameSide) {
  Poly vee({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  struct Row {
    const char* name;
    sPoint a, b;
    bool same;
  } rows[] = {
      {"both below", P(2, -1), P(8, -1), true},       {"across one leg", P(2, 3), P(2, -1), false},
      {"through the apex", P(5, 6), P(5, -1), false}, {"touching the apex", P(3, 5), P(7, 5), true},
      {"across both legs", P(-1, 1), P(11, 1), true},
  };
  for (const Row& row : rows) EXPECT_EQ(TwoPointsOnSameSideOfPolyline(&vee, &row.a, &row.b), row.same) << row.name;
  const sPoint a = P(0, 1), b = P(1, 1);
  EXPECT_FALSE(TwoPointsOnSameSideOfPolyline(nullptr, &a, &b));
}

TEST(PolylineIntersectionsTest, CircleAndThreePointArc) {
  Poly line({{-2, 0, 0}, {2, 0, 0}});
  line.FirstVertex->z = 4;
  const sPoint origin = P(0, 0);
  Poly results;
  ASSERT_EQ(IntersectsPLineAndCircle(&results, &line, &origin, 1.0, nullptr, nullptr), 2);
  EXPECT_TRUE(Near(results.FirstVertex->Point, P(-1, 0, 4)));
  EXPECT_TRUE(Near(results.LastVertex->Point, P(1, 0, 4)));
  EXPECT_EQ(results.FirstVertex->UserPtr, line.FirstVertex);
  // A half circle above y = -1 (centre (0, -1)) touches the unit circle
  // about (0, 1) at its top.
  Poly arc({{-1, -1, -1}, {1, -1, 0}}), onArc;
  arc.FirstVertex->z = 4;
  const sPoint above = P(0, 1);
  ASSERT_EQ(IntersectsPLineAndCircle(&onArc, &arc, &above, 1.0, nullptr, nullptr), 1);
  EXPECT_TRUE(Near(onArc.FirstVertex->Point, P(0, 0), 1e-9));  // z 0 on arcs
  EXPECT_EQ(onArc.FirstVertex->UserPtr, arc.FirstVertex);

  // The arc (-1,0) over (0,1) to (1,0): the circle's lower half is dropped.
  const sPoint s = P(-1, 0), m = P(0, 1), e = P(1, 0);
  Poly vertical({{0, -2, 0}, {0, 2, 0}}), high({{-2, 0.5, 0}, {2, 0.5, 0}}), low({{-2, -0.5, 0}, {2, -0.5, 0}});
  Poly r1, r2, r3, r4;
  ASSERT_EQ(IntersectsPLineAnd3PointArc(&r1, &vertical, &s, &m, &e, nullptr, nullptr), 1);
  EXPECT_TRUE(Near(r1.FirstVertex->Point, P(0, 1)));
  EXPECT_EQ(r1.FirstVertex->UserPtr, vertical.FirstVertex);
  EXPECT_EQ(IntersectsPLineAnd3PointArc(&r2, &high, &s, &m, &e, nullptr, nullptr), 2);
  EXPECT_EQ(IntersectsPLineAnd3PointArc(&r3, &low, &s, &m, &e, nullptr, nullptr), 0);
  const sPoint onLine = P(0, 0);
  EXPECT_EQ(IntersectsPLineAnd3PointArc(&r4, &vertical, &s, &onLine, &e, nullptr, nullptr), 0);  // collinear
  EXPECT_EQ(r4.Vertexes(), 0);

  sPoint lo, hi;
  const sPoint centre = P(0, 0);
  ThreePointArcExtents(&s, &m, &e, &centre, 1.0, &lo, &hi);
  EXPECT_TRUE(Near(lo, P(-1, 0)));
  EXPECT_TRUE(Near(hi, P(1, 1)));
}

// A sawtooth of 41 vertices along x (teeth 1 wide, 2 high), a half-circle
// arc between vertices 20 and 21 when asked for.
void Sawtooth(Poly* p, bool withArc) {
  for (int32_t i = 0; i <= 40; ++i) p->Add(i, i % 2 == 0 ? 0.0 : 2.0, 0.0, withArc && i == 20 ? 1.0 : 0.0);
}

::testing::AssertionResult SameResults(const sPLine& got, const sPLine& expected) {
  const sPLineVertex* e = expected.FirstVertex;
  int32_t i = 0;
  for (const sPLineVertex* g = got.FirstVertex; g || e; g = g ? g->Next : nullptr, e = e ? e->Next : nullptr, ++i) {
    if (!g || !e) return ::testing::AssertionFailure() << "the lists part at result " << i;
    // The same arithmetic on the same segments: the same bits.
    if (g->x != e->x || g->y != e->y || g->z != e->z || g->UserData1 != e->UserData1 || g->UserPtr != e->UserPtr)
      return ::testing::AssertionFailure() << "result " << i << ": (" << g->x << ", " << g->y << ") against ("
                                           << e->x << ", " << e->y << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(PolylineIntersectionsTest, LinesAskedThroughSegmentRunsFindWhatTheWholeSearchFinds) {
  // The results of the whole search, straight and with the arc (-1: any);
  // the listed point beside the first tooth's crossing takes that one.
  struct Row {
    const char* name;
    sPoint a, b;
    int32_t straight, arc;
  } rows[] = {
      {"across the first tooth", P(2.5, -1, 3), P(2.5, 3), 0, 0},
      {"across a later tooth", P(9.5, -1, 3), P(9.5, 3), 1, 1},
      {"through a shared vertex of two runs", P(16, -1), P(16, 4), 1, 1},
      {"along the whole saw", P(-1, 1), P(41, 1), 40, 40},
      {"touching a run's box at its edge", P(33, 2), P(33, 5), 1, 1},
      {"just above every run", P(0, 2 + 1e-9), P(40, 2 + 1e-9), 0, -1},
      {"through the arc's bulge only", P(19.5, -0.1), P(21.5, -0.1), 0, 2},
      {"far from the saw", P(100, 100), P(101, 101), 0, 0},
      {"a point", P(7.25, 0.5), P(7.25, 0.5), 0, 0},
  };
  for (bool withArc : {false, true}) {
    Poly saw;
    Sawtooth(&saw, withArc);
    for (int32_t perRun : {1, 3, 16, 1000}) {
      const std::vector<sPLineSegmentRun> runs = sPLineSegmentRuns(&saw, perRun);
      int32_t segments = 0;
      for (const sPLineSegmentRun& run : runs) segments += run.Segments;
      EXPECT_EQ(segments, 40);
      for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.name << ", " << perRun << " a run, arc " << withArc);
        Poly whole, inRuns;
        whole.Add(2.5, 1.0 + 4e-7);
        inRuns.Add(2.5, 1.0 + 4e-7);
        const int32_t expected = IntersectsPLineAndLine(&whole, &saw, &row.a, &row.b, false, nullptr, nullptr);
        const int32_t count = withArc ? row.arc : row.straight;
        if (count >= 0) {
          EXPECT_EQ(expected, count);
        }
        EXPECT_EQ(IntersectsPLineAndLineInRuns(&inRuns, &saw, runs, &row.a, &row.b), expected);
        EXPECT_TRUE(SameResults(inRuns, whole));
      }
    }
  }
  // The saw's runs of 16: the one holding the arc is asked by every line.
  Poly saw;
  Sawtooth(&saw, true);
  const std::vector<sPLineSegmentRun> runs = sPLineSegmentRuns(&saw, 16);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].Segments, 8);
  EXPECT_EQ(runs[1].FirstVertex, saw.At(16));
  const sPoint far0 = P(100, 100), far1 = P(101, 100);
  EXPECT_TRUE(LinePassesSegmentRun(runs[0], &far0, &far1));
  EXPECT_FALSE(LinePassesSegmentRun(runs[1], &far0, &far1));
  // A vertex that is no number leaves its runs to every line.
  saw.At(35)->y = std::nan("");
  EXPECT_FALSE(LinePassesSegmentRun(sPLineSegmentRuns(&saw, 16)[2], &far0, &far1));
  // No runs for a polyline of one vertex, or none.
  Poly one;
  one.Add(0, 0);
  EXPECT_TRUE(sPLineSegmentRuns(&one, 16).empty());
  EXPECT_TRUE(sPLineSegmentRuns(nullptr, 16).empty());
}

// ------------------------------------------------------------ result passes and windows

TEST(PolylineIntersectionsTest, CoincidentAndDuplicatePasses) {
  // Every drop is followed by another look at the same vertex, also at the
  // start: a run of near-equal points leaves its first.
  Poly run({{0, 0, 0}, {4e-7, 0, 0}, {8e-7, 0, 0}, {5, 0, 0}, {5, 4e-7, 0}, {5, 8e-7, 0}, {9, 9, 0}});
  EXPECT_EQ(DropsPLineCoincidentVertices(&run, 1e-6), 4);
  ASSERT_EQ(run.Vertexes(), 3);
  EXPECT_EQ(run.At(1)->x, 5.0);
  EXPECT_EQ(run.At(1)->y, 0.0);
  // Closer than the tolerance, strictly.
  struct Pair {
    double dx;
    int32_t dropped;
  } pairs[] = {{0.999e-6, 1}, {1e-6, 0}};
  for (const Pair& pair : pairs) {
    Poly two({{0, 0, 0}, {pair.dx, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(DropsPLineCoincidentVertices(&two, 1e-6), pair.dropped) << pair.dx;
  }
  // Only straight vertices go.
  Poly arc({{0, 0, 0}, {1e-7, 0, 0.5}, {1, 0, 0}});
  EXPECT_EQ(DropsPLineCoincidentVertices(&arc, 1e-6), 0);
  EXPECT_EQ(DropsPLineCoincidentVertices(nullptr, 1e-6), 0);

  Poly repeats({{1, 1, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1 + 1e-12, 0}, {2, 2, 0}});
  EXPECT_EQ(DropsPLineDuplicatePoints(&repeats), 2);
  EXPECT_EQ(repeats.Vertexes(), 3);

  // Vertices already in the result list take part: an exact repeat of one
  // goes when two or more points were found, a coincident neighbour always.
  Poly axis({{0, 0, 0}, {4, 0, 0}}), zig({{1, 1, 0}, {1, -1, 0}, {3, 1, 0}, {3, -1, 0}}), one({{3, 1, 0}, {3, -1, 0}});
  Poly seeded;
  seeded.Add(3, 0);
  EXPECT_EQ(IntersectWhole(&seeded, &zig, &axis), 2);  // (1, 0), (2, 0) and (3, 0), the last a repeat
  EXPECT_TRUE(SameHits(Hits(seeded), {{3, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 1, 0}}));
  Poly apart;
  apart.Add(3, 0);
  apart.Add(50, 50);
  EXPECT_EQ(IntersectWhole(&apart, &one, &axis), 1);  // one point: no exact pass
  EXPECT_EQ(apart.Vertexes(), 3);
  Poly next;
  next.Add(3, 0);
  EXPECT_EQ(IntersectWhole(&next, &one, &axis), 0);  // its coincident neighbour
  EXPECT_EQ(next.Vertexes(), 1);

  Poly a({{0, 0, 0}, {2, 0, 0}}), b({{1, -1, 0}, {1, 1, 0}}), results;
  ASSERT_EQ(IntersectWhole(&results, &a, &b), 1);
  sPLineVertex *v1 = nullptr, *v2 = nullptr;
  EXPECT_TRUE(GetIntersectSegmentVertices(results.FirstVertex, &a, &b, &v1, &v2));
  EXPECT_EQ(v1, a.FirstVertex);
  EXPECT_EQ(v2, b.FirstVertex);
  SetVertexUserData1(results.FirstVertex, -1);
  EXPECT_EQ(GetVertexUserData1(results.FirstVertex), -1);
  EXPECT_FALSE(GetIntersectSegmentVertices(results.FirstVertex, &a, &b, &v1, &v2));
  EXPECT_EQ(GetVertexUserData1(nullptr), 0);
  SetVertexUserData1(nullptr, 3);
}

TEST(PolylineIntersectionsTest, Windows) {
  Poly p, cross({{10, -5, 0}, {10, 5, 0}});
  Line(&p, 4, 0, 0, 10, 0);
  sPLineVertex *first = nullptr, *last = nullptr;
  const sPoint c1 = P(9, 1), c2 = P(11, -1);
  ASSERT_TRUE(FindsPLineSectionInWindow(&p, &c1, &c2, &first, &last));  // one vertex: its neighbours
  EXPECT_EQ(first, p.At(0));
  EXPECT_EQ(last, p.At(2));
  const sPoint e1 = P(29, 1), e2 = P(30, 0);  // edges included; no successor
  ASSERT_TRUE(FindsPLineSectionInWindow(&p, &e1, &e2, &first, &last));
  EXPECT_EQ(first, p.At(2));
  EXPECT_EQ(last, p.At(3));
  const sPoint w1 = P(5, 1), w2 = P(25, -1);
  ASSERT_TRUE(FindsPLineSectionInWindow(&p, &w1, &w2, &first, &last));
  EXPECT_EQ(first, p.At(1));
  EXPECT_EQ(last, p.At(2));
  const sPoint n1 = P(12, 1), n2 = P(18, -1);
  EXPECT_FALSE(FindsPLineSectionInWindow(&p, &n1, &n2, &first, &last));

  const sPoint at = P(10, 0), a = P(10, -5), b = P(10, 5);
  for (const double d : {0.0, -1.0}) {
    Poly r1, r2;
    EXPECT_EQ(Intersect2sPLinesNearPoint(&r1, &p, &cross, &at, d), 0);
    EXPECT_EQ(IntersectsPLineAndLineNearPoint(&r2, &p, &a, &b, false, &at, d), 0);
  }
  Poly r1, r2;
  EXPECT_EQ(Intersect2sPLinesNearPoint(&r1, &p, &cross, &at, 6.0), 1);
  EXPECT_EQ(IntersectsPLineAndLineNearPoint(&r2, &p, &a, &b, false, &at, 1.0), 1);
}

// ------------------------------------------------------------ composites

TEST(PolylineIntersectionsTest, NearPointsOfTwoPolylines) {
  Poly line({{0, 0, 0}, {4, 0, 0}}), arc({{1, 3, 1}, {3, 3, 0}});  // the half circle dips to (2, 2)
  sPoint n0, n1;
  double distance = -1;
  ASSERT_EQ(PolylineToPolylineNearPoints(&line, &arc, &n0, &n1, &distance, nullptr), 1);
  EXPECT_TRUE(Near(n0, P(2, 0)));
  EXPECT_TRUE(Near(n1, P(2, 2)));
  EXPECT_NEAR(distance, 2.0, 1e-12);
  ASSERT_EQ(PolylineToPolylineNearPoints(&arc, &line, &n0, &n1, &distance, nullptr), 1);
  EXPECT_TRUE(Near(n0, P(2, 2)));  // on the first polyline, the arc
  EXPECT_TRUE(Near(n1, P(2, 0)));

  // Crossing: the first intersection, distance 0, and the count when a list is given.
  Poly comb({{0, 1, 0}, {1, -1, 0}, {2, 1, 0}, {3, -1, 0}}), all;
  all.Add(50, 50);  // emptied first
  ASSERT_EQ(PolylineToPolylineNearPoints(&comb, &line, &n0, &n1, &distance, &all), 3);
  EXPECT_TRUE(Near(n0, P(0.5, 0)));
  EXPECT_TRUE(Near(n1, P(0.5, 0)));
  EXPECT_EQ(distance, 0.0);
  EXPECT_EQ(all.Vertexes(), 3);
  EXPECT_EQ(PolylineToPolylineNearPoints(&comb, &line, &n0, &n1, &distance, nullptr), 1);

  // A crossing on the closing segment of a polyline closed by its flag is
  // not an intersection of the two, but nothing is nearer.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true), across({{-1, 5, 0}, {1, 5, 0}});
  ASSERT_EQ(PolylineToPolylineNearPoints(&square, &across, &n0, &n1, &distance, nullptr), 1);
  EXPECT_EQ(distance, 0.0);
  EXPECT_TRUE(Near(n0, P(0, 5)));
  EXPECT_TRUE(Near(n1, P(0, 5)));

  EXPECT_EQ(PolylineToPolylineNearPoints(&line, &line, &n0, &n1, &distance, nullptr), 0);
  EXPECT_EQ(PolylineToPolylineNearPoints(nullptr, &line, &n0, &n1, &distance, nullptr), 0);
}

TEST(PolylineIntersectionsTest, FirstIntersectionAndFirstLoop) {
  Poly a({{0, 0, 0}, {4, 0, 0}}), b({{0, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  sPoint at;
  sPLineVertex *v1 = nullptr, *v2 = nullptr;
  ASSERT_TRUE(FirstIntersectionOf2sPLines(&a, &b, &at, &v1, &v2));
  EXPECT_TRUE(Near(at, P(1, 0)));
  EXPECT_EQ(v1, a.At(0));
  EXPECT_EQ(v2, b.At(1));
  // One pair of segments, two points before the limit stops the search.
  Poly chord({{-2, 0.5, 0}, {2, 0.5, 0}}), dome({{-1, 0, -1}, {1, 0, 0}});
  EXPECT_FALSE(FirstIntersectionOf2sPLines(&chord, &dome, &at, &v1, &v2));
  Poly apart({{0, 5, 0}, {1, 5, 0}});
  EXPECT_FALSE(FirstIntersectionOf2sPLines(&a, &apart, &at, &v1, &v2));

  Poly loop({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, -5, 0}});
  ASSERT_TRUE(RemovesPLineFirstLoop(&loop, nullptr, nullptr));
  ASSERT_EQ(loop.Vertexes(), 3);
  EXPECT_TRUE(Near(loop.At(0)->Point, P(0, 0)));
  EXPECT_TRUE(Near(loop.At(1)->Point, P(5, 0)));
  EXPECT_TRUE(Near(loop.At(2)->Point, P(5, -5)));
  EXPECT_FALSE(RemovesPLineFirstLoop(&loop, nullptr, nullptr));  // nothing left to cut
  Poly other;
  other.Add(0, 0);
  EXPECT_FALSE(RemovesPLineFirstLoop(&loop, other.FirstVertex, nullptr));
}

}  // namespace

}  // namespace dwg_polyline_intersections_test
}  // namespace
