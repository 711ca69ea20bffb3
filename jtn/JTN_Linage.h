#pragma once
// A junction's road-marking lines. NewLinage (slot 1452: address, source or
// null, source file, line) makes a marking line (struct id 1800), with a
// source a copy owning its texts and polylines; -1, *address untouched, for a
// missing address, a source of another kind or no memory.
#include <cstdint>

struct CorvaldCadEntity;
struct Linage;

// Frees the destination junction's marking lines, then copies the source's,
// relinked to the destination (its arms by ArmIndex); 1, or -1 when either
// is not a junction or a copy fails (the destination's list is then empty).
int32_t CloneJunctionLinage(CorvaldCadEntity* destination, const CorvaldCadEntity* source, const char* file,
                            int32_t line);

// Frees every marking line of a junction and empties the list; -1 for
// anything but a junction.
int32_t DropJunctionLinage(CorvaldCadEntity* junction);

// Frees one marking line with its texts and polylines (unlinked by the
// caller); records of another kind are left.
void DropLinage(Linage* line);

#include "JunctionStandards.h"

// The marking entries of a junction standard:
// - NewLinageStandard (address, source or null, file, line): a new entry
//   (1810), with a source a copy owning its texts; 1, or -1 without an
//   address or memory.
// - CloneLinageStandard (destination, source): frees the destination's
//   entries, then copies the source's flags and entries; 1 or -1 (the
//   destination's list is then empty).
// - DropLinageStandardList: frees every entry and empties the list.
// - RelinkLinageStandards (junction): points each marking line at its arm
//   and at the entry of the junction's standard with its StandardID, Type
//   and SubType (none without a match); -1 for anything but a junction.
int32_t NewLinageStandard(DesignStandard_Linage** entry, const DesignStandard_Linage* source, const char* file,
                          int32_t line);
int32_t CloneLinageStandard(DesignStandard_JunctionLinage* destination, const DesignStandard_JunctionLinage* source);
int32_t DropLinageStandardList(LinkedList* entries);
int32_t RelinkLinageStandards(CorvaldCadEntity* junction);

// Generates the junction's road markings; nothing for an intersection. The
// generation is not built yet: the call is recorded and answers 1.
int32_t CalculateLinage(CorvaldCadEntity* junction);
