#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineClearance.h"
#include "lib_geom.h"

namespace {
namespace dwg_polyline_clearance_test {

using namespace geometry_test;

namespace {

// A straight polyline along y from x = 0 to 100, one vertex every 10.
void Line(Poly* p, double y, double z = 0.0) {
  for (int32_t i = 0; i <= 10; ++i) p->Add(10.0 * i, y, z);
}

// ------------------------------------------------------------ clearance

TEST(PolylineClearanceTest, VerticesArePushedToTheMinimumDistance) {
  Poly fixed, adjustable;
  Line(&fixed, 0);
  Line(&adjustable, 1, 5);
  ASSERT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 3, 1, true));
  ASSERT_EQ(adjustable.Vertexes(), 11);
  for (const sPLineVertex* v = adjustable.FirstVertex; v; v = v->Next) EXPECT_TRUE(Near(v->Point, P(v->x, 3, 0)));
  // Already clear: nothing moves.
  EXPECT_FALSE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 3, 1, true));
}

TEST(PolylineClearanceTest, WhichVerticesMove) {
  // The chunks of the two polylines are paired when their boxes, grown by
  // half the clearance, meet: the even adjustable vertices (at y0) bring
  // their chunks near the fixed line, and the odd ones (at y) are then
  // pushed or not.
  struct Case {
    const char* name;
    double y0, y, minDistance, projectionLimit;
    bool left;
    double expected;  // the y the odd vertices end at
    double within = 0.0;
  };
  const std::vector<Case> cases = {
      {"right side requested", -1, -1, 3, 1, false, -3},
      {"wrong side, within twice the limit: moved across", -0.1, -0.5, 0.3, 1, true, 0.3},
      {"wrong side, beyond twice the limit: kept", -0.1, -2.5, 0.3, 1, true, -2.5},
      {"no minimum: snapped within the limit", 0.5, 0.5, 0, 1, true, 0},
      {"no minimum: kept beyond the limit", 0.5, 1.5, 0, 1, true, 1.5},
      // Each reach counts strictly: at it the vertex stays.
      {"at the minimum: kept", 1, 3, 3, 1, true, 3},
      {"just within the minimum", 1, 2.999999, 3, 1, true, 3, 1e-15},
      {"wrong side, at twice the limit: kept", -0.1, -2, 0.3, 1, true, -2},
      {"wrong side, just within twice the limit", -0.1, -1.999999, 0.3, 1, true, 0.3},
      {"no minimum: at the limit kept", 0.5, 1, 0, 1, true, 1},
      {"no minimum: just within the limit", 0.5, 0.999999, 0, 1, true, 0},
  };
  for (const Case& c : cases) {
    Poly fixed, adjustable;
    Line(&fixed, 0);
    Line(&adjustable, c.y);
    for (int32_t i = 0; i <= 10; i += 2) adjustable.At(i)->y = c.y0;
    EXPECT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, c.minDistance, c.projectionLimit, c.left))
        << c.name;
    for (int32_t i = 1; i <= 10; i += 2) EXPECT_NEAR(adjustable.At(i)->y, c.expected, c.within) << c.name << " " << i;
  }
}

// The distance from a point to a straight fixed polyline.
double DistanceToStraightPolyline(const sPLine& p, const sPoint& point) {
  double best = 1e300;
  for (const sPLineVertex* v = p.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y;
    double t = ((point.x - v->x) * dx + (point.y - v->y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(point.x - (v->x + t * dx), point.y - (v->y + t * dy)));
  }
  return best;
}

TEST(PolylineClearanceTest, AVertexInABendEndsClearOfBothSegments) {
  // Pushed along the first segment's normal the vertex would stay 0.273
  // within reach of the second: it goes where both are 1.088 away.
  Poly fixed({{2.603, 0.651, 0}, {3.348, -0.123, 0}, {12.415, 2.609, 0}});
  Poly adjustable({{3.582, 0.342, 0}, {6.929, 0.456, 0}});
  ASSERT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 1.088, 1.088, true));
  for (const sPLineVertex* v = adjustable.FirstVertex; v; v = v->Next)
    EXPECT_GE(DistanceToStraightPolyline(fixed, v->Point), 1.088 - 1e-9) << v->x << ", " << v->y;
}

// A vertex of the adjustable polyline lying on a corner of the fixed one
// goes out the same way in a metre drawing (a micrometre a unit), a
// millimetre drawing and the mirror image: the earlier leg takes it, and it
// goes out along that leg's normal on the requested side, however the
// rounding of its feet and of its offset from the corner falls.
TEST(PolylineClearanceTest, AVertexOnACornerGoesOutTheSameWayAtAnyScaleAndMirrored) {
  struct Run {
    const char* name;
    double unit;  // drawing units a metre
    bool mirrored;
  };
  const Run runs[] = {{"metres", 1e6, false}, {"millimetres", 1e3, false}, {"mirrored", 1e6, true}};
  for (int32_t k = 0; k < 24; ++k) {
    // Corners at awkward places, bending either way by up to 40 degrees.
    const double cx = 7.6020996 + 0.3713 * k, cy = 23.8161307 - 0.6107 * k;
    const double a1 = 0.37 + 0.9 * k, a2 = a1 + (k % 2 ? 1 : -1) * (0.1 + 0.025 * k);
    const sPoint d1 = P(std::cos(a1), std::sin(a1)), d2 = P(std::cos(a2), std::sin(a2));
    const sPoint n1 = P(-d1.y, d1.x);  // to the left of the first leg
    std::vector<sPoint> ends[3];
    for (int32_t r = 0; r < 3; ++r) {
      const Run& run = runs[r];
      const double u = run.unit, flip = run.mirrored ? -1 : 1;
      auto at = [&](double x, double y) { return P(x * u, flip * y * u); };
      Poly fixed, adjustable;
      for (const sPoint& p : {at(cx - 5 * d1.x, cy - 5 * d1.y), at(cx, cy), at(cx + 5 * d2.x, cy + 5 * d2.y)})
        fixed.Add(p.x, p.y, 0);
      for (const sPoint& p : {at(cx - 3 * d1.x + 0.01 * n1.x, cy - 3 * d1.y + 0.01 * n1.y), at(cx, cy),
                              at(cx + 3 * d2.x + 0.01 * n1.x, cy + 3 * d2.y + 0.01 * n1.y)})
        adjustable.Add(p.x, p.y, 0);
      ASSERT_EQ(adjustable.At(1)->x, fixed.At(1)->x);
      ASSERT_EQ(adjustable.At(1)->y, fixed.At(1)->y);
      SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 0.025 * u, 0.25 * u, !run.mirrored);
      for (const sPLineVertex* v = adjustable.FirstVertex; v; v = v->Next)
        ends[r].push_back(P(v->x / u, flip * v->y / u));
    }
    ASSERT_EQ(ends[0].size(), 3u) << k;
    // Clear of both legs, on the requested side.
    Poly corner;
    corner.Add(cx - 5 * d1.x, cy - 5 * d1.y, 0);
    corner.Add(cx, cy, 0);
    corner.Add(cx + 5 * d2.x, cy + 5 * d2.y, 0);
    EXPECT_GE(DistanceToStraightPolyline(corner, ends[0][1]), 0.025 - 1e-9) << k;
    EXPECT_GT((ends[0][1].x - cx) * n1.x + (ends[0][1].y - cy) * n1.y, 0.0) << k;
    for (int32_t r = 1; r < 3; ++r) {
      ASSERT_EQ(ends[r].size(), ends[0].size()) << runs[r].name << " " << k;
      for (size_t i = 0; i < ends[0].size(); ++i)
        EXPECT_TRUE(Near(ends[r][i], ends[0][i], 1e-9)) << runs[r].name << " corner " << k << " vertex " << i;
    }
  }
}

TEST(PolylineClearanceTest, ALastVertexWithABulgeStillBoundsTheFixedPolyline) {
  // The last vertex's bulge leads nowhere: the fixed polyline is the same
  // straight line as without it.
  for (const double bulge : {0.0, 0.2}) {
    Poly fixed({{0, 0, 0}, {10, 0, bulge}});
    Poly adjustable({{3, 1, 0}, {5, 1.5, 0}});
    EXPECT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 2, 2, true)) << bulge;
    EXPECT_TRUE(SamePolyline(adjustable, {{3, 2, 0}, {5, 2, 0}}, 1e-9)) << bulge;
  }
}

TEST(PolylineClearanceTest, AVertexWithoutAFootIsPushedFromTheNearestVertexRunningItsWay) {
  // The fixed polyline bends right by 26.6 degrees at (10, 0). (10.2, 1) lies
  // past the first segment's end and before the second's start: no foot on
  // either, nor on the line back from the start, to which it lies nearer
  // than to the end. The nearest vertex whose segment runs its way (east) is
  // (10, 0), straight and bending by less than 30 degrees: the vertex goes
  // out from there along (0.2, 1) to 2 away. (5, 1) has its foot (5, 0);
  // (15, 1) lies 3.13 from its foot on the second segment, clear already.
  Poly fixed({{0, 0, 0}, {10, 0, 0}, {20, -5, 0}});
  Poly adjustable({{5, 1, 0}, {10.2, 1, 0}, {15, 1, 0}});
  ASSERT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 2, 2, true));
  const double reach = std::sqrt(1.04);
  EXPECT_TRUE(SamePolyline(adjustable, {{5, 2, 0}, {10 + 0.4 / reach, 2 / reach, 0}, {15, 1, 0}}));
}

TEST(PolylineClearanceTest, TheFixedPolylinesFirstVertexPushesOnlyWithinTheMinimum) {
  // The fixed polyline is too short (0.5) for the line back from its start:
  // (-0.375, -0.5) has no foot, and the nearest vertex running its way is
  // the first, 0.625 away: not farther than the minimum, so the vertex is
  // pushed from it, across (it lies on the wrong side), to 0.625 from it at
  // (0.375, 0.5), and then on to 0.625 from the segment it now lies over. A
  // hair farther, the first vertex is not used and the vertex stays. The
  // second vertex has its foot (0.25, 0) and goes across either way.
  struct Row {
    double y;
    sPoint first;
  } rows[] = {{-0.5, P(0.375, 0.625)}, {-0.5000001, P(-0.375, -0.5000001)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    Poly fixed({{0, 0, 0}, {0.5, 0, 0}}), adjustable({{-0.375, row.y, 0}, {0.25, -0.5, 0}});
    ASSERT_TRUE(SetPolylineMinDistanceToOtherPolyline(&fixed, &adjustable, 0.625, 0.625, true));
    ASSERT_EQ(adjustable.Vertexes(), 2);
    EXPECT_TRUE(Near(adjustable.FirstVertex->Point, row.first, 1e-12));
    EXPECT_TRUE(Near(adjustable.LastVertex->Point, P(0.25, 0.625), 1e-12));
  }
}

TEST(PolylineClearanceTest, RefusesWhatCannotBeMeasured) {
  Poly fixed, adjustable, single({{0, 0, 0}});
  Line(&fixed, 0);
  Line(&adjustable, 1);
  EXPECT_FALSE(SetPolylineMinDistanceToOtherPolyline(nullptr, &adjustable, 3, 1, true));
  EXPECT_FALSE(SetPolylineMinDistanceToOtherPolyline(&fixed, &fixed, 3, 1, true));
  EXPECT_FALSE(SetPolylineMinDistanceToOtherPolyline(&fixed, &single, 3, 1, true));
  EXPECT_EQ(adjustable.At(3)->y, 1.0);
}

// The fixed polyline a meander with arcs, the adjustable one a copy moved
// sideways by random amounts, some of it far from parts of the fixed one:
// the foot search through the segment tree gives exactly what trying every
// segment gives.
TEST(PolylineClearanceTest, TheSegmentTreeFindsTheSameFeet) {
  std::mt19937 random(1313);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int32_t round = 0; round < 16; ++round) {
    const int32_t n = 40 + static_cast<int32_t>(unit(random) * 400);
    Poly fixed, byEverySegment, byTree;
    for (int32_t i = 0; i < n; ++i) {
      const double x = i + 0.3 * unit(random);
      const double y = 15.0 * std::sin(i * 0.13) + unit(random);
      const double bulge = unit(random) < 0.3 ? (unit(random) - 0.5) * 0.4 : 0.0;
      // Levels on the fixed polyline for some rounds: its feet on straight
      // segments are then taken in 3D.
      fixed.Add(x, y, round % 4 == 1 ? 5.0 * unit(random) : 0.0, bulge);
      const double side = (unit(random) - 0.3) * 4.0;
      byEverySegment.Add(x + unit(random), y + side, 1.0, unit(random) < 0.1 ? 0.05 : 0.0);
    }
    for (const sPLineVertex* v = byEverySegment.FirstVertex; v; v = v->Next) byTree.Add(v->x, v->y, v->z, v->Bulge);
    const double minDistance = round % 3 == 0 ? 0.0 : 1.0 + unit(random) * 2.0;
    const bool left = round % 2 == 0;
    const bool a = SetPolylineMinDistanceToOtherPolylineWithFootSearch(&fixed, &byEverySegment, minDistance, 1.5, left,
                                                                       sPLineFootSearch::EverySegment);
    const bool b = SetPolylineMinDistanceToOtherPolylineWithFootSearch(&fixed, &byTree, minDistance, 1.5, left,
                                                                       sPLineFootSearch::SegmentTree);
    EXPECT_EQ(a, b) << round;
    ASSERT_EQ(byEverySegment.Vertexes(), byTree.Vertexes()) << round;
    int32_t moved = 0;
    for (const sPLineVertex *p = byEverySegment.FirstVertex, *q = byTree.FirstVertex; p; p = p->Next, q = q->Next) {
      EXPECT_EQ(p->x, q->x) << round;
      EXPECT_EQ(p->y, q->y) << round;
      EXPECT_EQ(p->z, q->z) << round;
      if (p->z == 0.0) ++moved;
    }
    EXPECT_GT(moved, 0) << round;
  }
}

// The same with an adjustable polyline that wanders across a winding fixed
// one: feet from every direction, near and far.
TEST(PolylineClearanceTest, TheSegmentTreeFindsTheSameFeetAcrossAWindingPolyline) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t moved = 0;
  for (int32_t round = 0; round < 16; ++round) {
    Poly fixed, byEverySegment, byTree;
    double x = 0.0, y = 0.0, heading = 0.0;
    for (int32_t i = 0; i < 300; ++i) {
      heading += (unit(random) - 0.5) * 0.9;
      x += std::cos(heading) * (0.5 + unit(random));
      y += std::sin(heading) * (0.5 + unit(random));
      fixed.Add(x, y, round % 2 ? unit(random) : 0.0, unit(random) < 0.4 ? (unit(random) - 0.5) * 1.6 : 0.0);
    }
    // Every other fixed vertex moved by up to 4 either way: a line that
    // zig-zags across the fixed one.
    for (const sPLineVertex* v = fixed.FirstVertex; v && v->Next; v = v->Next->Next)
      byEverySegment.Add(v->x + (unit(random) - 0.5) * 8.0, v->y + (unit(random) - 0.5) * 8.0, 1.0,
                         unit(random) < 0.2 ? 0.1 : 0.0);
    for (const sPLineVertex* v = byEverySegment.FirstVertex; v; v = v->Next) byTree.Add(v->x, v->y, v->z, v->Bulge);
    const double minDistance = round % 3 == 0 ? 0.0 : 0.5 + unit(random) * 3.0;
    const bool left = round % 2 == 0;
    const bool a = SetPolylineMinDistanceToOtherPolylineWithFootSearch(&fixed, &byEverySegment, minDistance, 2.0, left,
                                                                       sPLineFootSearch::EverySegment);
    const bool b = SetPolylineMinDistanceToOtherPolylineWithFootSearch(&fixed, &byTree, minDistance, 2.0, left,
                                                                       sPLineFootSearch::SegmentTree);
    EXPECT_EQ(a, b) << round;
    ASSERT_EQ(byEverySegment.Vertexes(), byTree.Vertexes()) << round;
    for (const sPLineVertex *p = byEverySegment.FirstVertex, *q = byTree.FirstVertex; p; p = p->Next, q = q->Next) {
      EXPECT_EQ(p->x, q->x) << round;
      EXPECT_EQ(p->y, q->y) << round;
      EXPECT_EQ(p->z, q->z) << round;
      if (p->z == 0.0) ++moved;
    }
  }
  EXPECT_GT(moved, 100);
}

// ------------------------------------------------------------ centre lines

TEST(PolylineClearanceTest, CentreLineOfTwoPolylines) {
  Poly lower({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  Poly upper({{0, 2, 0}, {10, 2, 0}});
  Poly centre;
  ASSERT_TRUE(CentrePolylineOf2Polylines(&lower, &upper, &centre));
  EXPECT_TRUE(SamePolyline(centre, {{0, 1, 0}, {5, 1, 0}, {10, 1, 0}}));
  centre.Drop();

  // The second's first vertex lies over the first: the walk runs along the second.
  Poly longer({{-5, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(CentrePolylineOf2Polylines(&longer, &upper, &centre));
  EXPECT_TRUE(SamePolyline(centre, {{0, 1, 0}, {10, 1, 0}}));
  centre.Drop();

  Poly far({{100, 2, 0}, {110, 2, 0}});
  EXPECT_FALSE(CentrePolylineOf2Polylines(&lower, &far, &centre));
  EXPECT_TRUE(centre.IsEmpty());
}

TEST(PolylineClearanceTest, TheCentreLineSkipsOnlyAFarJumpOnAlongTheTarget) {
  // Without a drawing 1 mm is 0.001 units: a jump is far beyond 10 units.
  // The walking line runs 2 above the target; each vertex whose foot is kept
  // adds the point midway.
  struct Row {
    const char* name;
    double spacing;  // of the target's 100 segments
    std::vector<double> walk;
    std::vector<double> centre;
  } rows[] = {
      {"40 segments on", 1, {0.5, 40.5}, {0.5, 40.5}},
      {"41 segments on and 41 away: skipped", 1, {0.5, 41.5}, {0.5}},
      {"41 segments on but 8.3 away", 0.2, {0.1, 8.3}, {0.1, 8.3}},
      // Three vertices past the target's part ahead find no foot there; the
      // fourth takes its foot from the whole target, 22 segments back.
      {"back before the last match", 1, {0.5, 30.5, 5.5, 6.5, 7.5, 8.5}, {0.5, 30.5, 8.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly target, walking, centre;
    for (int32_t i = 0; i <= 100; ++i) target.Add(row.spacing * i, 0);
    for (const double x : row.walk) walking.Add(x, 2);
    ASSERT_TRUE(CentrePolylineOf2Polylines(&walking, &target, &centre));
    std::vector<V> expected;
    for (const double x : row.centre) expected.push_back(V{x, 1, 0});
    EXPECT_TRUE(SamePolyline(centre, expected));
  }
}

// ------------------------------------------------------------ end join arcs

TEST(PolylineClearanceTest, EndJoinArcs) {
  Poly p({{0, 0, 0}, {10, 0, 0}});
  sPoint start, mid, end;
  bool straight = false;
  // The circle touches the end's tangent line: a straight join.
  const sPoint touching = P(15, 3);
  ASSERT_TRUE(PolylineEndToCircleJoinArc(&p, false, &touching, 3, nullptr, &start, &mid, &end, &straight));
  EXPECT_TRUE(straight);
  EXPECT_TRUE(Near(start, P(10, 0)));
  EXPECT_TRUE(Near(end, P(15, 0)));
  EXPECT_TRUE(Near(mid, P(12.5, 0)));

  // Otherwise an arc leaving the end tangentially and touching the circle.
  const sPoint C = P(15, 10);
  ASSERT_TRUE(PolylineEndToCircleJoinArc(&p, false, &C, 3, nullptr, &start, &mid, &end, &straight));
  EXPECT_FALSE(straight);
  const sPoint points[3] = {start, mid, end};
  sPoint O;
  double rho;
  ASSERT_TRUE(CircleFrom3Points(points, &O, &rho));
  EXPECT_TRUE(Near(O, P(10, 116.0 / 26.0), 1e-9));  // on the end's normal
  EXPECT_NEAR(Distance2D(&end, &C), 3.0, 1e-9);
  EXPECT_NEAR(Distance2D(&O, &C), rho + 3.0, 1e-9);  // touching the circle from outside

  // Straight only while g is within 1e-10 of the radius: E (10, 0), C
  // (16, 5 + e), R 5. Beyond it the join circle's radius is
  // (g^2 + d^2 - R^2) / (2 (g + R)) = 36 / 20 about (10, 1.8), and the arc
  // ends at O + (C - O) 1.8 / 6.8.
  struct Band {
    double e;
    bool straight;
    sPoint end;
  } bands[] = {{0.5e-10, true, P(16, 0)}, {2e-10, false, P(10 + 6 * 1.8 / 6.8, 1.8 + 3.2 * 1.8 / 6.8)}};
  for (const Band& band : bands) {
    SCOPED_TRACE(band.e);
    const sPoint near = P(16, 5 + band.e);
    ASSERT_TRUE(PolylineEndToCircleJoinArc(&p, false, &near, 5, nullptr, &start, &mid, &end, &straight));
    EXPECT_EQ(straight, band.straight);
    EXPECT_TRUE(Near(end, band.end, 1e-9));
  }

  EXPECT_FALSE(PolylineEndToCircleJoinArc(&p, false, &C, 0, nullptr, &start, &mid, &end, &straight));
  EXPECT_FALSE(PolylineEndToCircleJoinArc(nullptr, false, &C, 3, nullptr, &start, &mid, &end, &straight));
}

TEST(PolylineClearanceTest, EndJoinArcsAtEitherEndAndOfEitherSense) {
  // The polyline (0, 0) -> (10, 0); N the end's left normal (0, 1), P the
  // foot of the centre on the normal line through the end E, d = |C - P|,
  // g = |E - P|, rho the join circle's signed radius, O = E -+ rho N.
  const double r13 = std::sqrt(13.0), r5 = std::sqrt(5.0), r74 = std::sqrt(74.0);
  const bool anticlockwise = true;
  struct Case {
    const char* name;
    bool atStart;
    sPoint centre;
    double radius;
    const bool* sense;
    bool straight;
    sPoint start, mid, end;
  } cases[] = {
      // d 10, g 10: the circle on the left, so clockwise by default and
      // touched from outside: rho = 175 / 30, O (10, 35/6), end O + (C - O) 7/13.
      {"at the end, touching from outside", false, P(20, 10), 5, nullptr, false, P(10, 0),
       P(10 + 17.5 / r13, 35.0 / 6 - 35 / (3 * r13)), P(10 + 70.0 / 13, 105.0 / 13)},
      // Anticlockwise asked: rho = 175 / (2 (5 - 10)) = -17.5, O (10, 17.5):
      // the join circle holds the circle, touching it at (24, 7).
      {"at the end, anticlockwise, touching from inside", false, P(20, 10), 5, &anticlockwise, false, P(10, 0),
       P(10 + 17.5 / r5, 17.5 - 35 / r5), P(24, 7)},
      // At the start (E the first vertex) the circle on the left gives the
      // other sense by default: rho = 116 / (2 (3 - 10)) = -58/7, O (0, 58/7).
      {"at the start", true, P(-5, 10), 3, nullptr, false, P(0, 0), P(-58 / r74, 58.0 / 7 - 290 / (7 * r74)),
       P(-290.0 / 37, 58.0 / 7 + 12.0 / 7 * 58 / 37)},
      // g = R: the circle touches the end's tangent line, at the foot of its
      // centre, d from the end; beyond the start it lies behind the start.
      {"straight, ahead of the end", false, P(16, 5), 5, nullptr, true, P(10, 0), P(13, 0), P(16, 0)},
      {"straight, beyond the start", true, P(-8, 5), 5, nullptr, true, P(0, 0), P(-4, 0), P(-8, 0)},
      {"straight, back over the polyline from its end", false, P(4, -5), 5, nullptr, true, P(10, 0), P(7, 0),
       P(4, 0)},
  };
  Poly p({{0, 0, 0}, {10, 0, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint start, mid, end;
    bool straight = !c.straight;
    ASSERT_TRUE(PolylineEndToCircleJoinArc(&p, c.atStart, &c.centre, c.radius, c.sense, &start, &mid, &end, &straight));
    EXPECT_EQ(straight, c.straight);
    EXPECT_TRUE(Near(start, c.start));
    EXPECT_TRUE(Near(mid, c.mid));
    EXPECT_TRUE(Near(end, c.end));
    EXPECT_NEAR(Distance2D(&end, &c.centre), c.radius, 1e-9);  // the join reaches the circle
  }
}

// ------------------------------------------------------------ a circle on a line and a polyline

TEST(PolylineClearanceTest, CircleTouchingALineAndAPolyline) {
  const sPoint a = P(0, 0), b = P(10, 0);
  Poly crossing({{5, -10, 0}, {5, 10, 0}});
  sPoint centre;
  ASSERT_TRUE(CircleCentreTangentToLineAndsPLine(&a, &b, &crossing, true, true, nullptr, 1, &centre));
  EXPECT_TRUE(Near(centre, P(4, 1)));
  ASSERT_TRUE(CircleCentreTangentToLineAndsPLine(&a, &b, &crossing, false, false, nullptr, 1, &centre));
  EXPECT_TRUE(Near(centre, P(6, -1)));
  // Two crossings: the one nearest the near point.
  Poly bent({{2, -10, 0}, {2, 10, 0}, {8, 10, 0}, {8, -10, 0}});
  const sPoint nearRight = P(9, 0);
  ASSERT_TRUE(CircleCentreTangentToLineAndsPLine(&a, &b, &bent, true, false, &nearRight, 1, &centre));
  EXPECT_TRUE(Near(centre, P(7, 1)));
  EXPECT_FALSE(CircleCentreTangentToLineAndsPLine(&a, &b, &crossing, true, true, nullptr, 0, &centre));
  EXPECT_FALSE(CircleCentreTangentToLineAndsPLine(&a, &a, &crossing, true, true, nullptr, 1, &centre));
  Poly apart({{50, -10, 0}, {50, 10, 0}});
  EXPECT_FALSE(CircleCentreTangentToLineAndsPLine(&a, &b, &apart, true, true, nullptr, 1, &centre));
}

}  // namespace

}  // namespace dwg_polyline_clearance_test
}  // namespace
