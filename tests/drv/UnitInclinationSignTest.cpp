// Which way a unit leans on the terrain. A rigid truck (steered by its
// first unit, so its wheels' ground contacts decide) stands on a plane: on
// a road rising 10 % ahead its slope is +atan(0.1), front up, and -atan(0.1)
// facing the other way; on a road rising 5 % to the north it tilts by
// atan(0.05), towards its lower side: the contact side is taken against the
// unit's axis from its reference point rearwards, so the first side is the
// vehicle's right, and the tilt is right height minus left height over the
// spread: -atan(0.05) facing east (right side south, lower), +atan(0.05)
// facing west.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PathTestSupport.h"
#include "TerrainFake.h"
#include "drv/DRV_Clearance.h"

using namespace library_builder;
using namespace path_testing;

namespace {

constexpr double kPi = std::numbers::pi;

class UnitInclinationSignTest : public PathTest {};

TEST_F(UnitInclinationSignTest, SlopeAndTiltFollowTheGroundUnderTheWheels) {
  const struct {
    const char* Name;
    double SlopeX, SlopeY, Heading;
    double Slope, Tilt;
  } cases[] = {
      {"rising ahead, facing east", 0.1, 0, 0, std::atan(0.1), 0},
      {"falling ahead, facing west", 0.1, 0, kPi, -std::atan(0.1), 0},
      {"rising to the left, facing east", 0, 0.05, 0, 0, -std::atan(0.05)},
      {"rising to the right, facing west", 0, 0.05, kPi, 0, std::atan(0.05)},
  };
  for (const auto& c : cases) {
    AnalyticTerrain plane;
    plane.Base = 2;
    plane.SlopeX = c.SlopeX;
    plane.SlopeY = c.SlopeY;
    TerrainFake terrain(plane);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path, nullptr) << c.Name;
    ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
    const sPoint start{10, 50, 0};
    ASSERT_EQ(PositionPathAtPoint(path, &start, c.Heading), 1) << c.Name;
    NameSurface(path);
    PathPoint* point = FirstPoint(path);
    ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1) << c.Name;
    const UnitLocation& at = UnitLocationsOf(point)[0];
    EXPECT_NEAR(at.Slope, c.Slope, 1e-9) << c.Name;
    EXPECT_NEAR(at.Tilt, c.Tilt, 1e-9) << c.Name;
    Drop(path);
  }
}

}  // namespace
