// The deflection constructions of an arm's approach onto the roundabout.
#include "jtn/JTN_Deflection.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Vectors.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Heights play no part in the constructions: Sub, Add and LeftNormal work on x and y and return z
// as 0.
sPoint Sub(const sPoint& a, const sPoint& b) { return sPoint{a.x - b.x, a.y - b.y, 0}; }
sPoint Add(const sPoint& a, double s, const sPoint& v) { return sPoint{a.x + s * v.x, a.y + s * v.y, 0}; }
double Dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }
sPoint LeftNormal(const sPoint& v) { return sPoint{-v.y, v.x, 0}; }
// A vector without length gives the zero vector instead of a division by zero, so a point moved
// along it stays where it is.
sPoint UnitVec(const sPoint& v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? sPoint{v.x / l, v.y / l, 0} : sPoint{};
}
double Length2(const sPoint& v) { return v.x * v.x + v.y * v.y; }

// The foot of c on the line through p along v.
sPoint Foot(const sPoint& p, const sPoint& v, const sPoint& c) {
  // Dividing by the squared length lets v have any length; without a direction p itself is the
  // answer.
  const double vv = Length2(v);
  if (!(vv > 0)) return p;
  return Add(p, Dot(Sub(c, p), v) / vv, v);
}

}  // namespace

// The result is a distance from the centre, not an arc length. The half chord at offset b in a
// circle of radius r is lengthened by c, and the end of that longer line is measured from the
// centre again. With r = 5, b = 3 and c = 4 the half chord is 4, lengthened 8, and the result
// sqrt(64 + 9) = 8.54; with c = 0 it is r.
double ArcLengthFromOffset(double r, double b, double c) {
  const double bb = std::min(b, r);
  return std::sqrt(std::pow(std::sqrt(std::max(r * r - bb * bb, 0.0)) + c, 2) + bb * bb);
}

// Finds the point at distance b from p that lies a to the left of the line through p along d (to
// the right for a negative a) and behind p. d must have unit length, or both distances are scaled.
// With p at the origin, d = (1, 0), a = 3 and b = 5, e is 4 and q is (-4, 3). An offset as large
// as b has no such point, and q is left as it was.
bool DeflectionPointFromOffset(double a, const sPoint* d, const sPoint* p, double b, sPoint* q) {
  if (!d || !p || !q) return false;
  const double e2 = b * b - a * a;
  if (!(e2 > 0)) return false;
  const double e = std::sqrt(e2);
  const sPoint n = LeftNormal(*d);
  *q = sPoint{p->x - e * d->x + a * n.x, p->y - e * d->y + a * n.y, 0};
  return true;
}

// The arc leaves p0 along u and meets the circle (c, a) at a right angle, so that at t it points
// straight at c. With p0 = (0, 0), u = (1, 0), c = (10, 5) and a = 5, r is 10, the centre g is (0,
// 10) and t is (6, 2), where the radius (-6, 8) is square to the way to c, (4, 3). u must have
// unit length for the straight case. The outputs may be null and are written only on success.
bool ConstructArcTangentToLineAndCircle(const sPoint* p0, const sPoint* u, const sPoint* c, double x, double a,
                                        double tolerance, sPoint* g, double* rho, sPoint* t, double* q, bool* onLine) {
  if (!p0 || !u || !c) return false;
  // A line without a direction has no foot to project the centre onto.
  if (!(Length2(*u) > 0)) return false;
  sPoint G{}, T{}, w{};
  double r = 0;
  const sPoint P0{p0->x, p0->y, 0};
  // F splits the way from p0 to c: m is how far c lies beside the approach line, k how far along
  // it.
  const sPoint F = Foot(P0, LeftNormal(*u), *c);
  const double m2 = Length2(Sub(F, P0));
  const double m = std::sqrt(m2);
  const double k2 = Length2(Sub(F, *c));
  bool line = false;
  // With c on the line the radius would be a division by nearly zero, so the approach runs
  // straight to the point a short of c. G and r then stay 0, and a caller has to look at onLine
  // before using them.
  if (m2 <= tolerance * tolerance) {
    line = true;
    T = sPoint{c->x - a * u->x, c->y - a * u->y, 0};
    w = LeftNormal(*u);
  } else {
    // This follows from the right angle: the squared distance between the centres must be r^2 +
    // a^2. r is negative when p0 lies inside the circle (c, a), hence the absolute value in the
    // intersection below.
    r = (m2 + k2 - a * a) / (2 * m);
    w = UnitVec(Sub(F, P0));
    G = Add(P0, r, w);
    sPoint points[2]{};
    const int32_t n = IntersectCircleAndCircle(c, a, &G, std::fabs(r), points);
    if (n <= 0) return false;
    // Of the two crossings the one nearer p0 is taken, the first on a tie.
    T = n == 1 || Distance2DSQRD(&points[0], &P0) <= Distance2DSQRD(&points[1], &P0) ? points[0] : points[1];
    T.z = 0;
  }
  // How far the meeting point may move sideways: the circle (H, f) leaves
  // p0 along the line (H = p0 + f w) towards the circle (c, x), its radius
  // f = (m2 + k2 - x^2) / (2 x + m); S, the point at f / (f + x) of the way
  // from H to c, bounds the deflection. On a radial approach (m = 0) the
  // circle just touches (c, x) there. q is S's distance from the line
  // through t and c, the line the undeflected approach runs on into the
  // centre (not the chord t-c: S may lie beyond c).
  double sideways = 0;
  if (2 * x + m > 0) {
    const double f = (m2 + k2 - x * x) / (2 * x + m);
    const sPoint H = Add(F, f - m, w);
    const sPoint S = f + x != 0 ? Add(H, f / (f + x), Sub(*c, H)) : H;
    const sPoint along = Sub(T, *c);
    const double l = std::sqrt(Length2(along));
    const sPoint fromC = Sub(S, *c);
    sideways = l > 0 ? std::fabs(along.x * fromC.y - along.y * fromC.x) / l : std::sqrt(Length2(fromC));
  }
  if (g) *g = G;
  if (rho) *rho = r;
  if (t) *t = T;
  if (q) *q = sideways;
  if (onLine) *onLine = line;
  return true;
}

// Without a deflection the arc is the one that points at the centre. With one, the meeting point
// is moved sideways on the circle of radius a and a new arc is laid through p0 and that point,
// still leaving p0 along u. b is the radius of the circle that bounds the deflection.
bool ConstructArmDeflectionArcs(const sPoint* p0, const sPoint* u, const sPoint* c, double a, double b, double f,
                                double tolerance, sPoint* centre, double* radius, sPoint* d, sPoint* direction,
                                double* limit, bool* onLine) {
  sPoint G{}, T{};
  double rho = 0, q = 0;
  bool line = false;
  if (!ConstructArcTangentToLineAndCircle(p0, u, c, b, a, tolerance, &G, &rho, &T, &q, &line)) return false;
  // limit is read and written: it comes back lowered to the bound found here, even when a later
  // step fails.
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
  // The size is capped and the sign kept: f = -3 with a cap of 2 gives -2.
  const double fc = std::min(std::fabs(f), std::fabs(cap)) * (f < 0 ? -1 : 1);
  sPoint D{};
  if (!DeflectionPointFromOffset(fc, &v, c, a, &D)) return false;
  const sPoint P0{p0->x, p0->y, 0};
  // w points from p0 towards the first arc's centre. A straight approach has no such centre, so
  // the side is chosen by the sign of f; the steps below swap it if D lies the other way.
  const sPoint w = !line ? UnitVec(Sub(G, P0)) : (f > 0 ? sPoint{u->y, -u->x, 0} : sPoint{-u->y, u->x, 0});
  const sPoint E = Foot(P0, w, D);
  const double A = std::sqrt(Length2(Sub(E, P0)));
  // D straight ahead of p0 would need an arc of infinite radius.
  if (!(A > 0)) return false;
  // This is the radius of the circle through p0 and D with its centre on the line p0-E: A = 2 and
  // a distance E-D of 4 give (16 - 4) / 4 + 2 = 5.
  double r = (Length2(Sub(E, D)) - A * A) / (2 * A) + A;
  // A foot outside the first arc's circle normally lies on the other side of p0, so the centre
  // goes there too and the radius turns negative.
  if (Length2(Sub(E, G)) > rho * rho) r = -r;
  sPoint C = Add(P0, r, w);
  // The centre must be as far from D as from p0. If it is not, the opposite side is taken; only
  // the centre changes, and the returned radius keeps its sign.
  if (std::fabs(std::sqrt(Length2(Sub(D, C))) - std::fabs(r)) >= 0.001) C = Add(P0, -r, w);
  if (centre) *centre = C;
  if (radius) *radius = r;
  if (d) *d = D;
  // The tangent construction's direction: a straight on from D along it
  // stays the deflection's distance beside the centre.
  if (direction) *direction = v;
  return true;
}

// The result is a target in polar form, a bearing and a distance from the junction's centre,
// normally on the circle of half the outside radius.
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
  // k runs 0.90, 0.87 and so on down to 0.51.
  for (int32_t step = 0; step <= 13; ++step) {
    const double k = 0.9 - 0.03 * step;
    if (k < 0.5) break;
    const sPoint Q = QuadBezier3rdControlPoint(p, &T0, &centre, k);
    const double measure = Distance2DSQRD(&Q, &centre) - r0 * r0;
    if (measure < 0) {
      sPoint points[2]{};
      bool onSegment[2] = {false, false};
      // The crossing on the stretch from the previous end point to this one is preferred, so the
      // target lies where the series of end points enters the circle.
      const int32_t n = IntersectLineAndCircle(&previous, &Q, &centre, r0, points, onSegment);
      if (n <= 0) break;
      const sPoint& X = onSegment[0] || n == 1 ? points[0] : points[1];
      if (angle) *angle = CalcAngle(&centre, &X);
      if (radius) *radius = r0;
      return true;
    }
    // The end point nearest the centre is kept in case none comes inside; the radius returned is
    // then its own distance, not r0.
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

// Joins the arm's transition circle, laid beside p square to w, to a main arc that starts at z
// along d and touches a circle of radius x about the same centre. o is written before the main arc
// is found, so it can be changed although the result is false.
bool ConstructDeflectionCircle(Junction* junction, JunctionArm* arm, double x, const sPoint* w, const sPoint* p,
                               sPoint* o, const sPoint* z, const sPoint* d, sPoint* centre, sPoint* tangentPoint,
                               double* radius) {
  if (!junction || !arm || !w || !p || !o || !z || !d) return false;
  const double transition = arm->TransitionArcRadius;
  // The transition centre lies left of w when exactly one holds: the convention is other than 2,
  // or the deflection is positive; otherwise it lies right.
  const double s = (junction->HostData.DrivingConvention != 2) != (arm->Deflection > 0) ? 1.0 : -1.0;
  const sPoint n = UnitVec(sPoint{-w->y, w->x, 0});
  const sPoint O{p->x + transition * s * n.x, p->y + transition * s * n.y, 0};
  const sPoint Z{z->x, z->y, 0};
  // A start inside the transition circle leaves no room for the main arc.
  if (Distance2D(&Z, &O) < transition) return false;
  *o = O;
  const sPoint F = Foot(Z, LeftNormal(*d), O);
  const double v = std::sqrt(Length2(Sub(F, Z)));
  const sPoint& c = junction->Location;
  const sPoint farEnd = Add(Z, 1000 * CorvaldCadEntity::_1m(junction), UnitVec(*d));
  auto sameSideOfB = [&](const sPoint& a, const sPoint& b) {
    return SideOfLine(&Z, &farEnd, &a) == SideOfLine(&Z, &farEnd, &b);
  };
  const sPoint l10 = Add(c, 10 * CorvaldCadEntity::_1m(junction), *w);
  const int32_t g = SideOfLine(&c, &l10, &arm->DeviationPoint);
  const int32_t h = SideOfLine(&c, &l10, p);
  // By Pythagoras the first two terms are the squared distance from z to O. With v = 3, F-O = 4
  // and x = 2, u2 is 25 - 4 = 21.
  const double u2 = Length2(Sub(F, Z)) + Length2(Sub(F, O)) - x * x;
  double I = 1, r = 0;
  if (g == h) {
    I = sameSideOfB(c, O) ? 1 : -1;
    // For I = 1 the circles touch from outside: the numbers above give r = 21 / 10 = 2.1 and
    // centres 4.1 = r + x apart.
    r = u2 / (2 * (I * v + x));
  } else if (sameSideOfB(c, O)) {
    sPoint points[2]{};
    bool onLine[2] = {false, false};
    const int32_t met = IntersectLineAndCircle(&Z, &farEnd, &O, x, points, onLine);
    const bool misses = met <= 0 || (!onLine[0] && !onLine[1]);
    I = misses ? 1 : -1;
    r = u2 / (2 * I * (v - x));
  } else {
    r = u2 / (2 * (x + v));
  }
  // Catches a zero divisor, as when v equals x in the middle case.
  if (!std::isfinite(r)) return false;
  const sPoint C = Add(Z, I * r, UnitVec(Sub(F, Z)));
  sPoint points[2]{};
  const int32_t met = IntersectCircleAndCircle(&O, x, &C, std::fabs(r), points);
  if (met <= 0) return false;
  const sPoint T = met == 1 || Distance2DSQRD(&points[0], &Z) <= Distance2DSQRD(&points[1], &Z) ? points[0] : points[1];
  if (centre) *centre = C;
  if (tangentPoint) *tangentPoint = sPoint{T.x, T.y, 0};
  if (radius) *radius = r;
  return true;
}

// Unlike the planar helpers this counts z as well; on a tie b is returned.
sPoint NearerPoint(const sPoint* p, const sPoint* a, const sPoint* b) {
  auto d2 = [&](const sPoint* q) {
    const double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    return dx * dx + dy * dy + dz * dz;
  };
  return d2(a) < d2(b) ? *a : *b;
}

namespace {

// The straight section's length from the construction triangle.
double TriangleStraight(const JunctionArm* arm) {
  const bool triangle = arm->ExtendStraightSection && (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2);
  return triangle ? arm->ConstructionTriangleLength.Distance : 0.0;
}

}  // namespace

bool CalculateArmTargetPoint(Junction* junction, JunctionArm* arm, sPoint* point) {
  if (!junction || !arm || !point) return false;
  sPoint target{};
  double direction = 0;
  if (!GetArmDeviationPoint(junction, arm, &target, &direction)) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  // Beyond the outside radius there would be no chord to lengthen.
  const double e = std::clamp(arm->Deflection, -R, R);
  // The meeting circle is widened so that the arc ends earlier by the length of the straight
  // sections.
  const double l = ArcLengthFromOffset(R, e, TriangleStraight(arm) + arm->StraightSectionAdditionalLength);
  const sPoint u{std::cos(direction), std::sin(direction), 0};
  sPoint T{};
  if (!ConstructArcTangentToLineAndCircle(&target, &u, &junction->Location, R, l, CorvaldCadEntity::_1mm(junction),
                                          nullptr, nullptr, &T, nullptr, nullptr))
    return false;
  const sPLineVertex* last = arm->AdjustedAlignment.LastVertex;
  if (!last) return false;
  const sPoint towards = UnitVec(Sub(junction->Location, T));
  *point = sPoint{last->x + R / 4 * towards.x, last->y + R / 4 * towards.y, 0};
  return true;
}

bool GetArmAlignmentStart(Junction* junction, JunctionArm* arm, sPoint* point, sPoint* straightEnd) {
  if (!junction || !arm || !point) return false;
  const sPLineVertex* last = arm->AdjustedAlignment.LastVertex;
  if (!last) return false;
  const sPoint V{last->x, last->y, 0};
  const double S = TriangleStraight(arm);
  // Without a straight section both results are the last vertex, and a single vertex is enough;
  // otherwise the one before it is needed for the direction.
  if (!(S + arm->StraightSectionAdditionalLength > 0)) {
    *point = V;
    if (straightEnd) *straightEnd = V;
    return true;
  }
  const sPLineVertex* before = last->Previous;
  if (!before) return false;
  const sPoint back = UnitVec(sPoint{before->x - V.x, before->y - V.y, 0});
  *point = Add(V, GetArmStraightSectionLength(arm), back);
  if (straightEnd) *straightEnd = Add(V, S, back);
  return true;
}

// Measures how far a lies beside the line that points at the centre, then corrects the value once
// with the point that recompute returns for it.
bool ArmDeflectionFromApproach(Junction* junction, const sPoint* a, const sPoint* base, const sPoint* direction,
                               ArmApproachRecompute recompute, void* context, double* deflection) {
  if (!junction || !a || !base || !direction || !deflection) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint& centre = junction->Location;
  sPoint T{};
  if (!ConstructArcTangentToLineAndCircle(base, direction, &centre, R, R, CorvaldCadEntity::_1mm(junction), nullptr,
                                          nullptr, &T, nullptr, nullptr))
    return false;
  const sPoint v = UnitVec(Sub(centre, T));
  const sPoint A{a->x, a->y, 0};
  const sPoint foot = Foot(centre, v, A);
  const sPoint offset = Sub(A, foot);
  double d = std::sqrt(Length2(offset));
  // Left of the direction to the centre is positive, the sign convention of
  // DeflectionPointFromOffset.
  if (v.x * offset.y - v.y * offset.x < 0) d = -d;
  sPoint A2{};
  if (recompute && recompute(context, d, &A2)) {
    const sPoint moved = Sub(A2, A);
    const double m = std::sqrt(Length2(moved));
    // Differences up to 20 mm are accepted as they are.
    if (m > 20 * CorvaldCadEntity::_1mm(junction)) {
      const sPoint toCentre = Sub(centre, A);
      // A recomputed point to the right of a means too little deflection: d = 3 with a point 0.5
      // to the right becomes 3.5, and 2.5 with one to the left.
      d += toCentre.x * moved.y - toCentre.y * moved.x < 0 ? m : -m;
    }
  }
  *deflection = d;
  return true;
}

bool RebuildArmAlignmentAfterRead(Junction* junction, JunctionArm* arm, double p1, double p2, double* deflection) {
  if (!junction || !arm || !deflection) return false;
  sPoint points[3]{};
  // The first pass runs without a deflection; its three points serve as the measured point, the
  // base and the direction.
  if (!CalculateArmApproachPoints(junction, arm, p1, p2, points, nullptr)) return false;
  struct Context {
    Junction* junction;
    JunctionArm* arm;
    double p1, p2;
  } context{junction, arm, p1, p2};
  // The lambda captures nothing and gets its data through the context pointer, which is valid only
  // during this call. When it fails, the first measurement stands uncorrected.
  auto recompute = [](void* c, double d, sPoint* out) {
    auto* x = static_cast<Context*>(c);
    sPoint again[3]{};
    if (!CalculateArmApproachPoints(x->junction, x->arm, x->p1, x->p2, again, &d)) return false;
    *out = again[0];
    return true;
  };
  return ArmDeflectionFromApproach(junction, &points[0], &points[1], &points[2], recompute, &context, deflection);
}
