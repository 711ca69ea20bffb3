#pragma once
// A junction's sign locations and signs, and the sign-location standards
// they are made from. The slot services (declared in Slots.h):
// - NewSignageLocation (1421: address, struct id 1702, source or null, source
//   file, line) and NewSignage (1424: address, struct id 1700, ...): a new
//   record, with a source a copy owning its texts (and, for a location, its
//   signs); the standard it names is shared. -1, *address untouched, for a
//   missing address, another struct id or source kind, or no memory.
// - CloneSignageLocation (1422): fills the destination's sign list (taken as
//   empty) with copies of the source's signs; 1, or -1 when a copy fails
//   (the copies made go again).
// - DropSignageLocation (1423) and DropSignage (1426): free a location's
//   texts, signs and the record (unlinked by the caller), or a sign's texts
//   and the record; records of another kind are left (-1).
// - CloneSignage (1425): 1; a sign has nothing to copy beyond NewSignage.
// - CloneJunctionSignage (1419: destination, source, file, line): frees the
//   destination junction's sign locations, then copies the source's,
//   relinked to the destination (its number, its arms by ArmIndex); -1 when
//   either is not a junction or a copy fails (the destination's list is then
//   empty).
// - DropJunctionSignage (1420): frees every sign location of a junction; -1
//   for anything but a junction.
// - GetSignageTypeText (1441: sign, buffer, capacity in bytes): "Fixed Sign",
//   "Dynamic Sign", "Invalid Sign Type" (type -1) or "Unknown", cut to
//   bytes / 2 - 1 characters; -1 for a null sign or buffer or no room.
//
// Standards:
// - NewSignageStandard (1428) and NewSignageLocationStandard (1429): as the
//   junction records; a location copy owns deep copies of its signs, and a
//   copy that cannot be completed is freed (-1, nothing handed out).
// - CloneSignageStandard (1427: destination, source): frees the destination's
//   locations, then copies the source's flags and locations; 1, or -1 for a
//   missing or the same record or no memory (the destination's list is then
//   empty).
// - CloneSignageStandardList (1430), CloneSignageLocationStandardList (1433):
//   append copies of every record of the source list; on a failure the whole
//   destination list is freed and emptied (-1).
// - DropSignageStandard (1431), DropSignageLocationStandard (1434) free one
//   record of their kind (others are left); the List forms (1432, 1435) free
//   every record and empty the list.
// - TidyUpSignageStandard (1436): frees the locations and signs marked
//   0x100000 (every sign of a marked location) and clears the mark of the
//   others.
// - FindSignageStandard (1438): -1; there is nothing to search by.
//
// Generation and placement:
// - CalculateSignage (1437: junction): after a calculation, every table arm
//   gets one sign location per location standard, placed by
//   CalculateSignLocationPosition, and each placed location one sign per
//   sign standard. Existing records keep their values and identifiers and
//   are only placed again and renamed; none is removed except a location made
//   in the same run that could not be placed. Identifiers continue from the
//   largest one held and stay within 1..999 (a record that would need a
//   larger one is not made), so the host keys (identifier + 4000) stay in
//   the sign range. 1 when the run completed; -1 for anything but an active
//   junction, a junction without standard, or no memory for a location.
// - EnumateSignageDirectories (1417: position in/out, buffer, capacity in
//   characters): the sign block folder of table entry `position` (the
//   product's, the shared and the user's library folder with "\Signs", then
//   the sign-design program's folder) and the position advanced; -1 for a
//   null buffer or position, a position outside 0..4 or the end (4).
// - ValidateSolution (1418: 1 sign-design or 2 line-design program, buffer,
//   capacity in characters, value name or null): the program's executable
//   (or the named value of its registry key) when it is installed; -1
//   otherwise. In hidden testing mode each step is shown on the command line.
#include <cstdint>

#include "JunctionItems.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Slots.h"

// Places a sign location (its Junction and Arm set) from its SignageConfig:
// Location, Alignment, TrafficDirection, OriginPoint, BaselinePoint and
// DatumPoint. 1 when placed (Flags 0x10 cleared); -1 when not (Flags 0x10
// set, the values written so far kept). A longitudinal offset that runs past
// the start of the base line files warning 158 once per location in the
// junction's pending warning list.
int32_t CalculateSignLocationPosition(JunctionSignageLocation* location);

// 0 when the post stands beyond the circulatory carriageway on the slip-lane
// side of its arm's entry (or, for a preceding arm with slip lanes, its
// exit) outer definition line; else 1 (also without junction or arm).
int32_t IsSignLocationClearOfSlipLanes(const JunctionSignageLocation* location);

// Where the lane markings of a side meet its outer definition line: from the
// end of the last lane marking line met (lanes walked first to last with
// `hasFlare`, else last to first; the entry PointA when none has vertices),
// 1.1 x |PointA PointB| along the entry PointA-PointB direction. 1 and the
// point, or -1 (point untouched) when that segment meets no outer line.
int32_t FindLaneMarkingReferencePoint(sPoint* result, const JunctionArm* arm, const JunctionArmCalculatedLines* lines,
                                      bool hasFlare);

// The callout layout of a shown, placed location: each shown sign's
// CalloutAngle and CalloutRectangle (its plate to scale in a column by facing
// direction, highest plate nearest the post) and the location's CalloutBox;
// sets LayoutFlags 0x2. At most 50 signs a sector are laid out; further ones
// keep their previous callout values.
void LayOutSignCallouts(JunctionSignageLocation* location);

// Looks for the sign's block description file "<folder>\<BlockName>.info" in
// the sign block folders; true and BlockFolder set when found. A BlockName
// that is not a plain file name (separators, "..", a drive) finds nothing.
bool FindSignBlockFolder(Signage* sign);
