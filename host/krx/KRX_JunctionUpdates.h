#pragma once
// Updates of a junction from host objects that the user moved: a sign
// block, a lane-arrow block, an arm's alignment. Each is asked first as a
// test (`apply` 0) and then applied (`apply` 1).
//
// A sign block goes to the junction's UpdateJunctionArmSignLocation (slot
// 1442), a lane-arrow block to UpdateJunctionArmTurnArrowLocation (slot
// 1443), an arm's new alignment to UpdateJunctionArmAlignment (slot 1395),
// each answering its result. The alignment's test answers 1 when the line
// differs from the arm's alignment; its update replaces the alignment and
// re-places the blend point on the new line without recalculating. A line
// of fewer than two points is refused (-1): the arm keeps its alignment.
#include <cstdint>

#include "Slots.h"

int32_t UpdateArmSignFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t signId, const sPoint& position,
                               double rotation, int32_t apply);
int32_t UpdateArmTurnArrowFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t lane, const sPoint& position,
                                    int32_t apply);
int32_t UpdateArmAlignmentFromPolyline(CorvaldCadEntity* junction, int32_t arm, const sPLine* alignment,
                                       int32_t apply);

