// The extension's commands as the host holds them: the group, the names and
// flags, and the command triple each one passes to the dispatcher.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "ExtensionFixture.h"
#include "kovex/kved.h"

namespace {

using extension_test::ExtensionTest;
using extension_test::SlotDouble;

// The three arguments one command hands to the dispatcher. DispatcherDouble fills one in, and the
// tests compare it with the triple written beside the command's name. The members have defaults,
// so a Triple without initializers is all zeros.
struct Triple {
  int32_t Main = 0, Sub = 0;
  double Parameter = 0;
  // Compares all three members, the double exactly. That is sound here because the expected
  // parameters are whole numbers such as -1.0 and 45.0, which a double holds without rounding.
  bool operator==(const Triple&) const = default;
};
// Shared between DispatcherDouble, which writes it, and the tests, which read it. It sits at
// namespace scope because the double is a plain function and has no object in which to keep what
// it was passed.
Triple lastTriple;

// Takes the dispatcher's place: it records its arguments and carries out no command. The 42 it
// returns is what the tests then look for in Settings->LastCommandResult, which shows that a
// command stores the dispatcher's answer there.
int32_t DispatcherDouble(int32_t main, int32_t sub, double parameter) {
  lastTriple = {main, sub, parameter};
  return 42;
}

using CommandTableTest = ExtensionTest;

// 124 rows, two names twice: 122 commands in the group, flags 7 (transparent,
// pick-first, redraw) for the 21 transparent rows and 6 for the others.
TEST_F(CommandTableTest, GroupHoldsEveryNameOnceWithItsFlags) {
  // Global names seen so far. A set refuses a second copy, so its final size counts distinct
  // names.
  std::set<std::u16string> names;
  // Counted apart from the names, so that the sum can be checked: 21 + 101 = 122. A command with
  // flags other than 7 or 6 adds to neither count, and the totals then no longer match.
  int32_t transparent = 0, modal = 0;
  for (const KvEdCommand* command : kvedRegCmds()->commands()) {
    // The host's command list may hold other groups as well; they must not enter the counts.
    if (command->groupName() != u"SWPA_Swepton") continue;
    // The tests below build their lookup keys by this same rule, the prefix "lndc" before the
    // local name.
    EXPECT_EQ(command->globalName(), u"lndc" + command->localName());
    // insert() answers false in .second for a name already in the set, so a name registered twice
    // in the group fails here and not only in the total.
    EXPECT_TRUE(names.insert(command->globalName()).second);
    if (command->commandFlags() == 7) ++transparent;
    if (command->commandFlags() == 6) ++modal;
  }
  // 124 rows less the two repeated names, "Pathora" and "DriveAutoBearing", leave 122.
  EXPECT_EQ(names.size(), 122u);
  EXPECT_EQ(transparent, 21);
  EXPECT_EQ(modal, 101);
  // The loop reads the list; this asks for one transparent command by its global name, the way the
  // other tests find theirs. The ASSERT ends the test on null, since the next line dereferences
  // the pointer.
  const KvEdCommand* zoom = kvedRegCmds()->lookupCmd(u"lndcViewZoomIn");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->commandFlags(), 7);
}

// A sample with the odd cases: negative main numbers, the same command with and without a fixed
// angle (-1 and 45), and two names, PathDrag and PathExtend, that share one triple.
TEST_F(CommandTableTest, EachCommandPassesItsTriple) {
  // Has to stay in scope for the whole loop, so that every command called below reaches
  // DispatcherDouble.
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
    // The lookup goes by global name, so the prefix is put before the name in the row.
    const KvEdCommand* command = kvedRegCmds()->lookupCmd(u"lndc" + std::u16string(c.Name));
    ASSERT_NE(command, nullptr) << testing_support::U8(c.Name);
    // No row expects 99, so a command that never reaches the dispatcher fails the comparison.
    // Without the reset, PathExtend could pass on the {14, 0, 0} that PathDrag had left behind.
    lastTriple = {99, 99, 99};
    // Cleared for the same reason: the 42 checked below must come from this call and not from the
    // row before.
    Settings->LastCommandResult = 0;
    // functionAddr() gives the function registered for the command, and the second pair of
    // parentheses calls it directly, without typing a command.
    command->functionAddr()();
    EXPECT_EQ(lastTriple, c.Passed) << testing_support::U8(c.Name);
    EXPECT_EQ(Settings->LastCommandResult, 42);
  }
}

// Every row of the table, in table order, as the host runs it: its global
// name, its flags (7 transparent, 6 otherwise) and the triple it passes.
// The names given twice ("Pathora", "DriveAutoBearing") pass the same
// triple both times.
TEST_F(CommandTableTest, EveryRowRunsItsOwnTripleWithItsFlags) {
  // As in the test above, the double must outlive the loop that runs the commands.
  SlotDouble dispatcher(slot::CommandHandler, DispatcherDouble);
  // The expected table, written out in full so that a change to a command's numbers shows as a
  // failure at its name. A command added to the extension needs a row here, and the counts in the
  // first test change with it.
  const struct {
    const char16_t* Name;
    // 1 for a command expected with flags 7, 0 for one with flags 6; 21 rows have 1.
    int32_t Transparent;
    Triple Passed;
  } rows[] = {
      {u"Pathora", 0, {-5, 0, 0.0}},
      {u"Pathora", 0, {-5, 0, 0.0}},
      {u"AboutPathora", 0, {-3, 0, 0.0}},
      {u"PathoraHelp", 1, {-6, 0, 0.0}},
      {u"QZUserAssistance", 1, {-6, 0, 0.0}},
      {u"PathoraProperties", 0, {40, 4060, 0.0}},
      {u"PathoraReports", 0, {40, 4070, 0.0}},
      {u"PathoraIntroduction", 0, {20, 0, 0.0}},
      {u"ShowPathoraToolbar", 0, {23, 0, 0.0}},
      {u"ShowPathoraRibbon", 0, {25, 0, 0.0}},
      {u"VideoTutorial", 1, {-11, 0, 0.0}},
      {u"PathoraSettings", 0, {-4, 2027, 0.0}},
      {u"PathoraDrawingExplorer", 0, {22, 0, 0.0}},
      {u"PathoraSystemSettings", 0, {-4, 102, 0.0}},
      {u"PathoraDrawingSettings", 0, {-4, 101, 0.0}},
      {u"Library", 0, {11, 0, 0.0}},
      {u"LibraryProps", 0, {11, 1000, 0.0}},
      {u"LibraryProperties", 0, {11, 1000, 0.0}},
      {u"DriveProps", 0, {10, 4060, 0.0}},
      {u"DriveProperties", 0, {10, 4060, 0.0}},
      {u"DriveAuto", 0, {10, 1100, 0.0}},
      {u"DriveAutoBearing", 0, {10, 1101, -1.0}},
      {u"DriveAutoBearing30", 0, {10, 1101, 30.0}},
      {u"DriveAutoBearing45", 0, {10, 1101, 45.0}},
      {u"DriveAutoBearing60", 0, {10, 1101, 60.0}},
      {u"DriveAutoBearing90", 0, {10, 1101, 90.0}},
      {u"DriveAutoBearing120", 0, {10, 1101, 120.0}},
      {u"DriveAutoBearing135", 0, {10, 1101, 135.0}},
      {u"DriveAutoBearing150", 0, {10, 1101, 150.0}},
      {u"DriveAutoBearing180", 0, {10, 1101, 180.0}},
      {u"DriveAutoBearing", 0, {10, 1101, -1.0}},
      {u"DriveManual", 0, {10, 1102, 0.0}},
      {u"DriveScript", 0, {10, 1104, 0.0}},
      {u"DriveVerticalClearance", 0, {10, 1114, 0.0}},
      {u"DriveFollow", 0, {10, 1105, 0.0}},
      {u"DriveGuided", 0, {10, 1111, 0.0}},
      {u"DriveTemplates", 0, {10, 1106, 0.0}},
      {u"DrivePark", 0, {10, 1112, 0.0}},
      {u"ScriptEdit", 0, {10, 1110, 0.0}},
      {u"ParkingStandardExplorer", 0, {70, 7001, 0.0}},
      {u"ParkingReport", 1, {70, 7002, 0.0}},
      {u"NewParkingRow", 0, {70, 7003, 0.0}},
      {u"ParallelParkingRow", 0, {70, 7004, 0.0}},
      {u"CreateAccessRoad", 0, {70, 7005, 0.0}},
      {u"CreateAccessRoadFromLine", 0, {70, 7006, 0.0}},
      {u"ParkingRowEdit", 0, {70, 7007, 0.0}},
      {u"ParkingBayEdit", 0, {70, 7008, 0.0}},
      {u"ParkingIslandEdit", 0, {70, 7009, 0.0}},
      {u"ParkingRowJoin", 0, {70, 7012, 0.0}},
      {u"ParkingRowExtend", 0, {70, 7010, 0.0}},
      {u"ParkingRowVertexEdit", 0, {70, 4040, 0.0}},
      {u"ParkingRowVertexAdd", 0, {70, 7011, 0.0}},
      {u"RoundaboutEdit", 0, {50, 5006, 0.0}},
      {u"RoundaboutCreate", 0, {50, 5004, 0.0}},
      {u"RoundaboutReport", 0, {50, 5007, 0.0}},
      {u"RoundaboutStandardExplorer", 0, {50, 5001, 0.0}},
      {u"RoundaboutAddApproach", 0, {50, 5010, 0.0}},
      {u"RoundaboutRemoveApproach", 0, {50, 5012, 0.0}},
      {u"RoundaboutAddCrosswalk", 0, {50, 5013, 0.0}},
      {u"RoundaboutRemoveCrosswalk", 0, {50, 5015, 0.0}},
      {u"RoundaboutAddRumbleStrips", 0, {50, 5022, 0.0}},
      {u"RoundaboutRemoveRumbleStrips", 0, {50, 5024, 0.0}},
      {u"RoundaboutAddSpeedStriping", 0, {50, 5027, 0.0}},
      {u"RoundaboutRemoveSpeedStriping", 0, {50, 5029, 0.0}},
      {u"RoundaboutAddSplitterIsland", 0, {50, 5025, 0.0}},
      {u"RoundaboutRemoveSplitterIsland", 0, {50, 5026, 0.0}},
      {u"RoundaboutAddSlipLane", 0, {50, 5035, 0.0}},
      {u"RoundaboutRemoveSlipLane", 0, {50, 5036, 0.0}},
      {u"RoundaboutPreviousRegion", 0, {50, 5031, 0.0}},
      {u"RoundaboutNextRegion", 0, {50, 5032, 0.0}},
      {u"RoundaboutPreviousSightline", 0, {50, 5033, 0.0}},
      {u"RoundaboutNextSightline", 0, {50, 5034, 0.0}},
      {u"RoundaboutRefresh", 0, {50, 5030, 0.0}},
      {u"RoundaboutSettings", 0, {50, 104, 0.0}},
      {u"RoundaboutStyle", 0, {50, 105, 0.0}},
      {u"RoundaboutProperties", 0, {50, 4060, 0.0}},
      {u"EditDelete", 0, {40, 4020, 0.0}},
      {u"EditCopy", 0, {40, 4010, 0.0}},
      {u"EditMove", 0, {40, 4050, 0.0}},
      {u"EditRotate", 0, {40, 4080, 0.0}},
      {u"EditExplode", 0, {40, 4030, 0.0}},
      {u"GripEdit", 0, {40, 4040, 0.0}},
      {u"ViewZoomIn", 1, {14, 2010, 0.0}},
      {u"ViewZoomOut", 1, {14, 2011, 0.0}},
      {u"ViewAutoPan", 1, {14, 2012, 0.0}},
      {u"ViewAutoRotate", 1, {14, 2013, 0.0}},
      {u"ViewResetRotation", 1, {14, 2016, 0.0}},
      {u"ViewRotateLeft", 1, {14, 2014, 0.0}},
      {u"ViewRotateRight", 1, {14, 2015, 0.0}},
      {u"ViewShowBodies", 1, {14, 2017, 0.0}},
      {u"ViewShowChassis", 1, {14, 2018, 0.0}},
      {u"ViewShowAll", 1, {14, 2019, 0.0}},
      {u"PathProps", 1, {14, 4060, 0.0}},
      {u"PathProperties", 1, {14, 4060, 0.0}},
      {u"PathEdit", 0, {14, 0, 0.0}},
      {u"PathReport", 0, {14, 2006, 0.0}},
      {u"PathDrag", 0, {14, 0, 0.0}},
      {u"PathTrimToEnd", 0, {14, 2061, 0.0}},
      {u"PathTrimToStart", 0, {14, 2060, 0.0}},
      {u"PathExtend", 0, {14, 0, 0.0}},
      {u"PathExtract", 0, {14, 2062, 0.0}},
      {u"PathEditTarget", 0, {14, 4040, 0.0}},
      {u"PathDeleteLastTarget", 0, {14, 1107, 0.0}},
      {u"InitialLocation", 0, {14, 2040, 0.0}},
      {u"InitialHeading", 0, {14, 2044, 0.0}},
      {u"InitialSteering", 0, {14, 2043, 0.0}},
      {u"InitialArticulation", 0, {14, 2041, 0.0}},
      {u"ReportProps", 1, {14, 2006, 0.0}},
      {u"ReportProperties", 1, {14, 2006, 0.0}},
      {u"ReportWizard", 1, {-4, 4070, 0.0}},
      {u"ModelProps", 1, {14, 2007, 0.0}},
      {u"ModelProperties", 1, {14, 2007, 0.0}},
      {u"Animate", 0, {13, 2008, 0.0}},
      {u"InsertProfile", 0, {14, 2026, 0.0}},
      {u"InsertGraph", 0, {14, 2032, 0.0}},
      {u"PlaceOutline", 0, {14, 2063, 0.0}},
      {u"ComplexAnimation", 0, {13, 2080, 0.0}},
      {u"DesignCheck", 0, {24, 0, 0.0}},
      {u"InsertGroundProfile", 0, {14, 2090, 0.0}},
      {u"InsertGroundConflict", 0, {14, 2100, 0.0}},
      {u"PurgePathora", 0, {15, 0, 0.0}},
      {u"RepairPathora", 0, {21, 0, 0.0}},
      {u"ImportPathoraData", 0, {16, 0, 0.0}},
      {u"ExportPathoraData", 0, {17, 0, 0.0}},
  };
  // The array takes its size from its initializer, so a row lost or added here would otherwise go
  // unnoticed. The repeated names count twice, which is why this is 124 and not 122.
  EXPECT_EQ(std::size(rows), 124u);
  // For a name given twice the lookup finds the same command both times, so both rows must hold
  // the same triple and flags.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing_support::U8(row.Name));
    const KvEdCommand* command = kvedRegCmds()->lookupCmd(u"lndc" + std::u16string(row.Name));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->groupName(), u"SWPA_Swepton");
    // Compares the spelling with the row, including upper and lower case.
    EXPECT_EQ(command->localName(), row.Name);
    EXPECT_EQ(command->commandFlags(), row.Transparent ? 7 : 6);
    // Set to values no row expects before each call, because many neighbouring rows share a
    // triple, such as DriveProps and DriveProperties with {10, 4060, 0}.
    lastTriple = {99, 99, 99};
    Settings->LastCommandResult = 0;
    command->functionAddr()();
    EXPECT_EQ(lastTriple, row.Passed);
    // Checked for each row, since each command has to store the dispatcher's result.
    EXPECT_EQ(Settings->LastCommandResult, 42);
  }
}

}  // namespace
