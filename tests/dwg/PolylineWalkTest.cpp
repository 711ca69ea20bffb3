/*
 * Checks functions that walk along a polyline by distance, order points and vertices on it, or
 * measure it. Polylines are built from x, y and bulge triples, where a segment belongs to the
 * vertex it starts at, so the reported segment is a start vertex and not the end one. Many checks
 * preload output variables with wrong values, which shows that the call itself wrote the result.
 * Lengths are chosen so that expected points can be worked out by hand, with half circles of
 * radius 1 for the arcs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineWalk.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

// ------------------------------------------------------------ points along

TEST(PolylineWalkTest, PointAtADistanceAlong) {
  // The two ends get different heights, 0 and 5. The expected points take the height of the vertex
  // the walk came from, not an interpolated one: 4 from the start gives z 0 rather than 2, and 3
  // from the end gives z 5. Reaching the far vertex gives that vertex's height.
  Poly line({{0, 0, 0}, {10, 0, 0}});
  line.LastVertex->z = 5;
  sPoint point;
  sPLineVertex* segment = nullptr;
  struct Row {
    double distance;
    bool fromEnd, found;
    sPoint point;
  } rows[] = {
      {0, false, true, P(0, 0)},          {4, false, true, P(4, 0)},
      {10, false, true, P(10, 0, 5)},     {10 + 5e-7, false, true, P(10, 0, 5)},
      {10 + 2e-6, false, false, P(0, 0)}, {-1, false, false, P(0, 0)},
      {0, true, true, P(10, 0, 5)},       {3, true, true, P(7, 0, 5)},
      {10, true, true, P(0, 0)},          {-1, true, false, P(0, 0)},
  };
  // The rows at 10 + 5e-7 and 10 + 2e-6 bracket the tolerance at the far end: the first still
  // snaps to the last vertex, the second is off the polyline.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.distance) + (row.fromEnd ? " from the end" : ""));
    // A failed call must reset the point to the origin, so it starts at a value that no row
    // expects.
    point = P(9, 9, 9);
    segment = line.LastVertex;
    EXPECT_EQ(PointAtDistanceAlongsPLine(&line, row.distance, &point, &segment, row.fromEnd), row.found);
    EXPECT_TRUE(Near(point, row.point));
    EXPECT_EQ(segment, row.found ? line.FirstVertex : nullptr);  // cleared on failure
  }

  // Over several segments and arcs, both ways.
  Poly path({{0, 0, 1}, {2, 0, 0}, {12, 0, 0}, {12, 10, 0}});
  // Bulge 1 is a counter-clockwise half circle, here of radius 1 and length pi, running below the
  // x axis. Half its length, pi / 2, is the lowest point (1, -1).
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&path, pi / 2, &point, &segment, false));
  EXPECT_TRUE(Near(point, P(1, -1)));
  EXPECT_EQ(segment, path.At(0));
  // After the arc's pi, 10 units reach the corner (12, 0) and the remaining 3 go up the last leg.
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&path, pi + 13, &point, &segment, false));
  EXPECT_TRUE(Near(point, P(12, 3)));
  EXPECT_EQ(segment, path.At(2));
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&path, 0, &point, &segment, true));
  EXPECT_TRUE(Near(point, P(12, 10)));
  EXPECT_EQ(segment, path.At(2));  // the last vertex's predecessor
  // From the end, 10 units use up the last leg and 4 more lead back from (12, 0) to (8, 0). The
  // segment is still named by its start vertex in list order, although the walk runs the other
  // way.
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&path, 14, &point, &segment, true));
  EXPECT_TRUE(Near(point, P(8, 0)));
  EXPECT_EQ(segment, path.At(1));
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&path, 20 + pi / 2, &point, &segment, true));
  EXPECT_TRUE(Near(point, P(1, -1)));
  EXPECT_EQ(segment, path.At(0));
  // The whole path is 20 + pi long, so this is just past its start.
  EXPECT_FALSE(PointAtDistanceAlongsPLine(&path, 20 + pi + 0.1, &point, &segment, true));

  // The closing segment of a square closed only by its flag is not walked.
  Poly square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
  // The three stored sides add up to 3. A distance of 2.5 is halfway along the top side, while 3.5
  // would need the closing side from (0, 1) to (0, 0).
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&square, 2.5, &point, &segment, false));
  EXPECT_TRUE(Near(point, P(0.5, 1)));
  EXPECT_FALSE(PointAtDistanceAlongsPLine(&square, 3.5, &point, &segment, false));

  // A single vertex has no segment to report, so even distance 0 fails.
  Poly lone({{0, 0, 0}});
  EXPECT_FALSE(PointAtDistanceAlongsPLine(&lone, 0, &point, &segment, false));
  EXPECT_FALSE(PointAtDistanceAlongsPLine(nullptr, 0, &point, &segment, false));
}

// Distances beyond the far end continue in a straight line along the tangent there, and the flag
// tells whether that happened.
TEST(PolylineWalkTest, PastTheEndAlongTheEndTangent) {
  Poly line({{0, 0, 0}, {10, 0, 0}});
  // Both ends are raised to 5, yet the points expected on the extension have z 0: the height is
  // not carried past the end.
  line.LastVertex->z = 5;
  line.FirstVertex->z = 5;
  sPoint point;
  sPLineVertex* segment = nullptr;
  bool extended = true;
  ASSERT_TRUE(PointAtDistanceAlongsPLineOrExtension(&line, 4, &point, &segment, &extended, false));
  EXPECT_FALSE(extended);
  ASSERT_TRUE(PointAtDistanceAlongsPLineOrExtension(&line, 12, &point, &segment, &extended, false));
  EXPECT_TRUE(extended);
  EXPECT_TRUE(Near(point, P(12, 0, 0)));
  EXPECT_EQ(segment, line.FirstVertex);
  // Measured from the end, the far end is the start: 10 units reach (0, 0) and 2 more lead to (-2,
  // 0).
  ASSERT_TRUE(PointAtDistanceAlongsPLineOrExtension(&line, 12, &point, &segment, &extended, true));
  EXPECT_TRUE(extended);
  EXPECT_TRUE(Near(point, P(-2, 0, 0)));
  EXPECT_EQ(segment, line.FirstVertex);
  // Only overshoot is extended. A negative distance fails, clears the segment and leaves the flag
  // false.
  EXPECT_FALSE(PointAtDistanceAlongsPLineOrExtension(&line, -1, &point, &segment, &extended, false));
  EXPECT_FALSE(extended);
  EXPECT_EQ(segment, nullptr);

  // Along the arc's end tangent.
  Poly arc({{0, 0, 1}, {2, 0, 0}});  // ends heading up (+y)
  ASSERT_TRUE(PointAtDistanceAlongsPLineOrExtension(&arc, pi + 3, &point, &segment, &extended, false));
  EXPECT_TRUE(Near(point, P(2, 3)));
}

// The sign of the distance gives the direction: positive towards the last vertex, negative towards
// the first. From (5, 0), 8 is 5 to the corner and 3 up the second leg. Landing exactly on an end,
// as -5 and 15 do, still counts, but there is no extension beyond it.
TEST(PolylineWalkTest, FromAPointOnASegment) {
  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const sPoint start = P(5, 0);
  struct Row {
    double distance;
    bool found;
    sPoint point;
    int32_t segment;
  } rows[] = {{-3, true, P(2, 0), 0}, {-5, true, P(0, 0), 0},   {-6, false, P(0, 0), 0}, {3, true, P(8, 0), 0},
              {8, true, P(10, 3), 1}, {15, true, P(10, 10), 1}, {16, false, P(0, 0), 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    sPoint point = P(0, 0);
    sPLineVertex* segment = nullptr;
    ASSERT_EQ(PointAtDistanceFromPointAlongsPLine(&start, ell.FirstVertex, row.distance, &point, &segment), row.found);
    if (!row.found) continue;
    EXPECT_TRUE(Near(point, row.point));
    EXPECT_EQ(segment, ell.At(row.segment));
  }
  // Backwards from (10, 3) on the second leg, round the corner onto the first.
  const sPoint up = P(10, 3);
  // There are 3 units down to the corner and 10 along the first leg, 13 in all. So -5 ends 2 past
  // the corner at (8, 0), -13 hits the start and -13.5 misses.
  const Row back[] = {{-5, true, P(8, 0), 0}, {-13, true, P(0, 0), 0}, {-13.5, false, P(0, 0), 0}};
  for (const Row& row : back) {
    SCOPED_TRACE(row.distance);
    sPoint point = P(0, 0);
    sPLineVertex* segment = nullptr;
    ASSERT_EQ(PointAtDistanceFromPointAlongsPLine(&up, ell.At(1), row.distance, &point, &segment), row.found);
    if (!row.found) continue;
    EXPECT_TRUE(Near(point, row.point));
    EXPECT_EQ(segment, ell.At(row.segment));
  }
}

// Here the distance is the straight line between the two points, not the length walked along the
// polyline.
TEST(PolylineWalkTest, ChordDistanceFromAPoint) {
  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const sPoint at = P(8, 0);
  const double five = 5;
  sPoint point;
  sPLineVertex* segment = nullptr;
  bool extended = true;
  ASSERT_TRUE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&at, ell.FirstVertex, &five, &point, false,
                                                                     &segment, nullptr, nullptr, false, &extended));
  // Only 2 units of the first leg lie ahead of (8, 0), too few for a chord of 5. On the second leg
  // x is 2 away, so y is the root of 25 - 4.
  EXPECT_TRUE(Near(point, P(10, std::sqrt(21.0))));
  EXPECT_EQ(segment, ell.At(1));
  EXPECT_FALSE(extended);

  // Backwards from (10, 3): not (10, 8) behind it, but (6, 0) on the first leg.
  const sPoint up = P(10, 3);
  ASSERT_TRUE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&up, ell.At(1), &five, &point, true, &segment,
                                                                     nullptr, nullptr, false, nullptr));
  // From (10, 3), 4 across and 3 down make a chord of 5.
  EXPECT_TRUE(Near(point, P(6, 0)));
  EXPECT_EQ(segment, ell.At(0));

  // Backwards past the start, along its tangent when asked.
  const sPoint near = P(2, 0);
  // The start is only 2 away from (2, 0), so no point behind it on the polyline is 5 away. With
  // the extension allowed, the chord runs on to x = 2 - 5 = -3.
  EXPECT_FALSE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&near, ell.FirstVertex, &five, &point, true,
                                                                      &segment, nullptr, nullptr, false, &extended));
  EXPECT_FALSE(extended);  // nothing found: not on the end tangent either
  ASSERT_TRUE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&near, ell.FirstVertex, &five, &point, true,
                                                                     &segment, nullptr, nullptr, true, &extended));
  EXPECT_TRUE(Near(point, P(-3, 0)));
  EXPECT_TRUE(extended);
  EXPECT_EQ(segment, ell.FirstVertex);

  // With a direction a point is taken only when it lies strictly ahead along
  // it; else later segments are tried. From (0, 0), 4 away: (4, 0) on the
  // first segment, (0, 4) on the last of a ring-like walk back to (0, 2).
  Poly loop({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 2, 0}});
  const sPoint origin = P(0, 0);
  const double four = 4;
  struct Row {
    sPoint direction;
    sPoint point;
    int32_t segment;
  } rows[] = {
      {P(1e-9, 1), P(4, 0), 0},   // just ahead
      {P(0, 1), P(0, 4), 3},      // square to it: not ahead
      {P(-1e-9, 1), P(0, 4), 3},  // just behind
  };
  // Ahead means a positive dot product with the direction. For (4, 0) the rows give 4e-9, 0 and
  // -4e-9, so only the first accepts it. For (0, 4) it is 4 in each row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.direction.x);
    segment = nullptr;
    ASSERT_TRUE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&origin, loop.FirstVertex, &four, &point, false,
                                                                       &segment, &row.direction, nullptr, false,
                                                                       nullptr));
    EXPECT_TRUE(Near(point, row.point));
    EXPECT_EQ(segment, loop.At(row.segment));
  }

  // The farthest vertex from (8, 0) is (10, 10), about 10.2 away, so 50 cannot be reached.
  const double far = 50;
  EXPECT_FALSE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&at, ell.FirstVertex, &far, &point, false,
                                                                      &segment, nullptr, nullptr, false, nullptr));
  EXPECT_FALSE(PointOnPolylineAtStraightLineDistanceFromExistingPoint(&at, ell.FirstVertex, nullptr, &point, false,
                                                                      &segment, nullptr, nullptr, false, nullptr));
}

// ------------------------------------------------------------ order along

TEST(PolylineWalkTest, OrderOfPointsAndVertices) {
  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  struct Row {
    sPoint a, b;
    bool reversed;
  } rows[] = {
      {P(3, 1), P(7, 1), false},  // one segment: by their distances along it
      {P(7, 1), P(3, 1), true},
      {P(5, 0), P(9, 5), false},  // different segments: by the vertex list
      {P(9, 5), P(5, 0), true},
  };
  for (const Row& row : rows) {
    // Starting from the opposite of the expected value makes an unwritten result fail.
    bool reversed = !row.reversed;
    sPoint f1, f2;
    sPLineVertex *s1 = nullptr, *s2 = nullptr;
    // The points may lie off the polyline and are projected first: (9, 5) is nearest to the second
    // leg, at (10, 5), which is why its row expects vertex 1.
    ASSERT_TRUE(TwoPointsOrderOnsPLine(&ell, &row.a, &row.b, &reversed, &f1, &f2, &s1, &s2));
    EXPECT_EQ(reversed, row.reversed) << row.a.x << ", " << row.a.y;
    EXPECT_EQ(s1, row.a.x == 9 ? ell.At(1) : ell.At(0));
  }
  bool reversed = true;
  sPoint f1, f2;
  sPLineVertex *s1 = ell.At(0), *s2 = ell.At(0);
  const sPoint a = P(3, 1);
  // With one point missing there is no order to find. The call returns false, passes the given
  // point through, puts the polyline's last point in place of the missing one and clears both
  // segments.
  EXPECT_FALSE(TwoPointsOrderOnsPLineOrEnds(&ell, &a, nullptr, &f1, &f2, &s1, &s2, &reversed));
  EXPECT_TRUE(Near(f1, P(3, 1)));  // given, not projected
  EXPECT_TRUE(Near(f2, P(10, 10)));
  EXPECT_EQ(s1, nullptr);
  EXPECT_EQ(s2, nullptr);
  EXPECT_FALSE(reversed);
  const sPoint b = P(9, 5);
  EXPECT_TRUE(TwoPointsOrderOnsPLineOrEnds(&ell, &a, &b, &f1, &f2, &s1, &s2, &reversed));
  EXPECT_TRUE(Near(f1, P(3, 0)));

  bool second = false;
  // The flag is set when the second vertex passed comes first in the list. The same vertex twice,
  // or a vertex of another polyline, has no order and fails.
  ASSERT_TRUE(sPLineVertexOrder(&ell, ell.At(2), ell.At(0), &second));
  EXPECT_TRUE(second);
  ASSERT_TRUE(sPLineVertexOrder(&ell, ell.At(0), ell.At(1), &second));
  EXPECT_FALSE(second);
  EXPECT_FALSE(sPLineVertexOrder(&ell, ell.At(1), ell.At(1), &second));
  Poly other({{0, 0, 0}});
  EXPECT_FALSE(sPLineVertexOrder(&ell, ell.At(1), other.FirstVertex, &second));

  // The question is asked about the second argument: is it at or after the first? Equal vertices
  // count as yes.
  EXPECT_TRUE(sPLineVertexIsAtOrAfter(ell.At(0), ell.At(2)));
  EXPECT_TRUE(sPLineVertexIsAtOrAfter(ell.At(1), ell.At(1)));
  EXPECT_FALSE(sPLineVertexIsAtOrAfter(ell.At(2), ell.At(0)));
  EXPECT_FALSE(sPLineVertexIsAtOrAfter(ell.At(0), other.FirstVertex));
  // With stations the stations decide.
  ell.At(1)->Station = 10;
  ell.At(2)->Station = 5;
  // Station 10 is after station 5, so vertex 1 now counts as after vertex 2, against the list
  // order.
  EXPECT_TRUE(sPLineVertexIsAtOrAfter(ell.At(2), ell.At(1)));
  EXPECT_FALSE(sPLineVertexIsAtOrAfter(ell.At(1), ell.At(2)));

  sPLineVertex* holder = nullptr;
  const sPoint onSecond = P(10, 4), nowhere = P(3, 3);
  ASSERT_TRUE(FindsPLineSegmentContainingPoint(ell.FirstVertex, nullptr, &onSecond, &holder));
  EXPECT_EQ(holder, ell.At(1));
  // The second argument bounds the search. Stopping at vertex 0 keeps the second leg, which holds
  // the point, out of reach.
  EXPECT_FALSE(FindsPLineSegmentContainingPoint(ell.FirstVertex, ell.At(0), &onSecond, &holder));
  EXPECT_FALSE(FindsPLineSegmentContainingPoint(ell.FirstVertex, nullptr, &nowhere, &holder));
}

// ------------------------------------------------------------ inspections

TEST(PolylineWalkTest, Inspections) {
  Poly arc({{0, 0, 1}, {2, 0, 0}});
  double minY = 9, maxY = 9;
  sPLineVertex *low = nullptr, *high = nullptr;
  // The minimum lies inside the arc at (1, -1), not at a vertex, and is credited to the arc's
  // start vertex. Both ends share the maximum 0, and the first one met is kept.
  ASSERT_TRUE(GetsPLineYRange(&arc, &minY, &maxY, &low, &high));
  EXPECT_NEAR(minY, -1.0, 1e-12);
  EXPECT_EQ(maxY, 0.0);
  EXPECT_EQ(low, arc.FirstVertex);
  EXPECT_EQ(high, arc.FirstVertex);
  double minX, maxX;
  sPLineVertex *left = nullptr, *right = nullptr;
  Poly path({{0, 0, 0}, {4, 0, -1}, {6, 0, 0}, {6, 5, 0}});  // a half circle above, between x 4 and 6
  ASSERT_TRUE(GetsPLineExtents(&path, &minX, &maxX, &minY, &maxY, &left, &right, &low, &high));
  EXPECT_EQ(minX, 0.0);
  EXPECT_EQ(maxX, 6.0);
  EXPECT_EQ(maxY, 5.0);
  EXPECT_EQ(right, path.At(1));  // the arc reaches x 6 first
  // Only the last vertex reaches y 5, but the segment leading up to it is not the one reported.
  EXPECT_EQ(high, path.At(3));
  EXPECT_FALSE(GetsPLineYRange(nullptr, &minY, &maxY, nullptr, nullptr));
  Poly empty;
  EXPECT_FALSE(GetsPLineExtents(&empty, &minX, &maxX, &minY, &maxY, nullptr, nullptr, nullptr, nullptr));

  Poly lone({{3, 4, 0}}), chords({{0, 0, 0}, {3, 4, 5}, {4, 4, 0}});
  EXPECT_EQ(MaximumDistance2PolylinePoints(&lone), 0.0);
  EXPECT_EQ(MaximumDistance2PolylinePoints(nullptr), 0.0);
  // Only neighbouring vertices are compared: (0, 0) to (4, 4) would be about 5.66, but the longest
  // chord is 5.
  EXPECT_EQ(MaximumDistance2PolylinePoints(&chords), 5.0);  // bulges ignored

  // The first polyline doubles back on itself by 180 degrees. The second turns by a right angle,
  // which is no reversal.
  Poly back({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}), turn({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  EXPECT_FALSE(sPLineHasNoReversals(&back));
  EXPECT_TRUE(sPLineHasNoReversals(&turn));
  EXPECT_TRUE(sPLineHasNoReversals(nullptr));
  // The shortest segment is exactly 5 long, so a length equal to the limit passes.
  EXPECT_TRUE(sPLineHasNoShortSegment(&turn, 5.0));
  EXPECT_FALSE(sPLineHasNoShortSegment(&turn, 5.1));
  EXPECT_TRUE(sPLineHasNoShortSegment(nullptr, 5.0));

  EXPECT_EQ(CountsPLineArcSegments(chords.FirstVertex, nullptr), 1);
  EXPECT_EQ(CountsPLineArcSegments(chords.FirstVertex, chords.FirstVertex), 0);
  // The segment starting at the end vertex is counted too: the only arc of this path starts at
  // vertex 1.
  EXPECT_EQ(CountsPLineArcSegments(path.FirstVertex, path.At(1)), 1);

  sPoint p;
  ASSERT_TRUE(GetsPLineEndPoint(&turn, true, &p));
  EXPECT_TRUE(Near(p, P(10, 5)));
  ASSERT_TRUE(GetsPLineEndTangent(&arc, false, &p));
  EXPECT_TRUE(Near(p, P(0, -1), 1e-12));
  ASSERT_TRUE(GetsPLineEndTangent(&arc, true, &p));
  EXPECT_TRUE(Near(p, P(0, 1), 1e-12));
  EXPECT_FALSE(GetsPLineEndTangent(&lone, true, &p));
  sPoint before, after;
  // The vertex passed is the one before the corner: the tangents are those arriving at and leaving
  // (10, 0). The arc below fails because its second vertex is the last and has no segment leaving
  // it.
  ASSERT_TRUE(GetsPLineVertexTangents(turn.FirstVertex, &before, &after));  // at its neighbour
  EXPECT_TRUE(Near(before, P(1, 0)));
  EXPECT_TRUE(Near(after, P(0, 1)));
  EXPECT_FALSE(GetsPLineVertexTangents(arc.FirstVertex, &before, &after));

  Poly cross({{0, 0, 0}, {1, 0, 0}}), far({{5, -1, 0}, {5, 1, 0}}), parallel({{0, 1, 0}, {1, 1, 0}});
  // The segments are treated as endless lines: y = 0 and x = 5 cross at (5, 0), although the first
  // segment ends at x 1. Parallel lines give no point.
  ASSERT_TRUE(IntersectsPLineSegmentLines(cross.FirstVertex, far.FirstVertex, &p));  // outside the segments too
  EXPECT_TRUE(Near(p, P(5, 0)));
  EXPECT_FALSE(IntersectsPLineSegmentLines(cross.FirstVertex, parallel.FirstVertex, &p));
  EXPECT_FALSE(IntersectsPLineSegmentLines(cross.FirstVertex, arc.FirstVertex, &p));
}

}  // namespace
