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
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Lists.h"
#include "host/common/HOST_Dimensions.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_DrawRoundabout.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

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
      // Measured from the island's kerb, 2.5 m south of the grip on I.
      {"inside kerb 15 m into the lane", 958, P(41.5, 11), P(41.5, 26),
       [&] { return v.Curve.InnerCurbOffset / m_; }, 10, P(41.5, 18.5)},
      {"inside kerb past the island's kerb", 958, P(41.5, 11), P(41.5, -4),
       [&] { return v.Curve.InnerCurbOffset / m_; }, 0, P(41.5, 8.5)},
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

// Dimension 4 follows a drag only while the junction is dragged and its
// dimensions element (20017) is shown while dragging: along the line for
// the lengths measured along one (here L from Merge or GL), straight for
// the values measured across (the kerb offset from the island's kerb, the
// lane width from AC); the taper and flare lengths show their ratio.
TEST_F(SlipLaneGripsTest, TheDragDimensionRunsAlongOrAcrossOnlyWhileItsElementIsShown) {
  StyleAttrib* style = GetReportStyleAttrib(nullptr, j_, 20017);
  ASSERT_NE(style, nullptr);
  style->Flags |= 0x4;
  j_->HostData.IsDragging = 1;
  const CorvaldDimension& d = j_->DragDimensions[kSlipLaneGripDimension];
  const struct Case {
    const char* name;
    int32_t kind;
    sPoint before, dragged;
    int32_t type;
    std::string text;
    sPoint from, to;
  } cases[] = {
      // 12 m of taper over D = 3 m; 13 m of flare over 0.5 + 3.5 + 2.5 m.
      {"taper", 950, P(72, 11), P(63, 9), 4, "12.00 (1:4.0)", P(75, 8), P(63, 8)},
      {"gap", 951, P(75, 8), P(73, 7), 4, "7.00", P(80, 8), P(73, 8)},
      {"flare", 953, P(78, 12.5), P(67, 9), 4, "13.00 (1:2.0)", P(80, 8), P(67, 8)},
      {"inside kerb", 958, P(41.5, 11), P(41.5, 12), 1, "3.50", P(41.5, 8.5), P(41.5, 12)},
  };
  for (const Case& c : cases) {
    owner_->SlipLane.Curve.InnerCurbOffset = 2.5 * m_;
    sPoint dragged = c.dragged;
    ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, c.kind, &c.before, &dragged), 1) << c.name;
    EXPECT_EQ(d.DimensionType, c.type) << c.name;
    const std::u16string text =
        FormatDimensionText(d.Format, d.Value, d.ExtraValue, (d.DimensionFlags & kDimensionExtraValue) != 0);
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text) << c.name;
    EXPECT_NEAR(Distance2D(&d.StartPoint, &c.from), 0, 1e-6 * m_) << c.name;
    EXPECT_NEAR(Distance2D(&d.EndPoint, &c.to), 0, 1e-6 * m_) << c.name;
    if (c.type == 4) {
      // The dimension's line is the part of L between the two points.
      ASSERT_TRUE(sPLine::IsALine(&d.Polyline)) << c.name;
      EXPECT_NEAR(Distance2D(&d.Polyline.FirstVertex->Point, &c.from), 0, 1e-6 * m_) << c.name;
      EXPECT_NEAR(Distance2D(&d.Polyline.LastVertex->Point, &c.to), 0, 1e-6 * m_) << c.name;
    }
  }
  // Hidden while dragging, or not dragged: cleared.
  owner_->SlipLane.Curve.InnerCurbOffset = 2.5 * m_;
  for (const bool hidden : {true, false}) {
    style->Flags = hidden ? (style->Flags & ~0x4) : (style->Flags | 0x4);
    j_->HostData.IsDragging = hidden ? 1 : 0;
    const sPoint before = P(72, 11);
    sPoint dragged = P(63, 9);
    ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, 950, &before, &dragged), 1);
    EXPECT_EQ(d.DimensionType, 0) << (hidden ? "hidden" : "not dragged");
    EXPECT_EQ(owner_->SlipLane.Entry.EntryInnerTaperLengthRatio, 4);
  }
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

// The level grips of the entry half, on a slip lane whose halves meet: I
// runs along y = 8 to Merge (75, 8), up the taper to (72, 11) and along
// y = 11 past TE (45, 11) to (20, 11); U along y = 14 from (100, 14) to
// (20, 14). The exit half comes back from (5, 36) and (5, 40). Across from
// Merge and TE, U's level vertices stand 25 m and 55 m along it: the region
// transition ends 10 m after the first, the curve transition starts 15 m
// before the second; the custom elevation point is 6 m before I's end.
class SlipLaneLevelGripsTest : public SlipLaneGripsTest {
 protected:
  void SetUp() override {
    SlipLaneGripsTest::SetUp();
    for (const int32_t element : {kSlipLaneKerbLevelsElement, kSlipLaneElevationsElement}) {
      StyleAttrib* style = GetReportStyleAttrib(nullptr, j_, element);
      ASSERT_NE(style, nullptr) << element;
      style->Flags |= 0x1;
    }
    JunctionArmCalculatedLines& c = owner_->Entry.CalculatedLines;
    Draw(&c.SlipLaneInnerDefinitionLine, {{100, 8}, {75, 8}, {72, 11}, {20, 11}});
    Draw(&c.SlipLaneOuterDefinitionLine, {{100, 14}, {20, 14}});
    c.SLPointTE = P(45, 11);
    JunctionArmCalculatedLines& x = exitArm_->Exit.CalculatedLines;
    Draw(&x.SlipLaneInnerDefinitionLine, {{5, 36}, {20, 11}});
    Draw(&x.SlipLaneOuterDefinitionLine, {{5, 40}, {20, 14}});
    JunctionArmSlipLaneElevations& e = owner_->SlipLane.Elevations;
    e.EntryTranstionDistance = 10 * m_;
    e.EntryCurveTranstionDistance = 15 * m_;
    e.EntryRegionCrossSlope = 0.05;
    e.EntryCurveCrossSlope = 0.03;
    e.EntryElevationAdjustmentOffset = 6 * m_;
    owner_->CrownToEntrySideCrossSlope = 0.02;
  }
  // The line through the points (metres), emptied first, with a vertex at
  // least every metre as the calculation's lines have.
  void Draw(sPLine* line, std::vector<std::pair<double, double>> points) const {
    sPLine::Drop(line);
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [x, y] = points[i];
      line->Add(x * m_, y * m_);
      if (i + 1 == points.size()) break;
      const auto [nx, ny] = points[i + 1];
      const int32_t steps = static_cast<int32_t>(std::ceil(std::hypot(nx - x, ny - y)));
      for (int32_t k = 1; k < steps; ++k)
        line->Add((x + (nx - x) * k / steps) * m_, (y + (ny - y) * k / steps) * m_);
    }
  }
  // Chainage along U from its first vertex and distance across it, metres.
  void OnU(const sPoint& p, double* station, double* across) const {
    *station = 100 - p.x / m_;
    *across = std::fabs(p.y / m_ - 14);
  }
  // The point of U at a chainage.
  sPoint U(double station) const { return P(100 - station, 14); }
  static constexpr double kFoot = 0.3048;
};

TEST_F(SlipLaneLevelGripsTest, StandAtTheTransitionEndsAndTheElevationPointAFootAcross) {
  sPoint p{};
  double station = 0, across = 0;
  ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 962, &p));
  OnU(p, &station, &across);
  EXPECT_NEAR(station, 35, 1e-6);
  EXPECT_NEAR(across, kFoot, 1e-6);
  ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 963, &p));
  OnU(p, &station, &across);
  EXPECT_NEAR(station, 40, 1e-6);
  EXPECT_NEAR(across, kFoot, 1e-6);
  // Within 250 mm of the region grip the curve grip stands further across.
  owner_->SlipLane.Elevations.EntryCurveTranstionDistance = 19.9 * m_;
  ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 963, &p));
  OnU(p, &station, &across);
  EXPECT_NEAR(station, 35.1, 1e-6);
  EXPECT_NEAR(across, 0.25 + kFoot, 1e-6);
  owner_->SlipLane.Elevations.EntryCurveTranstionDistance = 15 * m_;
  ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 964, &p));
  EXPECT_NEAR(p.x / m_, 26, 1e-6);  // 6 m before I's end at (20, 11)
  EXPECT_NEAR(std::fabs(p.y / m_ - 11), kFoot, 1e-6);
  // Halves that do not meet give the level grips nowhere to stand.
  Draw(&exitArm_->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, {{5, 40}, {20, 14.5}});
  EXPECT_FALSE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 962, &p));
  const sPoint before = P(72, 11);
  sPoint dragged = U(30);
  EXPECT_EQ(ProcessSlipLaneGrip(j_, owner_, 962, &before, &dragged), -1);
  Draw(&exitArm_->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, {{5, 40}, {20, 14}});

  // Shown while their element is and their values differ.
  for (const int32_t kind : {962, 963, 964}) {
    EXPECT_TRUE(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, kind)) << kind;
    EXPECT_EQ(SlipLaneGripTip(kind, kSlipLaneEntrySide), kind == 962 ? 11980 : kind == 963 ? 11982 : 11987);
    EXPECT_EQ(SlipLaneGripTip(kind, kSlipLaneExitSide), kind == 962 ? 11981 : kind == 963 ? 11983 : 11988);
  }
  JunctionArmSlipLaneElevations& e = owner_->SlipLane.Elevations;
  struct Hidden {
    const char* name;
    std::function<void()> change;
    int32_t kind;
  } hidden[] = {
      {"region slope as the arm's", [&] { e.EntryRegionCrossSlope = 0.02; }, 962},
      {"curve slope as the region's", [&] { e.EntryCurveCrossSlope = 0.05; }, 963},
      {"no custom elevation", [&] { e.EntryElevationAdjustmentOffset = 0; }, 964},
      {"kerb levels hidden", [&] { GetReportStyleAttrib(nullptr, j_, kSlipLaneKerbLevelsElement)->Flags &= ~0x1; },
       962},
      {"elevations hidden", [&] { GetReportStyleAttrib(nullptr, j_, kSlipLaneElevationsElement)->Flags &= ~0x1; },
       964},
  };
  for (const Hidden& h : hidden) {
    const JunctionArmSlipLaneElevations kept = e;
    const double crown = owner_->CrownToEntrySideCrossSlope;
    h.change();
    EXPECT_FALSE(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, h.kind)) << h.name;
    e = kept;
    owner_->CrownToEntrySideCrossSlope = crown;
    for (const int32_t element : {kSlipLaneKerbLevelsElement, kSlipLaneElevationsElement})
      GetReportStyleAttrib(nullptr, j_, element)->Flags |= 0x1;
  }
}

TEST_F(SlipLaneLevelGripsTest, DragsWriteTheTransitionsAndTheElevationOffset) {
  j_->HostData.IsDragging = 1;
  const JunctionArmSlipLaneElevations& e = owner_->SlipLane.Elevations;
  struct Case {
    const char* name;
    int32_t kind;
    sPoint dragged;
    std::function<double()> value;
    double expected;
    sPoint snapped;
  } cases[] = {
      // From the merge vertex (25 m) on, stopping at the curve grip (40 m).
      {"region to 12 m", 962, P(63, 16), [&] { return e.EntryTranstionDistance / m_; }, 12, U(37)},
      {"region before the merge vertex", 962, U(20), [&] { return e.EntryTranstionDistance / m_; }, 0, U(25)},
      {"region past the curve grip", 962, U(50), [&] { return e.EntryTranstionDistance / m_; }, 15, U(40)},
      // Back from the curve vertex (55 m), stopping at the region grip (35 m).
      {"curve to 10 m", 963, U(45), [&] { return e.EntryCurveTranstionDistance / m_; }, 10, U(45)},
      {"curve past the curve vertex", 963, U(60), [&] { return e.EntryCurveTranstionDistance / m_; }, 0, U(55)},
      {"curve past the region grip", 963, U(30), [&] { return e.EntryCurveTranstionDistance / m_; }, 20, U(35)},
      {"elevation 10 m before I's end", 964, P(30, 12), [&] { return e.EntryElevationAdjustmentOffset / m_; }, 10,
       P(30, 11)},
  };
  for (const Case& c : cases) {
    owner_->SlipLane.Elevations.EntryTranstionDistance = 10 * m_;
    owner_->SlipLane.Elevations.EntryCurveTranstionDistance = 15 * m_;
    const sPoint before = P(72, 11);
    sPoint dragged = c.dragged;
    ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, c.kind, &before, &dragged), 1) << c.name;
    EXPECT_NEAR(c.value(), c.expected, 1e-6) << c.name;
    EXPECT_NEAR(dragged.x, c.snapped.x, 1e-6 * m_) << c.name;
    EXPECT_NEAR(dragged.y, c.snapped.y, 1e-6 * m_) << c.name;
    EXPECT_NEAR(j_->DragDimensions[kSlipLaneGripDimension].Value, c.expected, 1e-6) << c.name;
    EXPECT_EQ(j_->DragDimensions[kSlipLaneGripDimension].DimensionType, 4) << c.name;  // along U or I
  }
  // The elevation point reaches no further up I than Merge.
  owner_->Entry.CalculatedLines.SLPointMerge = P(60, 11);
  const sPoint before = P(72, 11);
  sPoint dragged = P(66, 11);
  ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, 964, &before, &dragged), 1);
  EXPECT_NEAR(e.EntryElevationAdjustmentOffset / m_, 40, 1e-6);
  EXPECT_NEAR(dragged.x, 60 * m_, 1e-6 * m_);
}

// The kerb-level ticks stand on the same level vertices as the grips: on
// the kerb, here 0.5 m beyond U, at 25, 35, 40 and 55 m, each reaching
// across to I.
TEST_F(SlipLaneLevelGripsTest, KerbLevelTicksMarkWhereTheKerbLevelsChange) {
  Draw(&owner_->Entry.CalculatedLines.OuterCurbLine, {{100, 14.5}, {20, 14.5}});
  Draw(&exitArm_->Exit.CalculatedLines.OuterCurbLine, {{5, 40.5}, {20, 14.5}});
  // The ticks drawn, as (x on the kerb, y at the far end) in metres.
  const auto draw = [&] {
    struct Sink {
      std::vector<std::vector<sPoint>> lines;
      static int32_t Emit(DoFuncData* context) {
        auto* self = static_cast<Sink*>(context->SinkData);
        std::vector<sPoint> points;
        for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next)
          points.push_back(v->Point);
        self->lines.push_back(points);
        return 1;
      }
    } sink;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    context.EmitPrimitive = &Sink::Emit;
    context.SinkData = &sink;
    DrawSlipLaneKerbLevels(&context, j_, owner_, kSlipLaneEntrySide);
    std::vector<std::pair<double, double>> ticks;
    for (const std::vector<sPoint>& line : sink.lines) {
      EXPECT_EQ(line.size(), 2u);
      if (line.size() != 2) continue;
      EXPECT_NEAR(line[0].y / m_, 14.5, 1e-6);
      EXPECT_NEAR(line[1].x, line[0].x, 1e-6 * m_);
      ticks.push_back({line[0].x / m_, line[1].y / m_});
    }
    return ticks;
  };
  using Ticks = std::vector<std::pair<double, double>>;
  JunctionArmSlipLaneElevations& e = owner_->SlipLane.Elevations;
  struct Case {
    const char* name;
    std::function<void()> change;
    Ticks expected;
  } cases[] = {
      {"both transitions", [] {}, {{75, 8}, {65, 11}, {60, 11}, {45, 11}}},
      {"region slope as the arm's", [&] { e.EntryRegionCrossSlope = 0.02; }, {{60, 11}, {45, 11}}},
      {"curve slope as the region's", [&] { e.EntryCurveCrossSlope = 0.05; }, {{75, 8}, {65, 11}}},
      {"surface levels off", [&] { j_->Surface.LevelFlags &= ~kSurfaceLevelsOn; }, {}},
      {"element hidden", [&] { GetReportStyleAttrib(nullptr, j_, kSlipLaneKerbLevelsElement)->Flags &= ~0x1; }, {}},
  };
  for (const Case& c : cases) {
    const JunctionArmSlipLaneElevations kept = e;
    j_->Surface.LevelFlags |= kSurfaceLevelsOn;
    c.change();
    const Ticks drawn = draw();
    ASSERT_EQ(drawn.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].first, c.expected[i].first, 1e-6) << c.name;
      EXPECT_NEAR(drawn[i].second, c.expected[i].second, 1e-6) << c.name;
    }
    e = kept;
    GetReportStyleAttrib(nullptr, j_, kSlipLaneKerbLevelsElement)->Flags |= 0x1;
  }

  // Found once: an inner line moved 0.5 m leaves the ticks as they were
  // until the kerb's transitions change.
  j_->Surface.LevelFlags |= kSurfaceLevelsOn;
  ASSERT_EQ(draw().size(), 4u);
  for (sPLine* inner : {&owner_->Entry.CalculatedLines.SlipLaneInnerDefinitionLine,
                        &exitArm_->Exit.CalculatedLines.SlipLaneInnerDefinitionLine})
    for (sPLineVertex* v = inner->FirstVertex; v; v = v->Next) v->y += 0.5 * m_;
  EXPECT_NEAR(draw()[1].second, 11, 1e-6);
  e.EntryTranstionDistance = 12 * m_;
  const Ticks moved = draw();
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_NEAR(moved[1].first, 63, 1e-6);
  EXPECT_NEAR(moved[1].second, 11.5, 1e-6);
}

// The custom elevation's tick stands on the side's kerb the elevation
// offset back from the kerb's end (where the two halves meet) and reaches
// across to the side's inner line.
TEST_F(SlipLaneLevelGripsTest, TheCustomElevationTickStandsTheOffsetBackFromTheKerbsEnd) {
  Draw(&owner_->Entry.CalculatedLines.OuterCurbLine, {{100, 14.5}, {20, 14.5}});
  Draw(&exitArm_->Exit.CalculatedLines.OuterCurbLine, {{5, 40.5}, {20, 14.5}});
  JunctionArmSlipLaneElevations& e = owner_->SlipLane.Elevations;
  // A sink that keeps each line's points.
  struct Sink {
    std::vector<std::vector<sPoint>> lines;
    static int32_t Emit(DoFuncData* context) {
      auto* self = static_cast<Sink*>(context->SinkData);
      std::vector<sPoint> points;
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) points.push_back(v->Point);
      self->lines.push_back(points);
      return 1;
    }
  };
  const auto draw = [&](JunctionArm* arm, int32_t side, int32_t* result) {
    Sink sink;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    context.EmitPrimitive = &Sink::Emit;
    context.SinkData = &sink;
    *result = DrawSlipLane(&context, j_, arm, side);
    return sink.lines;
  };
  // The exit kerb runs 30.017 m from (5, 40.5) to (20, 14.5).
  const double exitLength = std::hypot(15.0, 26.0);
  struct Case {
    const char* name;
    bool entry;
    double offset;  // metres
    bool hidden;
    bool drawn;
    sPoint from;  // metres
  };
  const Case cases[] = {
      {"entry, 10.5 m back", true, 10.5, false, true, P(30.5, 14.5)},
      {"exit, 10 m back", false, 10, false, true,
       P(20 - 10 * 15 / exitLength, 14.5 + 10 * 26 / exitLength)},
      {"no offset", true, 0, false, false, {}},
      {"beyond the kerb's start", true, 85, false, false, {}},
      {"element hidden", true, 10, true, false, {}},
  };
  for (const Case& c : cases) {
    const JunctionArmSlipLaneElevations kept = e;
    (c.entry ? e.EntryElevationAdjustmentOffset : e.ExitElevationAdjustmentOffset) = c.offset * m_;
    if (c.hidden) GetReportStyleAttrib(nullptr, j_, kSlipLaneElevationsElement)->Flags &= ~0x1;
    int32_t result = 0;
    const std::vector<std::vector<sPoint>> lines =
        draw(c.entry ? owner_ : exitArm_, c.entry ? kSlipLaneEntrySide : kSlipLaneExitSide, &result);
    e = kept;
    GetReportStyleAttrib(nullptr, j_, kSlipLaneElevationsElement)->Flags |= 0x1;
    EXPECT_EQ(result, c.drawn ? 1 : -1) << c.name;
    if (!c.drawn) {
      EXPECT_TRUE(lines.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.name;
    ASSERT_EQ(lines[0].size(), 2u) << c.name;
    EXPECT_NEAR(lines[0][0].x, c.from.x, 1e-6 * m_) << c.name;
    EXPECT_NEAR(lines[0][0].y, c.from.y, 1e-6 * m_) << c.name;
    // The far end lies on the side's inner line.
    const sPLine* inner = c.entry ? &owner_->Entry.CalculatedLines.SlipLaneInnerDefinitionLine
                                  : &exitArm_->Exit.CalculatedLines.SlipLaneInnerDefinitionLine;
    sPoint foot{};
    double distance = 1, along = 0, tangent = 0;
    sPLineVertex* vertex = nullptr;
    ASSERT_EQ(MinDistanceTosPLine(inner, &lines[0][1], &foot, &distance, &vertex, &along, &tangent), 1);
    EXPECT_LT(distance, 1e-6 * m_) << c.name;
    if (c.entry) {
      EXPECT_NEAR(lines[0][1].x, 30.5 * m_, 1e-6 * m_) << c.name;
    }
  }
  int32_t vertices = 0;
  for (const sPLineVertex* v = owner_->Entry.CalculatedLines.OuterCurbLine.FirstVertex; v; v = v->Next) ++vertices;
  EXPECT_EQ(vertices, 81) << "the filed kerb gains no vertex";

  // The tick is kept between drawings, and follows the slip lane when its
  // lines move.
  e.EntryElevationAdjustmentOffset = 10.5 * m_;
  int32_t result = 0;
  ASSERT_EQ(draw(owner_, kSlipLaneEntrySide, &result).size(), 1u);
  for (sPLine* line : {&owner_->Entry.CalculatedLines.OuterCurbLine,
                       &owner_->Entry.CalculatedLines.SlipLaneInnerDefinitionLine})
    for (sPLineVertex* v = line->FirstVertex; v; v = v->Next) v->y += 1 * m_;
  const std::vector<std::vector<sPoint>> moved = draw(owner_, kSlipLaneEntrySide, &result);
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_EQ(moved[0].size(), 2u);
  EXPECT_NEAR(moved[0][0].y, 15.5 * m_, 1e-6 * m_);
  EXPECT_NEAR(moved[0][1].y, 12 * m_, 1e-6 * m_);
}

TEST_F(SlipLaneLevelGripsTest, TheLevelGripsAreMadeAndTheirMoveRecalculates) {
  DwgEntityGripList list{};
  ASSERT_EQ(CreateJunctionGripsIfRoundabout(j_, &list, 0), 1);
  DwgEntityGrip* region = nullptr;
  int32_t levels = 0;
  for (void* item = list.Grips.Head; item; item = HeaderOf(item)->Next) {
    auto* grip = static_cast<DwgEntityGrip*>(item);
    if (grip->Number != 0 || grip->Type < 962 || grip->Type > 964) continue;
    ++levels;
    EXPECT_NE(std::u16string(GetJunctionGripName(grip->Type)), u"None");
    if (grip->Type == 962) region = grip;
  }
  EXPECT_EQ(levels, 3);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(std::abs(region->TipID), 11980);
  ClearJunctionCallRecord();
  const sPoint to = U(37);
  ASSERT_EQ(ProcessJunctionGripEvent(j_, region, &to), 1);
  EXPECT_NEAR(owner_->SlipLane.Elevations.EntryTranstionDistance / m_, 12, 1e-6);
  EXPECT_EQ(CountJunctionCalls("CalculateSignage"), 1);
  ReleaseDwgEntityGripList(&list);
}

}  // namespace
