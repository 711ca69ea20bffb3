/*
 * Checks the plan and 3D vector helpers against small cases worked out by hand, from angles and
 * extents to offsets, nearest choices and products. The tests share no state and can run in any
 * order. Several cases sit just inside and just outside a tolerance, so a changed tolerance flips
 * one of a pair. Exact comparisons are used where the inputs give exact doubles, near ones where
 * rounding is expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Vectors.h"

namespace {
namespace dwg_vectors_test {

namespace {

constexpr double pi = std::numbers::pi;

sPoint Deg(double degrees) { return {std::cos(degrees * pi / 180), std::sin(degrees * pi / 180), 0}; }

TEST(VectorsTest, VectorAngleRunsFromZeroToTwoPi) {
  struct Case {
    sPoint v;
    double angle;
  };
  // The range has no negative angles: (0, -1) must give 3 pi / 2, where a bare atan2 gives -pi /
  // 2. A vector along z has no direction in plan and gives 0.
  for (const Case& c : {Case{{0, -1, 0}, 3 * pi / 2}, Case{{-1, 0, 0}, pi}, Case{{0, 0, 5}, 0},
                        Case{{1, 1, 0}, pi / 4}, Case{{1, -1, 0}, 7 * pi / 4}})
    EXPECT_NEAR(VectorAngle(&c.v), c.angle, 1e-12) << c.v.x << "," << c.v.y;
  const sPoint a{1, 1, 0}, b{1, 0, 0};
  // The angle runs from the first point to the second, here straight down; swapped points would
  // give pi / 2.
  EXPECT_NEAR(LineAngle(&a, &b), 3 * pi / 2, 1e-12);
}

TEST(VectorsTest, ParallelVectorsWithinTheSineTolerance) {
  const sPoint east{1, 0, 0}, west{-1, 0, 0};
  // The last argument asks for the same direction as well: opposite vectors pass only when it is
  // false.
  EXPECT_TRUE(SPointParallelVectors2D(&east, &west, false));
  EXPECT_FALSE(SPointParallelVectors2D(&east, &west, true));
  EXPECT_TRUE(SPointParallelVectors2D(&east, &east, true));
  // The sine of 0.04 degrees is about 0.00070 and that of 0.05 degrees about 0.00087, so the limit
  // lies between them.
  const sPoint base = Deg(30), near = Deg(30.04), far = Deg(30.05);
  EXPECT_TRUE(SPointParallelVectors2D(&base, &near, true));
  EXPECT_FALSE(SPointParallelVectors2D(&base, &far, false));
}

TEST(VectorsTest, OnFiniteLineIsAnExtentTest) {
  const sPoint s{0, 0, 0}, e{2, 0, 0};
  const sPoint offLineInside{1, 0.9, 0};  // inside the circle on the segment as diameter
  const sPoint offLineOutside{1, 1.1, 0};
  const sPoint pastEnd{2.5, 0, 0};
  const sPoint atEnd{2 + 5e-9, 0, 0};
  // The products of the vectors from the point to both ends show the circle: -1 + 0.81 is negative
  // at height 0.9, -1 + 1.21 positive at 1.1.
  EXPECT_TRUE(sPointIsOnFiniteLine(&s, &e, &offLineInside));
  EXPECT_FALSE(sPointIsOnFiniteLine(&s, &e, &offLineOutside));
  EXPECT_FALSE(sPointIsOnFiniteLine(&s, &e, &pastEnd));
  EXPECT_TRUE(sPointIsOnFiniteLine(&s, &e, &atEnd));
  const sPoint line[2] = {s, e};
  EXPECT_TRUE(sPointIsOnFiniteLine(line, &offLineInside));
  // This test looks only along the line, so the point that the circle test refuses passes here.
  EXPECT_TRUE(PointWithinLineExtent(&offLineOutside, &s, &e));
  EXPECT_FALSE(PointWithinLineExtent(&pastEnd, &s, &e));
}

TEST(VectorsTest, ExtendLineMovesTheChosenEnds) {
  struct Case {
    int32_t mode;
    sPoint start, end;
  };
  // Mode 0 moves both ends, 1 only the start, 2 only the end, 3 neither. A moved end also loses
  // its z, while an end left alone keeps it.
  for (const Case& c : {Case{0, {-1, 0, 0}, {4, 0, 0}}, Case{1, {-1, 0, 0}, {3, 0, 7}},
                        Case{2, {0, 0, 5}, {4, 0, 0}}, Case{3, {0, 0, 5}, {3, 0, 7}}}) {
    sPoint start{0, 0, 5}, end{3, 0, 7};
    sPointExtendLine2D(&start, &end, 1, c.mode);
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(start.x, c.start.x);
    EXPECT_EQ(start.z, c.start.z);
    EXPECT_EQ(end.x, c.end.x);
    EXPECT_EQ(end.z, c.end.z);
  }
}

TEST(VectorsTest, ZOnA3DLine) {
  const sPoint s{0, 0, 1}, e{4, 2, 9};
  // (2, 1) is halfway, so z is 1 + 0.5 * 8 = 5; (8, 4) is at twice the length and gives 1 + 2 * 8
  // = 17.
  EXPECT_EQ(ZValuePointOn3DLine(&s, &e, 2, 1), 5);
  EXPECT_EQ(ZValuePointOn3DLine(&s, &e, 8, 4), 17);  // not clamped
  // Both ends share one place in plan, so there is no slope to follow and the start's z is the
  // answer.
  const sPoint vs{1, 1, 3}, ve{1, 1, 10};
  EXPECT_EQ(ZValuePointOn3DLine(&vs, &ve, 5, 5), 3);
  // With no run in x the height must come from y: 1 of 2 gives half of 4, and the 7 sideways does
  // not count.
  const sPoint north[2] = {{0, 0, 0}, {0, 2, 4}};
  EXPECT_EQ(ZValuePointOn3DLine(north, 7, 1), 2);
}

TEST(VectorsTest, BezierControlPointAndBisector) {
  const sPoint cp0{0, 0, 0}, cp1{1, 2, 0}, onCurve{3, 1, 4};
  // At t = 1 the curve ends on its last control point, so the point itself comes back, but with z
  // 0 instead of 4.
  const sPoint at1 = QuadBezier3rdControlPoint(&cp0, &cp1, &onCurve, 1);
  EXPECT_EQ(at1.x, 3);
  EXPECT_EQ(at1.y, 1);
  EXPECT_EQ(at1.z, 0);
  // Round trip: the curve through the found control point passes the point at t.
  const double t = 0.25;
  // The first two terms are taken off and the rest divided by t * t: x = (3 - 0.375) / 0.0625 = 42
  // and y = (1 - 0.75) / 0.0625 = 4.
  const sPoint p2 = QuadBezier3rdControlPoint(&cp0, &cp1, &onCurve, t);
  const double u = 1 - t;
  EXPECT_NEAR(u * u * cp0.x + 2 * t * u * cp1.x + t * t * p2.x, 3, 1e-12);
  EXPECT_NEAR(u * u * cp0.y + 2 * t * u * cp1.y + t * t * p2.y, 1, 1e-12);

  const sPoint a{2, 0, 0}, corner{0, 0, 0}, c{0, 3, 0}, straight{-1, 0, 0};
  sPoint bisect;
  // The arms are 2 and 3 long, yet the result is the exact diagonal: their lengths must not pull
  // the bisector to one side.
  IntersectingLinesBisectVector(&a, &corner, &c, &bisect);
  EXPECT_NEAR(bisect.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(bisect.y, std::sqrt(0.5), 1e-12);
  // Opposite arms cancel out, so a straight corner yields a zero vector that callers cannot use as
  // a direction.
  IntersectingLinesBisectVector(&a, &corner, &straight, &bisect);
  EXPECT_EQ(bisect.x, 0);
  EXPECT_EQ(bisect.y, 0);
}

TEST(VectorsTest, OffsetLineGoesLeftForPositiveDistances) {
  const sPoint s{0, 0, 3}, e{2, 0, 3};
  sPoint os, oe;
  EXPECT_TRUE(OffsetLine2D(&s, &e, 1.5, &os, &oe));
  EXPECT_EQ(os.y, 1.5);
  EXPECT_EQ(oe.y, 1.5);
  EXPECT_EQ(oe.x, 2);
  EXPECT_EQ(oe.z, 0);
  EXPECT_TRUE(OffsetLine2D(&s, &e, -1.5, &os, nullptr));
  EXPECT_EQ(os.y, -1.5);
  // Length is judged in plan: about 7e-11 is too short although z differs by 5, while 1.5e-10
  // below is enough. Either output may be null.
  const sPoint almost{5e-11, -5e-11, 8};
  EXPECT_FALSE(OffsetLine2D(&s, &almost, 1, &os, &oe));
  const sPoint apart{1.5e-10, 0, 0};
  EXPECT_TRUE(OffsetLine2D(&s, &apart, 1, nullptr, nullptr));
}

TEST(VectorsTest, NearestChoicesGiveTheSecondOnTies) {
  const sPoint point{0, 0, 0};
  const sPoint p1{1, 0, 0}, p2{0, -1, 0}, p3{0.5, 0, 0};
  // Both points are 1 away. The result is one of the pointers passed in, so addresses are
  // compared.
  EXPECT_EQ(sPointSelectNearestPoint2D(&point, &p1, &p2), &p2);
  EXPECT_EQ(sPointSelectNearestPoint2D(&point, &p3, &p2), &p3);

  const sPoint lineA[2] = {{-1, 1, 0}, {1, 1, 0}};
  const sPoint lineB[2] = {{-1, -1, 0}, {1, -1, 0}};
  const sPoint lineC[2] = {{-1, 0.5, 0}, {1, 0.5, 0}};
  EXPECT_EQ(SelectNearestLine(lineA, lineB, &point), lineB);
  EXPECT_EQ(SelectNearestLine(lineC, lineB, &point), lineC);
  // A null line makes the whole answer null; the other line is not chosen in its place.
  EXPECT_EQ(SelectNearestLine(nullptr, lineB, &point), nullptr);

  const sPoint up{0, 0, 1};
  const sPoint p{3, 4, 7};
  EXPECT_EQ(ProjectedPointOntoLineDistance(&point, &up, &p), 5);  // 3D, to the infinite line
  // A line without direction gives 0, not the distance to its point.
  EXPECT_EQ(ProjectedPointOntoLineDistance(&point, &point, &p), 0);
}

TEST(VectorsTest, ProductsNormalsAndSmallHelpers) {
  const sPoint x{2, 0, 0}, y{0, 3, 0};
  sPoint out;
  sPointCrossProduct(&out, &x, &y);
  EXPECT_EQ(out.z, 6);
  sPointCrossProductN(&out, &x, &y);
  EXPECT_EQ(out.z, 1);
  sPointCrossProduct(nullptr, &x, &y);
  sPointVector(nullptr, &x, &y);
  // The first flag picks the right-hand side, the second scales the result to length 1.
  VectorNormal2D(&x, true, &out, false);
  EXPECT_EQ(out.y, -2);
  VectorNormal2D(&x, false, &out, true);
  EXPECT_EQ(out.y, 1);
  sPoint mid, normal;
  EXPECT_TRUE(LineMidPointAndNormal2D(&x, &y, &mid, &normal));
  EXPECT_EQ(mid.x, 1);
  EXPECT_EQ(normal.x, 3);  // right-hand, unnormalised
  EXPECT_EQ(normal.y, 2);
  sPoint v{3, 4, 12};
  sPointNormalize2D(&v);
  // An exact 0.6 needs 3 / 5; multiplying by a rounded 1 / 5 would miss it in the last bit.
  EXPECT_EQ(v.x, 0.6);
  EXPECT_EQ(v.z, 12);
  sPoint zero{0, 0, 0};
  sPointNormalize(&zero);
  EXPECT_EQ(zero.x, 0);
  sPointNormalize(nullptr);
  // From (1, 1.5) the two points lie in opposite directions; from (3, 2) the product of the two
  // directions is 3 - 2 = 1, so they do not oppose.
  EXPECT_TRUE(sPointVectorsOppose2D(&x, &y, &mid));
  EXPECT_FALSE(sPointVectorsOppose2D(&x, &y, &normal));
  EXPECT_TRUE(LessThanOrEqualTolCheck(1 + 5e-9, 1));
  EXPECT_FALSE(LessThanOrEqualTolCheck(1 + 2e-8, 1));
  EXPECT_EQ(TriangleArea(&zero, &x, &y), 3);
  const sPoint repeated[3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(ThreePointsFormStraightLine(repeated, 1e-8));  // a zero step has no direction
  const sPoint back[3] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
  EXPECT_TRUE(ThreePointsFormStraightLine(back, 1e-8));  // a reversal counts as straight
  sPoint lo, hi;
  MinMax4Points2D(&x, &y, &normal, &zero, &lo, &hi);
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(hi.y, 3);
  const sPoint r = VectorFromVectorPlusAngle(&x, pi / 2);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_EQ(r.y, 2);
}

}  // namespace

}  // namespace dwg_vectors_test
}  // namespace
