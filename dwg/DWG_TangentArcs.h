#pragma once
// Constructions that join lines and circles smoothly: the fillet arc of a
// radius in the corner of two lines, the smallest arc joining two rays, a
// circle of a radius touching a line and a circle, the tangents from a point
// to a circle, the outer tangents of two circles, and the bulge that makes one
// of two joined polyline segments meet the other tangentially.
//
// Everything is in plan; produced points have z 0. Optional outputs may be
// null.
#include "lib_dwg.h"

// The arc of that radius in the corner line1Start -> linesIntersect ->
// line2End, touching both lines; false for lines in one straight line. The
// end point is optional.
bool ArcFromIntersectingLinesAndRadius(const sPoint* linesIntersect, const sPoint* line1Start, const sPoint* line2End,
                                       double radius, sPoint* arcCentre, sPoint* arcStart, sPoint* arcMidPoint,
                                       sPoint* arcEnd);

// The arc touching the ray from pointA along vecA and the ray arriving at
// pointB along vecB, through whichever point lies nearer their crossing (A on
// a tie; throughPointA says which): the smallest radius that still passes
// through one of them. False unless the crossing lies ahead of A and behind B.
bool ArcFrom2PointVectorsUsingSmallestRad(const sPoint* pointA, const sPoint* vecA, const sPoint* pointB,
                                          const sPoint* vecB, sPoint* arcCentre, double* arcRadius, sPoint* arcStart,
                                          sPoint* arcMid, sPoint* arcEnd, bool* throughPointA);

// The centre of a circle of radius tangentialCircleRadius touching the
// (infinite) line on its left or right side and the existing circle from
// outside or inside (inside, a circle larger than the existing one encloses
// it); of two such centres, the one nearer nearPoint (the second on a tie).
bool CircleTangentToCircleAndLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* existingCircleCentre,
                                  double existingCircleRadius, bool offsetLineLeft, bool offsetCircleOutwards,
                                  const sPoint* nearPoint, double tangentialCircleRadius,
                                  sPoint* tangentialCircleCentre);
// That circle as an arc: its touching point on the line (start), on the
// existing circle (end) and the line's unit direction.
bool ArcTangentToCircleAndLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* existingCircleCentre,
                               double existingCircleRadius, bool offsetLineLeft, bool offsetCircleOutwards,
                               const sPoint* nearPoint, double tangentialArcRadius, sPoint* arcCentre,
                               sPoint* arcStartPoint, sPoint* arcEndPoint, sPoint* arcStartTangent);

// The points where the two tangents from the point touch the circle: A with
// the direction to the centre turned anticlockwise, B turned clockwise. False
// for a point within or on the circle.
bool LineFromPointTangentsToCircle(const sPoint* circleCentre, double circleRadius, const sPoint* point,
                                   sPoint* tangentPointA, sPoint* tangentPointB);

// The touching points of the two outer tangent lines of two circles; each
// array receives one line's point on circle 1 and on circle 2. False when a
// radius is negative, the centres coincide or one circle lies inside the
// other.
bool TwoCirclesTangentPoints(const sPoint* C1Centre, double C1Radius, const sPoint* C2Centre, double C2Radius,
                             sPoint* tangentPointsA, sPoint* tangentPointsB);

// Segment 1 runs from segment1StartPoint to joinPoint, segment 2 from
// joinPoint to segment2EndPoint. The adjusted segment (the first when asked,
// else the second) gets the bulge with which it leaves or meets the other
// segment tangentially at the join: of the minor and major arc, the one
// nearer its old bulge in magnitude, with the old bulge's sign; 0 when a
// straight segment is tangential already.
bool MakePolylineBulgeSegmentTangential(const sPoint* segment1StartPoint, double segment1Bulge,
                                        const sPoint* joinPoint, double segment2Bulge,
                                        const sPoint* segment2EndPoint, bool adjust1stSegment, double* newBulge,
                                        sPoint* newArcMidPoint);
