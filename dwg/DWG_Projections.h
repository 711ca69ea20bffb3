#pragma once
// Feet of perpendiculars from a point to lines, circles, bulge arcs and
// polyline segments, and the nearest pair of points between two elements.
//
// A line is two points or an array of two; a segment is (start, end, bulge)
// as for the bulge arcs. Distances are plan distances unless a squared flag
// asks for the squared plan distance. The nearest-pair searches start from
// the largest double and take a candidate only when it is strictly nearer.
// Optional outputs may be null.
#include <cstdint>

#include "lib_dwg.h"

// The 3D foot on the infinite line; false when the line has no plan extent
// (whatever its z extent).
bool ProjectedPointOntoLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point,
                            sPoint* projectedPoint);
bool ProjectedPointOntoLine(const sPoint* line, const sPoint* point, sPoint* projectedPoint);
// The plan foot (z 0). Inline: the nearest-point searches ask it of every
// segment they measure.
inline bool ProjectedPointOntoLine2D(const sPoint* line, const sPoint* point, sPoint* projectedPoint) {
  const double dx = line[1].x - line[0].x;
  const double dy = line[1].y - line[0].y;
  if (dx == 0.0 && dy == 0.0) return false;
  const double t = ((point->x - line[0].x) * dx + (point->y - line[0].y) * dy) / (dx * dx + dy * dy);
  if (projectedPoint) *projectedPoint = sPoint{line[0].x + t * dx, line[0].y + t * dy, 0.0};
  return true;
}
// The plan foot on the line through basePoint along dir; false, with the
// output zeroed, for a direction without plan extent.
bool ProjectedPointOntoLineVec2D(const sPoint* basePoint, const sPoint* dir, const sPoint* point,
                                 sPoint* projectedPoint);
// 3D perpendicular distance from the point to the infinite line; 0 for a line
// of zero length. The line is two points, or an array of two.
double ProjectedPointOntoLineDistance(const sPoint* startPoint, const sPoint* endPoint, const sPoint* point);
double ProjectedPointOntoLineDistance(const sPoint* line, const sPoint* point);
// True when the plan foot lies within the segment.
bool ProjectedPointOntoFiniteLine2D(const sPoint* line, const sPoint* point, sPoint* projectedPoint);
// True with the (3D) foot and its plan distance from the point (squared when
// asked) when the foot lies within the segment; nothing is written otherwise.
bool ProjectedPointOntoFiniteLineDistance(const sPoint* line, const sPoint* point, sPoint* projectedPoint,
                                          double* distance);
bool ProjectedPointOntoFiniteLineDistance(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point,
                                          sPoint* projectedPoint, double* distance, bool squaredDistance);
// The point of the arc's circle nearest the point (z 0); false without a
// circle or for the centre itself.
bool ProjectedPointOntoBulgeArc(const sPoint* startPoint, const sPoint* endPoint, double bulge, const sPoint* point,
                                sPoint* projectedPoint);
// That foot and its (squared) plan distance, when the foot lies on the arc.
bool ProjectedPointOntoArcDistance(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                   const sPoint* point, sPoint* projectedPoint, double* distance,
                                   bool distanceSquared);
// True when the foot lies on the segment, or (with a tolerance above 0) when
// it lies within the tolerance of either end in x and in y.
bool ProjectedPointOntoPolylineSegment(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                       const sPoint* point, sPoint* projectedPoint,
                                       double toleranceCheckValue = 0.0);
// The circle point nearest the point; false for a point on the centre
// (within 1e-9 in x and y).
bool ProjectPointOntoCircle(const sPoint* circleCentre, double circleRadius, const sPoint* point,
                            sPoint* projectedPoint);
// The closest of the end-point pairs (start-start, start-end, end-start,
// end-end); the earlier pair wins a tie.
bool LinesNearestEndPoints(const sPoint* line0, const sPoint* line1, sPoint* nearPoint0, sPoint* nearPoint1,
                           double* distance);

// The nearest points between two elements, from the feet of their end points
// and, failing those, their end-point pairs. These do not detect crossings:
// two segments or arcs that cross report the smallest end-to-element
// distance, not 0 (the crossing diagonals of a 2 x 2 square are sqrt(2)
// apart here). Callers that care test for crossings first.
bool LineLineNearPoints(const sPoint* line0P0, const sPoint* line0P1, const sPoint* line1P0, const sPoint* line1P1,
                        sPoint* nearPoint0, sPoint* nearPoint1, double* distance);
bool LineArcNearPoints(const sPoint* lineP0, const sPoint* lineP1, const sPoint* arcP0, const sPoint* arcP1,
                       double bulge, sPoint* nearPoint0, sPoint* nearPoint1, double* distance);
// False for concentric arcs.
bool ArcArcNearPoints(const sPoint* arc0P0, const sPoint* arc0P1, double arc0Bulge, const sPoint* arc1P0,
                      const sPoint* arc1P1, double arc1Bulge, sPoint* nearPoint0, sPoint* nearPoint1,
                      double* distance);
