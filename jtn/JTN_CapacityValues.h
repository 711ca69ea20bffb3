#pragma once
// The entry geometry the outside roundabout-capacity program works with,
// measured on the calculated lines of every arm: entry width E, approach
// width V, effective flare length L, entry radius R, inscribed diameter D and
// entry angle PHI, and the second value set (approach width, VM, E, LM, Dist,
// K, G50). Lengths are measured in drawing units and converted to metres for
// the value set the junction's ArcadyType selects.
#include <cstdint>

#include "Junctions.h"

// JunctionArm CalculationFlags bits of the step.
constexpr int32_t kCalcEntryAngleDone = 0x100;
constexpr int32_t kCalcEntryRadiusFound = 0x80000;
constexpr int32_t kCalcInscribedDiameterMeasured = 0x100000;
// JunctionArm Flags: the conflict method asked for cannot be used.
constexpr int32_t kArmConflictMethodUnmet = 0x8000000;
// The design-check test raised then.
constexpr int16_t kTestEntryConflictAngleMethod = 67;

// The "Arcady" step over the first n table arms, ending in the conversion.
void CalculateCapacityValues(Junction* junction, int32_t n);

// The effective flare length l and sharpness s of the entry for an approach
// width v; mode 1 keeps the construction lines as display lines. False
// without an entry or its lines; l and s are 0 when there is no flare.
bool CalculateArmFlareGeometry(Junction* junction, JunctionArm* arm, double v, int32_t mode, double* length,
                               double* sharpness);
bool CalculateArmEntryDirection(Junction* junction, JunctionArm* arm);
bool CalculateArmExitDirection(Junction* junction, JunctionArm* arm);
// 1 with the entry radius found (CalculationFlags 0x80000), else 0.
int32_t CalculateArmEntryRadius(Junction* junction, JunctionArm* arm);
int32_t CalculateArmEntryRadiusIfRoundabout(Junction* junction, JunctionArm* arm);
double CalculateArmInscribedDiameter(Junction* junction, JunctionArm* arm);
// The entry angle against the next exit arm (null: none), by the arm's
// ConflictMethod (1 automatic, 2 the angle between entry and exit, 3 the
// tangent of the mid-circulatory circle).
bool CalculateArmEntryAngle(Junction* junction, JunctionArm* arm, JunctionArm* nextExit);
// The carriageway width 100 m upstream of the entry's PointA, or the arm's
// V when the inner line does not reach so far.
double CalculateArmApproachWidthUpstream(Junction* junction, JunctionArm* arm, sPoint* upstream, sPoint* across);
// The lengths of the selected value set from drawing units to metres.
void ConvertCapacityValues(Junction* junction, int32_t n);
