#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Predicates.h"
#include "lib_dwg.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(PredicatesTest, SideOfLineIsAnExactSignTest) {
  const sPoint a{0, 0, 0}, b{1, 0, 0};
  const sPoint left{0, 1, 0}, right{0, -1, 0}, on{5, 0, 0}, tiny{0.5, 1e-300, 0};
  const sPoint nan{std::numeric_limits<double>::quiet_NaN(), 1, 0};
  EXPECT_EQ(SideOfLine(&a, &b, &left), 1);
  EXPECT_EQ(SideOfLine(&a, &b, &right), -1);
  EXPECT_EQ(SideOfLine(&a, &b, &on), 0);
  EXPECT_EQ(SideOfLine(&a, &b, &tiny), 1);  // no tolerance
  EXPECT_EQ(SideOfLine(&a, &b, &nan), 0);
  EXPECT_EQ(SideOfBearing(&a, pi / 2, &b), -1);  // east of a northward bearing
  EXPECT_EQ(SideOfBearing(&a, 0, &left), 1);
}

TEST(PredicatesTest, FastLinesIntersectCountsTouchingButNotCollinear) {
  struct Case {
    sPoint a, b, c, d;
    int32_t result;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1},   // an end on the other segment
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1},   // a proper crossing
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0},   // collinear, overlapping
      {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, -1, 0}, 0},  // the lines cross outside the second
      {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FastLinesIntersect(&c.a, &c.b, &c.c, &c.d), c.result);
}

TEST(PredicatesTest, PointsOnASideAreInside) {
  const sPoint c1{0, 0, 0}, c2{4, 0, 0}, c3{5, 2, 0}, c4{1, 2, 0};
  struct Case {
    sPoint p;
    int32_t parallelogram;
    int32_t triangle;  // c1, c2, c3
  };
  const Case cases[] = {
      {{3, 0.5, 0}, 1, 1}, {{2, 1, 0}, 1, 0}, {{2, 0, 0}, 1, 1}, {{3, 2, 0}, 1, 0}, {{0, 0, 0}, 1, 1},
      {{6, 0, 0}, 0, 0}, {{0.2, 1.5, 0}, 0, 0},  // outside, inside the bounding box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPointInParallelogram(&c.p, &c1, &c2, &c3, &c4), c.parallelogram) << c.p.x << "," << c.p.y;
    EXPECT_EQ(IsPointInTriangle(&c.p, &c1, &c2, &c3), c.triangle) << c.p.x << "," << c.p.y;
  }
  // Reversed order round the figure.
  const sPoint inside{2, 1, 0};
  EXPECT_EQ(IsPointInParallelogram(&inside, &c4, &c3, &c2, &c1), 1);
}

// A rectangle with sides 1-2, 2-4, 4-3, 3-1.
sRect Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
}

TEST(PredicatesTest, PointInRectangleIncludesSidesButNotTheirExtensions) {
  const sRect r = Rect(0, 0, 4, 2);
  const sPoint inside{1, 1, 0}, onSide{4, 1, 0}, corner{4, 2, 0}, onExtension{6, 0, 0}, outside{5, 1, 0};
  EXPECT_TRUE(PointInRectangle(&r, &inside));
  EXPECT_TRUE(PointInRectangle(&r, &onSide));
  EXPECT_TRUE(PointInRectangle(&r, &corner));
  EXPECT_FALSE(PointInRectangle(&r, &onExtension));
  EXPECT_FALSE(PointInRectangle(&r, &outside));
  EXPECT_FALSE(PointInRectangle(nullptr, &inside));
  EXPECT_FALSE(PointInRectangle(&r, nullptr));
}

TEST(PredicatesTest, RectanglesOverlap) {
  const sRect big = Rect(0, 0, 10, 10), small = Rect(2, 2, 4, 4);
  int32_t embedded = -1;
  EXPECT_TRUE(RectanglesOverlap(&big, &small, &embedded));
  EXPECT_EQ(embedded, 1);
  EXPECT_TRUE(RectanglesOverlap(&small, &big, &embedded));
  EXPECT_EQ(embedded, 2);

  struct Case {
    sRect a, b;
    bool overlap;
  };
  const Case cases[] = {
      {Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), true},        // corners inside each other
      {Rect(0, 0, 10, 1), Rect(4, -3, 5, 4), true},      // a cross: only sides cross
      {Rect(0, 0, 1, 1), Rect(3, 3, 4, 4), false},       // apart along the diagonal's extension
      {Rect(0, 0, 1, 1), Rect(-4, 3, -3, 4), false},     // apart along the other diagonal
      {Rect(0, 0, 1, 1), Rect(1, 0, 2, 1), true},        // sharing a side
      {Rect(0, 0, 1, 1), Rect(2, 0, 3, 1), false},
  };
  for (const Case& c : cases) {
    embedded = -1;
    EXPECT_EQ(RectanglesOverlap(&c.a, &c.b, &embedded), c.overlap) << c.b.Corner1.x << "," << c.b.Corner1.y;
    EXPECT_EQ(embedded, 0);
    EXPECT_EQ(RectanglesOverlap(&c.b, &c.a, nullptr), c.overlap);
  }
  embedded = -1;
  EXPECT_FALSE(RectanglesOverlap(nullptr, &big, &embedded));
  EXPECT_EQ(embedded, -1);
}

TEST(PredicatesTest, BulgesFromThreePointsAndFromACentre) {
  const sPoint e{1, 0, 0}, n{0, 1, 0}, w{-1, 0, 0}, o{0, 0, 0};
  double bulge = 9;
  EXPECT_EQ(Calc3PointBulge(&e, &n, &w, true, &bulge), 1);
  EXPECT_NEAR(bulge, 1, 1e-12);
  Calc3PointBulge(&w, &n, &e, true, &bulge);
  EXPECT_NEAR(bulge, -1, 1e-12);
  const sPoint ne{std::sqrt(0.5), std::sqrt(0.5), 0};
  Calc3PointBulge(&e, &ne, &n, true, &bulge);
  EXPECT_NEAR(bulge, std::tan(pi / 8), 1e-12);
  const sPoint s{0, -1, 0};
  Calc3PointBulge(&e, &n, &s, true, &bulge);  // three quarters of a circle, counter-clockwise
  EXPECT_NEAR(bulge, std::tan(3 * pi / 8), 1e-12);
  const sPoint a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0};
  Calc3PointBulge(&a, &b, &c, true, &bulge);
  EXPECT_NEAR(bulge, 0, 1e-6);  // collinear: a far-away centre
  Calc3PointBulge(&e, &e, &w, true, &bulge);
  EXPECT_EQ(bulge, 0);
  // Round from (1, 0) through (-1, 0) to a point delta short of the start:
  // a quarter of the sweep is pi/2 - delta/4. Within 1e-9 of pi/2 it is a
  // whole circle, which no bulge describes.
  for (const auto& [delta, expected] : {std::pair{3.9e-9, 0.0}, std::pair{4.1e-9, std::tan(pi / 2 - 4.1e-9 / 4)}}) {
    const sPoint shortOfStart{std::cos(delta), -std::sin(delta), 0};
    Calc3PointBulge(&e, &w, &shortOfStart, true, &bulge);
    EXPECT_NEAR(bulge, expected, expected * 1e-6) << delta;
  }
  bulge = 9;
  Calc3PointBulge(&e, &n, &w, false, &bulge);
  EXPECT_EQ(bulge, 0);

  EXPECT_EQ(Calc2PointCentreBulge(&e, &n, &o, true, &bulge), 1);
  EXPECT_NEAR(bulge, std::tan(3 * pi / 8), 1e-12);
  Calc2PointCentreBulge(&n, &e, &o, true, &bulge);
  EXPECT_NEAR(bulge, -std::tan(3 * pi / 8), 1e-12);  // from e clockwise round to n
  Calc2PointCentreBulge(&e, &n, nullptr, true, &bulge);
  EXPECT_EQ(bulge, 0);
}

TEST(PredicatesTest, VertexBulgeContinuesTangentially) {
  sPLine p;
  sPLineVertex* first = p.Add(0, 0);
  const sPoint target{1, 1, 0};
  EXPECT_EQ(CalcVertexBulge(first, true, &target), 1);
  EXPECT_NEAR(first->Bulge, std::tan(pi / 8), 1e-12);
  const sPoint lower{1, -1, 0};  // turning right: a clockwise quarter circle about (0, -1)
  CalcVertexBulge(first, true, &lower);
  EXPECT_NEAR(first->Bulge, -std::tan(pi / 8), 1e-12);

  // After a straight segment heading east the same turn results.
  sPLine q;
  q.Add(-1, 0);
  sPLineVertex* second = q.Add(0, 0);
  CalcVertexBulge(second, true, &target);
  EXPECT_NEAR(second->Bulge, std::tan(pi / 8), 1e-12);
  // After a half circle from (-2, 0) bowing below, the path arrives heading north.
  q.FirstVertex->x = -2;
  q.FirstVertex->Bulge = 1;
  const sPoint west{-1, 1, 0};
  CalcVertexBulge(second, true, &west);
  EXPECT_NEAR(second->Bulge, std::tan(pi / 8), 1e-12);

  CalcVertexBulge(second, true, &second->Point);
  EXPECT_EQ(second->Bulge, 0);
  second->Bulge = 3;
  CalcVertexBulge(second, false, &target);
  EXPECT_EQ(second->Bulge, 0);
  EXPECT_EQ(CalcVertexBulge(nullptr, true, &target), 1);

  EXPECT_NEAR(GetBulgeAngleFromVertex(q.FirstVertex), pi / 2, 1e-15);
  EXPECT_EQ(GetBulgeAngleFromVertex(second), 0);
  EXPECT_EQ(GetBulgeAngleFromVertex(nullptr), 0);

  sPoint centre{7, 7, 7};
  double radius = 0;
  EXPECT_EQ(CalcArcCentre(q.FirstVertex, second, &centre, &radius), 1);
  EXPECT_NEAR(centre.x, -1, 1e-12);
  EXPECT_NEAR(centre.y, 0, 1e-12);
  EXPECT_NEAR(radius, 1, 1e-12);
  q.FirstVertex->Bulge = -1;  // clockwise: the radius is still positive
  EXPECT_EQ(CalcArcCentre(q.FirstVertex, second, &centre, &radius), 1);
  EXPECT_NEAR(centre.x, -1, 1e-12);
  EXPECT_NEAR(radius, 1, 1e-12);
  q.FirstVertex->Bulge = 1;
  EXPECT_EQ(CalcArcCentre(second, q.FirstVertex, &centre, &radius), -1);  // bulge 0
  EXPECT_EQ(CalcArcCentre(nullptr, second, &centre, &radius), -1);
  p.Drop();
  q.Drop();
}

TEST(PredicatesTest, PtAndAngleIntersection) {
  const sPoint p1{0, 0, 5}, p2{4, 0, 5};
  sPoint x;
  PtAndAngleIntersection(&p1, pi / 4, &p2, 3 * pi / 4, &x);
  EXPECT_NEAR(x.x, 2, 1e-12);
  EXPECT_NEAR(x.y, 2, 1e-12);
  EXPECT_EQ(x.z, 0);
  PtAndAngleIntersection(&p1, pi / 2, &p2, pi / 4, &x);  // the first line vertical
  EXPECT_EQ(x.x, 0);
  EXPECT_NEAR(x.y, -4, 1e-12);
  PtAndAngleIntersection(&p1, 0, &p2, -pi / 2, &x);  // the second line vertical
  EXPECT_EQ(x.x, 4);
  EXPECT_NEAR(x.y, 0, 1e-12);
  // Parallel lines meet very far away.
  const sPoint p3{0, 1, 0};
  PtAndAngleIntersection(&p1, 0, &p3, pi, &x);
  EXPECT_GT(std::fabs(x.x), 1e8);
}

}  // namespace
