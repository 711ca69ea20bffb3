#pragma once
// The road surface of a junction: its surface construction lines, the
// surface line of each arm side and the surface edge of each arm, and where
// a point lies across the circulatory carriageway.
//
// The surface construction is not built yet: each of its services records
// its call and builds no line.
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

// Where a point lies across the circulatory carriageway: its distance from
// the centre less the apron's outer radius, as a share of the carriageway
// from the apron to the outside edge, kept between 0.001 and 1 (0.001 when
// the carriageway has no width or there is no roundabout).
double CrownFractionFromPoint(const Junction* junction, const sPoint* point);
