#pragma once
// The analysis dimensions of a roundabout: the capacity geometry of each arm
// (E, V, ICD/2, PHI, R, G50, Dist) as dimensions, the radii of the fastest
// paths as labels, the one-shot minimum-radius labels of a drag, and each
// arm's maximum entry radius (R1Max) with its label. The values are the
// calculation's; only a stale inscribed diameter or entry radius is worked
// out again here.
#include <cstdint>

#include "Junctions.h"

struct CorvaldDimension;
struct DoFuncData;

// Elements of the display style these are drawn in.
constexpr int32_t kAnalysisDimensionsElement = 20031;
constexpr int32_t kRadiusLabelElement = 20017;
constexpr int32_t kOverallFastestPathElement = 20012;
constexpr int32_t kMaximumEntryRadiusElement = 20043;

// Where a junction's labels stand from its centre: a roundabout's
// inscribed circle radius (the outside radius of the circulatory
// carriageway plus the kerb offset), 10 m for an intersection, 0 for
// anything else.
double JunctionLabelRadius(const Junction* junction);
// The length the radius labels measure along a fastest path: the junction's
// RadiusCalculationLength when positive, else its label radius.
double RadiusLabelLength(const Junction* junction);

// Fills up to `capacity` dimension records with the arm's analysis
// dimensions (text height 0.8 m); the count made. Arms that are freed,
// dropped or without entry and junctions other than roundabouts give none.
int32_t BuildArmGeometryDimensions(Junction* junction, JunctionArm* arm, CorvaldDimension* dimensions,
                                   int32_t capacity);
// Draws every arm's analysis dimensions when element 20031 is visible.
void DrawArmGeometryParameters(DoFuncData* context, Junction* junction);
// The radius labels of the fastest paths of arms marked (Flags2 0x800): 1,
// -1 while dragged or without junction, 0 when the drawing was aborted.
int32_t DrawFastestPathRadii(DoFuncData* context, Junction* junction);
// One-shot drag dimensions: the overall fastest path's radii (option
// 0x2000000) and each fastest line's minimum radius (option 0x4000).
void DrawMinimumRadiusLabels(DoFuncData* context, Junction* junction);
// Fills the dimension of the arm's R1Max: kind 1 (flags 0x12) from its
// centre to its arc point, kind 5 from R + kerb offset short of the arc
// point when R1Max exceeds that. False when the arm has no R1Max.
bool BuildArmMaximumEntryRadiusDimension(Junction* junction, JunctionArm* arm, CorvaldDimension* dimension);
// The arm's R1Max line (a straight line when its ends lie within 5 mm, else
// the arc) and its label.
void DrawArmMaximumEntryRadius(DoFuncData* context, Junction* junction, JunctionArm* arm);
