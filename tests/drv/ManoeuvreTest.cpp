// Manoeuvres: the hands-off drive, the replay of plans and its stops,
// section snapshots and the trial drives, and the planners of a vehicle with
// one steered end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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
  // A bearing section driven 40 steps straight on from the path's last
  // point, which is where it starts.
  PathSection* DrivenStraight(PathHeader* path) {
    PathSection* section = Section(path, kCommandBearing);
    section->StartPoint = LastPoint(path);
    double left = 40 * step_;
    while (left > 0 && DriveTrialChunk(path, section, 0, &left, step_) == 1) {
    }
    EXPECT_LE(left, 0) << "the drive stopped short";
    return section;
  }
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
  // Grips recorded by an earlier run are no longer valid once the section
  // has no points; the turn side and the negative-side bit stay.
  section->RequestedDriveFlags = 0x04 | 0x08 | 0x20 | kDriveTurnLeft;
  PathSection* next = Section(path, kCommandSteered);
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_EQ(Count(path->Points), 1);
  EXPECT_EQ(section->StatusFlags, kSectionFailed);
  EXPECT_EQ(section->RequestedDriveFlags, 0x20 | kDriveTurnLeft);
  EXPECT_EQ(Distance(section->RequestedPoint, FirstPoint(path)->Location[kReverse]), 0);
  EXPECT_TRUE(next->StatusFlags & kSectionFailed);
}

// A step that is not finite fails the section through the guard, which
// leaves the section unclosed: the next section keeps no start.
TEST_F(ManoeuvreTest, AStepThatIsNotFiniteFailsTheSectionAlone) {
  PathHeader* path = Truck();
  FirstPoint(path)->PhysicalSteeringAngle = std::numeric_limits<double>::quiet_NaN();
  PathSection* section = Section(path, kCommandHandsOff);
  section->RequestedLengthInDU = 2;
  PathSection* next = Section(path, kCommandSteered);
  next->StartPoint = nullptr;
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_TRUE(section->StatusFlags & kSectionFailed);
  EXPECT_EQ(next->StartPoint, nullptr);
  EXPECT_EQ(next->StatusFlags & kSectionFailed, 0);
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

// With both overturns the plan is: swing out against the turn until the
// wheels are 20 degrees off, the turn, the overshoot, and the run back onto
// the bearing with the lock reversed. Marks carry the turn side g (+1 left,
// -1 right): g for the swing and the turn, 2g for the overshoot and the run.
// Replayed, the side grip is the front wheel on the side of g where the
// swing begins (the truck faces +x from the origin, the front axle at its
// datum, track 2.5), its line the start's wheel heading (0); the forward
// grip's line is the bearing the turn ended on.
TEST_F(ManoeuvreTest, OverturnsMarkTheirStepsAndPlaceTheGrips) {
  struct Case {
    const char* Name;
    int32_t Side;
    double Degrees;
    int32_t G;
  };
  const double a = 20 * kDegree;
  for (const Case& c : {Case{"to the left", kDriveTurnLeft, 90, 1}, Case{"to the right", kDriveTurnRight, -90, -1}}) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    FirstModel(path)->MaxOverturnAngle = 20000;
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedDriveFlags = kDriveStaysBearing | c.Side;
    section->RequestedSideOverturnInDU = 2;
    section->RequestedForwardOverturnInDU = 2;
    section->RequestedBearing = c.Degrees * kDegree;
    section->StartPoint = LastPoint(path);
    ManoeuvrePlan plan{};
    ASSERT_EQ(PlanManoeuvreSteerLeading(path, section, a, &plan), 1);
    const int32_t marks[] = {c.G, c.G, 2 * c.G, 2 * c.G};
    const int32_t turns[] = {1, 0, 1, 1};
    const int32_t steering[] = {-c.G, c.G, c.G, -c.G};
    for (int32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(plan.Steps[i].StepActive, 1);
      EXPECT_EQ(plan.Steps[i].OverturnMark, marks[i]);
      EXPECT_EQ(plan.Steps[i].HoldBearing, 0);
      EXPECT_EQ(plan.Steps[i].TurnToBearing, turns[i]);
      EXPECT_EQ(fsign(plan.Steps[i].StepSteeringAngle), steering[i]);
    }
    EXPECT_EQ(plan.Steps[4].StepActive, 0);
    EXPECT_NEAR(plan.Steps[0].StepBearing, -c.G * a, 1e-12);
    EXPECT_NEAR(plan.Steps[3].StepBearing, c.Degrees * kDegree, 1e-12);
    EXPECT_NEAR(plan.Steps[3].EndDistanceInDU, SectionBudget(section), 1e-9 * SectionBudget(section));

    section->RequestedBearing = 0;
    ASSERT_EQ(TurnOnto(path, section, c.Degrees * kDegree), 1);
    EXPECT_EQ(section->RequestedDriveFlags & 0x2c, c.G < 0 ? 0x2c : 0x0c);
    const sPoint& start = UnitLocationsOf(FirstPoint(path))[0].Point;
    const sPoint& grip = section->RequestedSideOverturnGripPoint;
    EXPECT_NEAR(grip.x, start.x, 1e-9);
    EXPECT_NEAR(grip.y, start.y - c.G * 1.25, 1e-9);
    EXPECT_NEAR(section->RequestedSideOverturnGripLineAngle, 0, 1e-12);
    EXPECT_NEAR(section->RequestedForwardOverturnGripLineAngle, c.Degrees * kDegree, 1e-12);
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

// A target beside the drive 3.3 steps on (and a hundredth) cuts the fourth
// step at its foot. A target behind the start is nearest the first segment
// at the start: the first step is dropped and no step of no length takes its
// place, so the drive ends where it began.
TEST_F(ManoeuvreTest, TrimCutsAStraightDriveAtTheFootOfThePerpendicular) {
  struct Case {
    const char* Name;
    double Steps, Beyond;        // the target along the drive: steps and drawing units
    double EndSteps, EndBeyond;  // where the drive ends, likewise
    int32_t Points;
  };
  const Case cases[] = {
      {"beside the fourth step", 3.3, 0.01, 3.3, 0.01, 5},
      {"behind the start", -2, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    const sPoint start = LastPoint(path)->Location[0];
    PathSection* section = DrivenStraight(path);
    const sPoint target{start.x + c.Steps * step_ + c.Beyond, start.y + 0.7, 0};
    ManoeuvrePlan plan{};
    int32_t cursor = 0;
    AddManoeuvreStep(path, section, &plan, &cursor, 0, 0, 0);
    ASSERT_EQ(TrimToNearestApproach(path, section, &target, &plan), 1);
    const sPoint& end = LastPoint(path)->Location[0];
    const double x = start.x + c.EndSteps * step_ + c.EndBeyond;
    EXPECT_NEAR(end.x, x, 1e-9 * std::fabs(x));
    EXPECT_NEAR(end.y, start.y, 1e-9);
    EXPECT_EQ(Count(path->Points), c.Points);
    EXPECT_DOUBLE_EQ(plan.Steps[0].EndDistanceInDU, LastPoint(path)->DistanceFromStartofPathInDU);
    EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, c.EndSteps * step_ + c.EndBeyond, 1e-9);
    EXPECT_FALSE(plan.Steps[1].StepActive);
    Drop(path);
  }
}

// A straight drive of 40 steps whose nearest approach is at its 10th point,
// with one point later on moved next to the target (a drive that comes back
// round). A segment barely nearer than the best (squared distance 0.09 down
// to 0.04) takes over only while fewer than 25 segments have been counted
// since the best; after that only one nearer by more than 1.0 does.
// The drive is then cut back to the best point's step (each foot lies at the
// step's end, so the step is kept whole).
TEST_F(ManoeuvreTest, TrimTakesALaterApproachOnlyWithinItsWindowOrWhenClearlyNearer) {
  struct Case {
    const char* Name;
    int32_t After;   // segments after the 10th point's
    double Side;     // the target's distance beside the 10th point
    double Left;     // the moved point's distance from the target
    int32_t EndsAt;  // in steps
  };
  const Case cases[] = {
      {"barely nearer, 24 segments on", 24, 0.3, 0.2, 34},
      {"barely nearer, 25 segments on", 25, 0.3, 0.2, 10},
      {"clearly nearer, 25 segments on", 25, 1.2, 0, 35},
      {"clearly nearer, 26 segments on", 26, 1.2, 0, 36},
      // 1.44 down to 0.09 and to 0.49: nearer by 1.35 and by 0.95.
      {"nearer by more than 1, 25 segments on", 25, 1.2, 0.3, 35},
      {"nearer by less than 1, 25 segments on", 25, 1.2, 0.7, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    PathSection* section = DrivenStraight(path);
    PathPoint* tenth = section->StartPoint;
    for (int32_t i = 0; i < 10; ++i) tenth = NextPoint(tenth);
    const sPoint target{tenth->Location[0].x, tenth->Location[0].y + c.Side, 0};
    PathPoint* moved = tenth;
    for (int32_t i = 0; i < c.After; ++i) moved = NextPoint(moved);
    moved->Location[0] = {target.x, target.y - c.Left, 0};
    ASSERT_EQ(TrimToNearestApproach(path, section, &target, nullptr), 1);
    EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, c.EndsAt * step_, 1e-9);
    Drop(path);
  }
}

// The plan is cut where the trimmed drive ends (3.3 steps): the step that
// ends at or beyond it ends there and the plan stops after it; a plan that
// ends before it is stretched to it.
TEST_F(ManoeuvreTest, TrimCutsThePlanWhereTheDriveNowEnds) {
  struct Case {
    const char* Name;
    double Ends[3];  // in steps; 0: no step
    double Cut[2];   // the first two steps' ends afterwards, in steps
  };
  const Case cases[] = {
      {"inside the second step", {1, 5, 10}, {1, 3.3}},
      {"beyond the last step", {1, 2, 0}, {1, 3.3}},
      {"inside the first step", {4, 5, 10}, {3.3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    const sPoint start = LastPoint(path)->Location[0];
    PathSection* section = DrivenStraight(path);
    ManoeuvrePlan plan{};
    for (int32_t i = 0; i < 3; ++i) {
      plan.Steps[i].StepActive = c.Ends[i] != 0;
      plan.Steps[i].EndDistanceInDU = c.Ends[i] * step_;
    }
    const sPoint target{start.x + 3.3 * step_, start.y + 0.7, 0};
    ASSERT_EQ(TrimToNearestApproach(path, section, &target, &plan), 1);
    EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, 3.3 * step_, 1e-9);
    for (int32_t i = 0; i < 2; ++i) EXPECT_NEAR(plan.Steps[i].EndDistanceInDU, c.Cut[i] * step_, 1e-9);
    const int32_t kept = c.Cut[1] != 0 ? 2 : 1;
    EXPECT_EQ(plan.Steps[kept].StepActive, 0);
    EXPECT_EQ(plan.Steps[kept].EndDistanceInDU, 0);
    Drop(path);
  }
}

// Only a section stepped with the pass-target flag takes the place it reached
// as its point; a section with a following one keeps its point otherwise.
TEST_F(ManoeuvreTest, PassTargetFlagTakesTheReachedPlace) {
  for (int32_t pass : {0, 1}) {
    SCOPED_TRACE(pass);
    PathHeader* path = Truck();
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedBearing = 90 * kDegree;
    section->StopFlags = kStopBearing;
    section->RequestedPoint = {123, 456, 0};
    section->StartPoint = LastPoint(path);
    Section(path, kCommandSteered);
    ASSERT_EQ(DriveManoeuvre(path, section, pass), 1);
    const sPoint expected = pass ? LastPoint(path)->Location[0] : sPoint{123, 456, 0};
    EXPECT_EQ(section->RequestedPoint.x, expected.x);
    EXPECT_EQ(section->RequestedPoint.y, expected.y);
    Drop(path);
  }
}

// A target inside the turning circle: the turn circles until its guard ends
// it, and neither the overshoot nor the final run follows it.
TEST_F(ManoeuvreTest, ACirclingTurnEndsThePlan) {
  PathHeader* path = Truck();
  FirstModel(path)->MaxOverturnAngle = 20000;
  PathSection* section = Section(path, kCommandPointBearing);
  const sPoint& start = FirstPoint(path)->Location[0];
  section->RequestedPoint = {start.x + 2, start.y + 3, 0};
  section->RequestedForwardOverturnInDU = 2;
  section->StartPoint = LastPoint(path);
  ManoeuvrePlan plan{};
  ASSERT_EQ(PlanManoeuvreSteerLeading(path, section, 20 * kDegree, &plan), 1);
  EXPECT_EQ(plan.Steps[0].StepActive, 1);
  EXPECT_EQ(plan.Steps[0].OverturnMark, 1);
  EXPECT_EQ(plan.Steps[0].TurnToBearing, 0);
  EXPECT_EQ(plan.Steps[1].StepActive, 0);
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

// The approach before the turn is searched until the run along the bearing
// passes the point: the drive ends at the point with the steered wheels on
// the bearing, whatever the turn.
TEST_F(ManoeuvreTest, ABearingTurnThatMustPassAPointSearchesItsApproach) {
  struct Case {
    const char* name;
    double degrees;
    sPoint point;
  };
  const Case cases[] = {
      {"a quarter turn", 90, {25, 30, 0}},
      {"a turn of 60 degrees", 60, {30, 20, 0}},
      {"a turn of 120 degrees", 120, {30, 20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Truck();
    ManoeuvreTracing() = {};
    PathSection* section = Section(path, kCommandBearing);
    section->RequestedBearing = c.degrees * kDegree;
    section->RequestedPoint = c.point;
    section->StopFlags = kStopPassTarget;
    ASSERT_EQ(CalculateSectionSteps(path, section, 0), 1);
    EXPECT_GT(ManoeuvreTracing().ApproachPasses, 0);
    EXPECT_LE(Distance(LastPoint(path)->Location[0], c.point), 10 * FirstModel(path)->MaxDriveToErrorInDU);
    EXPECT_NEAR(modAngle(Wheels(path, section, LastPoint(path)) - c.degrees * kDegree), 0, 1e-4);
    Drop(path);
  }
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

TEST_F(ManoeuvreTest, JackknifeSetPoint) {
  struct Case {
    const char* Name;
    double Lock;
    double Limit;
    double Steering;
    double Articulation;
  };
  const double f = std::sqrt(std::pow(4.2 / std::tan(0.66 * 30 * kDegree), 2) + 0.36);
  const double r = std::sqrt(std::pow(9 / std::sin(0.66 * kHalfPi), 2) - 0.36);
  // With a 40 degree limit, 66 % of it (26.4 degrees) is below the settled
  // asin(9 / f) (50.4 degrees): the steady state comes from the limit.
  const double r40 = std::sqrt(std::pow(9 / std::sin(0.66 * 40 * kDegree), 2) - 0.36);
  const Case cases[] = {
      {"the trailer settles", 30, kHalfPi, 0.66 * 30 * kDegree, std::asin(9 / f)},
      // The hitch circle is smaller than the trailer's cut-in: the steady
      // state comes from the articulation limit.
      {"the trailer cannot reach it", 40, kHalfPi, std::atan(4.2 / r), 0.66 * kHalfPi},
      {"the trailer settles beyond its limit", 30, 40 * kDegree, std::atan(4.2 / r40), 0.66 * 40 * kDegree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = TractorAndTrailer();
    SpineUnitOf(path, 1)->MaxArticulationAngle = c.Limit;
    CalculatedModelMode* reverse = FirstModel(path)->Modes[kReverse];
    reverse->MaxLockAngle = c.Lock * kDegree;
    reverse->MaximumLockFactor = 1;
    PathSection* section = Section(path, kCommandBearing, kReverse);
    double steering = 0;
    double articulation = 0;
    ASSERT_EQ(CalcJackknifeSetPoint(path, section, &steering, &articulation), 1);
    EXPECT_NEAR(steering, c.Steering, 1e-6);
    EXPECT_NEAR(articulation, c.Articulation, 1e-6);
    Drop(path);
  }
  EXPECT_NEAR(f, 11.681368, 1e-6);
  EXPECT_NEAR(std::asin(9 / f), 0.879559, 1e-6);
  EXPECT_NEAR(std::atan(4.2 / r), 0.382524, 1e-6);
  EXPECT_NEAR(std::atan(4.2 / r40), 0.204681, 1e-6);
}

TEST_F(ManoeuvreTest, CircleLineCrossingPicksByTheSweepFromTheTarget) {
  // Centre at the origin, target on +x: the line x = -t crosses at (0, 1)
  // and (0, -1); counter-clockwise the first met is (0, 1) at a quarter turn.
  const sPoint centre{0, 0, 0};
  const sPoint target{1, 0, 0};
  const sPoint start{0, -3, 0};
  const sPoint end{0, -2, 0};
  struct Case {
    int32_t CounterClockwise;
    double Angle;
    double Distance;
  };
  for (const Case& c : {Case{1, kHalfPi, 3}, Case{0, kHalfPi, 1}}) {
    SCOPED_TRACE(c.CounterClockwise);
    double angle = 0;
    double distance = 0;
    int32_t within = -1;
    ASSERT_EQ(CircleLineCrossing(&start, &end, &centre, &target, c.CounterClockwise, &angle, &distance, &within), 1);
    EXPECT_NEAR(angle, c.Angle, 1e-12);
    EXPECT_NEAR(distance, c.Distance, 1e-12);
    EXPECT_EQ(within, 0);
  }
  const sPoint far{5, -3, 0};
  const sPoint farEnd{5, -2, 0};
  double angle = 0;
  double distance = 0;
  EXPECT_EQ(CircleLineCrossing(&far, &farEnd, &centre, &target, 1, &angle, &distance, nullptr), -1);
}

TEST_F(ManoeuvreTest, CircleLineCrossingOnTheSegment) {
  // The segment from (0, -2) to (0, 2) holds both crossings of the unit
  // circle; the distance from its end is negative, back towards its start.
  const sPoint centre{0, 0, 0};
  const sPoint target{1, 0, 0};
  const sPoint start{0, -2, 0};
  const sPoint end{0, 2, 0};
  struct Case {
    int32_t CounterClockwise;
    double Angle;
    double Distance;
  };
  for (const Case& c : {Case{1, kHalfPi, -1}, Case{0, kHalfPi, -3}}) {
    SCOPED_TRACE(c.CounterClockwise);
    double angle = 0;
    double distance = 0;
    int32_t within = -1;
    ASSERT_EQ(CircleLineCrossing(&start, &end, &centre, &target, c.CounterClockwise, &angle, &distance, &within), 1);
    EXPECT_NEAR(angle, c.Angle, 1e-12);
    EXPECT_NEAR(distance, c.Distance, 1e-12);
    EXPECT_EQ(within, 1);
  }
}

TEST_F(ManoeuvreTest, ArcLengthClockwiseSweepsFromTheFirstAngle) {
  struct Case {
    int32_t Swap;
    double A;
    double B;
    double Length;
  };
  // Radius 2; the sweep from a to b, or from b to a when swapped.
  const Case cases[] = {
      {0, 0, -kHalfPi, 3 * kPi},
      {1, 0, -kHalfPi, kPi},
      {0, 0.3, 0.3, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(ArcLengthClockwise(2, c.Swap, c.A, c.B), c.Length, 1e-12);
}

TEST_F(ManoeuvreTest, DistanceToNearestOnSegmentIsMeasuredFromTheFirstPoint) {
  PathHeader* path = Truck();
  PathPoint* p = FirstPoint(path);
  PathSection* section = Section(path, kCommandBearing);
  section->StartPoint = p;
  double left = 4;
  ASSERT_EQ(DriveTrialChunk(path, section, 0, &left, 4), 1);
  PathPoint* q = LastPoint(path);
  // Reversed, the truck runs along +x from its reverse reference: the
  // segment is 4 long on the x axis, seen from P's reverse location.
  const sPoint& a = p->Location[kReverse];
  ASSERT_NEAR(q->Location[kReverse].x - a.x, 4, 1e-9);
  ASSERT_NEAR(q->Location[kReverse].y - a.y, 0, 1e-9);
  struct Case {
    const char* Name;
    sPoint Offset;
    double Distance;
  };
  const Case cases[] = {
      {"beside the segment", {1, 5, 0}, 1},
      {"behind its start", {-3, 1, 0}, 0},
      {"beyond its end", {13, -1, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const sPoint target{a.x + c.Offset.x, a.y + c.Offset.y, 0};
    EXPECT_NEAR(DistanceToNearestOnSegment(p, q, &target), c.Distance, 1e-9);
  }
  EXPECT_EQ(DistanceToNearestOnSegment(p, nullptr, &a), 0);
  Drop(path);
}

TEST_F(ManoeuvreTest, ArticulatedReversingOntoABearing) {
  struct Case {
    const char* Name;
    bool ThreeUnits;
    double Degrees;
  };
  const Case cases[] = {
      {"to the left", false, 60},
      {"to the right", false, -60},
      {"three units", true, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = c.ThreeUnits ? NewPath(library_, AddTractorTwoSemiTrailers(library_).Vehicle)
                                    : TractorAndTrailer();
    PathSection* section = Section(path, kCommandBearing, kReverse);
    section->RequestedDriveFlags = kDriveStaysBearing;
    const double bearing = modAngle(UnitLocationsOf(FirstPoint(path))[1].Angle + c.Degrees * kDegree);
    ASSERT_EQ(TurnOnto(path, section, bearing), 1);
    const PathPoint* last = LastPoint(path);
    EXPECT_TRUE(last->StatusFlags & kPointHeadingReached);
    EXPECT_NEAR(modAngle(UnitLocationsOf(last)[1].Angle - bearing), 0, 1e-4);
    EXPECT_EQ(last->PhysicalSteeringAngle, 0);
    EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
    EXPECT_EQ(section->StatusFlags & kSectionFailed, 0);
    // Every unit behind the second follows it step by step: none snaps.
    for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p)) {
      for (int32_t u = 2; u < UnitCountOf(path); ++u)
        ASSERT_LT(std::fabs(modAngle(UnitLocationsOf(p)[u].Angle - UnitLocationsOf(PreviousPoint(p))[u].Angle)), 0.05);
    }
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, ArticulatedReversingOnABearingMetByStraightening) {
  PathHeader* path = TractorAndTrailer();
  PathSection* section = Section(path, kCommandBearing, kReverse);
  section->RequestedDriveFlags = kDriveStaysBearing;
  const double bearing = UnitLocationsOf(FirstPoint(path))[1].Angle;
  ASSERT_EQ(TurnOnto(path, section, bearing), 1);
  EXPECT_NEAR(section->TotalLengthInDU, SectionBudget(section), 1e-9 * SectionBudget(section));
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) {
    ASSERT_EQ(p->PhysicalSteeringAngle, 0);
    ASSERT_NEAR(modAngle(UnitLocationsOf(p)[1].Angle - bearing), 0, 1e-12);
  }
}

// A step that does not move the vehicle ends the drive instead of being
// taken again and again: with no step length the drive takes one step.
TEST_F(ManoeuvreTest, AStepOfNoLengthEndsADriveAtAnArticulation) {
  PathHeader* path = TractorAndTrailer();
  PathSection* section = Section(path, kCommandBearing, kReverse);
  section->StartPoint = LastPoint(path);
  section->Model->StorageIntervalInDU = 0;
  EXPECT_EQ(DriveAtArticulation(path, section, 0.1, 0.05, 3 * step_), 1);
  EXPECT_EQ(section->TotalSteps, 1);
  EXPECT_EQ(section->TotalLengthInDU, 0);
  section->Model->StorageIntervalInDU = step_;
  Drop(path);
}

class ArticulatedTurnTest : public ManoeuvreTest {
 protected:
  void SetUp() override {
    ManoeuvreTest::SetUp();
    // Where the steered axle circles in the left jack-knife: the centre of
    // three steered-axle points on the steady circle.
    PathHeader* path = TractorAndTrailer();
    PathSection* section = Section(path, kCommandBearing, kReverse);
    section->StartPoint = LastPoint(path);
    ASSERT_EQ(CalcJackknifeSetPoint(path, section, &theta_, &phi_), 1);
    double budget = SectionBudget(section);
    ASSERT_EQ(SteerToArticulation(path, section, theta_, phi_, &budget), 1);
    entry_ = section->TotalLengthInDU;
    ASSERT_EQ(DriveAtArticulation(path, section, theta_, phi_, 3 * step_), 1);
    sPoint a[3];
    PathPoint* p = LastPoint(path);
    for (int32_t k = 2; k >= 0; --k, p = PreviousPoint(p)) a[k] = Axle(path, p);
    const double d = 2 * (a[0].x * (a[1].y - a[2].y) + a[1].x * (a[2].y - a[0].y) + a[2].x * (a[0].y - a[1].y));
    auto sq = [](const sPoint& q) { return q.x * q.x + q.y * q.y; };
    centre_.x = (sq(a[0]) * (a[1].y - a[2].y) + sq(a[1]) * (a[2].y - a[0].y) + sq(a[2]) * (a[0].y - a[1].y)) / d;
    centre_.y = (sq(a[0]) * (a[2].x - a[1].x) + sq(a[1]) * (a[0].x - a[2].x) + sq(a[2]) * (a[1].x - a[0].x)) / d;
    radius_ = Distance(a[2], centre_);
    Drop(path);
  }
  // A reverse turn to a point taken on its own, without the trim.
  PathHeader* TurnTo(const sPoint& target) {
    PathHeader* path = TractorAndTrailer();
    PathSection* section = Section(path, kCommandPointBearing, kReverse);
    section->StartPoint = LastPoint(path);
    section->RequestedPoint = target;
    section->RequestedDriveFlags = kDriveTurnLeft;
    double budget = SectionBudget(section);
    EXPECT_EQ(DriveArticulatedReverseTurn(path, section, 1, 0, &budget), 1);
    return path;
  }
  double Articulation(const PathPoint* p) {
    return modAngle(UnitLocationsOf(p)[0].Angle - UnitLocationsOf(p)[1].Angle);
  }
  double theta_ = 0;
  double phi_ = 0;
  double entry_ = 0;
  double radius_ = 0;
  sPoint centre_{};
};

TEST_F(ArticulatedTurnTest, ATargetAtTheCentreDrivesOnlyTheEntry) {
  PathHeader* path = TurnTo(centre_);
  const PathPoint* last = LastPoint(path);
  EXPECT_NEAR(last->PhysicalSteeringAngle, theta_, 1e-4);
  EXPECT_NEAR(Articulation(last), phi_, 1e-4);
  EXPECT_NEAR(LastSection(path)->TotalLengthInDU, entry_, 1e-9);
}

// A target behind and to the left, between where straightening at once and
// straightening after the entry would take the trailer, is reached by
// switching from the jack-knife on the entry; after the switch the vehicle
// reverses straight for all that is left of the section's length. Stopping
// at the steered heading belongs to a turn onto a bearing, not to one
// towards a point: with or without it the whole length is driven and the
// vehicle ends straight.
TEST_F(ArticulatedTurnTest, AfterTheSwitchToAPointTheRestIsDrivenStraight) {
  struct Case {
    const char* what;
    sPoint offset;  // of the target from the reverse reference; the vehicle faces +x
    int32_t stops;
  };
  const Case cases[] = {
      {"20 m back, 6 m left", {-20, 6, 0}, 0},
      {"20 m back, 6 m left, stopping at the steered heading", {-20, 6, 0}, kStopSteeredHeading},
      {"40 m back, 12 m left, stopping at the steered heading", {-40, 12, 0}, kStopSteeredHeading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathHeader* path = TractorAndTrailer();
    const sPoint reference = FirstPoint(path)->Location[kReverse];
    PathSection* section = Section(path, kCommandPointBearing, kReverse);
    section->StartPoint = LastPoint(path);
    section->RequestedPoint = {reference.x + c.offset.x, reference.y + c.offset.y, 0};
    section->RequestedDriveFlags = kDriveTurnLeft;
    section->StopFlags = c.stops;
    double budget = SectionBudget(section);
    const double length = budget;
    EXPECT_EQ(DriveArticulatedReverseTurn(path, section, 1, 0, &budget), 1);
    EXPECT_EQ(budget, 0);
    EXPECT_NEAR(LastSection(path)->TotalLengthInDU, length, 1e-6);
    EXPECT_NEAR(Articulation(LastPoint(path)), 0, 1e-9);
    Drop(path);
  }
}

TEST_F(ArticulatedTurnTest, ATargetInsideTheCircleHoldsTheCircle) {
  const sPoint target{centre_.x + radius_ / 2, centre_.y, 0};
  PathHeader* path = TurnTo(target);
  const PathPoint* last = LastPoint(path);
  EXPECT_NEAR(last->PhysicalSteeringAngle, theta_, 1e-4);
  EXPECT_NEAR(Articulation(last), phi_, 1e-4);
  EXPECT_GT(LastSection(path)->TotalLengthInDU, entry_ + step_);
  // Still on the circle, and one step past the target's bearing from the
  // centre: after the entry the circle is held for the arc, at the steered
  // axle's radius, from where the reverse reference stands one step into
  // the circle round to the target's bearing (0), and for one step more.
  // Reversing with left lock the vehicle goes clockwise round the centre.
  EXPECT_NEAR(Distance(Axle(path, const_cast<PathPoint*>(last)), centre_), radius_, 1e-6 * radius_);
  const PathPoint* circling = FirstPoint(path);
  while (circling && circling->DistanceFromStartofPathInDU < entry_ + step_ - 1e-9) circling = NextPoint(circling);
  ASSERT_NE(circling, nullptr);
  auto bearing = [&](const PathPoint* p) {
    const sPoint a = Axle(path, const_cast<PathPoint*>(p));
    return std::atan2(a.y - centre_.y, a.x - centre_.x);
  };
  EXPECT_LT(modAngle(bearing(NextPoint(circling)) - bearing(circling)), 0);
  const sPoint& reference = circling->Location[kReverse];
  const double from = std::atan2(reference.y - centre_.y, reference.x - centre_.x);
  const double sweep = std::fmod(from + 2 * kTwoPi, kTwoPi);
  EXPECT_NEAR(LastSection(path)->TotalLengthInDU, entry_ + radius_ * sweep + step_, 1e-6 * radius_);
}

// Reversing a tractor and semi-trailer to targets, driven end to end. The
// trailer's body runs 12 m past its one axle, so the reverse reference at its
// end swings wider than the steered axle: targets beside the vehicle are
// reached by holding the circle until the straightening crosses them.
// Targets are given from the reverse reference, the vehicle facing +x (left
// is +y). A bearing turn's target is where the same turn ends without one,
// moved back along the start's heading (3 m unless the case says), so that
// only a straight approach of that length before the turn reaches it.
TEST_F(ManoeuvreTest, ArticulatedReversingToTargets) {
  struct Case {
    const char* Name;
    int32_t Command;
    sPoint Offset;   // of a point target
    double Degrees;  // a bearing turn's bearing from the trailer's heading
    int32_t Side;    // a bearing turn's side
    int32_t Stops;
    bool Reached;   // the point, within the model's drive-to error
    bool Approach;  // reached by a straight approach before the turn
    double Back = 3;  // a bearing turn's target: this far back from where the plain turn ends
  };
  const Case cases[] = {
      {"behind and left", kCommandPointBearing, {-20, 12, 0}, 0, 0, kStopTargetPoint, true, false},
      {"behind and right", kCommandPointBearing, {-20, -12, 0}, 0, 0, kStopTargetPoint, true, false},
      {"beside and left, from the circle", kCommandPointBearing, {7.7, 22.1, 0}, 0, 0, kStopTargetPoint, true, false},
      {"beside and right, from the circle", kCommandPointBearing, {7.7, -22.1, 0}, 0, 0, kStopTargetPoint, true,
       false},
      {"straight behind, on the heading", kCommandPointBearing, {-20, 0, 0}, 0, 0, kStopTargetPoint, true, false},
      {"a turn to the right stopping at a point", kCommandBearing, {}, 90, kDriveTurnRight,
       kStopPassTarget | kStopSteeredHeading, true, true},
      {"a turn to the left stopping at a point", kCommandBearing, {}, -90, kDriveTurnLeft,
       kStopPassTarget | kStopSteeredHeading, true, true},
      // A short approach: the first pass ends a fraction of a millimetre
      // beyond the point, more than the drive-to error; the second pass,
      // shorter by that much but still under a metre, ends on it.
      {"a turn to the right stopping at a point 0.8 m back", kCommandBearing, {}, 90, kDriveTurnRight,
       kStopPassTarget | kStopSteeredHeading, true, true, 0.8},
      {"a turn to the left stopping at a point 0.8 m back", kCommandBearing, {}, -90, kDriveTurnLeft,
       kStopPassTarget | kStopSteeredHeading, true, true, 0.8},
      // Reversing on along the bearing uses the whole budget: no approach
      // can be driven, and the turn stays as driven.
      {"a turn reversing on beside its point", kCommandBearing, {}, 90, kDriveTurnRight, kStopPassTarget, false,
       false},
      {"inside the steered axle's circle", kCommandPointBearing, {10.7, 5, 0}, 0, 0, kStopTargetPoint, false, false},
  };
  library_builder::TractorDimensions tractor;
  tractor.Wheelbase = 4200000;
  tractor.CouplingOffset = 3600000;
  library_builder::SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  trailer.RearGroup = 9000000;
  trailer.BodyLength = 22000000;
  const auto vehicle = [&] {
    PathHeader* path = NewPath(library_, library_builder::AddTractorSemiTrailer(library_, tractor, trailer).Vehicle);
    step_ = FirstModel(path)->StorageIntervalInDU;
    return path;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = vehicle();
    const double heading = UnitLocationsOf(FirstPoint(path))[1].Angle;
    const double bearing = modAngle(heading + c.Degrees * kDegree);
    const sPoint reference = FirstPoint(path)->Location[kReverse];
    sPoint target{reference.x + c.Offset.x, reference.y + c.Offset.y, 0};
    if (c.Command == kCommandBearing) {
      PathHeader* plain = vehicle();
      PathSection* turn = Section(plain, kCommandBearing, kReverse);
      turn->StartPoint = LastPoint(plain);
      turn->RequestedBearing = bearing;
      turn->RequestedDriveFlags = c.Side;
      turn->StopFlags = kStopSteeredHeading;
      ASSERT_EQ(CalculateSectionSteps(plain, turn, 0), 1);
      const sPoint end = LastPoint(plain)->Location[kReverse];
      target = {end.x + c.Back * std::cos(heading), end.y + c.Back * std::sin(heading), 0};
      Drop(plain);
    }
    PathSection* section = Section(path, c.Command, kReverse);
    section->StartPoint = LastPoint(path);
    section->RequestedPoint = target;
    section->RequestedBearing = bearing;
    section->RequestedDriveFlags = c.Side;
    section->StopFlags = c.Stops;
    ManoeuvreTracing() = {};
    ASSERT_EQ(CalculateSectionSteps(path, section, 0), 1);
    EXPECT_EQ(section->StatusFlags & kSectionFailed, 0);
    const PathPoint* last = LastPoint(path);
    const double miss = Distance(last->Location[kReverse], target);
    const double tolerance = FirstModel(path)->MaxDriveToErrorInDU;
    if (c.Reached) {
      EXPECT_LT(miss, tolerance);
      EXPECT_TRUE(last->StatusFlags & kPointTargetReached);
    } else {
      EXPECT_GT(miss, tolerance);
      EXPECT_FALSE(last->StatusFlags & kPointTargetReached);
    }
    if (c.Command == kCommandBearing || c.Offset.y == 0) {
      EXPECT_LT(std::fabs(modAngle(UnitLocationsOf(last)[1].Angle - bearing)), 1e-4);
      EXPECT_TRUE(last->StatusFlags & kPointHeadingReached);
    }
    EXPECT_EQ(ManoeuvreTracing().ApproachPasses > 0, c.Approach);
    // Within the articulation limit all the way, and as long as its steps.
    const double limit = UnitsMaxArticulationAngle(path, section->Model, 1, 0);
    double length = 0;
    int32_t steps = 0;
    for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p), ++steps) {
      const UnitLocation* u = UnitLocationsOf(p);
      EXPECT_EQ(p->StatusFlags & kPointOverArticulated, 0);
      EXPECT_LE(std::fabs(modAngle(u[0].Angle - u[1].Angle)), limit + 1e-9);
      length += p->StepLengthInDU;
      EXPECT_NEAR(p->DistanceFromStartofPathInDU, length, 1e-9);
    }
    EXPECT_GT(steps, 0);
    EXPECT_EQ(section->TotalSteps, steps);
    EXPECT_NEAR(section->TotalLengthInDU, length, 1e-9);
    Drop(path);
  }
}

TEST_F(ManoeuvreTest, ArticulatedReversingRefusesOtherSteering) {
  struct Case {
    const char* Name;
    int32_t SteeredUnit;
    int32_t RearSteered;
  };
  for (const Case& c : {Case{"unit 0 rear steered", 0, 1}, Case{"unit 1 steered", 1, 0}}) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = TractorAndTrailer();
    SpineVehicle* vehicle = path->SpineVehicle;
    vehicle->SteeredSpineUnit = c.SteeredUnit;
    SpineUnitOf(path, 0)->RearSteered = c.RearSteered;
    PathSection* section = Section(path, kCommandBearing, kReverse);
    section->StartPoint = LastPoint(path);
    ManoeuvrePlan plan{};
    EXPECT_EQ(PlanArticulatedReverse(path, section, &plan), -1);
    EXPECT_TRUE(section->StatusFlags & kSectionFailed);
    EXPECT_EQ(Count(path->Points), 1);
    vehicle->SteeredSpineUnit = 0;
    SpineUnitOf(path, 0)->RearSteered = 0;
    Drop(path);
  }
}

// A reach that cannot be met: the lead-in search stops once the lead-in
// would be longer than the budget.
TEST_F(ManoeuvreTest, OverturnLeadInIsBoundedByTheBudget) {
  PathHeader* path = Truck();
  PathModel* model = FirstModel(path);
  model->MaxOverturnAngle = 20000;
  model->MaxPathSectionLength = 20 * model->StorageInterval;
  PathSection* section = Section(path, kCommandBearing);
  section->RequestedDriveFlags = kDriveStaysBearing;
  section->RequestedSideOverturnInDU = 1e6;
  ManoeuvreTracing() = {};
  TurnOnto(path, section, 90 * kDegree);
  EXPECT_EQ(model->MaxPathSectionSteps, 20);
  EXPECT_LE(ManoeuvreTracing().LeadInProbes, 21);
  EXPECT_LE(section->TotalLengthInDU, SectionBudget(section));
}

}  // namespace
