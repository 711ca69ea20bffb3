#pragma once
// Updates of a junction from host objects that the user moved: a sign
// block, a lane-arrow block, an arm's alignment. Each is asked first as a
// test (`apply` 0) and then applied (`apply` 1).
//
// A sign block goes to the junction's UpdateJunctionArmSignLocation (slot
// 1442), a lane-arrow block to UpdateJunctionArmTurnArrowLocation (slot
// 1443), each answering its result; the alignment is not taken yet (it
// answers 1 and leaves the junction as it is). Every call is recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "Slots.h"

int32_t UpdateArmSignFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t signId, const sPoint& position,
                               double rotation, int32_t apply);
int32_t UpdateArmTurnArrowFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t lane, const sPoint& position,
                                    int32_t apply);
int32_t UpdateArmAlignmentFromPolyline(CorvaldCadEntity* junction, int32_t arm, const sPLine* alignment,
                                       int32_t apply);

// The calls so far: "sign <arm> <id> test|apply", "arrow <arm> <lane> ...",
// "alignment <arm> ...".
const std::vector<std::string>& JunctionUpdateCalls();
void ClearJunctionUpdateCalls();
