#pragma once
// The arithmetic of one bulge segment, and circles and arcs through points.
//
// A segment runs from P0 to P1 with bulge b = tan(included angle / 4):
// b > 0 turns counter-clockwise and the arc lies to the right of the chord
// P0 -> P1, b < 0 turns clockwise and lies to the left. Every arc, minor or
// major, is exactly the part of its circle on that side of its chord.
//
// With the chord c = P1 - P0 of plan length d, h = d / 2, the unit left
// normal nL = (-c.y, c.x) / d, nR = -nL and the chord's mid point M:
//   signed radius r = (h / b + h * b) / 2 (the sign of b),
//   centre C = M + (r - h * b) * nL,
//   sagitta s = |h * b|, arc mid point M + s * nR (b > 0) or M + s * nL,
//   included angle 4 * atan(b), arc length |4 * atan(b) * r|.
//
// All work is in plan; points and centres made here have z 0 unless stated.
// A straight segment (BulgeIsStraight) or a zero chord has no circle: the
// operations that need one return false (or 0) for it. Optional outputs may
// be null.
#include <cmath>
#include <cstdint>

#include "lib_dwg.h"

// The bulge at and below which a segment is its chord. The circle of an arc
// pins its points only to the round-off of its centre, about 1.1e-16 r =
// 1.1e-16 h / (2 |b|), while the arc stands off its chord by its sagitta
// h |b|: the two meet at |b| = sqrt(1.1e-16 / 2), about 1e-8. Flatter than
// that the sagitta is lost in the circle's round-off, so every routine takes
// such a segment as straight (its chord is then nearer the true arc than any
// circle computed for it); above it the arc is exact. The rule is relative to
// the segment's own length: a bulge is the sagitta over the half chord.
inline constexpr double kFlatArcBulge = 1e-8;

// True for a segment that every routine takes as its chord: a zero bulge, or
// one too flat to be computed as a circle (|bulge| <= kFlatArcBulge).
inline bool BulgeIsStraight(double bulge) { return std::fabs(bulge) <= kFlatArcBulge; }

// C (optional) and the signed radius; false when b = 0 or d = 0.
bool CircleFromsPLineSegmentEndPointsAndBulge(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                              sPoint* arcCentre, double* radius);
// |r|; false when b = 0 or d = 0.
bool RadiusFromPolylineSegmentEndPointsAndBulge(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                                double* radius);
double ArcAngleFromBulge(double bulge);  // 4 atan(b), signed
bool BulgeArcCentre(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* arcCentrePoint);
// The arc's mid point, |r| and C, each optional.
bool BulgeArcMidPoint(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* midPoint,
                      double* radius, sPoint* arcCentre);
// The chord for b = 0; 0 for a zero chord.
double BulgeArcLength(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge);
// Direction of point - C in [0, 2 pi); 0 without a circle.
double BulgeArcPointAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                          const sPoint* point);
// BulgeArcPointAngle + pi/2 for b > 0, - pi/2 otherwise (not normalised).
double BulgeArcPointTangentAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                                 const sPoint* point);
// The tangent in the direction of travel, |r| long: (-v.y, v.x) for b > 0,
// (v.y, -v.x) otherwise, v = point - C.
bool PointOnBulgeArcTangentVector(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                  const sPoint* pointOnBulgeArc, sPoint* tangentVector);
// The direction of that tangent in [0, 2 pi); false (and 0) without one.
bool PointOnBulgeArcTangentAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                 const sPoint* pointOnBulgeArc, double* tangentAngle);
// The outward radial vector point - C (z 0), normalised in plan when asked.
bool PointOnBulgeArcNormalVector(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                 const sPoint* pointOnBulgeArc, sPoint* normalVector, bool normalize);
// The point arcDistance along the arc from P0 in the arc's direction;
// distances beyond the arc continue round the circle.
bool PointOnBulgeArcAtArcDistance(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                                  double arcDistance, sPoint* pointOnArc);
// | |point - C| - |r| | < 1e-6.
bool PointLiesOnBulgeCircle(const sPoint* bulgeArcStart, const sPoint* bulgeArcEnd, double arcBulge,
                            const sPoint* pointToTest);
// The test for a point already on the circle: on the arc's side of the
// chord line or on it, and for a minor arc (|b| <= 1) over the chord's span.
// Within the circle's round-off of the chord line (a nearly straight arc's
// circle is known only to some 1e-16 of its radius) the span alone decides.
bool PointLiesOnBulgeArc(const sPoint* bulgeArcStart, const sPoint* bulgeArcEnd, double arcBulge,
                         const sPoint* pointToTest);
// 1 left of the direction of travel, -1 right, 0 on the arc (within 1e-8).
int32_t PointSideOfBulgeArc(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                            const sPoint* point);
bool BulgeArcExtents(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* minPoint,
                     sPoint* maxPoint);
// The area between the arc and its chord; 0 without a circle.
double ArcSegmentArea(const sPoint* p0, const sPoint* p1, double bulge);
// The angle swept counter-clockwise about the centre from the start point to
// the point, in [0, 2 pi).
double ArcPointAngle(const sPoint* arcStartPoint, const sPoint* arcCentre, const sPoint* pointOnArc);
// The start point turned about the centre by angle (counter-clockwise
// positive), with the start's z; false for a radius <= 0 or a start on the
// centre. A start a hair off the circle is taken as on it.
bool EvalArc2D(const sPoint* arcStartPoint, double radius, const sPoint* arcCentre, double angle,
               sPoint* pointOnArc);
// The unsigned bulges of the minor and major arc of that radius through the
// two points. A radius up to 1e-6 below half the chord still succeeds; below
// that both outputs are 0 and the result false.
bool BulgeFrom2PointsAndRadius(double* bulgeMinor, double* bulgeMajor, const sPoint* startPoint,
                               const sPoint* endPoint, double radius);
// The centre of the arc of radius |radius| through both points, left of
// start -> end for a positive radius.
bool CentreOfArcThrough2Points(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double radius,
                               sPoint* arcCentre);
// The circle through three points (centre z from the first point).
bool CircleFrom3Points(const sPoint* threePointArray, sPoint* centre, double* radius);
// The bulge of the arc start -> mid -> end; 0 and true for collinear points.
bool ThreePointArcBulgeValue(const sPoint* startPoint, const sPoint* midPoint, const sPoint* endPoint,
                             double* bulge);
// The circle, the directions of the two ends (swapped for a clockwise arc, so
// that the arc runs counter-clockwise from startAngle to endAngle) and the
// bulge (optional); false for collinear points.
bool ThreePointArcCentreRadiusAngles(const sPoint* startPoint, const sPoint* midPoint, const sPoint* endPoint,
                                     sPoint* centre, double* radius, double* startAngle, double* endAngle,
                                     double* bulge);
// Start, mid and end point of the arc segment of a vertex (its next vertex
// is the end; the closing segment is not reached).
bool ThreePointArcFromBulgeVertex(const sPLineVertex* startVertex, sPoint* p0, sPoint* p1, sPoint* p2);
// The bulge of the part of the original arc between two points on it; both
// must lie within tolerance (or 1e-8 more) of its circle.
bool TrimmedBulgeArcBulge(const sPoint* originalArcStartPoint, const sPoint* originalArcEndPoint,
                          double originalBulge, const sPoint* trimmedArcStartPoint, const sPoint* trimmedArcEndPoint,
                          double* newBulgeValue, double tolerance);
// The bulge of the arc concentric with the original through the two offset
// points: of the minor and major bulge, the one nearer the original's
// magnitude (the major on a tie), with the original's sign. With the check
// set, the two points must lie equally far from the centre within 1e-4.
bool ConcentricArcThroughTwoPointsBulge(const sPoint* originalArcStartPoint, const sPoint* originalArcEndPoint,
                                        double originalArcBulge, const sPoint* offsetStartPoint,
                                        const sPoint* offsetEndPoint, double* offsetArcBulge,
                                        bool checkForConcentricArcs);
// The circle point above the chord's mid point; false when the ends agree
// within 1e-8. A half circle yields the centre.
bool sPointArcMidPoint(const sPoint* arcCentre, double arcRadius, const sPoint* arcStart, const sPoint* arcEnd,
                       sPoint* arcMidPoint);
// The unit counter-clockwise tangent at a point of a circle.
void sPointArcPointTangent(const sPoint* arcCentre, const sPoint* arcPoint, sPoint* arcTangentAtPoint);
