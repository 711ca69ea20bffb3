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
