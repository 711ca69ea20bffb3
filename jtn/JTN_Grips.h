#pragma once
// The grips of a roundabout as the junction kind hands them to the host:
// the grip list it builds and the dispatch of a moved grip, which
// recalculates the junction after a change. The slip-lane grips (kinds
// 950-961) and the outer kerb grips (900-902) are made and applied.
#include <cstdint>

#include "Junctions.h"

struct DwgEntityGrip;
struct DwgEntityGripList;

// The grips of a roundabout into the list (the junction's own list, cleared
// first, when none is given): for each arm of the arm table, in table order,
// its slip-lane grips of the entry half, then of the exit half, then its
// outer kerb grips of the entry and the exit side, each with the arm's table
// slot as its number. 1; -1 for anything but a roundabout.
int32_t CreateJunctionGripsIfRoundabout(CorvaldCadEntity* junction, DwgEntityGripList* list, int32_t mode);
// A grip moved to the point: logged as a usage event unless the junction is
// dragged by a jig, applied by its kind and, when it changed the junction,
// the junction recalculated. 1, or -1 when the grip changed nothing or the
// record is not a roundabout.
int32_t ProcessJunctionGripEvent(CorvaldCadEntity* junction, DwgEntityGrip* grip, const sPoint* point);
