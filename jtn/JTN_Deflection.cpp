// The deflection constructions of an arm's approach onto the roundabout.
#include "jtn/JTN_Deflection.h"

#include <cmath>

#include "JunctionAccessors.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Vectors.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

sPoint Sub(const sPoint& a, const sPoint& b) { return sPoint{a.x - b.x, a.y - b.y, 0}; }
sPoint Add(const sPoint& a, double s, const sPoint& v) { return sPoint{a.x + s * v.x, a.y + s * v.y, 0}; }
double Dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }
sPoint LeftNormal(const sPoint& v) { return sPoint{-v.y, v.x, 0}; }
sPoint UnitVec(const sPoint& v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? sPoint{v.x / l, v.y / l, 0} : sPoint{};
}
double Length2(const sPoint& v) { return v.x * v.x + v.y * v.y; }

// The foot of c on the line through p along v.
sPoint Foot(const sPoint& p, const sPoint& v, const sPoint& c) {
  const double vv = Length2(v);
  if (!(vv > 0)) return p;
  return Add(p, Dot(Sub(c, p), v) / vv, v);
}

}  // namespace

double ArcLengthFromOffset(double r, double b, double c) {
  const double bb = std::min(b, r);
  return std::sqrt(std::pow(std::sqrt(std::max(r * r - bb * bb, 0.0)) + c, 2) + bb * bb);
}

bool DeflectionPointFromOffset(double a, const sPoint* d, const sPoint* p, double b, sPoint* q) {
  if (!d || !p || !q) return false;
  const double e2 = b * b - a * a;
  if (!(e2 > 0)) return false;
  const double e = std::sqrt(e2);
  const sPoint n = LeftNormal(*d);
  *q = sPoint{p->x - e * d->x + a * n.x, p->y - e * d->y + a * n.y, 0};
  return true;
}

bool ConstructArcTangentToLineAndCircle(const sPoint* p0, const sPoint* u, const sPoint* c, double x, double a,
                                        double tolerance, sPoint* g, double* rho, sPoint* t, double* q, bool* onLine) {
  if (!p0 || !u || !c) return false;
  sPoint G{}, T{}, w{};
  double r = 0;
  const sPoint P0{p0->x, p0->y, 0};
  const sPoint F = Foot(P0, LeftNormal(*u), *c);
  const double m2 = Length2(Sub(F, P0));
  const double m = std::sqrt(m2);
  const double k2 = Length2(Sub(F, *c));
  bool line = false;
  if (m2 <= tolerance * tolerance) {
    line = true;
    T = sPoint{c->x - a * u->x, c->y - a * u->y, 0};
    w = LeftNormal(*u);
  } else {
    r = (m2 + k2 - a * a) / (2 * m);
    w = UnitVec(Sub(F, P0));
    G = Add(P0, r, w);
    sPoint points[2]{};
    const int32_t n = IntersectCircleAndCircle(c, a, &G, std::fabs(r), points);
    if (n <= 0) return false;
    T = n == 1 || Distance2DSQRD(&points[0], &P0) <= Distance2DSQRD(&points[1], &P0) ? points[0] : points[1];
    T.z = 0;
  }
  // How far the meeting point may move along the circle (c, x).
  double sideways = 0;
  if (2 * x + m != 0) {
    const double f = (m2 + k2 - x * x) / (2 * x + m);
    const sPoint H = Add(F, f - m, w);
    const sPoint S = f + x != 0 ? Add(H, x * f / (f + x), Sub(*c, H)) : H;
    sideways = DistanceToLine2D(&S, &T, c);
  }
  if (g) *g = G;
  if (rho) *rho = r;
  if (t) *t = T;
  if (q) *q = sideways;
  if (onLine) *onLine = line;
  return true;
}

bool ConstructArmDeflectionArcs(const sPoint* p0, const sPoint* u, const sPoint* c, double a, double b, double f,
                                double tolerance, sPoint* centre, double* radius, sPoint* d, sPoint* direction,
                                double* limit, bool* onLine) {
  sPoint G{}, T{};
  double rho = 0, q = 0;
  bool line = false;
  if (!ConstructArcTangentToLineAndCircle(p0, u, c, b, a, tolerance, &G, &rho, &T, &q, &line)) return false;
  double cap = limit ? std::min(*limit, q) : q;
  if (limit) *limit = cap;
  if (onLine) *onLine = line;
  const sPoint v = UnitVec(Sub(*c, T));
  if (std::fabs(f) <= 0.001) {
    if (centre) *centre = G;
    if (radius) *radius = rho;
    if (d) *d = T;
    if (direction) *direction = v;
    return true;
  }
  const double fc = std::min(std::fabs(f), std::fabs(cap)) * (f < 0 ? -1 : 1);
  sPoint D{};
  if (!DeflectionPointFromOffset(fc, &v, c, a, &D)) return false;
  const sPoint P0{p0->x, p0->y, 0};
  const sPoint w = !line ? UnitVec(Sub(G, P0)) : (f > 0 ? sPoint{u->y, -u->x, 0} : sPoint{-u->y, u->x, 0});
  const sPoint E = Foot(P0, w, D);
  const double A = std::sqrt(Length2(Sub(E, P0)));
  if (!(A > 0)) return false;
  double r = (Length2(Sub(E, D)) - A * A) / (2 * A) + A;
  if (Length2(Sub(E, G)) > rho * rho) r = -r;
  sPoint C = Add(P0, r, w);
  if (std::fabs(std::sqrt(Length2(Sub(D, C))) - std::fabs(r)) >= 0.001) C = Add(P0, -r, w);
  if (centre) *centre = C;
  if (radius) *radius = r;
  if (d) *d = D;
  // The tangent construction's direction: a straight on from D along it
  // stays the deflection's distance beside the centre.
  if (direction) *direction = v;
  return true;
}

bool ConstructArmEntryArc(Junction* junction, JunctionArm* arm, double x, const sPoint* p, const sPoint* w,
                          double* angle, double* radius) {
  if (!junction || !arm || !p || !w) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint& centre = junction->Location;
  double r0 = 2 * R * 0.25;
  sPoint T{};
  bool line = false;
  if (!ConstructArcTangentToLineAndCircle(p, w, &centre, R, R, CorvaldCadEntity::_1mm(junction), nullptr, nullptr,
                                          &T, nullptr, &line))
    return false;
  if (line && std::fabs(x) < 1e-6) {
    if (angle) *angle = CalcAngle(&centre, &T);
    if (radius) *radius = r0;
    return true;
  }
  const double e2 = R * R - x * x;
  if (!(e2 > 0)) return false;
  const sPoint T0 = GetArmApproachControlPoint(junction, arm);
  // The quadratic curve from p past the control point through the centre at
  // parameter k: the first of its end points that comes inside half the
  // outside radius gives the target's bearing.
  sPoint previous{p->x, p->y, 0};
  bool haveBest = false;
  sPoint best{};
  double bestMeasure = 0;
  for (int32_t step = 0; step <= 13; ++step) {
    const double k = 0.9 - 0.03 * step;
    if (k < 0.5) break;
    const sPoint Q = QuadBezier3rdControlPoint(p, &T0, &centre, k);
    const double measure = Distance2DSQRD(&Q, &centre) - r0 * r0;
    if (measure < 0) {
      sPoint points[2]{};
      bool onSegment[2] = {false, false};
      const int32_t n = IntersectLineAndCircle(&previous, &Q, &centre, r0, points, onSegment);
      if (n <= 0) break;
      const sPoint& X = onSegment[0] || n == 1 ? points[0] : points[1];
      if (angle) *angle = CalcAngle(&centre, &X);
      if (radius) *radius = r0;
      return true;
    }
    if (!haveBest || measure < bestMeasure) {
      haveBest = true;
      best = Q;
      bestMeasure = measure;
    }
    previous = Q;
  }
  if (!haveBest) return false;
  if (angle) *angle = CalcAngle(&centre, &best);
  if (radius) *radius = Distance2D(&centre, &best);
  return true;
}
