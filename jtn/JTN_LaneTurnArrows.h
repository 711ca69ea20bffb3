#pragma once
// Lane turn arrows: the road-marking blocks ("LaneTurnArrowThroughLeft"
// ...) an arm's entry lanes carry a set distance before the yield line, one
// station for every lane of the arm, kept clear of the entry's pedestrian
// crossing. Their placement, outline and grips, the move by a host block,
// and the hand-over to the host as blocks the junction controls.
//
// An arm's arrows are on with its Flags2 bit 0x100; the junction's Flags2
// bit 29 picks the "FH" block variants. OffsetFromIntersect is the distance
// of the arrows' front edge from the junction end of the entry inner
// definition line. The lane centre lines come from the junction module's
// JunctionLaneCentreLine service (slot 1457); without it no arrow is
// placed.
#include <cstdint>

#include "Junctions.h"

struct DwgEntityGripList;

inline constexpr int32_t kGripTurnArrowLength = 500;
inline constexpr int32_t kGripTurnArrowWidth = 501;
inline constexpr int32_t kGripTurnArrowPosition = 502;
inline constexpr int32_t kControlLaneTurnArrow = 60;

// The block name of an arrow type (0-6), null above.
const char16_t* TurnArrowBlockName(int32_t type);
// The type of a lane slot, 0 for a slot outside 0-4.
int32_t GetLaneArrowType(const JunctionArmLaneTurnArrows* arrows, int32_t slot);

// The arrow's rectangle at location L with unit direction u (towards the
// junction), width W and length G: [4] L + W/2 to the left of u, [2] G
// behind it, [1] W across, [3] G ahead again, [0] the centre G/2 behind L.
void TurnArrowOutlineAt(const sPoint& location, const sPoint& direction, double width, double length,
                        sPoint outline[5]);

// The offset at which the arrows stand, moved clear of the entry crossing:
// behind it (crossing offset + width + DistanceBeforeCrossWalk) when they
// would overlap it or the space before it, else in front of it (its offset
// less DistanceAfterCrossWalk and the arrow length) when their front reaches
// that space, behind it again when that is negative. False for a negative
// OffsetFromIntersect.
bool GetEffectiveTurnArrowOffset(const JunctionArm* arm, double* offset);
// The point of the line (prolonged outwards when needed) at the distance
// from its end nearer the junction centre, with the unit normal there.
bool PointOnInnerLineAtOffset(Junction* junction, JunctionArm* arm, const sPLine* line, double offset,
                              sPoint* point, sPoint* normal);
// Where the transverse line through the station crosses entry lane k's
// centre line, with its unit direction towards the junction; beyond the
// centre line's ends its end tangent is followed. False when the line
// crosses it more than once or not at all where no tangent meets it.
bool GetLaneArrowAtStation(Junction* junction, JunctionArm* arm, int32_t lane, const sPoint* station,
                           const sPoint* normal, sPoint* point, sPoint* direction);
// The front-edge point and unit direction of lane i's arrow (lane k = n - i
// - 1 of the centre lines). Writes negative OffsetFromIntersect and
// DistanceBeforeCrossWalk back as 0. False without a lane, line or place;
// with a flare lane, lane k 0 has no arrow when three arrow lengths past
// the offset run beyond the lane marking line of lane n - 2 (a missing line
// counting as length 0).
bool GetTurnArrowLocation(Junction* junction, JunctionArm* arm, int32_t lane, sPoint* point, sPoint* direction);
// Lane i's rectangle (TurnArrowOutlineAt); false without a location, width
// or length (the points zeroed).
bool GetTurnArrowOutline(Junction* junction, JunctionArm* arm, int32_t lane, sPoint outline[5]);
// The offset that puts the arrows' front edge at the point's projection on
// the entry inner definition line (prolonged), stored in the arm and
// returned; the entry PointA and the projection come out.
double SetTurnArrowOffsetFromPoint(Junction* junction, JunctionArm* arm, const sPoint* point, sPoint* pointA,
                                   sPoint* projected);

// A dragged arrow grip of the arm in table slot `armSlot`: 500 the length
// (at least a foot), 501 the width (at least a foot), 502 the position. 1
// when the arm changed, else -1.
int32_t ProcessTurnArrowGrip(Junction* junction, int32_t armSlot, int32_t kind, const sPoint* point);
// The arrow grips of an arm with its arrows on and a lane 0 outline: 502 at
// the centre, 500 at the rear end, 501 at the side the width is dragged
// from. 1; -1 without junction, arm or list.
int32_t AddTurnArrowGrips(Junction* junction, JunctionArm* arm, int32_t armSlot, DwgEntityGripList* list);

// UpdateJunctionArmTurnArrowLocation (slot 1443: junction, ArmIndex, lane,
// block point, rotation (unused), test only): the arm's arrows follow a
// moved host block. -1 when the arm is missing or the offset changes by 1
// mm or less (the offset kept); 1 when it moved, the new offset kept unless
// only testing.

// Hands every placed arrow of the arms with arrows on to the host's
// maintain service as a kind-60 block record. 1 when every record was
// accepted; -1 when one was refused, none was handed out, the junction is
// not active or the blocks folder is too long.
int32_t OutputJunctionTurnArrows(CorvaldCadEntity* junction, int32_t hostArgument, void* hostData);
