// Services on polylines built from their intersections and feet: the side
// of a polyline, the nearest points of two polylines, the first crossing and
// the first loop; the nearest point of a line list and the nearest vertex;
// points along a polyline, the order of points and vertices along it, and
// small inspections. Then the editing functions: densifying, trimming,
// copying, dropping, joining, splitting arcs, filleting corners, removing
// spikes and reversals, thinning ends, pushing vertices out of a circle, and a
// text dump.
#include "dwg/DWG_PolylineFunctions.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>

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
  return closed && vertex != polyline->FirstVertex ? polyline->FirstVertex : nullptr;
}

// The section inside the square point +- halfSize, or the whole polyline
// (null ends) when no vertex lies in it.
void SectionNearPoint(const sPLine* polyline, const sPoint* point, double halfSize, sPLineVertex** first,
                      sPLineVertex** last) {
  *first = *last = nullptr;
  const sPoint corner1{point->x - halfSize, point->y + halfSize, 0.0};
  const sPoint corner2{point->x + halfSize, point->y - halfSize, 0.0};
  if (!FindsPLineSectionInWindow(polyline, &corner1, &corner2, first, last)) *first = *last = nullptr;
}

// The first foot of the point on the polyline (else its nearest vertex),
// searched in the window when it is larger than the on-distance.
bool FootNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance, sPoint* foot,
                   sPLineVertex** segment) {
  sPLineVertex *first = nullptr, *last = nullptr;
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
    const sPLineVertex* following = backwards ? segment->Previous : (segment->Next->Next ? segment->Next : nullptr);
    if (distance <= walked + available || !following) {
      const double offset = (first ? used : 0.0) + (distance - walked);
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

bool CarriesStations(const sPLine* polyline) {
  const sPLineVertex* first = polyline->FirstVertex;
  return first && first->Station == 0.0 && first->Next && first->Next->Station > 0.0;
}

// Keeps the smallest and largest value seen and where each was first reached.
struct Extreme {
  bool set = false;
  double value = 0.0;
  const sPLineVertex* vertex = nullptr;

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
  int32_t count = IntersectsPLineAndLine(&crossings, polyLine, point1, point2, true, nullptr, nullptr);
  // Where the polyline only touches the line it does not change sides.
  for (const sPLineVertex* v = crossings.FirstVertex; v; v = v->Next)
    if (v->UserData1 == 2) --count;
  DropsPLineVertexList(&crossings);
  return count % 2 == 0;
}

int32_t PolylineToPolylineNearPoints(const sPLine* polyLine0, const sPLine* polyLine1, sPoint* nearPointOnPolyline0,
                                     sPoint* nearPointOnPolyline1, double* distanceBetweenNearPoints,
                                     sPLine* allIntersectPoints) {
  if (!polyLine0 || !polyLine1 || polyLine0 == polyLine1) return 0;
  sPLine temporary;
  sPLine* results = allIntersectPoints ? allIntersectPoints : &temporary;
  DropsPLineVertexList(results);
  const int32_t count =
      Intersect2sPLines(results, polyLine0, polyLine1, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  if (count > 0) {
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
    if (point) *point = found.FirstVertex->Point;
    result = GetIntersectSegmentVertices(found.FirstVertex, polyLine1, polyLine2, segmentVertex1, segmentVertex2);
  }
  DropsPLineVertexList(&found);
  return result;
}

bool RemovesPLineFirstLoop(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex) {
  if (!polyline) return false;
  sPLineVertex* start = startVertex ? startVertex : polyline->FirstVertex;
  sPLineVertex* end = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, start) || !sPLine::VertexBelongs(polyline, end)) return false;
  sPLine crossings;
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
        for (sPLineVertex* t = r->Next; t && t->Next; t = t->Next) {
          if (PointLiesOnPolylineSegment(&t->Point, &t->Next->Point, t->Bulge, &q->Point)) {
            r->x = q->x;
            r->y = q->y;
            r->z = q->z;
            for (sPLineVertex* w = r->Next; w;) {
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
  bestPoint.z = ZValuePointOn3DLine(&bestLine->Point, &bestLine->Next->Point, bestPoint.x, bestPoint.y);
  if (nearPoint) *nearPoint = bestPoint;
  return true;
}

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
    if (d2 < best) {
      bool accept = true;
      if (approxTangent) {
        // The vertex's segment must run the way the caller is heading.
        sPoint t{0.0, 0.0, 0.0};
        bool has = false;
        if (v->Next)
          has = PolylineSegmentTangent(v, v->Next, true, &t);
        else if (v->Previous)
          has = PolylineSegmentTangent(v->Previous, v, true, &t);
        accept = has && t.x * approxTangent->x + t.y * approxTangent->y > 0.0;
      }
      if (accept) {
        best = d2;
        chosen = v;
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
  return Distance2DSQRD(&polyline->LastVertex->Point, point) > Distance2DSQRD(&polyline->FirstVertex->Point, point);
}

int32_t GetPointsFromsPline(const sPLine* polyline, sPoint* pointArray, int32_t maxPoints) {
  if (!polyline || !pointArray || maxPoints <= 0) return 0;
  int32_t count = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && count < maxPoints; v = v->Next)
    pointArray[count++] = v->Point;
  return count;
}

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
  if (point) sPointZero(point);
  if (segmentVertex) *segmentVertex = nullptr;
  if (!sPLine::IsALine(polyline) || !(distance >= 0.0)) return false;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  if (fromEnd) {
    const sPLineVertex* last = polyline->LastVertex;
    const sPLineVertex* previous = last->Previous;
    if (distance == 0.0) {
      found = last->Point;
      segment = previous;
    } else {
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

bool PointAtDistanceAlongsPLineOrExtension(const sPLine* polyline, double distance, sPoint* point,
                                           sPLineVertex** segmentVertex, bool* extended, bool fromEnd) {
  if (extended) *extended = false;
  if (PointAtDistanceAlongsPLine(polyline, distance, point, segmentVertex, fromEnd)) return true;
  if (!sPLine::IsALine(polyline)) return false;
  // The length walked: up to the last vertex, as the walk measures it.
  double length;
  if (!LengthOfsPlineSection(polyline, polyline->FirstVertex, polyline->LastVertex, &length) || !(distance > length))
    return false;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  sPoint tangent{0.0, 0.0, 0.0};
  const sPLineVertex* base;
  const sPLineVertex* segment;
  if (fromEnd) {
    PolylineSegmentTangent(first, first->Next, true, &tangent);
    tangent = sPoint{-tangent.x, -tangent.y, 0.0};
    base = first;
    segment = first;
  } else {
    PolylineSegmentTangent(last->Previous, last, false, &tangent);
    base = last;
    segment = last->Previous;
  }
  const double beyond = distance - length;
  if (point) *point = sPoint{base->x + tangent.x * beyond, base->y + tangent.y * beyond, 0.0};
  if (segmentVertex) *segmentVertex = Mutable(segment);
  if (extended) *extended = true;
  return true;
}

bool PointAtDistanceFromPointAlongsPLine(const sPoint* point, const sPLineVertex* segmentVertex, double distance,
                                         sPoint* pointFound, sPLineVertex** segmentFoundPointIsIn) {
  if (!point || !segmentVertex || !segmentVertex->Next || std::isnan(distance)) return false;
  double toStart, toEnd;
  if (!DistancesPointOnPolylineSegmentToEnds(point, segmentVertex, &toStart, &toEnd)) return false;
  const bool backwards = distance < 0.0;
  sPoint found;
  const sPLineVertex* segment = nullptr;
  if (!WalkAlong(segmentVertex, backwards ? toEnd : toStart, backwards ? toStart : toEnd, std::fabs(distance),
                 backwards, &found, &segment))
    return false;
  if (pointFound) *pointFound = found;
  if (segmentFoundPointIsIn) *segmentFoundPointIsIn = Mutable(segment);
  return true;
}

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
  if (atEnd) return PolylineSegmentTangent(polyline->LastVertex->Previous, polyline->LastVertex, false, tangent);
  return PolylineSegmentTangent(polyline->FirstVertex, polyline->FirstVertex->Next, true, tangent);
}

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

double MaximumDistance2PolylinePoints(const sPLine* polyline) {
  if (!polyline) return 0.0;
  double longest = 0.0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    longest = std::fmax(longest, Distance2D(&v->Point, &v->Next->Point));
  return longest;
}

int32_t CountsPLineArcSegments(const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  int32_t count = 0;
  for (const sPLineVertex* v = startVertex; v; v = v->Next) {
    if (v->Bulge != 0.0) ++count;
    if (v == endVertex) break;
  }
  return count;
}

bool sPLineHasNoShortSegment(const sPLine* polyline, double length) {
  if (!polyline) return true;
  const double lengthSquared = length * length;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next)
    if (Distance2DSQRD(&v->Point, &v->Next->Point) < lengthSquared) return false;
  return true;
}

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
constexpr double kNearestVertexEnough = 1e-10;
constexpr double kRemainderSweep = 1e-8;      // a remainder of a split arc worth a piece
constexpr double kSpikeTolerance = 1e-6;      // near duplicates before a spike pass
constexpr int32_t kSpikeRounds = 1001;
constexpr double kUnitDotSlack = 1e-8;        // rounding of a product of two unit vectors
constexpr double kFilletMaxStepMillimetres = 250.0;
constexpr double kFilletToleranceMillimetres = 0.1;
constexpr size_t kWritePathChars = 32768;     // the longest path a file can be written to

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
  if (sPointToleranceCheck2D(arcPoint, vertex, kJoinCoincidence)) return true;
  if (!haveChord) return false;
  const sPoint chord = UnitChord(chordFrom, chordTo);
  const sPoint step = UnitChord(stepFrom, stepTo);
  return sPointDotProduct2D(&chord, &step) > kSmoothJoinCosine;
}

bool ThinEnd(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre, double arcRadius) {
  if (!polyline) return false;
  const int32_t count = sPLine::Vertexes(polyline);
  if (count < 3) return true;
  auto inward = [fromStart](sPLineVertex* v) { return fromStart ? v->Next : v->Previous; };
  sPLineVertex* p = fromStart ? polyline->FirstVertex : polyline->LastVertex;
  if (count == 3) {
    if (Distance2D(&p->Point, &inward(p)->Point) < length) DropsPLineVertex(p);
    return true;
  }
  sPLineVertex* q = inward(p);
  while (q) {
    if (Distance2D(&p->Point, &q->Point) < length) {
      sPLineVertex* s = inward(q);
      sPLineVertex* beyond = s ? inward(s) : nullptr;
      if (s && beyond) {
        DropsPLineVertex(q);
        sPoint mid, normal;
        if (!arcCentre || !sPointArcMidPoint(arcCentre, arcRadius, &p->Point, &beyond->Point, &mid))
          LineMidPointAndNormal2D(&p->Point, &beyond->Point, &mid, &normal);
        s->x = mid.x;
        s->y = mid.y;
        s->z = (p->z + beyond->z) / 2.0;
        s->Bulge = 0.0;
        if (once) break;
        q = beyond;
      }
    }
    p = q;
    q = inward(q);
  }
  return true;
}

}  // namespace

bool AddArcPointsTosPLine(const sPoint* centre, const sPoint* fromPoint, const sPoint* toPoint,
                          const sPoint* direction, double stepLength, sPLine* polyline, double tolerance, bool keep,
                          sPLineVertex** firstNewVertex) {
  if (!polyline || !centre || !fromPoint || !toPoint || !direction) return false;
  if (!keep) DropsPLineVertexList(polyline);
  const bool repeatFrom = !(keep && tolerance > 0.0 && polyline->LastVertex &&
                            sPointToleranceCheck2D(&polyline->LastVertex->Point, fromPoint, tolerance));
  if (!(stepLength > 0.0)) return false;
  sPoint v{fromPoint->x - centre->x, fromPoint->y - centre->y, 0.0};
  const double r = std::sqrt(v.x * v.x + v.y * v.y);
  // A from point on the centre has no circle to walk round.
  if (!(r > 0.0)) return false;
  if (!(std::fabs(Distance2D(toPoint, centre) - r) < tolerance)) return false;
  double step = stepLength / r;
  if (v.x * direction->y - v.y * direction->x < 0.0) step = -step;

  if (!repeatFrom) v = VectorFromVectorPlusAngle(&v, step);
  sPLineVertex* first = nullptr;
  for (;;) {
    sPLineVertex* added = Append(polyline, centre->x + v.x, centre->y + v.y, 0.0, 0.0);
    if (!added) break;
    if (!first) first = added;
    v = VectorFromVectorPlusAngle(&v, step);
    if (!(Distance2D(&added->Point, toPoint) >= stepLength)) break;
  }
  if (!polyline->LastVertex) return false;
  sPLineVertex* last = polyline->LastVertex;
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
  if (stepLength > length) return false;
  const double k = stepLength / length;
  const double dx = (toPoint->x - fromPoint->x) * k;
  const double dy = (toPoint->y - fromPoint->y) * k;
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
  sPLineVertex* first = vertexAt(startPoint);
  sPLineVertex* last = vertexAt(endPoint);
  if (!first && !last) return false;
  return TrimsPLineToVertices(polyline, first, last);
}

bool TrimsPLineToVertices(sPLine* polyline, sPLineVertex* firstKept, sPLineVertex* lastKept) {
  if (!polyline) return false;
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
    if (!ProjectPointOntoPolylineOrNearVertexNear(source, point, false, windowHalfSize, foot, segment) || !*segment ||
        (*segment)->Bulge != 0.0)
      return false;
    if ((*segment)->Next) foot->z = ZValuePointOn3DLine(&(*segment)->Point, &(*segment)->Next->Point, foot->x, foot->y);
    return true;
  };
  sPoint foot1, foot2;
  sPLineVertex *segment1, *segment2;
  if (!straightFoot(point1, &foot1, &segment1)) return false;
  sPLineVertex* first = NewsPLineVertexIfApart(destination, &foot1, 0.0, tolerance);
  if (!first) return false;
  if (firstCopied) *firstCopied = first;
  if (!straightFoot(point2, &foot2, &segment2)) return false;
  const sPLineVertex* v = segment1->Next;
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
  if (!sPLine::VertexBelongs(polyline, first) || !sPLine::VertexBelongs(polyline, last) || !Reaches(first, last))
    return false;
  bool dropped = false;
  for (sPLineVertex* v = first; v;) {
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
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  DropsPLineVertex(vertex);
  return true;
}

bool ReplacesPLineSection(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB, const sPLine* points) {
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
  if (jointVertex) *jointVertex = result->LastVertex;
  return AppendsPLineVertices(result, polylineB, true) == 1;
}

bool sPLineFromsRect(const sRect* rect, sPLine* result) {
  if (!rect || !result) return false;
  sPLine::Zap(result);
  for (const sPoint* corner : {&rect->Corner3, &rect->Corner4, &rect->Corner2, &rect->Corner1, &rect->Corner3})
    if (!Append(result, corner->x, corner->y, corner->z, 0.0)) return false;
  result->Closed = 1;
  return true;
}

int32_t SplitsPLineArcByAngle(sPLine* polyline, sPLineVertex* vertex, double maximumSweep) {
  if (!polyline || !vertex || !(maximumSweep > 0.0) || !(maximumSweep < kTwoPi) || vertex->Bulge == 0.0 ||
      !sPLine::VertexBelongs(polyline, vertex))
    return 0;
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
  const int32_t cuts = remainder ? whole : whole - 1;
  const double step = std::copysign(maximumSweep, sweep);
  const double pieceBulge = std::copysign(std::tan(maximumSweep / 4.0), vertex->Bulge);
  const sPoint start{vertex->x - centre.x, vertex->y - centre.y, 0.0};
  sPLineVertex* previous = vertex;
  int32_t made = 0;
  for (int32_t i = 1; i <= cuts; ++i) {
    const sPoint turned = VectorFromVectorPlusAngle(&start, step * i);
    sPLineVertex* cut =
        InsertAfter(polyline, previous, sPoint{centre.x + turned.x, centre.y + turned.y, 0.0}, pieceBulge);
    if (!cut) break;
    previous->Bulge = pieceBulge;
    // The rest of the arc, until the next cut takes its share.
    double minor = 0.0, major = 0.0;
    if (BulgeFrom2PointsAndRadius(&minor, &major, &cut->Point, &end->Point, radius))
      cut->Bulge = std::copysign(minor, pieceBulge);
    previous = cut;
    ++made;
  }
  return made + 1;
}

bool FilletsPLineCorner(sPLine* polyline, sPLineVertex* vertex, double radius) {
  if (!polyline || !vertex || !(radius > 0.0) || !sPLine::VertexBelongs(polyline, vertex) || !vertex->Previous)
    return false;
  // The corner: the sharpest of the vertex, its predecessor and the one before.
  sPLineVertex* corner = nullptr;
  double deflection = 0.0;
  for (sPLineVertex* candidate : {vertex->Previous, vertex, vertex->Previous->Previous}) {
    const double angle = SegmentBulgeAngle(candidate);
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
  sPLineVertex* segment1 = hit1 ? static_cast<sPLineVertex*>(hit1->UserPtr) : nullptr;
  sPLineVertex* segment2 = hit2 ? static_cast<sPLineVertex*>(hit2->UserPtr) : nullptr;
  if (hit1) point1 = hit1->Point;
  if (hit2) point2 = hit2->Point;
  DropsPLineVertexList(&hits);
  if (!sPLine::VertexBelongs(polyline, segment1) || !sPLine::VertexBelongs(polyline, segment2)) return false;
  sPLineVertex* tangent1 = InsertAfter(polyline, segment1, point1, 0.0);
  if (!tangent1) return false;
  sPLineVertex* tangent2 = InsertAfter(polyline, segment2 == segment1 ? tangent1 : segment2, point2, 0.0);
  if (!tangent2 || !tangent1->Next || !tangent2->Next) return false;

  // Both tangent points must lead to the corner the right way.
  sPoint meet;
  if (Intersect2Lines2D(&tangent1->Point, &tangent1->Next->Point, &tangent2->Point, &tangent2->Next->Point, &meet) ==
      0)
    return false;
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
  if (sPointDotProduct2D(&tangentIn, &beforeStart) < 0.0 && from->Previous &&
      !sPointToleranceCheck2D(&from->Point, &arcStart, kJoinCoincidence))
    from = from->Previous;
  const sPoint afterEnd{to->x - arcEnd.x, to->y - arcEnd.y, 0.0};
  if (sPointDotProduct2D(&tangentIn, &afterEnd) < 0.0 && to->Next &&
      !sPointToleranceCheck2D(&to->Point, &arcEnd, kJoinCoincidence))
    to = to->Next;

  const sPoint travel{tangent1->Next->x - tangent1->x, tangent1->Next->y - tangent1->y, 0.0};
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
  if (done) done = sPLine::VertexBelongs(polyline, from) && sPLine::VertexBelongs(polyline, to) && Reaches(from, to);
  if (done) {
    while (from->Next && from->Next != to) DropsPLineVertex(from->Next);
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
    if (DropsPLineNearDuplicates(polyline, kSpikeTolerance, nullptr, nullptr) > 0) changed = true;
    if (DropsPLineSpikes(polyline) == 0) break;
    changed = true;
  }
  return changed;
}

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
    if (r && r != endVertex && p->Bulge == 0.0 && q->Bulge == 0.0 && r->Bulge == 0.0) {
      const sPoint in = UnitChord(&p->Point, &q->Point);
      const sPoint out = UnitChord(&q->Point, &r->Point);
      if (sPointDotProduct2D(&in, &out) < reversal) {
        DropsPLineVertex(r);
        dropped = true;
        // The walk may not leave the section it was given.
        if (p != startVertex && p->Previous) p = p->Previous;
        continue;
      }
    }
    p = q;
  }
  return dropped;
}

sPLineVertex* FindsPLineSpikeAfterVertex(const sPLineVertex* vertex) {
  if (!vertex) return nullptr;
  for (sPLineVertex* v = vertex->Next; v; v = v->Next)
    if (IsSpike(v)) return v;
  return nullptr;
}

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
    if (d < reach) {
      // A vertex on the centre has no direction to move in.
      if (d > 0.0) {
        v->x = centre->x + (v->x - centre->x) * reach / d;
        v->y = centre->y + (v->y - centre->y) * reach / d;
        moved = true;
      }
    } else if (stopAfterFirstRun && moved) {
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
    polylinesEnded = polylinesEnded == INT32_MAX ? 0 : polylinesEnded + 1;
  }
  out.Close();
  return false;
}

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
