// Click-to-drive and snapping: a start placed on a roundabout lane snaps
// and links by the "DriveSnap" setting and Ctrl, a start clicked in a
// parking bay stands in it, an aircraft placed by a stand's centre line
// stands on its nearest stop point, a rear-steered vehicle never
// snaps to lanes, a drive click snaps only away from the path's end, and a
// click on the lead unit of a path drops its last section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AirportStands.h"
#include "JunctionBuilder.h"
#include "Parking.h"
#include "PathTestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_LinkedDrive.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// The lane the fake junction engine finds at any click.
struct LaneAnswer {
  bool Found = true;
  sPoint Point{30, 4, 0};
  double Heading = kHalfPi;
  int32_t Arm = 1;
  int32_t Lane = 0;
  double Position = 3.0;
  int32_t Direction = 0;  // 0: found by the entry-side search, 1: by the other
  int32_t Asked = 0;
};
LaneAnswer& Lane() {
  static LaneAnswer answer;
  return answer;
}
int32_t FakeFindPosition(CorvaldCadEntity*, const sPoint*, double, int32_t direction, int32_t* arm, int32_t* lane,
                         double* distance, sPoint* point, double* heading, sPLine*) {
  LaneAnswer& a = Lane();
  ++a.Asked;
  if (!a.Found || direction != a.Direction) return -1;
  *arm = a.Arm;
  *lane = a.Lane;
  *distance = a.Position;
  *point = a.Point;
  *heading = a.Heading;
  return 1;
}

// A square bay 3 m wide and 5 m deep: its side lines run north from (0,10)
// and (3,10); its box point lies on its middle line at the depth asked.
int32_t FakeBaySidePoints(ParkingRowDetails*, ParkingBayDetails*, int32_t side, double, int32_t, double, sPoint* start,
                          double, sPoint* end) {
  *start = sPoint{side ? 3.0 : 0.0, 10, 0};
  *end = sPoint{side ? 3.0 : 0.0, 15, 0};
  return 1;
}
int32_t FakeBayBoxPoints(ParkingRowDetails*, ParkingBayDetails*, double front, sPoint* frontPoint, double,
                         sPoint* back) {
  *frontPoint = sPoint{1.5, 10 + front, 0};
  *back = sPoint{1.5, 15, 0};
  return 1;
}

class ClickDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    Lane() = LaneAnswer{};
    StoreSlot<slot::FindPositionInJunction>(Settings, FakeFindPosition);
    junction_ = testing_support::JunctionBuilder(settings_).Arms({0, 90, 180, 270}).Build();
    ASSERT_NE(junction_, nullptr);
    junction_->Location = sPoint{30, 30, 0};
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
  }
  void TearDown() override {
    junction_.reset();
    PathTest::TearDown();
  }
  void SetSnap(int32_t driveSnap, bool control) {
    Settings->ActiveSystemSettings.DriveSnap = driveSnap;
    services_.controlDown = control;
  }

  testing_support::OwnedJunction junction_;
  PathHeader* path_ = nullptr;
};

TEST_F(ClickDriveTest, DriveSnapTurnsCtrlRound) {
  const sPoint click{29, 3, 0};
  const struct {
    int32_t driveSnap;
    bool control;
    int32_t snaps;
  } cases[] = {{1, false, 1}, {1, true, 0}, {0, false, 0}, {0, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "DriveSnap " << c.driveSnap << (c.control ? " with Ctrl" : ""));
    SetSnap(c.driveSnap, c.control);
    path_->ControllingObjectData = CommandDetails{};
    int32_t snapped = -1;
    ASSERT_EQ(CommonInitalPathLocationHandler(path_, &click, &snapped), 1);
    EXPECT_EQ(snapped, c.snaps);
    const PathPoint* start = FirstPoint(path_);
    if (c.snaps) {
      // On the lane, heading along it, linked to its arm, lane and place.
      EXPECT_NEAR(UnitLocationsOf(start)[0].Point.x, 30, 0.5);
      EXPECT_NEAR(modAngle(UnitLocationsOf(start)[0].Angle + kPi - kHalfPi), 0, 1e-9);
      const CommandDetails& link = path_->ControllingObjectData;
      EXPECT_NE(link.ID, 0);
      EXPECT_EQ(LinkArm(link), 1);
      EXPECT_EQ(LinkLane(link), 0);
      EXPECT_DOUBLE_EQ(link.Value, 3.0);
      EXPECT_EQ(link.Flags, kLinkEntrySide);
    } else {
      EXPECT_NEAR(start->Location[0].x, 29, 1e-9);
      EXPECT_NEAR(start->Location[0].y, 3, 1e-9);
      EXPECT_EQ(path_->ControllingObjectData.ID, 0);
    }
  }
}

TEST_F(ClickDriveTest, AStartClickedInAParkingBayStandsInTheBay) {
  SetSnap(1, false);
  StoreSlot<slot::GetBaySidePoints>(Settings, FakeBaySidePoints);
  StoreSlot<slot::GetBayBoxPoints>(Settings, FakeBayBoxPoints);
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings_, &row), 1);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ASSERT_NE(bay, nullptr);
  bay->SideLines[0].Angle = kHalfPi;
  bay->SideLines[1].Angle = kHalfPi;
  const SpineVehicle* vehicle = path_->SpineVehicle;
  const double e = SpineUnitsOf(vehicle)[0].OverallMinX;
  // Clicked by the bay's open end: the vehicle stands in it facing out, the
  // clearances from the end; by its far end: facing in, its length on.
  const double depth = 0.1 + std::max(std::fabs(e), 0.76);
  const struct {
    double clickY;
    double heading;
    double y;
  } cases[] = {{11, -kHalfPi, 10 + depth}, {14.5, kHalfPi, 10 + depth + vehicle->OverallLength + 2 * e}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clickY);
    const sPoint click{1.5, c.clickY, 0};
    int32_t snapped = 0;
    ASSERT_EQ(CommonInitalPathLocationHandler(path_, &click, &snapped), 1);
    EXPECT_EQ(snapped, 1);
    const UnitLocation& lead = UnitLocationsOf(FirstPoint(path_))[0];
    EXPECT_NEAR(modAngle(lead.Angle + kPi - c.heading), 0, 1e-9);
    EXPECT_NEAR(lead.Point.x, 1.5, 1e-6);
    EXPECT_NEAR(lead.Point.y, c.y, 1e-6);
  }
  // Outside the bay the lanes of the roundabout come next.
  const sPoint away{29, 3, 0};
  int32_t snapped = 0;
  ASSERT_EQ(CommonInitalPathLocationHandler(path_, &away, &snapped), 1);
  EXPECT_EQ(snapped, 1);
  EXPECT_EQ(LinkArm(path_->ControllingObjectData), 1);
  DropParkingRow(&row);
}

TEST_F(ClickDriveTest, AClickHalfwayAcrossABayTakesTheSecondWayIn) {
  // The bay of the test above, 3 m wide and 5 m deep, clicked in its very
  // middle: as near its open end as its far end (square bay), as near its
  // first side as its second (parallel bay). Only a click nearer the first
  // end or side takes the first way in; here the vehicle enters by the far
  // end (facing in, heading north) or along the second side (heading east).
  SetSnap(1, false);
  StoreSlot<slot::GetBaySidePoints>(Settings, FakeBaySidePoints);
  StoreSlot<slot::GetBayBoxPoints>(Settings, FakeBayBoxPoints);
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings_, &row), 1);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ASSERT_NE(bay, nullptr);
  bay->SideLines[0].Angle = kHalfPi;
  bay->SideLines[1].Angle = kHalfPi;
  ParkingLayoutStandardValidAngle parallel{};
  parallel.Angle = 0;
  ParkingSideDetails side{};
  side.Angle = &parallel;
  const SpineVehicle* vehicle = path_->SpineVehicle;
  const double e = SpineUnitsOf(vehicle)[0].OverallMinX;
  const double length = vehicle->OverallLength;
  const double width = vehicle->OverallWidth;
  ASSERT_GT(length, 3.0);  // longer than the bay is wide
  const double depth = 0.1 + std::max(std::fabs(e), 0.76);
  const struct {
    const char* name;
    ParkingSideDetails* side;
    double heading, x, y;
  } cases[] = {
      // Square: the box point at the depth, then the vehicle's length on
      // (plus twice its front overhang, e being 0 or less).
      {"square bay", nullptr, kHalfPi, 1.5, 10 + depth + length + 2 * e},
      // Parallel: from the second side's first point (3, 10) 0.2 m plus half
      // the width along the bay, then back against the heading by |e| plus
      // half of (3 m less the 0.2 m side clearance, the vehicle being longer
      // than the bay is wide).
      {"parallel bay", &side, 0.0, 3 - std::fabs(e) - 1.4, 10 + 0.2 + width / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bay->Side = c.side;
    const sPoint click{1.5, 12.5, 0};
    int32_t snapped = 0;
    ASSERT_EQ(CommonInitalPathLocationHandler(path_, &click, &snapped), 1);
    EXPECT_EQ(snapped, 1);
    const UnitLocation& lead = UnitLocationsOf(FirstPoint(path_))[0];
    EXPECT_NEAR(modAngle(lead.Angle + kPi - c.heading), 0, 1e-9);
    EXPECT_NEAR(lead.Point.x, c.x, 1e-6);
    EXPECT_NEAR(lead.Point.y, c.y, 1e-6);
  }
  bay->Side = nullptr;
  DropParkingRow(&row);
}

// Bay side points and box points from the bay's own side lines: each runs
// from its point along its angle for its length; the box point lies on the
// line through the middles of the side lines' starts, at the depth asked
// along the first side line.
int32_t SideLineBaySidePoints(ParkingRowDetails*, ParkingBayDetails* bay, int32_t side, double, int32_t, double,
                              sPoint* start, double, sPoint* end) {
  const ParkingBaySideLine& line = bay->SideLines[side];
  *start = line.Point;
  VectorEnd(&line.Point, line.Length, line.Angle, end);
  return 1;
}
int32_t SideLineBayBoxPoints(ParkingRowDetails*, ParkingBayDetails* bay, double front, sPoint* frontPoint, double,
                             sPoint* back) {
  const sPoint& a = bay->SideLines[0].Point;
  const sPoint& b = bay->SideLines[1].Point;
  const sPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  VectorEnd(&middle, front, bay->SideLines[0].Angle, frontPoint);
  *back = middle;
  return 1;
}

TEST_F(ClickDriveTest, ABayTakesItsRowsClearancesAndFixedEntry) {
  // A bay 3 m wide and 5 m deep on a row running east along y = 10: on the
  // row's first side its side lines run north from (0,10) and (3,10), on the
  // second side south from the same points. The row's standard has a wheel
  // stop 0.6 m deep standing 2 m in from the bay's end: its side and end
  // clearances; without a standard they are 0.2 m and 0.76 m.
  SetSnap(1, false);
  StoreSlot<slot::GetBaySidePoints>(Settings, SideLineBaySidePoints);
  StoreSlot<slot::GetBayBoxPoints>(Settings, SideLineBayBoxPoints);
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings_, &row), 1);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ASSERT_NE(bay, nullptr);
  ParkingLayoutStandard standard{};
  standard.WheelStopWidth = 600000;
  standard.WheelStopOffset = 2000000;
  ParkingLayoutStandardValidAngle square{}, parallel{}, angled{};
  square.Angle = 90000;
  parallel.Angle = 0;
  angled.Angle = 45000;
  const SpineVehicle* vehicle = path_->SpineVehicle;
  const double e = std::fabs(SpineUnitsOf(vehicle)[0].OverallMinX);
  const double length = vehicle->OverallLength;
  const double width = vehicle->OverallWidth;
  ASSERT_LT(e, 0.76);        // the end clearance, not the overhang, sets the depth
  ASSERT_GT(length, 3.0);    // longer than the bay is wide: t = 3 m less the side clearance
  const double north = kHalfPi, south = -kHalfPi, east = 0, west = kPi;
  const struct {
    const char* name;
    bool standard;
    ParkingLayoutStandardValidAngle* angle;
    int32_t travel, sideId;
    double clickX, clickY;
    double heading, x, y;
  } cases[] = {
      // Square, by the open end: at 0.3 + 2 m into the bay, facing out.
      {"square, own clearances, open end", true, &square, 0, 0, 1.5, 11, south, 1.5, 12.3},
      // By the far end: 2.3 m in, then the vehicle's length on less twice
      // its overhang.
      {"square, own clearances, far end", true, &square, 0, 0, 1.5, 14.5, north, 1.5, 12.3 + length - 2 * e},
      {"square, default clearances", false, &square, 0, 0, 1.5, 11, south, 1.5, 10.86},
      // Parallel, nearer the second side: from (3,10) 0.6 m plus half the
      // width north, then west by |e| plus half of 3 - 0.6.
      {"parallel, own clearances", true, &parallel, 0, 0, 2.5, 12.5, east, 3 - e - 1.2, 10.6 + width / 2},
      // A set travel direction wins over the click: 1 enters along the
      // second side, 2 along the first (from (0,10), east by |e| + 1.4).
      {"parallel, travel 1", false, &parallel, 1, 0, 0.5, 12.5, east, 3 - e - 1.4, 10.2 + width / 2},
      {"parallel, travel 2", false, &parallel, 2, 0, 2.5, 12.5, west, e + 1.4, 10.2 + width / 2},
      // On the second side the headings turn round: along the first side
      // line facing west, along the second facing east, both inside the bay.
      {"parallel, second side, first line", false, &parallel, 0, 1, 0.5, 7.5, west, e + 1.4, 9.8 - width / 2},
      {"parallel, second side, second line", false, &parallel, 0, 1, 2.5, 7.5, east, 3 - e - 1.4, 9.8 - width / 2},
      // Angled bays: travel 1 enters by the open end and 2 by the far end,
      // whichever end is clicked; automatic goes by the click.
      {"angled, travel 1", false, &angled, 1, 0, 1.5, 14.5, south, 1.5, 10.86},
      {"angled, travel 2", false, &angled, 2, 0, 1.5, 11, north, 1.5, 10.86 + length - 2 * e},
      {"angled, automatic", false, &angled, 0, 0, 1.5, 14.5, north, 1.5, 10.86 + length - 2 * e},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    row->Standard = c.standard ? &standard : nullptr;
    ParkingSideDetails& side = row->Sides[c.sideId];
    side.SideDetailsID = c.sideId;
    side.Angle = c.angle;
    side.DirectionOfTravel = c.travel;
    bay->Side = &side;
    const double across = c.sideId ? south : north;
    bay->SideLines[0] = ParkingBaySideLine{5, 0, 0, across, sPoint{0, 10, 0}};
    bay->SideLines[1] = ParkingBaySideLine{5, 0, 0, across, sPoint{3, 10, 0}};
    const sPoint click{c.clickX, c.clickY, 0};
    int32_t snapped = 0;
    ASSERT_EQ(CommonInitalPathLocationHandler(path_, &click, &snapped), 1);
    EXPECT_EQ(snapped, 1);
    const UnitLocation& lead = UnitLocationsOf(FirstPoint(path_))[0];
    EXPECT_NEAR(modAngle(lead.Angle + kPi - c.heading), 0, 1e-9);
    EXPECT_NEAR(lead.Point.x, c.x, 1e-6);
    EXPECT_NEAR(lead.Point.y, c.y, 1e-6);
  }
  row->Standard = nullptr;
  bay->Side = nullptr;
  DropParkingRow(&row);
}

TEST_F(ClickDriveTest, ARearSteeredLeadUnitNeverSnapsToALane) {
  SetSnap(1, false);
  SpineUnitOf(path_, 0)->RearSteered = 1;
  const sPoint click{29, 3, 0};
  int32_t snapped = -1;
  ASSERT_EQ(CommonInitalPathLocationHandler(path_, &click, &snapped), 1);
  EXPECT_EQ(snapped, 0);
  EXPECT_EQ(Lane().Asked, 0);
}

TEST_F(ClickDriveTest, ADriveClickSnapsOnlyAwayFromThePathsEnd) {
  SetSnap(1, false);
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 10, 0, 0, nullptr), 1);
  const double step = FirstModel(path_)->StorageIntervalInDU;
  // A lane point within five steps of the end: the click is not taken.
  Lane().Point = sPoint{10 + 4 * step, 0.1, 0};
  int32_t state = 0, next = 0, end = 0, snapped = -1;
  const sPoint click{15, 0, 0};
  EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), 1);
  EXPECT_EQ(snapped, 0);
  EXPECT_EQ(Count(path_->Sections), 1);
  // Further on it is driven to and linked.
  Lane().Point = sPoint{25, 2, 0};
  EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), 5);
  EXPECT_EQ(snapped, 1);
  EXPECT_EQ(next, 1100);
  ASSERT_EQ(Count(path_->Sections), 2);
  const PathSection* last = LastSection(path_);
  EXPECT_DOUBLE_EQ(last->RequestedPoint.x, 25);
  EXPECT_NE(last->ControllingObjectData.ID, 0);
  EXPECT_EQ(LinkArm(last->ControllingObjectData), 1);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 25, 0.05);
}

// A lane found within five steps of the path's end takes no click: the click
// goes on to the path's end, and one on the lead unit drops the last
// section.
TEST_F(ClickDriveTest, ALaneWithinFiveStepsLeavesTheClickToThePathsEnd) {
  SetSnap(1, false);
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 10, 0, 0, nullptr), 1);
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 20, 0, 0, nullptr), 1);
  ASSERT_EQ(Count(path_->Sections), 2);
  const double step = FirstModel(path_)->StorageIntervalInDU;
  const UnitLocation* lead = UnitLocationsOf(LastPoint(path_));
  Lane().Point = sPoint{lead[0].Point.x + 4 * step, lead[0].Point.y + 0.1, 0};
  sPoint click;
  VectorEnd(&lead[0].Point, 1.0, lead[0].Angle, &click);
  int32_t state = 0, next = 0, end = 0, snapped = -1;
  EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), 5);
  EXPECT_EQ(snapped, 0);
  EXPECT_EQ(next, 0);
  ASSERT_EQ(Count(path_->Sections), 1);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedPoint.x, 10);
  EXPECT_EQ(LastSection(path_)->ControllingObjectData.ID, 0);
}

// The routes the junction was asked for while a drive click went through it:
// entry arm, entry lane, exit arm, exit lane. No route is given, so the click
// goes on to the path-end handling.
std::vector<std::vector<int32_t>>& RoutesAsked() {
  static std::vector<std::vector<int32_t>> asked;
  return asked;
}
int32_t RefuseRoute(JunctionPathData* request) {
  RoutesAsked().push_back({request->EntryArm, request->EntryLane, request->ExitArm, request->ExitLane});
  return -1;
}

TEST_F(ClickDriveTest, AClickOnTheSameJunctionDrivesThroughItOnlyWhereItsRulesSay) {
  // The path's last section ends linked to the roundabout (old arm o, old
  // lane 1, entry-side flag E, place 3); the click finds a lane of the same
  // roundabout (new arm g, lane 2, found on the entry side or not, place 3
  // or 5). From the circulatory carriageway: a route from arm g in to arm g
  // out (the entry arm -g given as g). From an arm's exit side to the
  // circulatory carriageway: arm o in and out. Between arms: a drive unless
  // the old flag equals the new one F for two different arms, F being the
  // new flag after an entry-side start, 1 from an exit side to another arm,
  // and on the same arm from its exit side the new flag, raised to 1 when
  // the new place lies beyond the old one.
  SetSnap(1, false);
  SlotFn* cell = SlotCell(Settings, slot::JunctionCalculateVehiclePath);
  ASSERT_NE(cell, nullptr);
  const SlotFn saved = *cell;
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, RefuseRoute);
  const struct {
    const char* name;
    int32_t o, E, g, direction;
    double position;
    std::vector<std::vector<int32_t>> routes;
  } cases[] = {
      {"circulatory to an arm", -1, 0, 2, 0, 3, {{2, 2, 2, 2}}},
      {"circulatory to no arm", -1, 0, 0, 0, 3, {}},
      {"an exit side to the circulatory carriageway", 2, 0, -1, 0, 3, {{2, 1, 2, 2}}},
      {"an entry side to the circulatory carriageway", 2, 1, -1, 0, 3, {}},
      {"an exit side to another arm", 1, 0, 2, 0, 3, {{1, 1, 2, 2}}},
      {"an entry side to another arm's entry side", 1, 1, 2, 0, 3, {}},
      {"an entry side to another arm's exit side", 1, 1, 2, 1, 3, {{1, 1, 2, 2}}},
      {"along one arm's exit side, not beyond", 1, 0, 1, 1, 3, {{1, 1, 1, 2}}},
      {"along one arm's exit side, beyond", 1, 0, 1, 1, 5, {{1, 1, 1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(PathCommand(path, '`', 0, 0, 10, 0, 0, nullptr), 1);
    ControlEntity* link =
        LinkCorvaldCadEntities(junction_.get(), reinterpret_cast<CorvaldCadEntity*>(path), 0);
    ASSERT_NE(link, nullptr);
    SetJunctionLink(&LastSection(path)->ControllingObjectData, link->ID, c.E ? kLinkEntrySide : 0, c.o, 1, 3.0,
                    junction_->Location);
    Lane() = LaneAnswer{};
    Lane().Point = sPoint{25, 2, 0};
    Lane().Arm = c.g;
    Lane().Lane = 2;
    Lane().Position = c.position;
    Lane().Direction = c.direction;
    RoutesAsked().clear();
    int32_t state = 0, next = 0, end = 0, snapped = -1;
    const sPoint click{25, 2, 0};
    const int32_t result = CommonClickDriveHandler(path, &click, &state, &next, &end, &snapped);
    EXPECT_EQ(RoutesAsked(), c.routes);
    // A refused route leaves the click to the path's end, which it misses.
    if (!c.routes.empty()) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(snapped, 0);
    }
  }
  *cell = saved;
}

TEST_F(ClickDriveTest, OnAPathNotYetDrivenAClickBetweenTheUnitsEndsPicksTheNearerEnd) {
  // A path of one point: a click between the lead unit's two locations
  // picks the nearer of them when it lies within the unit's length over
  // the square root of 1.8; while the path is dragged a drag request of kind
  // 1 is posted there as well.
  Lane().Found = false;
  ASSERT_EQ(Count(path_->Points), 1);
  const UnitLocation* l = UnitLocationsOf(FirstPoint(path_));
  const double length = Distance2D(&l[0].Point, &l[1].Point);
  ASSERT_GT(length, 1.0);
  const struct {
    const char* name;
    double share;  // of the way from location 0 to location 1
    bool dragging;
    int32_t result, end;
  } cases[] = {
      {"a tenth of the way", 0.1, false, 5, 0},
      {"nine tenths of the way", 0.9, false, 5, 1},
      {"nine tenths of the way, dragged", 0.9, true, 5, 1},
      {"before the front", -0.1, false, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path_->HostData.IsDragging = c.dragging ? 1 : 0;
    const sPoint click{l[0].Point.x + c.share * (l[1].Point.x - l[0].Point.x),
                       l[0].Point.y + c.share * (l[1].Point.y - l[0].Point.y), 0};
    int32_t state = 0, next = 0, end = 7, snapped = -1;
    EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), c.result);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(snapped, 0);
    EXPECT_EQ(path_->DragRequest.Pending, c.dragging ? 1 : 0);
    if (c.dragging) {
      EXPECT_EQ(path_->DragRequest.Kind, 1);
      EXPECT_NEAR(path_->DragRequest.Point.x, l[c.end].Point.x, 1e-9);
      EXPECT_NEAR(path_->DragRequest.Point.y, l[c.end].Point.y, 1e-9);
    }
  }
  path_->HostData.IsDragging = 0;
}

TEST_F(ClickDriveTest, AClickOnTheLeadUnitDropsTheLastSection) {
  Lane().Found = false;
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 10, 0, 0, nullptr), 1);
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 20, 0, 0, nullptr), 1);
  ASSERT_EQ(Count(path_->Sections), 2);
  const UnitLocation* lead = UnitLocationsOf(LastPoint(path_));
  sPoint click;
  VectorEnd(&lead[0].Point, 1.0, lead[0].Angle, &click);
  int32_t state = 0, next = 0, end = 0, snapped = 0;
  // While dragged the click asks to drag the end instead.
  path_->HostData.IsDragging = 1;
  EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
  EXPECT_EQ(path_->DragRequest.Kind, 4);
  EXPECT_EQ(path_->DragRequest.Pending, 1);
  path_->HostData.IsDragging = 0;
  EXPECT_EQ(CommonClickDriveHandler(path_, &click, &state, &next, &end, &snapped), 5);
  EXPECT_EQ(Count(path_->Sections), 1);
  EXPECT_EQ(path_->DragRequest.Pending, 0);
  // A click away from the path does nothing.
  const sPoint away{100, 100, 0};
  EXPECT_EQ(CommonClickDriveHandler(path_, &away, &state, &next, &end, &snapped), 1);
  EXPECT_EQ(Count(path_->Sections), 1);
}


// On the last unit of a longer path a click counts when it lies between the
// unit's ends and nearer its rear location than the unit is long: the last
// section is dropped. Nearer the unit's front it counts on the lead unit
// only. Clicks at 0.9 of a semi-trailer's length from its kingpin, or at
// 0.1, each half its length out to the side.
TEST_F(ClickDriveTest, AClickByTheLastUnitsRearDropsTheLastSection) {
  Lane().Found = false;
  struct Case {
    const char* name;
    double along;
    int32_t result;
    int32_t sections;
  };
  const Case cases[] = {
      {"by the rear", 0.9, 5, 1},
      {"by the front", 0.1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(PathCommand(path, '`', 0, 0, 10, 0, 0, nullptr), 1);
    ASSERT_EQ(PathCommand(path, '`', 0, 0, 30, 0, 0, nullptr), 1);
    ASSERT_EQ(Count(path->Sections), 2);
    const UnitLocation* l = UnitLocationsOf(LastPoint(path));
    const double dx = l[2].Point.x - l[1].Point.x, dy = l[2].Point.y - l[1].Point.y;
    const sPoint click{l[1].Point.x + c.along * dx - 0.5 * dy, l[1].Point.y + c.along * dy + 0.5 * dx, 0};
    int32_t state = 0, next = 0, end = 0, snapped = 0;
    EXPECT_EQ(CommonClickDriveHandler(path, &click, &state, &next, &end, &snapped), c.result);
    EXPECT_EQ(Count(path->Sections), c.sections);
    Drop(path);
  }
}

}  // namespace

namespace {

TEST_F(ClickDriveTest, AnAircraftPlacedNearAStandLineLandsOnItsNearestStopPoint) {
  SetSnap(1, false);
  Lane().Found = false;
  AirportStand* stand = nullptr;
  ASSERT_EQ(CreateAirportStand(0, settings_, &stand), 1);
  // A centre line from (100,0) north for 60 m, stop points 20 and 40 m on.
  auto* line = AllocateRecord<AirportStandCentreLine>(kStructIdAirportStandCentreLine, "ClickDriveTest", __LINE__);
  line->Location = {100, 0, 0};
  line->Angle = kHalfPi;
  line->Length = 60;
  AddToLList(line, &stand->CentreLines);
  for (double offset : {20.0, 40.0}) {
    auto* stop = AllocateRecord<AirportStandStopPoint>(kStructIdAirportStandStopPoint, "ClickDriveTest", __LINE__);
    stop->Offset = offset;
    AddToLList(stop, &line->StopPoints);
  }
  PathHeader* aircraft = NewPath(library_, AddAircraft(library_, {{-5000000, 0, 0}, {20000000, 0, 0}}).Vehicle);
  ASSERT_NE(aircraft, nullptr);
  const struct {
    const char* name;
    PathHeader* path;
    sPoint click;
    int32_t snaps;
    double y;
  } cases[] = {
      {"an aircraft 4 m beside the line, nearer the second stop", aircraft, {104, 33, 0}, 1, 40},
      {"an aircraft 4 m beside the line, nearer the first stop", aircraft, {96, 25, 0}, 1, 20},
      {"an aircraft 6 m beside the line", aircraft, {106, 33, 0}, 0, 0},
      {"a road vehicle on the line", path_, {100, 33, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t snapped = -1;
    ASSERT_EQ(CommonInitalPathLocationHandler(c.path, &c.click, &snapped), 1);
    EXPECT_EQ(snapped, c.snaps);
    const UnitLocation& lead = UnitLocationsOf(FirstPoint(c.path))[0];
    if (c.snaps) {
      EXPECT_NEAR(lead.Point.x, 100, 1e-6);
      EXPECT_NEAR(lead.Point.y, c.y, 1e-6);
      // Heading back along the line (south).
      EXPECT_NEAR(modAngle(lead.Angle + kPi + kHalfPi), 0, 1e-9);
    } else {
      EXPECT_NEAR(FirstPoint(c.path)->Location[0].x, c.click.x, 1e-9);
    }
  }
  DropAirportStand(&stand);
}

}  // namespace
