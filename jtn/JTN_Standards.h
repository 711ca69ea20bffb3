#pragma once
// The junction module's services on junction design standards
// (JunctionStandards.h): making, copying and freeing files, groups and
// standards; the lookups; attaching a standard to a junction; validating a
// file after a read; copying a library standard into a drawing's pool; and
// the design value getters.
//
// Files, groups and standards:
// - NewJunctionStandardFile (1404: drawing settings or null, name or null):
//   a new file numbered 1 with a new GUID and the two default users. With
//   settings it is that drawing's pool (edit state 3, no 0x4; named "Pool"
//   without a name); without it is a library, appended to the global list
//   ("(Unnamed)" without a name). The first file of the list, or a file made
//   while none is current, becomes the current file.
// - NewJunctionStandardGroup (1405: file, parent or null, name or null).
// - NewJunctionStandard (1406: file, 1503 or 1507, parent or null, settings or
//   null, source or null): without a source a new GUID, the default texts
//   and (roundabout) the lane-turn-arrow defaults; with one a deep copy that
//   shares nothing with it, named "Copy of <name>" inside the same file and
//   keeping the GUID. Null for another kind or no memory.
// - DropJunctionStandardFile (1396), ReleaseJunctionStandardFileData (1397),
//   DropJunctionStandardGroup (1398), DropJunctionStandard (1399),
//   ReleaseJunctionStandardData (1400): 1, also for null. Dropping a group
//   leaves its children in the file, without a parent; dropping the file's
//   current standard makes its first item current.
//
// Lookups:
// - FindJunctionStandardFromGUID (1462: settings, GUID, autoload): the pool's
//   roundabout standard with that GUID, else a pool copy of the first library
//   one (autoloading the junction libraries once when asked), else null.
// - FindRoundaboutStandard (1465: file or null, group path "A|B" or empty,
//   name or empty): the first roundabout standard (Type 20) in place in its
//   tree that matches both; without a file every library is tried in order.
// - GetRoundaboutStandardFullSource (1463: standard, text, separator) and
//   GetRoundaboutStandardSourceDocument (1464): 1, or -1 for no text, or for
//   no standard (the text emptied).
// - GetDefaultJunctionStandard (kind, 0 or below for 1503): the standard the
//   system ini names, reading its file when it is not loaded; null when it is
//   of another kind; when it cannot be found (no file, no standard with the
//   ID) both ini values are reset and null.
// - JunctionStandardKind (junction): the kind of standard the junction
//   takes, 1507 for an intersection, else 1503 (a junction's Type is not a
//   kind).
// - FindLibraryStandardItemByID (ID, file): the file's first group or
//   standard with that ID, or null.
//
// Attaching and validating:
// - SetJunctionStandard (junction, standard): the pointer, the ID, the sign
//   and marking standards by ID; -1 for null.
// - ReplaceJunctionStandard (1413: junction, standard, reset): a standard not
//   in the junction's pool goes there as a pool copy first; with reset the
//   junction's derived lists are dropped and rebuilt. -1 for null, a
//   junction without settings or a failed copy (the junction unchanged).
// - SetJunctionStandardByID (junction or null, ID): the pool item with that
//   ID, else the ini's default standard. 1.
// - ValidateJunctionStandard (1401): attaches a pool standard to the
//   drawing's junctions that name it and resolves its tables' units.
// - PostFilereadValidateJunction (1410: junction): after a read, attaches
//   the pool item named by the junction's StandardID; for a roundabout then
//   sets BaseArmIndex from the first table arm when it is below 1, each
//   table arm's angle, the crossover and fillet bytes of a filleted entry
//   kerb (with the next arm's exit arc point carried over) and relinks the
//   markings' standards. 1; -1 for null and for any kind but a roundabout.
// - ValidateJunctionStandardFile (1402): the access bits from the users,
//   unique positive IDs (duplicates renumbered above all others, 0x1000 on
//   the file) and the tree from ParentID. -1 for null.
//
// Pool copy:
// - JunctionStandardChecksum (standard): identifies a standard's content; 0
//   for null.
// - CopyJunctionStandardToPool (settings, pool, standard): the standard when
//   it lives in the pool, the pool's standard with its checksum, else a new
//   copy stamped with the time and the source's ID; the standard itself when
//   an argument is null or the copy fails. Each case prints a line.
//
// Values (the context must not be null; it carries nothing else):
// - GetDesignStandardsValueDouble / Int (context, value, 2/4/8, target,
//   scale or null): 1 when that number is set; else -1 with a double target
//   unchanged and an int target 0.
// - GetDesignStandardsPreferredValueDouble / Int: the default, else the
//   minimum, else the maximum; the target 0 and -1 when none is set.
// - GetDesignStandardsValues (table ending in a null value): 1.
// - JunctionArmSearchLength (junction, arm or null): 60 m in drawing units,
//   1.1 times that for an arm with Flags 0x8.
#include <cstdint>

#include "Junctions.h"
#include "JunctionStandards.h"

LibraryStandardFile* NewJunctionStandardFile(DrawingSettings* settings, const char16_t* name);
int32_t ReleaseJunctionStandardFileData(LibraryStandardFile* file);
int32_t DropJunctionStandardFile(LibraryStandardFile** file);
JunctionStandardGroup* NewJunctionStandardGroup(LibraryStandardFile* file, void* parent, const char16_t* name);
int32_t DropJunctionStandardGroup(JunctionStandardGroup** group);
JunctionStandard* NewJunctionStandard(LibraryStandardFile* file, int32_t kind, void* parent,
                                      DrawingSettings* settings, const JunctionStandard* source);
int32_t ReleaseJunctionStandardData(JunctionStandard* standard);
int32_t DropJunctionStandard(JunctionStandard** standard);

JunctionStandard* FindJunctionStandardFromGUID(DrawingSettings* settings, const char16_t* guid, int32_t autoload);
JunctionStandard* FindRoundaboutStandard(LibraryStandardFile* file, const char16_t* path, const char16_t* name);
int32_t GetRoundaboutStandardFullSource(const JunctionStandard* standard, sChar** text, const char16_t* separator);
int32_t GetRoundaboutStandardSourceDocument(const JunctionStandard* standard, sChar** text);
JunctionStandard* GetDefaultJunctionStandard(int32_t kind);
int32_t JunctionStandardKind(const CorvaldCadEntity* junction);
void* FindLibraryStandardItemByID(int32_t id, LibraryStandardFile* file);
// The current junction standard file of the global list, or null.
LibraryStandardFile* CurrentJunctionStandardFile();

int32_t SetJunctionStandard(CorvaldCadEntity* junction, JunctionStandard* standard);
int32_t ReplaceJunctionStandard(CorvaldCadEntity* junction, JunctionStandard* standard, int32_t reset);
int32_t SetJunctionStandardByID(CorvaldCadEntity* junction, int32_t id);
int32_t ValidateJunctionStandard(JunctionStandard* standard);
int32_t PostFilereadValidateJunction(CorvaldCadEntity* junction);
int32_t ValidateJunctionStandardFile(LibraryStandardFile* file);

int32_t JunctionStandardChecksum(const JunctionStandard* standard);
JunctionStandard* CopyJunctionStandardToPool(DrawingSettings* settings, LibraryStandardFile* pool,
                                             JunctionStandard* standard);

int32_t GetDesignStandardsValueDouble(const void* context, const DesignStandardsValue* value, int32_t which,
                                      double* target, const double* scale);
int32_t GetDesignStandardsValueInt(const void* context, const DesignStandardsValue* value, int32_t which,
                                   int32_t* target, const double* scale);
int32_t GetDesignStandardsPreferredValueDouble(const void* context, const DesignStandardsValue* value,
                                               double* target, const double* scale);
int32_t GetDesignStandardsPreferredValueInt(const void* context, const DesignStandardsValue* value,
                                            int32_t* target);
int32_t GetDesignStandardsValues(const DesignStandardsValueRequest* requests);
double JunctionArmSearchLength(const CorvaldCadEntity* junction, const JunctionArm* arm);

// Registers the junction-standard kind of library file
// (clay/CLAY_LibraryKinds.h); JTN's registration does it. 1.
int32_t RegisterJunctionStandardKind();
