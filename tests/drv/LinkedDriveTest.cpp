// Drives linked to a junction: the targets a junction route gives (the end
// always, others 5 m apart and not within 2.5 m of the end), their links,
// the request sent to the junction engine, placing a start along a route,
// a linked target re-placed when its roundabout changes, the link test and
// the vehicle callbacks of the request.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "JunctionBuilder.h"
#include "PathTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_LinkedDrive.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// What the fake junction engine was asked, and the route it answers with.
struct JunctionEngine {
  std::vector<sPoint> Route;
  VehiclePathData Asked;
  int32_t EntryArm = 0, EntryLane = 0, ExitArm = 0, ExitLane = 0;
  int32_t Calls = 0;
};
JunctionEngine& Engine() {
  static JunctionEngine engine;
  return engine;
}
int32_t FakeRoute(JunctionPathData* request) {
  JunctionEngine& e = Engine();
  ++e.Calls;
  e.Asked = request->Corridor;
  e.EntryArm = request->EntryArm;
  e.EntryLane = request->EntryLane;
  e.ExitArm = request->ExitArm;
  e.ExitLane = request->ExitLane;
  if (e.Route.empty()) return -1;
  for (const sPoint& p : e.Route) request->Corridor.CentreLine->Add(&p);
  return 1;
}

// The lane point the fake junction engine gives, and what it was asked.
struct LanePointAnswer {
  sPoint Point{20, 3, 0};
  int32_t Arm = -9, Lane = -9, Calls = 0;
  double Position = 0;
};
LanePointAnswer& LanePoint() {
  static LanePointAnswer answer;
  return answer;
}
int32_t FakeLanePoint(CorvaldCadEntity*, int32_t arm, int32_t lane, int32_t, double position, double, sPoint* point,
                      double* direction) {
  LanePointAnswer& a = LanePoint();
  ++a.Calls;
  a.Arm = arm;
  a.Lane = lane;
  a.Position = position;
  *point = a.Point;
  *direction = 0;
  return 1;
}

// The place on the lanes the fake junction engine finds near a guess, and
// what it was asked.
struct LanePositionAnswer {
  sPoint Point{25, 1, 0};
  sPoint Guess{};
  double Tolerance = 0;
  int32_t Calls = 0;
};
LanePositionAnswer& LanePosition() {
  static LanePositionAnswer answer;
  return answer;
}
int32_t FakeLanePosition(CorvaldCadEntity*, const sPoint* guess, double tolerance, int32_t, int32_t* arm,
                         int32_t* lane, double*, sPoint* point, double* heading, sPLine*) {
  LanePositionAnswer& a = LanePosition();
  ++a.Calls;
  a.Guess = *guess;
  a.Tolerance = tolerance;
  *arm = -1;
  *lane = 0;
  *point = a.Point;
  *heading = 0;
  return 1;
}

// A lane point on arm 3 only, at (30, 3): a target linked to another arm
// cannot be re-placed and stays.
int32_t FakeLanePointOnArm3(CorvaldCadEntity*, int32_t arm, int32_t, int32_t, double, double, sPoint* point,
                            double* direction) {
  if (arm != 3) return -1;
  *point = sPoint{30, 3, 0};
  *direction = 0;
  return 1;
}

class LinkedDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    Engine() = JunctionEngine{};
    LanePoint() = LanePointAnswer{};
    LanePosition() = LanePositionAnswer{};
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    link_.ID = 7;
  }
  void TearDown() override {
    Engine().Asked.Trace.Zap();
    PathTest::TearDown();
  }
  int32_t Drive(std::initializer_list<sPoint> points, int32_t flag = 0, double position = 2.5) {
    sPLine route;
    for (const sPoint& p : points) route.Add(&p);
    const int32_t status = DriveJunctionRoute(path_, 0, &link_, nullptr, 1, 2, 2, 1, flag, position, nullptr, &route);
    route.Drop();
    return status;
  }
  std::vector<sPoint> Targets() const {
    std::vector<sPoint> targets;
    for (const PathSection* s = FirstSection(path_); s; s = NextSection(s)) targets.push_back(s->RequestedPoint);
    return targets;
  }

  PathHeader* path_ = nullptr;
  ControlEntity link_{};
};

TEST_F(LinkedDriveTest, ARouteEndingWithinItsEndReachGivesOneTargetItsEnd) {
  ASSERT_EQ(Drive({{20, 0, 0}, {21, 0, 0}, {22, 0, 0}, {22.4, 0, 0}}), 1);
  const std::vector<sPoint> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_DOUBLE_EQ(targets[0].x, 22.4);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 22.4, 0.05);
}

TEST_F(LinkedDriveTest, ARouteOfOneVertexDrivesNothing) {
  const int32_t points = Count(path_->Points);
  const sPoint start = UnitLocationsOf(FirstPoint(path_))[0].Point;
  EXPECT_EQ(Drive({{20, 0, 0}}), -1);
  EXPECT_EQ(Drive({}), -1);
  EXPECT_EQ(Count(path_->Sections), 0);
  EXPECT_EQ(Count(path_->Points), points);
  EXPECT_DOUBLE_EQ(UnitLocationsOf(FirstPoint(path_))[0].Point.x, start.x);
}

TEST_F(LinkedDriveTest, TargetsLieFiveMetresApartAndAreLinkedToTheExit) {
  ASSERT_EQ(Drive({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {12, 0, 0}, {15, 0, 0}, {30, 0, 0}}, 1), 1);
  const std::vector<sPoint> targets = Targets();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_DOUBLE_EQ(targets[0].x, 6);
  EXPECT_DOUBLE_EQ(targets[1].x, 12);
  EXPECT_DOUBLE_EQ(targets[2].x, 30);
  int32_t i = 0;
  for (const PathSection* s = FirstSection(path_); s; s = NextSection(s), ++i) {
    SCOPED_TRACE(i);
    const CommandDetails& d = s->ControllingObjectData;
    EXPECT_EQ(d.ID, 7);
    EXPECT_EQ(LinkArm(d), 2);
    EXPECT_EQ(LinkLane(d), 1);
    EXPECT_DOUBLE_EQ(d.Value, 2.5);
    EXPECT_TRUE(d.Flags & kLinkEntrySide);
    // The last target is where the request pointed: no junction-drive flag.
    EXPECT_EQ((d.Flags & kLinkJunctionDrive) != 0, NextSection(s) != nullptr);
    EXPECT_EQ(s->StatusFlags & kSectionFailed, 0);
  }
}

TEST_F(LinkedDriveTest, TheJunctionIsAskedForTheRouteWithThePathsValues) {
  // The drive goes on from the path's last target.
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 5, 0, 0, nullptr), 1);
  Engine().Route = {{5, 0, 0}, {10, 0, 0}, {20, 5, 0}};
  sPoint end{20, 5, 0};
  // Without a junction engine there is no route: -1.
  EXPECT_EQ(DriveJunctionPath(path_, 0, &link_, nullptr, -1, 0, 3, 1, 0, 1.5, &end), -1);
  const JunctionEngine& e = Engine();
  EXPECT_EQ(e.Calls, 0);
  EXPECT_EQ(Count(path_->Sections), 1);
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, FakeRoute);
  ASSERT_EQ(DriveJunctionPath(path_, 0, &link_, nullptr, -1, 0, 3, 1, 0, 1.5, &end), 1);
  EXPECT_EQ(e.Calls, 1);
  // A negative entry arm takes the exit arm.
  EXPECT_EQ(e.EntryArm, 3);
  EXPECT_EQ(e.ExitArm, 3);
  EXPECT_EQ(e.ExitLane, 1);
  EXPECT_EQ(e.Asked.Path, path_);
  EXPECT_EQ(e.Asked.BendWindow, 30u);
  EXPECT_EQ(e.Asked.Options, kCorridorSquareSlices | kCorridorNoRepair);
  EXPECT_DOUBLE_EQ(e.Asked.SliceLengthFactor, 4.0);
  ASSERT_NE(e.Asked.BendPercentage, nullptr);
  EXPECT_EQ(e.Asked.ClearanceCallback, JunctionClearanceCallback);
  EXPECT_EQ(e.Asked.MinimumRadiusCallback, JunctionMinimumRadiusCallback);
  EXPECT_EQ(e.Asked.TraceCallback, nullptr);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 20, 0.05);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.y, 5, 0.05);
  // No route: -1 and the path as it was.
  Engine().Route.clear();
  const int32_t sections = Count(path_->Sections);
  EXPECT_EQ(DriveJunctionPath(path_, 0, &link_, nullptr, 1, 0, 3, 1, 0, 1.5, nullptr), -1);
  EXPECT_EQ(Count(path_->Sections), sections);
}

TEST_F(LinkedDriveTest, AStartIsPlacedWhereTheRouteTakesTheVehicle) {
  DwgEntityPLine route{};
  route.PLine.Add(0.0, 10.0);
  route.PLine.Add(50.0, 10.0);
  const sPoint at{20, 10, 0};
  ASSERT_EQ(PositionPathOnRouteDwgPline(path_, nullptr, &route, &at), 1);
  const PathPoint* start = FirstPoint(path_);
  EXPECT_NEAR(start->Location[0].x, 20, 0.2);
  EXPECT_NEAR(start->Location[0].y, 10, 0.01);
  EXPECT_NEAR(modAngle(UnitLocationsOf(start)[0].Angle + kPi), 0, 1e-3);  // heading east
  EXPECT_EQ(Count(settings_->Objects), 1);  // the scratch path is gone
  // A route of one vertex places nothing.
  route.PLine.Drop();
  route.PLine.Add(0.0, 0.0);
  const sPoint before = start->Location[0];
  EXPECT_EQ(PositionPathOnRouteDwgPline(path_, nullptr, &route, &at), -1);
  EXPECT_DOUBLE_EQ(FirstPoint(path_)->Location[0].x, before.x);
  EXPECT_EQ(PositionPathOnRouteDwgPline(path_, nullptr, nullptr, &at), -1);
  route.PLine.Drop();
}

TEST_F(LinkedDriveTest, AChangedRoundaboutReplacesALinkedTargetOnItsLane) {
  testing_support::OwnedJunction junction =
      testing_support::JunctionBuilder(settings_).Arms({0, 90, 180, 270}).Build();
  ASSERT_NE(junction, nullptr);
  StoreSlot<slot::FindVehiclePointInJunction>(Settings, FakeLanePoint);
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, FakeRoute);
  Engine().Route = {{0, 3, 0}, {40, 3, 0}};  // the lane the target lies on
  for (double x : {10.0, 20.0}) ASSERT_EQ(PathCommand(path_, '`', 0, 0, x, 0, 0, nullptr), 1);
  PathSection* first = FirstSection(path_);
  PathSection* linked = NextSection(first);
  SetJunctionLink(&linked->ControllingObjectData, link_.ID, 0, 2, 1, 4.0, junction->Location);
  auto* clearance = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, __FILE__, __LINE__);
  clearance->Header.Parent = path_;
  path_->ClearanceData = clearance;
  path_->SuppressStatusText = 0;
  path_->GripMove = 0;
  path_->CurrentController = nullptr;
  path_->HostData.UpdateCounter = 5;

  // Always -1: the caller marks the path changed.
  EXPECT_EQ(PathControllingObjectChanged(junction.get(), path_, &link_, 0), -1);
  EXPECT_EQ(LanePoint().Calls, 1);
  EXPECT_EQ(LanePoint().Arm, 2);
  EXPECT_EQ(LanePoint().Lane, 1);
  EXPECT_DOUBLE_EQ(LanePoint().Position, 4.0);
  // The lane is asked for once, from its arm and lane to the same.
  EXPECT_EQ(Engine().Calls, 1);
  EXPECT_EQ(Engine().EntryArm, 2);
  EXPECT_EQ(Engine().ExitArm, 2);
  EXPECT_EQ(Engine().ExitLane, 1);
  // The target stands on the lane by the lane point and the path is driven
  // to it again; the unlinked target stays.
  EXPECT_NEAR(linked->RequestedPoint.x, 20, 0.3);
  EXPECT_NEAR(linked->RequestedPoint.y, 3, 0.05);
  EXPECT_DOUBLE_EQ(first->RequestedPoint.x, 10);
  EXPECT_DOUBLE_EQ(first->RequestedPoint.y, 0);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.y, 3, 0.1);
  // Stale results, a new update count, and the flags of the run undone.
  EXPECT_EQ(clearance->Changed, 1);
  EXPECT_GT(path_->HostData.UpdateCounter, 5);
  EXPECT_EQ(path_->SuppressStatusText, 0);
  EXPECT_EQ(path_->GripMove, 0);
  EXPECT_EQ(path_->CurrentController, nullptr);
  // A link of another id moves nothing.
  ControlEntity other{};
  other.ID = 8;
  const sPoint before = linked->RequestedPoint;
  EXPECT_EQ(PathControllingObjectChanged(junction.get(), path_, &other, 0), -1);
  EXPECT_EQ(LanePoint().Calls, 1);
  EXPECT_DOUBLE_EQ(linked->RequestedPoint.x, before.x);
}

TEST_F(LinkedDriveTest, ATargetOnTheCirculatoryCarriagewayIsDrivenAgainToItsPlaceOnTheCircle) {
  // A target linked to an arm's lane, then one linked to the circulatory
  // carriageway at bearing 0 from the centre: the second is driven again
  // through the junction from the first, and its route ends where the
  // carriageway's place is found again. The circle runs through the middle
  // of the outer lane: 20 / 2 + 1 + 0.5 + 4 + 5 / 2 = 18 m from the centre,
  // so the place is looked for at (18, 0), within 0.1 m.
  testing_support::OwnedJunction junction =
      testing_support::JunctionBuilder(settings_).Arms({0, 90, 180, 270}).Build();
  ASSERT_NE(junction, nullptr);
  JunctionRoundabout* roundabout = AsRoundabout(junction.get());
  ASSERT_NE(roundabout, nullptr);
  roundabout->HostData.DBUToDUFactorDistance = kMetres;
  roundabout->Location = sPoint{0, 0, 0};
  roundabout->CentreIslandDiameter = 20;
  roundabout->ApronWidth = 1;
  roundabout->InsideLaneOffset = 0.5;
  roundabout->CirculatoryLanes = 2;
  roundabout->CirculatoryLaneWidths[0] = 4;
  roundabout->CirculatoryLaneWidths[1] = 5;
  ClearSlot<slot::FindVehiclePointInJunction>(Settings);
  StoreSlot<slot::FindPositionInJunction>(Settings, FakeLanePosition);
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, FakeRoute);
  Engine().Route = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
  for (double x : {10.0, 30.0}) ASSERT_EQ(PathCommand(path_, '`', 0, 0, x, 0, 0, nullptr), 1);
  SetJunctionLink(&FirstSection(path_)->ControllingObjectData, link_.ID, 0, 2, 0, 4.0, roundabout->Location);
  SetJunctionLink(&LastSection(path_)->ControllingObjectData, link_.ID, kLinkCirculatory, -1, 0, 0.0,
                  roundabout->Location);

  EXPECT_EQ(PathControllingObjectChanged(junction.get(), path_, &link_, 0), -1);
  const LanePositionAnswer& asked = LanePosition();
  ASSERT_EQ(asked.Calls, 1);
  EXPECT_NEAR(asked.Guess.x, 18, 1e-9);
  EXPECT_NEAR(asked.Guess.y, 0, 1e-9);
  EXPECT_NEAR(asked.Tolerance, 0.1, 1e-12);
  EXPECT_EQ(Engine().Calls, 1);
  // The route, from the first target on, is cut at (25, 0), the point of
  // it nearest the place (25, 1): a target at (20, 0), 10 m on, and the end.
  const std::vector<sPoint> targets = Targets();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_DOUBLE_EQ(targets[0].x, 10);
  EXPECT_DOUBLE_EQ(targets[1].x, 20);
  EXPECT_DOUBLE_EQ(targets[2].x, 25);
  EXPECT_DOUBLE_EQ(targets[2].y, 0);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 25, 0.05);
}

TEST_F(LinkedDriveTest, ADriveFromTheCirculatoryCarriagewayStartsOnItsRouteAndDrivesOn) {
  // A path not yet driven, asked from the carriageway (entry arm -2) to the
  // opposite arm 2 of a roundabout at the origin, right-hand traffic. The
  // route runs north from (20, 0): the start is placed there heading
  // north, the truck's unit (axle 5 m behind its front) turned onto the
  // circle: its angle is the bearing from the centre, 0, less asin(5 / 20)
  // and a quarter turn, and its steering asin(5 / 20). Targets are spaced
  // from that start: (20, 10) is 10 m on, then the route's end (20, 20).
  testing_support::OwnedJunction junction =
      testing_support::JunctionBuilder(settings_).Arms({0, 90, 180, 270}).Build();
  ASSERT_NE(junction, nullptr);
  junction->HostData.DBUToDUFactorDistance = kMetres;
  junction->HostData.DrivingConvention = 1;
  junction->Location = sPoint{0, 0, 0};
  ASSERT_DOUBLE_EQ(SpineUnitOf(path_, 0)->EFAxleOffset, 5);
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, FakeRoute);
  Engine().Route = {{20, 0, 0}, {20, 10, 0}, {20, 20, 0}};
  ASSERT_EQ(DriveJunctionPath(path_, 0, &link_, junction.get(), -2, 0, 2, 1, 0, 1.5, nullptr), 1);
  const PathPoint* start = FirstPoint(path_);
  EXPECT_NEAR(UnitLocationsOf(start)[0].Point.x, 20, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(start)[0].Point.y, 0, 1e-9);
  EXPECT_NEAR(modAngle(UnitLocationsOf(start)[0].Angle - (-kHalfPi - std::asin(0.25))), 0, 1e-9);
  EXPECT_NEAR(start->PhysicalSteeringAngle, std::asin(0.25), 1e-9);
  const std::vector<sPoint> targets = Targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_DOUBLE_EQ(targets[0].y, 10);
  EXPECT_DOUBLE_EQ(targets[1].y, 20);
  for (const PathSection* s = FirstSection(path_); s; s = NextSection(s))
    EXPECT_EQ(s->StatusFlags & kSectionFailed, 0);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 20, 0.05);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.y, 20, 0.05);
}

TEST_F(LinkedDriveTest, TargetsBehindATargetDrivenAgainThroughTheJunctionAreDrivenOnFromIt) {
  // Targets at 10, 25, 27 and 50 m east. The first is linked to arm 2, the
  // second and third to the same place of arm 3 (the second as a junction
  // drive's target), the last to nothing. The roundabout changes: the second
  // is driven again from the first through the junction, along the route
  // (10, 0) ... (40, 0) cut at (30, 0), the point of it nearest its lane
  // point (30, 3): a target at (20, 0), 10 m on, and (30, 0). The third,
  // at the same place, goes; the last is driven on from (30, 0) as before.
  testing_support::OwnedJunction junction =
      testing_support::JunctionBuilder(settings_).Arms({0, 90, 180, 270}).Build();
  ASSERT_NE(junction, nullptr);
  junction->HostData.DBUToDUFactorDistance = kMetres;
  junction->Location = sPoint{0, 0, 0};
  StoreSlot<slot::FindVehiclePointInJunction>(Settings, FakeLanePointOnArm3);
  StoreSlot<slot::JunctionCalculateVehiclePath>(Settings, FakeRoute);
  Engine().Route = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
  for (double x : {10.0, 25.0, 27.0, 50.0}) ASSERT_EQ(PathCommand(path_, '`', 0, 0, x, 0, 0, nullptr), 1);
  PathSection* first = FirstSection(path_);
  PathSection* second = NextSection(first);
  SetJunctionLink(&first->ControllingObjectData, link_.ID, 0, 2, 0, 1.0, junction->Location);
  SetJunctionLink(&second->ControllingObjectData, link_.ID, kLinkJunctionDrive, 3, 1, 4.0, junction->Location);
  SetJunctionLink(&NextSection(second)->ControllingObjectData, link_.ID, 0, 3, 1, 4.0, junction->Location);

  EXPECT_EQ(PathControllingObjectChanged(junction.get(), path_, &link_, 0), -1);
  EXPECT_EQ(Engine().EntryArm, 2);
  EXPECT_EQ(Engine().ExitArm, 3);
  const std::vector<sPoint> targets = Targets();
  ASSERT_EQ(targets.size(), 4u);
  const double xs[] = {10, 20, 30, 50};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(targets[i].x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(targets[i].y, 0) << i;
  }
  for (const PathSection* s = FirstSection(path_); s; s = NextSection(s))
    EXPECT_EQ(s->StatusFlags & kSectionFailed, 0);
  EXPECT_EQ(LastSection(path_)->ControllingObjectData.ID, 0);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 50, 0.05);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.y, 0, 0.05);
}

TEST_F(LinkedDriveTest, ALinkHoldsWhenThePathOrASectionCarriesIt) {
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, 10, 0, 0, nullptr), 1);
  path_->ControllingObjectData.ID = 3;
  FirstSection(path_)->ControllingObjectData.ID = 5;
  const struct {
    int16_t id;
    int32_t expected;
  } cases[] = {{3, 1}, {5, 1}, {9, -1}, {0, -1}};
  for (const auto& c : cases) {
    ControlEntity link{};
    link.ID = c.id;
    EXPECT_EQ(IsPathLinkedTo(path_, &link), c.expected) << c.id;
  }
  EXPECT_EQ(IsPathLinkedTo(nullptr, &link_), -1);
  EXPECT_EQ(IsPathLinkedTo(path_, nullptr), -1);
}

TEST_F(LinkedDriveTest, TheCallbacksGiveTheLeadUnitsClearanceAndRadius) {
  VehiclePathData data;
  double clearance = 0, bend = 0, percentage = 0, slice = 0, radius = 0;
  EXPECT_EQ(JunctionClearanceCallback(nullptr, 1), -1);
  data.EdgeClearance = &clearance;
  EXPECT_EQ(JunctionClearanceCallback(&data, 1), 1);  // no path: nothing written
  EXPECT_EQ(clearance, 0);
  data.Path = path_;
  data.BendFactor = &bend;
  data.BendPercentage = &percentage;
  data.SliceLength = &slice;
  // A body 2.5 m wide reaching 0.5 m ahead of the datum, 30 degrees of lock
  // (thousandths of a degree).
  SpineUnit& unit = *SpineUnitOf(path_, 0);
  unit.BodyMaxY = 1.25;
  unit.BodyMinY = -1.25;
  unit.BodyMinX = -0.5;
  unit.CalculatedMaxVirtualWheelAngle = 30000;
  ASSERT_EQ(JunctionClearanceCallback(&data, 1), 1);
  EXPECT_NEAR(clearance, std::cos(kPi / 6) * 1.25 + std::sin(kPi / 6) * 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(percentage, 65);
  EXPECT_DOUBLE_EQ(slice, FirstModel(path_)->StorageIntervalInDU);
  EXPECT_DOUBLE_EQ(bend, PathBendRatio(path_));
  EXPECT_EQ(JunctionMinimumRadiusCallback(&data), -1);  // no radius asked for
  data.MinimumRadius = &radius;
  ASSERT_EQ(JunctionMinimumRadiusCallback(&data), 1);
  EXPECT_DOUBLE_EQ(radius, unit.TurnRadius - unit.OverallWidth);
}

TEST_F(LinkedDriveTest, ATargetDriveIsFailedOnlyBeyondTwiceTheDistanceFromItsStartsFront) {
  // The truck stands at the origin heading east, its front (location 0) at
  // the origin and its rear 5 m behind. A target up to a U-turn, at
  // (-12, 16), lies 20 m from the front and 17.5 m from the rear: a drive
  // round to it within 40 m stands, though it runs beyond twice the rear's
  // distance. A target 5 m behind and to the left of the one before, at
  // (17, 4) after (20, 0), can only be reached by turning round, far more
  // than twice 5 m: that section is failed, its points dropped and the
  // path's last point marked too tight.
  struct Case {
    const char* name;
    std::vector<sPoint> route;
    bool failed;
  };
  const Case cases[] = {
      {"a U-turn within twice the front's distance", {{0, 0, 0}, {-12, 16, 0}}, false},
      {"turning round for a target 5 m behind", {{0, 0, 0}, {20, 0, 0}, {17, 4, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    sPLine route;
    for (const sPoint& p : c.route) route.Add(&p);
    ASSERT_EQ(DriveJunctionRoute(path_, 0, &link_, nullptr, 1, 2, 2, 1, 0, 2.5, nullptr, &route), 1);
    route.Drop();
    ASSERT_EQ(Count(path_->Sections), static_cast<int32_t>(c.route.size()) - 1);
    const PathSection* last = LastSection(path_);
    const sPoint target = c.route.back();
    EXPECT_EQ(last->RequestedPoint.x, target.x);
    EXPECT_EQ(last->RequestedPoint.y, target.y);
    EXPECT_EQ((last->StatusFlags & kSectionFailed) != 0, c.failed);
    EXPECT_EQ((LastPoint(path_)->StatusFlags & kPointTurnTooTight) != 0, c.failed);
    if (c.failed) continue;
    // The drive that stands: between twice the rear's and twice the front's
    // distance, ending on the target.
    const PathPoint* start = last->StartPoint;
    const sPoint front = UnitLocationsOf(start)[0].Point;
    const sPoint rear = UnitLocationsOf(start)[1].Point;
    const double driven = LastPoint(path_)->DistanceFromStartofPathInDU - start->DistanceFromStartofPathInDU;
    EXPECT_NEAR(Distance2D(&front, &target), 20, 1e-9);
    EXPECT_NEAR(Distance2D(&rear, &target), std::sqrt(7.0 * 7.0 + 16.0 * 16.0), 1e-9);
    EXPECT_GT(driven, 2 * Distance2D(&rear, &target));
    EXPECT_LE(driven, 40);
    EXPECT_NEAR(Distance2D(&UnitLocationsOf(LastPoint(path_))[0].Point, &target), 0, 0.05);
  }
}

}  // namespace
