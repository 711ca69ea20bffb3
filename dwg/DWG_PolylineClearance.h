#pragma once
// Clearance between polylines, centre lines and end join arcs.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here.
//
// SetPolylineMinDistanceToOtherPolyline (fixed, adjustable, minDistance,
// projectionLimitDistance, adjustablePlineOnLeftSide), CentrePolylineOf2Polylines
// (polyline1, polyline2, centre out) and PolylineEndToCircleJoinArc (polyline,
// at start, circle centre and radius, anticlockwise (optional), arc start,
// mid and end out, straight out) are services of the function table,
// declared in Slots.h:
// - the first pushes each adjustable vertex that lies within minDistance of
//   the fixed polyline (across it: within twice projectionLimitDistance;
//   with minDistance 0: within projectionLimitDistance) out to minDistance
//   on the requested side; a pushed vertex still within minDistance of a
//   piece near its foot (in a bend that wraps round it) goes on to where
//   the two pieces' offsets meet. Then it drops the reversals and up to 17
//   loops the pushes made; true when a vertex moved. Pushes act from
//   perpendicular feet: a vertex whose nearest point is an end or an outer
//   corner of the fixed polyline, with no foot within reach, stays;
// - the second walks the polyline whose first vertex lies over the other
//   and appends the mid point of each vertex and its foot on the other
//   (the centre result is reset, not released); false when neither first
//   vertex lies over the other;
// - the third gives the arc that leaves the polyline's end tangentially and
//   touches the circle, or a straight join where the circle touches the end's
//   tangent line: from the end to the point of touching, on whichever side
//   of the end it lies.
#include <cstdint>

#include "lib_dwg.h"

// ------------------------------------------------- circles against a line and a polyline

// The centre of the circle of the radius that touches both the line and the
// polyline: the crossing of the line offset by the radius (to its left with
// lineSide set, else its right) with the polyline offset by the radius (to
// its left with polylineSide set, else its right); of several, the one
// nearest the near point. False for a radius <= 0, a line without length,
// an offset that cannot be made or no crossing.
bool CircleCentreTangentToLineAndsPLine(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                        bool lineSide, bool polylineSide, const sPoint* nearPoint, double radius,
                                        sPoint* centre);

// ------------------------------------------------- clearance, centre lines and end joins

// The foot of the point on the segments of the section from start to end
// (null: the first, the last vertex), accepted within the tolerance of a
// segment's ends and, with a direction filter, only where the polyline runs
// along the filter: the nearest (the earliest on ties, two squared distances
// within 1e-9 of each other counting as one), or the first found. With
// extend set and a section given, a point beyond the polyline's first or last
// vertex may take its foot on the straight extension there.
bool NearestProjectionOntoPolylineSection(const sPoint* point, const sPLine* polyline, const sPLineVertex* startVertex,
                                          const sPLineVertex* endVertex, const sPoint* directionFilter,
                                          double tolerance, sPoint* foot, sPLineVertex** segmentVertex,
                                          bool firstFound, bool extend);
// How SetPolylineMinDistanceToOtherPolyline finds the foot of each vertex on
// a chunk of the fixed polyline: by trying every segment of the chunk, or
// through a tree of the chunk's segment boxes. Both give the same foot (the
// nearest accepted one, the earliest segment on ties, two feet whose
// squared distances differ by at most 1e-9 of them counting as a tie);
// SetPolylineMinDistanceToOtherPolyline itself uses the tree.
enum class sPLineFootSearch { EverySegment, SegmentTree };
bool SetPolylineMinDistanceToOtherPolylineWithFootSearch(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                                         double minDistance, double projectionLimitDistance,
                                                         bool adjustablePlineOnLeftSide, sPLineFootSearch footSearch);
// The first of B's first count + 1 segments onto which A's first vertex
// projects within 1 mm in drawing units; false for an empty polyline or a
// negative count.
bool FindsPLineSegmentUnderFirstVertex(const sPLine* polylineA, const sPLine* polylineB, int32_t count,
                                       sPLineVertex** segmentVertex);
