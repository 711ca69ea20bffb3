// The island data a row vertex carries: a new vertex starts from its
// standard's end island, and the island data in use at a vertex (its own or
// the standard's) gives the island's hatch, attributes and the gap it keeps
// from the bays beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>
#include <vector>

#include "ParkingTestSupport.h"

namespace {

using parking_test::Records;

constexpr double kHalfPi = std::numbers::pi / 2;

class VertexIslandDataTest : public parking_test::LayoutTest {};

// The default standard's end island: 2 m kerb width, 0.5 m inside, corners
// of 0.6 m and 25 mm, a 0.1 m gap to the bays, hatched every 0.5 m at 45 and
// -45 degrees, flags 0x13. A new vertex takes all of it, drops 0x20 (its own
// data is not in use yet) and gains 0x40 and 0x01: 0x53.
TEST_F(VertexIslandDataTest, ANewVertexCopiesTheStandardsEndIsland) {
  standard_->EndIslandData.Spare = 7;
  ParkingRowDetails* row = NewRow(standard_);
  const ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
  ASSERT_NE(vertex, nullptr);
  const ParkingIslandData& island = vertex->IslandData;
  EXPECT_EQ(island.Attribs.Type, 19);
  EXPECT_EQ(island.CurbMinWidth, 2000000);
  EXPECT_EQ(island.InternalMinWidth, 500000);
  EXPECT_EQ(island.Radius, 600000);
  EXPECT_EQ(island.InnerRadius, 25000);
  EXPECT_EQ(island.CurbGap, 100000);
  EXPECT_EQ(island.HatchGap, 500000);
  EXPECT_EQ(island.HatchAngle, 45000);
  EXPECT_EQ(island.CrossHatchAngle, -45000);
  EXPECT_EQ(island.Flags, 0x53);
  EXPECT_EQ(island.Spare, 7);

  // A standard whose end island has 0x20 set: the copy clears it.
  struct Case {
    int32_t standardFlags;
    int32_t vertexFlags;
  };
  for (const Case& c : {Case{0x32, 0x53}, Case{0x00, 0x41}, Case{0xa0, 0xc1}}) {
    standard_->EndIslandData.Flags = c.standardFlags;
    EXPECT_EQ(CreateParkingVertexDetails(row)->IslandData.Flags, c.vertexFlags) << c.standardFlags;
  }
}

// A row of 30 m running north with 2.4 m square bays on side 0 (to the
// west, 4.8 m deep). Its first vertex uses its own island data (0x20):
// kerb width 2 m, gap 0.3 m, no share of the leftover (no 0x10), hatched
// every 0.25 m at 30 and 120 degrees. Its last vertex uses the standard's end
// island (2 m, gap 0.1 m).
//
// Start clearance 2 m + 0.3 m = 2.3 m, end clearance 2 m + 0.1 m = 2.1 m,
// leaving 25.6 m: ten bays (24 m), the 1.6 m over kept at the row's end. So
// the bays run from 2.3 m to 26.3 m; the first island reaches 0.3 m short of
// the first bay, to 2.0 m, and the last begins 0.1 m after the last bay, at
// 26.4 m.
TEST_F(VertexIslandDataTest, TheIslandTakesTheDataInUseAtItsVertex) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {0, 30000000, 0}});
  ParkingVertexDetails* first = VertexOf(row, 0);
  ParkingVertexDetails* last = VertexOf(row, 1);
  first->IslandData.Flags = 0x61;
  first->IslandData.CurbGap = 300000;
  first->IslandData.HatchGap = 250000;
  first->IslandData.HatchAngle = 30000;
  first->IslandData.CrossHatchAngle = 120000;
  first->IslandData.Attribs.Attributes.RGB = 0x123456;
  last->IslandData.Flags = 0x53;
  ASSERT_EQ(RecalcParkingRow(row), 1);

  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_EQ(bays.size(), 10u);
  EXPECT_NEAR(bays.front()->SideLines[0].Point.y, 2300000, 1e-6);
  EXPECT_NEAR(bays.back()->SideLines[1].Point.y, 26300000, 1e-6);

  const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
  ASSERT_EQ(polygons.size(), 2u);
  struct Expected {
    int32_t flags;
    int32_t gap;
    int32_t angle;
    int32_t cross;
  };
  const Expected expected[2] = {{0x61, 250000, 30000, 120000}, {0x13, 500000, 45000, -45000}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(polygons[i]->Flags, expected[i].flags) << i;
    EXPECT_EQ(polygons[i]->HatchGap, expected[i].gap) << i;
    EXPECT_EQ(polygons[i]->HatchAngle, expected[i].angle) << i;
    EXPECT_EQ(polygons[i]->CrossHatchAngle, expected[i].cross) << i;
    EXPECT_NEAR(polygons[i]->HatchBaseAngle, kHalfPi, 1e-12) << i;
    EXPECT_EQ(polygons[i]->PolygonAttribs.Type, 19) << i;
  }
  EXPECT_EQ(polygons[0]->PolygonAttribs.Attributes.RGB, 0x123456);
  EXPECT_EQ(polygons[1]->PolygonAttribs.Attributes.RGB, standard_->EndIslandData.Attribs.Attributes.RGB);

  // How far along the row each island reaches, and that both lie on side 0
  // (west of the row), 4.8 m deep.
  double firstEnd = -std::numeric_limits<double>::max();
  double lastStart = std::numeric_limits<double>::max();
  for (const ParkingPolygonVertex* v : Records<ParkingPolygonVertex>(polygons[0]->Vertices)) {
    firstEnd = std::max(firstEnd, v->Point.y);
    EXPECT_LE(v->Point.x, 1);
    EXPECT_GE(v->Point.x, -4800000 - 1);
  }
  for (const ParkingPolygonVertex* v : Records<ParkingPolygonVertex>(polygons[1]->Vertices)) {
    lastStart = std::min(lastStart, v->Point.y);
    EXPECT_LE(v->Point.x, 1);
    EXPECT_GE(v->Point.x, -4800000 - 1);
  }
  EXPECT_NEAR(firstEnd, 2000000, 1);
  EXPECT_NEAR(lastStart, 26400000, 1);
}

// The gap is the island data's: a vertex using the standard's end island
// keeps the standard's gap even when its own (unused) data names another.
// Neither island takes a share of the leftover (no 0x10).
TEST_F(VertexIslandDataTest, OwnDataOutOfUseLeavesTheStandardsGap) {
  standard_->EndIslandData.Flags = 0x03;
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  ParkingVertexDetails* first = VertexOf(row, 0);
  first->IslandData.Flags = 0x41;  // an island, the standard's data, no share
  first->IslandData.CurbGap = 900000;
  ASSERT_EQ(RecalcParkingRow(row), 1);
  // Start clearance 2 m + 0.1 m; no island at the end.
  ASSERT_FALSE(BaysOf(row, 0).empty());
  EXPECT_NEAR(NearX(BaysOf(row, 0).front()), 2100000, 1e-6);

  first->IslandData.Flags = 0x61;  // now its own data is in use: 2 m + 0.9 m
  ASSERT_EQ(RecalcParkingRow(row), 1);
  ASSERT_FALSE(BaysOf(row, 0).empty());
  EXPECT_NEAR(NearX(BaysOf(row, 0).front()), 2900000, 1e-6);
}

}  // namespace
