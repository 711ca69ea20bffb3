// Walking a polyline and inspecting it: the side of a polyline a point lies
// on, the first crossing and the first loop, the nearest points of two
// polylines, the nearest point of a line list and the nearest vertex; points
// along a polyline, the order of points and vertices along it, and small
// inspections.
#include "dwg/DWG_PolylineWalk.h"

#include <cfloat>
#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

using polyline_parts::Mutable;
using polyline_parts::CarriesStations;

namespace {

// The square of a distance of 1e-5, for comparison with squared distances.
constexpr double kOnVertexSquared = 1e-10;  // a vertex this close (squared) ends the nearest-vertex scan
// Below this part of the terms' size a dot product's sign is left to the
// unit tangent; above it, rounding cannot change the sign.
constexpr double kClearSign = 1e-6;

// Whether the segment from a to b (a's bulge) leaves a with a positive part
// along the heading, as the dot product of its unit tangent there decides.
// The unscaled tangent has the same sign wherever the sum is not lost in
// rounding, and needs no square root or division.
bool SegmentStartRunsAlong(const sPLineVertex* a, const sPLineVertex* b, const sPoint* heading) {
  sPoint t{0.0, 0.0, 0.0};
  if (!PolylineSegmentPointTangentSPoint(&a->Point, &b->Point, a->Bulge, &a->Point, &t)) return false;
  const double px = t.x * heading->x, py = t.y * heading->y;
  const double dot = px + py;
  // Products of 3 and -3.0000001 leave a sum of 1e-7 against a limit of 6e-6, so the unit tangent
  // decides instead.
  if (std::fabs(dot) > kClearSign * (std::fabs(px) + std::fabs(py))) return dot > 0.0;
  sPoint unit{0.0, 0.0, 0.0};
  return PolylineSegmentTangent(a, b, true, &unit) && unit.x * heading->x + unit.y * heading->y > 0.0;
}

// The end of a vertex's segment for the nearest-points search: its successor,
// or the first vertex for the last vertex of a closed polyline.
const sPLineVertex* PairSegmentEnd(const sPLine* polyline, const sPLineVertex* vertex, bool closed) {
  if (vertex->Next) return vertex->Next;
  // A polyline of one vertex has no closing segment: its end would be the vertex itself.
  return closed && vertex != polyline->FirstVertex ? polyline->FirstVertex : nullptr;
}

// The section inside the square point +- halfSize, or the whole polyline
// (null ends) when no vertex lies in it.
void SectionNearPoint(const sPLine* polyline, const sPoint* point, double halfSize, sPLineVertex** first,
                      sPLineVertex** last) {
  *first = *last = nullptr;
  const sPoint corner1{point->x - halfSize, point->y + halfSize, 0.0};
  const sPoint corner2{point->x + halfSize, point->y - halfSize, 0.0};
  // Reset on failure, so that nothing the search may have written passes for a section.
  if (!FindsPLineSectionInWindow(polyline, &corner1, &corner2, first, last)) *first = *last = nullptr;
}

// The first foot of the point on the polyline (else its nearest vertex),
// searched in the window when it is larger than the on-distance.
bool FootNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance, sPoint* foot,
                   sPLineVertex** segment) {
  sPLineVertex *first = nullptr, *last = nullptr;
  // A window no larger than the on-distance is ignored and the whole polyline searched, as it is
  // for a window of 0.
  if (windowHalfSize > 0.0 && windowHalfSize > onDistance)
    SectionNearPoint(polyline, point, windowHalfSize, &first, &last);
  return ProjectPointOntoPolylineOrNearVertex(polyline, point, true, foot, segment, first, last);
}

// Walks `distance` (>= 0) along the polyline from a point on the segment of
// `vertex`: `used` from the segment's starting end (its start walking
// forwards, its end backwards) and `remaining` from the other. The last
// segment takes the distance whatever it is, so that its end is met within
// the 1e-6 that PolylineSegmentPointAtDistance allows, and no further.
bool WalkAlong(const sPLineVertex* vertex, double used, double remaining, double distance, bool backwards,
               sPoint* point, const sPLineVertex** segmentVertex) {
  // From 4 into a segment of 10, with one of 15 after it, used is 4 and remaining 6. A distance of
  // 11 passes the first segment with 6 walked and ends at offset 5 in the second.
  double walked = 0.0;  // from the starting point to the current segment's starting end
  for (const sPLineVertex* segment = vertex; segment;) {
    const bool first = segment == vertex;
    double available = remaining;
    if (!first) LengthOfsPLineSegment(segment, &available);
    // Null at the last segment in either direction. Forwards that is the one whose end has no
    // successor, so the segment walked from must have a Next.
    const sPLineVertex* following = backwards ? segment->Previous : (segment->Next->Next ? segment->Next : nullptr);
    if (distance <= walked + available || !following) {
      const double offset = (first ? used : 0.0) + (distance - walked);
      // The offset runs from the starting end, which walking backwards is the segment's second
      // vertex.
      const sPLineVertex* from = backwards ? segment->Next : segment;
      if (!PolylineSegmentPointAtDistance(from, offset, backwards, point)) return false;
      *segmentVertex = segment;
      return true;
    }
    walked += available;
    segment = following;
  }
  return false;
}

// Keeps the smallest and largest value seen and where each was first reached.
struct Extreme {
  // Starts unset, so the first value is taken whatever it is and the initial 0 cannot pass for an
  // extent.
  bool set = false;
  double value = 0.0;
  const sPLineVertex* vertex = nullptr;

  // Strictly smaller, so of equal values the first vertex is kept.
  void TakeLow(double v, const sPLineVertex* at) {
    if (!set || v < value) *this = Extreme{true, v, at};
  }
  void TakeHigh(double v, const sPLineVertex* at) {
    if (!set || v > value) *this = Extreme{true, v, at};
  }
};

// The extents of the vertices and their arcs (an arc vertex without a
// successor has no arc).
void PolylineExtremes(const sPLine* polyline, Extreme* minX, Extreme* maxX, Extreme* minY, Extreme* maxY) {
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    minX->TakeLow(v->x, v);
    maxX->TakeHigh(v->x, v);
    minY->TakeLow(v->y, v);
    maxY->TakeHigh(v->y, v);
    if (BulgeIsStraight(v->Bulge) || !v->Next) continue;
    sPoint lo, hi;
    if (!BulgeArcExtents(&v->Point, &v->Next->Point, v->Bulge, &lo, &hi)) continue;
    // What the arc reaches beyond its ends is credited to the vertex it starts at.
    minX->TakeLow(lo.x, v);
    maxX->TakeHigh(hi.x, v);
    minY->TakeLow(lo.y, v);
    maxY->TakeHigh(hi.y, v);
  }
}

}  // namespace

// ------------------------------------------------------------ crossings

bool TwoPointsOnSameSideOfPolyline(const sPLine* polyLine, const sPoint* point1, const sPoint* point2) {
  if (!polyLine || !point1 || !point2) return false;
  sPLine crossings;
  // Each real crossing of the line between the points changes the side, so an even count means the
  // same side: three crossings of which one is a mere touch leave 2, and the result is true.
  int32_t count = IntersectsPLineAndLine(&crossings, polyLine, point1, point2, true, nullptr, nullptr);
  // Where the polyline only touches the line it does not change sides.
  for (const sPLineVertex* v = crossings.FirstVertex; v; v = v->Next)
    if (v->UserData1 == 2) --count;
  DropsPLineVertexList(&crossings);
  return count % 2 == 0;
}

// Works in two stages. A plain intersection search comes first, and a crossing gives one shared
// point at distance 0. Failing that, each segment of one polyline is measured against each of the
// other, so the cost grows with the product of their segment counts.
int32_t PolylineToPolylineNearPoints(const sPLine* polyLine0, const sPLine* polyLine1, sPoint* nearPointOnPolyline0,
                                     sPoint* nearPointOnPolyline1, double* distanceBetweenNearPoints,
                                     sPLine* allIntersectPoints) {
  if (!polyLine0 || !polyLine1 || polyLine0 == polyLine1) return 0;
  sPLine temporary;
  sPLine* results = allIntersectPoints ? allIntersectPoints : &temporary;
  // The caller's list is emptied before use; what it held is lost.
  DropsPLineVertexList(results);
  const int32_t count =
      Intersect2sPLines(results, polyLine0, polyLine1, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  if (count > 0) {
    const sPoint at = results->FirstVertex->Point;
    if (nearPointOnPolyline0) *nearPointOnPolyline0 = at;
    if (nearPointOnPolyline1) *nearPointOnPolyline1 = at;
    if (distanceBetweenNearPoints) *distanceBetweenNearPoints = 0.0;
    DropsPLineVertexList(&temporary);
    // The number of crossings is returned only to a caller who gets them in a list; otherwise 1
    // stands for found.
    return allIntersectPoints ? count : 1;
  }
  DropsPLineVertexList(&temporary);

  const bool closed0 = sPLine::IsClosed(polyLine0);
  const bool closed1 = sPLine::IsClosed(polyLine1);
  bool found = false;
  double best = DBL_MAX;
  sPoint best0{0.0, 0.0, 0.0}, best1{0.0, 0.0, 0.0};
  for (const sPLineVertex* a = polyLine0->FirstVertex; a; a = a->Next) {
    const sPLineVertex* aEnd = PairSegmentEnd(polyLine0, a, closed0);
    if (!aEnd) continue;
    for (const sPLineVertex* b = polyLine1->FirstVertex; b; b = b->Next) {
      const sPLineVertex* bEnd = PairSegmentEnd(polyLine1, b, closed1);
      if (!bEnd) continue;
      sPoint near0, near1, crossing[2];
      double distance = DBL_MAX;
      bool ok;
      // The near-point helpers do not see crossings, and the closing
      // segments were not part of the intersection search.
      if (IntersectPolylineSegments(&a->Point, &aEnd->Point, a->Bulge, &b->Point, &bEnd->Point, b->Bulge, crossing) >
          0) {
        // A crossing found here sets the near points only; it is not added to allIntersectPoints.
        near0 = near1 = crossing[0];
        distance = 0.0;
        ok = true;
      } else if (BulgeIsStraight(a->Bulge) && BulgeIsStraight(b->Bulge)) {
        ok = LineLineNearPoints(&a->Point, &aEnd->Point, &b->Point, &bEnd->Point, &near0, &near1, &distance);
      } else if (BulgeIsStraight(a->Bulge)) {
        ok = LineArcNearPoints(&a->Point, &aEnd->Point, &b->Point, &bEnd->Point, b->Bulge, &near0, &near1, &distance);
      } else if (BulgeIsStraight(b->Bulge)) {
        // The straight segment goes first; the points come back in the
        // polylines' order.
        ok = LineArcNearPoints(&b->Point, &bEnd->Point, &a->Point, &aEnd->Point, a->Bulge, &near1, &near0, &distance);
      } else {
        ok = ArcArcNearPoints(&a->Point, &aEnd->Point, a->Bulge, &b->Point, &bEnd->Point, b->Bulge, &near0, &near1,
                              &distance);
      }
      // Strictly less, so among equally near pairs the first in walking order stays.
      if (ok && distance < best) {
        best = distance;
        best0 = near0;
        best1 = near1;
        found = true;
      }
    }
  }
  if (!found) return 0;
  if (nearPointOnPolyline0) *nearPointOnPolyline0 = best0;
  if (nearPointOnPolyline1) *nearPointOnPolyline1 = best1;
  if (distanceBetweenNearPoints) *distanceBetweenNearPoints = best;
  return 1;
}

bool FirstIntersectionOf2sPLines(const sPLine* polyLine1, const sPLine* polyLine2, sPoint* point,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2) {
  if (!polyLine1 || !polyLine2) return false;
  sPLine found;
  const int32_t count =
      Intersect2sPLines(&found, polyLine1, polyLine2, nullptr, nullptr, false, nullptr, nullptr, false, 1);
  bool result = false;
  // The limit stops the search after a pair, which may have given two points.
  if (count == 1 && found.FirstVertex) {
    // Written before the segments are looked up, so the point can be set although the result is
    // false.
    if (point) *point = found.FirstVertex->Point;
    result = GetIntersectSegmentVertices(found.FirstVertex, polyLine1, polyLine2, segmentVertex1, segmentVertex2);
  }
  DropsPLineVertexList(&found);
  return result;
}

// Cuts at most one loop per call, the first met when walking from the start vertex, and returns
// whether it did.
bool RemovesPLineFirstLoop(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex) {
  if (!polyline) return false;
  sPLineVertex* start = startVertex ? startVertex : polyline->FirstVertex;
  sPLineVertex* end = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, start) || !sPLine::VertexBelongs(polyline, end)) return false;
  sPLine crossings;
  // The polyline is intersected with itself to collect the places where it crosses; the scan below
  // then finds which two segments share one of them.
  if (Intersect2sPLines(&crossings, polyline, polyline, start, end, false, nullptr, nullptr, false, 0) <= 0) {
    DropsPLineVertexList(&crossings);
    return false;
  }
  bool removed = false;
  for (sPLineVertex* p = start; p && !removed; p = p->Next) {
    sPLineVertex* r = p->Next;
    // The later segments of the section start after r: none once r or p is
    // the section's end.
    if (r && p != end && r != end) {
      const sPLineVertex* q = crossings.FirstVertex;
      while (q && !PointLiesOnPolylineSegment(&p->Point, &r->Point, p->Bulge, &q->Point)) q = q->Next;
      if (q) {
        // Starts one segment further on: the segment right after p's shares r with it and would
        // meet it there.
        for (sPLineVertex* t = r->Next; t && t->Next; t = t->Next) {
          if (PointLiesOnPolylineSegment(&t->Point, &t->Next->Point, t->Bulge, &q->Point)) {
            // The loop collapses into r. For A, B, C, D, E with AB crossing DE, B moves to the
            // crossing and C and D are dropped, which leaves A, B, E.
            r->x = q->x;
            r->y = q->y;
            r->z = q->z;
            for (sPLineVertex* w = r->Next; w;) {
              // Read before the drop, after which w must not be used.
              sPLineVertex* following = w->Next;
              DropsPLineVertex(w);
              if (w == t) break;
              w = following;
            }
            removed = true;
            break;
          }
          if (t == end) break;
        }
      }
    }
    if (p == end) break;
  }
  DropsPLineVertexList(&crossings);
  return removed;
}

// ------------------------------------------------------------ a point near a polyline

bool NearestPointOnLineListToPoint(const sPLine* lineList, const sPoint* point, sPoint* nearPoint) {
  if (!lineList || !point) return false;
  double best = DBL_MAX;
  sPoint bestPoint{0.0, 0.0, 0.0};
  const sPLineVertex* bestLine = nullptr;
  // Separate lines of two vertices each; bulges and an odd last vertex are ignored.
  for (const sPLineVertex* a = lineList->FirstVertex; a && a->Next; a = a->Next->Next) {
    const sPLineVertex* b = a->Next;
    const sPoint line[2] = {a->Point, b->Point};
    sPoint candidate;
    // Without a foot within the line, its nearer end takes the place.
    if (!ProjectedPointOntoFiniteLine2D(line, point, &candidate))
      candidate = Distance2DSQRD(&a->Point, point) < Distance2DSQRD(&b->Point, point) ? a->Point : b->Point;
    const double d2 = Distance2DSQRD(&candidate, point);
    if (d2 < best) {
      best = d2;
      bestPoint = candidate;
      bestLine = a;
    }
  }
  if (!bestLine) return false;
  // The search runs in plan only; the height is worked out once, for the line that won.
  bestPoint.z = ZValuePointOn3DLine(&bestLine->Point, &bestLine->Next->Point, bestPoint.x, bestPoint.y);
  if (nearPoint) *nearPoint = bestPoint;
  return true;
}

// Returns the nearest vertex of the section, both ends included, measured in plan. With a tangent,
// a vertex is considered only when its segment heads the same way, so a nearer one can be passed
// over, and the result is false when none qualifies.
bool NearestVertexOnPolylineSection(const sPoint* point, const sPLine* polyline, const sPLineVertex* startVertex,
                                    const sPLineVertex* endVertex, const sPoint* approxTangent,
                                    sPLineVertex** nearestVertex, double* nearestVertexDistance) {
  if (!point || !polyline || !polyline->FirstVertex) return false;
  const sPLineVertex* from = startVertex ? startVertex : polyline->FirstVertex;
  const sPLineVertex* to = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, from) || !sPLine::VertexBelongs(polyline, to)) return false;
  double best = DBL_MAX;
  const sPLineVertex* chosen = nullptr;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    const double d2 = Distance2DSQRD(&v->Point, point);
    // The distance is tested before the tangent, so the costlier test runs only for a vertex that
    // would win.
    if (d2 < best) {
      bool accept = true;
      if (approxTangent) {
        // The vertex's segment must run the way the caller is heading.
        if (v->Next)
          accept = SegmentStartRunsAlong(v, v->Next, approxTangent);
        else
          accept = v->Previous && SegmentStartRunsAlong(v->Previous, v, approxTangent);
      }
      if (accept) {
        best = d2;
        chosen = v;
        // The early end is taken only without a tangent; with one, the scan goes on in case a
        // still nearer vertex also heads the right way.
        if (!approxTangent && d2 < kOnVertexSquared) break;
      }
    }
    if (v == to) break;
  }
  if (!chosen) return false;
  if (nearestVertex) *nearestVertex = Mutable(chosen);
  if (nearestVertexDistance) *nearestVertexDistance = std::sqrt(best);
  return true;
}

// Compares squared distances in plan, which order the same as distances. Equal distances give
// false, as on a polyline whose last point repeats its first.
bool PointNearersPLineStart(const sPLine* polyline, const sPoint* point) {
  if (!polyline || !polyline->FirstVertex || !polyline->LastVertex || !point) return false;
  return Distance2DSQRD(&polyline->LastVertex->Point, point) > Distance2DSQRD(&polyline->FirstVertex->Point, point);
}

// Copies vertices only, without points on arcs, and stops at maxPoints; a result equal to
// maxPoints does not tell whether more followed.
int32_t GetPointsFromsPline(const sPLine* polyline, sPoint* pointArray, int32_t maxPoints) {
  if (!polyline || !pointArray || maxPoints <= 0) return 0;
  int32_t count = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && count < maxPoints; v = v->Next)
    pointArray[count++] = v->Point;
  return count;
}

// Gives side 1 for a point on the polyline, 0 to the left of its direction and 2 to the right.
// With the tangent (1, 0) at the foot, a point 2 above it has the cross product 2 and gets 0, one
// 2 below has -2 and gets 2.
bool FindsPLineSectionNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance,
                                int32_t* side) {
  if (!polyline || !point) return false;
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!FootNearPoint(polyline, point, windowHalfSize, onDistance, &foot, &segment)) return false;
  int32_t code = 1;
  if (!(Distance2D(point, &foot) <= onDistance)) {
    sPoint tangent{0.0, 0.0, 0.0};
    PolylineSegmentPointTangent(segment, segment->Next, &foot, &tangent);
    const double cross = tangent.x * (point->y - foot.y) - tangent.y * (point->x - foot.x);
    code = cross < 0.0 ? 2 : 0;
  }
  if (side) *side = code;
  return true;
}

// True when the point is on the first polyline or between the two. The second is optional: without
// it only the first test can succeed.
bool FindVertexRangeNearPoint(const sPLine* polylineA, const sPLine* polylineB, const sPoint* point,
                              double windowHalfSize, double onDistance) {
  if (!polylineA || !point) return false;
  sPoint footA, footB;
  sPLineVertex* segment = nullptr;
  if (!FootNearPoint(polylineA, point, windowHalfSize, onDistance, &footA, &segment)) return false;
  if (Distance2D(point, &footA) < onDistance) return true;
  if (!polylineB || !FootNearPoint(polylineB, point, windowHalfSize, onDistance, &footB, &segment)) return false;
  // Between the two: the feet lie on opposite sides of the point.
  return (footA.x - point->x) * (footB.x - point->x) + (footA.y - point->y) * (footB.y - point->y) < 0.0;
}

// ------------------------------------------------------------ points along

bool PointAtDistanceAlongsPLine(const sPLine* polyline, double distance, sPoint* point, sPLineVertex** segmentVertex,
                                bool fromEnd) {
  // The outputs are cleared before the checks, so a failing call leaves zeros and null rather than
  // old values.
  if (point) sPointZero(point);
  if (segmentVertex) *segmentVertex = nullptr;
  if (!sPLine::IsALine(polyline) || !(distance >= 0.0)) return false;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  if (fromEnd) {
    const sPLineVertex* last = polyline->LastVertex;
    const sPLineVertex* previous = last->Previous;
    // Answered directly: the last vertex, in the segment that ends there.
    if (distance == 0.0) {
      found = last->Point;
      segment = previous;
    } else {
      // Measured from the last point to the start of its segment, which is that segment's whole
      // length; nothing of it is used yet.
      double remaining;
      if (!DistancePointOnPolylineSegmentToEnd(&last->Point, previous, true, &remaining) ||
          !WalkAlong(previous, 0.0, remaining, distance, true, &found, &segment))
        return false;
    }
  } else {
    const sPLineVertex* first = polyline->FirstVertex;
    double remaining;
    if (!DistancePointOnPolylineSegmentToEnd(&first->Point, first, false, &remaining) ||
        !WalkAlong(first, 0.0, remaining, distance, false, &found, &segment))
      return false;
  }
  if (point) *point = found;
  if (segmentVertex) *segmentVertex = Mutable(segment);
  return true;
}

// Tries the plain walk first and extends in a straight line only past the far end. Walking 30 on a
// polyline 25 long gives the point 5 beyond the last vertex along the tangent there, or beyond the
// first vertex when walking from the end.
bool PointAtDistanceAlongsPLineOrExtension(const sPLine* polyline, double distance, sPoint* point,
                                           sPLineVertex** segmentVertex, bool* extended, bool fromEnd) {
  if (extended) *extended = false;
  if (PointAtDistanceAlongsPLine(polyline, distance, point, segmentVertex, fromEnd)) return true;
  if (!sPLine::IsALine(polyline)) return false;
  // The length walked: up to the last vertex, as the walk measures it.
  double length;
  // A walk that failed for another reason, such as a negative distance, is not extended.
  if (!LengthOfsPlineSection(polyline, polyline->FirstVertex, polyline->LastVertex, &length) || !(distance > length))
    return false;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  sPoint tangent{0.0, 0.0, 0.0};
  const sPLineVertex* base;
  const sPLineVertex* segment;
  if (fromEnd) {
    PolylineSegmentTangent(first, first->Next, true, &tangent);
    // The tangent points into the polyline; leaving past the start needs the opposite direction.
    tangent = sPoint{-tangent.x, -tangent.y, 0.0};
    base = first;
    segment = first;
  } else {
    PolylineSegmentTangent(last->Previous, last, false, &tangent);
    base = last;
    segment = last->Previous;
  }
  const double beyond = distance - length;
  // The extension is flat: z is 0, not the end vertex's.
  if (point) *point = sPoint{base->x + tangent.x * beyond, base->y + tangent.y * beyond, 0.0};
  if (segmentVertex) *segmentVertex = Mutable(segment);
  if (extended) *extended = true;
  return true;
}

// The sign gives the direction: negative walks towards the start. The outputs are written only on
// success. A last vertex is refused because WalkAlong needs a segment to start in.
bool PointAtDistanceFromPointAlongsPLine(const sPoint* point, const sPLineVertex* segmentVertex, double distance,
                                         sPoint* pointFound, sPLineVertex** segmentFoundPointIsIn) {
  if (!point || !segmentVertex || !segmentVertex->Next || std::isnan(distance)) return false;
  double toStart, toEnd;
  if (!DistancesPointOnPolylineSegmentToEnds(point, segmentVertex, &toStart, &toEnd)) return false;
  const bool backwards = distance < 0.0;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  // The first length is the part behind the point in the walking direction and the second the part
  // ahead, so the two change places when walking backwards.
  if (!WalkAlong(segmentVertex, backwards ? toEnd : toStart, backwards ? toStart : toEnd, std::fabs(distance),
                 backwards, &found, &segment))
    return false;
  if (pointFound) *pointFound = found;
  if (segmentFoundPointIsIn) *segmentFoundPointIsIn = Mutable(segment);
  return true;
}

// Walks the segments from the point's own, forwards or in reverse, and asks each for a point at
// the straight-line distance from the start point. Without a direction vector the first hit ends
// the walk. With one, the walk goes on until a hit lies on that side of the point, and if none
// does, the last hit is the result.
bool PointOnPolylineAtStraightLineDistanceFromExistingPoint(const sPoint* currentPointOnPolyline,
                                                            const sPLineVertex* segmentCurrentPointOnPolyline,
                                                            const double* distance, sPoint* point,
                                                            bool reverseDirection, sPLineVertex** segmentFoundPointIsIn,
                                                            const sPoint* directionVector, sPoint* secondPoint,
                                                            bool useEndTangent, bool* pointIsOnEndTangent) {
  if (pointIsOnEndTangent) *pointIsOnEndTangent = false;
  const sPoint* p = currentPointOnPolyline;
  const sPLineVertex* v = segmentCurrentPointOnPolyline;
  if (!p || !v || !distance || !point) return false;
  const double d = *distance;
  double pointLeft = 0.0;  // what is left of v's segment beyond P in the walking direction
  // When this cannot be measured, no hit on the point's own segment is accepted, since nothing
  // shows that it lies ahead.
  const bool pointLeftKnown = DistancePointOnPolylineSegmentToEnd(p, v, reverseDirection, &pointLeft);
  bool have = false, extended = false;
  sPoint result{0.0, 0.0, 0.0};
  const sPLineVertex* resultSegment = nullptr;
  for (const sPLineVertex* q = v; q && q->Next; q = reverseDirection ? q->Previous : q->Next) {
    sPoint found;
    bool accepted = PointOnPolylineSegmentAtDistanceFromAPoint(p, q, d, reverseDirection, &found, nullptr, secondPoint);
    if (accepted && q == v) {
      // On P's own segment only a point further along than P.
      double foundLeft;
      // Less left than at the point means further along: with 6 left at the point, a hit with 2
      // left passes and one with 9 left does not.
      accepted = pointLeftKnown && DistancePointOnPolylineSegmentToEnd(&found, q, reverseDirection, &foundLeft) &&
                 foundLeft < pointLeft;
    }
    if (accepted) {
      result = found;
      resultSegment = q;
      have = true;
      extended = false;
    } else if (!have && useEndTangent) {
      // A straight extension of the polyline before v.
      sPoint tangent;
      // The extension is the line from d behind v up to v. It is tried only while there is no hit,
      // and a later hit on a real segment replaces it and clears the flag.
      if (PolylineSegmentTangent(v, v->Next, true, &tangent)) {
        const sPoint behind{v->x - tangent.x * d, v->y - tangent.y * d, v->z};
        if (PointOnLineAtDistanceFromPoint(p, d, &behind, &v->Point, &found, nullptr)) {
          result = found;
          resultSegment = q;
          have = true;
          extended = true;
        }
      }
    }
    if (have &&
        (!directionVector || (result.x - p->x) * directionVector->x + (result.y - p->y) * directionVector->y > 0.0))
      break;
  }
  if (!have) return false;
  *point = result;
  if (segmentFoundPointIsIn) *segmentFoundPointIsIn = Mutable(resultSegment);
  if (pointIsOnEndTangent) *pointIsOnEndTangent = extended;
  return true;
}

// ------------------------------------------------------------ order along

bool TwoPointsOrderOnsPLine(const sPLine* polyline, const sPoint* point1, const sPoint* point2, bool* reversed,
                            sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                            sPLineVertex** segmentVertex2) {
  // The flag reversed becomes true when the second point comes first. Both points are projected,
  // and their segments settle the order; only within one segment are the feet themselves compared.
  sPoint foot1, foot2;
  sPLineVertex *segment1 = nullptr, *segment2 = nullptr;
  if (!ProjectPointOntoPolylineOrNearVertex(polyline, point1, false, &foot1, &segment1, nullptr, nullptr) ||
      !ProjectPointOntoPolylineOrNearVertex(polyline, point2, false, &foot2, &segment2, nullptr, nullptr))
    return false;
  if (projectedPoint1) *projectedPoint1 = foot1;
  if (projectedPoint2) *projectedPoint2 = foot2;
  if (segmentVertex1) *segmentVertex1 = segment1;
  if (segmentVertex2) *segmentVertex2 = segment2;
  bool second = false;
  if (segment1 == segment2) {
    if (!PolylineSegmentStartToEndPointDirection(segment1, &foot1, &foot2, &second)) return false;
  } else {
    for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
      if (v == segment2) {
        second = true;
        break;
      }
      if (v == segment1) break;
    }
  }
  if (reversed) *reversed = second;
  return true;
}

// For a missing point the polyline's first or last stands in, and a given point is then copied
// without projection. The result is false in that case although the outputs are set.
bool TwoPointsOrderOnsPLineOrEnds(const sPLine* polyline, const sPoint* point1, const sPoint* point2,
                                  sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                                  sPLineVertex** segmentVertex2, bool* reversed) {
  if (point1 && point2)
    return TwoPointsOrderOnsPLine(polyline, point1, point2, reversed, projectedPoint1, projectedPoint2, segmentVertex1,
                                  segmentVertex2);
  const sPLineVertex* first = sPLine::GetFirstVertex(polyline);
  const sPLineVertex* last = sPLine::GetLastVertex(polyline);
  const sPoint zero{0.0, 0.0, 0.0};
  if (projectedPoint1) *projectedPoint1 = point1 ? *point1 : (first ? first->Point : zero);
  if (projectedPoint2) *projectedPoint2 = point2 ? *point2 : (last ? last->Point : zero);
  if (segmentVertex1) *segmentVertex1 = nullptr;
  if (segmentVertex2) *segmentVertex2 = nullptr;
  if (reversed) *reversed = false;
  return false;
}

// Finds whichever of the two comes first and then looks for the other after it. A vertex that is
// not in the polyline therefore gives false, and so do two equal ones.
bool sPLineVertexOrder(const sPLine* polyline, const sPLineVertex* vertexA, const sPLineVertex* vertexB,
                       bool* secondComesFirst) {
  if (!polyline || !vertexA || !vertexB || vertexA == vertexB) return false;
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    if (v != vertexA && v != vertexB) continue;
    const bool bFirst = v == vertexB;
    // The other one must follow.
    for (const sPLineVertex* w = v->Next; w; w = w->Next)
      if (w == (bFirst ? vertexA : vertexB)) {
        if (secondComesFirst) *secondComesFirst = bFirst;
        return true;
      }
    return false;
  }
  return false;
}

// True when vertexB is at or after vertexA, in that order of arguments. With stations the answer
// needs no walk, and two vertices at the same station count as at or after each other; without
// them the list is walked from vertexA.
bool sPLineVertexIsAtOrAfter(const sPLineVertex* vertexA, const sPLineVertex* vertexB) {
  if (!vertexA || !vertexB || !vertexA->PLine || vertexA->PLine != vertexB->PLine) return false;
  const sPLine* polyline = vertexA->PLine;
  if (CarriesStations(polyline)) {
    double a, b;
    return GetStoredVertexStation(polyline, vertexA, &a) && GetStoredVertexStation(polyline, vertexB, &b) && b >= a;
  }
  for (const sPLineVertex* v = vertexA; v; v = v->Next)
    if (v == vertexB) return true;
  return false;
}

// Takes the first segment that holds the point, so a point on a shared vertex belongs to the
// earlier one. The segment starting at endVertex is searched too, and a null endVertex searches to
// the end of the list.
bool FindsPLineSegmentContainingPoint(const sPLineVertex* startVertex, const sPLineVertex* endVertex,
                                      const sPoint* point, sPLineVertex** segmentVertex) {
  if (!point) return false;
  for (const sPLineVertex* v = startVertex; v; v = v->Next) {
    if (v->Next && PointLiesOnPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point)) {
      if (segmentVertex) *segmentVertex = Mutable(v);
      return true;
    }
    if (v == endVertex) break;
  }
  return false;
}

// ------------------------------------------------------------ inspections

bool GetsPLineEndPoint(const sPLine* polyline, bool fromEnd, sPoint* point) {
  const sPLineVertex* v = fromEnd ? sPLine::GetLastVertex(polyline) : sPLine::GetFirstVertex(polyline);
  if (!v || !point) return false;
  *point = v->Point;
  return true;
}

// Both tangents run in the polyline's direction: at the start it points into the polyline, at the
// end out of it.
bool GetsPLineEndTangent(const sPLine* polyline, bool atEnd, sPoint* tangent) {
  if (!sPLine::IsALine(polyline) || !tangent) return false;
  if (atEnd) return PolylineSegmentTangent(polyline->LastVertex->Previous, polyline->LastVertex, false, tangent);
  return PolylineSegmentTangent(polyline->FirstVertex, polyline->FirstVertex->Next, true, tangent);
}

// A first or last vertex lacks a segment on one side, so its neighbour's tangents are given: for
// the first of A, B, C those of AB and BC. A polyline of two vertices gives false. Both are taken
// at the starts of their segments.
bool GetsPLineVertexTangents(const sPLineVertex* vertex, sPoint* tangentBefore, sPoint* tangentAfter) {
  if (!vertex || !tangentBefore || !tangentAfter) return false;
  const sPLineVertex* q = vertex;
  if (!vertex->Next)
    q = vertex->Previous;
  else if (!vertex->Previous)
    q = vertex->Next;
  if (!q || !q->Previous || !q->Next) return false;
  return PolylineSegmentTangent(q->Previous, q, true, tangentBefore) &&
         PolylineSegmentTangent(q, q->Next, true, tangentAfter);
}

// The vertex outputs name where each extreme was first reached; for one on an arc that is the
// vertex the arc starts at. A polyline without vertices gives false with the outputs untouched.
bool GetsPLineExtents(const sPLine* polyline, double* minX, double* maxX, double* minY, double* maxY,
                      sPLineVertex** minXVertex, sPLineVertex** maxXVertex, sPLineVertex** minYVertex,
                      sPLineVertex** maxYVertex) {
  if (!polyline) return false;
  Extreme lowX, highX, lowY, highY;
  PolylineExtremes(polyline, &lowX, &highX, &lowY, &highY);
  if (!lowX.set || !highX.set || !lowY.set || !highY.set) return false;
  if (minX) *minX = lowX.value;
  if (maxX) *maxX = highX.value;
  if (minY) *minY = lowY.value;
  if (maxY) *maxY = highY.value;
  if (minXVertex) *minXVertex = Mutable(lowX.vertex);
  if (maxXVertex) *maxXVertex = Mutable(highX.vertex);
  if (minYVertex) *minYVertex = Mutable(lowY.vertex);
  if (maxYVertex) *maxYVertex = Mutable(highY.vertex);
  return true;
}

bool GetsPLineYRange(const sPLine* polyline, double* minY, double* maxY, sPLineVertex** minYVertex,
                     sPLineVertex** maxYVertex) {
  return GetsPLineExtents(polyline, nullptr, nullptr, minY, maxY, nullptr, nullptr, minYVertex, maxYVertex);
}

// The longest chord between neighbours: an arc counts by its chord, and the closing segment is
// left out.
double MaximumDistance2PolylinePoints(const sPLine* polyline) {
  if (!polyline) return 0.0;
  double longest = 0.0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    longest = std::fmax(longest, Distance2D(&v->Point, &v->Next->Point));
  return longest;
}

// Counts a bulge other than exactly 0, the end vertex's included, even when no segment follows it.
int32_t CountsPLineArcSegments(const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  int32_t count = 0;
  for (const sPLineVertex* v = startVertex; v; v = v->Next) {
    if (v->Bulge != 0.0) ++count;
    if (v == endVertex) break;
  }
  return count;
}

// A chord of exactly the given length passes. Squares are compared, so the sign of length does not
// matter.
bool sPLineHasNoShortSegment(const sPLine* polyline, double length) {
  if (!polyline) return true;
  const double lengthSquared = length * length;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    if (Distance2DSQRD(&v->Point, &v->Next->Point) < lengthSquared) return false;
  return true;
}

// A negative dot product of two successive chords means a turn of more than a right angle: (1, 0)
// followed by (-1, 1) gives -1 and false, a right angle gives 0 and passes. Bulges are not looked
// at.
bool sPLineHasNoReversals(const sPLine* polyline) {
  if (!polyline) return true;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    const sPLineVertex* n = v->Next;
    const double cx = n->x - v->x, cy = n->y - v->y;
    double nx = cx, ny = cy;  // at the end the same chord again
    if (n->Next) {
      nx = n->Next->x - n->x;
      ny = n->Next->y - n->y;
    }
    if (cx * nx + cy * ny < 0.0) return false;
  }
  return true;
}

// Only for two straight segments: an arc on either side gives false before anything is
// intersected.
bool IntersectsPLineSegmentLines(const sPLineVertex* vertex1, const sPLineVertex* vertex2, sPoint* point) {
  if (!vertex1 || !vertex2 || !vertex1->Next || !vertex2->Next || !BulgeIsStraight(vertex1->Bulge) ||
      !BulgeIsStraight(vertex2->Bulge))
    return false;
  sPoint at;
  if (Intersect2Lines2D(&vertex1->Point, &vertex1->Next->Point, &vertex2->Point, &vertex2->Next->Point, &at) == 0)
    return false;
  if (point) *point = at;
  return true;
}
