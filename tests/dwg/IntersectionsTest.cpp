#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_Intersections.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

TEST(IntersectionsTest, TwoLines) {
  struct Row {
    const char* name;
    sPoint a0, a1, b0, b1;
    int32_t result;
    sPoint point;
  } rows[] = {
      {"collinear, touching: the shared end", P(0, 0), P(1, 0), P(1, 0), P(2, 0), 2, P(1, 0)},
      {"meet beyond l1", P(0, 0), P(1, 0), P(2, -1), P(2, 1), 1, P(2, 0)},
      {"meet at l1's end", P(0, 0), P(2, 0), P(2, -1), P(2, 1), 2, P(2, 0)},
      {"crossing", P(0, 0), P(2, 2, 5), P(0, 2), P(2, 0), 2, P(1, 1, 0)},
      // A hair past l1's end snaps to it; a hair past l2's end does not.
      {"snaps to l1's end", P(0, 0), P(1, 0), P(1 + 5e-8, -1), P(1 + 5e-8, 1), 2, P(1 + 5e-8, 0)},
      {"not to l2's", P(1 + 5e-8, -1), P(1 + 5e-8, 1), P(0, 0), P(1, 0), 1, P(1 + 5e-8, 0)},
      // l1's end lies on l2's line, but 4.12 beyond l2: no meeting.
      {"l1's end on l2's line, off l2", P(8, 9), P(3, 15), P(7, 14), P(11, 13), 1, P(3, 15)},
      {"l1's end at l2's end", P(0, 0), P(1, 1), P(1, 1), P(2, 3), 2, P(1, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const sPoint l1[2] = {row.a0, row.a1}, l2[2] = {row.b0, row.b1};
    sPoint x{9, 9, 9}, y{9, 9, 9};
    EXPECT_EQ(Intersect2Lines2D(l1, l2, &x), row.result);
    EXPECT_TRUE(Near(x, row.point, 1e-12));
    EXPECT_EQ(Intersect2Lines2D(&row.a0, &row.a1, &row.b0, &row.b1, &y), row.result);
    EXPECT_TRUE(Near(y, row.point, 1e-12));
  }
  // Parallel apart, and two 1e-4 long segments at right angles: their
  // determinant of 1e-8 is below the absolute 1e-7.
  const sPoint p1[2] = {P(0, 0), P(1, 0)}, p2[2] = {P(0, 1), P(1, 1)};
  const sPoint s1[2] = {P(0, 0), P(1e-4, 0)}, s2[2] = {P(5e-5, -5e-5), P(5e-5, 5e-5)};
  sPoint x{9, 9, 9};
  EXPECT_EQ(Intersect2Lines2D(p1, p2, &x), 0);
  EXPECT_EQ(Intersect2Lines2D(s1, s2, &x), 0);
  EXPECT_TRUE(Near(x, P(9, 9, 9)));  // untouched

  const sPoint a = P(0, 0), u = P(1, 1), b = P(4, 0), w = P(-1, 1);
  ASSERT_TRUE(Intersect2LinesPointVec2D(&a, &u, &b, &w, &x));
  EXPECT_TRUE(Near(x, P(2, 2), 1e-6));
  EXPECT_FALSE(Intersect2LinesPointVec2D(&a, &u, &b, &u, &x));
}

// The crossing of the lines alone is Intersect2Lines2D's point to the bit,
// and there is none exactly where Intersect2Lines2D answers 0: the fixed
// cases above and random pairs of lines, among them lines in line or
// parallel but for rounding, with and without a shared end, as the offset
// of a polyline's consecutive segments makes them.
TEST(IntersectionsTest, TheCrossingOfTwoLinesIsIntersect2Lines2DsPoint) {
  std::vector<std::array<sPoint, 4>> pairs = {
      {P(0, 0), P(1, 0), P(1, 0), P(2, 0)},       {P(0, 0), P(1, 0), P(2, -1), P(2, 1)},
      {P(0, 0), P(2, 2, 5), P(0, 2), P(2, 0)},    {P(0, 0), P(1, 0), P(1 + 5e-8, -1), P(1 + 5e-8, 1)},
      {P(8, 9), P(3, 15), P(7, 14), P(11, 13)},   {P(0, 0), P(1, 0), P(0, 1), P(1, 1)},
      {P(0, 0), P(1e-4, 0), P(5e-5, -5e-5), P(5e-5, 5e-5)}, {P(0, 0), P(1, 0), P(2, 0), P(1 + 5e-8, 0)},
  };
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int32_t i = 0; i < 3000; ++i) {
    const double scale = std::pow(10.0, std::round(unit(random) * 4)), far = i % 3 == 0 ? 1e6 : 0.0;
    const sPoint a0 = P(far + scale * unit(random), scale * unit(random));
    const sPoint a1 = P(a0.x + scale * unit(random), a0.y + scale * unit(random));
    // The second line from a1 (or a hair off it) on, turned from the first
    // by a little, by nothing, or anywhere.
    const double turn = i % 4 == 0 ? 0.0 : i % 4 == 1 ? unit(random) * 1e-9 : unit(random) * 3;
    const double dx = a1.x - a0.x, dy = a1.y - a0.y;
    const double c = std::cos(turn), s = std::sin(turn);
    const sPoint b0 = i % 5 == 0 ? P(a1.x + unit(random) * 1e-7, a1.y + unit(random) * 1e-7) : a1;
    const sPoint b1 = P(b0.x + c * dx - s * dy, b0.y + s * dx + c * dy);
    pairs.push_back({a0, a1, b0, b1});
  }
  for (const std::array<sPoint, 4>& pair : pairs) {
    const sPoint l1[2] = {pair[0], pair[1]}, l2[2] = {pair[2], pair[3]};
    sPoint expected{9, 9, 9}, crossing{9, 9, 9};
    const int32_t result = Intersect2Lines2D(l1, l2, &expected);
    ASSERT_EQ(CrossingOf2Lines2D(l1, l2, &crossing), result != 0) << pair[0].x << ", " << pair[0].y;
    ASSERT_EQ(std::memcmp(&crossing, &expected, sizeof crossing), 0) << pair[0].x << ", " << pair[0].y;
  }
}

TEST(IntersectionsTest, LineAndCircle) {
  const sPoint c = P(0, 0);
  sPoint pts[2];
  bool on[2] = {false, false};
  const sPoint w = P(-2, 0, 3), e = P(2, 0);
  ASSERT_EQ(IntersectLineAndCircle(&w, &e, &c, 1.0, pts, on), 2);
  EXPECT_TRUE(Near(pts[0], P(-1, 0, 3)));
  EXPECT_TRUE(Near(pts[1], P(1, 0, 3)));
  EXPECT_TRUE(on[0] && on[1]);
  const sPoint line[2] = {e, w};
  ASSERT_EQ(IntersectLineAndCircle(line, &c, 1.0, pts, on), 2);
  EXPECT_TRUE(Near(pts[0], P(1, 0)));
  EXPECT_TRUE(Near(pts[1], P(-1, 0)));

  // A unit segment 1 +- 1e-6 from the centre: inside the band, one tangent point.
  for (double y : {1 + 1e-6, 1 - 1e-6}) {
    const sPoint s = P(-0.5, y), t = P(0.5, y);
    ASSERT_EQ(IntersectLineAndCircle(&s, &t, &c, 1.0, pts, on), 1) << y;
    EXPECT_TRUE(Near(pts[0], P(0, y)));
    EXPECT_TRUE(on[0]);
  }
  // Partly outside the finite line.
  const sPoint half = P(0.5, 0);
  ASSERT_EQ(IntersectLineAndCircle(&half, &e, &c, 1.0, pts, on), 2);
  EXPECT_FALSE(on[0]);
  EXPECT_TRUE(on[1]);
  // The line misses the circle but its start lies on it (within the band).
  const sPoint s = P(1 + 8e-6, 0), t = P(1 + 8e-6, 1);
  ASSERT_EQ(IntersectLineAndCircle(&s, &t, &c, 1.0, pts, on), 1);
  EXPECT_TRUE(Near(pts[0], s));
  const sPoint far0 = P(-2, 5), far1 = P(2, 5);
  EXPECT_EQ(IntersectLineAndCircle(&far0, &far1, &c, 1.0, pts, nullptr), 0);
  EXPECT_EQ(IntersectLineAndCircle(&e, &e, &c, 1.0, pts, nullptr), 0);

  // A line of squared length below R 1e-5 has no tangent point: on
  // R^2 L - k^2 the band would take in a line 1e-3 long crossing the unit
  // circle, R^2 L - k^2 = 1e-6 below 1e-5, and put the point at the
  // centre's foot, 1 from the circle. An end of it on the circle is its
  // crossing.
  const sPoint across0 = P(1 - 5e-4, 0), across1 = P(1 + 5e-4, 0);
  EXPECT_EQ(IntersectLineAndCircle(&across0, &across1, &c, 1.0, pts, on), 0);
  const sPoint out0 = P(0, 1, 2), out1 = P(0, 1.001);
  on[0] = false;
  ASSERT_EQ(IntersectLineAndCircle(&out0, &out1, &c, 1.0, pts, on), 1);
  EXPECT_TRUE(Near(pts[0], P(0, 1, 2)));
  EXPECT_TRUE(on[0]);
}

// Each band ends at its tolerance: a case just inside and one just outside.
// Lines: the determinant below 1e-7 is parallel, and a crossing within 1e-7
// of l1's end (on l2) meets there. A line and a circle: R^2 L - k^2 within
// R 1e-5 is a tangent (for a unit segment by the unit circle, a distance
// from the centre within some 5e-6 of 1); a line that misses meets the circle
// at an end within 1e-5 of it. Two unit circles touch within 2e-6 of their
// centres lying 2 apart, and are concentric below a squared distance of 2e-6.
TEST(IntersectionsTest, TheBandsEndAtTheirTolerances) {
  struct LinesCase {
    const char* name;
    sPoint a0, a1, b0, b1;
    int32_t result;
  } lines[] = {
      {"determinant 1e-7: they cross", P(0, 0), P(1, 0), P(5, -1e-7), P(5, 0), 1},
      {"determinant 0.99e-7: parallel", P(0, 0), P(1, 0), P(5, -0.99e-7), P(5, 0), 0},
      {"0.99e-7 past l1's end: at it", P(0, 0), P(1, 0), P(1 + 0.99e-7, -1), P(1 + 0.99e-7, 1), 2},
      {"1.01e-7 past l1's end: beyond it", P(0, 0), P(1, 0), P(1 + 1.01e-7, -1), P(1 + 1.01e-7, 1), 1},
  };
  for (const LinesCase& c : lines) {
    const sPoint l1[2] = {c.a0, c.a1}, l2[2] = {c.b0, c.b1};
    sPoint x;
    EXPECT_EQ(Intersect2Lines2D(l1, l2, &x), c.result) << c.name;
  }

  const sPoint origin = P(0, 0);
  struct CircleCase {
    const char* name;
    sPoint start, end;
    int32_t count;
  } circles[] = {
      {"4.9e-6 outside: a tangent", P(-0.5, 1 + 4.9e-6), P(0.5, 1 + 4.9e-6), 1},
      {"5.1e-6 outside: no point", P(-0.5, 1 + 5.1e-6), P(0.5, 1 + 5.1e-6), 0},
      {"4.9e-6 inside: a tangent", P(-0.5, 1 - 4.9e-6), P(0.5, 1 - 4.9e-6), 1},
      {"5.1e-6 inside: two points", P(-0.5, 1 - 5.1e-6), P(0.5, 1 - 5.1e-6), 2},
      {"missing, its start 0.9e-5 off the circle", P(1 + 0.9e-5, 0), P(1 + 0.9e-5, 5), 1},
      {"missing, its start 1.1e-5 off the circle", P(1 + 1.1e-5, 0), P(1 + 1.1e-5, 5), 0},
  };
  for (const CircleCase& c : circles) {
    sPoint pts[2];
    bool on[2];
    EXPECT_EQ(IntersectLineAndCircle(&c.start, &c.end, &origin, 1.0, pts, on), c.count) << c.name;
  }

  struct TwoCirclesCase {
    const char* name;
    sPoint c2;
    int32_t count;
  } pairs[] = {
      {"1.9e-6 apart: touching", P(2 + 1.9e-6, 0), 1},
      {"2.1e-6 apart: no point", P(2 + 2.1e-6, 0), 0},
      {"centres 1e-3 apart: concentric", P(0, 1e-3), 0},
      {"centres 1.5e-3 apart: two points", P(0, 1.5e-3), 2},
  };
  for (const TwoCirclesCase& c : pairs) {
    sPoint pts[2];
    EXPECT_EQ(IntersectCircleAndCircle(&origin, 1.0, &c.c2, 1.0, pts), c.count) << c.name;
  }
}

TEST(IntersectionsTest, TwoCircles) {
  struct Row {
    sPoint c1;
    double r1;
    sPoint c2;
    double r2;
    int32_t count;
    sPoint first, second;
  } rows[] = {
      {P(0, 0, 4), 1, P(1, 0), 1, 2, P(0.5, std::sqrt(3) / 2, 4), P(0.5, -std::sqrt(3) / 2, 4)},
      {P(0, 0), 1, P(2, 0), 1, 1, P(1, 0), P(0, 0)},
      {P(0, 0), 2, P(1, 0), 1, 1, P(2, 0), P(0, 0)},          // touching inside
      {P(0, 0), 1, P(2 + 1e-6, 0), 1, 1, P(1, 0), P(0, 0)},   // a hair apart, within (r1 + r2) 1e-6
      {P(0, 0), 1, P(0, 0), 2, 0, P(0, 0), P(0, 0)},          // concentric
      {P(0, 0), 1, P(5, 0), 1, 0, P(0, 0), P(0, 0)},
  };
  for (const Row& row : rows) {
    sPoint pts[2] = {P(9, 9), P(9, 9)};
    ASSERT_EQ(IntersectCircleAndCircle(&row.c1, row.r1, &row.c2, row.r2, pts), row.count) << row.c2.x;
    EXPECT_TRUE(Near(pts[0], row.first, 1e-9));
    EXPECT_TRUE(Near(pts[1], row.second, 1e-9));
  }
}

TEST(IntersectionsTest, LinesAndArcsAndSegments) {
  const sPoint a = P(0, 0), b = P(2, 0);  // with bulge 1: the lower half of the unit circle about (1, 0)
  sPoint pts[2];
  const sPoint through[2] = {P(1, -2), P(1, 2)}, upper[2] = {P(1, 0), P(1, 2)};
  ASSERT_EQ(IntersectLineAndBulgeArc(through, &a, &b, 1.0, pts), 1);
  EXPECT_TRUE(Near(pts[0], P(1, -1)));
  EXPECT_EQ(IntersectLineAndBulgeArc(upper, &a, &b, 1.0, pts), 0);
  EXPECT_EQ(IntersectLineAndBulgeArc(through, &a, &b, 0.0, pts), 0);

  // A segment: the line is infinite.
  const sPoint l0 = P(1, 3), l1 = P(1, 2);  // downwards: the circle's first point is off the arc
  ASSERT_EQ(IntersectLineAndPolylineSegment(&a, &b, 1.0, &l0, &l1, pts), 1);
  EXPECT_TRUE(Near(pts[0], P(1, -1)));
  const sPoint h0 = P(-5, -0.5), h1 = P(5, -0.5);
  ASSERT_EQ(IntersectLineAndPolylineSegment(&a, &b, 1.0, &h0, &h1, pts), 2);
  EXPECT_LT(pts[0].x, pts[1].x);
  const sPoint t0 = P(-5, 1), t1 = P(5, 1);  // tangent to the circle, off the arc: counted all the same
  ASSERT_EQ(IntersectLineAndPolylineSegment(&a, &b, 1.0, &t0, &t1, pts), 1);
  EXPECT_TRUE(Near(pts[0], P(1, 1)));
  const sPoint v0 = P(5, -1), v1 = P(5, 1);
  ASSERT_EQ(IntersectLineAndPolylineSegment(&a, &b, 0.0, &v0, &v1, pts), 1);  // beyond the straight segment
  EXPECT_TRUE(Near(pts[0], P(5, 0)));
  const sPoint m0 = P(5, -5), m1 = P(5, 5);  // misses the arc's circle altogether
  EXPECT_EQ(IntersectLineAndPolylineSegment(&a, &b, 1.0, &m0, &m1, pts), 0);

  // Extended: the whole circle, the point nearer nearPoint first.
  const sPoint up = P(1, 5), side = P(5, 0);
  ASSERT_EQ(IntersectLineAndExtendedPolylineSegment(&a, &b, 1.0, &through[0], &through[1], pts, &up), 2);
  EXPECT_TRUE(Near(pts[0], P(1, 1)));
  ASSERT_EQ(IntersectLineAndExtendedPolylineSegment(&a, &b, 1.0, &through[0], &through[1], pts, &side), 2);
  EXPECT_TRUE(Near(pts[0], P(1, -1)));  // a tie keeps the order
  ASSERT_EQ(IntersectLineAndExtendedPolylineSegment(&a, &b, 0.0, &v0, &v1, pts, nullptr), 1);
}

// A list of intersection points as the polyline intersections make them: the
// intersected vertex in each point's user pointer.
struct PointList : Poly {
  explicit PointList(const std::vector<sPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i)
      Add(points[i].x, points[i].y, 0.0, 0.0, 0, 0, reinterpret_cast<void*>(0x100 + 16 * i));
  }
};

TEST(IntersectionsTest, NearestPointOfAListLooksAtEveryCountedPoint) {
  const PointList list({P(10, 0), P(9, 0), P(8, 0), P(7, 0), P(12, 0), P(1, 0)});
  const sPoint origin = P(0, 0);
  sPoint nearest;
  sPLineVertex* segment = nullptr;
  ASSERT_TRUE(FindNearestIntersectPointInList(&list, 6, &origin, &nearest, &segment));
  EXPECT_TRUE(Near(nearest, P(1, 0)));  // the sixth
  EXPECT_EQ(segment, reinterpret_cast<sPLineVertex*>(0x100 + 16 * 5));
  ASSERT_TRUE(FindNearestIntersectPointInList(&list, 1000, &origin, &nearest, nullptr));  // bounded by the list
  EXPECT_TRUE(Near(nearest, P(1, 0)));
  ASSERT_TRUE(FindNearestIntersectPointInList(&list, 4, &origin, &nearest, nullptr));
  EXPECT_TRUE(Near(nearest, P(7, 0)));
  ASSERT_TRUE(FindNearestIntersectPointInList(&list, 0, &origin, &nearest, nullptr));
  EXPECT_TRUE(Near(nearest, P(10, 0)));
  const PointList tie({P(0, 1), P(0, 5), P(1, 0)});
  ASSERT_TRUE(FindNearestIntersectPointInList(&tie, 3, &origin, &nearest, &segment));
  EXPECT_TRUE(Near(nearest, P(0, 1)));  // the earlier of two equals
  EXPECT_EQ(segment, reinterpret_cast<sPLineVertex*>(0x100));
  const Poly empty;
  EXPECT_FALSE(FindNearestIntersectPointInList(&empty, 3, &origin, &nearest, nullptr));
  EXPECT_FALSE(FindNearestIntersectPointInList(nullptr, 3, &origin, &nearest, nullptr));

  // Most along a direction, of all six.
  const PointList around({P(-1, 0), P(0, 1), P(0, -1), P(-1, -1), P(1, 3), P(5, 1)});
  const sPoint east = P(2, 0);
  sPLineVertex* was = reinterpret_cast<sPLineVertex*>(0x1);
  ASSERT_TRUE(FindNearestIntersectPointInListToVector(&around, 6, &origin, &east, &nearest, &was));
  EXPECT_TRUE(Near(nearest, P(5, 1)));
  EXPECT_EQ(was, nullptr);
  ASSERT_TRUE(FindNearestIntersectPointInListToVector(&around, 99, &origin, &east, &nearest, &was));
  EXPECT_TRUE(Near(nearest, P(5, 1)));
  const sPoint west = P(-1, 0);
  ASSERT_TRUE(FindNearestIntersectPointInListToVector(&list, 6, &origin, &west, &nearest, &was));
  EXPECT_TRUE(Near(nearest, P(10, 0)));  // none lies that way: the first
  nearest = P(9, 9);
  EXPECT_FALSE(FindNearestIntersectPointInListToVector(&list, 0, &origin, &east, &nearest, &was));
  EXPECT_TRUE(Near(nearest, P(0, 0)));
}

TEST(IntersectionsTest, LineAndPolylineOrItsExtendedEnds) {
  Poly zigzag({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}});
  sPoint at{9, 9, 9};
  struct Row {
    const char* name;
    sPoint start, end, near;
    bool found;
    sPoint point;
  } rows[] = {
      {"crossing the polyline", P(5, -1), P(5, 1), P(0, 0), true, P(5, 0)},
      {"the crossing nearer the near point", P(0, 5), P(20, 5), P(12, 4), true, P(10, 5)},
      {"the last segment's line", P(30, 9), P(30, 11), P(0, 0), true, P(30, 10)},
      {"the last segment's line first", P(-5, -1), P(-5, 1), P(0, 0), true, P(-5, 10)},
      {"parallel to both", P(0, 20), P(1, 20), P(0, 0), false, P(9, 9, 9)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    at = P(9, 9, 9);
    EXPECT_EQ(IntersectLineAndPolylineOrExtendedPolylineEndSegment(&zigzag, &row.start, &row.end, &row.near, &at),
              row.found);
    EXPECT_TRUE(Near(at, row.point));
  }
  // The first segment's line when the last one's runs parallel to the line.
  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const sPoint down = P(-5, -1), up = P(-5, 1), origin = P(0, 0);
  ASSERT_TRUE(IntersectLineAndPolylineOrExtendedPolylineEndSegment(&ell, &down, &up, &origin, &at));
  EXPECT_TRUE(Near(at, P(-5, 0)));
  // An arc at the end is extended round its circle; of two points the one
  // nearer the near point.
  Poly hook({{0, 0, 0}, {10, 0, 1}, {12, 0, 0}});  // a half circle below, about (11, 0)
  const sPoint s = P(11, 2), e = P(11, 3), above = P(11, 5);
  ASSERT_TRUE(IntersectLineAndPolylineOrExtendedPolylineEndSegment(&hook, &s, &e, &above, &at));
  EXPECT_TRUE(Near(at, P(11, 1)));
  EXPECT_FALSE(IntersectLineAndPolylineOrExtendedPolylineEndSegment(nullptr, &s, &e, &above, &at));
}

TEST(IntersectionsTest, PointOnALineAtADistance) {
  const sPoint centre = P(0, 0), w = P(-2, 0), e = P(2, 0), ahead = P(5, 0), above = P(0, 5), left = P(-3, 0);
  sPoint p{9, 9, 9};
  ASSERT_TRUE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &w, &e, &p, &above));  // a tie: the second
  EXPECT_TRUE(Near(p, P(1, 0)));
  ASSERT_TRUE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &w, &e, &p, &left));
  EXPECT_TRUE(Near(p, P(-1, 0)));
  p = P(9, 9, 9);
  EXPECT_FALSE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &w, &e, &p, nullptr));
  EXPECT_TRUE(Near(p, P(9, 9, 9)));
  ASSERT_TRUE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &centre, &ahead, &p, nullptr));  // one of two on the line
  EXPECT_TRUE(Near(p, P(1, 0)));
  const sPoint short0 = P(-0.5, 0), short1 = P(0.5, 0);
  EXPECT_FALSE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &short0, &short1, &p, &above));
  const sPoint t0 = P(-2, 1), t1 = P(2, 1);
  ASSERT_TRUE(PointOnLineAtDistanceFromPoint(&centre, 1.0, &t0, &t1, &p, nullptr));  // tangent
  EXPECT_TRUE(Near(p, P(0, 1)));
}

}  // namespace
