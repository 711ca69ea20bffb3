// Where a lane turn arrow stands when an entry crossing is in its way: an
// arrow that reaches the crossing or the room kept behind it goes behind
// that room; one that reaches into the room kept in front goes in front.
#include <gtest/gtest.h>

#include "DrawingTest.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "jtn/JTN_LaneTurnArrows.h"

namespace {

using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;

class TurnArrowBesideCrossingTest : public testing_support::DrawingTest {};

// A crossing 5 m from the yield line, 3 m wide: it spans 5 m to 8 m; 1 m is
// kept behind it (to 9 m) and 2 m in front of it (from 3 m). The arrow is
// 4 m long and starts at its offset.
TEST_F(TurnArrowBesideCrossingTest, AnArrowInTheRoomKeptBehindTheCrossingMovesBehindIt) {
  OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Arms({0}).Build();
  ASSERT_TRUE(junction);
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = junction->ArmTable[0].Arm;
  ASSERT_NE(arm, nullptr);
  arm->Flags |= 0x8;
  arm->Entry.Crossing.Offset = 5 * m;
  arm->Entry.Crossing.Width = 3 * m;
  arm->LaneTurnArrows.Length = 4 * m;
  arm->LaneTurnArrows.DistanceBeforeCrossWalk = 1 * m;
  arm->LaneTurnArrows.DistanceAfterCrossWalk = 2 * m;
  const struct {
    const char* name;
    double offset, effective;  // metres
  } cases[] = {
      {"starting on the crossing", 6, 9},
      {"starting just past the crossing, in the room behind it", 8.5, 9},
      {"starting at the end of the room behind it", 9, 9},
      {"starting beyond the room", 9.5, 9.5},
      // No room for it in front: 5 - (2 + 4) is below 0, so it goes behind.
      {"reaching from in front into the room kept in front", 0.5, 9},
  };
  for (const auto& c : cases) {
    arm->LaneTurnArrows.OffsetFromIntersect = c.offset * m;
    double effective = -99;
    ASSERT_TRUE(GetEffectiveTurnArrowOffset(arm, &effective)) << c.name;
    EXPECT_NEAR(effective, c.effective * m, 1e-9 * m) << c.name;
  }
}

}  // namespace
