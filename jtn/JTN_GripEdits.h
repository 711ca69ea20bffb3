#pragma once
// What a drag of one roundabout grip means: each handler turns the dragged
// point into new values of the roundabout or of one arm, within fixed
// limits, fills the drag dimensions while the junction is dragged (clears
// them otherwise) and leaves the recalculation to the grip dispatch
// (jtn/JTN_Grips.h). Each answers 1, or -1 for a missing argument or a
// refused move (which then leaves the junction as it was).
//
// Lengths are in drawing units; "m" and "mm" are the junction's (its length
// scale). R is the outside radius of the circulatory carriageway.
#include <cstdint>

#include "Junctions.h"

struct cHeadUpDisplay;

// Kind 1, by number: 0 the centre, 1 the inscribed radius (island diameter
// from the radius less apron, inside offset and lanes), 2 the island radius
// (diameter at most 500 m), 3 the apron width (0-25 m), 4 the inside lane
// offset (0-10 m), 5 the outside kerb offset (0-10 m; measured from the
// grip's starting point `start`, which lies that offset beyond the kerb, when
// the roundabout has arms). Every one asks for a full recalculation.
int32_t ProcessRoundaboutRadiusGrip(Junction* junction, int32_t number, const sPoint* start, const sPoint* point);
// Kind 2: the width of circulatory lane `lane` from its inner edge to the
// point, at most 25 m and at least 0 (250 mm on a one-lane roundabout); a
// width of 0 on a roundabout of more lanes removes the lane.
int32_t ProcessCirculatoryLaneGrip(Junction* junction, int32_t lane, const sPoint* point);
// Kind 10: the roundel's cross-slope direction towards the point and slope
// 1 % per metre beyond 1.5 m (reach counted up to 12 m: at most 10.5 %).
// The values are set in any case; the answer is -1 when the host has no
// product code (the road-design host's surfaces need one), else 1.
int32_t ProcessRoundelCrossSlopeGrip(Junction* junction, const sPoint* point);
// Kind 100: vertex `number` of the arms' active alignments, counted over the
// arm list, moves to the point.
int32_t ProcessArmAlignmentVertexGrip(Junction* junction, int32_t number, const sPoint* point);
// Kind 110: the arm's Deflection from the point's signed distance to the
// line through the centre along the arm's approach (left positive for
// driving side 1), held within GetMaxArmDeflection with the drag's sign; -1
// (nothing changed) when the approach cannot take it.
int32_t ProcessArmDeflectionGrip(Junction* junction, JunctionArm* arm, const sPoint* point);
// Kind 113, also used on arms of older files: a point before the blend point
// moves the blend point there (offset 0); beyond it, DeviationPointOffset is
// its distance along the alignment from the blend point, at most the blend
// point's distance from the centre less 2 (R + CurbOffset) (never below 0).
// Roundabouts only.
int32_t ProcessArmDeviationGrip(Junction* junction, JunctionArm* arm, const sPoint* point);
// Kind 134: the straight section's additional length to the point's foot on
// the adjusted alignment's last segment, less the construction triangle when
// the section is extended by it.
int32_t ProcessArmStraightSectionGrip(Junction* junction, JunctionArm* arm, const sPoint* point);
// Kinds 122 / 123: the side's road lane width from the point's distance
// across the arm at the blend point (less half the central gap) over the
// approach lanes; with control both sides take it.
int32_t ProcessArmRoadWidthGrip(Junction* junction, JunctionArm* arm, bool exitSide, bool control,
                                const sPoint* point);
// Kind 124: the central gap; without control the road's overall width is
// kept by taking the change from the lane widths.
int32_t ProcessArmCentralGapGrip(Junction* junction, JunctionArm* arm, const sPoint* start, bool control,
                                 const sPoint* point);
// Kinds 115 / 116: the side's outer roundel radius changes by 8 times the
// drag along the line from the yield point through the grip; refused (-1)
// for a point beyond the yield line; a side with a flare lane only grows.
int32_t ProcessArmNearsideRadiusGrip(Junction* junction, JunctionArm* arm, bool exitSide, const sPoint* start,
                                     const sPoint* point);
// Kind 125: the entry yield-line angle at the point's foot on the yield line
// between the directions to the centre and to PointF1, at most 135 degrees.
int32_t ProcessArmYieldLineGrip(Junction* junction, JunctionArm* arm, const sPoint* point);
// Kinds 320-323: the construction triangle's length (1-500 m), start offset,
// width (100 mm - 100 m) and centre offset; -1 unless the arm's splitter
// mode is 1 or 2 and its triangle can be built.
int32_t ProcessSplitterTriangleGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);
// Kinds 310-317: the junction's table (arm null) or the arm's: 310/312 move,
// 311/313 zoom, 314/316 free rotation, 315/317 stepped rotation. A moved
// arm table also keeps its place relative to the arm (ratio and offset
// angle). 1 when the table changed.
int32_t ProcessHudGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);

// The fit minimum of a stripe set: the smallest offset back along the inner
// definition line from its yield end at which a stripe across the arm (a
// 40 m line at the set's angle) meets the outer definition line, found by
// halving [0, OuterOffset] to 1 mm (at most 64 times), plus 1 mm. -1 for a
// negative or non-finite OuterOffset or missing lines.
double BuildStripePolyline(Junction* junction, const JunctionArmStripeSet* stripes, const sPLine* innerLine,
                           const sPLine* outerLine, const sPLine* yieldLine, const JunctionArmIntersectPoints* points,
                           int32_t sign);

// Kinds 140-142 / 150-152: the entry (exit) crossing's offset along the
// side's inner definition line, its width across (the standard's minimum,
// or its default, for a point on the junction side of its inner edge) and
// its angle, held within +-45 degrees. With control an exit crossing takes
// the entry crossing's values. -1 for an arm without that crossing.
int32_t ProcessArmCrossingGrip(Junction* junction, JunctionArm* arm, int32_t kind, bool control, const sPoint* point);
// Kinds 160-164 (rumble strips) and 170-174 (speed stripes), measured back
// along the entry's inner definition line from its yield end: the inner
// offset (not below the fit minimum), the inner and outer spacings (at
// least 0.3 m), the outer offset (keeping the length) and the angle (within
// +-45 degrees).
int32_t ProcessArmStripeGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);

// Kinds 130 / 132, measured along the entry's inner definition line from
// its yield end: 130 the flare lane's length to the point's foot (within the
// line), 132 the flare taper's length beyond the flare's end, stored as its
// ratio to the flare width (a point short of the flare's end gives a
// thousandth of the width; -1 for a flare without width).
int32_t ProcessArmFlareGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);
// Kinds 301 / 302: the island crossing's refuge width from the side of the
// refuge in hand (the first, the second pair of refuge points) to the
// point, read against the refuge's other side so that the side follows the
// point: twice the distance from the other side less the present width,
// never below 0. -1 when the other side has no length.
int32_t ProcessIslandRefugeGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);
// Kinds 118 / 119: the side's splitter radius from the drag along the line
// from its PointH1 through the grip, geared 44 to 1 (the size of the old
// radius plus 44 times the drag towards the nose), at least the side's
// lanes (one more with a flare lane) times its lane width; kept only where
// the splitter's arc can be built with it. A point across the arm's axis
// from the side is ignored (-1).
int32_t ProcessArmSplitterRadiusGrip(Junction* junction, JunctionArm* arm, bool exitSide, const sPoint* start,
                                     const sPoint* point);
// Kind 117: the inter-arm radius (EntryExitRadius) grows by the drag of its
// grip towards the arc's centre and shrinks by a drag away from it; never
// below a tenth of the arm's entry kerb radius nor of the next arm's exit
// kerb radius. -1 without the arc.
int32_t ProcessArmInterArmRadiusGrip(Junction* junction, JunctionArm* arm, const sPoint* start, const sPoint* point);
// Kinds 200-205, the splitter island's fillet centres: 200 the entry
// corner, 201 the exit corner, 203 the single tail corner, 204 / 205 the
// entry and exit tail corners. The point is kept so that the fillet lies
// outside the circulatory carriageway and inside the island's lines; the
// corner's offsets become the fillet's clearances from its lines (from the
// carriageway's edge at the roundabout end). With control a tail grip sets
// the island's length to the point's foot on the adjusted alignment
// instead (203 only that; 204 / 205 then place their fillet too). The two
// tail corners (204 / 205) share the first one's radius and, when the point
// lies across the island's tail line, sit on it. -1 for a corner the island
// does not have.
int32_t ProcessIslandFilletGrip(Junction* junction, JunctionArm* arm, int32_t kind, bool control, const sPoint* point);
