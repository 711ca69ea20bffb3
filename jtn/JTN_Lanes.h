#pragma once
// Where a point lies in a roundabout and where its lanes run:
// FindPositionInJunction (slot 1390), FindVehiclePointInJunction (slot 1392)
// and JunctionLaneCentreLine (slot 1457), declared in Slots.h.
//
// The position services count lane 0 as the lane next to the side's inner
// definition line; the centre lines count lane 0 as the lane next to the
// outer definition line. A lane outside the 16-entry lane table names no
// line: -1 or false.
#include <cstdint>

#include "Junctions.h"

// The centre line of the two lines, made to end on the entry's yield line or
// (exit, reversed to run away from the junction) on the exit's
// PointA-PointB; false when no centre line forms.
bool LaneCentreLineBetween(const sPLine* line1, const sPLine* line2, const JunctionArm* arm, int32_t side,
                           sPLine* out);
// The centre line of a lane between the stored lane lines (the outer line
// for lane 0, the inner line for the last lane); the flare form adjusts the
// two lanes beside a flare.
bool LaneCentreLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side, sPLine* out);
bool FlareLaneCentreLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side, sPLine* out);
// The arc that joins the lane's centre line (given, or made) to the centre
// circle of circulatory lane n; false when n names no lane or no arc forms.
bool LaneCentreLineCircleJoin(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side,
                              int32_t circulatoryLane, const sPLine* centreLine, sPoint* arcStart, sPoint* arcMid,
                              sPoint* arcEnd);
