#pragma once
// Circle constructions from points and angles.
#include "lib_dwg.h"

// The crossing of the line through P1 at P1SlopeAngle and the line through
// P2 at P2SlopeAngle (z 0). Parallel lines are pulled apart by a hair so that
// they meet far away rather than not at all.
void PtAndAngleIntersection(const sPoint* P1, double P1SlopeAngle, const sPoint* P2, double P2SlopeAngle,
                            sPoint* Intersection);
