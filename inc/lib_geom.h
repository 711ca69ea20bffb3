#pragma once
// The angle, vector, distance and intersection helpers that every module
// computes with, inline so that the engine and both extensions compile them
// alike.
//
// Conventions shared by the whole system:
// - angles are radians from +x towards +y (the sense of atan2); modAngle
//   brings them into [-pi, pi], and both ends can occur;
// - a whole-circle bearing (WCB) is degrees from +y towards +x, in [0, 360);
// - a bearing line is given by a base point and a direction; where a second
//   point is needed it lies kBearingLineLength from the base (ahead for
//   distances and nearest points, behind for intersections);
// - degenerate cases are exact comparisons; only the intersections carry
//   tolerances (kVanishingDeterminant, kSlopeTolerance);
// - CalcIntersectionPt / CalcBearingsIntersectionPt return 0 when found and
//   1 when parallel; LinesIntersect / LinesIntersectWithinLength return 1
//   when found (and accepted) and 0 otherwise.
// Only CalcAngle and ChordLength accept null points; outputs are required
// unless named optional.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "FollowPts.h"
#include "lib_dwg.h"

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kHalfPi = 0.5 * std::numbers::pi;
inline constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
inline constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

inline constexpr double kBearingLineLength = 100000.0;  // second point of a bearing line
inline constexpr double kVanishingDeterminant = 1e-20;  // parallel lines in the determinant forms
inline constexpr double kSlopeTolerance = 1e-11;        // vertical lines, equal slopes, range slack

// Polar form: length and angle; the two further values are set to 0 by every
// conversion here.
struct sPolarPoint {
  double length;
  double angle;
  double reserved1;
  double reserved2;
};

// ---------------------------------------------------------------- angles

inline double modAngle(double angle) {
  // fmod(angle, 2 pi) without the division where it is not needed: below
  // 2 pi the remainder is the angle itself, and below 4 pi it is one exact
  // subtraction of 2 pi (the operands lie within a factor of two), keeping
  // the angle's sign on a zero as fmod does.
  double r;
  const double size = std::fabs(angle);
  if (size < kTwoPi)
    r = angle;
  else if (size < 2.0 * kTwoPi)
    r = std::copysign(size - kTwoPi, angle);
  else
    r = std::fmod(angle, kTwoPi);
  if (r > kPi) r -= kTwoPi;
  if (r < -kPi) r += kTwoPi;
  return r;
}

inline double CalcAngle(const sPoint* from, const sPoint* to) {
  if (!from || !to) return 0.0;
  return std::atan2(to->y - from->y, to->x - from->x);
}

inline int32_t CalcBearing(const sPoint* From, const sPoint* To, double* Bearing) {
  *Bearing = std::atan2(To->y - From->y, To->x - From->x);
  return 1;
}

// The signed angle from angle1 to angle2, taken across the +-pi cut when the
// two lie on either side of it; the inputs are not normalised first.
inline double CalcIncludedAngle(double angle1, double angle2) {
  if (angle1 >= kHalfPi && angle2 <= -kHalfPi)
    angle2 += kTwoPi;
  else if (angle2 >= kHalfPi && angle1 <= -kHalfPi)
    angle1 += kTwoPi;
  return angle2 - angle1;
}

inline double CalcIncludedAngleWithCenter(const sPoint* p1, const sPoint* p2, const sPoint* centre) {
  return CalcIncludedAngle(std::atan2(p1->y - centre->y, p1->x - centre->x),
                           std::atan2(p2->y - centre->y, p2->x - centre->x));
}

// The sweep from Angle1 through increasing angles to Angle2, in [0, 2 pi].
// (The name is historical: the sweep runs counter-clockwise.)
inline double ClockWiseAngleBetween(double Angle1, double Angle2) {
  if (Angle1 == Angle2) return 0.0;
  const double a = modAngle(Angle1) + kPi;
  const double b = modAngle(Angle2) + kPi;
  return a <= b ? b - a : kTwoPi - (a - b);
}

// 1 when TestAngle lies on the sweep from Angle1 through increasing angles to
// Angle2 (ends included when they match exactly).
inline int32_t ClockWiseAngleInside(double Angle1, double Angle2, double TestAngle) {
  if (TestAngle == Angle1 || TestAngle == Angle2) return 1;
  const double a = modAngle(Angle1) + kPi;
  const double b = modAngle(Angle2) + kPi;
  const double c = modAngle(TestAngle) + kPi;
  if (a <= b) return (a < c && c < b) ? 1 : 0;
  return (c >= a || c <= b) ? 1 : 0;
}

inline double ClockWiseMidAngle(double Angle1, double Angle2) {
  return modAngle(Angle1 + ClockWiseAngleBetween(Angle1, Angle2) / 2.0);
}

inline double MidAngle(double Angle1, double Angle2) {
  const double a = modAngle(Angle1);
  const double b = modAngle(Angle2);
  const double m = (a + b) / 2.0;
  if ((a > kHalfPi && b < -kHalfPi) || (b > kHalfPi && a < -kHalfPi)) return modAngle(m + kPi);
  return m;
}

namespace geom_detail {
inline double RoundAngleToStep(double angleIn, double stepDegrees) {
  const double steps = std::trunc(0.5 + angleIn * kRadiansToDegrees / stepDegrees);
  return steps * stepDegrees * kDegreesToRadians;
}
}  // namespace geom_detail

inline double RoundAngleTo30Degrees(double AngleIn) { return geom_detail::RoundAngleToStep(AngleIn, 30.0); }
inline double RoundAngleTo45Degrees(double AngleIn) { return geom_detail::RoundAngleToStep(AngleIn, 45.0); }
inline double RoundAngleTo90Degrees(double AngleIn) { return geom_detail::RoundAngleToStep(AngleIn, 90.0); }

// Maths angle (radians) to whole-circle bearing (degrees).
inline double R2WCB(double angle) {
  double b = modAngle(ClockWiseAngleBetween(angle, kHalfPi)) * kRadiansToDegrees;
  if (b < 0.0) b += 360.0;
  return b;
}

// Whole-circle bearing (degrees) to maths angle (radians).
inline double WCB2R(double degrees) { return modAngle(kHalfPi - degrees * kPi / 180.0); }

inline double PointToPolarAngleXY(const sPoint* pt) { return std::atan2(pt->y, pt->x); }

// ------------------------------------------------------- vectors and polars

inline void VectorEnd(const sPoint* start_point, double length, double angle, sPoint* end_point) {
  const double z = start_point->z;
  end_point->x = start_point->x + length * std::cos(angle);
  end_point->y = start_point->y + length * std::sin(angle);
  end_point->z = z;
}

inline void VectorEndFromOrigin(double length, double angle, sPoint* end_point) {
  end_point->x = length * std::cos(angle);
  end_point->y = length * std::sin(angle);
  end_point->z = 0.0;
}

// The point reached by running `length` along the circle from start_angle,
// clockwise when asked; a radius <= 0 moves no angle.
inline void ArcVectorEnd(const sPoint* centre_point, double radius, double start_angle, int32_t clockwise,
                         double length, sPoint* end_point) {
  const double d = radius > 0.0 ? length / radius : 0.0;
  const double angle = clockwise ? start_angle - d : start_angle + d;
  VectorEnd(centre_point, radius, angle, end_point);
}

inline void OffsetPolarToPoint2D(const sPoint* basePt, double angle, const sPolarPoint* pp, sPoint* pt) {
  const double a = angle + pp->angle;
  pt->x = basePt->x + pp->length * std::cos(a);
  pt->y = basePt->y + pp->length * std::sin(a);
  pt->z = 0.0;
}

inline void PointToPolar(const sPoint* pt, sPolarPoint* pp) {
  pp->length = std::sqrt(pt->x * pt->x + pt->y * pt->y);
  pp->angle = std::atan2(pt->y, pt->x);
  pp->reserved1 = 0.0;
  pp->reserved2 = 0.0;
}

inline double PointToPolarLengthXY(const sPoint* pt) { return std::sqrt(pt->x * pt->x + pt->y * pt->y); }

inline void PolarToPoint2D(const sPolarPoint* pp, sPoint* pt) {
  pt->x = pp->length * std::cos(pp->angle);
  pt->y = pp->length * std::sin(pp->angle);
  pt->z = 0.0;
}

inline void XYZToPoint(double x, double y, double z, sPoint* out) {
  out->x = x;
  out->y = y;
  out->z = z;
}

inline void XYZToPolar(double x, double y, double z, sPolarPoint* out) {
  const sPoint p{x, y, z};
  PointToPolar(&p, out);
}

inline void CopyPoint(const sPoint* from, sPoint* to) { *to = *from; }
inline void CopyPolar(const sPolarPoint* from, sPolarPoint* to) { *to = *from; }
inline void ZeroPoint(sPoint* out) { *out = sPoint{0.0, 0.0, 0.0}; }
inline void ZeroPolar(sPolarPoint* out) { *out = sPolarPoint{0.0, 0.0, 0.0, 0.0}; }

inline int32_t CalcMidPt(const sPoint* p1, const sPoint* p2, sPoint* MidPt) {
  const sPoint m{(p1->x + p2->x) / 2.0, (p1->y + p2->y) / 2.0, (p1->z + p2->z) / 2.0};
  *MidPt = m;
  return 1;
}

// Rotates the point in plan about BasePoint; the result's z is 0.
inline void RotatePoint(sPoint* Point, const sPoint* BasePoint, double Angle) {
  const double dx = Point->x - BasePoint->x;
  const double dy = Point->y - BasePoint->y;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double a = std::atan2(dy, dx) + Angle;
  Point->x = BasePoint->x + r * std::cos(a);
  Point->y = BasePoint->y + r * std::sin(a);
  Point->z = 0.0;
}

// Block-insert transform: origin to insert point, scaled and rotated in
// plan; the result's z is the insert point's.
inline void TranslatePoint(sPoint* Point, const sPoint* OriginPoint, const sPoint* InsertPoint, double ScaleX,
                           double ScaleY, double ScaleZ, double RotationAngleXY) {
  const sPoint origin{0.0, 0.0, 0.0};
  Point->x -= OriginPoint->x;
  Point->y -= OriginPoint->y;
  Point->z -= OriginPoint->z;
  Point->x *= ScaleX;
  Point->y *= ScaleY;
  RotatePoint(Point, &origin, RotationAngleXY);
  Point->x += InsertPoint->x;
  Point->y += InsertPoint->y;
  Point->z += InsertPoint->z;
}

// The inverse of TranslatePoint; the result's z is the origin point's. The
// scales must be non-zero.
inline void ReverseTranslatePoint(sPoint* Point, const sPoint* OriginPoint, const sPoint* InsertPoint,
                                  double ScaleX, double ScaleY, double ScaleZ, double RotationAngleXY) {
  const sPoint origin{0.0, 0.0, 0.0};
  Point->x -= InsertPoint->x;
  Point->y -= InsertPoint->y;
  Point->z -= InsertPoint->z;
  RotatePoint(Point, &origin, -RotationAngleXY);
  Point->x /= ScaleX;
  Point->y /= ScaleY;
  Point->x += OriginPoint->x;
  Point->y += OriginPoint->y;
  Point->z += OriginPoint->z;
}

// -------------------------------------------------------------- distances

inline double Distance2DSQRD(const sPoint* p1, const sPoint* p2) {
  const double dx = p2->x - p1->x;
  const double dy = p2->y - p1->y;
  return dx * dx + dy * dy;
}
inline double Distance2D(const sPoint* p1, const sPoint* p2) { return std::sqrt(Distance2DSQRD(p1, p2)); }

inline double ChordLength(const sPoint* p1, const sPoint* p2) {
  if (!p1 || !p2) return 0.0;
  return Distance2D(p1, p2);
}

inline double Distance3DSQRD(const sPoint* p1, const sPoint* p2) {
  const double dx = p2->x - p1->x;
  const double dy = p2->y - p1->y;
  const double dz = p2->z - p1->z;
  return dx * dx + dy * dy + dz * dz;
}
inline double Distance(const sPoint* p1, const sPoint* p2) { return std::sqrt(Distance3DSQRD(p1, p2)); }

// Squared plan distance from pointp to the line pointi-pointj, or to the
// segment when finite is set.
inline double DistanceToLine2DSQRD(const sPoint* pointi, const sPoint* pointj, int32_t finite,
                                   const sPoint* pointp) {
  if (pointi->x == pointj->x && pointi->y == pointj->y) return Distance2DSQRD(pointi, pointp);
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  const double px = pointp->x - pointi->x;
  const double py = pointp->y - pointi->y;
  if (finite) {
    if (dx * px + dy * py <= 0.0) return px * px + py * py;
    const double qx = pointp->x - pointj->x;
    const double qy = pointp->y - pointj->y;
    if (dx * qx + dy * qy >= 0.0) return qx * qx + qy * qy;
  }
  const double cross = dx * py - dy * px;
  return cross * cross / (dx * dx + dy * dy);
}

inline double DistanceToLine3DSQRD(const sPoint* pointi, const sPoint* pointj, int32_t finite,
                                   const sPoint* pointp) {
  if (pointi->x == pointj->x && pointi->y == pointj->y && pointi->z == pointj->z)
    return Distance3DSQRD(pointi, pointp);
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  const double dz = pointj->z - pointi->z;
  const double px = pointp->x - pointi->x;
  const double py = pointp->y - pointi->y;
  const double pz = pointp->z - pointi->z;
  if (finite) {
    if (dx * px + dy * py + dz * pz <= 0.0) return px * px + py * py + pz * pz;
    const double qx = pointp->x - pointj->x;
    const double qy = pointp->y - pointj->y;
    const double qz = pointp->z - pointj->z;
    if (dx * qx + dy * qy + dz * qz >= 0.0) return qx * qx + qy * qy + qz * qz;
  }
  const double cx = dy * pz - dz * py;
  const double cy = dz * px - dx * pz;
  const double cz = dx * py - dy * px;
  return (cx * cx + cy * cy + cz * cz) / (dx * dx + dy * dy + dz * dz);
}

// Distance from Pt to the segment StartPt-EndPt.
inline double DistanceToLine2D(const sPoint* Pt, const sPoint* StartPt, const sPoint* EndPt) {
  return std::sqrt(DistanceToLine2DSQRD(StartPt, EndPt, 1, Pt));
}
inline double DistanceToLine3D(const sPoint* Pt, const sPoint* StartPt, const sPoint* EndPt) {
  return std::sqrt(DistanceToLine3DSQRD(StartPt, EndPt, 1, Pt));
}

inline double DistanceToBearingSQRD(const sPoint* BasePoint, double Angle, const sPoint* Target) {
  sPoint ahead;
  VectorEnd(BasePoint, kBearingLineLength, Angle, &ahead);
  return DistanceToLine2DSQRD(BasePoint, &ahead, 0, Target);
}
inline double DistanceToBearing(const sPoint* BasePoint, double Angle, const sPoint* Target) {
  return std::sqrt(DistanceToBearingSQRD(BasePoint, Angle, Target));
}

inline double DistanceToRightAngleToBearingSQRD(const sPoint* BasePoint, double Angle, const sPoint* Target) {
  return DistanceToBearingSQRD(BasePoint, Angle + kHalfPi, Target);
}
inline double DistanceToRightAngleToBearing(const sPoint* BasePoint, double Angle, const sPoint* Target) {
  return std::sqrt(DistanceToRightAngleToBearingSQRD(BasePoint, Angle, Target));
}

// Side of c relative to the directed line a -> b: 1 counter-clockwise
// (left), -1 clockwise (right), 0 collinear. An exact sign test on the cross
// product: no tolerance, and a NaN reads as collinear.
inline int32_t SideOfLine(const sPoint* a, const sPoint* b, const sPoint* c) {
  const double cross = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
  if (cross > 0.0) return 1;
  if (cross < 0.0) return -1;
  return 0;
}
// The same against the bearing line through BasePoint.
inline int32_t SideOfBearing(const sPoint* BasePoint, double Angle, const sPoint* TestPoint) {
  sPoint ahead;
  VectorEnd(BasePoint, kBearingLineLength, Angle, &ahead);
  return SideOfLine(BasePoint, &ahead, TestPoint);
}

// The plan distance BasePoint -> TestPoint, negative when TestPoint lies
// behind the line at right angles to the bearing through BasePoint.
inline double Distance2DAlongBearing(const sPoint* BasePoint, double Angle, const sPoint* TestPoint) {
  const double d = Distance2D(BasePoint, TestPoint);
  return SideOfBearing(BasePoint, Angle + kHalfPi, TestPoint) <= 0 ? d : -d;
}

// ------------------------------------------------- point and line relations

// 1 when the foot of pointp lies on the segment pointi-pointj (ends included).
inline int32_t IsClosestPointWithinFiniteLine(const sPoint* pointi, const sPoint* pointj, const sPoint* pointp) {
  if (pointi->x == pointj->x && pointi->y == pointj->y)
    return (pointp->x == pointi->x && pointp->y == pointi->y) ? 1 : 0;
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  const double o = dx * (pointp->x - pointi->x) + dy * (pointp->y - pointi->y);
  const double g = dx * (pointp->x - pointj->x) + dy * (pointp->y - pointj->y);
  return (o >= 0.0 && g <= 0.0) ? 1 : 0;
}

inline int32_t IsClosestPointWithinFiniteLine3D(const sPoint* pointi, const sPoint* pointj,
                                                const sPoint* pointp) {
  if (pointi->x == pointj->x && pointi->y == pointj->y && pointi->z == pointj->z)
    return (pointp->x == pointi->x && pointp->y == pointi->y && pointp->z == pointi->z) ? 1 : 0;
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  const double dz = pointj->z - pointi->z;
  const double o = dx * (pointp->x - pointi->x) + dy * (pointp->y - pointi->y) + dz * (pointp->z - pointi->z);
  const double g = dx * (pointp->x - pointj->x) + dy * (pointp->y - pointj->y) + dz * (pointp->z - pointj->z);
  return (o >= 0.0 && g <= 0.0) ? 1 : 0;
}

// 1 when pointp does not lie beyond pointj in the direction pointi -> pointj.
inline int32_t IsPointAheadOfFiniteVectorLine(const sPoint* pointi, const sPoint* pointj, const sPoint* pointp) {
  if (pointi->x == pointj->x && pointi->y == pointj->y) return 1;
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  return dx * (pointp->x - pointj->x) + dy * (pointp->y - pointj->y) <= 0.0 ? 1 : 0;
}

inline int32_t PointOnLeftOfLine(const sPoint* Pt1, const sPoint* Pt2, const sPoint* Pt) {
  return modAngle(CalcAngle(Pt1, Pt) - CalcAngle(Pt1, Pt2)) >= 0.0 ? 1 : 0;
}

inline int32_t XOnLineGivenY(const sPoint* LineStartpt, const sPoint* LineEndpt, double Y, double* X) {
  const double y0 = LineStartpt->y;
  const double y1 = LineEndpt->y;
  if (y0 == y1 || Y < std::fmin(y0, y1) || Y > std::fmax(y0, y1)) return 0;
  *X = LineStartpt->x;
  if (LineEndpt->x != LineStartpt->x) {
    const double slope = (y1 - y0) / (LineEndpt->x - LineStartpt->x);
    *X += (Y - y0) / slope;
  }
  return 1;
}

namespace geom_detail {
// The y of the (infinite, non-vertical) line at x.
inline double LineYAtX(const sPoint* start, const sPoint* end, double x) {
  return start->y + (x - start->x) * (end->y - start->y) / (end->x - start->x);
}
}  // namespace geom_detail

inline int32_t YOnLineGivenX(const sPoint* LineStartpt, const sPoint* LineEndpt, double X, double* Y) {
  const double x0 = LineStartpt->x;
  const double x1 = LineEndpt->x;
  if (x0 == x1 || X < std::fmin(x0, x1) || X > std::fmax(x0, x1)) return 0;
  *Y = geom_detail::LineYAtX(LineStartpt, LineEndpt, X);
  return 1;
}

// The point of the line (or, with finite set, the segment) pointi-pointj
// nearest pointp. nearestpointOnLine (optional) is 1 when the foot lies
// strictly inside the segment.
inline void NearestPointOnLine(const sPoint* pointi, const sPoint* pointj, int32_t finite, const sPoint* pointp,
                               sPoint* nearestpoint, int32_t* nearestpointOnLine) {
  if (nearestpointOnLine) *nearestpointOnLine = 0;
  const double dx = pointj->x - pointi->x;
  const double dy = pointj->y - pointi->y;
  const double dz = pointj->z - pointi->z;
  const double m = dx * dx + dy * dy;
  const double px = pointp->x - pointi->x;
  const double py = pointp->y - pointi->y;
  const double pz = pointp->z - pointi->z;
  const double o = px * dx + py * dy + pz * dz;
  const double g = (pointj->x - pointp->x) * dx + (pointj->y - pointp->y) * dy + (pointj->z - pointp->z) * dz;
  if (m == 0.0 || (finite && o <= 0.0)) {
    *nearestpoint = *pointi;
    return;
  }
  if (finite && g <= 0.0) {
    *nearestpoint = *pointj;
    return;
  }
  if (o > 0.0 && g > 0.0 && nearestpointOnLine) *nearestpointOnLine = 1;
  const double cx = py * dz - pz * dy;
  const double cy = pz * dx - px * dz;
  const double cz = px * dy - py * dx;
  const double r2 = (px * px + py * py) - (cx * cx + cy * cy + cz * cz) / m;
  if (r2 <= 0.0) {
    *nearestpoint = *pointi;
    return;
  }
  double r = std::sqrt(r2);
  if (o <= 0.0) r = -r;
  const sPoint start = *pointi;
  VectorEnd(&start, r, std::atan2(dy, dx), nearestpoint);
}

// The point of the bearing line nearest TestPoint; with finite set the
// bearing is a ray from BasePoint.
inline void NearestPointOnBearing(const sPoint* BasePoint, double Angle, int32_t finite, const sPoint* TestPoint,
                                  sPoint* Target) {
  sPoint ahead;
  VectorEnd(BasePoint, kBearingLineLength, Angle, &ahead);
  NearestPointOnLine(BasePoint, &ahead, 0, TestPoint, Target, nullptr);
  if (finite && Distance2DAlongBearing(BasePoint, Angle, Target) < 0.0) *Target = *BasePoint;
}

// ----------------------------------------------------------- intersections

// The crossing of the infinite lines l1p1-l1p2 and l2p1-l2p2: 0 with Xpt (z 0),
// 1 for parallel lines with Xpt untouched.
inline int32_t CalcIntersectionPt(const sPoint* l1p1, const sPoint* l1p2, const sPoint* l2p1, const sPoint* l2p2,
                                  sPoint* Xpt) {
  const double det = (l2p2->y - l2p1->y) * (l1p2->x - l1p1->x) - (l2p2->x - l2p1->x) * (l1p2->y - l1p1->y);
  if (std::fabs(det) < kVanishingDeterminant) return 1;
  const double t =
      ((l1p1->y - l2p1->y) * (l2p2->x - l2p1->x) - (l1p1->x - l2p1->x) * (l2p2->y - l2p1->y)) / det;
  const sPoint x{l1p1->x + t * (l1p2->x - l1p1->x), l1p1->y + t * (l1p2->y - l1p1->y), 0.0};
  *Xpt = x;
  return 0;
}

inline int32_t CalcBearingsIntersectionPt(const sPoint* BasePoint1, double Angle1, const sPoint* BasePoint2,
                                          double Angle2, sPoint* Xpt) {
  sPoint behind1, behind2;
  VectorEnd(BasePoint1, -kBearingLineLength, Angle1, &behind1);
  VectorEnd(BasePoint2, -kBearingLineLength, Angle2, &behind2);
  return CalcIntersectionPt(BasePoint1, &behind1, BasePoint2, &behind2, Xpt);
}

// The crossing of two infinite lines in slope form: 1 with IntPt (optional,
// z 0), 0 when both are vertical or their slopes agree.
inline int32_t LinesIntersect(const sPoint* Line1StartPt, const sPoint* Line1EndPt, const sPoint* Line2StartPt,
                              const sPoint* Line2EndPt, sPoint* IntPt) {
  const bool vertical1 = std::fabs(Line1EndPt->x - Line1StartPt->x) <= kSlopeTolerance;
  const bool vertical2 = std::fabs(Line2EndPt->x - Line2StartPt->x) <= kSlopeTolerance;
  double x, y;
  if (vertical1) {
    if (vertical2) return 0;
    // y on the other line's infinite extension, also where the vertical line
    // lies outside that line's x range.
    x = (Line1StartPt->x + Line1EndPt->x) / 2.0;
    y = geom_detail::LineYAtX(Line2StartPt, Line2EndPt, x);
  } else if (vertical2) {
    x = (Line2StartPt->x + Line2EndPt->x) / 2.0;
    y = geom_detail::LineYAtX(Line1StartPt, Line1EndPt, x);
  } else {
    const double k1 = (Line1EndPt->y - Line1StartPt->y) / (Line1EndPt->x - Line1StartPt->x);
    const double k2 = (Line2EndPt->y - Line2StartPt->y) / (Line2EndPt->x - Line2StartPt->x);
    if (std::fabs(k1 - k2) < kSlopeTolerance) return 0;
    const double c1 = Line1StartPt->y - Line1StartPt->x * k1;
    x = (Line2StartPt->y - Line2StartPt->x * k2 - c1) / (k1 - k2);
    y = k1 * x + c1;
  }
  if (IntPt) *IntPt = sPoint{x, y, 0.0};
  return 1;
}

// 1 when the two segments' lines cross within both segments (with
// kSlopeTolerance of slack); IntPt (optional) receives the crossing of the
// lines whenever they are not parallel.
inline int32_t LinesIntersectWithinLength(const sPoint* Line1StartPt, const sPoint* Line1EndPt,
                                          const sPoint* Line2StartPt, const sPoint* Line2EndPt, sPoint* IntPt) {
  const sPoint* a = Line1StartPt;
  const sPoint* b = Line1EndPt;
  const sPoint* c = Line2StartPt;
  const sPoint* d = Line2EndPt;
  const double det = (d->y - c->y) * (b->x - a->x) - (d->x - c->x) * (b->y - a->y);
  if (std::fabs(det) < kVanishingDeterminant) return 0;
  const double t = ((a->y - c->y) * (d->x - c->x) - (a->x - c->x) * (d->y - c->y)) / det;
  const double x = a->x + t * (b->x - a->x);
  const double y = a->y + t * (b->y - a->y);
  auto within = [](double v0, double v1, double v) {
    const bool bothBelow = v0 < v - kSlopeTolerance && v1 < v - kSlopeTolerance;
    const bool bothAbove = v0 > v + kSlopeTolerance && v1 > v + kSlopeTolerance;
    return !bothBelow && !bothAbove;
  };
  const int32_t result =
      within(a->x, b->x, x) && within(a->y, b->y, y) && within(c->x, d->x, x) && within(c->y, d->y, y) ? 1 : 0;
  if (IntPt) *IntPt = sPoint{x, y, 0.0};
  return result;
}

// ------------------------------------------------------------ bulge arcs

// The circle of one bulge segment (bulge = tan(swept angle / 4), positive
// through increasing angles). ClockWiseOut (optional) is 1 when the arc runs
// from StartAngle through increasing angles to EndAngle, 0 when through
// decreasing ones; ForceClockwise swaps the ends of a negative arc so that
// it always reads as increasing. Only for arcs: a bulge of 0 has no radius.
inline void CalcPLineBulgeArc(const sPoint* StartPoint, const sPoint* EndPoint, double Bulge, sPoint* Center,
                              double* Radius, double* StartAngle, double* EndAngle, int32_t ForceClockwise,
                              int32_t* ClockWiseOut) {
  const double chord = Distance2D(StartPoint, EndPoint);
  const double a = CalcAngle(StartPoint, EndPoint);
  const double s = Bulge >= 0.0 ? 1.0 : -1.0;
  const double q = 2.0 * std::atan(std::fabs(Bulge));
  const double radius = 0.5 * chord / std::sin(q);
  const double toCentre = a + s * (kHalfPi - q);
  const sPoint centre{StartPoint->x + radius * std::cos(toCentre), StartPoint->y + radius * std::sin(toCentre),
                      0.0};
  const double u = toCentre + kPi;
  const double v = a + s * (kHalfPi + q) + kPi;
  int32_t flag;
  if (ForceClockwise && Bulge < 0.0) {
    *StartAngle = modAngle(v);
    *EndAngle = modAngle(u);
    flag = 1;
  } else {
    *StartAngle = modAngle(u);
    *EndAngle = modAngle(v);
    flag = Bulge >= 0.0 ? 1 : 0;
  }
  *Center = centre;
  *Radius = radius;
  if (ClockWiseOut) *ClockWiseOut = flag;
}

// ------------------------------------------------------- picked lines

// The direction (radians, as CalcBearing) of the segment of a picked line
// that lies nearest PickPt: each node's straight segment to the next node
// (a ring once round), measured to the segment, ends included; the first of
// equals wins. 1 with Bearing; 0, with Bearing untouched, when the line has
// no segment. BasePt does not enter the answer.
inline int32_t CalcBearingOfClosestLineSegment(const FollowPts* SelectedPoints, const sPoint* BasePt,
                                               const sPoint* PickPt, double* Bearing) {
  const FollowPts* best = nullptr;
  double bestDistance = 0.0;
  for (const FollowPts* node = SelectedPoints; node; node = NextFollowPts(node)) {
    const FollowPts* next = NextFollowPts(node);
    if (!next) break;
    const double d = DistanceToLine2DSQRD(&node->Point, &next->Point, 1, PickPt);
    if (!best || d < bestDistance) {
      best = node;
      bestDistance = d;
    }
    if (next == SelectedPoints) break;  // a ring of nodes is walked once
  }
  if (!best) return 0;
  *Bearing = CalcAngle(&best->Point, &NextFollowPts(best)->Point);
  return 1;
}

// -------------------------------------------------------------- bit flags

inline uint32_t GetBit(int32_t n) { return static_cast<uint32_t>(n) < 32u ? (1u << static_cast<uint32_t>(n)) : 0u; }
inline uint16_t GetShortBit(int32_t n) {
  const uint16_t low = static_cast<uint16_t>(n);
  return low < 16u ? static_cast<uint16_t>(1u << low) : uint16_t{0};
}

inline void ClearFlags(uint32_t* Value, uint32_t Flags) { *Value &= ~Flags; }
inline void ClearBit(uint32_t* Value, int32_t n) { ClearFlags(Value, GetBit(n)); }
inline void ClearShortFlags(uint16_t* Value, uint16_t Flags) { *Value = static_cast<uint16_t>(*Value & ~Flags); }
inline void ClearShortBit(uint16_t* Value, int32_t n) { ClearShortFlags(Value, GetShortBit(n)); }

inline uint32_t SetFlags(uint32_t* Value, uint32_t Flags, int32_t Set) {
  if (Set)
    *Value |= Flags;
  else
    ClearFlags(Value, Flags);
  return *Value;
}
inline uint32_t SetBit(uint32_t* Value, int32_t n, int32_t Set) { return SetFlags(Value, GetBit(n), Set); }
inline uint16_t SetShortFlags(uint16_t* Value, uint16_t Flags, int32_t Set) {
  if (Set)
    *Value = static_cast<uint16_t>(*Value | Flags);
  else
    ClearShortFlags(Value, Flags);
  return *Value;
}
inline uint16_t SetShortBit(uint16_t* Value, int32_t n, int32_t Set) {
  return SetShortFlags(Value, GetShortBit(n), Set);
}

inline bool TestBit(uint32_t Value, int32_t n) { return (Value & GetBit(n)) != 0; }
inline bool TestShortBit(uint32_t Value, int32_t n) { return (Value & 0xFFFFu & GetShortBit(n)) != 0; }
inline bool TestFlags(uint32_t Value, uint32_t Flags) { return (Value & Flags) != 0; }
inline bool TestAllFlags(uint32_t Value, uint32_t Flags) { return (Value & Flags) == Flags; }

inline bool LogicalNotEqual(int32_t a, int32_t b) { return (a != 0) != (b != 0); }

inline int32_t fsign(double value) { return value < 0.0 ? -1 : (value > 0.0 ? 1 : 0); }
inline int32_t fsamesign(double a, double b) { return ((a <= 0.0 && b <= 0.0) || (a >= 0.0 && b >= 0.0)) ? 1 : 0; }

// The number of binary digits of a positive value; 0 for values <= 0.
inline int32_t ToothRoot(int32_t value) {
  int32_t digits = 0;
  for (uint32_t v = value > 0 ? static_cast<uint32_t>(value) : 0u; v; v >>= 1) ++digits;
  return digits;
}

inline int32_t GeneralCodeSystemVersion() { return 1; }
