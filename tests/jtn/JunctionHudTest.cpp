// The head-up display tables of a roundabout: when they are built, what
// their lines say and in which colour, where they stand, and the value
// colours against a standard's limits. The roundabout is the hand-made
// four-arm one at scale 1, not calculated: the values read are set here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DoFuncData.h"
#include "EngineFixture.h"
#include "HudRoundaboutFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Styles.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_AnalysisDims.h"
#include "jtn/JTN_Hud.h"
#include "jtn/JTN_ArmOrder.h"
#include "lib_geom.h"

namespace {

using junction_fixture::kMetre;
using testing_support::ArmAt;

sPoint P(double x, double y) { return sPoint{x * kMetre, y * kMetre, 0}; }

class JunctionHudTest : public hud_fixture::HudRoundaboutTest {
 protected:
  void SetUp() override {
    HudRoundaboutTest::SetUp();
    r_ = AsRoundabout(j_);
  }
  // The texts of a table's column, line by line, up to its first unused
  // cell.
  static std::vector<std::u16string> Column(cHeadUpDisplay* table, int32_t column) {
    std::vector<std::u16string> texts;
    for (int32_t l = 0; l < kHudLines; ++l) {
      const cHeadUpDisplayCell* cell = HudCell(table, column, l);
      if (!(cell->Flags & kHudCellInUse)) break;
      texts.push_back(cell->Text ? sCharText(cell->Text) : u"");
    }
    return texts;
  }
  static const cHeadUpDisplayCell* Find(cHeadUpDisplay* table, const std::u16string& start) {
    for (int32_t c = 0; c < kHudColumns; ++c)
      for (int32_t l = 0; l < kHudLines; ++l) {
        const cHeadUpDisplayCell* cell = HudCell(table, c, l);
        if ((cell->Flags & kHudCellInUse) && cell->Text && std::u16string(sCharText(cell->Text)).rfind(start, 0) == 0)
          return cell;
      }
    return nullptr;
  }

  JunctionRoundabout* r_ = nullptr;
};

TEST_F(JunctionHudTest, NothingIsBuiltWithoutContentOrForArmsWithoutEntry) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingLeaders;  // enabled, but nothing to show
  EXPECT_EQ(UpdateJunctionHud(j_, east), 1);
  EXPECT_FALSE(east->HeadUpDisplay.HudFlags & kHudTableBuilt);
  EXPECT_EQ(Column(&east->HeadUpDisplay, 0).size(), 0u);
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  ASSERT_EQ(UpdateJunctionHud(j_, east), 1);
  EXPECT_TRUE(east->HeadUpDisplay.HudFlags & kHudTableBuilt);
  struct Case {
    const char* name;
    int32_t flags;
  };
  for (const Case& c : {Case{"no entry", kArmNoEntry}, Case{"being freed", kArmBeingFreed}}) {
    JunctionArm* north = ArmAt(j_, 1);
    ClearJunctionHUD(&north->HeadUpDisplay);
    north->Flags |= c.flags;
    EXPECT_EQ(BuildArmHud(j_, north), 1) << c.name;
    EXPECT_FALSE(north->HeadUpDisplay.HudFlags & kHudTableBuilt) << c.name;
    north->Flags &= ~c.flags;
  }
  j_->Type = kJunctionKindIntersection;
  EXPECT_EQ(UpdateJunctionHud(j_, east), -1);
  j_->Type = kJunctionKindRoundabout;
}

TEST_F(JunctionHudTest, FastestPathLinesShowTheirValuesOrNotAvailable) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags = kHudSettingEnabled | 0x400 | 0x10000;  // R1 and R2
  east->HUDValues.Paths[1].Active = 1;
  east->HUDValues.Paths[1].Radius = 42.5 * kMetre;
  east->HUDValues.Paths[2].Active = 0;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  const std::vector<std::u16string> lines = Column(&east->HeadUpDisplay, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"R1: 42.50 m");
  EXPECT_EQ(lines[1], u"R2:  N/A ");
  // Without labels only the values show.
  j_->HUD.Flags |= kHudSettingNoLabels;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(Column(&east->HeadUpDisplay, 0)[0], u"42.50 m");
}

TEST_F(JunctionHudTest, TheFastestLineShowsItsRadiusAndSpeedCheckedAgainstTheEntrySpeedLimit) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->Standard = nullptr;  // no standard limits: the entry's speed limit decides
  j_->HUD.Flags = kHudSettingEnabled | 0x300000;
  struct Case {
    const char* name;
    int32_t flags;      // set in the junction's Flags
    double speed;       // in the drawing's speed unit
    double speedLimit;  // metres per second
    const char16_t* starts;
    int32_t colour;
  };
  const Case cases[] = {
      {"not calculated", 0, 30, 0, nullptr, 0},
      {"not calculated, every other bit set", ~0x4, 30, 0, nullptr, 0},
      {"no fastest line", 0x4, 0, 0, u"FL: Error", 7},
      {"no limit at all", 0x4, 30, 0, u"FL: 40.00 m / 30.00", 7},
      {"within the entry's limit", 0x4, 30, 1e6, u"FL: 40.00 m / 30.00", 18},
      {"above the entry's limit", 0x4, 30, 1e-6, u"FL: 40.00 m / 30.00", 1},
      {"beyond any vehicle's speed", 0x4, 1e9, 1e12, u"FL: 40.00 m / ", 1},
  };
  const int32_t others = j_->Flags & ~0x4;
  for (const Case& c : cases) {
    j_->Flags = others | c.flags;
    east->HUDValues.FastestLineRadius = 40 * kMetre;
    east->HUDValues.FastestLineSpeed = c.speed;
    east->Entry.SpeedLimit = c.speedLimit;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    const cHeadUpDisplayCell* cell = Find(&east->HeadUpDisplay, u"FL");
    if (!c.starts) {
      EXPECT_EQ(cell, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(cell, nullptr) << c.name;
    EXPECT_EQ(std::u16string(sCharText(cell->Text)).rfind(c.starts, 0), 0u) << c.name;
    EXPECT_EQ(cell->TextColour, GetRGBColour(c.colour)) << c.name;
  }
}

TEST_F(JunctionHudTest, LevelOfServiceLettersHaveTheirColours) {
  JunctionArm* east = ArmAt(j_, 0);
  r_->ArcadyFlags |= 0x1;
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingLOS;
  struct Case {
    const char16_t* letter;
    int32_t colour;
  };
  east->HUDValues.ResultsPresent = 1;
  for (const Case& c : {Case{u"A", 18}, Case{u"B", 18}, Case{u"C", 31}, Case{u"E", 1}, Case{u"F", 1}, Case{u"G", 4}}) {
    east->HUDValues.LOS = HUDDataValue{};
    east->HUDValues.LOS.DisplayText[0] = c.letter[0];
    ASSERT_EQ(BuildArmHud(j_, east), 1);
    const cHeadUpDisplayCell* cell = Find(&east->HeadUpDisplay, u"ARCADY LOS: ");
    ASSERT_NE(cell, nullptr) << static_cast<char>(c.letter[0]);
    EXPECT_EQ(cell->TextColour, GetRGBColour(c.colour)) << static_cast<char>(c.letter[0]);
  }
}

// A capacity result line takes the result's own colour when it has one (1
// or more), else its line's: RFC 18 (1 when the result is flagged 0x8),
// queue 5, delay 43.
TEST_F(JunctionHudTest, CapacityResultLinesTakeTheResultsColourElseTheirOwn) {
  JunctionArm* east = ArmAt(j_, 0);
  r_->ArcadyFlags = 0x1 | 0x200 | 0x400 | 0x800;
  east->HUDValues.ResultsPresent = 1;
  struct Case {
    const char* name;
    int32_t bit;
    HUDDataValue JunctionArmHUDValues::*value;
    const char16_t* label;
    int32_t colour, flags;
    int32_t expected;
  };
  const Case cases[] = {
      {"RFC without a colour", kHudSettingRFC, &JunctionArmHUDValues::RFC, u"RFC: ", 0, 0, 18},
      {"RFC of colour 3", kHudSettingRFC, &JunctionArmHUDValues::RFC, u"RFC: ", 3, 0, 3},
      {"RFC flagged 0x8", kHudSettingRFC, &JunctionArmHUDValues::RFC, u"RFC: ", 3, 0x8, 1},
      {"queue without a colour", kHudSettingQueue, &JunctionArmHUDValues::Queue, u"Queue: ", 0, 0, 5},
      {"queue of colour 6", kHudSettingQueue, &JunctionArmHUDValues::Queue, u"Queue: ", 6, 0, 6},
      {"delay without a colour", kHudSettingDelay, &JunctionArmHUDValues::Delay, u"Delay: ", 0, 0, 43},
      {"delay of colour 2", kHudSettingDelay, &JunctionArmHUDValues::Delay, u"Delay: ", 2, 0, 2},
  };
  for (const Case& c : cases) {
    HUDDataValue& value = east->HUDValues.*c.value;
    value = HUDDataValue{};
    value.Value = 2.5;
    value.Colour = c.colour;
    value.Flags = c.flags;
    j_->HUD.Flags = kHudSettingEnabled | c.bit;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    const cHeadUpDisplayCell* cell = Find(&east->HeadUpDisplay, c.label);
    ASSERT_NE(cell, nullptr) << c.name;
    EXPECT_EQ(cell->TextColour, GetRGBColour(c.expected)) << c.name;
  }
}

// An arm table's default place stands off the arm's entry by 1.2 line
// heights (1.5 m at zoom 100) for every line the settings can fill: with any
// capacity result asked for, each result the junction has available and a
// sequence line, whether the capacity link is on or not.
TEST_F(JunctionHudTest, AnArmTableStandsOffByTheLinesItsSettingsCanFill) {
  JunctionArm* east = ArmAt(j_, 0);
  const sPoint entry = east->Entry.IntersectPoints.PointB;
  j_->HUD.Display.ZoomLevel = 100;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t flags2;
    int32_t arcady;
    double metres;  // 1.2 x lines x 1.5
  };
  const Case cases[] = {
      {"the name alone: 1 line", 0, 0, 0xF01, 1.8},
      {"RFC and LOS asked, RFC alone available, link off: name, RFC, sequence", kHudSettingRFC | kHudSettingLOS, 0,
       0x200, 5.4},
      {"RFC and LOS asked and available, link on: name, RFC, LOS, sequence", kHudSettingRFC | kHudSettingLOS, 0, 0x301,
       7.2},
      {"the sequence bit without a capacity result: the name", kHudSettingSequence, 0, 0xF01, 1.8},
      {"geometry, maximum radius and deflection: 1 + 12 + 3 + 1 + 1", kHudSettingGeometry, 0x50, 0xF01, 32.4},
  };
  for (const Case& c : cases) {
    j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | c.flags;
    j_->HUD.Flags2 = c.flags2;
    r_->ArcadyFlags = c.arcady;
    east->HeadUpDisplay.HudFlags = 0;
    east->HeadUpDisplay.ZoomLevel = 0;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_NEAR(Distance2D(&east->HeadUpDisplay.Location, &entry), c.metres * kMetre, 1e-6) << c.name;
  }
  j_->HUD.Flags2 = 0;
}

// The default place lies from the entry point on, in the direction from the
// second entry point to it turned by the table's offset angle: on the east
// arm (second point 40.5 m east, entry 27 m east) that direction is west,
// and a name-only table stands 1.8 m off.
TEST_F(JunctionHudTest, AnArmTableStandsInTheEntryDirectionTurnedByItsOffsetAngle) {
  JunctionArm* east = ArmAt(j_, 0);
  ASSERT_NEAR(east->Entry.IntersectPoints.PointB.x, 27 * kMetre, 1e-9);
  ASSERT_NEAR(east->Entry.IntersectPoints.PointB.y, 0, 1e-9);
  j_->HUD.Display.ZoomLevel = 100;
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  j_->HUD.Flags2 = 0;
  r_->ArcadyFlags = 0xF01;
  struct Case {
    const char* name;
    double offset;  // radians
    double x, y;    // metres
  };
  const Case cases[] = {
      {"no offset: west", 0, 25.2, 0},
      {"a quarter turn anticlockwise: south", std::numbers::pi / 2, 27, -1.8},
      {"a quarter turn clockwise: north", -std::numbers::pi / 2, 27, 1.8},
      {"half a radian: west and a little south", 0.5, 27 - 1.8 * 0.8775825619, -1.8 * 0.4794255386},
  };
  for (const Case& c : cases) {
    east->HeadUpDisplay.HudFlags = 0;
    east->HeadUpDisplay.ZoomLevel = 0;
    east->HeadUpDisplay.OffsetAngle = c.offset;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_NEAR(east->HeadUpDisplay.Location.x, c.x * kMetre, 1e-3) << c.name;
    EXPECT_NEAR(east->HeadUpDisplay.Location.y, c.y * kMetre, 1e-3) << c.name;
  }
  east->HeadUpDisplay.OffsetAngle = 0;
}

// Only the capacity results the junction has available are shown; the one
// junction table keeps an empty cell for the others so that its lines stay
// level with its labels.
TEST_F(JunctionHudTest, CapacityResultsNotAvailableAreLeftOutOrLeftBlank) {
  JunctionArm* east = ArmAt(j_, 0);
  east->HUDValues.RFC.Value = 0.85;
  east->HUDValues.LOS.DisplayText[0] = u'B';
  east->HUDValues.Queue.Value = 3.25;
  east->HUDValues.ResultsPresent = 1;
  // The link on; RFC and queue available, the level of service not.
  r_->ArcadyFlags = 0x1 | 0x200 | 0x400;
  const int32_t asked = kHudSettingEnabled | kHudSettingArmName | kHudSettingRFC | kHudSettingLOS | kHudSettingQueue;
  j_->HUD.Flags = asked;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  const std::vector<std::u16string> arm = Column(&east->HeadUpDisplay, 0);
  ASSERT_EQ(arm.size(), 3u);
  EXPECT_EQ(arm[1], u"RFC: 0.850");
  EXPECT_EQ(arm[2], u"Queue: 3.25");

  j_->HUD.Flags = asked | kHudSettingJunctionTable;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  const std::vector<std::u16string> labels = Column(&j_->HUD.Display, 0);
  const std::vector<std::u16string> values = Column(&j_->HUD.Display, 1);
  ASSERT_EQ(labels.size(), 4u);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(labels[2], u"ARCADY LOS");
  EXPECT_EQ(values[1], u"0.850");
  EXPECT_EQ(values[2], u"");
  EXPECT_EQ(labels[3], u"Queue");
  EXPECT_EQ(values[3], u"3.25");
}

// The status symbol over an arm's column: once results are in, asked for
// and taken by the junction (capacity flags 0xF00), the reported status
// bit 0x2 gives the flag (1) and bit 0x1 style 2; failing that, with the
// link on, the pin (3) when the arm's sequence runs backwards, the
// junction's Flags have 0x400000 or the table shows the fastest-line speed.
TEST_F(JunctionHudTest, TheColumnStatusFollowsTheReportedStatusAndSequence) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmHUDValues& v = east->HUDValues;
  const int32_t junctionFlags = j_->Flags;
  struct Case {
    const char* name;
    int32_t asked;   // besides the arm name
    int32_t arcady;  // the junction's capacity flags
    int32_t present, status, first, second;
    int32_t junction;  // the junction's Flags bit 0x400000
    int32_t style;
  };
  const Case cases[] = {
      {"reported 0x2", kHudSettingRFC, 0xF01, 1, 0x2, 1, 4, 0, 1},
      {"reported 0x3: 0x2 first", kHudSettingRFC, 0xF01, 1, 0x3, 1, 4, 0, 1},
      {"reported 0x1", kHudSettingRFC, 0xF01, 1, 0x1, 1, 4, 0, 2},
      {"reported 0x2, link off", kHudSettingRFC, 0xF00, 1, 0x2, 1, 4, 0, 1},
      {"reported nothing, sequence forwards", kHudSettingRFC, 0xF01, 1, 0, 1, 4, 0, 0},
      {"no results yet, sequence backwards", kHudSettingRFC, 0xF01, 0, 0x2, 5, 2, 0, 3},
      {"no result asked for, sequence backwards", 0, 0xF01, 1, 0x2, 5, 2, 0, 3},
      {"sequence backwards, link off", kHudSettingRFC, 0xF00, 0, 0, 5, 2, 0, 0},
      {"results the junction does not take", kHudSettingRFC, 0x001, 1, 0x2, 1, 4, 0, 0},
      {"the junction asks for the pin", kHudSettingRFC, 0xF01, 0, 0, 1, 4, 0x400000, 3},
      {"the fastest-line speed shown", 0x200000, 0xF01, 0, 0, 1, 4, 0, 3},
  };
  for (const Case& c : cases) {
    j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | c.asked;
    r_->ArcadyFlags = c.arcady;
    v.ResultsPresent = c.present;
    v.ResultStatus = c.status;
    v.Sequence[0] = c.first;
    v.Sequence[1] = c.second;
    j_->Flags = (junctionFlags & ~0x400000) | c.junction;
    ASSERT_EQ(BuildArmHud(j_, east), 1) << c.name;
    EXPECT_EQ(east->HeadUpDisplay.ColumnStyles[0], c.style) << c.name;
  }
  j_->Flags = junctionFlags;
}

// With the sequence asked for, an arm with results shows its place in the
// capacity program's sequence as "Seq: n/m" in colour 9 without a bar.
// Without results an arm table leaves the capacity lines out, while the one
// junction table keeps a blank for each so that they stay level with the
// labels, "Sequence Number" among them.
TEST_F(JunctionHudTest, TheSequenceLineAndTheTablesWithoutResults) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmHUDValues& v = east->HUDValues;
  v.RFC.Value = 0.5;
  v.Sequence[0] = 2;
  v.Sequence[1] = 5;
  r_->ArcadyFlags = 0xF01;
  const int32_t asked = kHudSettingEnabled | kHudSettingArmName | kHudSettingRFC | kHudSettingSequence;
  j_->HUD.Flags = asked;
  v.ResultsPresent = 1;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  const std::vector<std::u16string> lines = Column(&east->HeadUpDisplay, 0);
  ASSERT_EQ(lines.size(), 3u);  // the name, RFC, the sequence
  EXPECT_EQ(lines[1], u"RFC: 0.500");
  EXPECT_EQ(lines[2], u"Seq: 2/5");
  const cHeadUpDisplayCell* seq = Find(&east->HeadUpDisplay, u"Seq: ");
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->TextColour, GetRGBColour(9));
  EXPECT_FALSE(seq->Flags & kHudCellBar);

  v.ResultsPresent = 0;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(Column(&east->HeadUpDisplay, 0).size(), 1u) << "the name alone";

  j_->HUD.Flags = asked | kHudSettingJunctionTable;
  v.ResultsPresent = 1;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  const std::vector<std::u16string> labels = Column(&j_->HUD.Display, 0);
  ASSERT_EQ(labels.size(), 3u);  // the junction's name over the arms' names, RFC, the sequence
  EXPECT_EQ(labels[1], u"RFC");
  EXPECT_EQ(labels[2], u"Sequence Number");
  const std::vector<std::u16string> reported = Column(&j_->HUD.Display, 1);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[1], u"0.500");
  EXPECT_EQ(reported[2], u"2/5");
  // The next arm has no results: blanks beside both labels.
  const std::vector<std::u16string> blank = Column(&j_->HUD.Display, 2);
  ASSERT_EQ(blank.size(), 3u);
  EXPECT_EQ(blank[1], u"");
  EXPECT_EQ(blank[2], u"");
}

TEST_F(JunctionHudTest, AValueAtTheMaximumIsNotRedAboveItItIs) {
  DesignStandardsValue limit{};
  limit.ValueBits = kValueMaximumSet;
  limit.MaxValue = 100;
  struct Case {
    double value;
    int32_t colour;
    double ratio;
  };
  for (const Case& c : {Case{100, 18, 1}, Case{100.5, 1, 1.005}, Case{50, 18, 0.5}}) {
    double ratio = -1;
    int32_t colour = 0, second = 0;
    EXPECT_TRUE(HudValueColour(j_, c.value, &limit, 1.0, &ratio, &colour, &second));
    EXPECT_EQ(colour, c.colour) << c.value;
    EXPECT_NEAR(ratio, c.ratio, 1e-12) << c.value;
  }
  // A maximum of 0 gives no share: a value above it is full, one at it empty.
  limit.MaxValue = 0;
  double ratio = -1;
  int32_t colour = 0, second = 0;
  EXPECT_TRUE(HudValueColour(j_, 3, &limit, 1.0, &ratio, &colour, &second));
  EXPECT_EQ(ratio, 1);
  EXPECT_EQ(colour, 1);
  EXPECT_TRUE(HudValueColour(j_, 0, &limit, 1.0, &ratio, &colour, &second));
  EXPECT_EQ(ratio, 0);
  // Below a minimum: red and full.
  limit = DesignStandardsValue{kValueMinimumSet, 20, 0, 0};
  EXPECT_TRUE(HudValueColour(j_, 10, &limit, 1.0, &ratio, &colour, &second));
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(ratio, 1);
  EXPECT_FALSE(HudValueColour(j_, 10, nullptr, 1.0, &ratio, &colour, &second));
  EXPECT_EQ(colour, 7);
}

TEST_F(JunctionHudTest, ZoomsAreKeptWithinTheirRange) {
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | kHudSettingJunctionTable;
  j_->HUD.Display.ZoomLevel = 0;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  EXPECT_EQ(j_->HUD.Display.ZoomLevel, 100);
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags &= ~kHudSettingJunctionTable;
  east->HeadUpDisplay.ZoomLevel = 600;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(east->HeadUpDisplay.ZoomLevel, 500);
  east->HeadUpDisplay.ZoomLevel = 0;
  j_->HUD.Display.ZoomLevel = 250;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(east->HeadUpDisplay.ZoomLevel, 250) << "the junction table's zoom";
}

TEST_F(JunctionHudTest, TheJunctionTableHasALabelColumnAndOneColumnPerArm) {
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingJunctionTable | 0x400 | 0x800;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  cHeadUpDisplay* table = &j_->HUD.Display;
  EXPECT_TRUE(table->HudFlags & kHudTableBuilt);
  EXPECT_EQ(table->OutlineLastColumn, 4);
  EXPECT_EQ(Column(table, 0).size(), 2u) << "the name and the R1 / V1 label";
  for (int32_t c = 1; c <= 4; ++c) EXPECT_EQ(Column(table, c).size(), 2u) << "arm name and value, column " << c;
}

TEST_F(JunctionHudTest, TheJunctionTablesLabelsLineUpWithTheArmColumns) {
  r_->ArcadyFlags |= 0x1;  // the capacity link on
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingJunctionTable | kHudSettingGeometry | kHudSettingRFC;
  ASSERT_EQ(BuildJunctionHud(j_, nullptr), 1);
  cHeadUpDisplay* table = &j_->HUD.Display;
  const std::vector<std::u16string> labels = Column(table, 0);
  const std::vector<std::u16string> arm = Column(table, 2);
  // The name, eleven geometry lines and the RFC in each arm column; the
  // three diameters below them across the arms.
  ASSERT_EQ(arm.size(), 13u);
  ASSERT_EQ(labels.size(), 16u);
  struct Case {
    size_t line;
    std::u16string label;
  };
  for (const Case& c : {Case{1, u"Entry Width (E)"}, Case{11, u"Entry Angle (Phi)"}, Case{12, u"RFC"},
                        Case{13, u"Inscribed Diameter"}, Case{15, u"Apron Diameter"}})
    EXPECT_EQ(labels[c.line], c.label) << c.line;
  EXPECT_FALSE(Column(table, 1)[13].empty()) << "the inscribed diameter beside its label";
}

TEST_F(JunctionHudTest, ArmsBeyondTheNinthAreLeftOutOfTheJunctionTable) {
  // Eleven table entries, the four arms over again: only the first nine get
  // a column.
  const JunctionArmTableEntry saved[4] = {j_->ArmTable[0], j_->ArmTable[1], j_->ArmTable[2], j_->ArmTable[3]};
  for (int32_t i = 0; i < 11; ++i) j_->ArmTable[i] = saved[i % 4];
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingJunctionTable | 0x400;
  ArmAt(j_, 0)->HUDValues.Paths[1] = JunctionArmPathRadius{1, 10 * kMetre, {}, {}, 0, {}, 0};
  ArmAt(j_, 1)->HUDValues.Paths[1] = JunctionArmPathRadius{1, 20 * kMetre, {}, {}, 0, {}, 0};
  const int32_t result = BuildJunctionHud(j_, nullptr);
  const int32_t lastColumn = j_->HUD.Display.OutlineLastColumn;
  const std::vector<std::u16string> last = Column(&j_->HUD.Display, kHudColumns - 1);
  for (int32_t i = 4; i < 11; ++i) j_->ArmTable[i] = JunctionArmTableEntry{};
  ASSERT_EQ(result, 1);
  EXPECT_EQ(lastColumn, kHudColumns - 1);
  // The ninth entry is the first arm again (10 m), not the eleventh's (20 m).
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last[1], u"10.00 m");
}

TEST_F(JunctionHudTest, AUserPlacedTableKeepsALocationOffTheDiagonal) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags = kHudSettingEnabled | kHudSettingArmName;
  // x + y is 0 here, yet the table was placed there by the user.
  east->HeadUpDisplay.Location = P(60, -60);
  east->HeadUpDisplay.HudFlags |= kHudTableUserPlaced;
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_EQ(east->HeadUpDisplay.Location.x, 60 * kMetre);
  EXPECT_EQ(east->HeadUpDisplay.Location.y, -60 * kMetre);
  // At the origin it counts as never set.
  east->HeadUpDisplay.Location = sPoint{0, 0, 0};
  ASSERT_EQ(BuildArmHud(j_, east), 1);
  EXPECT_GT(Distance2D(&east->HeadUpDisplay.Location, &j_->Location), 1 * kMetre);
}

TEST_F(JunctionHudTest, TheInscribedCircleDiameterCountsTheKerb) {
  r_->CentreIslandDiameter = 20 * kMetre;
  r_->ApronWidth = 2 * kMetre;
  r_->InsideLaneOffset = 0;
  r_->CirculatoryLanes = 2;
  r_->CirculatoryLaneWidths[0] = r_->CirculatoryLaneWidths[1] = 5 * kMetre;
  j_->CurbOffset = 0.5 * kMetre;
  EXPECT_NEAR(GetInscribedCircleDiameter(j_), 45 * kMetre, 1e-6);
  j_->Type = kJunctionKindIntersection;
  EXPECT_EQ(GetInscribedCircleDiameter(j_), 0);
  j_->Type = kJunctionKindRoundabout;
}

// ---------------------------------------------------------------------------
// Analysis dimensions and radius labels

TEST_F(JunctionHudTest, TheEntryWidthDimensionArrivesAsKindOne) {
  JunctionArm* east = ArmAt(j_, 0);
  east->HUDValues.E = 7.25;
  east->CalculationFlags |= 0x100000 | 0x80000;  // diameter and radius current
  CorvaldDimension records[20] = {};
  const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
  ASSERT_GE(n, 1);
  EXPECT_EQ(records[0].DimensionType, 1);
  EXPECT_EQ(records[0].DimensionFlags, 3);
  EXPECT_EQ(std::u16string(records[0].Format), u"E: %.3f");
  EXPECT_EQ(records[0].Value, 7.25);
  EXPECT_NEAR(records[0].TextHeight, 0.8 * kMetre, 1e-9);
  for (int32_t i = 0; i < n; ++i) EXPECT_NE(std::u16string(records[i].Format).rfind(u"PHI", 0), 0u) << "no PHI here";
  ClearDimensionArray(records, 20);
  east->Flags |= kArmNoEntry;
  EXPECT_EQ(BuildArmGeometryDimensions(j_, east, records, 20), 0);
}

TEST_F(JunctionHudTest, FlareAndUpstreamDimensionsRunBackFromTheEntry) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmSideValues& entry = east->Entry;
  entry.CalculatedLines.InnerDefinitionLine.Add(200 * kMetre, 2 * kMetre);
  entry.CalculatedLines.InnerDefinitionLine.Add(20 * kMetre, 2 * kMetre);
  entry.CalculatedLines.OuterDefinitionLine.Add(200 * kMetre, 7 * kMetre);
  entry.CalculatedLines.OuterDefinitionLine.Add(30 * kMetre, 9 * kMetre);
  entry.IntersectPoints.PointA = P(27, 2);
  entry.IntersectPoints.PointH1 = P(30, 2);
  entry.IntersectPoints.PointB = P(30, 9);  // the outer spiral point, farther out than PointA
  entry.RoadLaneWidth = 3 * kMetre;
  east->HUDValues.V = 4;
  struct Case {
    const char* name;
    double L, VM, LM;
    std::vector<std::u16string> shown;  // the flare and upstream formats, in order
  };
  const Case cases[] = {
      {"none", 0, 4, 0, {}},
      {"a flare", 12, 4, 6, {u"L': %.3f"}},
      {"a flare and a wider road upstream", 12, 5, 6, {u"L': %.3f", u"VM: %.3f", u"LM: %.3f"}},
  };
  for (const Case& c : cases) {
    east->HUDValues.L = c.L;
    east->HUDValues.VM = c.VM;
    east->HUDValues.LM = c.LM;
    CorvaldDimension records[20] = {};
    const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
    std::vector<std::u16string> shown;
    for (int32_t i = 0; i < n; ++i) {
      const std::u16string format = records[i].Format;
      if (format != u"L': %.3f" && format != u"VM: %.3f" && format != u"LM: %.3f") continue;
      shown.push_back(format);
      if (records[i].DimensionType != 4) continue;
      // Along the moved inner line, ending across from the spiral point.
      const double length = (format == u"L': %.3f" ? c.L : c.LM) * kMetre;
      const sPLine& line = records[i].Polyline;
      ASSERT_TRUE(line.FirstVertex && line.LastVertex) << c.name;
      EXPECT_NEAR(line.LastVertex->Point.x, 30 * kMetre, 1e-3) << c.name;
      EXPECT_NEAR(line.FirstVertex->Point.x, 30 * kMetre + length, 1e-3) << c.name;
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    ClearDimensionArray(records, 20);
  }
}

// The approach half width is measured where the approach is: across from
// the flare's taper start when that lies farther out than the outer spiral
// point, else between the upstream approach points (100 m up the inner
// line from PointA) when they lie farther from PointA than the spiral
// point, else across from the spiral point. A width of 0 is shown too.
TEST_F(JunctionHudTest, TheApproachHalfWidthIsMeasuredWhereTheApproachIs) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmSideValues& entry = east->Entry;
  entry.CalculatedLines.OuterDefinitionLine.Add(200 * kMetre, 9 * kMetre);
  entry.CalculatedLines.OuterDefinitionLine.Add(20 * kMetre, 9 * kMetre);
  entry.IntersectPoints.PointA = P(27, 2);
  entry.IntersectPoints.PointH1 = P(30, 2);
  entry.IntersectPoints.PointB = P(30, 9);  // 31.3 m out: the outer spiral point
  struct Case {
    const char* name;
    double innerFrom;  // the inner line runs along y = 2 from here to x = 20
    int16_t flareLanes;
    sPoint taper;
    double V;
    sPoint from, to;
  };
  const Case cases[] = {
      {"the taper start 60.7 m out", 100, 1, P(60, 9), 4, P(60, 9), P(60, 2)},
      {"the taper start 30.4 m out: across from the spiral point", 100, 1, P(29, 9), 4, P(30, 9), P(30, 2)},
      {"173 m of inner line to PointA: 73 m from its start, 100 m from PointA", 200, 0, {}, 4, P(127, 2),
       P(127, 9)},
      {"73 m of inner line to PointA: across from the spiral point", 100, 0, {}, 4, P(30, 9), P(30, 2)},
      {"a width of 0", 100, 0, {}, 0, P(30, 9), P(30, 2)},
  };
  for (const Case& c : cases) {
    DropsPLineVertexList(&entry.CalculatedLines.InnerDefinitionLine);
    entry.CalculatedLines.InnerDefinitionLine.Add(c.innerFrom * kMetre, 2 * kMetre);
    entry.CalculatedLines.InnerDefinitionLine.Add(20 * kMetre, 2 * kMetre);
    entry.IntersectPoints.FlareLane = c.flareLanes;
    entry.IntersectPoints.FlareLaneTaperStartPoint = c.taper;
    east->HUDValues.V = c.V;
    CorvaldDimension records[20] = {};
    const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
    const CorvaldDimension* v = nullptr;
    for (int32_t i = 0; i < n; ++i)
      if (std::u16string(records[i].Format) == u"V: %.3f") v = &records[i];
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->DimensionType, 1) << c.name;
    EXPECT_EQ(v->DimensionFlags, 0x203) << c.name;
    EXPECT_EQ(v->Value, c.V) << c.name;
    EXPECT_NEAR(v->StartPoint.x, c.from.x, 1e-3) << c.name;
    EXPECT_NEAR(v->StartPoint.y, c.from.y, 1e-3) << c.name;
    EXPECT_NEAR(v->EndPoint.x, c.to.x, 1e-3) << c.name;
    EXPECT_NEAR(v->EndPoint.y, c.to.y, 1e-3) << c.name;
    ClearDimensionArray(records, 20);
  }
}

TEST_F(JunctionHudTest, TheKerbDistanceRunsFromTheEntryRoundToTheNextExit) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArm* exit = FindNextExitArm(j_, east, 0);
  ASSERT_NE(exit, nullptr);
  // Each kerb runs in from 200 m out to 30 m, 9 m off its arm's axis (the
  // exit's on the side towards the entry).
  auto at = [&](const JunctionArm* arm, double out, double off) {
    const double a = CalcAngle(&j_->Location, &arm->IntersectPoint);
    return sPoint{out * std::cos(a) - off * std::sin(a), out * std::sin(a) + off * std::cos(a), 0};
  };
  const double side = CalcAngle(&j_->Location, &exit->IntersectPoint) > 0 ? 1 : -1;
  auto add = [](sPLine* line, const sPoint& p) { line->Add(p.x, p.y); };
  add(&east->Entry.CalculatedLines.OuterDefinitionLine, at(east, 200 * kMetre, side * 7 * kMetre));
  add(&east->Entry.CalculatedLines.OuterDefinitionLine, at(east, 30 * kMetre, side * 9 * kMetre));
  east->Entry.IntersectPoints.PointB = at(east, 35 * kMetre, side * 9 * kMetre);
  add(&exit->Exit.CalculatedLines.OuterDefinitionLine, at(exit, 30 * kMetre, -side * 9 * kMetre));
  add(&exit->Exit.CalculatedLines.OuterDefinitionLine, at(exit, 200 * kMetre, -side * 7 * kMetre));
  exit->Exit.IntersectPoints.PointB = at(exit, 35 * kMetre, -side * 9 * kMetre);
  east->HUDValues.K = 25;
  CorvaldDimension records[20] = {};
  const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
  const CorvaldDimension* k = nullptr;
  for (int32_t i = 0; i < n; ++i)
    if (std::u16string(records[i].Format) == u"K: %.3f") k = &records[i];
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->DimensionType, 4);
  EXPECT_EQ(k->Value, 25);
  ASSERT_TRUE(k->Polyline.FirstVertex && k->Polyline.LastVertex);
  // From across the entry's PointB to across the exit's (each lies a few
  // centimetres off its sloping kerb), just off the kerb.
  const double near = 0.5 * kMetre + std::max(0.0, j_->CurbOffset) + 0.1 * kMetre;
  EXPECT_LE(Distance2D(&k->Polyline.FirstVertex->Point, &east->Entry.IntersectPoints.PointB), near);
  EXPECT_LE(Distance2D(&k->Polyline.LastVertex->Point, &exit->Exit.IntersectPoints.PointB), near);
  ClearDimensionArray(records, 20);
}

TEST_F(JunctionHudTest, TheTangentEntryAngleStandsOnTheMiddleOfTheCirculatoryCarriageway) {
  JunctionArm* east = ArmAt(j_, 0);
  east->HUDValues.PHI = 30;
  const double middle = r_->CentreIslandDiameter / 2 + r_->ApronWidth + r_->InsideLaneOffset +
                        (r_->CirculatoryLaneWidths[0] + r_->CirculatoryLaneWidths[1]) / 2;
  struct Case {
    int32_t mode;
    bool shown;
  };
  for (const Case& c : {Case{3, true}, Case{1, false}}) {
    east->ConflictMethodUsed = c.mode;
    CorvaldDimension records[20] = {};
    const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
    const CorvaldDimension* phi = nullptr;
    for (int32_t i = 0; i < n; ++i)
      if (std::u16string(records[i].Format) == u"PHI: %.3f") phi = &records[i];
    ASSERT_EQ(phi != nullptr, c.shown) << c.mode;
    if (phi) {
      EXPECT_EQ(phi->DimensionType, 3);
      EXPECT_EQ(phi->Value, 30);
      EXPECT_NEAR(Distance2D(&phi->MiddlePoint, &j_->Location), middle, 1e-6);
    }
    ClearDimensionArray(records, 20);
  }
}

// Twice the entry angle stands where the arm's entry line (through its
// centre line's crossing at its centre line's direction) meets the next
// arm's exit line, with legs of a quarter of (R + kerb offset): one on the
// way traffic enters, one the way it leaves by the exit, the leaving leg
// first with traffic on the right (the angle runs anticlockwise from the
// first leg), the entering leg first with traffic on the left. Parallel
// lines give no angle.
TEST_F(JunctionHudTest, TwiceTheEntryAngleStandsWhereTheEntryLineMeetsTheNextExitLine) {
  JunctionArm* east = ArmAt(j_, 0);
  east->ConflictMethodUsed = 2;
  east->HUDValues.PHI = 40;
  const double leg = (JunctionRoundabout::OutsideETWRadius(j_) + j_->CurbOffset) / 4;
  // The entry runs west along y = 3 m; the exit line passes (3, 30) turned
  // 0.3 rad anticlockwise from south, so it meets y = 3 at x = 3 + 27 tan 0.3
  // and leaves northwards at 0.3 rad west of north.
  east->Entry.IntersectPoints.YieldRoadCentreIntersect = P(30, 3);
  east->Entry.IntersectPoints.CentreLineTangent = std::numbers::pi;
  // Every other arm's exit gets that line, whichever of them comes next.
  for (int32_t i = 1; i < 4; ++i) ArmAt(j_, i)->Exit.IntersectPoints.YieldRoadCentreIntersect = P(3, 30);
  const sPoint at = P(3 + 27 * std::tan(0.3), 3);
  const sPoint entering{at.x - leg, at.y, 0};
  const sPoint leaving{at.x - leg * std::sin(0.3), at.y + leg * std::cos(0.3), 0};
  struct Case {
    const char* name;
    int16_t convention;
    double exitTangent;
    bool shown;
    sPoint first, second;
  };
  const Case cases[] = {
      {"traffic on the right", 1, -std::numbers::pi / 2 + 0.3, true, leaving, entering},
      {"traffic on the left", 2, -std::numbers::pi / 2 + 0.3, true, entering, leaving},
      {"parallel lines", 1, std::numbers::pi, false, {}, {}},
  };
  const int16_t convention = j_->HostData.DrivingConvention;
  for (const Case& c : cases) {
    j_->HostData.DrivingConvention = c.convention;
    for (int32_t i = 1; i < 4; ++i) ArmAt(j_, i)->Exit.IntersectPoints.CentreLineTangent = c.exitTangent;
    CorvaldDimension records[20] = {};
    const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
    const CorvaldDimension* phi = nullptr;
    for (int32_t i = 0; i < n; ++i)
      if (std::u16string(records[i].Format) == u"PHI*2: %.3f") phi = &records[i];
    ASSERT_EQ(phi != nullptr, c.shown) << c.name;
    if (phi) {
      EXPECT_EQ(phi->DimensionType, 3) << c.name;
      EXPECT_EQ(phi->DimensionFlags, 64) << c.name;
      EXPECT_EQ(phi->Value, 80) << c.name;
      EXPECT_NEAR(phi->MiddlePoint.x, at.x, 1e-3) << c.name;
      EXPECT_NEAR(phi->MiddlePoint.y, at.y, 1e-3) << c.name;
      EXPECT_NEAR(phi->StartPoint.x, c.first.x, 1e-3) << c.name;
      EXPECT_NEAR(phi->StartPoint.y, c.first.y, 1e-3) << c.name;
      EXPECT_NEAR(phi->EndPoint.x, c.second.x, 1e-3) << c.name;
      EXPECT_NEAR(phi->EndPoint.y, c.second.y, 1e-3) << c.name;
    }
    ClearDimensionArray(records, 20);
  }
  j_->HostData.DrivingConvention = convention;
}

// The gradient dimension starts 50 m back along the alignment from the
// intersection point and takes the alignment's direction there, not the
// bearing across a bend to the intersection point.
TEST_F(JunctionHudTest, TheGradientDimensionTakesTheAlignmentsDirectionFiftyMetresBack) {
  JunctionArm* east = ArmAt(j_, 0);
  east->CalculationFlags |= 0x100000 | 0x80000;
  east->HUDValues.G50 = 2.5;
  // 40 m north, then 33 m west to the intersection point (27, 0): 50 m back
  // lies at (60, -17) on the northward piece.
  DropsPLineVertexList(&east->AdjustedAlignment);
  east->AdjustedAlignment.Add(60 * kMetre, -40 * kMetre);
  east->AdjustedAlignment.Add(60 * kMetre, 0);
  east->AdjustedAlignment.Add(27 * kMetre, 0);
  east->IntersectPoint = P(27, 0);
  CorvaldDimension records[20] = {};
  const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
  const CorvaldDimension* g50 = nullptr;
  for (int32_t i = 0; i < n; ++i)
    if (std::u16string(records[i].Format) == u"G50: %.1f%%") g50 = &records[i];
  ASSERT_NE(g50, nullptr);
  EXPECT_EQ(g50->DimensionType, 1);
  EXPECT_EQ(g50->DimensionFlags, 59);
  EXPECT_EQ(g50->Value, 2.5);
  EXPECT_NEAR(g50->StartPoint.x, 60 * kMetre, 1e-6);
  EXPECT_NEAR(g50->StartPoint.y, -17 * kMetre, 1e-6);
  EXPECT_NEAR(g50->EndPoint.x, 27 * kMetre, 1e-6);
  EXPECT_NEAR(g50->Angle, std::numbers::pi / 2, 1e-9);
  ClearDimensionArray(records, 20);
}

TEST_F(JunctionHudTest, AStaleInscribedDiameterIsLeftOutWhenItStaysStale) {
  JunctionArm* east = ArmAt(j_, 0);
  east->CalculationFlags &= ~0x100000;
  CorvaldDimension records[20] = {};
  const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
  bool icd = false;
  for (int32_t i = 0; i < n; ++i) icd = icd || std::u16string(records[i].Format) == u"ICD/2: %.3f";
  EXPECT_EQ(icd, (east->CalculationFlags & 0x100000) != 0);
  ClearDimensionArray(records, 20);
}

TEST_F(JunctionHudTest, AStaleInscribedDiameterIsMeasuredAgainAndShownInMetres) {
  // The east arm's kerb runs straight from (30, 10) m to (10, 30) m off the
  // centre, nothing of the next arm's exit kerb beside it: its nearest point
  // is (20, 20) m, 20 sqrt 2 m from the centre, so the diameter is 40 sqrt 2
  // m and ICD/2 shows 20 sqrt 2 (28.284 m) at any length scale.
  struct Case {
    const char* name;
    double scale;  // the junction's length scale
  };
  for (const Case& c : {Case{"scale 1", 1}, Case{"scale 1/1000", 0.001}, Case{"scale 1/0.3048", 1 / 0.3048}}) {
    SCOPED_TRACE(c.name);
    j_->HostData.DBUToDUFactorDistance = c.scale;
    const double m = CorvaldCadEntity::_1m(j_);
    const sPoint o = j_->Location;
    for (void* item = j_->Arms.Head; item; item = HeaderOf(item)->Next)
      sPLine::Drop(&static_cast<JunctionArm*>(item)->Exit.CalculatedLines.OuterCurbLine);
    JunctionArm* east = ArmAt(j_, 0);
    sPLine& kerb = east->Entry.CalculatedLines.OuterCurbLine;
    sPLine::Drop(&kerb);
    kerb.Add(o.x + 30 * m, o.y + 10 * m);
    kerb.Add(o.x + 10 * m, o.y + 30 * m);
    east->HUDValues.D = 99;
    east->CalculationFlags &= ~0x100000;
    CorvaldDimension records[20] = {};
    const int32_t n = BuildArmGeometryDimensions(j_, east, records, 20);
    const CorvaldDimension* icd = nullptr;
    for (int32_t i = 0; i < n; ++i)
      if (std::u16string(records[i].Format) == u"ICD/2: %.3f") icd = &records[i];
    ASSERT_NE(icd, nullptr);
    EXPECT_NE(east->CalculationFlags & 0x100000, 0);
    EXPECT_NEAR(east->HUDValues.D, 40 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(icd->DimensionType, 1);
    EXPECT_EQ(icd->DimensionFlags, 2);
    EXPECT_NEAR(icd->Value, 20 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(icd->StartPoint.x, o.x, 1e-9 * m);
    EXPECT_NEAR(icd->StartPoint.y, o.y, 1e-9 * m);
    EXPECT_NEAR(icd->EndPoint.x, o.x + 20 * m, 1e-6 * m);
    EXPECT_NEAR(icd->EndPoint.y, o.y + 20 * m, 1e-6 * m);
    ClearDimensionArray(records, 20);
  }
}

// Labels stand on the inscribed circle (outside radius 27 m plus a kerb
// offset of 1.5 m) unless a positive calculation length is given, which the
// radius labels measure instead; an intersection's labels stand 10 m out.
TEST_F(JunctionHudTest, APositiveCalculationLengthSetsTheLabelDistance) {
  j_->CurbOffset = 1.5 * kMetre;
  j_->FastestLine.RadiusCalculationLength = 0;
  EXPECT_NEAR(JunctionLabelRadius(j_), 28.5 * kMetre, 1e-9);
  EXPECT_NEAR(RadiusLabelLength(j_), 28.5 * kMetre, 1e-9);
  j_->FastestLine.RadiusCalculationLength = 12 * kMetre;
  EXPECT_NEAR(JunctionLabelRadius(j_), 28.5 * kMetre, 1e-9);
  EXPECT_NEAR(RadiusLabelLength(j_), 12 * kMetre, 1e-9);
  j_->Type = kJunctionKindIntersection;
  EXPECT_NEAR(JunctionLabelRadius(j_), 10 * kMetre, 1e-9);
  j_->Type = kJunctionKindRoundabout;
}

TEST_F(JunctionHudTest, TheMaximumEntryRadiusDimensionBreaksWhenTooLong) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmIntersectPoints& p = east->Entry.IntersectPoints;
  p.Centre = P(30, 50);
  p.ArcMid = P(30, 10);
  struct Case {
    double radius;
    int32_t kind;
    int32_t flags;
  };
  // R + kerb offset is 27 m here.
  for (const Case& c : {Case{20, 1, 0x12}, Case{40, 5, 0x2}}) {
    p.Radius = c.radius * kMetre;
    CorvaldDimension d{};
    ASSERT_TRUE(BuildArmMaximumEntryRadiusDimension(j_, east, &d));
    EXPECT_EQ(d.DimensionType, c.kind) << c.radius;
    EXPECT_EQ(d.DimensionFlags, c.flags) << c.radius;
    if (c.kind == 5) {
      EXPECT_NEAR(Distance2D(&d.StartPoint, &p.ArcMid), 27 * kMetre, 1e-6);
    }
    ClearDimension(&d);
  }
  p.Radius = 0;
  CorvaldDimension d{};
  EXPECT_FALSE(BuildArmMaximumEntryRadiusDimension(j_, east, &d));
}

TEST_F(JunctionHudTest, AMaximumEntryRadiusWithNearEndsDrawsAStraightLine) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->HUD.Flags2 |= 0x10;
  StyleAttrib* element = GetReportStyleAttrib(nullptr, j_, kMaximumEntryRadiusElement);
  ASSERT_NE(element, nullptr);
  element->Flags |= 0x1;
  JunctionArmIntersectPoints& p = east->Entry.IntersectPoints;
  p.Radius = 20 * kMetre;
  p.Centre = P(30, 50);
  p.ArcStart = P(30, 10);
  p.ArcMid = P(30.002, 10);
  p.ArcEnd = P(30.004, 10);  // 4 mm apart
  DoFuncData context;
  testing_support::CaptureSink sink;
  sink.Attach(&context);
  DrawArmMaximumEntryRadius(&context, j_, east);
  bool straight = false, arc = false;
  for (const std::string& line : sink.Lines()) {
    straight = straight || (line.rfind("7 poly (30000000,10000000,0) (30004000,10000000,0)", 0) == 0);
    arc = arc || line.rfind("1 arc", 0) == 0;
  }
  EXPECT_TRUE(straight) << sink.Text();
  EXPECT_FALSE(arc);
}

}  // namespace
