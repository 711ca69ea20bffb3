#pragma once
// Points and vectors: sPoint used as a point or a vector.
//
// 2D (plan) functions read x and y only and give z 0 unless stated; 3D
// functions use all three. Angles are radians counter-clockwise from +x.
// The right-hand normal of a plan vector (x, y) is (y, -x), the left-hand
// one (-y, x). Normalising leaves a zero vector unchanged. A line given as an
// array is two consecutive points (start, end).
#include <cmath>
#include <cstdint>

#include "lib_dwg.h"

// The geometry kernel's tolerances. Each is an absolute constant of the
// operations named beside it; no other tolerance applies.
inline constexpr double kTolCoincident = 1e-12;        // coincident point and arc end (squared), horizontal line and plane, same plane
inline constexpr double kTolZeroLengthLine = 1e-10;    // OffsetLine2D
inline constexpr double kTolOnCentre = 1e-9;           // point on a circle's centre, vertical face, second candidate point
inline constexpr double kTolEndPointMatch = 1e-8;      // end-point match, on-arc band, straight three points, tolerance slack
inline constexpr double kTolLineDeterminant = 1e-7;    // line-line determinant and end snapping
inline constexpr double kTolOnBulgeCircle = 1e-6;      // point on a bulge circle, radius slack, 3D crossing, segment end,
                                                       // tangent points; x (r1 + r2) in circle-circle intersections
inline constexpr double kTolCollinear = 1e-5;          // collinearity on a segment; x radius in line-circle intersections
inline constexpr double kTolConcentric = 1e-4;         // concentric centres
inline constexpr double kParallelSine = 0.0008;        // sine of the angle between parallel directions
inline constexpr double kConstructionHalfLength = 1e6;     // tangential bulge segment construction lines
inline constexpr double kFaceRayHalfLength = 1e9;          // vertical face test ray
inline constexpr double kPointVectorRayHalfLength = 1e10;  // point-and-vector line intersections

void sPointZero(sPoint* p);
void sPointVector(sPoint* vector, const sPoint* p1, const sPoint* p2);     // p2 - p1; nothing for a null output
void sPointVectorAdd(sPoint* vector, const sPoint* v1, const sPoint* v2);
void sPointVectorPoint(sPoint* vectorPoint, const sPoint* startPoint, const sPoint* directionVector, double distance);
void sPointVectorPoint2D(sPoint* vectorPoint, const sPoint* startPoint, const sPoint* directionVector,
                         double distance);
double sPointDotProduct(const sPoint* v1, const sPoint* v2);
double sPointDotProduct2D(const sPoint* v1, const sPoint* v2);
void sPointCrossProduct(sPoint* crossProd, const sPoint* v1, const sPoint* v2);  // nothing for a null output
void sPointCrossProductN(sPoint* crossProd, const sPoint* v1, const sPoint* v2);  // of the normalised inputs
void sPointNormalizedCrossProduct(sPoint* crossProd, const sPoint* v1, const sPoint* v2);
double sPointMagnitude(const sPoint* vec);
// All three; null ignored. Inline: the offsets and the tangent helpers
// normalise in their innermost loops, where a call cost more than the work.
inline void sPointNormalize(sPoint* vec) {
  if (!vec) return;
  const double length = std::sqrt(vec->x * vec->x + vec->y * vec->y + vec->z * vec->z);
  if (length == 0.0) return;
  vec->x /= length;
  vec->y /= length;
  vec->z /= length;
}
// x and y by the plan length, z kept; null ignored. Inline, as above.
inline void sPointNormalize2D(sPoint* vec) {
  if (!vec) return;
  const double length = std::sqrt(vec->x * vec->x + vec->y * vec->y);
  if (length == 0.0) return;
  vec->x /= length;
  vec->y /= length;
}
// Plan p2 - p1, normalised (zero when they coincide in plan).
inline void sPointVector2DN(sPoint* vector, const sPoint* p1, const sPoint* p2) {
  *vector = sPoint{p2->x - p1->x, p2->y - p1->y, 0.0};
  sPointNormalize2D(vector);
}
double sPointDistance(const sPoint* p1, const sPoint* p2);
double sPointDistanceSquared2D(const sPoint* p1, const sPoint* p2);
// Strict, per axis. Inline: the polyline walks ask it of every vertex.
inline bool sPointToleranceCheck2D(const sPoint* p1, const sPoint* p2, double tolerance) {
  return std::fabs(p1->x - p2->x) < tolerance && std::fabs(p1->y - p2->y) < tolerance;
}
bool LessThanOrEqualTolCheck(double distance, double tolerance);
void SwapDoubles(double* a, double* b);
void SwapsPoints(sPoint* a, sPoint* b);
// p1 when strictly nearer the point in plan, else p2.
const sPoint* sPointSelectNearestPoint2D(const sPoint* point, const sPoint* p1, const sPoint* p2);
void LineMidPoint2D(const sPoint* startPoint, const sPoint* endPoint, sPoint* midPoint);
// The mid point and the unnormalised right-hand normal; true.
bool LineMidPointAndNormal2D(const sPoint* startPoint, const sPoint* endPoint, sPoint* midPoint, sPoint* normalVec);
void VectorNormal2D(const sPoint* vector, bool rhs, sPoint* normal, bool normalize);
// Parallel when the sine of the angle between them is below kParallelSine;
// with sameDirection also pointing the same way.
bool SPointParallelVectors2D(const sPoint* v1, const sPoint* v2, bool sameDirection);
// True when (target - A) . (target - B) < 0 in plan.
bool sPointVectorsOppose2D(const sPoint* pointA, const sPoint* pointB, const sPoint* commonTargetPoint);
double VectorAngle(const sPoint* vector);  // plan direction in [0, 2 pi); 0 for a zero vector
double LineAngle(const sPoint* startPoint, const sPoint* endPoint);
sPoint VectorFromAngle(double angle);
sPoint VectorFromVectorPlusAngle(const sPoint* exisitingVector, double angle);  // rotated counter-clockwise
void sPointLineParametricForm2D(const sPoint* startPoint, const sPoint* endPoint, double* f, double* g);
void sPointLineParametricForm3D(const sPoint* line, double* f, double* g, double* h);
// An extent test for a point already on the line: true when it lies between
// the ends (or matches one within kTolEndPointMatch).
bool sPointIsOnFiniteLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point);
bool sPointIsOnFiniteLine(const sPoint* line, const sPoint* point);
bool PointWithinLineExtent(const sPoint* point, const sPoint* lineP1, const sPoint* lineP2);
// Moves the ends along the plan direction start -> end: mode 0 both (start
// backwards, end forwards), 1 the start only, 2 the end only, other values
// neither. A moved point gets z 0.
void sPointExtendLine2D(sPoint* lineStart, sPoint* lineEnd, double extendDistance, int32_t extendOneEnd);
double sPointVectorGradient(const sPoint* vector);
double sPointLineGradient(const sPoint* lineStart, const sPoint* lineEnd);
double sPointGradientChange(const sPoint* p0, const sPoint* p1, const sPoint* p2);
double ZValuePointOn3DLine(const sPoint* lineStart, const sPoint* lineEnd, double x, double y);
double ZValuePointOn3DLine(const sPoint* line, double x, double y);
double TriangleArea(const sPoint* p0, const sPoint* p1, const sPoint* p2);
// The third control point of the quadratic Bezier from cp0 past cp1 that
// passes pointOnCurve at parameter t, for t in (0, 1].
sPoint QuadBezier3rdControlPoint(const sPoint* cp0, const sPoint* cp1, const sPoint* pointOnCurve, double t);
void IntersectingLinesBisectVector(const sPoint* p1, const sPoint* p2, const sPoint* p3, sPoint* bisectVec);
// Offsets the line by |distance|: to the LEFT of start -> end for a positive
// distance, to the right for a negative one (unlike the right-hand offsets of
// the polyline tools). False for ends within kTolZeroLengthLine in x and y.
// Either output may be null.
bool OffsetLine2D(const sPoint* startPoint, const sPoint* endPoint, double distance, sPoint* offsetStart,
                  sPoint* offsetEnd);
bool ThreePointsFormStraightLine(const sPoint* threePointArray, double straightLineTestSineAngleTolerance);
// The line (array of two) nearer the point by 3D perpendicular distance;
// ties give lineB; null when either line is null.
const sPoint* SelectNearestLine(const sPoint* lineA, const sPoint* lineB, const sPoint* point);
void MinMax4Points2D(const sPoint* p0, const sPoint* p1, const sPoint* p2, const sPoint* p3, sPoint* pMin,
                     sPoint* pMax);
