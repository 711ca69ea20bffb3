#pragma once
// Plan intersections of lines, circles, bulge arcs and polyline segments, and
// the choice of one point from a list of intersection points.
//
// The tolerances are absolute constants of each operation and are never
// scaled by the lengths involved:
// - two lines are parallel when their determinant is below 1e-7, and a
//   crossing within 1e-7 (in x and in y) of an end of the first line counts
//   as within it when it lies on the second segment (a crossing a hair past
//   an end of the second line does not count);
// - a line meets a circle of radius R within a band of R * 1e-5 on
//   R^2 * L - k^2 (L the squared line length, k the cross product of the
//   line and the centre), so the band narrows in distance for longer lines;
//   a line whose squared length is below R * 1e-5 has no tangent point;
// - two circles meet within (r1 + r2) * 1e-6.
// Circle intersections write up to two points into the caller's array of
// two; the parallel array of two flags, where asked, says whether each
// point lies on the finite line.
#include <cstdint>

#include "lib_dwg.h"

// 0 parallel (intersect untouched, unless the lines share an end, which is
// then written with 2), 1 the lines meet outside at least one segment, 2 they
// meet within both (ends included). The point takes l1's start z.
int32_t Intersect2Lines2D(const sPoint* l1, const sPoint* l2, sPoint* intersect);
int32_t Intersect2Lines2D(const sPoint* l1Start, const sPoint* l1End, const sPoint* l2Start, const sPoint* l2End,
                          sPoint* intersect);
// Where the lines through l1 and l2 cross, the point Intersect2Lines2D
// gives, to the bit, without telling whether it lies on the segments: false
// where Intersect2Lines2D answers 0 (crossing then untouched).
bool CrossingOf2Lines2D(const sPoint* l1, const sPoint* l2, sPoint* crossing);
// An end of l1 matching an end of l2 within the tolerance in x and y; the
// matching l1 point goes to coincidentPoint (optional).
bool Two2DLinesHaveCoincidentEndPoint(const sPoint* l1, const sPoint* l2, double tolerance, sPoint* coincidentPoint);
// Lines given by a point and a direction (need not be unit length).
bool Intersect2LinesPointVec2D(const sPoint* l1Start, const sPoint* l1Vec, const sPoint* l2Start,
                               const sPoint* l2Vec, sPoint* intersect);
// 0, 1 or 2 points, in the order met going from start to end, each with the
// start's z. Where the line misses the circle but one of its ends lies on
// it, that end is the one point.
int32_t IntersectLineAndCircle(const sPoint* start, const sPoint* end, const sPoint* circleCentre,
                               double circleRadius, sPoint* intersectPoints, bool* intersectPointsOnFiniteLine);
int32_t IntersectLineAndCircle(const sPoint* line, const sPoint* circleCentre, double circleRadius,
                               sPoint* intersectPoints, bool* intersectPointsOnFiniteLine);
// 0, 1 or 2 points; with two, the first lies left of the line from the first
// centre to the second.
int32_t IntersectCircleAndCircle(const sPoint* circle1Centre, double circle1Radius, const sPoint* circle2Centre,
                                 double circle2Radius, sPoint* intersectPoints);
// The points on both the arc and the finite line.
int32_t IntersectLineAndBulgeArc(const sPoint* line, const sPoint* arcStartPoint, const sPoint* arcEndPoint,
                                 double bulge, sPoint* intersectPoints);
// The infinite line with the segment (a straight segment's shared end counts
// when the two are parallel); a tangent point on an arc's circle counts
// without the arc test.
int32_t IntersectLineAndPolylineSegment(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint,
                                        double segmentBulge, const sPoint* lineStartPoint,
                                        const sPoint* lineEndPoint, sPoint* intersects);
// The infinite line with the segment's own line or full circle; with two
// points and a near point, the nearer comes first.
int32_t IntersectLineAndExtendedPolylineSegment(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint,
                                                double segmentBulge, const sPoint* lineStartPoint,
                                                const sPoint* lineEndPoint, sPoint* intersects,
                                                const sPoint* nearPoint);
// Where the finite line meets the polyline, the point nearest nearPoint.
// When it meets none, the infinite line with the
// last segment extended (its line or full circle), then the first one; the
// point nearer nearPoint where it meets a circle twice.
bool IntersectLineAndPolylineOrExtendedPolylineEndSegment(const sPLine* polyline, const sPoint* lineStartPoint,
                                                          const sPoint* lineEndPoint, const sPoint* nearPoint,
                                                          sPoint* intersectPoint);
// The list's point nearest the point in plan, of its first numIntersects
// points (all of them for more; the first for none); a tie keeps the
// earlier. segmentIntersectIn (optional) receives the chosen vertex's user
// pointer: the intersection lists keep the intersected polyline's vertex there.
bool FindNearestIntersectPointInList(const sPLine* intersects, int32_t numIntersects, const sPoint* point,
                                     sPoint* nearestIntersect, sPLineVertex** segmentIntersectIn);
// Of the first numIntersects points, the one whose plan direction from the
// base point lies most along compareVector (the first when none lies ahead).
// segmentIntersectWasIn is set to null.
bool FindNearestIntersectPointInListToVector(const sPLine* points, int32_t numIntersects, const sPoint* basePoint,
                                             const sPoint* compareVector, sPoint* nearestIntersect,
                                             sPLineVertex** segmentIntersectWasIn);
// The point of the finite line at that distance from the point; with two,
// the nearer nearPoint (the second on a tie; false without a near point).
bool PointOnLineAtDistanceFromPoint(const sPoint* point, double distance, const sPoint* lineStart,
                                    const sPoint* lineEnd, sPoint* pointOnLine, const sPoint* nearPoint);
