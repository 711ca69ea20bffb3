#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

const sPoint origin = P(0, 0);
const sPoint two = P(2, 0);

TEST(BulgeArcsTest, QuantitiesOfABulgeSegment) {
  struct Row {
    double bulge, radius;
    sPoint centre, mid;
    double sagitta, length;
  } rows[] = {
      {1.0, 1.0, P(1, 0), P(1, -1), 1.0, pi},
      {-1.0, -1.0, P(1, 0), P(1, 1), 1.0, pi},
      {0.5, 1.25, P(1, 0.75), P(1, -0.5), 0.5, 4 * std::atan(0.5) * 1.25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bulge);
    sPoint centre, mid, centre2;
    double r, positive;
    ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&origin, &two, row.bulge, &centre, &r));
    EXPECT_DOUBLE_EQ(r, row.radius);
    EXPECT_TRUE(Near(centre, row.centre));
    ASSERT_TRUE(BulgeArcMidPoint(&origin, &two, row.bulge, &mid, &positive, &centre2));
    EXPECT_TRUE(Near(mid, row.mid));
    EXPECT_DOUBLE_EQ(positive, std::fabs(row.radius));
    EXPECT_TRUE(Near(centre2, row.centre));
    EXPECT_NEAR(Distance2D(&mid, &row.centre) - std::fabs(row.radius), 0.0, 1e-12);  // the mid point is on the circle
    EXPECT_NEAR(std::fabs(mid.y), row.sagitta, 1e-12);
    EXPECT_NEAR(BulgeArcLength(&origin, &two, row.bulge), row.length, 1e-12);
    EXPECT_DOUBLE_EQ(ArcAngleFromBulge(row.bulge), 4 * std::atan(row.bulge));
  }
}

TEST(BulgeArcsTest, BulgeArcCentreAgreesWithTheCircleOnBothBranches) {
  const sPoint a = P(1, 2), b = P(4, -2);
  for (double bulge : {0.5, -0.5, 2.0, -2.0, 1.0, -1.0}) {
    SCOPED_TRACE(bulge);
    sPoint fromCircle, fromCentre;
    double r;
    ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&a, &b, bulge, &fromCircle, &r));
    ASSERT_TRUE(BulgeArcCentre(&a, &b, bulge, &fromCentre));
    EXPECT_TRUE(Near(fromCentre, fromCircle, 1e-12));
    // Both ends lie on the circle.
    EXPECT_NEAR(Distance2D(&a, &fromCircle), std::fabs(r), 1e-12);
    EXPECT_NEAR(Distance2D(&b, &fromCircle), std::fabs(r), 1e-12);
  }
}

TEST(BulgeArcsTest, ZeroBulgeOrZeroChordHasNoCircle) {
  sPoint c{7, 7, 7}, lo, hi;
  double r = 7;
  EXPECT_FALSE(CircleFromsPLineSegmentEndPointsAndBulge(&origin, &two, 0.0, &c, &r));
  EXPECT_FALSE(CircleFromsPLineSegmentEndPointsAndBulge(&two, &two, 1.0, &c, &r));
  EXPECT_FALSE(RadiusFromPolylineSegmentEndPointsAndBulge(&two, &two, 1.0, &r));
  EXPECT_FALSE(BulgeArcCentre(&origin, &two, 0.0, &c));
  EXPECT_FALSE(BulgeArcMidPoint(&two, &two, 0.5, &c, &r, &c));
  EXPECT_FALSE(BulgeArcExtents(&origin, &two, 0.0, &lo, &hi));
  // No arc to walk along: no point, and the output is left alone.
  EXPECT_FALSE(PointOnBulgeArcAtArcDistance(&origin, &two, 0.0, 1.0, &c));
  EXPECT_FALSE(PointOnBulgeArcAtArcDistance(&two, &two, 1.0, 1.0, &c));
  EXPECT_TRUE(Near(c, P(7, 7, 7)));
  EXPECT_EQ(r, 7);
  EXPECT_EQ(BulgeArcLength(&origin, &two, 0.0), 2.0);
  EXPECT_EQ(BulgeArcLength(&two, &two, 1.0), 0.0);
  EXPECT_EQ(ArcSegmentArea(&origin, &two, 0.0), 0.0);
  EXPECT_EQ(BulgeArcPointAngle(&two, &two, 1.0, &origin), 0.0);
  EXPECT_EQ(PointSideOfBulgeArc(&origin, &two, 0.0, &origin), 0);
  EXPECT_FALSE(PointLiesOnBulgeCircle(&origin, &two, 0.0, &origin));
  sPoint t;
  EXPECT_FALSE(PointOnBulgeArcTangentVector(&origin, &two, 0.0, &origin, &t));
  EXPECT_FALSE(PointOnBulgeArcTangentVector(&origin, &two, 1.0, &origin, nullptr));
}

TEST(BulgeArcsTest, ExtentsAndSegmentArea) {
  sPoint lo, hi;
  ASSERT_TRUE(BulgeArcExtents(&origin, &two, 1.0, &lo, &hi));
  EXPECT_TRUE(Near(lo, P(0, -1)));
  EXPECT_TRUE(Near(hi, P(2, 0)));
  ASSERT_TRUE(BulgeArcExtents(&origin, &two, -2.0, &lo, &hi));  // a major arc above the chord
  EXPECT_TRUE(Near(lo, P(-0.25, 0)));
  EXPECT_TRUE(Near(hi, P(2.25, 2.0)));
  EXPECT_NEAR(ArcSegmentArea(&origin, &two, 1.0), pi / 2, 1e-12);
  // Minor and major: r^2 / 2 (theta - sin theta).
  for (double bulge : {0.5, 2.0, -2.0}) {
    const double r = 1.25, theta = std::fabs(4 * std::atan(bulge));
    EXPECT_NEAR(ArcSegmentArea(&origin, &two, bulge), r * r / 2 * (theta - std::sin(theta)), 1e-12) << bulge;
  }
}

TEST(BulgeArcsTest, SideOfABulgeArc) {
  struct Row {
    double bulge;
    sPoint point;
    int32_t side;
  } rows[] = {
      {1.0, P(1, -2), -1},   // outside a counter-clockwise arc: right of travel
      {1.0, P(1, -0.5), 1},  // inside
      {1.0, P(1, -1), 0},    // on it
      {1.0, P(1 + std::sqrt(0.5), -std::sqrt(0.5)), 0},
      {-1.0, P(1, 2), 1},    // outside a clockwise arc: left of travel
      {-1.0, P(1, 0.5), -1},
      {1.0, P(3, 1), 1},     // off the arc's sweep: the chord decides
      {1.0, P(-1, -1), -1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(PointSideOfBulgeArc(&origin, &two, row.bulge, &row.point), row.side)
        << row.bulge << " (" << row.point.x << ", " << row.point.y << ")";
}

TEST(BulgeArcsTest, PointsTangentsAndNormalsAlongAnArc) {
  sPoint p, t, n;
  ASSERT_TRUE(PointOnBulgeArcAtArcDistance(&origin, &two, 1.0, pi / 2, &p));
  EXPECT_TRUE(Near(p, P(1, -1)));
  ASSERT_TRUE(PointOnBulgeArcAtArcDistance(&origin, &two, -1.0, pi / 2, &p));
  EXPECT_TRUE(Near(p, P(1, 1)));
  ASSERT_TRUE(PointOnBulgeArcTangentVector(&origin, &two, 1.0, &p, &t));  // |r| long, along travel
  const sPoint top = P(1, 1);
  ASSERT_TRUE(PointOnBulgeArcTangentVector(&origin, &two, -1.0, &top, &t));
  EXPECT_TRUE(Near(t, P(1, 0)));
  double angle;
  const sPoint bottom = P(1, -1);
  ASSERT_TRUE(PointOnBulgeArcTangentAngle(&origin, &two, 1.0, &bottom, &angle));
  EXPECT_NEAR(angle, 0.0, 1e-12);
  EXPECT_NEAR(BulgeArcPointAngle(&origin, &two, 1.0, &bottom), 3 * pi / 2, 1e-12);
  EXPECT_NEAR(BulgeArcPointTangentAngle(&origin, &two, 1.0, &bottom), 2 * pi, 1e-12);  // not normalised
  const sPoint outer = P(1, -3);
  ASSERT_TRUE(PointOnBulgeArcNormalVector(&origin, &two, 1.0, &outer, &n, false));
  EXPECT_TRUE(Near(n, P(0, -3)));
  ASSERT_TRUE(PointOnBulgeArcNormalVector(&origin, &two, 1.0, &outer, &n, true));
  EXPECT_TRUE(Near(n, P(0, -1)));
  EXPECT_TRUE(PointLiesOnBulgeCircle(&origin, &two, 1.0, &top));
  EXPECT_FALSE(PointLiesOnBulgeArc(&origin, &two, 1.0, &top));
  EXPECT_TRUE(PointLiesOnBulgeArc(&origin, &two, -1.0, &top));
  EXPECT_TRUE(PointLiesOnBulgeArc(&origin, &two, 1.0, &two));  // the chord line counts
  const sPoint off = P(1, -1.00001);
  EXPECT_FALSE(PointLiesOnBulgeCircle(&origin, &two, 1.0, &off));
}

TEST(BulgeArcsTest, AnglesAboutACentreAndEvalArcToleratesAStartAHairOffTheCircle) {
  const sPoint c = P(0, 0), east = P(1, 0), north = P(0, 1), south = P(0, -1);
  EXPECT_NEAR(ArcPointAngle(&east, &c, &north), pi / 2, 1e-12);
  EXPECT_NEAR(ArcPointAngle(&east, &c, &south), 3 * pi / 2, 1e-12);
  EXPECT_EQ(ArcPointAngle(&east, &c, &east), 0.0);

  sPoint p;
  ASSERT_TRUE(EvalArc2D(&south, 1.0, &c, pi / 2, &p));
  EXPECT_TRUE(Near(p, P(1, 0)));
  // (start.x - centre.x) / radius rounds above 1 here; without a clamp the
  // start angle, and with it the point, would be NaN.
  const sPoint beyond = P(1.0000000000000002, 0, 4);
  ASSERT_TRUE(EvalArc2D(&beyond, 1.0, &c, pi / 2, &p));
  EXPECT_TRUE(Near(p, P(0, 1, 4)));
  EXPECT_FALSE(EvalArc2D(&east, 0.0, &c, 1.0, &p));
  EXPECT_FALSE(EvalArc2D(&c, 1.0, &c, 1.0, &p));
}

TEST(BulgeArcsTest, BulgesFromTwoPointsAndARadius) {
  double minor = 7, major = 7;
  EXPECT_TRUE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 1.0));
  EXPECT_DOUBLE_EQ(minor, 1.0);
  EXPECT_DOUBLE_EQ(major, 1.0);
  EXPECT_TRUE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 0.9999995));  // within the 1e-6 slack
  EXPECT_NEAR(minor, 1.0, 2e-3);
  EXPECT_TRUE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 1.25));
  EXPECT_DOUBLE_EQ(minor, 0.5);
  EXPECT_DOUBLE_EQ(major, 2.0);
  // The slack ends at h - 1e-6 exactly: that radius still gives bulges (k =
  // sqrt(h^2 - radius^2), about 1.41421e-3), a step below it none.
  EXPECT_TRUE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 1.0 - 1e-6));
  EXPECT_NEAR(minor, 1.0 - 1e-6 - std::sqrt(2e-6 - 1e-12), 1e-9);
  EXPECT_NEAR(major, 1.0 - 1e-6 + std::sqrt(2e-6 - 1e-12), 1e-9);
  EXPECT_FALSE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, std::nextafter(1.0 - 1e-6, 0.0)));
  EXPECT_FALSE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 0.99));
  EXPECT_EQ(minor, 0.0);
  EXPECT_EQ(major, 0.0);
  minor = major = 7;
  EXPECT_FALSE(BulgeFrom2PointsAndRadius(&minor, &major, &origin, &two, 0.0));  // outputs untouched
  EXPECT_EQ(minor, 7.0);
  EXPECT_FALSE(BulgeFrom2PointsAndRadius(&minor, &major, &two, &two, 1.0));
  EXPECT_EQ(minor, 0.0);

  sPoint c;
  ASSERT_TRUE(CentreOfArcThrough2Points(&origin, &two, 1.25, &c));
  EXPECT_TRUE(Near(c, P(1, 0.75)));
  ASSERT_TRUE(CentreOfArcThrough2Points(&origin, &two, -1.25, &c));
  EXPECT_TRUE(Near(c, P(1, -0.75)));
  EXPECT_FALSE(CentreOfArcThrough2Points(&origin, &two, 0.5, &c));
  EXPECT_FALSE(CentreOfArcThrough2Points(&two, &two, 1.0, &c));
}

TEST(BulgeArcsTest, ArcsThroughThreePoints) {
  // The mid point of an arc and its ends give back its bulge and circle.
  const sPoint a = P(1, 2, 3), b = P(4, -2);
  for (double bulge : {0.3, -0.3, 1.7, -1.7, 1.0, -1.0, 0.01}) {
    sPoint mid;
    ASSERT_TRUE(BulgeArcMidPoint(&a, &b, bulge, &mid, nullptr, nullptr));
    double got;
    ASSERT_TRUE(ThreePointArcBulgeValue(&a, &mid, &b, &got));
    // Near a half circle sqrt(r^2 - h^2) magnifies rounding to ~1e-8.
    EXPECT_NEAR(got, bulge, std::fabs(bulge) == 1.0 ? 1e-7 : 1e-9) << bulge;
  }
  // (A half circle's centre lies on its chord, which leaves the sense of its
  // angles to rounding: not asked here.)
  for (double bulge : {0.3, -0.3, 1.7, -1.7, 0.01}) {
    SCOPED_TRACE(bulge);
    sPoint mid, centre;
    double r;
    ASSERT_TRUE(BulgeArcMidPoint(&a, &b, bulge, &mid, &r, &centre));

    sPoint c;
    double radius, start, end, b3;
    ASSERT_TRUE(ThreePointArcCentreRadiusAngles(&a, &mid, &b, &c, &radius, &start, &end, &b3));
    EXPECT_TRUE(Near(c, P(centre.x, centre.y, 3), 1e-9));
    EXPECT_NEAR(radius, r, 1e-9);
    EXPECT_NEAR(b3, bulge, 1e-9);
    // The arc runs counter-clockwise from startAngle to endAngle through the mid point.
    const sPoint fromStart = bulge > 0 ? a : b;
    const sPoint toStart{fromStart.x - c.x, fromStart.y - c.y, 0};
    EXPECT_NEAR(start, VectorAngle(&toStart), 1e-12);
    const sPoint toMid{mid.x - c.x, mid.y - c.y, 0};
    EXPECT_EQ(ClockWiseAngleInside(start, end, VectorAngle(&toMid)), 1);
  }
  // Minor or major: the minor arc's centre must lie within 1e-4 of the
  // circle's. Chord (0,0)-(2000,0), half chord h = 1000, the circle's centre
  // 0.01 below it: r = sqrt(h^2 + 0.01^2), and the circle's lowest point
  // (1000, -0.01 - r) lies on the major arc, bulge (r + 0.01) / h; the minor
  // arc's centre lies 0.02 from the circle's. With the centre 0.01 above the
  // chord the lowest point is on the minor arc, bulge (r - 0.01) / h. (Near a
  // half circle the bulge is known to some 1e-8; the two differ by 2e-5.)
  // Three points on a long shallow arc (chord 1e6, sagitta 500: bulge
  // 500 / 5e5 = 1e-3, radius some 2.5e8) give a circle whose centre is known
  // only to more than 1e-4: the minor arc still, its centre far nearer the
  // circle's than the major arc's, some 5e8 away.
  struct ThreePointCase {
    const char* name;
    sPoint start, mid, end;
    double bulge, tolerance;
  } cases[] = {
      {"major, centre 0.01 past the chord", P(0, 0), P(1000, -0.01 - std::hypot(1000.0, 0.01)), P(2000, 0),
       (std::hypot(1000.0, 0.01) + 0.01) / 1000, 1e-7},
      {"minor, centre 0.01 short of the chord", P(0, 0), P(1000, 0.01 - std::hypot(1000.0, 0.01)), P(2000, 0),
       (std::hypot(1000.0, 0.01) - 0.01) / 1000, 1e-7},
      {"long and shallow", P(0, 0), P(5e5, -500), P(1e6, 0), 1e-3, 1e-9},
  };
  for (const ThreePointCase& c : cases) {
    double got = 7;
    ASSERT_TRUE(ThreePointArcBulgeValue(&c.start, &c.mid, &c.end, &got)) << c.name;
    EXPECT_NEAR(got, c.bulge, c.tolerance) << c.name;
  }

  const sPoint straight = P(1, 0);
  double got = 7;
  EXPECT_TRUE(ThreePointArcBulgeValue(&origin, &straight, &two, &got));
  EXPECT_EQ(got, 0.0);
  sPoint c;
  double radius, start, end;
  EXPECT_FALSE(ThreePointArcCentreRadiusAngles(&origin, &straight, &two, &c, &radius, &start, &end, nullptr));

  Poly arc({{0, 0, 1}, {2, 0, 0}});
  sPoint p0, p1, p2;
  ASSERT_TRUE(ThreePointArcFromBulgeVertex(arc.FirstVertex, &p0, &p1, &p2));
  EXPECT_TRUE(Near(p1, P(1, -1)));
  EXPECT_FALSE(ThreePointArcFromBulgeVertex(arc.LastVertex, &p0, &p1, &p2));
}

TEST(BulgeArcsTest, TrimmedAndConcentricArcsKeepTheOriginalsBulge) {
  double b = 0;
  ASSERT_TRUE(TrimmedBulgeArcBulge(&origin, &two, 1.0, &origin, &two, &b, 1e-9));
  EXPECT_NEAR(b, 1.0, 1e-12);
  const sPoint quarter = P(1, -1);
  ASSERT_TRUE(TrimmedBulgeArcBulge(&origin, &two, 1.0, &origin, &quarter, &b, 1e-9));
  EXPECT_NEAR(b, std::tan(pi / 8), 1e-12);
  ASSERT_TRUE(TrimmedBulgeArcBulge(&origin, &two, 2.0, &origin, &two, &b, 1e-9));  // a major arc
  EXPECT_NEAR(b, 2.0, 1e-12);
  ASSERT_TRUE(TrimmedBulgeArcBulge(&origin, &two, -0.5, &origin, &two, &b, 1e-9));
  EXPECT_NEAR(b, -0.5, 1e-12);
  const sPoint off = P(1, -1.1);
  EXPECT_FALSE(TrimmedBulgeArcBulge(&origin, &two, 1.0, &origin, &off, &b, 1e-3));
  EXPECT_FALSE(TrimmedBulgeArcBulge(&origin, &two, 1.0, &origin, &origin, &b, 1e-3));

  // The arc of bulge 0.5 about (1, 0.75), radius 1.25, offset out to 1.5.
  const sPoint s = P(1 - 1.2, 0.75 - 0.9), e = P(1 + 1.2, 0.75 - 0.9);
  ASSERT_TRUE(ConcentricArcThroughTwoPointsBulge(&origin, &two, 0.5, &s, &e, &b, true));
  EXPECT_NEAR(b, 0.5, 1e-12);
  ASSERT_TRUE(ConcentricArcThroughTwoPointsBulge(&origin, &two, -2.0, &origin, &two, &b, true));
  EXPECT_NEAR(b, -2.0, 1e-12);
  const sPoint notConcentric = P(2.2, -0.1);
  EXPECT_FALSE(ConcentricArcThroughTwoPointsBulge(&origin, &two, 0.5, &s, &notConcentric, &b, true));
  // A tie between the minor (0.5) and the major (2) bulge takes the major:
  // the original (0,0)->(10,0) of bulge 1.25 has its centre at (5, -1.125),
  // and the two points lie 1.25 from it, 2 apart.
  const sPoint far = P(10, 0), t0 = P(4, -1.875), t1 = P(6, -1.875);
  ASSERT_TRUE(ConcentricArcThroughTwoPointsBulge(&origin, &far, 1.25, &t0, &t1, &b, true));
  EXPECT_EQ(b, 2.0);
}

// A flat arc trimmed at points a hair off its circle, within the caller's
// tolerance, keeps its side: its sagitta is h^2 / (r + m), not r - m, which
// the points' distance off the circle would outweigh. The unit chord of a
// circle of radius 1000 about the origin (bulge 5.0000013e-4, sagitta 5e-4),
// trimmed at its own ends moved 8e-4 outwards: r - m = -3e-4 would turn the
// arc the other way; the bulge stays 5.0000033e-4 (h' = 1.0000008).
TEST(BulgeArcsTest, AFlatArcTrimmedAHairOffItsCircleKeepsItsSide) {
  const double r = 1000, y = -std::sqrt(r * r - 1);
  const sPoint s = P(-1, y), e = P(1, y);
  const double bulge = std::tan(std::asin(1 / r) / 2);
  const double k = (r + 8e-4) / r;
  const sPoint ts = P(-k, k * y), te = P(k, k * y);
  double b = 0;
  ASSERT_TRUE(TrimmedBulgeArcBulge(&s, &e, bulge, &ts, &te, &b, 1e-3));
  const double h = k, m = k * -y;
  EXPECT_NEAR(b, h / (r + m), 1e-12);
  EXPECT_NEAR(b, bulge, 1e-9);
  ASSERT_TRUE(TrimmedBulgeArcBulge(&e, &s, -bulge, &te, &ts, &b, 1e-3));
  EXPECT_NEAR(b, -h / (r + m), 1e-12);
}

TEST(BulgeArcsTest, CircleMidPointsAndTangents) {
  const sPoint c = P(0, 0), east = P(1, 0), north = P(0, 1), west = P(-1, 0);
  sPoint m;
  ASSERT_TRUE(sPointArcMidPoint(&c, 1.0, &east, &north, &m));
  EXPECT_TRUE(Near(m, P(std::sqrt(0.5), std::sqrt(0.5))));
  ASSERT_TRUE(sPointArcMidPoint(&c, 1.0, &east, &west, &m));  // a half circle gives the centre
  EXPECT_TRUE(Near(m, c));
  EXPECT_FALSE(sPointArcMidPoint(&c, 1.0, &east, &east, &m));
  sPoint t;
  const sPoint far = P(0, -5);
  sPointArcPointTangent(&c, &far, &t);
  EXPECT_TRUE(Near(t, P(1, 0)));

  const sPoint three[3] = {P(0, 0, 2), P(1, 1), P(2, 0)};
  double r;
  ASSERT_TRUE(CircleFrom3Points(three, &m, &r));
  EXPECT_TRUE(Near(m, P(1, 0, 2)));
  EXPECT_NEAR(r, 1.0, 1e-12);
  const sPoint line[3] = {P(0, 0), P(1, 1), P(2, 2)};
  EXPECT_FALSE(CircleFrom3Points(line, &m, &r));
  EXPECT_FALSE(CircleFrom3Points(three, nullptr, &r));
}

}  // namespace
