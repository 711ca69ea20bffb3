#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineOffsetBoundary.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "lib_dwg.h"

using namespace geometry_test;

namespace {

struct BoundaryRow {
  const char* name;
  std::vector<V> source;
  double distance;
  std::vector<V> expected;
};

// Corners the boundary of the swept region must run through as the offset
// does: both the boundary and the offset with loops removed give the
// expected polyline.
TEST(OffsetBoundaryCornersTest, TheBoundaryRunsThroughCornersAsTheOffsetDoes) {
  const double quarter = std::tan(pi / 8);
  // A clockwise quarter circle about the origin from (0, 10) to (10, 0), then
  // east to (20, 0), offset 2 to the right: towards the centre, radius 8,
  // and on the outside of the corner. The offset circle runs on past (8, 0)
  // to meet the line y = -2 at (2 sqrt 15, -2), bulging into the corner's
  // area as it goes; the offset arc turns from pi/2 down to -asin(1/4).
  const double corner = 2.0 * std::sqrt(15.0);
  const double runOn = -std::tan((pi / 2 + std::asin(0.25)) / 4);
  // East, then a turn to the right by 5e-5 rad, offset 2 on the inside: the
  // offsets cross 2 tan(2.5e-5) before the corner and each overhangs the
  // crossing by that much, 2.5e-9 nearer the other segment than 2.
  const double turn = 5e-5;
  const V bend = {20, -10 * std::tan(turn), 0};
  const V trim = {10 - 2 * std::tan(turn / 2), -2, 0};
  const V bendEnd = {20 - 2 * std::sin(turn), bend.y - 2 * std::cos(turn), 0};
  const BoundaryRow rows[] = {
      {"an arc run on to an outside corner towards its centre",
       {{0, 10, -quarter}, {10, 0, 0}, {20, 0, 0}},
       2,
       {{0, 8, runOn}, {corner, -2, 0}, {20, -2, 0}}},
      {"the same mirrored, offset to the left",
       {{0, 10, quarter}, {-10, 0, 0}, {-20, 0, 0}},
       -2,
       {{0, 8, -runOn}, {-corner, -2, 0}, {-20, -2, 0}}},
      {"a corner that all but runs straight on, inside",
       {{0, 0, 0}, {10, 0, 0}, bend},
       2,
       {{0, -2, 0}, trim, bendEnd}},
      {"the same walked the other way",
       {bend, {10, 0, 0}, {0, 0, 0}},
       -2,
       {bendEnd, trim, {0, -2, 0}}},
  };
  for (const BoundaryRow& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source(row.source);
    Poly boundary;
    EXPECT_TRUE(OffsetBoundaryPline(&boundary, &source, row.distance));
    EXPECT_TRUE(SamePolyline(boundary, row.expected, 1e-9));
    EXPECT_EQ(boundary.Closed, 0);
    Poly offset;
    EXPECT_TRUE(CreateOffsetsPline(&offset, &source, row.distance, true, false, false));
    EXPECT_TRUE(SamePolyline(offset, row.expected, 1e-9));
  }
}

}  // namespace
