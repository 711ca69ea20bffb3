// The steer angle of a wheel of the steered unit, worked by hand: the cut-in
// point r = 4 lies D = |r - pivot| = 3 ahead of the front pivot (1), the
// axle stands at the pivot (x1 = 1) and its wheels 0.85 either side
// (track 2, tyre 0.3). With tan(q) = +-0.5 the turn centre lies 6 across,
// so a wheel's angle is atan2(r - x1, D / tan(q) + y1): the wheel on the
// inside of the turn turns more. An axle locked in the driving direction
// does not steer, and a limit on linked wheels caps the angle either way.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PathTestSupport.h"
#include "drv/DRV_PathTransform.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class WheelSteerAngleTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    point_ = FirstPoint(path_);
    ASSERT_NE(point_, nullptr);
    path_->SpineVehicle->SteeredSpineUnit = 0;
    UnitLocation& l = UnitLocationsOf(point_)[0];
    l.Point = {10, 5, 0};
    l.Angle = kHalfPi;
    l.Slope = l.Tilt = 0;
    l.EFCutInPtOffset = 4;
    unit_ = SpineUnitOf(path_, 0);
    unit_->AxleCategoryFront = 0;
    unit_->TotalAxlesFront = 1;
    unit_->PrimarySteering = -1;
    unit_->AxleTypeFront = -26;
    unit_->AxleTypeRear = 0;
    unit_->FrontAxlePivotOffset = 1;
    unit_->MaxVirtualSecondarySteeringAngle = 0;
    unit_->LinkedWheelAngleLimited = 0;
  }
  double Steer(int32_t flags, int32_t wheel, double tanQ) {
    SpineAxle axle{};
    axle.Type = -33;
    axle.WheelPlacement = -41;
    axle.TotalWheels = 2;
    axle.Track = 2.0;
    axle.TyreWidth = 0.3;
    axle.Offset.x = 1;
    axle.Flags = flags;
    point_->PhysicalSteeringAngle = std::atan(tanQ);
    double steer = 99;
    sPoint points[2];
    EXPECT_EQ(GetWheelInfo(point_, path_->SpineVehicle, &axle, 0, 1, 1, wheel, &steer, points, 2, nullptr), 1);
    return steer;
  }

  PathHeader* path_ = nullptr;
  PathPoint* point_ = nullptr;
  SpineUnit* unit_ = nullptr;
};

TEST_F(WheelSteerAngleTest, EachWheelTurnsAboutTheCentreOfTheTurn) {
  const double outer = std::atan2(3, 6 + 0.85);  // 0.41279...
  const double inner = std::atan2(3, 6 - 0.85);  // 0.52747...
  const struct {
    const char* Name;
    int32_t Flags, Wheel;
    double TanQ, Angle;
  } cases[] = {
      {"left turn, wheel 1", 0, 1, 0.5, outer},
      {"left turn, wheel 2", 0, 2, 0.5, inner},
      // A right turn mirrors the left one: negative angles.
      {"right turn, wheel 1", 0, 1, -0.5, -inner},
      {"right turn, wheel 2", 0, 2, -0.5, -outer},
      {"straight", 0, 1, 0, 0},
      // Locked when driving forwards (0x8): no steer.
      {"locked forwards", 0x2 | 0x8, 2, 0.5, 0},
      // Locked only in reverse: a forward point steers.
      {"locked in reverse", 0x2 | 0x10, 2, 0.5, inner},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Steer(c.Flags, c.Wheel, c.TanQ), c.Angle, 1e-9) << c.Name;
  }
  EXPECT_NEAR(0.41279329, outer, 1e-8);
  EXPECT_NEAR(0.52747058, inner, 1e-8);
}

// The limit holds both ways: the inner wheel (0.527) is held at 0.45 on
// its own side, the outer (0.413) stands.
TEST_F(WheelSteerAngleTest, ALimitOnLinkedWheelsCapsTheAngleOnItsOwnSide) {
  unit_->LinkedWheelAngleLimited = 1;
  unit_->MaxLinkedWheelAngle = 0.45;
  const struct {
    const char* Name;
    int32_t Wheel;
    double TanQ, Angle;
  } cases[] = {
      {"left, inner", 2, 0.5, 0.45},
      {"left, outer", 1, 0.5, std::atan2(3, 6.85)},
      {"right, inner", 1, -0.5, -0.45},
      {"right, outer", 2, -0.5, -std::atan2(3, 6.85)},
  };
  for (const auto& c : cases) EXPECT_NEAR(Steer(0, c.Wheel, c.TanQ), c.Angle, 1e-12) << c.Name;
}

}  // namespace
