// The lane search of a corridor drive on a straight carriageway along +x
// whose offside edge lies on the alignment and whose lanes lie to its right:
// lanes from separators, from the lane width, from a road width made up when
// no nearside edge exists; a point beyond the nearside edge; the direction of
// the path lines for either driving convention; a bent road; the station and
// signed lane of a point and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CorridorBuilder.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "drv/DRV_Corridor.h"
#include "drv/DRV_CorridorLanes.h"
#include "Slots.h"
#include "drv/DRV_TransitionCurve.h"

namespace {

using corridor_builder::CorridorBuilder;
using corridor_builder::Points;
using corridor_builder::Straight;

class CorridorLanesTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_ = HostInterfaceData{};
    host_.DBUToDUFactorDistance = 1e-6;
    host_.DrivingConvention = 1;
    request_.Header = &host_;
  }
  bool Generate(double x, double y) {
    const sPoint p{x, y, 0};
    return GeneratePath(&corridor_, &corridor_.StartPath(), &p, &request_);
  }
  static Points Line(cCorvaldPath& path) {
    Points out;
    for (const sPLineVertex* v = path.Line()->FirstVertex; v; v = v->Next) out.push_back(v->Point);
    return out;
  }
  // The path line runs along y from the first x to the last x.
  static void ExpectRuns(cCorvaldPath& path, double y, double fromX, double toX) {
    const Points line = Line(path);
    ASSERT_GE(line.size(), 2u);
    for (const sPoint& p : line) EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(line.front().x, fromX, 1e-9);
    EXPECT_NEAR(line.back().x, toX, 1e-9);
  }

  HostInterfaceData host_;
  VehiclePathData request_;
  cCorridorData corridor_;
};

TEST_F(CorridorLanesTest, SeparatorsGiveTheLanesAndTheirLines) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {3.5, 7}, 10.5);
  ASSERT_TRUE(Generate(100, -5));
  const cDrivePathData& drive = corridor_.StartPath();
  EXPECT_EQ(drive.LaneCount, 3);
  EXPECT_EQ(drive.LaneNumber, 2);
  EXPECT_EQ(drive.Side, -1);
  EXPECT_DOUBLE_EQ(drive.RoadWidth, 10.5);
  EXPECT_EQ(drive.NearsideCode, kCodeNearsideEdge);
  EXPECT_EQ(drive.OffsideCode, kCodeOffsideEdge);
  ExpectRuns(corridor_.StartPath().OffsidePath, -3.5, 0, 200);
  ExpectRuns(corridor_.StartPath().NearsidePath, -7, 0, 200);
  EXPECT_EQ(drive.Reversed, 0);
  EXPECT_DOUBLE_EQ(corridor_.RoadWidth, 10.5);
}

TEST_F(CorridorLanesTest, WithoutSeparatorsTheLaneWidthMakesTheLines) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {}, 10.5);
  corridor_.LaneWidth = 3.5;
  ASSERT_TRUE(Generate(100, -5));
  EXPECT_EQ(corridor_.StartPath().LaneCount, 3);  // floor(10.5 x 1.01 / 3.5)
  EXPECT_EQ(corridor_.StartPath().LaneNumber, 2);
  ExpectRuns(corridor_.StartPath().OffsidePath, -3.5, 0, 200);
  ExpectRuns(corridor_.StartPath().NearsidePath, -7, 0, 200);
}

TEST_F(CorridorLanesTest, WithoutANearsideEdgeFourLanesOfTheLaneWidthAreAssumed) {
  for (int32_t options : {0, kCorridorTraceSearch}) {
    SCOPED_TRACE(options);
    cCorridorData corridor;
    CorridorBuilder build(&corridor);
    build.AddStraightRoad(0, 200, {}, 0);
    corridor.LaneWidth = 3.5;
    corridor.Options = options;
    testing_support::CommandLineCapture().clear();
    const sPoint p{100, -12, 0};
    ASSERT_TRUE(GeneratePath(&corridor, &corridor.StartPath(), &p, &request_));
    const cDrivePathData& drive = corridor.StartPath();
    EXPECT_EQ(drive.LaneCount, 4);
    EXPECT_EQ(drive.LaneNumber, 4);
    EXPECT_DOUBLE_EQ(drive.RoadWidth, 14);
    ExpectRuns(corridor.StartPath().OffsidePath, -10.5, 0, 200);
    ExpectRuns(corridor.StartPath().NearsidePath, -14, 0, 200);
    const bool printed =
        testing_support::CommandLineCapture().find(u"FindNearsideLine: Failed to find ETW") != std::u16string::npos;
    EXPECT_EQ(printed, options != 0);
  }
}

TEST_F(CorridorLanesTest, APointBeyondTheNearsideEdgeIsInTheLastLane) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {3.5, 7}, 10.5);
  ASSERT_TRUE(Generate(100, -12));
  EXPECT_EQ(corridor_.StartPath().LaneNumber, 3);
  ExpectRuns(corridor_.StartPath().OffsidePath, -7, 0, 200);
  ExpectRuns(corridor_.StartPath().NearsidePath, -10.5, 0, 200);
}

TEST_F(CorridorLanesTest, KeepingLeftTheLinesRunTheOtherWay) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {3.5, 7}, 10.5);
  host_.DrivingConvention = 2;
  ASSERT_TRUE(Generate(100, -1));
  EXPECT_EQ(corridor_.StartPath().LaneNumber, 1);
  EXPECT_EQ(corridor_.StartPath().Reversed, 1);
  ExpectRuns(corridor_.StartPath().OffsidePath, 0, 200, 0);
  ExpectRuns(corridor_.StartPath().NearsidePath, -3.5, 200, 0);
}

// The lines keep their direction only when the offside and nearside points
// are both given and show it; without the nearside point they are reversed.
// A single lane (no separators, no lane width) takes the two edges.
TEST_F(CorridorLanesTest, WithoutTheNearsidePointThePathLinesAreReversed) {
  CorridorBuilder build(&corridor_);
  cBaseLine* baseline = build.AddStraightRoad(0, 200, {}, 7);
  cDrivePathData drive;
  drive.FeatureLine(kCodeOffsideEdge, baseline->FeatureLine(kCodeOffsideEdge));
  drive.FeatureLine(kCodeNearsideEdge, baseline->FeatureLine(kCodeNearsideEdge));
  drive.Side = -1;
  drive.DrivingSide = 1;
  const sPoint point{100, -5, 0};
  const sPoint offside{100, 0, 0};
  const sPoint nearside{100, -7, 0};
  struct Case {
    const char* Name;
    const sPoint* Nearside;
    uint8_t Reversed;
    double FromX, ToX;
  };
  const Case cases[] = {
      {"both points", &nearside, 0, 0, 200},
      {"no nearside point", nullptr, 1, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    drive.Reversed = 0;
    EXPECT_EQ(CreatePathLines(&corridor_, baseline, &point, &offside, c.Nearside, &drive, false), 1);
    EXPECT_EQ(drive.Reversed, c.Reversed);
    ExpectRuns(drive.OffsidePath, 0, c.FromX, c.ToX);
    ExpectRuns(drive.NearsidePath, -7, c.FromX, c.ToX);
  }
}

TEST_F(CorridorLanesTest, SeparatorsNearerThanHalfTheVehicleWidthAreIgnored) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {0.5, 3.5, 4.0, 7}, 10.5);
  corridor_.VehicleWidth = 2.5;
  ASSERT_TRUE(Generate(100, -5));
  EXPECT_EQ(corridor_.StartPath().LaneCount, 3);
  ExpectRuns(corridor_.StartPath().OffsidePath, -3.5, 0, 200);
  ExpectRuns(corridor_.StartPath().NearsidePath, -7, 0, 200);
}

TEST_F(CorridorLanesTest, ABentRoadGivesLinesAlongItsBend) {
  const Points edge = {{0, 0, 0}, {100, 0, 0}, {170, 70, 0}};
  CorridorBuilder build(&corridor_);
  cBaseLine* baseline = build.AddAlignment(edge);
  build.AddLine(baseline, kCodeOffsideEdge, edge);
  build.AddLine(baseline, kCodeNearsideEdge, corridor_builder::OffsetLeft(edge, -7));
  corridor_.LaneWidth = 3.5;
  // 60 along the bent stretch and 5 to its right: the second lane.
  ASSERT_TRUE(Generate(100 + 65 / std::sqrt(2.0), 55 / std::sqrt(2.0)));
  EXPECT_EQ(corridor_.StartPath().LaneNumber, 2);
  const Points offside = Line(corridor_.StartPath().OffsidePath);
  ASSERT_EQ(offside.size(), 3u);
  // Each stretch 3.5 to the right of the edge, and in the edge's direction.
  for (size_t i = 1; i < offside.size(); ++i) {
    const sPoint middle{(offside[i - 1].x + offside[i].x) / 2, (offside[i - 1].y + offside[i].y) / 2, 0};
    sPoint on{};
    double distance = 0;
    ASSERT_EQ(MinDistanceTosPLine(&baseline->FeatureLine(kCodeOffsideEdge)->PLine, &middle, &on, &distance, nullptr,
                                  nullptr, nullptr),
              1);
    EXPECT_NEAR(distance, 3.5, 1e-6);
  }
  EXPECT_LT(offside.front().x, offside.back().x);
}

TEST_F(CorridorLanesTest, NothingToFindFails) {
  EXPECT_FALSE(Generate(0, 0));
  CorridorBuilder build(&corridor_);
  cBaseLine* baseline = build.AddAlignment(Straight(0, 0, 100));
  build.AddLine(baseline, kCodeRoadEdge, Straight(-8, 0, 100));  // no offside or centre line
  EXPECT_FALSE(Generate(50, -4));
  EXPECT_FALSE(corridor_.StartPath().IsSet());
  // A baseline for other drive modes only is not searched.
  cCorridorData other;
  CorridorBuilder otherBuild(&other);
  cBaseLine* ramp = otherBuild.AddStraightRoad(0, 100, {}, 7);
  ramp->CodeType = 3;
  const sPoint p{50, -3, 0};
  EXPECT_FALSE(GeneratePath(&other, &other.StartPath(), &p, &request_));
}

TEST_F(CorridorLanesTest, AStationAndSignedLaneLeadBackToTheLane) {
  CorridorBuilder build(&corridor_);
  build.AddStraightRoad(0, 200, {3.5, 7}, 10.5, 9);
  cCorridorStation station;
  station.Point = sPoint{120, -5, 0};
  ASSERT_TRUE(GetAlignmentStation(&corridor_, &station));
  EXPECT_EQ(station.Alignment.Identity[0], 9);
  EXPECT_NEAR(station.Station, 120, 1e-9);
  EXPECT_EQ(station.Lane, -2);  // lane 2, right of the offside line
  station.Point = sPoint{};
  ASSERT_TRUE(VehiclePositionFromStation(&corridor_, &station));
  EXPECT_NEAR(station.Point.x, 120, 1e-9);
  EXPECT_NEAR(station.Point.y, -5.25, 1e-9);  // halfway between the separators
  int dummy = 0;
  station.Reserved = &dummy;
  EXPECT_FALSE(GetAlignmentStation(&corridor_, &station));
}

}  // namespace
