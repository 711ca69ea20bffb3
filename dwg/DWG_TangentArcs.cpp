/*
 * Solves tangency in plan by first finding a centre or a unit normal, then stepping from it by a
 * radius or a length to the touching points. The functions share no state: each takes its geometry
 * by pointer, returns false when its construction fails and writes its results through output
 * pointers. Small helpers drop z while they add, turn or normalise vectors. The arc touching a
 * line and a circle is built on the routine that finds such a circle's centre, and the polyline
 * routine goes from the fixed segment's tangent to a new bulge for the other segment.
 */
#include "dwg/DWG_TangentArcs.h"

#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// Also the least distance between centres that TwoCirclesTangentPoints accepts, since a shorter
// one gives no usable direction from one circle to the other.
constexpr double kTinyRadiusDifference = 1e-6;  // equal radii for the outer tangents

sPoint Plus(const sPoint& p, double k, const sPoint& v) { return sPoint{p.x + k * v.x, p.y + k * v.y, 0.0}; }

// A quarter turn anticlockwise, where RightNormal turns clockwise: (1,0) becomes (0,1) here and
// (0,-1) there. The length is kept, so a unit direction gives a unit normal.
sPoint LeftNormal(const sPoint& v) { return sPoint{-v.y, v.x, 0.0}; }
sPoint RightNormal(const sPoint& v) { return sPoint{v.y, -v.x, 0.0}; }

sPoint Unit2D(const sPoint& v) {
  sPoint u{v.x, v.y, 0.0};
  sPointNormalize2D(&u);
  return u;
}

}  // namespace

bool ArcFromIntersectingLinesAndRadius(const sPoint* linesIntersect, const sPoint* line1Start, const sPoint* line2End,
                                       double radius, sPoint* arcCentre, sPoint* arcStart, sPoint* arcMidPoint,
                                       sPoint* arcEnd) {
  sPoint d1, d2, bisector;
  sPointVector2DN(&d1, line1Start, linesIntersect);
  sPointVector2DN(&d2, linesIntersect, line2End);
  // The sign of the cross product tells the turn. It decides which normals point into the corner,
  // and both must be taken on the same side or the two touching points would not belong to one
  // circle.
  const bool rightTurn = d1.x * d2.y - d1.y * d2.x < 0.0;
  IntersectingLinesBisectVector(line1Start, linesIntersect, line2End, &bisector);
  // The centre lies on the corner's side of both lines.
  const sPoint n1 = rightTurn ? RightNormal(d1) : LeftNormal(d1);
  const sPoint n2 = rightTurn ? RightNormal(d2) : LeftNormal(d2);
  // k is the share of a step along the bisector that leads away from the line, so a step of radius
  // / k ends exactly one radius from it. For (0,0) -> (10,0) -> (10,10) and radius 2, k is 0.7071,
  // the step is 2.828 and the centre is (8,2); the arc then runs from (8,0) to (10,2).
  const double k = sPointDotProduct2D(&n1, &bisector);
  if (k == 0.0) return false;
  const sPoint x{linesIntersect->x, linesIntersect->y, 0.0};
  const sPoint centre = Plus(x, radius / k, bisector);
  if (arcCentre) *arcCentre = centre;
  // The bisector points from the corner to the centre, so going back along it by one radius
  // reaches the arc's point nearest the corner.
  if (arcMidPoint) *arcMidPoint = Plus(centre, -radius, bisector);
  if (arcStart) *arcStart = Plus(centre, -radius, n1);
  if (arcEnd) *arcEnd = Plus(centre, -radius, n2);
  return true;
}

bool ArcFrom2PointVectorsUsingSmallestRad(const sPoint* pointA, const sPoint* vecA, const sPoint* pointB,
                                          const sPoint* vecB, sPoint* arcCentre, double* arcRadius, sPoint* arcStart,
                                          sPoint* arcMid, sPoint* arcEnd, bool* throughPointA) {
  sPoint x;
  if (!Intersect2LinesPointVec2D(pointA, vecA, pointB, vecB, &x)) return false;
  x.z = 0.0;
  const sPoint fromA{x.x - pointA->x, x.y - pointA->y, 0.0};
  const sPoint fromB{x.x - pointB->x, x.y - pointB->y, 0.0};
  // The crossing must lie ahead of A, and the second ray must leave it
  // towards B.
  if (!(sPointDotProduct2D(&fromA, vecA) > 0.0) || !(sPointDotProduct2D(&fromB, vecB) < 0.0)) return false;

  sPoint bisector;
  IntersectingLinesBisectVector(pointA, &x, pointB, &bisector);
  // Written as a negated comparison so that equal distances choose A. Squared distances are
  // enough, because only their order matters.
  const bool viaA = !(Distance2DSQRD(pointB, &x) < Distance2DSQRD(pointA, &x));
  const sPoint t = viaA ? sPoint{pointA->x, pointA->y, 0.0} : sPoint{pointB->x, pointB->y, 0.0};
  // The radius at a touching point is perpendicular to the ray there, so the centre is where this
  // normal meets the bisector. With A (0,0) along (1,0) and B (10,4) along (0,1), the crossing is
  // (10,0) and B is nearer; the normal y = 4 meets the bisector at (6,4), giving radius 4.
  const sPoint n = LeftNormal(viaA ? *vecA : *vecB);
  sPoint centre;
  if (!Intersect2LinesPointVec2D(&x, &bisector, &t, &n, &centre)) return false;
  centre.z = 0.0;
  const double r = Distance2D(&centre, &t);
  // Both tangent lengths from the crossing are equal, so this one distance also places the other
  // touching point. In the example above it is 4, and the arc starts at (10,0) - 4 * (1,0) =
  // (6,0).
  const double along = Distance2D(&t, &x);
  if (arcCentre) *arcCentre = centre;
  if (arcRadius) *arcRadius = r;
  if (arcMid) *arcMid = Plus(centre, -r, bisector);
  if (viaA) {
    if (arcStart) *arcStart = t;
    if (arcEnd) *arcEnd = Plus(x, along, Unit2D(*vecB));
  } else {
    if (arcStart) *arcStart = Plus(x, -along, Unit2D(*vecA));
    if (arcEnd) *arcEnd = t;
  }
  if (throughPointA) *throughPointA = viaA;
  return true;
}

bool CircleTangentToCircleAndLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* existingCircleCentre,
                                  double existingCircleRadius, bool offsetLineLeft, bool offsetCircleOutwards,
                                  const sPoint* nearPoint, double tangentialCircleRadius,
                                  sPoint* tangentialCircleCentre) {
  // The negated comparisons also turn away a radius that is not a number, which a plain <= 0 test
  // would let through.
  if (!(existingCircleRadius > 0.0) || !(tangentialCircleRadius > 0.0)) return false;
  // The centre is one new radius from the line, hence on a parallel of it, and at a fixed distance
  // from the existing centre, hence on a circle around that. For the line y = 0 running towards
  // +x, an existing circle at (0,5) of radius 3 and a new radius 2, left and outwards, the
  // parallel y = 2 cuts the circle of radius 5 at (-4,2) and (4,2).
  sPoint offset[2];
  if (!OffsetLine2D(lineStart, lineEnd, offsetLineLeft ? tangentialCircleRadius : -tangentialCircleRadius, &offset[0],
                    &offset[1]))
    return false;
  // Touching from inside, the centres lie |R - r| apart: a circle larger than
  // the existing one encloses it. The cut takes the distance, not the signed
  // difference: its tangent band scales with the radius, and a negative one
  // would leave no band, losing the circle that touches both at one point.
  const double radius = offsetCircleOutwards ? existingCircleRadius + tangentialCircleRadius
                                             : std::fabs(existingCircleRadius - tangentialCircleRadius);
  sPoint points[2];
  // The count decides how the centre is taken; nearPoint is consulted only when there are two.
  const int32_t found = IntersectLineAndCircle(offset, existingCircleCentre, radius, points, nullptr);
  sPoint centre;
  if (found == 2)
    centre = *sPointSelectNearestPoint2D(nearPoint, &points[0], &points[1]);
  else if (found == 1)
    centre = points[0];
  else
    return false;
  centre.z = 0.0;
  if (tangentialCircleCentre) *tangentialCircleCentre = centre;
  return true;
}

bool ArcTangentToCircleAndLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* existingCircleCentre,
                               double existingCircleRadius, bool offsetLineLeft, bool offsetCircleOutwards,
                               const sPoint* nearPoint, double tangentialArcRadius, sPoint* arcCentre,
                               sPoint* arcStartPoint, sPoint* arcEndPoint, sPoint* arcStartTangent) {
  sPoint centre;
  if (!CircleTangentToCircleAndLine(lineStart, lineEnd, existingCircleCentre, existingCircleRadius, offsetLineLeft,
                                    offsetCircleOutwards, nearPoint, tangentialArcRadius, &centre))
    return false;
  if (arcCentre) *arcCentre = centre;
  if (arcEndPoint) {
    // The touching point lies on the line of the centres, towards the new
    // centre, unless the new circle encloses the existing one: then it lies
    // beyond the existing centre.
    sPoint toCentre;
    sPointVector2DN(&toCentre, existingCircleCentre, &centre);
    // With radii 2 (existing) and 5 (new) the centres are 3 apart, and the point 2 beyond the
    // existing centre is 3 + 2 = 5 from the new one, so it lies on both circles.
    const bool encloses = !offsetCircleOutwards && tangentialArcRadius > existingCircleRadius;
    const sPoint existing{existingCircleCentre->x, existingCircleCentre->y, 0.0};
    *arcEndPoint = Plus(existing, encloses ? -existingCircleRadius : existingCircleRadius, toCentre);
  }
  if (arcStartTangent) sPointVector2DN(arcStartTangent, lineStart, lineEnd);
  const sPoint start{lineStart->x, lineStart->y, 0.0};
  const sPoint end{lineEnd->x, lineEnd->y, 0.0};
  sPoint foot;
  // The arc starts at the foot of the perpendicular from the centre. The centre, end point and
  // tangent are already written by now, so a false result from here does not mean untouched
  // outputs.
  const bool found = ProjectedPointOntoLine(&start, &end, &centre, &foot);
  if (found && arcStartPoint) *arcStartPoint = foot;
  return found;
}

bool LineFromPointTangentsToCircle(const sPoint* circleCentre, double circleRadius, const sPoint* point,
                                   sPoint* tangentPointA, sPoint* tangentPointB) {
  if (!(circleRadius > 0.0)) return false;
  const double d = Distance2D(point, circleCentre);
  if (!(d > circleRadius)) return false;
  // Point, touching point and centre form a right triangle with d as its hypotenuse. From (0,0) to
  // a circle at (5,0) of radius 3, the length is 4 and cos(alpha) is 0.8, so A is (3.2,2.4) and B
  // is (3.2,-2.4).
  const double length = std::sqrt(d * d - circleRadius * circleRadius);
  const double alpha = std::acos(length / d);
  const sPoint v{circleCentre->x - point->x, circleCentre->y - point->y, 0.0};
  const sPoint from{point->x, point->y, 0.0};
  if (tangentPointA) *tangentPointA = Plus(from, length, Unit2D(VectorFromVectorPlusAngle(&v, alpha)));
  if (tangentPointB) *tangentPointB = Plus(from, length, Unit2D(VectorFromVectorPlusAngle(&v, -alpha)));
  return true;
}

bool TwoCirclesTangentPoints(const sPoint* C1Centre, double C1Radius, const sPoint* C2Centre, double C2Radius,
                             sPoint* tangentPointsA, sPoint* tangentPointsB) {
  // A zero radius is accepted and makes that circle a point. Both arrays are required here, unlike
  // the optional outputs elsewhere, and need room for two points each.
  if (C1Radius < 0.0 || C2Radius < 0.0 || !tangentPointsA || !tangentPointsB) return false;
  const bool firstSmaller = C1Radius < C2Radius;
  const double larger = firstSmaller ? C2Radius : C1Radius;
  const double smaller = firstSmaller ? C1Radius : C2Radius;
  // From the smaller circle's centre to the larger's (from the second to the
  // first for equal radii).
  const sPoint v = firstSmaller ? sPoint{C2Centre->x - C1Centre->x, C2Centre->y - C1Centre->y, 0.0}
                                : sPoint{C1Centre->x - C2Centre->x, C1Centre->y - C2Centre->y, 0.0};
  const double d = std::sqrt(v.x * v.x + v.y * v.y);
  if (d <= kTinyRadiusDifference || d + smaller < larger) return false;
  double alpha = 0.0;
  if (larger - smaller > kTinyRadiusDifference) {
    const double s = (larger - smaller) / d;
    // Rounding can push the ratio just past 1 when one circle touches the other from inside, and
    // asin would then give no number.
    if (std::fabs(s) > 1.0) return false;
    alpha = std::asin(s);
  }
  // Both touching points of one tangent line share a unit normal, which leans from the
  // perpendicular of v by alpha, away from the larger circle. For radius 1 at (0,0) and 4 at
  // (5,0), sin(alpha) is 0.6 and uA is (-0.6,0.8), so line A touches at (-0.6,0.8) and (2.6,3.2).
  const sPoint n = Unit2D(LeftNormal(v));
  const sPoint minusN{-n.x, -n.y, 0.0};
  const sPoint uA = Unit2D(VectorFromVectorPlusAngle(&n, alpha));
  const sPoint uB = Unit2D(VectorFromVectorPlusAngle(&minusN, -alpha));
  const sPoint c1{C1Centre->x, C1Centre->y, 0.0};
  const sPoint c2{C2Centre->x, C2Centre->y, 0.0};
  tangentPointsA[0] = Plus(c1, C1Radius, uA);
  tangentPointsA[1] = Plus(c2, C2Radius, uA);
  tangentPointsB[0] = Plus(c1, C1Radius, uB);
  tangentPointsB[1] = Plus(c2, C2Radius, uB);
  return true;
}

bool MakePolylineBulgeSegmentTangential(const sPoint* segment1StartPoint, double segment1Bulge,
                                        const sPoint* joinPoint, double segment2Bulge,
                                        const sPoint* segment2EndPoint, bool adjust1stSegment, double* newBulge,
                                        sPoint* newArcMidPoint) {
  // The tangent of the fixed segment at the join.
  sPoint t;
  // The flag picks the end of the fixed segment at which the tangent is taken: the join is the
  // start of segment 2 but the end of segment 1.
  const bool tangent = adjust1stSegment
                           ? PolylineSegmentTangentSPoint(joinPoint, segment2EndPoint, segment2Bulge, true, &t)
                           : PolylineSegmentTangentSPoint(segment1StartPoint, joinPoint, segment1Bulge, false, &t);
  if (!tangent) return false;
  const sPoint* chordStart = adjust1stSegment ? segment1StartPoint : joinPoint;
  const sPoint* chordEnd = adjust1stSegment ? joinPoint : segment2EndPoint;
  const double oldBulge = adjust1stSegment ? segment1Bulge : segment2Bulge;

  // The adjusted arc's centre lies on the normal at the join and on the
  // perpendicular bisector of its chord.
  const sPoint join{joinPoint->x, joinPoint->y, 0.0};
  const sPoint normal = LeftNormal(t);
  const sPoint lineA[2] = {Plus(join, -kConstructionHalfLength, normal), Plus(join, kConstructionHalfLength, normal)};
  sPoint mid, chordNormal;
  LineMidPointAndNormal2D(chordStart, chordEnd, &mid, &chordNormal);
  // Unit length makes the construction line reach equally far on both sides of the midpoint,
  // whatever length the normal came with.
  sPointNormalize2D(&chordNormal);
  const sPoint lineB[2] = {Plus(mid, -kConstructionHalfLength, chordNormal),
                           Plus(mid, kConstructionHalfLength, chordNormal)};
  sPoint x;
  if (Intersect2Lines2D(lineA, lineB, &x) != 0) {
    const double radius = Distance2D(&join, &x);
    double minor = 0.0, major = 0.0;
    if (!BulgeFrom2PointsAndRadius(&minor, &major, chordStart, chordEnd, radius)) return false;
    // A bulge is the tangent of a quarter of the arc's sweep, so a 90 degree arc has 0.414 and its
    // 270 degree complement 2.414. An old bulge of -0.5 is nearer 0.414 and yields -0.414. A tie
    // takes the major arc, and an old bulge of 0 gives a positive result.
    const double size = std::fabs(oldBulge);
    const double chosen = std::fabs(size - minor) < std::fabs(size - major) ? minor : major;
    const double bulge = oldBulge < 0.0 ? -chosen : chosen;
    if (newBulge) *newBulge = bulge;
    if (newArcMidPoint && !BulgeArcMidPoint(chordStart, chordEnd, bulge, newArcMidPoint, nullptr, nullptr))
      LineMidPoint2D(chordStart, chordEnd, newArcMidPoint);
    return true;
  }
  // Parallel construction lines: a straight chord along the tangent is
  // tangential as it is.
  if (!SPointParallelVectors2D(&normal, &chordNormal, false)) return false;
  if (newBulge) *newBulge = 0.0;
  if (newArcMidPoint) LineMidPoint2D(chordStart, chordEnd, newArcMidPoint);
  return true;
}
