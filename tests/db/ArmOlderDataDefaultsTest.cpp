// What an arm read from older data takes for the values that data did not
// keep: the slip-lane flag from the second flag word, no slip-lane values
// before they were filed, an island crossing only where the arm's flag asks
// for one, the splitter construction defaults with every distance's ratio
// worked out again, the conflict methods, the cross-fall transition modes
// and the capacity values of the oldest layout; and the run-time bits a read
// always clears or sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "OlderDataRoundabout.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Standards.h"

namespace {

using testing_support::ArmAt;
using testing_support::OwnedJunction;

class ArmOlderDataDefaultsTest : public testing_support::OlderDataRoundaboutTest {
 protected:
  OwnedJunction Make() { return MakeRoundabout(); }
  OwnedJunction ReadAs(Junction* j, int32_t version) { return WriteAndReadBack(j, version); }
  // Read back into a roundabout of a standard of the drawing's pool, whose
  // arms start from its values.
  OwnedJunction ReadWithStandard(Junction* j, int32_t version) {
    return WriteAndReadBack(j, version, nullptr, PoolStandard());
  }
  // The pool's standard: a one-lane slip lane of a 4 m inner and a 3 m outer
  // lane, kerbs 0.6 m and 0.8 m off, curves of 20, 30 and 25 m, 5 m gaps,
  // a taper ratio of 12, and island crossings of type 2.
  JunctionStandard* PoolStandard() {
    if (standard_) return standard_;
    DrawingSettings* settings = drawing_->Settings();
    standard_ = NewJunctionStandard(settings->JunctionStandardPool, kStructIdJunctionStandardRoundabout, nullptr,
                                    settings, nullptr);
    if (!standard_) return nullptr;
    DesignStandard_JunctionArmSlipLane& lane = standard_->SlipLanes[0];
    lane.EntryNewLaneNumber = lane.ExitNewLaneNumber = 1;
    lane.InnerLaneWidth.DefaultValue = 4000000;
    lane.OuterLaneWidth.DefaultValue = 3000000;
    lane.Curve.InnerCurbOffset.DefaultValue = 600000;
    lane.Curve.OuterCurbOffset.DefaultValue = 800000;
    lane.Curve.EntryRadius.DefaultValue = 20000000;
    lane.Curve.MiddleRadius.DefaultValue = 30000000;
    lane.Curve.ExitRadius.DefaultValue = 25000000;
    for (DesignStandard_SlipLaneRegion* region : {&lane.EntryRegions[0], &lane.ExitRegions[0]}) {
      region->GapLength.DefaultValue = 5000000;
      region->InnerTaperLengthRatio.DefaultValue = 12000;
    }
    standard_->IslandCrossingType = 2;
    return standard_;
  }
  JunctionStandard* standard_ = nullptr;
};

TEST_F(ArmOlderDataDefaultsTest, TheSlipLaneFlagFollowsTheSecondFlagWordOfOlderData) {
  struct Case {
    const char* name;
    int32_t version;
    bool firstHasFlag, secondHasFlag;
  };
  // The first arm carries only the second word's bit, the second only the
  // first word's.
  const Case cases[] = {
      {"older data", 160026, true, false},
      {"newer data", 160027, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* first = ArmAt(j.get(), 0);
    JunctionArm* second = ArmAt(j.get(), 1);
    first->Flags &= ~kArmHasSlipLanes;
    first->Flags2 |= 0x200;
    second->Flags |= kArmHasSlipLanes;
    second->Flags2 &= ~0x200;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    EXPECT_EQ((ArmAt(back.get(), 0)->Flags & kArmHasSlipLanes) != 0, c.firstHasFlag);
    EXPECT_EQ((ArmAt(back.get(), 1)->Flags & kArmHasSlipLanes) != 0, c.secondHasFlag);
  }
}

TEST_F(ArmOlderDataDefaultsTest, OlderDataTakesTheConstructionDefaultsAndEveryRatioAgain) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArm* a = ArmAt(j.get(), 0);
  a->SplitterTargetMode = 3;
  a->SplitterCalculationMode = 2;
  a->OuterETWCalculationMode = 2;
  a->UseConstructionRatios = 0;
  a->ExtendStraightSection = 1;
  a->ConstructionTriangleWidth = {7 * m_, 0.5};
  a->ConstructionTriangleLength = {30 * m_, 0.5};
  a->ConstructionTriangleStartOffset = {2 * m_, 0.5};
  a->ConstructionTriangleICDOffset = {3 * m_, 0.5};
  // Older data keeps only the two roundel radii of a side; each start
  // radius is twice its roundel radius.
  a->Entry.SplitterRoundelRadius = {10 * m_, 0.5};
  a->Entry.SplitterStartRadius = {11 * m_, 0.5};
  a->Entry.OuterRoundelRadius = {12 * m_, 0.5};
  a->Entry.OuterStartRadius = {13 * m_, 0.5};
  a->Exit.SplitterRoundelRadius = {5 * m_, 0.5};
  a->Exit.SplitterStartRadius = {6 * m_, 0.5};
  a->Exit.OuterRoundelRadius = {7.5 * m_, 0.5};
  a->Exit.OuterStartRadius = {9 * m_, 0.5};
  a->EntryExitRadius = {30 * m_, 0.5};

  struct Pair {
    const char* name;
    const ArmDistanceICRRatio* (*of)(const JunctionArm*);
    double metres;  // read back; the ratio is metres / 25 m
  };
  const Pair older[] = {
      {"triangle width", [](const JunctionArm* b) { return &b->ConstructionTriangleWidth; }, 4},
      {"triangle length", [](const JunctionArm* b) { return &b->ConstructionTriangleLength; }, 20},
      {"triangle start", [](const JunctionArm* b) { return &b->ConstructionTriangleStartOffset; }, 0},
      {"triangle ICD", [](const JunctionArm* b) { return &b->ConstructionTriangleICDOffset; }, 0},
      {"entry splitter roundel", [](const JunctionArm* b) { return &b->Entry.SplitterRoundelRadius; }, 10},
      {"entry splitter start", [](const JunctionArm* b) { return &b->Entry.SplitterStartRadius; }, 20},
      {"entry outer roundel", [](const JunctionArm* b) { return &b->Entry.OuterRoundelRadius; }, 12},
      {"entry outer start", [](const JunctionArm* b) { return &b->Entry.OuterStartRadius; }, 24},
      {"exit splitter roundel", [](const JunctionArm* b) { return &b->Exit.SplitterRoundelRadius; }, 5},
      {"exit splitter start", [](const JunctionArm* b) { return &b->Exit.SplitterStartRadius; }, 10},
      {"exit outer roundel", [](const JunctionArm* b) { return &b->Exit.OuterRoundelRadius; }, 7.5},
      {"exit outer start", [](const JunctionArm* b) { return &b->Exit.OuterStartRadius; }, 15},
      {"entry-exit radius", [](const JunctionArm* b) { return &b->EntryExitRadius; }, 30},
  };
  {
    OwnedJunction back = ReadAs(j.get(), 180208);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(b->SplitterTargetMode, 1);
    EXPECT_EQ(b->SplitterCalculationMode, 0);
    EXPECT_EQ(b->OuterETWCalculationMode, 0);
    EXPECT_EQ(b->UseConstructionRatios, 0);
    EXPECT_EQ(b->ExtendStraightSection, 0);
    for (const Pair& p : older) {
      EXPECT_NEAR(p.of(b)->Distance, p.metres * m_, 1e-9 * m_) << p.name;
      EXPECT_NEAR(p.of(b)->Ratio, p.metres / 25, 1e-12) << p.name;
    }
  }
  {
    // From then on the values and their ratios are kept as filed; only
    // the entry-exit radius still has its ratio worked out, until it too
    // is filed with one.
    OwnedJunction back = ReadAs(j.get(), 180209);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(b->SplitterTargetMode, 3);
    EXPECT_EQ(b->SplitterCalculationMode, 2);
    EXPECT_EQ(b->OuterETWCalculationMode, 2);
    EXPECT_EQ(b->ExtendStraightSection, 1);
    EXPECT_NEAR(b->ConstructionTriangleWidth.Distance, 7 * m_, 1e-9 * m_);
    EXPECT_EQ(b->ConstructionTriangleWidth.Ratio, 0.5);
    EXPECT_NEAR(b->Entry.SplitterStartRadius.Distance, 11 * m_, 1e-9 * m_);
    EXPECT_EQ(b->Entry.SplitterStartRadius.Ratio, 0.5);
    EXPECT_NEAR(b->EntryExitRadius.Distance, 30 * m_, 1e-9 * m_);
    EXPECT_NEAR(b->EntryExitRadius.Ratio, 1.2, 1e-12);
    back = ReadAs(j.get(), 190006);
    EXPECT_EQ(ArmAt(back.get(), 0)->EntryExitRadius.Ratio, 0.5);
  }
}

TEST_F(ArmOlderDataDefaultsTest, ConflictMethodsAndTransitionModesOfOlderData) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t conflict[3];
    int32_t transition[2];  // entry, exit
    double transitionMetres[2];
  };
  // Filed: conflict methods 3, 4, 5; transition modes 1 and 2 over 6 m and
  // 8 m. Data without transition values keeps the new arm's (mode 0, no
  // distance); data from the elevations on takes mode 3 on both sides.
  const Case cases[] = {
      {"before the conflict methods", 90500, {1, 1, 0}, {0, 0}, {0, 0}},
      {"conflict methods, no elevations", 92000, {3, 4, 5}, {0, 0}, {0, 0}},
      {"elevations without transitions", 180201, {3, 4, 5}, {3, 3}, {0, 0}},
      {"transitions", 180202, {3, 4, 5}, {1, 2}, {6, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->ConflictMethod = 3;
    a->ConflictMethodAuto = 4;
    a->ConflictMethodUsed = 5;
    a->EntryTransitionMode = 1;
    a->EntryTransitionDistance = 6 * m_;
    a->ExitTransitionMode = 2;
    a->ExitTransitionDistance = 8 * m_;
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(b->ConflictMethod, c.conflict[0]);
    EXPECT_EQ(b->ConflictMethodAuto, c.conflict[1]);
    EXPECT_EQ(b->ConflictMethodUsed, c.conflict[2]);
    EXPECT_EQ(b->EntryTransitionMode, c.transition[0]);
    EXPECT_EQ(b->ExitTransitionMode, c.transition[1]);
    EXPECT_NEAR(b->EntryTransitionDistance, c.transitionMetres[0] * m_, 1e-9 * m_);
    EXPECT_NEAR(b->ExitTransitionDistance, c.transitionMetres[1] * m_, 1e-9 * m_);
  }
}

// Filed: a straight section 7 m longer and a transition arc of 9 m. Data
// that does not file them keeps what the new arm took from the standard:
// 3 m and 40 m.
TEST_F(ArmOlderDataDefaultsTest, StraightSectionAndTransitionArcOfOlderDataComeFromTheStandard) {
  struct Case {
    const char* name;
    int32_t version;
    double straightMetres, arcMetres;
  };
  const Case cases[] = {
      {"neither filed", 180133, 3, 40},
      {"the straight section filed", 180134, 7, 40},
      {"the last without the arc", 180136, 7, 40},
      {"both filed", 180137, 7, 9},
  };
  JunctionStandard* standard = PoolStandard();
  ASSERT_NE(standard, nullptr);
  standard->Arm.StraightSectionAdditionalLength.DefaultValue = 3000000;
  standard->Arm.TransitionArcRadius.DefaultValue = 40000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Make();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->StraightSectionAdditionalLength = 7 * m_;
    a->TransitionArcRadius = 9 * m_;
    OwnedJunction back = ReadWithStandard(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_NEAR(b->StraightSectionAdditionalLength, c.straightMetres * m_, 1e-9 * m_);
    EXPECT_NEAR(b->TransitionArcRadius, c.arcMetres * m_, 1e-9 * m_);
  }
}

TEST_F(ArmOlderDataDefaultsTest, CapacityValuesOfTheOlderLayouts) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArmHUDValues& h = ArmAt(j.get(), 0)->HUDValues;
  h.LOS.Value = 3;
  h.LOS.Colour = 5;
  h.LOS.Flags = 0x1 | 0x8;
  h.RFC.Value = 0.85;
  h.RFC.Flags = 0x8;
  h.Queue.Value = 2.5;
  h.Delay.Value = 12;
  struct Case {
    const char* name;
    int32_t version;
    int32_t losFlags, rfcFlags;  // only the legacy bit survives data without flag words
  };
  const Case cases[] = {
      {"values without records", 90001, 0, 0x8},
      {"records without flag words", 101999, 0x8, 0x8},
      {"records with flag words", 102000, 0x9, 0x8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    const JunctionArmHUDValues& b = ArmAt(back.get(), 0)->HUDValues;
    EXPECT_EQ(b.LOS.Value, 3);
    EXPECT_EQ(b.LOS.Colour, 5);
    EXPECT_EQ(b.RFC.Value, 0.85);
    EXPECT_EQ(b.Queue.Value, 2.5);
    EXPECT_EQ(b.Delay.Value, 12);
    EXPECT_EQ(b.LOS.Flags, c.losFlags);
    EXPECT_EQ(b.RFC.Flags, c.rfcFlags);
  }
}

TEST_F(ArmOlderDataDefaultsTest, EveryReadClearsTheRunTimeBitsAndMarksTheSightLineOptions) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  ArmAt(j.get(), 0)->CalculationFlags = 0x80000 | 0x100000 | 0x3;
  auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, __FILE__, __LINE__);
  vehicle->Flags = 0x100000 | 0x5;
  vehicle->TypeID = 7;
  AddToLList(vehicle, &j->DesignVehicles);
  j->HostData.VisibilityOptionFlags = 0x3;
  OwnedJunction back = ReadAs(j.get(), kCurrentDataVersion);
  ASSERT_TRUE(back);
  EXPECT_EQ(ArmAt(back.get(), 0)->CalculationFlags, 0x3);
  const auto* read = static_cast<const JunctionDesignVehicle*>(back->DesignVehicles.Tail);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->TypeID, 7);
  EXPECT_EQ(read->Flags, 0x5);
  EXPECT_EQ(back->HostData.VisibilityOptionFlags, 0x8);
}

// The deviation points the reader hands to the arm's deviation grip, with
// the arm's index.
std::vector<std::pair<int32_t, sPoint>> gDeviationMoves;
int32_t RecordDeviation(Junction*, JunctionArm* arm, const sPoint* point) {
  gDeviationMoves.emplace_back(arm->ArmIndex, *point);
  return 1;
}

TEST_F(ArmOlderDataDefaultsTest, OlderDataMovesTheDeviationPointOfArmsThatDoNotBlendAtIt) {
  // Put back whatever happens below.
  struct Restore {
    JunctionStreamServices saved = GetJunctionStreamServices();
    ~Restore() {
      RegisterJunctionStreamServices(&saved);
      gDeviationMoves.clear();
    }
  } restore;
  JunctionStreamServices services = restore.saved;
  services.ProcessArmDeviationGrip = RecordDeviation;
  RegisterJunctionStreamServices(&services);
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  JunctionArm* first = ArmAt(j.get(), 0);
  JunctionArm* second = ArmAt(j.get(), 1);
  first->Flags2 &= ~0x80;
  first->DeviationPoint = sPoint{45 * m_, 2 * m_, 0};
  second->Flags2 |= 0x80;  // these two blend at their deviation points
  ArmAt(j.get(), 2)->Flags2 |= 0x80;
  struct Case {
    const char* name;
    int32_t version;
    size_t moves;
  };
  const Case cases[] = {{"older data", 160024, 1}, {"newer data", 160025, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDeviationMoves.clear();
    OwnedJunction back = ReadAs(j.get(), c.version);
    ASSERT_TRUE(back);
    ASSERT_EQ(gDeviationMoves.size(), c.moves);
    if (c.moves) {
      EXPECT_EQ(gDeviationMoves[0].first, first->ArmIndex);
      EXPECT_NEAR(gDeviationMoves[0].second.x, 45 * m_, 1e-9 * m_);
      EXPECT_NEAR(gDeviationMoves[0].second.y, 2 * m_, 1e-9 * m_);
    }
  }
}

// Data from before slip lanes were filed had none: every slip-lane value of
// an arm read from it is zero, whatever the standard gave the new arm. From
// the first version that files the record, the filed values are read.
TEST_F(ArmOlderDataDefaultsTest, AnArmOfDataWithoutSlipLanesHasEverySlipLaneValueZero) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  ASSERT_NE(PoolStandard(), nullptr);
  JunctionArm* a = ArmAt(j.get(), 0);
  a->SlipLane.General.SlipLaneType = 1;
  a->SlipLane.General.InnerLaneWidth = 3.5 * m_;
  a->SlipLane.General.OuterLaneWidth = 3.25 * m_;

  struct Value {
    const char* name;
    double (*of)(const JunctionArmSlipLane&);
    bool filedFrom160019;
    double filed;  // a count, or metres when `metres`
    bool metres;
  };
  // The two distances from the roundel are left out: older data keeps them
  // as distances to the blend point, which the junction's read turns round.
  const Value values[] = {
      {"type", [](const JunctionArmSlipLane& l) { return double(l.General.SlipLaneType); }, true, 1, false},
      {"inner lane width", [](const JunctionArmSlipLane& l) { return l.General.InnerLaneWidth; }, true, 3.5, true},
      {"outer lane width", [](const JunctionArmSlipLane& l) { return l.General.OuterLaneWidth; }, true, 3.25, true},
      {"entry new lane", [](const JunctionArmSlipLane& l) { return double(l.Entry.EntryNewLaneNumber); }, false, 0, false},
      {"exit new lane", [](const JunctionArmSlipLane& l) { return double(l.Exit.ExitNewLaneNumber); }, false, 0, false},
      {"entry gap", [](const JunctionArmSlipLane& l) { return l.Entry.EntryGapLength; }, false, 0, false},
      {"entry taper ratio", [](const JunctionArmSlipLane& l) { return l.Entry.EntryInnerTaperLengthRatio; }, false, 0, false},
      {"inner kerb offset", [](const JunctionArmSlipLane& l) { return l.Curve.InnerCurbOffset; }, false, 0, false},
      {"outer kerb offset", [](const JunctionArmSlipLane& l) { return l.Curve.OuterCurbOffset; }, false, 0, false},
      {"entry radius", [](const JunctionArmSlipLane& l) { return l.Curve.EntryRadius; }, false, 0, false},
      {"middle radius", [](const JunctionArmSlipLane& l) { return l.Curve.MiddleRadius; }, false, 0, false},
      {"exit radius", [](const JunctionArmSlipLane& l) { return l.Curve.ExitRadius; }, false, 0, false},
      {"exit gap", [](const JunctionArmSlipLane& l) { return l.Exit.ExitGapLength; }, false, 0, false},
      {"exit taper ratio", [](const JunctionArmSlipLane& l) { return l.Exit.ExitInnerTaperLengthRatio; }, false, 0, false},
  };
  {
    OwnedJunction back = ReadWithStandard(j.get(), 160018);
    ASSERT_TRUE(back);
    for (int32_t position = 0; position < 3; ++position)
      for (const Value& v : values)
        EXPECT_EQ(v.of(ArmAt(back.get(), position)->SlipLane), 0) << v.name << " of arm " << position;
  }
  {
    OwnedJunction back = ReadWithStandard(j.get(), 160019);
    ASSERT_TRUE(back);
    const JunctionArmSlipLane& l = ArmAt(back.get(), 0)->SlipLane;
    for (const Value& v : values)
      if (v.filedFrom160019) {
        EXPECT_NEAR(v.of(l), v.filed * (v.metres ? m_ : 1), 1e-9 * m_) << v.name;
      }
  }
}

// Before the arm's flag bit 0x8 switched the island crossing on, an arm had
// an island crossing only with the bit: without it the crossing's type is 0,
// also in data that files no crossing at all, where the new arm's type came
// from the standard (type 2 here).
TEST_F(ArmOlderDataDefaultsTest, TheIslandCrossingOfOlderDataStandsOnlyWhereTheArmsFlagAsksForIt) {
  OwnedJunction j = Make();
  ASSERT_TRUE(j);
  ASSERT_NE(PoolStandard(), nullptr);
  JunctionArm* without = ArmAt(j.get(), 0);
  JunctionArm* with = ArmAt(j.get(), 1);
  without->Flags &= ~0x8;
  with->Flags |= 0x8;
  without->SplitterIsland.Crossing.Type = with->SplitterIsland.Crossing.Type = 1;
  struct Case {
    const char* name;
    int32_t version;
    int32_t withoutFlag, withFlag;
  };
  const Case cases[] = {
      {"no crossing filed", 92000, 0, 2},
      {"first version filing the crossing", 92100, 0, 1},
      {"last version before the flag rule", 190000, 0, 1},
      {"crossing as filed", 190001, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction back = ReadWithStandard(j.get(), c.version);
    ASSERT_TRUE(back);
    EXPECT_EQ(ArmAt(back.get(), 0)->SplitterIsland.Crossing.Type, c.withoutFlag);
    EXPECT_EQ(ArmAt(back.get(), 1)->SplitterIsland.Crossing.Type, c.withFlag);
  }
}

}  // namespace
