// The script drive and the drives along a picked line, run through the drive
// command as the dispatcher runs them, with the engine's own script runner,
// path edit command and line drives, and the user-interface module's script
// loader and dialogs answered from the script. Only the pick of the line is
// a double: it stands for the user's click on a drawn line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace {
namespace host_script_and_line_drives_test {

namespace {

using drive_testing::CountInTranscript;
using drive_testing::PathsInDrawing;
using drive_testing::Shown;
using drive_testing::UnitsPerMetre;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

constexpr double kPi = std::numbers::pi;

std::vector<std::u16string> ScriptOf(const DrawingSettings* settings) {
  std::vector<std::u16string> lines;
  for (const void* item = settings->ScriptCommands.Head; item; item = HeaderOf(item)->Next)
    lines.emplace_back(static_cast<const ScriptCommandDetails*>(item)->Command);
  return lines;
}

// The line the user picks: (0,0) to (30,0) east, picked near its start; for
// vertical clearance also the host object it was picked from.
int32_t PickEastLine(int32_t, int32_t, const char16_t*, int32_t, int32_t, int32_t*, LinkedList* points, sPoint* picked,
                     PathHeader**, CADObjectIdentifier* object, char16_t*) {
  for (double x : {0.0, 30.0}) {
    auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), __FILE__, __LINE__));
    node->Point = {x * UnitsPerMetre(), 0, 0};
    node->Header.Owner = points;
    node->Header.Previous = points->Tail;
    if (points->Tail)
      static_cast<FollowPts*>(points->Tail)->Header.Next = node;
    else
      points->Head = node;
    points->Tail = node;
  }
  *picked = {1 * UnitsPerMetre(), 0, 0};
  if (object) {
    *object = CADObjectIdentifier{};
    object->Present = kCADObjectIdentityBytes;
  }
  return 1;
}

class ScriptAndLineDrivesTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::ScriptLines().clear();
    Settings->ActiveSystemSettings.ShowDialogs = 0;
    std::copy(std::begin(Settings->ActiveSystemSettings.DefaultVehicleName),
              std::end(Settings->ActiveSystemSettings.DefaultVehicleName), defaultName_);
    Settings->ActiveSystemSettings.DefaultVehicleName[0] = 0;
    followPosition_ = Settings->ActiveSystemSettings.FollowPosition;
  }
  void TearDown() override {
    kovex::ScriptLines().clear();
    EndUndoBlock();
    Settings->ActiveSystemSettings.FollowPosition = followPosition_;
    std::copy(std::begin(defaultName_), std::end(defaultName_), Settings->ActiveSystemSettings.DefaultVehicleName);
    ExtensionTest::TearDown();
  }
  // A script file of the lines in the test's own folder.
  std::u16string ScriptFile(const std::vector<std::string>& lines) {
    return drive_testing::WriteScriptFile(folder_.path(), "drive.scr", lines);
  }

  testing_support::TempDir folder_;

 private:
  char16_t defaultName_[kSettingsNameChars] = {};
  int32_t followPosition_ = 0;
};

// The script drive with its file prompt loads the named file (its lines, CR
// LF or not, become the drawing's script) and runs nothing; the script
// dialog's "Run" then runs it: the named vehicle is placed at the origin
// facing north (a heading of 90) and driven 10 m straight on, so its front
// stands at (0, 10 m).
TEST_F(ScriptAndLineDrivesTest, ALoadedScriptRunsWhenTheScriptDialogSaysRun) {
  const std::u16string file = ScriptFile({"V Car", "P 0,0", "H 90", "F C 10"});
  Answer({file});
  EXPECT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  EXPECT_EQ(ScriptOf(CurrentDrawingSettingsPtr()), (std::vector<std::u16string>{u"V Car", u"P 0,0", u"H 90", u"F C 10"}));
  EXPECT_EQ(std::u16string(CurrentDrawingSettingsPtr()->ScriptFileName), file);
  EXPECT_TRUE(PathsInDrawing().empty());
  EXPECT_EQ(CountInTranscript(u"Script file processed"), 0);

  // "OK" at the dialog keeps the script and runs nothing.
  Answer({u"OK"});
  EXPECT_EQ(DriveCommand(1110, nullptr), 1) << Shown();
  EXPECT_TRUE(PathsInDrawing().empty());

  Answer({u"Run"});
  EXPECT_EQ(DriveCommand(1110, nullptr), 1) << Shown();
  EXPECT_EQ(CountInTranscript(u"Script file processed"), 1) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u);
  const double m = UnitsPerMetre();
  const PathPoint* first = FirstPoint(paths[0]);
  const PathPoint* last = LastPoint(paths[0]);
  EXPECT_NEAR(first->Location[0].x, 0, 1e-9 * m);
  EXPECT_NEAR(first->Location[0].y, 0, 1e-9 * m);
  EXPECT_NEAR(last->Location[0].x, 0, 1e-6 * m);
  EXPECT_NEAR(last->Location[0].y, 10 * m, 1e-6 * m);
  EXPECT_EQ(CurrentDrawingSettingsPtr()->CurrentScriptLine, nullptr);
}

// The script drive's prompt takes "?" for the dialog; "Run" there runs the
// drawing's script at once. Without lines the engine says so and the run
// answers -1; a cancelled dialog answers 0 and runs nothing.
TEST_F(ScriptAndLineDrivesTest, TheScriptDialogRunsTheScriptOnlyWhenAskedTo) {
  Answer({u"?", u"Run"});
  EXPECT_EQ(DriveCommand(1104, nullptr), -1) << Shown();
  EXPECT_EQ(CountInTranscript(u"Script aborting: No script loaded"), 1) << Shown();

  Answer({ScriptFile({"V Car", "P 0,0", "H 0", "F C 5"}), u"?", u"Cancel"});
  EXPECT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  EXPECT_EQ(DriveCommand(1104, nullptr), 0) << Shown();
  EXPECT_TRUE(PathsInDrawing().empty());

  Answer({u"?", u"run"});
  EXPECT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u);
  // A heading of 0 faces east: 5 m on, the front stands at (5 m, 0).
  const double m = UnitsPerMetre();
  EXPECT_NEAR(LastPoint(paths[0])->Location[0].x, 5 * m, 1e-6 * m);
  EXPECT_NEAR(LastPoint(paths[0])->Location[0].y, 0, 1e-6 * m);
}

// A line that asks for the heading ("H ?") is handed to the path edit
// command, whose heading prompt takes it; the run goes on with the next
// line. The heading answered here points the vehicle east, so the 10 m
// drive ends at (10 m, 0).
TEST_F(ScriptAndLineDrivesTest, AScriptLineThatAsksForTheHeadingTakesItFromThePathEdit) {
  Answer({ScriptFile({"V Car", "P 0,0", "H ?", "F C 10"}), u"?", u"Run", u"0"});
  ASSERT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  EXPECT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  EXPECT_EQ(CountInTranscript(u"Heading of the vehicle: "), 1) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u) << Shown();
  const double m = UnitsPerMetre();
  const PathPoint* last = LastPoint(paths[0]);
  EXPECT_NEAR(last->Location[0].x, 10 * m, 1e-6 * m) << Shown();
  EXPECT_NEAR(last->Location[0].y, 0, 1e-6 * m);
  EXPECT_EQ(CountInTranscript(u"Script file processed"), 1) << Shown();
}

// The follow drive without a path and with placement off: the follow
// settings dialog (answered OK), then the engine makes the path, stands the
// vehicle on the line's start facing along it (east: the unit's angle, from
// front to rear, is pi) and drives it along the line.
TEST_F(ScriptAndLineDrivesTest, AFollowDriveMakesThePathOnTheLinesStartAndDrivesAlongIt) {
  SlotDouble pick(slot::UserSelectObjectToFollow, PickEastLine);
  Settings->ActiveSystemSettings.FollowPosition = 0;
  Answer({u"Car"});
  EXPECT_EQ(DriveCommand(1105, nullptr), 1) << Shown();
  EXPECT_EQ(CountInTranscript(u"[GetFollowSettings] Follow settings of a new path"), 1) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u);
  const double m = UnitsPerMetre();
  const PathPoint* first = FirstPoint(paths[0]);
  EXPECT_NEAR(first->Location[0].x, 0, 1e-9 * m);
  EXPECT_NEAR(first->Location[0].y, 0, 1e-9 * m);
  EXPECT_NEAR(std::remainder(UnitLocationsOf(first)[0].Angle - kPi, 2 * kPi), 0, 1e-9);
  // Along a straight line the vehicle keeps on it, east of where it began.
  const PathPoint* last = LastPoint(paths[0]);
  EXPECT_NEAR(last->Location[0].y, 0, 1e-6 * m);
  EXPECT_GT(last->Location[0].x, 20 * m);
  EXPECT_LE(last->Location[0].x, 30 * m + 1e-6 * m);

  // The follow settings given up: the drive ends with the dialog's 0 and
  // makes no path.
  Answer({u"Car", u"Cancel"});
  EXPECT_EQ(DriveCommand(1105, nullptr), 0) << Shown();
  EXPECT_EQ(PathsInDrawing().size(), 1u);
}

// The guided drive of a path whose vehicle is of guided kind: its settings
// dialog, then the engine's guided drive, which sets the path's section up
// as a guided one (command 9) driven forwards.
TEST_F(ScriptAndLineDrivesTest, AGuidedDriveRunsTheGuidedVehicleToTheLinesEnd) {
  SlotDouble pick(slot::UserSelectObjectToFollow, PickEastLine);
  VehicleSelection vehicle{};
  Answer({u"Car"});
  ASSERT_EQ(SelectVehicle(&vehicle), 1);
  PathHeader* path = nullptr;
  ASSERT_EQ(CreatePathInDrawing(&path, &vehicle, 0, 0, 0), 1);
  ASSERT_NE(path, nullptr);
  path->SpineVehicle->SpineVehicleCapability |= 0x04;
  EXPECT_EQ(DriveCommand(1111, path), 1) << Shown();
  EXPECT_EQ(CountInTranscript(u"[GetGuidedSettings] Guided settings of the path"), 1) << Shown();
  ASSERT_NE(LastSection(path), nullptr);
  EXPECT_EQ(LastSection(path)->Command, 9);
  EXPECT_EQ(LastSection(path)->Direction, 0);
  path->SpineVehicle->SpineVehicleCapability &= ~0x04;
}

// The vertical-clearance drive: the engine makes a vertical-clearance path
// on the picked profile line. The line runs east, so the start heading
// (from front to rear) is pi, whose size is not below pi/2: mode 1. The
// line is level, so the vehicle stands at elevation (y) 0; its section is a
// guided one (command 9), and the path's maximum, tow-line, section-marker,
// model-marker and nose items are switched off.
TEST_F(ScriptAndLineDrivesTest, AVerticalClearanceDriveMakesAVerticalClearancePath) {
  SlotDouble pick(slot::UserSelectObjectToFollow, PickEastLine);
  Answer({u"Car"});
  EXPECT_EQ(DriveCommand(1114, nullptr), 1) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u) << Shown();
  EXPECT_EQ(paths[0]->VerticalClearance, 1);
  const double m = UnitsPerMetre();
  EXPECT_NEAR(FirstPoint(paths[0])->Location[0].y, 0, 1e-9 * m);
  ASSERT_NE(LastSection(paths[0]), nullptr);
  EXPECT_EQ(LastSection(paths[0])->Command, 9);
  const PathGraphicDetails& graphics = paths[0]->Graphics;
  for (const ReportAttribDetails* item : {&graphics.PathMaximumAttributes, &graphics.TowLineAttributes,
                                          &graphics.SectionMarkerAttributes, &graphics.ModelMarkerAttributes,
                                          &graphics.NoseAttributes})
    EXPECT_EQ(item->ReportFlags, 0);
}

}  // namespace

}  // namespace host_script_and_line_drives_test
}  // namespace
