// The elevation of a cross-section profile at a station: along its
// segments, the top of a vertical step, level beyond its ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Slots.h"
#include "lib_dwg.h"

namespace {

TEST(ProfileElevationTest, ElevationsAlongAProfileAndBeyondItsEnds) {
  sPLine profile;
  // A slope up to a kerb at station 2, then level.
  profile.Add(0.0, 1.0);
  profile.Add(2.0, 3.0);
  profile.Add(2.0, 5.0);
  profile.Add(4.0, 5.0);
  struct Case {
    double station;
    double elevation;
    uint8_t outside;
  };
  // On the kerb: its top.
  const Case cases[] = {
      {-1, 1, 1}, {0, 1, 0}, {1, 2, 0}, {2, 5, 0}, {3, 5, 0}, {4, 5, 0}, {5, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    double elevation = -1;
    uint8_t outside = 7;
    ASSERT_EQ(GetElevationAtStationFromProfileLine(&profile, c.station, &elevation, &outside), 1);
    EXPECT_DOUBLE_EQ(elevation, c.elevation);
    EXPECT_EQ(outside, c.outside);
  }
  double elevation = 0;
  uint8_t outside = 0;
  sPLine empty;
  EXPECT_EQ(GetElevationAtStationFromProfileLine(&empty, 1, &elevation, &outside), -1);
  EXPECT_EQ(elevation, 0);
  EXPECT_EQ(outside, 1);
  EXPECT_EQ(GetElevationAtStationFromProfileLine(nullptr, 1, &elevation, &outside), -1);
  profile.Drop();
}

// Wherever a vertical step stands and whichever way it goes, a station on it
// answers its top.
TEST(ProfileElevationTest, AStationOnAVerticalStepAnswersItsTop) {
  struct Case {
    const char* name;
    std::vector<sPoint> vertices;
    double top;
  };
  const Case cases[] = {
      {"a kerb up after a level", {{0, 1, 0}, {2, 1, 0}, {2, 1.15, 0}, {4, 1.15, 0}}, 1.15},
      {"a kerb down after a level", {{0, 1.15, 0}, {2, 1.15, 0}, {2, 1, 0}, {4, 1, 0}}, 1.15},
      {"a slope down to a drop", {{0, 3, 0}, {2, 2, 0}, {2, 0.5, 0}, {4, 0.5, 0}}, 2},
      {"a step in three vertices", {{0, 0, 0}, {2, 0, 0}, {2, 0.4, 0}, {2, 0.2, 0}, {4, 0.2, 0}}, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine profile;
    for (const sPoint& v : c.vertices) profile.Add(v.x, v.y);
    double elevation = -1;
    uint8_t outside = 7;
    ASSERT_EQ(GetElevationAtStationFromProfileLine(&profile, 2, &elevation, &outside), 1);
    EXPECT_DOUBLE_EQ(elevation, c.top);
    EXPECT_EQ(outside, 0);
    profile.Drop();
  }
}

}  // namespace
