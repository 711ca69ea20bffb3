#pragma once
// A junction's road-marking lines. NewLinage (slot 1452: address, source or
// null, source file, line) makes a marking line (struct id 1800), with a
// source a copy owning its texts and polylines (a polyline that cannot be
// allocated is left out); -1, *address untouched, for a missing address, a
// source of another kind or no memory for the line.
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
// - CloneLinageStandard (destination, source): copies the source's flags
//   and appends copies of its entries to the destination's; 1 or -1 (the
//   destination's list is then empty).
// - DropLinageStandardList: frees every entry and empties the list; 1, also
//   for a missing list.
// - RelinkLinageStandards (junction): points each marking line at its arm
//   and at the entry of the junction's standard with its StandardID, Type
//   and SubType (none without a match); -1 for anything but a junction.
int32_t NewLinageStandard(DesignStandard_Linage** entry, const DesignStandard_Linage* source, const char* file,
                          int32_t line);
int32_t CloneLinageStandard(DesignStandard_JunctionLinage* destination, const DesignStandard_JunctionLinage* source);
int32_t DropLinageStandardList(LinkedList* entries, const char* file = nullptr, int32_t line = 0);
int32_t RelinkLinageStandards(CorvaldCadEntity* junction);


// ---------------------------------------------------------------------------
// Marking kinds and the services of the lines

struct Junction;
struct JunctionArm;
struct LinagePolyline;

// Linage Flags.
inline constexpr int32_t kLinageVisible = 0x1;
inline constexpr int32_t kLinageStandardFlags = 0x2 | 0x4;  // copied from the standard entry
inline constexpr int32_t kLinageMandatory = 0x4;
inline constexpr int32_t kLinageDerived = 0x10;
inline constexpr int32_t kLinageKeepHiddenCopies = 0x20;
inline constexpr int32_t kLinageDeleted = 0x100000;
// DesignStandard_Linage Flags.
inline constexpr int32_t kLinageEntryVisible = 0x2;
inline constexpr int32_t kLinageEntryMandatory = 0x4;
// Linage Options read by the generators.
inline constexpr int32_t kLinageSplitAtCrossing = 0x1;
inline constexpr int32_t kLinageLaneTransitionPiece = 0x8;
inline constexpr int32_t kLinageEntryPathPiece = 0x10;
inline constexpr int32_t kLinageEntryPathHatch = 0x40;
// LinagePolyline Flags.
inline constexpr int32_t kLinagePieceHatched = 0x1;
inline constexpr int32_t kLinagePieceHole = 0x2;
inline constexpr int32_t kLinagePieceTypeOverride = 0x10;
inline constexpr int32_t kLinagePieceSubTypeOverride = 0x20;
inline constexpr int32_t kLinagePieceHidden = 0x80;
inline constexpr int32_t kLinagePieceSpiralTail = 0x100;
inline constexpr int32_t kLinagePieceSide = 0x200;
// The sub-kind whose row gives a kind's hatch element.
inline constexpr int32_t kLinageHatchSubType = 100;
// The element of a line whose kind has no row.
inline constexpr int32_t kLinageFallbackElement = 20014;
// Junction and arm Flags2: the markings are shown; the junction's own
// (junction-wide) markings are shown.
inline constexpr int32_t kJunctionMarkingsShown = 0x10;
inline constexpr int32_t kJunctionWideMarkingsShown = 0x40;
inline constexpr int32_t kArmMarkingsShown = 0x10;

// One row of the marking-kind table.
struct LinageTypeRow {
  int32_t Type;
  int32_t SubType;
  uint8_t PerArm;
  int32_t NameMessage;  // 0: no name
  const char16_t* Name;
  int32_t Element;
};
inline constexpr int32_t kLinageTypeRows = 41;
extern const LinageTypeRow kLinageTypeTable[kLinageTypeRows];

// The first row of the kind, a sub-kind of 0 matching any row of the type;
// with fallback and a sub-kind above 0, else the type's first row; null for
// none.
const LinageTypeRow* FindLinageTypeRow(int32_t type, int32_t subType, bool fallback = true);
// The row's per-arm byte; 0 without a row.
int32_t IsLinageTypePerArm(int32_t type, int32_t subType);
// The hatch element of a kind's hatched polylines: the element of row
// (type, 100), found only by an exact match; 0 for none.
int32_t GetLinageHatchElement(int32_t type);
// The line's display element, stored in StyleID on first use (20014 for a
// kind without row).
int32_t GetLinageDisplayElement(Linage* line);
// "<junction> - <arm> - <name> [<kind>]" (without the arm part for a
// junction-wide line), cut to the buffer.
void GetLinageDisplayName(const Linage* line, char16_t* buffer, int32_t size);
// The kind's name into the buffer (emptied first); 1, or -1 for no buffer,
// no row or a row without name.
int32_t GetLinageTypeText(int32_t type, int32_t subType, char16_t* buffer, int32_t size);

// Fills a line made from a standard entry for the junction and arm (null
// for a junction-wide line): kind, links, copied settings, the entry's
// defaults converted and the visible, mandatory bits from the entry.
void InitLinageFromStandard(Linage* line, Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry);
// The junction's line of the entry (and of the arm when one is given); with
// create, a new one appended when there is none; null otherwise or when it
// cannot be allocated.
Linage* FindOrCreateArmLinage(Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry, bool create,
                              const char* file, int32_t sourceLine);
// The slip-lane kinds' line: made only where the arm (entry kinds) or its
// preceding entry arm (exit kinds) has slip lanes; a line that is hidden or
// has lost its slip lanes is unlinked and freed (null). Other kinds: the
// found line or null.
Linage* FindOrCreateSlipLaneLinage(Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry,
                                   const char* file, int32_t sourceLine);
// Moves every polyline with a type or sub-type override to the junction's
// line of that kind (made from the same entry when there is none, marked
// derived), which goes to the end of the list. -1 when a line cannot be
// allocated (the polyline stays).
int32_t SplitLinageByItemType(Linage* line);

// Frees the line's polylines and empties the list.
void DropLinagePolylines(Linage* line);
// Frees every line of the list and empties it; 1.
int32_t DropLinageList(LinkedList* lines);
// Frees every marking line linked to the arm; -1 for anything but a
// junction.
int32_t DropArmLinage(CorvaldCadEntity* junction, const JunctionArm* arm);
// Asks for the simplification of the generated polylines.
void SetJunctionLinageDirty(CorvaldCadEntity* junction);

// The entries of a standard:
// - CloneLinageStandardList (slot 1449): appends copies of every source
//   entry; -1 for a missing list or a failed copy, which frees every entry
//   of the destination.
// - TidyUpLinageStandard (slot 1451): frees the entries with the deleted
//   mark and clears the mark on the others; -1 without standard.
int32_t CloneLinageStandardList(LinkedList* destination, const LinkedList* source, const char* file,
                                int32_t sourceLine);
int32_t TidyUpLinageStandard(DesignStandard_JunctionLinage* standard, const char* file, int32_t sourceLine);

// One row of the marking totals.
inline constexpr int32_t kLinageLengthTextChars = 100;
struct LinageLength {
  int32_t Type;
  int32_t SubType;
  char16_t Text[kLinageLengthTextChars];
  double Length;
};
// Slot 1454: the total length of the visible lines by kind (of the arm only
// when one is given) into at most `maximum` rows; the number of rows filled.
int32_t GetLinageLineLength(CorvaldCadEntity* junction, const JunctionArm* arm, LinageLength* rows, int32_t maximum);
// Slot 1446: 1 when the drawing's marking solution can be used under this
// host, else -1 (also without drawing settings).
int32_t IsLinageSolutionSupported(CorvaldCadEntity* junction);

// Rebuilds the road markings of a roundabout (jtn/JTN_LinageGenerate.h).
int32_t CalculateLinage(CorvaldCadEntity* junction);

// Where a path coming from the point joins the polyline: walking its
// segments back from the end, the first segment against which the point
// lies on the other side than the polyline's first vertex lies against the
// last segment. True with that segment's end point, its direction and its
// start vertex; false for fewer than two vertices or no such segment.
struct sPLine;
struct sPLineVertex;
struct sPoint;
bool IsPointOnPolylineSide(const sPLine* polyline, const sPoint* point, sPoint* found, double* direction,
                           sPLineVertex** vertex);
