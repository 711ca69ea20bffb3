#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "GeometryTestSupport.h"
#include "dwg/DWG_Segments.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

TEST(SegmentsTest, SegmentAndSectionLengths) {
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  double length = 9;
  EXPECT_FALSE(LengthOfsPLineSegment(square.LastVertex, &length));  // the closing segment is not seen here
  EXPECT_EQ(length, 0.0);
  Poly arc({{0, 0, 1}, {2, 0, -0.5}, {4, 0, 0}});
  ASSERT_TRUE(LengthOfsPLineSegment(arc.FirstVertex, &length));
  EXPECT_NEAR(length, pi, 1e-12);
  ASSERT_TRUE(LengthOfsPlineSection(&arc, arc.FirstVertex, arc.LastVertex, &length));
  EXPECT_NEAR(length, pi + 4 * std::atan(0.5) * 1.25, 1e-12);
  ASSERT_TRUE(LengthOfsPlineSection(&arc, arc.At(1), arc.At(1), &length));
  EXPECT_EQ(length, 0.0);
  length = 9;
  EXPECT_FALSE(LengthOfsPlineSection(&arc, arc.LastVertex, arc.FirstVertex, &length));  // end before start
  EXPECT_EQ(length, 0.0);
  EXPECT_FALSE(LengthOfsPlineSection(&arc, square.FirstVertex, arc.LastVertex, &length));
  const sPoint a = P(0, 0), b = P(3, 4);
  ASSERT_TRUE(PolylineSegmentLength(&a, &b, 0.0, &length));
  EXPECT_EQ(length, 5.0);
}

TEST(SegmentsTest, PointAtADistanceAlongASegment) {
  // A half circle (0,0)->(2,0) below its chord, then a straight run to (6,0).
  Poly p({{0, 0, 1}, {2, 0, 0}, {6, 0, 0}});
  struct Row {
    int32_t vertex;
    double distance;
    bool reverse;
    bool ok;
    sPoint point;
  } rows[] = {
      {0, 0.0, false, true, P(0, 0)},
      {0, pi / 2, false, true, P(1, -1)},
      {1, pi / 2, true, true, P(1, -1)},  // backwards along the previous segment
      {1, pi / 4, true, true, P(1 + std::sqrt(0.5), -std::sqrt(0.5))},
      {1, 3.0, false, true, P(5, 0)},
      {1, 4.0, false, true, P(6, 0)},
      {1, 4.0 + 5e-7, false, true, P(6, 0)},  // within 1e-6 of the length: the far vertex
      {1, 4.0 + 0.999e-6, false, true, P(6, 0)},
      {1, 4.0 + 1.001e-6, false, false, P(9, 9)},
      {1, 4.0 + 1e-5, false, false, P(9, 9)},
      {0, pi + 5e-7, false, true, P(2, 0)},
      {2, 1.0, true, true, P(5, 0)},
      {2, 1.0, false, false, P(9, 9)},  // no next vertex
      {0, 1.0, true, false, P(9, 9)},   // no previous one
      {1, -1.0, false, false, P(9, 9)},
  };
  for (const Row& row : rows) {
    sPoint point = P(9, 9);
    EXPECT_EQ(PolylineSegmentPointAtDistance(p.At(row.vertex), row.distance, row.reverse, &point), row.ok)
        << row.vertex << " " << row.distance << " " << row.reverse;
    EXPECT_TRUE(Near(point, row.point, 1e-9)) << row.vertex << " " << row.distance << " " << row.reverse;
  }
}

TEST(SegmentsTest, DistancesFromAPointOnASegmentToItsEnds) {
  Poly p({{0, 0, 1}, {2, 0, -1}, {4, 0, 0}});
  const sPoint end = P(2, 0), bottom = P(1, -1), top = P(3, 1);
  double d = 9, toStart, toEnd;
  ASSERT_TRUE(DistancePointOnPolylineSegmentToEnd(&end, p.FirstVertex, false, &d));
  EXPECT_EQ(d, 0.0);
  ASSERT_TRUE(DistancePointOnPolylineSegmentToEnd(&bottom, p.FirstVertex, false, &d));
  EXPECT_NEAR(d, pi / 2, 1e-12);
  ASSERT_TRUE(DistancesPointOnPolylineSegmentToEnds(&top, p.At(1), &toStart, &toEnd));  // a clockwise arc
  EXPECT_NEAR(toStart, pi / 2, 1e-12);
  EXPECT_NEAR(toEnd, pi / 2, 1e-12);
  const sPoint nearEnd = P(1 + std::cos(-pi / 4), std::sin(-pi / 4));
  ASSERT_TRUE(DistancesPointOnPolylineSegmentToEnds(&nearEnd, p.FirstVertex, &toStart, &toEnd));
  EXPECT_NEAR(toStart, 3 * pi / 4, 1e-12);
  EXPECT_NEAR(toEnd, pi / 4, 1e-12);
  EXPECT_FALSE(DistancePointOnPolylineSegmentToEnd(&end, p.LastVertex, false, &d));

  bool reverse = false;
  ASSERT_TRUE(PolylineSegmentStartToEndPointDirection(p.FirstVertex, &nearEnd, &bottom, &reverse));
  EXPECT_TRUE(reverse);
  ASSERT_TRUE(PolylineSegmentStartToEndPointDirection(p.FirstVertex, &bottom, &nearEnd, &reverse));
  EXPECT_FALSE(reverse);
}

TEST(SegmentsTest, APointAHairFromAnArcsEndIsAtTheEnd) {
  // The lower half of the unit circle about (1, 0), counter-clockwise from
  // (0, 0) to (2, 0). A point within 1e-6 of the end (squared 1e-12) is 0
  // from it; just beyond that band, a point past the end is the whole way
  // round the circle from it, and one short of the end its arc length.
  Poly p({{0, 0, 1}, {2, 0, 0}});
  struct Row {
    double pastEnd;  // angle about the centre beyond the end, counter-clockwise
    double distance;
  } rows[] = {
      {0.9e-6, 0.0},
      {1.1e-6, 2 * pi - 1.1e-6},
      {-1.1e-6, 1.1e-6},
  };
  for (const Row& row : rows) {
    const sPoint point = P(1 + std::cos(row.pastEnd), std::sin(row.pastEnd));
    double d = -1;
    ASSERT_TRUE(DistancePointOnPolylineSegmentToEnd(&point, p.FirstVertex, false, &d)) << row.pastEnd;
    EXPECT_NEAR(d, row.distance, 1e-9) << row.pastEnd;
  }
}

TEST(SegmentsTest, PointAtAStraightDistanceFromAPointOnASegment) {
  Poly line({{0, 0, 0}, {10, 0, 0}});
  const sPoint at = P(5, 0), west = P(0, 0);
  sPoint point, second = P(9, 9);
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&at, line.FirstVertex, 2.0, false, &point, nullptr, &second));
  EXPECT_TRUE(Near(point, P(7, 0)));
  EXPECT_TRUE(Near(second, P(9, 9)));  // only arcs report the other candidate
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&at, line.FirstVertex, 2.0, true, &point, nullptr, nullptr));
  EXPECT_TRUE(Near(point, P(3, 0)));
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&at, line.FirstVertex, 2.0, false, &point, &west, nullptr));
  EXPECT_TRUE(Near(point, P(3, 0)));
  EXPECT_FALSE(PointOnPolylineSegmentAtDistanceFromAPoint(&at, line.FirstVertex, 8.0, false, &point, nullptr, nullptr));
  // A nearPoint equally far from both candidates takes the second, (7, 0).
  const sPoint above = P(5, 3);
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&at, line.FirstVertex, 2.0, false, &point, &above, nullptr));
  EXPECT_TRUE(Near(point, P(7, 0)));
  // Two candidates ahead with the same distance left to the end: the second.
  const sPoint left = P(7, 1), right = P(7, -1);
  ASSERT_TRUE(SelectPolylineSegmentPointDirectionBased(line.FirstVertex, &left, &right, &at, false, &point));
  EXPECT_TRUE(Near(point, right));
  EXPECT_FALSE(SelectPolylineSegmentPointDirectionBased(line.FirstVertex, &left, &right, &at, true, &point));

  // On the lower half circle about (1, 0): sqrt(2) from (0, 0) is (1, -1)
  // (the circles' other crossing, (1, 1), is off the arc).
  Poly arc({{0, 0, 1}, {2, 0, 0}});
  const sPoint start = P(0, 0);
  ASSERT_TRUE(
      PointOnPolylineSegmentAtDistanceFromAPoint(&start, arc.FirstVertex, std::sqrt(2.0), false, &point, nullptr, nullptr));
  EXPECT_TRUE(Near(point, P(1, -1)));
  // From the bottom, both crossings at distance 1 lie on the arc.
  const sPoint bottom = P(1, -1);
  const sPoint c0 = P(1 - std::sin(pi / 3), -std::cos(pi / 3)), c1 = P(1 + std::sin(pi / 3), -std::cos(pi / 3));
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&bottom, arc.FirstVertex, 1.0, false, &point, nullptr, &second));
  EXPECT_TRUE(Near(point, c1));
  EXPECT_TRUE(Near(second, c0));
  ASSERT_TRUE(PointOnPolylineSegmentAtDistanceFromAPoint(&bottom, arc.FirstVertex, 1.0, true, &point, nullptr, &second));
  EXPECT_TRUE(Near(point, c0));
  EXPECT_TRUE(Near(second, c1));
  EXPECT_FALSE(PointOnPolylineSegmentAtDistanceFromAPoint(&bottom, arc.FirstVertex, 5.0, false, &point, nullptr, nullptr));

  // From (1, -3), 3 from the centre: no point of the circle is nearer than
  // 3 - 1 = 2. At 2 the circles touch at the arc's bottom; a hair further
  // they cross on both sides of it, and the one ahead is taken.
  const sPoint below = P(1, -3);
  struct Row {
    double distance;
    bool found;
    sPoint point;
  } rows[] = {
      {1.999999, false, P(9, 9)},
      {2.0, true, P(1, -1)},
      {2.000001, true, P(1 + std::sqrt(4e-6 / 3), -1 + 2e-6 / 3)},
  };
  for (const Row& row : rows) {
    point = P(9, 9);
    EXPECT_EQ(PointOnPolylineSegmentAtDistanceFromAPoint(&below, arc.FirstVertex, row.distance, false, &point, nullptr,
                                                         nullptr),
              row.found)
        << row.distance;
    EXPECT_TRUE(Near(point, row.point, 1e-7)) << row.distance;
  }
}

TEST(SegmentsTest, PointOnASegment) {
  const sPoint a = P(0, 0), b = P(10, 0);
  const sPoint on = P(4, 0), nearly = P(4, 3e-5), beside = P(4, 1e-3), beyond = P(12, 0), before = P(-1, 0);
  EXPECT_TRUE(PointLiesOnPolylineSegment(&a, &b, 0.0, &on));
  EXPECT_TRUE(PointLiesOnPolylineSegment(&a, &b, 0.0, &nearly));  // a sine below 1e-5
  EXPECT_FALSE(PointLiesOnPolylineSegment(&a, &b, 0.0, &beside));
  EXPECT_FALSE(PointLiesOnPolylineSegment(&a, &b, 0.0, &beyond));  // collinear but off the extent
  EXPECT_FALSE(PointLiesOnPolylineSegment(&a, &b, 0.0, &before));
  // Near the start the cross product itself is held to 1e-5; once above it,
  // it is divided by the two lengths and the sine is held to 1e-5.
  struct Row {
    sPoint start, end, point;
    bool on;
  } rows[] = {
      {P(0, 0), P(1, 0), P(0.5, 0.99e-5), true},
      {P(0, 0), P(1, 0), P(0.5, 1.01e-5), false},   // cross 1.01e-5, sine 2.02e-5
      {P(0, 0), P(200, 0), P(100, 5e-4), true},     // cross 0.1, sine 5e-6
      {P(0, 0), P(200, 0), P(100, 2.1e-3), false},  // sine 2.1e-5
  };
  for (const Row& row : rows)
    EXPECT_EQ(PointLiesOnPolylineSegment(&row.start, &row.end, 0.0, &row.point), row.on)
        << row.point.x << ", " << row.point.y;
  const sPoint c = P(2, 0), bottom = P(1, -1), top = P(1, 1);
  EXPECT_TRUE(PointLiesOnPolylineSegment(&a, &c, 1.0, &bottom));
  EXPECT_FALSE(PointLiesOnPolylineSegment(&a, &c, 1.0, &top));
}

TEST(SegmentsTest, TangentsAndNormalsAtSegmentEnds) {
  // A half circle ending heading north at (2, 0), then a straight run east.
  Poly p({{0, 0, 1}, {2, 0, 0}, {4, 0, 0}});
  sPoint t;
  ASSERT_TRUE(PolylineSegmentTangent(p.At(1), nullptr, true, &t));  // the end tangent of the arc before
  EXPECT_TRUE(Near(t, P(0, 1)));
  ASSERT_TRUE(PolylineSegmentTangent(p.At(0), p.At(1), true, &t));
  EXPECT_TRUE(Near(t, P(0, -1)));
  // No segment ends at a first vertex: not a success with nothing written.
  t = P(9, 9, 9);
  EXPECT_FALSE(PolylineSegmentTangent(p.At(0), nullptr, true, &t));
  EXPECT_TRUE(Near(t, P(0, 0)));
  ASSERT_TRUE(PolylineSegmentTangent(p.At(2), &t));  // a last vertex: the segment ending at it
  EXPECT_TRUE(Near(t, P(1, 0)));
  ASSERT_TRUE(PolylineSegmentTangent(p.At(0), &t));
  EXPECT_TRUE(Near(t, P(0, 1)));

  const sPoint bottom = P(1, -1);
  ASSERT_TRUE(PolylineSegmentPointTangent(p.At(0), p.At(1), &bottom, &t));
  EXPECT_TRUE(Near(t, P(1, 0)));
  ASSERT_TRUE(PolylineSegmentPointTangentN(p.At(1), p.At(2), &bottom, &t));
  EXPECT_TRUE(Near(t, P(1, 0)));
  EXPECT_FALSE(PolylineSegmentPointTangent(p.At(2), nullptr, &bottom, &t));
  // At a point of an arc the tangent is not normalised: its length is the radius.
  const sPoint s0 = P(0, 0), s1 = P(4, 0), low = P(2, -2);
  ASSERT_TRUE(PolylineSegmentPointTangentSPoint(&s0, &s1, 1.0, &low, &t));
  EXPECT_TRUE(Near(t, P(2, 0)));

  sPoint n;
  ASSERT_TRUE(PolylineSegmentNormal(p.At(0), p.At(1), false, true, &n));  // right of north
  EXPECT_TRUE(Near(n, P(1, 0)));
  ASSERT_TRUE(PolylineSegmentPointNormal(p.At(0), p.At(1), &bottom, false, &n));
  EXPECT_TRUE(Near(n, P(0, 1)));
  Poly repeated({{0, 0, 0}, {0, 0, 0}, {0, 5, 0}});
  ASSERT_TRUE(PolylineSegmentNormal(repeated.FirstVertex, true, false, &n));  // skips the repeated vertex
  EXPECT_TRUE(Near(n, P(-1, 0)));
  EXPECT_FALSE(PolylineSegmentNormal(repeated.LastVertex, true, false, &n));
  // A next vertex within 1e-8 in x and y is the same point; one just beyond
  // that gives the segment its own direction (east: left normal north).
  for (const auto& [x, normal] : {std::pair{0.9e-8, P(-1, 0)}, std::pair{1.1e-8, P(0, 1)}}) {
    Poly nearly({{0, 0, 0}, {x, 0, 0}, {0, 5, 0}});
    ASSERT_TRUE(PolylineSegmentNormal(nearly.FirstVertex, true, false, &n)) << x;
    EXPECT_TRUE(Near(n, normal)) << x;
  }
}

TEST(SegmentsTest, TheJointAtAVertex) {
  Poly corner({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  sPoint t;
  ASSERT_TRUE(PolylineVertexTangent(corner.At(1), &t));
  EXPECT_TRUE(Near(t, P(std::sqrt(0.5), std::sqrt(0.5))));
  ASSERT_TRUE(PolylineVertexTangent(corner.At(0), &t));
  EXPECT_TRUE(Near(t, P(1, 0)));
  double angle;
  ASSERT_TRUE(PolylineVertexTangentAngle(corner.At(1), &angle));
  EXPECT_NEAR(angle, pi / 4, 1e-12);
  Poly south({{0, 0, 0}, {0, -5, 0}});
  ASSERT_TRUE(PolylineVertexTangentAngle(south.FirstVertex, &angle));  // in [0, 2 pi)
  EXPECT_NEAR(angle, 3 * pi / 2, 1e-12);
  ASSERT_TRUE(PolylineVertexNormalAngle(corner.At(1), true, &angle));
  EXPECT_NEAR(angle, 3 * pi / 4, 1e-12);
  ASSERT_TRUE(PolylineVertexNormalAngle(corner.At(1), false, &angle));
  EXPECT_NEAR(angle, 7 * pi / 4, 1e-12);
  // A lone vertex has no direction: not a success with nothing written.
  Poly lone({{3, 4, 0}});
  t = P(9, 9, 9);
  EXPECT_FALSE(PolylineVertexTangent(lone.FirstVertex, &t));
  EXPECT_TRUE(Near(t, P(0, 0)));
  EXPECT_FALSE(PolylineVertexTangentAngle(lone.FirstVertex, &angle));
  EXPECT_EQ(angle, 0.0);

  ASSERT_TRUE(PolylineVertexJoinAngle(&corner.At(0)->Point, 0, &corner.At(1)->Point, 0, &corner.At(2)->Point, &angle));
  EXPECT_NEAR(angle, pi / 2, 1e-12);
  // On this straight run the unit tangents' dot product rounds to just above
  // 1, whose arc cosine would be NaN.
  const sPoint s0 = P(0, 0), s1 = P(1, 1), s2 = P(2, 2);
  ASSERT_TRUE(PolylineVertexJoinAngle(&s0, 0, &s1, 0, &s2, &angle));
  EXPECT_EQ(angle, 0.0);
  const sPoint back = P(-3, -3);
  ASSERT_TRUE(PolylineVertexJoinAngle(&s0, 0, &s1, 0, &back, &angle));
  EXPECT_NEAR(angle, pi, 1e-7);

  // A half circle continued tangentially by a straight run north, then a corner.
  Poly smooth({{0, 0, 1}, {2, 0, 0}, {2, 5, 0}, {7, 5, 0}});
  EXPECT_TRUE(PolylineVertexJoinTangential(smooth.At(1)));
  EXPECT_FALSE(PolylineVertexJoinTangential(smooth.At(2)));
  EXPECT_FALSE(PolylineVertexJoinTangential(smooth.At(0)));
  EXPECT_NEAR(PolylineVertexSegmentsDotProduct(smooth.At(1)), 1.0, 1e-12);
  EXPECT_NEAR(PolylineVertexSegmentsDotProduct(smooth.At(2)), 0.0, 1e-12);
  EXPECT_EQ(PolylineVertexSegmentsDotProduct(smooth.At(0)), 1.0);
  EXPECT_EQ(PolylineVertexSegmentsDotProduct(nullptr), 0.0);
}

TEST(SegmentsTest, JoinedPathsContinueOnlyFromAtOrAheadOfTheEnd) {
  Poly first({{0, 0, 0}, {10, 0, 0}});
  struct Row {
    double startX, endX;
    bool continuous;
  } rows[] = {
      {9, 20, false},  // begins 1 unit behind the first's end
      {10, 20, true},
      {12, 20, true},
      {10, 0, false},  // turns back
  };
  for (const Row& row : rows) {
    Poly second({{row.startX, 0, 0}, {row.endX, 0, 0}});
    EXPECT_EQ(JoinedVerticesContinuous(first.LastVertex, second.FirstVertex), row.continuous) << row.startX;
  }
  EXPECT_FALSE(JoinedVerticesContinuous(first.FirstVertex, first.FirstVertex));
}

TEST(SegmentsTest, LevelsAtAVertex) {
  Poly p;
  p.Add(0.0, 0.0, 0.0);
  p.Add(10.0, 0.0, 1.0);
  p.Add(20.0, 0.0, 1.0);
  EXPECT_NEAR(GradientChangeAtPolylineVertex(p.At(1)), 0.1, 1e-12);
  EXPECT_EQ(GradientChangeAtPolylineVertex(p.At(0)), 0.0);
  ASSERT_TRUE(SetVertexZAverage2Adjacent(&p, p.At(1)));
  EXPECT_EQ(p.At(1)->z, 0.5);
  EXPECT_FALSE(SetVertexZAverage2Adjacent(&p, p.At(2)));

  // Over an arc the gradient is the rise over the arc's length: a half circle
  // of radius 1 rising 1, then level.
  Poly q;
  q.Add(0.0, 0.0, 0.0, 1.0);
  q.Add(2.0, 0.0, 1.0, 0.0);
  q.Add(4.0, 0.0, 1.0, 0.0);
  EXPECT_NEAR(GradientChangeAtPolylineVertex(q.At(1)), 1 / pi, 1e-12);
  // A point along a straight segment keeps the level of the vertex it is
  // measured from.
  Poly r;
  r.Add(0.0, 0.0, 3.0, 0.0);
  r.Add(10.0, 0.0, 7.0, 0.0);
  sPoint point;
  ASSERT_TRUE(PolylineSegmentPointAtDistance(r.At(0), 4.0, false, &point));
  EXPECT_TRUE(Near(point, P(4, 0, 3)));
  ASSERT_TRUE(PolylineSegmentPointAtDistance(r.At(1), 4.0, true, &point));
  EXPECT_TRUE(Near(point, P(6, 0, 7)));
}

}  // namespace
