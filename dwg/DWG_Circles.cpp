#include "dwg/DWG_Circles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib_geom.h"

namespace {
constexpr double kParallelAngle = 1e-11;    // angles this close give parallel (or vertical) lines
constexpr double kParallelNudge = 1e-10;    // how far each parallel line is turned
constexpr double kOnCentre = 1e-6;          // a point this close to the centre in x and y is on it
constexpr double kInALine = 1e-12;          // three points whose angle's sine is below this lie in a line
constexpr double kOnePlace = 1e-9;          // two points closer than this part of the largest distance coincide

// The mid point of a chord and the direction of its perpendicular bisector.
void Bisector(const sPoint* a, const sPoint* b, sPoint* mid, double* angle) {
  *mid = sPoint{(a->x + b->x) / 2.0, (a->y + b->y) / 2.0, 0.0};
  *angle = modAngle(std::atan2(a->y - b->y, a->x - b->x) + kHalfPi);
}
}  // namespace

namespace {

// PtAndAngleIntersection with the tangents of the angles the last
// intersection worked with (nudged or not; NaN where not worked out) taken
// from `tangents` where an angle is one of them, and this one's left there
// in their place.
void IntersectLines(const sPoint* P1, double P1SlopeAngle, const sPoint* P2, double P2SlopeAngle,
                    sPoint* Intersection, Circle3PRun::Tangents* tangents) {
  double a1 = P1SlopeAngle;
  double a2 = P2SlopeAngle;
  if (std::fabs(a1 - a2) < kParallelAngle || std::fabs(a1 - modAngle(a2 + kPi)) < kParallelAngle) {
    if (a1 > a2) {
      a1 += kParallelNudge;
      a2 -= kParallelNudge;
    } else {
      a1 -= kParallelNudge;
      a2 += kParallelNudge;
    }
  }
  auto hit = [&](double a, int32_t k) {
    return tangents && !std::isnan(tangents->Slope[k]) &&
           std::bit_cast<uint64_t>(tangents->Angle[k]) == std::bit_cast<uint64_t>(a);
  };
  auto tangent = [&](double a) {
    return hit(a, 0) ? tangents->Slope[0] : hit(a, 1) ? tangents->Slope[1] : std::tan(a);
  };
  double m1 = std::numeric_limits<double>::quiet_NaN(), m2 = m1;
  double x, y;
  if (std::fabs(std::fabs(a1) - kHalfPi) < kParallelAngle) {
    x = P1->x;
    m2 = tangent(a2);
    y = x * m2 + (P2->y - P2->x * m2);
  } else if (std::fabs(std::fabs(a2) - kHalfPi) < kParallelAngle) {
    x = P2->x;
    m1 = tangent(a1);
    y = x * m1 + (P1->y - P1->x * m1);
  } else {
    m1 = tangent(a1);
    m2 = tangent(a2);
    const double c1 = P1->y - P1->x * m1;
    const double c2 = P2->y - P2->x * m2;
    x = (c2 - c1) / (m1 - m2);
    y = x * m1 + c1;
  }
  *Intersection = sPoint{x, y, 0.0};
  if (tangents) *tangents = {{a1, a2}, {m1, m2}};
}

bool SamePlace(const sPoint& a, const sPoint& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y);
}

}  // namespace

void PtAndAngleIntersection(const sPoint* P1, double P1SlopeAngle, const sPoint* P2, double P2SlopeAngle,
                            sPoint* Intersection) {
  IntersectLines(P1, P1SlopeAngle, P2, P2SlopeAngle, Intersection, nullptr);
}

void Circle3PCenter(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center) {
  sPoint mid12, mid23;
  double angle12, angle23;
  Bisector(P1, P2, &mid12, &angle12);
  Bisector(P2, P3, &mid23, &angle23);
  PtAndAngleIntersection(&mid12, angle12, &mid23, angle23, Center);
}

double Circle3PRadiusSQRD(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center) {
  sPoint centre;
  Circle3PCenter(P1, P2, P3, &centre);
  if (Center) *Center = centre;
  return Distance2DSQRD(P1, &centre);
}

double Circle3PRadiusSQRD(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center, Circle3PRun* run) {
  if (!run) return Circle3PRadiusSQRD(P1, P2, P3, Center);
  sPoint mid12, mid23;
  double angle12, angle23;
  if (run->Known && SamePlace(run->From, *P1) && SamePlace(run->To, *P2)) {
    mid12 = run->Mid;
    angle12 = run->Angle;
  } else {
    Bisector(P1, P2, &mid12, &angle12);
  }
  Bisector(P2, P3, &mid23, &angle23);
  sPoint centre;
  IntersectLines(&mid12, angle12, &mid23, angle23, &centre, &run->Last);
  run->Known = true;
  run->From = *P2;
  run->To = *P3;
  run->Mid = mid23;
  run->Angle = angle23;
  if (Center) *Center = centre;
  return Distance2DSQRD(P1, &centre);
}

double Circle3PRadius(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center) {
  return std::sqrt(Circle3PRadiusSQRD(P1, P2, P3, Center));
}

bool CircleThrough3Points(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center, double* Radius) {
  if (!P1 || !P2 || !P3) return false;
  const double ux = P2->x - P1->x, uy = P2->y - P1->y;
  const double vx = P3->x - P1->x, vy = P3->y - P1->y;
  const double u = std::hypot(ux, uy);
  const double v = std::hypot(vx, vy);
  const double w = std::hypot(P3->x - P2->x, P3->y - P2->y);
  // Two points on one place (to rounding, against the largest distance), or
  // all three in a line (the sine of the angle at P1), have no circle.
  const double largest = std::max(u, std::max(v, w));
  if (!(largest > 0.0) || std::min(u, std::min(v, w)) <= kOnePlace * largest) return false;
  if (std::fabs(ux * vy - uy * vx) <= kInALine * u * v) return false;
  sPoint centre;
  const double radius = Circle3PRadius(P1, P2, P3, &centre);
  if (!std::isfinite(radius) || !(radius > 0.0) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
    return false;
  if (Center) *Center = centre;
  if (Radius) *Radius = radius;
  return true;
}

void Circle2PAndTangentCenter(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center) {
  sPoint mid;
  double bisector;
  Bisector(P1, P2, &mid, &bisector);
  PtAndAngleIntersection(P2, modAngle(P2Tangent + kHalfPi), &mid, bisector, Center);
}

double Circle2PAndTangentRadiusSQRD(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center) {
  sPoint centre;
  Circle2PAndTangentCenter(P1, P2, P2Tangent, &centre);
  if (Center) *Center = centre;
  return Distance2DSQRD(P1, &centre);
}

double Circle2PAndTangentRadius(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center) {
  return std::sqrt(Circle2PAndTangentRadiusSQRD(P1, P2, P2Tangent, Center));
}

int32_t CircleIntersect(const sPoint* c1, double r1, const sPoint* c2, double r2, double centre_to_centre,
                        sPoint* i1, sPoint* i2) {
  const double d = centre_to_centre > 0.0 ? centre_to_centre : Distance2D(c1, c2);
  if (d >= r1 + r2) return 0;  // apart, or touching from outside
  if (d < std::fabs(r1 - r2)) return 0;
  // Two circles on one centre have no crossing to divide by.
  if (!(d > 0.0)) return 0;
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
  const double h = std::sqrt(std::fmax(0.0, r1 * r1 - a * a));
  const sPoint m{c1->x + a * (c2->x - c1->x) / d, c1->y + a * (c2->y - c1->y) / d, 0.0};
  const double theta = std::atan2(c2->y - c1->y, c2->x - c1->x);
  VectorEnd(&m, h, std::fmod(theta + kHalfPi, kTwoPi), i1);
  VectorEnd(&m, h, std::fmod(theta - kHalfPi, kTwoPi), i2);
  return 1;
}

int32_t LineToCircleIntersect(const sPoint* centre, double radius, const sPoint* p1, double angle, sPoint* intersect,
                              double* tangent_angle) {
  sPoint foot;
  if (CalcBearingsIntersectionPt(p1, angle, centre, angle + kHalfPi, &foot) != 0) return 0;
  const double d2 = Distance2DSQRD(centre, &foot);
  if (d2 > radius * radius) return 0;
  sPoint point;
  VectorEnd(&foot, -std::sqrt(radius * radius - d2), angle, &point);
  point.z = 0.0;
  if (intersect) *intersect = point;
  if (tangent_angle) {
    double bearing = 0.0;
    CalcBearing(centre, &point, &bearing);
    *tangent_angle = modAngle(bearing - kHalfPi);
  }
  return 1;
}

double PointInCircle(const sPoint* centre, double radius, const sPoint* p1) {
  if (!centre || !p1) return 2.0 * radius;
  const double dx = std::fabs(centre->x - p1->x);
  const double dy = std::fabs(centre->y - p1->y);
  if (dx <= kOnCentre && dy <= kOnCentre) return -kOnCentre;
  if (dx < kOnCentre) return dy - radius;
  if (dy < kOnCentre) return dx - radius;
  return dx / std::sin(std::atan2(dx, dy)) - radius;
}
