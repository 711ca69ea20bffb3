// Recalculation of a parking row on straight segments: how many bays fit,
// where they stand, how the leftover length is shared, numbering, the
// layout modes and the rows too long to lay out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ParkingTestSupport.h"
#include "prk/PRK_Layout.h"
#include "prk/PRK_Recalc.h"

namespace {
namespace prk_recalc_test {

namespace {

using parking_test::Records;

constexpr double kPi = std::numbers::pi;

using parking_test::StatusTexts;
using parking_test::watchedRow;
using parking_test::reportingSeen;

class RecalcTest : public parking_test::LayoutTest {};

TEST_F(RecalcTest, SquareBaysFitStrictlyAlongAStraight) {
  struct Case {
    double length;
    size_t bays;
  };
  for (const Case& c : {Case{30000000, 12}, Case{28800000, 11}, Case{28800001, 12}, Case{2400000, 0}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {c.length, 0, 0}});
    ASSERT_EQ(RecalcParkingRow(row), 1);
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
    ASSERT_EQ(bays.size(), c.bays) << c.length;
    for (size_t i = 0; i < bays.size(); ++i) {
      const ParkingBayDetails* bay = bays[i];
      EXPECT_EQ(bay->VertexBayNumber, static_cast<int32_t>(i + 1));
      EXPECT_EQ(bay->Number, static_cast<int32_t>(i + 1));
      for (const ParkingBaySideLine& line : bay->SideLines) {
        EXPECT_NEAR(line.Point.y, 0, 1e-6);
        EXPECT_NEAR(line.Angle, kPi / 2, 1e-12);
        EXPECT_NEAR(line.Length, 4800000, 1e-6);
      }
      EXPECT_NEAR(FarX(bay) - NearX(bay), 2400000, 1e-6);
      if (i > 0) {
        EXPECT_NEAR(NearX(bay), FarX(bays[i - 1]), 1e-6);
      }
    }
    if (!bays.empty()) {
      EXPECT_NEAR(NearX(bays.front()), 0, 1e-6);
      EXPECT_NEAR(c.length - FarX(bays.back()), c.length - 2400000.0 * c.bays, 1e-6);
    }
    DropParkingRow(&row);
  }
}

// Bays of 2.5 m, square and at 60 degrees, against rows just shorter than,
// exactly as long as and just longer than a whole number of bays. A bay is
// counted only while the length left is strictly greater than the bay, so a
// row exactly 20 bays long holds 19 and keeps the 20th bay's length at its
// end. At 60 degrees a bay takes 2.5 m / sin 60 along the row, and side 0,
// leaning back under right-hand traffic, keeps its depth
// 4.8 sin 60 + 2.5 cos 60 divided by tan 60 clear at the row's start.
TEST_F(RecalcTest, ABayFitsOnlyIntoMoreThanItsOwnLength) {
  constexpr double kSine60 = 0.86602540378443865;
  const double along60 = 2500000 / kSine60;
  const double start60 = (4800000 * kSine60 + 2500000 * 0.5) / (kSine60 / 0.5);
  const double fifteen60 = start60 + 15 * along60;  // 46.423 m
  struct Case {
    int32_t angle;
    double length;
    size_t bays;
  };
  const Case cases[] = {
      {90000, 49990000, 19},
      {90000, 50000000, 19},
      {90000, 50010000, 20},
      {60000, fifteen60 - 10000, 14},
      {60000, fifteen60 + 10000, 15},
  };
  standard_->DefaultVehicleClass->DefaultBayWidth = 2500000;
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {c.length, 0, 0}});
    row->Sides[0].Angle = AddAngle(c.angle);
    ASSERT_EQ(RecalcParkingRow(row), 1);
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
    EXPECT_EQ(bays.size(), c.bays) << c.angle << " " << c.length;
    if (c.angle == 90000 && !bays.empty()) {
      EXPECT_NEAR(NearX(bays.front()), 0, 1e-6) << c.length;
      EXPECT_NEAR(FarX(bays.back()), 2500000.0 * c.bays, 1e-6) << c.length;
    }
    if (c.angle == 60000 && !bays.empty()) {
      // The first bay's side line starts after the clearance, at its far
      // corner: the bays lean back.
      const double first = std::min(bays.front()->SideLines[0].Point.x, bays.front()->SideLines[1].Point.x);
      EXPECT_NEAR(first, start60, 1) << c.length;
    }
    DropParkingRow(&row);
  }
}

TEST_F(RecalcTest, StretchableBaysShareTheLeftoverWithTheSegmentEnd) {
  // Every bay stretchable: 13 shares, one of them left at the end.
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  standard_->DefaultBayType->Flags |= kBayTypeStretch;
  RecalcParkingRow(row);
  std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 12u);
  for (ParkingBayDetails* bay : bays) EXPECT_NEAR(FarX(bay) - NearX(bay), 2400000 + 1200000.0 / 13, 1e-6);
  standard_->DefaultBayType->Flags &= ~kBayTypeStretch;

  // One stretchable special bay (the fourth): half the leftover each.
  auto* stretchType = NewParkingLayoutStandardBayType(standard_, standard_->DefaultBayType);
  stretchType->Flags |= kBayTypeStretch;
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  special->BayType = stretchType;
  special->VertexNumber = 1;
  special->BayNumber = 4;
  special->BayCount = 1;
  special->Side = 0;
  RecalcParkingRow(row);
  bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 12u);
  for (size_t i = 0; i < bays.size(); ++i)
    EXPECT_NEAR(FarX(bays[i]) - NearX(bays[i]), i == 3 ? 3000000 : 2400000, 1e-6) << i;
  EXPECT_EQ(bays[3]->BayType, stretchType);
  EXPECT_NEAR(30000000 - FarX(bays.back()), 600000, 1e-6);
}

TEST_F(RecalcTest, EndIslandsKeepTheirClearanceAndTakeAShareEach) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  for (ParkingVertexDetails* vertex : Records<ParkingVertexDetails>(row->Vertices)) vertex->IslandData.Flags = 0x53;
  EXPECT_NEAR(ParkingSegmentStartClearance(row, 0, Records<ParkingVertexDetails>(row->Vertices)[0]), 2100000, 1e-6);
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 10u);
  EXPECT_NEAR(NearX(bays.front()), 3000000, 1e-6);
  EXPECT_NEAR(FarX(bays.back()), 27000000, 1e-6);

  // Without its own island flag a vertex keeps no island clearance.
  Records<ParkingVertexDetails>(row->Vertices)[0]->IslandData.Flags = 0x52;
  RecalcParkingRow(row);
  EXPECT_NEAR(NearX(BaysOf(row, 0).front()), 0, 1e-6);
}

TEST_F(RecalcTest, AngledBaysTakeTheirDepthAndWidthAlongTheRow) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  ParkingLayoutStandardValidAngle* angle = AddAngle(45000);
  row->Sides[0].Angle = angle;
  RecalcParkingRow(row);
  EXPECT_NEAR(row->Sides[0].SideDepth, 5091169, 1);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 7u);
  const double along = 2400000 / std::sin(kPi / 4);
  EXPECT_NEAR(along, 3394113, 1);
  // Right-hand traffic on side 0: the bays lean back against the row, so
  // the start keeps the side depth clear and the end keeps nothing.
  double lowest = 1e300;
  double highest = -1e300;
  for (const ParkingBayDetails* bay : bays) {
    EXPECT_NEAR(std::fabs(bay->SideLines[1].Point.x - bay->SideLines[0].Point.x), along, 1e-6);
    for (const ParkingBaySideLine& line : bay->SideLines) {
      EXPECT_NEAR(line.Angle, 3 * kPi / 4, 1e-12);
      lowest = std::min(lowest, line.Point.x);
      highest = std::max(highest, line.Point.x);
    }
  }
  EXPECT_NEAR(lowest, row->Sides[0].SideDepth, 1e-6);
  EXPECT_NEAR(highest, row->Sides[0].SideDepth + 7 * along, 1e-6);
  // The far bay's outer corner comes back over the row to end within it.
  const ParkingBaySideLine& last = bays.back()->SideLines[1];
  EXPECT_NEAR(last.Point.x + last.Length * std::cos(last.Angle), highest - row->Sides[0].SideDepth, 1e-6);
}

// A 45 degree bay of 4.8 m by 2.4 m on side 0 under right-hand traffic
// leans back (its side lines run at 135 degrees): depth D = 4.8 sin 45 +
// 2.4 cos 45 = 5.0912 m, width along the row w = 2.4 / sin 45 = 3.3941 m.
// Its first side line (end 0, the first-end flag being 0) is D / sin 45 =
// 7.2 m long. With the path-edge mode 1 the bay is a rectangle: its second
// line starts the true width 2.4 m along 45 degrees from the first and is
// (D - 2.4 cos 45) / sin 45 = 4.8 m long; with mode 0 it starts w further
// along the row and is as long as the first.
// Staggered (both sides flowing with the row, interlock 2) the bays are centred on their width:
// the side depth is 4.8 sin 45 + 2.4 cos 45 / 2 = 4.2426 m, the first line
// (D + 2.4 cos 45 / 2) / sin 45 = 7.2 m and the second (D - 2.4 cos 45 / 2)
// / sin 45 = 4.8 m, a rectangle as in mode 1.
TEST_F(RecalcTest, AngledSideLinesFollowThePathEdgeMode) {
  constexpr double kHalfRoot2 = 0.70710678118654752;
  struct Case {
    int32_t edgeMode;
    double secondLength;
    double secondDx, secondDy;  // from the first line's start
    bool staggered = false;
  };
  for (const Case& c : {Case{1, 4800000, 2400000 * kHalfRoot2, 2400000 * kHalfRoot2},
                        Case{0, 7200000, 2400000 / kHalfRoot2, 0},
                        Case{1, 4800000, 2400000 * kHalfRoot2, 2400000 * kHalfRoot2, true}}) {
    SCOPED_TRACE(c.staggered ? "staggered" : "one side");
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, c.staggered);
    row->Sides[0].Angle = AddAngle(45000);
    row->Sides[1].Angle = row->Sides[0].Angle;
    row->BayPathEdgeMode = c.edgeMode;
    if (c.staggered) {
      // Both sides flow with the row and lean alike: they stagger.
      row->BayInterlockMode = 2;
      row->Sides[0].DirectionOfTravel = row->Sides[1].DirectionOfTravel = 1;
    }
    RecalcParkingRow(row);
    if (c.staggered) {
      EXPECT_EQ(GetParkingRowLayoutMode(row), 2);
      EXPECT_NEAR(row->Sides[0].SideDepth, 4242641, 1);
    }
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
    ASSERT_FALSE(bays.empty()) << c.edgeMode;
    for (const ParkingBayDetails* bay : bays) {
      const ParkingBaySideLine& first = bay->SideLines[0];
      const ParkingBaySideLine& second = bay->SideLines[1];
      EXPECT_NEAR(first.Length, 7200000, 1e-3) << c.edgeMode;
      EXPECT_NEAR(second.Length, c.secondLength, 1e-3) << c.edgeMode;
      EXPECT_NEAR(second.Point.x - first.Point.x, c.secondDx, 1e-3) << c.edgeMode;
      EXPECT_NEAR(second.Point.y - first.Point.y, c.secondDy, 1e-3) << c.edgeMode;
      EXPECT_NEAR(first.Angle, 3 * kPi / 4, 1e-12);
      EXPECT_NEAR(second.Angle, 3 * kPi / 4, 1e-12);
    }
    DropParkingRow(&row);
  }
}

TEST_F(RecalcTest, BaysLyingAlongTheRowKeepTheirWidthUndivided) {
  // A bay angle of 180 degrees has no sine to divide by: the width along the
  // row is the bay's own width.
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  row->Sides[0].Angle = AddAngle(180000);
  ASSERT_EQ(RecalcParkingRow(row), 1);
  EXPECT_EQ(row->Sides[0].SinBayAngle, 0);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 12u);
  for (const ParkingBayDetails* bay : bays)
    for (const ParkingBaySideLine& line : bay->SideLines) {
      EXPECT_TRUE(std::isfinite(line.Point.x));
      EXPECT_TRUE(std::isfinite(line.Length));
    }
  for (size_t i = 1; i < bays.size(); ++i) EXPECT_NEAR(NearX(bays[i]) - NearX(bays[i - 1]), 2400000, 1e-6) << i;
}

TEST_F(RecalcTest, NumberingRunsOverBothSidesFromTheirStartNumbers) {
  struct Case {
    int32_t start0;
    int32_t start1;
    int32_t first0;  // numbers of side 0's first and last bay in row order
    int32_t last0;
    int32_t first1;
    int32_t last1;
  };
  for (const Case& c : {Case{10, 0, 10, 21, 22, 33}, Case{-5, 0, 16, 5, 17, 28}, Case{0, 100, 1, 12, 100, 111},
                        Case{0, -1, 1, 12, 12, 1}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    row->Sides[0].StartBayNumber = c.start0;
    row->Sides[1].StartBayNumber = c.start1;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> side0 = BaysOf(row, 0);
    const std::vector<ParkingBayDetails*> side1 = BaysOf(row, 1);
    ASSERT_EQ(side0.size(), 12u);
    ASSERT_EQ(side1.size(), 12u);
    EXPECT_EQ(side0.front()->Number, c.first0) << c.start0 << " " << c.start1;
    EXPECT_EQ(side0.back()->Number, c.last0) << c.start0 << " " << c.start1;
    EXPECT_EQ(side1.front()->Number, c.first1) << c.start0 << " " << c.start1;
    EXPECT_EQ(side1.back()->Number, c.last1) << c.start0 << " " << c.start1;
    DropParkingRow(&row);
  }
}

// Over several segments the numbers run vertex by vertex: forwards from the
// start number in row order, or with a negative start number from the row's
// end back to its start; the other side carries on from there.
TEST_F(RecalcTest, NumberingRunsVertexByVertexOverEverySegment) {
  for (const int32_t start0 : {1, -1}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {60000000, 0, 0}, {90000000, 0, 0}}, true);
    row->Sides[0].StartBayNumber = start0;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> side0 = BaysOf(row, 0);
    const std::vector<ParkingBayDetails*> side1 = BaysOf(row, 1);
    ASSERT_GE(side0.size(), 30u);
    ASSERT_GE(side1.size(), 30u);
    // Bays of three segments, each segment's bays together.
    ASSERT_NE(side0.front()->Vertex, side0.back()->Vertex);
    const int32_t n0 = static_cast<int32_t>(side0.size());
    const int32_t n1 = static_cast<int32_t>(side1.size());
    for (int32_t i = 0; i < n0; ++i) EXPECT_EQ(side0[i]->Number, start0 > 0 ? 1 + i : n0 - i) << start0 << " " << i;
    for (int32_t i = 0; i < n1; ++i) EXPECT_EQ(side1[i]->Number, n0 + 1 + i) << start0 << " " << i;
    DropParkingRow(&row);
  }
}

TEST_F(RecalcTest, UnnumberedBaysAreSkippedByTheCounter) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  auto* unnumbered = NewParkingLayoutStandardBayType(standard_, standard_->DefaultBayType);
  unnumbered->Flags |= kBayTypeUnnumbered;
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  special->BayType = unnumbered;
  special->VertexNumber = 1;
  special->BayNumber = 2;
  special->BayCount = 2;
  special->Side = -1;
  RecalcParkingRow(row);
  std::vector<int32_t> numbers;
  for (const ParkingBayDetails* bay : BaysOf(row, 0)) numbers.push_back(bay->Number);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(RecalcTest, TheLayoutModeFollowsTheInterlockAndTheSides) {
  ParkingLayoutStandardValidAngle* angle45 = AddAngle(45000);
  struct Case {
    const char* name;
    int32_t interlock;
    int32_t footpath;
    bool angled;
    int32_t edgeMode;
    int32_t direction1;  // side 1's direction of travel
    int32_t against1;
    int32_t side0Enabled;
    int32_t mode;
  };
  const Case cases[] = {
      {"centred with footpath", 3, 2000000, false, 0, 0, 0, 1, 1},
      {"centred square", 3, 0, false, 0, 0, 0, 1, 3},
      {"alternating square", 7, 0, false, 0, 0, 0, 1, 7},
      {"centred angled alike", 3, 0, true, 0, 1, 0, 1, 1},
      {"centred angled opposite", 3, 0, true, 0, 0, 0, 1, 3},
      {"staggered alike", 2, 0, true, 1, 1, 0, 1, 2},
      {"staggered opposite flow, alike lean", 2, 0, true, 1, 0, 0, 1, 1},
      {"staggered opposite flow and lean", 2, 0, true, 1, 0, 1, 1, 2},
      {"staggered square", 2, 0, false, 1, 1, 0, 1, 1},
      {"staggered path-edge 0", 2, 0, true, 0, 1, 0, 1, 1},
      {"side 0 disabled", 1, 0, false, 0, 0, 0, 0, 0},
      {"independent", 0, 0, false, 0, 0, 0, 0, 0},
  };
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  for (const Case& c : cases) {
    row->BayInterlockMode = c.interlock;
    row->FootPathWidth = c.footpath;
    row->BayPathEdgeMode = c.edgeMode;
    row->Sides[0].Angle = row->Sides[1].Angle = c.angled ? angle45 : standard_->DefaultAngle;
    row->Sides[0].DirectionOfTravel = 1;
    row->Sides[1].DirectionOfTravel = c.direction1;  // 0: automatic, opposite to side 0 here
    row->Sides[1].BaysAngledAgainstFlow = c.against1;
    row->Sides[0].Enabled = c.side0Enabled;
    EXPECT_EQ(GetParkingRowLayoutMode(row), c.mode) << c.name;
  }
  EXPECT_EQ(GetParkingRowLayoutMode(nullptr), 0);
}

TEST_F(RecalcTest, CentredSquareBaysGiveEachSideHalfTheirLength) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  row->BayInterlockMode = 3;
  RecalcParkingRow(row);
  EXPECT_NEAR(row->Sides[0].SideDepth, 2400000, 1e-6);
  EXPECT_NEAR(row->Sides[1].SideDepth, 2400000, 1e-6);
  EXPECT_EQ(row->BothSidesForced, 1);
  const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
  ASSERT_EQ(bays.size(), 12u);
  // One column across the row line, the side lines centred on it.
  for (const ParkingBayDetails* bay : bays) {
    EXPECT_EQ(ParkingBaySide(bay), 0);
    EXPECT_NEAR(bay->SideLines[0].Point.y, -2400000, 1e-6);
    EXPECT_NEAR(bay->SideLines[0].Length, 4800000, 1e-6);
  }
}

TEST_F(RecalcTest, AlternatingBaysStartOnTheirSideAndCarryOnAcrossSegments) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {6000000, 0, 0}, {13000000, 0, 0}}, true);
  row->BayInterlockMode = 7;
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
  std::vector<int32_t> sides;
  std::vector<int32_t> positions;
  for (const ParkingBayDetails* bay : bays) {
    sides.push_back(ParkingBaySide(bay));
    positions.push_back(bay->VertexBayNumber);
  }
  // Two bays on the 6 m segment (side 1, side 0), two on the 7 m one going
  // on from side 1; the bays of a pair share their position.
  EXPECT_EQ(sides, (std::vector<int32_t>{1, 0, 1, 0}));
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 1, 1, 1}));
  // Each bay spans both sides of the row line.
  for (const ParkingBayDetails* bay : bays) {
    const ParkingBaySideLine& line = bay->SideLines[0];
    const double endY = line.Point.y + line.Length * std::sin(line.Angle);
    EXPECT_NEAR(std::fabs(line.Point.y), 2400000, 1e-6);
    EXPECT_NEAR(line.Point.y + endY, 0, 1e-6);
  }
}

// A 2.7 m segment whose first side-0 bay is made 3 m wide: starting on side
// 0 nothing fits (3 m is not less than 2.7 m). With retry the run starts once
// more on side 1, whose 2.4 m bay fits; the next side-0 bay does not (0.3 m
// left), so one bay stands on side 1 from the row's start, and the side after
// it, 0, comes next. Without retry the segment stays empty.
TEST_F(RecalcTest, AnAlternatingSegmentThatTakesNoBayIsRetriedFromTheOtherSide) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {2700000, 0, 0}}, true);
  row->BayInterlockMode = 6;
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  special->VertexNumber = 1;
  special->BayNumber = 1;
  special->BayCount = 1;
  special->Side = 0;
  special->Width = 3000000;
  RecalcParkingRow(row);
  ParkingVertexDetails* vertex = VertexOf(row, 0);
  struct Case {
    const char* name;
    int32_t retry, startSide;
    int32_t made, next;
  };
  const Case cases[] = {
      {"from side 0 with retry", 1, 0, 1, 0},
      {"from side 0 without retry", 0, 0, 0, 0},
      {"from side 1 with retry", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Records<ParkingBayDetails>(row->Bays).size();
    int32_t made = 0;
    int32_t next = -1;
    EXPECT_EQ(LayoutAlternatingBaysOnStraight(row, vertex, &made, c.retry, c.startSide, &next), 1);
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(next, c.next);
    const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
    ASSERT_EQ(bays.size(), before + c.made);
    if (c.made == 1) {
      const ParkingBayDetails* bay = bays.back();
      EXPECT_EQ(ParkingBaySide(bay), 1);
      EXPECT_EQ(bay->VertexBayNumber, 1);
      EXPECT_NEAR(NearX(bay), 0, 1e-6);
      EXPECT_NEAR(FarX(bay), 2400000, 1e-6);
    }
  }
}

TEST_F(RecalcTest, AlignedSidesStandOppositeEachOther) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  row->BayInterlockMode = 1;
  row->Sides[0].StartCurbAngle = 60000;  // side 0 starts slanted and so later than side 1
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> side0 = BaysOf(row, 0);
  const std::vector<ParkingBayDetails*> side1 = BaysOf(row, 1);
  ASSERT_FALSE(side0.empty());
  ASSERT_EQ(side1.size(), 12u);
  EXPECT_LT(side0.size(), side1.size());
  // Side 0's bays stand in side 1's columns, the later ones of them.
  const size_t skipped = side1.size() - side0.size();
  for (size_t i = 0; i < side0.size(); ++i) EXPECT_NEAR(NearX(side0[i]), NearX(side1[i + skipped]), 1e-6) << i;
}

TEST_F(RecalcTest, AStaggeredRowMeetingAnArcStopsBeingStaggered) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {30000000, 40000000, 0}}, true);
  row->Sides[0].Angle = row->Sides[1].Angle = AddAngle(45000);
  row->Sides[1].DirectionOfTravel = row->Sides[0].DirectionOfTravel = 1;
  row->BayInterlockMode = 2;
  RecalcParkingRow(row);
  EXPECT_EQ(row->BayInterlockMode, 2);
  EXPECT_EQ(row->BayPathEdgeMode, 1);
  // The two sides stand half a bay apart on the straight.
  const std::vector<ParkingBayDetails*> side0 = BaysOf(row, 0);
  const std::vector<ParkingBayDetails*> side1 = BaysOf(row, 1);
  ASSERT_FALSE(side0.empty());
  ASSERT_FALSE(side1.empty());
  Records<ParkingVertexDetails>(row->Vertices)[1]->Bulge = 0.5;
  RecalcParkingRow(row);
  EXPECT_EQ(row->BayInterlockMode, 0);
}

TEST_F(RecalcTest, AStaggeredSideCountedOnceOnASegmentGetsNoBay) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {6000000, 0, 0}}, true);
  row->Sides[0].Angle = row->Sides[1].Angle = AddAngle(45000);
  row->Sides[1].DirectionOfTravel = row->Sides[0].DirectionOfTravel = 1;
  row->BayInterlockMode = 2;
  ASSERT_EQ(RecalcParkingRow(row), 1);
  ASSERT_EQ(GetParkingRowLayoutMode(row), 2);
  int32_t made = 0;
  LayoutStaggeredBaysOnStraight(row, Records<ParkingVertexDetails>(row->Vertices)[0], &made);
  EXPECT_EQ(made, 0);
}

// Staggered bays of 2.4 m on a 30 m straight, by hand: the steps go half a
// bay at a time, 0, 1.2, 2.4 ... 28.8 m, side 0 first; each side's last
// counted bay (side 0 at 28.8 m, side 1 at 27.6 m) is not placed, so side 0
// keeps 12 bays and side 1 11, and they reach 28.8 m. Stretchable bays share
// the 1.2 m left over in 23 + 1 shares of 0.05 m: each grows to 2.45 m and
// still abuts its neighbours on its own side, half a bay (1.2 m) from the
// other side's.
TEST_F(RecalcTest, StaggeredBaysAbutOnTheirSideHalfABayFromTheOther) {
  struct Case {
    bool stretch;
    double width;  // metres
  };
  for (const Case& c : {Case{false, 2.4}, Case{true, 2.45}}) {
    SCOPED_TRACE(c.stretch ? "stretchable" : "fixed");
    if (c.stretch) standard_->DefaultBayType->Flags |= kBayTypeStretch;
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    ASSERT_EQ(RecalcParkingRow(row), 1);
    while (auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head)) DropParkingBayDetails(&bay);
    int32_t made = 0;
    LayoutStaggeredBaysOnStraight(row, VertexOf(row, 0), &made);
    EXPECT_EQ(made, 23);
    const std::vector<ParkingBayDetails*> sides[2] = {BaysOf(row, 0), BaysOf(row, 1)};
    ASSERT_EQ(sides[0].size(), 12u);
    ASSERT_EQ(sides[1].size(), 11u);
    for (int32_t side : {0, 1})
      for (size_t k = 0; k < sides[side].size(); ++k) {
        const ParkingBayDetails* bay = sides[side][k];
        const double near = (side == 0 ? 0 : 1.2) + k * c.width;
        EXPECT_NEAR(NearX(bay), near * 1e6, 1e-3) << side << " " << k;
        EXPECT_NEAR(FarX(bay), (near + c.width) * 1e6, 1e-3) << side << " " << k;
      }
    DropParkingRow(&row);
  }
  standard_->DefaultBayType->Flags &= ~kBayTypeStretch;
}

// The bay counts after a recalculation, by hand: bays 2.4 m wide fit
// strictly along a straight, so a row of 30 m holds 12 a side (12.5 would
// fit) and one of 12 m holds 4 a side (5 would only just fit). Each bay of
// the drawing counts once, also while a working copy of a row (a drag's
// copy) stands beside it.
TEST_F(RecalcTest, BayCountsOfOneRowAndOfTwoCountEachBayOnce) {
  ParkingRowDetails* first = Row({{0, 0, 0}, {30000000, 0, 0}});
  ASSERT_EQ(RecalcParkingRow(first), 1);
  ASSERT_FALSE(StatusTexts().empty());
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 12");

  ParkingRowDetails* second = Row({{0, 20000000, 0}, {12000000, 20000000, 0}}, true);
  ASSERT_EQ(RecalcParkingRow(second), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 8, bays in drawing 20");
  ASSERT_EQ(RecalcParkingRow(first), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 20");

  // A drag's working copy of the first row, recalculated at each sample; at
  // the end the result goes to the row itself while the copy still stands.
  ParkingRowDetails* copy = NewRow(nullptr);
  ASSERT_EQ(CloneParkingRow(copy, first, 1, 1, 0), 1);
  ASSERT_EQ(RecalcParkingRow(copy), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 20");
  ASSERT_EQ(RecalcParkingRow(first), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 20");
  ASSERT_EQ(RecalcParkingRow(second), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 8, bays in drawing 20");
  DropParkingRow(&copy);
  ASSERT_EQ(RecalcParkingRow(first), 1);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 20");
}

TEST_F(RecalcTest, RowsWithoutSegmentsOrWithTooLongOnesGetNoBays) {
  ParkingRowDetails* single = Row({{0, 0, 0}});
  watchedRow = single;
  ASSERT_EQ(RecalcParkingRow(single), 1);
  EXPECT_EQ(single->Bays.Head, nullptr);
  ASSERT_FALSE(StatusTexts().empty());
  EXPECT_EQ(StatusTexts().back().rfind(u"Bays in row 0,", 0), 0u);
  EXPECT_EQ(reportingSeen, 1);
  EXPECT_EQ(single->ReportingBayCounts, 0);

  struct Case {
    double factor;
    double length;
  };
  for (const Case& c : {Case{0, 2000000001}, Case{0.001, 2000001}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {c.length, 0, 0}, {c.length, 1000, 0}});
    row->HostData.DBUToDUFactorDistance = c.factor;
    for (ParkingVertexDetails* vertex : Records<ParkingVertexDetails>(row->Vertices)) vertex->Number = 9;
    // Calculated records of an earlier recalculation are dropped.
    CreateParkingBayDetails(row);
    CreateParkingPolygonDetails(row);
    StatusTexts().clear();
    ASSERT_EQ(RecalcParkingRow(row), 1);
    EXPECT_EQ(row->Bays.Head, nullptr) << c.factor;
    EXPECT_EQ(row->Polygons.Head, nullptr) << c.factor;
    ASSERT_EQ(StatusTexts().size(), 1u);
    EXPECT_EQ(StatusTexts()[0], u"ERROR: Row not calculated as a segment is longer than 2km.");
    std::vector<int32_t> numbers;
    for (ParkingVertexDetails* vertex : Records<ParkingVertexDetails>(row->Vertices)) numbers.push_back(vertex->Number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
    // Just within the limit the row is laid out.
    Records<ParkingVertexDetails>(row->Vertices)[1]->Point.x = c.length - (c.factor ? 2 : 2000);
    Records<ParkingVertexDetails>(row->Vertices)[2]->Point.x = c.length - (c.factor ? 2 : 2000);
    RecalcParkingRow(row);
    EXPECT_NE(row->Bays.Head, nullptr) << c.factor;
    DropParkingRow(&row);
  }
}

TEST_F(RecalcTest, SharingBaysKeepOneZoneBetweenThem) {
  ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
  ASSERT_NE(zone, nullptr);
  zone->Flags |= kSafetyZoneShared;
  zone->PassangerSafetyZoneWidth = 500000;
  zone->DriverSafetyZoneWidth = 600000;
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  // 2.4 m + 0.5 m before + 0.6 m after for the first, then 2.4 m + 0.6 m.
  ASSERT_EQ(bays.size(), 9u);
  EXPECT_NEAR(bays[0]->SideLines[0].SafetyZoneCurbWidth, 500000, 1e-6);
  EXPECT_EQ(bays[0]->SideLines[0].SafetyZoneShaired, 0);
  EXPECT_EQ(bays[0]->SideLines[1].SafetyZoneShaired, 1);
  EXPECT_NEAR(bays[1]->SideLines[0].SafetyZoneCurbWidth, 0, 1e-6);  // 500,000 less 600,000, not below 0
  EXPECT_EQ(bays[1]->SideLines[0].SafetyZoneShaired, 1);
  EXPECT_NEAR(NearX(bays[1]) - FarX(bays[0]), 600000, 1e-6);
  EXPECT_EQ(bays.back()->SideLines[1].SafetyZoneShaired, 0);
}

TEST_F(RecalcTest, SegmentsWithoutNextVertexOrOnDisabledSidesMakeNoBays) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  RecalcParkingRow(row);
  const std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(row->Vertices);
  int32_t made = 0;
  EXPECT_EQ(LayoutSideBaysOnStraight(row, 0, vertices[1], &made), 1);
  EXPECT_EQ(LayoutSideBaysOnStraight(row, 1, vertices[0], &made), 1);
  EXPECT_EQ(LayoutAlignedBaysOnStraight(row, vertices[0], &made), 1);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(LayoutSideBaysOnStraight(row, 0, vertices[0], &made), 1);
  EXPECT_EQ(made, 12);
}

TEST_F(RecalcTest, ACorruptBayWidthMakesNoBays) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  standard_->DefaultBayType->Flags |= kBayTypeOwnWidth;
  standard_->DefaultBayType->BayWidth = 1;  // one micrometre
  RecalcParkingRow(row);
  EXPECT_EQ(row->Bays.Head, nullptr);
}

TEST_F(RecalcTest, SidePointsAndBoxPointsFollowTheBay) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  RecalcParkingRow(row);
  ParkingBayDetails* bay = BaysOf(row, 0)[1];  // from x 2.4 m to 4.8 m
  bay->SideLines[0].SafetyZoneCurbWidth = 300000;
  sPoint start{};
  sPoint end{};
  ASSERT_EQ(GetBaySidePoints(row, bay, 0, 100000, 1, 200000, &start, 500000, &end), 1);
  EXPECT_NEAR(start.x, 2400000 - 400000, 1e-6);
  EXPECT_NEAR(start.y, -200000, 1e-6);
  EXPECT_NEAR(end.x, 2000000, 1e-6);
  EXPECT_NEAR(end.y, 5300000, 1e-6);
  ASSERT_EQ(GetBaySidePoints(row, bay, 1, 100000, 0, 0, &start, 0, &end), 1);
  EXPECT_NEAR(start.x, 4900000, 1e-6);
  EXPECT_NEAR(end.y, 4800000, 1e-6);
  sPoint front{};
  sPoint back{};
  ASSERT_EQ(GetBayBoxPoints(row, bay, 1000000, &front, 500000, &back), 1);
  EXPECT_NEAR(front.x, 3600000, 1e-6);
  EXPECT_NEAR(front.y, 1000000, 1e-6);
  EXPECT_NEAR(back.y, 4300000, 1e-6);
  EXPECT_EQ(GetBaySidePoints(row, nullptr, 0, 0, 0, 0, &start, 0, &end), -1);
  EXPECT_EQ(GetBaySidePoints(row, bay, 2, 0, 0, 0, &start, 0, &end), -1);
}

TEST_F(RecalcTest, SideValuesGiveTheFootpathDepthAndTheAisleOfTheTravel) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  row->FootPathWidth = 2000000;
  row->Sides[1].DirectionOfTravel = 1;
  RecalcParkingRow(row);
  struct Case {
    int32_t side;
    int32_t enabled;
    double footpath;
    double depth;
    double aisle;
  };
  // Two sides share the footpath; side 0 travels both ways, side 1 one way.
  for (const Case& c : {Case{0, 1, 1000000, 4800000, 6000000}, Case{1, 1, 1000000, 4800000, 5000000},
                        Case{1, 0, 0, 0, 0}}) {
    row->Sides[c.side].Enabled = c.enabled;
    double footpath = -1;
    double depth = -1;
    double aisle = -1;
    ASSERT_EQ(GetParkingRowSideValues(row, c.side, &footpath, &depth, &aisle), 1);
    EXPECT_NEAR(footpath, c.footpath, 1e-6) << c.side << c.enabled;
    EXPECT_NEAR(depth, c.depth, 1e-6) << c.side << c.enabled;
    EXPECT_NEAR(aisle, c.aisle, 1e-6) << c.side << c.enabled;
  }
  EXPECT_EQ(GetParkingRowSideValues(row, 2, nullptr, nullptr, nullptr), -1);
  // Angled bays give an aisle width along the row.
  row->Sides[0].Angle = AddAngle(30000);
  EXPECT_NEAR(ParkingSideAisleWidth(row, 0), 6000000 / std::sin(kPi / 6), 1e-6);
}

TEST_F(RecalcTest, CornerPointsLieOnTheSlantedCurbLine) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  row->Sides[0].StartCurbAngle = 60000;
  RecalcParkingRow(row);
  ParkingVertexDetails* first = VertexOf(row, 0);
  double relative = 0;
  EXPECT_NEAR(ParkingCornerLineAngle(row, first, 0, &relative, nullptr), kPi / 3, 1e-12);
  EXPECT_NEAR(relative, kPi / 3, 1e-12);
  sPoint inner{};
  sPoint outer{};
  ParkingInnerCornerPoint(row, first, 0, &inner);
  ParkingOuterCornerPoint(row, first, 0, &outer);
  EXPECT_NEAR(inner.x, 0, 1e-6);
  EXPECT_NEAR(outer.y, 4800000, 1e-6);
  EXPECT_NEAR(outer.x, 4800000 / std::tan(kPi / 3), 1e-6);
  sPoint handle{};
  ParkingCornerHandlePoints(row, first, 0, &handle, nullptr);
  EXPECT_NEAR(handle.y, 4800000 * 4.0 / 3.0, 1e-6);
  // The first bay starts where the slanted line leaves the bays' outer edge.
  EXPECT_NEAR(NearX(BaysOf(row, 0).front()), outer.x, 1e-6);
}

// At a bend the corner line halves the turn. A row east from the origin
// that turns at (30 m, 0) to run north (left) or south (right): b is the
// bisector against the incoming direction 0, pi/4 for the left turn and
// 3pi/4 for the right. Side 1 (right of the row) leans b back from the row,
// side 0 (left) pi - b forward: left turn side 0 at 3pi/4 (into the turn),
// side 1 at -pi/4; right turn side 0 at pi/4, side 1 at -3pi/4 (into it).
TEST_F(RecalcTest, TheCornerLineAtABendHalvesTheTurn) {
  struct Case {
    const char* name;
    double turnY;  // metres north of the bend where the row ends
    int32_t side;
    double absolute;
    double relative;
  };
  const Case cases[] = {
      {"left turn, side 0", 30, 0, 3 * kPi / 4, 3 * kPi / 4},
      {"left turn, side 1", 30, 1, -kPi / 4, kPi / 4},
      {"right turn, side 0", -30, 0, kPi / 4, kPi / 4},
      {"right turn, side 1", -30, 1, -3 * kPi / 4, 3 * kPi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {30000000, c.turnY * 1000000, 0}});
    double relative = 0;
    EXPECT_NEAR(ParkingCornerLineAngle(row, VertexOf(row, 1), c.side, &relative, nullptr), c.absolute, 1e-12);
    EXPECT_NEAR(relative, c.relative, 1e-12);
    DropParkingRow(&row);
  }
}

// ---------------------------------------------------------------------------
// Rows of an edited standard

std::vector<void*>& Opened() {
  static std::vector<void*> opened;
  return opened;
}
std::vector<ParkingRowDetails*>& Saved() {
  static std::vector<ParkingRowDetails*> saved;
  return saved;
}
void* erasedRow = nullptr;
int32_t RecordOpen(void* object) {
  Opened().push_back(object);
  return 1;
}
int32_t RecordSave(ParkingRowDetails* row) {
  Saved().push_back(row);
  return 1;
}
int32_t ErasedOne(CorvaldCadEntity* object, int32_t) { return object == erasedRow ? 1 : 0; }

TEST_F(RecalcTest, AnEditedStandardRecalculatesTheRowsUsingIt) {
  Opened().clear();
  Saved().clear();
  StoreSlot<slot::OpenCorvaldCadEntityForEdit>(Settings, RecordOpen);
  StoreSlot<slot::SaveParkingRowToDrawing>(Settings, RecordSave);
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, ErasedOne);
  ParkingRowDetails* using1 = Row({{0, 0, 0}, {30000000, 0, 0}});
  ParkingRowDetails* using2 = Row({{0, 0, 0}, {10000000, 0, 0}});
  ParkingRowDetails* internal = Row({{0, 0, 0}, {30000000, 0, 0}});
  internal->HostData.IsInternal = 1;
  ParkingRowDetails* erased = Row({{0, 0, 0}, {30000000, 0, 0}});
  erasedRow = erased;
  ParkingLayoutStandard* other = PoolStandard();
  ParkingRowDetails* elsewhere = NewRow(other);
  CreateParkingVertexDetails(elsewhere);

  standard_->DefaultVehicleClass->DefaultBayWidth = 3000000;
  ASSERT_EQ(UpdateStandardsParkingRows(standard_), 1);
  EXPECT_EQ(Opened(), (std::vector<void*>{using1, using2}));
  EXPECT_EQ(Saved(), (std::vector<ParkingRowDetails*>{using1, using2}));
  EXPECT_EQ(BaysOf(using1, 0).size(), 9u);
  EXPECT_EQ(BaysOf(using2, 0).size(), 3u);
  EXPECT_EQ(internal->Bays.Head, nullptr);
  EXPECT_EQ(erased->Bays.Head, nullptr);
  EXPECT_EQ(UpdateStandardsParkingRows(nullptr), -1);
  erasedRow = nullptr;
}

}  // namespace

}  // namespace prk_recalc_test
}  // namespace
