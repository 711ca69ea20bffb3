// What an arm read from older data takes for the values that data did not
// keep: the slip-lane flag from the second flag word, the splitter
// construction defaults with every distance's ratio worked out again, the
// conflict methods, the cross-fall transition modes and the capacity values
// of the oldest layout; and the run-time bits a read always clears or sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "JunctionAccessors.h"
#include "OlderDataRoundabout.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {

using testing_support::ArmAt;
using testing_support::OwnedJunction;

class ArmOlderDataDefaultsTest : public testing_support::OlderDataRoundaboutTest {
 protected:
  OwnedJunction Make() { return MakeRoundabout(); }
  OwnedJunction ReadAs(Junction* j, int32_t version) { return WriteAndReadBack(j, version); }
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

}  // namespace
