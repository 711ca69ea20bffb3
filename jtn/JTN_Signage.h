#pragma once
// A junction's sign locations and signs. The slot services (declared in
// Slots.h):
// - NewSignageLocation (1421: address, struct id 1702, source or null, source
//   file, line) and NewSignage (1424: address, struct id 1700, ...): a new
//   record, with a source a copy owning its texts (and, for a location, its
//   signs); the standard it names is shared. -1, *address untouched, for a
//   missing address, another struct id or source kind, or no memory.
// - CloneSignageLocation (1422): fills the destination's sign list (taken as
//   empty) with copies of the source's signs; 1, or -1 when a copy fails
//   (the copies made go again).
// - DropSignageLocation (1423): frees a location's texts, signs and the
//   record (unlinked by the caller); records of another kind are left.
// - CloneJunctionSignage (1419: destination, source, file, line): frees the
//   destination junction's sign locations, then copies the source's,
//   relinked to the destination (its number, its arms by ArmIndex); -1 when
//   either is not a junction or a copy fails (the destination's list is then
//   empty).
// - DropJunctionSignage (1420): frees every sign location of a junction; -1
//   for anything but a junction.

#include "JunctionStandards.h"

// The sign-location standards of a junction standard:
// - CloneSignageStandard (destination, source): frees the destination's
//   locations, then copies the source's flags and locations with their
//   signs, each owning its texts; 1, or -1 for a missing or the same record
//   or no memory (the destination's list is then empty).
// - DropSignageLocationStandardList: frees every location with its signs and
//   empties the list; -1 for null.
int32_t CloneSignageStandard(DesignStandard_JunctionSignage* destination,
                             const DesignStandard_JunctionSignage* source);
int32_t DropSignageLocationStandardList(LinkedList* locations);

struct CorvaldCadEntity;
// Generates the junction's signage (slot 1437); nothing for an
// intersection. The generation is not built yet: the call is recorded and
// answers 1.
int32_t CalculateSignage(CorvaldCadEntity* junction);
