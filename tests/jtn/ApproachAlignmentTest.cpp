// The approach alignment of a roundabout arm: the blend point search, the
// deviation and control points, the straight and the spline approach onto
// the outside circle, the deflection approach, the failures that mark an arm
// invalid, and that driving on the left mirrors all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// The distance of the point from the infinite line through a and b.
double LineDistance(const sPoint& point, const sPoint& a, const sPoint& b) {
  return std::sqrt(DistanceToLine2DSQRD(&a, &b, 0, &point));
}

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using junction_fixture::kOutsideRadius;
using junction_fixture::Mirror;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kMicrometre = 1;
constexpr double kPi = std::numbers::pi;

class ApproachAlignmentTest : public EngineTest {
 protected:
  // The fixture with every arm's drawn alignment running in from 100 m.
  OwnedJunction Roundabout(bool mirrored = false) {
    auto junction = FourArmRoundabout(drawing_->Settings(), mirrored);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = ArmAt(junction.get(), i);
      arm->CalculationFlags = 0;
      arm->Flags = 0;
    }
    return junction;
  }
  static void SetAlignment(JunctionArm* arm, const std::vector<std::pair<double, double>>& metres) {
    DropsPLineVertexList(&arm->Alignment);
    for (auto [x, y] : metres) arm->Alignment.Add(x * kMetre, y * kMetre, 0.0);
  }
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

double Radius(const sPoint& p) { return std::hypot(p.x, p.y); }

TEST_F(ApproachAlignmentTest, AStraightApproachIsSampledAtTheArmsStepOntoTheCircle) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ASSERT_TRUE(CalculateArmAlignmentIfRoundabout(junction.get(), arm, 0));
  EXPECT_EQ(arm->Flags & kArmInvalid, 0);
  EXPECT_EQ(arm->CalculationFlags & kArmApproachMeetsCircle, kArmApproachMeetsCircle);
  EXPECT_NEAR(Radius(arm->IntersectPoint), kOutsideRadius, kMicrometre);
  const sPLine& adjusted = arm->AdjustedAlignment;
  ASSERT_NE(adjusted.LastVertex, nullptr);
  EXPECT_EQ(adjusted.LastVertex->x, arm->IntersectPoint.x);
  EXPECT_EQ(adjusted.FirstVertex->x, arm->BlendPoint.x);
  const double step = 300 * 1000;
  for (const sPLineVertex* v = adjusted.FirstVertex; v; v = v->Next) {
    EXPECT_NEAR(v->y, 0, kMicrometre);
    // Whole steps between the deviation point and the circle: each a
    // little longer than the step.
    if (v->Next) {
      EXPECT_GE(Distance2D(&v->Point, &v->Next->Point), step - kMicrometre);
      EXPECT_LE(Distance2D(&v->Point, &v->Next->Point), 1.01 * step);
    }
  }
  EXPECT_GT(sPLine::Vertexes(&adjusted), (100 - 27) * kMetre / step);

  junction->Type = kJunctionKindIntersection;  // only a roundabout has the circle
  EXPECT_FALSE(CalculateArmAlignmentIfRoundabout(junction.get(), arm, 0));
}

// An arm that sets its own chord (1 m) has its approach sampled at it: the
// straight approach from the blend point 100 m out to the circle at 27 m
// takes 73 steps of 1 m, and a deviation point 5 m along the line is reached
// over the drawn line's points at 1 m and 2 m ... 4 m (k x 1 m < 5 m - 0.5 m).
TEST_F(ApproachAlignmentTest, AnArmsOwnChordSamplesItsApproach) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->ArcSegmentLength = 1000;
  ASSERT_TRUE(CalculateArmAlignmentIfRoundabout(junction.get(), arm, 0));
  ASSERT_NEAR(arm->BlendPoint.x, 100 * kMetre, kMicrometre);
  EXPECT_EQ(sPLine::Vertexes(&arm->AdjustedAlignment), 74);
  double shortest = 1e300, longest = 0;
  for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex; v && v->Next; v = v->Next) {
    shortest = std::min(shortest, Distance2D(&v->Point, &v->Next->Point));
    longest = std::max(longest, Distance2D(&v->Point, &v->Next->Point));
  }
  EXPECT_NEAR(shortest, kMetre, kMicrometre);
  EXPECT_NEAR(longest, kMetre, kMicrometre);

  arm->DeviationPointOffset = 5 * kMetre;
  ASSERT_TRUE(RebuildArmAlignmentStart(junction.get(), arm));
  const double expected[] = {100, 99, 98, 97, 96, 95};
  ASSERT_EQ(sPLine::Vertexes(&arm->AdjustedAlignment), 6);
  const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex;
  for (double x : expected) {
    EXPECT_NEAR(v->x, x * kMetre, kMicrometre);
    v = v->Next;
  }
}

TEST_F(ApproachAlignmentTest, TheBlendPointSearchWalksBackToTheRing) {
  // The ring: InnerRadius 40 m to 60 m beyond OuterRadius 50 m.
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> alignment;
    bool result;
    double blendX;  // metres; 0: left as it was
    double stored;  // metres along the x axis; 0: none (the centre)
  } cases[] = {
      {"ending before the ring's far edge: its farthest vertex", {{95, 0}, {70, 0}, {45, 0}, {20, 0}}, true, 95, 0},
      {"beyond the ring with a vertex inside it: a stored blend point stands",
       {{150, 0}, {100, 0}, {60, 0}, {20, 0}}, true, 80, 80},
      {"beyond the ring with a vertex inside it, none stored: its farthest vertex",
       {{150, 0}, {100, 0}, {60, 0}, {20, 0}}, true, 100, 0},
      {"beyond the ring with none inside: where the line enters it", {{150, 0}, {20, 0}}, true, 110, 0},
      // Drawn on through the roundabout: the far side is no part of the
      // approach.
      {"through the roundabout with none inside: where it enters", {{150, 0}, {-150, 0}}, true, 110, 0},
      {"through the roundabout after the ring: its farthest vertex", {{95, 0}, {70, 0}, {-700, 0}}, true, 95, 0},
      {"all inside the inner radius: no blend point", {{35, 0}, {20, 0}}, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto junction = Roundabout();
    JunctionArm* arm = ArmAt(junction.get(), 0);
    SetAlignment(arm, c.alignment);
    arm->BlendPoint = sPoint{c.stored * kMetre, 0, 0};
    EXPECT_EQ(FindArmBlendPoint(junction.get(), arm), c.result) << c.name;
    EXPECT_NEAR(arm->BlendPoint.x, c.blendX * kMetre, kMicrometre) << c.name;
    EXPECT_EQ((arm->CalculationFlags & kArmBlendPointSearched) != 0, c.blendX != c.stored) << c.name;
  }
}

TEST_F(ApproachAlignmentTest, TheControlPointLiesThreeQuartersTowardsTheIsland) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->BlendPoint = sPoint{100 * kMetre, 0, 0};
  arm->BlendPointAngle = kPi;
  arm->DeviationPointOffset = 20 * kMetre;
  const sPoint control = GetArmApproachControlPoint(junction.get(), arm);
  EXPECT_NEAR(arm->DeviationPoint.x, 80 * kMetre, kMicrometre);
  EXPECT_NEAR(control.x, 80 * kMetre - 0.75 * (80 - 15) * kMetre, kMicrometre);
  EXPECT_NEAR(control.y, 0, kMicrometre);
  const sPoint origin = GetArmApproachControlPoint(nullptr, arm);
  EXPECT_EQ(origin.x, 0);
}

TEST_F(ApproachAlignmentTest, WithoutADeviationOffsetTheSplineStartsAtTheBlendPoint) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  SetAlignment(arm, {{100, 8}, {20, 8}});  // not aimed at the centre: the spline
  ASSERT_TRUE(CalculateArmApproachAlignment(junction.get(), arm));
  ASSERT_NE(arm->AdjustedAlignment.FirstVertex, nullptr);
  EXPECT_EQ(arm->AdjustedAlignment.FirstVertex->x, arm->BlendPoint.x);
  EXPECT_EQ(arm->AdjustedAlignment.FirstVertex->y, arm->BlendPoint.y);
  EXPECT_NEAR(arm->DeviationPoint.x, arm->BlendPoint.x, 0);
  EXPECT_NEAR(Radius(arm->IntersectPoint), kOutsideRadius, kMicrometre);
  EXPECT_GT(std::fabs(arm->IntersectPoint.y), 0.5 * kMetre);  // curved, not on the axis
  for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex; v->Next; v = v->Next)
    EXPECT_GE(Radius(v->Point), kOutsideRadius - kMicrometre);
}

TEST_F(ApproachAlignmentTest, TheArmsFlagsChooseTheSpline) {
  auto shape = [&](int32_t flags) {
    auto junction = Roundabout();
    JunctionArm* arm = ArmAt(junction.get(), 0);
    SetAlignment(arm, {{100, 8}, {20, 8}});
    arm->Flags = flags;
    EXPECT_TRUE(CalculateArmApproachAlignment(junction.get(), arm)) << flags;
    std::vector<double> ys;
    for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex; v; v = v->Next) ys.push_back(v->y);
    return ys;
  };
  const auto bSpline = shape(0);
  EXPECT_EQ(shape(kArmApproachBSpline), bSpline);
  EXPECT_EQ(shape(kArmApproachBSpline | kArmApproachCubic2), bSpline);  // the B-spline bit wins
  const auto cubic2 = shape(kArmApproachCubic2);
  EXPECT_NE(cubic2, bSpline);
  EXPECT_NE(cubic2, shape(kArmApproachCubic1));
  EXPECT_EQ(shape(kArmApproachCubic2 | kArmApproachCubic3), cubic2);  // the first bit set
}

TEST_F(ApproachAlignmentTest, AnApproachThatCannotMeetTheCircleMarksTheArm) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  // A fixed blend point inside the circle: the spline's first point is
  // already inside.
  SetAlignment(arm, {{100, 8}, {20, 8}});
  arm->Flags = kArmBlendPointFixed;
  arm->BlendPoint = sPoint{20 * kMetre, 8 * kMetre, 0};
  EXPECT_FALSE(CalculateArmApproachAlignment(junction.get(), arm));
  EXPECT_EQ(arm->Flags & kArmInvalid, kArmInvalid);
  EXPECT_EQ(arm->CalculationMessageId, kMessageArmMissesCircle);
  EXPECT_EQ(arm->CalculationFlags & kArmApproachMeetsCircle, 0);
}

TEST_F(ApproachAlignmentTest, AnApproachWithATightLoopIsMarkedTooTight) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  // In from 110 m, a whole loop of radius 4 m at 84 m, then on to 20 m; the
  // deviation point lies past the loop, so the approach keeps it.
  DropsPLineVertexList(&arm->Alignment);
  arm->Alignment.Add(110 * kMetre, 0.0, 0.0);
  for (int32_t i = 0; i <= 64; ++i) {
    const double a = -kPi / 2 - 2 * kPi * i / 64;
    arm->Alignment.Add(84 * kMetre + 4 * kMetre * std::cos(a), 4 * kMetre + 4 * kMetre * std::sin(a), 0.0);
  }
  arm->Alignment.Add(20 * kMetre, 0.0, 0.0);
  arm->Flags = kArmBlendPointFixed;
  arm->BlendPoint = sPoint{110 * kMetre, 0, 0};
  arm->DeviationPointOffset = (26 + 2 * kPi * 4 + 10) * kMetre;
  EXPECT_FALSE(CalculateArmApproachAlignment(junction.get(), arm));
  EXPECT_EQ(arm->Flags & kArmInvalid, kArmInvalid);
  EXPECT_EQ(arm->CalculationMessageId, kMessageArmRadiusTooSmall);
}

TEST_F(ApproachAlignmentTest, TheDeflectionApproachIsOneArcThenTheStraightBesideTheCentre) {
  auto junction = Roundabout();
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->Flags2 = kArmDeflectionApproach;
  arm->Deflection = 2 * kMetre;
  arm->TransitionArcRadius = 0;
  arm->StraightSectionAdditionalLength = 5 * kMetre;
  ASSERT_TRUE(CalculateArmApproachAlignment(junction.get(), arm));
  EXPECT_NEAR(Radius(arm->IntersectPoint), kOutsideRadius, kMicrometre);
  const sPLine& adjusted = arm->AdjustedAlignment;
  ASSERT_NE(adjusted.LastVertex, nullptr);
  EXPECT_EQ(adjusted.LastVertex->x, arm->IntersectPoint.x);
  // The straight section ends on the circle running 2 m beside the centre.
  const sPLineVertex* end = adjusted.LastVertex;
  const sPoint before = end->Previous->Point;
  EXPECT_NEAR(LineDistance(junction->Location, before, end->Point), 2 * kMetre, kMicrometre);
  // It leaves the deviation point along the drawn alignment.
  const sPLineVertex* first = adjusted.FirstVertex;
  EXPECT_NEAR(std::fabs(first->Next->y - first->y), 0, 0.01 * kMetre);
}

// The spline approach takes its shape from the drawn line alone: on a line
// aimed at the centre it meets the circle head on, whatever the arm's
// deflection. Only the deflection construction sets the arm off beside the
// centre by its deflection.
TEST_F(ApproachAlignmentTest, OnALineAimedAtTheCentreOnlyTheDeflectionConstructionSetsTheArmAside) {
  const struct {
    const char* name;
    int32_t flags2;
    double deflection;  // metres
    double beside;      // metres: the approach's last segment from the centre
  } cases[] = {
      {"spline, no deflection", 0, 0, 0},
      {"spline, 2 m", 0, 2, 0},
      {"spline, -3 m", 0, -3, 0},
      {"deflection construction, none", kArmDeflectionApproach, 0, 0},
      {"deflection construction, 2 m", kArmDeflectionApproach, 2, 2},
      {"deflection construction, -3 m", kArmDeflectionApproach, -3, 3},
  };
  for (const auto& c : cases) {
    auto junction = Roundabout();
    JunctionArm* arm = ArmAt(junction.get(), 0);
    SetAlignment(arm, {{100, 0}, {20, 0}});
    arm->Flags2 = c.flags2;
    arm->Deflection = c.deflection * kMetre;
    arm->DeviationPointOffset = 10 * kMetre;
    arm->StraightSectionAdditionalLength = 5 * kMetre;
    ASSERT_TRUE(CalculateArmApproachAlignment(junction.get(), arm)) << c.name;
    EXPECT_NEAR(Radius(arm->IntersectPoint), kOutsideRadius, kMicrometre) << c.name;
    const sPLineVertex* end = arm->AdjustedAlignment.LastVertex;
    ASSERT_TRUE(end && end->Previous) << c.name;
    EXPECT_NEAR(LineDistance(junction->Location, end->Previous->Point, end->Point), c.beside * kMetre,
                kMicrometre)
        << c.name;
    if (c.beside == 0) {
      for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex; v; v = v->Next)
        EXPECT_NEAR(v->y, 0, kMicrometre) << c.name;
    }
  }
}

// How far an approach can be deflected: from the deviation point d = 90 m
// out on a line aimed at the centre, the circle through it tangent to the
// line that just touches the outside circle (R = 27 m) from outside has the
// radius f = (d^2 - R^2) / (2 R) and touches it R f / (f + R) =
// R (d^2 - R^2) / (d^2 + R^2) = 27 * 7371 / 8829 m beside the line. A larger
// deflection is cut to that on its side (the largest-deflection query gives
// the same); without a straight section the approach ends on the circle at
// (sqrt(R^2 - e^2), -e) for the deflection e used (a positive deflection
// lies on the left of the line into the centre: y < 0 for this arm from the
// east).
TEST_F(ApproachAlignmentTest, TheDeflectionApproachIsHeldWithinWhatTheCircleLetsThrough) {
  const double R = 27, limit = 27 * 7371.0 / 8829;
  const struct {
    const char* name;
    double deflection;  // metres
    double used;        // metres
  } cases[] = {
      {"within the limit", 20, 20},
      {"between the limit and the radius", 25, limit},
      {"the same on the other side", -25, -limit},
      {"beyond the radius", 30, limit},
  };
  for (const auto& c : cases) {
    auto junction = Roundabout();
    JunctionArm* arm = ArmAt(junction.get(), 0);
    SetAlignment(arm, {{100, 0}, {20, 0}});
    arm->Flags2 = kArmDeflectionApproach;
    arm->Deflection = c.deflection * kMetre;
    arm->DeviationPointOffset = 10 * kMetre;
    arm->StraightSectionAdditionalLength = 0;
    arm->TransitionArcRadius = 0;
    ASSERT_TRUE(CalculateArmApproachAlignment(junction.get(), arm)) << c.name;
    ASSERT_NEAR(arm->DeviationPoint.x, 90 * kMetre, kMicrometre) << c.name;
    ASSERT_NEAR(arm->DeviationPoint.y, 0, kMicrometre) << c.name;
    EXPECT_NEAR(arm->IntersectPoint.x, std::sqrt(R * R - c.used * c.used) * kMetre, kMicrometre) << c.name;
    EXPECT_NEAR(arm->IntersectPoint.y, -c.used * kMetre, kMicrometre) << c.name;
    EXPECT_NEAR(GetMaxArmDeflection(junction.get(), arm), limit * kMetre, kMicrometre) << c.name;
  }
}

TEST_F(ApproachAlignmentTest, ATransitionArcLeadsSmoothlyOntoTheStraight) {
  // Drawn a metre beside the centre: the construction tells the sides of
  // the line through the centre apart.
  for (double transition : {10.0, 20.0}) {
    auto junction = Roundabout();
    JunctionArm* arm = ArmAt(junction.get(), 0);
    SetAlignment(arm, {{100, 1}, {20, 1}});
    arm->Flags2 = kArmDeflectionApproach;
    arm->Deflection = 2 * kMetre;
    arm->TransitionArcRadius = transition * kMetre;
    arm->StraightSectionAdditionalLength = 5 * kMetre;
    ASSERT_TRUE(CalculateArmApproachAlignment(junction.get(), arm)) << transition;
    EXPECT_NEAR(Radius(arm->IntersectPoint), kOutsideRadius, kMicrometre) << transition;
    // No kink anywhere: each vertex turns the line by little.
    double sharpest = 0;
    for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex->Next; v->Next; v = v->Next) {
      const double in = CalcAngle(&v->Previous->Point, &v->Point), out = CalcAngle(&v->Point, &v->Next->Point);
      sharpest = std::max(sharpest, std::fabs(std::remainder(out - in, 2 * kPi)));
    }
    EXPECT_LT(sharpest, 0.05) << transition;
    // Nor a loop: it runs on towards the roundabout throughout.
    for (const sPLineVertex* v = arm->AdjustedAlignment.FirstVertex; v->Next; v = v->Next)
      EXPECT_LT(v->Next->x, v->x) << transition;
  }
}

TEST_F(ApproachAlignmentTest, DrivingOnTheLeftMirrorsEveryLineAndPointOfTheApproach) {
  for (int32_t flags2 : {0, kArmDeflectionApproach}) {
    auto original = Roundabout(false);
    auto mirrored = Roundabout(true);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* a = ArmAt(original.get(), i);
      JunctionArm* b = ArmAt(mirrored.get(), i);
      // Drawn 8 m to the left of a line through the centre (the mirror's to
      // the right), so that the spline curves.
      const double angle = i * kPi / 2;
      std::vector<std::pair<double, double>> drawn, mirror;
      for (double d : {100.0, 20.0}) {
        const double x = d * std::cos(angle) - 8 * std::sin(angle), y = d * std::sin(angle) + 8 * std::cos(angle);
        drawn.emplace_back(x, y);
        mirror.emplace_back(x, -y);
      }
      SetAlignment(a, drawn);
      SetAlignment(b, mirror);
      for (JunctionArm* arm : {a, b}) {
        arm->Deflection = 3 * kMetre;
        arm->DeviationPointOffset = 10 * kMetre;
        arm->Flags2 = flags2;
        arm->StraightSectionAdditionalLength = 4 * kMetre;
        arm->TransitionArcRadius = (i % 2) * 12 * kMetre;  // with and without a transition
      }
      const std::string name = "arm " + std::to_string(i) + " flags2 " + std::to_string(flags2);
      ASSERT_TRUE(CalculateArmApproachAlignment(original.get(), a)) << name;
      ASSERT_TRUE(CalculateArmApproachAlignment(mirrored.get(), b)) << name;
      for (auto [p, q] : {std::pair{a->BlendPoint, b->BlendPoint}, std::pair{a->DeviationPoint, b->DeviationPoint},
                          std::pair{a->IntersectPoint, b->IntersectPoint}}) {
        EXPECT_NEAR(q.x, Mirror(p).x, kMicrometre) << name;
        EXPECT_NEAR(q.y, Mirror(p).y, kMicrometre) << name;
      }
      ASSERT_EQ(sPLine::Vertexes(&a->AdjustedAlignment), sPLine::Vertexes(&b->AdjustedAlignment)) << name;
      for (const sPLineVertex *v = a->AdjustedAlignment.FirstVertex, *w = b->AdjustedAlignment.FirstVertex; v;
           v = v->Next, w = w->Next) {
        EXPECT_NEAR(w->x, v->x, kMicrometre) << name;
        EXPECT_NEAR(w->y, -v->y, kMicrometre) << name;
      }
    }
  }
}

}  // namespace
