// Arcs too flat to be computed as circles are their chords, in every
// routine; just above that the arc is exact. The cases here were wrong
// answers (a near-full circle for an offset, missing or far-away crossings,
// an area off in the fourth decimal, a point in the wrong place) before the
// rule was one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineTools.h"
#include "dwg/DWG_Projections.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

int32_t IntersectWhole(sPLine* results, const sPLine* a, const sPLine* b) {
  return Intersect2sPLines(results, a, b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
}

// The bulges at the threshold, a hair and a few times either side of it.
std::vector<double> AroundTheThreshold() {
  const double t = kFlatArcBulge;
  return {t / 2, std::nextafter(t, 0.0), t, std::nextafter(t, 1.0), 2 * t, 5 * t, 1e-6};
}

// A 100 x 100 square whose bottom edge (0,0) -> (100,0) bulges by b: the arc
// stands off the chord by its sagitta 50 |b|, below it for b > 0.
void BulgedSquare(Poly* p, double bulge) {
  p->Add(0.0, 0.0, 0.0, bulge);
  p->Add(100.0, 0.0);
  p->Add(100.0, 100.0);
  p->Add(0.0, 100.0);
  p->Closed = 1;
}

TEST(NearlyStraightArcsTest, OnlyArcsAboveTheThresholdHaveACircle) {
  const sPoint a = P(0, 0), b = P(100, 0);
  for (const double bulge : AroundTheThreshold()) {
    SCOPED_TRACE(bulge);
    const bool arc = bulge > kFlatArcBulge;
    EXPECT_EQ(BulgeIsStraight(bulge), !arc);
    EXPECT_EQ(BulgeIsStraight(-bulge), !arc);
    double r = 0.0;
    EXPECT_EQ(CircleFromsPLineSegmentEndPointsAndBulge(&a, &b, bulge, nullptr, &r), arc);
    if (arc) {
      EXPECT_NEAR(std::fabs(r), 50.0 * (1.0 / bulge + bulge) / 2.0, 1e-6 * std::fabs(r));
    }
    // The area between arc and chord: none for a chord, (2/3) sagitta chord
    // (to first order) for an arc.
    const double segment = ArcSegmentArea(&a, &b, bulge);
    if (arc) {
      EXPECT_NEAR(segment, 2.0 / 3.0 * 50.0 * bulge * 100.0, 1e-6 * segment);
    } else {
      EXPECT_EQ(segment, 0.0);
    }
  }
}

// At and around the threshold every routine answers within the sagitta of
// the chord's answer: no jump to a circle of a billion units.
TEST(NearlyStraightArcsTest, AroundTheThresholdEveryRoutineStaysWithinTheSagitta) {
  for (const double bulge : AroundTheThreshold()) {
    SCOPED_TRACE(bulge);
    const double sagitta = 50.0 * bulge;
    // The circle pins its points only to its own round-off.
    const double roundOff = 1e-15 * 50.0 / bulge;
    const double near = sagitta + roundOff + 1e-12;
    Poly square;
    BulgedSquare(&square, bulge);
    double area = 0.0;
    ASSERT_TRUE(PolylineArea(&square, &area));
    EXPECT_NEAR(area, 10000.0 + (bulge > kFlatArcBulge ? 2.0 / 3.0 * sagitta * 100.0 : 0.0), 1e-9);
    // Points clear of the chord by twice the sagitta are where the square says.
    for (const sPoint& q : {P(50, 2 * sagitta + 1e-9), P(50, -2 * sagitta - 1e-9), P(100.0 - 1e-9, 50), P(50, 50)}) {
      const bool inside = q.y > 0.0 && q.x < 100.0;
      EXPECT_EQ(PointWithinClosedPolyline(&square, &q), inside) << q.x << ", " << q.y;
    }
    // A line across the bulged edge meets it within the sagitta of the chord.
    Poly edge({{0, 0, bulge}, {100, 0, 0}}), across({{30, -10, 0}, {31, 10, 0}}), found;
    ASSERT_EQ(IntersectWhole(&found, &edge, &across), 1);
    EXPECT_TRUE(Near(found.FirstVertex->Point, P(30.5, 0), near + 0.05 * near)) << found.FirstVertex->y;
    // The foot of a point above the edge.
    sPoint foot;
    sPLineVertex* segment = nullptr;
    const sPoint above = P(40, 7);
    ASSERT_TRUE(ProjectPointOntoPolyline(&edge, &above, false, &foot, &segment, nullptr, nullptr));
    EXPECT_TRUE(Near(foot, P(40, 0), near));
    // Its length is the chord's to far below the sagitta.
    EXPECT_NEAR(sPLineLength(&edge, nullptr), 100.0, 1e-9);
    // Its offset is the chord's offset, an arc of that bulge above the
    // threshold and straight at and below it.
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &edge, 1.0, true, false, false));
    ASSERT_EQ(offset.Vertexes(), 2);
    EXPECT_NEAR(offset.FirstVertex->y, -1.0, near);
    EXPECT_NEAR(offset.LastVertex->y, -1.0, near);
    EXPECT_NEAR(offset.FirstVertex->Bulge, bulge > kFlatArcBulge ? bulge : 0.0, 1e-3 * bulge);
    Poly ringOffset;
    ASSERT_TRUE(CreateOffsetsPline(&ringOffset, &square, -1.0, true, false, false));
    EXPECT_TRUE(SamePolyline(ringOffset, {{1, 1, 0}, {99, 1, 0}, {99, 99, 0}, {1, 99, 0}}, near + 1e-9));
  }
}

// The rule is relative to the segment: a bulge is the sagitta over the half
// chord, so a ring and the same ring a hundred thousand times larger (its
// coordinates near 1e6 to 1e7) answer alike, scaled.
TEST(NearlyStraightArcsTest, TheRuleScalesWithTheSegment) {
  const std::vector<V> ring = {{10, 20, 2e-8}, {60, 25, 0}, {70, 70, -5e-9}, {15, 60, 1e-6}};
  for (const double bulge : AroundTheThreshold()) {
    SCOPED_TRACE(bulge);
    Poly small, large;
    for (const V& v : ring) {
      small.Add(v.x, v.y, 0.0, v.x == 60 ? bulge : v.bulge);
      large.Add(1e5 * v.x, 1e5 * v.y, 0.0, v.x == 60 ? bulge : v.bulge);
    }
    small.Closed = large.Closed = 1;
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(PolylineArea(&small, &a));
    ASSERT_TRUE(PolylineArea(&large, &b));
    EXPECT_NEAR(b, 1e10 * a, 1e-12 * b);
    // The offsets alike, to the round-off of the nearly straight arcs'
    // circles (1e-15 of a radius of up to some 6e13); their bulges alike, so
    // each segment is an arc in both or straight in both.
    Poly o1, o2;
    ASSERT_TRUE(CreateOffsetsPline(&o1, &small, 1.0, true, false, false));
    ASSERT_TRUE(CreateOffsetsPline(&o2, &large, 1e5, true, false, false));
    ASSERT_EQ(o1.Vertexes(), o2.Vertexes());
    for (int32_t i = 0; i < o1.Vertexes(); ++i) {
      EXPECT_TRUE(Near(o2.At(i)->Point, P(1e5 * o1.At(i)->x, 1e5 * o1.At(i)->y), 0.1)) << i;
      EXPECT_NEAR(o2.At(i)->Bulge, o1.At(i)->Bulge, 1e-6 * std::fabs(o1.At(i)->Bulge)) << i;
    }
  }
}

TEST(NearlyStraightArcsTest, FlattenedANearlyStraightArcIsItsChord) {
  for (const double bulge : AroundTheThreshold()) {
    SCOPED_TRACE(bulge);
    Poly edge({{0, 0, bulge}, {100, 0, 0}}), flat;
    ASSERT_EQ(sPLineRemoveBulges(&edge, &flat, 1.0), 1);
    if (bulge > kFlatArcBulge) {
      EXPECT_GE(flat.Vertexes(), 101);  // a point every length unit
    } else {
      EXPECT_TRUE(SamePolyline(flat, {{0, 0, 0}, {100, 0, 0}}));
    }
  }
}

// ------------------------------------------------------------ the cases

TEST(NearlyStraightArcsTest, OffsetsOfNearlyStraightArcs) {
  // Just above the threshold: the line 1 away with the same bulge, where
  // the arc was once taken for a near-full circle.
  Poly open({{0, 0, 1e-7}, {10, 0, 0}}), offset;
  ASSERT_TRUE(CreateOffsetsPline(&offset, &open, 1, false, false, false));
  ASSERT_EQ(offset.Vertexes(), 2);
  EXPECT_NEAR(offset.FirstVertex->y, -1.0, 1e-9);
  EXPECT_NEAR(offset.LastVertex->y, -1.0, 1e-9);
  EXPECT_NEAR(offset.FirstVertex->Bulge, 1e-7, 1e-12);
  // At the threshold the edge is straight: the square's offset, not a refusal.
  Poly ring({{0, 0, -1e-8}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true), inside;
  ASSERT_TRUE(CreateOffsetsPline(&inside, &ring, -1, true, false, false));
  EXPECT_TRUE(SamePolyline(inside, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}, 1e-9));
}

TEST(NearlyStraightArcsTest, CrossingsOfNearlyStraightArcs) {
  // The chords cross at (10.1502048, 0.5075102); the arcs stand off them by
  // at most 1e-7.
  const sPoint crossing = P(10.1502048, 0.5075102);
  for (const double size : {1e-8, 1e-9, 1e-10, 1e-11, 1e-12}) {
    for (const double sign : {1.0, -1.0}) {
      const double b = sign * size;
      SCOPED_TRACE(b);
      Poly a({{0, 0, b}, {20, 1, 0}}), line({{10, -5, 0}, {10.3, 6, 0}}), arc({{10, -5, -b}, {10.3, 6, 0}});
      Poly withLine, withArc;
      ASSERT_EQ(IntersectWhole(&withLine, &a, &line), 1);
      EXPECT_TRUE(Near(withLine.FirstVertex->Point, crossing, 1e-7));
      ASSERT_EQ(IntersectWhole(&withArc, &a, &arc), 1);
      EXPECT_TRUE(Near(withArc.FirstVertex->Point, crossing, 1e-7));
    }
  }
  // Two nearly straight arcs that pass each other by some 2.5 units do not
  // meet (a point 240 units away once did).
  Poly a({{9.9030070254854508, 13.684795136984143, 1.7728877815361432e-12}, {13.149629158309049, 8.9187058105115753, 0}});
  Poly b({{16.870110315720794, 12.741866157812405, 8.1187473468629975e-11},
          {11.123563963152616, 20.786358279659808, 0}});
  Poly none;
  EXPECT_EQ(IntersectWhole(&none, &a, &b), 0);
}

TEST(NearlyStraightArcsTest, AreasOfRingsWithNearlyStraightEdges) {
  Poly triangle({{-15, 37, 3e-12}, {-25, 36, 0}, {-22, 27, 0}}, true);
  double area = 0.0;
  ASSERT_TRUE(PolylineArea(&triangle, &area));
  EXPECT_NEAR(area, 46.5, 1e-9);
  // A bulge of 1.75e-9 on one edge of a 100 x 100 square adds less than
  // 1e-9 of its area (the chord stands for it).
  Poly square;
  BulgedSquare(&square, 1.75e-9);
  ASSERT_TRUE(PolylineArea(&square, &area));
  EXPECT_NEAR(area, 10000.0, 1e-9 * 10000.0);
}

TEST(NearlyStraightArcsTest, APointBesideANearlyStraightEdge) {
  // The point lies on the vertical through the third vertex, above the
  // triangle: outside, as for the straight triangle.
  Poly triangle({{-36.268297788238357, 27.981492026560321, 1.2908006611770515e-12},
                 {-60.638633353855937, 35.723245231071886, 0},
                 {-40.527279395668948, -20.001929958917692, 0}},
                true);
  Poly straight({{-36.268297788238357, 27.981492026560321, 0},
                 {-60.638633353855937, 35.723245231071886, 0},
                 {-40.527279395668948, -20.001929958917692, 0}},
                true);
  const sPoint q = P(-40.527279395668948, 29.33466773037096);
  EXPECT_FALSE(PointWithinClosedPolyline(&straight, &q));
  EXPECT_FALSE(PointWithinClosedPolyline(&triangle, &q));
}

TEST(NearlyStraightArcsTest, ALineMeetsACircleOfABillionUnits) {
  // The circle of radius 1e9 about (0, 1e9) passes through the origin; the
  // vertical line x = 0.5 from y = -1 to y = 1 meets it at y = 1.25e-10 and
  // again a billion units up. Formed as R^2 L - k^2, with a tolerance of
  // 1e-5 R, the line was no line at all.
  const sPoint centre = P(0, 1e9), from = P(0.5, -1), to = P(0.5, 1);
  sPoint points[2];
  bool onLine[2] = {false, false};
  ASSERT_EQ(IntersectLineAndCircle(&from, &to, &centre, 1e9, points, onLine), 2);
  EXPECT_TRUE(Near(points[0], P(0.5, 1.25e-10), 1e-9));
  EXPECT_TRUE(onLine[0]);
  EXPECT_FALSE(onLine[1]);
  EXPECT_NEAR(points[1].y, 2e9, 1.0);
  // A line a thousand units below that circle misses it: its ends lie
  // within 1e-5 of the radius of it, but not within 1e-5 of the line's own
  // length, and only the nearer of the two counts.
  const sPoint farFrom = P(0, -1000), farTo = P(1, -1000);
  EXPECT_EQ(IntersectLineAndCircle(&farFrom, &farTo, &centre, 1e9, points, onLine), 0);
}

// ------------------------------------------------------------ edge cases

TEST(NearlyStraightArcsTest, DegenerateRings) {
  // Two coincident vertices are no polyline to offset.
  Poly twice({{3, 4, 0.5}, {3, 4, 0}}), offset;
  EXPECT_FALSE(CreateOffsetsPline(&offset, &twice, 1, true, false, false));
  // A ring closed by repeating its first point, the repeat carrying a bulge
  // that leads nowhere: the square it is.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0.5}}, true);
  double area = 0.0;
  ASSERT_TRUE(PolylineArea(&square, &area));
  EXPECT_NEAR(area, 100.0, 1e-12);
  const sPoint in = P(5, 5), out = P(5, -0.5);
  EXPECT_TRUE(PointWithinClosedPolyline(&square, &in));
  EXPECT_FALSE(PointWithinClosedPolyline(&square, &out));
  Poly inside;
  ASSERT_TRUE(CreateOffsetsPline(&inside, &square, -1, true, false, false));
  EXPECT_TRUE(SamePolyline(inside, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}, {1, 1, 0}}, 1e-9));
}

}  // namespace
