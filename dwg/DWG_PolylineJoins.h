#pragma once
// Line fillets and polyline joins.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here.
#include <cstdint>

#include "lib_dwg.h"

// ------------------------------------------------- line fillets
//
// A line a x + b y + c = 0 through p1 and p2 has (a, b) = (p2.y - p1.y,
// p1.x - p2.x), the right-hand normal of the direction p1 -> p2.

double cross2(sPoint u, sPoint w);  // u.x w.y - u.y w.x
// The angle between the two vectors in [0, pi]; 0 when either has no length.
double dot2(sPoint u, sPoint w);
void linecoef(double* a, double* b, double* c, sPoint p1, sPoint p2);
// Signed distance of p from the line, positive on its right; 0 for a = b = 0.
double linetopoint(double a, double b, double c, sPoint p);
// The foot of the perpendicular from p on the line; (0, 0) for a = b = 0.
void pointperp(double* x, double* y, double a, double b, double c, sPoint p);
// The fillet of radius r from the segment p1 -> p2 to the segment p3 -> p4:
// on success p2 and p3 move to the tangent points (z 0) and Center, pa (the
// start angle at the first tangent point) and aa (the signed sweep,
// counter-clockwise positive) are set; 1. 0, with nothing changed, for
// parallel segments, a segment touching the other's line, a tangent point
// beyond its segment or an arc that cannot be measured.
int32_t LineFillet(const sPoint* p1, sPoint* p2, sPoint* p3, const sPoint* p4, double r, sPoint* Center, double* pa,
                   double* aa);

// ------------------------------------------------- polyline joins
//
// Within a tolerance t means |dx| < t and |dy| < t.

// The result (released first) becomes the first polyline followed by the
// second, joined where they meet (FindsPLinesMeetingPoint): trimmed at the
// meeting point where it lies on them, run on straight to it where it lies
// on an extension. False when they do not meet or an arc cannot be trimmed
// (the result then keeps what was built).
bool JoinsPLinesAtMeetingPoint(sPLine* result, const sPLine* first, const sPLine* second, double extensionLength,
                               double tolerance);
// Where the end of the first polyline meets the start of the second, tried
// in this order: end on start (directly or across a straight extension of
// extensionLength); the end (or its extension) near the second; the last
// crossing of the two; the last crossing of an extension with the other
// polyline or of the two extensions; a near miss (a crossing with the second
// offset by +-tolerance), of the polylines and then of the extensions.
// onFirst / onSecond say whether the point lies on each polyline or on its
// extension.
bool FindsPLinesMeetingPoint(sPoint* point, bool* onFirst, bool* onSecond, const sPLine* first, const sPLine* second,
                             double extensionLength, double tolerance);
// The result (released first) becomes the straight extension of the last
// segment beyond the end, or of the first segment before the start, both
// running in the polyline's direction, in plan (z 0); false for fewer than two
// vertices.
bool ExtendsPLineEnd(sPLine* result, const sPLine* polyline, double length, bool atStart);
// The segment holding the point of the polyline nearest the point: the first
// vertex when it lies within the tolerance of the point, else the last
// vertex's segment when that one does, else the nearest foot on a segment
// (first found on ties). nearest and distance (from the largest double) are
// optional. Null when nothing was found.
sPLineVertex* NearestPointOnsPLineWithEnds(const sPLine* polyline, const sPoint* point, double tolerance,
                                           sPoint* nearest, double* distance);
