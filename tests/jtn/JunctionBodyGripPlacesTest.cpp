// Where a roundabout's move, radius and lane-width grips stand, worked out
// from the largest gap between its arms: the move grip a fifth of the
// inscribed radius out at right angles to the gap, the radius grips along
// the gap turned by 0.15 rad (the apron and inside-offset grips a further
// 0.25 and 0.5 rad round), the lane grips on the far side, all turning the
// other way round in left-hand traffic.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <utility>

#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Styles.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Grips.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {
namespace jtn_junction_body_grip_places_test {

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

class JunctionBodyGripPlacesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    ReleaseDwgEntityGripList(&list_);
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // The roundabout of the fixture (island 30 m, apron 2 m, lanes of 5 m,
  // R 27 m) with a kerb offset of 0.5 m, its lanes' grip element shown.
  Junction* Make(int16_t drivingSide) {
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    EXPECT_TRUE(junction_);
    Junction* j = junction_.get();
    j->Location = sPoint{0, 0, 0};
    j->CurbOffset = 0.5 * kMetre;
    j->HostData.DrivingConvention = drivingSide;
    auto* lanes = const_cast<StyleAttrib*>(GetReportStyleAttrib(j->HostData.DrawingSettings, j, 20024));
    EXPECT_NE(lanes, nullptr);
    if (lanes) lanes->Flags = 0x1 | 0x4;
    return j;
  }
  // The grips of kinds 0, 1 and 2 by kind and number.
  std::map<std::pair<int32_t, int32_t>, sPoint> Places(Junction* j) {
    ReleaseDwgEntityGripList(&list_);
    EXPECT_EQ(CreateJunctionGripsIfRoundabout(j, &list_, 0), 1);
    std::map<std::pair<int32_t, int32_t>, sPoint> places;
    for (void* g = list_.Grips.Head; g; g = HeaderOf(g)->Next) {
      const auto* grip = static_cast<const DwgEntityGrip*>(g);
      if (grip->Type <= 2) places[{grip->Type, grip->Number}] = grip->Point;
    }
    return places;
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  DwgEntityGripList list_{};
};

TEST_F(JunctionBodyGripPlacesTest, BodyGripsStandRoundTheLargestGap) {
  for (int16_t drivingSide : {1, 2}) {
    Junction* j = Make(drivingSide);
    double gap = 0;
    int32_t slot = 0;
    ASSERT_EQ(GetLargestJunctionGapIndex(j, &gap, &slot), 1);
    const double side = drivingSide == 2 ? -1 : 1;
    const double a = gap + side * 0.15;
    struct Want {
      int32_t kind, number;
      double metres, angle;
    };
    const Want wants[] = {
        {0, 0, 27.5 / 5, gap + side * kPi / 2},  // (R + kerb offset) / 5
        {1, 0, 0, 0},                           // the centre
        {1, 1, 27, a},                          // R
        {1, 2, 15, a},                          // the island's radius
        {1, 3, 17, a + side * 0.25},            // island and apron
        {1, 4, 17, a + side * 0.5},             // and no inside offset
        {2, 0, 22, a + kPi},                    // the first lane's outer edge
    };
    const auto places = Places(j);
    for (const Want& w : wants) {
      const auto found = places.find({w.kind, w.number});
      ASSERT_NE(found, places.end()) << w.kind << "/" << w.number << " side " << drivingSide;
      const sPoint want{w.metres * kMetre * std::cos(w.angle), w.metres * kMetre * std::sin(w.angle), 0};
      EXPECT_NEAR(found->second.x, want.x, 1e-3) << w.kind << "/" << w.number << " side " << drivingSide;
      EXPECT_NEAR(found->second.y, want.y, 1e-3) << w.kind << "/" << w.number << " side " << drivingSide;
    }
    // Two lanes: one lane-width grip only.
    EXPECT_EQ(places.count({2, 1}), 0u);
  }
}

}  // namespace

}  // namespace jtn_junction_body_grip_places_test
}  // namespace
