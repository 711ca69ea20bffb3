#pragma once
// What the parking-row self-test expects of its row over the self-test
// data's standard P. P's bay sizes give no dimensions of their own, so every
// bay takes its vehicle class's 2.4 m x 4.8 m; P's sub-records are copies
// of the built-in default's, so its safety zones have no width, the bay
// marking's side lines stand 0.5 m in, an end island keeps 2 m at the kerb
// (0.5 m inside) and a bend island 0.5 m (0.1 m inside), half of it each
// side of the bend, each with a 0.1 m gap.
//
// The row runs from (100, 100) to (200, 100) to (300, 200), in metres: a
// 100 m segment east and a 141.421 m one north-east, a left turn of 45
// degrees at the middle vertex. The left side (the test's side 1) is the
// inside of the bend, the right side (side 2) the outside.
#include <cstdint>

namespace parking_row_expectations {

// The bays and polygons of the row as calculated, worked out by hand.
struct BayCounts {
  int32_t Straight;  // the row as given
  int32_t Bulged;    // moved by (50, 50), the first segment bulged by 0.5
  int32_t Polygons;  // both times
};

// A side's bays on a straight: n bays of 2.4 m where n x 2.4 < the length
// less both clearances. A clearance is the island's kerb width (a bend
// island's half) plus its gap; at the bend, the inside side's also grows by
// the bay depth times the cotangent of its corner line's angle to the row,
// 4.8 x tan(22.5 deg) = 1.988 m, and the outside side's keeps only the
// island's inside half width (0.05 m).
//
// Bulged: the first segment becomes an arc of radius 62.5 m through 4 x
// atan(0.5) = 1.8546 rad, 115.912 m long. Its bays are square to the arc,
// so each side steps by the angle a 2.4 m chord takes on its narrow line:
// 2 asin(1.2 / r). The arc ends at 53.13 deg, the straight after it leaves
// at 45 deg, and the bend's corner line is taken square to the straight, so
// both sides keep 0.25 + 0.1 = 0.35 m there.
constexpr BayCounts kBays = {
    // Segment 1: left: 100 - 2.1 - (0.25 + 1.988 + 0.1) = 95.562 m: 39;
    //            right: 100 - 2.1 - (0.05 + 0.1) = 97.75 m: 40.
    // Segment 2: left: 141.421 - 2.338 - 2.1 = 136.983 m: 57;
    //            right: 141.421 - 0.15 - 2.1 = 139.171 m: 57.
    // 39 + 40 + 57 + 57 = 193.
    193,
    // Arc run: 115.912 - 2.1 - 0.35 = 113.462 m = 1.81539 rad of the arc.
    //   The arc turns left: the left side, inside, steps on its far line,
    //   r = 62.5 - 4.8 = 57.7 m: 0.041597 rad a bay: 43; the right side,
    //   outside, on its side lines' inner ends at the row (no footpath),
    //   r = 62.5 m: 0.038402 rad a bay: 47.
    // Segment 2: 141.421 - 0.35 - 2.1 = 138.971 m on either side: 57 + 57.
    // 43 + 47 + 114 = 204.
    204,
    // End islands at the two ends, one bend island at the middle vertex.
    3,
};

// The polylines, each counted once and once for each of its vertices, that
// one drawing of the row emits: markings, and construction geometry (flow
// arrows, aisle lines, definition and boundary lines). Recorded from a run
// whose plotted rows show the layouts the steps ask for.
//
// On the arc the bays of each side lie between the corner lines at its two
// vertices, less the islands' room (2.1 m at the start, 0.35 m at the bend):
// the line square to the arc at the start, and at the bend the line square
// to the straight after it, which the outside side's far corners (67.3 m
// from the centre with square bays) meet 1.844409 rad round, before the
// arc's end. Square bays, also those of the aligned and staggered rows
// (5, 6), which are square on the arc: 43 inside and 47 outside, as above.
// 45 degree bays, stepping by the chord that keeps them 2.4 m wide: inside,
// leaning back, 25 (with the footpath 24; leaning forwards in row 13, 27);
// outside 32 (with the footpath 33).
struct DrawCounts {
  int32_t Row;  // the drawing's number in the test
  int32_t Markings;
  int32_t Construction;
};

constexpr DrawCounts kDraws[] = {
    {1, 7450, 71},   // bulged row, square bays both sides
    {2, 5988, 71},   // 45 degree bays on both sides
    {3, 3150, 41},   // side 1 disabled
    {4, 2876, 41},   // side 2 disabled
    {5, 7163, 71},   // interlock mode 1: aligned
    {6, 7158, 65},   // interlock mode 2: staggered, aligned at 45 degrees; set to stagger
                     // with P's first angle square, its sides' first side lines are not
                     // run on into the aisle (two lines of two points fewer)
    {7, 2220, 68},   // interlock mode 3: one column across the row line
    {8, 4098, 71},   // interlock mode 6: alternating from side 1
    {9, 4098, 71},   // interlock mode 7: alternating from side 2
    {10, 5988, 71},  // interlock mode 0: sides independent again
    {11, 6706, 71},  // a 1 m footpath between the sides
    {12, 8029, 71},  // side 2 the first bay type, side 1 the last (its symbol)
    {13, 8177, 65},  // side 1 travelled in direction 2: its bays lean the other way
    {14, 8029, 65},  // direction 1
    {15, 8029, 71},  // automatic direction: as row 12
};

}  // namespace parking_row_expectations
