// The analytic constructions of an arm's deflected approach: the chord
// distance, the deflection point, the deflection arcs at a negligible
// deflection, the entry arc's fallback when no Bezier control point comes
// near the centre, and the deflection recovered for arms of older data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Utility.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::EngineTest;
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
  EXPECT_EQ(limit, q);
}

class ArmDeflectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PathDrawing> drawing_;
};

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
