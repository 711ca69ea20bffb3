// Path commands and recalculation: commands that change nothing do not
// recalculate, the start commands, the direction, the target commands and
// their command codes, the reset of a recalculation, and the merging of
// short target sections.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PathTestSupport.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class PathCommandsTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  }
  // A path with two driven target sections.
  void DriveTwoTargets() {
    const sPoint start = FirstPoint(path_)->Location[0];
    ASSERT_EQ(PathCommand(path_, '`', 0, 0, start.x + 6, start.y, 0, nullptr), 1);
    ASSERT_EQ(PathCommand(path_, '`', 0, 0, start.x + 12, start.y, 0, nullptr), 1);
  }
  // Runs a command and tells whether it recalculated the path.
  bool Recalculates(int32_t command, int32_t longParam, double doubleParam, double x = 0, double y = 0,
                    void* section = nullptr, int32_t expected = 1) {
    const int16_t counter = path_->HostData.UpdateCounter;
    ++services_.counter;
    EXPECT_EQ(PathCommand(path_, command, longParam, doubleParam, x, y, 0, section), expected);
    const bool stamped = path_->ChangeStamp == services_.counter;
    EXPECT_EQ(stamped, path_->HostData.UpdateCounter != counter);
    return stamped;
  }

  PathHeader* path_ = nullptr;
};

TEST_F(PathCommandsTest, CommandsThatChangeNothingDoNotRecalculate) {
  DriveTwoTargets();
  PathSection* first = FirstSection(path_);
  PathPoint* start = FirstPoint(path_);
  const sPoint at = start->Location[0];
  EXPECT_FALSE(Recalculates('<', 0, 0, at.x, at.y));
  EXPECT_FALSE(Recalculates('=', 0, start->PhysicalSteeringAngle));
  EXPECT_FALSE(Recalculates('>', 0, UnitLocationsOf(start)[0].Angle));
  EXPECT_FALSE(Recalculates(']', 0, first->RequestedBearing, 0, 0, first));
  EXPECT_FALSE(Recalculates('`', 0, 0, first->RequestedPoint.x, first->RequestedPoint.y, first));
  EXPECT_FALSE(Recalculates('a', 0, 0, first->RequestedPoint.x, first->RequestedPoint.y, first));
  // An unknown command: refused, nothing changed.
  const int32_t points = Count(path_->Points);
  EXPECT_FALSE(Recalculates('q', 0, 1.0, 0, 0, nullptr, -1));
  EXPECT_EQ(Count(path_->Points), points);
  // A change recalculates.
  EXPECT_TRUE(Recalculates('<', 0, 0, at.x + 1, at.y));
  EXPECT_NEAR(FirstPoint(path_)->Location[0].x, at.x + 1, 1e-12);
}

TEST_F(PathCommandsTest, StartSteeringAsAShareOfTheLock) {
  CalculatedModelMode* mode = FirstModel(path_)->Modes[kForwards];
  struct Case {
    double Lock;
    int32_t Percent;
    double Value;
    double Steering;
  };
  const Case cases[] = {{0.6, 1, 2.0, 0.9}, {1.2, 1, 2.0, kHalfPi}, {0.6, 1, -0.5, -0.3}, {0.6, 0, 0.2, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    mode->MaxLockAngle = c.Lock;
    mode->MaximumLockFactor = 1;
    ASSERT_EQ(PathCommand(path_, '=', c.Percent, c.Value, 0, 0, 0, nullptr), 1);
    EXPECT_DOUBLE_EQ(FirstPoint(path_)->PhysicalSteeringAngle, c.Steering);
    EXPECT_DOUBLE_EQ(FirstPoint(path_)->VirtualSteeringAngle, c.Steering);
  }
}

TEST_F(PathCommandsTest, UnitHeadingsWithinTheArticulationLimit) {
  PathModel* model = FirstModel(path_);
  SpineUnitOf(path_, 1)->MaxArticulationAngle = kHalfPi;
  model->LimitArticMode = kLimitArticAngle;
  model->LimitArticAngle = 30000;
  UnitLocation* units = UnitLocationsOf(FirstPoint(path_));
  // The trailer turns at most 30 degrees against the tractor.
  ASSERT_EQ(PathCommand(path_, '>', 1, kPi + 1.0, 0, 0, 0, nullptr), 1);
  EXPECT_NEAR(modAngle(units[1].Angle - units[0].Angle), 30 * kDegreesToRadians, 1e-12);
  // Unit 0 turns the whole vehicle without a limit.
  ASSERT_EQ(PathCommand(path_, '>', 0, 0.5, 0, 0, 0, nullptr), 1);
  EXPECT_NEAR(units[0].Angle, 0.5, 1e-12);
  EXPECT_NEAR(modAngle(units[1].Angle - units[0].Angle), 30 * kDegreesToRadians, 1e-12);
  // The trailer hangs on the fifth wheel.
  sPoint hitch;
  VectorEnd(&units[0].Point, SpineUnitOf(path_, 0)->RearCouplingOffset, units[0].Angle, &hitch);
  EXPECT_NEAR(Distance(hitch, units[1].Point), 0, 1e-12);
}

// The articulation limit of the start heading counts whole degrees, with a
// share of the unit's maximum when that is smaller.
TEST_F(PathCommandsTest, StartArticulationLimitInWholeDegrees) {
  PathModel* model = FirstModel(path_);
  SpineUnitOf(path_, 1)->MaxArticulationAngle = kHalfPi;
  struct Case {
    const char* Name;
    int32_t Mode;
    int32_t Angle;
    int32_t Percent;
    double Limit;
  };
  const Case cases[] = {
      {"angle 30.5 degrees", kLimitArticAngle, 30500, 5000, 30 * kDegreesToRadians},
      {"angle 30.999 degrees", kLimitArticAngle, 30999, 5000, 30 * kDegreesToRadians},
      // Half of 90 degrees is 45; the angle of 30.7 counts as 30 and is smaller.
      {"both", kLimitArticAngle | kLimitArticPercent, 30700, 5000, 30 * kDegreesToRadians},
      // The angle limit is larger than the share: the share stays.
      {"share", kLimitArticAngle | kLimitArticPercent, 60500, 5000, 45 * kDegreesToRadians},
  };
  UnitLocation* units = UnitLocationsOf(FirstPoint(path_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    model->LimitArticMode = c.Mode;
    model->LimitArticAngle = c.Angle;
    model->LimitArticPercent = c.Percent;
    ASSERT_EQ(PathCommand(path_, '>', 1, units[0].Angle, 0, 0, 0, nullptr), 1);
    ASSERT_EQ(PathCommand(path_, '>', 1, units[0].Angle + 1.2, 0, 0, 0, nullptr), 1);
    EXPECT_NEAR(modAngle(units[1].Angle - units[0].Angle), c.Limit, 1e-12);
  }
}

int32_t linkedUpdates = 0;
int32_t CountLinkedUpdate(CorvaldCadEntity*, int32_t reactorType, const sMatrix*) {
  EXPECT_EQ(reactorType, 4);
  ++linkedUpdates;
  return -1;
}

// A recalculation asked to bring linked objects up to date updates the
// object its sections are linked to instead of driving them, but never the
// object whose change the path is following at that moment.
TEST_F(PathCommandsTest, LinkedObjectsOtherThanTheCurrentControllerAreUpdated) {
  linkedUpdates = 0;
  StoreSlot<slot::UpdateControlEntities>(Settings, CountLinkedUpdate);
  PathHeader* other = NewPath();
  auto* entry = static_cast<ControlEntity*>(
      AllocateMemory(kStructIdControlEntity, sizeof(ControlEntity), __FILE__, __LINE__));
  ASSERT_NE(entry, nullptr);
  entry->ID = 5;
  entry->Flags = 2;
  entry->ObjectType = kStructIdPathHeader;
  entry->ObjectID = other->HostData.ID;
  AddToLList(entry, &path_->HostData.ControlEntities);
  PathSection* section = CreatePathSection(path_, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->DriveMode = 0;
  section->RequestedLengthInDU = 1;
  section->ControllingObjectData.ID = 5;

  // The linked path is updated and its status returned; nothing is driven.
  const int16_t counter = path_->HostData.UpdateCounter;
  EXPECT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 1), -1);
  EXPECT_EQ(linkedUpdates, 1);
  EXPECT_EQ(path_->HostData.UpdateCounter, counter);
  EXPECT_EQ(Count(path_->Points), 1);

  // While the path follows that object's change, the path is driven.
  path_->CurrentController = reinterpret_cast<CorvaldCadEntity*>(other);
  EXPECT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 1), 1);
  EXPECT_EQ(linkedUpdates, 1);
  EXPECT_EQ(path_->HostData.UpdateCounter, counter + 1);
  EXPECT_GT(Count(path_->Points), 1);
  path_->CurrentController = nullptr;
}

TEST_F(PathCommandsTest, DirectionChangesTheSectionThatHasNotDriven) {
  ASSERT_EQ(PathCommand(path_, 'Z', 1, 0, 0, 0, 0, nullptr), 1);
  ASSERT_EQ(Count(path_->Sections), 1);
  EXPECT_EQ(FirstSection(path_)->Direction, kReverse);
  ASSERT_EQ(PathCommand(path_, 'Z', 0, 0, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(Count(path_->Sections), 1);
  EXPECT_EQ(FirstSection(path_)->Direction, kForwards);
  // After a driven forwards section, reversing is a section of its own.
  const sPoint start = FirstPoint(path_)->Location[0];
  ASSERT_EQ(PathCommand(path_, '`', 0, 0, start.x + 5, start.y, 0, nullptr), 1);
  ASSERT_EQ(PathCommand(path_, 'Z', 1, 0, 0, 0, 0, nullptr), 1);
  ASSERT_EQ(Count(path_->Sections), 2);
  EXPECT_EQ(LastSection(path_)->Direction, kReverse);
  EXPECT_EQ(LastSection(path_)->Command, kCommandNone);
  EXPECT_EQ(FirstSection(path_)->Direction, kForwards);
}

TEST_F(PathCommandsTest, TargetCommandsSetTheirCommandCodes) {
  PathSection* section = CreatePathSection(path_, nullptr, nullptr);
  struct Case {
    int32_t Command;
    int32_t Before;
    int32_t DriveFlags;
    int32_t After;
    int32_t FlagsAfter;
  };
  const Case cases[] = {
      {'`', kCommandBearing, 0, kCommandPointBearing, 0},
      {'`', kCommandBearing, kDriveStaysBearing, kCommandBearing, kDriveStaysBearing},
      {'`', kCommandPointBearing, kDriveTurnLeft | kDriveStaysBearing, kCommandPointBearing, kDriveStaysBearing},
      {'`', kCommandSteered, 0, kCommandTargetPoint, 0},
      {'a', kCommandSteered, 0, kCommandPointBearing, 0},
  };
  double x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before);
    section->Command = c.Before;
    section->RequestedDriveFlags = c.DriveFlags;
    section->DriveMode = 0;
    x += 1;
    // LongParam 1: the caller recalculates later.
    ASSERT_EQ(PathCommand(path_, c.Command, 1, 0, x, 3, 0, section), 1);
    EXPECT_EQ(section->Command, c.After);
    EXPECT_EQ(section->RequestedDriveFlags, c.FlagsAfter);
    EXPECT_EQ(section->StopFlags, kStopTargetPoint);
    EXPECT_EQ(section->DriveMode, 1);
    EXPECT_EQ(section->RequestedPoint.x, x);
  }
  ASSERT_EQ(PathCommand(path_, ']', 1, 4.0, 0, 0, 0, section), 1);
  EXPECT_EQ(section->Command, kCommandBearing);
  EXPECT_EQ(section->StopFlags, kStopBearing);
  EXPECT_DOUBLE_EQ(section->RequestedBearing, modAngle(4.0));
}

// A fresh section's point is no target yet: a target at the origin is set.
TEST_F(PathCommandsTest, ATargetAtTheOriginIsSetOnAFreshSection) {
  PathSection* section = CreatePathSection(path_, nullptr, nullptr);
  ASSERT_EQ(section->Command, kCommandNone);
  ASSERT_EQ(PathCommand(path_, '`', 1, 0, 0, 0, 0, section), 1);
  EXPECT_EQ(section->Command, kCommandTargetPoint);
  EXPECT_EQ(section->StopFlags, kStopTargetPoint);
}

TEST_F(PathCommandsTest, ResetDrivesASteeredSectionToItsTarget) {
  PathSection* section = CreatePathSection(path_, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->DriveMode = 0;
  section->RequestedSteeringAngle = 0.2;
  section->RequestedLengthInDU = 3;
  const sPoint start = FirstPoint(path_)->Location[0];
  section->RequestedPoint = {start.x + 8, start.y, 0};
  ASSERT_EQ(RecalculatePath(path_, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(section->Command, kCommandTargetPoint);
  EXPECT_EQ(section->StopFlags & kStopTargetPoint, kStopTargetPoint);
  EXPECT_LE(Distance(LastPoint(path_)->Location[0], section->RequestedPoint), FirstModel(path_)->MaxDriveToErrorInDU);
}

// The reset turns stored steered, kept and released sections into target
// sections; target, guided, followed and unstepped ones stay. (The start
// carries an error bit, so nothing is driven and the flags stay as set.)
TEST_F(PathCommandsTest, ResetTurnsStoredCommandsIntoTargets) {
  struct Case {
    int32_t Command;
    int32_t DriveFlags;
    int32_t After;
    int32_t Stop;
  };
  const Case cases[] = {
      {kCommandSteered, 0, kCommandTargetPoint, kStopTargetPoint},
      {5, 0, kCommandTargetPoint, kStopTargetPoint},
      {6, 0, kCommandTargetPoint, kStopTargetPoint},
      {7, 0, kCommandTargetPoint, kStopTargetPoint},
      {kCommandHandsOff, 0, kCommandPointBearing, kStopTargetPoint},
      {kCommandBearing, 0, kCommandPointBearing, kStopTargetPoint},
      {kCommandBearing, kDriveStaysBearing, kCommandBearing, kStopTargetPoint},
      {kCommandVertical, 0, kCommandTargetPoint, kStopTargetPoint},
      {13, 0, kCommandTargetPoint, kStopTargetPoint},
      {kCommandTargetPoint, 0, kCommandTargetPoint, 0x77},
      {kCommandPointBearing, 0, kCommandPointBearing, 0x77},
      {kCommandGuided, 0, kCommandGuided, 0x77},
      {kCommandFollow, 0, kCommandFollow, 0x77},
      {kCommandNoStepping, 0, kCommandNoStepping, 0x77},
  };
  std::vector<PathSection*> sections;
  for (const Case& c : cases) {
    PathSection* section = CreatePathSection(path_, nullptr, nullptr);
    section->Command = c.Command;
    section->RequestedDriveFlags = c.DriveFlags;
    section->StopFlags = 0x77;
    section->RequestedLengthInDU = 10;  // no section is short: nothing merges
    sections.push_back(section);
  }
  FirstPoint(path_)->StatusFlags = kPointInternalError;
  RecalculatePath(path_, nullptr, 1, 0, 0, 0);
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(cases[i].Command);
    EXPECT_EQ(sections[i]->Command, cases[i].After);
    EXPECT_EQ(sections[i]->StopFlags, cases[i].Stop);
  }
}

TEST_F(PathCommandsTest, TitleAndComment) {
  EXPECT_EQ(PathCommand(path_, '4', 0, 0, 0, 0, 0, const_cast<char16_t*>(u"Depot")), 1);
  EXPECT_EQ(PathCommand(path_, '5', 0, 0, 0, 0, 0, const_cast<char16_t*>(u"Gate B")), 1);
  EXPECT_EQ(sCharString(path_->HostData.Title), u"Depot");
  EXPECT_EQ(sCharString(path_->HostData.Comment), u"Gate B");
  EXPECT_EQ(PathCommand(path_, '5', 0, 0, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(path_->HostData.Comment, nullptr);
  // Commands that need a point refuse a path without one.
  PathHeader* empty = NewPath();
  for (int32_t command : {'<', '=', '>', 'Z', ']', '`', 'a'})
    EXPECT_EQ(PathCommand(empty, command, 0, 0, 0, 0, 0, nullptr), -1) << static_cast<char>(command);
}

class OptimizeTest : public PathCommandsTest {
 protected:
  // Target sections `apart` m apart (0.5 m unless given) in one run, then
  // one far away.
  void ShortTargets(int32_t shortOnes, double apart = 0.5) {
    const sPoint start = FirstPoint(path_)->Location[0];
    for (int32_t i = 1; i <= shortOnes; ++i) {
      PathSection* s = CreatePathSection(path_, nullptr, nullptr);
      s->Command = kCommandTargetPoint;
      s->StopFlags = kStopTargetPoint;
      s->RequestedPoint = {start.x + apart * i, start.y, 0};
      s->StartPoint = i == 1 ? FirstPoint(path_) : nullptr;
    }
    PathSection* last = CreatePathSection(path_, nullptr, nullptr);
    last->Command = kCommandTargetPoint;
    last->StopFlags = kStopTargetPoint;
    last->RequestedPoint = {start.x + 20, start.y, 0};
  }
};

int32_t AnswerManually(int32_t* answer) {
  *answer = 1;
  return 1;
}

// The run's first section, short, takes over its successors until it is no
// longer short; the run's last stays. The steps are 0.25 m: with factor 4 a
// short section is at most 1 m, and three 0.5 m ones give 0.5, 1.0, then
// 1.5 m; with factor 1 it is at most 0.25 m and the lengths taken over,
// summed from nothing at the run's start, must stay under 0.875 m: three
// 0.1 m ones give 0.1, 0.2, then 0.3 m.
TEST_F(OptimizeTest, ShortSectionsMergeButTheRunsLastStays) {
  struct Case {
    const char* name;
    double factor;
    double apart;
    double merged;  // how far the first target ends up along the run
  };
  const Case cases[] = {
      {"factor 4, 0.5 m apart", 4.0, 0.5, 1.5},
      {"factor 1, 0.1 m apart", 1.0, 0.1, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_ = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
    testing_support::CommandLineCapture().clear();
    ASSERT_DOUBLE_EQ(FirstModel(path_)->StorageIntervalInDU, 0.25);
    ShortTargets(3, c.apart);
    PathSection* last = LastSection(path_);
    ASSERT_EQ(OptimizePath(path_, nullptr, c.factor), 1);
    EXPECT_EQ(LastSection(path_), last);
    EXPECT_EQ(Count(path_->Sections), 2);
    EXPECT_NEAR(FirstSection(path_)->RequestedPoint.x, FirstPoint(path_)->Location[0].x + c.merged, 1e-12);
    EXPECT_NE(testing_support::CommandLineCapture().find(u"2 target points removed"), std::u16string::npos);
  }
}

// After a long first section, short ones (b x = 1 m) go while the lengths
// dropped sum to less than 3.5 b x: with 1 + 1 + 1 + 0.5 = 3.5 dropped the
// next 1 m section stays and the sum starts again; with 0.49 the sum is
// 3.49, the next goes too and the one after it stays.
TEST_F(OptimizeTest, DroppedLengthsSumToLessThanThreeAndAHalfSteps) {
  for (const double fourth : {0.5, 0.49}) {
    SCOPED_TRACE(fourth);
    path_ = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
    const sPoint start = FirstPoint(path_)->Location[0];
    double x = 2;
    std::vector<double> targets{x};
    for (const double length : {1.0, 1.0, 1.0, fourth, 1.0, 1.0}) targets.push_back(x += length);
    targets.push_back(x + 20);
    for (size_t i = 0; i < targets.size(); ++i) {
      PathSection* s = CreatePathSection(path_, nullptr, nullptr);
      s->Command = kCommandTargetPoint;
      s->StopFlags = kStopTargetPoint;
      s->RequestedPoint = {start.x + targets[i], start.y, 0};
      s->StartPoint = i == 0 ? FirstPoint(path_) : nullptr;
    }
    ASSERT_EQ(OptimizePath(path_, nullptr, 4.0), 1);
    ASSERT_EQ(Count(path_->Sections), 3);
    EXPECT_NEAR(NextSection(FirstSection(path_))->RequestedPoint.x - start.x, fourth == 0.5 ? 6.5 : 7.49, 1e-12);
  }
}

TEST_F(OptimizeTest, AManualAnswerLeavesThePathAlone) {
  ShortTargets(3);
  StoreSlot<slot::AskManualOptimize>(Settings, AnswerManually);
  ASSERT_EQ(OptimizePath(path_, nullptr, 4.0), 1);
  EXPECT_EQ(Count(path_->Sections), 4);
  EXPECT_EQ(testing_support::CommandLineCapture().find(u"removed"), std::u16string::npos);
}

TEST_F(OptimizeTest, WhileDraggedNothingIsAskedOrPrinted) {
  ShortTargets(2);
  StoreSlot<slot::AskManualOptimize>(Settings, AnswerManually);
  path_->DragInProgress = 1;
  ASSERT_EQ(OptimizePath(path_, nullptr, 4.0), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
  EXPECT_TRUE(testing_support::CommandLineCapture().empty());
}

}  // namespace
