// The values a junction drive hands to the junction engine and the start it
// stands on a roundabout: the bend ratio of the path's last model (its
// forward rate per storage interval, 1 for a tangential or unset mode), and
// the units turned round the junction centre, worked by hand for a rigid
// truck whose datum stands 20 m north of the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PathTestSupport.h"
#include "drv/DRV_LinkedDrive.h"
#include "lib_geom.h"

namespace {
namespace drv_junction_turn_and_bend_test {

using namespace library_builder;
using namespace path_testing;

namespace {

constexpr double kPi = std::numbers::pi;

class JunctionTurnAndBendTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    ASSERT_EQ(path_->SpineVehicle->SteeredSpineUnit, 0);
  }
  PathHeader* path_ = nullptr;
};

TEST_F(JunctionTurnAndBendTest, TheBendRatioIsTheForwardRatePerStorageInterval) {
  PathModel* model = LastModel(path_);
  ASSERT_NE(model, nullptr);
  CalculatedModelMode* mode = model->Modes[kForwards];
  ASSERT_NE(mode, nullptr);
  const CalculatedModelMode kept = *mode;
  const double interval = model->StorageInterval;
  model->StorageInterval = 250000;
  const struct {
    int32_t Mode;
    double Rate, Ratio;
  } cases[] = {
      {1, 0.02, 0.02 / 250000},
      {2, 0.5, 0.5 / 250000},
      {3, 0.02, 1},  // tangential
      {0, 0.02, 1},
      {-1, 0.02, 1},
  };
  for (const auto& c : cases) {
    mode->CalculationMode = c.Mode;
    mode->MaxStepAngularRate = c.Rate;
    EXPECT_DOUBLE_EQ(PathBendRatio(path_), c.Ratio) << c.Mode;
  }
  *mode = kept;
  model->StorageInterval = interval;
}

// With the centre 20 m south of the datum (bearing pi/2 to it) and the
// truck's axle d behind it: on a roundabout driven clockwise (convention
// 0) the unit's angle is pi/2 + asin(d/20) + pi/2 and the wheels steer
// right by asin(d/20); anticlockwise (convention 1) the angle is
// pi/2 - asin(d/20) - pi/2 and they steer left by as much. A distance
// not beyond the axle keeps the heading given (0.3) turned round.
TEST_F(JunctionTurnAndBendTest, UnitsAreTurnedRoundTheCentreForTheDrivingSide) {
  const double d = SpineUnitOf(path_, 0)->EFAxleOffset;
  ASSERT_GT(d, 0);
  ASSERT_LT(d, 20);
  const double a = std::asin(d / 20);
  const struct {
    const char* Name;
    double Distance;
    int32_t Convention;
    double Angle, Steering;
  } cases[] = {
      {"clockwise", 20, 0, kPi + a, -a},
      {"anticlockwise", 20, 1, -a, a},
      // The steering still points the wheels across the bearing from the
      // centre: pi/2 + pi/2 - (0.3 + pi).
      {"within the axle", d / 2, 0, 0.3 + kPi, -0.3},
  };
  for (const auto& c : cases) {
    PathCommand(path_, '=', 0, 0, 0, 0, 0, nullptr);
    const sPoint datum = UnitLocationsOf(FirstPoint(path_))[0].Point;
    const sPoint centre{datum.x, datum.y - 20, 0};
    TurnUnitsRoundCentre(path_, centre, c.Distance, 0.3, c.Convention);
    const PathPoint* first = FirstPoint(path_);
    EXPECT_NEAR(std::remainder(UnitLocationsOf(first)[0].Angle - c.Angle, 2 * kPi), 0, 1e-9) << c.Name;
    EXPECT_NEAR(first->PhysicalSteeringAngle, c.Steering, 1e-9) << c.Name;
  }
}

}  // namespace

}  // namespace drv_junction_turn_and_bend_test
}  // namespace
