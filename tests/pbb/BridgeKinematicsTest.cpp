// Boarding-bridge kinematics: the pose tree, forward kinematics, aiming one
// leg within its limits, docking and the stand's recalculation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;

constexpr double kTolerance = 1e-9;

class BridgeKinematicsTest : public StandTest {};

// What one slot of a built chain holds: the leg (index in the definition,
// -1 none), whether it is the buffer, and the slots its links lead to (-1
// none).
struct SlotShape {
  int32_t leg;
  int32_t buffer;
  int32_t parent;
  int32_t next;
  // Set only on the leg the bridge divides after; next then leads into the first head and this
  // into the second.
  int32_t second;
};

TEST_F(BridgeKinematicsTest, TheChainLinksLegsBuffersAndHeads) {
  constexpr int32_t cab = kLegCabBuffer;
  constexpr int32_t branch = kLegSecondHeadAfter;
  // Each entry of flags is one leg. A cab takes two slots, itself and its buffer, and ends its
  // head. With two heads, legs 0 to 2 fill slots 0 to 3, and the second head starts in slot 4 with
  // slot 1 as its parent, giving 5 legs + 2 buffers = 7. Without a branch before it, whatever
  // follows a cab is left out, and a branch with no leg after the first cab gets no second link.
  struct Case {
    const char* name;
    std::vector<int32_t> flags;
    int32_t used;
    std::vector<SlotShape> slots;
  };
  std::vector<int32_t> seventeen(17, 0);
  std::vector<SlotShape> sixteen;
  // For i = 0 the parent comes out as -1, which is already the mark for none. Slot 15 has no next,
  // as the seventeenth leg finds no room.
  for (int32_t i = 0; i < 16; ++i) sixteen.push_back({i, 0, i - 1, i < 15 ? i + 1 : -1, -1});
  const Case cases[] = {
      {"a cab first: its buffer, and nothing after it", {cab, 0, 0}, 2, {{0, 0, -1, 1, -1}, {0, 1, 0, -1, -1}}},
      {"a straight bridge",
       {0, 0, cab},
       4,
       {{0, 0, -1, 1, -1}, {1, 0, 0, 2, -1}, {2, 0, 1, 3, -1}, {2, 1, 2, -1, -1}}},
      {"two heads after the second leg",
       {0, branch, cab, 0, cab},
       7,
       {{0, 0, -1, 1, -1},
        {1, 0, 0, 2, 4},
        {2, 0, 1, 3, -1},
        {2, 1, 2, -1, -1},
        {3, 0, 1, 5, -1},
        {4, 0, 4, 6, -1},
        {4, 1, 5, -1, -1}}},
      {"a branch with nothing after the cab", {0, branch, cab}, 4,
       {{0, 0, -1, 1, -1}, {1, 0, 0, 2, -1}, {2, 0, 1, 3, -1}, {2, 1, 2, -1, -1}}},
      {"seventeen legs fill the sixteen slots", seventeen, 16, sixteen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = NewStand();
    std::vector<LegSpec> legs;
    for (int32_t flags : c.flags) legs.push_back({flags, 1});
    AirportStandBoardingBridge* bridge = AddBridge(stand, legs);
    std::vector<BoardingBridgeLeg*> defined;
    // The legs form a list linked through the header of each element. Walking it gives their order
    // in the definition, which is what the expected leg numbers refer to.
    for (void* leg = bridge->Definition.Legs.Head; leg; leg = HeaderOf(leg)->Next)
      defined.push_back(static_cast<BoardingBridgeLeg*>(leg));
    // Links left from an earlier build go.
    BoardingBridgeLegPose* slots = bridge->Poses;
    // In the shorter chains slot 15 is unused, so this link disappears only if the build clears
    // the whole array and not just the slots it fills.
    slots[15].Next = &slots[3];
    EXPECT_EQ(BuildBoardingBridgePoseChain(stand, bridge, slots), c.used);
    EXPECT_EQ(UsedPoseSlots(slots), c.used);
    // Links are pointers into the same array, so subtracting its start turns them into slot
    // numbers that can be compared with the table.
    auto index = [&](const BoardingBridgeLegPose* p) { return p ? static_cast<int32_t>(p - slots) : -1; };
    for (int32_t i = 0; i < kBoardingBridgePoseSlots; ++i) {
      SCOPED_TRACE(i);
      // Slots past the expected chain are checked too and must be empty, with no leg and no links.
      const SlotShape expected = i < static_cast<int32_t>(c.slots.size()) ? c.slots[i] : SlotShape{-1, 0, -1, -1, -1};
      EXPECT_EQ(slots[i].Leg, expected.leg < 0 ? nullptr : defined[expected.leg]);
      EXPECT_EQ(slots[i].IsCabinBuffer, expected.buffer);
      EXPECT_EQ(index(slots[i].Parent), expected.parent);
      EXPECT_EQ(index(slots[i].Next), expected.next);
      EXPECT_EQ(index(slots[i].SecondHead), expected.second);
    }
  }
}

TEST_F(BridgeKinematicsTest, ForwardKinematicsClimbsAndTurnsFromTheBase) {
  AirportStand* stand = NewStand();
  AirportStandBoardingBridge* bridge = AddBridge(stand, {{0, 10}, {0, 4}}, {0, 0, 0}, 0, 4);
  BoardingBridgeLegPose* slots = bridge->Poses;
  // Lengths and angles are the input and are set by hand over the parked pose. The end points,
  // heights, plan lengths and absolute angles checked below are what the call works out from them.
  slots[0].Length = 10;
  slots[0].HorizontalAngle = Radians(30);
  slots[0].VerticalAngle = 0.1;
  slots[1].Length = 4;
  slots[1].HorizontalAngle = Radians(60);
  slots[1].VerticalAngle = -0.2;
  ASSERT_EQ(ComputeLegPositions(stand, bridge, &slots[0], 4, 0, &bridge->Location), 1);
  // A climbing leg covers less ground than its length: 10 * cos(0.1) is about 9.95, while its end
  // rises by 10 * sin(0.1), about 1.
  const double plan = 10 * std::cos(0.1);
  EXPECT_NEAR(slots[0].RotundaPoint.x, std::cos(Radians(30)) * plan, kTolerance);
  EXPECT_NEAR(slots[0].RotundaPoint.y, std::sin(Radians(30)) * plan, kTolerance);
  EXPECT_NEAR(slots[0].RotundaHeight, 4 + 10 * std::sin(0.1), kTolerance);
  EXPECT_NEAR(slots[0].PlanLength, plan, kTolerance);
  EXPECT_NEAR(slots[0].Angle, Radians(30), kTolerance);
  // The second leg goes on from the first's end, turned relative to it.
  EXPECT_NEAR(slots[1].Angle, Radians(90), kTolerance);
  EXPECT_NEAR(slots[1].RotundaPoint.x, slots[0].RotundaPoint.x, kTolerance);
  EXPECT_NEAR(slots[1].RotundaPoint.y, slots[0].RotundaPoint.y + 4 * std::cos(0.2), kTolerance);
  // Slopes don't add up along the chain as turns do: the second leg falls by its own 0.2 from the
  // horizontal, regardless of the first leg's climb of 0.1.
  EXPECT_NEAR(slots[1].RotundaHeight, slots[0].RotundaHeight - 4 * std::sin(0.2), kTolerance);
}

TEST_F(BridgeKinematicsTest, TheParkedPoseScalesByTheStandsFactorAndZeroCountsAsOne) {
  AirportStand* stand = NewStand();
  LegSpec cab{kLegCabBuffer, 3, 90};
  cab.BufferLength = 1;
  AirportStandBoardingBridge* bridge = AddBridge(stand, {{0, 10, 0}, cab}, {5, 5, 0}, kHalfPi);
  BoardingBridgeLegPose* slots = bridge->Poses;
  EXPECT_NEAR(slots[0].Length, 10, kTolerance);
  EXPECT_NEAR(slots[1].HorizontalAngle, kHalfPi, kTolerance);
  EXPECT_NEAR(slots[2].Length, 1, kTolerance);
  // The first leg runs north from (5, 5) to (5, 15). The cab's 90 degrees are added to that
  // direction, so it runs west for 3 and ends at (2, 15).
  EXPECT_NEAR(slots[1].RotundaPoint.x, 2, kTolerance);
  EXPECT_NEAR(slots[1].RotundaPoint.y, 15, kTolerance);
  stand->HostData.DBUToDUFactorDistance = 0;
  // The pose has to be built again for the new factor to take effect. The definition holds lengths
  // in micrometres, so a factor counted as 1 turns 10 m into 10e6 drawing units; taken literally,
  // 0 would shrink the bridge to a point.
  BuildBridgeFromDefinition(stand, bridge, slots);
  EXPECT_NEAR(slots[0].Length, 10e6, 1e-3);
  EXPECT_NEAR(slots[2].Length, 1e6, 1e-3);
}

TEST_F(BridgeKinematicsTest, AimingTurnsAndExtendsWithinTheLimits) {
  const BoardingBridgeLimit turning = Physical(Degrees(-90), Degrees(90));
  const BoardingBridgeLimit length = Physical(Metres(10), Metres(25));
  struct Case {
    const char* name;
    BoardingBridgeLimit turning;
    BoardingBridgeLimit length;
    sPoint target;
    double angle;      // absolute, radians
    double expected;   // length
  };
  // Each leg starts 12 long and turned 20 degrees. The length is the target's distance measured
  // along the direction after limiting, not straight to the target: for (-10, -10) the turn stops
  // at -90 degrees and gives 10, not 14.14. Behind the rotunda that distance is negative, so the
  // minimum of 10 applies. At a fixed 20 degrees, (0, 20) projects to 6.84 and is raised to 10.
  const Case cases[] = {
      {"beyond the maximum", turning, length, {30, 0, 0}, 0, 25},
      {"within the limits", turning, length, {15, 0, 0}, 0, 15},
      {"turned towards the target", turning, length, {0, 15, 0}, kHalfPi, 15},
      {"turned no further than the limit", turning, length, {-10, -10, 0}, -kHalfPi, 10},
      {"behind the rotunda", Physical(Degrees(-10), Degrees(10)), length, {-30, 0, 0}, Radians(10), 10},
      {"no turning levels keep the direction", {}, length, {0, 20, 0}, Radians(20), 10},
      {"no length levels keep the length", turning, {}, {0, 30, 0}, kHalfPi, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Aiming changes the pose, so each case gets a fresh stand and starts from the same parked
    // leg.
    AirportStand* stand = NewStand();
    AirportStandBoardingBridge* bridge = AddBridge(stand, {{0, 12, 20, c.length, c.turning}});
    ASSERT_EQ(AimBoardingBridgeLeg(stand, bridge, &bridge->Poses[0], &c.target), 1);
    EXPECT_NEAR(bridge->Poses[0].Angle, c.angle, kTolerance);
    EXPECT_NEAR(bridge->Poses[0].Length, c.expected, kTolerance);
    EXPECT_NEAR(bridge->Poses[0].RotundaPoint.x, c.expected * std::cos(c.angle), kTolerance);
    EXPECT_NEAR(bridge->Poses[0].RotundaPoint.y, c.expected * std::sin(c.angle), kTolerance);
  }
}

TEST_F(BridgeKinematicsTest, AMinimumAboveTheMaximumWins) {
  AirportStand* stand = NewStand();
  BoardingBridgeLimit inverted{};
  inverted.LimitDefined = kLimitPhysical;
  inverted.MinPhysical = Metres(20);
  inverted.MaxPhysical = Metres(10);
  AirportStandBoardingBridge* bridge = AddBridge(stand, {{0, 12, 0, inverted, {}}});
  // The targets lie below, between and above the two limits, and all give 20. Limiting to the
  // maximum first and the minimum last does this: 30 becomes 10 and then 20.
  for (double x : {5.0, 15.0, 30.0}) {
    const sPoint target{x, 0, 0};
    AimBoardingBridgeLeg(stand, bridge, &bridge->Poses[0], &target);
    EXPECT_NEAR(bridge->Poses[0].Length, 20, kTolerance) << x;
  }
}

TEST_F(BridgeKinematicsTest, TheHeadsKeepTheirGap) {
  // The heads' own turning limits are opened to a full turn so that the gap alone decides the
  // result.
  const BoardingBridgeLimit wide = Physical(Degrees(-180), Degrees(180));
  struct Case {
    const char* name;
    BoardingBridgeLimit gap;
    sPoint target;
    double expected;  // the first head's relative angle
  };
  // The first leg runs from (-10, 0) to the origin, so each target's direction can be read off its
  // coordinates. The second head is parked at 0 degrees, and the gap is counted counterclockwise
  // from it to the first. (20, 1) lies at 2.9 degrees and is pushed out to 10; (-10, -10) lies at
  // 225 and is held at 90.
  const Case cases[] = {
      {"a maximum of 0 allows a whole turn", {}, {-5, -20, 0}, std::atan2(-20.0, -5.0)},
      {"within the gap", Physical(Degrees(10), Degrees(90)), {10, 10, 0}, Radians(45)},
      {"closer than the minimum", Physical(Degrees(10), Degrees(90)), {20, 1, 0}, Radians(10)},
      {"wider than the maximum", Physical(Degrees(10), Degrees(90)), {-10, -10, 0}, Radians(90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = NewStand();
    LegSpec branchLeg{kLegSecondHeadAfter, 10};
    AirportStandBoardingBridge* bridge =
        AddBridge(stand, {branchLeg, {kLegCabBuffer, 5, 0, {}, wide, 1}, {kLegCabBuffer, 5, 0, {}, wide, 1}},
                  {-10, 0, 0});
    // The gap belongs to the leg the heads branch from, the first in the list. It can be set after
    // the bridge is built because aiming reads it from the definition.
    static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head)->DoubleHeadedGapLimits = c.gap;
    BoardingBridgeLegPose* slots = bridge->Poses;
    ASSERT_EQ(slots[0].SecondHead, &slots[3]);
    ASSERT_EQ(AimBoardingBridgeLeg(stand, bridge, &slots[1], &c.target), 1);
    // The difference is wrapped so that angles a whole turn apart count as equal.
    EXPECT_NEAR(modAngle(slots[1].HorizontalAngle - c.expected), 0, kTolerance);
  }
}

// The second head is kept from g1 to g2 short of the first (here 0 degrees):
// from -90 to -10 degrees.
TEST_F(BridgeKinematicsTest, TheSecondHeadStaysShortOfTheFirst) {
  const BoardingBridgeLimit wide = Physical(Degrees(-180), Degrees(180));
  struct Case {
    const char* name;
    sPoint target;
    double expected;  // degrees
  };
  // The targets lie at -45, about -5.7 and 45 degrees from the branch point. The last two are too
  // near the first head or past it, and both stop at the near end of the range, -10.
  const Case cases[] = {
      {"within the gap", {10, -10, 0}, -45},
      {"closer than the minimum", {10, -1, 0}, -10},
      {"on the first head's side", {10, 10, 0}, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = NewStand();
    AirportStandBoardingBridge* bridge = AddBridge(
        stand, {{kLegSecondHeadAfter, 10}, {kLegCabBuffer, 5, 0, {}, wide, 1}, {kLegCabBuffer, 5, 0, {}, wide, 1}},
        {-10, 0, 0});
    static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head)->DoubleHeadedGapLimits =
        Physical(Degrees(10), Degrees(90));
    BoardingBridgeLegPose* slots = bridge->Poses;
    ASSERT_EQ(AimBoardingBridgeLeg(stand, bridge, &slots[3], &c.target), 1);
    EXPECT_NEAR(slots[3].HorizontalAngle, Radians(c.expected), kTolerance);
  }
}

// A cab buffer turns and extends within its own limits, from the cab leg's
// end at (23, 0).
TEST_F(BridgeKinematicsTest, ABufferIsAimedWithinTheBufferLimits) {
  AirportStand* stand = NewStand();
  LegSpec cab{kLegCabBuffer, 3};
  cab.BufferLength = 1;
  AirportStandBoardingBridge* bridge = AddBridge(stand, {{0, 5}, {0, 15}, cab});
  auto* leg = static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Tail);
  // The buffer has no leg of its own: its slot refers to the cab's leg, which carries a second set
  // of limits for it. Slot 3 is that buffer, after the two plain legs and the cab.
  leg->BufferHorizontalAngleLimits = Physical(Degrees(-10), Degrees(10));
  leg->BufferLengthLimits = Physical(Metres(2), Metres(3));
  const sPoint target{30, 10, 0};
  ASSERT_EQ(AimBoardingBridgeLeg(stand, bridge, &bridge->Poses[3], &target), 1);
  // Seen from (23, 0) the target lies at about 55 degrees, so the turn stops at 10. Along that
  // direction it is still about 8.6 away, so the length stops at the maximum of 3.
  EXPECT_NEAR(bridge->Poses[3].HorizontalAngle, Radians(10), kTolerance);
  EXPECT_NEAR(bridge->Poses[3].Length, 3, kTolerance);
  EXPECT_NEAR(bridge->Poses[3].RotundaPoint.x, 23 + 3 * std::cos(Radians(10)), kTolerance);
  EXPECT_NEAR(bridge->Poses[3].RotundaPoint.y, 3 * std::sin(Radians(10)), kTolerance);
  // The cab leg stays where it was.
  EXPECT_NEAR(bridge->Poses[2].RotundaPoint.x, 23, kTolerance);
}

// A stand whose bridge reaches an aircraft at a stop point 30 m up a centre
// line that runs north from (30, -20): the stop point lies at (30, 10).
class DockingTest : public BridgeKinematicsTest {
 protected:
  void SetUp() override {
    BridgeKinematicsTest::SetUp();
    stand_ = NewStand();
    const BoardingBridgeLimit turning = Physical(Degrees(-90), Degrees(90));
    // Parked, the bridge lies straight along the x axis, and its buffer ends at 5 + 15 + 3 + 1 =
    // 24. The first leg has no limits defined and so keeps its pose; reaching a door is left to
    // the legs after it.
    bridge_ = AddBridge(stand_, {{0, 5},
                                 {0, 15, 0, Physical(Metres(10), Metres(40)), turning},
                                 {kLegCabBuffer, 3, 0, Physical(0, Metres(100)), turning, 1}});
    line_ = AddCentreLine(stand_, {30, -20, 0}, kHalfPi, 60);
    aircraft_ = AddAircraft(AddStopPoint(line_, 30));
    // A door's offset is given along the centre line and then to its left. The line runs north, so
    // -5 is 5 south of the stop point and 2 is 2 to the west.
    front_ = AddDoor(aircraft_, -5, 2);  // at (28, 5), facing west
    rear_ = AddDoor(aircraft_, -10, 2);  // at (28, 0)
  }
  AirportStand* stand_ = nullptr;
  AirportStandBoardingBridge* bridge_ = nullptr;
  AirportStandCentreLine* line_ = nullptr;
  AirportStandAircraft* aircraft_ = nullptr;
  AirportStandObjectAttrib* front_ = nullptr;
  AirportStandObjectAttrib* rear_ = nullptr;
};

TEST_F(DockingTest, ABridgeServingTwoDoorsDocksOnceToTheFirstDoorSlot) {
  aircraft_->Doors[0] = {front_->UniqueID, bridge_->UniqueID, 0, 0};
  aircraft_->Doors[1] = {rear_->UniqueID, bridge_->UniqueID, 0, 0};
  ASSERT_EQ(DockStandAircraft(stand_, nullptr, nullptr, nullptr), 1);
  int32_t used = 0;
  for (const DockedBridge& docked : aircraft_->DockedBridges) used += docked.DockedDoors > 0;
  EXPECT_EQ(used, 1);
  // The tests find the docked bridge at index 4. Its door count covers both doors, but its pose
  // can meet only one of them, and the lower door slot decides which.
  const DockedBridge& docked = aircraft_->DockedBridges[4];
  EXPECT_EQ(docked.DockedDoors, 2);
  EXPECT_EQ(docked.Valid, 1);
  EXPECT_EQ(docked.BridgeUniqueID, bridge_->UniqueID);
  // The buffer ends at the first slot's door and points back at it.
  const BoardingBridgeLegPose& buffer = docked.Poses[3];
  ASSERT_EQ(buffer.IsCabinBuffer, 1);
  EXPECT_NEAR(buffer.RotundaPoint.x, 28, 1e-9);
  EXPECT_NEAR(buffer.RotundaPoint.y, 5, 1e-9);
  // The door faces west, so the buffer must point east, at 0 degrees. The cab leg therefore stops
  // one buffer length short of the door, at x = 27.
  EXPECT_NEAR(modAngle(buffer.Angle), 0, 1e-9);
  EXPECT_NEAR(docked.Poses[2].RotundaPoint.x, 27, 1e-9);
  // The bridge's own slots keep its parked pose.
  EXPECT_NEAR(bridge_->Poses[3].RotundaPoint.x, 24, 1e-9);
  EXPECT_NEAR(bridge_->Poses[3].RotundaPoint.y, 0, 1e-9);
}

// A door faces its own angle turned a quarter outwards from the aircraft's
// side: left (y > 0) by +90 degrees, right by -90, plus the line's angle.
// The cab leg ends the buffer's 1 m out from the door along that direction.
TEST_F(DockingTest, ADoorFacesOutwardsFromItsSideOfTheAircraft) {
  struct Case {
    const char* name;
    double y, angle;  // metres, degrees
    sPoint cabEnd;
    double bufferAngle;  // degrees
  };
  // In the first case the cab ends at 1 m from (28, 5) along 210 degrees, which is (27.13, 4.5),
  // and the buffer points back along 30. On the right side the cab has to end beyond the door, at
  // x = 33, and the buffer points west.
  const Case cases[] = {
      // At (28, 5), facing 30 + 90 + 90 = 210 degrees.
      {"left, turned 30 degrees", 2, 30, {28 - std::cos(Radians(30)), 4.5, 0}, 30},
      // At (32, 5), facing 0 - 90 + 90 = 0 degrees.
      {"right", -2, 0, {33, 5, 0}, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored offsets and angles are in the stand's own units, so metres and degrees are
    // converted before they are written.
    front_->Data.y = Metres(c.y);
    front_->Data.Angle = Degrees(c.angle);
    aircraft_->Doors[0] = {front_->UniqueID, bridge_->UniqueID, 0, 0};
    DockStandAircraft(stand_, nullptr, nullptr, nullptr);
    const DockedBridge& docked = aircraft_->DockedBridges[4];
    ASSERT_EQ(docked.Valid, 1);
    EXPECT_NEAR(docked.Poses[2].RotundaPoint.x, c.cabEnd.x, 1e-9);
    EXPECT_NEAR(docked.Poses[2].RotundaPoint.y, c.cabEnd.y, 1e-9);
    // Wrapping the difference and taking its size lets 180 and -180 degrees count as the same
    // direction.
    EXPECT_NEAR(std::fabs(modAngle(docked.Poses[3].Angle - Radians(c.bufferAngle))), 0, 1e-9);
  }
}

TEST_F(DockingTest, ADoorNamingNoBridgeIsCountedButNotDocked) {
  aircraft_->Doors[2] = {front_->UniqueID, 9, 0, 0};
  aircraft_->Doors[3] = {0, bridge_->UniqueID, 0, 0};  // no door: no slot
  DockStandAircraft(stand_, line_, nullptr, nullptr);
  // The unknown bridge number 9 still takes an entry and keeps its count and id, but the entry
  // isn't valid because there is no pose to compute. The door slot with a door id of 0 is skipped
  // even though its bridge exists, so no second entry appears.
  EXPECT_EQ(aircraft_->DockedBridges[4].DockedDoors, 1);
  EXPECT_EQ(aircraft_->DockedBridges[4].BridgeUniqueID, 9);
  EXPECT_EQ(aircraft_->DockedBridges[4].Valid, 0);
  EXPECT_EQ(aircraft_->DockedBridges[3].DockedDoors, 0);
}

TEST_F(DockingTest, AStandsFactorOfZeroScalesDoorOffsetsAsOne) {
  // The same bridge and doors with every length in micrometres, which a
  // factor of 0 takes as drawing units.
  stand_->HostData.DBUToDUFactorDistance = 0;
  // The bridge from SetUp was built in metres under the old factor. It is released before its
  // replacement is added.
  FreeStandBridge(bridge_);
  const BoardingBridgeLimit turning = Physical(Degrees(-90), Degrees(90));
  // The helper turns metres into micrometres, so 5e-6 is stored as 5. The limits are given without
  // Metres because they are already stored values. The parked end at 24 confirms that the shape is
  // the same as before.
  bridge_ = AddBridge(stand_, {{0, 5e-6}, {0, 15e-6, 0, Physical(10, 40), turning},
                               {kLegCabBuffer, 3e-6, 0, Physical(0, 100), turning, 1e-6}});
  EXPECT_NEAR(bridge_->Poses[3].RotundaPoint.x, 24, 1e-9);
  front_->Data.x = -5;
  front_->Data.y = 2;
  aircraft_->Doors[0] = {front_->UniqueID, bridge_->UniqueID, 0, 0};
  DockStandAircraft(stand_, nullptr, nullptr, nullptr);
  // With the offsets taken one to one, the door lies at (28, 5) again. If a factor of 0 were
  // applied as it stands, the offsets would vanish and the door would fall on the stop point.
  EXPECT_EQ(aircraft_->DockedBridges[4].Valid, 1);
  EXPECT_NEAR(aircraft_->DockedBridges[4].Poses[3].RotundaPoint.x, 28, 1e-9);
  EXPECT_NEAR(aircraft_->DockedBridges[4].Poses[3].RotundaPoint.y, 5, 1e-9);
}

TEST_F(DockingTest, RecalculatingCountsAndDocks) {
  EXPECT_EQ(RecalculateAirportStand(nullptr), -1);
  aircraft_->Doors[0] = {front_->UniqueID, bridge_->UniqueID, 0, 0};
  const int16_t before = stand_->HostData.UpdateCounter;
  // A leg's edited pose stays; its links come back.
  bridge_->Poses[0].HorizontalAngle = Radians(10);
  for (BoardingBridgeLegPose& slot : bridge_->Poses) slot.Leg = nullptr;
  ASSERT_EQ(RecalculateAirportStand(stand_), 1);
  EXPECT_EQ(stand_->HostData.UpdateCounter, before + 1);
  EXPECT_EQ(UsedPoseSlots(bridge_->Poses), 4);
  // The first leg, 5 long, now ends at y = 0.87. This shows that positions are computed again from
  // the edited angle, after the links are back and in the same call that docks the aircraft.
  EXPECT_NEAR(bridge_->Poses[0].RotundaPoint.y, 5 * std::sin(Radians(10)), 1e-9);
  EXPECT_EQ(aircraft_->DockedBridges[4].Valid, 1);
}

}  // namespace
