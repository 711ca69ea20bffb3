// Where a roundabout's head-up display tables stand and how they turn: the
// junction table in the largest gap between the arms, pushed out by a slip
// lane of the arm beside the gap; an arm table that turns with its arm
// taking the direction of the arm's entry inner definition line nearest
// it, while it stands near the junction along the arm's adjusted
// alignment; an arm table standing clear of its arm's single-arc slip
// lane; and a table held while the junction is dragged keeping its turn and
// laid out shifted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "HudRoundaboutFixture.h"
#include "JunctionAccessors.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Hud.h"
#include "lib_geom.h"

namespace {
namespace jtn_hud_placement_test {

namespace {

using junction_fixture::kMetre;
using testing_support::ArmAt;

constexpr double kPi = std::numbers::pi;

sPoint P(double x, double y) { return sPoint{x * kMetre, y * kMetre, 0}; }

void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) line->Add(p.x, p.y, 0.0);
}

class HudPlacementTest : public hud_fixture::HudRoundaboutTest {
 protected:
  void SetUp() override {
    HudRoundaboutTest::SetUp();
    // No kerb offset: the inscribed diameter is 2 x (15 + 2 + 0 + 5 + 5) =
    // 54 m, and an arm table turns up to 81 m from the junction.
    j_->CurbOffset = 0;
  }
};

TEST_F(HudPlacementTest, TheJunctionTableStandsOutsideTheSlipLaneOfTheArmAtTheLargestGap) {
  // The north arm moved to 60 degrees: the gap from it to the west arm
  // (120 degrees) is the largest, and it follows the table's second arm.
  ArmAt(j_, 1)->IntersectPoint = P(27 * std::cos(kPi / 3), 27 * std::sin(kPi / 3));
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingJunctionTable;
  struct Case {
    const char* name;
    int32_t arm;  // the arm with the slip lane, -1 for none
    int32_t type;
    double reach;  // from the centre, in metres
  };
  const Case cases[] = {
      {"no slip lane", -1, 0, 54},
      {"two slip lanes at the gap: 3.5 + 3 + 0.5 + 1", 1, 1, 62},
      {"one slip lane at the gap: 3.5 + 0.5 + 1", 1, 0, 59},
      {"a slip lane at another arm", 0, 1, 54},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < 4; ++i) JunctionArm::SetHasSlipLanes(ArmAt(j_, i), i == c.arm);
    if (c.arm >= 0) {
      JunctionArmSlipLane& s = ArmAt(j_, c.arm)->SlipLane;
      s.General.SlipLaneType = c.type;
      s.General.InnerLaneWidth = 3.5 * kMetre;
      s.General.OuterLaneWidth = 3 * kMetre;
      s.Curve.InnerCurbOffset = 0.5 * kMetre;
      s.Curve.OuterCurbOffset = 1 * kMetre;
    }
    cHeadUpDisplay& table = j_->HUD.Display;
    table.HudFlags = 0;
    ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1) << c.name;
    ASSERT_TRUE(table.HudFlags & kHudTableBuilt) << c.name;
    EXPECT_NEAR(Distance2D(&table.Location, &j_->Location), c.reach * kMetre, 1e-6) << c.name;
  }
}

TEST_F(HudPlacementTest, AnArmTableTurnsWithTheInnerLineNearestItWhileNearTheJunctionAlongTheArm) {
  JunctionArm* east = ArmAt(j_, 0);
  SetLine(&east->AdjustedAlignment, {P(200, 0), P(27, 0)});
  SetLine(&east->Entry.CalculatedLines.InnerDefinitionLine, {P(27, 3), P(60, 3), P(60, 100)});
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingTurnWithArm;
  struct Case {
    const char* name;
    sPoint at;
    double turn;
  };
  const Case cases[] = {
      {"28 m along, nearest the inner line's second piece", P(55, 20), kPi / 2},
      {"63 m along (87 m from the arm's entry), nearest the second piece", P(90, 60), kPi / 2},
      {"nearest the first piece", P(40, 4), 0},
      {"163 m along: beyond one and a half inscribed diameters", P(190, 70), 0},
  };
  cHeadUpDisplay& table = east->HeadUpDisplay;
  for (const Case& c : cases) {
    table.HudFlags = kHudTableUserPlaced;
    table.Location = c.at;
    table.ExtraAngle = 0.3;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_NEAR(table.ExtraAngle, c.turn, 1e-9) << c.name;
    EXPECT_TRUE(table.DisplayOptions & kHudOptionAbsolute) << c.name;
  }
  // Not turning with the arm: no turn, not absolute.
  j_->HUD.Flags &= ~kHudSettingTurnWithArm;
  table.Location = P(55, 20);
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(table.ExtraAngle, 0);
  EXPECT_FALSE(table.DisplayOptions & kHudOptionAbsolute);
}

TEST_F(HudPlacementTest, ATableHeldWhileTheJunctionIsDraggedKeepsItsTurnAndIsShifted) {
  JunctionArm* east = ArmAt(j_, 0);
  SetLine(&east->AdjustedAlignment, {P(200, 0), P(27, 0)});
  SetLine(&east->Entry.CalculatedLines.InnerDefinitionLine, {P(27, 3), P(60, 3), P(60, 100)});
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingTurnWithArm;
  cHeadUpDisplay& table = east->HeadUpDisplay;
  table.HudFlags = kHudTableUserPlaced | kHudTableLocationFixed;
  table.Location = P(55, 20);
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  ASSERT_NEAR(table.ExtraAngle, kPi / 2, 1e-9);
  sPoint before[5];
  for (int32_t i = 0; i < 5; ++i) before[i] = table.Outline[i];
  // The one line's column is as wide as the narrowest column, 10 m, unless
  // its text asks for more at 0.33 m a character and two more.
  const cHeadUpDisplayCell* cell = HudCell(&table, 0, 0);
  ASSERT_TRUE(cell->Flags & kHudCellInUse);
  const double characters = static_cast<double>(std::u16string(sCharText(cell->Text)).size()) + 2;
  const double width = std::max(10.0, characters * 0.33) * kMetre;

  // The inner line straightened: a table turned again would take no turn.
  SetLine(&east->Entry.CalculatedLines.InnerDefinitionLine, {P(27, 3), P(200, 3)});
  j_->HostData.IsDragging = 1;
  struct Case {
    const char* name;
    int32_t flags2;
    bool held;
  };
  for (const Case& c : {Case{"held", 0x2, true}, Case{"not held: 6", 0x6, false}, Case{"not held: 0", 0, false}}) {
    j_->HUD.Flags2 = c.flags2;
    table.ExtraAngle = kPi / 2;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_NEAR(table.ExtraAngle, c.held ? kPi / 2 : 0, 1e-9) << c.name;
    if (!c.held) continue;
    // Shifted along the table's direction (north) by 1.05 times its width.
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(table.Outline[i].x, before[i].x, 1e-6) << i;
      EXPECT_NEAR(table.Outline[i].y, before[i].y + 1.05 * width, 1e-6) << i;
    }
  }
  j_->HostData.IsDragging = 0;
  j_->HUD.Flags2 = 0;
}

// An arm table whose arm has a slip lane curving round in one arc stands
// beyond that slip lane: its distance gains the reach from the entry's
// fourth point along the table's bearing to the slip lane's outer line
// (the entry's, else the next exit arm's), and 2 m more.
TEST_F(HudPlacementTest, AnArmTableClearsItsArmsSingleArcSlipLane) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArm* exit = FindNextExitArm(j_, east, 0);
  ASSERT_NE(exit, nullptr);
  ASSERT_NE(exit, east);
  // The bearing from the second point to the fourth is south, turned
  // 0.25 rad clockwise for the slip lane: it drops 1 m for every
  // 1 / cos(0.25) m it runs.
  east->Entry.IntersectPoints.PointH1 = P(30, -2);
  east->Entry.IntersectPoints.PointB = P(30, -9);
  const double bearing = -kPi / 2 - 0.25;
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;  // one line: 1.2 x 1.5 m
  j_->HUD.Display.ZoomLevel = 100;
  JunctionArm::SetHasSlipLanes(east, true);
  struct Case {
    const char* name;
    bool arcOnly;
    bool entryCurve;
    double entryOuterY;  // the entry's slip-lane outer line, 0 for none
    double exitOuterY;   // the next exit arm's, 0 for none
    double metres;
  };
  const Case cases[] = {
      {"a compound middle curve", false, true, -29, 0, 1.8},
      {"one arc: to the entry's outer line 20 m below and 2 m on", true, true, -29, 0,
       1.8 + 20 / std::cos(0.25) + 2},
      {"one arc: the next exit arm's outer line 26 m below", true, true, 0, -35, 1.8 + 26 / std::cos(0.25) + 2},
      {"one arc without an entry curve", true, false, -29, 0, 1.8},
      {"one arc, no outer line met", true, true, 0, 0, 1.8},
  };
  for (const Case& c : cases) {
    JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(east, c.arcOnly);
    SetLine(&east->Entry.CalculatedLines.SlipLaneInnerDefinitionLine, {});
    if (c.entryCurve) SetLine(&east->Entry.CalculatedLines.SlipLaneInnerDefinitionLine, {P(100, -5), P(40, -5)});
    SetLine(&east->Entry.CalculatedLines.SlipLaneOuterDefinitionLine, {});
    if (c.entryOuterY != 0)
      SetLine(&east->Entry.CalculatedLines.SlipLaneOuterDefinitionLine, {P(100, c.entryOuterY), P(-100, c.entryOuterY)});
    SetLine(&exit->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, {});
    if (c.exitOuterY != 0)
      SetLine(&exit->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, {P(-100, c.exitOuterY), P(100, c.exitOuterY)});
    cHeadUpDisplay& table = east->HeadUpDisplay;
    table.HudFlags = 0;
    table.ZoomLevel = 0;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_NEAR(table.Location.x, (30 + c.metres * std::cos(bearing)) * kMetre, 1e-6) << c.name;
    EXPECT_NEAR(table.Location.y, (-9 + c.metres * std::sin(bearing)) * kMetre, 1e-6) << c.name;
  }
}

}  // namespace

}  // namespace jtn_hud_placement_test
}  // namespace
