// Path grips: the grips a driven path shows (fewer for a guided vehicle, an
// insert grip only on a section long enough), and moves of them: a target
// dropped by the next one merges the two, a steering graph dragged past its
// origin turns the right way round, Alt and Ctrl together move the whole
// path, and only a move made while not dragging is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PathTestSupport.h"
#include "Reports.h"
#include "drv/DRV_PathGrips.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

struct Event {
  std::u16string Name;
  std::vector<std::pair<std::u16string, std::u16string>> Attributes;
};
std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}
int32_t RecordEvent(const char16_t* name, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
                    int32_t pairs) {
  Event event{name, {}};
  for (int32_t i = 0; i < pairs; ++i) event.Attributes.emplace_back(keys[i], values[i]);
  Events().push_back(event);
  return 1;
}

class PathGripsTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    Events().clear();
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, RecordEvent);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    step_ = FirstModel(path_)->StorageIntervalInDU;
    ASSERT_NEAR(step_, 0.25, 1e-12);
  }
  // Drives the path to targets along the x axis.
  void DriveToTargets(std::initializer_list<double> xs) {
    for (double x : xs) ASSERT_EQ(PathCommand(path_, '`', 0, 0, x, 0, 0, nullptr), 1);
  }
  std::vector<DwgEntityGrip*> Grips() {
    std::vector<DwgEntityGrip*> grips;
    for (void* g = path_->HostData.GripList.Grips.Head; g; g = HeaderOf(g)->Next)
      grips.push_back(static_cast<DwgEntityGrip*>(g));
    return grips;
  }
  std::set<int32_t> Kinds() {
    EXPECT_EQ(DefinePathGrips(path_, 0.0, nullptr), 1);
    std::set<int32_t> kinds;
    for (DwgEntityGrip* g : Grips()) kinds.insert(std::abs(g->Type));
    return kinds;
  }
  DwgEntityGrip* Grip(int32_t type, int32_t number) {
    DefinePathGrips(path_, 0.0, nullptr);
    for (DwgEntityGrip* g : Grips())
      if (g->Type == type && g->Number == number) return g;
    return nullptr;
  }
  int32_t Move(DwgEntityGrip* grip, const sPoint& to) { return MovePathGrip(path_, grip, &to); }

  PathHeader* path_ = nullptr;
  double step_ = 0;
};

TEST_F(PathGripsTest, AGuidedVehicleShowsTheMoveTrimAndReportGripsOnly) {
  DriveToTargets({20});
  const std::set<int32_t> steered = Kinds();
  for (int32_t kind : {kMovePointGrip, kMoveInitialLocationGrip, kBodyAngleGrip, kTargetPointGrip,
                       kTrimPathStartGrip, kTrimPathEndGrip})
    EXPECT_TRUE(steered.count(kind)) << kind;
  for (int32_t capability : {4, 12}) {
    SCOPED_TRACE(capability);
    path_->SpineVehicle->SpineVehicleCapability = capability;
    EXPECT_EQ(Kinds(), (std::set<int32_t>{kMovePointGrip, kTrimPathStartGrip, kTrimPathEndGrip}));
  }
}

TEST_F(PathGripsTest, OnlyASectionOfMoreThanEightStepsGetsAnInsertGrip) {
  // At 250 mm steps the least fake-grip distance of 2 m is 8 steps: a
  // section of 4 steps has no insert grip, one of 5 has.
  ASSERT_EQ(testing_support::DrivePath(path_, {{0, 4 * step_}, {0, 5 * step_}}), 1);
  ASSERT_EQ(FirstSection(path_)->TotalSteps, 4);
  ASSERT_EQ(NextSection(FirstSection(path_))->TotalSteps, 5);
  EXPECT_EQ(Grip(kFakeTargetPointGrip, 0), nullptr);
  EXPECT_NE(Grip(kFakeTargetPointGrip, 1), nullptr);
  EXPECT_NE(Grip(kTargetPointGrip, 0), nullptr);
  EXPECT_NE(Grip(kTargetPointGrip, 1), nullptr);
}

TEST_F(PathGripsTest, ATargetDroppedByTheNextMergesTheTwoSections) {
  DriveToTargets({10, 20, 30});
  ASSERT_EQ(Count(path_->Sections), 3);
  DwgEntityGrip* first = Grip(kTargetPointGrip, 0);
  ASSERT_NE(first, nullptr);
  const sPoint dropped{20 - 1.5 * step_, 0.1, 0};
  EXPECT_EQ(Move(first, dropped), 1);
  ASSERT_EQ(Count(path_->Sections), 2);
  EXPECT_DOUBLE_EQ(FirstSection(path_)->RequestedPoint.x, dropped.x);
  EXPECT_DOUBLE_EQ(FirstSection(path_)->RequestedPoint.y, dropped.y);
  EXPECT_DOUBLE_EQ(LastSection(path_)->RequestedPoint.x, 30);
  // The path is driven through the moved target to the last one.
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 30, 0.05);
  EXPECT_EQ(path_->EditedSection, FirstSection(path_));
  EXPECT_EQ(path_->GripMove, 0);
}

// Target grips of a path driven to (20, 0) (steps of 0.25 m, so "near" is
// within 0.5 m): the insert grip of the only section stands half way, at
// (10, 0), and dropped at (10, 3) inserts a target there; dropped 0.36 m
// from its own section's target it moves that target instead; a target
// dropped 0.22 m from the one before merges into it; the only target
// dropped 0.36 m from the start goes.
TEST_F(PathGripsTest, TargetGripsInsertMoveAndMergeTargets) {
  DriveToTargets({20});
  DwgEntityGrip* insert = Grip(kFakeTargetPointGrip, 0);
  ASSERT_NE(insert, nullptr);
  EXPECT_NEAR(insert->Point.x, 10, 1e-9);
  EXPECT_NEAR(insert->Point.y, 0, 1e-9);
  const struct {
    const char* name;
    int32_t type, number;
    sPoint to;
    std::vector<sPoint> targets;
  } cases[] = {
      {"insert half way", kFakeTargetPointGrip, 0, {10, 3, 0}, {{10, 3, 0}, {20, 0, 0}}},
      {"an insert grip near its own target moves it", kFakeTargetPointGrip, 1, {19.7, 0.2, 0},
       {{10, 3, 0}, {19.7, 0.2, 0}}},
      {"onto the target before", kTargetPointGrip, 1, {10.2, 3.1, 0}, {{10.2, 3.1, 0}}},
      {"onto the start", kTargetPointGrip, 0, {0.3, 0.2, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityGrip* grip = Grip(c.type, c.number);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(Move(grip, c.to), 1);
    std::vector<sPoint> targets;
    for (const PathSection* s = FirstSection(path_); s; s = NextSection(s)) targets.push_back(s->RequestedPoint);
    ASSERT_EQ(targets.size(), c.targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      EXPECT_DOUBLE_EQ(targets[i].x, c.targets[i].x) << i;
      EXPECT_DOUBLE_EQ(targets[i].y, c.targets[i].y) << i;
    }
  }
}

// Alt on the move grip moves the targets and keeps the start, and frees the
// targets of what controlled them.
TEST_F(PathGripsTest, AltOnTheMoveGripMovesTheTargetsOnly) {
  DriveToTargets({10, 20});
  for (PathSection* s = FirstSection(path_); s; s = NextSection(s)) s->ControllingObjectData.Flags = 5;
  services_.altDown = true;
  DwgEntityGrip* move = Grip(kMovePointGrip, 0);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(Move(move, sPoint{move->Point.x, move->Point.y + 2, 0}), 1);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path_))[0].Point.x, 0, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path_))[0].Point.y, 0, 1e-9);
  const double xs[] = {10, 20};
  int32_t i = 0;
  for (const PathSection* s = FirstSection(path_); s; s = NextSection(s), ++i) {
    EXPECT_NEAR(s->RequestedPoint.x, xs[i], 1e-9);
    EXPECT_NEAR(s->RequestedPoint.y, 2, 1e-9);
    EXPECT_EQ(s->ControllingObjectData.Flags, 0);
  }
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.y, 2, 0.05);
  EXPECT_EQ(path_->EditedSection, FirstSection(path_));
}

// A profile placed on its own: its grip stands at its position, and moving
// the grip moves the position and takes the profile up.
TEST_F(PathGripsTest, TheProfileGripMovesTheProfile) {
  DriveToTargets({20});
  ASSERT_EQ(SetActiveGraphOrProfileReport(path_, kSubReportProfile), 1);
  auto* profile = static_cast<SubReport_Profile*>(path_->ActiveSubReport);
  ASSERT_NE(profile, nullptr);
  profile->BasePoint[0] = 3;
  profile->BasePoint[1] = 4;
  profile->DisplayFlags &= ~0x8;
  DwgEntityGrip* grip = Grip(-kMoveProfileGrip, 0);
  ASSERT_NE(grip, nullptr);
  EXPECT_DOUBLE_EQ(grip->Point.x, 3);
  EXPECT_DOUBLE_EQ(grip->Point.y, 4);
  EXPECT_EQ(Move(grip, sPoint{4, 6, 0}), 1);
  EXPECT_DOUBLE_EQ(profile->BasePoint[0], 4);
  EXPECT_DOUBLE_EQ(profile->BasePoint[1], 6);
  EXPECT_EQ(static_cast<void*>(path_->ActiveSubReport), static_cast<void*>(profile));
}

TEST_F(PathGripsTest, AGraphDraggedPastItsOriginTurnsTheRightWayRound) {
  DriveToTargets({20});
  ASSERT_EQ(SetActiveGraphOrProfileReport(path_, kSubReportSteeringGraph), 1);
  auto* graph = static_cast<SubReport_SteeringGraph*>(path_->ActiveSubReport);
  ASSERT_NE(graph, nullptr);
  graph->BasePoint[0] = 5;
  graph->BasePoint[1] = 5;
  graph->Rotation = 0;
  graph->Width = 10;
  graph->DisplayFlags |= 0x10;  // a width the user set
  DwgEntityGrip* width = Grip(kAdjustGraphGrip, 1);
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(path_->ActiveSubReport, nullptr);  // defining grips puts the report item down
  const sPoint to{width->Point.x - 12, width->Point.y, 0};
  EXPECT_EQ(Move(width, to), 1);
  EXPECT_DOUBLE_EQ(graph->Width, 2);
  EXPECT_DOUBLE_EQ(graph->BasePoint[0], 3);
  EXPECT_DOUBLE_EQ(graph->BasePoint[1], 5);
  EXPECT_EQ(path_->ActiveSubReport, graph);
}

TEST_F(PathGripsTest, AltAndCtrlTogetherMoveTheWholePath) {
  DriveToTargets({10, 20});
  const int32_t points = Count(path_->Points);
  const sPoint start = UnitLocationsOf(FirstPoint(path_))[0].Point;
  services_.altDown = services_.controlDown = true;
  DwgEntityGrip* target = Grip(kTargetPointGrip, 1);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(Move(target, sPoint{target->Point.x + 3, target->Point.y + 4, 0}), 1);
  EXPECT_EQ(Count(path_->Points), points);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path_))[0].Point.x, start.x + 3, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path_))[0].Point.y, start.y + 4, 1e-9);
  EXPECT_NEAR(LastSection(path_)->RequestedPoint.x, 23, 1e-9);
  EXPECT_NEAR(LastSection(path_)->RequestedPoint.y, 4, 1e-9);
  // Ctrl alone on the move grip re-places the start; the targets stay.
  services_.altDown = false;
  DwgEntityGrip* move = Grip(kMovePointGrip, 0);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(Move(move, sPoint{move->Point.x - 3, move->Point.y - 4, 0}), 1);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path_))[0].Point.x, start.x, 1e-9);
  EXPECT_NEAR(LastSection(path_)->RequestedPoint.x, 23, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path_))[0].Point.x, 23, 0.05);
}

TEST_F(PathGripsTest, OnlyAMoveMadeWhileNotDraggingIsReported) {
  DriveToTargets({20});
  DwgEntityGrip* target = Grip(kTargetPointGrip, 0);
  ASSERT_NE(target, nullptr);
  path_->HostData.IsDragging = 1;
  Move(target, sPoint{20, 1, 0});
  EXPECT_TRUE(Events().empty());
  path_->HostData.IsDragging = 0;
  services_.controlDown = true;
  target = Grip(kTargetPointGrip, 0);
  Move(target, sPoint{20, 2, 0});
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].Name, u"ORV.GRIP");
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"ORV.GRIPTYPE", u"GripMove"},        {u"ORV.MENUKEYDOWN", u"false"},
      {u"ORV.CONTROLKEYDOWN", u"true"},      {u"ORV.GRIPNAME", u"TargetPointGrip"},
      {u"ORV.OBJECTTYPE", u"SweptPath"}};
  EXPECT_EQ(Events()[0].Attributes, expected);
  EXPECT_EQ(std::u16string(PathGripKindName(42)), u"None");
  // The twenty kinds 0..19 have names; any other Type is "None".
  const std::pair<int32_t, std::u16string> names[] = {
      {0, u"MovePointGrip"}, {19, u"RearSteeringRemoveGrip"}, {20, u"None"}, {-1, u"None"}};
  for (const auto& [type, name] : names) {
    const char16_t* posted = PathGripKindName(type);
    EXPECT_EQ(posted ? std::u16string(posted) : u"(none)", name) << type;
  }
}

TEST_F(PathGripsTest, TheSecondarySteeringTargetSplitsTheModelOffForItsSection) {
  PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  SpineUnitOf(path, 1)->MaxVirtualSecondarySteeringAngle = 0.3;
  for (double x : {20.0, 40.0, 60.0}) ASSERT_EQ(PathCommand(path, '`', 0, 0, x, 0, 0, nullptr), 1);
  // Only forward sections carry the grip: the last is marked reverse.
  LastSection(path)->Direction = kReverse;
  path_ = path;
  EXPECT_NE(Grip(kRearSteeringPointGrip, 1), nullptr);
  EXPECT_EQ(Grip(kRearSteeringPointGrip, 3), nullptr);
  LastSection(path)->Direction = kForwards;
  PathSection* second = NextSection(FirstSection(path));
  PathModel* shared = second->Model;
  ASSERT_EQ(FirstSection(path)->Model, shared);
  DwgEntityGrip* grip = Grip(kRearSteeringPointGrip, 2);
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->TipID, -10698);  // "Set ...": not yet manual
  // Dragged to one side of the path, the rear aims there.
  EXPECT_EQ(Move(grip, sPoint{grip->Point.x, grip->Point.y + 1.5, 0}), 1);
  EXPECT_EQ(FirstSection(path)->Model, shared);
  EXPECT_FALSE(shared->NonDirectionalOverrideFlags & kManualSecondarySteering);
  ASSERT_NE(second->Model, shared);
  EXPECT_TRUE(second->Model->NonDirectionalOverrideFlags & kManualSecondarySteering);
  EXPECT_GE(second->RequestedRearSteering, 0);
  EXPECT_LE(second->RequestedRearSteering, 1);
  EXPECT_NE(second->RequestedRearSteering, 0.5);
  // Switched on now: the following section of the model takes the ratio.
  EXPECT_DOUBLE_EQ(LastSection(path)->RequestedRearSteering, second->RequestedRearSteering);
  // The cancel grip switches it off again; the models, equal once more,
  // merge.
  DwgEntityGrip* cancel = Grip(kRearSteeringRemoveGrip, 2);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(Move(cancel, cancel->Point), 1);
  EXPECT_FALSE(second->Model->NonDirectionalOverrideFlags & kManualSecondarySteering);
  EXPECT_EQ(second->Model, shared);
}

// A move made straight through MovePathGrip, as the grip-edit command makes
// it, starts with the report item in hand put down: after a graph was
// dragged, a grip that takes up no report leaves none in hand.
TEST_F(PathGripsTest, EveryGripMoveStartsWithNoReportItemInHand) {
  DriveToTargets({10, 20});
  ASSERT_EQ(SetActiveGraphOrProfileReport(path_, kSubReportSteeringGraph), 1);
  auto* graph = static_cast<SubReport_SteeringGraph*>(path_->ActiveSubReport);
  ASSERT_NE(graph, nullptr);
  // The grips of one definition, kept in a list of the test's own: each
  // later move is a direct call, with no new definition in between.
  DwgEntityGripList list{};
  ASSERT_EQ(DefinePathGrips(path_, 0.0, &list), 1);
  auto find = [&](int32_t type, int32_t number) -> DwgEntityGrip* {
    for (void* g = list.Grips.Head; g; g = HeaderOf(g)->Next) {
      auto* grip = static_cast<DwgEntityGrip*>(g);
      if (grip->Type == type && grip->Number == number) return grip;
    }
    return nullptr;
  };
  DwgEntityGrip* moveGraph = find(-kAdjustGraphGrip, 0);
  ASSERT_NE(moveGraph, nullptr);
  const struct {
    const char* Name;
    int32_t Type, Number;
    double Dx, Dy;
  } cases[] = {
      {"rotate graph (changes the graph, takes up nothing)", kRotateGraphGrip, 0, 0, 3},
      {"target", kTargetPointGrip, 1, 0, 1},
      {"body angle", kBodyAngleGrip, 1, 0, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DwgEntityGrip* other = find(c.Type, c.Number);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Move(moveGraph, sPoint{moveGraph->Point.x + 1, moveGraph->Point.y, 0}), 1);
    EXPECT_EQ(path_->ActiveSubReport, graph);
    EXPECT_EQ(Move(other, sPoint{other->Point.x + c.Dx, other->Point.y + c.Dy, 0}), 1);
    EXPECT_EQ(path_->ActiveMainReport, nullptr);
    EXPECT_EQ(path_->ActiveSubReport, nullptr);
  }
  ReleaseDwgEntityGripList(&list);
}

// Secondary steering on the first unit only (h = 0): its grip moves too. The
// first unit's aims do not move with the ratio, so every halving steps the
// same way: from 0.5 by 0.25 + 0.125 + ... (32 steps) = 0.5 - 2^-33, up to
// 1 - 2^-33 for a target left of the drive, down to 2^-33 for one right of
// it. The model is switched to manual secondary steering and, switched on
// now, the following section of the model takes the ratio.
TEST_F(PathGripsTest, SecondarySteeringOfTheFirstUnitSearchesTheRatio) {
  const double nearlyOne = 1 - std::ldexp(1.0, -33);
  const struct {
    const char* Side;
    double Dy;
    double Ratio;
  } cases[] = {{"left of the drive", 1.5, nearlyOne}, {"right of the drive", -1.5, std::ldexp(1.0, -33)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Side);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    ASSERT_EQ(UnitCountOf(path_), 1);
    SpineUnitOf(path_, 0)->MaxVirtualSecondarySteeringAngle = 0.3;
    DriveToTargets({20, 40});
    PathSection* first = FirstSection(path_);
    PathSection* second = NextSection(first);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->Model, second->Model);
    DwgEntityGrip* grip = Grip(kRearSteeringPointGrip, 1);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->TipID, -10698);  // "Set ...": not yet manual
    EXPECT_EQ(Move(grip, sPoint{grip->Point.x, grip->Point.y + c.Dy, 0}), 1);
    EXPECT_TRUE(first->Model->NonDirectionalOverrideFlags & kManualSecondarySteering);
    EXPECT_EQ(first->RequestedRearSteering, c.Ratio);
    EXPECT_EQ(second->RequestedRearSteering, c.Ratio);
  }
}

TEST_F(PathGripsTest, APathWithoutPointsShowsNoGrips) {
  PathHeader* empty = NewPath();
  DwgEntityGripList list{};
  EXPECT_EQ(DefinePathGrips(empty, 0.0, &list), 1);
  EXPECT_EQ(list.Grips.Head, nullptr);
  EXPECT_EQ(DefinePathGrips(nullptr, 0.0, &list), 1);
  DwgEntityGrip grip{};
  const sPoint to{1, 1, 0};
  EXPECT_EQ(MovePathGrip(nullptr, &grip, &to), 1);
  EXPECT_EQ(MovePathGrip(empty, nullptr, &to), 1);
}

}  // namespace
