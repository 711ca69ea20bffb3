#include "dwg/DWG_PolylineSimplify.h"

#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

constexpr double kNoSpanLimit = 1e-8;  // maximum spans up to this set no limit

// The section's ends, defaulted to the first and the last vertex; false when
// either is not the polyline's or the end lies before the start.
bool ResolveSection(const sPLine* polyline, sPLineVertex** start, sPLineVertex** end) {
  if (!polyline || !polyline->FirstVertex) return false;
  if (!*start) *start = polyline->FirstVertex;
  if (!*end) *end = polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, *start) || !sPLine::VertexBelongs(polyline, *end)) return false;
  for (const sPLineVertex* v = *start; v; v = v->Next)
    if (v == *end) return true;
  return false;
}

sPoint Plan(const sPoint& p) { return sPoint{p.x, p.y, 0.0}; }

// Radius minus the distance of the centre from the chord's line, in plan.
double Sagitta(const sPoint& centre, double radius, const sPoint& a, const sPoint& b) {
  const sPoint pa = Plan(a), pb = Plan(b), pc = Plan(centre);
  return radius - ProjectedPointOntoLineDistance(&pa, &pb, &pc);
}

struct Circle {
  sPoint centre;
  double radius;
};

int32_t CountFromTo(const sPLineVertex* from, const sPLineVertex* to) {
  int32_t count = 0;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    ++count;
    if (v == to) break;
  }
  return count;
}

// Replaces the vertices strictly between `from` and `to` by one arc of the
// circle from `from`, travelling along t at the start. Returns the number of
// vertices removed (0 when the arc cannot be made).
int32_t ReplaceVerticesByArc(sPLineVertex* from, sPLineVertex* to, const Circle& circle, const sPoint& t) {
  if (!(circle.radius > 0.0)) return 0;
  const double chord = Distance2D(&from->Point, &to->Point);
  if (chord == 0.0) return 0;
  double s = Sagitta(circle.centre, circle.radius, from->Point, to->Point);
  // An end behind the start's direction of travel: more than half a circle.
  const sPoint toEnd{to->x - circle.centre.x, to->y - circle.centre.y, 0.0};
  if (sPointDotProduct2D(&toEnd, &t) < 0.0) s = 2.0 * circle.radius - s;
  if (s <= 0.0) return 0;
  const sPoint radial{from->x - circle.centre.x, from->y - circle.centre.y, 0.0};
  const double turn = radial.x * t.y - radial.y * t.x;
  from->Bulge = turn < 0.0 ? -2.0 * s / chord : 2.0 * s / chord;
  int32_t removed = 0;
  while (from->Next && from->Next != to) {
    DropsPLineVertex(from->Next);
    ++removed;
  }
  return removed;
}

// Replaces runs of vertices that lie on one circle by single arcs; returns
// the vertices removed less those that splitting the arcs inserted.
int32_t FitArcsToVertexRuns(sPLine* polyline, sPLineVertex* start, sPLineVertex* end, double positionalTolerance,
                            double arcAltitudeTolerance, double maxInsertedArcAngle) {
  const bool split = maxInsertedArcAngle > 0.0 && maxInsertedArcAngle < kTwoPi;
  int32_t net = 0;
  auto close = [&](sPLineVertex* from, sPLineVertex* to, const Circle& circle, const sPoint& t) {
    const int32_t removed = ReplaceVerticesByArc(from, to, circle, t);
    net += removed;
    if (removed > 0 && split) {
      SplitsPLineArcByAngle(polyline, from, maxInsertedArcAngle);
      net -= CountFromTo(from, to) - 2;
    }
  };

  bool havePrevious = false;
  Circle previous{};
  sPoint previousA{};
  bool runOpen = false;
  sPLineVertex* runStart = start;
  Circle runCircle{};
  sPoint runT{};
  sPLineVertex* lastC = nullptr;
  sPLineVertex* a = start;
  while (a && a != end) {
    sPLineVertex* b = a->Next;
    if (!b || b == end) break;
    sPLineVertex* c = b->Next;
    if (!c) break;
    lastC = c;
    const sPoint aPoint = a->Point;  // a itself may go with a replaced run

    Circle circle{};
    bool computed = false;
    if (BulgeIsStraight(a->Bulge) && BulgeIsStraight(b->Bulge)) {
      const sPoint points[3] = {Plan(a->Point), Plan(b->Point), Plan(c->Point)};
      computed = CircleFrom3Points(points, &circle.centre, &circle.radius);
    }
    bool fits = computed && havePrevious && a != start &&
                sPointToleranceCheck2D(&circle.centre, &previous.centre, positionalTolerance);
    if (fits && arcAltitudeTolerance > 0.0) {
      const double ab = Sagitta(circle.centre, circle.radius, a->Point, b->Point);
      const double bc = Sagitta(circle.centre, circle.radius, b->Point, c->Point);
      const double back = Sagitta(circle.centre, circle.radius, previousA, a->Point);
      fits = ab >= 0.0 && ab < arcAltitudeTolerance && bc >= 0.0 && bc < arcAltitudeTolerance &&
             back < arcAltitudeTolerance;
    }

    sPLineVertex* next = b;
    if (fits) {
      if (!runOpen) {
        runOpen = true;
        // The direction of travel where the arc will start, at the run's
        // start vertex (mostly the vertex before A): its radius vector turned
        // anticlockwise, or back when that leads away from its successor.
        // Taken at A instead, an arc that turns by more than half a circle,
        // but by less than that plus the step from the run's start to A, would
        // pass for less than half a circle and be drawn on the mirrored circle.
        const sPLineVertex* from = runStart;
        const sPLineVertex* ahead = from->Next ? from->Next : b;
        runT = sPoint{-(from->y - circle.centre.y), from->x - circle.centre.x, 0.0};
        const sPoint onward{ahead->x - from->x, ahead->y - from->y, 0.0};
        if (sPointDotProduct2D(&runT, &onward) < 0.0) runT = sPoint{-runT.x, -runT.y, 0.0};
      }
      runCircle = circle;
    } else if (runOpen) {
      close(runStart, b, runCircle, runT);
      runOpen = false;
      runStart = b;
    } else {
      runStart = a;
    }
    havePrevious = computed;
    if (computed) previous = circle;
    previousA = aPoint;
    a = next;
  }
  if (runOpen && lastC) close(runStart, lastC, runCircle, runT);
  return net;
}

}  // namespace

int32_t DropsPLineNearDuplicates(sPLine* polyline, double tolerance, sPLineVertex* startVertex,
                                 sPLineVertex* endVertex) {
  if (!ResolveSection(polyline, &startVertex, &endVertex)) return 0;
  int32_t dropped = 0;
  sPLineVertex* v = startVertex;
  while (v && v != endVertex) {
    sPLineVertex* n = v->Next;
    if (n && n != endVertex && BulgeIsStraight(n->Bulge) && sPointToleranceCheck2D(&v->Point, &n->Point, tolerance)) {
      const bool first = v == polyline->FirstVertex;
      DropsPLineVertex(n);
      ++dropped;
      if (first) v = v->Next;
      continue;
    }
    v = n;
  }
  sPLineVertex* first = polyline->FirstVertex;
  sPLineVertex* last = polyline->LastVertex;
  if (polyline->Closed && first != last && last != startVertex && BulgeIsStraight(last->Bulge) &&
      sPointToleranceCheck2D(&first->Point, &last->Point, tolerance)) {
    DropsPLineVertex(last);
    ++dropped;
  }
  return dropped;
}

int32_t DropsPLineCollinearVertices(sPLine* polyline, double straightLineTestSineAngleTolerance,
                                    sPLineVertex* startVertex, sPLineVertex* endVertex, double maximumSpan) {
  if (!ResolveSection(polyline, &startVertex, &endVertex)) return 0;
  int32_t dropped = 0;
  sPLineVertex* anchor = startVertex;
  while (anchor && anchor != endVertex) {
    sPLineVertex* middle = anchor->Next;
    if (!middle || middle == endVertex || !middle->Next) break;
    const sPLineVertex* far = middle->Next;
    const sPoint points[3] = {anchor->Point, middle->Point, far->Point};
    if (BulgeIsStraight(anchor->Bulge) && BulgeIsStraight(middle->Bulge) &&
        ThreePointsFormStraightLine(points, straightLineTestSineAngleTolerance) &&
        (maximumSpan <= kNoSpanLimit || Distance2D(&anchor->Point, &far->Point) <= maximumSpan)) {
      DropsPLineVertex(middle);
      ++dropped;
      continue;
    }
    anchor = middle;
  }
  return dropped;
}

int32_t SimplifysPLine(sPLine* polyLine, double positionalTolerance, double arcAltitudeTolerance,
                       double straightLineTestSineAngleTolerance, sPLineVertex* startVertex, sPLineVertex* endVertex,
                       double maxSegmentLength, double maxInsertedArcAngle) {
  if (!ResolveSection(polyLine, &startVertex, &endVertex)) return 0;
  const bool endWasLast = endVertex == polyLine->LastVertex;
  int32_t net = DropsPLineNearDuplicates(polyLine, positionalTolerance, startVertex, endVertex);
  // A closed polyline can lose its last vertex: the section then ends at the new last.
  if (endWasLast) endVertex = polyLine->LastVertex;
  net += DropsPLineCollinearVertices(polyLine, straightLineTestSineAngleTolerance, startVertex, endVertex,
                                     maxSegmentLength);
  if (positionalTolerance > 0.0)
    net += FitArcsToVertexRuns(polyLine, startVertex, endVertex, positionalTolerance, arcAltitudeTolerance,
                               maxInsertedArcAngle);
  return net;
}
