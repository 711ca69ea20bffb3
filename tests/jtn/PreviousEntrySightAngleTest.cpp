// The previous-entry sight lines of a roundabout refuse an arm only where
// the angle between it and the previous arm is wider than 135 degrees.
#include <gtest/gtest.h>

#include <cmath>

#include "CalculatedRoundabout.h"
#include "JunctionStandards.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_SightLines.h"
#include "lib_geom.h"
#include "viz/VIZ_Visibility.h"

namespace {
namespace jtn_previous_entry_sight_angle_test {

namespace {

using namespace calculated_roundabout;
namespace vf = visibility_failure;

constexpr double kDegree = kPi / 180;

class PreviousEntrySightAngleTest : public CalculatedRoundaboutTest {
 protected:
  void TearDown() override {
    if (standard_) DropVisibilityStandardList(&standard_->VisibilityList);
    CalculatedRoundaboutTest::TearDown();
  }
  // Type 15 at a fixed 50 km/h and 30 m, both ends on lane 1.
  DesignStandard_Visibility* Standard() {
    DesignStandard_Visibility* s = nullptr;
    EXPECT_EQ(NewVisibilityStandard(&s, kStructIdDesignStandardJunctionVisibility, nullptr, "SightAngleTest", __LINE__),
              1);
    s->ID = 1;
    CopyTosChar("SightAngleTest", __LINE__, &s->Name, u"Previous entry");
    s->Type = 15;
    s->Flags = kVisibilityStandardEnabled;
    s->SpeedMethod = 0;
    s->FixedSpeed = static_cast<int32_t>(std::lround(50.0 / 3.6 * 1000000.0));
    s->DistanceMethod = 0;
    s->FixedDistance = 30000000;
    s->Subject = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 1050000, 1500000, 2};
    s->Object = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 0, 600000, 1};
    AddToLList(s, &standard_->VisibilityList);
    return s;
  }
};

// The rule reads the arms' angles: the previous arm's angle is set so that
// the two arms stand the given angle apart, either way round.
TEST_F(PreviousEntrySightAngleTest, OnlyAnAngleWiderThan135DegreesIsRefused) {
  ASSERT_TRUE(Make());
  DesignStandard_Visibility* s = Standard();
  const VisibilityTypeRow* row = FindVisibilityType(15);
  ASSERT_NE(row, nullptr);
  JunctionArm* arm = ArmById(kNorth);
  JunctionArm* previous = GetPreviousArm(junction_.get(), arm, kSightLineArmMask);
  ASSERT_TRUE(previous && previous != arm);
  const double kept = previous->ArmAngle;
  const struct {
    double degrees;
    bool refused;
  } cases[] = {{90, false}, {120, false}, {-120, false}, {134, false}, {-134, false}, {136, true}, {-136, true}};
  for (const auto& c : cases) {
    previous->ArmAngle = std::fmod(arm->ArmAngle - c.degrees * kDegree + 2 * kTwoPi, kTwoPi);
    CorvaldVisibility* record = FindOrCreateJunctionVisibility(junction_.get(), arm, s, true, true);
    ASSERT_NE(record, nullptr);
    const bool made = row->Calculator(record, s, junction_.get(), arm, 0);
    if (c.refused) {
      EXPECT_FALSE(made) << c.degrees;
      EXPECT_EQ(record->FailureMessage, vf::kAngleTooLarge) << c.degrees;
    } else {
      EXPECT_TRUE(made) << c.degrees << " failed with " << record->FailureMessage;
    }
  }
  previous->ArmAngle = kept;
}

}  // namespace

}  // namespace jtn_previous_entry_sight_angle_test
}  // namespace
