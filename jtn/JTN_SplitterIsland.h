#pragma once
// The splitter island of a roundabout arm and the crossing through it.
//
// The island is the raised area between an arm's entry and exit
// carriageways, bounded by the two inner definition lines and by the edge of
// the circulatory carriageway. Its four corner fillets are placed first (two
// at the roundabout end, one or two at the nose), the corners are checked,
// then the three kerb sides are drawn between the fillets (each free, as an
// arc or as an offset of the line it follows), the outline KerbLine0 is
// closed and the crown line is traced down its middle. A pedestrian crossing
// through the island joins the entry and exit crossings and cuts the outline
// into two islands.
//
// Sideways offsets are towards the island: s x offset, s = -1 for driving
// side 2 and +1 otherwise, positive to the left of the line's direction; the
// island lies on the +s side of the entry inner definition line and of the
// island's edge at the circulatory carriageway and on the -s side of the
// exit inner definition line. Lengths are drawing units.
#include <cstdint>

#include "Junctions.h"

// Island Flags bits.
inline constexpr int32_t kIslandEntryKerbShaped = 0x4;
inline constexpr int32_t kIslandExitKerbShaped = 0x8;
inline constexpr int32_t kIslandRoundelKerbShaped = 0x10;
inline constexpr int32_t kIslandTooNarrow = 0x400;        // the sides' PointA lie closer than the corners need
inline constexpr int32_t kIslandCornersInvalid = 0x800;   // KerbLine1 holds the fallback polygon
inline constexpr int32_t kIslandSingleNose = 0x10000;
inline constexpr int32_t kIslandSquareNose = 0x20000;
// A new arm's island Flags.
inline constexpr int32_t kIslandNewArmFlags = 0x6C;
// Second flag word: the corners were placed by the last calculation.
inline constexpr int32_t kIslandCornersPlaced = 0x40000;

// Kerb modes of a side.
inline constexpr int32_t kIslandKerbOffset = 10;
inline constexpr int32_t kIslandKerbArc = 20;
inline constexpr int32_t kIslandKerbFree = 30;
// Sides of SplitterIslandKerbMode.
inline constexpr int32_t kIslandSideEntry = 1;
inline constexpr int32_t kIslandSideExit = 2;
inline constexpr int32_t kIslandSideRoundelEnd = 3;

// Island crossing Flags bits.
inline constexpr int32_t kIslandCrossingFallback = 0x2;
inline constexpr int32_t kIslandCrossingRefugeEntryNearer = 0x4;
inline constexpr int32_t kIslandCrossingPointsMissing = 0xF0;  // 0x10 << i: IntersectPoints[i] not found
inline constexpr int32_t kIslandCrossingMissesEntryKerb = 0x100;
inline constexpr int32_t kIslandCrossingMissesExitKerb = 0x200;
inline constexpr int32_t kIslandCrossingCornersInvalid = 0x400;
// Any of the bits a failed division of the island leaves.
inline constexpr int32_t kIslandDivisionFailed = kIslandCrossingFallback | kIslandCrossingMissesEntryKerb |
                                                 kIslandCrossingMissesExitKerb | kIslandCrossingCornersInvalid;

// Design-check tests the island crossing reports.
inline constexpr int16_t kWarningIslandEntryCornerRadius = 202;
inline constexpr int16_t kWarningIslandEntryAndInternalRadii = 203;
inline constexpr int16_t kWarningIslandEntryAndExternalRadii = 204;
inline constexpr int16_t kWarningIslandInternalRadiusCrossesCrossing = 205;
inline constexpr int16_t kWarningIslandExternalRadiusCrossesCrossing = 206;
inline constexpr int16_t kWarningIslandInternalAndExternalRadii = 207;

// ---------------------------------------------------------------------------
// The island

// Builds the arm's island: corners, validation, kerbs, outline and (unless
// the junction is dragged) the crown line. False for a junction that is not
// a roundabout, when the sides are too close (Flags 0x400) or the corners
// fail validation (Flags 0x800, Status says which test, KerbLine1 the
// polygon of the corner centres); true when it was built or when the arm
// lacks an entry or an exit (every island line left empty).
bool CalculateSplitterIsland(Junction* junction, JunctionArm* arm);
// The corner tests in their order; Status gets the code of the first that
// fails (0 when all pass). False for a junction that is not a roundabout.
bool ValidateSplitterIsland(Junction* junction, JunctionArm* arm, bool twoCornerNose);
// The corner's centre at the first crossing of lineA offset by (OffsetA +
// FilletRadius + extraGap / 2) x signA and lineB offset by (OffsetB +
// FilletRadius + extraGap / 2) x signB; false, centre unchanged, when they
// do not cross.
bool PlaceSplitterCornerCentre(Junction* junction, JunctionArm* arm, JunctionIslandCorner* corner,
                               const sPLine* lineA, double signA, const sPLine* lineB, double signB, double extraGap);
// The corner's centre where the line offset by distance x sign crosses the
// segment p1-p2 (true); for distance 0 the centre is p1 (false).
bool PlaceSplitterCornerOnCrossLine(JunctionIslandCorner* corner, const sPLine* line, double distance, double sign,
                                    const sPoint* p1, const sPoint* p2);
// The island's width across the adjusted alignment at the point where it
// meets the circle of the distance about the arm's IntersectPoint: the
// crossings of the perpendicular there with the entry and the exit inner
// definition line, and their distance; 0 when the point or a crossing is not
// found. With debugLine, the circle is written into it (360 points, closed).
double SplitterIslandWidthAtDistance(Junction* junction, JunctionArm* arm, double distance, sPoint* entryPoint,
                                     sPoint* exitPoint, sPoint* alignmentPoint, sPLine* debugLine);
// Where a tail fillet centre dragged to `point` sits: the island's tail
// line is the line across the adjusted alignment where the circle of
// `distance` about the arm's IntersectPoint meets it, between the entry and
// the exit inner definition line (the line the tail corners are built on);
// the centre is the point's foot on it. 1 when the tail line is found and
// the foot lies between the two sides, else -1 and the centre unchanged.
int32_t ProcessSplitterTailGrip(Junction* junction, JunctionArm* arm, double distance, const sPoint* point,
                                sPoint* centre);
// The shape of a side's kerb (kIslandSideEntry, Exit or RoundelEnd): 30
// free when the side's Flags bit is clear, else 20 arc for a kerb Radius
// above 0 or 10 offset; -1 without an arm, 10 for any other side.
int32_t SplitterIslandKerbMode(const JunctionArm* arm, int32_t side);
// The island's centre line from the nose to the roundel-end kerb, stepping
// along both side kerbs; with debugLine, the paired kerb points are written
// into it as a zigzag.
void BuildSplitterIslandCrownLine(Junction* junction, JunctionArm* arm, sPLine* debugLine);
// The island values of a new arm, then those of the junction's design
// standard (the island length and the three island-kerb records) where the
// standard holds them.
void ApplySplitterIslandDefaults(Junction* junction, JunctionArm* arm);

// Walking forward from start (the first vertex when null): the current
// vertex when the point lies within the tolerance of it, else a new vertex
// at the point after the first vertex that lies nearer the point than its
// next vertex does; null when the walk runs off the end.
sPLineVertex* InsertVertexAtPointNear(sPLine* polyline, const sPoint* point, sPLineVertex* start, double tolerance);

// ---------------------------------------------------------------------------
// The crossing through the island

// Joins the entry and exit crossings through the island by the crossing's
// Type (1 straight, 2 meeting at a point, 3 staggered with a refuge) and
// divides the outline into the island on the junction side (KerbLine0) and
// the one on the approach side (KerbLine1). Missing crossings give warnings
// 310 (entry) and 311 (exit); crossings that miss the island, a Type outside
// 1-3 or a refuge that cannot be built give the straight fallback lines with
// Flags 0x2 and no division. False for a junction that is not a roundabout,
// whenever the crossing was not carried through and when the island could
// not be divided along it (its Flags then tell why).
bool CalculateSplitterIslandCrossing(Junction* junction, JunctionArm* arm);
// The four IntersectPoints (entry inner and outer line on the entry kerb,
// exit inner and outer on the exit kerb); true when all were found.
bool FindIslandCrossingKerbPoints(Junction* junction, JunctionArm* arm);
// Cuts the outline along the crossing; a step that fails sets its Flags bit
// and leaves the outline whole and KerbLine1 empty.
void DivideSplitterIsland(Junction* junction, JunctionArm* arm);
