// The function table as the interactive extension sees it: a stub of every
// slot under the slot's name, which reaches the slot's service while its
// owner is up and gives the slot's failure result otherwise, and the slots
// filled once the extension has loaded.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ExtensionFixture.h"
#include "SlotWalk.h"
#include "Slots.h"
#include "host/krx/KRX_Commands.h"
#include "kovex/kved.h"

namespace {

using extension_test::ExtensionTest;
using FunctionTableTest = ExtensionTest;

// The extension carries a stub of every slot, engine services included.
TEST_F(FunctionTableTest, TheExtensionCarriesAStubOfEverySlot) {
  static const std::vector<slot_walk::StubRow> rows = {
#define SLOT_WALK_HOST SLOT_WALK_ROW
#define SLOT_WALK_HOSTKRX SLOT_WALK_ROW
#define SLOT_WALK_HOSTLANDRIX SLOT_WALK_ROW
#define SLOT_WALK_UI SLOT_WALK_ROW
#define SLOT_WALK_NONE SLOT_WALK_ROW
#define SLOT_WALK_CLAY SLOT_WALK_ROW
#define SLOT_WALK_DB SLOT_WALK_ROW
#define SLOT_WALK_DRV SLOT_WALK_ROW
#define SLOT_WALK_RPT SLOT_WALK_ROW
#define SLOT_WALK_PRK SLOT_WALK_ROW
#define SLOT_WALK_PBB SLOT_WALK_ROW
#define SLOT_WALK_JTN SLOT_WALK_ROW
#define SLOT_WALK_DWG SLOT_WALK_ROW
#define SLOT_WALK_VIZ SLOT_WALK_ROW
#include "SlotStubRows.inc"
  };
  // Every slot but the one with variable arguments, walked on its own.
  EXPECT_EQ(rows.size(), 1079u);
  slot_walk::WalkStubs(Settings, rows);
}

// Once the interactive extension has loaded, the slots of the host layers
// hold what the object enabler's host layer and the extension fill, and the
// engine's slots what its modules fill. In the plain host the road-design
// surface services stay empty. The user-interface module fills what it
// serves of its own slots.
TEST_F(FunctionTableTest, TheSlotsAreFilledByTheirOwnersOnceTheExtensionHasLoaded) {
  const std::set<int32_t> host = slot_walk::Numbers(slot_walk::kFilledByObjectEnablerHost);
  const std::set<int32_t> extension = slot_walk::Numbers(slot_walk::kFilledByInteractiveExtension);
  const std::set<int32_t> never = slot_walk::Numbers(slot_walk::kNeverFilledEngineSlots);
  const std::set<int32_t> ui = slot_walk::Numbers(slot_walk::kUiSlots);
  for (const auto& [owner, ranges] : slot_walk::kOwners) {
    for (int32_t n : slot_walk::Numbers(ranges)) {
      if (ui.count(n)) continue;
      const bool expected =
          host.count(n) || extension.count(n) || (slot_walk::IsEngineOwner(owner) && !never.count(n));
      EXPECT_EQ(*SlotCell(Settings, n) != nullptr, expected) << n;
    }
  }
}

// The extension's own services of the host release and of its commands.
TEST_F(FunctionTableTest, HostReleaseAndCommandsAreSetAgainThroughTheirSlots) {
  const int32_t main = Settings->HostVersionMain, sub = Settings->HostVersionSub;
  Settings->HostVersionMain = 0;
  Settings->HostVersionSub = 9;
  EXPECT_EQ(SetHostVersionAndSerialNumbers(), 1);
  EXPECT_EQ(Settings->HostVersionMain, 23);
  EXPECT_EQ(Settings->HostVersionSub, 0);
  Settings->HostVersionMain = main;
  Settings->HostVersionSub = sub;

  kvedRemoveGroup(kCommandGroup);
  ASSERT_FALSE(kvedHasCommand(u"lndcDriveFollow"));
  EXPECT_EQ(InitializeCommands(), 1);
  EXPECT_TRUE(kvedHasCommand(u"lndcDriveFollow"));
  EXPECT_TRUE(kvedHasCommand(u"lndcRoundaboutCreate"));
}

// The natural body height answers a status: 1 for a measure, else the
// status of the profile positioning it runs; so with the report module
// down its stub answers -11, like every other status, not 0.
TEST_F(FunctionTableTest, TheBodyHeightStubAnswersAStatusWhenTheReportModuleIsDown) {
  double top = 5, bottom = 5;
  Settings->ModuleDown[kDownRPT] = 1;
  const int32_t answer = CaluclateSpineVehiclesNuturalBodyHeight(nullptr, 0, &top, &bottom);
  Settings->ModuleDown[kDownRPT] = 0;
  EXPECT_EQ(answer, -11);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(bottom, 5);
  // Up again, a missing path is the service's own failure.
  EXPECT_EQ(CaluclateSpineVehiclesNuturalBodyHeight(nullptr, 0, &top, &bottom), -1);
}

}  // namespace
