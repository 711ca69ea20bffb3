// The extension's commands as the host holds them: the group, the names and
// flags, and the command triple each one passes to the dispatcher.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ExtensionFixture.h"
#include "kovex/kved.h"

namespace {

using extension_test::ExtensionTest;
using extension_test::SlotDouble;

struct Triple {
  int32_t Main = 0, Sub = 0;
  double Parameter = 0;
  bool operator==(const Triple&) const = default;
};
Triple lastTriple;

int32_t DispatcherDouble(int32_t main, int32_t sub, double parameter) {
  lastTriple = {main, sub, parameter};
  return 42;
}

using CommandTableTest = ExtensionTest;

// 124 rows, two names twice: 122 commands in the group, flags 7 (transparent,
// pick-first, redraw) for the 21 transparent rows and 6 for the others.
TEST_F(CommandTableTest, GroupHoldsEveryNameOnceWithItsFlags) {
  std::set<std::u16string> names;
  int32_t transparent = 0, modal = 0;
  for (const KvEdCommand* command : kvedRegCmds()->commands()) {
    if (command->groupName() != u"SWPA_Swepton") continue;
    EXPECT_EQ(command->globalName(), u"lndc" + command->localName());
    EXPECT_TRUE(names.insert(command->globalName()).second);
    if (command->commandFlags() == 7) ++transparent;
    if (command->commandFlags() == 6) ++modal;
  }
  EXPECT_EQ(names.size(), 122u);
  EXPECT_EQ(transparent, 21);
  EXPECT_EQ(modal, 101);
  const KvEdCommand* zoom = kvedRegCmds()->lookupCmd(u"lndcViewZoomIn");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->commandFlags(), 7);
}

TEST_F(CommandTableTest, EachCommandPassesItsTriple) {
  SlotDouble dispatcher(slot::CommandHandler, DispatcherDouble);
  const struct {
    const char16_t* Name;
    Triple Passed;
  } cases[] = {
      {u"Pathora", {-5, 0, 0.0}},
      {u"DriveAutoBearing", {10, 1101, -1.0}},
      {u"DriveAutoBearing45", {10, 1101, 45.0}},
      {u"DriveFollow", {10, 1105, 0.0}},
      {u"PathDrag", {14, 0, 0.0}},
      {u"PathExtend", {14, 0, 0.0}},
      {u"ParkingRowVertexEdit", {70, 4040, 0.0}},
      {u"ReportWizard", {-4, 4070, 0.0}},
      {u"ExportPathoraData", {17, 0, 0.0}},
  };
  for (const auto& c : cases) {
    const KvEdCommand* command = kvedRegCmds()->lookupCmd(u"lndc" + std::u16string(c.Name));
    ASSERT_NE(command, nullptr) << testing_support::U8(c.Name);
    lastTriple = {99, 99, 99};
    Settings->LastCommandResult = 0;
    command->functionAddr()();
    EXPECT_EQ(lastTriple, c.Passed) << testing_support::U8(c.Name);
    EXPECT_EQ(Settings->LastCommandResult, 42);
  }
}

}  // namespace
