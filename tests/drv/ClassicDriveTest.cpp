// The classic drive: moves that extend the current steered section or start
// a new one, hands off only while the steered axle leads, the steering as a
// share of the allowed lock, a failed path taking no move, and the start
// and finish of a drive.
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_PathEntities.h"
#include "host/common/HOST_Services.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class ClassicDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    const sPoint origin{0, 0, 0};
    ASSERT_EQ(PositionPathAtPoint(path_, &origin, 0), 1);
    step_ = FirstModel(path_)->StorageIntervalInDU;
    lock_ = RestrictRequestedSteeringAngle(path_, FirstModel(path_), nullptr, 0, kForwards, 0, 1, 1.0);
  }
  PathHeader* path_ = nullptr;
  double step_ = 0;
  double lock_ = 0;
};

TEST_F(ClassicDriveTest, AMoveOfNoDistanceChangesNothing) {
  EXPECT_EQ(ClassicMove(path_, 0, kForwards, 0, 0.5, 0), 1);
  EXPECT_EQ(Count(path_->Sections), 0);
  EXPECT_EQ(Count(path_->Points), 1);
}

TEST_F(ClassicDriveTest, MovesTheSameWayExtendOneSection) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, 0.3, 4), 1);
  ASSERT_EQ(Count(path_->Sections), 1);
  const PathSection* first = LastSection(path_);
  EXPECT_EQ(first->Command, kCommandSteered);
  EXPECT_DOUBLE_EQ(first->RequestedLengthInDU, 12 * step_);
  EXPECT_DOUBLE_EQ(first->RequestedSteeringAngle, 0.3 * lock_);
  EXPECT_EQ(first->TotalSteps, 12);
  // The wheels turned back the other way: a second section.
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, -0.3, 4), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedLengthInDU, 4 * step_);
}

TEST_F(ClassicDriveTest, WhatStartsANewSection) {
  struct Case {
    const char* name;
    int32_t newSection;
    int32_t direction;
    int32_t handsOff = 0;
  };
  const Case cases[] = {
      {"asked for", 1, kForwards},
      {"the other direction", 0, kReverse},
      {"hands off after steering", 0, kForwards, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = Count(path_->Sections);
    ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, 0.2, 2), 1);
    const int32_t after = Count(path_->Sections);
    ASSERT_EQ(ClassicMove(path_, c.newSection, c.direction, c.handsOff, 0.2, 2), 1);
    EXPECT_EQ(Count(path_->Sections), after + 1) << "before " << before;
  }
}

TEST_F(ClassicDriveTest, AHalfBudgetSectionIsNotExtended) {
  const int32_t half = FirstModel(path_)->MaxPathSectionSteps / 2;
  ASSERT_GT(half, 0);
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, 0, half), 1);
  ASSERT_EQ(LastSection(path_)->TotalSteps, half);
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, 0, 1), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
}

TEST_F(ClassicDriveTest, HandsOffWhileReversingAFrontSteeredVehicleIsSteered) {
  ClassicMove(path_, 0, kReverse, 1, 0.4, 2);
  const PathSection* section = LastSection(path_);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Command, kCommandSteered);
  EXPECT_DOUBLE_EQ(section->RequestedSteeringAngle, 0.4 * lock_);
  EXPECT_EQ(section->Direction, kReverse);
}

// Going forwards the front-steered truck's steered axle leads: hands off
// releases the wheels (no steering of its own) and a second hands-off move
// grows the same section.
TEST_F(ClassicDriveTest, HandsOffWhileTheSteeredAxleLeadsReleasesTheWheels) {
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 1, 0.4, 2), 1);
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 1, 0.7, 2), 1);
  ASSERT_EQ(Count(path_->Sections), 1);
  const PathSection* section = LastSection(path_);
  EXPECT_EQ(section->Command, kCommandHandsOff);
  EXPECT_EQ(section->RequestedSteeringAngle, 0);
  EXPECT_DOUBLE_EQ(section->RequestedLengthInDU, 4 * step_);
}

// A steered section whose wheels are still turning (r the section's
// steering, p where the wheels stand) is grown while the new steering c lies
// on the far side of p in the way they turn, else a new section starts.
// Steerings as shares of the lock.
TEST_F(ClassicDriveTest, WheelsStillTurningTheSameWayKeepTheSection) {
  struct Case {
    const char* name;
    double r, p, c;
    int32_t sections;
  };
  const Case cases[] = {
      {"turning left, further left", 0.5, 0.2, 0.3, 1},
      {"turning left, just where the wheels stand", 0.5, 0.2, 0.2, 1},
      {"turning left, back right", 0.5, 0.2, 0.1, 2},
      {"turning right, further right", -0.5, -0.2, -0.3, 1},
      {"turning right, back left", -0.5, -0.2, -0.1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    const sPoint origin{0, 0, 0};
    ASSERT_EQ(PositionPathAtPoint(path, &origin, 0), 1);
    ASSERT_EQ(ClassicMove(path, 0, kForwards, 0, c.r, 1), 1);
    LastSection(path)->RequestedSteeringAngle = c.r * lock_;
    LastPoint(path)->PhysicalSteeringAngle = c.p * lock_;
    LastPoint(path)->StatusFlags &= ~kPointSteeringSettled;
    ClassicMove(path, 0, kForwards, 0, c.c, 1);
    EXPECT_EQ(Count(path->Sections), c.sections);
    EXPECT_DOUBLE_EQ(LastSection(path)->RequestedSteeringAngle, c.c * lock_);
    Drop(path);
  }
}

TEST_F(ClassicDriveTest, SteeringBelowMinusOneAndAHalfIsClamped) {
  ClassicMove(path_, 0, kForwards, 0, -2.0, 1);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedSteeringAngle, -std::min(1.5 * lock_, kHalfPi));
}

TEST_F(ClassicDriveTest, SteeringIsAShareOfTheLockUpToOneAndAHalf) {
  ClassicMove(path_, 0, kForwards, 0, 2.0, 1);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedSteeringAngle, std::min(1.5 * lock_, kHalfPi));
}

TEST_F(ClassicDriveTest, AFailedPathTakesNoMove) {
  ASSERT_EQ(ClassicMove(path_, 0, kForwards, 0, 0.2, 2), 1);
  LastPoint(path_)->StatusFlags |= kPointOverSteered;
  const int32_t points = Count(path_->Points);
  EXPECT_EQ(ClassicMove(path_, 0, kForwards, 0, 0.2, 2), 1);
  EXPECT_EQ(Count(path_->Points), points);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedLengthInDU, 2 * step_);
}

TEST_F(ClassicDriveTest, StartClearsTheStatusAndReportsFinishWritesBack) {
  CopyTosChar("test", __LINE__, &path_->HostData.StatusText, u"- Error -");
  path_->ActiveMainReport = reinterpret_cast<MainReport*>(path_);
  EXPECT_EQ(ClassicDriveStart(path_), 1);
  EXPECT_EQ(sCharString(path_->HostData.StatusText), u"");
  EXPECT_EQ(path_->ActiveMainReport, nullptr);
  EXPECT_EQ(path_->ActiveSubReport, nullptr);
  const int32_t writes = PathsInDrawingCalls().Writes;
  EXPECT_EQ(ClassicDriveFinish(path_), 1);
  EXPECT_EQ(PathsInDrawingCalls().Writes, writes + 1);
  EXPECT_EQ(PathsInDrawingCalls().Written, path_);
  EXPECT_EQ(PathsInDrawingCalls().WriteUpdate, 1);
}

}  // namespace
