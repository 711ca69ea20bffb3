// The effective flare length of an entry and the sharpness of its flare,
// measured on lines set out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_CapacityValues.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class EffectiveFlareLengthTest : public DrawingTest {};

// The entry runs east along y = 0 (its inner line) to PointA (0, 0); the
// roundabout's centre is at (50, 0). The kerb runs at y = -7 to x = -20 and
// tapers straight to PointB (0, -11): E = 11. With V = 7 the half-width x is
// (11 - 7) / 2 = 2: the approach-width line is y = -7, the half-width line
// the kerb moved 2 towards the inner line. Its taper, the kerb's taper
// (direction (1, -0.2)) moved 2 square to it, meets the segment PointA-PointB
// at s = -0.4 / sqrt(1.04) and y = -7 at s = -20 + 10 / sqrt(1.04) along it
// from the moved PointB, so L' = (s_X - s_Y) sqrt(1.04) = 20 sqrt(1.04) -
// 10.4 = 9.996078 m and the sharpness 1.6 x 2 / L' = 0.320126.
TEST_F(EffectiveFlareLengthTest, TheHalfWidthLineBetweenTheApproachWidthAndTheEntryGivesL) {
  OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms({180}).Build();
  Junction* j = junction.get();
  const double m = CorvaldCadEntity::_1m(j);
  j->HostData.DrivingConvention = 1;
  j->Location = sPoint{50 * m, 0, 0};
  JunctionArm* arm = ArmAt(j, 0);
  arm->Flags &= ~kArmNoEntry;
  JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  for (sPLine* line : {&lines.InnerDefinitionLine, &lines.OuterDefinitionLine, &arm->AdjustedAlignment})
    sPLine::Drop(line);
  lines.InnerDefinitionLine.Add(-100 * m, 0.0);
  lines.InnerDefinitionLine.Add(0.0, 0.0);
  lines.OuterDefinitionLine.Add(-100 * m, -7 * m);
  lines.OuterDefinitionLine.Add(-20 * m, -7 * m);
  lines.OuterDefinitionLine.Add(0.0, -11 * m);
  arm->AdjustedAlignment.Add(-100 * m, 2 * m);
  arm->AdjustedAlignment.Add(0.0, 2 * m);
  arm->Entry.IntersectPoints.PointA = sPoint{0, 0, 0};
  arm->Entry.IntersectPoints.PointB = sPoint{0, -11 * m, 0};
  const double expectedL = 20 * std::sqrt(1.04) - 10.4;  // metres
  const struct {
    double v;  // metres
    double length, sharpness;
  } cases[] = {
      {7, expectedL, 1.6 * 2 / expectedL},
      // As wide as the entry, or wider: no flare.
      {11, 0, 0},
      {12, 0, 0},
  };
  for (const auto& c : cases) {
    double length = -1, sharpness = -1;
    EXPECT_TRUE(CalculateArmFlareGeometry(j, arm, c.v * m, 0, &length, &sharpness)) << c.v;
    EXPECT_NEAR(length, c.length * m, 1e-3 * m) << c.v;
    EXPECT_NEAR(sharpness, c.sharpness, 1e-4) << c.v;
  }
  EXPECT_NEAR(expectedL, 9.996078, 1e-6);
}

}  // namespace
