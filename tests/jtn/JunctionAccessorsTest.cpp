// The record accessors of junctions and arms: the outside radius, lane
// counts with slip lanes, navigation round the arm table, ratios of the
// outside radius, splitter target radii, stripes in use and display texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Junction.h"

namespace {
namespace jtn_junction_accessors_test {

namespace {

using testing_support::EngineTest;

// AllocateRecord and ReleaseMemory in this file are both passed this name together with the line
// of the call.
constexpr char kFile[] = "JunctionAccessorsTest";
constexpr double kMetre = 1000000.0;  // drawing units at length scale 1

// A roundabout at length scale 1 with three bare arms A, B, C, in table order
// A, B, C: island 30 m, apron 2 m, inside offset 0.5 m, lane widths 4, 4.5,
// 5, 5, 6, 6 m. Its records own nothing, so they go with ReleaseMemory.
class Roundabout {
 public:
  // Worked radii from these values: island 15 m + apron 2 m + inside offset 0.5 m puts the inside
  // edge at 17.5 m, and the two lanes in use add 4 + 4.5 m, so the outside radius is 26 m. Many
  // expected values below are derived from these two numbers, so changing a width here changes
  // them too.
  Roundabout() {
    junction = AllocateRecord<JunctionRoundabout>(kStructIdJunctionRoundabout, kFile, __LINE__);
    junction->Type = kJunctionKindRoundabout;
    junction->HostData.DrivingConvention = 1;
    junction->CentreIslandDiameter = 30 * kMetre;
    junction->ApronWidth = 2 * kMetre;
    junction->InsideLaneOffset = 0.5 * kMetre;
    junction->CirculatoryLanes = 2;
    const double widths[] = {4, 4.5, 5, 5, 6, 6};
    // Six widths are filled although only two lanes are in use, so a test can raise
    // CirculatoryLanes and find real widths there.
    for (int32_t i = 0; i < 6; ++i) junction->CirculatoryLaneWidths[i] = widths[i] * kMetre;
    for (int32_t i = 0; i < 3; ++i) {
      arms[i] = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
      // ArmIndex counts from 1 while the table position counts from 0. The table entry below
      // repeats the same i + 1, so the two must be changed together.
      arms[i]->ArmIndex = i + 1;
      arms[i]->Entry.Lanes = arms[i]->Exit.Lanes = 2;
      arms[i]->Entry.RoadLanes = arms[i]->Exit.RoadLanes = 2;
      junction->ArmTable[i] = JunctionArmTableEntry{i + 1, arms[i], 0, 0, 0};
    }
  }
  // Releases the records only and frees nothing they point to. A row that gives an arm vertices
  // would have to drop them itself.
  ~Roundabout() {
    for (JunctionArm* arm : arms) ReleaseMemory(arm, kFile, __LINE__);
    ReleaseMemory(loose, kFile, __LINE__);
    ReleaseMemory(junction, kFile, __LINE__);
  }
  // The destructor releases raw pointers, so a copy would release the same records a second time.
  Roundabout(const Roundabout&) = delete;
  Roundabout& operator=(const Roundabout&) = delete;

  // An arm that is in no table entry.
  JunctionArm* Loose() {
    // Allocated on the first call and kept, so later calls in the same row get the same arm and
    // the destructor has one record to release.
    if (!loose) loose = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
    return loose;
  }

  JunctionRoundabout* junction;
  JunctionArm* arms[3];
  JunctionArm* loose = nullptr;
};

class JunctionAccessorsTest : public EngineTest {};

// Traced from the 17.5 m inside edge: 0 and 1 lanes both add the first width, 4 m, for 21.5 m; 2
// lanes add 8.5 m for 26 m; 4 lanes add 4 + 4.5 + 5 + 5 = 18.5 m for 36 m. With 6 lanes the result
// stays at 36 m, because the fifth and sixth widths are not counted.
TEST_F(JunctionAccessorsTest, OutsideRadiusCountsBetweenOneAndFourLaneWidths) {
  const struct {
    int32_t lanes;
    double metres;
  } cases[] = {{0, 21.5}, {1, 21.5}, {2, 26}, {4, 36}, {6, 36}};
  Roundabout r;
  for (const auto& c : cases) {
    r.junction->CirculatoryLanes = c.lanes;
    EXPECT_DOUBLE_EQ(JunctionRoundabout::OutsideETWRadius(r.junction), c.metres * kMetre) << c.lanes << " lanes";
  }
  // An intersection has no circulatory carriageway; nothing is read beyond
  // its record.
  auto* intersection = AllocateRecord<JunctionIntersection>(kStructIdJunctionIntersection, kFile, __LINE__);
  // The kind is set by hand, as the Roundabout constructor does for its own record. The expected
  // radius for this kind is exactly 0, the same as for a null junction.
  intersection->Type = kJunctionKindIntersection;
  EXPECT_EQ(JunctionRoundabout::OutsideETWRadius(intersection), 0.0);
  EXPECT_EQ(JunctionRoundabout::OutsideETWRadius(nullptr), 0.0);
  ReleaseMemory(intersection, kFile, __LINE__);
}

// Each row sets up a fresh roundabout and reads one value.
struct AccessorRow {
  // Shown when a row fails. Some names continue the sentence of the row above, so the order of the
  // rows matters to a reader, though not to the results.
  const char* name;
  // Rows return int32_t, bool or double, and all become double here. A comparison such as "the arm
  // found is A" therefore expects 1 for true.
  std::function<double(Roundabout&)> value;
  double expected;
};

// Rows change the roundabout they are given through plain field writes, then read one accessor.
// Lengths are expected in drawing units, hence the kMetre factors, while counts and ratios stand
// as they are.
TEST_F(JunctionAccessorsTest, AccessorsGiveTheirValuesAndFallbacks) {
  // Turns slip lanes on for an arm. By the rows below, type 0 gives one slip lane and type 1 gives
  // two, and a new lane number of 0 means that none of them is a new lane. The rows capture this
  // lambda by reference, so it must stay in scope until the loop at the end has run.
  auto slipLanes = [](JunctionArm* arm, int32_t type, int32_t entryNew, int32_t exitNew) {
    arm->Flags |= kArmHasSlipLanes;
    arm->SlipLane.General.SlipLaneType = type;
    arm->SlipLane.Entry.EntryNewLaneNumber = entryNew;
    arm->SlipLane.Exit.ExitNewLaneNumber = exitNew;
  };
  const AccessorRow rows[] = {
      {"two slip lanes, none a new lane, divert both",
       [&](Roundabout& r) {
         slipLanes(r.arms[0], 1, 0, 0);
         return JunctionArm::NumberOfEntryDivertedSlipLanes(r.arms[0]);
       },
       2},
      {"and leave one effective entry lane, not 0",
       [&](Roundabout& r) {
         // Two entry lanes less two diverted would leave 0; the result is held at 1.
         slipLanes(r.arms[0], 1, 0, 0);
         return JunctionArm::EffectiveTotalEntryLanes(r.arms[0], false);
       },
       1},
      {"a new lane number beyond the slip lanes diverts none",
       [&](Roundabout& r) {
         // Type 0 has one slip lane, so taking a new lane number of 3 from it would give -2; the
         // count stops at 0.
         slipLanes(r.arms[0], 0, 3, 0);
         return JunctionArm::NumberOfEntryDivertedSlipLanes(r.arms[0]);
       },
       0},
      {"a negative new lane number diverts no more than the slip lanes",
       [&](Roundabout& r) {
         // The opposite bound: 1 - (-5) would be 6, but no more than the one existing slip lane
         // can divert.
         slipLanes(r.arms[0], 0, -5, 0);
         return JunctionArm::NumberOfEntryDivertedSlipLanes(r.arms[0]);
       },
       1},
      {"an unknown slip-lane type has no slip lanes",
       [&](Roundabout& r) {
         slipLanes(r.arms[0], 7, 0, 0);
         return JunctionArm::NumberOfSlipLanes(r.arms[0]);
       },
       0},
      {"the exit takes the preceding entry arm's slip lane",
       [&](Roundabout& r) {
         // The slip lane is set on A but read through B, whose preceding entry arm is A: B's two
         // exit lanes less one leave 1.
         slipLanes(r.arms[0], 0, 0, 0);
         return JunctionArm::EffectiveTotalExitLanes(r.arms[1], r.junction, false);
       },
       1},
      {"and keeps its lanes once that slip lane is off",
       [&](Roundabout& r) {
         slipLanes(r.arms[0], 0, 0, 0);
         // Only the slip-lane switch is cleared; the type and lane numbers stay in the record. The
         // result shows that those leftovers do not count while the switch is off.
         JunctionArm::SetHasSlipLanes(r.arms[0], false);
         return JunctionArm::EffectiveTotalExitLanes(r.arms[1], r.junction, false);
       },
       2},
      {"flare lanes count with the flare", [&](Roundabout& r) {
         // Two entry lanes and one flare lane make 3; the second argument asks for the flare to be
         // included.
         r.arms[0]->Entry.IntersectPoints.FlareLane = 1;
         return JunctionArm::TotalEntryLanes(r.arms[0], true);
       },
       3},
      {"no arm: effective entry lanes 1",
       [](Roundabout&) { return JunctionArm::EffectiveTotalEntryLanes(nullptr, true); }, 1},
      {"no arm: effective exit lanes 1",
       [](Roundabout& r) { return JunctionArm::EffectiveTotalExitLanes(nullptr, r.junction, true); }, 1},
      {"no arm: effective approach lanes 1",
       [](Roundabout&) { return JunctionArm::EffectiveTotalApproachLanes(nullptr); }, 1},
      {"no arm: effective depart lanes 1",
       [](Roundabout&) { return JunctionArm::EffectiveTotalDepartLanes(nullptr, nullptr); }, 1},
      {"no arm: entry lanes 0", [](Roundabout&) { return JunctionArm::EntryLanesValue(nullptr); }, 0},
      {"the first table arm is at 0",
       [](Roundabout& r) { return JunctionArm::JunctionArmOrderActualIndex(r.arms[0], r.junction); }, 0},
      {"an arm not in the table is at 16",
       [](Roundabout& r) { return JunctionArm::JunctionArmOrderActualIndex(r.Loose(), r.junction); }, 16},
      {"the preceding entry arm of B is A",
       [](Roundabout& r) { return JunctionArm::GetPrecedingEntryArm(r.arms[1], r.junction) == r.arms[0]; }, 1},
      {"the preceding entry arm passes over a no-entry arm",
       [](Roundabout& r) {
         // Going back from B, A is passed over and the walk wraps from the start of the table to
         // C.
         r.arms[0]->Flags |= kArmNoEntry;
         return JunctionArm::GetPrecedingEntryArm(r.arms[1], r.junction) == r.arms[2];
       },
       1},
      {"with every other arm no-entry, the arm itself",
       [](Roundabout& r) {
         // With A and C ruled out, the walk comes round to B, which still has an entry.
         r.arms[0]->Flags |= kArmNoEntry;
         r.arms[2]->Flags |= kArmNoEntry;
         return JunctionArm::GetPrecedingEntryArm(r.arms[1], r.junction) == r.arms[1];
       },
       1},
      {"for an arm not in the table and none qualifying, null",
       [](Roundabout& r) {
         // The last argument names the flags that rule an arm out. All table arms carry it, and
         // the loose arm cannot be reached by walking the table, so it is not returned as its own
         // fallback as B is in the row above.
         for (JunctionArm* arm : r.arms) arm->Flags |= kArmBeingFreed;
         return GetPreviousArm(r.junction, r.Loose(), kArmBeingFreed) == nullptr;
       },
       1},
      {"the next exit arm of C is A, round the table",
       [](Roundabout& r) { return JunctionArm::GetNextExitArm(r.arms[2], r.junction) == r.arms[0]; }, 1},
      {"the next exit arm passes over a no-exit arm",
       [](Roundabout& r) {
         // From C the walk wraps to A, passes over it and stops at B.
         r.arms[0]->Flags |= kArmNoExit;
         return JunctionArm::GetNextExitArm(r.arms[2], r.junction) == r.arms[1];
       },
       1},
      {"splitter target mode 0: the island", [](Roundabout& r) {
         r.arms[0]->SplitterTargetMode = 0;
         return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], r.junction);
       },
       15 * kMetre},
      {"mode 2: the inside edge", [](Roundabout& r) {
         r.arms[0]->SplitterTargetMode = 2;
         return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], r.junction);
       },
       17.5 * kMetre},
      {"mode 3 with no circulatory lanes takes off the first width",
       [](Roundabout& r) {
         // Mode 3 is the outside radius less one lane width. With 0 lanes the radius still counts
         // the first width, 21.5 m, and the same width comes off: 21.5 - 4 = 17.5 m.
         r.arms[0]->SplitterTargetMode = 3;
         r.junction->CirculatoryLanes = 0;
         return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], r.junction);
       },
       17.5 * kMetre},
      {"mode 3 with 20 lanes takes off the sixteenth width",
       [](Roundabout& r) {
         // The two limits differ: the radius stops after four widths, at 36 m, while the width
         // taken off is looked up as far as index 15. Giving that entry 1 m makes the choice
         // visible: 36 - 1 = 35 m.
         r.arms[0]->SplitterTargetMode = 3;
         r.junction->CirculatoryLanes = 20;
         r.junction->CirculatoryLaneWidths[15] = 1 * kMetre;
         return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], r.junction);
       },
       35 * kMetre},
      {"mode 7: the apron", [](Roundabout& r) {
         r.arms[0]->SplitterTargetMode = 7;
         return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], r.junction);
       },
       17 * kMetre},
      {"no junction: 0", [](Roundabout& r) { return JunctionArm::SplitterRoundelTargetRadius(r.arms[0], nullptr); },
       0},
      {"a ratio leads with construction ratios", [](Roundabout& r) {
         // The 5 m distance passed in is stale and is overwritten from the ratio: 0.5 x 26 = 13 m.
         r.arms[0]->UseConstructionRatios = 1;
         ArmDistanceICRRatio value{5 * kMetre, 0.5};
         ArmDistanceICRRatio::CalculateLinkedValue(&value, r.junction, r.arms[0]);
         return value.Distance;
       },
       13 * kMetre},
      {"else the distance leads", [](Roundabout& r) {
         // Without the switch the roles are reversed: the ratio of 0 is replaced by 13 / 26 = 0.5.
         ArmDistanceICRRatio value{13 * kMetre, 0};
         ArmDistanceICRRatio::CalculateLinkedValue(&value, r.junction, r.arms[0]);
         return value.Ratio;
       },
       0.5},
      {"a distance set on a zero radius has ratio 0", [](Roundabout& r) {
         // Two lanes are in use, so clearing the first two widths along with the island, apron and
         // offset brings the outside radius to 0. The ratio starts at 7 to show that it is
         // overwritten, and 3 m over a zero radius must give 0, not infinity.
         r.junction->CentreIslandDiameter = r.junction->ApronWidth = r.junction->InsideLaneOffset = 0;
         r.junction->CirculatoryLaneWidths[0] = r.junction->CirculatoryLaneWidths[1] = 0;
         ArmDistanceICRRatio value{0, 7};
         ArmDistanceICRRatio::SetFromDistance(&value, r.junction, 3 * kMetre);
         return value.Ratio;
       },
       0},
      {"a ratio set gives its distance", [](Roundabout& r) {
         // A ratio above 1 is not capped: 2 x 26 = 52 m.
         ArmDistanceICRRatio value{};
         ArmDistanceICRRatio::SetFromRatio(&value, r.junction, 2);
         return value.Distance;
       },
       52 * kMetre},
      {"the kerb taper runs over the offset difference", [](Roundabout& r) {
         // The offsets differ by 3 - 1 = 2 m, and at a ratio of 10 the taper is 20 m long.
         r.junction->CurbOffset = 1 * kMetre;
         r.arms[0]->Entry.CurbOffset = 3 * kMetre;
         r.arms[0]->Entry.CurbTaperLengthRatio = 10;
         return JunctionArmSideValues::CurbTaperLength(&r.arms[0]->Entry, r.junction);
       },
       20 * kMetre},
  };
  for (const AccessorRow& row : rows) {
    // A new roundabout for each row, so flags and widths changed by one row cannot reach the next.
    Roundabout r;
    EXPECT_DOUBLE_EQ(row.value(r), row.expected) << row.name;
  }
}

TEST_F(JunctionAccessorsTest, StripesInUseAreTheLeadingRunOfLinesWithVertices) {
  auto* arm = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
  // One vertex is enough for a stripe to count as in use.
  for (sPLine& stripe : arm->RumbleStrip.Stripes) stripe.Add(0.0, 0.0);
  EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&arm->RumbleStrip), 64);
  // Stripes 0 to 9 keep their vertex, so the leading run is 10 long.
  for (int32_t i = 10; i < kArmStripes; ++i) DropsPLineVertexList(&arm->RumbleStrip.Stripes[i]);
  EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&arm->RumbleStrip), 10);
  // Stripes 1 to 9 still have vertices, yet the count falls to 0 because it stops at the first
  // empty stripe. Stripes must therefore be filled from the front without gaps.
  DropsPLineVertexList(&arm->RumbleStrip.Stripes[0]);
  EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&arm->RumbleStrip), 0);
  // Unlike the bare arms above, this one still owns the vertices of its stripes, so it is dropped
  // as an arm and not just released as a record.
  DropJunctionArm(&arm);
}

TEST_F(JunctionAccessorsTest, ADisplayTextKeepsItsFirst32Units) {
  HUDDataValue value{};
  const std::u16string forty = u"0123456789012345678901234567890123456789";
  SetHUDDataValueText(&value, forty.c_str());
  // The text is read back up to its terminator, so this also checks that one follows the last unit
  // kept.
  EXPECT_EQ(std::u16string(value.DisplayText), forty.substr(0, kHudDataTextUnits));
  // A shorter text over a longer one: nothing of the digits may show after it.
  SetHUDDataValueText(&value, u"LOS A");
  EXPECT_EQ(std::u16string(value.DisplayText), u"LOS A");
  SetHUDDataValueText(&value, nullptr);
  EXPECT_EQ(value.DisplayText[0], u'\0');
}

}  // namespace

}  // namespace jtn_junction_accessors_test
}  // namespace
