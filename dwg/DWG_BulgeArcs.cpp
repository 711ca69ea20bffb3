// Bulge segments and circles through points.
#include "dwg/DWG_BulgeArcs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Predicates.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// The chord of a segment: vector, plan length, half length, unit left normal
// and mid point.
struct Chord {
  double cx, cy;
  double d;
  double h;
  double nlx, nly;
  double mx, my;
};

bool MakeChord(const sPoint* p0, const sPoint* p1, Chord* c) {
  c->cx = p1->x - p0->x;
  c->cy = p1->y - p0->y;
  c->d = std::sqrt(c->cx * c->cx + c->cy * c->cy);
  if (c->d == 0.0) return false;
  c->h = c->d / 2.0;
  c->nlx = -c->cy / c->d;
  c->nly = c->cx / c->d;
  c->mx = p0->x + c->cx / 2.0;
  c->my = p0->y + c->cy / 2.0;
  return true;
}

double SignedRadius(const Chord& c, double b) { return (c.h / b + c.h * b) / 2.0; }

sPoint CentreOf(const Chord& c, double b, double r) {
  const double k = r - c.h * b;
  return sPoint{c.mx + k * c.nlx, c.my + k * c.nly, 0.0};
}

// The plan unit vector of (x, y); zero stays zero.
sPoint PlanUnitVector(double x, double y) {
  sPoint v{x, y, 0.0};
  sPointNormalize2D(&v);
  return v;
}

double Clamp1(double value) { return std::clamp(value, -1.0, 1.0); }

// How closely a circle computed for an arc pins its points, as a share of
// its radius and of the size of its coordinates: a few rounding errors of
// its centre, with room to spare.
constexpr double kCircleRoundOff = 1e-14;

// theta - sin(theta) for theta >= 0, to full precision for small angles too
// (its series there, where the difference would cancel).
double AngleLessItsSine(double theta) {
  if (theta >= 0.5) return theta - std::sin(theta);
  const double t2 = theta * theta;
  // theta^3 / 3! - theta^5 / 5! + ... - theta^15 / 15!: the next term is
  // below 1e-17 of the first for theta < 0.5.
  double term = theta * t2 / 6.0;
  double sum = term;
  for (int32_t k = 4; k <= 14; k += 2) {
    term *= -t2 / (k * (k + 1));
    sum += term;
  }
  return sum;
}

}  // namespace

bool CircleFromsPLineSegmentEndPointsAndBulge(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                              sPoint* arcCentre, double* radius) {
  Chord c;
  if (BulgeIsStraight(bulge) || !MakeChord(startPoint, endPoint, &c)) return false;
  const double r = SignedRadius(c, bulge);
  if (arcCentre) *arcCentre = CentreOf(c, bulge, r);
  if (radius) *radius = r;
  return true;
}

bool RadiusFromPolylineSegmentEndPointsAndBulge(const sPoint* startPoint, const sPoint* endPoint, double bulge,
                                                double* radius) {
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(startPoint, endPoint, bulge, nullptr, &r)) return false;
  if (radius) *radius = std::fabs(r);
  return true;
}

double ArcAngleFromBulge(double bulge) { return 4.0 * std::atan(bulge); }

bool BulgeArcCentre(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* arcCentrePoint) {
  Chord c;
  if (BulgeIsStraight(bulge) || !MakeChord(startPoint, endPoint, &c)) return false;
  const double r = std::fabs(SignedRadius(c, bulge));
  const double s = std::fabs(c.h * bulge);
  const double distance = std::fabs(r - s);
  // The centre lies left of the chord for minor counter-clockwise and major
  // clockwise arcs, right of it otherwise.
  const double side = ((bulge > 0.0 && bulge < 1.0) || bulge < -1.0) ? 1.0 : -1.0;
  if (arcCentrePoint)
    *arcCentrePoint = sPoint{c.mx + side * distance * c.nlx, c.my + side * distance * c.nly, 0.0};
  return true;
}

bool BulgeArcMidPoint(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* midPoint,
                      double* radius, sPoint* arcCentre) {
  Chord c;
  if (BulgeIsStraight(bulge) || !MakeChord(startPoint, endPoint, &c)) return false;
  const double r = SignedRadius(c, bulge);
  const double s = std::fabs(c.h * bulge);
  const double side = bulge > 0.0 ? -1.0 : 1.0;  // right of the chord for b > 0
  if (midPoint) *midPoint = sPoint{c.mx + side * s * c.nlx, c.my + side * s * c.nly, 0.0};
  if (radius) *radius = std::fabs(r);
  if (arcCentre) *arcCentre = CentreOf(c, bulge, r);
  return true;
}

double BulgeArcLength(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge) {
  if (BulgeIsStraight(bulge)) return Distance2D(arcStartPoint, arcEndPoint);
  double r = 0.0;
  if (!RadiusFromPolylineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, bulge, &r)) r = 0.0;
  return std::fabs(4.0 * std::atan(bulge) * r);
}

double BulgeArcPointAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                          const sPoint* point) {
  sPoint centre;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, arcBulge, &centre, nullptr)) return 0.0;
  const sPoint v{point->x - centre.x, point->y - centre.y, 0.0};
  return VectorAngle(&v);
}

double BulgeArcPointTangentAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                                 const sPoint* point) {
  const double a = BulgeArcPointAngle(arcStartPoint, arcEndPoint, arcBulge, point);
  return arcBulge > 0.0 ? a + kHalfPi : a - kHalfPi;
}

bool PointOnBulgeArcTangentVector(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                  const sPoint* pointOnBulgeArc, sPoint* tangentVector) {
  sPoint centre;
  if (!tangentVector ||
      !CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, bulge, &centre, nullptr))
    return false;
  const double vx = pointOnBulgeArc->x - centre.x;
  const double vy = pointOnBulgeArc->y - centre.y;
  *tangentVector = bulge > 0.0 ? sPoint{-vy, vx, 0.0} : sPoint{vy, -vx, 0.0};
  return true;
}

bool PointOnBulgeArcTangentAngle(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                 const sPoint* pointOnBulgeArc, double* tangentAngle) {
  sPoint t;
  const bool ok = PointOnBulgeArcTangentVector(arcStartPoint, arcEndPoint, bulge, pointOnBulgeArc, &t);
  if (tangentAngle) *tangentAngle = ok ? VectorAngle(&t) : 0.0;
  return ok;
}

bool PointOnBulgeArcNormalVector(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                                 const sPoint* pointOnBulgeArc, sPoint* normalVector, bool normalize) {
  sPoint centre;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, bulge, &centre, nullptr)) return false;
  if (normalVector) {
    *normalVector = sPoint{pointOnBulgeArc->x - centre.x, pointOnBulgeArc->y - centre.y, 0.0};
    if (normalize) sPointNormalize2D(normalVector);
  }
  return true;
}

bool PointOnBulgeArcAtArcDistance(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double arcBulge,
                                  double arcDistance, sPoint* pointOnArc) {
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, arcBulge, &centre, &r)) return false;
  r = std::fabs(r);
  const double phi = arcDistance / r;
  const sPoint v{arcStartPoint->x - centre.x, arcStartPoint->y - centre.y, 0.0};
  const double a0 = VectorAngle(&v);
  const double a = arcBulge >= 0.0 ? a0 + phi : a0 - phi;
  if (pointOnArc) *pointOnArc = sPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0.0};
  return true;
}

bool PointLiesOnBulgeCircle(const sPoint* bulgeArcStart, const sPoint* bulgeArcEnd, double arcBulge,
                            const sPoint* pointToTest) {
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(bulgeArcStart, bulgeArcEnd, arcBulge, &centre, &r)) return false;
  return std::fabs(Distance2D(pointToTest, &centre) - std::fabs(r)) < kTolOnBulgeCircle;
}

bool PointLiesOnBulgeArc(const sPoint* bulgeArcStart, const sPoint* bulgeArcEnd, double arcBulge,
                         const sPoint* pointToTest) {
  const double cx = bulgeArcEnd->x - bulgeArcStart->x;
  const double cy = bulgeArcEnd->y - bulgeArcStart->y;
  if (cx == 0.0 && cy == 0.0) return false;
  const double px = pointToTest->x - bulgeArcStart->x, py = pointToTest->y - bulgeArcStart->y;
  // (point - P0) . nR and (point - P0) . c, unnormalised: |c| times the
  // distance off the chord's line (positive on the arc's side) and along it.
  const double right = px * cy - py * cx;
  const double side = arcBulge > 0.0 ? right : -right;
  const double along = px * cx + py * cy;
  const double chordSquared = cx * cx + cy * cy;
  const bool minor = std::fabs(arcBulge) <= 1.0;
  // A minor arc is the part of its circle over the chord's span on its side,
  // a major arc the part on its side.
  if (minor ? side >= 0.0 && along >= 0.0 && along <= chordSquared : side > 0.0) return true;
  // A point of a nearly straight arc's circle (or of a nearly full one's) is
  // found only to the circle's round-off, some 1e-16 of its radius, which can
  // be more than the arc stands off its chord near an end: within that of
  // the chord's line, the span decides. (A minor arc's circle comes back near
  // its chord only at the chord's ends.)
  const double chord = std::sqrt(chordSquared);
  const double radius = chord / 4.0 * (1.0 / std::fabs(arcBulge) + std::fabs(arcBulge));
  const double size = std::fmax(std::fmax(std::fabs(bulgeArcStart->x), std::fabs(bulgeArcStart->y)),
                                std::fmax(std::fabs(bulgeArcEnd->x), std::fabs(bulgeArcEnd->y)));
  const double slack = kCircleRoundOff * (radius + size) * chord;
  if (minor) return side >= -slack && along >= -slack && along <= chordSquared + slack;
  if (side < -slack) return false;
  return along <= slack || along >= chordSquared - slack;
}

int32_t PointSideOfBulgeArc(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double bulge,
                            const sPoint* point) {
  if (bulge == 0.0) return 0;
  sPoint foot;
  if (ProjectedPointOntoArcDistance(arcStartPoint, arcEndPoint, bulge, point, &foot, nullptr, false)) {
    if (Distance2D(point, &foot) < kTolEndPointMatch) return 0;
    sPoint centre;
    CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, bulge, &centre, nullptr);
    const bool outside =
        (point->x - foot.x) * (foot.x - centre.x) + (point->y - foot.y) * (foot.y - centre.y) > 0.0;
    return (outside && bulge > 0.0) || (!outside && bulge < 0.0) ? -1 : 1;
  }
  const double cross = (arcEndPoint->x - arcStartPoint->x) * (point->y - arcStartPoint->y) -
                       (arcEndPoint->y - arcStartPoint->y) * (point->x - arcStartPoint->x);
  return cross < 0.0 ? -1 : 1;
}

bool BulgeArcExtents(const sPoint* startPoint, const sPoint* endPoint, double bulge, sPoint* minPoint,
                     sPoint* maxPoint) {
  sPoint c;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(startPoint, endPoint, bulge, &c, &r)) return false;
  constexpr double kHuge = std::numeric_limits<double>::max();
  sPoint lo{kHuge, kHuge, 0.0};
  sPoint hi{-kHuge, -kHuge, 0.0};
  auto take = [&](const sPoint& p) {
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
  };
  take(*startPoint);
  take(*endPoint);
  const sPoint extremes[4] = {{c.x + r, c.y, 0.0}, {c.x, c.y + r, 0.0}, {c.x - r, c.y, 0.0}, {c.x, c.y - r, 0.0}};
  for (const sPoint& p : extremes)
    if (PointLiesOnBulgeArc(startPoint, endPoint, bulge, &p)) take(p);
  if (minPoint) *minPoint = lo;
  if (maxPoint) *maxPoint = hi;
  return true;
}

double ArcSegmentArea(const sPoint* p0, const sPoint* p1, double bulge) {
  double r;
  if (!RadiusFromPolylineSegmentEndPointsAndBulge(p0, p1, bulge, &r)) return 0.0;
  // The sector less the triangle (plus it past a half circle) is
  // r^2 / 2 (theta - sin theta), formed without taking one from the other:
  // for a flat arc both are some r^2 theta / 2 and their difference is lost.
  const double theta = std::fabs(4.0 * std::atan(bulge));
  return r * r / 2.0 * AngleLessItsSine(theta);
}

double ArcPointAngle(const sPoint* arcStartPoint, const sPoint* arcCentre, const sPoint* pointOnArc) {
  const double sx = arcStartPoint->x - arcCentre->x, sy = arcStartPoint->y - arcCentre->y;
  const double px = pointOnArc->x - arcCentre->x, py = pointOnArc->y - arcCentre->y;
  const sPoint u = PlanUnitVector(sx, sy);
  const sPoint w = PlanUnitVector(px, py);
  const double angle = std::acos(Clamp1(u.x * w.x + u.y * w.y));
  return sx * py - sy * px < 0.0 ? kTwoPi - angle : angle;
}

bool EvalArc2D(const sPoint* arcStartPoint, double radius, const sPoint* arcCentre, double angle,
               sPoint* pointOnArc) {
  if (radius <= 0.0) return false;
  if (arcStartPoint->x == arcCentre->x && arcStartPoint->y == arcCentre->y) return false;
  // A start a rounding error off the circle would put the cosine outside
  // [-1, 1] and the angle at NaN.
  double a0 = std::acos(Clamp1((arcStartPoint->x - arcCentre->x) / radius));
  if (arcStartPoint->y < arcCentre->y) a0 = kTwoPi - a0;
  const double z = arcStartPoint->z;
  *pointOnArc = sPoint{arcCentre->x + radius * std::cos(a0 + angle), arcCentre->y + radius * std::sin(a0 + angle), z};
  return true;
}

bool BulgeFrom2PointsAndRadius(double* bulgeMinor, double* bulgeMajor, const sPoint* startPoint,
                               const sPoint* endPoint, double radius) {
  if (radius <= 0.0) return false;
  *bulgeMinor = 0.0;
  *bulgeMajor = 0.0;
  const double h = Distance2D(startPoint, endPoint) / 2.0;
  if (radius < h - kTolOnBulgeCircle || h <= 0.0) return false;
  const double k = std::sqrt(std::fabs(radius - h) * (radius + h));
  // (radius - k) / h loses the minor bulge of a large radius to the
  // difference; with radius^2 - k^2 = h^2 it is h / (radius + k).
  *bulgeMinor = radius >= h ? h / (radius + k) : (radius - k) / h;
  *bulgeMajor = (radius + k) / h;
  return true;
}

bool CentreOfArcThrough2Points(const sPoint* arcStartPoint, const sPoint* arcEndPoint, double radius,
                               sPoint* arcCentre) {
  Chord c;
  // Through one point, the centre is anywhere on a circle: not an answer.
  if (!MakeChord(arcStartPoint, arcEndPoint, &c)) return false;
  const double r = std::fabs(radius);
  if (r < c.h) return false;
  const double side = radius > 0.0 ? 1.0 : -1.0;
  const double k = side * std::sqrt(r * r - c.h * c.h);
  if (arcCentre) *arcCentre = sPoint{c.mx + k * c.nlx, c.my + k * c.nly, 0.0};
  return true;
}

bool CircleFrom3Points(const sPoint* threePointArray, sPoint* centre, double* radius) {
  if (!threePointArray || !centre) return false;
  const sPoint* p = threePointArray;
  // Each perpendicular bisector runs from its chord's mid point along the
  // chord's unit left normal.
  sPoint bisector1[2], bisector2[2];
  for (int32_t i = 0; i < 2; ++i) {
    sPoint* line = i == 0 ? bisector1 : bisector2;
    LineMidPoint2D(&p[i], &p[i + 1], &line[0]);
    const sPoint chord{p[i + 1].x - p[i].x, p[i + 1].y - p[i].y, 0.0};
    sPoint normal;
    VectorNormal2D(&chord, false, &normal, true);
    line[1] = sPoint{line[0].x + normal.x, line[0].y + normal.y, 0.0};
  }
  sPoint c;
  if (Intersect2Lines2D(bisector1, bisector2, &c) == 0) return false;
  c.z = p[0].z;
  *centre = c;
  if (radius) *radius = Distance2D(&c, &p[0]);
  return true;
}

bool ThreePointArcBulgeValue(const sPoint* startPoint, const sPoint* midPoint, const sPoint* endPoint,
                             double* bulge) {
  const sPoint points[3] = {*startPoint, *midPoint, *endPoint};
  sPoint centre;
  double radius;
  if (!CircleFrom3Points(points, &centre, &radius)) {
    if (!ThreePointsFormStraightLine(points, kTolEndPointMatch)) return false;
    *bulge = 0.0;
    return true;
  }
  double minor, major;
  if (!BulgeFrom2PointsAndRadius(&minor, &major, startPoint, endPoint, radius)) return false;
  if (SideOfLine(startPoint, endPoint, midPoint) > 0) {  // left of the chord: clockwise
    minor = -minor;
    major = -major;
  }
  // The minor arc when its centre lies within 1e-4 of the circle's. A flat
  // arc's circle is known only to the round-off of its large radius, which
  // may be more than that: its minor arc is still told by a centre far
  // nearer the circle's than the major arc's, some 2 r away. (A tolerance
  // relative to the radius would take the minor arc for a major one whose
  // two centres lie closer than it, as near a half circle they do.)
  bool onMinor = false;
  sPoint minorCentre, majorCentre;
  if (PointLiesOnBulgeArc(startPoint, endPoint, minor, midPoint) &&
      BulgeArcCentre(startPoint, endPoint, minor, &minorCentre)) {
    const double toMinor = Distance2D(&minorCentre, &centre);
    onMinor = toMinor < kTolConcentric || (BulgeArcCentre(startPoint, endPoint, major, &majorCentre) &&
                                           toMinor < Distance2D(&majorCentre, &centre));
  }
  *bulge = onMinor ? minor : major;
  return true;
}

bool ThreePointArcCentreRadiusAngles(const sPoint* startPoint, const sPoint* midPoint, const sPoint* endPoint,
                                     sPoint* centre, double* radius, double* startAngle, double* endAngle,
                                     double* bulge) {
  const sPoint points[3] = {*startPoint, *midPoint, *endPoint};
  sPoint c;
  double r;
  if (!CircleFrom3Points(points, &c, &r)) return false;
  *centre = c;
  *radius = r;
  const sPoint toStart{startPoint->x - c.x, startPoint->y - c.y, 0.0};
  const sPoint toEnd{endPoint->x - c.x, endPoint->y - c.y, 0.0};
  double a0 = VectorAngle(&toStart);
  double a1 = VectorAngle(&toEnd);
  double minor = 0.0, major = 0.0;
  if (bulge) BulgeFrom2PointsAndRadius(&minor, &major, startPoint, endPoint, r);
  sPoint m;
  LineMidPoint2D(startPoint, endPoint, &m);
  const double farSide = (midPoint->x - startPoint->x) * (c.x - m.x) + (midPoint->y - startPoint->y) * (c.y - m.y);
  const double turn = toStart.x * (endPoint->y - startPoint->y) - toStart.y * (endPoint->x - startPoint->x);
  double b;
  bool reverse;
  if (farSide <= 0.0) {  // the mid point lies beyond the chord from the centre: the minor arc
    b = minor;
    reverse = turn < 0.0;
  } else {
    b = major;
    reverse = turn > 0.0;
  }
  if (reverse) {
    std::swap(a0, a1);
    b = -b;
  }
  *startAngle = a0;
  *endAngle = a1;
  if (bulge) *bulge = b;
  return true;
}

bool ThreePointArcFromBulgeVertex(const sPLineVertex* startVertex, sPoint* p0, sPoint* p1, sPoint* p2) {
  if (!startVertex || startVertex->Bulge == 0.0 || !startVertex->Next) return false;
  sPoint mid;
  if (!BulgeArcMidPoint(&startVertex->Point, &startVertex->Next->Point, startVertex->Bulge, &mid, nullptr, nullptr))
    return false;
  *p0 = startVertex->Point;
  *p1 = mid;
  *p2 = startVertex->Next->Point;
  return true;
}

bool TrimmedBulgeArcBulge(const sPoint* originalArcStartPoint, const sPoint* originalArcEndPoint,
                          double originalBulge, const sPoint* trimmedArcStartPoint, const sPoint* trimmedArcEndPoint,
                          double* newBulgeValue, double tolerance) {
  sPoint c;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(originalArcStartPoint, originalArcEndPoint, originalBulge, &c, &r))
    return false;
  r = std::fabs(r);
  if (!LessThanOrEqualTolCheck(std::fabs(Distance2D(trimmedArcStartPoint, &c) - r), tolerance) ||
      !LessThanOrEqualTolCheck(std::fabs(Distance2D(trimmedArcEndPoint, &c) - r), tolerance))
    return false;
  const double h = Distance2D(trimmedArcStartPoint, trimmedArcEndPoint) / 2.0;
  if (h == 0.0) return false;
  sPoint mid;
  LineMidPoint2D(trimmedArcStartPoint, trimmedArcEndPoint, &mid);
  const double m = Distance2D(&c, &mid);
  sPoint t{0.0, 0.0, 0.0};
  PointOnBulgeArcTangentVector(originalArcStartPoint, originalArcEndPoint, originalBulge, trimmedArcStartPoint, &t);
  // The end lies ahead of the start's tangent for a minor arc.
  const bool minor = t.x * (trimmedArcEndPoint->x - c.x) + t.y * (trimmedArcEndPoint->y - c.y) >= 0.0;
  // r - m, for points on the circle (r^2 = m^2 + h^2) formed as h^2 / (r + m):
  // the difference of two near radii would lose a flat arc's sagitta.
  const double sagitta = minor ? h * h / (r + m) : r + m;
  if (!newBulgeValue) return false;
  *newBulgeValue = originalBulge < 0.0 ? -sagitta / h : sagitta / h;
  return true;
}

bool ConcentricArcThroughTwoPointsBulge(const sPoint* originalArcStartPoint, const sPoint* originalArcEndPoint,
                                        double originalArcBulge, const sPoint* offsetStartPoint,
                                        const sPoint* offsetEndPoint, double* offsetArcBulge,
                                        bool checkForConcentricArcs) {
  sPoint c;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(originalArcStartPoint, originalArcEndPoint, originalArcBulge, &c,
                                                nullptr))
    return false;
  const double radius = Distance2D(&c, offsetStartPoint);
  if (checkForConcentricArcs && !(std::fabs(radius - Distance2D(&c, offsetEndPoint)) < kTolConcentric)) return false;
  double minor, major;
  if (!BulgeFrom2PointsAndRadius(&minor, &major, offsetStartPoint, offsetEndPoint, radius)) return false;
  const double wanted = std::fabs(originalArcBulge);
  const double b = std::fabs(minor - wanted) < std::fabs(major - wanted) ? minor : major;
  if (!offsetArcBulge) return false;
  *offsetArcBulge = originalArcBulge < 0.0 ? -b : b;
  return true;
}

bool sPointArcMidPoint(const sPoint* arcCentre, double arcRadius, const sPoint* arcStart, const sPoint* arcEnd,
                       sPoint* arcMidPoint) {
  if (sPointToleranceCheck2D(arcStart, arcEnd, kTolEndPointMatch)) return false;
  sPoint m;
  LineMidPoint2D(arcStart, arcEnd, &m);
  const sPoint u = PlanUnitVector(m.x - arcCentre->x, m.y - arcCentre->y);
  if (arcMidPoint) *arcMidPoint = sPoint{arcCentre->x + arcRadius * u.x, arcCentre->y + arcRadius * u.y, 0.0};
  return true;
}

void sPointArcPointTangent(const sPoint* arcCentre, const sPoint* arcPoint, sPoint* arcTangentAtPoint) {
  const sPoint u = PlanUnitVector(arcPoint->x - arcCentre->x, arcPoint->y - arcCentre->y);
  *arcTangentAtPoint = sPoint{-u.y, u.x, 0.0};
}
