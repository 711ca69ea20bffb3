#pragma once
// The generation of a roundabout's road markings: the driver that rebuilds
// every marking line from the junction standard's marking entries, the value
// checks of the junction-wide lines, and the polyline operations the
// generators of the marking kinds share. The generators themselves live
// beside it (arm and slip-lane kinds, circulatory and roundel kinds) and are
// found through one table of kinds.
#include <cstdint>

#include "JunctionItems.h"
#include "Junctions.h"

struct DesignStandard_Linage;

// Arm Flags the markings read: a splitter island (and the crossings,
// kArmHasCrossings of Junctions.h).
inline constexpr int32_t kArmHasSplitterIsland = 0x4;

// What a generator did with its line.
enum class LinageOutcome {
  Kept,     // the line stays (with or without polylines)
  Dropped,  // the generator unlinked and freed the line: nobody may touch it again
};

// A generator of one marking kind: adds polylines to the (emptied, visible)
// line of the arm (null for a junction-wide kind).
using LinageGenerator = LinageOutcome (*)(Junction* junction, JunctionArm* arm, Linage* line);

// The generator of a kind: the per-arm kinds by Type (for 204 by SubType),
// the junction-wide kinds by Type and SubType; null for kinds that get an
// empty line.
LinageGenerator FindArmLinageGenerator(int32_t type, int32_t subType);
LinageGenerator FindJunctionLinageGenerator(int32_t type, int32_t subType);

// Rebuilds the markings of a roundabout (struct id 1500); -1 for any other
// record, else GenerateJunctionLinage's result.
int32_t CalculateLinage(CorvaldCadEntity* junction);
// 1, or -1 without junction or standard (nothing changed) or when a line
// could not be allocated (the lines already built stay).
int32_t GenerateJunctionLinage(Junction* junction);
int32_t DispatchLinageTypes(Junction* junction);
int32_t GenerateJunctionLevelLinage(Junction* junction);

// The first failed check of a line against its entry: 0 valid, 18 no line
// or entry, 1 type, 2 sub-type, 3 level, 4 no junction, 6 no entry id,
// 8/9 percent, 10/11 longitudinal, 12/13 lateral, 14/15 angle (below the
// minimum / above the maximum). A junction without drawing settings passes.
int32_t CheckLinageValues(const Linage* line);
// The message that names a check code (0 for 0 and unknown codes).
int32_t LinageCheckMessage(int32_t code);

// ---------------------------------------------------------------------------
// Shared polyline operations

// Cuts the polyline at its first crossing with the line; without a crossing
// fallback 0 leaves it and answers false, 1 (-1) cuts at its point nearest
// the line's first (last) vertex. Without a line, at its point nearest the
// point (false without one). keepStart keeps the part before the cut; the
// cut point becomes the new end.
bool TrimPolylineAtLineOrPoint(sPLine* polyline, const sPLine* line, int32_t fallback, bool keepStart,
                               const sPoint* point);
// Adds a vertex `length` beyond the last one along the last segment; nothing
// for a length not above 0 or fewer than two vertices.
void ExtendPolylineEnd(sPLine* polyline, double length);
// Replaces the item by two parts that stop at the crossing's edges (outer
// edge before it, inner edge after it), each pulled back by the line's
// longitudinal offset times the scale, with the kind's segment codes, added
// to the line. False (nothing added) when the crossing has no outer edge.
// The caller frees the item.
bool SplitLinageAtCrossing(Linage* line, const LinagePolyline* item, const JunctionArmCrossing* crossing,
                           double scale);
// Appends the arc from start to end about the centre: chord limit |chord|,
// direction sign(chord) x direction (positive clockwise, negative
// anticlockwise, 0 the shorter way); the radius runs linearly from the
// start's to the end's.
void AppendArcAroundCentre(LinagePolyline* item, const sPoint* start, const sPoint* end, const sPoint* centre,
                           double direction, double chord);

// A new empty marking polyline (null without memory), and one appended to
// the line.
LinagePolyline* NewLinagePolyline();
LinagePolyline* AddLinagePolyline(Linage* line);
// Adds the item to the line, or, when the line splits at crossings and the
// arm has them, its two parts (the item is then freed).
void AddLinagePieceAtCrossing(Linage* line, LinagePolyline* item, const JunctionArm* arm,
                              const JunctionArmCrossing* crossing);
void DropLinagePolyline(LinagePolyline* item);

// The segment codes of the parts before and after a crossing; 0 for kinds
// without codes.
int32_t LinageCrossingCode(int32_t type, bool after);
