#pragma once
// The sight-line records' memory services (NewVisibility, NewVisibilityStandard,
// CloneVisibility, ReleaseVisibility, DropVisibility, DropVisibilityList,
// CopyVisibilityStandardList, DropVisibilityStandard,
// DropVisibilityStandardList, TidyUpVisibilityStandardList,
// GetVisibilityName) are slot services, declared in Slots.h:
//
// - NewVisibility: a record of struct id 1600 or 1601 (else -1), booked to
//   the given source file and line or to this module's; with a source (a
//   sight-line record) a copy that owns its texts, splay lines and areas and
//   has no owner, arm or standard of its own. Not linked; -1 and *record
//   untouched on failure.
// - NewVisibilityStandard: the same for a standard of struct id 1650 or
//   1651, a copy owning its texts.
// - CloneVisibility: appends copies of the source object's records to the
//   destination's list; -1 for a missing or erased destination or a missing
//   source, and when a copy fails (the destination's list is then freed
//   whole).
// - ReleaseVisibility frees what a record owns and keeps the record;
//   DropVisibility and DropVisibilityList free whole lists.
// - CopyVisibilityStandardList appends copies; at the first entry that is
//   not a visibility standard, or a failed copy, the destination list is
//   freed whole and the result is -1.
// - DropVisibilityStandard and DropVisibilityStandardList free only records
//   of the standard kinds (the caller unlinks a single standard first).
// - TidyUpVisibilityStandardList: standards marked 0x4 are freed when the
//   flags have 0x4, else they lose the mark.
// - GetVisibilityName: "<owner's title>-<record's name>", at most 250
//   characters, cut to the capacity with its terminator.
//
// The sight-line services of junctions (slot services, declared in Slots.h):
// - CalculateVisibility (1495): a roundabout that is not erased has its
//   sight lines calculated by the junction module (its slot 1412, with the
//   flags that take the junction's pending word); -1 otherwise.
// - ValidateVisibilityPointers (1507): a roundabout's records relinked (slot
//   1416); -1 for anything else.
// - ProcessVisibilityGrip (1503): a junction's sight-line grip handed to the
//   junction module (slot 1415); -1 for anything else.
// - FindVisibilityStandard (1505): the first standard of the list with the
//   id and the struct id (0: any); the walk stops at an entry that links to
//   itself. 1, or -1 with the output untouched.
// - DrawVisibilityGrips (1502): while the grip element 21004 is shown, a
//   subject grip (10000, the notes as tip) and an object grip (10001, the
//   name as tip) for every current, calculated record whose end has its
//   grip set; the grip's number is the record's ID and its drag object the
//   record. 1, or -1 without an entity.
#include <cstdint>

struct CorvaldCadEntity;
struct StyleAttrib;

// Whether an element of the entity's display style is shown now: shown
// while dragged, or shown, by the entity's drag state. Without a node the
// element's node is looked up by id (none for an id not above 0); the node
// is handed back.
bool IsVisibilityElementVisible(CorvaldCadEntity* entity, int32_t elementId, const StyleAttrib* node,
                                const StyleAttrib** out);
