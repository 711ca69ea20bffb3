// The meaning of the junction's warnings: the warning-type table and the
// test table that the warning drawing and UpdateWarningSymbolsDescriptions
// read to give a symbol its title and description. Both are constant data,
// walked up to their end rows (an id of -1, 65535 as 16 bits).
#include <iterator>

#include "db/DB_WarningSymbols.h"
#include "jtn/JTN_Validate.h"

namespace {

// Message ids of the sub-id formats: " arm %d" and " lane %d".
constexpr int32_t kArmFormat = 11046;
constexpr int32_t kLaneFormat = 11047;

constexpr int16_t kEndRow = -1;

// Title and description formats of the types that carry values: "%s too
// small" / "... less than the minimum ..." and "%s too large" / "... greater
// than the maximum ...". Type 10 shows "Recalculation required" for both.
constexpr WarningSymbolTypeMap kTypeRows[] = {
    {0, 0, 0, 0, u"", u""},
    {1, 0, 0, 0, u"", u""},
    {2, 0, 0, 0, nullptr, nullptr},
    {3, 0, 0, 0, u"", u""},
    {10, 11339, 11339, 0, nullptr, nullptr},
    {11, 0, 0, 0, u"", u""},
    {20, 0, 0, 0, u"", u""},
    {21, 0, 0, 0, u"", u""},
    {kWarningTypeBelowMinimum, 11144, 11145, 0, nullptr, nullptr},
    {31, 0, 0, 0, u"", u""},
    {32, 0, 0, 0, u"", u""},
    {kWarningTypeAboveMaximum, 11146, 11147, 0, nullptr, nullptr},
    {40, 0, 0, 0, u"", u""},
    {50, 0, 0, 0, u"", u""},
    {kEndRow, 0, 0, 0, u"", u""},
};

// {test, name message, first and second sub-id format messages, description
// message, finding message, name text and sub-id format texts}.
constexpr WarningSymbolTestIDMap kTestRows[] = {
    {1, 10963, 0, 0, 11153, 11177, nullptr, nullptr, nullptr},  // Check For Design Standards
    {2, 10964, 0, 0, 11154, 11178, nullptr, nullptr, nullptr},  // Check For Scaling Units
    {8, 11122, 0, 0, 11123, 11124, nullptr, nullptr, nullptr},  // Unusable Geometry
    {3, 10965, kLaneFormat, 0, 11155, 11179, nullptr, nullptr, nullptr},  // Lane Width Pinched
    {4, 10995, 0, 0, 10991, 10993, nullptr, nullptr, nullptr},  // Non-Brindel Standard
    {5, 10996, 0, 0, 10992, 10994, nullptr, nullptr, nullptr},  // Unlocked Standard
    {6, 11231, 0, 0, 11232, 11233, nullptr, nullptr, nullptr},  // Edited Standard
    {7, 11234, 0, 0, 11235, 11236, nullptr, nullptr, nullptr},  // Insecure Standard Used
    {13, 10966, 0, 0, 11156, 11180, nullptr, nullptr, nullptr},  // Inscribed Circle Diameter
    {14, 10967, 0, 0, 11157, 11181, nullptr, nullptr, nullptr},  // Center Island Diameter
    {15, 10968, 0, 0, 11158, 11182, nullptr, nullptr, nullptr},  // Apron Width
    {300, 11594, 0, 0, 11595, 11596, nullptr, nullptr, nullptr},  // Apron Diameter
    {16, 10969, 0, 0, 11159, 11183, nullptr, nullptr, nullptr},  // Circulatory Lanes
    {17, 10970, 0, kLaneFormat, 11160, 11184, nullptr, nullptr, nullptr},  // Circulatory Lane Width
    {18, 11018, 0, 0, 11161, 11185, nullptr, nullptr, nullptr},  // Curb Offset
    {197, 11543, 0, 0, 11544, 11545, nullptr, nullptr, nullptr},  // Inside Lane Offset
    {19, 11019, 0, 0, 11162, 11186, nullptr, nullptr, nullptr},  // Circulatory width
    {20, 10979, kArmFormat, 0, 11149, 11063, nullptr, nullptr, nullptr},  // Invalid Arm
    {21, 11020, kArmFormat, 0, 11163, 11187, nullptr, nullptr, nullptr},  // Entry Lanes
    {22, 11021, kArmFormat, 0, 11164, 11188, nullptr, nullptr, nullptr},  // Entry Lane Width
    {25, 10386, kArmFormat, 0, 10387, 10388, nullptr, nullptr, nullptr},  // Entry Width
    {23, 11221, kArmFormat, 0, 11222, 11223, nullptr, nullptr, nullptr},  // Entry Lane Tangential Point
    {24, 11294, kArmFormat, 0, 11295, 11296, nullptr, nullptr, nullptr},  // User Defined Alignment - no solution
    {290, 11615, kArmFormat, 0, 11616, 11617, nullptr, nullptr, nullptr},  // Deviation Point Offset
    {291, 11618, kArmFormat, 0, 11619, 11620, nullptr, nullptr, nullptr},  // Approach Deflection
    {292, 11735, kArmFormat, 0, 11736, 11737, nullptr, nullptr, nullptr},  // Final Straight Section
    {293, 11739, kArmFormat, 0, 11740, 11741, nullptr, nullptr, nullptr},  // Transition Arc Radius
    {220, 11549, kArmFormat, 0, 11550, 11551, nullptr, nullptr, nullptr},  // Entry Curb Offset
    {221, 11552, kArmFormat, 0, 11553, 11554, nullptr, nullptr, nullptr},  // Entry Curb Taper Offset
    {222, 11555, kArmFormat, 0, 11556, 11557, nullptr, nullptr, nullptr},  // Entry Curb Taper Length Ratio
    {223, 11558, kArmFormat, 0, 11559, 11560, nullptr, nullptr, nullptr},  // Entry Curb Outer Radius
    {224, 11561, kArmFormat, 0, 11562, 11563, nullptr, nullptr, nullptr},  // Entry Curb Inner Radius
    {225, 11597, kArmFormat, 0, 11598, 11599, nullptr, nullptr, nullptr},  // Entry Curb Outer Radius Is Not Solvable
    {226, 11600, kArmFormat, 0, 11601, 11602, nullptr, nullptr, nullptr},  // Entry Curb Inner Radius Is Not Solvable
    {30, 11022, kArmFormat, 0, 11165, 11189, nullptr, nullptr, nullptr},  // Exit Lanes
    {31, 11023, kArmFormat, 0, 11166, 11190, nullptr, nullptr, nullptr},  // Exit Lane Width
    {34, 10389, kArmFormat, 0, 10390, 10391, nullptr, nullptr, nullptr},  // Exit Width
    {33, 11224, kArmFormat, 0, 11225, 11226, nullptr, nullptr, nullptr},  // Exit Lane Tangential Point
    {230, 11564, kArmFormat, 0, 11565, 11566, nullptr, nullptr, nullptr},  // Exit Curb Offset
    {231, 11567, kArmFormat, 0, 11568, 11569, nullptr, nullptr, nullptr},  // Exit Curb Taper Offset
    {232, 11570, kArmFormat, 0, 11571, 11572, nullptr, nullptr, nullptr},  // Exit Curb Taper Length Ratio
    {233, 11573, kArmFormat, 0, 11574, 11575, nullptr, nullptr, nullptr},  // Exit Curb Taper Outer Radius
    {234, 11576, kArmFormat, 0, 11577, 11578, nullptr, nullptr, nullptr},  // Exit Curb Taper Inner Radius
    // Exit Curb Taper Outer Radius Is Not Solvable
    {235, 11603, kArmFormat, 0, 11604, 11605, nullptr, nullptr, nullptr},
    // Exit Curb Taper Inner Radius Is Not Solvable
    {236, 11606, kArmFormat, 0, 11607, 11608, nullptr, nullptr, nullptr},
    {40, 11024, kArmFormat, 0, 11167, 11065, nullptr, nullptr, nullptr},  // Road Approach Lanes
    {41, 10945, kArmFormat, 0, 11244, 11243, nullptr, nullptr, nullptr},  // Road Exit Lanes
    {42, 11025, kArmFormat, 0, 11168, 11066, nullptr, nullptr, nullptr},  // Road Lane Width
    {43, 11025, kArmFormat, 0, 11168, 11066, nullptr, nullptr, nullptr},  // Road Lane Width
    {44, 11026, kArmFormat, 0, 11169, 11067, nullptr, nullptr, nullptr},  // Road Center Gap Width
    {45, 11779, kArmFormat, 0, 11780, 11781, nullptr, nullptr, nullptr},  // Road Approach Speed Limit
    {54, 11031, kArmFormat, 0, 11174, 11072, nullptr, nullptr, nullptr},  // Inter-Arm Radius
    {55, 11991, kArmFormat, 0, 11992, 11993, nullptr, nullptr, nullptr},  // Inter-Arm Radius Ratio
    {60, 11032, kArmFormat, 0, 11049, 11073, nullptr, nullptr, nullptr},  // Entry Flare Lane Length
    {61, 11033, kArmFormat, 0, 11050, 11074, nullptr, nullptr, nullptr},  // Entry Flare Lane Taper Length Ratio
    {62, 11034, kArmFormat, 0, 11051, 11075, nullptr, nullptr, nullptr},  // Exit Flare Lane Length
    {63, 11035, kArmFormat, 0, 11052, 11076, nullptr, nullptr, nullptr},  // Exit Flare Lane Taper Length Ratio
    {64, 11019, kLaneFormat, 0, 11218, 11217, nullptr, nullptr, nullptr},  // Circulatory width
    {65, 11782, kArmFormat, 0, 11783, 11784, nullptr, nullptr, nullptr},  // Entry Flare Lane Width
    {67, 10801, kLaneFormat, 0, 10802, 10803, nullptr, nullptr, nullptr},  // Entry Conflict Angle Method
    {70, 11036, kArmFormat, 0, 11053, 11077, nullptr, nullptr, nullptr},  // Entry Speed Limit
    {71, 11037, kArmFormat, 0, 11054, 11078, nullptr, nullptr, nullptr},  // Exit Speed Limit
    {90, 10980, kArmFormat, 0, 11150, 11064, nullptr, nullptr, nullptr},  // Splitter width
    {91, 10981, kArmFormat, 0, 11151, 11175, nullptr, nullptr, nullptr},  // Splitter Island Offsets
    {92, 10982, kArmFormat, 0, 11152, 11176, nullptr, nullptr, nullptr},  // Splitter Island Curbs Cross
    {93, 11357, kArmFormat, 0, 11359, 11361, nullptr, nullptr, nullptr},  // Splitter Island Length
    {95, 11362, kArmFormat, 0, 11363, 11364, nullptr, nullptr, nullptr},  // Splitter Island Crossing Curb Offset
    {94, 11358, kArmFormat, 0, 11360, 10155, nullptr, nullptr, nullptr},  // Splitter Island Crossing Refuge Width.
    // Splitter Island Crossing Entry Corner Radius
    {198, 11585, kArmFormat, 0, 11586, 11587, nullptr, nullptr, nullptr},
    // Splitter Island Crossing Internal Corner Radius
    {199, 11588, kArmFormat, 0, 11589, 11590, nullptr, nullptr, nullptr},
    // Splitter Island Crossing External Corner Radius
    {200, 11591, kArmFormat, 0, 11592, 11593, nullptr, nullptr, nullptr},
    {96, 11344, kArmFormat, 0, 11349, 11353, nullptr, nullptr, nullptr},  // Splitter Island Crossing
    {98, 11345, kArmFormat, 0, 11350, 11354, nullptr, nullptr, nullptr},  // Splitter Island Crossing Entry Curb
    {99, 11346, kArmFormat, 0, 11351, 11355, nullptr, nullptr, nullptr},  // Splitter Island Crossing Exit Curb
    {97, 11348, kArmFormat, 0, 11352, 11356, nullptr, nullptr, nullptr},  // Splitter Island Crossing Refuge
    {100, 11237, 0, 0, 11238, 11239, nullptr, nullptr, nullptr},  // Road Width (for ##EN0)
    {101, 11240, 0, 0, 11241, 11242, nullptr, nullptr, nullptr},  // Circulatory Lane Width (for ##EN0)
    {102, 11267, 0, 0, 11268, 11269, nullptr, nullptr, nullptr},  // Inscribed Curb Diameter (for ##EN0)
    {103, 11270, 0, 0, 11271, 11272, nullptr, nullptr, nullptr},  // Circulatory lane radius (for ##EN0)
    {104, 10204, 0, 0, 11128, 11129, nullptr, nullptr, nullptr},  // Mandatory Design Vehicle
    {105, 11890, 0, 0, 11891, 11892, nullptr, nullptr, nullptr},  // Design Vehicle Curb Offset
    {106, 11893, 0, 0, 11894, 11895, nullptr, nullptr, nullptr},  // Design Vehicle Lane Offset
    {80, 11038, kArmFormat, 0, 11055, 11079, nullptr, nullptr, nullptr},  // Start Centerline Offset
    {81, 11039, kArmFormat, 0, 11056, 11080, nullptr, nullptr, nullptr},  // Start Distance From Yield Line
    {82, 11040, kArmFormat, 0, 11057, 11081, nullptr, nullptr, nullptr},  // Entry Offset
    {83, 11041, kArmFormat, 0, 11058, 11082, nullptr, nullptr, nullptr},  // Island Offset
    {84, 11042, kArmFormat, 0, 11059, 11083, nullptr, nullptr, nullptr},  // Exit Offset
    {86, 11043, kArmFormat, 0, 11060, 11084, nullptr, nullptr, nullptr},  // End Centerline Offset
    {85, 11044, kArmFormat, 0, 11061, 11085, nullptr, nullptr, nullptr},  // End Distance From Exit Line
    {87, 11045, kArmFormat, 0, 11062, 11086, nullptr, nullptr, nullptr},  // Radius Calculation Length
    {88, 11116, kArmFormat, 0, 11117, 11118, nullptr, nullptr, nullptr},  // Fastest Line Starting Point
    {89, 11119, kArmFormat, 0, 11120, 11121, nullptr, nullptr, nullptr},  // Fastest Line Ending Point
    {110, 11092, kArmFormat, 0, 10866, 10839, nullptr, nullptr, nullptr},  // Fastest Line Entry Radius
    {111, 11093, kArmFormat, 0, 10867, 10840, nullptr, nullptr, nullptr},  // Fastest Line Exit Radius
    {112, 11096, kArmFormat, 0, 11091, 10865, nullptr, nullptr, nullptr},  // Fastest Line 90 Degree Turn Radius
    {113, 11094, kArmFormat, 0, 11089, 10841, nullptr, nullptr, nullptr},  // Fastest Line Through Path Radius
    {114, 11095, kArmFormat, 0, 11090, 10842, nullptr, nullptr, nullptr},  // Fastest Line 270 Degree Turn Radius
    {115, 11109, kArmFormat, 0, 11133, 11134, nullptr, nullptr, nullptr},  // Fastest Line Radius
    {130, 11104, kArmFormat, 0, 11135, 11141, nullptr, nullptr, nullptr},  // Fastest Line Entry Speed
    {131, 11105, kArmFormat, 0, 11136, 11142, nullptr, nullptr, nullptr},  // Fastest Line Exit Speed
    {132, 11108, kArmFormat, 0, 11137, 11143, nullptr, nullptr, nullptr},  // Fastest Line 90 Degree Turn Speed
    {133, 11106, kArmFormat, 0, 11138, 11101, nullptr, nullptr, nullptr},  // Fastest Line Through Path Speed
    {134, 11107, kArmFormat, 0, 11139, 11102, nullptr, nullptr, nullptr},  // Fastest Line 270 Degree Turn Speed
    {135, 11110, kArmFormat, 0, 11140, 11103, nullptr, nullptr, nullptr},  // Fastest Line Speed
    {140, 11191, kArmFormat, 0, 11197, 11203, nullptr, nullptr, nullptr},  // Primary Circulatory Crownline Offset
    {141, 11192, kArmFormat, 0, 11198, 11204, nullptr, nullptr, nullptr},  // Secondary Circulatory Crownline Offset
    {142, 11193, kArmFormat, 0, 11199, 11205, nullptr, nullptr, nullptr},  // Approach Road Crownline Blend Point Offset
    // Departing Road Crownline Blend Point Offset
    {143, 11194, kArmFormat, 0, 11200, 11206, nullptr, nullptr, nullptr},
    {144, 11195, kArmFormat, 0, 11201, 11207, nullptr, nullptr, nullptr},  // Approach Road Crownline Entry Offset
    {145, 11196, kArmFormat, 0, 11202, 11208, nullptr, nullptr, nullptr},  // Departing Road Crownline Exit Offset
    {146, 11209, kArmFormat, 0, 11210, 11211, nullptr, nullptr, nullptr},  // Crown Line Not Generated
    {150, 10899, kArmFormat, 0, 11374, 11387, nullptr, nullptr, nullptr},  // Sign Location Lateral Offset
    {151, 10900, kArmFormat, 0, 11375, 11388, nullptr, nullptr, nullptr},  // Sign Location Longitudinal Offset
    {152, 10901, kArmFormat, 0, 11376, 11389, nullptr, nullptr, nullptr},  // Sign Location Post Height
    {153, 10902, kArmFormat, 0, 11377, 11390, nullptr, nullptr, nullptr},  // Sign Location Post Rotation
    {154, 11365, kArmFormat, 0, 11378, 11391, nullptr, nullptr, nullptr},  // Sign Location Number of Posts
    {155, 11366, kArmFormat, 0, 11379, 11392, nullptr, nullptr, nullptr},  // Sign Location Post Separation
    {156, 11367, kArmFormat, 0, 11380, 11393, nullptr, nullptr, nullptr},  // Sign Location Post Radius
    {157, 11368, kArmFormat, 0, 11381, 11394, nullptr, nullptr, nullptr},  // Sign Location In Roadway
    {159, 10753, kArmFormat, 0, 10754, 10755, nullptr, nullptr, nullptr},  // Sign Location On Opposite Side
    {158, 11112, kArmFormat, 0, 11113, 11114, nullptr, nullptr, nullptr},  // Sign Location Beyond Blend Point
    {160, 11369, kArmFormat, 0, 11382, 11395, nullptr, nullptr, nullptr},  // Sign Mounting Height
    {161, 11370, kArmFormat, 0, 11383, 11396, nullptr, nullptr, nullptr},  // Sign Mounting Offset
    {162, 11371, kArmFormat, 0, 11384, 11001, nullptr, nullptr, nullptr},  // Sign Rotation
    {163, 11372, kArmFormat, 0, 11385, 11002, nullptr, nullptr, nullptr},  // Mandatory Sign
    {164, 11373, kArmFormat, 0, 11386, 11003, nullptr, nullptr, nullptr},  // Sign Plate Overlap
    {170, 11005, 0, 0, 11014, 10196, nullptr, nullptr, nullptr},  // Roundel Surface - Overall Cross Slope
    {171, 11006, 0, 0, 11015, 10197, nullptr, nullptr, nullptr},  // Roundel Surface - Apron Cross Slope
    {172, 11007, 0, 0, 11013, 10198, nullptr, nullptr, nullptr},  // Roundel Surface - Crown Cross Slope
    {173, 11008, 0, 0, 11016, 10199, nullptr, nullptr, nullptr},  // Roundel Surface - Intercrown Cross Slope
    {174, 11009, 0, 0, 10192, 10200, nullptr, nullptr, nullptr},  // Roundel Surface - ICD Cross Slope
    {175, 11010, kArmFormat, 0, 10193, 10201, nullptr, nullptr, nullptr},  // Arm Surface - Grade At Start
    {176, 11011, kArmFormat, 0, 10194, 10202, nullptr, nullptr, nullptr},  // Arm Surface - Nearside Cross Slope
    {177, 11012, kArmFormat, 0, 10195, 10203, nullptr, nullptr, nullptr},  // Arm Surface - Offside Cross Slope
    {178, 11525, kArmFormat, 0, 11526, 11527, nullptr, nullptr, nullptr},  // Arm Surface - Vertical Transition Radius
    {370, 11959, kArmFormat, 0, 11960, 11961, nullptr, nullptr, nullptr},  // Arm Surface - Entry Transition Distance
    {371, 11962, kArmFormat, 0, 11963, 11964, nullptr, nullptr, nullptr},  // Arm Surface - Exit Transition Distance
    {180, 11130, kArmFormat, 0, 11131, 11132, nullptr, nullptr, nullptr},  // Visibility Subject Location
    {196, 10758, 0, 0, 10759, 10760, nullptr, nullptr, nullptr},  // Unsupported Road Marking Solution
    {190, 10741, kArmFormat, 0, 10742, 10743, nullptr, nullptr, nullptr},  // Mandatory Road Marking
    {191, 11505, kArmFormat, 0, 11506, 11507, nullptr, nullptr, nullptr},  // Road Marking Lateral Offset
    {192, 11508, kArmFormat, 0, 11509, 11510, nullptr, nullptr, nullptr},  // Road Marking Longitudinal Offset
    {193, 11511, kArmFormat, 0, 11512, 11513, nullptr, nullptr, nullptr},  // Road Marking Angular Displacement
    // The marking checks raise these two as well; their names come from the
    // texts, there being no messages for them.
    {194, 0, kArmFormat, 0, 0, 0, u"Road Marking Tangential Offset", nullptr, nullptr},
    {195, 0, kArmFormat, 0, 0, 0, u"Road Marking Percent", nullptr, nullptr},
    {201, 11609, kArmFormat, 0, 11610, 11611, nullptr, nullptr, nullptr},  // Insufficient Space For Island Crossing
    {240, 11949, kArmFormat, 0, 11950, 11951, nullptr, nullptr, nullptr},  // Slip Lane Overall Road Width
    {241, 11621, kArmFormat, 0, 11623, 11625, nullptr, nullptr, nullptr},  // Slip Lane Inner Lane Width
    {242, 11622, kArmFormat, 0, 11624, 11626, nullptr, nullptr, nullptr},  // Slip Lane Outer Lane Width
    // Slip Lane (Entry Side) - Deceleration Region Length
    {243, 11627, kArmFormat, 0, 11633, 11639, nullptr, nullptr, nullptr},
    // Slip Lane (Entry Side) - Flare Length Ratio
    {244, 11628, kArmFormat, 0, 11634, 11640, nullptr, nullptr, nullptr},
    {245, 11629, kArmFormat, 0, 11635, 11641, nullptr, nullptr, nullptr},  // Slip Lane (Entry Side) - Gap Length
    // Slip Lane (Entry Side) - Distance From Roundel
    {246, 11939, kArmFormat, 0, 11940, 11941, nullptr, nullptr, nullptr},
    // Slip Lane (Entry Side) - Distance To Blend Point
    {285, 11630, kArmFormat, 0, 11636, 11642, nullptr, nullptr, nullptr},
    // Slip Lane (Entry Side) - Inner Flare Radius
    {247, 11631, kArmFormat, 0, 11637, 11643, nullptr, nullptr, nullptr},
    // Slip Lane (Entry Side) - Outer Flare Radius
    {248, 11632, kArmFormat, 0, 11638, 11644, nullptr, nullptr, nullptr},
    // Slip Lane (Entry Side) - Inner Taper Length Ratio
    {271, 11706, kArmFormat, 0, 11945, 11946, nullptr, nullptr, nullptr},
    // Slip Lane Joining Curve - Inner Curb Offset
    {249, 11645, kArmFormat, 0, 11655, 11665, nullptr, nullptr, nullptr},
    // Slip Lane Joining Curve - Outer Curb Offset
    {250, 11646, kArmFormat, 0, 11656, 11666, nullptr, nullptr, nullptr},
    {251, 11647, kArmFormat, 0, 11657, 11667, nullptr, nullptr, nullptr},  // Slip Lane Joining Curve - Entry Radius
    {252, 11648, kArmFormat, 0, 11658, 11668, nullptr, nullptr, nullptr},  // Slip Lane Joining Curve - Middle Radius
    {253, 11649, kArmFormat, 0, 11659, 11669, nullptr, nullptr, nullptr},  // Slip Lane Joining Curve - Exit Radius
    {254, 11650, kArmFormat, 0, 11660, 11670, nullptr, nullptr, nullptr},  // Slip Lane Island - Entry Island Radius
    {255, 11651, kArmFormat, 0, 11661, 11671, nullptr, nullptr, nullptr},  // Slip Lane Island - Exit Island Radius
    {256, 11652, kArmFormat, 0, 11662, 11672, nullptr, nullptr, nullptr},  // Slip Lane Island - Entry Island Width
    {257, 11653, kArmFormat, 0, 11663, 11673, nullptr, nullptr, nullptr},  // Slip Lane Island - Exit Island Width
    {258, 11654, kArmFormat, 0, 11664, 11674, nullptr, nullptr, nullptr},  // Slip Lane Island - Max Island Width
    // Slip Lane (Exit Side) - Acceleration Region Length
    {259, 11675, kArmFormat, 0, 11681, 11687, nullptr, nullptr, nullptr},
    {260, 11676, kArmFormat, 0, 11682, 11688, nullptr, nullptr, nullptr},  // Slip Lane (Exit Side) - Flare Length Ratio
    {261, 11677, kArmFormat, 0, 11683, 11689, nullptr, nullptr, nullptr},  // Slip Lane (Exit Side) - Gap Length
    // Slip Lane (Exit Side) - Distance From Roundel
    {262, 11942, kArmFormat, 0, 11943, 11944, nullptr, nullptr, nullptr},
    // Slip Lane (Exit Side) - Distance To Blend Point
    {286, 11678, kArmFormat, 0, 11684, 11690, nullptr, nullptr, nullptr},
    {263, 11679, kArmFormat, 0, 11685, 11691, nullptr, nullptr, nullptr},  // Slip Lane (Exit Side) - Inner Flare Radius
    {264, 11680, kArmFormat, 0, 11686, 11692, nullptr, nullptr, nullptr},  // Slip Lane (Exit Side) - Outer Flare Radius
    // Slip Lane (Exit Side) - Inner Taper Length Ratio
    {272, 11707, kArmFormat, 0, 11947, 11948, nullptr, nullptr, nullptr},
    // Slip lane entry inner curve is not solvable.
    {265, 11700, kArmFormat, 0, 11700, 11700, nullptr, nullptr, nullptr},
    // Slip lane exit inner curve is not solvable.
    {266, 11701, kArmFormat, 0, 11701, 11701, nullptr, nullptr, nullptr},
    // Slip lane entry outer curve is not solvable.
    {267, 11702, kArmFormat, 0, 11702, 11702, nullptr, nullptr, nullptr},
    // Slip lane exit outer curve is not solvable.
    {268, 11703, kArmFormat, 0, 11703, 11703, nullptr, nullptr, nullptr},
    // Slip lane entry flare length is greater than the gap and inner taper lengths which causes the lane width to
    // narrow.
    {269, 11704, kArmFormat, 0, 11704, 11704, nullptr, nullptr, nullptr},
    // Slip lane exit flare length is greater than the gap and inner taper lengths which causes the lane width to
    // narrow.
    {270, 11705, kArmFormat, 0, 11705, 11705, nullptr, nullptr, nullptr},
    {273, 11711, kArmFormat, 0, 11711, 11711, nullptr, nullptr, nullptr},  // Slip lane entry island radius is too big
    {274, 11712, kArmFormat, 0, 11712, 11712, nullptr, nullptr, nullptr},  // Slip lane exit island radius is too big
    // Slip lane entry inner curve crosses road edge of travel way.
    {275, 11732, kArmFormat, 0, 11732, 11732, nullptr, nullptr, nullptr},
    // Slip lane exit inner curve crosses road edge of travel way.
    {276, 11733, kArmFormat, 0, 11733, 11733, nullptr, nullptr, nullptr},
    // Excessive max island width specified for slip lane.
    {277, 11734, kArmFormat, 0, 11734, 11734, nullptr, nullptr, nullptr},
    // Slip lane offside elevations calculation failed.
    {278, 11746, kArmFormat, 0, 11746, 11746, nullptr, nullptr, nullptr},
    // Slip lane entry offside elevations PVI calculation failed probably due to excessive offset.
    {279, 11747, kArmFormat, 0, 11747, 11747, nullptr, nullptr, nullptr},
    // Slip lane exit offside elevations PVI calculation failed probably due to excessive offset.
    {280, 11748, kArmFormat, 0, 11748, 11748, nullptr, nullptr, nullptr},
    // Slip lane nearside elevations calculation failed.
    {281, 11772, kArmFormat, 0, 11772, 11772, nullptr, nullptr, nullptr},
    // The slip lane entry offside cross slope transition distances are excessive or incompatible.
    {282, 11773, kArmFormat, 0, 11773, 11773, nullptr, nullptr, nullptr},
    // The slip lane exit offside cross slope transition distances are excessive or incompatible.
    {283, 11774, kArmFormat, 0, 11774, 11774, nullptr, nullptr, nullptr},
    {350, 11896, kArmFormat, 0, 11897, 11898, nullptr, nullptr, nullptr},  // Slip Lane Middle Curve Elevation Adjust
    {351, 11899, kArmFormat, 0, 11900, 11901, nullptr, nullptr, nullptr},  // Slip Lane Entry Elevation Adjust
    {352, 11902, kArmFormat, 0, 11903, 11904, nullptr, nullptr, nullptr},  // Slip Lane Entry Elevation Adjust Offset
    {353, 11905, kArmFormat, 0, 11906, 11907, nullptr, nullptr, nullptr},  // Slip Lane Exit Elevation Adjust
    {354, 11908, kArmFormat, 0, 11909, 11910, nullptr, nullptr, nullptr},  // Slip Lane Exit Elevation Adjust Offset
    {355, 11911, kArmFormat, 0, 11912, 11913, nullptr, nullptr, nullptr},  // Slip Lane Entry Transition Distance
    {356, 11914, kArmFormat, 0, 11915, 11916, nullptr, nullptr, nullptr},  // Slip Lane Entry Region Cross Slope
    {357, 11917, kArmFormat, 0, 11918, 11919, nullptr, nullptr, nullptr},  // Slip Lane Entry Curve Transition Distance
    {358, 11920, kArmFormat, 0, 11921, 11922, nullptr, nullptr, nullptr},  // Slip Lane Entry Curve Cross Slope
    {359, 11923, kArmFormat, 0, 11924, 11925, nullptr, nullptr, nullptr},  // Slip Lane Middle Curve Cross Slope
    {360, 11926, kArmFormat, 0, 11927, 11928, nullptr, nullptr, nullptr},  // Slip Lane Exit Curve Cross Slope
    {361, 11929, kArmFormat, 0, 11930, 11931, nullptr, nullptr, nullptr},  // Slip Lane Exit Curve Transition Distance
    {362, 11932, kArmFormat, 0, 11933, 11934, nullptr, nullptr, nullptr},  // Slip Lane Exit Region Cross Slope
    {363, 11935, kArmFormat, 0, 11936, 11937, nullptr, nullptr, nullptr},  // Slip Lane Exit Transition Distance
    // Slip lane outer curb elevations calculation failed.
    {284, 11938, kArmFormat, 0, 11938, 11938, nullptr, nullptr, nullptr},
    // Slip lane entry outer curve could not be properly constructed.
    {287, 11954, kArmFormat, 0, 11954, 11954, nullptr, nullptr, nullptr},
    // Slip lane exit outer curve could not be properly constructed.
    {288, 11955, kArmFormat, 0, 11955, 11955, nullptr, nullptr, nullptr},
    // The space is insufficient for entry corner radius.
    {202, 11713, kArmFormat, 0, 11713, 11713, nullptr, nullptr, nullptr},
    // The space is insufficient for entry corner and internal corner radii
    {203, 11714, kArmFormat, 0, 11714, 11714, nullptr, nullptr, nullptr},
    // The space is insufficient for entry corner and external corner radii
    {204, 11715, kArmFormat, 0, 11715, 11715, nullptr, nullptr, nullptr},
    // The internal corner radius is too big which causes intersecting with crosswalk
    {205, 11716, kArmFormat, 0, 11716, 11716, nullptr, nullptr, nullptr},
    // The external corner radius is too big which causes intersecting with crosswalk
    {206, 11717, kArmFormat, 0, 11717, 11717, nullptr, nullptr, nullptr},
    // The space is insufficient for internal and external corner radii
    {207, 11718, kArmFormat, 0, 11718, 11718, nullptr, nullptr, nullptr},
    {310, 11694, kLaneFormat, 0, 11695, 11696, nullptr, nullptr, nullptr},  // Crosswalk Entry
    {311, 11697, kLaneFormat, 0, 11698, 11699, nullptr, nullptr, nullptr},  // Crosswalk Exit
    {312, 11821, kArmFormat, 0, 11822, 11823, nullptr, nullptr, nullptr},  // Crosswalk Offset From Entry Intersect
    {313, 11824, kArmFormat, 0, 11825, 11826, nullptr, nullptr, nullptr},  // Crosswalk Entry Crossing Width
    {314, 11827, kArmFormat, 0, 11828, 11829, nullptr, nullptr, nullptr},  // Crosswalk Entry Crossing Angle
    {315, 11830, kArmFormat, 0, 11831, 11832, nullptr, nullptr, nullptr},  // Crosswalk Offset From Exit Intersect
    {316, 11833, kArmFormat, 0, 11834, 11835, nullptr, nullptr, nullptr},  // Crosswalk Exit Crossing Width
    {317, 11836, kArmFormat, 0, 11837, 11838, nullptr, nullptr, nullptr},  // Crosswalk Exit Crossing Angle
    {208, 11785, kArmFormat, 0, 11786, 11787, nullptr, nullptr, nullptr},  // Splitter Island Entry Curb Radius
    {209, 11788, kArmFormat, 0, 11789, 11790, nullptr, nullptr, nullptr},  // Splitter Island Entry Curb Inner Offset
    {210, 11791, kArmFormat, 0, 11792, 11793, nullptr, nullptr, nullptr},  // Splitter Island Entry Curb Outer Offset
    {211, 11794, kArmFormat, 0, 11795, 11796, nullptr, nullptr, nullptr},  // Splitter Island Exit Curb Radius
    {212, 11797, kArmFormat, 0, 11798, 11799, nullptr, nullptr, nullptr},  // Splitter Island Exit Curb Inner Offset
    {213, 11800, kArmFormat, 0, 11801, 11802, nullptr, nullptr, nullptr},  // Splitter Island Exit Curb Outer Offset
    {214, 11803, kArmFormat, 0, 11804, 11805, nullptr, nullptr, nullptr},  // Splitter Island Roundel End Curb Radius
    // Splitter Island Roundel End Curb Entry Side Offset
    {215, 11806, kArmFormat, 0, 11807, 11808, nullptr, nullptr, nullptr},
    // Splitter Island Roundel End Curb Exit Side Offset
    {216, 11809, kArmFormat, 0, 11810, 11811, nullptr, nullptr, nullptr},
    {217, 11812, kArmFormat, 0, 11813, 11814, nullptr, nullptr, nullptr},  // Splitter Island Entry Fillet Radius
    {218, 11815, kArmFormat, 0, 11816, 11817, nullptr, nullptr, nullptr},  // Splitter Island Exit Fillet Radius
    {219, 11818, kArmFormat, 0, 11819, 11820, nullptr, nullptr, nullptr},  // Splitter Island Approach Fillet Radius
    {390, 11968, kArmFormat, 0, 11968, 11968, nullptr, nullptr, nullptr},  // Splitter triangle length is invalid
    {391, 11969, kArmFormat, 0, 11969, 11969, nullptr, nullptr, nullptr},  // Splitter triangle width is invalid
    // Rumble Strip Inner Offset From Entry Intersect
    {320, 11839, kArmFormat, 0, 11840, 11841, nullptr, nullptr, nullptr},
    {321, 11842, kArmFormat, 0, 11843, 11844, nullptr, nullptr, nullptr},  // Rumble Strip Inner Strip Spacing
    // Rumble Strip Outer Offset From Entry Intersect
    {322, 11845, kArmFormat, 0, 11846, 11847, nullptr, nullptr, nullptr},
    {323, 11848, kArmFormat, 0, 11849, 11850, nullptr, nullptr, nullptr},  // Rumble Strip Outer Strip Spacing
    // Rumble Strip Outer Striping Area Length Along Road
    {324, 11851, kArmFormat, 0, 11852, 11853, nullptr, nullptr, nullptr},
    {325, 11854, kArmFormat, 0, 11855, 11856, nullptr, nullptr, nullptr},  // Rumble Strip Outer Strip Angle
    // Speed Striping Inner Offset From Entry Intersect
    {330, 11857, kArmFormat, 0, 11858, 11859, nullptr, nullptr, nullptr},
    {331, 11860, kArmFormat, 0, 11861, 11862, nullptr, nullptr, nullptr},  // Speed Striping Inner Stripe Spacing
    // Speed Striping Outer Offset From Entry Intersect
    {332, 11863, kArmFormat, 0, 11864, 11865, nullptr, nullptr, nullptr},
    {333, 11866, kArmFormat, 0, 11867, 11868, nullptr, nullptr, nullptr},  // Speed Striping Outer Stripe Spacing
    // Speed Striping Outer Striping Area Length Along Road
    {334, 11869, kArmFormat, 0, 11870, 11871, nullptr, nullptr, nullptr},
    {335, 11872, kArmFormat, 0, 11873, 11874, nullptr, nullptr, nullptr},  // Speed Striping Outer Stripe Angle
    {340, 11875, kArmFormat, 0, 11876, 11877, nullptr, nullptr, nullptr},  // Turn Arrows Offset From Intersect
    // Turn Arrows Minimum Distance Before Crosswalk
    {341, 11878, kArmFormat, 0, 11879, 11880, nullptr, nullptr, nullptr},
    // Turn Arrows Minimum Distance After Crosswalk
    {342, 11881, kArmFormat, 0, 11882, 11883, nullptr, nullptr, nullptr},
    {343, 11884, kArmFormat, 0, 11885, 11886, nullptr, nullptr, nullptr},  // Turn Arrows Length
    {344, 11887, kArmFormat, 0, 11888, 11889, nullptr, nullptr, nullptr},  // Turn Arrows Width
    // Entry inner definition construction line arc mode: could not construct requested arc at splitter triangle, line
    // used instead
    {400, 11976, kArmFormat, 0, 11976, 11976, nullptr, nullptr, nullptr},
    // Exit inner definition construction line arc mode: could not construct requested arc at splitter triangle, line
    // used instead
    {402, 11977, kArmFormat, 0, 11977, 11977, nullptr, nullptr, nullptr},
    // Entry inner definition construction line arc mode: deviation from alignment starts before splitter triangle
    // outer point (no splitter line section created)
    {401, 11978, kArmFormat, 0, 11978, 11978, nullptr, nullptr, nullptr},
    // Exit inner definition construction line arc mode: deviation from alignment starts before splitter triangle
    // outer point (no splitter line section created)
    {403, 11979, kArmFormat, 0, 11979, 11979, nullptr, nullptr, nullptr},
    // Entry inner definition construction arc line arc mode: could not construct requested outer arc at splitter
    // triangle
    {404, 11984, kArmFormat, 0, 11984, 11984, nullptr, nullptr, nullptr},
    // Exit inner definition construction arc line arc mode: could not construct requested outer arc at splitter
    // triangle
    {405, 11985, kArmFormat, 0, 11985, 11985, nullptr, nullptr, nullptr},
    // Entry inner definition construction arc line arc mode: outer arc joins inner arc (no splitter line section
    // created)
    {406, 11989, kArmFormat, 0, 11989, 11989, nullptr, nullptr, nullptr},
    // Exit inner definition construction arc line arc mode: outer arc joins inner arc (no splitter line section
    // created)
    {407, 11990, kArmFormat, 0, 11990, 11990, nullptr, nullptr, nullptr},
    {420, 11994, kArmFormat, 0, 11995, 11996, nullptr, nullptr, nullptr},  // Different Splitter ETW Calculation Mode
    {421, 11997, kArmFormat, 0, 11998, 11999, nullptr, nullptr, nullptr},  // Construction Triangle Width
    {422, 12000, kArmFormat, 0, 12001, 12002, nullptr, nullptr, nullptr},  // Construction Triangle Length
    {423, 12003, kArmFormat, 0, 12004, 12005, nullptr, nullptr, nullptr},  // Construction Triangle Start Offset
    {424, 12006, kArmFormat, 0, 12007, 12008, nullptr, nullptr, nullptr},  // Construction Triangle Center Offset
    {425, 12009, kArmFormat, 0, 12010, 12011, nullptr, nullptr, nullptr},  // Splitter ETW Entry Radius
    {426, 12012, kArmFormat, 0, 12013, 12014, nullptr, nullptr, nullptr},  // Splitter ETW Entry Taper Radius
    {427, 12015, kArmFormat, 0, 12016, 12017, nullptr, nullptr, nullptr},  // Splitter ETW Exit Radius
    {428, 12018, kArmFormat, 0, 12019, 12020, nullptr, nullptr, nullptr},  // Splitter ETW Exit Taper Radius
    {429, 12021, kArmFormat, 0, 12022, 12023, nullptr, nullptr, nullptr},  // Construction Triangle Width Ratio
    {430, 12024, kArmFormat, 0, 12025, 12026, nullptr, nullptr, nullptr},  // Construction Triangle Length Ratio
    {431, 12027, kArmFormat, 0, 12028, 12029, nullptr, nullptr, nullptr},  // Construction Triangle Start Offset Ratio
    {432, 12030, kArmFormat, 0, 12031, 12032, nullptr, nullptr, nullptr},  // Construction Triangle Center Offset Ratio
    {433, 12033, kArmFormat, 0, 12034, 12035, nullptr, nullptr, nullptr},  // Splitter ETW Entry Radius Ratio
    {434, 12036, kArmFormat, 0, 12037, 12038, nullptr, nullptr, nullptr},  // Splitter ETW Entry Taper Radius Ratio
    {435, 12039, kArmFormat, 0, 12040, 12041, nullptr, nullptr, nullptr},  // Splitter ETW Exit Radius Ratio
    {436, 12042, kArmFormat, 0, 12043, 12044, nullptr, nullptr, nullptr},  // Splitter ETW Exit Taper Radius Ratio
    {440, 12045, kArmFormat, 0, 12046, 12047, nullptr, nullptr, nullptr},  // Different Outer ETW Calculation Mode
    {441, 12048, kArmFormat, 0, 12049, 12050, nullptr, nullptr, nullptr},  // Outer ETW Entry Radius
    {442, 12051, kArmFormat, 0, 12052, 12053, nullptr, nullptr, nullptr},  // Outer ETW Entry Taper Radius
    {443, 12054, kArmFormat, 0, 12055, 12056, nullptr, nullptr, nullptr},  // Outer ETW Exit Radius
    {444, 12057, kArmFormat, 0, 12058, 12059, nullptr, nullptr, nullptr},  // Outer ETW Exit Taper Radius
    {445, 12060, kArmFormat, 0, 12061, 12062, nullptr, nullptr, nullptr},  // Outer ETW Entry Radius Ratio
    {446, 12063, kArmFormat, 0, 12064, 12065, nullptr, nullptr, nullptr},  // Outer ETW Entry Taper Radius Ratio
    {447, 12066, kArmFormat, 0, 12067, 12068, nullptr, nullptr, nullptr},  // Outer ETW Exit Radius Ratio
    {448, 12069, kArmFormat, 0, 12070, 12071, nullptr, nullptr, nullptr},  // Outer ETW Exit Taper Radius Ratio
    // Entry out definition construction: could not construct the requested arc.
    {408, 12080, kArmFormat, 0, 12080, 12080, nullptr, nullptr, nullptr},
    // Exit out definition construction: could not construct the requested arc.
    {409, 12081, kArmFormat, 0, 12081, 12081, nullptr, nullptr, nullptr},
    // Entry out definition construction: could not construct requested straight line.
    {410, 12072, kArmFormat, 0, 12072, 12072, nullptr, nullptr, nullptr},
    // Exit outer definition construction: could not construct requested straight line.
    {411, 12073, kArmFormat, 0, 12073, 12073, nullptr, nullptr, nullptr},
    // Entry outer definition construction: could not construct requested arc at splitter triangle, single arc mode
    // used instead
    {412, 12074, kArmFormat, 0, 12074, 12074, nullptr, nullptr, nullptr},
    // Exit outer definition construction: could not construct requested arc at splitter triangle, single arc mode
    // used instead
    {413, 12075, kArmFormat, 0, 12075, 12075, nullptr, nullptr, nullptr},
    // Entry outer definition construction line arc mode: deviation from alignment starts before line outer point,
    // single arc mode used instead
    {414, 12076, kArmFormat, 0, 12076, 12076, nullptr, nullptr, nullptr},
    // Exit outer definition construction line arc mode: deviation from alignment starts before line outer point,
    // single arc mode used instead
    {415, 12077, kArmFormat, 0, 12077, 12077, nullptr, nullptr, nullptr},
    // Entry outer definition construction arc line arc mode: deviation from alignment starts before line outer point,
    // single arc mode used instead
    {416, 12078, kArmFormat, 0, 12078, 12078, nullptr, nullptr, nullptr},
    // Exit outer definition construction arc line arc mode: deviation from alignment starts before line outer point,
    // single arc mode used instead
    {417, 12079, kArmFormat, 0, 12079, 12079, nullptr, nullptr, nullptr},
    {kEndRow, 0, 0, 0, 0, 0, u"end", nullptr, nullptr},
};

static_assert(std::size(kTypeRows) == kJunctionWarningTypeRows);
static_assert(std::size(kTestRows) == kJunctionWarningTestRows);

}  // namespace

const WarningSymbolTypeMap* GetJunctionWarningSymbolTypeMap(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kTypeRows));
  return kTypeRows;
}

const WarningSymbolTestIDMap* GetJunctionWarningSymbolTestIDMap(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kTestRows));
  return kTestRows;
}
