// Cutting paths back from the end and from the start, and dropping
// sections: the points go back, the sections, models, totals, targets,
// followed lines and report offsets follow the cut.
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "host/common/HOST_Services.h"
#include "lib_geom.h"

namespace {
namespace drv_path_cut_test {

using namespace library_builder;
using namespace path_testing;

namespace {

class PathCutTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    step_ = FirstModel(path_)->StorageIntervalInDU;
  }
  // Three steered sections of 2, 1 and 1.5 m, the second with a model of
  // its own, all driven.
  void DriveThreeSections() {
    Steered(2);
    CreatePathModel(path_, nullptr);
    Steered(1);
    Steered(1.5);
    ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(Count(path_->Points), 19);
  }
  PathSection* Steered(double length) {
    PathSection* section = CreatePathSection(path_, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = 0.1;
    section->RequestedLengthInDU = length;
    return section;
  }
  PathSection* Section(int32_t index) {
    PathSection* s = FirstSection(path_);
    while (s && index-- > 0) s = NextSection(s);
    return s;
  }
  PathPoint* Point(int32_t index) {
    PathPoint* p = FirstPoint(path_);
    while (p && index-- > 0) p = NextPoint(p);
    return p;
  }

  PathHeader* path_ = nullptr;
  double step_ = 0;
};

TEST_F(PathCutTest, UndoByADistanceFromTheEnd) {
  DriveThreeSections();
  const int32_t saves = PathUndoSaves();
  // Less than a step still takes one.
  ASSERT_EQ(PathUndo(path_, 100000), 1);
  EXPECT_EQ(Count(path_->Points), 18);
  EXPECT_EQ(PathUndoSaves(), saves + 1);
  PathSection* last = Section(2);
  EXPECT_EQ(last->TotalSteps, 5);
  EXPECT_NEAR(last->TotalLengthInDU, 1.25, 1e-12);
  EXPECT_NEAR(last->RequestedLengthInDU, 1.25, 1e-12);
  EXPECT_EQ(last->RequestedPoint.x, LastPoint(path_)->Location[0].x);
  // Into the second section: the third goes with its points.
  ASSERT_EQ(PathUndo(path_, 1500000), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
  EXPECT_EQ(LastPoint(path_)->Section, Section(1));
  // 0 removes no point, but what follows the last point's section goes.
  CreatePathSection(path_, nullptr, nullptr);
  const int32_t points = Count(path_->Points);
  ASSERT_EQ(PathUndo(path_, 0), 1);
  EXPECT_EQ(Count(path_->Points), points);
  EXPECT_EQ(Count(path_->Sections), 2);
}

// The walk back takes steps while distance is left: a distance of exactly
// one step of 0.25 m takes one, a micrometre more takes the next as well.
TEST_F(PathCutTest, UndoTakesAStepWhileDistanceIsLeft) {
  struct Case {
    int32_t Distance;
    int32_t Removed;
  };
  for (const Case& c : {Case{249999, 1}, Case{250000, 1}, Case{250001, 2}, Case{500000, 2}, Case{500001, 3}}) {
    SCOPED_TRACE(c.Distance);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    Steered(2);
    ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(Count(path_->Points), 9);
    ASSERT_EQ(PathUndo(path_, c.Distance), 1);
    EXPECT_EQ(Count(path_->Points), 9 - c.Removed);
    EXPECT_NEAR(LastPoint(path_)->DistanceFromStartofPathInDU, 2 - 0.25 * c.Removed, 1e-9);
  }
}

TEST_F(PathCutTest, CutFromTheStartMovesTheFirstPointModelAndDistances) {
  DriveThreeSections();
  PathPoint* cut = Point(10);  // the second point of the second section
  ASSERT_EQ(cut->Section, Section(1));
  const double at = cut->DistanceFromStartofPathInDU;
  PathModel* second = Section(1)->Model;
  FirstSection(path_)->ControllingObjectData.ID = 7;
  ASSERT_EQ(DeleteFromStartOfPath(path_, cut, 1), 1);
  EXPECT_EQ(FirstPoint(path_), cut);
  EXPECT_EQ(cut->Section, nullptr);
  EXPECT_EQ(cut->StepLengthInDU, 0);
  EXPECT_EQ(cut->DistanceFromStartofPathInDU, 0);
  EXPECT_NEAR(LastPoint(path_)->DistanceFromStartofPathInDU, 4.5 - at, 1e-12);
  ASSERT_EQ(Count(path_->Sections), 2);
  EXPECT_EQ(FirstSection(path_)->StartPoint, cut);
  EXPECT_EQ(FirstSection(path_)->TotalSteps, 2);
  EXPECT_NEAR(FirstSection(path_)->RequestedLengthInDU, 0.5, 1e-12);
  // The model of the new first section is the first now.
  EXPECT_EQ(FirstModel(path_), second);
  EXPECT_EQ(Count(path_->Models), 1);
  EXPECT_EQ(path_->ControllingObjectData.ID, 7);
  EXPECT_EQ(Count(path_->Points), 9);
  // The path still drives from there.
  EXPECT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
}

TEST_F(PathCutTest, CutFromTheStartAtTheLastPointLeavesOnePoint) {
  DriveThreeSections();
  PathPoint* last = LastPoint(path_);
  const sPoint where = UnitLocationsOf(last)[0].Point;
  const double angle = UnitLocationsOf(last)[0].Angle;
  const double steering = last->PhysicalSteeringAngle;
  ASSERT_EQ(DeleteFromStartOfPath(path_, last, 0), 1);
  ASSERT_EQ(Count(path_->Points), 1);
  const PathPoint* first = FirstPoint(path_);
  EXPECT_EQ(UnitLocationsOf(first)[0].Point.x, where.x);
  EXPECT_EQ(UnitLocationsOf(first)[0].Point.y, where.y);
  EXPECT_EQ(UnitLocationsOf(first)[0].Angle, angle);
  EXPECT_EQ(first->PhysicalSteeringAngle, steering);
  EXPECT_EQ(Count(path_->Sections), 0);
}

TEST_F(PathCutTest, CutFromTheStartShiftsReportOffsets) {
  DriveThreeSections();
  // Discrete outlines at 1 m, 2.5 m and 4 m along the path.
  MainReport* report = static_cast<MainReport*>(path_->MainReports.Head);
  ASSERT_NE(report, nullptr);
  auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head);
  ASSERT_NE(sub, nullptr);
  ReleaseListMemory(sub->DiscreteOffsets.Head, nullptr, __FILE__, __LINE__);
  sub->DiscreteOffsets = LinkedList();
  for (int32_t offset : {1000000, 2500000, 4000000}) {
    auto* entry = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, __FILE__, __LINE__);
    entry->DiscreteOffset = offset;
    AddToLList(entry, &sub->DiscreteOffsets);
  }
  ASSERT_EQ(DeleteFromStartOfPath(path_, Point(10), 0), 1);  // 2.5 m along
  ASSERT_EQ(Count(sub->DiscreteOffsets), 1);
  EXPECT_EQ(static_cast<SubReportDiscreteOffset*>(sub->DiscreteOffsets.Head)->DiscreteOffset, 1500000);
}

TEST_F(PathCutTest, CutAtTheEndTrimsTheFollowedLine) {
  PathSection* follow = Steered(2);
  ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
  follow->Command = kCommandFollow;
  const sPoint start = FirstPoint(path_)->Location[0];
  for (double x : {0.0, 1.0, 3.0, 6.0}) sPLine::Add(&follow->ControllingPLine, start.x + x, start.y);
  PathPoint* cut = Point(6);
  ASSERT_EQ(DeleteToEndOfPath(path_, cut, 0), 1);
  EXPECT_EQ(LastPoint(path_), cut);
  ASSERT_EQ(sPLine::Vertexes(&follow->ControllingPLine), 3);
  EXPECT_EQ(follow->ControllingPLine.LastVertex->x, cut->Location[0].x);
  EXPECT_EQ(follow->ControllingPLine.LastVertex->y, cut->Location[0].y);
  EXPECT_EQ(follow->TotalSteps, 6);
  EXPECT_EQ(follow->StatusFlags, 0);
}

// Cutting from the start trims the line of the section that holds the new
// start; a later section's line is its own and stays as it was.
TEST_F(PathCutTest, CutFromTheStartTrimsOnlyTheLineOfTheSectionItCuts) {
  Steered(2);
  Steered(2);
  ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
  ASSERT_EQ(Count(path_->Points), 17);
  // Both sections followed lines through their own points: the first
  // through points 0, 4 and 8, the second through 8, 12 and 16.
  for (int32_t s = 0; s < 2; ++s) {
    Section(s)->Command = kCommandFollow;
    for (int32_t k : {0, 4, 8}) {
      const sPoint& at = Point(8 * s + k)->Location[0];
      sPLine::Add(&Section(s)->ControllingPLine, at.x, at.y);
    }
  }
  PathSection* second = Section(1);
  const sPoint secondStart = second->ControllingPLine.FirstVertex->Point;
  PathPoint* cut = Point(3);
  const sPoint cutAt = cut->Location[0];
  ASSERT_EQ(DeleteFromStartOfPath(path_, cut, 0), 1);
  // The first section's line now starts at the cut.
  const sPLine& first = FirstSection(path_)->ControllingPLine;
  ASSERT_EQ(sPLine::Vertexes(&first), 3);
  EXPECT_EQ(first.FirstVertex->x, cutAt.x);
  EXPECT_EQ(first.FirstVertex->y, cutAt.y);
  EXPECT_EQ(first.LastVertex->x, Point(5)->Location[0].x);
  // The second's is untouched.
  ASSERT_EQ(sPLine::Vertexes(&second->ControllingPLine), 3);
  EXPECT_EQ(second->ControllingPLine.FirstVertex->x, secondStart.x);
  EXPECT_EQ(second->ControllingPLine.FirstVertex->y, secondStart.y);
}

// A cut at the very first point changes nothing; one at the last point
// leaves the first point alone, without sections or their lines.
TEST_F(PathCutTest, CutFromTheStartAtEitherEndOfAFollowedPath) {
  PathSection* follow = Steered(2);
  ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
  follow->Command = kCommandFollow;
  const sPoint start = FirstPoint(path_)->Location[0];
  for (double x : {0.0, 1.0, 2.0}) sPLine::Add(&follow->ControllingPLine, start.x + x, start.y);
  const int32_t points = Count(path_->Points);
  ASSERT_EQ(DeleteFromStartOfPath(path_, FirstPoint(path_), 1), 1);
  EXPECT_EQ(Count(path_->Points), points);
  ASSERT_EQ(sPLine::Vertexes(&follow->ControllingPLine), 3);
  EXPECT_EQ(follow->ControllingPLine.FirstVertex->x, start.x);
  EXPECT_EQ(follow->StartPoint, FirstPoint(path_));

  const sPoint end = LastPoint(path_)->Location[0];
  ASSERT_EQ(DeleteFromStartOfPath(path_, LastPoint(path_), 0), 1);
  EXPECT_EQ(Count(path_->Points), 1);
  EXPECT_EQ(Count(path_->Sections), 0);
  EXPECT_NEAR(Distance(FirstPoint(path_)->Location[0], end), 0, 1e-9);
}

TEST_F(PathCutTest, DroppingSectionsAndTheirModels) {
  DriveThreeSections();
  PathModel* second = Section(1)->Model;
  ASSERT_NE(second, FirstModel(path_));
  // The second model's only first section goes: its model goes along
  // (the third section keeps using it, so it becomes its first).
  ASSERT_EQ(PathDropSection(path_, Section(1), 0), 1);
  EXPECT_EQ(Count(path_->Sections), 2);
  EXPECT_EQ(second->FirstSection, Section(1));
  EXPECT_EQ(Count(path_->Models), 2);
  // The sections from the one before lost their computed state.
  EXPECT_EQ(Section(1)->StartPoint, nullptr);
  EXPECT_EQ(Count(path_->Points), 1);
  // Dropping the first section and recalculating: its successor starts at
  // the first point and drives (reset) to the target it had.
  const sPoint target = Section(1)->RequestedPoint;
  ASSERT_EQ(PathDropSection(path_, nullptr, 1), 1);
  EXPECT_EQ(FirstSection(path_)->StartPoint, FirstPoint(path_));
  EXPECT_EQ(FirstSection(path_)->Command, kCommandTargetPoint);
  EXPECT_LE(Distance(LastPoint(path_)->Location[0], target), FirstModel(path_)->MaxDriveToErrorInDU);
  EXPECT_EQ(FirstPoint(path_)->Model, FirstModel(path_));
  // To the end: nothing left but the first model and point.
  ASSERT_EQ(PathDropSectionToEnd(path_, nullptr), 1);
  EXPECT_EQ(Count(path_->Sections), 0);
  EXPECT_EQ(Count(path_->Models), 1);
  EXPECT_EQ(Count(path_->Points), 1);
  EXPECT_EQ(FirstModel(path_)->FirstSection, nullptr);
}

TEST_F(PathCutTest, ForgettingSectionsMarksThemFailedOnlyForABrokenStart) {
  struct Case {
    const char* Name;
    int32_t BeforeFlags;     // of the section before the one forgotten
    int32_t LastPointFlags;  // of the point that ends up last
    bool DropStart;          // the forgotten section has no start point
    int32_t Expected;
  };
  const Case cases[] = {
      {"a sound start", 0, 0, false, 0},
      {"the section before failed", kSectionFailed, 0, false, kSectionFailed},
      {"the last point has an error bit", 0, 0x20, false, kSectionFailed},
      {"the last point has only a higher bit", 0, 0x40, false, 0},
      {"no start point", 0, 0, true, kSectionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    DriveThreeSections();
    PathPoint* start = Section(1)->StartPoint;
    ASSERT_EQ(start, Point(8));
    Section(0)->StatusFlags = c.BeforeFlags;
    start->StatusFlags = c.LastPointFlags;
    if (c.DropStart) Section(1)->StartPoint = nullptr;
    ASSERT_EQ(PathDropLocationDetails(path_, Section(1)), 1);
    EXPECT_EQ(Count(path_->Points), c.DropStart ? 19 : 9);
    for (int32_t i : {1, 2}) {
      EXPECT_EQ(Section(i)->StatusFlags, c.Expected);
      EXPECT_EQ(Section(i)->TotalSteps, 0);
      EXPECT_EQ(Section(i)->TotalLengthInDU, 0);
    }
    EXPECT_EQ(Section(1)->StartPoint, c.DropStart ? nullptr : start);
    EXPECT_EQ(Section(2)->StartPoint, nullptr);
    EXPECT_EQ(Section(0)->StatusFlags, c.BeforeFlags);
  }
}

TEST_F(PathCutTest, StartFromAPointOfAnotherVehicle) {
  PathHeader* other = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathPoint* from = FirstPoint(other);
  UnitLocationsOf(from)[0].Point = {4, 5, 0};
  UnitLocationsOf(from)[0].Angle = 1.0;
  UnitLocationsOf(from)[1].Angle = 1.2;
  from->PhysicalSteeringAngle = 0.1;
  ASSERT_EQ(SetPathStartSettingsFromPathPoint(path_, from), 1);
  const PathPoint* first = FirstPoint(path_);
  EXPECT_EQ(UnitLocationsOf(first)[0].Point.x, 4);
  EXPECT_EQ(UnitLocationsOf(first)[0].Angle, 1.0);
  EXPECT_EQ(UnitLocationsOf(first)[1].Angle, 1.2);  // the extra entry repeats the last
  EXPECT_EQ(first->PhysicalSteeringAngle, 0.1);
}

// Taking the start from another vehicle's point is done once the point's
// place and steering are the first point's, whatever the path then drives:
// here a section of 2 m on a model whose sections end at 1 m.
TEST_F(PathCutTest, StartFromAnotherVehicleIsTakenWhenTheDriveFails) {
  Steered(2);
  FirstModel(path_)->MaxPathSectionLength = 1000000;
  ASSERT_EQ(CalculateModelValues(path_, FirstModel(path_)), 1);
  ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), -1);
  PathHeader* other = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathPoint* from = FirstPoint(other);
  UnitLocationsOf(from)[0].Point = {4, 5, 0};
  from->PhysicalSteeringAngle = 0.1;
  EXPECT_EQ(SetPathStartSettingsFromPathPoint(path_, from), 1);
  EXPECT_EQ(UnitLocationsOf(FirstPoint(path_))[0].Point.x, 4);
  EXPECT_EQ(FirstPoint(path_)->PhysicalSteeringAngle, 0.1);
  EXPECT_TRUE(LastSection(path_)->StatusFlags & kSectionFailed) << LastPoint(path_)->StatusFlags;
}

// Another vehicle's point whose steering the path's first point already
// has: no re-drive follows, and the first point's path-line locations are
// worked out again from the copied place and headings: on a heading of 0
// through (4, 5) they lie on the line y = 5.
TEST_F(PathCutTest, StartFromAnotherVehicleMovesThePathLineLocations) {
  PathHeader* other = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathPoint* from = FirstPoint(other);
  for (int32_t i = 0; i <= PathPointUnitCount(from); ++i) UnitLocationsOf(from)[i].Angle = 0;
  UnitLocationsOf(from)[0].Point = {4, 5, 0};
  from->PhysicalSteeringAngle = FirstPoint(path_)->PhysicalSteeringAngle;
  EXPECT_EQ(SetPathStartSettingsFromPathPoint(path_, from), 1);
  const PathPoint* first = FirstPoint(path_);
  EXPECT_NEAR(first->Location[0].y, 5, 1e-9);
  EXPECT_NEAR(first->Location[1].y, 5, 1e-9);
}

TEST_F(PathCutTest, NearestSegmentTakesTheLaterOnATie) {
  sPLine line;
  for (double x : {0.0, 2.0, 4.0}) sPLine::Add(&line, x, 0.0);
  const sPoint at{2, 1, 0};
  EXPECT_EQ(FindNearestPLineSegment(&line, &at), line.FirstVertex->Next);
  const sPoint before{0.5, 1, 0};
  EXPECT_EQ(FindNearestPLineSegment(&line, &before), line.FirstVertex);
  sPLine::Drop(&line);
  EXPECT_EQ(FindNearestPLineSegment(&line, &at), nullptr);
}

}  // namespace

// Cutting a guided section at the end cuts its guiding line at the guide
// point: the guide unit's point moved along its heading by the front guide
// offset (forwards on a front bogie, in reverse without a rear bogie) or else
// by the rear guide offset.
TEST_F(PathCutTest, CutAtTheEndTrimsTheGuidingLineAtTheGuidePoint) {
  struct Case {
    const char* what;
    bool reverse;
    int32_t frontClass;
    int32_t rearClass;
    double offset;  // the guide offset that applies; NaN: no guide unit
  };
  constexpr double kFront = 1.25;
  constexpr double kRear = 4.5;
  const Case cases[] = {
      {"forwards, front bogie", false, -1, -2, kFront},
      {"forwards, both bogies", false, -1, -1, kFront},
      {"forwards, rear bogie only", false, -2, -1, kRear},
      {"reverse, rear bogie only", true, -2, -1, kRear},
      {"reverse, both bogies", true, -1, -1, kRear},
      {"reverse, front bogie only", true, -1, -2, kFront},
      {"no bogie", false, -2, -2, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    PathSection* guided = CreatePathSection(path_, nullptr, nullptr);
    guided->Command = kCommandSteered;
    guided->DriveMode = 0;
    guided->RequestedSteeringAngle = 0;
    guided->RequestedLengthInDU = 2;
    ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
    guided->Command = kCommandGuided;
    if (c.reverse) guided->Direction = kReverse;
    SpineUnit& unit = SpineUnitsOf(path_->SpineVehicle)[0];
    unit.AxleClassificationFront = c.frontClass;
    unit.AxleClassificationRear = c.rearClass;
    unit.FrontGuidOffset = kFront;
    unit.RearGuidOffset = kRear;
    // A straight line far beyond both ends: the guide point lies over the
    // middle segment, from 50 behind the start to 50 ahead of it.
    const sPoint start = FirstPoint(path_)->Location[0];
    for (double x : {-100.0, -50.0, 50.0, 100.0}) sPLine::Add(&guided->ControllingPLine, start.x + x, start.y);
    PathPoint* cut = Point(6);
    const UnitLocation at = UnitLocationsOf(cut)[0];
    ASSERT_EQ(DeleteToEndOfPath(path_, cut, 0), 1);
    EXPECT_EQ(LastPoint(path_), cut);
    const sPLine& line = guided->ControllingPLine;
    if (std::isnan(c.offset)) {
      ASSERT_EQ(sPLine::Vertexes(&line), 4);
      EXPECT_EQ(line.LastVertex->x, start.x + 100);
      EXPECT_EQ(line.LastVertex->y, start.y);
      continue;
    }
    ASSERT_EQ(sPLine::Vertexes(&line), 3);
    EXPECT_NEAR(line.LastVertex->x, at.Point.x + c.offset * std::cos(at.Angle), 1e-9);
    EXPECT_NEAR(line.LastVertex->y, at.Point.y + c.offset * std::sin(at.Angle), 1e-9);
    EXPECT_EQ(line.FirstVertex->Next->x, start.x - 50);
  }
}

namespace {

// On an articulated vehicle the guide unit is the first unit with a bogie
// counted from the front when driving forwards and from the rear in reverse.
TEST_F(PathCutTest, TheGuideUnitIsCountedFromTheFrontForwardsAndFromTheRearInReverse) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "forwards");
    path_ = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
    PathSection* guided = CreatePathSection(path_, nullptr, nullptr);
    guided->Command = kCommandSteered;
    guided->DriveMode = 0;
    guided->RequestedSteeringAngle = 0;
    guided->RequestedLengthInDU = 2;
    ASSERT_EQ(RecalculatePath(path_, nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(UnitCountOf(path_), 2);
    guided->Command = kCommandGuided;
    if (reverse) guided->Direction = kReverse;
    // Both units run on front bogies; the guide offsets tell them apart.
    for (int32_t i = 0; i < 2; ++i) {
      SpineUnit& unit = SpineUnitsOf(path_->SpineVehicle)[i];
      unit.AxleClassificationFront = -1;
      unit.AxleClassificationRear = -2;
      unit.FrontGuidOffset = 1.0 + i;
      unit.RearGuidOffset = 3.0 + i;
    }
    const sPoint start = FirstPoint(path_)->Location[0];
    for (double x : {-100.0, -50.0, 50.0, 100.0}) sPLine::Add(&guided->ControllingPLine, start.x + x, start.y);
    PathPoint* cut = Point(6);
    // Forwards: the tractor with its front offset 1; in reverse: the trailer,
    // which has no rear bogie, with its front offset 2.
    const int32_t index = reverse ? 1 : 0;
    const double offset = reverse ? 2.0 : 1.0;
    const UnitLocation at = UnitLocationsOf(cut)[index];
    ASSERT_EQ(DeleteToEndOfPath(path_, cut, 0), 1);
    const sPLine& line = guided->ControllingPLine;
    ASSERT_EQ(sPLine::Vertexes(&line), 3);
    EXPECT_NEAR(line.LastVertex->x, at.Point.x + offset * std::cos(at.Angle), 1e-9);
    EXPECT_NEAR(line.LastVertex->y, at.Point.y + offset * std::sin(at.Angle), 1e-9);
  }
}

}  // namespace

}  // namespace drv_path_cut_test
}  // namespace
