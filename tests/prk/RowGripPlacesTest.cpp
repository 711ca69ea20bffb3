// Where a parking row's grips lie, with their tips and glyphs: the end grips
// at multiples of a third of the deepest side, the island-angle grips on the
// row-end lines, the bay-angle grips along the first bay's side line and the
// vertex grips at the vertices and segment middles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Grips.h"
#include "lib_geom.h"
#include "prk/PRK_Grips.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {

using namespace parking_test;

constexpr double M = 1000000;  // a metre in stored units (factor 1)

struct Expected {
  int32_t type;
  double x, y;  // metres
  int32_t tip;
  int32_t glyph;
  double glyphDegrees;
};

class RowGripPlacesTest : public LayoutTest {
 protected:
  // A 30 m row running east with bays on both sides, laid out.
  ParkingRowDetails* EastRow() {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30 * M, 0, 0}}, true);
    RecalcParkingRow(row);
    return row;
  }
  std::vector<DwgEntityGrip*> Grips(ParkingRowDetails* row) {
    EXPECT_EQ(DefineParkingRowGrips(row, &list_), 1);
    return Records<DwgEntityGrip>(list_.Grips);
  }
  void TearDown() override {
    ReleaseDwgEntityGripList(&list_);
    LayoutTest::TearDown();
  }
  static void Check(const DwgEntityGrip* grip, const Expected& e) {
    EXPECT_EQ(grip->Type, e.type);
    EXPECT_NEAR(grip->Point.x, e.x * M, 1e-3);
    EXPECT_NEAR(grip->Point.y, e.y * M, 1e-3);
    EXPECT_EQ(std::abs(grip->TipID), e.tip);
    EXPECT_EQ(grip->GlyphType, e.glyph);
    if (e.glyph == 0) return;
    // A square glyph lies across its line whichever way round it turns.
    const double period = e.glyph == 5 ? kPi : kTwoPi;
    const double off = std::remainder(grip->GlyphAngle - e.glyphDegrees * kDegreesToRadians, period);
    EXPECT_NEAR(off, 0, 1e-9);
  }
  DwgEntityGripList list_{};
};

// Both sides are 4.8 m deep (90-degree bays of the default 4.8 m) and the row
// has no footpath: D = 1.6 m. The end grips go along the row's directions at
// its ends: on a straight row east and west; on a half circle from (0,0) to
// (30 m,0) turning counter-clockwise (bulge 1, through (15 m,-15 m)) the arc
// leaves its start heading south and comes back to its end heading north, so
// both directions out of the row are north.
TEST_F(RowGripPlacesTest, TheEndGripsLieAtMultiplesOfAThirdOfTheDeepestSide) {
  struct Case {
    const char* name;
    double bulge;
    Expected ends[5];
  };
  const Case cases[] = {
      {"straight",
       0,
       {{kRowGripMoveRow, 1.6, 0, 10361, 0, 0},
        {kRowGripAddVertex, -8, 0, 10687, -3, 180},
        {kRowGripExtendRow, -3.2, 0, 10688, 4, 180},
        {kRowGripAddVertex, 38, 0, 10687, -3, 0},
        {kRowGripExtendRow, 33.2, 0, 10688, 4, 0}}},
      {"half circle",
       1,
       {{kRowGripMoveRow, 0, -1.6, 10361, 0, 0},
        {kRowGripAddVertex, 0, 8, 10687, -3, 90},
        {kRowGripExtendRow, 0, 3.2, 10688, 4, 90},
        {kRowGripAddVertex, 30, 8, 10687, -3, 90},
        {kRowGripExtendRow, 30, 3.2, 10688, 4, 90}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = Row({{0, 0, 0}, {30 * M, 0, 0}}, true);
    VertexOf(row, 0)->Bulge = c.bulge;
    RecalcParkingRow(row);
    for (int32_t side : {0, 1}) {
      double footpath = -1, depth = -1;
      ASSERT_EQ(GetParkingRowSideValues(row, side, &footpath, &depth, nullptr), 1);
      ASSERT_EQ(footpath, 0);
      ASSERT_NEAR(depth, 4.8 * M, 1e-3);
    }
    const std::vector<DwgEntityGrip*> grips = Grips(row);
    ASSERT_GE(grips.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(grips[i]->Number, i);
      Check(grips[i], c.ends[i]);
    }
    ReleaseDwgEntityGripList(&list_);
    DropParkingRow(&row);
  }
}

// The island-angle grips lie on the side's row-end line at 4/3 (both sides)
// and 5/3 (this side) of the side's depth square to the row: with a start
// kerb angle of 60 degrees on side 0 they lie 6.4 m and 8 m off the row,
// along the 60-degree line.
TEST_F(RowGripPlacesTest, TheIslandGripsLieOnTheRowEndLinesAtFourAndFiveThirdsOfTheDepth) {
  ParkingRowDetails* row = EastRow();
  row->Sides[0].StartCurbAngle = 60000;
  row->Sides[0].EndCurbAngle = 90000;
  row->Sides[1].StartCurbAngle = 90000;
  row->Sides[1].EndCurbAngle = 90000;
  const std::vector<DwgEntityGrip*> grips = Grips(row);
  // 5 end grips, one travel-direction grip per side, then the island grips.
  ASSERT_GE(grips.size(), 15u);
  const double cot60 = 1 / std::tan(60 * kDegreesToRadians);
  const Expected islands[] = {
      {kRowGripIslandBothSides, 6.4 * cot60, 6.4, 10689, 5, 150},
      {kRowGripIslandThisSide, 8 * cot60, 8, 10690, 5, 150},
      {kRowGripIslandBothSides, 30, 6.4, 10689, 5, 0},
      {kRowGripIslandThisSide, 30, 8, 10690, 5, 0},
      {kRowGripIslandBothSides, 0, -6.4, 10689, 5, 0},
      {kRowGripIslandThisSide, 0, -8, 10690, 5, 0},
      {kRowGripIslandBothSides, 30, -6.4, 10689, 5, 180},
      {kRowGripIslandThisSide, 30, -8, 10690, 5, 180},
  };
  EXPECT_EQ(grips[5]->Type, kRowGripChangeDirection);
  EXPECT_EQ(grips[6]->Type, kRowGripChangeDirection);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Check(grips[7 + i], islands[i]);
  }
}

// The vertex grips: Adjust Vertex at each vertex, Insert Vertex at the
// middle of its segment and the curve grip 1 m to the left of it.
TEST_F(RowGripPlacesTest, TheVertexGripsLieAtTheVerticesAndTheSegmentMiddles) {
  ParkingRowDetails* row = EastRow();
  const std::vector<DwgEntityGrip*> grips = Grips(row);
  ASSERT_GE(grips.size(), 4u);
  const size_t n = grips.size();
  const Expected tail[] = {{kRowGripAdjustVertex, 0, 0, 10692, 0, 0},
                           {kRowGripInsertVertex, 15, 0, 10693, -3, 0},
                           {kRowGripVertexCurve, 15, 1, 10224, 1, 90},
                           {kRowGripAdjustVertex, 30, 0, 10692, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grips[n - 4 + i]->Number, static_cast<int32_t>(n - 4 + i));
    Check(grips[n - 4 + i], tail[i]);
  }
}

// With a choice of bay angles each side's first bay takes a bay-angle grip
// on its end-0 side line, an eighth of the bay's length plus its safety
// zone from the line's point; a standard of 90-degree bays alone has none.
TEST_F(RowGripPlacesTest, TheBayAngleGripsLieAnEighthOfTheFirstBaysLengthAlongItsSideLine) {
  ParkingRowDetails* row = EastRow();
  for (DwgEntityGrip* grip : Grips(row)) EXPECT_NE(grip->Type, kRowGripBayAngle);
  ReleaseDwgEntityGripList(&list_);
  AddAngle(45000);
  std::vector<DwgEntityGrip*> angleGrips;
  for (DwgEntityGrip* grip : Grips(row))
    if (grip->Type == kRowGripBayAngle) angleGrips.push_back(grip);
  ASSERT_EQ(angleGrips.size(), 2u);
  for (int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    const ParkingBayDetails* bay = BaysOf(row, side).at(0);
    const ParkingBaySideLine& line = bay->SideLines[0];
    // The first bay of each side starts at the row's start, square to it.
    ASSERT_NEAR(line.Point.x, 0, 1e-3);
    ASSERT_NEAR(line.Point.y, 0, 1e-3);
    ASSERT_NEAR(line.Length, 4.8 * M, 1e-3);
    ASSERT_EQ(bay->SafetyZoneDepth, 0);
    const double away = side == 0 ? 0.6 : -0.6;
    EXPECT_NEAR(angleGrips[side]->Point.x, 0, 1e-3);
    EXPECT_NEAR(angleGrips[side]->Point.y, away * M, 1e-3);
    EXPECT_EQ(std::abs(angleGrips[side]->TipID), 10691);
    EXPECT_EQ(angleGrips[side]->GlyphType, 5);
  }
}

// A travel-direction grip lies in the aisle, half an aisle width (two-way:
// 6 m / 2) beyond the bays' entrance ends, at the middle of the run. Along
// the 30 m row running east the 12 bays of each side run from 0 to 28.8 m
// and end 4.8 m off the row: the grips stand at (14.4, +-7.8). Along a
// quarter circle of radius 40 m about (0, 40), turning left from (0, 0) to
// (40, 40), the bays on the inside end at radius 35.2 and those outside at
// 44.8: the grips stand at radius 32.2 and 47.8, on the normal half-way
// between the far ends of the run's first and last bays.
TEST_F(RowGripPlacesTest, TravelGripsLieHalfAnAisleBeyondTheMiddleOfTheirRun) {
  const std::vector<DwgEntityGrip*> straight = Grips(EastRow());
  ASSERT_GE(straight.size(), 7u);
  Check(straight[5], {kRowGripChangeDirection, 14.4, 7.8, 10360, 0, 0});
  Check(straight[6], {kRowGripChangeDirection, 14.4, -7.8, 10360, 0, 0});
  ReleaseDwgEntityGripList(&list_);
  // Safety zones of 1 m beyond both outer ends of each run lengthen it
  // equally at both ends: the grips stay at its middle.
  ParkingRowDetails* zoned = EastRow();
  for (int32_t side : {0, 1}) {
    const std::vector<ParkingBayDetails*> bays = BaysOf(zoned, side);
    ASSERT_EQ(bays.size(), 12u);
    bays.front()->SideLines[0].SafetyZoneCurbWidth = 1 * M;
    bays.back()->SideLines[1].SafetyZoneCurbWidth = 1 * M;
  }
  const std::vector<DwgEntityGrip*> widened = Grips(zoned);
  ASSERT_GE(widened.size(), 7u);
  Check(widened[5], {kRowGripChangeDirection, 14.4, 7.8, 10360, 0, 0});
  Check(widened[6], {kRowGripChangeDirection, 14.4, -7.8, 10360, 0, 0});
  ReleaseDwgEntityGripList(&list_);

  ParkingRowDetails* row = Row({{0, 0, 0}, {40 * M, 40 * M, 0}}, true);
  VertexOf(row, 0)->Bulge = std::tan(kPi / 8);
  RecalcParkingRow(row);
  const sPoint centre{0, 40 * M, 0};
  auto farAngle = [&](const ParkingBayDetails* bay, int32_t end) {
    const ParkingBaySideLine& line = bay->SideLines[end];
    const sPoint far{line.Point.x + line.Length * std::cos(line.Angle),
                     line.Point.y + line.Length * std::sin(line.Angle), 0};
    return CalcAngle(&centre, &far);
  };
  const std::vector<DwgEntityGrip*> grips = Grips(row);
  ASSERT_GE(grips.size(), 7u);
  for (int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, side);
    ASSERT_GE(bays.size(), 2u);
    const double middle = (farAngle(bays.front(), 0) + farAngle(bays.back(), 1)) / 2;
    const double radius = (side == 0 ? 32.2 : 47.8) * M;
    const DwgEntityGrip* grip = grips[5 + side];
    EXPECT_EQ(grip->Type, kRowGripChangeDirection);
    EXPECT_NEAR(grip->Point.x, centre.x + radius * std::cos(middle), 1e-3);
    EXPECT_NEAR(grip->Point.y, centre.y + radius * std::sin(middle), 1e-3);
  }
}

}  // namespace
