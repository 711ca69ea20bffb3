// The analytic constructions of an arm's deflected approach: the chord
// distance, the deflection point, the tangent construction with how far it
// lets the approach be deflected, the deflection arcs cut to that and at a
// negligible deflection, the entry arc's fallback when no Bezier control
// point comes near the centre, and the deflection recovered for arms of
// older data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Utility.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::PathDrawing;

struct ChordCase {
  const char* name;
  double r, b, c, expected;
};

TEST(DeflectionConstructions, ArcLengthFromOffsetCutsTheOffsetToTheRadius) {
  const ChordCase cases[] = {
      {"offset beyond the radius", 10, 20, 0, 10},
      {"no offset", 10, 0, 5, 15},
      {"offset inside, on the circle", 10, 6, 0, 10},
      {"offset inside, beyond the circle", 10, 6, 2, std::sqrt(136.0)},
  };
  for (const ChordCase& c : cases) EXPECT_NEAR(ArcLengthFromOffset(c.r, c.b, c.c), c.expected, 1e-12) << c.name;
}

TEST(DeflectionConstructions, DeflectionPointNeedsTheOffsetInsideTheRadius) {
  const sPoint d{1, 0, 0}, p{0, 0, 0};
  sPoint q{7, 7, 7};
  EXPECT_FALSE(DeflectionPointFromOffset(5, &d, &p, 5, &q));
  EXPECT_FALSE(DeflectionPointFromOffset(6, &d, &p, 5, &q));
  ASSERT_TRUE(DeflectionPointFromOffset(3, &d, &p, 5, &q));
  EXPECT_DOUBLE_EQ(q.x, -4);
  EXPECT_DOUBLE_EQ(q.y, 3);
}

// The tangent construction worked by hand. The line through p0 along u, the
// circle (c, a) the approach meets, the circle (c, x) that bounds how far it
// may be deflected.
//
// p0 (-100, 10), u (1, 0), c at the origin, x = a = 20:
// - F, the foot of c on the normal through p0, is (-100, 0): m = 10 (m2 =
//   100), k2 = |F c|^2 = 10000.
// - rho = (m2 + k2 - a^2) / (2 m) = 9700 / 20 = 485, w = unit(F - p0) =
//   (0, -1), g = p0 + rho w = (-100, -475). |g c|^2 = 235625 = rho^2 + a^2:
//   the arc crosses the circle at right angles, so t.g = a^2:
//   -100 tx - 475 ty = 400 with tx^2 + ty^2 = 400, i.e.
//   377 ty^2 + 608 ty - 6144 = 0 (discriminant 3104^2): ty = 96/29 or
//   -4.923; the one nearer p0 is t = (-572/29, 96/29) = (-19.7241, 3.3103).
// - The circle through p0 tangent to the line towards (c, x): centre H =
//   p0 + f w, f = (m2 + k2 - x^2) / (2 x + m) = 9700 / 50 = 194, H =
//   (-100, -184). S = H + (c - H) f / (f + x) = H 20/214 =
//   (-1000/107, -1840/107).
// - q = |t x S| / |t| = ((572 * 1840 + 96 * 1000) / 3103) / 20 =
//   57424/3103 = 18.50596 (not the distance to the chord t-c).
// The further rows: the same mirrored across the x axis; rotated a quarter
// turn and moved to c (5, 7); p0 (-30, 5): m = 5, k2 = 900, rho = 52.5,
// t = (-1980/101, 400/101), f = 525/45 = 35/3, H = (-30, -20/3),
// S = H 20/(35/3 + 20) = H 12/19 = (-360/19, -80/19),
// q = (1980 * 80 + 400 * 360) / 1919 / 20 = 15120/1919; and c on the line
// (radial approach from d out, m = 0): t = c - a u, no arc, the circle
// (H, f) touches (c, x) at S, f = (d^2 - x^2) / (2 x), q = x f / (f + x) =
// x (d^2 - x^2) / (d^2 + x^2): 27 * 9271/10729 for d = 100, x = 27, and
// 20 * 2100/2900 for d = 50, x = 20. With a = 10 and the same x the meeting
// point t = (-10, 0) lies nearer c than S = (-20 * 50/72.5, 20 * 52.5/72.5)
// = (-13.79, 14.48), whose foot on the line through t and c lies beyond t:
// q is still 14.48, not its distance to the chord (14.97).
struct TangentCase {
  const char* name;
  sPoint p0, u, c;
  double x, a;
  bool onLine;
  double rho;
  sPoint t;
  double q;
};

TEST(DeflectionConstructions, TheSidewaysLimitIsMeasuredFromTheLineThroughTheMeetingPointAndTheCentre) {
  const TangentCase cases[] = {
      {"worked example", {-100, 10, 0}, {1, 0, 0}, {0, 0, 0}, 20, 20, false, 485, {-572.0 / 29, 96.0 / 29, 0},
       57424.0 / 3103},
      {"mirrored", {-100, -10, 0}, {1, 0, 0}, {0, 0, 0}, 20, 20, false, 485, {-572.0 / 29, -96.0 / 29, 0},
       57424.0 / 3103},
      {"turned and moved", {-5, -93, 0}, {0, 1, 0}, {5, 7, 0}, 20, 20, false, 485,
       {5 - 96.0 / 29, 7 - 572.0 / 29, 0}, 57424.0 / 3103},
      {"near the circle", {-30, 5, 0}, {1, 0, 0}, {0, 0, 0}, 20, 20, false, 52.5, {-1980.0 / 101, 400.0 / 101, 0},
       15120.0 / 1919},
      {"radial, 100 out", {-100, 0, 0}, {1, 0, 0}, {0, 0, 0}, 27, 27, true, 0, {-27, 0, 0}, 27 * 9271.0 / 10729},
      {"radial, 50 out", {-50, 0, 0}, {1, 0, 0}, {0, 0, 0}, 20, 20, true, 0, {-20, 0, 0}, 20 * 2100.0 / 2900},
      {"radial, beyond the meeting point", {-50, 0, 0}, {1, 0, 0}, {0, 0, 0}, 20, 10, true, 0, {-10, 0, 0},
       20 * 2100.0 / 2900},
  };
  for (const TangentCase& c : cases) {
    sPoint g{}, t{};
    double rho = -1, q = -1;
    bool line = !c.onLine;
    ASSERT_TRUE(ConstructArcTangentToLineAndCircle(&c.p0, &c.u, &c.c, c.x, c.a, 0.001, &g, &rho, &t, &q, &line))
        << c.name;
    EXPECT_EQ(line, c.onLine) << c.name;
    EXPECT_NEAR(rho, c.rho, 1e-9) << c.name;
    EXPECT_NEAR(t.x, c.t.x, 1e-9) << c.name;
    EXPECT_NEAR(t.y, c.t.y, 1e-9) << c.name;
    EXPECT_NEAR(q, c.q, 1e-9) << c.name;
  }
}

// The requested deflection is cut to what the circle lets through, keeping
// its side; the limit handed in only ever comes down. The end point lies on
// the circle (c, a), its signed distance from the line through t and c (left
// of the direction into the centre positive) the deflection that was used.
// A line without a direction cannot take the centre's projection: nothing is
// constructed, also where the point would lie on the line.
TEST(DeflectionConstructions, ALineWithoutADirectionConstructsNoArc) {
  const sPoint p0{30, 0, 0}, none{0, 0, 0}, c{0, 0, 0};
  sPoint g{}, t{};
  double rho = -1, q = -1;
  bool line = false;
  EXPECT_FALSE(ConstructArcTangentToLineAndCircle(&p0, &none, &c, 20, 20, 0.001, &g, &rho, &t, &q, &line));
  sPoint centre{}, d{}, direction{};
  double radius = 0, limit = 20;
  EXPECT_FALSE(ConstructArmDeflectionArcs(&p0, &none, &c, 20, 20, 2, 0.001, &centre, &radius, &d, &direction, &limit,
                                          &line));
}

TEST(DeflectionConstructions, TheDeflectionIsCutToTheSidewaysLimitOnItsSide) {
  const sPoint p0{-100, 10, 0}, u{1, 0, 0}, c{0, 0, 0};
  const double q = 57424.0 / 3103;  // the worked example above
  const sPoint t{-572.0 / 29, 96.0 / 29, 0};
  struct Case {
    const char* name;
    double f, limitIn, used, limitOut;
  } cases[] = {
      {"within the limit", 10, 1e9, 10, q},
      {"beyond it, left", 19.5, 1e9, q, q},
      {"beyond it, right", -19.5, 1e9, -q, q},
      {"a lower limit handed in", 15, 12, 12, 12},
  };
  for (const Case& k : cases) {
    sPoint centre{}, d{}, direction{};
    double radius = 0, limit = k.limitIn;
    bool onLine = true;
    ASSERT_TRUE(ConstructArmDeflectionArcs(&p0, &u, &c, 20, 20, k.f, 0.001, &centre, &radius, &d, &direction,
                                           &limit, &onLine))
        << k.name;
    EXPECT_FALSE(onLine) << k.name;
    EXPECT_NEAR(limit, k.limitOut, 1e-9) << k.name;
    EXPECT_NEAR(std::hypot(d.x, d.y), 20, 1e-9) << k.name;
    // v = unit(c - t) = -t / 20; the left normal of v is (-v.y, v.x).
    const double vx = -t.x / 20, vy = -t.y / 20;
    EXPECT_NEAR(d.x * -vy + d.y * vx, k.used, 1e-9) << k.name;
    // The arc leaves p0 along the line and ends at d.
    EXPECT_NEAR(std::hypot(d.x - centre.x, d.y - centre.y), std::fabs(radius), 1e-6) << k.name;
    EXPECT_NEAR(std::hypot(p0.x - centre.x, p0.y - centre.y), std::fabs(radius), 1e-6) << k.name;
    EXPECT_NEAR((p0.x - centre.x) * u.x + (p0.y - centre.y) * u.y, 0, 1e-6) << k.name;
  }
}

TEST(DeflectionConstructions, ANegligibleDeflectionKeepsTheTangentConstruction) {
  const sPoint p0{100, 10, 0}, u{-1, 0, 0}, c{0, 0, 0};
  sPoint g{}, t{};
  double rho = 0, q = 0;
  bool line = true;
  ASSERT_TRUE(ConstructArcTangentToLineAndCircle(&p0, &u, &c, 40, 27, 0.001, &g, &rho, &t, &q, &line));
  ASSERT_FALSE(line);
  sPoint centre{}, d{}, direction{};
  double radius = 0, limit = 1e9;
  bool onLine = true;
  ASSERT_TRUE(ConstructArmDeflectionArcs(&p0, &u, &c, 27, 40, 0.0005, 0.001, &centre, &radius, &d, &direction,
                                         &limit, &onLine));
  EXPECT_EQ(centre.x, g.x);
  EXPECT_EQ(centre.y, g.y);
  EXPECT_EQ(radius, rho);
  EXPECT_EQ(d.x, t.x);
  EXPECT_EQ(d.y, t.y);
  const double l = std::hypot(t.x, t.y);
  EXPECT_NEAR(direction.x, -t.x / l, 1e-12);
  EXPECT_NEAR(direction.y, -t.y / l, 1e-12);
}

class ArmDeflectionTest : public DrawingTest {};

// The quadratic Bezier from p past t0 that runs through the origin at k ends
// at this point.
sPoint ThirdControlPoint(const sPoint& p, const sPoint& t0, double k) {
  const double a = (1 - k) * (1 - k), b = 2 * k * (1 - k);
  return sPoint{-(a * p.x + b * t0.x) / (k * k), -(a * p.y + b * t0.y) / (k * k), 0};
}

TEST_F(ArmDeflectionTest, AnEntryArcWhoseControlPointsStayOutsideTakesTheNearest) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  ASSERT_TRUE(junction);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  // Far out on the arm's line: every end point of the curves lands beyond
  // the centre, more than half the outside radius away.
  const sPoint p{1000 * kMetre, 0, 0}, w{-1, 0, 0};
  double angle = 0, radius = 0;
  ASSERT_TRUE(ConstructArmEntryArc(junction.get(), arm, 1 * kMetre, &p, &w, &angle, &radius));
  const sPoint t0 = GetArmApproachControlPoint(junction.get(), arm);
  double nearest = 1e300;
  sPoint best{};
  for (double k = 0.9; k >= 0.5; k -= 0.03) {
    const sPoint q = ThirdControlPoint(p, t0, k);
    const double d = std::hypot(q.x, q.y);
    ASSERT_GT(d, junction_fixture::kOutsideRadius / 2) << k;
    if (d < nearest) nearest = d, best = q;
  }
  EXPECT_NEAR(radius, nearest, 1e-3);
  EXPECT_NEAR(std::remainder(angle - std::atan2(best.y, best.x), 2 * std::numbers::pi), 0, 1e-9);
}

// The main arc from the deviation point Z = (100, 3) m, heading west, onto
// a transition circle of 10 m: P = (30, 5) m, w = (-1, 0), a deflection of
// +5 m in right-hand traffic, so s = -1 and O = P - 10 (0, -1) = (30, 15).
// F, O's foot on the line through Z across the heading, is (100, 15); v =
// 12. Z and P lie on the same side of the line from the centre along w, the
// centre and O on different sides of the heading line y = 3: I = -1, u2 =
// 144 + 4900 - 100 = 4944 and r = 4944 / (2 (-12 + 10)) = -1236 m. The
// centre Z + I r (0, 1) = (100, 1239) lies 1226 = 1236 - 10 m from O: the
// arc touches the transition circle from inside, at C + 1236 (O - C) / 1226.
TEST_F(ArmDeflectionTest, TheMainArcLeavesTheDeviationPointAndTouchesTheTransitionCircle) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  ASSERT_TRUE(junction);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->TransitionArcRadius = 10 * kMetre;
  arm->Deflection = 5 * kMetre;
  arm->DeviationPoint = sPoint{100 * kMetre, 3 * kMetre, 0};
  const sPoint w{-1, 0, 0}, p{30 * kMetre, 5 * kMetre, 0}, z = arm->DeviationPoint, d{-1, 0, 0};
  sPoint o{}, centre{}, touch{};
  double radius = 0;
  ASSERT_TRUE(ConstructDeflectionCircle(junction.get(), arm, 10 * kMetre, &w, &p, &o, &z, &d, &centre, &touch, &radius));
  EXPECT_NEAR(o.x, 30 * kMetre, 1e-6);
  EXPECT_NEAR(o.y, 15 * kMetre, 1e-6);
  EXPECT_NEAR(radius, -1236 * kMetre, 1e-3);
  EXPECT_NEAR(centre.x, 100 * kMetre, 1e-3);
  EXPECT_NEAR(centre.y, 1239 * kMetre, 1e-3);
  EXPECT_NEAR(touch.x, (100 - 1236.0 / 1226 * 70) * kMetre, 1);
  EXPECT_NEAR(touch.y, (1239 - 1236.0 / 1226 * 1224) * kMetre, 1);
}

struct Recomputed {
  sPoint moved;
  bool ok;
};

TEST_F(ArmDeflectionTest, TheRecoveredDeflectionIsCorrectedOnlyBeyondTwentyMillimetres) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  ASSERT_TRUE(junction);
  // The approach along the x axis meets the circle at (27 m, 0); the
  // approach point lies 2 m to the left of the line into the centre, which
  // the deflection gives as -2 m.
  const sPoint a{60 * kMetre, 2 * kMetre, 0}, base{100 * kMetre, 0, 0}, direction{-1, 0, 0};
  const double mm = 1000;
  struct Case {
    const char* name;
    double dy;  // where the recomputed point lies from a
    bool ok;
    double expected;
  } cases[] = {
      {"within 20 mm", 15 * mm, true, -2 * kMetre},
      {"exactly 20 mm", -20 * mm, true, -2 * kMetre},
      {"recomputation fails", 500 * mm, false, -2 * kMetre},
      {"25 mm further left", 25 * mm, true, -2 * kMetre + 25 * mm},
      {"25 mm further right", -25 * mm, true, -2 * kMetre - 25 * mm},
  };
  for (const Case& c : cases) {
    Recomputed r{sPoint{a.x, a.y + c.dy, 0}, c.ok};
    auto recompute = [](void* context, double, sPoint* out) {
      auto* x = static_cast<Recomputed*>(context);
      *out = x->moved;
      return x->ok;
    };
    double d = 0;
    ASSERT_TRUE(ArmDeflectionFromApproach(junction.get(), &a, &base, &direction, recompute, &r, &d)) << c.name;
    EXPECT_NEAR(d, c.expected, 1e-6) << c.name;
  }
}

TEST_F(ArmDeflectionTest, WithoutApproachPointsTheFiledDeflectionStays) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  ASSERT_TRUE(junction);
  double d = 123;
  EXPECT_FALSE(RebuildArmAlignmentAfterRead(junction.get(), ArmAt(junction.get(), 0), 0.5, 10 * kMetre, &d));
  EXPECT_EQ(d, 123);
}

TEST_F(ArmDeflectionTest, TheAlignmentStartStepsBackByTheStraightSection) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  ASSERT_TRUE(junction);
  JunctionArm* arm = ArmAt(junction.get(), 0);  // adjusted alignment 100, 60, 27 m along x
  sPoint start{}, straightEnd{};
  ASSERT_TRUE(GetArmAlignmentStart(junction.get(), arm, &start, &straightEnd));
  EXPECT_DOUBLE_EQ(start.x, 27 * kMetre);
  arm->ExtendStraightSection = 1;  // the fixture's triangle length is 20 m
  arm->StraightSectionAdditionalLength = 3 * kMetre;
  ASSERT_TRUE(GetArmAlignmentStart(junction.get(), arm, &start, &straightEnd));
  EXPECT_NEAR(start.x, 50 * kMetre, 1e-6);
  EXPECT_NEAR(straightEnd.x, 47 * kMetre, 1e-6);
  DropsPLineVertexList(&arm->AdjustedAlignment);
  EXPECT_FALSE(GetArmAlignmentStart(junction.get(), arm, &start, nullptr));
}

}  // namespace
