#pragma once
// The grips of a roundabout as the junction kind hands them to the host: the
// grip list it builds, the names of the grip kinds, and the dispatch of a
// moved grip, which recalculates the junction after a change. Intersections
// have no grips. ProcessJunctionVisibilityGrip (slot 1415) is declared in
// Slots.h.
//
// A grip's Number is the arm's slot in the arm table (0-15) for arm grips,
// the lane for circulatory-lane grips, the vertex counted over the arm list
// for alignment vertices, and ArmIndex - 1 for the grip of a dropped arm.
// Handlers find their arm by that number in the junction they are given.
#include <cstdint>

#include "Junctions.h"

struct DwgEntityGrip;
struct DwgEntityGripList;

// The name of a grip kind (of its absolute value) as usage events report it;
// "None" for a kind without one.
const char16_t* GetJunctionGripName(int32_t kind);

// The grips of a roundabout into the list (the junction's own list, cleared
// first, when none is given): the move grip and six radius grips; when an
// arm reaches beyond the roundel only the arms' approach grips and the
// warning grips follow; otherwise the circulatory-lane and cross-slope
// grips, the alignment vertices and dropped arms, then per arm of the table
// its approach, splitter-triangle, road and radius grips, its table's grips,
// its outer kerb and slip-lane grips, then the junction table's grips and
// the warning grips. 1; -1 for anything but a roundabout.
int32_t CreateJunctionGrips(CorvaldCadEntity* junction, DwgEntityGripList* list, int32_t mode);
int32_t CreateJunctionGripsIfRoundabout(CorvaldCadEntity* junction, DwgEntityGripList* list, int32_t mode);
// Applies a grip moved to the point (the origin when none is given) by its
// kind: 1 when the junction changed, else the handler's -1. Table grips
// (310-317) answer -1 though the table moved: the junction needs no
// recalculation.
int32_t ProcessJunctionGrip(CorvaldCadEntity* junction, DwgEntityGrip* grip, const sPoint* point);
// A grip moved to the point: logged as a usage event unless a jig drags the
// junction, applied by ProcessJunctionGrip and, on 1, the junction
// recalculated (the capacity link told unless a table grip kept it quiet).
// 1, or the handler's result with nothing recalculated.
int32_t ProcessJunctionGripEvent(CorvaldCadEntity* junction, DwgEntityGrip* grip, const sPoint* point);

struct DoFuncData;
// The roundel's cross-slope indicator (surface flags 0x1 and 0x4, element
// 20041 visible): from a slope above 0.1 %, an arrow from the centre along
// the slope's direction, 2 m per percent, labelled "%.1f%%" (while dragged
// with Ctrl held, the direction in degrees); and always the short line
// through the three points 1.5 m out along and across the direction.
void DrawRoundelCrossSlope(DoFuncData* context, Junction* junction);
