#pragma once
// Walking a polyline and inspecting it: the first crossing of two polylines,
// a polyline's first loop, the side of a polyline a point lies on; points at
// a distance along a polyline, the order of points and vertices along it,
// and small read-only inspections. Only RemovesPLineFirstLoop changes a
// polyline.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here.
//
// TwoPointsOnSameSideOfPolyline, PolylineToPolylineNearPoints,
// NearestPointOnLineListToPoint, GetPointsFromsPline,
// PointOnPolylineAtStraightLineDistanceFromExistingPoint,
// MaximumDistance2PolylinePoints and NearestVertexOnPolylineSection are
// services of the function table, declared in Slots.h.
#include <cstdint>

#include "lib_dwg.h"

// ------------------------------------------------- crossings and loops

// The one crossing of two whole polylines found first (forwards, limit 1),
// with the start vertices of the two segments; false unless exactly one
// point came back (one pair of segments can give two).
bool FirstIntersectionOf2sPLines(const sPLine* polyLine1, const sPLine* polyLine2, sPoint* point,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2);
// Cuts out the first loop the section (null: first, last) makes with the
// polyline: the vertex after the first crossing's segment moves to the
// crossing and the vertices up to the segment that comes back to it go.
// Meant for straight segments: the moved vertex keeps its bulge.
bool RemovesPLineFirstLoop(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex);

// ------------------------------------------------- a point near a polyline

// True when the squared plan distance to the last vertex exceeds that to the
// first.
bool PointNearersPLineStart(const sPLine* polyline, const sPoint* point);
// On which side of the polyline the point lies: 0 left (or on the tangent
// line beyond the on-distance), 1 within onDistance of its foot, 2 right. A
// window larger than the on-distance limits the search to the section in the
// square point +- windowHalfSize (the whole polyline when no vertex is in it).
bool FindsPLineSectionNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance,
                                int32_t* side);
// The point lies within onDistance of polyline A, or between A and B (the
// feet on them lie on opposite sides of it).
bool FindVertexRangeNearPoint(const sPLine* polylineA, const sPLine* polylineB, const sPoint* point,
                              double windowHalfSize, double onDistance);

// ------------------------------------------------- points along

// The point at a distance along the polyline from its first vertex, or with
// fromEnd from its last; the end itself within 1e-6. False past the end and
// for negative distances. Outputs are cleared first.
bool PointAtDistanceAlongsPLine(const sPLine* polyline, double distance, sPoint* point, sPLineVertex** segmentVertex,
                                bool fromEnd);
// The same, but a distance beyond the polyline's length goes on straight
// along the end tangent (extended set, z 0; the segment vertex the last
// segment's start from the start, the first vertex from the end).
bool PointAtDistanceAlongsPLineOrExtension(const sPLine* polyline, double distance, sPoint* point,
                                           sPLineVertex** segmentVertex, bool* extended, bool fromEnd);
// The point a signed distance along from a point on the vertex's segment
// (backwards for a negative distance); false past either end.
bool PointAtDistanceFromPointAlongsPLine(const sPoint* point, const sPLineVertex* segmentVertex, double distance,
                                         sPoint* pointFound, sPLineVertex** segmentFoundPointIsIn);

// ------------------------------------------------- order along

// Which of two points comes first along the polyline: reversed is set when
// the second does. Their feet (best foot, else the nearest vertex) and
// segment vertices are returned.
bool TwoPointsOrderOnsPLine(const sPLine* polyline, const sPoint* point1, const sPoint* point2, bool* reversed,
                            sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                            sPLineVertex** segmentVertex2);
// As TwoPointsOrderOnsPLine when both points are given. A missing point stands
// for the polyline's first (point 1) or last point (point 2): the outputs
// take that point and the given one unprojected, and the result is false.
bool TwoPointsOrderOnsPLineOrEnds(const sPLine* polyline, const sPoint* point1, const sPoint* point2,
                                  sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                                  sPLineVertex** segmentVertex2, bool* reversed);
// secondComesFirst is set when vertex B is met before vertex A walking from
// the first vertex; false when they are the same or one is not met.
bool sPLineVertexOrder(const sPLine* polyline, const sPLineVertex* vertexA, const sPLineVertex* vertexB,
                       bool* secondComesFirst);
// B lies at or after A on their common polyline: by stations when the
// polyline carries them, else by walking on from A.
bool sPLineVertexIsAtOrAfter(const sPLineVertex* vertexA, const sPLineVertex* vertexB);
// The first vertex from start up to end (null: the last) whose segment holds
// the point.
bool FindsPLineSegmentContainingPoint(const sPLineVertex* startVertex, const sPLineVertex* endVertex,
                                      const sPoint* point, sPLineVertex** segmentVertex);

// ------------------------------------------------- inspections

bool GetsPLineEndPoint(const sPLine* polyline, bool fromEnd, sPoint* point);
// The unit tangent at the start of the first segment, or at the end of the
// last one.
bool GetsPLineEndTangent(const sPLine* polyline, bool atEnd, sPoint* tangent);
// At the vertex (or, at an end, its neighbour): the unit tangents at the
// start of the segment before it and of the segment from it.
bool GetsPLineVertexTangents(const sPLineVertex* vertex, sPoint* tangentBefore, sPoint* tangentAfter);
// The plan extents, arcs included, and the vertex at which each extreme was
// first reached; the vertex outputs are optional.
bool GetsPLineExtents(const sPLine* polyline, double* minX, double* maxX, double* minY, double* maxY,
                      sPLineVertex** minXVertex, sPLineVertex** maxXVertex, sPLineVertex** minYVertex,
                      sPLineVertex** maxYVertex);
bool GetsPLineYRange(const sPLine* polyline, double* minY, double* maxY, sPLineVertex** minYVertex,
                     sPLineVertex** maxYVertex);
// The vertices with a bulge from start up to and including end (null: the
// last).
int32_t CountsPLineArcSegments(const sPLineVertex* startVertex, const sPLineVertex* endVertex);
// False when two consecutive vertices lie closer than the length in plan.
bool sPLineHasNoShortSegment(const sPLine* polyline, double length);
// False when a chord and the next one (the same chord again at the end) point
// against each other.
bool sPLineHasNoReversals(const sPLine* polyline);
// Where the lines of two straight segments meet, inside the segments or not.
bool IntersectsPLineSegmentLines(const sPLineVertex* vertex1, const sPLineVertex* vertex2, sPoint* point);
