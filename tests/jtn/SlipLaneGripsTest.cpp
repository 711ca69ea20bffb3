// Slip-lane grips: where they stand, when they are shown, and what a drag
// writes into the owning arm, with its snapping, limits and drag dimension.
// The slip lane is drawn by hand on a three-arm roundabout so that every
// distance is known: the owner's arm comes in along the x axis from the
// east (right-hand traffic, entry side north), its outer definition line L
// 8 m north, GL at 80 m, Merge at 75 m, TS at 72 m.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"

namespace {

using testing_support::AddLine;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class SlipLaneGripsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 120, 240}).SlipLane(0, 0).Build();
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    m_ = CorvaldCadEntity::_1m(j_);
    s_ = m_ / 1e6;
    j_->HostData.DrivingConvention = 1;
    j_->CurbOffset = 0.5 * m_;
    j_->Flags |= kJunctionCalculationDisabled;  // a recalculation leaves the hand-drawn lines alone
    owner_ = ArmAt(j_, 0);
    exitArm_ = JunctionArm::GetNextExitArm(owner_, j_);
    ASSERT_NE(exitArm_, nullptr);
    owner_->SlipLane.Curve.InnerCurbOffset = 2.5 * m_;  // D = 3 m
    owner_->SlipLane.General.InnerLaneWidth = 3.5 * m_;
    JunctionArmCalculatedLines& c = owner_->Entry.CalculatedLines;
    AddLine(&c.OuterDefinitionLine, s_, 100, 8, 27, 8);
    c.SlipLaneInnerDefinitionLine.Add(75 * m_, 8 * m_);
    c.SlipLaneInnerDefinitionLine.Add(72 * m_, 11 * m_);
    c.SlipLaneInnerDefinitionLine.Add(40 * m_, 11 * m_);
    AddLine(&c.SlipLaneOuterDefinitionLine, s_, 100, 12, 40, 15);
    c.SLPointGL = P(80, 8);
    c.SLPointMerge = P(75, 8);
    c.SLPointTS = P(72, 11);
    c.SLPointTE = P(60, 11);
    c.SLPointAC = P(30, 20);
    JunctionArmCalculatedLines& x = exitArm_->Exit.CalculatedLines;
    AddLine(&x.SlipLaneInnerDefinitionLine, s_, 20, 30, 10, 40);
    AddLine(&x.SlipLaneOuterDefinitionLine, s_, 22, 32, 12, 42);
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  sPoint P(double x, double y) const { return sPoint{x * m_, y * m_, 0}; }
  static std::string Text(const CorvaldDimension& d) {
    std::string format;
    for (const char16_t* f = d.Format; *f; ++f) format += static_cast<char>(*f);
    char text[64] = {};
    std::snprintf(text, sizeof text, format.c_str(), d.Value, d.ExtraValue);
    return text;
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  Junction* j_ = nullptr;
  JunctionArm* owner_ = nullptr;
  JunctionArm* exitArm_ = nullptr;
  double m_ = 1, s_ = 1;
};

TEST_F(SlipLaneGripsTest, DragsWriteTheOwnersValuesWithTheirSnapsAndLimits) {
  j_->HostData.IsDragging = 1;  // the drag dimension is shown
  const JunctionArmSlipLane& v = owner_->SlipLane;
  struct Case {
    const char* name;
    int32_t kind;
    sPoint before;
    sPoint dragged;
    std::function<double()> value;
    double expected;
    sPoint snapped;
  } cases[] = {
      {"taper to 12 m", 950, P(72, 11), P(63, 9), [&] { return v.Entry.EntryInnerTaperLengthRatio; }, 4, P(63, 8)},
      {"taper behind Merge", 950, P(72, 11), P(78, 8), [&] { return v.Entry.EntryInnerTaperLengthRatio; }, 0,
       P(75, 8)},
      {"gap to 7 m", 951, P(75, 8), P(73, 7), [&] { return v.Entry.EntryGapLength / m_; }, 7, P(73, 8)},
      {"gap upstream of GL", 951, P(75, 8), P(90, 8), [&] { return v.Entry.EntryGapLength / m_; }, 0, P(80, 8)},
      {"inside kerb 15 m out", 958, P(41.5, 11), P(41.5, -4), [&] { return v.Curve.InnerCurbOffset / m_; }, 10,
       P(41.5, 1)},
      {"inside kerb into the lane", 958, P(41.5, 11), P(41.5, 26), [&] { return v.Curve.InnerCurbOffset / m_; }, 0,
       P(41.5, 11)},
  };
  for (const Case& c : cases) {
    owner_->SlipLane.Curve.InnerCurbOffset = 2.5 * m_;
    sPoint dragged = c.dragged;
    ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, c.kind, &c.before, &dragged), 1) << c.name;
    EXPECT_NEAR(c.value(), c.expected, 1e-9) << c.name;
    EXPECT_NEAR(dragged.x, c.snapped.x, 1e-6 * m_) << c.name;
    EXPECT_NEAR(dragged.y, c.snapped.y, 1e-6 * m_) << c.name;
  }
  // The taper's drag dimension shows its length with the ratio.
  owner_->SlipLane.Curve.InnerCurbOffset = 2.5 * m_;
  sPoint dragged = P(63, 8);
  const sPoint before = P(72, 11);
  ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, 950, &before, &dragged), 1);
  EXPECT_EQ(Text(j_->DragDimensions[kSlipLaneGripDimension]), "12.00 (1:4.0)");
  // Not dragging: no dimension.
  j_->HostData.IsDragging = 0;
  ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, 950, &before, &dragged), 1);
  EXPECT_EQ(j_->DragDimensions[kSlipLaneGripDimension].DimensionType, 0);
}

TEST_F(SlipLaneGripsTest, WithoutAnInnerOffsetTheTaperGripIsHiddenAndWritesNoRatio) {
  EXPECT_TRUE(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, 950));
  owner_->SlipLane.Curve.InnerCurbOffset = 0;
  j_->CurbOffset = 0;
  owner_->SlipLane.Curve.EntryIslandWidth = 0;
  EXPECT_FALSE(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, 950));
  EXPECT_TRUE(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, 951));
  owner_->SlipLane.Entry.EntryInnerTaperLengthRatio = 2.5;
  const sPoint before = P(72, 11);
  sPoint dragged = P(63, 8);
  ProcessSlipLaneGrip(j_, owner_, 950, &before, &dragged);
  EXPECT_EQ(owner_->SlipLane.Entry.EntryInnerTaperLengthRatio, 2.5);
}

TEST_F(SlipLaneGripsTest, AnExitHalfWhoseEntryArmHasNoSlipLanesDoesNothing) {
  // The third arm's preceding entry arm is the second, without slip lanes.
  JunctionArm* third = ArmAt(j_, 2);
  ASSERT_EQ(JunctionArm::GetPrecedingEntryArm(third, j_), exitArm_);
  sPoint outside{};
  {
    // A point on the third arm's exit side.
    const sPLineVertex* first = third->AdjustedAlignment.FirstVertex;
    const sPLineVertex* last = third->AdjustedAlignment.LastVertex;
    const double dx = last->x - first->x, dy = last->y - first->y;
    const double length = std::hypot(dx, dy);
    outside = sPoint{first->x + dy / length * 5 * m_, first->y - dx / length * 5 * m_, 0};
    if (JunctionPointIsInsideSide(j_, third, &outside))
      outside = sPoint{first->x - dy / length * 5 * m_, first->y + dx / length * 5 * m_, 0};
  }
  ASSERT_FALSE(JunctionPointIsInsideSide(j_, third, &outside));
  const JunctionArmSlipLane before = exitArm_->SlipLane;
  for (const int32_t kind : {950, 951, 952, 953, 955}) {
    sPoint dragged = outside;
    EXPECT_EQ(ProcessSlipLaneGrip(j_, third, kind, &outside, &dragged), -1) << kind;
  }
  EXPECT_EQ(std::memcmp(&before, &exitArm_->SlipLane, sizeof before), 0);
  // No grip of the third arm's exit half is shown.
  for (int32_t kind = 950; kind <= 961; ++kind)
    EXPECT_FALSE(IsSlipLaneGripShown(j_, third, kSlipLaneExitSide, kind)) << kind;
}

TEST_F(SlipLaneGripsTest, TheKindMakesTheGripsAndAMoveRecalculatesTheJunction) {
  DwgEntityGripList list{};
  ASSERT_EQ(CreateJunctionGripsIfRoundabout(j_, &list, 0), 1);
  const DwgEntityGrip* taper = nullptr;
  int32_t exitHalf = 0;
  for (void* item = list.Grips.Head; item; item = HeaderOf(item)->Next) {
    const auto* grip = static_cast<const DwgEntityGrip*>(item);
    // Every grip is of a named kind (the slip-lane grips among the rest of
    // the roundabout's).
    EXPECT_NE(std::u16string(GetJunctionGripName(grip->Type)), u"None") << grip->Type;
    if (grip->Type == 950 && grip->Number == 0) taper = grip;
    exitHalf += grip->Entity == j_ && grip->Number == 1;
  }
  ASSERT_NE(taper, nullptr);
  EXPECT_NEAR(taper->Point.x, 72 * m_, 1e-6 * m_);
  EXPECT_EQ(std::abs(taper->TipID), 11719);
  EXPECT_GT(exitHalf, 0);  // the exit half on the next arm
  ClearJunctionCallRecord();
  const sPoint to = P(63, 8);
  ASSERT_EQ(ProcessJunctionGripEvent(j_, const_cast<DwgEntityGrip*>(taper), &to), 1);
  EXPECT_NEAR(owner_->SlipLane.Entry.EntryInnerTaperLengthRatio, 4, 1e-9);
  EXPECT_EQ(CountJunctionCalls("CalculateSignage"), 1);
  EXPECT_NE(j_->Flags & 0x2000000, 0);
  ReleaseDwgEntityGripList(&list);
  // An intersection has no grips.
  auto intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({0, 90}).Build();
  EXPECT_EQ(CreateJunctionGripsIfRoundabout(intersection.get(), &list, 0), -1);
}

}  // namespace
