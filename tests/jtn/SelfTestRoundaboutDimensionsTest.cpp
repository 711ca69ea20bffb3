// The junction suite's roundabout test over a standard A of the global pool:
// a roundabout of one 6 m lane, a 4 m apron, 0.5 m offsets inside the lane
// and at the kerb passes with an 18 m island (outside diameter
// 2 x (9 + 4 + 0.5 + 6 + 0.5) = 40 m) and fails, naming its three
// dimensions, with a 20 m island (2 x (10 + 4 + 0.5 + 6 + 0.5) = 42 m).
#include <gtest/gtest.h>

#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "SelfTestCounters.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_Standards.h"

namespace {
namespace jtn_self_test_roundabout_dimensions_test {

using testing_support::EngineTest;
using testing_support::PathDrawing;
using testing_support::U16;

namespace {

constexpr char16_t kStandardA[] = u"325be455-a574-4ce7-a893-945c6d1547c8";

DrawingSettings* current = nullptr;
DrawingSettings* CurrentDrawing() { return current; }

void SetDefault(DesignStandardsValue& v, int32_t value) {
  v.ValueBits |= kValueDefaultSet;
  v.DefaultValue = value;
}

constexpr int32_t Metres(double metres) { return static_cast<int32_t>(metres * 1e6 + 0.5); }

class SelfTestRoundaboutDimensionsTest : public EngineTest {
 protected:
  void TearDown() override {
    current = nullptr;
    EngineTest::TearDown();
  }
  // A standards file of the global pool holding standard A with the given
  // island.
  static void AddStandardA(double islandMetres) {
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Standards");
    ASSERT_NE(file, nullptr);
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    CopyTosChar(__FILE__, __LINE__, &s->GUID, kStandardA);
    DesignStandard_JunctionIsland& island = s->Island;
    SetDefault(island.CentreIslandDiameter, Metres(islandMetres));
    SetDefault(island.ApronWidth, Metres(4));
    SetDefault(island.InsideLaneOffset, Metres(0.5));
    SetDefault(island.CirculatoryLanes, 1);
    SetDefault(island.CirculatoryLaneWidth[0], Metres(6));
    SetDefault(island.CurbOffset, Metres(0.5));
    ApplyJunctionIslandInvariants(&island);
    // Arms of two 3.5 m lanes each way.
    for (DesignStandard_JunctionArmSideSettings* side : {&s->Arm.Entry, &s->Arm.Exit}) {
      SetDefault(side->Lanes, 2);
      SetDefault(side->LaneWidth, Metres(3.5));
      SetDefault(side->MultiLaneWidth, Metres(3.5));
      SetDefault(side->Width, Metres(7));
      SetDefault(side->RoadLanes, 2);
      SetDefault(side->RoadLaneWidth, Metres(3.5));
      SetDefault(side->OuterETWRoundelRadius.Distance, Metres(20));
    }
  }
  // The lines of the roundabout test, from its start to its end line.
  std::string RoundaboutTestLines() {
    const std::string output = (root_.path() / "out").string();
    std::filesystem::create_directories(output);
    testing_support::SelfTestCounters c;
    testing::internal::CaptureStdout();
    RunJTNUnitTests(&c.result, &c.started, &c.passed, &c.failed, U16(root_.path().string()).c_str(),
                    U16(output).c_str(), u"");
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t from = out.find("Junction Create and manipulate a roudabout Test\n");
    if (from == std::string::npos) return out;
    const size_t end = out.find("finished test: ", from);
    const size_t eol = end == std::string::npos ? end : out.find('\n', end);
    return out.substr(from, eol == std::string::npos ? std::string::npos : eol + 1 - from);
  }
};

TEST_F(SelfTestRoundaboutDimensionsTest, TheRoundaboutWithoutArmsMustHaveTheStandardsDimensions) {
  struct Case {
    double island;
    const char* wrong;  // the failure line, or null when the test passes
  };
  const Case cases[] = {
      {18, nullptr},
      {20, "Failed Test no Arm Roundabout has wrong dimentions 42.000000 20.000000 4.000000\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.island);
    while (Settings->JunctionStandards.Head) {
      auto* file = static_cast<LibraryStandardFile*>(Settings->JunctionStandards.Head);
      DropJunctionStandardFile(&file);
    }
    AddStandardA(t.island);
    PathDrawing drawing;
    current = drawing.Settings();
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, CurrentDrawing);
    const std::string lines = RoundaboutTestLines();
    current = nullptr;
    EXPECT_EQ(lines.find("Failed to find standard"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Failed to Calculate"), std::string::npos) << lines;
    EXPECT_NE(lines.find("No Arm Area "), std::string::npos) << lines;
    if (t.wrong) {
      EXPECT_NE(lines.find(t.wrong), std::string::npos) << lines;
      EXPECT_NE(lines.find("finished test: FAILED\n"), std::string::npos) << lines;
    } else {
      EXPECT_EQ(lines.find("wrong dimentions"), std::string::npos) << lines;
      EXPECT_NE(lines.find("finished test: PASSED\n"), std::string::npos) << lines;
    }
  }
}

}  // namespace

}  // namespace jtn_self_test_roundabout_dimensions_test
}  // namespace
