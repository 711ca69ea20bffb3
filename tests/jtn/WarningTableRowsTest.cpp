// Rows of the junction's test table as the warnings' titles and
// descriptions need them: a test's name, sub-id formats, description and
// finding messages, taken from across the whole table (every twelfth row
// and the rows whose sub-ids name a lane), each found by its test id; then
// the whole table in its order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "db/DB_WarningSymbols.h"
#include "jtn/JTN_Validate.h"

namespace {

// A message id, compared with the sub-id format fields of a row, not a format string itself. A row
// that holds it has a sub-id that names an arm, and 0 in the same place means the row shows no
// sub-id there.
constexpr int32_t kArm = 11046;   // " arm %d"
// The lane counterpart of kArm. It can stand in either sub-id slot: test 3 has it in the first,
// while test 17 leaves the first at 0 and has it in the second, so the two slots must be checked
// apart.
constexpr int32_t kLane = 11047;  // " lane %d"

// Finds a row by a linear walk from the start of the table, so the caller needs no knowledge of
// where the row sits. The first match wins, which means a second row with the same id would go
// unnoticed here; the ordered test below is what would show it. The pointer leads into the table
// itself, so nothing is to be freed.
const WarningSymbolTestIDMap* Row(int32_t id) {
  // The walk relies on the end row's negative id to stop, so no row count is asked for. The sign
  // is tested before the id is compared, so the end row is never handed back: Row(-1) gives
  // nullptr, not the row named "end".
  for (const WarningSymbolTestIDMap* row = GetJunctionWarningSymbolTestIDMap(nullptr); row->TestID >= 0; ++row)
    if (row->TestID == id) return row;
  // Reached when the end row comes up before a match. Callers must test for null before they read
  // a field.
  return nullptr;
}

// Samples are looked up by id, so this test holds even if rows are reordered; the order is left to
// the next test. Each sample is one line of expected numbers checked field by field against the
// row found. Rows named by literal text, such as 194 and 195, can't be sampled here, because the
// checks require NameText to be null.
TEST(WarningTableRows, EachTestCarriesItsMessagesAndSubIdFormats) {
  struct Case {
    // The columns map in order to TestID, NameMessage, CustomID1FormatMessage,
    // CustomID2FormatMessage, DescriptionMessage and DetailMessage. All six are plain int32_t
    // values filled by position, so two numbers swapped in a line still compile and show up only
    // as a failed comparison. Some tests use one message for three columns: 274 has 11712 as name,
    // description and finding alike.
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
    // The message ids in a failure don't say which sample they belong to, so the test id is
    // attached to every failure raised in this pass of the loop. The trace ends with the loop body
    // and the next sample sets its own.
    SCOPED_TRACE(c.test);
    const WarningSymbolTestIDMap* row = Row(c.test);
    // This has to be an ASSERT, since the lines below read through the pointer. A missing id
    // therefore ends the whole test, and the samples after it are not checked in that run. The
    // field checks are EXPECTs, so one row can report several wrong fields at once.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->NameMessage, c.name);
    // The expected value is a message id or 0. For test 17 this slot must be 0 and the next one
    // 11047; for test 291 it must be 11046 and the next one 0.
    EXPECT_EQ(row->CustomID1FormatMessage, c.first);
    EXPECT_EQ(row->CustomID2FormatMessage, c.second);
    EXPECT_EQ(row->DescriptionMessage, c.description);
    EXPECT_EQ(row->DetailMessage, c.message);
    // The pointer itself is compared, so an empty string would fail just as a filled one does. A
    // sampled row takes its name from NameMessage and carries no literal beside it.
    EXPECT_EQ(row->NameText, nullptr);
    // Both literal format pointers must be null in addition to the message ids checked above.
    // Where the expected id is 0, the two checks together say that the slot has no format by
    // either route.
    EXPECT_EQ(row->CustomID1Format, nullptr);
    EXPECT_EQ(row->CustomID2Format, nullptr);
  }
}

// The whole table, row by row in its order: each test's name, sub-id
// formats, description and finding messages, then the end row (every
// message 0, named "end"). A row's numbers moved to its neighbour, a sub-id
// format given where none is shown, or rows swapped, all show here.
TEST(WarningTableRows, EveryTestInTableOrderThenTheEndRow) {
  struct Case {
    // Same column order as in the sampled test, again filled by position. Here the first column is
    // an expectation as well, not a lookup key: it is compared with the id of whatever row stands
    // at that place.
    int32_t test, name, first, second, description, message;
  };
  // The order is the table's own and not numeric: 8 stands between 2 and 3, and 300 between 15 and
  // 16. A row added to the table needs its line at the same position here, and the count checked
  // below goes up by one. Message ids alone don't tell all rows apart: 42 and 43 share 11025,
  // 11168 and 11066, and differ by test id only.
  const Case cases[] = {
      {1, 10963, 0, 0, 11153, 11177},
      {2, 10964, 0, 0, 11154, 11178},
      {8, 11122, 0, 0, 11123, 11124},
      {3, 10965, kLane, 0, 11155, 11179},
      {4, 10995, 0, 0, 10991, 10993},
      {5, 10996, 0, 0, 10992, 10994},
      {6, 11231, 0, 0, 11232, 11233},
      {7, 11234, 0, 0, 11235, 11236},
      {13, 10966, 0, 0, 11156, 11180},
      {14, 10967, 0, 0, 11157, 11181},
      {15, 10968, 0, 0, 11158, 11182},
      {300, 11594, 0, 0, 11595, 11596},
      {16, 10969, 0, 0, 11159, 11183},
      {17, 10970, 0, kLane, 11160, 11184},
      {18, 11018, 0, 0, 11161, 11185},
      {197, 11543, 0, 0, 11544, 11545},
      {19, 11019, 0, 0, 11162, 11186},
      {20, 10979, kArm, 0, 11149, 11063},
      {21, 11020, kArm, 0, 11163, 11187},
      {22, 11021, kArm, 0, 11164, 11188},
      {25, 10386, kArm, 0, 10387, 10388},
      {23, 11221, kArm, 0, 11222, 11223},
      {24, 11294, kArm, 0, 11295, 11296},
      {290, 11615, kArm, 0, 11616, 11617},
      {291, 11618, kArm, 0, 11619, 11620},
      {292, 11735, kArm, 0, 11736, 11737},
      {293, 11739, kArm, 0, 11740, 11741},
      {220, 11549, kArm, 0, 11550, 11551},
      {221, 11552, kArm, 0, 11553, 11554},
      {222, 11555, kArm, 0, 11556, 11557},
      {223, 11558, kArm, 0, 11559, 11560},
      {224, 11561, kArm, 0, 11562, 11563},
      {225, 11597, kArm, 0, 11598, 11599},
      {226, 11600, kArm, 0, 11601, 11602},
      {30, 11022, kArm, 0, 11165, 11189},
      {31, 11023, kArm, 0, 11166, 11190},
      {34, 10389, kArm, 0, 10390, 10391},
      {33, 11224, kArm, 0, 11225, 11226},
      {230, 11564, kArm, 0, 11565, 11566},
      {231, 11567, kArm, 0, 11568, 11569},
      {232, 11570, kArm, 0, 11571, 11572},
      {233, 11573, kArm, 0, 11574, 11575},
      {234, 11576, kArm, 0, 11577, 11578},
      {235, 11603, kArm, 0, 11604, 11605},
      {236, 11606, kArm, 0, 11607, 11608},
      {40, 11024, kArm, 0, 11167, 11065},
      {41, 10945, kArm, 0, 11244, 11243},
      {42, 11025, kArm, 0, 11168, 11066},
      {43, 11025, kArm, 0, 11168, 11066},
      {44, 11026, kArm, 0, 11169, 11067},
      {45, 11779, kArm, 0, 11780, 11781},
      {54, 11031, kArm, 0, 11174, 11072},
      {55, 11991, kArm, 0, 11992, 11993},
      {60, 11032, kArm, 0, 11049, 11073},
      {61, 11033, kArm, 0, 11050, 11074},
      {62, 11034, kArm, 0, 11051, 11075},
      {63, 11035, kArm, 0, 11052, 11076},
      {64, 11019, kLane, 0, 11218, 11217},
      {65, 11782, kArm, 0, 11783, 11784},
      {67, 10801, kLane, 0, 10802, 10803},
      {70, 11036, kArm, 0, 11053, 11077},
      {71, 11037, kArm, 0, 11054, 11078},
      {90, 10980, kArm, 0, 11150, 11064},
      {91, 10981, kArm, 0, 11151, 11175},
      {92, 10982, kArm, 0, 11152, 11176},
      {93, 11357, kArm, 0, 11359, 11361},
      {95, 11362, kArm, 0, 11363, 11364},
      {94, 11358, kArm, 0, 11360, 10155},
      {198, 11585, kArm, 0, 11586, 11587},
      {199, 11588, kArm, 0, 11589, 11590},
      {200, 11591, kArm, 0, 11592, 11593},
      {96, 11344, kArm, 0, 11349, 11353},
      {98, 11345, kArm, 0, 11350, 11354},
      {99, 11346, kArm, 0, 11351, 11355},
      {97, 11348, kArm, 0, 11352, 11356},
      {100, 11237, 0, 0, 11238, 11239},
      {101, 11240, 0, 0, 11241, 11242},
      {102, 11267, 0, 0, 11268, 11269},
      {103, 11270, 0, 0, 11271, 11272},
      {104, 10204, 0, 0, 11128, 11129},
      {105, 11890, 0, 0, 11891, 11892},
      {106, 11893, 0, 0, 11894, 11895},
      {80, 11038, kArm, 0, 11055, 11079},
      {81, 11039, kArm, 0, 11056, 11080},
      {82, 11040, kArm, 0, 11057, 11081},
      {83, 11041, kArm, 0, 11058, 11082},
      {84, 11042, kArm, 0, 11059, 11083},
      {86, 11043, kArm, 0, 11060, 11084},
      {85, 11044, kArm, 0, 11061, 11085},
      {87, 11045, kArm, 0, 11062, 11086},
      {88, 11116, kArm, 0, 11117, 11118},
      {89, 11119, kArm, 0, 11120, 11121},
      {110, 11092, kArm, 0, 10866, 10839},
      {111, 11093, kArm, 0, 10867, 10840},
      {112, 11096, kArm, 0, 11091, 10865},
      {113, 11094, kArm, 0, 11089, 10841},
      {114, 11095, kArm, 0, 11090, 10842},
      {115, 11109, kArm, 0, 11133, 11134},
      {130, 11104, kArm, 0, 11135, 11141},
      {131, 11105, kArm, 0, 11136, 11142},
      {132, 11108, kArm, 0, 11137, 11143},
      {133, 11106, kArm, 0, 11138, 11101},
      {134, 11107, kArm, 0, 11139, 11102},
      {135, 11110, kArm, 0, 11140, 11103},
      {140, 11191, kArm, 0, 11197, 11203},
      {141, 11192, kArm, 0, 11198, 11204},
      {142, 11193, kArm, 0, 11199, 11205},
      {143, 11194, kArm, 0, 11200, 11206},
      {144, 11195, kArm, 0, 11201, 11207},
      {145, 11196, kArm, 0, 11202, 11208},
      {146, 11209, kArm, 0, 11210, 11211},
      {150, 10899, kArm, 0, 11374, 11387},
      {151, 10900, kArm, 0, 11375, 11388},
      {152, 10901, kArm, 0, 11376, 11389},
      {153, 10902, kArm, 0, 11377, 11390},
      {154, 11365, kArm, 0, 11378, 11391},
      {155, 11366, kArm, 0, 11379, 11392},
      {156, 11367, kArm, 0, 11380, 11393},
      {157, 11368, kArm, 0, 11381, 11394},
      {159, 10753, kArm, 0, 10754, 10755},
      {158, 11112, kArm, 0, 11113, 11114},
      {160, 11369, kArm, 0, 11382, 11395},
      {161, 11370, kArm, 0, 11383, 11396},
      {162, 11371, kArm, 0, 11384, 11001},
      {163, 11372, kArm, 0, 11385, 11002},
      {164, 11373, kArm, 0, 11386, 11003},
      {170, 11005, 0, 0, 11014, 10196},
      {171, 11006, 0, 0, 11015, 10197},
      {172, 11007, 0, 0, 11013, 10198},
      {173, 11008, 0, 0, 11016, 10199},
      {174, 11009, 0, 0, 10192, 10200},
      {175, 11010, kArm, 0, 10193, 10201},
      {176, 11011, kArm, 0, 10194, 10202},
      {177, 11012, kArm, 0, 10195, 10203},
      {178, 11525, kArm, 0, 11526, 11527},
      {370, 11959, kArm, 0, 11960, 11961},
      {371, 11962, kArm, 0, 11963, 11964},
      {180, 11130, kArm, 0, 11131, 11132},
      {196, 10758, 0, 0, 10759, 10760},
      {190, 10741, kArm, 0, 10742, 10743},
      {191, 11505, kArm, 0, 11506, 11507},
      {192, 11508, kArm, 0, 11509, 11510},
      {193, 11511, kArm, 0, 11512, 11513},
      // The marking checks raise 194 and 195 as well: rows of their own, per
      // arm, named by text alone (checked below), there being no messages.
      {194, 0, kArm, 0, 0, 0},
      {195, 0, kArm, 0, 0, 0},
      {201, 11609, kArm, 0, 11610, 11611},
      {240, 11949, kArm, 0, 11950, 11951},
      {241, 11621, kArm, 0, 11623, 11625},
      {242, 11622, kArm, 0, 11624, 11626},
      {243, 11627, kArm, 0, 11633, 11639},
      {244, 11628, kArm, 0, 11634, 11640},
      {245, 11629, kArm, 0, 11635, 11641},
      {246, 11939, kArm, 0, 11940, 11941},
      {285, 11630, kArm, 0, 11636, 11642},
      {247, 11631, kArm, 0, 11637, 11643},
      {248, 11632, kArm, 0, 11638, 11644},
      {271, 11706, kArm, 0, 11945, 11946},
      {249, 11645, kArm, 0, 11655, 11665},
      {250, 11646, kArm, 0, 11656, 11666},
      {251, 11647, kArm, 0, 11657, 11667},
      {252, 11648, kArm, 0, 11658, 11668},
      {253, 11649, kArm, 0, 11659, 11669},
      {254, 11650, kArm, 0, 11660, 11670},
      {255, 11651, kArm, 0, 11661, 11671},
      {256, 11652, kArm, 0, 11662, 11672},
      {257, 11653, kArm, 0, 11663, 11673},
      {258, 11654, kArm, 0, 11664, 11674},
      {259, 11675, kArm, 0, 11681, 11687},
      {260, 11676, kArm, 0, 11682, 11688},
      {261, 11677, kArm, 0, 11683, 11689},
      {262, 11942, kArm, 0, 11943, 11944},
      {286, 11678, kArm, 0, 11684, 11690},
      {263, 11679, kArm, 0, 11685, 11691},
      {264, 11680, kArm, 0, 11686, 11692},
      {272, 11707, kArm, 0, 11947, 11948},
      {265, 11700, kArm, 0, 11700, 11700},
      {266, 11701, kArm, 0, 11701, 11701},
      {267, 11702, kArm, 0, 11702, 11702},
      {268, 11703, kArm, 0, 11703, 11703},
      {269, 11704, kArm, 0, 11704, 11704},
      {270, 11705, kArm, 0, 11705, 11705},
      {273, 11711, kArm, 0, 11711, 11711},
      {274, 11712, kArm, 0, 11712, 11712},
      {275, 11732, kArm, 0, 11732, 11732},
      {276, 11733, kArm, 0, 11733, 11733},
      {277, 11734, kArm, 0, 11734, 11734},
      {278, 11746, kArm, 0, 11746, 11746},
      {279, 11747, kArm, 0, 11747, 11747},
      {280, 11748, kArm, 0, 11748, 11748},
      {281, 11772, kArm, 0, 11772, 11772},
      {282, 11773, kArm, 0, 11773, 11773},
      {283, 11774, kArm, 0, 11774, 11774},
      {350, 11896, kArm, 0, 11897, 11898},
      {351, 11899, kArm, 0, 11900, 11901},
      {352, 11902, kArm, 0, 11903, 11904},
      {353, 11905, kArm, 0, 11906, 11907},
      {354, 11908, kArm, 0, 11909, 11910},
      {355, 11911, kArm, 0, 11912, 11913},
      {356, 11914, kArm, 0, 11915, 11916},
      {357, 11917, kArm, 0, 11918, 11919},
      {358, 11920, kArm, 0, 11921, 11922},
      {359, 11923, kArm, 0, 11924, 11925},
      {360, 11926, kArm, 0, 11927, 11928},
      {361, 11929, kArm, 0, 11930, 11931},
      {362, 11932, kArm, 0, 11933, 11934},
      {363, 11935, kArm, 0, 11936, 11937},
      {284, 11938, kArm, 0, 11938, 11938},
      {287, 11954, kArm, 0, 11954, 11954},
      {288, 11955, kArm, 0, 11955, 11955},
      {202, 11713, kArm, 0, 11713, 11713},
      {203, 11714, kArm, 0, 11714, 11714},
      {204, 11715, kArm, 0, 11715, 11715},
      {205, 11716, kArm, 0, 11716, 11716},
      {206, 11717, kArm, 0, 11717, 11717},
      {207, 11718, kArm, 0, 11718, 11718},
      {310, 11694, kLane, 0, 11695, 11696},
      {311, 11697, kLane, 0, 11698, 11699},
      {312, 11821, kArm, 0, 11822, 11823},
      {313, 11824, kArm, 0, 11825, 11826},
      {314, 11827, kArm, 0, 11828, 11829},
      {315, 11830, kArm, 0, 11831, 11832},
      {316, 11833, kArm, 0, 11834, 11835},
      {317, 11836, kArm, 0, 11837, 11838},
      {208, 11785, kArm, 0, 11786, 11787},
      {209, 11788, kArm, 0, 11789, 11790},
      {210, 11791, kArm, 0, 11792, 11793},
      {211, 11794, kArm, 0, 11795, 11796},
      {212, 11797, kArm, 0, 11798, 11799},
      {213, 11800, kArm, 0, 11801, 11802},
      {214, 11803, kArm, 0, 11804, 11805},
      {215, 11806, kArm, 0, 11807, 11808},
      {216, 11809, kArm, 0, 11810, 11811},
      {217, 11812, kArm, 0, 11813, 11814},
      {218, 11815, kArm, 0, 11816, 11817},
      {219, 11818, kArm, 0, 11819, 11820},
      {390, 11968, kArm, 0, 11968, 11968},
      {391, 11969, kArm, 0, 11969, 11969},
      {320, 11839, kArm, 0, 11840, 11841},
      {321, 11842, kArm, 0, 11843, 11844},
      {322, 11845, kArm, 0, 11846, 11847},
      {323, 11848, kArm, 0, 11849, 11850},
      {324, 11851, kArm, 0, 11852, 11853},
      {325, 11854, kArm, 0, 11855, 11856},
      {330, 11857, kArm, 0, 11858, 11859},
      {331, 11860, kArm, 0, 11861, 11862},
      {332, 11863, kArm, 0, 11864, 11865},
      {333, 11866, kArm, 0, 11867, 11868},
      {334, 11869, kArm, 0, 11870, 11871},
      {335, 11872, kArm, 0, 11873, 11874},
      {340, 11875, kArm, 0, 11876, 11877},
      {341, 11878, kArm, 0, 11879, 11880},
      {342, 11881, kArm, 0, 11882, 11883},
      {343, 11884, kArm, 0, 11885, 11886},
      {344, 11887, kArm, 0, 11888, 11889},
      {400, 11976, kArm, 0, 11976, 11976},
      {402, 11977, kArm, 0, 11977, 11977},
      {401, 11978, kArm, 0, 11978, 11978},
      {403, 11979, kArm, 0, 11979, 11979},
      {404, 11984, kArm, 0, 11984, 11984},
      {405, 11985, kArm, 0, 11985, 11985},
      {406, 11989, kArm, 0, 11989, 11989},
      {407, 11990, kArm, 0, 11990, 11990},
      {420, 11994, kArm, 0, 11995, 11996},
      {421, 11997, kArm, 0, 11998, 11999},
      {422, 12000, kArm, 0, 12001, 12002},
      {423, 12003, kArm, 0, 12004, 12005},
      {424, 12006, kArm, 0, 12007, 12008},
      {425, 12009, kArm, 0, 12010, 12011},
      {426, 12012, kArm, 0, 12013, 12014},
      {427, 12015, kArm, 0, 12016, 12017},
      {428, 12018, kArm, 0, 12019, 12020},
      {429, 12021, kArm, 0, 12022, 12023},
      {430, 12024, kArm, 0, 12025, 12026},
      {431, 12027, kArm, 0, 12028, 12029},
      {432, 12030, kArm, 0, 12031, 12032},
      {433, 12033, kArm, 0, 12034, 12035},
      {434, 12036, kArm, 0, 12037, 12038},
      {435, 12039, kArm, 0, 12040, 12041},
      {436, 12042, kArm, 0, 12043, 12044},
      {440, 12045, kArm, 0, 12046, 12047},
      {441, 12048, kArm, 0, 12049, 12050},
      {442, 12051, kArm, 0, 12052, 12053},
      {443, 12054, kArm, 0, 12055, 12056},
      {444, 12057, kArm, 0, 12058, 12059},
      {445, 12060, kArm, 0, 12061, 12062},
      {446, 12063, kArm, 0, 12064, 12065},
      {447, 12066, kArm, 0, 12067, 12068},
      {448, 12069, kArm, 0, 12070, 12071},
      {408, 12080, kArm, 0, 12080, 12080},
      {409, 12081, kArm, 0, 12081, 12081},
      {410, 12072, kArm, 0, 12072, 12072},
      {411, 12073, kArm, 0, 12073, 12073},
      {412, 12074, kArm, 0, 12074, 12074},
      {413, 12075, kArm, 0, 12075, 12075},
      {414, 12076, kArm, 0, 12076, 12076},
      {415, 12077, kArm, 0, 12077, 12077},
      {416, 12078, kArm, 0, 12078, 12078},
      {417, 12079, kArm, 0, 12079, 12079},
  };
  int32_t count = 0;
  // The call gives the first row as its result and the number of rows through count. The pointer
  // is then advanced by hand, so the count and the walk check the table's length independently.
  const WarningSymbolTestIDMap* row = GetJunctionWarningSymbolTestIDMap(&count);
  // The count includes the end row: 298 cases are listed above, and the end row makes 299. As an
  // EXPECT it lets the walk go on after a wrong count, so the output can also show which row is
  // extra or absent.
  EXPECT_EQ(count, 299);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    // Guards the step at the bottom of the loop. If the table is shorter than the list, the walk
    // stops on the end row instead of moving past it and reading memory beyond the table.
    ASSERT_NE(row->TestID, -1) << "the table ends early";
    EXPECT_EQ(row->TestID, c.test);
    EXPECT_EQ(row->NameMessage, c.name);
    EXPECT_EQ(row->CustomID1FormatMessage, c.first);
    EXPECT_EQ(row->CustomID2FormatMessage, c.second);
    EXPECT_EQ(row->DescriptionMessage, c.description);
    EXPECT_EQ(row->DetailMessage, c.message);
    // Two rows have 0 for name, description and finding, so their literal name is the only text to
    // tell them by. They are picked out by the expected id, not by the row's own, so a misplaced
    // row can't choose its own check.
    if (c.test == 194) {
      // The characters are compared, not the pointers. Building a std::u16string from a null
      // pointer is undefined, so null is replaced first and a missing name is reported as an
      // ordinary mismatch.
      EXPECT_EQ(std::u16string(row->NameText ? row->NameText : u""), u"Road Marking Tangential Offset");
    } else if (c.test == 195) {
      EXPECT_EQ(std::u16string(row->NameText ? row->NameText : u""), u"Road Marking Percent");
    } else {
      // For the other rows a literal name must be absent, so a text added beside the message id
      // fails here even when the id is still right.
      EXPECT_EQ(row->NameText, nullptr);
    }
    // The row just checked was not the end row, so this step lands at most on the end row and
    // never past it.
    ++row;
  }
  // After the last case the walk must stand exactly on the end row; a table with an extra row
  // fails here because a normal id turns up instead. The cast keeps the low 16 bits, so an id of
  // -1 reads as 65535.
  EXPECT_EQ(static_cast<uint16_t>(row->TestID), 65535);
  EXPECT_EQ(row->NameMessage, 0);
  EXPECT_EQ(row->CustomID1FormatMessage, 0);
  EXPECT_EQ(row->CustomID2FormatMessage, 0);
  EXPECT_EQ(row->DescriptionMessage, 0);
  EXPECT_EQ(row->DetailMessage, 0);
  // An ASSERT, because the next line builds a string from this pointer and must not be reached
  // with null.
  ASSERT_NE(row->NameText, nullptr);
  EXPECT_EQ(std::u16string(row->NameText), u"end");
}

}  // namespace
