/*
 * Checks the plan geometry behind joining two polylines, working up from line equations through
 * fillets, end extensions and nearest points to the meeting point and the finished join. Each test
 * builds its own points and polylines, so no state passes between tests. The functions hand
 * results back through pointers, and the fillet also overwrites two of its input points, so a test
 * that calls it again needs fresh copies. The join tests run the meeting point search first and
 * then the join with the same extension length and tolerance, so a wrong join can be told from a
 * wrong meeting point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineJoins.h"
#include "lib_geom.h"

namespace {
namespace dwg_polyline_joins_test {

using namespace geometry_test;

namespace {

// Bulge of a counter-clockwise quarter circle: a bulge is the tangent of a quarter of the arc's
// sweep, here (pi / 2) / 4. A half circle has bulge 1, and a straight segment 0.
const double kQuarter = std::tan(pi / 8.0);

// ------------------------------------------------------------ line equations

TEST(PolylineJoinsTest, LineEquations) {
  double a, b, c;
  // The coefficients satisfy a x + b y + c = 0 with a = dy and b = -dx, not normalised: a run of
  // 10 along x gives b = -10. The signed distance divides by the length of (a, b), so (3, -2)
  // gives 20 / 10 = 2.
  linecoef(&a, &b, &c, P(0, 0), P(10, 0));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, -10.0);
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(linetopoint(a, b, c, P(3, -2)), 2.0);  // right of the direction of travel
  EXPECT_EQ(linetopoint(a, b, c, P(3, 2)), -2.0);
  double x, y;
  linecoef(&a, &b, &c, P(0, 0), P(10, 10));
  pointperp(&x, &y, a, b, c, P(0, 10));
  EXPECT_NEAR(x, 5.0, 1e-12);
  EXPECT_NEAR(y, 5.0, 1e-12);
  // A line of no extent.
  EXPECT_EQ(linetopoint(0, 0, 4, P(1, 1)), 0.0);
  // With a and b both zero there is no normal to divide by; the result is the origin, not a NaN.
  pointperp(&x, &y, 0, 0, 4, P(1, 1));
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(cross2(P(1, 0), P(0, 1)), 1.0);
  // The result is the angle between the vectors in radians, not their scalar product, so the
  // length 3 has no effect. A zero vector has no direction and gives 0.
  EXPECT_EQ(dot2(P(1, 0), P(0, 3)), pi / 2.0);
  EXPECT_EQ(dot2(P(0, 0), P(0, 3)), 0.0);
  EXPECT_EQ(dot2(P(0.1, 0.7), P(0.3, 2.1)), 0.0);  // parallel, whatever the rounding
  EXPECT_EQ(dot2(P(1, 0), P(-2, 0)), pi);
}

// ------------------------------------------------------------ fillets

TEST(PolylineJoinsTest, FilletBetweenTwoSegments) {
  const sPoint p1 = P(0, 0), p4 = P(10, 10);
  sPoint p2 = P(10, 0), p3 = P(10, 0), centre;
  double pa = 0, aa = 0;
  // p2 and p3 go in as the corner and come back as the tangent points. The centre lies 2 from both
  // lines, at (8, 2); pa is the angle from it to the new p2, straight down, and aa the signed
  // sweep on to p3.
  ASSERT_EQ(LineFillet(&p1, &p2, &p3, &p4, 2, &centre, &pa, &aa), 1);
  EXPECT_TRUE(Near(centre, P(8, 2)));
  EXPECT_TRUE(Near(p2, P(8, 0)));
  EXPECT_TRUE(Near(p3, P(10, 2)));
  EXPECT_NEAR(pa, -pi / 2.0, 1e-12);
  EXPECT_NEAR(aa, pi / 2.0, 1e-12);
  // Turning the other way the sweep is clockwise.
  const sPoint q4 = P(10, -10);
  sPoint q2 = P(10, 0), q3 = P(10, 0);
  ASSERT_EQ(LineFillet(&p1, &q2, &q3, &q4, 2, &centre, &pa, &aa), 1);
  EXPECT_TRUE(Near(centre, P(8, -2)));
  EXPECT_NEAR(aa, -pi / 2.0, 1e-12);
}

// A refusal returns 0 and must leave p2 and p3 as they were, since the caller's own points are
// passed in to be overwritten.
TEST(PolylineJoinsTest, FilletsThatCannotBeMadeLeaveThePointsAlone) {
  struct Case {
    const char* name;
    sPoint p1, p2, p3, p4;
    double r;
  };
  // The second case has its second segment's mid point at (10, 0), on the first line, so it
  // favours neither side. Radius 20 would put a tangent point at x = 10 - 20 = -10, before the
  // segment's start. NaN needs its own case because every ordered comparison with it is false.
  const std::vector<Case> cases = {
      {"parallel", P(0, 0), P(10, 0), P(0, 5), P(10, 5), 1},
      {"mid point on the other line", P(0, 0), P(10, 0), P(10, -5), P(10, 5), 1},
      {"radius too large", P(0, 0), P(10, 0), P(10, 0), P(10, 10), 20},
      {"zero radius", P(0, 0), P(10, 0), P(10, 0), P(10, 10), 0},
      {"radius not a number", P(0, 0), P(10, 0), P(10, 0), P(10, 10), std::nan("")},
  };
  for (const Case& c : cases) {
    sPoint p2 = c.p2, p3 = c.p3, centre = P(7, 7);
    double pa = 7, aa = 7;
    EXPECT_EQ(LineFillet(&c.p1, &p2, &p3, &c.p4, c.r, &centre, &pa, &aa), 0) << c.name;
    EXPECT_TRUE(Near(p2, c.p2)) << c.name;
    EXPECT_TRUE(Near(p3, c.p3)) << c.name;
  }
}

// Lines whose determinant (the cross product of the two segments) is at most
// r / 100000 count as parallel: at a right angle with legs L that is L^2, so
// a fillet of radius 1e-6 between legs of 3.1e-6 is refused (9.61e-12 is
// below 1e-11) and between legs of 3.2e-6 made (1.024e-11).
TEST(PolylineJoinsTest, TheParallelGuardScalesWithTheRadius) {
  struct Row {
    double leg;
    int32_t made;
  } rows[] = {{3.1e-6, 0}, {3.2e-6, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.leg);
    const sPoint p1 = P(0, 0), p4 = P(row.leg, row.leg);
    sPoint p2 = P(row.leg, 0), p3 = P(row.leg, 0), centre = P(7, 7);
    double pa = 0, aa = 0;
    ASSERT_EQ(LineFillet(&p1, &p2, &p3, &p4, 1e-6, &centre, &pa, &aa), row.made);
    if (!row.made) continue;
    // The coordinates are themselves about 1e-6, so the tolerance has to be far smaller for the
    // check to mean anything.
    EXPECT_TRUE(Near(centre, P(row.leg - 1e-6, 1e-6), 1e-15));
    EXPECT_TRUE(Near(p2, P(row.leg - 1e-6, 0), 1e-15));
    EXPECT_TRUE(Near(p3, P(row.leg, 1e-6), 1e-15));
  }
  // A tangent point on a segment's far end still lies within it.
  const sPoint q1 = P(8, 0), q4 = P(10, 10);
  sPoint q2 = P(10, 0), q3 = P(10, 0), centre;
  double pa = 0, aa = 0;
  // The tangent point is at x = 10 - 2 = 8, exactly where the segment starts. Starting at 8.1
  // instead leaves it 0.1 outside, and the fillet is refused.
  ASSERT_EQ(LineFillet(&q1, &q2, &q3, &q4, 2, &centre, &pa, &aa), 1);
  EXPECT_TRUE(Near(q2, P(8, 0)));
  const sPoint r1 = P(8.1, 0);
  // The successful call above moved both points, so the corner is put back first.
  q2 = q3 = P(10, 0);
  EXPECT_EQ(LineFillet(&r1, &q2, &q3, &q4, 2, &centre, &pa, &aa), 0);
  EXPECT_TRUE(Near(q2, P(10, 0)));
}

// ------------------------------------------------------------ extensions and nearest points

TEST(PolylineJoinsTest, EndExtensionsRunInThePolylinesDirection) {
  Poly p({{0, 0, 0}, {10, 0, kQuarter}, {20, 10, 0}});
  Poly end, start;
  ASSERT_TRUE(ExtendsPLineEnd(&end, &p, 5, false));
  EXPECT_TRUE(SamePolyline(end, {{20, 10, 0}, {20, 15, 0}}));  // along the arc's end tangent
  // The start extension runs from its far end to the polyline's first vertex, so it can be put in
  // front without reversing.
  ASSERT_TRUE(ExtendsPLineEnd(&start, &p, 5, true));
  EXPECT_TRUE(SamePolyline(start, {{-5, 0, 0}, {0, 0, 0}}));
  // The extensions are plan geometry: the source's levels are not carried.
  Poly raised;
  raised.Add(0.0, 0.0, 5.0);
  raised.Add(10.0, 0.0, 7.0);
  for (const bool atStart : {false, true}) {
    SCOPED_TRACE(atStart ? "at the start" : "at the end");
    Poly extension;
    ASSERT_TRUE(ExtendsPLineEnd(&extension, &raised, 5, atStart));
    EXPECT_TRUE(Near(extension.FirstVertex->Point, atStart ? P(-5, 0) : P(10, 0)));
    EXPECT_TRUE(Near(extension.LastVertex->Point, atStart ? P(0, 0) : P(15, 0)));
  }
  Poly one({{1, 1, 0}});
  // A single vertex gives no direction to extend. The output still holds the extension made above,
  // so this also shows that failure empties it.
  EXPECT_FALSE(ExtendsPLineEnd(&end, &one, 5, false));
  EXPECT_TRUE(end.IsEmpty());
}

TEST(PolylineJoinsTest, NearestPointPrefersTheEnds) {
  Poly p({{0, 0, 0}, {10, 0, 1}, {20, 0, 0}});  // a half circle below (10, 0) -> (20, 0)
  sPoint near;
  double distance;
  EXPECT_EQ(NearestPointOnsPLineWithEnds(&p, &p.At(0)->Point, 0.1, &near, &distance), p.At(0));
  // The return value is the vertex that starts the nearest segment, so the last point yields the
  // vertex before it.
  EXPECT_EQ(NearestPointOnsPLineWithEnds(&p, &p.At(2)->Point, 0.1, &near, &distance), p.At(1));
  const sPoint below = P(15, -7);
  // The arc has centre (15, 0) and radius 5, so from (15, -7) the nearest point is (15, -5), 2
  // away.
  EXPECT_EQ(NearestPointOnsPLineWithEnds(&p, &below, 0.1, &near, &distance), p.At(1));
  EXPECT_TRUE(Near(near, P(15, -5)));
  EXPECT_NEAR(distance, 2.0, 1e-12);
  const sPoint above = P(4, 3);
  EXPECT_EQ(NearestPointOnsPLineWithEnds(&p, &above, 0.1, &near, &distance), p.At(0));
  EXPECT_TRUE(Near(near, P(4, 0)));
  EXPECT_EQ(NearestPointOnsPLineWithEnds(nullptr, &above, 0.1, &near, &distance), nullptr);
  EXPECT_EQ(distance, DBL_MAX);
}

// ------------------------------------------------------------ joins at a meeting point

struct JoinCase {
  const char* name;
  std::vector<V> first, second;
  sPoint meeting;
  // False when the meeting point is off that polyline: reached along its extension, or, for an end
  // near the second, taken from the second polyline instead.
  bool onFirst, onSecond;
  std::vector<V> joined;
};

TEST(PolylineJoinsTest, PolylinesJoinWhereTheyMeet) {
  // A join keeps the first up to the meeting point and the second after it. In "last crossing" the
  // second crosses y = 0 at x = 2 and x = 8, and the later one is used. The half circle cut at its
  // lowest point, (5, -5), keeps half its sweep, so its bulge drops from 1 to kQuarter. Where an
  // extension is used, the original end stays as a vertex.
  const std::vector<JoinCase> cases = {
      {"end on start", {{0, 0, 0}, {10, 0, 0}}, {{10.0005, 0, 0}, {10, 10, 0}}, P(10, 0), true, true,
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
      {"end on the second's start extension", {{0, 0, 0}, {10, 0, 0}}, {{10, 5, 0}, {10, 10, 0}}, P(10, 0), true,
       false, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}}},
      {"the end near the second", {{0, 0, 0}, {10, 0, 0}}, {{5, 0.0005, 0}, {15, 0.0005, 0}, {15, 10, 0}},
       P(10, 0.0005), false, true, {{0, 0, 0}, {10, 0.0005, 0}, {15, 0.0005, 0}, {15, 10, 0}}},
      {"last crossing", {{0, 0, 0}, {10, 0, 0}}, {{2, -5, 0}, {2, 5, 0}, {8, 5, 0}, {8, -5, 0}}, P(8, 0), true, true,
       {{0, 0, 0}, {8, 0, 0}, {8, -5, 0}}},
      {"an arc trimmed at the crossing", {{0, 0, 1}, {10, 0, 0}}, {{5, -10, 0}, {5, 10, 0}}, P(5, -5), true, true,
       {{0, 0, kQuarter}, {5, -5, 0}, {5, 10, 0}}},
      {"extensions crossing", {{0, 0, 0}, {10, 0, 0}}, {{15, 5, 0}, {15, 20, 0}}, P(15, 0), false, false,
       {{0, 0, 0}, {10, 0, 0}, {15, 0, 0}, {15, 5, 0}, {15, 20, 0}}},
      {"the end's extension crossing the second", {{0, 0, 0}, {10, 0, 0}}, {{15, -5, 0}, {15, 5, 0}, {25, 5, 0}},
       P(15, 0), false, true, {{0, 0, 0}, {10, 0, 0}, {15, 0, 0}, {15, 5, 0}, {25, 5, 0}}},
  };
  for (const JoinCase& c : cases) {
    Poly first, second;
    for (const V& v : c.first) first.Add(v.x, v.y, 0.0, v.bulge);
    for (const V& v : c.second) second.Add(v.x, v.y, 0.0, v.bulge);
    sPoint meeting;
    bool onFirst = false, onSecond = false;
    ASSERT_TRUE(FindsPLinesMeetingPoint(&meeting, &onFirst, &onSecond, &first, &second, 10, 0.001)) << c.name;
    EXPECT_TRUE(Near(meeting, c.meeting, 1e-9)) << c.name;
    EXPECT_EQ(onFirst, c.onFirst) << c.name;
    EXPECT_EQ(onSecond, c.onSecond) << c.name;
    Poly joined;
    ASSERT_TRUE(JoinsPLinesAtMeetingPoint(&joined, &first, &second, 10, 0.001)) << c.name;
    EXPECT_TRUE(SamePolyline(joined, c.joined, 1e-9)) << c.name;
  }
}

// Within the tolerance means both |dx| and |dy| below it; the nearest point
// of the second polyline may be the tolerance away, or 1e-8 more.
TEST(PolylineJoinsTest, MeetingPointsAtTheEdgeOfTheTolerance) {
  struct Row {
    const char* name;
    std::vector<V> second;
    bool found;
    sPoint meeting;
    bool onFirst, onSecond;
  } rows[] = {
      {"a start 0.0009 past the end", {{0.0009, 0, 0}, {10, 10, 0}}, true, P(0, 0), true, true},
      {"a start 0.001 past the end", {{0.001, 0, 0}, {10, 10, 0}}, false, P(0, 0), false, false},
      {"a line 0.001 beside the end", {{-5, 0.001, 0}, {5, 0.001, 0}, {5, 10, 0}}, true, P(0, 0.001), false, true},
      {"0.001 + 5e-9 beside it", {{-5, 0.001000005, 0}, {5, 0.001000005, 0}, {5, 10, 0}}, true, P(0, 0.001000005),
       false, true},
      {"0.001 + 2e-8 beside it", {{-5, 0.00100002, 0}, {5, 0.00100002, 0}, {5, 10, 0}}, false, P(0, 0), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first ends at the origin, so the offsets in the rows are measured directly from its end.
    Poly first({{-10, 0, 0}, {0, 0, 0}});
    Poly second(row.second);
    sPoint meeting = P(0, 0);
    bool onFirst = false, onSecond = false;
    // An extension length of 0 leaves the tolerance alone to decide.
    ASSERT_EQ(FindsPLinesMeetingPoint(&meeting, &onFirst, &onSecond, &first, &second, 0.0, 0.001), row.found);
    if (!row.found) continue;
    EXPECT_TRUE(Near(meeting, row.meeting, 1e-12));
    EXPECT_EQ(onFirst, row.onFirst);
    EXPECT_EQ(onSecond, row.onSecond);
  }
}

TEST(PolylineJoinsTest, ANearMissMeetsAcrossTheGap) {
  // The tip of the second stops 0.0005 short of the first: the second moved
  // out by the tolerance crosses it.
  Poly first({{0, 0, 0}, {10, 0, 0}});
  Poly second({{4, 5, 0}, {5, 0.0005, 0}, {6, 5, 0}});
  sPoint meeting;
  bool onFirst = false, onSecond = false;
  ASSERT_TRUE(FindsPLinesMeetingPoint(&meeting, &onFirst, &onSecond, &first, &second, 1, 0.001));
  EXPECT_TRUE(onFirst);
  EXPECT_TRUE(onSecond);
  EXPECT_NEAR(meeting.y, 0.0, 1e-9);
  // The moved-out leg crosses y = 0 about 0.0009 to one side of the tip, so x is checked more
  // loosely than y.
  EXPECT_NEAR(meeting.x, 5.0, 0.01);
}

TEST(PolylineJoinsTest, PolylinesThatNeverMeetDoNotJoin) {
  Poly first({{0, 0, 0}, {10, 0, 0}});
  Poly second({{0, 5, 0}, {10, 5, 0}});
  // Starts with a vertex so that the check for an empty result proves the failed join cleared it.
  // The two lines are parallel, so extending them by 10 brings them no closer.
  Poly joined({{1, 1, 0}});
  EXPECT_FALSE(JoinsPLinesAtMeetingPoint(&joined, &first, &second, 10, 0.001));
  EXPECT_TRUE(joined.IsEmpty());
  EXPECT_FALSE(JoinsPLinesAtMeetingPoint(&joined, nullptr, &second, 10, 0.001));
}

}  // namespace

}  // namespace dwg_polyline_joins_test
}  // namespace
