// A junction standard read from files that kept the arm as one flat run of
// both sides: taper lengths become ratios per metre of flare or kerb offset,
// a side's width is made up from its lanes and flare, the exit lane width of
// the oldest files is the entry's, the deviation offset of files without one
// is half a metre; and the stripes and cross-fall transitions of older files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "db/DB_JunctionStandards.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using testing_support::EngineTest;

DesignStandardsValue Default(int32_t value) { return {0x2, 0, 0, value}; }

class StandardOlderArmFormTest : public EngineTest {
 protected:
  // A roundabout standard of a 50 m circle: island 30 m, apron 2 m, two
  // lanes of 4 m, no kerb or inside offset.
  static JunctionStandard* Make(LibraryStandardFile* file) {
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    if (!s) return nullptr;
    s->Island.CentreIslandDiameter = Default(30000000);
    s->Island.ApronWidth = Default(2000000);
    s->Island.CirculatoryLanes = Default(2);
    s->Island.CirculatoryLaneWidth[0] = s->Island.CirculatoryLaneWidth[1] = Default(4000000);
    s->Island.InscribedDiameter = Default(50000000);
    return s;
  }
  // The file written as the version's layout and read back.
  static JunctionStandard* ReadAs(LibraryStandardFile* file, int32_t version, LibraryStandardFile** back) {
    BufferWriter out;
    out.writer.DataVersion = version;
    EXPECT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    *back = NewJunctionStandardFile(nullptr, u"");
    ByteReader in(out.Finish(), 0);
    EXPECT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, *back), 1) << version;
    return static_cast<JunctionStandard*>((*back)->Items.Head);
  }
};

TEST_F(StandardOlderArmFormTest, TaperLengthsBecomeRatiosAndWidthsAreMadeUpFromTheLanes) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Flat");
  JunctionStandard* s = Make(file);
  ASSERT_NE(s, nullptr);
  DesignStandard_JunctionArmSideSettings& entry = s->Arm.Entry;
  DesignStandard_JunctionArmSideSettings& exit = s->Arm.Exit;
  // Entry: two lanes of 3.65 m and a flare 25 m long, 3.5 m wide, tapering
  // 1 in 7 (filed as 24.5 m); a minimum taper but no minimum width. Kerb
  // offset 0.5 m, its taper 1 in 12 (filed as 6 m).
  entry.Lanes = Default(2);
  entry.LaneWidth = Default(3000000);
  entry.MultiLaneWidth = Default(3650000);
  entry.Width = Default(1);
  entry.FlareLaneLength = Default(25000000);
  entry.FlareLaneWidth = Default(3500000);
  entry.FlareLaneTaperLengthRatio = {0x2 | 0x4 | 0x8, 5000, 9000, 7000};
  entry.FlareLaneWidth.MaxValue = 4000000;
  entry.FlareLaneWidth.ValueBits |= 0x8;
  entry.CurbOffset = Default(500000);
  entry.CurbTaperLengthRatio = Default(12000);
  entry.RoadLaneWidth = Default(3650000);
  // Exit: one lane of 4 m, no flare; no kerb offset, so its kerb taper
  // ratio falls back to 10 whatever it held.
  exit.Lanes = Default(1);
  exit.LaneWidth = Default(4000000);
  exit.Width = Default(1);
  exit.CurbTaperLengthRatio = Default(3000);
  exit.RoadLaneWidth = Default(3300000);
  s->Arm.DeviationPointOffset = Default(2000000);

  struct Case {
    const char* name;
    int32_t version;
    int32_t exitRoadLaneWidth;
    int32_t deviationOffset;
    int32_t entryKerbTaper, exitKerbTaper;
  };
  // Below 160009 no kerb values are filed: the kerb taper ratios are 10.
  const Case cases[] = {
      {"the oldest flat form", 89000, 3650000, 500000, 10000, 10000},
      {"kerb values, no deviation offset", 160010, 3300000, 500000, 12000, 10000},
      {"a deviation offset, kerb tapers as lengths", 180100, 3300000, 2000000, 12000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* back = nullptr;
    JunctionStandard* read = ReadAs(file, c.version, &back);
    ASSERT_NE(read, nullptr);
    const DesignStandard_JunctionArmSideSettings& e = read->Arm.Entry;
    const DesignStandard_JunctionArmSideSettings& x = read->Arm.Exit;
    EXPECT_EQ(e.FlareLaneTaperLengthRatio.DefaultValue, 7000);
    EXPECT_EQ(e.FlareLaneTaperLengthRatio.ValueBits, 0x2);
    EXPECT_EQ(e.FlareLaneTaperLengthRatio.MinValue, 0);
    EXPECT_EQ(e.FlareLaneTaperLengthRatio.MaxValue, 0);
    EXPECT_EQ(x.FlareLaneTaperLengthRatio.DefaultValue, 50000);
    EXPECT_EQ(e.Width.DefaultValue, 2 * 3650000 + 3500000);
    EXPECT_EQ(x.Width.DefaultValue, 4000000);
    EXPECT_EQ(e.RoadLaneWidth.DefaultValue, 3650000);
    EXPECT_EQ(x.RoadLaneWidth.DefaultValue, c.exitRoadLaneWidth);
    EXPECT_EQ(read->Arm.DeviationPointOffset.DefaultValue, c.deviationOffset);
    EXPECT_EQ(e.CurbTaperLengthRatio.DefaultValue, c.entryKerbTaper);
    EXPECT_EQ(x.CurbTaperLengthRatio.DefaultValue, c.exitKerbTaper);
    DropJunctionStandardFile(&back);
  }
  DropJunctionStandardFile(&file);
}

TEST_F(StandardOlderArmFormTest, StripeLengthsAndTransitionModesOfOlderFiles) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Stripes");
  JunctionStandard* s = Make(file);
  ASSERT_NE(s, nullptr);
  s->RumbleStrips[1].OuterOffset = Default(6000000);
  s->RumbleStrips[1].InnerOffset = Default(2000000);
  s->RumbleStrips[1].Length = Default(9000000);
  s->SpeedStripes[4].OuterOffset = Default(5000000);
  s->SpeedStripes[4].InnerOffset = Default(4500000);
  s->SpeedStripes[4].Length = Default(8000000);
  s->SurfaceLevels.EntryTransitionMode = 1;
  s->SurfaceLevels.ExitTransitionMode = 2;
  struct Case {
    const char* name;
    int32_t version;
    int32_t rumbleLength, stripeLength;
    int32_t entryMode, exitMode;
  };
  const Case cases[] = {
      {"stripes measured between their offsets", 160006, 4000000, 500000, 3, 3},
      {"stripe lengths filed, no transition modes", 160007, 9000000, 8000000, 3, 3},
      {"transition modes filed", 180202, 9000000, 8000000, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* back = nullptr;
    JunctionStandard* read = ReadAs(file, c.version, &back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->RumbleStrips[1].Length.DefaultValue, c.rumbleLength);
    EXPECT_EQ(read->SpeedStripes[4].Length.DefaultValue, c.stripeLength);
    EXPECT_EQ(read->SurfaceLevels.EntryTransitionMode, c.entryMode);
    EXPECT_EQ(read->SurfaceLevels.ExitTransitionMode, c.exitMode);
    DropJunctionStandardFile(&back);
  }
  DropJunctionStandardFile(&file);
}

}  // namespace
