// Rows of the junction's test table as the warnings' titles and
// descriptions need them: a test's name, sub-id formats, description and
// finding messages, taken from across the whole table (every twelfth row
// and the rows whose sub-ids name a lane), each found by its test id.
#include <gtest/gtest.h>

#include <cstdint>

#include "db/DB_WarningSymbols.h"
#include "jtn/JTN_Validate.h"

namespace {

constexpr int32_t kArm = 11046;   // " arm %d"
constexpr int32_t kLane = 11047;  // " lane %d"

const WarningSymbolTestIDMap* Row(int32_t id) {
  for (const WarningSymbolTestIDMap* row = GetJunctionWarningSymbolTestIDMap(nullptr); row->TestID >= 0; ++row)
    if (row->TestID == id) return row;
  return nullptr;
}

TEST(WarningTableRows, EachTestCarriesItsMessagesAndSubIdFormats) {
  struct Case {
    int32_t test, name, first, second, description, message;
  } cases[] = {
      {1, 10963, 0, 0, 11153, 11177},         // Check For Design Standards
      {3, 10965, kLane, 0, 11155, 11179},     // Lane Width Pinched
      {16, 10969, 0, 0, 11159, 11183},        // Circulatory Lanes
      {17, 10970, 0, kLane, 11160, 11184},    // Circulatory Lane Width
      {291, 11618, kArm, 0, 11619, 11620},    // Approach Deflection
      {34, 10389, kArm, 0, 10390, 10391},     // Exit Width
      {43, 11025, kArm, 0, 11168, 11066},     // Road Lane Width
      {70, 11036, kArm, 0, 11053, 11077},     // Entry Speed Limit
      {98, 11345, kArm, 0, 11350, 11354},     // Splitter Island Crossing Entry Curb
      {82, 11040, kArm, 0, 11057, 11081},     // Entry Offset
      {114, 11095, kArm, 0, 11090, 10842},    // Fastest Line 270 Degree Turn Radius
      {144, 11195, kArm, 0, 11201, 11207},    // Approach Road Crownline Entry Offset
      {158, 11112, kArm, 0, 11113, 11114},    // Sign Location Beyond Blend Point
      {176, 11011, kArm, 0, 10194, 10202},    // Arm Surface - Nearside Cross Slope
      {240, 11949, kArm, 0, 11950, 11951},    // Slip Lane Overall Road Width
      {250, 11646, kArm, 0, 11656, 11666},    // Slip Lane Joining Curve - Outer Curb Offset
      {262, 11942, kArm, 0, 11943, 11944},    // Slip Lane (Exit Side) - Distance From Roundel
      {274, 11712, kArm, 0, 11712, 11712},    // Slip lane exit island radius is too big
      {284, 11938, kArm, 0, 11938, 11938},    // Slip lane outer curb elevations calculation failed.
      {310, 11694, kLane, 0, 11695, 11696},   // Crosswalk Entry
      {311, 11697, kLane, 0, 11698, 11699},   // Crosswalk Exit
      {313, 11824, kArm, 0, 11825, 11826},    // Crosswalk Entry Crossing Width
      {215, 11806, kArm, 0, 11807, 11808},    // Splitter Island Roundel End Curb Entry Side Offset
      {325, 11854, kArm, 0, 11855, 11856},    // Rumble Strip Outer Strip Angle
      {352, 11902, kArm, 0, 11903, 11904},    // Slip Lane Entry Elevation Adjust Offset
      {400, 11976, kArm, 0, 11976, 11976},    // Entry inner definition construction line arc mode
      {410, 12072, kArm, 0, 12072, 12072},    // Entry out definition construction: straight line
      {424, 12006, kArm, 0, 12007, 12008},    // Construction Triangle Center Offset
      {436, 12042, kArm, 0, 12043, 12044},    // Splitter ETW Exit Taper Radius Ratio
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    const WarningSymbolTestIDMap* row = Row(c.test);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->NameMessage, c.name);
    EXPECT_EQ(row->CustomID1FormatMessage, c.first);
    EXPECT_EQ(row->CustomID2FormatMessage, c.second);
    EXPECT_EQ(row->DescriptionMessage, c.description);
    EXPECT_EQ(row->DetailMessage, c.message);
    EXPECT_EQ(row->NameText, nullptr);
    EXPECT_EQ(row->CustomID1Format, nullptr);
    EXPECT_EQ(row->CustomID2Format, nullptr);
  }
}

}  // namespace
