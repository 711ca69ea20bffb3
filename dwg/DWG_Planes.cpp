/*
 * Finds where lines meet planes, four-cornered faces and each other, and projects points and lines
 * onto planes. A plane is given by three points and reduced to a unit normal by ThreePointNormal;
 * an all-zero normal marks points that span no plane. A face takes its plane from its first three
 * corners, while the fourth counts only for its edges and extents. The face functions build on the
 * plane functions and, for edges, on Intersect2Lines3D, whose result code tells which segments
 * hold the crossing. No state is kept between calls.
 */
#include "dwg/DWG_Planes.h"

#include <algorithm>
#include <cmath>

#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

sPoint Minus(const sPoint* a, const sPoint* b) { return sPoint{a->x - b->x, a->y - b->y, a->z - b->z}; }

// An exact test, meant for the normal of points that span no plane and not for short vectors.
bool IsZero(const sPoint& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

// (p - a) . (p - b) <= 0: the point of the line a-b lies between its ends.
bool WithinSegment(const sPoint* p, const sPoint* a, const sPoint* b) {
  const sPoint pa = Minus(p, a);
  const sPoint pb = Minus(p, b);
  // For a = 0, b = 10 along one axis, p = 4 gives 4 * -6 = -24, inside, and p = 12 gives 12 * 2 =
  // 24, outside. An end gives 0 and counts as inside.
  return sPointDotProduct(&pa, &pb) <= 0.0;
}

}  // namespace

// The order of the points sets the side the normal points to: swapping p1 and p2 turns it over.
void ThreePointNormal(const sPoint* p0, const sPoint* p1, const sPoint* p2, sPoint* normal) {
  const sPoint a = Minus(p1, p0);
  const sPoint b = Minus(p2, p0);
  sPointNormalizedCrossProduct(normal, &a, &b);
}

bool ProjectPointOntoPlane(const sPoint* planeP0, const sPoint* planeP1, const sPoint* planeP2, const sPoint* point,
                           sPoint* projectedPoint) {
  sPoint n;
  ThreePointNormal(planeP0, planeP1, planeP2, &n);
  if (IsZero(n)) return false;
  const sPoint toPlane = Minus(planeP0, point);
  // The signed distance to the plane along the unit normal. For the plane z = 0 and a point at z =
  // 5 it is -5 with the normal up, and 5 with it down; both lead to z = 0.
  const double d = sPointDotProduct(&toPlane, &n);
  if (projectedPoint) *projectedPoint = sPoint{point->x + d * n.x, point->y + d * n.y, point->z + d * n.z};
  return true;
}

// Tests the unbounded plane, not the triangle of the three points.
bool PointIsWithinPlane(const sPoint* point, const sPoint* planeP0, const sPoint* planeP1, const sPoint* planeP2) {
  sPoint n, m;
  ThreePointNormal(planeP0, planeP1, planeP2, &n);
  ThreePointNormal(planeP0, planeP1, point, &m);
  // On the line planeP0-planeP1 the point has no normal of its own, and it
  // lies in every plane through that line.
  if (IsZero(m)) return true;
  // On the far side of that line the normal turns over.
  return std::fabs(std::fabs(sPointDotProduct(&n, &m)) - 1.0) < kTolCoincident;
}

bool HorizontalLineIntersectWithPlane(const sPoint* lineP0, const sPoint* lineP1, const sPoint* planeP0,
                                      const sPoint* planeP1, const sPoint* planeP2, sPoint* intersectPoint) {
  // Written as a negation so that a height that is not a number is refused too.
  if (!(std::fabs(lineP0->z - lineP1->z) < kTolCoincident)) return false;
  sPoint n;
  ThreePointNormal(planeP0, planeP1, planeP2, &n);
  const sPoint d = Minus(lineP1, lineP0);
  if (std::fabs(sPointDotProduct(&d, &n)) <= kTolCoincident) return false;
  // Leaves out z, since the line is taken to stay at the height of lineP0.
  const double across = d.x * n.x + d.y * n.y;
  if (across == 0.0) return false;
  // The position along the line, 0 at lineP0 and 1 at lineP1. For the plane x = 3 and a line from
  // x = 1 to x = 5, it is (3 - 1) / 4 = 0.5. It is not limited to that range, so callers with a
  // finite line must check the point.
  const double t =
      (sPointDotProduct(&n, planeP0) - n.z * lineP0->z - n.x * lineP0->x - n.y * lineP0->y) / across;
  if (intersectPoint) *intersectPoint = sPoint{lineP0->x + t * d.x, lineP0->y + t * d.y, lineP0->z};
  return true;
}

// Works in plan and ignores the height of the point; HorizontalLineIntersectWith3DFace compares
// heights with the face beforehand.
bool PointIsWithin3DFaceZWithin(const sPoint* faceP0, const sPoint* faceP1, const sPoint* faceP2,
                                const sPoint* faceP3, const sPoint* point) {
  sPoint n;
  ThreePointNormal(faceP0, faceP1, faceP2, &n);
  if (std::fabs(n.z) < kTolOnCentre) {
    // A vertical face covers no area in plan: test against its plan box.
    sPoint lo, hi;
    MinMax4Points2D(faceP0, faceP1, faceP2, faceP3, &lo, &hi);
    const sPoint toLo{lo.x - point->x, lo.y - point->y, 0.0};
    const sPoint toHi{hi.x - point->x, hi.y - point->y, 0.0};
    // Negative when the point lies between the low and high corners. On a face from x = 0 to 10, x
    // = 4 gives -4 * 6 = -24, inside; an end gives 0, outside.
    return sPointDotProduct2D(&toLo, &toHi) < 0.0;
  }
  const sPoint ray[2] = {*point, sPoint{point->x, point->y + kFaceRayHalfLength, point->z}};
  const sPoint* corners[4] = {faceP0, faceP1, faceP2, faceP3};
  int32_t crossings = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const sPoint edge[2] = {*corners[i], *corners[(i + 1) % 4]};
    sPoint x;
    if (Intersect2Lines2D(ray, edge, &x) == 2) ++crossings;
  }
  // A ray that leaves a closed outline from inside crosses it an odd number of times.
  return crossings % 2 == 1;
}

// Returns the number of points written, 0 to 2, so intersectPoints needs room for two.
int32_t HorizontalLineIntersectWith3DFace(const sPoint* lineP0, const sPoint* lineP1, const sPoint* faceP0,
                                          const sPoint* faceP1, const sPoint* faceP2, const sPoint* faceP3,
                                          sPoint* intersectPoints) {
  const double zMax = std::max({faceP0->z, faceP1->z, faceP2->z, faceP3->z});
  const double zMin = std::min({faceP0->z, faceP1->z, faceP2->z, faceP3->z});
  if (lineP0->z > zMax || lineP0->z < zMin) return 0;

  sPoint point;
  if (HorizontalLineIntersectWithPlane(lineP0, lineP1, faceP0, faceP1, faceP2, &point)) {
    // The crossing was found for the unbounded line and plane, so it must still lie on the segment
    // and inside the face.
    if (!sPointIsOnFiniteLine(lineP0, lineP1, &point) ||
        !PointIsWithin3DFaceZWithin(faceP0, faceP1, faceP2, faceP3, &point))
      return 0;
    intersectPoints[0] = point;
    return 1;
  }
  // The line lies in the face's plane (or is not horizontal): where it
  // crosses the face's edges.
  if (!PointIsWithinPlane(lineP0, faceP0, faceP1, faceP2)) return 0;
  const sPoint line[2] = {*lineP0, *lineP1};
  const sPoint* corners[4] = {faceP0, faceP1, faceP2, faceP3};
  int32_t found = 0;
  for (int32_t i = 0; i < 4 && found < 2; ++i) {
    const sPoint edge[2] = {*corners[i], *corners[(i + 1) % 4]};
    sPoint x;
    if (Intersect2Lines3D(line, edge, &x) == 3) intersectPoints[found++] = x;
  }
  return found;
}

// Returns 0 for no crossing, 1 for one outside both segments, 2 for one within just one of them
// and 3 for one within both. The output is written only when there is a crossing, and may be null.
int32_t Intersect2Lines3D(const sPoint* l0, const sPoint* l1, sPoint* intersect) {
  sPoint foot;
  if (!ProjectedPointOntoLine(l0, &l1[0], &foot)) return 0;
  const double h = sPointDistance(&foot, &l1[0]);
  sPoint u0 = Minus(&l0[1], &l0[0]);
  sPoint u1 = Minus(&l1[1], &l1[0]);
  sPointNormalize(&u0);
  sPointNormalize(&u1);
  // Rounding can push the product of two unit vectors just past 1, for which acos gives no number.
  const double cosine = std::clamp(sPointDotProduct(&u0, &u1), -1.0, 1.0);
  const double t = std::tan(std::acos(cosine));
  if (t == 0.0) return 0;  // parallel
  // The crossing lies h / tan(angle) along l0 from the foot, one way or the other.
  const double k = h / t;
  const sPoint ahead{foot.x + k * u0.x, foot.y + k * u0.y, foot.z + k * u0.z};
  const sPoint behind{foot.x - k * u0.x, foot.y - k * u0.y, foot.z - k * u0.z};
  sPoint point;
  if (ProjectedPointOntoLineDistance(l1, &ahead) < kTolOnBulgeCircle)
    point = ahead;
  else if (ProjectedPointOntoLineDistance(l1, &behind) < kTolOnBulgeCircle)
    point = behind;
  else
    return 0;  // skew
  if (intersect) *intersect = point;
  int32_t code = 1;
  if (WithinSegment(&point, &l0[0], &l0[1])) code = 2;
  if (WithinSegment(&point, &l1[0], &l1[1])) code = code == 2 ? 3 : 2;
  return code;
}

// Projects both ends onto the face's plane and cuts the result at the face's edges. False leaves
// the outputs unwritten.
bool ProjectLineOnto3DFace(const sPoint* lineP0, const sPoint* lineP1, const sPoint* faceP0, const sPoint* faceP1,
                           const sPoint* faceP2, const sPoint* faceP3, sPoint* projectedLineP0,
                           sPoint* projectedLineP1) {
  sPoint line[2];
  if (!ProjectPointOntoPlane(faceP0, faceP1, faceP2, lineP0, &line[0]) ||
      !ProjectPointOntoPlane(faceP0, faceP1, faceP2, lineP1, &line[1]))
    return false;
  const sPoint* corners[4] = {faceP0, faceP1, faceP2, faceP3};
  sPoint points[4];
  int32_t codes[4];
  int32_t recorded = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const sPoint edge[2] = {*corners[i], *corners[(i + 1) % 4]};
    sPoint x;
    const int32_t code = Intersect2Lines3D(line, edge, &x);
    // Keeps crossings within the line, the edge or both; code 1 lies outside both.
    if (code == 2 || code == 3) {
      points[recorded] = x;
      codes[recorded++] = code;
    }
  }
  if (recorded < 2) return false;
  // Crossings within both the line and an edge first; the first goes to the
  // start and every later one to the end.
  int32_t handedOut = 0;
  // The order follows the edges, not the line: on a square with corners (0,0), (10,0), (10,10),
  // (0,10), a line from (-5,5) to (15,5) starts at (10,5) and ends at (0,5).
  auto handOut = [&](int32_t i) {
    if (handedOut == 0) {
      if (projectedLineP0) *projectedLineP0 = points[i];
    } else if (projectedLineP1) {
      *projectedLineP1 = points[i];
    }
    ++handedOut;
  };
  for (int32_t i = 0; i < recorded; ++i)
    if (codes[i] == 3) handOut(i);
  // Crossings within only one segment fill in when fewer than two lie within both.
  if (handedOut < 2)
    for (int32_t i = 0; i < recorded; ++i)
      if (codes[i] == 2) handOut(i);
  return true;
}
