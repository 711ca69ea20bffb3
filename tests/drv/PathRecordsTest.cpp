// Path records: a new path with its private vehicle, models and first
// point, the working values of a model, sections, the point pool, copying
// and freeing paths.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "PathTestSupport.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_TurnCircle.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class PathRecordsTest : public PathTest {
 protected:
  // A rigid truck of wheelbase 5 m whose lock is well above 30 degrees.
  RigidTruck AddTruck() {
    RigidTruckDimensions dims;
    dims.KerbRadius = 8000000;
    return AddRigidTruck(library_, dims);
  }
  CalculatedModelMode& Forwards(PathHeader* path) { return *FirstModel(path)->Modes[kForwards]; }

};

int32_t FreePoints(int32_t units) {
  for (void* item = Settings->FreeFloatingPathPoints.Head; item; item = HeaderOf(item)->Next) {
    auto* holder = static_cast<PathPointBufferHolder*>(item);
    if (holder->UnitCount != units) continue;
    int32_t count = 0;
    for (void* point = holder->FreePoints; point; point = HeaderOf(point)->Next) ++count;
    return count;
  }
  return 0;
}

TEST_F(PathRecordsTest, NewPathDrivesItsOwnCopyOfTheVehicle) {
  const RigidTruck truck = AddTruck();
  const int32_t usesBefore = settings_->UsedCounter;
  PathHeader* path = NewPath(library_, truck.Vehicle);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(settings_->UsedCounter, usesBefore + 1);

  // A private pool library that holds the vehicle.
  ASSERT_NE(path->VehicleData, nullptr);
  EXPECT_NE(path->VehicleData, library_);
  EXPECT_EQ(path->VehicleData->DBType, kLibraryInMemoryPool);
  ASSERT_NE(path->SpineVehicle, nullptr);
  const ObjectMapEntry* copy = FindObjectMapStruct(path->VehicleData, path->SpineVehicle->VehicleOMID);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ObjectStructID, kStructIdVehicle);
  EXPECT_EQ(path->SpineVehicle->Header.Parent, path->VehicleData);

  // One model copied from the drawing's default; its reports.
  EXPECT_EQ(Count(path->Models), 1);
  // (The path line's unit numbers are the model's own: 0 and the last unit.)
  PathModel defaults = settings_->DefaultModelSettings;
  defaults.UnitOffset[kForwards].PathUnitNumber = 0;
  defaults.UnitOffset[kReverse].PathUnitNumber = 0;
  EXPECT_EQ(CompareModelSettings(FirstModel(path), &defaults), 1);
  EXPECT_EQ(Count(path->MainReports), Count(settings_->MainReports));

  // A first point facing +x, its own ring of sharers.
  ASSERT_EQ(Count(path->Points), 1);
  const PathPoint* first = FirstPoint(path);
  EXPECT_EQ(first->Section, nullptr);
  EXPECT_EQ(first->Model, FirstModel(path));
  for (int32_t i = 0; i <= UnitCountOf(path); ++i) EXPECT_EQ(UnitLocationsOf(first)[i].Angle, kPi);
  EXPECT_NEAR(UnitLocationsOf(first)[0].EFCutInPtOffset, 5.0, 1e-12);
  // The rear axle lies 5 m along +x... behind the truck, which faces +x: at -5.
  EXPECT_NEAR(UnitLocationsOf(first)[1].Point.x, -SpineUnitOf(path, 0)->RearCouplingOffset, 1e-12);
  EXPECT_EQ(path->NextSharer, path);
  EXPECT_EQ(path->PreviousSharer, path);
  EXPECT_NE(path->ScratchPoint, nullptr);

  Drop(path);
  EXPECT_EQ(settings_->UsedCounter, usesBefore);
}

// A side view (vertical clearance) has no chassis: the copied reports switch
// their chassis sub-reports off and the profile outline (kind -4) on.
TEST_F(PathRecordsTest, VerticalClearancePathsDrawTheProfileOutlineInsteadOfTheChassis) {
  const RigidTruck truck = AddTruck();
  auto enabled = [](PathHeader* path, bool chassis) {
    int32_t on = 0;
    int32_t off = 0;
    for (void* report = path->MainReports.Head; report; report = HeaderOf(report)->Next)
      for (void* sub = static_cast<MainReport*>(report)->SubReports.Head; sub; sub = HeaderOf(sub)->Next) {
        auto* subReport = static_cast<SubReport_Header*>(sub);
        const bool kind = chassis ? subReport->Header.StructID == kSubReportChassis : subReport->ShapeGroupTypeID == -4;
        if (kind) ++((subReport->Flags & 1) ? on : off);
      }
    return std::make_pair(on, off);
  };
  // One outline sub-report of the drawing's reports draws the profile
  // outline, switched off.
  SubReport_Header* outline = nullptr;
  for (void* report = settings_->MainReports.Head; report && !outline; report = HeaderOf(report)->Next)
    for (void* sub = static_cast<MainReport*>(report)->SubReports.Head; sub && !outline; sub = HeaderOf(sub)->Next)
      if (HeaderOf(sub)->StructID == 506 || HeaderOf(sub)->StructID == 507) outline = static_cast<SubReport_Header*>(sub);
  ASSERT_NE(outline, nullptr);
  outline->ShapeGroupTypeID = -4;
  outline->Flags &= ~1;
  PathHeader* plan = NewPath(library_, truck.Vehicle);
  const auto [chassisOn, chassisOff] = enabled(plan, true);
  ASSERT_GT(chassisOn, 0);
  PathHeader* side = nullptr;
  ASSERT_EQ(CreatePath(0, 0, 0.0, 1, settings_, &side), 1);
  Adopt(side);
  ASSERT_EQ(SetPathVehicle(side, library_, truck.Vehicle->General.ID), 1);
  EXPECT_EQ(side->VerticalClearance, 1);
  EXPECT_EQ(enabled(side, true), std::make_pair(0, chassisOn + chassisOff));
  // Every profile outline is on, the one switched off in the drawing too.
  const auto [profileOn, profileOff] = enabled(side, false);
  EXPECT_GE(profileOn, 1);
  EXPECT_EQ(profileOff, 0);
}

TEST_F(PathRecordsTest, ObjectNumbersAreTheLowestFree) {
  PathHeader* one = NewPath();
  PathHeader* two = NewPath();
  PathHeader* three = NewPath();
  EXPECT_EQ(one->HostData.ID, 1);
  EXPECT_EQ(two->HostData.ID, 2);
  EXPECT_EQ(three->HostData.ID, 3);
  Drop(two);
  EXPECT_EQ(NewPath()->HostData.ID, 2);
  EXPECT_EQ(NewPath(0, 7)->HostData.ID, 7);
  PathHeader* internal = NewPath(1, 5);
  EXPECT_EQ(internal->HostData.ID, -1);
  EXPECT_EQ(internal->HostData.IsInternal, 1);
  // Drawing units are metres: a micrometre is 1e-6 of them.
  EXPECT_DOUBLE_EQ(one->HostData.DBUToDUFactorDistance, kMetres);
}

TEST_F(PathRecordsTest, SectionStepsFollowFromLengthAndStep) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  struct Case {
    int32_t Length;
    int32_t Step;
    int32_t Steps;
    int32_t Status;
  };
  const Case cases[] = {
      {250000000, 250000, 1000, 1},
      {-250000000, 250000, -999, 1},  // switched off, keeps its magnitude
      {250000000, 300000, 833, 1},    // the whole-number quotient
      {250000000, 0, 0, -1},          // no step length: nothing can be stepped
      {250000000, -250000, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    model->MaxPathSectionLength = c.Length;
    model->StorageInterval = c.Step;
    EXPECT_EQ(CalculateModelValues(path, model), c.Status);
    EXPECT_EQ(model->MaxPathSectionSteps, c.Steps);
    EXPECT_DOUBLE_EQ(model->StorageIntervalInDU, c.Step * kMetres);
  }
}

TEST_F(PathRecordsTest, SteeringLimitsNarrowTheLock) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  const CalculatedModelMode& mode = Forwards(path);
  const double lock = mode.MaxLockAngle;
  ASSERT_GT(lock, 35 * kDegreesToRadians);
  // Without limits the whole lock, and the centre line turns with it.
  EXPECT_EQ(mode.MaximumLockFactor, 1);
  EXPECT_NEAR(mode.MinCenterLineRadius, 5.0 / std::sin(lock), 1e-9);

  struct Case {
    const char* Name;
    int32_t Mode;
    int32_t Angle;
    int32_t Percent;
    int32_t Radius;
    int32_t Basis;
    double Factor;
  };
  const Case cases[] = {
      // The angle limit counts whole degrees: 30.5 limits to 30.
      {"angle", kLimitSteeringAngle, 30500, -8000, 0, -1, 30 * kDegreesToRadians / lock},
      {"angle just under a degree more", kLimitSteeringAngle, 30999, -8000, 0, -1, 30 * kDegreesToRadians / lock},
      {"percent", kLimitSteeringPercent, 30000, -8000, 0, -1, 0.8},
      {"both", kLimitSteeringAngle | kLimitSteeringPercent, 30000, 9000, 0, -1, 30 * kDegreesToRadians / lock},
      // The steered axle's centre on a circle of 20 m: d / R = 5 / 20.
      {"radius", kLimitSteeringRadius, 30000, -8000, 20000000, -3, std::asin(0.25) / lock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    model->LimitSteeringMode = c.Mode;
    model->LimitSteeringAngle = c.Angle;
    model->LimitSteeringPercent = c.Percent;
    model->LimitSteeringRadius = c.Radius;
    model->LimitSteeringRadiusBasis = c.Basis;
    ASSERT_EQ(CalculateModelValues(path, model), 1);
    EXPECT_NEAR(mode.MaximumLockFactor, c.Factor, 1e-9);
    EXPECT_NEAR(mode.MinCenterLineRadius, 5.0 / std::sin(c.Factor * lock), 1e-9);
  }
}

TEST_F(PathRecordsTest, StepRateFollowsSpeedAndLockToLockTime) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  const CalculatedModelMode& mode = Forwards(path);
  const SpineUnit& unit = *SpineUnitOf(path, 0);
  ASSERT_GT(unit.LtoLTime[kForwards], 0);
  const double speed = model->Steering[kForwards].SpeedInUnits * model->Steering[kForwards].SpeedUnits->Factor;
  const double perStep = 2 * mode.MaxLockAngle / unit.LtoLTime[kForwards] / (speed / model->StorageInterval);
  EXPECT_EQ(mode.CalculationMode, 1);
  EXPECT_NEAR(mode.MaxStepAngularRate, perStep, 1e-12);

  model->LimitSteeringMode = kLimitSteeringLockRate;
  model->LimitSteeringLockRatePercent = 8000;
  CalculateModelValues(path, model);
  EXPECT_NEAR(mode.MaxStepAngularRate, 0.8 * perStep, 1e-12);

  // Lock to lock over a distance.
  model->Steering[kForwards].SelectedMode = 2;
  model->LimitSteeringMode = 0;
  CalculateModelValues(path, model);
  EXPECT_EQ(mode.CalculationMode, 2);
  EXPECT_NEAR(mode.MaxStepAngularRate, 2 * mode.MaxLockAngle / (5.0 / 0.25), 1e-12);

  // A rate of 0 (standing still) is no limit.
  model->Steering[kForwards].SelectedMode = 1;
  model->Steering[kForwards].SpeedInUnits = 0;
  CalculateModelValues(path, model);
  EXPECT_EQ(mode.CalculationMode, 0);
  EXPECT_EQ(mode.MaxStepAngularRate, kTwoPi);
}

TEST_F(PathRecordsTest, PathLinePointByOffsetType) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  PathPoint* first = FirstPoint(path);
  const sPoint& datum = UnitLocationsOf(first)[0].Point;
  struct Case {
    int32_t Type;
    int32_t X;
    int32_t Y;
    double Along;  // metres behind unit 0's datum
    double Side;   // metres across, + to the unit's left seen from behind
  };
  const Case cases[] = {
      {11, 0, 0, 0, 0},
      {21, 0, 0, 5, 0},
      {12, 0, 0, 0, 1.25},
      {40, 2000000, -500000, 2, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    model->UnitOffset[kForwards].PathUnitOffsetType = c.Type;
    model->UnitOffset[kForwards].PathUnitOffsetX = c.X;
    model->UnitOffset[kForwards].PathUnitOffsetY = c.Y;
    CalculateModelValues(path, model);
    CalculatePathPointLocations(first);
    // The truck faces +x: its axis runs to -x, and its side y to -y.
    EXPECT_NEAR(first->Location[0].x, datum.x - c.Along, 1e-9);
    EXPECT_NEAR(first->Location[0].y, datum.y - c.Side, 1e-9);
  }
  EXPECT_EQ(model->UnitOffset[kForwards].PathUnitNumber, 0);
  EXPECT_EQ(model->UnitOffset[kReverse].PathUnitNumber, 0);
}

TEST_F(PathRecordsTest, PilotTypesNeedTheSteeredUnitAtTheFront) {
  PathHeader* tram = NewPath(library_, AddTram(library_).Vehicle);
  PathModel* model = FirstModel(tram);
  model->UnitOffset[kForwards].PathUnitOffsetType = 30;
  model->UnitOffset[kReverse].PathUnitOffsetType = 31;
  CalculateModelValues(tram, model);
  EXPECT_EQ(model->UnitOffset[kForwards].PathUnitOffsetType, 10);
  EXPECT_EQ(model->UnitOffset[kReverse].PathUnitOffsetType, 20);
  EXPECT_EQ(model->UnitOffset[kReverse].PathUnitNumber, 1);
  // Without a steered unit the rate is unlimited.
  EXPECT_EQ(model->Modes[kForwards]->MaxStepAngularRate, kTwoPi);

  PathHeader* truck = NewPath(library_, AddTruck().Vehicle);
  FirstModel(truck)->UnitOffset[kForwards].PathUnitOffsetType = 30;
  CalculateModelValues(truck, FirstModel(truck));
  EXPECT_EQ(FirstModel(truck)->UnitOffset[kForwards].PathUnitOffsetType, 30);
}

TEST_F(PathRecordsTest, ParkedUnitsStayParked) {
  PathHeader* path = NewPath(library_, AddTractorTwoSemiTrailers(library_).Vehicle);
  PathModel* first = FirstModel(path);
  EXPECT_EQ(first->LastActiveSpineUnit, 3);
  first->FirstParckedUnit = 2;
  CalculateModelValues(path, first);
  EXPECT_EQ(first->LastActiveSpineUnit, 2);
  // Each of the three units is a library unit of its own: the units driven
  // are as many as the units not parked.
  struct Case {
    int32_t Own;
    int32_t Kept;
    int32_t Active;
  };
  for (const Case& c : {Case{0, 2, 2}, Case{1, 1, 1}, Case{3, 2, 2}}) {
    SCOPED_TRACE(c.Own);
    PathModel* second = CreatePathModel(path, nullptr);
    second->FirstParckedUnit = c.Own;
    CalculateModelValues(path, second);
    EXPECT_EQ(second->FirstParckedUnit, c.Kept);
    EXPECT_EQ(second->LastActiveSpineUnit, c.Active);
    RemoveFromList(second);
    for (CalculatedModelMode* mode : second->Modes) ReleaseMemory(mode, __FILE__, __LINE__);
    ReleaseMemory(second, __FILE__, __LINE__);
  }
}

TEST_F(PathRecordsTest, ModelCopiesLeaveOneOffOverridesBehindWithinAPath) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* first = FirstModel(path);
  first->OneOffOverrideFlags = 1;
  first->DirectionalOverrideFlags = 3;
  first->StorageInterval = 500000;
  PathModel* second = CreatePathModel(path, first);
  EXPECT_EQ(second->OneOffOverrideFlags, 0);
  EXPECT_EQ(second->DirectionalOverrideFlags, 3);
  EXPECT_EQ(second->StorageInterval, 500000);
  // Derived values are the copy's own.
  EXPECT_NE(second->Modes[kForwards], first->Modes[kForwards]);
  EXPECT_EQ(second->FirstSection, nullptr);
  EXPECT_EQ(CompareModelSettings(first, second), 0);
  second->OneOffOverrideFlags = 1;
  EXPECT_EQ(CompareModelSettings(first, second), 1);
  second->Steering[kReverse].LtoLDistanceInUnits = 2.75;
  EXPECT_EQ(CompareModelSettings(first, second), 0);
  // Into another path the one-off overrides go along.
  PathHeader* other = NewPath(library_, AddTruck().Vehicle);
  CopyModelSettings(FirstModel(other), first);
  EXPECT_EQ(FirstModel(other)->OneOffOverrideFlags, 1);
  EXPECT_EQ(CompareModelSettings(FirstModel(other), first), 1);
}

TEST_F(PathRecordsTest, SectionsAtTheEndAndAfterAnother) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathSection* a = CreatePathSection(path, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->StatusFlags, kSectionFresh);
  EXPECT_EQ(a->StartPoint, FirstPoint(path));
  EXPECT_EQ(a->Command, kCommandNone);
  EXPECT_EQ(a->DriveMode, 1);
  EXPECT_EQ(a->ResetStepWork, 1);
  EXPECT_EQ(FirstModel(path)->FirstSection, a);

  // After a failed section: failed and fresh, with no start.
  a->StatusFlags = kSectionFailed;
  a->Direction = kReverse;
  a->DriveMode = 0;
  a->RequestedRearSteering = 0.25;
  PathSection* b = CreatePathSection(path, nullptr, nullptr);
  EXPECT_EQ(b->StatusFlags, 0x42);
  EXPECT_EQ(b->StartPoint, nullptr);
  EXPECT_EQ(b->Direction, kReverse);
  EXPECT_EQ(b->DriveMode, 0);
  EXPECT_EQ(b->RequestedRearSteering, 0.25);

  // Inserted after a: a target section that takes a's target.
  a->StatusFlags = 0;
  a->RequestedPoint = {10, 2, 0};
  PathSection* c = CreatePathSection(path, a, nullptr);
  EXPECT_EQ(NextSection(a), c);
  EXPECT_EQ(NextSection(c), b);
  EXPECT_EQ(c->Command, kCommandTargetPoint);
  EXPECT_EQ(c->StopFlags, kStopTargetPoint);
  EXPECT_EQ(c->RequestedPoint.x, 10);
  EXPECT_EQ(c->Model, a->Model);
}

// Split at a point: the new section starts there and takes the target; the
// section split ends at that point's unit 0 forwards, at the rear coupling
// point of the last unit (the extra entry) in reverse.
TEST_F(PathRecordsTest, SectionSplitAtAPoint) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathSection* a = CreatePathSection(path, nullptr, nullptr);
  a->Command = kCommandSteered;
  a->RequestedSteeringAngle = 0.1;
  a->RequestedLengthInDU = 2;
  ASSERT_EQ(RecalculatePath(path, nullptr, 0, 0, 0, 0), 1);
  PathPoint* split = NextPoint(NextPoint(NextPoint(NextPoint(FirstPoint(path)))));
  for (const int32_t direction : {kForwards, kReverse}) {
    SCOPED_TRACE(direction);
    a->Direction = direction;
    a->RequestedPoint = {50, 60, 0};
    PathSection* n = CreatePathSection(path, a, split);
    EXPECT_EQ(NextSection(a), n);
    EXPECT_EQ(n->StartPoint, split);
    EXPECT_EQ(n->RequestedPoint.x, 50);
    EXPECT_EQ(n->RequestedPoint.y, 60);
    const sPoint& end = UnitLocationsOf(split)[direction == kReverse ? 1 : 0].Point;
    EXPECT_EQ(a->RequestedPoint.x, end.x);
    EXPECT_EQ(a->RequestedPoint.y, end.y);
    EXPECT_EQ(n->Command, kCommandTargetPoint);
    EXPECT_EQ(n->StopFlags, kStopTargetPoint);
    EXPECT_EQ(n->StatusFlags, kSectionFresh);
    EXPECT_EQ(n->Direction, direction);
  }
}

TEST_F(PathRecordsTest, PointsComeBackToThePoolOfTheirUnitCount) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  const int32_t freeBefore = FreePoints(1);
  std::set<PathPoint*> taken;
  for (int32_t i = 0; i < 20; ++i) taken.insert(GetFreePathPoint(path, nullptr));
  EXPECT_EQ(FreePoints(1), freeBefore - 20);
  DropPointsAfter(path, FirstPoint(path));
  EXPECT_EQ(FreePoints(1), freeBefore);
  // The same records serve again, zeroed.
  PathPoint* again = GetFreePathPoint(path, nullptr);
  EXPECT_TRUE(taken.count(again));
  EXPECT_EQ(again->StatusFlags, 0);
  EXPECT_EQ(again->Header.StructID, kStructIdPathPoint);

  // Points made for the truck, dropped while the path drives another
  // vehicle, go back to the truck's pool.
  for (int32_t i = 0; i < 5; ++i) GetFreePathPoint(path, nullptr);
  ASSERT_EQ(SetPathVehicle(path, library_, AddTractorSemiTrailer(library_).Vehicle->General.ID), 1);
  ASSERT_EQ(path->PointPool->UnitCount, 2);
  const int32_t truckFree = FreePoints(1);
  DropPointsAfter(path, nullptr);
  EXPECT_EQ(FreePoints(1), truckFree + 7);  // the first point, six more
  EXPECT_EQ(FreePoints(2) > 0, true);
}

TEST_F(PathRecordsTest, CloneWithoutSectionsKeepsOneModelAndTheFirstPoint) {
  PathHeader* source = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  CreatePathModel(source, nullptr);
  PathSection* section = CreatePathSection(source, nullptr, nullptr);
  section->Command = kCommandSteered;
  CopyTosChar(__FILE__, __LINE__, &source->HostData.Title, u"Delivery");
  UnitLocationsOf(FirstPoint(source))[0].Point = {3, 4, 0};
  FirstPoint(source)->PhysicalSteeringAngle = 0.1;

  PathHeader* copy = NewPath();
  ASSERT_EQ(ClonePathData(copy, source, 0, 0, 0), 1);
  EXPECT_EQ(Count(copy->Models), 1);
  EXPECT_EQ(Count(copy->Sections), 0);
  ASSERT_EQ(Count(copy->Points), 1);
  EXPECT_EQ(UnitLocationsOf(FirstPoint(copy))[0].Point.x, 3);
  EXPECT_EQ(FirstPoint(copy)->PhysicalSteeringAngle, 0.1);
  EXPECT_EQ(sCharString(copy->HostData.Title), u"Delivery");
  EXPECT_NE(copy->HostData.Title, source->HostData.Title);
  // A vehicle of its own, remapped to its own library.
  EXPECT_NE(copy->SpineVehicle, source->SpineVehicle);
  EXPECT_NE(copy->VehicleData, source->VehicleData);
  EXPECT_EQ(copy->SpineVehicle->NumberOfSpines, 2);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_NE(FindObjectMapStruct(copy->VehicleData, SpineUnitOf(copy, i)->UnitOMID), nullptr);
  EXPECT_EQ(copy->NextSharer, copy);

  // With sections: every model and section, their points.
  PathHeader* full = NewPath();
  ASSERT_EQ(ClonePathData(full, source, 1, 0, 1), 1);
  EXPECT_EQ(Count(full->Models), 2);
  ASSERT_EQ(Count(full->Sections), 1);
  EXPECT_EQ(FirstSection(full)->Command, kCommandSteered);
  EXPECT_EQ(FirstSection(full)->StartPoint, FirstPoint(full));
  EXPECT_NE(full->HostData.ID, source->HostData.ID);
}

TEST_F(PathRecordsTest, SharedVehicleLivesUntilTheLastSharerGoes) {
  PathHeader* first = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathHeader* second = NewPath();
  PathHeader* third = NewPath();
  ASSERT_EQ(ClonePathData(second, first, 1, 1, 0), 1);
  ASSERT_EQ(ClonePathData(third, first, 1, 1, 0), 1);
  SpineVehicle* shared = first->SpineVehicle;
  EXPECT_EQ(second->SpineVehicle, shared);
  EXPECT_EQ(third->VehicleData, first->VehicleData);
  EXPECT_EQ(first->NextSharer, third);
  EXPECT_EQ(third->NextSharer, second);
  EXPECT_EQ(second->NextSharer, first);

  Drop(first);
  EXPECT_EQ(second->SpineVehicle, shared);
  EXPECT_EQ(third->NextSharer, second);
  EXPECT_EQ(second->PreviousSharer, third);
  // The vehicle still serves: a new point is placed with it.
  PathCommand(second, '=', 0, 0.2, 0, 0, 0, nullptr);
  EXPECT_EQ(FirstPoint(second)->PhysicalSteeringAngle, 0.2);
  Drop(third);
  EXPECT_EQ(second->NextSharer, second);
  // Dropping the last one frees vehicle and library (the leak check sees
  // any left over).
  Drop(second);
}

TEST_F(PathRecordsTest, DrawingObjectDropFreesTheWholePath) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  sPLine::Add(&section->ControllingPLine, 0.0, 0.0);
  sPLine::Add(&section->ControllingPLine, 10.0, 0.0);
  CopyTosChar(__FILE__, __LINE__, &section->Title, u"Gate");
  for (int32_t i = 0; i < 3; ++i) GetFreePathPoint(path, section);
  Forget(path);
  auto* object = reinterpret_cast<CorvaldCadEntity*>(path);
  const int32_t uses = settings_->UsedCounter;
  EXPECT_EQ(DropCorvaldCadEntityData(&object), 1);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(settings_->UsedCounter, uses - 1);
  EXPECT_EQ(Count(settings_->Objects), 0);
}

TEST_F(PathRecordsTest, ModelOverridesTheVehiclePermits) {
  // A second rear axle 1.3 m behind the first, as the case makes it.
  auto tagAxle = [](LibraryFileDetails* library, const RigidTruck& truck) {
    return AddAxleAt(library, truck.Rear, 1300000);
  };
  struct Case {
    const char* Name;
    // Builds the vehicle and returns it; null for no path at all.
    std::function<const ObjectMapEntry*(LibraryFileDetails*)> Make;
    int32_t OneOff, NonDirectional, Directional;
  };
  const Case cases[] = {
      {"no path", nullptr, 0, 1, 0xf},
      {"a steered truck", [](LibraryFileDetails* l) { return AddRigidTruck(l).Vehicle; }, 1, 1, 1},
      {"a raised axle",
       [&](LibraryFileDetails* l) {
         const RigidTruck truck = AddRigidTruck(l);
         tagAxle(l, truck)->ObjectStatus = -2;
         return truck.Vehicle;
       },
       1, 1, 1 | 2},
      {"a self-steering axle",
       [&](LibraryFileDetails* l) {
         const RigidTruck truck = AddRigidTruck(l);
         RecordOf<Axle>(tagAxle(l, truck))->Flags |= 1;
         return truck.Vehicle;
       },
       1, 1, 1 | 4},
      {"linkages",
       [](LibraryFileDetails* l) {
         const RigidTruck truck = AddRigidTruck(l);
         RecordOf<AxleGroup>(truck.Rear)->General.TypeID = -21;
         RecordOf<AxleGroup>(truck.Rear)->SecondarySteeringFlags = 1 | 2;
         truck.Rear->LinkedToOMID = truck.Front->General.ID;
         Linkage* linkage = GetDefaultLinkage(l, -1);
         linkage->Proportion = -200;
         AddObjectToObjectMap(l, truck.Rear, kMapLastChild, linkage);
         return truck.Vehicle;
       },
       1, 1, 1 | 8},
      {"a tram steered by its track", [](LibraryFileDetails* l) { return AddTram(l).Vehicle; }, 0, 0, 0},
      // Every unit counts, the last one too.
      {"a self-steering axle on the semi-trailer",
       [](LibraryFileDetails* l) {
         const TractorSemiTrailer v = AddTractorSemiTrailer(l);
         RecordOf<Axle>(Ordered(l, v.Trailer.Rear, kStructIdAxle).back())->Flags |= 1;
         return v.Vehicle;
       },
       1, 1, 1 | 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = c.Make ? NewPath(library_, c.Make(library_)) : nullptr;
    if (c.Make) {
      ASSERT_NE(path, nullptr);
    }
    int32_t a = -1, b = -1, d = -1;
    EXPECT_EQ(WhatModelOverridesAreAllowed(path, &a, &b, &d), 1);
    EXPECT_EQ(a, c.OneOff);
    EXPECT_EQ(b, c.NonDirectional);
    EXPECT_EQ(d, c.Directional);
    // Each answer may be left out.
    EXPECT_EQ(WhatModelOverridesAreAllowed(path, nullptr, nullptr, nullptr), 1);
    if (path) Drop(path);
  }
}

TEST_F(PathRecordsTest, DynamicsLimitFromTheModelsOwnValues) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  const CalculatedModelMode& mode = Forwards(path);
  const double lock = mode.MaxLockAngle;
  // Without recommendations the model's own radius holds: 20 m at the
  // steered axle.
  model->LimitForDynamics = 1;
  model->DynamicsFlags = 0x10;
  model->DynamicsMinRadius = 20000000;
  model->DynamicsMinSpeed = 0;
  ASSERT_EQ(CalculateModelValues(path, model), 1);
  EXPECT_NEAR(mode.DynamicsMinRadius, 20, 1e-12);
  EXPECT_NEAR(mode.MaximumLockFactor, std::asin(5.0 / 20) / lock, 1e-9);
  // Below the speed from which it applies, no limit.
  model->DynamicsMinSpeed = 100000000;
  CalculateModelValues(path, model);
  EXPECT_EQ(mode.MaximumLockFactor, 1);
}

// A named recommendation table that holds nothing for the speed gives its
// empty values: no friction, no superelevation, no minimum speed, and a radius
// computed from those, which is none; the model's own values serve only when
// no table is named (-21) or the flags do not ask for the table.
TEST_F(PathRecordsTest, DynamicsFromATableThatHoldsNothingLimitNothing) {
  PathHeader* path = NewPath(library_, AddTruck().Vehicle);
  PathModel* model = FirstModel(path);
  const CalculatedModelMode& mode = Forwards(path);
  model->LimitForDynamics = 1;
  model->DynamicsFlags = 1 | 2 | 4 | 8;
  model->DynamicsSideFrictionFactor = 150;
  model->DynamicsSuperElevation = 50;
  model->DynamicsMinSpeed = 0;
  model->DynamicsMinRadius = 20000000;
  struct Case {
    const char* name;
    int32_t reference;
    int32_t flags;
    double friction, superElevation;
  };
  const Case cases[] = {
      {"a table with nothing for the speed", -6, 1 | 2 | 4 | 8, 0, 0},
      {"the model's own values only", -21, 1 | 2 | 4 | 8, 0.15, 0.05},
      {"the table not asked for friction", -6, 2 | 4 | 8, 0.15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->DynamicsReference = c.reference;
    model->DynamicsFlags = c.flags;
    ASSERT_EQ(CalculateModelValues(path, model), 1);
    EXPECT_EQ(mode.DynamicsSideFrictionFactor, c.friction);
    EXPECT_EQ(mode.DynamicsSuperElevation, c.superElevation);
    EXPECT_EQ(mode.DynamicsMinSpeed, 0);
  }
  // The empty table limits nothing: its radius is none and the lock stays whole.
  model->DynamicsReference = -6;
  model->DynamicsFlags = 1 | 2 | 4 | 8 | 0x10;
  ASSERT_EQ(CalculateModelValues(path, model), 1);
  EXPECT_EQ(mode.DynamicsMinRadius, 0);
  EXPECT_EQ(mode.MaximumLockFactor, 1);
}

// A truck whose steered axle stands on its fixed one turns about that axle's
// centre with straight wheels: the steering for any radius is exactly 0,
// which is no steering unless the caller asks only that the limits keep it.
TEST_F(PathRecordsTest, AnExactlyStraightSteeringForARadiusIsNoneWithoutRestriction) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  PathModel* model = FirstModel(path);
  // The fixed axle, the unit's cut-in point, 5 m behind the front; the
  // steered axle moved onto it.
  SpineUnitOf(path, 0)->EFSteeredAxleOffset = 5;
  double angle = 7;
  EXPECT_EQ(CalcSteeringAngle(path, model, kForwards, 2, TurnCircleSteeredAxle, 0, 12, &angle, 0), -1);
  EXPECT_EQ(angle, 7);
  EXPECT_EQ(CalcSteeringAngle(path, model, kForwards, 2, TurnCircleSteeredAxle, 0, 12, &angle, 1), 1);
  EXPECT_EQ(angle, 0);
}

// The dynamics radius limits the lock through the wheels alone: the outer
// wheels on the radius less the offset, or the inner wheels on the radius
// plus it; a body wider than the wheels does not count.
TEST_F(PathRecordsTest, DynamicsLimitTurnsTheWheelsOnTheRadiusWhateverTheBody) {
  RigidTruckDimensions dims;
  dims.KerbRadius = 8000000;
  dims.BodyFront = -2500000;
  dims.BodyLength = 11000000;
  dims.BodyWidth = 3500000;
  PathHeader* path = NewPath(library_, AddRigidTruck(library_, dims).Vehicle);
  PathModel* model = FirstModel(path);
  const CalculatedModelMode& mode = Forwards(path);
  struct Case {
    const char* name;
    int32_t flags;
    int32_t kind;
    double radius;
  };
  const Case cases[] = {
      {"outer wheels on the radius less the offset", 0, TurnCircleOuter, 18},
      {"inner wheels on the radius plus the offset", 0x20, TurnCircleInner, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->LimitForDynamics = 1;
    model->DynamicsFlags = c.flags;
    model->DynamicsMinRadius = 20000000;
    model->DynamicsRadiusOffset = 2000000;
    model->DynamicsMinSpeed = 0;
    ASSERT_EQ(CalculateModelValues(path, model), 1);
    double wheels = 0, body = 0;
    ASSERT_EQ(CalcSteeringAngle(path, model, kForwards, 2, c.kind, 0, c.radius, &wheels, 0), 1);
    ASSERT_EQ(CalcSteeringAngle(path, model, kForwards, 2, c.kind, 1, c.radius, &body, 0), 1);
    ASSERT_GT(std::fabs(wheels - body), 1e-3);
    EXPECT_NEAR(mode.MaximumLockFactor, wheels / mode.MaxLockAngle, 1e-12);
  }
}

TEST_F(PathRecordsTest, PositionedAtAPointFacingAHeading) {
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandTargetPoint;
  section->RequestedPoint = {30, 0, 0};
  FirstPoint(path)->PhysicalSteeringAngle = 0.2;
  const sPoint at{100, 50, 0};
  ASSERT_EQ(PositionPathAtPoint(path, &at, kHalfPi), 1);
  const PathPoint* first = FirstPoint(path);
  const UnitLocation* units = UnitLocationsOf(first);
  EXPECT_NEAR(units[0].Point.x, 100, 1e-9);
  EXPECT_NEAR(units[0].Point.y, 50, 1e-9);
  // Facing +y: the units point along -y.
  EXPECT_NEAR(units[0].Angle, -kHalfPi, 1e-12);
  EXPECT_NEAR(units[1].Angle, -kHalfPi, 1e-12);
  EXPECT_EQ(first->PhysicalSteeringAngle, 0);
  EXPECT_NEAR(units[1].Point.x, 100, 1e-9);
  EXPECT_NEAR(units[1].Point.y, 50 - SpineUnitOf(path, 0)->RearCouplingOffset, 1e-9);
  // The target moved with the path.
  EXPECT_NEAR(section->RequestedPoint.x, 130, 1e-9);
}

}  // namespace
