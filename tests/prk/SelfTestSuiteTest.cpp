/*
 * Runs the parking self-test suite on a temporary folder and judges it by the text it prints. One
 * test saves a US standards file there first, the other leaves the file out and offers the wanted
 * standard through a current drawing. Setup must be finished before Run, which makes the output
 * folder, captures stdout and returns what was printed. The drawing is held in a file-level
 * pointer, because the engine gets it through a plain function, and TearDown releases it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Parking.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"

using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char16_t kStandardP[] = u"8e98d3c9-c7dd-4a9a-b5e2-1d4b363521e2";

DrawingSettings* currentDrawing = nullptr;
DrawingSettings* CurrentDrawing() { return currentDrawing; }

class PrkSelfTestSuiteTest : public EngineTest {
 protected:
  void TearDown() override {
    // Goes before the base TearDown, so the drawing is released while the engine is still set up.
    if (currentDrawing) ReleaseDrawingSettings(&currentDrawing);
    EngineTest::TearDown();
  }
  std::string Run() {
    const std::string output = (root_.path() / "out").string();
    std::filesystem::create_directories(output);
    int32_t result = 1, passed = 0, failed = 0;
    uint32_t started = 0;
    testing::internal::CaptureStdout();
    RunPRKUnitTests(&result, &started, &passed, &failed, U16(root_.path().string()).c_str(), U16(output).c_str(),
                    u"");
    return testing::internal::GetCapturedStdout();
  }
  static ParkingLayoutStandard* AddStandard(ParkingLayoutStandardFile* file, DrawingSettings* settings,
                                            const char16_t* guid) {
    ParkingLayoutStandard* standard = NewParkingLayoutStandard(file, nullptr, settings, nullptr);
    // Skipped when no standard was made; callers assert on the returned pointer.
    if (standard) CopyTosChar(__FILE__, __LINE__, &standard->GUID, guid);
    return standard;
  }
};

TEST_F(PrkSelfTestSuiteTest, AUsFileOfThreeStandardsFailsItsCount) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"US");
  ASSERT_NE(AddStandard(file, nullptr, kStandardP), nullptr);
  ASSERT_NE(AddStandard(file, nullptr, u"q"), nullptr);
  ASSERT_NE(AddStandard(file, nullptr, u"r"), nullptr);
  ASSERT_EQ(WriteOutParkingStandard(file, U16((root_.path() / "US_1400.kts").string()).c_str(), 0), 1);
  // The pool copy goes before the run, so the standards can only come from the saved file.
  DropParkingLayoutStandardFile(&file);
  const std::string out = Run();
  EXPECT_NE(out.find("Count US Standards in default file\nfinished test: FAILED"), std::string::npos) << out;
  // Standard P is found in the file.
  EXPECT_NE(out.find("Check default standard exists\nsub test"), std::string::npos) << out;
}

TEST_F(PrkSelfTestSuiteTest, StandardPIsFoundInTheDrawingPoolWithoutTheFile) {
  currentDrawing = AllocateDrawingSettings(nullptr, 0);
  ASSERT_NE(currentDrawing, nullptr);
  ASSERT_NE(AddStandard(currentDrawing->ParkingStandardPool, currentDrawing, kStandardP), nullptr);
  // Run must come after this, as the suite reaches the drawing through the slot.
  StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, CurrentDrawing);
  const std::string out = Run();
  EXPECT_NE(out.find("Count US Standards in default file\nfinished test: FAILED"), std::string::npos) << out;
  const size_t check = out.find("Check default standard exists\n");
  ASSERT_NE(check, std::string::npos) << out;
  // The test's own end line (its sub tests end their lines alike).
  const size_t end = out.find("\nfinished test: ", check);
  ASSERT_NE(end, std::string::npos) << out;
  // The match starts at the newline, hence end + 1; "finished test: " is 15 characters and
  // "PASSED" 6, making 21.
  EXPECT_EQ(out.compare(end + 1, 21, "finished test: PASSED"), 0) << out;
  EXPECT_NE(out.find("sub test", check), std::string::npos) << out;
}

}  // namespace
