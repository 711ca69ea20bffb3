#pragma once
// The outer kerbs of a roundabout arm's sides and their joins between
// neighbouring arms.
//
// These are plain forms: a side's kerb is its outer definition line moved
// out by the junction's kerb offset, and a join appends the exit kerb of the
// next arm (reversed) to the entry kerb of the arm before it.
#include <cstdint>

#include "Junctions.h"

// Side 1 entry, 0 exit. The side's OuterCurbLine; empty when the side has no
// outer definition line.
void CalculateArmOuterKerb(Junction* junction, JunctionArm* arm, int32_t side);
// Joins the entry kerb of `preceding` with the exit kerb of `arm`.
void JoinArmOuterKerbs(Junction* junction, JunctionArm* preceding, JunctionArm* arm);
// The same with the slip lane of `owner` between them.
void JoinSlipLaneOuterKerbs(Junction* junction, JunctionArm* owner, JunctionArm* exitArm);
