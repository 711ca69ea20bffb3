// What a roundabout read from older data is converted to: circulatory lanes
// grown to meet the inscribed diameter that older data files, the crown
// fractions taken from the old circles they were measured on, the surface
// level flags of older data, and the slip-lane distances older data measured
// from the blend point.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JunctionAccessors.h"
#include "OlderDataRoundabout.h"
#include "Slots.h"

namespace {

using testing_support::AddLine;
using testing_support::ArmAt;
using testing_support::OwnedJunction;

// The inscribed diameter that older data files, in the stream's distances;
// the writer of this system has none of its own to give.
double gInscribed = 0;

int32_t InscribedDouble(WriteStreamDetails* w, const char16_t* key, double value) {
  w->DoubleCallback = nullptr;
  const bool inscribed = key && std::u16string(key) == u"InscribedDiameter";
  WriteDoubleToStream(w, key, inscribed ? gInscribed * (w->DistanceScale != 0 ? w->DistanceScale : 1) : value);
  w->DoubleCallback = InscribedDouble;
  return w->Status;
}

class JunctionLegacyConversionsTest : public testing_support::OlderDataRoundaboutTest {
 protected:
  void TearDown() override {
    gInscribed = 0;
    OlderDataRoundaboutTest::TearDown();
  }

  // Arms A, B, C at 0, 120 and 240 degrees. Island 30 m, apron 2 m, no
  // inside offset, two lanes of 4 m, kerb offset 0.5 m: the outside edge
  // lies 25 m out, the outer kerb 25.5 m.
  OwnedJunction Make() {
    OwnedJunction j = MakeRoundabout();
    if (j) j->CurbOffset = 0.5 * m_;
    return j;
  }

  // The junction written as data of the version (filing an inscribed
  // diameter of the given metres where that version has one) and read back.
  OwnedJunction ReadAs(Junction* j, int32_t version, double inscribedMetres = 0) {
    gInscribed = inscribedMetres * m_;
    OwnedJunction back = WriteAndReadBack(j, version, InscribedDouble);
    gInscribed = 0;
    return back;
  }
};

TEST_F(JunctionLegacyConversionsTest, LanesGrowToMeetTheInscribedDiameterOfOlderData) {
  // Lanes of 4 m reach 25 m out, a circle of 50 m; a filed inscribed
  // diameter of 54 m grows each of the two lanes by (54 - 50) / (2 x 2).
  struct Case {
    const char* name;
    int32_t version;
    double inscribedMetres;
    double laneMetres;
  };
  const Case cases[] = {
      {"data that files the diameter after the arms' id", 160004, 54, 5},
      {"data that files the diameter without the id", 160010, 54, 5},
      {"a smaller diameter narrows the lanes", 160013, 48, 3.5},
      {"within 1 mm of the lanes' circle", 160010, 50.0009, 4},
      {"no diameter filed", 160010, 0, 4},
      {"data without the diameter", 160014, 54, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    OwnedJunction back = ReadAs(j.get(), c.version, c.inscribedMetres);
    ASSERT_TRUE(back);
    const JunctionRoundabout* b = AsRoundabout(back.get());
    EXPECT_EQ(b->CirculatoryLanes, 2);
    EXPECT_NEAR(b->CirculatoryLaneWidths[0], c.laneMetres * m_, 1e-9 * m_);
    EXPECT_NEAR(b->CirculatoryLaneWidths[1], c.laneMetres * m_, 1e-9 * m_);
    EXPECT_EQ(b->CirculatoryLaneWidths[2], 0);
    // What follows the diameter is read in its place.
    EXPECT_NEAR(b->CentreIslandDiameter, 30 * m_, 1e-9 * m_);
    EXPECT_NEAR(b->ApronWidth, 2 * m_, 1e-9 * m_);
    EXPECT_NEAR(back->CurbOffset, 0.5 * m_, 1e-9 * m_);
    EXPECT_EQ(GetArmCount(back.get()), 3);
  }
}

// A lane count no roundabout has (a damaged file) still shares the growth
// out in floating point: twice the count does not fit an int32.
TEST_F(JunctionLegacyConversionsTest, AnAbsurdLaneCountOfOlderDataGrowsItsLanesWithoutOverflow) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  AsRoundabout(j.get())->CirculatoryLanes = 1393741824;
  OwnedJunction back = ReadAs(j.get(), 160010, 54);
  ASSERT_TRUE(back);
  const JunctionRoundabout* b = AsRoundabout(back.get());
  for (double width : b->CirculatoryLaneWidths) EXPECT_TRUE(std::isfinite(width));
  // The 4 m the two lanes lack of the 54 m shared among all the lanes the
  // count names: each of the two grows, by a hair.
  const double share = 4 * m_ / (2.0 * 1393741824);
  EXPECT_GT(b->CirculatoryLaneWidths[0], 4 * m_);
  EXPECT_NEAR(b->CirculatoryLaneWidths[0], 4 * m_ + share, 1e-3 * share);
  EXPECT_NEAR(b->CirculatoryLaneWidths[1], 4 * m_ + share, 1e-3 * share);
  EXPECT_NEAR(b->CentreIslandDiameter, 30 * m_, 1e-9 * m_);
}

TEST_F(JunctionLegacyConversionsTest, CrownFractionsAreMeasuredAgainAcrossTheCirculatoryCarriageway) {
  // A fraction now runs from the apron's edge (17 m out) to the outside
  // edge of the lanes. Older data measured it from the island (15 m) to the
  // inscribed circle, later from the apron's edge to the outer kerb.
  struct Case {
    const char* name;
    int32_t version;
    double inscribedMetres;
    double fraction;
  };
  const Case cases[] = {
      // 54 m grows the lanes to 5 m: the edge lies 27 m out. 0.5 of the way
      // from 15 m to 27 m is 21 m, (21 - 17) / (27 - 17) = 0.4; taken then
      // from the apron's edge to the kerb at 27.5 m: 17 + 0.4 x 10.5 = 21.2,
      // (21.2 - 17) / 10 = 0.42.
      {"island to inscribed circle, then apron to kerb", 160010, 54, 0.42},
      // 17 + 0.5 x (25.5 - 17) = 21.25, (21.25 - 17) / (25 - 17) = 0.53125.
      {"apron to kerb", 180143, 0, 0.53125},
      {"apron to the lanes' edge", 180144, 0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    j->Surface.Fraction[0] = 0.5;
    j->Surface.Fraction[1] = 0;  // a crown that is not there stays so
    OwnedJunction back = ReadAs(j.get(), c.version, c.inscribedMetres);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->Surface.Fraction[0], c.fraction, 1e-12);
    EXPECT_EQ(back->Surface.Fraction[1], 0);
  }
}

TEST_F(JunctionLegacyConversionsTest, TheSurfaceLevelFlagsOfOlderData) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t filed;
    int32_t read;
  };
  const Case cases[] = {
      {"before the flags were filed", 92300, 0x100000, 0x100 | 0x400000 | 0x40000000},
      {"0x100000 clears 0x400000", 180140, 0x100000 | 0x400000 | 0x4000, 0x100000 | 0x40000000},
      {"without 0x100000, 0x400000 is set", 180140, 0, 0x400000 | 0x40000000},
      {"the last version converting 0x400000, set", 180141, 0x100000 | 0x400000, 0x100000},
      {"the last version converting 0x400000, cleared", 180141, 0, 0x400000},
      {"newer data keeps the flags", 180142, 0x400000 | 0x4000, 0x400000},
      {"newer data without them", 180142, 0, 0},
      {"current data", kCurrentDataVersion, 0x100000 | 0x4000, 0x100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    j->Surface.LevelFlags = c.filed;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Surface.LevelFlags, c.read);
  }
}

TEST_F(JunctionLegacyConversionsTest, SlipLaneDistancesOfOlderDataAreMeasuredFromTheRoundel) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArm* a = ArmAt(j.get(), 0);
  JunctionArm* b = ArmAt(j.get(), 1);
  JunctionArm* c = ArmAt(j.get(), 2);
  // A's adjusted alignment runs 30 m (from 50 m out to 20 m out), the
  // others' 20 m.
  sPLine::Drop(&a->AdjustedAlignment);
  AddLine(&a->AdjustedAlignment, m_ / 1000000.0, 50, 0, 20, 0);
  a->SlipLane.Entry.EntryDistanceFromRoundel = 5 * m_;
  b->SlipLane.Entry.EntryDistanceFromRoundel = 6 * m_;
  c->SlipLane.Entry.EntryDistanceFromRoundel = 7 * m_;
  a->SlipLane.Exit.ExitDistanceFromRoundel = 1 * m_;
  b->SlipLane.Exit.ExitDistanceFromRoundel = 2 * m_;
  c->SlipLane.Exit.ExitDistanceFromRoundel = 3 * m_;
  struct Case {
    const char* name;
    int32_t version;
    double entry[3];  // A, B, C
    double exit[3];
  };
  const Case cases[] = {
      // An arm's entry distance is measured along its own alignment; the
      // exit distance of the arm before it (C before A, A before B, B
      // before C) along the same alignment, where that arm's slip lane
      // leaves.
      {"measured to the blend point", 180142, {30 - 5, 20 - 6, 20 - 7}, {20 - 1, 20 - 2, 30 - 3}},
      {"measured from the roundel", 180143, {5, 6, 7}, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OwnedJunction back = ReadAs(j.get(), k.version);
    ASSERT_TRUE(back);
    for (int32_t i = 0; i < 3; ++i) {
      const JunctionArm* arm = ArmAt(back.get(), i);
      ASSERT_NE(arm, nullptr);
      EXPECT_NEAR(arm->SlipLane.Entry.EntryDistanceFromRoundel, k.entry[i] * m_, 1e-9 * m_) << i;
      EXPECT_NEAR(arm->SlipLane.Exit.ExitDistanceFromRoundel, k.exit[i] * m_, 1e-9 * m_) << i;
    }
  }
}

}  // namespace

namespace {

class ArmLegacyConversionsTest : public JunctionLegacyConversionsTest {};

TEST_F(ArmLegacyConversionsTest, TaperLengthsOfOlderDataBecomeRatios) {
  // Older data filed the taper lengths: the flare taper as ratio x width,
  // the kerb taper as ratio x the kerb offset's step from the junction's.
  struct Case {
    const char* name;
    int32_t version;
    double flareWidthMetres;
    double kerbOffsetMetres;  // the junction's is 0.5 m
    double flareRatio;
    double kerbRatio;
  };
  const Case cases[] = {
      {"lengths, with a width and a step", 180134, 3, 3, 4, 6},
      {"lengths, without a flare width or a kerb step", 180134, 0, 0.5, 5, 10},
      {"a flare taper length, a kerb taper ratio", 180135, 0, 0.5, 5, 6},
      {"ratios", kCurrentDataVersion, 0, 0.5, 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->Entry.FlareLaneWidth = c.flareWidthMetres * m_;
    a->Entry.FlareLaneTaperLengthRatio = 4;
    a->Entry.CurbOffset = c.kerbOffsetMetres * m_;
    a->Entry.CurbTaperLengthRatio = 6;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_NEAR(b->Entry.FlareLaneTaperLengthRatio, c.flareRatio, 1e-12);
    EXPECT_NEAR(b->Entry.CurbTaperLengthRatio, c.kerbRatio, 1e-12);
    EXPECT_NEAR(b->Entry.FlareLaneWidth, c.flareWidthMetres * m_, 1e-9 * m_);
  }
}

// Older data filed the entry-exit radius as a distance alone (and before
// 180209 no construction values and no ratios at all): the ratios are taken
// from the distances, a ratio being a multiple of the outside edge's 25 m,
// also for an arm that works in ratios.
TEST_F(ArmLegacyConversionsTest, RatiosOfOlderDataFollowTheFiledDistances) {
  struct Case {
    const char* name;
    int32_t version;
  };
  const Case cases[] = {
      {"no ratios filed", 180208},
      {"the entry-exit radius a distance", 180209},
      {"the last version filing it so", 190005},
      {"distance and ratio filed", 190006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->UseConstructionRatios = 1;
    a->EntryExitRadius.Distance = 12.5 * m_;
    // A ratio that disagrees with the distance: only data that files the
    // ratio keeps it; older data takes 12.5 m / 25 m.
    a->EntryExitRadius.Ratio = 0.3;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(b->UseConstructionRatios, c.version < 180209 ? 0 : 1);
    EXPECT_NEAR(b->EntryExitRadius.Distance, 12.5 * m_, 1e-9 * m_);
    EXPECT_NEAR(b->EntryExitRadius.Ratio, c.version < 190006 ? 0.5 : 0.3, 1e-12);
  }
  // Before 180209: the splitter construction's defaults and modes, and the
  // start radii twice their roundel radii (6 m and 8 m filed).
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArm* a = ArmAt(j.get(), 0);
  a->Entry.SplitterRoundelRadius.Distance = 6 * m_;
  a->Entry.OuterRoundelRadius.Distance = 8 * m_;
  a->SplitterTargetMode = 2;
  a->SplitterCalculationMode = 2;
  a->OuterETWCalculationMode = 3;
  a->ExtendStraightSection = 1;
  a->ConstructionTriangleWidth.Distance = 7 * m_;
  a->ConstructionTriangleStartOffset.Distance = 3 * m_;
  OwnedJunction back = ReadAs(j.get(), 180208);
  ASSERT_TRUE(back);
  const JunctionArm* b = ArmAt(back.get(), 0);
  EXPECT_EQ(b->SplitterTargetMode, 1);
  EXPECT_EQ(b->SplitterCalculationMode, 0);
  EXPECT_EQ(b->OuterETWCalculationMode, 0);
  EXPECT_EQ(b->ExtendStraightSection, 0);
  const struct {
    const char* name;
    const ArmDistanceICRRatio* value;
    double metres, ratio;
  } pairs[] = {
      {"splitter roundel", &b->Entry.SplitterRoundelRadius, 6, 0.24},
      {"splitter start", &b->Entry.SplitterStartRadius, 12, 0.48},
      {"outer roundel", &b->Entry.OuterRoundelRadius, 8, 0.32},
      {"outer start", &b->Entry.OuterStartRadius, 16, 0.64},
      {"triangle width", &b->ConstructionTriangleWidth, 4, 0.16},
      {"triangle length", &b->ConstructionTriangleLength, 20, 0.8},
      {"triangle start offset", &b->ConstructionTriangleStartOffset, 0, 0},
      {"triangle ICD offset", &b->ConstructionTriangleICDOffset, 0, 0},
  };
  for (const auto& p : pairs) {
    EXPECT_NEAR(p.value->Distance, p.metres * m_, 1e-9 * m_) << p.name;
    EXPECT_NEAR(p.value->Ratio, p.ratio, 1e-12) << p.name;
  }
}

TEST_F(ArmLegacyConversionsTest, LaneArrowsOfOlderDataTakeTheirDefaults) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArmLaneTurnArrows& arrows = ArmAt(j.get(), 0)->LaneTurnArrows;
  arrows.OffsetFromIntersect = 30 * m_;
  arrows.DistanceBeforeCrossWalk = 12 * m_;
  arrows.DistanceAfterCrossWalk = 7 * m_;
  arrows.Length = 4 * m_;
  arrows.Width = 2 * m_;
  for (uint8_t& type : arrows.ArrowTypes) type = 2;
  struct Case {
    const char* name;
    int32_t version;
    double offset, before, after, length, width;  // metres
    uint8_t type;
  };
  const Case cases[] = {
      {"no arrows filed", 160002, 50, 25, 5, 3.5, 1, 6},
      {"no distance after the crossing", 160017, 30, 12, 12, 4, 2, 2},
      {"everything filed", 160018, 30, 12, 7, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArmLaneTurnArrows& b = ArmAt(back.get(), 0)->LaneTurnArrows;
    EXPECT_NEAR(b.OffsetFromIntersect, c.offset * m_, 1e-9 * m_);
    EXPECT_NEAR(b.DistanceBeforeCrossWalk, c.before * m_, 1e-9 * m_);
    EXPECT_NEAR(b.DistanceAfterCrossWalk, c.after * m_, 1e-9 * m_);
    EXPECT_NEAR(b.Length, c.length * m_, 1e-9 * m_);
    EXPECT_NEAR(b.Width, c.width * m_, 1e-9 * m_);
    for (uint8_t type : b.ArrowTypes) EXPECT_EQ(type, c.type);
  }
}

TEST_F(ArmLegacyConversionsTest, OuterKerbsOfOlderDataAreTheDefinitionLinesMovedByTheKerbOffset) {
  // Each side's outer definition line runs from (0, 0) to (10, 0); a
  // positive offset lies to its right, at y < 0. The entry kerb lies at
  // +0.5 m, the exit kerb at -0.5 m, the other way round in left-hand
  // traffic; without a kerb offset the kerbs are the definition lines.
  struct Case {
    const char* name;
    int32_t version;
    int16_t convention;
    double curbOffsetMetres;
    double entryY, exitY;  // where the kerbs run, metres
  };
  const Case cases[] = {
      {"right-hand", 160011, 1, 0.5, -0.5, 0.5},
      {"left-hand", 160011, 2, 0.5, 0.5, -0.5},
      {"no kerb offset", 160011, 1, 0, 0, 0},
      {"filed kerbs", 160012, 1, 0.5, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    j->HostData.DrivingConvention = c.convention;
    j->CurbOffset = c.curbOffsetMetres * m_;
    JunctionArm* a = ArmAt(j.get(), 0);
    const double scale = m_ / 1000000.0;
    AddLine(&a->Entry.CalculatedLines.OuterDefinitionLine, scale, 0, 0, 10, 0);
    AddLine(&a->Exit.CalculatedLines.OuterDefinitionLine, scale, 0, 0, 10, 0);
    // What the arm held: only data that files the kerbs keeps them.
    AddLine(&a->Entry.CalculatedLines.OuterCurbLine, scale, 0, 3, 10, 3);
    AddLine(&a->Exit.CalculatedLines.OuterCurbLine, scale, 0, 4, 10, 4);
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    for (const auto& [line, y] : {std::pair{&b->Entry.CalculatedLines.OuterCurbLine, c.entryY},
                                  std::pair{&b->Exit.CalculatedLines.OuterCurbLine, c.exitY}}) {
      ASSERT_EQ(sPLine::Vertexes(line), 2);
      EXPECT_NEAR(line->FirstVertex->x, 0, 1e-9 * m_);
      EXPECT_NEAR(line->FirstVertex->y, y * m_, 1e-9 * m_);
      EXPECT_NEAR(line->LastVertex->x, 10 * m_, 1e-9 * m_);
      EXPECT_NEAR(line->LastVertex->y, y * m_, 1e-9 * m_);
    }
  }
}

TEST_F(ArmLegacyConversionsTest, StripesBlendPointsAndIslandCrossingsOfOlderData) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t armFlags;
    double stripeLengthMetres;  // filed as 9 m between offsets of 6 m and 2 m
    bool blendAtDeviation;
    int32_t crossingType;  // filed as 3
  };
  const Case cases[] = {
      {"stripes measured between their offsets", 160006, 0, 4, true, 0},
      {"the blend point at the deviation point", 160019, 0, 9, true, 0},
      {"an island crossing the arm's flags allow", 160019, 0x8, 9, true, 3},
      {"an island crossing without the arm's flag", 190000, 0, 9, false, 0},
      {"an island crossing of its own", 190001, 0, 9, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->Flags |= c.armFlags;
    a->Flags2 |= 0x80;  // the arm blends at its deviation point
    a->RumbleStrip.OuterOffset = 6 * m_;
    a->RumbleStrip.InnerOffset = 2 * m_;
    a->RumbleStrip.Length = 9 * m_;
    a->BlendPoint = sPoint{40 * m_, 0, 0};
    a->BlendPointAngle = 1;
    a->DeviationPoint = sPoint{45 * m_, 1 * m_, 0};
    a->DeviationPointAngle = 2;
    a->DeviationPointOffset = 1 * m_;
    a->SplitterIsland.Crossing.Type = 3;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_NEAR(b->RumbleStrip.Length, c.stripeLengthMetres * m_, 1e-9 * m_);
    EXPECT_NEAR(b->BlendPoint.x, (c.blendAtDeviation ? 45 : 40) * m_, 1e-9 * m_);
    EXPECT_EQ(b->BlendPointAngle, c.blendAtDeviation ? 2 : 1);
    EXPECT_NEAR(b->DeviationPointOffset, (c.blendAtDeviation ? 0 : 1) * m_, 1e-9 * m_);
    EXPECT_EQ(b->SplitterIsland.Crossing.Type, c.crossingType);
  }
}

}  // namespace
