// Manoeuvres: the hands-off drive, the replay of plans and its stops,
// section snapshots and the trial drives, and the planners of a vehicle with
// one steered end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PathTestSupport.h"
#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

constexpr double kDegree = kPi / 180;

class ManoeuvreTest : public PathTest {
 protected:
  PathHeader* Truck() {
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    step_ = FirstModel(path)->StorageIntervalInDU;
    return path;
  }
  PathHeader* TractorAndTrailer() {
    PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
    step_ = FirstModel(path)->StorageIntervalInDU;
    return path;
  }
  PathSection* Section(PathHeader* path, int32_t command, int32_t direction = kForwards) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = command;
    section->Direction = direction;
    section->DriveMode = 0;
    return section;
  }
  // A bearing section set up by the path command, stepped without the reset
  // that would turn it into a point-and-bearing section.
  int32_t TurnOnto(PathHeader* path, PathSection* section, double bearing) {
    if (PathCommand(path, ']', 1, bearing, 0, 0, 0, section) != 1) return -2;
    return RecalculatePath(path, section, 0, 0, 0, 0);
  }
  double Wheels(PathHeader* path, PathSection* section, PathPoint* point) {
    return GetSteeredWheelsBearing(path, section, point);
  }
  sPoint Axle(PathHeader* path, PathPoint* point) {
    sPoint out{};
    GetSteeredAxlePoint(path, nullptr, point, &out);
    return out;
  }
  double step_ = 0;
};

TEST_F(ManoeuvreTest, HandsOffWithTheSteeredEndTrailingFailsAtOnce) {
  PathHeader* path = Truck();
  PathSection* section = Section(path, kCommandHandsOff, kReverse);
  section->RequestedLengthInDU = 5;
  section->StatusFlags = kSectionHeadingStop;
  PathSection* next = Section(path, kCommandSteered);
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_EQ(Count(path->Points), 1);
  EXPECT_EQ(section->StatusFlags, kSectionFailed);
  EXPECT_EQ(Distance(section->RequestedPoint, FirstPoint(path)->Location[kReverse]), 0);
  EXPECT_TRUE(next->StatusFlags & kSectionFailed);
}

TEST_F(ManoeuvreTest, HandsOffFollowsTheStartWheelHeading) {
  struct Case {
    const char* Name;
    double Length;  // 0: the section budget
  };
  for (const Case& c : {Case{"a length", 10.3}, Case{"no length", 0}}) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    PathPoint* first = FirstPoint(path);
    first->PhysicalSteeringAngle = first->VirtualSteeringAngle = 0.3;
    PathSection* section = Section(path, kCommandHandsOff);
    section->RequestedLengthInDU = c.Length;
    CalculateSectionSteps(path, section, 0);
    const sPoint start = Axle(path, first);
    const double heading = Wheels(path, section, first);
    for (PathPoint* p = NextPoint(first); p; p = NextPoint(p)) {
      const sPoint axle = Axle(path, p);
      ASSERT_LE(DistanceToBearing(&start, heading, &axle), 1e-9 * std::max(1.0, Distance(start, axle)));
    }
    const double wanted = c.Length != 0 ? c.Length : SectionBudget(section);
    EXPECT_NEAR(section->TotalLengthInDU, wanted, 1e-9 * wanted);
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, LeadingPlannerTurnsOntoBearings) {
  for (double degrees : {30.0, 90.0, 179.0, -90.0}) {
    SCOPED_TRACE(degrees);
    PathHeader* path = Truck();
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedDriveFlags = kDriveStaysBearing;
    const double bearing = degrees * kDegree;
    // The plan alone first: at most three steps, and the path untouched.
    section->RequestedBearing = bearing;
    section->StopFlags = kStopBearing;
    ManoeuvrePlan plan{};
    ASSERT_EQ(PlanManoeuvreSteerLeading(path, section, 0, &plan), 1);
    EXPECT_TRUE(plan.Steps[0].StepActive);
    EXPECT_FALSE(plan.Steps[3].StepActive);
    EXPECT_EQ(Count(path->Points), 1);
    section->RequestedBearing = 0;
    ASSERT_EQ(TurnOnto(path, section, bearing), 1);
    PathPoint* last = LastPoint(path);
    EXPECT_NEAR(modAngle(Wheels(path, section, last) - bearing), 0, 1e-4);
    EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
    EXPECT_EQ(section->StatusFlags & kSectionFailed, 0);
    Drop(path);
  }
}

// A bearing section that must pass a point: its plan is cut at the nearest
// approach, so the whole plan is driven.
TEST_F(ManoeuvreTest, PlanReplayStopsAtTheLengthOrAtTheEndOfThePlan) {
  struct Case {
    const char* Name;
    int32_t StopFlags;
    double Length;
    bool WholePlan;
  };
  const Case cases[] = {
      {"a length shorter than the plan", kStopBearing | kStopLength, 5.1, false},
      {"a plan cut at a target point", kStopPassTarget, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedBearing = 90 * kDegree;
    section->RequestedPoint = {20, 40, 0};
    section->StopFlags = c.StopFlags;
    section->RequestedLengthInDU = c.Length;
    ASSERT_EQ(CalculateSectionSteps(path, section, 0), 1);
    const PathPoint* last = LastPoint(path);
    if (c.Length != 0) {
      EXPECT_NEAR(section->TotalLengthInDU, c.Length, 1e-12);
    }
    EXPECT_EQ((last->StatusFlags & kPointLengthDriven) != 0, c.WholePlan);
    EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, OverturnGripsNeedAnOverturnAngle) {
  for (int32_t angle : {0, 20000}) {
    SCOPED_TRACE(angle);
    PathHeader* path = Truck();
    FirstModel(path)->MaxOverturnAngle = angle;
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedDriveFlags = kDriveStaysBearing;
    section->RequestedSideOverturnInDU = 2;
    section->RequestedForwardOverturnInDU = 2;
    ASSERT_EQ(TurnOnto(path, section, 90 * kDegree), 1);
    EXPECT_EQ(section->RequestedDriveFlags & 0x0c, angle == 0 ? 0 : 0x0c);
    EXPECT_NEAR(modAngle(Wheels(path, section, LastPoint(path)) - 90 * kDegree), 0, 1e-4);
    if (angle != 0) {
      // The side grip is the right front wheel where the swing begins: the
      // truck swings out to the right before it turns left.
      const sPoint& grip = section->RequestedSideOverturnGripPoint;
      EXPECT_LT(grip.y, 0);
    }
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, SnapshotsTakeTrialDrivesBack) {
  PathHeader* path = Truck();
  PathSection* before = Section(path, kCommandSteered);
  before->RequestedLengthInDU = 2;
  ASSERT_EQ(CalculateSectionSteps(path, before, 0), 1);
  PathSection* section = Section(path, kCommandBearing);
  section->StartPoint = LastPoint(path);
  const int32_t points = Count(path->Points);
  std::vector<unsigned char> sectionBytes(sizeof(PathSection));
  std::memcpy(sectionBytes.data(), section, sizeof(PathSection));
  SectionSnapshot snapshot{};
  ASSERT_EQ(SaveSectionSnapshot(path, section, &snapshot), 1);
  std::vector<unsigned char> pointBytes(HeaderOf(LastPoint(path))->Size);
  std::memcpy(pointBytes.data(), LastPoint(path), pointBytes.size());
  for (double steering : {0.3, -0.2}) {
    SCOPED_TRACE(steering);
    section->RequestedSteeringAngle = steering;
    section->StatusFlags = kSectionHeadingStop;
    double left = 12 * step_;
    while (left > 0) ASSERT_EQ(DriveTrialChunk(path, section, 0, &left, step_), 1);
    ASSERT_EQ(Count(path->Points), points + 12);
    ASSERT_EQ(RestoreSectionSnapshot(path, section, &snapshot), 1);
    // Dropping stops at the point of the section before.
    EXPECT_EQ(Count(path->Points), points);
    EXPECT_EQ(std::memcmp(section, sectionBytes.data(), sizeof(PathSection)), 0);
    EXPECT_EQ(std::memcmp(LastPoint(path), pointBytes.data(), pointBytes.size()), 0);
  }
  EXPECT_EQ(ReleaseSectionSnapshot(&snapshot), 1);
  EXPECT_EQ(snapshot.SavedPoint, nullptr);
}

TEST_F(ManoeuvreTest, PlannersLeaveThePathAsTheyFoundIt) {
  struct Case {
    const char* Name;
    int32_t Command;
    int32_t Direction;
    bool Leading;
  };
  const Case cases[] = {
      {"leading to a bearing", kCommandBearing, kForwards, true},
      {"leading to a point", kCommandPointBearing, kForwards, true},
      {"trailing to a bearing", kCommandBearing, kReverse, false},
      {"trailing to a point", kCommandPointBearing, kReverse, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    PathSection* section = Section(path, c.Command, c.Direction);
    section->RequestedBearing = 2.0;
    section->RequestedPoint = {-12, 15, 0};
    section->StopFlags = c.Command == kCommandBearing ? kStopBearing : kStopTargetPoint;
    section->StartPoint = LastPoint(path);
    std::vector<unsigned char> sectionBytes(sizeof(PathSection));
    std::memcpy(sectionBytes.data(), section, sizeof(PathSection));
    std::vector<unsigned char> pointBytes(HeaderOf(LastPoint(path))->Size);
    std::memcpy(pointBytes.data(), LastPoint(path), pointBytes.size());
    ManoeuvrePlan plan{};
    ASSERT_EQ(c.Leading ? PlanManoeuvreSteerLeading(path, section, 0, &plan)
                        : PlanManoeuvreSteerTrailing(path, section, &plan),
              1);
    EXPECT_TRUE(plan.Steps[0].StepActive);
    EXPECT_EQ(Count(path->Points), 1);
    EXPECT_EQ(std::memcmp(section, sectionBytes.data(), sizeof(PathSection)), 0);
    EXPECT_EQ(std::memcmp(LastPoint(path), pointBytes.data(), pointBytes.size()), 0);
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, TrimCutsAStraightDriveAtTheFootOfThePerpendicular) {
  PathHeader* path = Truck();
  PathSection* section = Section(path, kCommandBearing);
  section->StartPoint = LastPoint(path);
  const sPoint start = LastPoint(path)->Location[0];
  double left = 40 * step_;
  while (left > 0) ASSERT_EQ(DriveTrialChunk(path, section, 0, &left, step_), 1);
  const sPoint target{start.x + 3.3 * step_ + 0.01, start.y + 0.7, 0};
  ManoeuvrePlan plan{};
  int32_t cursor = 0;
  AddManoeuvreStep(path, section, &plan, &cursor, 0, 0, 0);
  ASSERT_EQ(TrimToNearestApproach(path, section, &target, &plan), 1);
  const sPoint& end = LastPoint(path)->Location[0];
  EXPECT_NEAR(end.x, target.x, 1e-9 * std::fabs(target.x));
  EXPECT_NEAR(end.y, start.y, 1e-9);
  EXPECT_EQ(Count(path->Points), 5);
  EXPECT_DOUBLE_EQ(plan.Steps[0].EndDistanceInDU, LastPoint(path)->DistanceFromStartofPathInDU);
  EXPECT_FALSE(plan.Steps[1].StepActive);
}

TEST_F(ManoeuvreTest, PointAndBearingReachesItsPoint) {
  struct Case {
    const char* Name;
    sPoint Target;
    bool Reached;
  };
  const Case cases[] = {
      {"ahead and to the left", {30, 20, 0}, true},
      {"straight ahead", {20, 0, 0}, true},
      // Inside the turning circle: the turn circles until its guard ends it,
      // well within the budget, and the drive is cut where it came nearest.
      {"inside the turning circle", {2, 3, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    ManoeuvreTracing() = {};
    PathSection* section = Section(path, kCommandNone);
    const sPoint& start = FirstPoint(path)->Location[0];
    const sPoint target{start.x + c.Target.x, start.y + c.Target.y, 0};
    ASSERT_EQ(PathCommand(path, 'a', 0, 0, target.x, target.y, 0, section), 1);
    const PathPoint* last = LastPoint(path);
    if (c.Reached) {
      EXPECT_TRUE(last->StatusFlags & kPointTargetReached);
      EXPECT_LE(Distance(last->Location[0], target), FirstModel(path)->MaxDriveToErrorInDU);
      // The first build already ends on the point.
      EXPECT_EQ(ManoeuvreTracing().ApproachPasses, 0);
    }
    EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
    EXPECT_LT(section->TotalLengthInDU, SectionBudget(section) / 2);
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, ABearingTurnThatMustPassAPointSearchesItsApproach) {
  PathHeader* path = Truck();
  ManoeuvreTracing() = {};
  PathSection* section = Section(path, kCommandBearing);
  section->RequestedBearing = 90 * kDegree;
  section->RequestedPoint = {25, 30, 0};
  section->StopFlags = kStopPassTarget;
  ASSERT_EQ(CalculateSectionSteps(path, section, 0), 1);
  EXPECT_GT(ManoeuvreTracing().ApproachPasses, 0);
  EXPECT_LE(Distance(LastPoint(path)->Location[0], {25, 30, 0}), 10 * FirstModel(path)->MaxDriveToErrorInDU);
}

TEST_F(ManoeuvreTest, TrailingPlannerReversesOntoABearing) {
  PathHeader* path = Truck();
  PathSection* section = Section(path, kCommandBearing, kReverse);
  section->RequestedDriveFlags = kDriveStaysBearing;
  const double bearing = modAngle(UnitLocationsOf(FirstPoint(path))[0].Angle + 60 * kDegree);
  ASSERT_EQ(TurnOnto(path, section, bearing), 1);
  const PathPoint* last = LastPoint(path);
  EXPECT_NEAR(modAngle(UnitLocationsOf(last)[0].Angle - bearing), 0, 1e-4);
  EXPECT_EQ(last->PhysicalSteeringAngle, 0);
  EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
}

TEST_F(ManoeuvreTest, PlannersRefuseASteeredUnitOtherThanTheFirst) {
  PathHeader* path = TractorAndTrailer();
  path->SpineVehicle->SteeredSpineUnit = 1;
  for (int32_t direction : {kForwards, kReverse}) {
    SCOPED_TRACE(direction);
    PathSection* section = Section(path, kCommandBearing, direction);
    section->StartPoint = LastPoint(path);
    ManoeuvrePlan plan{};
    EXPECT_EQ(direction == kForwards ? PlanManoeuvreSteerLeading(path, section, 0, &plan)
                                     : PlanManoeuvreSteerTrailing(path, section, &plan),
              -1);
    EXPECT_TRUE(section->StatusFlags & kSectionFailed);
    EXPECT_FALSE(plan.Steps[0].StepActive);
  }
  path->SpineVehicle->SteeredSpineUnit = 0;
}

}  // namespace
