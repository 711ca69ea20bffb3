#pragma once
// The outer definition line of a roundabout arm side: the side's outer edge,
// at the approach road's width from the side's inner line along the arm,
// narrowing or widening to the entry width towards the roundabout and
// joining the outside edge of the circulatory carriageway with a roundel
// arc. The arm's OuterETWCalculationMode chooses the construction: 0 single
// arc, 1 line arc, 2 double arc, 3 arc line arc; a requested construction
// that cannot be made falls back to the single arc with a design warning.
// Lengths are drawing units.
#include <cstdint>

#include "Junctions.h"

// Design-check tests of the outer definition lines (the exit's is one
// above the entry's).
inline constexpr int16_t kWarningOuterLineFailed = 23;
inline constexpr int16_t kWarningEntryOuterArcFailed = 408;
inline constexpr int16_t kWarningEntryOuterStraightFailed = 410;
inline constexpr int16_t kWarningEntryOuterSplitterArcFailed = 412;
inline constexpr int16_t kWarningEntryOuterLineArcDeviation = 414;
inline constexpr int16_t kWarningEntryOuterArcLineArcDeviation = 416;

// The kinds of failure AddOuterDefinitionWarning reports.
inline constexpr int32_t kOuterWarningRoundelArc = 1;
inline constexpr int32_t kOuterWarningConstruction = 2;
inline constexpr int32_t kOuterWarningDeviation = 3;

// The side's OuterDefinitionLine with PointB, PointBArcCentre,
// OuterETWICDIntersect, OuterArcPoints, the FlareLane count and
// OuterConstructionFallback. A side the arm lacks (or without lanes) gets
// its calculated lines cleared: true. False without an inner definition
// line, for a mode outside 0-3 or when the single arc (asked for, or
// standing in for a construction that could not be made) finds its
// touching point at the line's end; warning 23 then names the arm, with the
// side text "Entry" as its message speaks of the entry.
bool CalculateArmOuterDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side);

// The single-arc construction into outer from the inner line: the inner line
// offset from wa (far end) to we (at PointA), then the roundel arc of the
// radius onto the outside edge of the circulatory carriageway. True when the
// arc's touching point lies on the line before its end; *fallback (optional)
// gets the negation.
bool CalculateOuterLineSingleArc(Junction* junction, JunctionArm* arm, JunctionArmIntersectPoints* points,
                                 sPLine* outer, const sPLine* inner, double we, double wa, double roundelRadius,
                                 int32_t sigma, bool* fallback);

// The side's offset line (mode 2: on the inner line up to PointA; else on the
// inner offset alignment), wa off at its first vertex and we at its last.
bool BuildOuterOffsetLine(Junction* junction, JunctionArm* arm, bool entry, sPLine* output, double we, double wa);

// Adds the warning of the kind for the side at the point (kind 3 only in
// modes 1 and 3).
void AddOuterDefinitionWarning(Junction* junction, JunctionArm* arm, bool entry, int32_t kind, const sPoint* point);

// ---------------------------------------------------------------------------
// Flare lanes: an extra lane that opens beside an entry's lanes over the
// flare length before the give-way line, reached along a taper from the
// approach road's width. The flare length used is never more than the
// side's inner line (up to PointA) is long.

// The design-check test of an entry flare lane without width.
inline constexpr int16_t kWarningEntryFlareLaneWidth = 65;

// Reshapes the side's outer definition line for its flare: the approach edge
// up to the taper start, the taper (a Bezier link) to the flare's full width
// and the outer line's part from there on; sets FlareLaneStartPoint,
// FlareLaneTaperStartPoint and OuterArcPoints first and second. True also
// for a side without flare (line kept); false, the line kept, when the
// flare's vertex cannot be found. A flare without width adds warning 65 at
// the flare-lane point and is still built.
bool CalculateArmFlareLaneDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side);
// The line between the flare lane and the side's other lanes, ended on the
// entry's yield line (the exit's PointA-PointB), or five lane widths on
// beyond its last vertex when it does not meet it. 1 when a line was
// formed; 0 otherwise and for a side without flare length.
int32_t GetArmFlareLaneBoundary(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPLine* out);
// The point on the approach edge where the taper begins: the flare plus
// taper length back along the inner line, moved out by the road lanes'
// width. True when the side has a flare length (the point is written only
// when that distance lies on the line).
bool GetArmFlareLanePoint(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPoint* point);

