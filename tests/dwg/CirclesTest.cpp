#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

TEST(CirclesTest, CircleThroughThreePoints) {
  const sPoint a = P(0, 0), b = P(1, 1), c = P(2, 0);
  sPoint centre;
  Circle3PCenter(&a, &b, &c, &centre);
  EXPECT_TRUE(Near(centre, P(1, 0)));
  EXPECT_NEAR(Circle3PRadius(&a, &b, &c, nullptr), 1.0, 1e-12);
  EXPECT_NEAR(Circle3PRadiusSQRD(&a, &b, &c, &centre), 1.0, 1e-12);
  EXPECT_TRUE(Near(centre, P(1, 0)));

  // A vertical chord, and points in a line: a finite but very distant centre.
  const sPoint v0 = P(5, -3), v1 = P(5, 3), v2 = P(8, 0);
  Circle3PCenter(&v0, &v1, &v2, &centre);
  EXPECT_TRUE(Near(centre, P(5, 0)));
  const sPoint line = P(3, 0);
  Circle3PCenter(&a, &c, &line, &centre);
  EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
  EXPECT_GT(std::hypot(centre.x, centre.y), 1e6);
}

// Circles through a run of points three at a time, sharing each chord with
// the circle before, give the bits of circles worked out one by one: along
// an arc, a straight (parallel bisectors, nudged apart), a corner, chords
// with vertical bisectors (horizontal chords) and with horizontal ones
// (vertical chords), a repeated point, and after a jump where the run's
// chord is not the next circle's.
TEST(CirclesTest, ARunOfCirclesGivesTheCirclesOneByOne) {
  std::vector<sPoint> points;
  for (int i = 0; i < 12; ++i) points.push_back(P(30 * std::cos(0.01 * i), 30 * std::sin(0.01 * i)));
  for (int i = 0; i < 6; ++i) points.push_back(P(30 + 0.25 * i, 1 + 0.5 * i));
  for (int i = 0; i < 4; ++i) points.push_back(P(40 + i, 20));
  for (int i = 0; i < 4; ++i) points.push_back(P(44, 21 + i));
  points.push_back(points.back());
  points.push_back(P(45, 26));
  points.push_back(P(1e5 + 0.5, -1e5));
  points.push_back(P(1e5 + 0.75, -1e5 + 0.125));
  points.push_back(P(1e5 + 1, -1e5 + 0.25));
  // Straight runs along an axis and slanted, whose bisectors are nudged
  // apart alike from circle to circle, one turning back on itself.
  for (int i = 0; i < 8; ++i) points.push_back(P(100 + 0.25 * i, 7));
  for (int i = 0; i < 6; ++i) points.push_back(P(102, 7 - 0.25 * i));
  for (int i = 0; i < 6; ++i) points.push_back(P(102 + 0.3 * i, 5.75 + 0.4 * i));
  for (int i = 0; i < 4; ++i) points.push_back(P(103.2 - 0.3 * i, 7.35 - 0.4 * i));
  Circle3PRun run;
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  int32_t compared = 0;
  for (size_t i = 0; i + 2 < points.size(); ++i) {
    SCOPED_TRACE(i);
    sPoint alone{}, chained{};
    const double r2 = Circle3PRadiusSQRD(&points[i], &points[i + 1], &points[i + 2], &alone);
    EXPECT_EQ(bits(Circle3PRadiusSQRD(&points[i], &points[i + 1], &points[i + 2], &chained, &run)), bits(r2));
    EXPECT_EQ(bits(chained.x), bits(alone.x));
    EXPECT_EQ(bits(chained.y), bits(alone.y));
    ++compared;
  }
  EXPECT_EQ(compared, 53);
  // Out of order: the run's chord is not this circle's first, so it is not used.
  sPoint alone{}, chained{};
  const double r2 = Circle3PRadiusSQRD(&points[3], &points[4], &points[5], &alone);
  EXPECT_EQ(bits(Circle3PRadiusSQRD(&points[3], &points[4], &points[5], &chained, &run)), bits(r2));
  EXPECT_EQ(bits(chained.x), bits(alone.x));
}

TEST(CirclesTest, CircleThroughTwoPointsWithATangent) {
  const sPoint a = P(0, 0), b = P(1, 1);
  sPoint centre;
  Circle2PAndTangentCenter(&a, &b, 0.0, &centre);
  EXPECT_TRUE(Near(centre, P(1, 0)));
  EXPECT_NEAR(Circle2PAndTangentRadius(&a, &b, 0.0, nullptr), 1.0, 1e-12);
  EXPECT_NEAR(Circle2PAndTangentRadiusSQRD(&a, &b, 0.0, nullptr), 1.0, 1e-12);
  // Running the other way along the same tangent gives the same circle.
  Circle2PAndTangentCenter(&a, &b, pi, &centre);
  EXPECT_TRUE(Near(centre, P(1, 0)));
}

TEST(CirclesTest, CrossingOfTwoCircles) {
  const sPoint c1 = P(0, 0);
  sPoint i1, i2;
  struct Case {
    sPoint c2;
    double r2;
    int32_t result;
  } cases[] = {
      {P(2, 0), 1.0, 0},    // touching from outside counts as apart
      {P(3, 0), 1.0, 0},    // apart
      {P(0.2, 0), 0.5, 0},  // inside
      {P(0, 0), 1.0, 0},    // one centre
      {P(1, 0), 1.0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CircleIntersect(&c1, 1.0, &c.c2, c.r2, 0.0, &i1, &i2), c.result) << c.c2.x;
  const sPoint c2 = P(1, 0);
  ASSERT_EQ(CircleIntersect(&c1, 1.0, &c2, 1.0, 0.0, &i1, &i2), 1);
  EXPECT_TRUE(Near(i1, P(0.5, std::sqrt(0.75))));
  EXPECT_TRUE(Near(i2, P(0.5, -std::sqrt(0.75))));
  // A given centre distance is taken as it is.
  const sPoint shifted = P(0, 1);
  ASSERT_EQ(CircleIntersect(&c1, 1.0, &shifted, 1.0, 1.0, &i1, &i2), 1);
  EXPECT_TRUE(Near(i1, P(-std::sqrt(0.75), 0.5)));
}

TEST(CirclesTest, LineEnteringACircle) {
  const sPoint centre = P(0, 0), from = P(-5, 0.6);
  sPoint at;
  double tangent = 0;
  ASSERT_EQ(LineToCircleIntersect(&centre, 1.0, &from, 0.0, &at, &tangent), 1);
  EXPECT_TRUE(Near(at, P(-0.8, 0.6)));
  EXPECT_NEAR(tangent, modAngle(std::atan2(0.6, -0.8) - pi / 2), 1e-12);
  // Going the other way it enters on the other side.
  ASSERT_EQ(LineToCircleIntersect(&centre, 1.0, &from, pi, &at, nullptr), 1);
  EXPECT_TRUE(Near(at, P(0.8, 0.6)));
  const sPoint missing = P(-5, 1.5);
  EXPECT_EQ(LineToCircleIntersect(&centre, 1.0, &missing, 0.0, &at, &tangent), 0);
}

TEST(CirclesTest, PointInCircle) {
  const sPoint centre = P(2, 3);
  struct Case {
    sPoint p;
    double expected;
  } cases[] = {
      {P(2, 3), -1e-6},
      {P(2, 3.0000005), -1e-6},
      {P(2, 8), 5.0 - 1.0},
      {P(-1, 3), 3.0 - 1.0},
      {P(5, 7), 5.0 - 1.0},
      {P(2.5, 3), 0.5 - 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(PointInCircle(&centre, 1.0, &c.p), c.expected, 1e-12) << c.p.x;
  EXPECT_EQ(PointInCircle(&centre, 1.5, nullptr), 3.0);
}

}  // namespace
