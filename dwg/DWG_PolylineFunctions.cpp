// Services on polylines built from their intersections and feet: the side
// of a polyline, the nearest points of two polylines, the first crossing and
// the first loop; the nearest point of a line list and the nearest vertex;
// points along a polyline, the order of points and vertices along it, and
// small inspections. Then the editing functions: densifying, trimming,
// copying, dropping, joining, splitting arcs, filleting corners, removing
// spikes and reversals, thinning ends, pushing vertices out of a circle, and a
// text dump.
#include "dwg/DWG_PolylineFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "clay/CLAY_Units.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineSimplify.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_TangentArcs.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "platform/textfile.h"

namespace {

constexpr double kOnVertexSquared = 1e-10;  // a vertex this close (squared) ends the nearest-vertex scan

// The outputs name the caller's own vertices; nothing here writes through them.
sPLineVertex* Mutable(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

// The end of a vertex's segment for the nearest-points search: its successor,
// or the first vertex for the last vertex of a closed polyline.
const sPLineVertex* PairSegmentEnd(const sPLine* polyline, const sPLineVertex* vertex, bool closed) {
  if (vertex->Next) return vertex->Next;
  // A closed polyline with a single vertex gets no closing segment: its last vertex is also its
  // first, so the segment would start and end at the same vertex. Null tells the pair loop to skip
  // this vertex.
  return closed && vertex != polyline->FirstVertex ? polyline->FirstVertex : nullptr;
}

// The section inside the square point +- halfSize, or the whole polyline
// (null ends) when no vertex lies in it.
void SectionNearPoint(const sPLine* polyline, const sPoint* point, double halfSize, sPLineVertex** first,
                      sPLineVertex** last) {
  *first = *last = nullptr;
  // The corners are opposite ones of the square, upper left and lower right. A point at (10, 20)
  // with a half size of 5 gives (5, 25) and (15, 15).
  const sPoint corner1{point->x - halfSize, point->y + halfSize, 0.0};
  const sPoint corner2{point->x + halfSize, point->y - halfSize, 0.0};
  // Both ends are cleared again on failure, because callers pass them straight on as a section and
  // a single leftover end would cut the search short.
  if (!FindsPLineSectionInWindow(polyline, &corner1, &corner2, first, last)) *first = *last = nullptr;
}

// The first foot of the point on the polyline (else its nearest vertex),
// searched in the window when it is larger than the on-distance.
bool FootNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance, sPoint* foot,
                   sPLineVertex** segment) {
  sPLineVertex *first = nullptr, *last = nullptr;
  // A window no larger than the on-distance could leave out parts of the polyline that still count
  // as on the point, so in that case the ends stay null and the whole polyline is searched.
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
  double walked = 0.0;  // from the starting point to the current segment's starting end
  for (const sPLineVertex* segment = vertex; segment;) {
    const bool first = segment == vertex;
    double available = remaining;
    if (!first) LengthOfsPLineSegment(segment, &available);
    // A segment is named by its starting vertex, so going forwards there is a following one only
    // when the end vertex itself has a successor. Going backwards the previous vertex already
    // starts the segment before. The start vertex must therefore have a successor.
    const sPLineVertex* following = backwards ? segment->Previous : (segment->Next->Next ? segment->Next : nullptr);
    // A distance that ends exactly on a vertex stays on the segment walked so far and does not
    // move on to the next, so the segment reported is the one that ends there in the walking
    // direction.
    if (distance <= walked + available || !following) {
      // The offset is measured from the current segment's starting end, so on the first segment
      // the part already behind the point is added. With used 3, remaining 7 and distance 12, the
      // first segment covers 7, and the point lies 5 into the next if that is at least 5 long.
      const double offset = (first ? used : 0.0) + (distance - walked);
      // Walking backwards, distances run from the segment's end vertex, so that vertex is handed
      // over as the place to measure from.
      const sPLineVertex* from = backwards ? segment->Next : segment;
      if (!PolylineSegmentPointAtDistance(from, offset, backwards, point)) return false;
      *segmentVertex = segment;
      return true;
    }
    walked += available;
    segment = following;
  }
  // Reached only for a null starting vertex: within the loop a segment with nothing following it
  // returns.
  return false;
}

// Tells whether the stored stations can be used in place of walking the list. Only the first two
// vertices are looked at: the first must hold exactly 0 and the second a positive value. A
// polyline with one vertex counts as having none.
bool CarriesStations(const sPLine* polyline) {
  const sPLineVertex* first = polyline->FirstVertex;
  return first && first->Station == 0.0 && first->Next && first->Next->Station > 0.0;
}

// Keeps the smallest and largest value seen and where each was first reached.
struct Extreme {
  // Separates "nothing seen yet" from a true extreme of 0, and lets GetsPLineExtents report
  // failure for an empty polyline.
  bool set = false;
  double value = 0.0;
  const sPLineVertex* vertex = nullptr;

  // The comparison is strict, so of equal values the vertex met first keeps the tag. TakeHigh
  // follows the same rule.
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
    if (v->Bulge == 0.0 || !v->Next) continue;
    sPoint lo, hi;
    if (!BulgeArcExtents(&v->Point, &v->Next->Point, v->Bulge, &lo, &hi)) continue;
    // An extreme in the middle of an arc has no vertex of its own, so it is tagged with the vertex
    // that starts the arc. The tagged vertex may therefore lie away from the extreme value
    // reported with it.
    minX->TakeLow(lo.x, v);
    maxX->TakeHigh(hi.x, v);
    minY->TakeLow(lo.y, v);
    maxY->TakeHigh(hi.y, v);
  }
}

}  // namespace

// ------------------------------------------------------------ crossings

bool TwoPointsOnSameSideOfPolyline(const sPLine* polyLine, const sPoint* point1, const sPoint* point2) {
  // Works by parity: each true crossing of the line between the points changes the side, so an
  // even number of crossings leaves both on the same side. Null input gives false, which a caller
  // cannot tell from "on different sides".
  if (!polyLine || !point1 || !point2) return false;
  sPLine crossings;
  int32_t count = IntersectsPLineAndLine(&crossings, polyLine, point1, point2, true, nullptr, nullptr);
  // Where the polyline only touches the line it does not change sides.
  for (const sPLineVertex* v = crossings.FirstVertex; v; v = v->Next)
    if (v->UserData1 == 2) --count;
  DropsPLineVertexList(&crossings);
  // Three hits of which one is a touch leave 2, which is even: same side. No hit at all is also
  // even and gives true.
  return count % 2 == 0;
}

// Looks for true crossings first and, only when there are none, compares the segments of one
// polyline with those of the other for the closest pair. With a crossing the result is the number
// of crossings if the caller gave a list, else 1. A closest pair without a crossing in the list
// gives 1, and 0 means nothing was found or the input was null or the same polyline twice.
int32_t PolylineToPolylineNearPoints(const sPLine* polyLine0, const sPLine* polyLine1, sPoint* nearPointOnPolyline0,
                                     sPoint* nearPointOnPolyline1, double* distanceBetweenNearPoints,
                                     sPLine* allIntersectPoints) {
  if (!polyLine0 || !polyLine1 || polyLine0 == polyLine1) return 0;
  sPLine temporary;
  sPLine* results = allIntersectPoints ? allIntersectPoints : &temporary;
  // A list passed in by the caller is emptied first, so points it held from an earlier call are
  // lost even when no crossing is found.
  DropsPLineVertexList(results);
  const int32_t count =
      Intersect2sPLines(results, polyLine0, polyLine1, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  if (count > 0) {
    // The point is copied out because the list that holds it may be the temporary one, which is
    // dropped before returning.
    const sPoint at = results->FirstVertex->Point;
    if (nearPointOnPolyline0) *nearPointOnPolyline0 = at;
    if (nearPointOnPolyline1) *nearPointOnPolyline1 = at;
    if (distanceBetweenNearPoints) *distanceBetweenNearPoints = 0.0;
    DropsPLineVertexList(&temporary);
    return allIntersectPoints ? count : 1;
  }
  DropsPLineVertexList(&temporary);

  const bool closed0 = sPLine::IsClosed(polyLine0);
  const bool closed1 = sPLine::IsClosed(polyLine1);
  bool found = false;
  // Starting from the largest double lets the first measured pair win whatever its distance. The
  // separate found flag then decides the result, so the zero points below cannot be mistaken for
  // an answer.
  double best = DBL_MAX;
  sPoint best0{0.0, 0.0, 0.0}, best1{0.0, 0.0, 0.0};
  for (const sPLineVertex* a = polyLine0->FirstVertex; a; a = a->Next) {
    const sPLineVertex* aEnd = PairSegmentEnd(polyLine0, a, closed0);
    if (!aEnd) continue;
    // Every segment of one polyline is compared with every segment of the other, so the cost grows
    // with the product of the vertex counts: 1000 by 1000 vertices make about a million pairs.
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
        // Segments that cross have no single closest pair to compute, so the first crossing stands
        // for both near points at distance 0.
        near0 = near1 = crossing[0];
        distance = 0.0;
        ok = true;
      } else if (a->Bulge == 0.0 && b->Bulge == 0.0) {
        ok = LineLineNearPoints(&a->Point, &aEnd->Point, &b->Point, &bEnd->Point, &near0, &near1, &distance);
      } else if (a->Bulge == 0.0) {
        ok = LineArcNearPoints(&a->Point, &aEnd->Point, &b->Point, &bEnd->Point, b->Bulge, &near0, &near1, &distance);
      } else if (b->Bulge == 0.0) {
        // The straight segment goes first; the points come back in the
        // polylines' order.
        ok = LineArcNearPoints(&b->Point, &bEnd->Point, &a->Point, &aEnd->Point, a->Bulge, &near1, &near0, &distance);
      } else {
        ok = ArcArcNearPoints(&a->Point, &aEnd->Point, a->Bulge, &b->Point, &bEnd->Point, b->Bulge, &near0, &near1,
                              &distance);
      }
      // A strict comparison, so of pairs at the same distance the one met first, in the order of
      // the first polyline, is kept.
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

// True means both the point and the two segments were found. The point is written before the
// segments are looked up, so it can be set even when the result is false; callers must go by the
// result.
bool FirstIntersectionOf2sPLines(const sPLine* polyLine1, const sPLine* polyLine2, sPoint* point,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2) {
  if (!polyLine1 || !polyLine2) return false;
  sPLine found;
  const int32_t count =
      Intersect2sPLines(&found, polyLine1, polyLine2, nullptr, nullptr, false, nullptr, nullptr, false, 1);
  bool result = false;
  // The limit stops the search after a pair, which may have given two points.
  if (count == 1 && found.FirstVertex) {
    if (point) *point = found.FirstVertex->Point;
    result = GetIntersectSegmentVertices(found.FirstVertex, polyLine1, polyLine2, segmentVertex1, segmentVertex2);
  }
  DropsPLineVertexList(&found);
  return result;
}

// Cuts out one loop where the polyline crosses itself between the two vertices. Take vertices 0 to
// 5 with segment 1-2 crossing segment 4-5: vertex 2 is moved to the crossing, vertices 3 and 4 are
// dropped, and the line runs 0, 1, 2, 5. Callers that want more loops gone call again, since only
// one is removed per call.
bool RemovesPLineFirstLoop(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex) {
  if (!polyline) return false;
  sPLineVertex* start = startVertex ? startVertex : polyline->FirstVertex;
  sPLineVertex* end = endVertex ? endVertex : polyline->LastVertex;
  // Both ends must belong to this polyline, because the walk below stops by comparing addresses
  // and would run past an end that is on another list.
  if (!sPLine::VertexBelongs(polyline, start) || !sPLine::VertexBelongs(polyline, end)) return false;
  sPLine crossings;
  // The polyline is intersected with itself over the section. Without a crossing there is no loop,
  // and the polyline is left as it was.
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
      // Looks for the first listed crossing that lies on the segment p to r. Only that one is
      // followed up for this segment.
      const sPLineVertex* q = crossings.FirstVertex;
      while (q && !PointLiesOnPolylineSegment(&p->Point, &r->Point, p->Bulge, &q->Point)) q = q->Next;
      if (q) {
        // The search starts one segment beyond r. The segment leaving r shares that vertex with
        // p's segment and cannot close a loop with it.
        for (sPLineVertex* t = r->Next; t && t->Next; t = t->Next) {
          if (PointLiesOnPolylineSegment(&t->Point, &t->Next->Point, t->Bulge, &q->Point)) {
            // r becomes the crossing point and so stands for both segments there. It is moved, not
            // replaced, so pointers to r remain valid.
            r->x = q->x;
            r->y = q->y;
            r->z = q->z;
            for (sPLineVertex* w = r->Next; w;) {
              // The successor is read before the drop, since the vertex cannot be asked for it
              // afterwards. Dropping includes t, whose segment now starts at the moved r.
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
    // When the foot falls off the finite line, the nearer of its two ends stands in, so each line
    // offers a candidate however the point lies.
    if (!ProjectedPointOntoFiniteLine2D(line, point, &candidate))
      candidate = Distance2DSQRD(&a->Point, point) < Distance2DSQRD(&b->Point, point) ? a->Point : b->Point;
    const double d2 = Distance2DSQRD(&candidate, point);
    if (d2 < best) {
      best = d2;
      bestPoint = candidate;
      bestLine = a;
    }
  }
  // Fewer than two vertices make no line, and the result is then false with the output untouched.
  if (!bestLine) return false;
  // The comparison was made in plan only. The level is worked out once, for the winner, from the
  // line the point lies on.
  bestPoint.z = ZValuePointOn3DLine(&bestLine->Point, &bestLine->Next->Point, bestPoint.x, bestPoint.y);
  if (nearPoint) *nearPoint = bestPoint;
  return true;
}

// Finds the nearest vertex of the section in plan and, when a rough heading is given, accepts only
// vertices whose segment runs less than a quarter turn from it. Null ends stand for the whole
// polyline. If the end vertex comes before the start, the walk runs on to the end of the polyline.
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
    // Distance is tested first, so the tangent is worked out only for vertices that would improve
    // the result. A nearer vertex with the wrong heading leaves the best distance alone and does
    // not shut out later ones.
    if (d2 < best) {
      bool accept = true;
      if (approxTangent) {
        // The vertex's segment must run the way the caller is heading.
        sPoint t{0.0, 0.0, 0.0};
        bool has = false;
        // The last vertex has no segment of its own and is judged by the one that ends at it.
        if (v->Next)
          has = PolylineSegmentTangent(v, v->Next, true, &t);
        else if (v->Previous)
          has = PolylineSegmentTangent(v->Previous, v, true, &t);
        accept = has && t.x * approxTangent->x + t.y * approxTangent->y > 0.0;
      }
      if (accept) {
        best = d2;
        chosen = v;
        // The limit is compared with a squared distance, so 1e-10 means 1e-5 in plain length. The
        // scan stops early only without a heading; with one it goes through the whole section.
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

bool PointNearersPLineStart(const sPLine* polyline, const sPoint* point) {
  if (!polyline || !polyline->FirstVertex || !polyline->LastVertex || !point) return false;
  // Squared distances rank the same as plain ones, so no root is needed. A point equally far from
  // both ends gives false, as bad input does.
  return Distance2DSQRD(&polyline->LastVertex->Point, point) > Distance2DSQRD(&polyline->FirstVertex->Point, point);
}

int32_t GetPointsFromsPline(const sPLine* polyline, sPoint* pointArray, int32_t maxPoints) {
  if (!polyline || !pointArray || maxPoints <= 0) return 0;
  int32_t count = 0;
  // Copying stops quietly when the array is full. A result equal to maxPoints may therefore mean
  // that the polyline has more vertices.
  for (const sPLineVertex* v = polyline->FirstVertex; v && count < maxPoints; v = v->Next)
    pointArray[count++] = v->Point;
  return count;
}

// Reports where the point lies in relation to the polyline: 1 on it within the on-distance, 0 to
// its left, 2 to its right, seen along the polyline. False means no foot was found, and the side
// is then not written.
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
    // The sign of the cross product of the tangent and the step from foot to point gives the side.
    // With tangent (1, 0), the foot at the origin and the point at (0, -3) it is -3, so the code
    // is 2.
    const double cross = tangent.x * (point->y - foot.y) - tangent.y * (point->x - foot.x);
    code = cross < 0.0 ? 2 : 0;
  }
  if (side) *side = code;
  return true;
}

// Answers whether the point is on the first polyline or lies between the two; no vertices are
// returned. Without a second polyline only the first test can succeed.
bool FindVertexRangeNearPoint(const sPLine* polylineA, const sPLine* polylineB, const sPoint* point,
                              double windowHalfSize, double onDistance) {
  if (!polylineA || !point) return false;
  sPoint footA, footB;
  sPLineVertex* segment = nullptr;
  if (!FootNearPoint(polylineA, point, windowHalfSize, onDistance, &footA, &segment)) return false;
  // Here a point exactly at the on-distance does not count as on, while FindsPLineSectionNearPoint
  // counts it.
  if (Distance2D(point, &footA) < onDistance) return true;
  if (!polylineB || !FootNearPoint(polylineB, point, windowHalfSize, onDistance, &footB, &segment)) return false;
  // Between the two: the feet lie on opposite sides of the point.
  return (footA.x - point->x) * (footB.x - point->x) + (footA.y - point->y) * (footB.y - point->y) < 0.0;
}

// ------------------------------------------------------------ points along

bool PointAtDistanceAlongsPLine(const sPLine* polyline, double distance, sPoint* point, sPLineVertex** segmentVertex,
                                bool fromEnd) {
  // The outputs are cleared before any test, so after a failure they hold a zero point and null,
  // not values from an earlier call.
  if (point) sPointZero(point);
  if (segmentVertex) *segmentVertex = nullptr;
  // Written as a negated comparison so that a distance that is not a number is refused along with
  // negative ones.
  if (!sPLine::IsALine(polyline) || !(distance >= 0.0)) return false;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  if (fromEnd) {
    const sPLineVertex* last = polyline->LastVertex;
    const sPLineVertex* previous = last->Previous;
    // At distance 0 from the end the last vertex itself is returned, exactly, and its segment is
    // the one that ends there. No walk is needed.
    if (distance == 0.0) {
      found = last->Point;
      segment = previous;
    } else {
      double remaining;
      // The last vertex is treated as a point on the final segment with nothing used yet, and the
      // walk then runs towards the start. A distance beyond the polyline's length makes it fail.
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

// Tries the polyline itself first and goes on in a straight line only when the distance is longer
// than the whole polyline. From the end, the extension lies before the first vertex; otherwise it
// lies after the last.
bool PointAtDistanceAlongsPLineOrExtension(const sPLine* polyline, double distance, sPoint* point,
                                           sPLineVertex** segmentVertex, bool* extended, bool fromEnd) {
  if (extended) *extended = false;
  if (PointAtDistanceAlongsPLine(polyline, distance, point, segmentVertex, fromEnd)) return true;
  if (!sPLine::IsALine(polyline)) return false;
  // The length walked: up to the last vertex, as the walk measures it.
  double length;
  // Other reasons for the failure, such as a negative distance, must not lead to an extension, so
  // the distance has to exceed the measured length.
  if (!LengthOfsPlineSection(polyline, polyline->FirstVertex, polyline->LastVertex, &length) || !(distance > length))
    return false;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  sPoint tangent{0.0, 0.0, 0.0};
  const sPLineVertex* base;
  const sPLineVertex* segment;
  if (fromEnd) {
    PolylineSegmentTangent(first, first->Next, true, &tangent);
    // The tangent at the start runs into the polyline, so it is reversed to lead away from it. For
    // a line from (0, 0) to (10, 0) and distance 12 from the end, 2 is left over and the point is
    // (-2, 0).
    tangent = sPoint{-tangent.x, -tangent.y, 0.0};
    base = first;
    segment = first;
  } else {
    PolylineSegmentTangent(last->Previous, last, false, &tangent);
    base = last;
    segment = last->Previous;
  }
  const double beyond = distance - length;
  // The extension is a plan construction, and its point gets level 0, not the level of the end
  // vertex.
  if (point) *point = sPoint{base->x + tangent.x * beyond, base->y + tangent.y * beyond, 0.0};
  if (segmentVertex) *segmentVertex = Mutable(segment);
  if (extended) *extended = true;
  return true;
}

// The sign of the distance chooses the way: positive forwards, negative back towards the start.
// The point must lie on the given segment, since the first step is measured from its position
// there.
bool PointAtDistanceFromPointAlongsPLine(const sPoint* point, const sPLineVertex* segmentVertex, double distance,
                                         sPoint* pointFound, sPLineVertex** segmentFoundPointIsIn) {
  if (!point || !segmentVertex || !segmentVertex->Next || std::isnan(distance)) return false;
  double toStart, toEnd;
  if (!DistancesPointOnPolylineSegmentToEnds(point, segmentVertex, &toStart, &toEnd)) return false;
  const bool backwards = distance < 0.0;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  // Going backwards swaps the two parts. For a point 3 from the start of a segment 10 long and
  // distance -2, 7 is already used from the far end, so the walk measures 7 + 2 = 9 from that end,
  // which is 1 from the start.
  if (!WalkAlong(segmentVertex, backwards ? toEnd : toStart, backwards ? toStart : toEnd, std::fabs(distance),
                 backwards, &found, &segment))
    return false;
  if (pointFound) *pointFound = found;
  if (segmentFoundPointIsIn) *segmentFoundPointIsIn = Mutable(segment);
  return true;
}

// Finds the point on the polyline whose straight distance from P, not the distance along the
// polyline, equals the given one. It searches segment by segment from P's own segment in the
// walking direction, and can use a straight line before the starting segment when no segment has
// given a point yet.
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
  // This is the yardstick for P's own segment below. If it cannot be measured, no point on that
  // segment is accepted.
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
      // A circle about P can cut P's own segment on both sides. Only the cut with less of the
      // segment left beyond it lies ahead, so the one behind P is refused.
      accepted = pointLeftKnown && DistancePointOnPolylineSegmentToEnd(&found, q, reverseDirection, &foundLeft) &&
                 foundLeft < pointLeft;
    }
    if (accepted) {
      result = found;
      resultSegment = q;
      have = true;
      // A point on the polyline itself replaces one found earlier on the extension, and the flag
      // has to follow it.
      extended = false;
    } else if (!have && useEndTangent) {
      // A straight extension of the polyline before v.
      sPoint tangent;
      if (PolylineSegmentTangent(v, v->Next, true, &tangent)) {
        // The line runs from a point d before v, along the tangent there, up to v. The helper then
        // looks for the place on it that is d from P.
        const sPoint behind{v->x - tangent.x * d, v->y - tangent.y * d, v->z};
        if (PointOnLineAtDistanceFromPoint(p, d, &behind, &v->Point, &found, nullptr)) {
          result = found;
          resultSegment = q;
          have = true;
          extended = true;
        }
      }
    }
    // Without a direction the first point found ends the search. With one, a point that does not
    // lie that way is kept while the walk goes on; a later point replaces it, and if none passes
    // the last one kept is returned.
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
  sPoint foot1, foot2;
  sPLineVertex *segment1 = nullptr, *segment2 = nullptr;
  // Both points are first brought onto the polyline, so the order is that of their feet, not of
  // the points themselves.
  if (!ProjectPointOntoPolylineOrNearVertex(polyline, point1, false, &foot1, &segment1, nullptr, nullptr) ||
      !ProjectPointOntoPolylineOrNearVertex(polyline, point2, false, &foot2, &segment2, nullptr, nullptr))
    return false;
  // These outputs are written before the order is settled, so they are filled even when the
  // comparison within one segment fails.
  if (projectedPoint1) *projectedPoint1 = foot1;
  if (projectedPoint2) *projectedPoint2 = foot2;
  if (segmentVertex1) *segmentVertex1 = segment1;
  if (segmentVertex2) *segmentVertex2 = segment2;
  bool second = false;
  if (segment1 == segment2) {
    // On one segment the list order says nothing, so the two feet are compared along that segment.
    if (!PolylineSegmentStartToEndPointDirection(segment1, &foot1, &foot2, &second)) return false;
  } else {
    // Whichever of the two segments the walk meets first decides: second becomes true when it is
    // that of the second point.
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

bool TwoPointsOrderOnsPLineOrEnds(const sPLine* polyline, const sPoint* point1, const sPoint* point2,
                                  sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                                  sPLineVertex** segmentVertex2, bool* reversed) {
  // With both points given this is the plain order test. With one missing, the start or the end of
  // the polyline stands in for it, no order is worked out, and the result is false although the
  // outputs are filled.
  if (point1 && point2)
    return TwoPointsOrderOnsPLine(polyline, point1, point2, reversed, projectedPoint1, projectedPoint2, segmentVertex1,
                                  segmentVertex2);
  const sPLineVertex* first = sPLine::GetFirstVertex(polyline);
  const sPLineVertex* last = sPLine::GetLastVertex(polyline);
  const sPoint zero{0.0, 0.0, 0.0};
  // A point that was given is passed back as it is, without projection. With an empty polyline the
  // missing one becomes zero.
  if (projectedPoint1) *projectedPoint1 = point1 ? *point1 : (first ? first->Point : zero);
  if (projectedPoint2) *projectedPoint2 = point2 ? *point2 : (last ? last->Point : zero);
  if (segmentVertex1) *segmentVertex1 = nullptr;
  if (segmentVertex2) *segmentVertex2 = nullptr;
  if (reversed) *reversed = false;
  return false;
}

// Walks from the start to whichever vertex comes first, then checks that the other one follows.
// Walking on to the second is what catches a vertex of another polyline: with only one of them on
// this list the result is false. The same vertex twice also gives false.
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

// True when the second vertex is the first one or comes after it; the order of the arguments
// matters. Vertices without a polyline, or on different ones, give false.
bool sPLineVertexIsAtOrAfter(const sPLineVertex* vertexA, const sPLineVertex* vertexB) {
  if (!vertexA || !vertexB || !vertexA->PLine || vertexA->PLine != vertexB->PLine) return false;
  const sPLine* polyline = vertexA->PLine;
  // With stations the answer is a comparison of two stored numbers and the list need not be
  // walked. Two vertices at an equal station then each count as at or after the other.
  if (CarriesStations(polyline)) {
    double a, b;
    return GetStoredVertexStation(polyline, vertexA, &a) && GetStoredVertexStation(polyline, vertexB, &b) && b >= a;
  }
  for (const sPLineVertex* v = vertexA; v; v = v->Next)
    if (v == vertexB) return true;
  return false;
}

// The segment that starts at the end vertex is tested as well, because the check for the end comes
// after it. A null end vertex searches to the end of the polyline, and a null start finds nothing.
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

bool GetsPLineEndTangent(const sPLine* polyline, bool atEnd, sPoint* tangent) {
  if (!sPLine::IsALine(polyline) || !tangent) return false;
  // The tangent runs along the polyline at both ends. At the last vertex it therefore points out
  // of the polyline, at the first one into it.
  if (atEnd) return PolylineSegmentTangent(polyline->LastVertex->Previous, polyline->LastVertex, false, tangent);
  return PolylineSegmentTangent(polyline->FirstVertex, polyline->FirstVertex->Next, true, tangent);
}

bool GetsPLineVertexTangents(const sPLineVertex* vertex, sPoint* tangentBefore, sPoint* tangentAfter) {
  if (!vertex || !tangentBefore || !tangentAfter) return false;
  const sPLineVertex* q = vertex;
  // An end vertex has a segment on one side only, so its neighbour stands in for it. The first and
  // second vertices thus give the same pair of tangents, and a polyline of two vertices gives
  // false.
  if (!vertex->Next)
    q = vertex->Previous;
  else if (!vertex->Previous)
    q = vertex->Next;
  if (!q || !q->Previous || !q->Next) return false;
  return PolylineSegmentTangent(q->Previous, q, true, tangentBefore) &&
         PolylineSegmentTangent(q, q->Next, true, tangentAfter);
}

bool GetsPLineExtents(const sPLine* polyline, double* minX, double* maxX, double* minY, double* maxY,
                      sPLineVertex** minXVertex, sPLineVertex** maxXVertex, sPLineVertex** minYVertex,
                      sPLineVertex** maxYVertex) {
  if (!polyline) return false;
  Extreme lowX, highX, lowY, highY;
  PolylineExtremes(polyline, &lowX, &highX, &lowY, &highY);
  // Nothing is set when the polyline has no vertices, so the caller's outputs stay as they were.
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

// Measures the longest straight step between neighbouring vertices. An arc counts by its chord,
// and the step back from the last vertex to the first is not included.
double MaximumDistance2PolylinePoints(const sPLine* polyline) {
  if (!polyline) return 0.0;
  double longest = 0.0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    longest = std::fmax(longest, Distance2D(&v->Point, &v->Next->Point));
  return longest;
}

// The end vertex is counted too. A null end counts through to the end of the list, and a null
// start gives 0.
int32_t CountsPLineArcSegments(const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  int32_t count = 0;
  for (const sPLineVertex* v = startVertex; v; v = v->Next) {
    if (v->Bulge != 0.0) ++count;
    if (v == endVertex) break;
  }
  return count;
}

// Only steps strictly shorter than the length fail, arcs being measured by their chords. A null
// polyline, or one with fewer than two vertices, has no step to fail and gives true.
bool sPLineHasNoShortSegment(const sPLine* polyline, double length) {
  if (!polyline) return true;
  const double lengthSquared = length * length;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    if (Distance2DSQRD(&v->Point, &v->Next->Point) < lengthSquared) return false;
  return true;
}

// A reversal here is a turn of more than a quarter circle between neighbouring chords, which makes
// their dot product negative. Chords (1, 0) and (-1, 1) give -1 and fail, while a right angle
// gives 0 and passes. Bulges play no part.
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

bool IntersectsPLineSegmentLines(const sPLineVertex* vertex1, const sPLineVertex* vertex2, sPoint* point) {
  // Both segments must be straight, since the crossing is worked out from their end points alone.
  if (!vertex1 || !vertex2 || !vertex1->Next || !vertex2->Next || vertex1->Bulge != 0.0 || vertex2->Bulge != 0.0)
    return false;
  sPoint at;
  if (Intersect2Lines2D(&vertex1->Point, &vertex1->Next->Point, &vertex2->Point, &vertex2->Next->Point, &at) == 0)
    return false;
  if (point) *point = at;
  return true;
}

// ------------------------------------------------------------ editing

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolylineFunctions";

constexpr double kJoinCoincidence = 1e-8;     // end points that are one point
constexpr double kSpikeCosine = -0.9961946;   // a turn back of more than 175 degrees
constexpr double kReversalAngle = 2.792526803190927;  // 160 degrees
constexpr double kSmoothJoinCosine = 0.961262;        // 16 degrees
// This one is compared with a plain distance, while kOnVertexSquared above, with the same figure,
// is compared with a squared one. The two are not interchangeable.
constexpr double kNearestVertexEnough = 1e-10;
constexpr double kRemainderSweep = 1e-8;      // a remainder of a split arc worth a piece
constexpr double kSpikeTolerance = 1e-6;      // near duplicates before a spike pass
// A ceiling on the rounds in SimplifiesAndDropsPLineSpikes, which normally ends sooner, in the
// first round that drops no spike.
constexpr int32_t kSpikeRounds = 1001;
constexpr double kUnitDotSlack = 1e-8;        // rounding of a product of two unit vectors
constexpr double kFilletMaxStepMillimetres = 250.0;
constexpr double kFilletToleranceMillimetres = 0.1;
constexpr size_t kWritePathChars = 32768;     // the longest path a file can be written to

// Returns null when no vertex could be made. Callers stop or fail then, which can leave a partly
// filled polyline behind.
sPLineVertex* Append(sPLine* polyline, double x, double y, double z, double bulge) {
  sPLineVertex* v = NewsPLineVertex(polyline, kSource, __LINE__);
  if (!v) return nullptr;
  v->x = x;
  v->y = y;
  v->z = z;
  v->Bulge = bulge;
  return v;
}

sPLineVertex* InsertAfter(sPLine* polyline, sPLineVertex* after, const sPoint& point, double bulge) {
  sPLineVertex* v = NewsPLineInsertedVertex(polyline, after, kSource, __LINE__);
  if (!v) return nullptr;
  v->Point = point;
  v->Bulge = bulge;
  return v;
}

// True when `later` is `from` or follows it.
bool Reaches(const sPLineVertex* from, const sPLineVertex* later) {
  for (const sPLineVertex* v = from; v; v = v->Next)
    if (v == later) return true;
  return false;
}

// The unit plan chord a -> b; zero for a chord without length.
sPoint UnitChord(const sPoint* a, const sPoint* b) {
  sPoint u;
  sPointVector2DN(&u, a, b);
  return u;
}

// The cosine of the turn at the vertex between the unit chords in and out.
double TurnCosine(const sPLineVertex* vertex) {
  const sPoint in = UnitChord(&vertex->Previous->Point, &vertex->Point);
  const sPoint out = UnitChord(&vertex->Point, &vertex->Next->Point);
  return sPointDotProduct2D(&in, &out);
}

// For (0, 0), (10, 0), (0, 0.5) the unit chords are (1, 0) and about (-0.9988, 0.05). The cosine
// of -0.9988 is below -0.9962, so the middle vertex is a spike.
bool IsSpike(const sPLineVertex* vertex) {
  return vertex->Previous && vertex->Next && TurnCosine(vertex) < kSpikeCosine;
}

// The vertex of the list at exactly the point's x and y.
const sPLineVertex* ListVertexAt(const sPLine* list, const sPoint* point) {
  for (const sPLineVertex* v = list->FirstVertex; v; v = v->Next)
    if (v->x == point->x && v->y == point->y) return v;
  return nullptr;
}

// Of the vertices from `from` up to and including `to`, the one nearest the
// point in plan (the first of equals); one closer than 1e-10 ends the search.
sPLineVertex* NearestVertexBetween(sPLineVertex* from, const sPLineVertex* to, const sPoint* point) {
  sPLineVertex* best = nullptr;
  double bestDistance = 0.0;
  for (sPLineVertex* v = from; v; v = v->Next) {
    const double d = Distance2D(&v->Point, point);
    if (!best || d < bestDistance) {
      best = v;
      bestDistance = d;
      if (d < kNearestVertexEnough) break;
    }
    if (v == to) break;
  }
  return best;
}

// The join of a vertex to a densified arc's end point is smooth when they
// coincide or the chord at the vertex and the step to the arc point turn by
// less than 16 degrees.
bool SmoothJoin(const sPoint* chordFrom, const sPoint* chordTo, const sPoint* stepFrom, const sPoint* stepTo,
                bool haveChord, const sPoint* vertex, const sPoint* arcPoint) {
  // An arc point that already lies on the vertex makes a step without direction, so this case is
  // settled before any angles are compared.
  if (sPointToleranceCheck2D(arcPoint, vertex, kJoinCoincidence)) return true;
  // At an end of the polyline there is no chord to compare with, and only coincidence will do.
  if (!haveChord) return false;
  const sPoint chord = UnitChord(chordFrom, chordTo);
  const sPoint step = UnitChord(stepFrom, stepTo);
  return sPointDotProduct2D(&chord, &step) > kSmoothJoinCosine;
}

// Works inward from one end. Where the next vertex is closer than the length, it is dropped and
// the one after it moves halfway between the current vertex and the one beyond. On a line with
// vertices at 0, 1, 2 and 10 and a length of 3, the vertex at 1 goes and the one at 2 moves to 5.
bool ThinEnd(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre, double arcRadius) {
  if (!polyline) return false;
  const int32_t count = sPLine::Vertexes(polyline);
  // With fewer than three vertices, dropping one would leave no line. This counts as success, with
  // nothing changed.
  if (count < 3) return true;
  auto inward = [fromStart](sPLineVertex* v) { return fromStart ? v->Next : v->Previous; };
  sPLineVertex* p = fromStart ? polyline->FirstVertex : polyline->LastVertex;
  if (count == 3) {
    // With three vertices there is none beyond to spread over, so the end vertex itself is dropped
    // and the middle one becomes the new end.
    if (Distance2D(&p->Point, &inward(p)->Point) < length) DropsPLineVertex(p);
    return true;
  }
  sPLineVertex* q = inward(p);
  while (q) {
    if (Distance2D(&p->Point, &q->Point) < length) {
      sPLineVertex* s = inward(q);
      sPLineVertex* beyond = s ? inward(s) : nullptr;
      // Two more vertices are needed inward of q. Close to the far end they are missing, and a
      // short step there is left alone.
      if (s && beyond) {
        DropsPLineVertex(q);
        sPoint mid, normal;
        // Without a centre, or when no middle point on the arc can be found, the middle of the
        // straight line between the two neighbours is used.
        if (!arcCentre || !sPointArcMidPoint(arcCentre, arcRadius, &p->Point, &beyond->Point, &mid))
          LineMidPointAndNormal2D(&p->Point, &beyond->Point, &mid, &normal);
        s->x = mid.x;
        s->y = mid.y;
        s->z = (p->z + beyond->z) / 2.0;
        // The vertex has moved, so a bulge worked out for its old position no longer fits, and its
        // segment becomes straight.
        s->Bulge = 0.0;
        if (once) break;
        // The walk goes on from the vertex beyond. The moved one has just been placed midway and
        // is not measured again.
        q = beyond;
      }
    }
    p = q;
    q = inward(q);
  }
  return true;
}

}  // namespace

// Walks round the circle from one point to the other in steps of the given arc length and adds
// each stop as a straight-line vertex. The direction is a rough heading at the from point and only
// decides which way round. The walked points get level 0, and the end point keeps its own level.
bool AddArcPointsTosPLine(const sPoint* centre, const sPoint* fromPoint, const sPoint* toPoint,
                          const sPoint* direction, double stepLength, sPLine* polyline, double tolerance, bool keep,
                          sPLineVertex** firstNewVertex) {
  if (!polyline || !centre || !fromPoint || !toPoint || !direction) return false;
  // The list is emptied before the step and the radius are checked, so a refused call without keep
  // leaves an empty polyline.
  if (!keep) DropsPLineVertexList(polyline);
  // When the polyline already ends at the from point, within the tolerance, the first stop is
  // skipped so that the point does not appear twice.
  const bool repeatFrom = !(keep && tolerance > 0.0 && polyline->LastVertex &&
                            sPointToleranceCheck2D(&polyline->LastVertex->Point, fromPoint, tolerance));
  if (!(stepLength > 0.0)) return false;
  sPoint v{fromPoint->x - centre->x, fromPoint->y - centre->y, 0.0};
  const double r = std::sqrt(v.x * v.x + v.y * v.y);
  // A from point on the centre has no circle to walk round.
  if (!(r > 0.0)) return false;
  // The end point has to lie on the same circle within the tolerance; otherwise the walk would not
  // pass through it.
  if (!(std::fabs(Distance2D(toPoint, centre) - r) < tolerance)) return false;
  // Arc length divided by radius gives the angle in radians: a step of 1 on a radius of 10 turns
  // by 0.1.
  double step = stepLength / r;
  // A negative cross product of radius and heading means clockwise. From the radius vector (1, 0)
  // with heading (0, -1) it is -1, so the step is negated.
  if (v.x * direction->y - v.y * direction->x < 0.0) step = -step;

  if (!repeatFrom) v = VectorFromVectorPlusAngle(&v, step);
  sPLineVertex* first = nullptr;
  for (;;) {
    sPLineVertex* added = Append(polyline, centre->x + v.x, centre->y + v.y, 0.0, 0.0);
    if (!added) break;
    if (!first) first = added;
    v = VectorFromVectorPlusAngle(&v, step);
    // Stops once the point just added is closer to the end than one step. The straight distance
    // between neighbouring stops is shorter than the step along the arc, so for a step small
    // against the circle the walk cannot jump over that zone.
    if (!(Distance2D(&added->Point, toPoint) >= stepLength)) break;
  }
  if (!polyline->LastVertex) return false;
  sPLineVertex* last = polyline->LastVertex;
  // A last stop that falls within the tolerance of the end point gives way to it, so the list ends
  // exactly there without a near duplicate.
  const bool replaceLast = sPointToleranceCheck2D(&last->Point, toPoint, tolerance);
  if (replaceLast) DropsPLineVertex(last);
  sPLineVertex* end = Append(polyline, toPoint->x, toPoint->y, toPoint->z, 0.0);
  // The end point takes the place of a first point that was dropped for it.
  if (replaceLast && first == last) first = end;
  if (firstNewVertex && first) *firstNewVertex = first;
  return true;
}

bool AddLinePointsTosPLine(const sPoint* fromPoint, const sPoint* toPoint, double stepLength, sPLine* polyline,
                           bool keep, double tolerance) {
  if (!polyline || !fromPoint || !toPoint) return false;
  if (!keep) DropsPLineVertexList(polyline);
  const bool repeatFrom = !(keep && tolerance > 0.0 && polyline->LastVertex &&
                            sPointToleranceCheck2D(&polyline->LastVertex->Point, fromPoint, tolerance));
  const double length = Distance2D(fromPoint, toPoint);
  // A step longer than the line is refused. Without keep the polyline has been emptied by then.
  if (stepLength > length) return false;
  const double k = stepLength / length;
  const double dx = (toPoint->x - fromPoint->x) * k;
  const double dy = (toPoint->y - fromPoint->y) * k;
  // Points are added from the start in equal steps, then the end point itself. From (0, 0) to (10,
  // 0) with step 4 the list is 0, 4, 8, 10: the next stop at 12 lies past the end and is not
  // added. The stops take the from point's level.
  double x = fromPoint->x, y = fromPoint->y;
  if (!repeatFrom) {
    x += dx;
    y += dy;
  }
  for (;;) {
    if (!Append(polyline, x, y, fromPoint->z, 0.0)) break;
    x += dx;
    y += dy;
    // On while the next point still lies before the to point.
    if (!((x - toPoint->x) * dx + (y - toPoint->y) * dy < 0.0)) break;
  }
  if (!polyline->FirstVertex) return false;
  return Append(polyline, toPoint->x, toPoint->y, toPoint->z, 0.0) != nullptr;
}

// Puts a vertex at the foot of each given point and cuts away what lies outside the two. A null
// point leaves its end alone, and so does a point without a foot. Only when neither gives a vertex
// is the result false.
bool TrimsPLineBetweenPoints(sPLine* polyline, const sPoint* startPoint, const sPoint* endPoint, double tolerance) {
  if (!polyline || !polyline->FirstVertex) return false;
  auto vertexAt = [&](const sPoint* point) -> sPLineVertex* {
    if (!point) return nullptr;
    sPoint foot;
    sPLineVertex* segment = nullptr;
    if (!ProjectPointOntoPolyline(polyline, point, true, &foot, &segment, nullptr, nullptr) || !segment)
      return nullptr;
    return InsertsPLineVertexAtPoint(polyline, segment, &foot, tolerance);
  };
  // The second point is projected after the first vertex has been inserted, so its segment is
  // looked up in the polyline as it then stands.
  sPLineVertex* first = vertexAt(startPoint);
  sPLineVertex* last = vertexAt(endPoint);
  if (!first && !last) return false;
  return TrimsPLineToVertices(polyline, first, last);
}

bool TrimsPLineToVertices(sPLine* polyline, sPLineVertex* firstKept, sPLineVertex* lastKept) {
  if (!polyline) return false;
  // A null end means no trimming there. Both ends are checked for membership before the first
  // drop, because the loop that follows stops only on meeting the first kept vertex.
  if (!firstKept) firstKept = polyline->FirstVertex;
  if (!lastKept) lastKept = polyline->LastVertex;
  if (!firstKept || !sPLine::VertexBelongs(polyline, firstKept) || !sPLine::VertexBelongs(polyline, lastKept))
    return false;
  while (polyline->FirstVertex != firstKept) DropsPLineVertex(polyline->FirstVertex);
  // A last vertex before the first is never met: the end stays.
  if (Reaches(firstKept, lastKept))
    while (lastKept->Next) DropsPLineVertex(lastKept->Next);
  return true;
}

bool CopysPLineBetweenPoints(const sPLine* source, const sPoint* point1, const sPoint* point2, double windowHalfSize,
                             double tolerance, sPLine* destination, sPLineVertex** firstCopied) {
  if (!source || !point1 || !point2 || !destination || destination == source) return false;
  // The foot of a point on a straight segment, with the segment's level there.
  auto straightFoot = [&](const sPoint* point, sPoint* foot, sPLineVertex** segment) {
    *segment = nullptr;
    // Only a straight segment will do, because its level can be read off the line between its ends
    // and the copied vertices all get bulge 0. A foot on an arc fails the copy.
    if (!ProjectPointOntoPolylineOrNearVertexNear(source, point, false, windowHalfSize, foot, segment) || !*segment ||
        (*segment)->Bulge != 0.0)
      return false;
    if ((*segment)->Next) foot->z = ZValuePointOn3DLine(&(*segment)->Point, &(*segment)->Next->Point, foot->x, foot->y);
    return true;
  };
  sPoint foot1, foot2;
  sPLineVertex *segment1, *segment2;
  if (!straightFoot(point1, &foot1, &segment1)) return false;
  // The first foot goes into the destination before the second one is looked up, so a failure
  // further on leaves a partial copy there.
  sPLineVertex* first = NewsPLineVertexIfApart(destination, &foot1, 0.0, tolerance);
  if (!first) return false;
  if (firstCopied) *firstCopied = first;
  if (!straightFoot(point2, &foot2, &segment2)) return false;
  const sPLineVertex* v = segment1->Next;
  // Copies the vertices between the two feet, up to and including the one that starts the second
  // foot's segment. The second foot is then added as the end.
  for (; v; v = v->Next) {
    if (!NewsPLineVertexIfApart(destination, &v->Point, 0.0, tolerance)) return false;
    if (v == segment2) break;
  }
  if (!v) return false;  // the second foot's segment does not follow the first's
  return NewsPLineVertexIfApart(destination, &foot2, 0.0, tolerance) != nullptr;
}

bool DropsPLineLastVertex(sPLine* polyline) {
  if (!polyline || !polyline->LastVertex) return false;
  DropsPLineVertex(polyline->LastVertex);
  return true;
}

bool DropsPLineVertexRange(sPLine* polyline, sPLineVertex* first, sPLineVertex* last) {
  if (!polyline || !polyline->FirstVertex) return false;
  if (!first) first = polyline->FirstVertex;
  if (!last) last = polyline->LastVertex;
  // The order is checked before anything is dropped: with the last vertex ahead of the first, the
  // loop would clear everything up to the polyline's end.
  if (!sPLine::VertexBelongs(polyline, first) || !sPLine::VertexBelongs(polyline, last) || !Reaches(first, last))
    return false;
  bool dropped = false;
  for (sPLineVertex* v = first; v;) {
    // The successor and the test for the end are taken while the vertex is still on the list.
    sPLineVertex* next = v->Next;
    const bool wasLast = v == last;
    DropsPLineVertex(v);
    dropped = true;
    if (wasLast) break;
    v = next;
  }
  return dropped;
}

bool DropsPLineVerticesAfter(sPLine* polyline, sPLineVertex* vertex) {
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  while (vertex->Next) DropsPLineVertex(vertex->Next);
  return true;
}

bool DropsPLineVertexChecked(sPLine* polyline, sPLineVertex* vertex) {
  // The plain drop takes only the vertex. This form first makes sure that it is on the polyline
  // named by the caller.
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  DropsPLineVertex(vertex);
  return true;
}

bool ReplacesPLineSection(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB, const sPLine* points) {
  // B must be A or follow it, as the drop loop stops on reaching B and would otherwise empty the
  // rest of the polyline. A and B themselves stay. With an empty list of points the vertices
  // between them are still removed, and the result is then false.
  if (!points || points == polyline || !sPLine::VertexBelongs(polyline, vertexA) ||
      !sPLine::VertexBelongs(polyline, vertexB) || !Reaches(vertexA, vertexB))
    return false;
  while (vertexA->Next && vertexA->Next != vertexB) DropsPLineVertex(vertexA->Next);
  bool inserted = false;
  sPLineVertex* after = vertexA;
  for (const sPLineVertex* p = points->FirstVertex; p; p = p->Next) {
    sPLineVertex* v = InsertAfter(polyline, after, p->Point, p->Bulge);
    if (!v) break;
    after = v;
    inserted = true;
  }
  return inserted;
}

// Joins two polylines that meet at their last vertices, not the end of one at the start of the
// other. The result must be a third polyline; it is reset only after the end points have been
// compared, so a mismatch leaves it unchanged.
bool JoinsPLinesAtEnds(const sPLine* polylineA, const sPLine* polylineB, double tolerance, sPLine* result,
                       sPLineVertex** jointVertex) {
  if (!polylineA || !polylineB || !result || result == polylineA || result == polylineB) return false;
  const sPLineVertex* endA = polylineA->LastVertex;
  const sPLineVertex* endB = polylineB->LastVertex;
  if (!endA || !endB || !sPointToleranceCheck2D(&endA->Point, &endB->Point, tolerance)) return false;
  ResetPolyline(result);
  if (CopysPline(result, polylineA, kSource, __LINE__, false, nullptr, nullptr) != 1) return false;
  // The shared point then comes from B.
  if (sPointToleranceCheck2D(&endA->Point, &endB->Point, kJoinCoincidence)) DropsPLineLastVertex(result);
  // Taken before the second polyline is added. It is the end of A, or the vertex before it when
  // the shared point was dropped.
  if (jointVertex) *jointVertex = result->LastVertex;
  return AppendsPLineVertices(result, polylineB, true) == 1;
}

bool sPLineFromsRect(const sRect* rect, sPLine* result) {
  if (!rect || !result) return false;
  sPLine::Zap(result);
  // The corners go round the rectangle and return to the third, so the list has five vertices with
  // the first repeated at the end, besides being marked closed.
  for (const sPoint* corner : {&rect->Corner3, &rect->Corner4, &rect->Corner2, &rect->Corner1, &rect->Corner3})
    if (!Append(result, corner->x, corner->y, corner->z, 0.0)) return false;
  result->Closed = 1;
  return true;
}

// Cuts one arc into pieces that turn by the given angle, with a smaller last piece for what is
// left. The result is the number of pieces: 1 when the arc is already small enough, and 0 for
// input that cannot be split.
int32_t SplitsPLineArcByAngle(sPLine* polyline, sPLineVertex* vertex, double maximumSweep) {
  if (!polyline || !vertex || !(maximumSweep > 0.0) || !(maximumSweep < kTwoPi) || vertex->Bulge == 0.0 ||
      !sPLine::VertexBelongs(polyline, vertex))
    return 0;
  // A bulge is the tangent of a quarter of the arc's angle, with a negative value for clockwise. A
  // bulge of 1 gives 4 times atan(1), which is pi: a half circle.
  const double sweep = 4.0 * std::atan(vertex->Bulge);
  if (std::fabs(sweep) <= maximumSweep) return 1;
  const double pieces = std::fabs(sweep) / maximumSweep;
  // A sweep too small for the pieces to be counted cannot be cut.
  if (!(pieces < 1e9)) return 0;
  const int32_t whole = static_cast<int32_t>(std::floor(pieces));
  const bool remainder = std::fabs(std::fmod(sweep, maximumSweep)) > kRemainderSweep;
  const sPLineVertex* end = vertex->Next;
  sPoint centre;
  double radius = 0.0;
  if (!end || !CircleFromsPLineSegmentEndPointsAndBulge(&vertex->Point, &end->Point, vertex->Bulge, &centre, &radius))
    return whole;
  radius = std::fabs(radius);
  // A remainder needs a cut of its own; without one the last whole piece ends at the arc's end. A
  // half circle with a limit of 1 radian has 3 whole pieces and 0.14 left: 3 cuts, 4 pieces. With
  // a limit of a quarter circle it has 2 whole pieces and 1 cut.
  const int32_t cuts = remainder ? whole : whole - 1;
  const double step = std::copysign(maximumSweep, sweep);
  // The same relation the other way round: a piece of a quarter circle gets a bulge of tan(pi /
  // 8), about 0.414, with the sign of the original.
  const double pieceBulge = std::copysign(std::tan(maximumSweep / 4.0), vertex->Bulge);
  const sPoint start{vertex->x - centre.x, vertex->y - centre.y, 0.0};
  sPLineVertex* previous = vertex;
  int32_t made = 0;
  for (int32_t i = 1; i <= cuts; ++i) {
    // Each cut is turned from the arc's start by a multiple of the step, not from the cut before,
    // so rounding does not build up along the arc.
    const sPoint turned = VectorFromVectorPlusAngle(&start, step * i);
    sPLineVertex* cut =
        InsertAfter(polyline, previous, sPoint{centre.x + turned.x, centre.y + turned.y, 0.0}, pieceBulge);
    if (!cut) break;
    // The previous vertex held the bulge for the whole rest of the arc; from now on its segment
    // covers only one piece.
    previous->Bulge = pieceBulge;
    // The rest of the arc, until the next cut takes its share.
    double minor = 0.0, major = 0.0;
    if (BulgeFrom2PointsAndRadius(&minor, &major, &cut->Point, &end->Point, radius))
      cut->Bulge = std::copysign(minor, pieceBulge);
    previous = cut;
    ++made;
  }
  // If inserting failed part way, this still counts the pieces that really exist.
  return made + 1;
}

// Rounds a corner with a chain of short straight segments along an arc. It picks the corner,
// inserts the two tangent points on its legs, works out the arc, checks that it joins smoothly,
// and swaps the vertices between for the arc's points. Once the tangent points are in, a later
// failure returns false with those extra vertices still on the polyline.
bool FilletsPLineCorner(sPLine* polyline, sPLineVertex* vertex, double radius) {
  if (!polyline || !vertex || !(radius > 0.0) || !sPLine::VertexBelongs(polyline, vertex) || !vertex->Previous)
    return false;
  // The corner: the sharpest of the vertex, its predecessor and the one before.
  sPLineVertex* corner = nullptr;
  double deflection = 0.0;
  for (sPLineVertex* candidate : {vertex->Previous, vertex, vertex->Previous->Previous}) {
    const double angle = SegmentBulgeAngle(candidate);
    // A strict comparison starting from 0: of equal angles the predecessor, which is tried first,
    // wins, and a straight run gives no corner at all.
    if (angle > deflection) {
      deflection = angle;
      corner = candidate;
    }
  }
  if (!corner || !corner->Previous || !corner->Next) return false;
  sPoint tangentIn, tangentOut;
  PolylineSegmentTangent(corner->Previous, corner, false, &tangentIn);
  PolylineSegmentTangent(corner, corner->Next, false, &tangentOut);

  // The tangent points lie where the circle of the tangent length about the
  // corner meets the two legs.
  const double tangentLength = radius / std::tan((kPi - deflection) / 2.0);
  sPLine hits;
  const int32_t found = IntersectsPLineAndCircle(&hits, polyline, &corner->Point, tangentLength, nullptr, nullptr);
  sPoint point1, point2;
  const sPLineVertex* hit1 = nullptr;
  const sPLineVertex* hit2 = nullptr;
  // With exactly two hits they are taken in list order. More hits mean that the polyline passes
  // the corner again nearby, and then the one back along the incoming leg and the one ahead along
  // the outgoing leg are chosen. With fewer than two, both stay null.
  if (found == 2) {
    hit1 = hits.FirstVertex;
    hit2 = hit1 ? hit1->Next : nullptr;
  } else if (found > 2) {
    const sPoint back{-tangentIn.x, -tangentIn.y, 0.0};
    if (FindNearestIntersectPointInListToVector(&hits, found, &corner->Point, &back, &point1, nullptr))
      hit1 = ListVertexAt(&hits, &point1);
    if (FindNearestIntersectPointInListToVector(&hits, found, &corner->Point, &tangentOut, &point2, nullptr))
      hit2 = ListVertexAt(&hits, &point2);
  }
  // A hit carries in its user pointer the polyline vertex that starts the segment it lies on,
  // which is where the tangent point has to be inserted.
  sPLineVertex* segment1 = hit1 ? static_cast<sPLineVertex*>(hit1->UserPtr) : nullptr;
  sPLineVertex* segment2 = hit2 ? static_cast<sPLineVertex*>(hit2->UserPtr) : nullptr;
  // The points are copied before the list of hits is dropped, as the hit vertices cannot be read
  // after that.
  if (hit1) point1 = hit1->Point;
  if (hit2) point2 = hit2->Point;
  DropsPLineVertexList(&hits);
  if (!sPLine::VertexBelongs(polyline, segment1) || !sPLine::VertexBelongs(polyline, segment2)) return false;
  sPLineVertex* tangent1 = InsertAfter(polyline, segment1, point1, 0.0);
  if (!tangent1) return false;
  // When both points fall on one segment, the second goes in after the first, so that they stay in
  // order along the polyline.
  sPLineVertex* tangent2 = InsertAfter(polyline, segment2 == segment1 ? tangent1 : segment2, point2, 0.0);
  if (!tangent2 || !tangent1->Next || !tangent2->Next) return false;

  // Both tangent points must lead to the corner the right way.
  sPoint meet;
  if (Intersect2Lines2D(&tangent1->Point, &tangent1->Next->Point, &tangent2->Point, &tangent2->Next->Point, &meet) ==
      0)
    return false;
  // The step from each tangent point to the meeting point, or away from it, must agree with the
  // leg's tangent. The limit of 0.5 used below is the cosine of 60 degrees.
  const sPoint u1 = UnitChord(&tangent1->Point, &meet);
  const sPoint u2 = UnitChord(&meet, &tangent2->Point);
  const double d1 = sPointDotProduct2D(&tangentIn, &u1);
  const double d2 = sPointDotProduct2D(&tangentOut, &u2);
  // Both are products of unit vectors: rounding can take a perfect match a
  // hair past 1, on either leg.
  if (!(d1 >= 0.5 && d1 <= 1.0 + kUnitDotSlack) || !(d2 >= 0.5 && d2 <= 1.0 + kUnitDotSlack)) return false;

  sPoint centre, arcStart, arcMid, arcEnd;
  if (!ArcFromIntersectingLinesAndRadius(&meet, &tangent1->Point, &tangent2->Point, radius, &centre, &arcStart,
                                         &arcMid, &arcEnd))
    return false;

  // The vertices the arc runs between.
  sPLineVertex* from = NearestVertexBetween(polyline->FirstVertex, corner, &arcStart);
  sPLineVertex* to = NearestVertexBetween(corner, nullptr, &arcEnd);
  if (!from || !to) return false;
  // A vertex short of the arc gives way to its neighbour, unless it is the
  // arc's end point itself, which rounding may put a hair either side.
  const sPoint beforeStart{arcStart.x - from->x, arcStart.y - from->y, 0.0};
  // A negative product means that the vertex lies past the start of the arc. Keeping it would make
  // the polyline double back, so the one before it is taken.
  if (sPointDotProduct2D(&tangentIn, &beforeStart) < 0.0 && from->Previous &&
      !sPointToleranceCheck2D(&from->Point, &arcStart, kJoinCoincidence))
    from = from->Previous;
  const sPoint afterEnd{to->x - arcEnd.x, to->y - arcEnd.y, 0.0};
  if (sPointDotProduct2D(&tangentIn, &afterEnd) < 0.0 && to->Next &&
      !sPointToleranceCheck2D(&to->Point, &arcEnd, kJoinCoincidence))
    to = to->Next;

  // The heading that tells AddArcPointsTosPLine which way round to walk: from the first tangent
  // point towards the corner.
  const sPoint travel{tangent1->Next->x - tangent1->x, tangent1->Next->y - tangent1->y, 0.0};
  // A tenth of the radius, but at most 250 mm in drawing units, so that large arcs still get
  // reasonably short segments.
  const double step = std::fmin(0.1 * radius, ScaleToDrawingUnits(kFilletMaxStepMillimetres, nullptr));
  const double tolerance = ScaleToDrawingUnits(kFilletToleranceMillimetres, nullptr);
  sPLine arc;
  bool done = AddArcPointsTosPLine(&centre, &arcStart, &arcEnd, &travel, step, &arc, tolerance, false, nullptr);
  if (done) {
    const sPLineVertex* arcFirst = arc.FirstVertex;
    const sPLineVertex* arcLast = arc.LastVertex;
    done = SmoothJoin(from->Previous ? &from->Previous->Point : nullptr, &from->Point, &from->Point,
                      &arcFirst->Point, from->Previous != nullptr, &from->Point, &arcFirst->Point) &&
           SmoothJoin(&to->Point, to->Next ? &to->Next->Point : nullptr, &arcLast->Point, &to->Point,
                      to->Next != nullptr, &to->Point, &arcLast->Point);
  }
  // The drop loop below runs until it meets the end vertex, so both must be on the polyline and in
  // order before it starts.
  if (done) done = sPLine::VertexBelongs(polyline, from) && sPLine::VertexBelongs(polyline, to) && Reaches(from, to);
  if (done) {
    while (from->Next && from->Next != to) DropsPLineVertex(from->Next);
    // From here on, success means that at least one arc point went in.
    done = false;
    sPLineVertex* after = from;
    for (const sPLineVertex* p = arc.FirstVertex; p; p = p->Next) {
      after = InsertAfter(polyline, after, p->Point, p->Bulge);
      if (!after) break;
      done = true;
    }
  }
  DropsPLineVertexList(&arc);
  return done;
}

// Drops one spike at a time and searches again from a little before it, because two segments that
// did not touch before now meet and may form a new spike. Each round removes a vertex, so the loop
// ends.
int32_t DropsPLineSpikes(sPLine* polyline) {
  if (!polyline) return 0;
  int32_t dropped = 0;
  sPLineVertex* from = polyline->FirstVertex;
  while (from) {
    sPLineVertex* spike = from;
    while (spike && !IsSpike(spike)) spike = spike->Next;
    if (!spike) break;
    // Resume a few vertices back: dropping the spike turns its neighbours.
    sPLineVertex* resume = spike->Previous;
    sPLineVertex* back = spike;
    int32_t steps = 0;
    while (steps < 4 && back->Previous) {
      back = back->Previous;
      ++steps;
    }
    // Four vertices back when there are that many; nearer the start the search resumes at the
    // spike's predecessor. A spike has a predecessor by definition, so there is always a place to
    // resume.
    if (steps == 4) resume = back;
    DropsPLineVertex(spike);
    ++dropped;
    from = resume;
  }
  return dropped;
}

bool SimplifiesAndDropsPLineSpikes(sPLine* polyline) {
  if (!polyline) return false;
  bool changed = false;
  for (int32_t round = 0; round < kSpikeRounds; ++round) {
    // The two passes feed each other. In A, B, A' with A' almost on A, dropping the spike B leaves
    // A and A' as near duplicates, and dropping one of those can bring up the next spike.
    if (DropsPLineNearDuplicates(polyline, kSpikeTolerance, nullptr, nullptr) > 0) changed = true;
    if (DropsPLineSpikes(polyline) == 0) break;
    changed = true;
  }
  return changed;
}

// Walks the section three vertices at a time and, where the line turns back by more than 160
// degrees, drops the third. For (0, 0), (10, 0), (5, 0.1) that is the last point, not the tip.
// Null ends stand for the whole polyline.
bool DropsPLineReversals(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex) {
  if (!polyline || !polyline->FirstVertex) return false;
  if (!startVertex) startVertex = polyline->FirstVertex;
  if (!endVertex) endVertex = polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, startVertex) || !sPLine::VertexBelongs(polyline, endVertex) ||
      !Reaches(startVertex, endVertex))
    return false;
  const double reversal = std::cos(kReversalAngle);
  bool dropped = false;
  sPLineVertex* p = startVertex;
  while (p && p != endVertex) {
    sPLineVertex* q = p->Next;
    sPLineVertex* r = q && q != endVertex ? q->Next : nullptr;
    // The end vertex is not taken as the third one, so it cannot be dropped, and the loop can rely
    // on meeting it. Arcs are passed over because their chords do not show which way they run at
    // the vertex.
    if (r && r != endVertex && p->Bulge == 0.0 && q->Bulge == 0.0 && r->Bulge == 0.0) {
      const sPoint in = UnitChord(&p->Point, &q->Point);
      const sPoint out = UnitChord(&q->Point, &r->Point);
      if (sPointDotProduct2D(&in, &out) < reversal) {
        DropsPLineVertex(r);
        dropped = true;
        // The walk may not leave the section it was given.
        if (p != startVertex && p->Previous) p = p->Previous;
        // The same place is looked at again with a new third vertex, one step back where possible,
        // since several vertices in a row may run backwards.
        continue;
      }
    }
    p = q;
  }
  return dropped;
}

// The search begins after the given vertex, so passing the last spike found leads on to the next.
// The vertex itself is not tested.
sPLineVertex* FindsPLineSpikeAfterVertex(const sPLineVertex* vertex) {
  if (!vertex) return nullptr;
  for (sPLineVertex* v = vertex->Next; v; v = v->Next)
    if (IsSpike(v)) return v;
  return nullptr;
}

// Goes from the chosen end and takes the first vertex whose product falls below the threshold,
// which need not be the sharpest of the polyline.
bool FindSharpVertexOnsPLine(const sPLine* polyline, bool fromStart, double threshold, sPLineVertex** vertex) {
  if (vertex) *vertex = nullptr;
  if (!polyline) return false;
  for (sPLineVertex* v = fromStart ? polyline->FirstVertex : polyline->LastVertex; v;
       v = fromStart ? v->Next : v->Previous) {
    if (PolylineVertexSegmentsDotProduct(v) < threshold) {
      if (vertex) *vertex = v;
      return true;
    }
  }
  return false;
}

bool FindsPLineSharpestVertexNear(const sPLineVertex* vertex, int32_t count, sPLineVertex** sharpest, double* angle) {
  if (!vertex) return false;
  const sPLineVertex* best = nullptr;
  double bestAngle = 0.0;
  auto offer = [&](const sPLineVertex* v) {
    const double a = SegmentBulgeAngle(v);
    if (a > bestAngle) {
      bestAngle = a;
      best = v;
    }
  };
  int32_t i = 0;
  // Half the count is spent on the vertex and those after it, and one less than half on those
  // before. A count of 6 looks at the vertex, two after it and two before. Of equal angles the
  // first offered stays, and a straight run gives false because an angle of 0 does not beat the
  // starting value.
  for (const sPLineVertex* v = vertex; v && i < count / 2; v = v->Next, ++i) offer(v);
  i = 0;
  for (const sPLineVertex* v = vertex->Previous; v && i < count / 2 - 1; v = v->Previous, ++i) offer(v);
  if (!best) return false;
  if (sharpest) *sharpest = Mutable(best);
  if (angle) *angle = bestAngle;
  return true;
}

bool ThinsPLineEnd(sPLine* polyline, double length, bool fromStart, bool once) {
  return ThinEnd(polyline, length, fromStart, once, nullptr, 0.0);
}

bool ThinsPLineEndOnArc(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre,
                        double arcRadius) {
  return ThinEnd(polyline, length, fromStart, once, arcCentre, arcRadius);
}

bool PushsPLineVerticesOutOfCircle(const sPoint* centre, double radius, sPLine* polyline, double clearance,
                                   bool stopAfterFirstRun) {
  if (!centre || !polyline || !(radius > 0.0) || !(clearance >= 0.0)) return false;
  const double reach = radius + clearance;
  bool moved = false;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    const double d = Distance2D(centre, &v->Point);
    // A vertex at exactly the wanted distance is left alone, so a second call does not move what
    // the first one placed, rounding aside.
    if (d < reach) {
      // A vertex on the centre has no direction to move in.
      if (d > 0.0) {
        // The vertex slides outwards along its own radius. With centre (0, 0), radius 10 and
        // clearance 2, a vertex at (3, 4) lies 5 out and is scaled by 12 / 5 to (7.2, 9.6). Its
        // level and bulge stay the same.
        v->x = centre->x + (v->x - centre->x) * reach / d;
        v->y = centre->y + (v->y - centre->y) * reach / d;
        moved = true;
      }
    } else if (stopAfterFirstRun && moved) {
      // Ends at the first vertex outside the circle after one has been moved, so a later stretch
      // of the polyline that enters the circle again is left alone.
      break;
    }
  }
  return moved;
}

bool WritePolylineToFile(const sPLine* polyLine, const char16_t* file, bool append, bool spaceSeparated,
                         bool dontWriteBulge) {
  static int32_t polylinesEnded = 0;  // numbers the appended polylines of the process
  if (!polyLine || !polyLine->FirstVertex || !file) return false;
  size_t length = 0;
  while (length < kWritePathChars && file[length]) ++length;
  // An empty path is refused, and so is one with no terminator within the limit. The scan above
  // looks no further than that limit.
  if (length == 0 || length == kWritePathChars) return false;
  platform::TextFile out = platform::TextFile::OpenForWriting(std::u16string_view(file, length), append);
  if (!out.IsOpen()) return false;
  // Wide enough for four of the largest doubles in full.
  char line[1600];
  for (const sPLineVertex* v = polyLine->FirstVertex; v; v = v->Next) {
    if (dontWriteBulge)
      std::snprintf(line, sizeof line, spaceSeparated ? "%20.12f %20.12f %20.12f\n" : "%20.12f,%20.12f,%20.12f\n",
                    v->x, v->y, v->z);
    else
      std::snprintf(line, sizeof line,
                    spaceSeparated ? "%20.12f %20.12f %20.12f %16.12f\n" : "%20.12f,%20.12f,%20.12f,%16.12f\n", v->x,
                    v->y, v->z, v->Bulge);
    out.WriteAndFlush(line);
  }
  if (append) {
    std::snprintf(line, sizeof line, "EndOfPolyline %d\n", static_cast<int>(polylinesEnded));
    out.WriteAndFlush(line);
    // The counter is shared by all calls in the process and goes back to 0 at the largest value,
    // as adding one there would overflow.
    polylinesEnded = polylinesEnded == INT32_MAX ? 0 : polylinesEnded + 1;
  }
  out.Close();
  return false;
}

// Widens a running range by one box and notes which vertex caused it. The caller has to seed each
// minimum high and each maximum low before the first call. A value equal to the current bound
// changes nothing, so the earlier tag stays. Null outputs are passed over one by one.
void UpdateExtentsWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                           double* maxX, double* minY, double* maxY, sPLineVertex** minXTag, sPLineVertex** maxXTag,
                           sPLineVertex** minYTag, sPLineVertex** maxYTag) {
  UpdateXRangeWithTags(minPoint, maxPoint, tag, minX, maxX, minXTag, maxXTag);
  if (!minPoint || !maxPoint) return;
  if (minY && minPoint->y < *minY) {
    *minY = minPoint->y;
    if (minYTag) *minYTag = tag;
  }
  if (maxY && maxPoint->y > *maxY) {
    *maxY = maxPoint->y;
    if (maxYTag) *maxYTag = tag;
  }
}

void UpdateXRangeWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                          double* maxX, sPLineVertex** minXTag, sPLineVertex** maxXTag) {
  if (!minPoint || !maxPoint) return;
  if (minX && minPoint->x < *minX) {
    *minX = minPoint->x;
    if (minXTag) *minXTag = tag;
  }
  if (maxX && maxPoint->x > *maxX) {
    *maxX = maxPoint->x;
    if (maxXTag) *maxXTag = tag;
  }
}

// ------------------------------------------------------------ circles against a line and a polyline

bool CircleCentreTangentToLineAndsPLine(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                        bool lineSide, bool polylineSide, const sPoint* nearPoint, double radius,
                                        sPoint* centre) {
  // The centre of a circle touching both lies one radius from each. So the line and the polyline
  // are both moved sideways by the radius, and the centre is where the moved copies cross.
  if (!lineStart || !lineEnd || !polyline || !centre || !(radius > 0.0)) return false;
  sPoint offsetStart, offsetEnd;
  if (!OffsetLine2D(lineStart, lineEnd, lineSide ? radius : -radius, &offsetStart, &offsetEnd)) return false;
  sPLine offset, crossings;
  bool found = false;
  // The sign runs opposite to the one used for the line above: a true side moves the line by plus
  // the radius and the polyline by minus the radius. Changing one call must not be carried over to
  // the other blindly.
  if (CreateOffsetsPline(&offset, polyline, polylineSide ? -radius : radius, false, false, false)) {
    const int32_t count =
        IntersectsPLineAndLine(&crossings, &offset, &offsetStart, &offsetEnd, false, nullptr, nullptr);
    // A single crossing needs no hint. With several the one nearest to the given point is taken,
    // and without such a point the result is false.
    if (count == 1) {
      *centre = crossings.FirstVertex->Point;
      found = true;
    } else if (count > 1 && nearPoint) {
      found = FindNearestIntersectPointInList(&crossings, count, nearPoint, centre, nullptr);
    }
  }
  crossings.Drop();
  offset.Drop();
  return found;
}

// ------------------------------------------------------------ line fillets

double cross2(sPoint u, sPoint w) { return u.x * w.y - u.y * w.x; }

// Returns the angle between the vectors, from 0 to pi and without a sign, not their dot product. A
// vector without length gives 0.
double dot2(sPoint u, sPoint w) {
  const double lengths = std::sqrt(u.x * u.x + u.y * u.y) * std::sqrt(w.x * w.x + w.y * w.y);
  if (lengths == 0.0) return 0.0;
  // Rounding can take the cosine of parallel vectors a hair past 1.
  return std::acos(std::clamp((u.x * w.x + u.y * w.y) / lengths, -1.0, 1.0));
}

// Coefficients of a x + b y + c = 0 through both points, not scaled to unit length. From (0, 0) to
// (10, 0) they are 0, -10, 0.
void linecoef(double* a, double* b, double* c, sPoint p1, sPoint p2) {
  *a = p2.y - p1.y;
  *b = p1.x - p2.x;
  *c = p1.y * p2.x - p2.y * p1.x;
}

// The distance has a sign. With the coefficients of the line from (0, 0) to (10, 0), the point (0,
// 5) gives -5: negative to the left of the line's direction, positive to the right. Coefficients
// without a direction give 0.
double linetopoint(double a, double b, double c, sPoint p) {
  const double length = std::sqrt(a * a + b * b);
  if (length == 0.0) return 0.0;
  return (a * p.x + b * p.y + c) / length;
}

// The foot of the perpendicular from p, found by crossing the line with the one at right angles to
// it through p; l is that second line's constant. With a and b both 0 there is no line, and the
// result is the origin.
void pointperp(double* x, double* y, double a, double b, double c, sPoint p) {
  const double d = a * a + b * b;
  if (d == 0.0) {
    *x = *y = 0.0;
    return;
  }
  const double l = a * p.y - b * p.x;
  *x = (-a * c - l * b) / d;
  *y = (l * a - b * c) / d;
}

// Rounds the corner between segment p1-p2 and segment p3-p4 and pulls p2 and p3 back to the
// tangent points. The outputs are the centre, the start angle and the signed sweep in radians.
// With 0 returned nothing has been changed. Corner (10, 0) with p1 (0, 0), p4 (10, 10) and radius
// 2 gives centre (8, 2), p2 (8, 0) and p3 (10, 2).
int32_t LineFillet(const sPoint* p1, sPoint* p2, sPoint* p3, const sPoint* p4, double r, sPoint* Center, double* pa,
                   double* aa) {
  if (!p1 || !p2 || !p3 || !p4 || !Center || !pa || !aa) return 0;
  const double e = r / 100000.0;
  double a1, b1, c1, a2, b2, c2;
  linecoef(&a1, &b1, &c1, *p1, *p2);
  linecoef(&a2, &b2, &c2, *p3, *p4);
  const double det = b2 * a1 - a2 * b1;
  // A determinant near zero means that the lines are parallel or a segment has no length, so there
  // is no single crossing. The margin grows with the radius.
  if (std::fabs(det) <= e) return 0;
  const sPoint mid2{(p3->x + p4->x) / 2.0, (p3->y + p4->y) / 2.0, 0.0};
  const sPoint mid1{(p1->x + p2->x) / 2.0, (p1->y + p2->y) / 2.0, 0.0};
  const double d1 = linetopoint(a1, b1, c1, mid2);
  const double d2 = linetopoint(a2, b2, c2, mid1);
  // When the middle of one segment lies on the other's line, there is no side to put the circle
  // on.
  if (std::fabs(d1) <= e || std::fabs(d2) <= e) return 0;
  // Each line moved by r towards the other segment: their crossing is the
  // centre of the one circle on the side of each line where the other lies.
  const double c1r = c1 - std::sqrt(a1 * a1 + b1 * b1) * (d1 > 0.0 ? r : -r);
  const double c2r = c2 - std::sqrt(a2 * a2 + b2 * b2) * (d2 > 0.0 ? r : -r);
  // Cramer's rule on the two moved lines. In the example with centre (8, 2) the moved constants
  // are 20 and -80 and the determinant is 100, which gives x = 800 / 100 and y = 200 / 100.
  const sPoint centre{(c2r * b1 - c1r * b2) / det, (c1r * a2 - c2r * a1) / det, 0.0};
  sPoint t1{0.0, 0.0, 0.0}, t2{0.0, 0.0, 0.0};
  pointperp(&t1.x, &t1.y, a1, b1, c1, centre);
  pointperp(&t2.x, &t2.y, a2, b2, c2, centre);
  const sPoint u{t1.x - centre.x, t1.y - centre.y, 0.0};
  const sPoint w{t2.x - centre.x, t2.y - centre.y, 0.0};
  const double start = std::atan2(u.y, u.x);
  double sweep = dot2(u, w);
  if (cross2(u, w) < 0.0) sweep = -sweep;
  if (sweep == 0.0) return 0;
  const double length1 = Distance2DSQRD(p1, p2) + e;
  const double length2 = Distance2DSQRD(p3, p4) + e;
  // The tangent point is on the segment's line, so being nearer to both ends than the segment's
  // length places it between them. The lengths are squared here. A radius too large for a segment
  // fails this test.
  if (!(Distance2DSQRD(p1, &t1) < length1 && Distance2DSQRD(p2, &t1) < length1 && Distance2DSQRD(p3, &t2) < length2 &&
        Distance2DSQRD(p4, &t2) < length2))
    return 0;
  // An arc that cannot be measured leaves the segments as they were.
  if (!std::isfinite(start) || !std::isfinite(sweep)) return 0;
  *p2 = t1;
  *p3 = t2;
  *Center = centre;
  *pa = start;
  *aa = sweep;
  return 1;
}

// ------------------------------------------------------------ polyline joins

namespace {

constexpr double kJoinTrimTolerance = 1e-6;  // trimming where the meeting point lies on one polyline only

bool WithinTolerance(const sPoint* a, const sPoint* b, double tolerance) {
  return sPointToleranceCheck2D(a, b, tolerance);
}

// The point of the polyline nearest the point, when it lies within the
// tolerance (or 1e-8 more).
bool NearPointWithin(const sPLine* polyline, const sPoint* point, double tolerance, sPoint* near,
                     const sPLineVertex** segment) {
  double distance = DBL_MAX;
  sPoint found{0.0, 0.0, 0.0};
  const sPLineVertex* s = NearestPointOnsPLineWithEnds(polyline, point, tolerance, &found, &distance);
  // The distance still at its starting value means that no point was found at all, which has to be
  // told apart from one that is too far away.
  if (distance == DBL_MAX || !LessThanOrEqualTolCheck(distance, tolerance)) return false;
  if (near) *near = found;
  if (segment) *segment = s;
  return true;
}

// The crossings of two polylines; the first or the last in the list.
bool CrossingOf(const sPLine* a, const sPLine* b, bool last, sPoint* point) {
  sPLine crossings;
  const int32_t count = Intersect2sPLines(&crossings, a, b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const bool found = count > 0 && crossings.FirstVertex;
  if (found) *point = last ? crossings.LastVertex->Point : crossings.FirstVertex->Point;
  crossings.Drop();
  return found;
}

// A near miss: the first crossing of a with b offset by +tolerance, else by
// -tolerance.
bool NearMissOf(const sPLine* a, const sPLine* b, double tolerance, sPoint* point) {
  for (const double side : {tolerance, -tolerance}) {
    sPLine offset;
    // The offset copy lets a gap smaller than the tolerance show up as a true crossing: a line
    // that stops just short of the other polyline can reach the copy on its own side.
    const bool made = CreateOffsetsPline(&offset, b, side, false, false, false);
    const bool found = made && CrossingOf(a, &offset, false, point);
    offset.Drop();
    if (found) return true;
  }
  return false;
}

bool CopyVertex(sPLine* result, const sPLineVertex* vertex, double bulge) {
  return NewsPLineVertexIfApart(result, &vertex->Point, bulge, 0.0) != nullptr;
}

}  // namespace

// An end of the polyline within the tolerance wins at once, the start before the end, even when
// some segment has a closer foot. Otherwise the nearest foot on a segment is taken. If there is
// none, the result is null and the distance stays at the largest double.
sPLineVertex* NearestPointOnsPLineWithEnds(const sPLine* polyline, const sPoint* point, double tolerance,
                                           sPoint* nearest, double* distance) {
  if (distance) *distance = DBL_MAX;
  if (!polyline || !point || !polyline->FirstVertex) return nullptr;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  for (const sPLineVertex* end : {first, last}) {
    if (!WithinTolerance(&end->Point, point, tolerance)) continue;
    if (nearest) *nearest = end->Point;
    if (distance) *distance = Distance2D(&end->Point, point);
    // Segments are named by their starting vertex, so the last vertex is reported with the segment
    // that ends at it.
    return Mutable(end == first ? first : last->Previous);
  }
  double best = DBL_MAX;
  sPoint bestPoint{0.0, 0.0, 0.0};
  const sPLineVertex* bestSegment = nullptr;
  for (const sPLineVertex* v = first; v && v->Next; v = v->Next) {
    const sPLineVertex* next = v->Next;
    sPoint foot;
    bool accepted;
    if (v->Bulge == 0.0)
      accepted = ProjectedPointOntoLine(&v->Point, &next->Point, point, &foot) &&
                 sPointIsOnFiniteLine(&v->Point, &next->Point, &foot);
    else
      accepted = ProjectedPointOntoBulgeArc(&v->Point, &next->Point, v->Bulge, point, &foot) &&
                 PointLiesOnBulgeArc(&v->Point, &next->Point, v->Bulge, &foot);
    if (!accepted) continue;
    const double d = Distance2D(&foot, point);
    // Only feet on the segments compete here. A corner that sticks out towards the point offers no
    // foot and is not found, unless it is one of the ends handled above.
    if (d < best) {
      best = d;
      bestPoint = foot;
      bestSegment = v;
    }
  }
  if (!bestSegment) return nullptr;
  if (nearest) *nearest = bestPoint;
  if (distance) *distance = best;
  return Mutable(bestSegment);
}

// The result holds only the extension itself, a straight line of two vertices, not the polyline
// with its extension. At both ends it runs the same way as the polyline: for one ending at (10, 0)
// heading along x with length 5 it is (10, 0), (15, 0), and for a start at (0, 0) it is (-5, 0),
// (0, 0).
bool ExtendsPLineEnd(sPLine* result, const sPLine* polyline, double length, bool atStart) {
  if (!result || !polyline || result == polyline) return false;
  ResetPolyline(result);
  const sPLineVertex* first = polyline->FirstVertex;
  if (!first || !first->Next) return false;
  sPoint direction;
  if (!atStart) {
    const sPLineVertex* end = polyline->LastVertex;
    if (!PolylineSegmentTangentSPoint(&end->Previous->Point, &end->Point, end->Previous->Bulge, false, &direction))
      return false;
    const sPoint ahead{end->x + length * direction.x, end->y + length * direction.y, end->z};
    return Append(result, end->x, end->y, end->z, 0.0) && Append(result, ahead.x, ahead.y, ahead.z, 0.0);
  }
  if (!PolylineSegmentTangentSPoint(&first->Point, &first->Next->Point, first->Bulge, true, &direction)) return false;
  const sPoint behind{first->x - length * direction.x, first->y - length * direction.y, first->z};
  return Append(result, behind.x, behind.y, behind.z, 0.0) && Append(result, first->x, first->y, first->z, 0.0);
}

// Looks for the place where the end of the first polyline can be joined to the start of the
// second, from the closest fit to the loosest: ends that touch, an end near the other polyline,
// true crossings, crossings of the extensions, then near misses. The first that succeeds is used.
// The two flags say whether the point lies on the polyline itself or on its extension, and the
// join trims by them.
bool FindsPLinesMeetingPoint(sPoint* point, bool* onFirst, bool* onSecond, const sPLine* first, const sPLine* second,
                             double extensionLength, double tolerance) {
  if (!point || !onFirst || !onSecond || !first || !second) return false;
  const sPLineVertex* firstEnd = first->LastVertex;
  const sPLineVertex* secondStart = second->FirstVertex;
  if (!firstEnd || !secondStart) return false;
  sPLine endExtension, startExtension;
  const bool haveEnd = ExtendsPLineEnd(&endExtension, first, extensionLength, false);
  const bool haveStart = ExtendsPLineEnd(&startExtension, second, extensionLength, true);
  bool found = false;
  // The outputs are written only through here, so they stay untouched when nothing is found.
  auto take = [&](const sPoint& at, bool a, bool b) {
    *point = at;
    *onFirst = a;
    *onSecond = b;
    found = true;
  };

  // End on start, directly or across an extension.
  if (firstEnd->Previous && secondStart->Next) {
    if (WithinTolerance(&firstEnd->Point, &secondStart->Point, tolerance))
      take(firstEnd->Point, true, true);
    else if (haveEnd && WithinTolerance(&endExtension.LastVertex->Point, &secondStart->Point, tolerance))
      take(secondStart->Point, false, true);
    else if (haveStart && WithinTolerance(&startExtension.FirstVertex->Point, &firstEnd->Point, tolerance))
      take(firstEnd->Point, true, false);
  }
  // The end, or its extension, near the second polyline.
  if (!found && firstEnd->Previous) {
    sPoint near;
    // The point reported is the one on the second polyline, not the end that was tested, so the
    // first polyline will be drawn on to it. That is why its flag is false even when its own end
    // is the one that is near.
    if (NearPointWithin(second, &firstEnd->Point, tolerance, &near, nullptr))
      take(near, false, true);
    else if (haveEnd && NearPointWithin(second, &endExtension.LastVertex->Point, tolerance, &near, nullptr))
      take(near, false, true);
  }
  sPoint at;
  if (!found && CrossingOf(first, second, true, &at)) take(at, true, true);
  if (!found && haveEnd && CrossingOf(&endExtension, second, true, &at)) take(at, false, true);
  if (!found && haveStart && CrossingOf(first, &startExtension, true, &at)) take(at, true, false);
  if (!found && haveEnd && haveStart && CrossingOf(&endExtension, &startExtension, true, &at)) take(at, false, false);
  if (!found && NearMissOf(first, second, tolerance, &at)) take(at, true, true);
  if (!found && haveStart && NearMissOf(first, &startExtension, tolerance, &at)) take(at, true, false);
  if (!found && haveEnd && NearMissOf(&endExtension, second, tolerance, &at)) take(at, false, true);
  // The extensions are needed by the tests right up to the last one, so they are dropped here for
  // all outcomes together.
  endExtension.Drop();
  startExtension.Drop();
  return found;
}

// Builds one polyline from the first up to the meeting point, the point itself, and the second
// from there on. What overshoots the point on either side is left out, and a part that falls short
// is joined by a straight line. A failure part way leaves a partial result.
bool JoinsPLinesAtMeetingPoint(sPLine* result, const sPLine* first, const sPLine* second, double extensionLength,
                               double tolerance) {
  if (!result || !first || !second || result == first || result == second) return false;
  ResetPolyline(result);
  sPoint meet;
  bool onFirst = false, onSecond = false;
  if (!FindsPLinesMeetingPoint(&meet, &onFirst, &onSecond, first, second, extensionLength, tolerance)) return false;

  const sPLineVertex* segment1 = nullptr;
  const sPLineVertex* segment2 = nullptr;
  // For a polyline that carries the point, the segment under it must be known, since that is where
  // copying stops or starts.
  if (onFirst && (!NearPointWithin(first, &meet, tolerance, nullptr, &segment1) || !segment1)) return false;
  if (onSecond && (!NearPointWithin(second, &meet, tolerance, nullptr, &segment2) || !segment2)) return false;
  // A point on both polylines may be off either by up to the tolerance, so trimming has to allow
  // as much. A point on one of them only was taken from that one, and a tight limit is enough.
  const double trimTolerance = onFirst && onSecond ? tolerance : kJoinTrimTolerance;

  // The first polyline up to the meeting point.
  if (onFirst) {
    for (const sPLineVertex* v = first->FirstVertex; v != segment1; v = v->Next)
      if (!CopyVertex(result, v, v->Bulge)) return false;
    double bulge = segment1->Bulge;
    bool keep = true;
    // The arc is cut short at the meeting point, so its bulge must shrink with it; with the old
    // bulge the shorter chord would bend too much.
    if (bulge != 0.0) {
      keep = segment1->Next &&
             TrimmedBulgeArcBulge(&segment1->Point, &segment1->Next->Point, segment1->Bulge, &segment1->Point, &meet,
                                  &bulge, trimTolerance);
      // Where the point lies on both, an arc that cannot be trimmed fails the join.
      if (!keep && onSecond) return false;
    }
    if (keep && !CopyVertex(result, segment1, bulge)) return false;
  } else {
    for (const sPLineVertex* v = first->FirstVertex; v; v = v->Next) {
      // The last vertex of the first polyline is left out when the meeting point on the second is
      // within the tolerance of it, so the join does not get two vertices almost on top of each
      // other.
      if (!v->Next && onSecond && WithinTolerance(&v->Point, &meet, tolerance)) break;
      if (!CopyVertex(result, v, v->Bulge)) return false;
    }
  }
  sPLineVertex* joint = NewsPLineVertexIfApart(result, &meet, 0.0, 0.0);
  if (!joint) return false;

  // The second polyline from the meeting point on.
  if (!onSecond) {
    for (const sPLineVertex* v = second->FirstVertex; v; v = v->Next)
      if (!CopyVertex(result, v, v->Bulge)) return false;
    return true;
  }
  if (segment2->Bulge != 0.0 && segment2->Next) {
    double bulge = 0.0;
    // The joint vertex starts the remaining part of the second polyline's arc and carries its
    // bulge. When the point lies on the second polyline only and the arc cannot be trimmed, the
    // segment stays straight.
    if (TrimmedBulgeArcBulge(&segment2->Point, &segment2->Next->Point, segment2->Bulge, &meet,
                             &segment2->Next->Point, &bulge, trimTolerance))
      joint->Bulge = bulge;
    else if (onFirst)
      return false;
  }
  // Starts after the vertex that begins the segment, as that one lies before the meeting point and
  // the joint has taken its place.
  for (const sPLineVertex* v = segment2->Next; v; v = v->Next)
    if (!CopyVertex(result, v, v->Bulge)) return false;
  return true;
}

// ------------------------------------------------------------ clearance

namespace {

constexpr int32_t kClearanceChunkTarget = 24;
// The size of the box arrays in the foot search, a little above the number of chunks aimed for.
constexpr int32_t kClearanceChunkCapacity = 26;
constexpr double kClearanceToleranceMillimetres = 1.0;
constexpr double kExtensionRayLength = 100000.0;
constexpr double kExtendAcrossMinimum = 1.0;     // the ends must lie this far apart for the extension feet
constexpr double kSecondChanceStraightness = 0.866;  // F bends by at most about 30 degrees at the vertex used
constexpr int32_t kMostLoopRemovals = 17;
// Slots per vertex in the address table. With only a fifth of them filled, probes stay short.
constexpr int32_t kHashCapacityFactor = 5;
constexpr uint64_t kFibonacciMultiplier = 0x9E3779B97F4A7C13ull;
constexpr int32_t kTreeLeafSegments = 8;

// What is kept of each vertex of the adjustable polyline.
struct ClearanceVertex {
  int32_t status;  // 0 not visited, 1 visited without a foot, 2 a foot found at least once
  uint8_t moved;
  sPLineVertex* vertex;
  // Kept because the vertex may be moved several times. The second chance starts from this
  // position and puts the vertex back here when a move turns out wrong.
  sPoint initialPoint;
  sPoint tangent;  // unit tangent at the vertex before any move
};

// Open addressing over the vertex addresses, Fibonacci-hashed; the probe runs
// up from the home slot and, past the top, down from below it.
class ClearanceVertexTable {
 public:
  explicit ClearanceVertexTable(int64_t capacity) {
    if (capacity > 0 && capacity <= UINT32_MAX) {
      // The entries start zeroed, and a null key marks an empty slot. If memory runs out the table
      // stays without entries: inserting does nothing and every lookup gives null.
      entries_ = new (std::nothrow) Entry[static_cast<size_t>(capacity)]();
      if (entries_) capacity_ = static_cast<uint32_t>(capacity);
    }
  }
  ~ClearanceVertexTable() { delete[] entries_; }
  ClearanceVertexTable(const ClearanceVertexTable&) = delete;
  ClearanceVertexTable& operator=(const ClearanceVertexTable&) = delete;

  void Insert(const sPLineVertex* key, ClearanceVertex* value) {
    if (!entries_) return;
    const uint32_t home = Home(key);
    for (uint32_t i = home; i < capacity_; ++i)
      if (Place(i, key, value)) return;
    // The slots below the home slot are tried in falling order, and Find follows the same path.
    // Both must keep to it, or a key placed below its home would not be found again.
    for (uint32_t i = home; i-- > 0;)
      if (Place(i, key, value)) return;
  }

  ClearanceVertex* Find(const sPLineVertex* key) const {
    if (!entries_) return nullptr;
    const uint32_t home = Home(key);
    for (uint32_t i = home; i < capacity_; ++i) {
      if (entries_[i].key == key) return entries_[i].value;
      // Keys are not removed, so an empty slot on the way proves that the key was never put in.
      if (!entries_[i].key) return nullptr;
    }
    for (uint32_t i = home; i-- > 0;) {
      if (entries_[i].key == key) return entries_[i].value;
      if (!entries_[i].key) return nullptr;
    }
    return nullptr;
  }

 private:
  struct Entry {
    const sPLineVertex* key;
    ClearanceVertex* value;
  };

  uint32_t Home(const sPLineVertex* key) const {
    // The low bits of neighbouring objects' addresses carry little, so they are divided away
    // before the multiplication spreads the rest. The capacity can be any number, hence the
    // remainder in place of a shift.
    const uint64_t hash = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) / 8u) * kFibonacciMultiplier;
    return static_cast<uint32_t>(hash % capacity_);
  }

  // True when the probe ends here: the key is put in an empty slot or is
  // already there.
  bool Place(uint32_t i, const sPLineVertex* key, ClearanceVertex* value) {
    if (!entries_[i].key) {
      entries_[i] = Entry{key, value};
      return true;
    }
    // For a key already in the table the probe ends without writing, so the value stored first is
    // kept.
    return entries_[i].key == key;
  }

  Entry* entries_ = nullptr;
  uint32_t capacity_ = 0;
};

// The foot of a point on one straight or arc segment, within the tolerance of
// its ends, and whether the polyline runs along the filter there.
bool SegmentFoot(const sPLineVertex* v, const sPoint* point, const sPoint* filter, double tolerance, sPoint* foot) {
  // A null filter accepts any foot on the segment. With a filter the product must be above 0, so a
  // segment at right angles to it is refused, and a zero filter refuses every foot.
  if (!ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, foot, tolerance)) return false;
  if (!filter) return true;
  sPoint tangent;
  return PolylineSegmentPointTangent(v, v->Next, foot, &tangent) && tangent.x * filter->x + tangent.y * filter->y > 0.0;
}

// The extension feet of a section search that found nothing.
bool ExtensionFoot(const sPoint* point, const sPLine* polyline, const sPLineVertex* start, const sPLineVertex* end,
                   sPoint* foot, sPLineVertex** segment) {
  // Gives a foot on the straight line that carries the polyline on beyond its first or last
  // vertex, but only where the searched section includes that end. The direction filter is not
  // applied here; the caller has to compare the tangents itself.
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  // Where the ends almost meet, a line drawn on from one end would run straight into the region of
  // the other, so there are no extension feet.
  if (!start || !end || !first->Next || Distance2D(&first->Point, &last->Point) <= kExtendAcrossMinimum) return false;
  sPoint tangent, found;
  if (Distance2DSQRD(point, &start->Point) < Distance2DSQRD(point, &end->Point) && start == first) {
    if (!PolylineSegmentTangent(first, first->Next, true, &tangent)) return false;
    // A long finite line stands in for the endless one. Checking that the foot is on it makes sure
    // that the point lies behind the start and not beside the polyline.
    const sPoint back{first->x - kExtensionRayLength * tangent.x, first->y - kExtensionRayLength * tangent.y,
                      first->z};
    if (!ProjectedPointOntoLine(&back, &first->Point, point, &found) ||
        !sPointIsOnFiniteLine(&back, &first->Point, &found))
      return false;
    *foot = found;
    *segment = Mutable(first);
    return true;
  }
  if (end != last || !last->Previous) return false;
  if (!PolylineSegmentTangent(last->Previous, last, false, &tangent)) return false;
  const sPoint ahead{last->x + kExtensionRayLength * tangent.x, last->y + kExtensionRayLength * tangent.y, last->z};
  if (!ProjectedPointOntoLine(&last->Point, &ahead, point, &found) || !sPointIsOnFiniteLine(&last->Point, &ahead, &found))
    return false;
  *foot = found;
  *segment = Mutable(last->Previous);
  return true;
}

// A closed arc of plan directions: from start, turning anticlockwise by
// width (0 to 2 pi; 2 pi is every direction). Empty when width < 0.
class DirectionArc {
 public:
  static constexpr double kSlack = 1e-6;  // radians to spare for rounding

  DirectionArc() = default;
  // The start is brought into one turn and the width is capped at a full turn, so repeated unions
  // cannot grow past every direction.
  DirectionArc(double start, double width) : start_(Wrap(start)), width_(std::fmin(width, kTwoPi)) {}
  static DirectionArc All() { return DirectionArc(0.0, kTwoPi); }
  // The directions strictly within a quarter turn of the vector's (with
  // rounding to spare); none for a zero vector.
  static DirectionArc Facing(const sPoint& vector) {
    if (vector.x == 0.0 && vector.y == 0.0) return DirectionArc();
    return DirectionArc(std::atan2(vector.y, vector.x) - kHalfPi - kSlack, kPi + 2.0 * kSlack);
  }

  bool Empty() const { return width_ < 0.0; }
  // Turning from the start to the angle, always anticlockwise, must not exceed the width. An arc
  // from 350 degrees with width 20 holds 5 degrees, which is 15 on from its start.
  bool Contains(double angle) const { return !Empty() && Wrap(angle - start_) <= width_; }

  // The smallest arc that holds both.
  DirectionArc Union(const DirectionArc& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    // Two candidates are measured, one from each start and long enough to cover both arcs, and the
    // shorter is kept. For 0 to 10 degrees and 350 to 355 degrees, starting at 0 takes 355 degrees
    // and starting at 350 takes 20, so the union is 350 with width 20.
    const double fromThis = std::fmax(width_, Wrap(o.start_ - start_) + o.width_);
    const double fromOther = std::fmax(o.width_, Wrap(start_ - o.start_) + width_);
    return fromThis <= fromOther ? DirectionArc(start_, fromThis) : DirectionArc(o.start_, fromOther);
  }

  // Whether the three arcs share a direction: where they do, one of their
  // starts is shared.
  static bool Meet(const DirectionArc& a, const DirectionArc& b, const DirectionArc& c) {
    if (a.Empty() || b.Empty() || c.Empty()) return false;
    for (const DirectionArc* arc : {&a, &b, &c})
      if (a.Contains(arc->start_) && b.Contains(arc->start_) && c.Contains(arc->start_)) return true;
    return false;
  }

 private:
  static double Wrap(double angle) {
    // The angles met here lie within a few turns of 0.
    double r = angle;
    if (r >= kTwoPi || r < 0.0) r = std::fmod(r, kTwoPi);
    // The remainder keeps the sign of the angle, so a negative one still needs a full turn added.
    if (r < 0.0) r += kTwoPi;
    return r;
  }

  double start_ = 0.0;
  // A negative width marks the empty arc, so a default arc adds nothing to a union. A width of 0
  // is something else: it holds one direction.
  double width_ = -1.0;
};

// A tree over the segments of one chunk of the fixed polyline. A node holds a
// run of consecutive segments, which along a polyline lie close together,
// with two bounds on the feet its segments can accept. A box, grown by the
// tolerance and a rounding margin, holds every such foot. And a foot lies
// along a normal of its segment, the point on one side of it, and the
// segment then runs one way across that normal: the node keeps the normal
// directions that point to the right of its segments and those that point
// to their left. A node is passed over when its box lies farther than the
// best foot so far, or when no direction from its box to the point is such
// a normal with the segment running along the direction filter: a point far
// from a chunk then meets only the few runs that face it, whether or not
// anything accepts it.
class SegmentTree {
 public:
  // The segment that starts at the last vertex is included when there is one. The plain section
  // search covers the same segments, and the two searches have to agree on this.
  SegmentTree(const sPLineVertex* first, const sPLineVertex* last, double tolerance) : tolerance_(tolerance) {
    for (const sPLineVertex* v = first; v; v = v->Next) {
      if (v->Next) segments_.push_back(v);
      if (v == last) break;
    }
    if (!segments_.empty()) Build(0, static_cast<int32_t>(segments_.size()));
  }

  // The strictly nearest accepted foot nearer than the limit (squared), the
  // earliest segment on ties. Where the nearest of all lies within the limit
  // it is the one found.
  bool Nearest(const sPoint* point, const sPoint* filter, double limitSquared, sPoint* foot,
               sPLineVertex** segment) const {
    int32_t index = -1;
    Search(point, filter, limitSquared, false, foot, &index);
    if (index < 0) return false;
    *segment = Mutable(segments_[static_cast<size_t>(index)]);
    return true;
  }

  // Whether any segment accepts a foot of the point, however far.
  bool Any(const sPoint* point, const sPoint* filter) const {
    sPoint foot;
    int32_t index = -1;
    Search(point, filter, DBL_MAX, true, &foot, &index);
    return index >= 0;
  }

 private:
  void Search(const sPoint* point, const sPoint* filter, double limitSquared, bool anyWillDo, sPoint* foot,
              int32_t* index) const {
    if (nodes_.empty()) return;
    // A segment runs along the filter when its normal to the right of it
    // points within a quarter turn of the filter turned clockwise, or its
    // normal to the left within a quarter turn of it turned anticlockwise.
    const DirectionArc rightAllowed =
        filter ? DirectionArc::Facing(sPoint{filter->y, -filter->x, 0.0}) : DirectionArc::All();
    const DirectionArc leftAllowed =
        filter ? DirectionArc::Facing(sPoint{-filter->y, filter->x, 0.0}) : DirectionArc::All();
    // Starting at the limit makes a foot count only when it is strictly nearer. A foot exactly at
    // the limit is not returned.
    double best = limitSquared;
    int32_t bestIndex = -1;
    sPoint bestFoot{0.0, 0.0, 0.0};
    // A popped node is replaced by at most two children, so the stack grows by one per level.
    // Halving runs of segments counted in 32 bits gives about 30 levels at most, well under this
    // size.
    int32_t stack[128];
    int32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--depth])];
      // A box at exactly the best distance is still opened, since it may hold an earlier segment
      // with an equal foot, and the earliest has to win.
      if (BoxDistanceSquared(node, point) > best) continue;
      const DirectionArc toPoint = DirectionsToPoint(node, point);
      // The node must have a normal that at once points towards the query point and belongs to a
      // segment running along the filter. Right and left normals are tested apart, because each
      // goes with its own turn of the filter.
      if (!DirectionArc::Meet(node.right, rightAllowed, toPoint) && !DirectionArc::Meet(node.left, leftAllowed, toPoint))
        continue;
      if (node.leftChild < 0) {
        for (int32_t i = node.first; i < node.end; ++i) {
          sPoint f;
          if (!SegmentFoot(segments_[static_cast<size_t>(i)], point, filter, tolerance_, &f)) continue;
          const double d = Distance2DSQRD(point, &f);
          // The tree is not visited in segment order, so ties are settled by index to give the
          // segment that a plain walk would have met first. The limit itself is no foot and cannot
          // tie.
          if (d < best || (d == best && bestIndex >= 0 && i < bestIndex)) {
            best = d;
            bestIndex = i;
            bestFoot = f;
            if (anyWillDo) break;
          }
        }
        if (anyWillDo && bestIndex >= 0) break;
        continue;
      }
      // The nearer child is searched first.
      const Node& a = nodes_[static_cast<size_t>(node.leftChild)];
      const Node& b = nodes_[static_cast<size_t>(node.rightChild)];
      const bool aFirst = BoxDistanceSquared(a, point) <= BoxDistanceSquared(b, point);
      // The farther child is pushed first, so the nearer one is popped next. It tends to shrink
      // the best distance early, and more boxes can then be passed over.
      stack[depth++] = aFirst ? node.rightChild : node.leftChild;
      stack[depth++] = aFirst ? node.leftChild : node.rightChild;
    }
    if (bestIndex < 0) return;
    *foot = bestFoot;
    *index = bestIndex;
  }

  struct Node {
    int32_t first, end;              // the segments [first, end)
    int32_t leftChild, rightChild;   // -1 for a leaf
    double minX, minY, maxX, maxY;
    DirectionArc right, left;        // normals pointing to the right and to the left of the segments
  };

  // The normals of one segment at the feet it can accept.
  void AddSegmentNormals(const sPLineVertex* v, Node* node) const {
    const sPLineVertex* w = v->Next;
    if (v->Bulge == 0.0) {
      // The foot on a straight segment is taken in 3D: off the plan normal
      // where the segment climbs.
      if (v->z != w->z) {
        // With every direction allowed on both sides, the node can no longer be passed over by
        // direction, only by its box. That costs time but loses no foot.
        node->right = node->left = DirectionArc::All();
        return;
      }
      // For a segment running along positive x this is atan2(-10, 0) for a length of 10, or -90
      // degrees: straight down, which is to its right. The left normal is half a turn on.
      const double angle = std::atan2(v->x - w->x, w->y - v->y);  // of (dy, -dx), to the right
      node->right = node->right.Union(DirectionArc(angle - DirectionArc::kSlack, 2.0 * DirectionArc::kSlack));
      node->left = node->left.Union(DirectionArc(angle + kPi - DirectionArc::kSlack, 2.0 * DirectionArc::kSlack));
      return;
    }
    sPoint centre;
    double radius;
    const double sweep = 4.0 * std::atan(v->Bulge);
    if (!CircleFromsPLineSegmentEndPointsAndBulge(&v->Point, &w->Point, v->Bulge, &centre, &radius) ||
        !(std::fabs(radius) > 0.0)) {
      node->right = node->left = DirectionArc::All();
      return;
    }
    // The radial directions over the arc, widened for the feet accepted
    // within the tolerance of its ends. Pointing out of a counter-clockwise
    // arc they lie to its right, pointing in to its left; the other way
    // round for a clockwise one.
    const double widen = 4.0 * (tolerance_ + kTolEndPointMatch) / std::fabs(radius) + DirectionArc::kSlack;
    // On an arc that is tiny against the tolerance the widening would be large, so all directions
    // are taken. The negated test also catches a value that is not a number.
    if (!(widen < 0.5)) {
      node->right = node->left = DirectionArc::All();
      return;
    }
    const double start = std::atan2(v->y - centre.y, v->x - centre.x);
    // A clockwise arc has a negative sweep and ends before its start in angle. Its range therefore
    // begins at start plus sweep, as directions are kept anticlockwise.
    const double lo = (sweep > 0.0 ? start : start + sweep) - widen;
    const double width = std::fabs(sweep) + 2.0 * widen;
    const DirectionArc outward(lo, width), inward(lo + kPi, width);
    node->right = node->right.Union(v->Bulge > 0.0 ? outward : inward);
    node->left = node->left.Union(v->Bulge > 0.0 ? inward : outward);
  }

  // The directions from the node's box to the point; all of them when the
  // point lies in the box or so near it that they would span most of a turn.
  static DirectionArc DirectionsToPoint(const Node& node, const sPoint* point) {
    const double width = node.maxX - node.minX, height = node.maxY - node.minY;
    // The comparison is with the squared diagonal of the box. Farther away than that, the box is
    // seen under well under half a turn, which the search for the outermost corners relies on.
    if (BoxDistanceSquared(node, point) <= width * width + height * height) return DirectionArc::All();
    // From the point outside the box, every corner lies within a half turn:
    // the outermost two either way bound the directions.
    const sPoint corners[4] = {{point->x - node.minX, point->y - node.minY, 0.0},
                               {point->x - node.maxX, point->y - node.minY, 0.0},
                               {point->x - node.minX, point->y - node.maxY, 0.0},
                               {point->x - node.maxX, point->y - node.maxY, 0.0}};
    const sPoint* first = &corners[0];
    const sPoint* last = &corners[0];
    // One pass finds the corner directions furthest clockwise and furthest anticlockwise, by the
    // sign of cross products. The range then runs from the first to the last.
    for (const sPoint& c : corners) {
      if (first->x * c.y - first->y * c.x < 0.0) first = &c;  // c lies clockwise of the first so far
      if (last->x * c.y - last->y * c.x > 0.0) last = &c;
    }
    const double from = std::atan2(first->y, first->x);
    double span = std::atan2(last->y, last->x) - from;
    // The two angles can lie on either side of the jump from pi to -pi; adding a full turn makes
    // the span positive again.
    if (span < 0.0) span += kTwoPi;
    return DirectionArc(from - DirectionArc::kSlack, span + 2.0 * DirectionArc::kSlack);
  }

  int32_t Build(int32_t first, int32_t end) {
    const auto index = static_cast<int32_t>(nodes_.size());
    // The box starts inside out, with the minimum above the maximum, so the first segment sets all
    // four sides. The place in the list is taken before the children are built, which makes the
    // root node 0.
    nodes_.push_back(Node{first, end, -1, -1, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, {}, {}});
    if (end - first <= kTreeLeafSegments) {
      Node& node = nodes_[static_cast<size_t>(index)];
      for (int32_t i = first; i < end; ++i) {
        const sPLineVertex* v = segments_[static_cast<size_t>(i)];
        sPoint lo, hi;
        if (v->Bulge == 0.0) {
          lo = sPoint{std::fmin(v->x, v->Next->x), std::fmin(v->y, v->Next->y), 0.0};
          hi = sPoint{std::fmax(v->x, v->Next->x), std::fmax(v->y, v->Next->y), 0.0};
        } else {
          BulgeSegmentBox(v, v->Next, &lo, &hi);
        }
        node.minX = std::fmin(node.minX, lo.x);
        node.minY = std::fmin(node.minY, lo.y);
        node.maxX = std::fmax(node.maxX, hi.x);
        node.maxY = std::fmax(node.maxY, hi.y);
        AddSegmentNormals(v, &node);
      }
      const double size = std::fmax(std::fmax(std::fabs(node.minX), std::fabs(node.maxX)),
                                    std::fmax(std::fabs(node.minY), std::fabs(node.maxY)));
      // A foot may lie beyond a segment's end by the tolerance, so the box must reach that far.
      // The last term grows with the coordinates and covers rounding in large drawings.
      const double grow = tolerance_ + kTolEndPointMatch + 1e-9 * (1.0 + size);
      node.minX -= grow;
      node.minY -= grow;
      node.maxX += grow;
      node.maxY += grow;
      return index;
    }
    // Splits the run in the middle by count. Twenty segments become 10 and 10, then four leaves of
    // 5.
    const int32_t middle = first + (end - first) / 2;
    const int32_t a = Build(first, middle);
    const int32_t b = Build(middle, end);
    // The reference is fetched only now: building the children adds to the node list, which may
    // move it in memory and would leave an earlier reference dangling.
    Node& node = nodes_[static_cast<size_t>(index)];
    node.leftChild = a;
    node.rightChild = b;
    const Node& na = nodes_[static_cast<size_t>(a)];
    const Node& nb = nodes_[static_cast<size_t>(b)];
    node.minX = std::fmin(na.minX, nb.minX);
    node.minY = std::fmin(na.minY, nb.minY);
    node.maxX = std::fmax(na.maxX, nb.maxX);
    node.maxY = std::fmax(na.maxY, nb.maxY);
    node.right = na.right.Union(nb.right);
    node.left = na.left.Union(nb.left);
    return index;
  }

  // A lower bound of the squared distance from the point to anything in the
  // box, rounded down a little.
  static double BoxDistanceSquared(const Node& node, const sPoint* point) {
    // Inside the box's range along an axis the distance is 0, otherwise it is the gap to the
    // nearer side.
    const double dx = std::fmax(0.0, std::fmax(node.minX - point->x, point->x - node.maxX));
    const double dy = std::fmax(0.0, std::fmax(node.minY - point->y, point->y - node.maxY));
    // Rounding must not make the bound larger than the true distance, as a box holding the best
    // foot could then be passed over.
    return (dx * dx + dy * dy) * (1.0 - 1e-12);
  }

  double tolerance_;
  std::vector<const sPLineVertex*> segments_;
  std::vector<Node> nodes_;
};

bool BoxesOverlap(const sPLineChunkBox& a, const sPLineChunkBox& b) {
  // Boxes that only touch count as overlapping. Levels are ignored.
  return !(a.Max.x < b.Min.x || a.Min.x > b.Max.x || a.Max.y < b.Min.y || a.Min.y > b.Max.y);
}

// The unit tangent of the fixed polyline at a foot on the segment of f: on an
// arc the tangent at the foot, on a straight segment the segment's own; the
// last segment's for a vertex without a segment.
bool FixedTangentAt(const sPLineVertex* f, const sPoint* foot, sPoint* tangent) {
  if (!f) return false;
  if (!f->Next) return PolylineSegmentTangent(f, tangent);
  if (f->Bulge != 0.0) {
    if (!PointOnBulgeArcTangentVector(&f->Point, &f->Next->Point, f->Bulge, foot, tangent)) return false;
    // The arc helper gives a direction of no set length here, while the tests that follow expect a
    // unit vector, so it is scaled.
    sPointNormalize2D(tangent);
    return true;
  }
  return PolylineSegmentTangent(f, f->Next, true, tangent);
}

// The settings of one clearance run, handed to each push. The loop flag is its only result: a push
// sets it, and the last step reads it to decide whether loops have to be looked for.
struct ClearanceRun {
  const sPLine* fixed;
  sPLine* adjustable;
  double minDistance;
  double projectionLimit;
  bool left;
  double tolerance;
  bool loopFlag = false;
};

// Pushes s away from the foot P (the fixed polyline running along tF there)
// to the minimum distance on the requested side. True when s moved.
bool PushsPLineVertexAwayFromPolyline(ClearanceRun* run, sPLineVertex* s, const sPoint& P, const sPoint& tF) {
  const double m = run->minDistance;
  const double p = run->projectionLimit;
  const sPoint offset{s->x - P.x, s->y - P.y, 0.0};
  sPoint v = offset;
  // A vertex exactly on the fixed polyline has no direction away from it, so the normal on the
  // requested side is used: left is the tangent turned anticlockwise, right is it turned
  // clockwise.
  if (v.x == 0.0 && v.y == 0.0) v = run->left ? sPoint{-tF.y, tF.x, 0.0} : sPoint{tF.y, -tF.x, 0.0};
  const double cross = tF.x * v.y - tF.y * v.x;
  const bool requestedSide = run->left ? cross >= 0.0 : cross < 0.0;
  // On the wrong side the target is negative, which carries the vertex through the foot to the
  // other side. With distance 5, left side, tangent (1, 0), the foot at the origin and the vertex
  // at (0, -2), the vertex ends at (0, 5).
  const double target = requestedSide ? m : -m;
  const double o = offset.x * offset.x + offset.y * offset.y;
  // Three cases call for a push: closer than the minimum distance; on the wrong side within twice
  // the projection limit; or, with a minimum distance of 0, within the limit itself. The last two
  // put such a vertex on the fixed polyline when the minimum distance is 0.
  if (!(o < m * m || (!requestedSide && o < 4.0 * p * p) || (m == 0.0 && o < p * p))) return false;
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(length > 0.0)) return false;
  if (s->Next && s->Next->Next) {
    const sPoint chord1{s->Next->x - s->x, s->Next->y - s->y, 0.0};
    const sPoint chord2{s->Next->Next->x - s->Next->x, s->Next->Next->y - s->Next->y, 0.0};
    // The next two chords already turn back by more than a right angle, so a push here may fold
    // the line over itself. The flag only asks for a loop search later.
    if (chord1.x * chord2.x + chord1.y * chord2.y < 0.0) run->loopFlag = true;
  }
  s->x = P.x + target * v.x / length;
  s->y = P.y + target * v.y / length;
  s->z = 0.0;
  return true;
}

// The unit tangent of the adjustable polyline at a vertex: of its own
// segment, or for the last vertex of the segment ending at it.
sPoint AdjustableTangent(const sPLineVertex* v) {
  // The tangent stays zero for a vertex without neighbours. As a filter, zero accepts nothing.
  sPoint t{0.0, 0.0, 0.0};
  if (v->Next)
    PolylineSegmentTangent(v, v->Next, true, &t);
  else if (v->Previous)
    PolylineSegmentTangent(v->Previous, v, false, &t);
  return t;
}

double PlanDot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// Goes through the section segment by segment for the nearest foot whose segment runs along the
// direction filter. A null end stands for the polyline's own end, but extension feet are possible
// only when both ends are given.
bool NearestProjectionOntoPolylineSection(const sPoint* point, const sPLine* polyline, const sPLineVertex* startVertex,
                                          const sPLineVertex* endVertex, const sPoint* directionFilter,
                                          double tolerance, sPoint* foot, sPLineVertex** segmentVertex,
                                          bool firstFound, bool extend) {
  if (!point || !polyline || !polyline->FirstVertex || !foot || !segmentVertex) return false;
  const sPLineVertex* from = startVertex ? startVertex : polyline->FirstVertex;
  const sPLineVertex* to = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, from) || !sPLine::VertexBelongs(polyline, to)) return false;
  double best = DBL_MAX;
  bool found = false;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    sPoint f;
    if (v->Next && ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, &f, tolerance)) {
      const double d = Distance2DSQRD(point, &f);
      // The filter is checked only for a foot nearer than the best so far. A nearer foot refused
      // by it leaves the best distance unchanged.
      if (d < best && SegmentFoot(v, point, directionFilter, tolerance, &f)) {
        best = d;
        *foot = f;
        *segmentVertex = Mutable(v);
        found = true;
        // Returns the first accepted foot in polyline order, which need not be the nearest.
        if (firstFound) return true;
      }
    }
    if (v == to) break;
  }
  if (!found && extend) found = ExtensionFoot(point, polyline, startVertex, endVertex, foot, segmentVertex);
  return found;
}

// Moves the vertices of the adjustable polyline until they keep the minimum distance from the
// fixed one on the chosen side. Chunks of both whose grown boxes overlap are searched for feet and
// the vertices pushed; vertices without a foot get a second chance; then reversals and loops made
// by the moves are cleaned up. True means that something was moved. The fixed polyline is not
// changed.
bool SetPolylineMinDistanceToOtherPolylineWithFootSearch(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                                         double minDistance, double projectionLimitDistance,
                                                         bool adjustablePlineOnLeftSide, sPLineFootSearch footSearch) {
  const sPLine* F = fixedPolyLine;
  sPLine* A = adjustablePolyLine;
  if (!F || !A || F == A || sPLine::Vertexes(F) < 2) return false;
  const int32_t count = sPLine::Vertexes(A);
  if (count < 2) return false;
  ClearanceVertex* records = new (std::nothrow) ClearanceVertex[static_cast<size_t>(count)];
  if (!records) return false;
  ClearanceVertexTable table(int64_t{kHashCapacityFactor} * count);
  int32_t index = 0;
  for (sPLineVertex* v = A->FirstVertex; v; v = v->Next, ++index) {
    // Positions and tangents are recorded for all vertices before the first move. The tangents
    // serve as direction filters, and taken later they would follow the already shifted
    // neighbours.
    records[index] = ClearanceVertex{0, 0, v, v->Point, AdjustableTangent(v)};
    table.Insert(v, &records[index]);
  }

  ClearanceRun run{F, A, minDistance, projectionLimitDistance, adjustablePlineOnLeftSide,
                   ScaleToDrawingUnits(kClearanceToleranceMillimetres, nullptr)};
  sPLineChunkBox boxesF[kClearanceChunkCapacity], boxesA[kClearanceChunkCapacity];
  const int32_t chunkF = sPLineChunkSize(kClearanceChunkTarget, F->FirstVertex, F->LastVertex, false);
  const int32_t chunkA = sPLineChunkSize(kClearanceChunkTarget, A->FirstVertex, A->LastVertex, false);
  if (chunkF <= 1 || chunkA <= 1) {
    delete[] records;
    return false;
  }
  const int32_t countF =
      BuildsPLineChunkBoxes(F->FirstVertex, F->LastVertex, chunkF, false, boxesF, kClearanceChunkCapacity);
  const int32_t countA =
      BuildsPLineChunkBoxes(A->FirstVertex, A->LastVertex, chunkA, false, boxesA, kClearanceChunkCapacity);
  // Each of the two boxes is grown by half the distance, so boxes that are apart by less than the
  // whole distance come to overlap. With a minimum distance of 0 the projection limit takes its
  // place.
  const double grow = (minDistance != 0.0 ? minDistance : projectionLimitDistance) / 2.0;
  InflatesPLineChunkBoxes(boxesF, countF, grow);
  InflatesPLineChunkBoxes(boxesA, countA, grow);

  std::vector<SegmentTree> trees;
  if (footSearch == sPLineFootSearch::SegmentTree) {
    trees.reserve(static_cast<size_t>(countF));
    for (int32_t i = 0; i < countF; ++i) trees.emplace_back(boxesF[i].FirstVertex, boxesF[i].LastVertex, run.tolerance);
  }

  bool anyMoved = false;
  // They start inside out, so that without a recorded move the last stays below the first and the
  // loop search is skipped.
  int32_t firstMoved = count, lastMoved = -1;
  const sPoint noFilter{0.0, 0.0, 0.0};
  // The largest squared distance from which a push acts.
  const double reachSquared =
      std::fmax(std::fmax(minDistance * minDistance, 4.0 * projectionLimitDistance * projectionLimitDistance),
                minDistance == 0.0 ? projectionLimitDistance * projectionLimitDistance : 0.0);
  struct PendingFoot {
    ClearanceVertex* record;
    int32_t chunk;
    sPoint point;  // where the vertex was when its chunk was searched
  };
  std::vector<PendingFoot> pending;
  for (int32_t i = 0; i < countF; ++i)
    for (int32_t j = 0; j < countA; ++j) {
      // The boxes are not rebuilt after a push. The pairs are chosen by where the adjustable
      // polyline was at the start, while each search uses the vertex's present position.
      if (!BoxesOverlap(boxesF[i], boxesA[j])) continue;
      const sPLineChunkBox& boxA = boxesA[j];
      for (sPLineVertex* s = Mutable(boxA.FirstVertex); s; s = s->Next) {
        // For the first vertex of a chunk its own segment is tested, for the others the segment
        // that leads to it. Where that is an arc, the vertex is not pushed in these steps.
        const sPLineVertex* into = s == boxA.FirstVertex ? s : s->Previous;
        if (!(into && into->Bulge != 0.0)) {
          ClearanceVertex* record = table.Find(s);
          const sPoint filter = record ? record->tangent : noFilter;
          sPoint foot;
          sPLineVertex* segment = nullptr;
          bool found;
          if (footSearch == sPLineFootSearch::SegmentTree) {
            // Only a foot within the push's reach can move the vertex: the
            // search goes no farther. Beyond it, whether there is a foot at
            // all decides the extension feet of the end chunks at once, and
            // elsewhere only whether the vertex gets a second chance, which
            // is settled after the chunk steps for the vertices that need it.
            const SegmentTree& tree = trees[static_cast<size_t>(i)];
            found = tree.Nearest(&s->Point, &filter, reachSquared, &foot, &segment);
            if (!found) {
              const bool endChunk = boxesF[i].FirstVertex == F->FirstVertex || boxesF[i].LastVertex == F->LastVertex;
              if (endChunk && tree.Any(&s->Point, &filter)) {
                // A foot exists but lies beyond the push's reach. The vertex stays where it is,
                // but counts as having a foot, so it gets neither an extension foot nor a second
                // chance.
                if (record) record->status = 2;
                if (s == boxA.LastVertex) break;
                continue;
              }
              found = endChunk &&
                      ExtensionFoot(&s->Point, F, boxesF[i].FirstVertex, boxesF[i].LastVertex, &foot, &segment);
              // The position is stored with the entry because the vertex may still be moved by
              // other chunks, and the later check has to ask about where it was at this moment.
              if (!found && record && record->status != 2) pending.push_back(PendingFoot{record, i, s->Point});
            }
          } else {
            found = NearestProjectionOntoPolylineSection(&s->Point, F, boxesF[i].FirstVertex, boxesF[i].LastVertex,
                                                         &filter, run.tolerance, &foot, &segment, false, true);
          }
          // A foot once found is not forgotten: status 2 stays, whatever later chunks find.
          if (record) record->status = found ? 2 : (record->status == 2 ? 2 : 1);
          sPoint tF;
          // The tangent is compared with the filter once more here, since an extension foot comes
          // without that check. The push comes last because it changes the vertex.
          if (found && FixedTangentAt(segment, &foot, &tF) && PlanDot(tF, filter) > 0.0 &&
              PushsPLineVertexAwayFromPolyline(&run, s, foot, tF)) {
            anyMoved = true;
            if (record) {
              record->moved = 1;
              const auto at = static_cast<int32_t>(record - records);
              firstMoved = std::min(firstMoved, at);
              lastMoved = std::max(lastMoved, at);
            }
          }
        }
        if (s == boxA.LastVertex) break;
      }
    }

  // The costly question whether there is a foot at any distance is put only for vertices still
  // without one, now that all chunks have had their turn.
  for (const PendingFoot& p : pending)
    if (p.record->status != 2 && trees[static_cast<size_t>(p.chunk)].Any(&p.point, &p.record->tangent))
      p.record->status = 2;

  // A second chance for the vertices that found no foot: from the nearest
  // vertex of the fixed polyline that runs their way.
  const double reach = minDistance != 0.0 ? minDistance : projectionLimitDistance;
  for (int32_t k = 0; k < count; ++k) {
    ClearanceVertex& record = records[k];
    // Status 0 means that no chunk box came near the vertex or that it follows an arc. Such a
    // vertex is left where it is.
    if (record.status != 1) continue;
    sPLineVertex* Q = nullptr;
    if (!NearestVertexOnPolylineSection(&record.initialPoint, F, nullptr, nullptr, &record.tangent, &Q, nullptr) || !Q)
      continue;
    // A vertex whose nearest match is the start of the fixed polyline may lie well before it.
    // Beyond the reach it has nothing to keep clear of.
    if (Q == F->FirstVertex && Distance2D(&record.initialPoint, &Q->Point) > reach) continue;
    sPoint tQ;
    // The substitute foot is a vertex, and its tangent is only meaningful there if the segment is
    // straight, runs the same way as the adjustable polyline, and the fixed polyline hardly bends
    // at that place.
    if (Q->Bulge != 0.0 || !PolylineSegmentTangent(Q, &tQ) || PlanDot(tQ, record.tangent) <= 0.0 ||
        PolylineVertexSegmentsDotProduct(Q) <= kSecondChanceStraightness)
      continue;
    sPLineVertex* s = record.vertex;
    const sPoint at = Q->Point;
    bool pushed = PushsPLineVertexAwayFromPolyline(&run, s, at, tQ);
    // At the last vertex of the fixed polyline the push is tried again when it did nothing or
    // turned the adjustable polyline against its first direction.
    if (Q == F->LastVertex && (!pushed || PlanDot(AdjustableTangent(s), record.tangent) < 0.0)) {
      // Past the fixed polyline's end: from the line that carries its last segment on.
      s->Point = record.initialPoint;
      sPoint lastTangent, foot;
      if (PolylineSegmentTangent(F->LastVertex, &lastTangent) &&
          ProjectedPointOntoLineVec2D(&at, &lastTangent, &record.initialPoint, &foot))
        pushed = PushsPLineVertexAwayFromPolyline(&run, s, foot, lastTangent);
    }
    // A move that puts the vertex behind its predecessor, seen along the first direction, would
    // fold the line, and so it is undone.
    if (s->Previous) {
      const sPoint step{s->x - s->Previous->x, s->y - s->Previous->y, 0.0};
      if (PlanDot(step, record.tangent) < 0.0) s->Point = record.initialPoint;
    }
    // A push that was undone above, or that ended where it began, does not count as a move.
    if (pushed && (s->x != record.initialPoint.x || s->y != record.initialPoint.y || s->z != record.initialPoint.z))
      anyMoved = true;
  }

  if (anyMoved) {
    // Null ends mean the whole polyline, as the pushes may have caused reversals anywhere along
    // it.
    DropsPLineReversals(A, nullptr, nullptr);
    if (run.loopFlag && lastMoved >= firstMoved) {
      // The section the chunk steps moved; a vertex the reversals dropped
      // gives way to the polyline's end.
      sPLineVertex* start = records[firstMoved].vertex;
      sPLineVertex* end = records[lastMoved].vertex;
      // One vertex past the last one moved, so that the segment leaving it is searched as well. If
      // the last moved vertex was the polyline's end, this is null and stands for the end.
      end = sPLine::VertexBelongs(A, end) ? end->Next : nullptr;
      if (!sPLine::VertexBelongs(A, start)) start = nullptr;
      for (int32_t removal = 0; removal < kMostLoopRemovals; ++removal) {
        // Removing a loop can drop the section's own start or end vertex. Going on with such a
        // pointer would search the wrong stretch, so the loop stops.
        if ((start && !sPLine::VertexBelongs(A, start)) || (end && !sPLine::VertexBelongs(A, end))) break;
        if (!RemovesPLineFirstLoop(A, start, end)) break;
      }
    }
  }
  delete[] records;
  return anyMoved;
}

bool SetPolylineMinDistanceToOtherPolyline(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                           double minDistance, double projectionLimitDistance,
                                           bool adjustablePlineOnLeftSide) {
  return SetPolylineMinDistanceToOtherPolylineWithFootSearch(fixedPolyLine, adjustablePolyLine, minDistance,
                                                             projectionLimitDistance, adjustablePlineOnLeftSide,
                                                             sPLineFootSearch::SegmentTree);
}

// ------------------------------------------------------------ centre lines and end joins

namespace {

constexpr double kCentreToleranceMillimetres = 1.0;
constexpr int32_t kCentreJumpSegments = 40;
constexpr double kCentreJumpTolerances = 10000.0;
constexpr int32_t kCentreMissesBeforeSearch = 3;
constexpr double kStraightJoin = 1e-10;

}  // namespace

// Tells whether the start of A lies alongside the first stretch of B. The loop tests one segment
// more than the count, so 0 still tests the first segment.
bool FindsPLineSegmentUnderFirstVertex(const sPLine* polylineA, const sPLine* polylineB, int32_t count,
                                       sPLineVertex** segmentVertex) {
  if (!polylineA || !polylineB || !polylineA->FirstVertex || !polylineB->FirstVertex || count < 0) return false;
  const double tolerance = ScaleToDrawingUnits(kCentreToleranceMillimetres, nullptr);
  const sPoint* point = &polylineA->FirstVertex->Point;
  int32_t tried = 0;
  for (const sPLineVertex* v = polylineB->FirstVertex; v && v->Next && tried <= count; v = v->Next, ++tried) {
    sPoint foot;
    if (ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, &foot, tolerance)) {
      if (segmentVertex) *segmentVertex = Mutable(v);
      return true;
    }
  }
  return false;
}

// Walks along one polyline, finds the foot of each vertex on the other, and puts a vertex halfway
// between. The match moves forward along the target with the walk. True means that at least one
// vertex was made; the output is cleared even when the input is refused.
bool CentrePolylineOf2Polylines(const sPLine* polyline1, const sPLine* polyline2, sPLine* centrePolyline) {
  if (!centrePolyline) return false;
  sPLine::Zap(centrePolyline);
  if (!polyline1 || !polyline2) return false;
  const int32_t n = sPLine::Vertexes(polyline1);
  const double t = ScaleToDrawingUnits(kCentreToleranceMillimetres, nullptr);
  const sPLine* walking = polyline1;
  const sPLine* target = polyline2;
  sPLineVertex* matched = nullptr;
  // The walk starts on the polyline whose first vertex has a foot near the other's beginning.
  // Polyline 1 is tried first, with a sixth of its vertex count as the limit: 30 vertices allow 5,
  // so six segments are tested. If neither fits, the two do not run side by side from the start.
  if (!FindsPLineSegmentUnderFirstVertex(polyline1, polyline2, n / 6, &matched)) {
    if (!FindsPLineSegmentUnderFirstVertex(polyline2, polyline1, n / 6, &matched)) return false;
    std::swap(walking, target);
  }
  int32_t misses = 0;
  bool made = false;
  for (const sPLineVertex* q = walking->FirstVertex; q; q = q->Next) {
    sPoint foot;
    sPLineVertex* segment = nullptr;
    bool found = false;
    // The search begins at the last matched segment and goes forwards only, so that the centre
    // line does not slip back to an earlier part of the target.
    for (const sPLineVertex* v = matched ? matched : target->FirstVertex; v && v->Next; v = v->Next)
      if (ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, &q->Point, &foot, t)) {
        segment = Mutable(v);
        found = true;
        break;
      }
    // After three misses in a row the whole target is searched, and the nearest vertex will do as
    // well. This lets the walk pick up again after a gap.
    if (!found && misses >= kCentreMissesBeforeSearch)
      found = ProjectPointOntoPolylineOrNearVertex(target, &q->Point, true, &foot, &segment, nullptr, nullptr) &&
              segment;
    if (!found) {
      ++misses;
      continue;
    }
    misses = 0;
    if (matched) {
      // A jump far along the target and far away is a different part of it.
      int32_t steps = 0;
      const sPLineVertex* v = matched;
      while (v && v != segment && steps <= kCentreJumpSegments) {
        v = v->Next;
        ++steps;
      }
      // Both signs are needed before a match is refused: more than 40 segments along, and more
      // than 10000 tolerances away, which is 10 m for a tolerance of 1 mm. The match is then left
      // where it was for the next vertex.
      if (steps > kCentreJumpSegments && Distance2D(&foot, &matched->Point) > kCentreJumpTolerances * t) continue;
    }
    // The centre line is built in plan with straight segments; levels are set to 0.
    const sPoint mid{(q->x + foot.x) / 2.0, (q->y + foot.y) / 2.0, 0.0};
    if (Append(centrePolyline, mid.x, mid.y, 0.0, 0.0)) made = true;
    matched = segment;
  }
  return made;
}

// Builds an arc that leaves the polyline's end along its tangent and touches the circle. The arc's
// centre must lie on the normal through the end point, and the circle's centre is therefore
// measured against that normal. Null for the turning direction lets the code choose it. The
// outputs are written only on success.
bool PolylineEndToCircleJoinArc(const sPLine* polyline, bool joinPolylineStart, const sPoint* circleCentre,
                                double circleRadius, const bool* pJoinAntiClockwise, sPoint* arcStart, sPoint* arcMid,
                                sPoint* arcEnd, bool* arcIsStraightLine) {
  if (!polyline || !circleCentre || !arcStart || !arcMid || !arcEnd || !arcIsStraightLine || !(circleRadius > 0.0))
    return false;
  const sPLineVertex* first = polyline->FirstVertex;
  if (!first || !first->Next) return false;
  const sPLineVertex* segmentStart = joinPolylineStart ? first : polyline->LastVertex->Previous;
  const sPLineVertex* segmentEnd = segmentStart->Next;
  const sPLineVertex* endVertex = joinPolylineStart ? first : polyline->LastVertex;
  sPoint N, T;
  if (!PolylineSegmentNormal(segmentStart, segmentEnd, joinPolylineStart, false, &N) ||
      !PolylineSegmentTangent(segmentStart, segmentEnd, joinPolylineStart, &T))
    return false;
  const sPoint E{endVertex->x, endVertex->y, 0.0};
  const sPoint C{circleCentre->x, circleCentre->y, 0.0};
  const double R = circleRadius;
  sPoint P;
  // P is the foot of the circle's centre on the normal, so g is how far the centre lies along the
  // normal and d how far it lies ahead or behind.
  if (!ProjectedPointOntoLineVec2D(&E, &N, &C, &P)) return false;
  const double d = Distance2D(&C, &P);
  const double g = Distance2D(&E, &P);
  sPoint start = E, mid, end;
  bool straight;
  // When g equals the circle's radius, the tangent line at the end already touches the circle. The
  // arc's radius would be infinite, so a straight line of length d is returned.
  if (std::fabs(g - R) < kStraightJoin) {
    straight = true;
    end = sPoint{E.x + T.x * d, E.y + T.y * d, 0.0};
    mid = sPoint{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0, 0.0};
  } else {
    straight = false;
    const bool k = N.x * (C.x - E.x) + N.y * (C.y - E.y) > 0.0;
    const bool a = pJoinAntiClockwise ? *pJoinAntiClockwise : joinPolylineStart == k;
    const double numerator = g * g + d * d - R * R;
    // From the condition that the distance between the centres is rho + R. With the arc's centre
    // on the same side as the circle, (g - rho)^2 + d^2 = (rho + R)^2 gives the second form; on
    // the other side g + rho gives the first. For g = 6, d = 8 and R = 2 on the same side, rho =
    // 96 / 16 = 6.
    const double rho = k == a ? numerator / (2.0 * (R - g)) : numerator / (2.0 * (g + R));
    const sPoint O = a ? sPoint{E.x - rho * N.x, E.y - rho * N.y, 0.0} : sPoint{E.x + rho * N.x, E.y + rho * N.y, 0.0};
    // The touching point is on the line between the two centres, divided in the ratio rho to R.
    // With O at (0, 6), C at (8, 6), rho 6 and R 2 it is (6, 6).
    end = sPoint{O.x + (C.x - O.x) * rho / (rho + R), O.y + (C.y - O.y) * rho / (rho + R), 0.0};
    const sPoint chordMid{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0, 0.0};
    sPoint toward;
    sPointVector2DN(&toward, &O, &chordMid);
    // The middle of the arc lies one radius from its centre, in the direction of the chord's
    // middle. The absolute value is needed because rho can come out negative.
    mid = sPoint{O.x + std::fabs(rho) * toward.x, O.y + std::fabs(rho) * toward.y, 0.0};
  }
  // A join circle that degenerates (its radius running off to infinity)
  // gives no arc.
  for (const sPoint* p : {&start, &mid, &end})
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
  *arcStart = start;
  *arcMid = mid;
  *arcEnd = end;
  *arcIsStraightLine = straight;
  return true;
}

// ------------------------------------------------------------ levels

namespace {

constexpr int32_t kCommonLevelSample = 10;
constexpr int32_t kCommonLevelEnough = 5;
constexpr double kOnVertexSquaredLevels = 1e-10;
constexpr double kGradeEndMatch = 1e-8;
constexpr double kSectionRayLength = 1e10;
constexpr double kGradedRadiusShrink = 1e-6;

// Of the vertices from `from` to the last, the one nearest the point in plan
// (strictly nearer wins); one within 1e-10 (squared) ends the search.
const sPLineVertex* NearestLevelVertex(const sPLineVertex* from, const sPoint* point) {
  const sPLineVertex* best = nullptr;
  double bestDistance = DBL_MAX;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, point);
    // The first vertex of a run of equals is kept, which matters where a polyline passes the same
    // place twice.
    if (d < bestDistance) {
      best = v;
      bestDistance = d;
      if (d < kOnVertexSquaredLevels) break;
    }
  }
  return best;
}

}  // namespace

// Spreads the levels of A and B evenly, by distance along the polyline, over the vertices between
// them. B must come after A. With levels 100 and 110 and a length of 50, a vertex 20 along gets
// 104.
bool InterpolatesPLineZBetweenVertices(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB) {
  if (!polyline) return false;
  sPLineVertex* A = vertexA ? vertexA : polyline->FirstVertex;
  sPLineVertex* B = vertexB ? vertexB : polyline->LastVertex;
  if (!A || !B || A == B || A->PLine != B->PLine || !sPLine::VertexBelongs(polyline, A) ||
      !sPLine::VertexBelongs(polyline, B))
    return false;
  // With stations the order is read from two numbers. Otherwise the list is walked from A to see
  // that B follows.
  if (CarriesStations(polyline)) {
    double stationA, stationB;
    if (!GetStoredVertexStation(polyline, A, &stationA) || !GetStoredVertexStation(polyline, B, &stationB) ||
        stationB < stationA)
      return false;
  } else if (!Reaches(A, B)) {
    return false;
  }
  double L;
  if (!StationDistanceBetweenVertices(polyline, A, B, &L)) return false;
  // Both ends at one chainage give no gradient.
  if (!(L != 0.0) || !std::isfinite(L)) return false;
  // The end levels are copied first, because the loop writes to A and B as well.
  const double zA = A->z, zB = B->z;
  for (sPLineVertex* v = A; v; v = v->Next) {
    double along;
    // A vertex whose distance cannot be measured keeps its level, and the loop goes on.
    if (StationDistanceBetweenVertices(polyline, A, v, &along)) v->z = (zB - zA) / L * along + zA;
    if (v == B) return true;
  }
  return false;
}

bool SetsPLineZ(sPLine* polyline, double level) {
  if (!polyline) return false;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) v->z = level;
  return true;
}

// Sets the whole polyline to the level that occurs most often among its first ten vertices. Levels
// are compared exactly, so values that differ by rounding count as different. An empty polyline
// needs nothing and gives true.
bool SetsPLineZToCommonValue(sPLine* polyline) {
  if (!polyline) return false;
  double levels[kCommonLevelSample];
  int32_t read = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && read < kCommonLevelSample; v = v->Next) levels[read++] = v->z;
  if (read == 0) return true;
  double winner = levels[0];
  int32_t winnerCount = 0;
  for (int32_t i = 0; i < read; ++i) {
    int32_t same = 0;
    // Counting only from i onwards is enough: the first occurrence of a level sees all of them,
    // and later ones see fewer and cannot win. On a tie the level met first stays.
    for (int32_t j = i; j < read; ++j)
      if (levels[j] == levels[i]) ++same;
    if (same > winnerCount) {
      winner = levels[i];
      winnerCount = same;
    }
    // More than 5 equal levels among at most 10 are a majority, so no other level can overtake
    // them.
    if (same > kCommonLevelEnough) break;
  }
  return SetsPLineZ(polyline, winner);
}

// Copies levels from A to the section of B between two vertices. The vertex arguments work both
// ways: a null one is filled by inserting a vertex at the matching point, and the caller gets it
// back. True means that the end vertex was reached.
bool MatchsPLineSectionToOther(const sPLine* polylineA, sPLine* polylineB, double tolerance, sPLineVertex** vertexB1,
                               sPLineVertex** vertexB2, const sPoint* point1, const sPoint* point2) {
  if (!polylineA || !polylineB || !vertexB1 || !vertexB2 || !polylineA->FirstVertex) return false;
  if (!*vertexB1 && point1)
    *vertexB1 = InsertsPLineVertexAtProjectedPoint(polylineB, point1, tolerance, nullptr, false);
  if (!*vertexB2 && point2)
    *vertexB2 = InsertsPLineVertexAtProjectedPoint(polylineB, point2, tolerance, nullptr, false);
  sPLineVertex* B1 = *vertexB1;
  sPLineVertex* B2 = *vertexB2;
  if (!sPLine::VertexBelongs(polylineB, B1) || !sPLine::VertexBelongs(polylineB, B2)) return false;
  const sPLineVertex* s = NearestLevelVertex(polylineA->FirstVertex, &B1->Point);
  if (!s) return false;
  // The search for the end match begins at the start match, so the section of A cannot run
  // backwards.
  const sPLineVertex* f = NearestLevelVertex(s, &B2->Point);
  const sPLineVertex* partner = s;
  bool inStep = true;
  for (sPLineVertex* b = B1; b; b = b->Next) {
    // As long as the two polylines have the same vertices they are gone through together, and
    // levels are copied one to one. At the first mismatch this stops for good, and from then on
    // the nearest vertex of A running the same way is used. A vertex without such a match keeps
    // its level.
    if (inStep && partner && sPointToleranceCheck2D(&b->Point, &partner->Point, tolerance)) {
      b->z = partner->z;
      partner = partner->Next;
    } else {
      inStep = false;
      sPoint tangent;
      sPLineVertex* nearest = nullptr;
      if (PolylineSegmentTangent(b, &tangent) &&
          NearestVertexOnPolylineSection(&b->Point, polylineA, s, f, &tangent, &nearest, nullptr) && nearest)
        b->z = nearest->z;
    }
    if (b == B2) return true;
  }
  return false;
}

// Gives each vertex of the section the level of a surface made of a sphere and a straight grade.
// From the vertex a line is drawn in the given direction to the plan line through curve start and
// grade end. Where it meets that line between the tangent point and the grade end, the grade sets
// the level; elsewhere the sphere does.
bool SetsPLineSectionZ(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex, const sPoint* curveStart,
                       const sPoint* tangentPoint, const sPoint* gradeEnd, double sphereRadius,
                       const sPoint* sphereCentre, const sPoint* direction) {
  if (!polyline || !curveStart || !tangentPoint || !gradeEnd || !sphereCentre || !direction ||
      !sPLine::VertexBelongs(polyline, startVertex) || !sPLine::VertexBelongs(polyline, endVertex))
    return false;
  const sPoint& S = *curveStart;
  const sPoint& T = *tangentPoint;
  const sPoint& G = *gradeEnd;
  const sPoint& K = *sphereCentre;
  const double gradeX = G.x - T.x, gradeY = G.y - T.y;
  const double gradeLengthSquared = gradeX * gradeX + gradeY * gradeY;
  sPoint chosen = S;
  bool onSphere = false;
  for (sPLineVertex* v = startVertex; v; v = v->Next) {
    // A second point very far along the direction turns the vertex and the direction into a line
    // that the crossing routine can use.
    const sPoint far{v->x + direction->x * kSectionRayLength, v->y + direction->y * kSectionRayLength, 0.0};
    sPoint I;
    if (Intersect2Lines2D(&v->Point, &far, &S, &G, &I) != 0) {
      // The vectors from the crossing to the two ends point opposite ways, or one has no length,
      // exactly when it lies between them. For ends at 0 and 10 and a crossing at 4 the product is
      // -24. The two other tests let in a crossing that rounding puts just outside an end.
      const bool onGrade = (T.x - I.x) * (G.x - I.x) + (T.y - I.y) * (G.y - I.y) <= 0.0 ||
                           sPointToleranceCheck2D(&I, &T, kGradeEndMatch) ||
                           sPointToleranceCheck2D(&I, &G, kGradeEndMatch);
      if (onGrade) {
        // The fraction along the grade in plan, whichever way it runs.
        if (gradeLengthSquared > 0.0) {
          // The crossing is projected onto the grade. With levels 100 and 102 and a crossing 4
          // along a grade of 10 the fraction is 0.4, and the level is 100.8.
          const double fraction = ((I.x - T.x) * gradeX + (I.y - T.y) * gradeY) / gradeLengthSquared;
          v->z = fraction * (G.z - T.z) + T.z;
        }
      } else {
        const double c = sphereRadius * sphereRadius - (I.x - K.x) * (I.x - K.x) - (I.y - K.y) * (I.y - K.y);
        // A negative value means that the crossing lies outside the sphere in plan. There is no
        // level to take, and the vertex keeps its own.
        if (c >= 0.0) {
          const sPoint up{I.x, I.y, K.z + std::sqrt(c)};
          const sPoint down{I.x, I.y, K.z - std::sqrt(c)};
          // A vertical line meets the sphere twice. The one nearer to the point last chosen is
          // taken, starting from the curve start, so that the levels do not jump between the upper
          // and the lower half.
          const sPoint& nearer = Distance3DSQRD(&down, &chosen) < Distance3DSQRD(&up, &chosen) ? down : up;
          v->z = nearer.z;
          chosen = nearer;
          onSphere = true;
        }
      }
    }
    if (v == endVertex) break;
  }
  // True only when at least one vertex took its level from the sphere. A section that lies wholly
  // on the grade is set as well but gives false.
  return onSphere;
}

// Works in the vertical plane through P and Q. A circle of the given radius touches the grade at
// P, and the result is its centre and the point where the line from Q touches it. False when P and
// Q share a plan point, when Q lies on the grade, or when Q is inside the circle.
bool GradedTangentPoints3D(const sPoint* P, double gradient, double radius, const sPoint* Q, sPoint* centre,
                           sPoint* tangentPoint, sPoint* planeNormal, sPoint* curveNormal, sPoint* direction) {
  if (!P || !Q || !centre || !(radius > 0.0)) return false;
  sPoint d{Q->x - P->x, Q->y - P->y, 0.0};
  const double h = std::sqrt(d.x * d.x + d.y * d.y);
  // P and Q at one plan point have no vertical plane between them.
  if (!(h > 0.0)) return false;
  // A vector along the grade: the plan step to Q with the rise that the gradient gives over that
  // length.
  const sPoint graded{d.x, d.y, h * gradient};
  const sPoint left{-d.y, d.x, 0.0};
  sPoint q;
  sPointCrossProduct(&q, &left, &graded);
  sPointNormalize(&q);
  const double slope = (Q->z - P->z) / h;
  if (slope == gradient) return false;
  // The normal to the grade is turned so that the centre comes to lie on Q's side: above the grade
  // when the slope to Q is steeper than the gradient, below when it is less.
  if (gradient < slope) q = sPoint{-q.x, -q.y, -q.z};
  const sPoint K{P->x + radius * q.x, P->y + radius * q.y, P->z + radius * q.z};
  const sPoint r{K.x - Q->x, K.y - Q->y, K.z - Q->z};
  const double e = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // From a point inside the circle no tangent can be drawn, and the arc sine below needs a ratio
  // of at most 1.
  if (radius > e || e == 0.0) return false;
  double beta = std::asin(radius / e);
  // There are two tangents from Q to the circle, turned by beta to either side of the line to the
  // centre. The sign picks one according to whether the grade runs above or below the line to Q.
  if (gradient > slope) beta = -beta;
  const sPoint u{r.x / e, r.y / e, r.z / e};
  const sPoint across{-r.y, r.x, 0.0};
  sPoint w;
  sPointCrossProduct(&w, &across, &r);
  sPointNormalize(&w);
  // The tangent length by Pythagoras, with the right angle at the tangent point: a distance of 5
  // and a radius of 3 give 4.
  const double reach = std::sqrt(e * e - radius * radius);
  // Turns the unit vector towards the centre by beta within the vertical plane; w is the unit
  // vector at right angles to it in that plane.
  const sPoint turned{std::cos(beta) * u.x + std::sin(beta) * w.x, std::cos(beta) * u.y + std::sin(beta) * w.y,
                      std::cos(beta) * u.z + std::sin(beta) * w.z};
  *centre = K;
  if (tangentPoint) *tangentPoint = sPoint{Q->x + turned.x * reach, Q->y + turned.y * reach, Q->z + turned.z * reach};
  if (planeNormal) sPointCrossProductN(planeNormal, &graded, &q);
  // Points from the circle's centre towards P, opposite to the way the centre was set out from P.
  if (curveNormal) *curveNormal = sPoint{-q.x, -q.y, -q.z};
  if (direction) {
    *direction = d;
    sPointNormalize(direction);
  }
  return true;
}

// The radius of the vertical circle that touches the grade at A and passes through B. False, with
// a radius of 0, when the points coincide, when B lies on the grade, or when B is straight above
// or below A.
bool GradedCircleRadius3D(const sPoint* A, double gradient, const sPoint* B, double* radius) {
  if (!radius) return false;
  *radius = 0.0;
  if (!A || !B) return false;
  const sPoint v{B->x - A->x, B->y - A->y, B->z - A->z};
  const double L = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (L == 0.0) return false;
  const double plan = std::sqrt(v.x * v.x + v.y * v.y);
  // Runs from A along the grade over the same plan length as the step to B. When the points share
  // a plan position it is zero, the angle becomes 0, and the function gives up below.
  const sPoint w{v.x, v.y, plan * gradient};
  // The angle from the cross and dot products: exactly 0 for B on the grade,
  // where an arc cosine of a rounded cosine would give a spurious angle or NaN.
  sPoint cross;
  sPointCrossProduct(&cross, &v, &w);
  const double theta =
      std::atan2(std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z), sPointDotProduct(&v, &w));
  const double s = std::sin(theta);
  if (s == 0.0) return false;
  *radius = L / (2.0 * s) - kGradedRadiusShrink;
  return true;
}
