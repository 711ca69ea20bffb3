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

// A wheel of a trailing unit turns about the centre its unit turns about,
// found from the neighbouring point. The semi-trailer's location stands at
// (-3, -4), its axis along +x, its cut-in point r = 3 along it at (0, -4);
// at the point before, the unit stood turned 0.1 rad about the origin. The
// centre is the origin, F = 5 from the location and on the left of the
// axis: q = -asin(3 / 5), so D / tan(q) = 3 / -0.75 = -4, and a wheel at
// (x1, y1) steers atan2(r - x1, y1 - 4) + pi: an axle 2 m behind the cut-in
// point (x1 = 5) turns its wheels atan2(2, 4 - y1); one on the cut-in point
// does not steer.
TEST_F(WheelSteerAngleTest, AWheelOfATrailingUnitTurnsAboutTheCentreFoundFromTheNeighbouringPoint) {
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
  SpineUnit* trailer = SpineUnitOf(path, 1);
  trailer->AxleCategoryFront = trailer->AxleCategoryRear = 0;
  trailer->MaxVirtualSecondarySteeringAngle = 0;
  trailer->LinkedWheelAngleLimited = 0;
  const double turned = 0.1;
  UnitLocation& before = UnitLocationsOf(FirstPoint(path))[1];
  before.Point = {-3 * std::cos(turned) + 4 * std::sin(turned), -3 * std::sin(turned) - 4 * std::cos(turned), 0};
  before.Angle = turned;
  PathPoint* point = GetFreePathPoint(path, nullptr);
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(PreviousPoint(point), FirstPoint(path));
  UnitLocation& now = UnitLocationsOf(point)[1];
  now.Point = {-3, -4, 0};
  now.Angle = 0;
  now.EFCutInPtOffset = 3;
  const struct {
    const char* Name;
    double X;
    int32_t Wheel;
    double Angle;
  } cases[] = {
      {"behind the cut-in point, wheel 1 (y1 0.85)", 5, 1, std::atan2(2, 3.15)},
      {"behind the cut-in point, wheel 2 (y1 -0.85)", 5, 2, std::atan2(2, 4.85)},
      {"on the cut-in point", 3, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SpineAxle axle{};
    axle.Type = -33;
    axle.WheelPlacement = -41;
    axle.TotalWheels = 2;
    axle.Track = 2.0;
    axle.TyreWidth = 0.3;
    axle.Offset.x = c.X;
    double steer = 99;
    sPoint points[2];
    ASSERT_EQ(GetWheelInfo(point, path->SpineVehicle, &axle, 1, 1, 1, c.Wheel, &steer, points, 2, nullptr), 1);
    EXPECT_NEAR(points[0].y, c.Wheel == 1 ? 0.85 : -0.85, 1e-12);
    EXPECT_NEAR(modAngle(steer - c.Angle), 0, 1e-9);
  }
  Drop(path);
}

}  // namespace
