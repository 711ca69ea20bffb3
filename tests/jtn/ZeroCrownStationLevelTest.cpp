// A crown station's level read between its neighbouring level points when it
// came out at exactly 0: each station and level below is worked by hand.
#include <gtest/gtest.h>

#include "jtn/JTN_RoadSurfaceElevations.h"
#include "sPoint.h"

namespace {

TEST(ZeroCrownStationLevelTest, AStationAtZeroBetweenNeighboursOfOneSignTakesTheLevelBetweenThem) {
  struct Case {
    const char* name;
    sPoint station, a, b;
    double level;
  };
  const Case cases[] = {
      // Read at x: 20 of the 40 m between the neighbours, half of 2 -> 6;
      // the station's y plays no part.
      {"rising, read at x", {30, 7, 0}, {10, 0, 2}, {50, 4, 6}, 4},
      // Falling the other way along x: 5 of 20 m from a, a quarter of -1 -> -3.
      {"both below zero", {-5, 0, 0}, {0, 0, -1}, {-20, 0, -3}, -1.5},
      // The neighbours share their x: 3 of 12 m in y, a quarter of 1 -> 4; the
      // station's own x lies off that line.
      {"neighbours above one another, read at y", {9, 3, 0}, {4, 0, 1}, {4, 12, 4}, 1.75},
      // The station keeps its level in every other case.
      {"a station not at zero", {30, 0, 0.25}, {10, 0, 2}, {50, 0, 6}, 0.25},
      {"the first neighbour at zero", {30, 0, 0}, {10, 0, 0}, {50, 0, 6}, 0},
      {"the second neighbour at zero", {30, 0, 0}, {10, 0, 2}, {50, 0, 0}, 0},
      {"neighbours on either side of zero", {30, 0, 0}, {10, 0, -2}, {50, 0, 6}, 0},
      {"neighbours on either side, the other way", {30, 0, 0}, {10, 0, 2}, {50, 0, -6}, 0},
      // No span to read the level along: left as it is rather than divided by 0.
      {"neighbours at one place", {30, 0, 0}, {10, 5, 2}, {10, 5, 6}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint station = c.station;
    MendZeroStation(&station, c.a, c.b);
    EXPECT_DOUBLE_EQ(station.z, c.level);
    EXPECT_EQ(station.x, c.station.x);
    EXPECT_EQ(station.y, c.station.y);
  }
  // Nothing to mend.
  MendZeroStation(nullptr, sPoint{0, 0, 1}, sPoint{1, 0, 1});
}

}  // namespace
