// Projections of points onto lines, circles, arcs and segments, and the
// nearest points of two segments or arcs.
#include "dwg/DWG_Projections.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// Stands for "no pair yet" while searching, and is the distance reported when a search ends with
// nothing.
constexpr double kLargest = std::numeric_limits<double>::max();

// centre + radius * unit(toward - centre) in plan, z 0.
sPoint CirclePointToward(const sPoint* centre, double radius, const sPoint* toward) {
  // toward must differ from centre in plan, otherwise there is no direction to follow. With centre
  // (1,1), radius 2 and toward (4,5) the unit vector is (0.6, 0.8) and the result (2.2, 2.6).
  sPoint u{toward->x - centre->x, toward->y - centre->y, 0.0};
  sPointNormalize2D(&u);
  return sPoint{centre->x + radius * u.x, centre->y + radius * u.y, 0.0};
}

// The best pair so far of a nearest-points search, compared squared.
struct NearPair {
  // Holds a squared distance, so candidates are compared without a root; Write takes the single
  // root at the end. Offering a plain distance would spoil the comparison.
  double distanceSquared = kLargest;
  sPoint p0{};
  sPoint p1{};
  bool found = false;

  void Offer(double d2, const sPoint& a, const sPoint& b) {
    // Written as a negated "less than" so that a NaN distance is refused along with ties; the
    // earlier candidate keeps its place.
    if (!(d2 < distanceSquared)) return;
    distanceSquared = d2;
    p0 = a;
    p1 = b;
    found = true;
  }
  // The points are written even when nothing was found, as zeros, so callers must look at the
  // result or at the distance before using them.
  bool Write(sPoint* nearPoint0, sPoint* nearPoint1, double* distance) const {
    if (nearPoint0) *nearPoint0 = p0;
    if (nearPoint1) *nearPoint1 = p1;
    if (distance) *distance = found ? std::sqrt(distanceSquared) : kLargest;
    return found;
  }
};

// The foot of the point on the finite line (3D) with its squared plan distance.
bool FootOnSegment(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point, sPoint* foot, double* d2) {
  return ProjectedPointOntoFiniteLineDistance(lineStart, lineEnd, point, foot, d2, true);
}

}  // namespace

bool ProjectedPointOntoLine(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point,
                            sPoint* projectedPoint) {
  const double dx = lineEnd->x - lineStart->x;
  const double dy = lineEnd->y - lineStart->y;
  const double dz = lineEnd->z - lineStart->z;
  // Checked in plan although the projection is 3D, so a vertical line is refused too. It also
  // keeps the division by length below from meeting zero.
  if (dx == 0.0 && dy == 0.0) return false;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double ux = dx / length, uy = dy / length, uz = dz / length;
  // t is the distance along the line from its start, not a fraction of its length. For the line
  // (0,0,0)-(3,4,0) and the point (3,0,0), t is 3 * 0.6 = 1.8 and the foot (1.08, 1.44, 0). It is
  // not clamped, so it may be negative or exceed the length.
  const double t = (point->x - lineStart->x) * ux + (point->y - lineStart->y) * uy + (point->z - lineStart->z) * uz;
  if (projectedPoint) *projectedPoint = sPoint{lineStart->x + t * ux, lineStart->y + t * uy, lineStart->z + t * uz};
  return true;
}

bool ProjectedPointOntoLine(const sPoint* line, const sPoint* point, sPoint* projectedPoint) {
  return ProjectedPointOntoLine(&line[0], &line[1], point, projectedPoint);
}

bool ProjectedPointOntoLineVec2D(const sPoint* basePoint, const sPoint* dir, const sPoint* point,
                                 sPoint* projectedPoint) {
  if (!projectedPoint) return false;
  // The second point is one dir away from the base. dir need not have unit length, because the 2D
  // projection divides by its squared length.
  const sPoint line[2] = {*basePoint, {basePoint->x + dir->x, basePoint->y + dir->y, basePoint->z + dir->z}};
  if (ProjectedPointOntoLine2D(line, point, projectedPoint)) return true;
  // Without a direction there is no line to project onto.
  sPointZero(projectedPoint);
  return false;
}

// The length of the cross product of the start-to-point vector with the unit direction. For a line
// along x from the origin and the point (5,3,4) the product is (0, 4, -3), so the distance is 5.
// Unlike the foot routines, this one accepts vertical lines.
double ProjectedPointOntoLineDistance(const sPoint* startPoint, const sPoint* endPoint, const sPoint* point) {
  double ux = endPoint->x - startPoint->x;
  double uy = endPoint->y - startPoint->y;
  double uz = endPoint->z - startPoint->z;
  const double length = std::sqrt(ux * ux + uy * uy + uz * uz);
  if (length == 0.0) return 0.0;
  ux /= length;
  uy /= length;
  uz /= length;
  const double px = point->x - startPoint->x;
  const double py = point->y - startPoint->y;
  const double pz = point->z - startPoint->z;
  const double cx = py * uz - pz * uy;
  const double cy = pz * ux - px * uz;
  const double cz = px * uy - py * ux;
  return std::sqrt(cx * cx + cy * cy + cz * cz);
}

double ProjectedPointOntoLineDistance(const sPoint* line, const sPoint* point) {
  return ProjectedPointOntoLineDistance(&line[0], &line[1], point);
}

bool ProjectedPointOntoFiniteLine2D(const sPoint* line, const sPoint* point, sPoint* projectedPoint) {
  sPoint foot;
  // The foot is kept in a local until both tests pass, so projectedPoint stays untouched on
  // failure.
  if (!ProjectedPointOntoLine2D(line, point, &foot) || !sPointIsOnFiniteLine(line, &foot)) return false;
  if (projectedPoint) *projectedPoint = foot;
  return true;
}

bool ProjectedPointOntoFiniteLineDistance(const sPoint* lineStart, const sPoint* lineEnd, const sPoint* point,
                                          sPoint* projectedPoint, double* distance, bool squaredDistance) {
  sPoint foot;
  if (!ProjectedPointOntoLine(lineStart, lineEnd, point, &foot) || !sPointIsOnFiniteLine(lineStart, lineEnd, &foot))
    return false;
  if (projectedPoint) *projectedPoint = foot;
  if (distance) {
    // The foot is found in 3D but measured in plan, and on a sloping line the two differ. For the
    // line (0,0,0)-(1,0,1) and the point (1,0,0) the foot is (0.5, 0, 0.5) and the distance 0.5,
    // though in plan the point is on the line. point is read here after projectedPoint was
    // written, so the two must not share storage.
    const double d2 = Distance2DSQRD(point, &foot);
    *distance = squaredDistance ? d2 : std::sqrt(d2);
  }
  return true;
}

bool ProjectedPointOntoFiniteLineDistance(const sPoint* line, const sPoint* point, sPoint* projectedPoint,
                                          double* distance) {
  return ProjectedPointOntoFiniteLineDistance(&line[0], &line[1], point, projectedPoint, distance, false);
}

// Projects onto the whole circle that carries the arc; the foot may lie off the arc itself.
// Callers that need it on the arc follow up with PointLiesOnBulgeArc, as
// ProjectedPointOntoArcDistance does.
bool ProjectedPointOntoBulgeArc(const sPoint* startPoint, const sPoint* endPoint, double bulge, const sPoint* point,
                                sPoint* projectedPoint) {
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(startPoint, endPoint, bulge, &centre, &r)) return false;
  if (point->x == centre.x && point->y == centre.y) return false;  // every circle point is as near
  if (projectedPoint) *projectedPoint = CirclePointToward(&centre, std::fabs(r), point);
  return true;
}

bool ProjectedPointOntoArcDistance(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                   const sPoint* point, sPoint* projectedPoint, double* distance,
                                   bool distanceSquared) {
  sPoint foot;
  // The order matters: the second test reads the foot that the first one produces.
  if (!ProjectedPointOntoBulgeArc(startPoint, endPoint, bulge, point, &foot) ||
      !PointLiesOnBulgeArc(startPoint, endPoint, bulge, &foot))
    return false;
  if (projectedPoint) *projectedPoint = foot;
  if (distance) {
    const double d2 = Distance2DSQRD(point, &foot);
    *distance = distanceSquared ? d2 : std::sqrt(d2);
  }
  return true;
}

// Serves straight and curved segments alike, the bulge deciding which. The straight foot is 3D,
// while the arc foot has z 0.
bool ProjectedPointOntoPolylineSegment(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                       const sPoint* point, sPoint* projectedPoint, double toleranceCheckValue) {
  if (!projectedPoint) return false;
  sPoint foot;
  bool haveFoot, onSegment;
  if (BulgeIsStraight(bulge)) {
    haveFoot = ProjectedPointOntoLine(startPoint, endPoint, point, &foot);
    onSegment = haveFoot && sPointIsOnFiniteLine(startPoint, endPoint, &foot);
  } else {
    haveFoot = ProjectedPointOntoBulgeArc(startPoint, endPoint, bulge, point, &foot);
    onSegment = haveFoot && PointLiesOnBulgeArc(startPoint, endPoint, bulge, &foot);
  }
  // From here on the foot is delivered even if the result is false, so a caller can still use a
  // foot that lies off the segment. Only a missing foot leaves projectedPoint alone.
  if (!haveFoot) return false;
  *projectedPoint = foot;
  if (onSegment) return true;
  // Accepts a foot just past an end without moving it. On (0,0)-(10,0) with tolerance 0.5, the
  // point (10.3, 2) gives true and the foot (10.3, 0), not the end point.
  return toleranceCheckValue > 0.0 && (sPointToleranceCheck2D(&foot, startPoint, toleranceCheckValue) ||
                                       sPointToleranceCheck2D(&foot, endPoint, toleranceCheckValue));
}

bool ProjectPointOntoCircle(const sPoint* circleCentre, double circleRadius, const sPoint* point,
                            sPoint* projectedPoint) {
  // So near the centre the direction would be mostly rounding error, hence a tolerance here rather
  // than the exact comparison used for bulge arcs.
  if (sPointToleranceCheck2D(point, circleCentre, kTolOnCentre)) return false;
  if (projectedPoint) *projectedPoint = CirclePointToward(circleCentre, circleRadius, point);
  return true;
}

bool LinesNearestEndPoints(const sPoint* line0, const sPoint* line1, sPoint* nearPoint0, sPoint* nearPoint1,
                           double* distance) {
  // Set before the null checks, so a failed call still leaves a distance that loses against any
  // real one. The point outputs are not written in that case.
  if (distance) *distance = kLargest;
  if (!line0 || !line1) return false;
  NearPair best;
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 2; ++j) best.Offer(Distance2DSQRD(&line0[i], &line1[j]), line0[i], line1[j]);
  return best.Write(nearPoint0, nearPoint1, distance);
}

// Projects the ends of each segment onto the other and keeps the nearest foot. For (0,0)-(4,0) and
// (2,1)-(2,5) the end (2,1) has its foot at (2,0), which gives distance 1.
bool LineLineNearPoints(const sPoint* line0P0, const sPoint* line0P1, const sPoint* line1P0, const sPoint* line1P1,
                        sPoint* nearPoint0, sPoint* nearPoint1, double* distance) {
  NearPair best;
  sPoint foot;
  double d2;
  for (const sPoint* p : {line1P0, line1P1})
    if (FootOnSegment(line0P0, line0P1, p, &foot, &d2)) best.Offer(d2, foot, *p);
  for (const sPoint* p : {line0P0, line0P1})
    if (FootOnSegment(line1P0, line1P1, p, &foot, &d2)) best.Offer(d2, *p, foot);
  // End-point pairs are tried only if no end has a foot within the other segment, as with
  // (0,0)-(1,0) and (3,0)-(4,0), where the pair (1,0), (3,0) gives 2.
  if (best.found) return best.Write(nearPoint0, nearPoint1, distance);
  const sPoint line0[2] = {*line0P0, *line0P1};
  const sPoint line1[2] = {*line1P0, *line1P1};
  return LinesNearestEndPoints(line0, line1, nearPoint0, nearPoint1, distance);
}

// Works in stages and returns from the first that yields a pair: the line's foot from the centre,
// then the line's ends projected onto the arc, then the arc's ends against the line. nearPoint0 is
// on the line and nearPoint1 on the arc throughout. Without a circle for the arc it returns false
// and writes nothing.
bool LineArcNearPoints(const sPoint* lineP0, const sPoint* lineP1, const sPoint* arcP0, const sPoint* arcP1,
                       double bulge, sPoint* nearPoint0, sPoint* nearPoint1, double* distance) {
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arcP0, arcP1, bulge, &centre, &r)) return false;
  r = std::fabs(r);
  // The line's point nearest the centre faces the circle's nearest point.
  sPoint foot;
  if (FootOnSegment(lineP0, lineP1, &centre, &foot, nullptr)) {
    const sPoint onCircle = CirclePointToward(&centre, r, &foot);
    // The facing point is on the circle but perhaps not on the arc. For the upper half of the unit
    // circle and the line (-3,3)-(3,3) it is (0,1), on the arc, and the pair (0,3), (0,1) is
    // returned with distance 2.
    if (PointLiesOnBulgeArc(arcP0, arcP1, bulge, &onCircle)) {
      NearPair pair;
      pair.Offer(Distance2DSQRD(&foot, &onCircle), foot, onCircle);
      return pair.Write(nearPoint0, nearPoint1, distance);
    }
  }
  NearPair towardEnds;
  for (const sPoint* p : {lineP0, lineP1}) {
    const sPoint onCircle = CirclePointToward(&centre, r, p);
    // Each line end is matched with the circle point in its own direction from the centre, and
    // counts only if that point belongs to the arc.
    if (PointLiesOnBulgeArc(arcP0, arcP1, bulge, &onCircle)) towardEnds.Offer(Distance2DSQRD(p, &onCircle), *p, onCircle);
  }
  if (towardEnds.found) return towardEnds.Write(nearPoint0, nearPoint1, distance);
  NearPair best;
  double d2;
  for (const sPoint* p : {arcP0, arcP1})
    if (FootOnSegment(lineP0, lineP1, p, &foot, &d2)) best.Offer(d2, foot, *p);
  const sPoint line[2] = {*lineP0, *lineP1};
  const sPoint chord[2] = {*arcP0, *arcP1};
  sPoint a, b;
  double d;
  // d is a plain distance while Offer compares squares, so the squared distance is computed
  // afresh. The chord only carries the arc's two ends; the line between them is not measured.
  if (LinesNearestEndPoints(line, chord, &a, &b, &d)) best.Offer(Distance2DSQRD(&a, &b), a, b);
  return best.Write(nearPoint0, nearPoint1, distance);
}

bool ArcArcNearPoints(const sPoint* arc0P0, const sPoint* arc0P1, double arc0Bulge, const sPoint* arc1P0,
                      const sPoint* arc1P1, double arc1Bulge, sPoint* nearPoint0, sPoint* nearPoint1,
                      double* distance) {
  sPoint c0, c1;
  double r0, r1;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arc0P0, arc0P1, arc0Bulge, &c0, &r0) ||
      !CircleFromsPLineSegmentEndPointsAndBulge(arc1P0, arc1P1, arc1Bulge, &c1, &r1))
    return false;
  r0 = std::fabs(r0);
  r1 = std::fabs(r1);
  const double d = Distance2D(&c0, &c1);
  // For centres (0,0) and (5,0) with radii 1 and 2 the facing points are (1,0) and (3,0), 2 apart.
  // If either is off its arc, the search goes on with the end points below. Circles that touch
  // from outside also come this way.
  if (d >= r0 + r1) {  // apart: the circles' facing points, when both lie on their arcs
    const sPoint p = CirclePointToward(&c0, r0, &c1);
    const sPoint q = CirclePointToward(&c1, r1, &c0);
    if (PointLiesOnBulgeArc(arc0P0, arc0P1, arc0Bulge, &p) && PointLiesOnBulgeArc(arc1P0, arc1P1, arc1Bulge, &q)) {
      NearPair pair;
      pair.Offer(Distance2DSQRD(&p, &q), p, q);
      return pair.Write(nearPoint0, nearPoint1, distance);
    }
  }
  // With a common centre the facing points have no direction, and the call gives up without
  // writing any output.
  if (d <= 0.0) return false;  // concentric
  NearPair best;
  sPoint foot;
  double d2;
  // The last argument asks for squared distances, which Offer needs. Feet that fall off the arc
  // are rejected by the callee.
  for (const sPoint* p : {arc1P0, arc1P1})
    if (ProjectedPointOntoArcDistance(arc0P0, arc0P1, arc0Bulge, p, &foot, &d2, true)) best.Offer(d2, foot, *p);
  for (const sPoint* p : {arc0P0, arc0P1})
    if (ProjectedPointOntoArcDistance(arc1P0, arc1P1, arc1Bulge, p, &foot, &d2, true)) best.Offer(d2, *p, foot);
  const sPoint chord0[2] = {*arc0P0, *arc0P1};
  const sPoint chord1[2] = {*arc1P0, *arc1P1};
  sPoint a, b;
  double dd;
  // Unlike LineLineNearPoints, the end-point pairs always compete with the feet here, and win only
  // when strictly nearer.
  if (LinesNearestEndPoints(chord0, chord1, &a, &b, &dd)) best.Offer(Distance2DSQRD(&a, &b), a, b);
  return best.Write(nearPoint0, nearPoint1, distance);
}
