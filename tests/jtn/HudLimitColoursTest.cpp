// How an arm's head-up display colours its values against the standard: a
// fastest path's own warning percentage of the roundabout replaces the
// standard's, a value above a minimum alone keeps the text colour, and the
// deflection line's bar shows where the value lies in the standard's range.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_Hud.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr int32_t kGreen = 18, kAmber = 31, kRed = 1, kText = 7;

class HudLimitColoursTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    r_ = AsRoundabout(j_);
    j_->HUD.Flags2 = 0;
    pooled_ = j_->Standard;
    standard_ = std::make_unique<JunctionStandard>();
    j_->Standard = standard_.get();
    east_ = ArmAt(j_, 0);
  }
  void TearDown() override {
    if (j_) j_->Standard = pooled_;
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // The cell of the arm's table whose text starts so.
  const cHeadUpDisplayCell* Find(const std::u16string& start) {
    for (int32_t l = 0; l < kHudLines; ++l) {
      const cHeadUpDisplayCell* cell = HudCell(&east_->HeadUpDisplay, 0, l);
      if ((cell->Flags & kHudCellInUse) && cell->Text && std::u16string(sCharText(cell->Text)).rfind(start, 0) == 0)
        return cell;
    }
    return nullptr;
  }
  // A limit in metres at scale 1 (micrometres), with a warning share in
  // thousandths (100: 10 %).
  static DesignStandardsValue Limit(int32_t bits, double minimum, double maximum, int32_t warning = 0) {
    return DesignStandardsValue{bits, static_cast<int32_t>(minimum * kMetre), static_cast<int32_t>(maximum * kMetre),
                                warning};
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  std::unique_ptr<JunctionStandard> standard_;
  JunctionStandard* pooled_ = nullptr;
  Junction* j_ = nullptr;
  JunctionRoundabout* r_ = nullptr;
  JunctionArm* east_ = nullptr;
};

TEST_F(HudLimitColoursTest, TheRoundaboutsOwnWarningPercentageOfAPathReplacesTheStandards) {
  // Maximum 50 m with a 10 % warning share: 47 m lies in the share (above
  // 45 m) and is amber; the roundabout's own 5 % moves the share to 47.5 m,
  // so 47 m is green.
  standard_->VehiclePaths.EntryTurnRadius = Limit(kValueMaximumSet | kValueDefaultSet, 0, 50, 100);
  standard_->VehiclePaths.FastestLineRadius = Limit(kValueMaximumSet | kValueDefaultSet, 0, 50, 100);
  j_->Flags |= 0x4;  // fastest paths calculated
  j_->HUD.Flags = kHudSettingEnabled | 0x400 | 0x100000;  // R1 and the fastest line's radius
  east_->HUDValues.Paths[1].Active = 1;
  east_->HUDValues.Paths[1].Radius = 47 * kMetre;
  east_->HUDValues.FastestLineRadius = 47 * kMetre;
  east_->HUDValues.FastestLineSpeed = 30;
  struct Case {
    const char* name;
    int32_t slot;  // which path's own percentage is set (1 the first path, 9 the fastest line)
    double percent;
    int32_t pathColour;
    int32_t lineColour;
  };
  for (const Case& c : {Case{"none of its own", 1, 0, kAmber, kAmber}, Case{"the first path's", 1, 5, kGreen, kAmber},
                        Case{"the second path's only", 2, 5, kAmber, kAmber},
                        Case{"the fastest line's", 9, 5, kAmber, kGreen},
                        Case{"a wider one of its own", 1, 20, kAmber, kAmber}}) {
    for (double& p : r_->RadiusWarningPercentage) p = 0;
    r_->RadiusWarningPercentage[c.slot] = c.percent;
    ASSERT_EQ(BuildArmHud(j_, east_), 1) << c.name;
    const cHeadUpDisplayCell* path = Find(u"R1");
    const cHeadUpDisplayCell* line = Find(u"FL Radius");
    ASSERT_NE(path, nullptr) << c.name;
    ASSERT_NE(line, nullptr) << c.name;
    EXPECT_EQ(path->TextColour, GetRGBColour(c.pathColour)) << c.name;
    EXPECT_EQ(line->TextColour, GetRGBColour(c.lineColour)) << c.name;
    EXPECT_NEAR(path->BarRatio, 47.0 / 50, 1e-12) << c.name;
  }
  for (double& p : r_->RadiusWarningPercentage) p = 0;
}

TEST_F(HudLimitColoursTest, AboveAMinimumAloneAValueKeepsTheTextColour) {
  struct Case {
    const char* name;
    DesignStandardsValue limit;
    double value;
    int32_t colour;
    double ratio;
  };
  const Case cases[] = {
      {"above the minimum", Limit(kValueMinimumSet, 20, 0), 30, kText, 0},
      {"at the minimum", Limit(kValueMinimumSet, 20, 0), 20, kText, 0},
      {"below the minimum", Limit(kValueMinimumSet, 20, 0), 19, kRed, 1},
      {"within 10 % above the minimum", Limit(kValueMinimumSet | kValueDefaultSet, 20, 0, 100), 21, kAmber, 0},
      {"beyond 10 % above the minimum", Limit(kValueMinimumSet | kValueDefaultSet, 20, 0, 100), 23, kText, 0},
      {"within both limits", Limit(kValueMinimumSet | kValueMaximumSet, 20, 40), 30, kGreen, 0.75},
  };
  for (const Case& c : cases) {
    double ratio = -1;
    int32_t colour = 0, second = 0;
    EXPECT_TRUE(HudValueColour(j_, c.value * kMetre, &c.limit, 1.0, &ratio, &colour, &second)) << c.name;
    EXPECT_EQ(colour, c.colour) << c.name;
    EXPECT_NEAR(ratio, c.ratio, 1e-12) << c.name;
    EXPECT_EQ(second, kText) << c.name;
  }
}

TEST_F(HudLimitColoursTest, TheDeflectionBarShowsItsShareOfTheStandardsRange) {
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  j_->HUD.Flags2 = 0x40;
  struct Case {
    const char* name;
    DesignStandardsValue limit;
    double deflection;  // metres
    int32_t colour;
    bool bar;
    double ratio;
  };
  const Case cases[] = {
      // 2 m in a range of 1 to 5 m: 2 / (5 - 1).
      {"within the range", Limit(kValueMinimumSet | kValueMaximumSet, 1, 5), 2, kGreen, true, 0.5},
      {"above the maximum", Limit(kValueMinimumSet | kValueMaximumSet, 1, 5), 6, kRed, true, 1},
      {"below the minimum", Limit(kValueMinimumSet | kValueMaximumSet, 1, 5), 0.5, kRed, true, 1},
      {"a maximum alone", Limit(kValueMaximumSet, 0, 5), 2, kGreen, true, 1},
      {"no limit", Limit(0, 0, 0), 2, kText, false, 0},
  };
  for (const Case& c : cases) {
    standard_->Arm.Deflection = c.limit;
    east_->Deflection = c.deflection * kMetre;
    ASSERT_EQ(BuildArmHud(j_, east_), 1) << c.name;
    const cHeadUpDisplayCell* cell = Find(u"Deflection");
    ASSERT_NE(cell, nullptr) << c.name;
    EXPECT_EQ(cell->TextColour, GetRGBColour(c.colour)) << c.name;
    EXPECT_EQ((cell->Flags & kHudCellBar) != 0, c.bar) << c.name;
    if (c.bar) {
      EXPECT_NEAR(cell->BarRatio, c.ratio, 1e-12) << c.name;
      EXPECT_EQ(cell->BarColour, GetRGBColour(c.colour)) << c.name;
    }
  }
  // Bars switched off: the colour stays, the bar goes.
  j_->HUD.Flags |= kHudSettingNoBars;
  standard_->Arm.Deflection = Limit(kValueMinimumSet | kValueMaximumSet, 1, 5);
  east_->Deflection = 2 * kMetre;
  ASSERT_EQ(BuildArmHud(j_, east_), 1);
  const cHeadUpDisplayCell* cell = Find(u"Deflection");
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->Flags & kHudCellBar);
  EXPECT_EQ(cell->TextColour, GetRGBColour(kGreen));
}

}  // namespace
