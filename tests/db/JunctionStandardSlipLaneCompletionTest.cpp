// Roundabout standards from files older than their slip lanes: the slip
// lanes are made from the circulatory lanes, and their distances from the
// roundel, which older files did not keep, are measured from what the
// regions hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "db/DB_JunctionStandards.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_junction_standard_slip_lane_completion_test {

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using testing_support::EngineTest;

constexpr int32_t kMetre = 1000000;  // a standard's lengths are in micrometres

void Set(DesignStandardsValue& v, int32_t value) { v = {0x2, 0, 0, value}; }

class JunctionStandardSlipLaneCompletionTest : public EngineTest {
 protected:
  void TearDown() override {
    if (back_) DropJunctionStandardFile(&back_);
    EngineTest::TearDown();
  }

  // A roundabout standard: island 30 m, apron 2 m, kerb offset 0.5 m, two
  // circulatory lanes of 4 m (inscribed diameter 50 m: nothing to spread),
  // a splitter island of 10 m. Written as a file of the version and read
  // back.
  const JunctionStandard* ReadAt(int32_t version, void (*more)(JunctionStandard&) = nullptr) {
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Old");
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    Set(s->Island.InscribedDiameter, 50 * kMetre);
    Set(s->Island.CentreIslandDiameter, 30 * kMetre);
    Set(s->Island.ApronWidth, 2 * kMetre);
    Set(s->Island.CurbOffset, kMetre / 2);
    Set(s->Island.CirculatoryLanes, 2);
    Set(s->Island.CirculatoryLaneWidth[0], 4 * kMetre);
    Set(s->Island.CirculatoryLaneWidth[1], 4 * kMetre);
    Set(s->SplitterIsland.Length, 10 * kMetre);
    if (more) more(*s);
    BufferWriter out;
    out.writer.DataVersion = version;
    EXPECT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    std::vector<uint8_t> bytes = out.Finish();
    std::memcpy(bytes.data(), &version, 4);
    DropJunctionStandardFile(&file);
    back_ = NewJunctionStandardFile(nullptr, u"");
    ByteReader in(bytes, 0);
    EXPECT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back_), 1);
    return static_cast<const JunctionStandard*>(back_->Items.Head);
  }

  LibraryStandardFile* back_ = nullptr;
};

TEST_F(JunctionStandardSlipLaneCompletionTest, SlipLanesOfTheOldestFilesAreMadeFromTheCirculatoryLanes) {
  const JunctionStandard* s = ReadAt(160010);
  ASSERT_NE(s, nullptr);
  for (int32_t index : {0, 1}) {
    SCOPED_TRACE(index);
    const DesignStandard_JunctionArmSlipLane& lane = s->SlipLanes[index];
    EXPECT_EQ(lane.EntryNewLaneNumber, 1);
    EXPECT_EQ(lane.ExitNewLaneNumber, 1);
    // The inner lane is as wide as the outer circulatory lane, the outer
    // one as the lane inside it; slip lane 1 runs over both.
    EXPECT_EQ(lane.InnerLaneWidth.DefaultValue, 4 * kMetre);
    EXPECT_EQ(lane.OuterLaneWidth.DefaultValue, 4 * kMetre);
    EXPECT_EQ(lane.RoadWidth.DefaultValue, (index == 1 ? 8 : 4) * kMetre);
    // (2 + 30 + 0.5 + 0 + 4 + 4) / 2 = 20.25 m.
    EXPECT_EQ(lane.Curve.EntryRadius.DefaultValue, 20250000);
    EXPECT_EQ(lane.Curve.MiddleRadius.DefaultValue, 20250000);
    EXPECT_EQ(lane.Curve.ExitRadius.DefaultValue, 20250000);
    EXPECT_EQ(lane.Curve.InnerCurbOffset.DefaultValue, kMetre / 2);
    EXPECT_EQ(lane.Curve.OuterCurbOffset.DefaultValue, kMetre / 2);
    EXPECT_EQ(lane.Curve.EntryIslandRadius.DefaultValue, kMetre / 2);
    EXPECT_EQ(lane.Curve.EntryIslandWidth.DefaultValue, kMetre);
    EXPECT_EQ(lane.Curve.MaxIslandWidth.DefaultValue, 5 * kMetre / 2);
    EXPECT_EQ(lane.Curve.hasSlipLaneIsland, 1);
    // Across the slip lane: its road, the 1 m island, its kerb offset and
    // the island's, 4 or 8 m + 1 + 0.5 + 0.5; the flare runs ten times that.
    // From the roundel: the 50 m gap, the region (80 m entering, 70 m
    // leaving), the flare and the 10 m splitter island.
    const int32_t flare = (index == 1 ? 100 : 60) * kMetre;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(lane.EntryRegions[k].DistanceFromRoundel.DefaultValue, 50 * kMetre + 80 * kMetre + flare + 10 * kMetre)
          << k;
      EXPECT_EQ(lane.ExitRegions[k].DistanceFromRoundel.DefaultValue, 50 * kMetre + 70 * kMetre + flare + 10 * kMetre)
          << k;
      EXPECT_EQ(lane.EntryRegions[k].DistanceFromRoundel.ValueBits & 0x2, 0x2);
      EXPECT_EQ(lane.EntryRegions[k].DistanceToBlendPoint.DefaultValue, kMetre / 2);
    }
  }
}

TEST_F(JunctionStandardSlipLaneCompletionTest, DistancesFromTheRoundelOfFilesThatDidNotKeepThem) {
  auto regions = [](JunctionStandard& s) {
    DesignStandard_JunctionArmSlipLane& lane = s.SlipLanes[0];
    Set(lane.RoadWidth, 7 * kMetre);
    Set(lane.Curve.EntryIslandWidth, 3 * kMetre / 2);
    Set(lane.Curve.InnerCurbOffset, kMetre / 2);
    DesignStandard_SlipLaneRegion& entry = lane.EntryRegions[0];
    Set(entry.GapLength, 20 * kMetre);
    Set(entry.RegionLength, 30 * kMetre);
    Set(entry.OuterFlareLengthRatio, 2000);
    Set(entry.DistanceFromRoundel, 99 * kMetre);
    DesignStandard_SlipLaneRegion& exit = lane.ExitRegions[1];
    Set(exit.GapLength, 5 * kMetre);
    Set(exit.RegionLength, 40 * kMetre);
    Set(exit.OuterFlareLengthRatio, 500);
    Set(exit.DistanceFromRoundel, 99 * kMetre);
  };
  struct Case {
    const char* name;
    int32_t version;
    int32_t entry;  // micrometres
    int32_t exit;
  };
  // Across: 7 + 1.5 + 0.5 + 0.5 = 9.5 m. Entering: 20 + 30 + 2 x 9.5 + 10 =
  // 79 m; leaving: 5 + 40 + 0.5 x 9.5 + 10 = 59.75 m.
  const Case cases[] = {
      {"before the distance was kept", 180142, 79 * kMetre, 59750000},
      {"the distance kept", 180143, 99 * kMetre, 99 * kMetre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JunctionStandard* s = ReadAt(c.version, regions);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SlipLanes[0].EntryRegions[0].DistanceFromRoundel.DefaultValue, c.entry);
    EXPECT_EQ(s->SlipLanes[0].ExitRegions[1].DistanceFromRoundel.DefaultValue, c.exit);
    DropJunctionStandardFile(&back_);
  }
}

}  // namespace

}  // namespace db_junction_standard_slip_lane_completion_test
}  // namespace
