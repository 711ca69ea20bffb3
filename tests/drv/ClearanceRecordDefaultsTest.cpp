// What a clearance analysis sets up in its results record before it looks
// at the ground: the five enabled contour levels of a metric drawing (100,
// 50, 0, -50 and -100 mm in the colours 3, 2, 31, 6 and 1, the sixth
// off), and each unit body's reach: the circle round the unit's overall
// extents, centred half the length ahead of the unit's rearmost point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineRun.h"
#include "PathTestSupport.h"
#include "TerrainFake.h"
#include "clay/CLAY_Colours.h"
#include "drv/DRV_Clearance.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class ClearanceRecordDefaultsTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    ::Settings->DebugGroundClearanceFlags = 0;
  }
  PathHeader* BoxPath() {
    PathHeader* path = NewPath(library_, AddBoxVehicle(library_).Vehicle);
    if (!path) return nullptr;
    const sPoint start{10, 50, 0};
    EXPECT_EQ(PositionPathAtPoint(path, &start, 0), 1);
    EXPECT_EQ(testing_support::DrivePath(path, {{0, 30}}), 1);
    NameSurface(path);
    return path;
  }
};

TEST_F(ClearanceRecordDefaultsTest, AMetricDrawingGetsFiveContourLevels) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  const PathClearanceData* data = path->ClearanceData;
  ASSERT_NE(data, nullptr);
  const struct {
    int32_t Depth, Colour;
  } levels[] = {{100000, 3}, {50000, 2}, {0, 31}, {-50000, 6}, {-100000, 1}};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(data->Contours[i].Valid, 1) << i;
    EXPECT_EQ(data->Contours[i].Depth, levels[i].Depth) << i;
    EXPECT_EQ(data->Contours[i].RGB, GetRGBColour(levels[i].Colour)) << i;
  }
  EXPECT_EQ(data->Contours[5].Valid, 0);
  EXPECT_EQ(data->Contours[5].Depth, 0);
  // Green, yellow and red are the plain ones.
  EXPECT_EQ(GetRGBColour(3) & 0xFFFFFF, GetRGBColour(3));
  EXPECT_NE(data->Contours[0].RGB, data->Contours[4].RGB);
  Drop(path);
}

// A unit 10 m long and 2.5 m wide reaching 3 m behind its reference point:
// the reach is sqrt(5^2 + 1.25^2) and the circle's centre lies 5 - 3 = 2 m
// ahead of the reference point. A unit reaching nowhere behind it (its
// least x 0.5 m ahead) is centred half its length ahead.
TEST_F(ClearanceRecordDefaultsTest, EachBodysReachIsTheCircleRoundItsUnit) {
  const struct {
    double MinX, Offset;
  } cases[] = {{-3, 2}, {0.5, 5}};
  for (const auto& c : cases) {
    TerrainFake terrain;
    PathHeader* path = BoxPath();
    ASSERT_NE(path, nullptr);
    SpineUnit* unit = SpineUnitOf(path, 0);
    unit->OverallLength = 10;
    unit->OverallWidth = 2.5;
    unit->OverallMinX = c.MinX;
    CheckPathClearance(path, 0);
    ASSERT_NE(path->ClearanceData, nullptr);
    const auto* body = static_cast<const PathClearanceUnitBody*>(path->ClearanceData->UnitBodies.Head);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->UnitNo, 0);
    EXPECT_NEAR(body->InRangeDist, std::sqrt(25 + 1.5625), 1e-12) << c.MinX;
    EXPECT_NEAR(body->InRangeDistSQRD, 26.5625, 1e-12) << c.MinX;
    EXPECT_NEAR(body->MidPointOffset, c.Offset, 1e-12) << c.MinX;
    Drop(path);
  }
}

}  // namespace
