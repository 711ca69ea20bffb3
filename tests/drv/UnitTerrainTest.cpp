// Each unit's elevation, slope and tilt on the path's terrain surface.
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "TerrainFake.h"
#include "drv/DRV_Clearance.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class UnitTerrainTest : public PathTest {
 protected:
  // A path of the vehicle driven east from (10, 50) over the terrain (0:
  // standing at its start).
  PathHeader* Driven(const ObjectMapEntry* vehicle, double distance = 20) {
    PathHeader* path = NewPath(library_, vehicle);
    if (!path) return nullptr;
    const sPoint start{10, 50, 0};
    EXPECT_EQ(PositionPathAtPoint(path, &start, 0), 1);
    if (distance > 0) {
      EXPECT_EQ(testing_support::DrivePath(path, {{0, distance}}), 1);
    }
    NameSurface(path);
    return path;
  }
  static PathPoint* LastPoint(PathHeader* path) { return static_cast<PathPoint*>(path->Points.Tail); }
};

TEST_F(UnitTerrainTest, LevelGroundLeavesEveryUnitLevelAtTheGroundHeight) {
  AnalyticTerrain level;
  level.Base = 1.5;
  TerrainFake terrain(level);
  PathHeader* path = Driven(AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  PathPoint* point = LastPoint(path);
  ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1);
  const UnitLocation* at = UnitLocationsOf(point);
  for (int32_t i = 0; i <= UnitCountOf(path); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(at[i].Elevation, 1.5, 1e-9);
    EXPECT_NEAR(at[i].Slope, 0, 1e-12);
    EXPECT_NEAR(at[i].Tilt, 0, 1e-12);
  }
}

// The road rises 5 % to the left of the heading: every unit of an ordinary
// road vehicle leans with it. A tram, steered by no unit, keeps its first
// pass and stands upright.
TEST_F(UnitTerrainTest, ACrossfallTiltsEveryUnitOfARoadVehicleOnly) {
  AnalyticTerrain crossfall;
  crossfall.SlopeY = 0.05;
  TerrainFake terrain(crossfall);
  PathHeader* truck = Driven(AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_NE(truck, nullptr);
  ASSERT_EQ(truck->SpineVehicle->SteeredSpineUnit, 0);
  PathPoint* point = LastPoint(truck);
  ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(truck, 0, point), 1);
  for (int32_t i = 0; i < UnitCountOf(truck); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::fabs(UnitLocationsOf(point)[i].Tilt), std::atan(0.05), 1e-6);
    EXPECT_NEAR(UnitLocationsOf(point)[i].Slope, 0, 1e-6);
  }

  PathHeader* tram = Driven(AddTram(library_).Vehicle, 0);
  ASSERT_NE(tram, nullptr);
  ASSERT_EQ(tram->SpineVehicle->SteeredSpineUnit, -1);
  point = LastPoint(tram);
  ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(tram, 0, point), 1);
  for (int32_t i = 0; i < UnitCountOf(tram); ++i) EXPECT_EQ(UnitLocationsOf(point)[i].Tilt, 0) << i;
}

TEST_F(UnitTerrainTest, AUnitWithoutAxleOrCouplingOffsetKeepsTheGroundHeightAndNoSlope) {
  AnalyticTerrain rising;
  rising.SlopeX = 0.1;
  TerrainFake terrain(rising);
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  SpineUnitOf(path, 0)->EFAxleOffset = 0;
  SpineUnitOf(path, 0)->RearCouplingOffset = 0;
  PathPoint* point = LastPoint(path);
  ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1);
  const UnitLocation& at = UnitLocationsOf(point)[0];
  EXPECT_EQ(at.Slope, 0);
  EXPECT_NEAR(at.Elevation, 0.1 * at.Point.x, 1e-9);

  // With the unit's axle offset the slope follows the rise.
  SpineUnitOf(path, 0)->EFAxleOffset = SpineUnitOf(path, 0)->WheelBase;
  SpineUnitOf(path, 0)->EFSteeredAxleOffset = 0;
  ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1);
  EXPECT_NEAR(std::fabs(UnitLocationsOf(point)[0].Slope), std::atan(0.1), 1e-3);
}

TEST_F(UnitTerrainTest, WithoutTheSurfaceFlagOrTheTerrainServiceOnlyTheClearedValuesRemain) {
  AnalyticTerrain level;
  level.Base = 3;
  PathHeader* path = nullptr;
  {
    TerrainFake terrain(level);
    path = Driven(AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path, nullptr);
    PathPoint* point = LastPoint(path);
    ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1);
    ASSERT_EQ(UnitLocationsOf(point)[0].Elevation, 3);
    path->HostData.SurfaceFlags = 0;
    UnitLocationsOf(point)[0].Tilt = 0.5;
    ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 1, point), 1);
    for (int32_t i = 0; i <= UnitCountOf(path); ++i) {
      EXPECT_EQ(UnitLocationsOf(point)[i].Elevation, 0);
      EXPECT_EQ(UnitLocationsOf(point)[i].Tilt, 0);
    }
    // A path naming no surface is left level too.
    path->HostData.SurfaceCADObjectID.Present = 0;
    ASSERT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, point), 1);
    EXPECT_EQ(UnitLocationsOf(point)[0].Elevation, 0);
  }
  NameSurface(path);
  EXPECT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, LastPoint(path)), -1);
  EXPECT_EQ(CalculatePathPointsElevationSlopeAndTilts(nullptr, 0, LastPoint(path)), -1);
  EXPECT_EQ(CalculatePathPointsElevationSlopeAndTilts(path, 0, nullptr), -1);
}

TEST(AxleContactSetTest, OneSidedAndLevelSlotsCountTwiceAndDoNotTilt) {
  AxleContactSet set;
  set.AxisStart = {0, 0, 0};
  set.AxisEnd = {-10, 0, 0};  // the axis runs west: y < 0 lies to its left
  // Slot 0: both sides, 0.2 apart over a spread of 2.
  set.Add(0, {0, -1, 1.2});
  set.Add(0, {0, 1, 1.0});
  // Slot 1: one side only.
  set.Add(1, {-4, 1, 2.0});
  // Slot 2: both sides at one height.
  set.Add(2, {-6, -1, 3.0});
  set.Add(2, {-6, 1, 3.0});
  // A lower wheel on a side already set does not replace it; a slot
  // outside the set is ignored.
  set.Add(0, {0, -1.2, 0.5});
  set.Add(AxleContactSet::kSlots, {0, 0, 99});
  ASSERT_EQ(set.Used, 3);
  sPoint centre;
  EXPECT_NEAR(set.MeanHeight(&centre), (1.2 + 1.0 + 2 * 2.0 + 2 * 3.0) / 6, 1e-12);
  EXPECT_NEAR(centre.x, -3, 1e-12);
  EXPECT_NEAR(centre.y, 0, 1e-12);
  EXPECT_NEAR(set.MeanTilt(), std::atan2(0.2, 2.0) / 3, 1e-12);

  AxleContactSet empty;
  EXPECT_EQ(empty.MeanHeight(&centre), 0);
  EXPECT_EQ(empty.MeanTilt(), 0);
}

}  // namespace
