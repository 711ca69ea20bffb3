#pragma once
// The road surface of a junction: its surface construction lines, the
// surface line of each arm side and the surface edge of each arm.
//
// The surface construction is not built yet: each service records its call
// and builds no line.
#include <cstdint>

#include "Junctions.h"

// Builds the junction's surface construction lines; 1.
int32_t BuildSurfaceConstructionLines(CorvaldCadEntity* junction);
// The arm side's surface line (side 1 entry, 0 exit) into out, emptied
// first; false when there is none.
bool GetArmSurfaceLine(Junction* junction, JunctionArm* arm, sPLine* out, int32_t side);
// The arm's surface construction line that the quantities measure, into
// out, emptied first; false when there is none.
bool GetArmSurfaceLine2(Junction* junction, JunctionArm* arm, sPLine* out);
// Builds the arm side's surface edge; the transition distance it used goes
// to *transitionDistance (unchanged when none). False when no edge was made.
bool BuildArmSurfaceEdge(Junction* junction, JunctionArm* arm, int32_t side, double* transitionDistance);
