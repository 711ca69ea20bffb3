// The target point of an arm (the grip that aims its approach): a quarter
// of the outside radius on from the end of the adjusted alignment, towards
// the centre from where the approach arc from the deviation point meets the
// outside circle.
#include <gtest/gtest.h>

#include <cmath>

#include "CalculatedRoundabout.h"
#include "jtn/JTN_Deflection.h"
#include "lib_geom.h"

namespace {

using calculated_roundabout::CalculatedRoundaboutTest;
using calculated_roundabout::kEast;

using ArmTargetPointTest = CalculatedRoundaboutTest;

// The east arm's deviation point moved to (100, +-10) m, heading west; no
// deflection and no straight section, so the approach meets the circle of
// R = 27 m. With m = 10, k2 = 100^2: rho = (100 + 10000 - 729) / 20 =
// 468.55, the arc's centre G = (100, +-10 -+ 468.55) and, the arc crossing the
// circle at right angles, t.G = 729: with t = (tx, ty), 100 tx -+ 458.55 ty =
// 729 and tx^2 + ty^2 = 729, i.e. 220268.1025 ty^2 +- 668565.9 ty - 6758559
// = 0, the root nearer the deviation point. The target lies R / 4 = 6.75 m
// from the alignment's end along -t / |t|.
TEST_F(ArmTargetPointTest, ItLiesAQuarterRadiusOnFromTheAlignmentsEndTowardsTheCentre) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  ASSERT_TRUE(east);
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    east->DeviationPointOffset = 0;
    east->BlendPoint = sPoint{100 * m_, side * 10 * m_, 0};
    east->BlendPointAngle = kPi;
    east->Deflection = 0;
    east->StraightSectionAdditionalLength = 0;
    east->ExtendStraightSection = 0;
    const double a = 220268.1025, b = side * 668565.9, c = -6758559;
    const double ty = (-b + side * std::sqrt(b * b - 4 * a * c)) / (2 * a);
    const double tx = (729 + side * 458.55 * ty) / 100;
    ASSERT_NEAR(tx * tx + ty * ty, 729, 1e-9);
    ASSERT_NEAR(ty * side, 4.2258, 1e-4);  // the root on the deviation point's side
    const sPLineVertex* last = east->AdjustedAlignment.LastVertex;
    ASSERT_TRUE(last);
    sPoint target{};
    ASSERT_TRUE(CalculateArmTargetPoint(junction_.get(), east, &target));
    EXPECT_NEAR(target.x, last->x - 6.75 * tx / 27 * m_, 1e-6 * m_);
    EXPECT_NEAR(target.y, last->y - 6.75 * ty / 27 * m_, 1e-6 * m_);
  }
}

}  // namespace
