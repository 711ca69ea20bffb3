#pragma once
// Polyline simplification: near-duplicate and collinear vertices dropped and
// runs of vertices on one circle replaced by single arcs. SimplifysPLine,
// which does all of it, is a service of the function table, declared in
// Slots.h.
//
// Sections run from a start to an end vertex (null: the first and the last)
// that must belong to the polyline, the end at or after the start; neither
// of them is ever dropped. A point is within a tolerance t of another when
// |dx| < t and |dy| < t.
#include <cstdint>

#include "lib_dwg.h"

// Drops every straight vertex that follows its predecessor within the
// tolerance (the predecessor is then compared with its new successor; at the
// first vertex the walk moves on instead), and, on a polyline with the Closed
// flag, a straight last vertex that repeats the first within the tolerance.
// Returns the number dropped.
int32_t DropsPLineNearDuplicates(sPLine* polyline, double tolerance, sPLineVertex* startVertex,
                                 sPLineVertex* endVertex);
// Drops the middle vertex of every three that lie in a straight line
// (ThreePointsFormStraightLine with the sine tolerance) when it and its
// predecessor are straight and, for a maximum span above 1e-8, the outer two
// lie at most that far apart. The first of the three stays as the anchor
// after a drop, so a straight run collapses to its ends (in pieces no longer
// than the span). Returns the number dropped.
int32_t DropsPLineCollinearVertices(sPLine* polyline, double straightLineTestSineAngleTolerance,
                                    sPLineVertex* startVertex, sPLineVertex* endVertex, double maximumSpan);
