#pragma once
// Copying and freeing junctions and their arms. A junction holds hundreds of
// polylines by value, texts, lists and a head-up display: a copy gets its own
// instance of every one of them, re-binds what points into the record itself
// (the arm table, each arm's owners) and shares only what the junction
// refers to (its standard). Nothing of a source is ever freed by a copy.
//
// Slot services, declared in Slots.h:
// - CloneJunction (1374: destination, source, copy mode, share mode,
//   renumber): the destination becomes an independent copy of a junction of
//   the same kind (-1 and nothing changed otherwise); it keeps its own
//   drawing settings, internal-drawing wrapper and internal flag. 1 for a
//   roundabout or intersection; renumber gives the copy a new object number.
// - DropJunction (1375): frees the junction and everything it owns, gives up
//   its hold on its drawing settings and clears the caller's pointer first;
//   -1 for a null pointer or a record that is not a junction.
// - DropJunctionData (1376): frees everything the junction owns and keeps
//   the record, ready to be filled again; 1 for a roundabout or intersection,
//   -1 for null or another kind.
#include <cstdint>

#include "Junctions.h"

struct DwgEntityPLine;

// The roundabout part of CloneJunction: the destination's arms, conflict
// lines, design vehicles, diagnostic lines, head-up display and drag
// dimensions are freed and made copies of the source's, and the arm table is
// bound to the new arms. -1 unless both are roundabouts. An arm or design
// vehicle that cannot be allocated is left out.
int32_t CloneRoundaboutData(Junction* destination, const Junction* source, int32_t copyMode, int32_t shareMode);

// The roundabout part of DropJunctionData: frees the arms, head-up display
// texts, diagnostic and conflict lines, design vehicles and drag dimensions,
// zeroes the arm table and the fastest-path settings (CurbOffset stays) and
// sets the object number to -99. -1 unless a roundabout.
int32_t ClearRoundaboutData(Junction* junction);

// Deep copy of an arm into a newly allocated arm record (which owns nothing
// yet): payload, its own polylines, texts, fastest paths and head-up display;
// the copy's own-record pointer names itself (its junction is the caller's
// to set). 1, also when either is null (nothing done); -1 for records that
// are not arms.
int32_t CloneJunctionArm(JunctionArm* destination, const JunctionArm* source);

// Frees an arm with everything it owns, unlinks it from its list and clears
// the caller's pointer. Its Flags get kArmBeingFreed first, so lookups that
// skip arms by mask pass over it meanwhile. 1, also for null.
int32_t DropJunctionArm(JunctionArm** arm);

// Copy or free the eight named lines and the 18 lane records' two lines of
// one side; the destination is taken as owning none of its lines yet. 1.
int32_t CloneArmCalculatedLines(JunctionArmCalculatedLines* destination, const JunctionArmCalculatedLines* source);
int32_t DropArmCalculatedLines(JunctionArmCalculatedLines* lines);

// The arm after `arm` in the arm table; after the last used entry, or for an
// arm not in the table, the first entry's arm (null for an empty table).
// With a null junction or arm, the given arm.
JunctionArm* NextJunctionArm(const Junction* junction, JunctionArm* arm);

// Binds each of the first n table entries (n: the number of arms in the
// list, at most 16) to the first arm of the list whose ArmIndex is the
// entry's Index; an entry whose Index is not positive points nowhere.
// Entries from n on stay as they are. 1.
int32_t RelinkJunctionArmTable(Junction* junction);
