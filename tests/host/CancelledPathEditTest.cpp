// A path edit the user cancels answers 0, not done: directly, and inside a
// driving script, which then stops before its next line. Run over real
// paths of the example vehicles with the engine's own script runner; the
// answers come from the console's script.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "ExtensionFixture.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace {

using drive_testing::CountInTranscript;
using drive_testing::PathsInDrawing;
using drive_testing::Shown;
using drive_testing::UnitsPerMetre;
using extension_test::ExtensionTest;

constexpr double kPi = std::numbers::pi;

class CancelledPathEditTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::ScriptLines().clear();
    Settings->ActiveSystemSettings.ShowDialogs = 0;
  }
  void TearDown() override {
    kovex::ScriptLines().clear();
    if (DrawingSettings* settings = CurrentDrawingSettingsPtr()) settings->CurrentScriptLine = nullptr;
    EndUndoBlock();
    ExtensionTest::TearDown();
  }
  // A car standing at the origin heading east (its unit's angle, from front
  // to rear, is pi), not yet driven.
  PathHeader* AddCar() { return drive_testing::DrivenPath(u"Car"); }
  std::u16string ScriptFile(const std::vector<std::string>& lines) {
    return drive_testing::WriteScriptFile(folder_.path(), "edit.scr", lines);
  }

  testing_support::TempDir folder_;
};

// The one-shot heading and steering edits: a cancel at the prompt answers 0
// and leaves the start as it was; a value answers 1. A heading of 90 (north)
// turns the unit to 90 + 180 degrees.
TEST_F(CancelledPathEditTest, ACancelAtTheHeadingOrSteeringPromptAnswersNotDone) {
  const struct {
    const char* Name;
    int32_t SubCommand;
    std::u16string Answer;
    int32_t Result;
    double Angle;
  } cases[] = {
      {"heading cancelled", 2044, u"^C", 0, kPi},
      {"steering cancelled", 2043, u"^C", 0, kPi},
      {"heading north", 2044, u"90", 1, 1.5 * kPi},
  };
  for (const auto& c : cases) {
    PathHeader* path = AddCar();
    ASSERT_NE(path, nullptr) << c.Name;
    kovex::ScriptLines().clear();
    Answer({c.Answer});
    EXPECT_EQ(EditPathCommand(c.SubCommand, path), c.Result) << c.Name << "\n" << Shown();
    const UnitLocation* units = UnitLocationsOf(FirstPoint(path));
    EXPECT_NEAR(std::remainder(units[0].Angle - c.Angle, 2 * kPi), 0, 1e-9) << c.Name;
    EXPECT_TRUE(kovex::ScriptLines().empty()) << c.Name;
  }
}

// A script line that asks for the heading hands it to the path edit; a
// cancel there stops the run with 0 before the drive of the next line: the
// car stays where it was placed and the script is not reported processed.
TEST_F(CancelledPathEditTest, AScriptStopsWhenItsHeadingEditIsCancelled) {
  Answer({ScriptFile({"V Car", "P 0,0", "H ?", "F C 10"}), u"?", u"Run", u"^C"});
  ASSERT_EQ(DriveCommand(1104, nullptr), 1) << Shown();
  EXPECT_EQ(DriveCommand(1104, nullptr), 0) << Shown();
  EXPECT_EQ(CountInTranscript(u"Heading of the vehicle: "), 1) << Shown();
  EXPECT_EQ(CountInTranscript(u"Script file processed"), 0) << Shown();
  const std::vector<PathHeader*> paths = PathsInDrawing();
  ASSERT_EQ(paths.size(), 1u) << Shown();
  const double m = UnitsPerMetre();
  const PathPoint* last = LastPoint(paths[0]);
  EXPECT_NEAR(last->Location[0].x, 0, 1e-6 * m) << Shown();
  EXPECT_NEAR(last->Location[0].y, 0, 1e-6 * m);
}

}  // namespace
