#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GeometryTestSupport.h"
#include "dwg/DWG_Projections.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

TEST(ProjectionsTest, FeetOnLines) {
  const sPoint vertical[2] = {P(1, 1, 0), P(1, 1, 5)};
  const sPoint any = P(3, 4, 2);
  sPoint foot{9, 9, 9};
  EXPECT_FALSE(ProjectedPointOntoLine(vertical, &any, &foot));  // no plan extent
  const sPoint sloped[2] = {P(0, 0, 0), P(2, 0, 2)};
  const sPoint q = P(2, 0, 0);
  ASSERT_TRUE(ProjectedPointOntoLine(sloped, &q, &foot));  // in 3D
  EXPECT_TRUE(Near(foot, P(1, 0, 1)));
  ASSERT_TRUE(ProjectedPointOntoLine2D(sloped, &q, &foot));  // in plan
  EXPECT_TRUE(Near(foot, P(2, 0, 0)));
  EXPECT_TRUE(ProjectedPointOntoLine(&sloped[0], &sloped[1], &q, nullptr));

  const sPoint base = P(1, 1), dir = P(2, 0), point = P(5, 4);
  ASSERT_TRUE(ProjectedPointOntoLineVec2D(&base, &dir, &point, &foot));
  EXPECT_TRUE(Near(foot, P(5, 1)));
  // A zero direction has no line: not a success with nothing written.
  const sPoint none = P(0, 0, 3);
  foot = P(9, 9, 9);
  EXPECT_FALSE(ProjectedPointOntoLineVec2D(&base, &none, &point, &foot));
  EXPECT_TRUE(Near(foot, P(0, 0, 0)));
  EXPECT_FALSE(ProjectedPointOntoLineVec2D(&base, &dir, &point, nullptr));

  // The distance to the infinite line is measured in 3D; a line without
  // length is 0 from everything.
  const sPoint x0 = P(0, 0, 0), x1 = P(2, 0, 0), off = P(1, 3, 4), same = P(1, 1, 1);
  EXPECT_DOUBLE_EQ(ProjectedPointOntoLineDistance(&x0, &x1, &off), 5.0);
  EXPECT_EQ(ProjectedPointOntoLineDistance(&same, &same, &off), 0.0);
}

TEST(ProjectionsTest, FeetWithinFiniteLines) {
  const sPoint line[2] = {P(0, 0), P(2, 0)};
  struct Row {
    sPoint point;
    bool within;
    sPoint foot;
    double distance;
  } rows[] = {
      {P(3, 1), false, P(9, 9, 9), 9},
      {P(1, 1), true, P(1, 0), 1},
      {P(0, -2), true, P(0, 0), 2},
      {P(2.000000005, 1), true, P(2.000000005, 0), 1},  // within 1e-8 of the end
      {P(2.000000011, 1), false, P(9, 9, 9), 9},          // just beyond it
  };
  for (const Row& row : rows) {
    sPoint foot{9, 9, 9};
    double distance = 9;
    EXPECT_EQ(ProjectedPointOntoFiniteLineDistance(line, &row.point, &foot, &distance), row.within) << row.point.x;
    EXPECT_TRUE(Near(foot, row.foot));
    EXPECT_DOUBLE_EQ(distance, row.distance);
    EXPECT_EQ(ProjectedPointOntoFiniteLine2D(line, &row.point, nullptr), row.within);
  }
  const sPoint p = P(1, 2);
  double squared;
  ASSERT_TRUE(ProjectedPointOntoFiniteLineDistance(&line[0], &line[1], &p, nullptr, &squared, true));
  EXPECT_EQ(squared, 4.0);
}

TEST(ProjectionsTest, FeetOnArcsCirclesAndSegments) {
  const sPoint a = P(0, 0), b = P(2, 0);
  const sPoint below = P(1, -3), above = P(1, 3), centre = P(1, 0);
  sPoint foot;
  double d;
  ASSERT_TRUE(ProjectedPointOntoBulgeArc(&a, &b, 1.0, &above, &foot));  // the circle's point, on the arc or not
  EXPECT_TRUE(Near(foot, P(1, 1)));
  EXPECT_FALSE(ProjectedPointOntoBulgeArc(&a, &b, 1.0, &centre, &foot));
  EXPECT_FALSE(ProjectedPointOntoArcDistance(&a, &b, 1.0, &above, &foot, &d, false));
  ASSERT_TRUE(ProjectedPointOntoArcDistance(&a, &b, 1.0, &below, &foot, &d, false));
  EXPECT_TRUE(Near(foot, P(1, -1)));
  EXPECT_DOUBLE_EQ(d, 2.0);
  ASSERT_TRUE(ProjectedPointOntoArcDistance(&a, &b, 1.0, &below, nullptr, &d, true));
  EXPECT_DOUBLE_EQ(d, 4.0);

  const sPoint beyond = P(2.0000005, 1);
  EXPECT_TRUE(ProjectedPointOntoPolylineSegment(&a, &b, 0.0, &beyond, &foot, 1e-6));  // near the end
  EXPECT_TRUE(Near(foot, P(2.0000005, 0)));
  EXPECT_FALSE(ProjectedPointOntoPolylineSegment(&a, &b, 0.0, &beyond, &foot));
  EXPECT_FALSE(ProjectedPointOntoPolylineSegment(&a, &b, 0.0, &beyond, &foot, 4e-7));
  // The ends' tolerance is strict: a foot exactly that far off the end is out.
  const sPoint half = P(2.5, 1);
  EXPECT_FALSE(ProjectedPointOntoPolylineSegment(&a, &b, 0.0, &half, &foot, 0.5));
  EXPECT_TRUE(ProjectedPointOntoPolylineSegment(&a, &b, 0.0, &half, &foot, 0.5000001));
  EXPECT_TRUE(ProjectedPointOntoPolylineSegment(&a, &b, 1.0, &below, &foot));
  EXPECT_TRUE(Near(foot, P(1, -1)));
  EXPECT_FALSE(ProjectedPointOntoPolylineSegment(&a, &b, 1.0, &above, &foot));
  EXPECT_FALSE(ProjectedPointOntoPolylineSegment(&a, &b, 1.0, &below, nullptr));

  const sPoint origin = P(0, 0), p = P(3, 4), hair = P(5e-10, -5e-10);
  ASSERT_TRUE(ProjectPointOntoCircle(&origin, 1.0, &p, &foot));
  EXPECT_TRUE(Near(foot, P(0.6, 0.8)));
  EXPECT_FALSE(ProjectPointOntoCircle(&origin, 1.0, &hair, &foot));
  // Within 1e-9 of the centre in x and y there is no nearest point; just
  // beyond it there is.
  const sPoint inBand = P(0.99e-9, 0.99e-9), outOfBand = P(1.01e-9, 0);
  EXPECT_FALSE(ProjectPointOntoCircle(&origin, 1.0, &inBand, &foot));
  ASSERT_TRUE(ProjectPointOntoCircle(&origin, 1.0, &outOfBand, &foot));
  EXPECT_TRUE(Near(foot, P(1, 0)));
}

TEST(ProjectionsTest, NearestPairsOfLines) {
  sPoint n0, n1;
  double d;
  // Two equally near pairs: the first in the order start-start, start-end,
  // end-start, end-end.
  const sPoint line0[2] = {P(0, 0), P(10, 0)}, line1[2] = {P(0, 1), P(10, 1)};
  ASSERT_TRUE(LinesNearestEndPoints(line0, line1, &n0, &n1, &d));
  EXPECT_TRUE(Near(n0, P(0, 0)));
  EXPECT_TRUE(Near(n1, P(0, 1)));
  EXPECT_EQ(d, 1.0);
  EXPECT_FALSE(LinesNearestEndPoints(nullptr, line1, &n0, &n1, &d));
  EXPECT_EQ(d, std::numeric_limits<double>::max());

  // Crossing diagonals of a 2 x 2 square are not found to cross: the nearest
  // end-to-segment distance is sqrt(2).
  const sPoint d0 = P(0, 0), d1 = P(2, 2), e0 = P(0, 2), e1 = P(2, 0);
  ASSERT_TRUE(LineLineNearPoints(&d0, &d1, &e0, &e1, &n0, &n1, &d));
  EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(Near(n0, P(1, 1)));
  EXPECT_TRUE(Near(n1, P(0, 2)));

  const sPoint s0 = P(2, 1), s1 = P(3, 1);
  ASSERT_TRUE(LineLineNearPoints(&line0[0], &line0[1], &s0, &s1, &n0, &n1, &d));
  EXPECT_EQ(d, 1.0);
  EXPECT_TRUE(Near(n0, P(2, 0)));
  // No foot within either: the nearest end points.
  const sPoint u0 = P(0, 0), u1 = P(1, 0), w0 = P(3, 1), w1 = P(4, 2);
  ASSERT_TRUE(LineLineNearPoints(&u0, &u1, &w0, &w1, &n0, &n1, &d));
  EXPECT_NEAR(d, std::sqrt(5.0), 1e-12);
  EXPECT_TRUE(Near(n0, u1));
  EXPECT_TRUE(Near(n1, w0));
  // The same with the nearer end of each line second: every pair of ends is
  // weighed.
  ASSERT_TRUE(LineLineNearPoints(&u1, &u0, &w1, &w0, &n0, &n1, &d));
  EXPECT_NEAR(d, std::sqrt(5.0), 1e-12);
  EXPECT_TRUE(Near(n0, u1));
  EXPECT_TRUE(Near(n1, w0));
  ASSERT_TRUE(LineLineNearPoints(&u0, &u1, &w1, &w0, &n0, &n1, &d));
  EXPECT_NEAR(d, std::sqrt(5.0), 1e-12);
  EXPECT_TRUE(Near(n1, w0));
}

TEST(ProjectionsTest, NearestPairsWithArcs) {
  const sPoint a = P(0, 0), b = P(2, 0);  // bulge 1: the lower half of the unit circle about (1, 0)
  sPoint n0, n1;
  double d;
  const sPoint l0 = P(0, -3), l1 = P(2, -3);
  ASSERT_TRUE(LineArcNearPoints(&l0, &l1, &a, &b, 1.0, &n0, &n1, &d));
  EXPECT_TRUE(Near(n0, P(1, -3)));
  EXPECT_TRUE(Near(n1, P(1, -1)));
  EXPECT_DOUBLE_EQ(d, 2.0);
  // The centre's foot is off this line: the circle points facing its ends.
  const sPoint m0 = P(3, -5), m1 = P(3, -4);
  ASSERT_TRUE(LineArcNearPoints(&m0, &m1, &a, &b, 1.0, &n0, &n1, &d));
  EXPECT_TRUE(Near(n0, m1));
  EXPECT_NEAR(d, std::sqrt(20.0) - 1, 1e-12);
  // Facing the chord's far side: the arc's ends.
  const sPoint k0 = P(-1, 3), k1 = P(3, 3);
  ASSERT_TRUE(LineArcNearPoints(&k0, &k1, &a, &b, 1.0, &n0, &n1, &d));
  EXPECT_DOUBLE_EQ(d, 3.0);
  EXPECT_TRUE(Near(n1, a));
  EXPECT_FALSE(LineArcNearPoints(&l0, &l1, &a, &b, 0.0, &n0, &n1, &d));
  // A line that cuts the arc: the centre's foot (1.5, 0) faces the arc's end
  // (2, 0), 0.5 away; the cut itself is not reported as 0.
  const sPoint cut0 = P(1.5, -3), cut1 = P(1.5, 3);
  ASSERT_TRUE(LineArcNearPoints(&cut0, &cut1, &a, &b, 1.0, &n0, &n1, &d));
  EXPECT_DOUBLE_EQ(d, 0.5);
  EXPECT_TRUE(Near(n0, P(1.5, 0)));
  EXPECT_TRUE(Near(n1, P(2, 0)));
  // Off to the upper left: no foot and no facing circle point on the arc; the
  // nearest pair of ends, (-4, 5) and (0, 0), sqrt(41) apart.
  const sPoint w0 = P(-5, 5), w1 = P(-4, 5);
  ASSERT_TRUE(LineArcNearPoints(&w0, &w1, &a, &b, 1.0, &n0, &n1, &d));
  EXPECT_NEAR(d, std::sqrt(41.0), 1e-12);
  EXPECT_TRUE(Near(n0, w1));
  EXPECT_TRUE(Near(n1, a));

  // Two arcs facing each other across a gap.
  const sPoint c = P(0, 5), e = P(2, 5);
  ASSERT_TRUE(ArcArcNearPoints(&a, &b, -1.0, &c, &e, 1.0, &n0, &n1, &d));
  EXPECT_TRUE(Near(n0, P(1, 1)));
  EXPECT_TRUE(Near(n1, P(1, 4)));
  EXPECT_DOUBLE_EQ(d, 3.0);
  // Circles that touch (centre distance r0 + r1) count as apart: the facing
  // points coincide, 0 apart, where the ends alone would give sqrt(5) - 1.
  const sPoint t0 = P(0, 2), t1 = P(2, 2);
  ASSERT_TRUE(ArcArcNearPoints(&a, &b, -1.0, &t0, &t1, 1.0, &n0, &n1, &d));
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(Near(n0, P(1, 1)));
  EXPECT_TRUE(Near(n1, P(1, 1)));
  // Turned away from each other: an end and its foot on the other arc.
  ASSERT_TRUE(ArcArcNearPoints(&a, &b, 1.0, &c, &e, -1.0, &n0, &n1, &d));
  EXPECT_NEAR(d, 5.0, 1e-12);
  // Overlapping circles: the first arc's start (0, 0) has its foot (0.5, 0)
  // on the second arc (radius 1.5 about (2, 0), bowing west), nearer than
  // the second arc's start to its foot on the first (sqrt(3.25) - 1).
  const sPoint g0 = P(2, -1.5), g1 = P(2, 1.5);
  ASSERT_TRUE(ArcArcNearPoints(&a, &b, 1.0, &g0, &g1, -1.0, &n0, &n1, &d));
  EXPECT_DOUBLE_EQ(d, 0.5);
  EXPECT_TRUE(Near(n0, a));
  EXPECT_TRUE(Near(n1, P(0.5, 0)));
  const sPoint wide0 = P(-1, 0), wide1 = P(3, 0);
  EXPECT_FALSE(ArcArcNearPoints(&a, &b, 1.0, &wide0, &wide1, 1.0, &n0, &n1, &d));  // concentric
}

}  // namespace
