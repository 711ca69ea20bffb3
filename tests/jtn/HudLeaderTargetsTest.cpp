// Where a head-up display's leader points as the table is drawn: an arm's
// table at the nearer of the arm's entry and exit points, reaching three
// quarters of its side, hidden while the junction is dragged with its tables
// held; the junction's table at the arm point nearest its corner nearest
// the centre, reaching half its side. Status symbols show only when the
// junction is not dragged.
#include <gtest/gtest.h>

#include <memory>

#include "DoFuncData.h"
#include "EngineFixture.h"
#include "HudRoundaboutFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "jtn/JTN_Hud.h"
#include "lib_geom.h"

namespace {

using junction_fixture::kMetre;
using testing_support::ArmAt;

int32_t Ignore(DoFuncData*) { return 1; }

class HudLeaderTargetsTest : public hud_fixture::HudRoundaboutTest {
 protected:
  void Draw(JunctionArm* arm) {
    DoFuncData context;
    context.Settings = drawing_->Settings();
    context.EmitPrimitive = &Ignore;
    ASSERT_EQ(DrawJunctionHud(&context, nullptr, j_, arm), 1);
  }
  static sPoint Middle(const cHeadUpDisplay& t) {
    return sPoint{(t.Outline[1].x + t.Outline[2].x) / 2, (t.Outline[1].y + t.Outline[2].y) / 2, 0};
  }
};

TEST_F(HudLeaderTargetsTest, AnArmTablesLeaderTakesTheNearerOfItsEntryAndExitPoints) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingLeaders;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  cHeadUpDisplay& table = east->HeadUpDisplay;
  ASSERT_TRUE(table.HudFlags & kHudTableBuilt);
  const sPoint m = Middle(table);
  const sPoint near{m.x + 1 * kMetre, m.y, 0}, far{m.x + 50 * kMetre, m.y, 0};
  struct Case {
    const char* name;
    bool exitNear;
  };
  for (const Case& c : {Case{"the exit nearer", true}, Case{"the entry nearer", false}}) {
    east->Exit.IntersectPoints.PointB = c.exitNear ? near : far;
    east->Entry.IntersectPoints.PointB = c.exitNear ? far : near;
    Draw(east);
    EXPECT_NEAR(table.LeaderTarget.x, near.x, 1e-6) << c.name;
    EXPECT_NEAR(table.LeaderTarget.y, near.y, 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(table.LeaderRatio, 0.75) << c.name;
    EXPECT_TRUE(table.DisplayOptions & kHudOptionLeader) << c.name;
    EXPECT_TRUE(table.DisplayOptions & kHudOptionStatusSymbols) << c.name;
    EXPECT_EQ(table.StatusElementID, 20021) << c.name;
    EXPECT_EQ(table.ElementID, 20023) << c.name;
  }
  // Dragged: no status symbols; the leader goes only while the tables are
  // held (second flags & 6 = 2).
  j_->HostData.IsDragging = 1;
  struct Drag {
    int32_t flags2;
    bool leader;
  };
  for (const Drag& d : {Drag{0x2, false}, Drag{0x6, true}, Drag{0, true}}) {
    j_->HUD.Flags2 = d.flags2;
    Draw(east);
    EXPECT_EQ((table.DisplayOptions & kHudOptionLeader) != 0, d.leader) << d.flags2;
    EXPECT_FALSE(table.DisplayOptions & kHudOptionStatusSymbols) << d.flags2;
  }
  j_->HostData.IsDragging = 0;
  j_->HUD.Flags2 = 0;
}

TEST_F(HudLeaderTargetsTest, TheJunctionTablesLeaderTakesTheArmPointNearestItsCornerNearestTheCentre) {
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingLeaders | kHudSettingJunctionTable;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  cHeadUpDisplay& table = j_->HUD.Display;
  ASSERT_TRUE(table.HudFlags & kHudTableBuilt);
  // The corner of the outline nearest the centre, and the arm points placed
  // 1 m and 60 m from it: the 1 m one is the target whichever arm holds it.
  const sPoint* corner = &table.Outline[1];
  for (int32_t i = 2; i <= 4; ++i)
    if (Distance2D(&table.Outline[i], &j_->Location) < Distance2D(corner, &j_->Location)) corner = &table.Outline[i];
  for (int32_t nearest = 0; nearest < 4; ++nearest) {
    for (int32_t i = 0; i < 4; ++i) {
      const double off = (i == nearest ? 1 : 60 + i) * kMetre;
      ArmAt(j_, i)->Entry.IntersectPoints.PointB = sPoint{corner->x + off, corner->y, 0};
    }
    Draw(nullptr);
    EXPECT_NEAR(table.LeaderTarget.x, corner->x + 1 * kMetre, 1e-6) << nearest;
    EXPECT_DOUBLE_EQ(table.LeaderRatio, 0.5) << nearest;
    EXPECT_TRUE(table.DisplayOptions & kHudOptionLeader) << nearest;
  }
}

}  // namespace
