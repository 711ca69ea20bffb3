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
// - CloneSignageStandard (1427: destination, source): copies the source's
//   flags and appends copies of its locations to the destination's; 1, or -1
//   for a missing or the same record or no memory (the destination's list is
//   then empty).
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
//   in the same run that could not be placed (its identifier is given
//   back). Identifiers continue from the largest one held and stay within
//   1..999 (a record that would need a larger one is not made), so the host
//   keys (identifier + 4000) stay in the sign range. 1 when the run completed; -1 for anything but an active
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

struct DesignCheckContext;
struct DoFuncData;
struct DwgEntityGrip;
struct DwgEntityGripList;

// ---------------------------------------------------------------------------
// Drawing and hand-over to the host
//
// A location is drawn and handed over when it is shown (Flags 0x1), placed
// (no 0x10), clear of slip lanes and on an arm that is neither freed nor
// dropped (Flags 0x1, 0x2) and has had its standard applied (0x10000000);
// a sign when shown (and, for drawing, not 0x10). Nothing without the
// junction's signage switch (Flags 0x10000) or display element 20034.
//
// DrawSignage (slot 1440: junction, context): posts as circles (element
// 20034), the datum line with its cross (20035), plates as lines and, for a
// location with a callout, the callout rectangles (20040). -1 for anything
// but a junction whose host object is not erased, else 1.

// The plate's position: behind the post by its radius (with posts) and
// beside it by MountOffset, each times factor; its facing direction. False
// for a sign without location.
bool GetSignPlatePosition(const Signage* sign, sPoint* position, double* direction, double factor);
// The posts (a row of NumberOfPosts circles PostSeparation apart, centred
// on the location, when there are several of a positive radius; else one)
// and the datum line. 1, 0 when the drawing was aborted.
int32_t DrawSignLocation(DoFuncData* context, JunctionSignageLocation* location);
// The plate (a line of its Width, 1 m when none) and its callout rectangle.
// 1, 0 when aborted.
int32_t DrawSign(DoFuncData* context, Signage* sign);
// Hands every qualifying location to the host's maintain service: a
// container (kind 40), its posts (42), its signs (41) and the end (43) in
// stage 10, and with a callout the container, signs and end again in stage
// 20. A sign whose BlockName is not a plain file name is not handed over. A
// refused post stops the posts and skips the signs; the end still goes.
// 1 when every record was accepted; -1 when one was refused (an unavailable
// service counts as a refusal) or the junction is not an active roundabout
// within its roundel.
int32_t OutputJunctionSignage(CorvaldCadEntity* junction, int32_t mode, void* progress);

// ---------------------------------------------------------------------------
// Editing, transformation and arm edits

inline constexpr int32_t kGripSignMove = 350;
inline constexpr int32_t kGripSignRotate = 351;

// New offsets (and, for a radial move with Ctrl held, Rotation) that place
// the location at the point, by position method: 1 and 5 along the side's
// line, 2-4 about the roundabout centre, 50-53 from the island corner. 1, or
// -1 (nothing changed) for another method, a lateral method the move cannot
// measure by, or a missing reference.
int32_t MoveSignLocation(JunctionSignageLocation* location, const sPoint* point, int32_t method);
// A dragged sign grip: 350 moves the post, 351 aims the plates at the
// point; the location is then placed again. A grip made for another copy of
// the junction addresses the location at the same list position. 1; -1 for
// missing arguments, another kind or no such location; a refused move's
// result.
int32_t MoveJunctionSignGrip(CorvaldCadEntity* junction, DwgEntityGrip* grip, const sPoint* point);
// UpdateJunctionArmSignLocation (slot 1442: junction, ArmIndex, identifier
// (4000 + UniqueID or UniqueID), block point, block rotation, recalculate
// flag, test only): the location of the arm with that identifier follows a
// moved or turned host block. Testing, 1 when the block moved more than 1
// mm or turned more than 0.1 degree (the turn taken round the circle), else
// -1 (the location placed again when the flag is set). Applying, 1: the
// offsets follow the block where the location's method can measure them
// (else they stay) and Rotation is taken from the block. -1 when no
// location matches.
//
// TransformSignage (slot 1439: junction, matrix): maps every location's
// points, callout box and its signs' callout rectangles, and turns Alignment
// and TrafficDirection; Rotation, being relative, stays. -1 for anything but
// a junction or no matrix.

// Free the arm's locations measured from its crossing (position methods 1
// and 5 with longitudinal method 21), from its island (50-53), or all of
// them. -1 for a missing junction or arm, else 1.
int32_t DropArmCrossingSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm);
int32_t DropArmIslandSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm);
int32_t DropArmSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm);

// The move (350) and rotate (351) grips of each shown, placed location on
// a usable arm, numbered by list position, the grip's entity the location.
// 1; -1 without junction or list.
int32_t AddSignLocationGrips(CorvaldCadEntity* junction, DwgEntityGripList* list);

// ---------------------------------------------------------------------------
// Design check

// The range checks of a location against its standard (tests 150-156) and
// whether its post stands in the carriageway (157) or beyond it (159).
// True.
bool CheckSignLocation(Junction* junction, DesignCheckContext* context, JunctionSignageLocation* location);
// The two plates' plan lines cross (both Widths above 0).
bool SignPlatesCross(const Signage* first, const Signage* second);
// The signage section of the design check: with signage on, every shown
// location on a usable arm clear of slip lanes (placed or not) and its shown
// signs (at most 50) against their standards, and overlapping plates on one
// post (164, for the higher); always, mandatory signs hidden (163). 1.
int32_t CheckJunctionSignage(Junction* junction, DesignCheckContext* context);
