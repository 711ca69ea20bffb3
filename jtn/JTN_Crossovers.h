#pragma once
// Joining the kerbs of neighbouring arms about the roundabout (crossovers),
// the yield (give-way) line of each side, its lane-divider lines and its
// centre line.
//
// Arcs about the junction centre are built as vertices no further apart than
// the arm's arc segment length. An optional surface line stands in for the
// side's outer definition line where the road surface changed the yield
// geometry.
#include <cstdint>

#include "Junctions.h"
#include "jtn/JTN_LaneLinesReuse.h"
#include "jtn/JTN_OuterNearestReuse.h"
#include "jtn/JTN_SideCentreLineReuse.h"

// JunctionArm Flags bits of these steps.
constexpr int32_t kArmEntryLanesFromWidth = 0x8000;
constexpr int32_t kArmEntryLanesTwoSided = 0x10000;
constexpr int32_t kArmExitLanesFromWidth = 0x40000;
constexpr int32_t kArmExitLanesTwoSided = 0x80000;
constexpr int32_t kArmStraightYieldLine = 0x1000000;
// CalculationFlags bits.
constexpr int32_t kCalcCrossoverSweepFailed = 0x400;
constexpr int32_t kCalcEntryKerbFilleted = 0x10000;

// The design-check test of a locally narrowed lane.
constexpr int16_t kTestLanePinched = 3;

// What an entry's lane lines and centre line were last built from, for the
// next build of them (BuildArmEntryLaneLines) to take over where it holds.
struct EntryLinesReuse {
  OuterNearestReuse Nearest;
  SideCentreLineReuse CentreLine;
  LaneLinesReuse Lines;
};

// The "Single Arm Geometry" (n 1) or "Crossover" step, with each entry's
// yield and lane lines. `reuse`, when given, holds one entry per slot of the
// first n, each kept for that slot's entry.
void CalculateArmCrossovers(Junction* junction, int32_t n, EntryLinesReuse* reuse = nullptr);
// Joins the entry kerb of `arm` with the exit kerb of `next`: a fillet where
// they cross (true), arcs to their common middle direction where they do not
// meet (false).
bool CalculateArmCrossover(Junction* junction, JunctionArm* arm, JunctionArm* next);
bool CalculateArmCrossoverOneSided(Junction* junction, JunctionArm* arm, JunctionArm* next);

// The exits' yield points and lane lines of the first n slots.
void CalculateYieldLines(Junction* junction, int32_t n);

// The entry's yield line: straight with kArmStraightYieldLine, else an arc
// about the centre from PointA; YieldLineAngle at most 135 degrees. True.
bool BuildArmYieldLine(Junction* junction, JunctionArm* arm, const sPLine* surfaceLine);
bool FindYieldOuterPoint(Junction* junction, JunctionArm* arm, double radius, int32_t sign,
                         JunctionArmIntersectPoints* points, JunctionArmCalculatedLines* lines);
bool YieldPointFromAngle(Junction* junction, JunctionArmIntersectPoints* points, JunctionArmCalculatedLines* lines,
                         sPoint* out, const sPLine* surfaceLine);

// With `reuse`, the nearest outer points of the lane base line and the
// centre line are taken from it where they hold, and kept in it for the next
// build.
bool BuildArmEntryLaneLines(Junction* junction, JunctionArm* arm, const sPLine* surfaceLine,
                            EntryLinesReuse* reuse = nullptr);
bool BuildArmExitLaneLines(Junction* junction, JunctionArm* arm);
// The lane-divider lines of a side (c lanes give c - 1 dividers); the number
// of dividers that got points.
int32_t BuildLaneLines(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, double laneWidth,
                       int32_t lanes, int32_t kind, double roadLaneWidth, int32_t roadLanes, double flareLaneWidth,
                       int32_t sign, const sPLine* surfaceLine, EntryLinesReuse* reuse = nullptr);
// Rounds the base line of the lane lines into the splitter construction of
// the opposite side; true unchanged for SplitterCalculationMode 0, false
// (the line as it was) when the rounding cannot be made.
bool RoundLaneBaseLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPLine* base);
// The side's centre line, halfway between its inner and outer lines, with a
// copy in the junction's VehicleConflictPathList; false without an inner line.
// With `reuse`, the line kept there when it was built from the same lines,
// and kept there when built.
bool BuildSideCentreLine(Junction* junction, JunctionArmSideValues* side, int32_t sign,
                         SideCentreLineReuse* reuse = nullptr);
