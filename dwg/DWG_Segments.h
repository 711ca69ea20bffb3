#pragma once
// Geometry of one polyline segment, addressed through its start vertex or
// through its end points and bulge, and of the two segments that meet at a
// vertex.
//
// The segment of a vertex runs to its next vertex with the vertex's bulge;
// the segment ending at a vertex is its previous vertex's. Only the list's own
// next and previous links are followed: the closing segment of a closed
// polyline is never reached from here (the polyline measures see it).
// Tangents are plan vectors in the direction of travel; normals are the
// right-hand (t.y, -t.x) one when rhs is set, else the left-hand (-t.y, t.x).
// A set reverseDirection walks from the segment's end towards its start.
#include <cstdint>

#include "lib_dwg.h"

// False (length 0) without a next vertex.
bool LengthOfsPLineSegment(const sPLineVertex* startVertex, double* length);
bool PolylineSegmentLength(const sPoint* startPoint, const sPoint* endPoint, double bulge, double* length);
// The length from the start vertex to the end vertex of the polyline; false
// when either is not in it or the end lies before the start.
bool LengthOfsPlineSection(const sPLine* polyline, const sPLineVertex* sectionStartVertex,
                           const sPLineVertex* sectionEndVertex, double* sectionLength);
// The point a distance from the vertex along its segment, or reversed along
// the previous segment; the far vertex within 1e-6 of the segment's length,
// false beyond it.
bool PolylineSegmentPointAtDistance(const sPLineVertex* startVertex, double distance, bool reverseDirection,
                                    sPoint* point);
// The distance along the segment from a point on it to the segment's end
// (reversed: to its start).
bool DistancePointOnPolylineSegmentToEnd(const sPoint* existingPoint, const sPLineVertex* startVertex,
                                         bool reverseDirection, double* distance);
bool DistancesPointOnPolylineSegmentToEnds(const sPoint* existingPoint, const sPLineVertex* startVertex,
                                           double* distanceToStart, double* distanceToEnd);
// reverseDirection is set when endPoint does not lie ahead of startPoint.
bool PolylineSegmentStartToEndPointDirection(const sPLineVertex* segmentStartVertex, const sPoint* startPoint,
                                             const sPoint* endPoint, bool* reverseDirection);
// Of two candidates on the segment, the one met first going on from the
// existing point (the second on a tie); false when neither lies ahead.
bool SelectPolylineSegmentPointDirectionBased(const sPLineVertex* segmentStartVertex, const sPoint* firstPoint,
                                              const sPoint* secondPoint, const sPoint* existingPointOnSegment,
                                              bool reverseDirection, sPoint* point);
// The point of the segment at a straight-line distance from the existing
// point: the nearer nearPoint when given (the second on a tie), else the one
// ahead. secondPoint (arcs only) receives the other candidate.
bool PointOnPolylineSegmentAtDistanceFromAPoint(const sPoint* existingPoint, const sPLineVertex* segmentStartVertex,
                                                double distance, bool reverseDirection, sPoint* point,
                                                const sPoint* nearPoint, sPoint* secondPoint);
// A straight segment: on its line (sine below 1e-5) and within its extent.
// An arc: on its circle (1e-6) and on its side of the chord.
bool PointLiesOnPolylineSegment(const sPoint* startPoint, const sPoint* endPoint, double arcBulge,
                                const sPoint* pointToTest);
// The unit tangent at the segment's start (startPoint set) or end.
bool PolylineSegmentTangentSPoint(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint, double bulge,
                                  bool startPoint, sPoint* segmentTangentAtAnEndPoint);
// The unit tangent of vertex -> endVertex at its start or end; without an end
// vertex, the end tangent of the segment ending at the vertex (false, with
// the output zeroed, when there is none).
bool PolylineSegmentTangent(const sPLineVertex* vertex, const sPLineVertex* endVertex, bool startPoint,
                            sPoint* segmentTangentAtAnEndPoint);
// The unit end tangent of the vertex's own segment, or for a last vertex of
// the segment ending at it.
bool PolylineSegmentTangent(const sPLineVertex* vertex, sPoint* segmentTangentAtAnEndPoint);
// The tangent at a point of the segment (|r| long on an arc, the chord on a
// straight segment).
bool PolylineSegmentPointTangentSPoint(const sPoint* segmentStart, const sPoint* segmentEnd, double segmentBulge,
                                       const sPoint* pointOnSegment, sPoint* segmentTangentAtPoint);
bool PolylineSegmentPointTangent(const sPLineVertex* vertex, const sPLineVertex* nextVertex, const sPoint* point,
                                 sPoint* tangentAtPoint);
bool PolylineSegmentPointTangentN(const sPLineVertex* vertex, const sPLineVertex* nextVertex, const sPoint* point,
                                  sPoint* tangentAtPoint);
// The unit normal at the segment's start or end.
bool PolylineSegmentNormal(const sPLineVertex* vertex, const sPLineVertex* endVertex, bool startPoint, bool rhs,
                           sPoint* segmentNormalAtAnEndPoint);
// The same for the vertex's own segment, skipping a next vertex that repeats
// the vertex (within 1e-8 in x and y).
bool PolylineSegmentNormal(const sPLineVertex* vertex, bool startPoint, bool rhs, sPoint* segmentNormalAtAnEndPoint);
bool PolylineSegmentPointNormal(const sPLineVertex* vertex, const sPLineVertex* endVertex,
                                const sPoint* pointOnSegment, bool rhs, sPoint* segmentNormalAtPoint);
// The direction through a vertex: the normalised sum of the unit incoming and
// outgoing tangents, or the one there is; false, with the output zeroed, for
// a vertex without neighbours.
bool PolylineVertexTangent(const sPLineVertex* vertex, sPoint* vertexTangent);
bool PolylineVertexTangentAngle(const sPLineVertex* vertex, double* vertexAngle);  // [0, 2 pi); 0 on failure
bool PolylineVertexNormalAngle(const sPLineVertex* vertex, bool leftSideOfCurve, double* vertexAngle);
// The angle between the incoming and outgoing tangents: 0 for a smooth
// continuation, pi for a reversal.
bool PolylineVertexJoinAngle(const sPoint* previousVertexPoint, double previousVertexBulge, const sPoint* vertexPoint,
                             double vertexBulge, const sPoint* nextVertexPoint, double* angle);
// The two segments meet tangentially in the same direction (sine below
// 0.0008).
bool PolylineVertexJoinTangentialSPoint(const sPoint* previousVertexPoint, const sPoint* vertexPoint,
                                        const sPoint* nextVertexPoint, double previousVertexBulge,
                                        double vertexBulge);
bool PolylineVertexJoinTangential(const sPLineVertex* joinVertex);
// Plan dot product of the unit incoming and outgoing tangents; 1 without both
// neighbours, 0 for a null vertex.
double PolylineVertexSegmentsDotProduct(const sPLineVertex* vertex);
// The segment ending at A continues smoothly into the segment starting at B,
// which lies at or ahead of A.
bool JoinedVerticesContinuous(const sPLineVertex* vertexA, const sPLineVertex* vertexB);
// Incoming minus outgoing gradient (dz per plan length along the segment); 0
// without both neighbours.
double GradientChangeAtPolylineVertex(const sPLineVertex* vertex);
// The vertex's z becomes the mean of its neighbours'; false without both.
bool SetVertexZAverage2Adjacent(sPLine* polyline, sPLineVertex* vertex);
// The deflection at a vertex in radians: the angle between the chord into it
// (from its predecessor) and the chord out of it (to its successor), from 0
// (straight on) to pi (turning back). Bulges are ignored; a chord of no
// length is used as it is, which gives pi/2. 0 for a null vertex or one
// without both neighbours.
double SegmentBulgeAngle(const sPLineVertex* vertex);
