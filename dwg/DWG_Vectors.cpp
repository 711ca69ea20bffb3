/*
 * Does the vector and line arithmetic that the geometry code builds on: sums, products, angles,
 * offsets, gradients and extent tests. Nothing is kept between calls, so each result depends on
 * the arguments alone. The plan functions that need a direction take it from PlanUnit, whose zero
 * result for coincident points carries through to the callers, which either test for it or let it
 * cancel the movement. Distances and point-to-line projections come from the geometry library and
 * the projection functions. Pointers must be valid except where a null test is shown.
 */
#include "dwg/DWG_Vectors.h"

#include <cmath>
#include <utility>

#include "dwg/DWG_Projections.h"
#include "lib_geom.h"

namespace {

double PlanLength(double x, double y) { return std::sqrt(x * x + y * y); }

// The plan unit vector from a to b (zero when they coincide in plan).
sPoint PlanUnit(const sPoint* a, const sPoint* b) {
  sPoint v{b->x - a->x, b->y - a->y, 0.0};
  sPointNormalize2D(&v);
  return v;
}

}  // namespace

void sPointZero(sPoint* p) { *p = sPoint{0.0, 0.0, 0.0}; }

// The whole result is built before it is assigned, so the output may be the same object as either
// input.
void sPointVector(sPoint* vector, const sPoint* p1, const sPoint* p2) {
  if (!vector) return;
  *vector = sPoint{p2->x - p1->x, p2->y - p1->y, p2->z - p1->z};
}

void sPointVectorAdd(sPoint* vector, const sPoint* v1, const sPoint* v2) {
  *vector = sPoint{v1->x + v2->x, v1->y + v2->y, v1->z + v2->z};
}

// The distance counts in lengths of the direction vector, which is not normalised here: direction
// (0, 2, 0) with distance 3 moves the point 6 along y. Pass a unit vector to move by a true
// distance.
void sPointVectorPoint(sPoint* vectorPoint, const sPoint* startPoint, const sPoint* directionVector,
                       double distance) {
  *vectorPoint = sPoint{startPoint->x + distance * directionVector->x, startPoint->y + distance * directionVector->y,
                        startPoint->z + distance * directionVector->z};
}

void sPointVectorPoint2D(sPoint* vectorPoint, const sPoint* startPoint, const sPoint* directionVector,
                         double distance) {
  *vectorPoint =
      sPoint{startPoint->x + distance * directionVector->x, startPoint->y + distance * directionVector->y, 0.0};
}

double sPointDotProduct(const sPoint* v1, const sPoint* v2) { return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z; }

double sPointDotProduct2D(const sPoint* v1, const sPoint* v2) { return v1->x * v2->x + v1->y * v2->y; }

void sPointCrossProduct(sPoint* crossProd, const sPoint* v1, const sPoint* v2) {
  if (!crossProd) return;
  *crossProd = sPoint{v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x};
}

// With both inputs at unit length, the result's length is the sine of the angle between them,
// whatever their sizes: (2, 0, 0) and (3, 3, 0) give z 0.7071. The inputs are copied first and
// stay unchanged.
void sPointCrossProductN(sPoint* crossProd, const sPoint* v1, const sPoint* v2) {
  sPoint n1 = *v1;
  sPoint n2 = *v2;
  sPointNormalize(&n1);
  sPointNormalize(&n2);
  sPointCrossProduct(crossProd, &n1, &n2);
}

// Parallel or zero inputs give a zero product, which normalising leaves at zero, so a caller
// needing a direction must check for that.
void sPointNormalizedCrossProduct(sPoint* crossProd, const sPoint* v1, const sPoint* v2) {
  sPointCrossProduct(crossProd, v1, v2);
  sPointNormalize(crossProd);
}

double sPointMagnitude(const sPoint* vec) { return std::sqrt(vec->x * vec->x + vec->y * vec->y + vec->z * vec->z); }

double sPointDistance(const sPoint* p1, const sPoint* p2) { return Distance(p1, p2); }

double sPointDistanceSquared2D(const sPoint* p1, const sPoint* p2) { return Distance2DSQRD(p1, p2); }

// Accepts a distance just above the tolerance, so that round-off does not reject an equal one:
// 0.500000005 passes against 0.5, being 5e-9 over with a slack of 1e-8.
bool LessThanOrEqualTolCheck(double distance, double tolerance) {
  return distance < tolerance || std::fabs(distance - tolerance) < kTolEndPointMatch;
}

void SwapDoubles(double* a, double* b) { std::swap(*a, *b); }

void SwapsPoints(sPoint* a, sPoint* b) { std::swap(*a, *b); }

const sPoint* sPointSelectNearestPoint2D(const sPoint* point, const sPoint* p1, const sPoint* p2) {
  return Distance2DSQRD(point, p1) < Distance2DSQRD(point, p2) ? p1 : p2;
}

void LineMidPoint2D(const sPoint* startPoint, const sPoint* endPoint, sPoint* midPoint) {
  *midPoint = sPoint{(startPoint->x + endPoint->x) / 2.0, (startPoint->y + endPoint->y) / 2.0, 0.0};
}

bool LineMidPointAndNormal2D(const sPoint* startPoint, const sPoint* endPoint, sPoint* midPoint,
                             sPoint* normalVec) {
  // The differences are read before the mid point is written, so midPoint may be one of the two
  // ends. For (0, 0) to (4, 0) the mid point is (2, 0) and the normal (0, -4), as long as the
  // line.
  const double dx = endPoint->x - startPoint->x;
  const double dy = endPoint->y - startPoint->y;
  LineMidPoint2D(startPoint, endPoint, midPoint);
  *normalVec = sPoint{dy, -dx, 0.0};
  return true;
}

void VectorNormal2D(const sPoint* vector, bool rhs, sPoint* normal, bool normalize) {
  const double x = vector->x;
  const double y = vector->y;
  *normal = rhs ? sPoint{y, -x, 0.0} : sPoint{-y, x, 0.0};
  if (normalize) sPointNormalize2D(normal);
}

bool SPointParallelVectors2D(const sPoint* v1, const sPoint* v2, bool sameDirection) {
  sPoint n1 = *v1;
  sPoint n2 = *v2;
  sPointNormalize(&n1);
  sPointNormalize(&n2);
  // For unit vectors the cross product is the sine of the angle, which is also near 0 for opposite
  // directions; the dot product below tells those apart. A zero vector passes here but fails when
  // sameDirection is asked, its dot product being 0.
  if (!(std::fabs(n1.x * n2.y - n1.y * n2.x) < kParallelSine)) return false;
  if (sameDirection && sPointDotProduct2D(v1, v2) <= 0.0) return false;
  return true;
}

// On a line this tells whether the target lies between A and B. With A at 0 and B at 10, a target
// at 4 gives 4 * -6 = -24, so true; one at 12 gives 12 * 2 = 24, so false. A target on either
// point gives 0, so false.
bool sPointVectorsOppose2D(const sPoint* pointA, const sPoint* pointB, const sPoint* commonTargetPoint) {
  const double ax = commonTargetPoint->x - pointA->x, ay = commonTargetPoint->y - pointA->y;
  const double bx = commonTargetPoint->x - pointB->x, by = commonTargetPoint->y - pointB->y;
  return ax * bx + ay * by < 0.0;
}

double VectorAngle(const sPoint* vector) {
  const double length = PlanLength(vector->x, vector->y);
  if (length == 0.0) return 0.0;
  // Rounding can push the ratio just past 1, where acos would return NaN, hence the clamp. acos
  // covers only the upper half turn, so a negative y is mirrored: (0, -1) gives pi/2, then 3 pi/2.
  const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, vector->x / length)));
  return vector->y < 0.0 ? kTwoPi - a : a;
}

double LineAngle(const sPoint* startPoint, const sPoint* endPoint) {
  const sPoint v{endPoint->x - startPoint->x, endPoint->y - startPoint->y, 0.0};
  return VectorAngle(&v);
}

sPoint VectorFromAngle(double angle) { return sPoint{std::cos(angle), std::sin(angle), 0.0}; }

sPoint VectorFromVectorPlusAngle(const sPoint* exisitingVector, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return sPoint{exisitingVector->x * c - exisitingVector->y * s, exisitingVector->y * c + exisitingVector->x * s,
                0.0};
}

void sPointLineParametricForm2D(const sPoint* startPoint, const sPoint* endPoint, double* f, double* g) {
  *f = endPoint->x - startPoint->x;
  *g = endPoint->y - startPoint->y;
}

void sPointLineParametricForm3D(const sPoint* line, double* f, double* g, double* h) {
  *f = line[1].x - line[0].x;
  *g = line[1].y - line[0].y;
  *h = line[1].z - line[0].z;
}

bool sPointIsOnFiniteLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point) {
  const double sx = lineStart->x - point->x, sy = lineStart->y - point->y;
  const double ex = lineEnd->x - point->x, ey = lineEnd->y - point->y;
  // The dot product is not positive anywhere inside the circle that has the line as its diameter,
  // so the point must already be known to lie on the line: (5, 3) passes for (0, 0) to (10, 0).
  if (sx * ex + sy * ey <= 0.0) return true;
  // A point slightly beyond an end has a positive product and is let in only by this match.
  return sPointToleranceCheck2D(point, lineStart, kTolEndPointMatch) ||
         sPointToleranceCheck2D(point, lineEnd, kTolEndPointMatch);
}

bool sPointIsOnFiniteLine(const sPoint* line, const sPoint* point) {
  return sPointIsOnFiniteLine(&line[0], &line[1], point);
}

// Tests whether the point lies between the perpendiculars through the two ends, at any distance
// sideways: (5, 100) is within (0, 0) to (10, 0). The ends count as inside, without tolerance.
bool PointWithinLineExtent(const sPoint* point, const sPoint* lineP1, const sPoint* lineP2) {
  const double dx = lineP2->x - lineP1->x, dy = lineP2->y - lineP1->y;
  return (point->x - lineP1->x) * dx + (point->y - lineP1->y) * dy >= 0.0 &&
         (point->x - lineP2->x) * dx + (point->y - lineP2->y) * dy <= 0.0;
}

void sPointExtendLine2D(sPoint* lineStart, sPoint* lineEnd, double extendDistance, int32_t extendOneEnd) {
  // The direction is fixed before either end moves. A negative distance shortens the line;
  // coincident ends stay where they are in plan.
  const sPoint u = PlanUnit(lineStart, lineEnd);
  if (extendOneEnd == 0 || extendOneEnd == 1)
    *lineStart = sPoint{lineStart->x - extendDistance * u.x, lineStart->y - extendDistance * u.y, 0.0};
  if (extendOneEnd == 0 || extendOneEnd == 2)
    *lineEnd = sPoint{lineEnd->x + extendDistance * u.x, lineEnd->y + extendDistance * u.y, 0.0};
}

double sPointVectorGradient(const sPoint* vector) { return vector->z / PlanLength(vector->x, vector->y); }

double sPointLineGradient(const sPoint* lineStart, const sPoint* lineEnd) {
  return (lineEnd->z - lineStart->z) / Distance2D(lineStart, lineEnd);
}

// Incoming gradient less outgoing, so a crest is positive and a sag negative: climbing at 0.1 and
// then falling at 0.05 gives 0.15.
double sPointGradientChange(const sPoint* p0, const sPoint* p1, const sPoint* p2) {
  return sPointLineGradient(p0, p1) - sPointLineGradient(p1, p2);
}

// The position along the line comes from x alone, or from y when the line has no x extent; the
// point is not projected. On (0, 0, 10) to (4, 8, 20), x = 1 gives t = 0.25 and z 12.5 whatever y
// is. Points past the ends are extrapolated, and a line without plan extent gives the start's z.
double ZValuePointOn3DLine(const sPoint* lineStart, const sPoint* lineEnd, double x, double y) {
  const double dx = lineEnd->x - lineStart->x;
  const double dy = lineEnd->y - lineStart->y;
  double t = 0.0;
  if (dx != 0.0)
    t = (x - lineStart->x) / dx;
  else if (dy != 0.0)
    t = (y - lineStart->y) / dy;
  return lineStart->z + t * (lineEnd->z - lineStart->z);
}

double ZValuePointOn3DLine(const sPoint* line, double x, double y) {
  return ZValuePointOn3DLine(&line[0], &line[1], x, y);
}

double TriangleArea(const sPoint* p0, const sPoint* p1, const sPoint* p2) {
  const double ax = p1->x - p0->x, ay = p1->y - p0->y;
  const double bx = p2->x - p1->x, by = p2->y - p1->y;
  return 0.5 * std::fabs(ax * by - ay * bx);
}

// Solves the curve equation P = u²·cp0 + 2tu·cp1 + t²·cp2 for cp2. With cp0 (0, 0), cp1 (1, 2) and
// P (1, 1) at t = 0.5, x is (1 - 0.5) / 0.25 = 2 and y is (1 - 1) / 0.25 = 0. The division by t²
// is why t must not be 0.
sPoint QuadBezier3rdControlPoint(const sPoint* cp0, const sPoint* cp1, const sPoint* pointOnCurve, double t) {
  const double u = 1.0 - t;
  const double w0 = u * u;
  const double w1 = 2.0 * t * u;
  const double t2 = t * t;
  return sPoint{(pointOnCurve->x - w0 * cp0->x - w1 * cp1->x) / t2,
                (pointOnCurve->y - w0 * cp0->y - w1 * cp1->y) / t2, 0.0};
}

void IntersectingLinesBisectVector(const sPoint* p1, const sPoint* p2, const sPoint* p3, sPoint* bisectVec) {
  // Both unit vectors point away from p2, so their sum halves the angle however long the two lines
  // are. When they cancel exactly, the result is the zero vector.
  const sPoint u1 = PlanUnit(p2, p1);
  const sPoint u3 = PlanUnit(p2, p3);
  sPoint sum{u1.x + u3.x, u1.y + u3.y, 0.0};
  sPointNormalize2D(&sum);
  *bisectVec = sum;
}

bool OffsetLine2D(const sPoint* startPoint, const sPoint* endPoint, double distance, sPoint* offsetStart,
                  sPoint* offsetEnd) {
  if (sPointToleranceCheck2D(startPoint, endPoint, kTolZeroLengthLine)) return false;
  const sPoint u = PlanUnit(startPoint, endPoint);
  // Positive distances go to the left of the direction of travel.
  const sPoint n = distance >= 0.0 ? sPoint{-u.y, u.x, 0.0} : sPoint{u.y, -u.x, 0.0};
  // The sign has already chosen the side through n, so only the size is applied: for a line along
  // +x, distance -2 takes n = (0, -1) and moves it to y = -2.
  const double d = std::fabs(distance);
  const sPoint s{startPoint->x + d * n.x, startPoint->y + d * n.y, 0.0};
  const sPoint e{endPoint->x + d * n.x, endPoint->y + d * n.y, 0.0};
  if (offsetStart) *offsetStart = s;
  if (offsetEnd) *offsetEnd = e;
  return true;
}

bool ThreePointsFormStraightLine(const sPoint* threePointArray, double straightLineTestSineAngleTolerance) {
  const sPoint u1 = PlanUnit(&threePointArray[0], &threePointArray[1]);
  const sPoint u2 = PlanUnit(&threePointArray[1], &threePointArray[2]);
  // Coincident neighbours give a zero direction, whose cross product would pass as straight.
  if ((u1.x == 0.0 && u1.y == 0.0) || (u2.x == 0.0 && u2.y == 0.0)) return false;
  // Only the sine is tested, so a path doubling back on itself also counts as straight: (0, 0),
  // (10, 0), (5, 0) gives 0.
  return std::fabs(u1.x * u2.y - u1.y * u2.x) < straightLineTestSineAngleTolerance;
}

const sPoint* SelectNearestLine(const sPoint* lineA, const sPoint* lineB, const sPoint* point) {
  if (!lineA || !lineB) return nullptr;
  return ProjectedPointOntoLineDistance(lineA, point) < ProjectedPointOntoLineDistance(lineB, point) ? lineA : lineB;
}

void MinMax4Points2D(const sPoint* p0, const sPoint* p1, const sPoint* p2, const sPoint* p3, sPoint* pMin,
                     sPoint* pMax) {
  const sPoint* points[4] = {p0, p1, p2, p3};
  sPoint lo{p0->x, p0->y, 0.0}, hi{p0->x, p0->y, 0.0};
  for (const sPoint* p : points) {
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not spoil
    // the box while another point has a number there.
    lo.x = std::fmin(lo.x, p->x);
    lo.y = std::fmin(lo.y, p->y);
    hi.x = std::fmax(hi.x, p->x);
    hi.y = std::fmax(hi.y, p->y);
  }
  *pMin = lo;
  *pMax = hi;
}
