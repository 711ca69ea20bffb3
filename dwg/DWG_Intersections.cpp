// Line, circle and arc intersections.
#include "dwg/DWG_Intersections.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// What both crossings of two lines work out, by the same operations: the
// directions, the offset between the starts and the determinant.
struct LineCrossingTerms {
  LineCrossingTerms(const sPoint* l1, const sPoint* l2)
      : d1x(l1[1].x - l1[0].x),
        d1y(l1[1].y - l1[0].y),
        d2x(l2[1].x - l2[0].x),
        d2y(l2[1].y - l2[0].y),
        wx(l1[0].x - l2[0].x),
        wy(l1[0].y - l2[0].y),
        det(d1x * d2y - d1y * d2x) {}
  bool Parallel() const { return std::fabs(det) < kTolLineDeterminant; }
  // How far along l1 the crossing lies, in l1's lengths.
  double AlongFirst() const { return (d2x * wy - wx * d2y) / det; }
  sPoint PointAlongFirst(const sPoint* l1, double t) const {
    return sPoint{l1[0].x + t * d1x, l1[0].y + t * d1y, l1[0].z};
  }
  double d1x, d1y, d2x, d2y, wx, wy, det;
};

}  // namespace

int32_t Intersect2Lines2D(const sPoint* l1, const sPoint* l2, sPoint* intersect) {
  const LineCrossingTerms terms(l1, l2);
  if (terms.Parallel()) {
    // Parallel: they meet only where they share an end.
    return Two2DLinesHaveCoincidentEndPoint(l1, l2, kTolLineDeterminant, intersect) ? 2 : 0;
  }
  const double t = terms.AlongFirst();
  const double u = (terms.d1x * terms.wy - terms.d1y * terms.wx) / terms.det;
  const sPoint point = terms.PointAlongFirst(l1, t);
  const bool withinL2 = u >= 0.0 && u <= 1.0;
  int32_t result = (t >= 0.0 && t <= 1.0 && withinL2) ? 2 : 1;
  // A crossing a hair past an end of l1 is at that end; but only where it
  // lies on l2 (or at an end of it), or an end of l1 out on l2's line would
  // count as meeting it.
  if (result == 1 &&
      (sPointToleranceCheck2D(&point, &l1[0], kTolLineDeterminant) ||
       sPointToleranceCheck2D(&point, &l1[1], kTolLineDeterminant)) &&
      (withinL2 || sPointToleranceCheck2D(&point, &l2[0], kTolLineDeterminant) ||
       sPointToleranceCheck2D(&point, &l2[1], kTolLineDeterminant)))
    result = 2;
  if (intersect) *intersect = point;
  return result;
}

bool CrossingOf2Lines2D(const sPoint* l1, const sPoint* l2, sPoint* crossing) {
  const LineCrossingTerms terms(l1, l2);
  if (terms.Parallel()) return Two2DLinesHaveCoincidentEndPoint(l1, l2, kTolLineDeterminant, crossing);
  *crossing = terms.PointAlongFirst(l1, terms.AlongFirst());
  return true;
}

int32_t Intersect2Lines2D(const sPoint* l1Start, const sPoint* l1End, const sPoint* l2Start, const sPoint* l2End,
                          sPoint* intersect) {
  const sPoint l1[2] = {*l1Start, *l1End};
  const sPoint l2[2] = {*l2Start, *l2End};
  return Intersect2Lines2D(l1, l2, intersect);
}

bool Two2DLinesHaveCoincidentEndPoint(const sPoint* l1, const sPoint* l2, double tolerance, sPoint* coincidentPoint) {
  // sPointToleranceCheck2D's test, in line: every offset corner between
  // segments in line with each other asks it.
  auto within = [tolerance](const sPoint& a, const sPoint& b) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
  };
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 2; ++j)
      if (within(l1[i], l2[j])) {
        if (coincidentPoint) *coincidentPoint = l1[i];
        return true;
      }
  return false;
}

bool Intersect2LinesPointVec2D(const sPoint* l1Start, const sPoint* l1Vec, const sPoint* l2Start,
                               const sPoint* l2Vec, sPoint* intersect) {
  const sPoint l1[2] = {*l1Start, {l1Start->x + kPointVectorRayHalfLength * l1Vec->x,
                                   l1Start->y + kPointVectorRayHalfLength * l1Vec->y, 0.0}};
  const sPoint l2[2] = {*l2Start, {l2Start->x + kPointVectorRayHalfLength * l2Vec->x,
                                   l2Start->y + kPointVectorRayHalfLength * l2Vec->y, 0.0}};
  return Intersect2Lines2D(l1, l2, intersect) != 0;
}

int32_t IntersectLineAndCircle(const sPoint* start, const sPoint* end, const sPoint* circleCentre,
                               double circleRadius, sPoint* intersectPoints, bool* intersectPointsOnFiniteLine) {
  // The band of a tangent, on R^2 L - k^2, is relative to the radius (in
  // distance some 5e-6 / L, whatever the radius). The length below which a
  // line is none and the band within which an end lies on the circle are
  // relative to the smaller of the radius and the line: relative to the
  // radius alone, a nearly straight arc's circle would swallow lines and ends
  // thousands of units long or away.
  const double tolerance = circleRadius * kTolCollinear;
  const double dx = end->x - start->x, dy = end->y - start->y;
  const double lengthSquared = dx * dx + dy * dy;
  const double length = std::sqrt(lengthSquared);
  const double near = std::fmin(circleRadius, length) * kTolCollinear;
  if (!(lengthSquared > 0.0) || lengthSquared < near) return 0;
  const double cx = circleCentre->x - start->x, cy = circleCentre->y - start->y;
  // The distance from the centre to the line, then the half chord from
  // (R - p)(R + p): R^2 - p^2 formed in full loses a large circle's chord.
  const double distance = std::fabs(cy * dx - cx * dy) / length;
  const double halfChordSquared = (circleRadius - distance) * (circleRadius + distance);
  const double disc = lengthSquared * halfChordSquared;
  auto put = [&](int32_t i, double t) {
    intersectPoints[i] = sPoint{start->x + t * dx, start->y + t * dy, start->z};
    if (intersectPointsOnFiniteLine)
      intersectPointsOnFiniteLine[i] = sPointIsOnFiniteLine(start, end, &intersectPoints[i]);
  };
  // An end of the line on the circle, as its one crossing; else none.
  auto endOnCircle = [&]() -> int32_t {
    for (const sPoint* p : {start, end})
      if (std::fabs(Distance2D(p, circleCentre) - circleRadius) < near) {
        intersectPoints[0] = *p;
        if (intersectPointsOnFiniteLine) intersectPointsOnFiniteLine[0] = true;
        return 1;
      }
    return 0;
  };
  // The line misses the circle, unless an end lies on it.
  if (disc < -tolerance) return endOnCircle();
  const double foot = (cx * dx + cy * dy) / lengthSquared;  // the centre's foot, along the line
  if (disc < tolerance) {
    // A line whose squared length is below the band itself has no tangent
    // point: the band would take in such a line however it crosses the
    // circle, and the centre's foot may lie as far as the radius from it.
    if (lengthSquared < tolerance) return endOnCircle();
    put(0, foot);
    return 1;
  }
  const double halfChord = std::sqrt(halfChordSquared) / length;
  put(0, foot - halfChord);
  put(1, foot + halfChord);
  return 2;
}

int32_t IntersectLineAndCircle(const sPoint* line, const sPoint* circleCentre, double circleRadius,
                               sPoint* intersectPoints, bool* intersectPointsOnFiniteLine) {
  return IntersectLineAndCircle(&line[0], &line[1], circleCentre, circleRadius, intersectPoints,
                                intersectPointsOnFiniteLine);
}

int32_t IntersectCircleAndCircle(const sPoint* circle1Centre, double circle1Radius, const sPoint* circle2Centre,
                                 double circle2Radius, sPoint* intersectPoints) {
  const double r1 = circle1Radius, r2 = circle2Radius;
  const double tolerance = (r1 + r2) * kTolOnBulgeCircle;
  intersectPoints[0] = intersectPoints[1] = sPoint{0.0, 0.0, 0.0};
  const double dx = circle2Centre->x - circle1Centre->x, dy = circle2Centre->y - circle1Centre->y;
  const double d2 = dx * dx + dy * dy;
  if (d2 < tolerance) return 0;  // concentric
  const double d = std::sqrt(d2);
  const double k = (r2 - r1) * (r2 + r1);
  // 2 (r1^2 + r2^2) D^2 - D^4 - k^2 as the product of its factors: formed in
  // full, the fourth powers of large radii swallow the difference.
  const double disc = (r1 + r2 - d) * (r1 + r2 + d) * (d - r1 + r2) * (d + r1 - r2);
  if (disc < -tolerance) {
    const double ux = dx / d, uy = dy / d;
    if (std::fabs(d - r1 - r2) < tolerance) {  // touching outside
      intersectPoints[0] = sPoint{circle1Centre->x + r1 * ux, circle1Centre->y + r1 * uy, 0.0};
      return 1;
    }
    if (std::fabs(d - std::fabs(r1 - r2)) < tolerance) {  // touching inside
      const double s = r1 >= r2 ? r1 : -r1;
      intersectPoints[0] = sPoint{circle1Centre->x + s * ux, circle1Centre->y + s * uy, 0.0};
      return 1;
    }
    return 0;
  }
  const double f = 0.5 - k / (2.0 * d2);
  const double fx = circle1Centre->x + f * dx, fy = circle1Centre->y + f * dy;
  const double z = circle1Centre->z;
  if (disc <= tolerance) {
    intersectPoints[0] = sPoint{fx, fy, z};
    return 1;
  }
  const double q = std::sqrt(disc) / (2.0 * d2);
  intersectPoints[0] = sPoint{fx - q * dy, fy + q * dx, z};
  intersectPoints[1] = sPoint{fx + q * dy, fy - q * dx, z};
  return 2;
}

int32_t IntersectLineAndBulgeArc(const sPoint* line, const sPoint* arcStartPoint, const sPoint* arcEndPoint,
                                 double bulge, sPoint* intersectPoints) {
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(arcStartPoint, arcEndPoint, bulge, &centre, &r)) return 0;
  sPoint points[2];
  bool onLine[2] = {false, false};
  const int32_t n = IntersectLineAndCircle(line, &centre, std::fabs(r), points, onLine);
  if (n != 1 && n != 2) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (onLine[i] && PointLiesOnBulgeArc(arcStartPoint, arcEndPoint, bulge, &points[i]))
      intersectPoints[count++] = points[i];
  return count;
}

int32_t IntersectLineAndPolylineSegment(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint,
                                        double segmentBulge, const sPoint* lineStartPoint,
                                        const sPoint* lineEndPoint, sPoint* intersects) {
  if (BulgeIsStraight(segmentBulge))
    return Intersect2Lines2D(lineStartPoint, lineEndPoint, segmentStartPoint, segmentEndPoint, &intersects[0]) != 0
               ? 1
               : 0;
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(segmentStartPoint, segmentEndPoint, segmentBulge, &centre, &r))
    return 0;
  sPoint points[2];
  const int32_t n = IntersectLineAndCircle(lineStartPoint, lineEndPoint, &centre, std::fabs(r), points, nullptr);
  if (n == 1) {  // a tangent point counts without the arc test
    intersects[0] = points[0];
    return 1;
  }
  if (n != 2) return 0;
  int32_t count = 0;
  for (const sPoint& p : points)
    if (PointLiesOnBulgeArc(segmentStartPoint, segmentEndPoint, segmentBulge, &p)) intersects[count++] = p;
  return count;
}

int32_t IntersectLineAndExtendedPolylineSegment(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint,
                                                double segmentBulge, const sPoint* lineStartPoint,
                                                const sPoint* lineEndPoint, sPoint* intersects,
                                                const sPoint* nearPoint) {
  if (BulgeIsStraight(segmentBulge))
    return Intersect2Lines2D(lineStartPoint, lineEndPoint, segmentStartPoint, segmentEndPoint, &intersects[0]) != 0
               ? 1
               : 0;
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(segmentStartPoint, segmentEndPoint, segmentBulge, &centre, &r))
    return 0;
  const int32_t n = IntersectLineAndCircle(lineStartPoint, lineEndPoint, &centre, std::fabs(r), intersects, nullptr);
  if (n == 2 && nearPoint && Distance2DSQRD(&intersects[1], nearPoint) < Distance2DSQRD(&intersects[0], nearPoint))
    std::swap(intersects[0], intersects[1]);
  return n;
}

bool IntersectLineAndPolylineOrExtendedPolylineEndSegment(const sPLine* polyline, const sPoint* lineStartPoint,
                                                          const sPoint* lineEndPoint, const sPoint* nearPoint,
                                                          sPoint* intersectPoint) {
  if (!polyline || !lineStartPoint || !lineEndPoint || !nearPoint || !intersectPoint) return false;
  sPLine crossings;
  const int32_t count =
      IntersectsPLineAndLine(&crossings, polyline, lineStartPoint, lineEndPoint, false, nullptr, nullptr);
  if (count > 0) {
    const bool found = FindNearestIntersectPointInList(&crossings, count, nearPoint, intersectPoint, nullptr);
    DropsPLineVertexList(&crossings);
    return found;
  }
  DropsPLineVertexList(&crossings);
  if (!sPLine::IsALine(polyline)) return false;
  // Nothing on the polyline itself: its end segments, extended.
  const sPLineVertex* last = polyline->LastVertex->Previous;
  const sPLineVertex* first = polyline->FirstVertex;
  for (const sPLineVertex* v : {last, first}) {
    sPoint points[2];
    if (IntersectLineAndExtendedPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, lineStartPoint, lineEndPoint,
                                                points, nearPoint) > 0) {
      *intersectPoint = points[0];
      return true;
    }
  }
  return false;
}

bool FindNearestIntersectPointInList(const sPLine* intersects, int32_t numIntersects, const sPoint* point,
                                     sPoint* nearestIntersect, sPLineVertex** segmentIntersectIn) {
  if (!intersects || !intersects->FirstVertex || !point || !nearestIntersect) return false;
  const sPLineVertex* best = intersects->FirstVertex;
  // Every point the caller counted, as far as the list goes: the nearest may
  // lie anywhere in it.
  if (numIntersects > 0) {
    double bestDistance = Distance2DSQRD(&best->Point, point);
    int32_t index = 1;
    for (const sPLineVertex* v = best->Next; v && index < numIntersects; v = v->Next, ++index) {
      const double d = Distance2DSQRD(&v->Point, point);
      if (d < bestDistance) {
        bestDistance = d;
        best = v;
      }
    }
  }
  *nearestIntersect = best->Point;
  if (segmentIntersectIn) *segmentIntersectIn = static_cast<sPLineVertex*>(best->UserPtr);
  return true;
}

bool FindNearestIntersectPointInListToVector(const sPLine* points, int32_t numIntersects, const sPoint* basePoint,
                                             const sPoint* compareVector, sPoint* nearestIntersect,
                                             sPLineVertex** segmentIntersectWasIn) {
  if (nearestIntersect) sPointZero(nearestIntersect);
  if (segmentIntersectWasIn) *segmentIntersectWasIn = nullptr;
  if (!points || numIntersects <= 0 || !points->FirstVertex || !basePoint || !compareVector) return false;
  sPoint compare{compareVector->x, compareVector->y, 0.0};
  sPointNormalize2D(&compare);
  const sPLineVertex* chosen = nullptr;
  double bestDot = 0.0;
  int32_t index = 0;
  for (const sPLineVertex* v = points->FirstVertex; v && index < numIntersects; v = v->Next, ++index) {
    sPoint direction;
    sPointVector2DN(&direction, basePoint, &v->Point);
    const double dot = sPointDotProduct2D(&direction, &compare);
    if (dot > bestDot) {
      bestDot = dot;
      chosen = v;
    }
  }
  if (!chosen) chosen = points->FirstVertex;
  if (nearestIntersect) *nearestIntersect = chosen->Point;
  return true;
}

bool PointOnLineAtDistanceFromPoint(const sPoint* point, double distance, const sPoint* lineStart,
                                    const sPoint* lineEnd, sPoint* pointOnLine, const sPoint* nearPoint) {
  sPoint points[2];
  bool onLine[2] = {false, false};
  const int32_t n = IntersectLineAndCircle(lineStart, lineEnd, point, distance, points, onLine);
  const sPoint* chosen = nullptr;
  if (n == 1) {
    if (onLine[0]) chosen = &points[0];
  } else if (n == 2) {
    if (onLine[0] && onLine[1]) {
      if (!nearPoint) return false;
      chosen = Distance2DSQRD(&points[0], nearPoint) < Distance2DSQRD(&points[1], nearPoint) ? &points[0]
                                                                                               : &points[1];
    } else if (onLine[0]) {
      chosen = &points[0];
    } else if (onLine[1]) {
      chosen = &points[1];
    }
  }
  if (!chosen) return false;
  if (pointOnLine) *pointOnLine = *chosen;
  return true;
}
