#pragma once
// Polyline helpers of the junction calculation beside the toolkit of
// JTN_Utility.h, and the interim forms of the
// arm constructions that the calculation steps call before the definition
// lines have their full construction: each builds a plain, usable line so
// that the steps after it can be exercised.
//
// Lines of an arm run from the arm's far end towards the roundabout; a
// positive offset of the polyline kernel lies to the right of a line's
// direction.
#include <cstdint>

#include "Junctions.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"

class sPLineNearestIndex;

// --------------------------------------------------------------- polylines

// Cuts the polyline at the point of it nearest `point`: keeping the start,
// every vertex after that point goes and, with addPoint, the point is
// appended; otherwise every vertex before it goes and, with addPoint, the
// point is put first. An arc cut in two keeps the bulge of its remaining
// part. False when no nearest point is found (an empty polyline).
bool CutPolylineAtPoint(sPLine* polyline, const sPoint* point, bool keepStart, bool addPoint);
// The same, the nearest point asked of an index of the polyline as it is
// (dwg/DWG_pline.h): for a polyline asked other questions before the cut.
// The index no longer fits the polyline after a cut.
bool CutPolylineAtPoint(sPLine* polyline, const sPLineNearestIndex& index, const sPoint* point, bool keepStart,
                        bool addPoint);
// The same at the polyline's first crossing with another polyline, or with
// the segment a-b; false when there is no crossing.
bool CutPolylineAtCrossing(sPLine* polyline, const sPLine* other, bool keepStart, bool addPoint);
bool CutPolylineAtSegmentCrossing(sPLine* polyline, const sPoint* a, const sPoint* b, bool keepStart,
                                    bool addPoint);

// The start vertex of the first segment of a (walked from its first vertex
// when forwardA, else from its last) that crosses a segment of b (walked the
// same way by forwardB; a closed b's closing segment counts): the ends of
// b's segment lie on different sides of a's segment line and the segments
// meet within both. The crossing goes to *point and the start vertex of b's
// segment to *vertexB (optional); segments are named by their start in the
// polyline's own order, whichever way it is walked. Null when none; *point
// is then unchanged.
// Straight segments only: arcs are taken by their chords.
sPLineVertex* FindPolylineIntersectionVertex(const sPLine* a, const sPLine* b, sPoint* point, bool forwardA,
                                             bool forwardB, sPLineVertex** vertexB);

// Among the polyline's vertices (walked from the last when fromEnd) the one
// whose direction seen from p deviates least from the direction p-q (the
// first met wins ties); without crossing *out is that vertex, with crossing
// the intersection of the line p-q with the line through it and the vertex
// after it (the vertex itself when it is the last). False without vertices.
bool FindPolylineVertexNearestBearing(const sPLine* polyline, const sPoint* p, const sPoint* q, sPoint* out,
                                      bool crossing, bool fromEnd);

// The source offset by the listed offsets at the listed vertices (pairs
// sorted along the line, repeated vertices dropped, at most 50); a positive
// offset here lies to the left of the source's direction. False with fewer
// than two distinct vertices or when the offset cannot be made.
bool SortedPolylineIntersections(sPLine* out, const sPLine* source, sPLineVertex* const* vertices,
                                 const double* offsets, int32_t count, double tolerance);

void AppendPointIfNew(sPLine* polyline, const sPoint* point, bool smooth);
void AppendPolylinePoints(sPLine* destination, const sPLine* source, bool reversed);
// The arc about the centre from start to end (sign -1 counter-clockwise,
// through increasing angles, +1 clockwise) as vertices no more than chordLimit
// apart, appended after the polyline's last vertex (start itself is
// appended only when the polyline is empty or ends elsewhere). At most 3600
// vertices; nothing for a chord limit that is not positive.
void AppendArcPoints(const sPoint* start, const sPoint* end, const sPoint* centre, double chordLimit,
                       sPLine* polyline, int32_t sign);

// The length along the polyline to the point's projection; 0 when none.
double PolylineLengthToPoint(const sPLine* polyline, const sPoint* point);

// The two tangent points from a point to a circle (t1 to the left of the
// line point-centre, t2 to the right) and their distance from the point;
// -1 when the point lies inside the circle.
double TangentPointsFromPoint(const sPoint* point, const sPoint* centre, double radius, sPoint* t1, sPoint* t2);

// The first crossing of the polyline (walked from its first vertex) with the
// segment a-b, and the start vertex of the polyline's segment; null when
// none.
sPLineVertex* FirstPolylineLineCrossing(const sPLine* polyline, const sPoint* a, const sPoint* b, sPoint* point);
// The first crossing of the polyline with the circle; null when none.
sPLineVertex* FirstPolylineCircleCrossing(const sPLine* polyline, const sPoint* centre, double radius,
                                          sPoint* point);

// ------------------------------------------------------- arm constructions

// The side's flare-lane line (JTN_OuterDefinitionLine.h has it with the
// flare's other services). The inner and outer definition lines and their
// readers are in JTN_InnerDefinitionLine.h and JTN_OuterDefinitionLine.h.
bool CalculateArmFlareLaneDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* entry);

// The point across the side where its entry reaches full width: with a flare,
// the flare length back along the inner line moved out by the lanes' and the
// flare's width (met with the flare boundary where they meet); without, the
// inner line's PointA moved out by the lanes' width. False without a line.
bool GetArmEntryExitTaperPoint(const Junction* junction, const JunctionArm* arm, const JunctionArmSideValues* side,
                               sPoint* point);
// Lines added beside the side's outer lanes to the lane records, from lane
// record `lane` on: a flared side gets its flare boundary there, the line
// between the flare lane and the other lanes. Answers the count added.
int32_t GetArmOuterLinePoint(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, int32_t lane);
