#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "SelfTestCounters.h"
#include "Slots.h"
#include "clay/CLAY_Units.h"
#include "jtn/JTN_Standards.h"

using testing_support::EngineTest;
using testing_support::PathDrawing;
using testing_support::U16;

namespace {

class JtnSelfTestSuiteTest : public EngineTest {
 protected:
  // Runs the suite over the fixture's root into an output folder of its
  // own; what it printed.
  std::string RunSuite(testing_support::SelfTestCounters* counters) {
    const std::string output = (root_.path() / "out").string();
    std::filesystem::create_directories(output);
    testing::internal::CaptureStdout();
    RunJTNUnitTests(&counters->result, &counters->started, &counters->passed, &counters->failed,
                    U16(root_.path().string()).c_str(), U16(output).c_str(), u"");
    return testing::internal::GetCapturedStdout();
  }
};

DrawingSettings* gCurrentDrawing = nullptr;
DrawingSettings* CurrentDrawing() { return gCurrentDrawing; }

TEST_F(JtnSelfTestSuiteTest, ThePoolMustHoldSixteenStandardFiles) {
  struct Case {
    int32_t files;
    const char* end;
  };
  const Case cases[] = {{15, "FAILED"}, {16, "PASSED"}};
  for (const Case& t : cases) {
    while (Settings->JunctionStandards.Head) {
      auto* file = static_cast<LibraryStandardFile*>(Settings->JunctionStandards.Head);
      DropJunctionStandardFile(&file);
    }
    for (int32_t n = 0; n < t.files; ++n) NewJunctionStandardFile(nullptr, u"Standards");
    testing_support::SelfTestCounters counters;
    const std::string out = RunSuite(&counters);
    EXPECT_NE(out.find(std::string("starting test 1: Junction Standard File Count Test\nfinished test: ") + t.end),
              std::string::npos)
        << t.files << "\n" << out;
    // Without a "GB_" file or the US file the later tests fail, and the
    // suite still runs to its end.
    EXPECT_NE(out.find("Failed to find GB standard\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Finishing JTN Unit tests\n"), std::string::npos) << out;
    EXPECT_EQ(counters.result, -1);
  }
}

// The roundabout tests work in metres in the host's current drawing; a
// drawing in millimetres is in millimetres again after the suite.
TEST_F(JtnSelfTestSuiteTest, TheCurrentDrawingKeepsItsOwnUnit) {
  PathDrawing drawing;
  gCurrentDrawing = drawing.Settings();
  StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, CurrentDrawing);
  ScalingUnitDetails* millimetres = FindUnitFromAbreviation(kUnitLength, u"mm");
  ASSERT_NE(millimetres, nullptr);
  gCurrentDrawing->DrawingUnits = millimetres;
  testing_support::SelfTestCounters counters;
  const std::string out = RunSuite(&counters);
  // The roundabout tests ran (and found no standard in this root).
  EXPECT_NE(out.find("Junction Create and manipulate a roudabout Test"), std::string::npos) << out;
  EXPECT_EQ(gCurrentDrawing->DrawingUnits, millimetres);
  gCurrentDrawing = nullptr;
}

}  // namespace
