#pragma once
// The offset of a polyline at a constant distance taken as the boundary of
// the region that the polyline sweeps on the offset side: every piece of
// the raw offset (each segment's parallel with its mitres, the corners next
// to arcs, round joins, and connectors through the source vertex on the
// inside of bends) is cut where the raw offset crosses itself, and only the
// parts that lie at least the distance from the source, and outside every
// mitre, are kept. What remains is chained into the result.
//
// CreateOffsetsPline, asked to remove loops, builds its offset segment by
// segment and cuts the loops it meets; where a bend is sharp enough that a
// cut could leave the offset nearer the source than the distance, it takes
// this boundary instead. It is slower (the raw offset is intersected with
// itself) but never passes nearer the source than the distance.
#include "lib_dwg.h"

// The boundary on the side of the distance (right of travel when positive)
// into result, which is emptied first. A closed source (by its flag) gives a
// closed result. Vertices closer than kOffsetCoincidence are one, as in
// every offset. False, with result empty, for fewer than two distinct
// vertices, a zero distance, an arc offset past its centre, a reversal of
// 180 degrees, or a boundary that is not one piece (one ring for a closed
// source): an open offset whose middle is swallowed, or an inward offset
// that falls apart.
bool OffsetBoundaryPline(sPLine* result, const sPLine* source, double distance);
