#pragma once
// The road surface of a roundabout: for every pair of consecutive arms the
// construction lines from which its surface is levelled (the alignment that
// comes in along one arm, runs round the circulatory carriageway and leaves
// along the next, and the crown lines), their levels, and the outer edge and
// kerb line of each pair. Construction details are in
// jtn/JTN_RoadSurfaceElevations.h.
#include <cstdint>

#include "Junctions.h"

// Builds and levels the surface construction lines of every arm pair (slot
// 1455); 1, or -1 for a junction that is not a roundabout or has an arm too
// wide for its inscribed circle.
int32_t BuildSurfaceConstructionLines(CorvaldCadEntity* junction);
// The pair's outer edge of carriageway (the arm's entry outer definition
// line joined to the next exit arm's exit one) into out, emptied first;
// without the whole-edge flag an arm with slip lanes gives its levelled
// slip-lane outer line (levels 0) instead. 1, -1 for missing input.
int32_t GetArmSurfaceLine(Junction* junction, JunctionArm* arm, sPLine* out, int32_t wholeEdge);
// The same for the outer kerb: what the quantities measure.
int32_t GetArmSurfaceLine2(Junction* junction, JunctionArm* arm, sPLine* out, int32_t wholeEdge = 0);
// The arm side's cross-slope transition point (side 1 entry, 0 exit); its
// distance to the alignment's end goes to *transitionDistance. False when
// the side has none.
bool BuildArmSurfaceEdge(Junction* junction, JunctionArm* arm, int32_t side, double* transitionDistance);

// Where a point lies across the circulatory carriageway: its distance from
// the centre less the apron's outer radius, as a share of the carriageway
// from the apron to the outside edge, kept between 0.001 and 1 (0.001 when
// the carriageway has no width or there is no roundabout).
double CrownFractionFromPoint(const Junction* junction, const sPoint* point);
