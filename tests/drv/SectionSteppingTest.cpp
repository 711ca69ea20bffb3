// Standard stepping of sections: steered sections over a length, target
// points reached, cut at a fraction or passed, the steering limit and the
// section budget, several stops at one step, the lead-unit loop of a
// reversing tractor and semi-trailer, failures and their spread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PathTestSupport.h"
#include "drv/DRV_SectionSteps.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class SectionSteppingTest : public PathTest {
 protected:
  PathHeader* Truck() {
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    step_ = FirstModel(path)->StorageIntervalInDU;
    return path;
  }
  PathSection* Steered(PathHeader* path, double steering, double length) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = steering;
    section->RequestedLengthInDU = length;
    return section;
  }
  PathSection* Target(PathHeader* path, const sPoint& point, int32_t direction = kForwards) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandTargetPoint;
    section->Direction = direction;
    section->RequestedPoint = point;
    return section;
  }
  // The forward path line point of the first point moved ahead along +x.
  sPoint Ahead(PathHeader* path, double distance, double aside = 0) {
    const sPoint start = FirstPoint(path)->Location[0];
    return {start.x + distance, start.y + aside, 0};
  }

  double step_ = 0;
};

TEST_F(SectionSteppingTest, SteeredLengthEndsWithAHalfStep) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, 2.5 * step_);
  PathSection* next = CreatePathSection(path, nullptr, nullptr);
  ASSERT_EQ(RecalculatePath(path, section, 0, 0, 0, 0), 1);
  ASSERT_EQ(Count(path->Points), 4);
  const PathPoint* last = LastPoint(path);
  EXPECT_DOUBLE_EQ(last->StepLengthInDU, 0.5 * step_);
  EXPECT_DOUBLE_EQ(PreviousPoint(last)->StepLengthInDU, step_);
  EXPECT_TRUE(last->StatusFlags & kPointLengthDriven);
  EXPECT_EQ(section->TotalSteps, 3);
  EXPECT_DOUBLE_EQ(section->TotalLengthInDU, 2.5 * step_);
  EXPECT_DOUBLE_EQ(last->DistanceFromStartofPathInDU, 2.5 * step_);
  // Closed: the next section starts where it ended.
  EXPECT_EQ(section->StatusFlags & kSectionFailed, 0);
  EXPECT_EQ(next->StartPoint, last);
  EXPECT_TRUE(section->StopFlags & kStopLength);
}

TEST_F(SectionSteppingTest, NoLengthTakesNoStep) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, 0);
  PathSection* next = CreatePathSection(path, nullptr, nullptr);
  next->StartPoint = nullptr;
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), 1);
  EXPECT_EQ(Count(path->Points), 1);
  EXPECT_EQ(next->StartPoint, nullptr);
}

TEST_F(SectionSteppingTest, TargetPointsAreReachedExactly) {
  struct Case {
    const char* Name;
    double Ahead;
    int32_t Points;
    double Length;
  };
  const Case cases[] = {
      {"within the error at the first step", 0.25 + 0.5e-4, 2, 0.25},
      {"a fraction of a step ahead", 0.35, 3, 0.35},
      {"many steps ahead", 10.1, 42, 10.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    const sPoint target = Ahead(path, c.Ahead);
    PathSection* section = Target(path, target);
    EXPECT_EQ(RecalculatePath(path, section, 0, 0, 0, 0), 1);
    const PathPoint* last = LastPoint(path);
    EXPECT_EQ(Count(path->Points), c.Points);
    EXPECT_TRUE(last->StatusFlags & kPointTargetReached);
    EXPECT_LE(Distance(last->Location[0], target), FirstModel(path)->MaxDriveToErrorInDU);
    EXPECT_NEAR(section->RequestedLengthInDU, section->TotalLengthInDU, 1e-12);
    EXPECT_NEAR(section->TotalLengthInDU, c.Length, 1e-4);
    EXPECT_EQ(section->RequestedSteeringAngle, 0);
    Drop(path);
  }
}

TEST_F(SectionSteppingTest, RigidTruckReachesATargetAside) {
  PathHeader* path = Truck();
  const sPoint target = Ahead(path, 20, 5);
  PathSection* section = Target(path, target);
  ASSERT_EQ(RecalculatePath(path, section, 0, 0, 0, 0), 1);
  const PathPoint* last = LastPoint(path);
  EXPECT_LE(Distance(last->Location[0], target), FirstModel(path)->MaxDriveToErrorInDU);
  EXPECT_TRUE(last->StatusFlags & kPointTargetReached);
  EXPECT_GT(section->RequestedSteeringAngle, 0);  // to the left
  EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
}

TEST_F(SectionSteppingTest, SteeringLimitHasATolerance) {
  struct Case {
    double Beyond;
    int32_t Status;
  };
  for (const Case& c : {Case{1e-6, 1}, Case{3e-6, -1}}) {
    SCOPED_TRACE(c.Beyond);
    PathHeader* path = Truck();
    for (PathModelSteering& s : FirstModel(path)->Steering) s.SelectedMode = 0;
    CalculateModelValues(path, FirstModel(path));
    PathSection* section = Steered(path, 0, 2 * step_);
    const double limit = RestrictRequestedSteeringAngle(path, section->Model, section, 0, kForwards, 0, 1, 1.0);
    section->RequestedSteeringAngle = limit + c.Beyond;
    FirstPoint(path)->PhysicalSteeringAngle = limit + c.Beyond;
    EXPECT_EQ(CalculateSectionSteps(path, section, 0), c.Status);
    EXPECT_EQ((LastPoint(path)->StatusFlags & kPointOverSteered) != 0, c.Status == -1);
    Drop(path);
  }
}

TEST_F(SectionSteppingTest, SectionBudgetFailsTheSectionAndTheRest) {
  PathHeader* path = Truck();
  PathModel* model = FirstModel(path);
  model->MaxPathSectionLength = 2000000;  // 8 steps
  PathSection* section = Steered(path, 0, 5);
  PathSection* next = Steered(path, 0, 1);
  PathSection* last = Steered(path, 0, 1);
  EXPECT_EQ(RecalculatePath(path, section, 0, 0, 0, 0), -1);
  EXPECT_TRUE(LastPoint(path)->StatusFlags & kPointSectionTooLong);
  EXPECT_EQ(section->TotalSteps, 8);
  for (const PathSection* s : {section, next, last}) EXPECT_TRUE(s->StatusFlags & kSectionFailed);
  EXPECT_EQ(Count(path->Points), 9);
  // A target section that never arrives ends the same way.
  PathHeader* far = Truck();
  FirstModel(far)->MaxPathSectionLength = 2000000;
  PathSection* target = Target(far, Ahead(far, 30));
  EXPECT_EQ(RecalculatePath(far, target, 0, 0, 0, 0), -1);
  EXPECT_TRUE(LastPoint(far)->StatusFlags & kPointSectionTooLong);
  // A target section keeps its target, also where it failed.
  EXPECT_EQ(target->RequestedPoint.x, Ahead(far, 30).x);
  EXPECT_EQ(target->RequestedPoint.y, Ahead(far, 30).y);
}

// The budget counts steps too: 2 x MaxPathSectionSteps steps fail the
// section as too long, one fewer does not; and the length, failing at
// MaxPathSectionSteps x the step length exactly.
TEST_F(SectionSteppingTest, TheBudgetCountsStepsAndLength) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, 100 * step_);
  ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
  PathPoint* point = LastPoint(path);
  const int32_t most = section->Model->MaxPathSectionSteps;
  const double budget = most * step_;
  struct Case {
    const char* what;
    int32_t steps;
    double length;
    int32_t status;
  };
  const Case cases[] = {
      {"one step short of twice the steps", 2 * most - 1, step_, 1},
      {"twice the steps", 2 * most, step_, -1},
      {"just short of the length", 1, std::nextafter(budget, 0.0), 1},
      {"the whole length", 1, budget, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    section->TotalSteps = c.steps;
    section->TotalLengthInDU = c.length;
    section->StopFlags = 0;
    point->StatusFlags &= ~kPointSectionTooLong;
    int32_t stops = 0;
    EXPECT_EQ(DriveSteeredStep(path, section, 0, &stops, 50 * step_, 1), c.status);
    EXPECT_EQ(point->StatusFlags & kPointSectionTooLong, c.status == -1 ? kPointSectionTooLong : 0);
  }
}

TEST_F(SectionSteppingTest, SeveralStopsAtOneStepSetAllTheirBits) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, step_);
  ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
  section->StopFlags = kStopLength | kStopBearing | kStopTargetPoint;
  section->RequestedPoint = LastPoint(path)->Location[0];
  int32_t stops = 0;
  EXPECT_EQ(DriveSteeredStep(path, section, 0, &stops, 0, 1), 1);
  EXPECT_EQ(stops, 3);  // the length, the settled steering, the target
  const int32_t flags = LastPoint(path)->StatusFlags;
  EXPECT_TRUE(flags & kPointLengthDriven);
  EXPECT_TRUE(flags & kPointTargetReached);
  EXPECT_TRUE(flags & kPointSteeringSettled);
}

// A reversing truck that passes its target 0.4 of the way along its second
// step: the step is taken again, cut to that share, by the steered unit, and
// the section's requested point becomes the new point's reverse path line
// point. A retaken step that succeeds arrives (0x200, the requested length
// is the length driven); one that is refused (no steered step in reverse
// under calculation mode 3) leaves the vehicle where it stood before the
// step, and the requested point there, without arriving.
TEST_F(SectionSteppingTest, APassedTargetCutsTheLastStepAndTakesItsPlace) {
  struct Case {
    const char* name;
    bool refused;
  };
  for (const Case& c : {Case{"retaken", false}, Case{"refused", true}}) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Truck();
    // The reverse path line on the rear axle, 5 behind the forward one.
    FirstModel(path)->UnitOffset[kReverse].PathUnitOffsetType = 21;
    CalculateModelValues(path, FirstModel(path));
    PathSection* section = Steered(path, 0, 100 * step_);
    section->Direction = kReverse;
    ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
    const PathPoint* before = LastPoint(path);
    const sPoint stood = before->Location[kReverse];
    ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
    const sPoint reached = LastPoint(path)->Location[kReverse];
    ASSERT_NEAR(Distance(LastPoint(path)->Location[kForwards], reached), 5, 1e-9);
    const sPoint target{stood.x + 0.4 * (reached.x - stood.x), stood.y + 0.4 * (reached.y - stood.y), 0};
    section->StopFlags = kStopPassTarget;
    section->RequestedPoint = target;
    if (c.refused) FirstModel(path)->Modes[kReverse]->CalculationMode = 3;
    int32_t stops = 0;
    EXPECT_EQ(DriveSteeredStep(path, section, 0, &stops, 98 * step_, 1), c.refused ? -1 : 1);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(Count(path->Points), 3);
    const PathPoint* last = LastPoint(path);
    const sPoint place = c.refused ? stood : target;
    EXPECT_NEAR(last->Location[kReverse].x, place.x, 1e-9);
    EXPECT_NEAR(last->Location[kReverse].y, place.y, 1e-9);
    EXPECT_EQ(section->RequestedPoint.x, last->Location[kReverse].x);
    EXPECT_EQ(section->RequestedPoint.y, last->Location[kReverse].y);
    EXPECT_EQ(last->StatusFlags & kPointTargetReached, c.refused ? 0 : kPointTargetReached);
    if (!c.refused) {
      EXPECT_NEAR(last->StepLengthInDU, 0.4 * step_, 1e-9);
      EXPECT_NEAR(section->RequestedLengthInDU, 1.4 * step_, 1e-9);
    }
    Drop(path);
  }
}

// A steered section that ends the path leaves its end as its requested
// point; one followed by another keeps the point it was given.
TEST_F(SectionSteppingTest, TheLastSectionTakesItsEndAsItsRequestedPoint) {
  PathHeader* path = Truck();
  PathSection* first = Steered(path, 0.2, 2 * step_);
  first->RequestedPoint = {-99, -98, 0};
  PathSection* last = Steered(path, 0.2, 2.5 * step_);
  last->RequestedPoint = {-99, -98, 0};
  ASSERT_EQ(RecalculatePath(path, first, 0, 0, 0, 0), 1);
  EXPECT_EQ(first->RequestedPoint.x, -99);
  EXPECT_EQ(first->RequestedPoint.y, -98);
  const PathPoint* end = LastPoint(path);
  EXPECT_EQ(last->RequestedPoint.x, end->Location[kForwards].x);
  EXPECT_EQ(last->RequestedPoint.y, end->Location[kForwards].y);
}

// The stop on a unit's heading (the unit's Angle turned by pi) is met when
// the heading reaches the requested angle between the two points, both ends
// included; the articulation stop when the angle between unit A now and
// unit B at the point before is at least the requested one in magnitude.
TEST_F(SectionSteppingTest, UnitHeadingAndArticulationStops) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0.3, 100 * step_);
  ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
  ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
  PathPoint* point = LastPoint(path);
  const double before = modAngle(UnitLocationsOf(PreviousPoint(point))[0].Angle + kPi);
  const double now = modAngle(UnitLocationsOf(point)[0].Angle + kPi);
  const double turn = modAngle(now - before);
  ASSERT_GT(std::fabs(turn), 1e-4);
  struct Case {
    const char* what;
    int32_t stop;
    double angle;
    int32_t bit;  // 0: not met
  };
  const Case cases[] = {
      {"heading between the points", kStopUnitHeading, before + turn / 2, kPointUnitHeadingReached},
      {"heading at the new point", kStopUnitHeading, now, kPointUnitHeadingReached},
      {"heading at the point before", kStopUnitHeading, before, kPointUnitHeadingReached},
      {"heading not yet reached", kStopUnitHeading, now + turn, 0},
      {"heading a half turn away", kStopUnitHeading, modAngle(before + turn / 2 + kPi), 0},
      {"articulation just reached", kStopArticulation, 0.999 * std::fabs(turn), kPointArticulationStop},
      {"articulation of the other sign", kStopArticulation, -0.999 * std::fabs(turn), kPointArticulationStop},
      {"articulation not reached", kStopArticulation, 1.001 * std::fabs(turn), 0},
      {"articulation reached exactly", kStopArticulation,
       std::fabs(modAngle(UnitLocationsOf(point)[0].Angle - UnitLocationsOf(PreviousPoint(point))[0].Angle)),
       kPointArticulationStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    section->StopFlags = c.stop;
    section->RequestedUnitA = 0;
    section->RequestedUnitB = 0;
    section->RequestedUnitAngle = c.angle;
    point->StatusFlags &= ~(kPointUnitHeadingReached | kPointArticulationStop);
    int32_t stops = 0;
    EXPECT_EQ(DriveSteeredStep(path, section, 0, &stops, 50 * step_, 1), 1);
    EXPECT_EQ(stops, c.bit ? 1 : 0);
    EXPECT_EQ(point->StatusFlags & (kPointUnitHeadingReached | kPointArticulationStop), c.bit);
  }
}

// The stop on the steered wheels' heading: met where the wheels' heading,
// less the requested angle, changes sign between the point before and the
// new one (bit 0x400), but not where that difference wraps at a half turn
// (the wheels point away from the heading there); once the section's
// bearing is reached, met when the requested angle lies within 1e-11 of the
// requested bearing. The truck's wheels stand straight, so their heading is
// the unit's Angle turned by pi.
TEST_F(SectionSteppingTest, SteeredWheelsHeadingStop) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, 100 * step_);
  ASSERT_EQ(TakePathStep(path, section, 0, step_, 1), 1);
  PathPoint* point = LastPoint(path);
  PathPoint* before = PreviousPoint(point);
  struct Case {
    const char* what;
    double was, now;  // the wheels' heading less the requested angle, before and now
    int32_t bearingReached;
    double requested;  // less the requested bearing
    int32_t stops;
  };
  const Case cases[] = {
      {"crossing from the right", -0.1, 0.1, 0, 0, 1},
      {"crossing from the left", 0.1, -0.1, 0, 0, 1},
      {"turning towards it, not there yet", -0.2, -0.1, 0, 0, 0},
      {"passing a half turn away", 3.1, -3.1, 0, 0, 0},
      {"bearing reached, the same angle", 3.1, -3.1, kSectionBearingReached, 0, 1},
      {"bearing reached, another angle", -0.1, 0.1, kSectionBearingReached, 2e-11, 0},
  };
  const double requested = 0.4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    before->PhysicalSteeringAngle = 0;
    point->PhysicalSteeringAngle = 0;
    UnitLocationsOf(before)[0].Angle = modAngle(requested + c.was - kPi);
    UnitLocationsOf(point)[0].Angle = modAngle(requested + c.now - kPi);
    point->StatusFlags &= ~kPointHeadingReached;
    section->StopFlags = kStopSteeredHeading;
    section->StatusFlags = c.bearingReached;
    section->RequestedUnitAngle = requested;
    section->RequestedBearing = requested - c.requested;
    int32_t stops = 0;
    EXPECT_EQ(DriveSteeredStep(path, section, 0, &stops, 50 * step_, 1), 1);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(point->StatusFlags & kPointHeadingReached, c.stops ? kPointHeadingReached : 0);
  }
}

TEST_F(SectionSteppingTest, ReversingTractorAndTrailerLeadsWithTheTrailer) {
  TractorDimensions tractor;
  SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_, tractor, trailer).Vehicle);
  ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
  const PathPoint* first = FirstPoint(path);
  const sPoint start = first->Location[kReverse];
  PathSection* section = Target(path, {start.x - 25, start.y - 4, 0}, kReverse);
  SteppingTrace() = StandardSteppingTrace{};
  const int32_t status = RecalculatePath(path, section, 0, 0, 0, 0);
  EXPECT_EQ(SteppingTrace().LeadUnitLoops, 1);
  EXPECT_LE(SteppingTrace().TwoUnitSearches, 1);
  EXPECT_GT(Count(path->Points), 10);
  EXPECT_EQ(status, 1);
  EXPECT_LE(Distance(LastPoint(path)->Location[kReverse], section->RequestedPoint),
            FirstModel(path)->MaxDriveToErrorInDU);
  EXPECT_TRUE(LastPoint(path)->StatusFlags & kPointTargetReached);
}

// Reversing with the tractor still on opposite lock and the trailer bent the
// other way, under a speed limit on the steering: the tractor first steers
// further, then its steering swings over too fast and the two-unit search
// runs. The steering never had the other sign before in the section, so the
// search backs off to the section's start and probes nothing from there: the
// drive starts again as first driven. Probing from the start instead re-drives
// the whole reversal on other steering.
TEST_F(SectionSteppingTest, TheTwoUnitSearchBacksOffNoFurtherThanTheSteeringsLastTurn) {
  TractorDimensions tractor;
  SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  // A reversal to 12 m back and 8 m aside; a section length of 0.5 m
  // (when given) ends it before the steering swings over.
  auto reverse = [&](int32_t sectionLength) {
    PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_, tractor, trailer).Vehicle);
    PathModel* model = FirstModel(path);
    model->Steering[kReverse].SelectedMode = 1;
    if (sectionLength != 0) model->MaxPathSectionLength = sectionLength;
    CalculateModelValues(path, model);
    const double heading = UnitLocationsOf(FirstPoint(path))[0].Angle;
    EXPECT_EQ(PathCommand(path, '>', 1, heading - 0.2, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(PathCommand(path, '=', 0, -0.3, 0, 0, 0, nullptr), 1);
    const sPoint start = FirstPoint(path)->Location[kReverse];
    PathSection* section = Target(path, {start.x - 12, start.y + 8, 0}, kReverse);
    SteppingTrace() = StandardSteppingTrace{};
    const int32_t status = RecalculatePath(path, section, 0, 0, 0, 0);
    return std::pair{path, status};
  };
  const auto [before, cut] = reverse(500000);
  EXPECT_EQ(cut, -1);
  EXPECT_EQ(SteppingTrace().TwoUnitSearches, 0);
  ASSERT_EQ(Count(before->Points), 4);
  const auto [path, status] = reverse(0);
  EXPECT_EQ(SteppingTrace().TwoUnitSearches, 1);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(LastPoint(path)->StatusFlags & kPointTargetReached);
  // The first steps are those driven before the search: further onto the
  // opposite lock first.
  const PathPoint* kept = FirstPoint(path);
  for (const PathPoint* p = FirstPoint(before); p; p = NextPoint(p), kept = NextPoint(kept)) {
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->PhysicalSteeringAngle, p->PhysicalSteeringAngle);
    EXPECT_EQ(kept->Location[kReverse].x, p->Location[kReverse].x);
    EXPECT_EQ(kept->Location[kReverse].y, p->Location[kReverse].y);
  }
  EXPECT_LT(NextPoint(NextPoint(FirstPoint(path)))->PhysicalSteeringAngle, -0.3);
}

TEST_F(SectionSteppingTest, AnExceptionFailsTheSectionAlone) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, std::numeric_limits<double>::quiet_NaN(), 1);
  PathSection* next = Steered(path, 0, 1);
  next->StatusFlags = kSectionFresh;
  PathPoint* nextStart = next->StartPoint;
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_TRUE(section->StatusFlags & kSectionFailed);
  EXPECT_EQ(next->StatusFlags, kSectionFresh);
  EXPECT_EQ(next->StartPoint, nextStart);
}

TEST_F(SectionSteppingTest, ModelWithoutAStepLengthFailsItsSections) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0, 1);
  FirstModel(path)->StorageInterval = 0;
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_TRUE(section->StatusFlags & kSectionFailed);
  EXPECT_EQ(Count(path->Points), 1);
}

TEST_F(SectionSteppingTest, SectionsAfterAFailedOneAreNotStepped) {
  PathHeader* path = Truck();
  PathSection* first = Steered(path, 0, 1);
  PathSection* second = Steered(path, 0, 1);
  ASSERT_EQ(RecalculatePath(path, first, 0, 0, 0, 0), 1);
  ASSERT_EQ(Count(path->Points), 9);
  // The first section now fails: the second keeps no points of its own.
  FirstModel(path)->MaxPathSectionLength = 500000;
  EXPECT_EQ(RecalculatePath(path, first, 0, 0, 0, 0), -1);
  EXPECT_TRUE(second->StatusFlags & kSectionFailed);
  EXPECT_EQ(second->TotalSteps, 0);
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) EXPECT_NE(p->Section, second);
}

TEST_F(SectionSteppingTest, NoSteppingSectionCountsAsDriven) {
  PathHeader* path = Truck();
  PathSection* first = Steered(path, 0, 1);
  PathSection* kept = CreatePathSection(path, nullptr, nullptr);
  kept->Command = kCommandNoStepping;
  PathSection* last = Steered(path, 0, 0.5);
  EXPECT_EQ(RecalculatePath(path, first, 0, 0, 0, 0), 1);
  EXPECT_EQ(kept->TotalSteps, 0);
  EXPECT_EQ(last->TotalSteps, 2);
  EXPECT_EQ(last->StatusFlags & kSectionFailed, 0);
}

TEST_F(SectionSteppingTest, DraggingStepsOfTheLeadingUnit) {
  // Reversing with the trailer's kingpin turning at a constant angle to its
  // axis: the kingpin runs on a circle of 9 / sin(0.3), and the tractor,
  // pushed at its fifth wheel 0.6 m ahead of its drive axle, follows.
  PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  for (PathModelSteering& s : FirstModel(path)->Steering) s.SelectedMode = 0;
  FirstModel(path)->MaxPathSectionLength = 2000000000;
  CalculateModelValues(path, FirstModel(path));
  PathSection* section = Steered(path, 0.3, 0);
  section->Direction = kReverse;
  double remaining = 200;
  while (remaining > 0) ASSERT_EQ(TakeADraggingUnitStep(path, section, &remaining), 1);
  EXPECT_EQ(section->RequestedSteeringAngle, 0.3);
  const PathPoint* last = LastPoint(path);
  EXPECT_EQ(last->DriveModeUsed, 1);
  const PathPoint* a = PreviousPoint(PreviousPoint(last));
  const PathPoint* b = PreviousPoint(PreviousPoint(a));
  const sPoint k0 = UnitLocationsOf(last)[1].Point;
  sPoint centre;
  Circle3PRadius(&k0, &UnitLocationsOf(a)[1].Point, &UnitLocationsOf(b)[1].Point, &centre);
  const double kingpin = 9 / std::sin(0.3);
  EXPECT_NEAR(Distance(k0, centre), kingpin, 1e-6);
  sPoint axle;
  VectorEnd(&UnitLocationsOf(last)[0].Point, 4.2, UnitLocationsOf(last)[0].Angle, &axle);
  EXPECT_NEAR(Distance(axle, centre), std::sqrt(kingpin * kingpin - 0.36), 0.01);
}

// Pushed straight back, the tractor moves along its own axis: its steered
// axle has no centre of turn, so the step gives it no steering, and the
// step's length is the steered axle's straight path.
TEST_F(SectionSteppingTest, ADraggingStepStraightBackGivesNoSteering) {
  PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  for (PathModelSteering& s : FirstModel(path)->Steering) s.SelectedMode = 0;
  CalculateModelValues(path, FirstModel(path));
  const double step = FirstModel(path)->StorageIntervalInDU;
  PathSection* section = Steered(path, 0, 0);
  section->Direction = kReverse;
  double remaining = 2 * step;
  ASSERT_EQ(TakeADraggingUnitStep(path, section, &remaining), 1);
  const PathPoint* last = LastPoint(path);
  EXPECT_EQ(last->DriveModeUsed, 1);
  EXPECT_EQ(last->PhysicalSteeringAngle, 0);
  EXPECT_NEAR(last->StepLengthInDU, step, 1e-12);
  EXPECT_NEAR(remaining, step, 1e-12);
}

// The same with the hitch 0.8 m behind the towing unit's drive axle, as a car
// tows a caravan: the trailer's coupling still runs on its circle, and the
// drive axle, 0.8 m ahead of it on the towing unit's axis, on the circle
// square to that axis.
TEST_F(SectionSteppingTest, DraggingStepsOfAUnitHitchedBehindItsAxle) {
  TractorDimensions tractor;
  tractor.Wheelbase = 4200000;
  tractor.CouplingOffset = 5000000;
  SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  trailer.RearGroup = 9000000;
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_, tractor, trailer).Vehicle);
  for (PathModelSteering& s : FirstModel(path)->Steering) s.SelectedMode = 0;
  FirstModel(path)->MaxPathSectionLength = 2000000000;
  CalculateModelValues(path, FirstModel(path));
  PathSection* section = Steered(path, 0.3, 0);
  section->Direction = kReverse;
  double remaining = 200;
  while (remaining > 0) ASSERT_EQ(TakeADraggingUnitStep(path, section, &remaining), 1);
  const PathPoint* last = LastPoint(path);
  EXPECT_EQ(last->DriveModeUsed, 1);
  const PathPoint* a = PreviousPoint(PreviousPoint(last));
  const PathPoint* b = PreviousPoint(PreviousPoint(a));
  const sPoint k0 = UnitLocationsOf(last)[1].Point;
  sPoint centre;
  Circle3PRadius(&k0, &UnitLocationsOf(a)[1].Point, &UnitLocationsOf(b)[1].Point, &centre);
  const double hitch = 9 / std::sin(0.3);
  EXPECT_NEAR(Distance(k0, centre), hitch, 1e-6);
  sPoint axle;
  VectorEnd(&UnitLocationsOf(last)[0].Point, 4.2, UnitLocationsOf(last)[0].Angle, &axle);
  EXPECT_NEAR(Distance(axle, centre), std::sqrt(hitch * hitch - 0.64), 0.01);
  EXPECT_NEAR(Distance(axle, k0), 0.8, 1e-9);
}

TEST_F(SectionSteppingTest, TangentialTurnsOnlyForwards) {
  PathHeader* path = Truck();
  FirstModel(path)->Steering[kReverse].SelectedMode = 3;
  CalculateModelValues(path, FirstModel(path));
  PathSection* section = Steered(path, 0.1, 1);
  section->Direction = kReverse;
  EXPECT_EQ(CalculateSectionSteps(path, section, 0), -1);
  EXPECT_EQ(Count(path->Points), 1);
  EXPECT_NE(testing_support::CommandLineCapture().find(u"Tangential turn mode cannot be used in reverse."),
            std::u16string::npos);
}

TEST_F(SectionSteppingTest, BearingsOfTravelAndOfTheWheels) {
  PathHeader* path = Truck();
  PathSection* section = Steered(path, 0.2, 0);
  PathPoint* first = FirstPoint(path);
  first->PhysicalSteeringAngle = 0.2;
  // Facing +x: forwards the steered wheels lead, in reverse the unit.
  EXPECT_NEAR(GetVehiclesBearing(path, section, first, 0), 0.2, 1e-12);
  EXPECT_NEAR(GetSteeredWheelsBearing(path, section, first), 0.2, 1e-12);
  section->Direction = kReverse;
  EXPECT_NEAR(std::fabs(GetVehiclesBearing(path, section, first, 0)), kPi, 1e-12);
  EXPECT_NEAR(GetSteeredWheelsBearing(path, section, first), modAngle(kPi + 0.2), 1e-12);
  sPoint axle;
  GetSteeredAxlePoint(path, nullptr, first, &axle);
  EXPECT_NEAR(axle.x, UnitLocationsOf(first)[0].Point.x, 1e-12);
}

}  // namespace
