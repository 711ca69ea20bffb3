// Feet of points on polylines, vertices inserted at points, and the
// point-in-polygon test.
#include "dwg/DWG_PolyLinePointFunctions.h"

#include <cfloat>
#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolyLinePointFunctions";

constexpr double kFootAtSegmentEnd = 1e-8;        // a foot this close to an end (in x and y) is on the segment
constexpr double kFootOnPolylineSquared = 1e-20;  // a straight foot this close ends the search
constexpr double kClosedByVertices = 1e-6;        // first and last point this close close the polyline
constexpr double kSplitArcTolerance = 1e-6;

// The outputs name the caller's own vertices; nothing here writes through them.
sPLineVertex* Mutable(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

// The square window point +- halfSize as its two corners.
void Window(const sPoint* point, double halfSize, sPoint* minXMaxY, sPoint* maxXMinY) {
  *minXMaxY = sPoint{point->x - halfSize, point->y + halfSize, 0.0};
  *maxXMinY = sPoint{point->x + halfSize, point->y - halfSize, 0.0};
}

// The nearest section vertex to the point, the end of the section's last
// segment included; its segment vertex is the segment that ends there.
bool NearestSectionVertex(const sPLine* polyline, const sPoint* point, const sPLineVertex* startVertex,
                          const sPLineVertex* endVertex, sPoint* projectedPoint, sPLineVertex** projectedPointSegment) {
  const sPLineVertex* from = sPLine::VertexBelongs(polyline, startVertex) ? startVertex : polyline->FirstVertex;
  double best = DBL_MAX;
  const sPLineVertex* nearest = nullptr;
  const sPLineVertex* segment = nullptr;
  auto offer = [&](const sPLineVertex* vertex, const sPLineVertex* segmentVertex) {
    const double d2 = Distance2DSQRD(&vertex->Point, point);
    if (d2 < best) {
      best = d2;
      nearest = vertex;
      segment = segmentVertex;
    }
  };
  const sPLineVertex* lastSegment = nullptr;
  for (const sPLineVertex* p = from; p && p->Next; p = p->Next) {
    offer(p, p);
    lastSegment = p;
    if (p == endVertex) break;
  }
  // A point past the end of a line is nearest its last vertex, not the far
  // start: the segment vertex stays the one before, which has a successor.
  if (lastSegment) offer(lastSegment->Next, lastSegment);
  if (!nearest) return false;
  if (projectedPoint) *projectedPoint = nearest->Point;
  if (projectedPointSegment) *projectedPointSegment = Mutable(segment);
  return true;
}

// The crossings of the upward ray from point to top with one edge S -> E.
int32_t RayCrossings(const sPoint* s, const sPoint* e, double bulge, const sPoint* point, const sPoint* top) {
  const double x = point->x, y = point->y;
  if (bulge == 0.0) {
    // Half-open in x, so that a vertex on the ray counts for one of its two
    // edges only; a vertical edge never counts.
    if (!(std::fmin(s->x, e->x) <= x && x < std::fmax(s->x, e->x))) return 0;
    if (std::fmin(s->y, e->y) > y) return 1;
    if (std::fmax(s->y, e->y) < y) return 0;
    const double edgeY = s->y + (x - s->x) * (e->y - s->y) / (e->x - s->x);
    return top->y >= edgeY && y < edgeY ? 1 : 0;
  }
  sPoint centre;
  double radius;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(s, e, bulge, &centre, &radius)) return 0;
  radius = std::fabs(radius);
  const bool near =
      (s->x - 2.0 * radius <= x && x < e->x + 2.0 * radius) || (e->x - 2.0 * radius < x && x <= s->x + 2.0 * radius);
  if (!near) return 0;
  sPoint points[2];
  bool onRay[2] = {false, false};
  const int32_t n = IntersectLineAndCircle(point, top, &centre, radius, points, onRay);
  int32_t crossings = 0;
  for (int32_t i = 0; i < n; ++i)
    if (onRay[i] && PointLiesOnBulgeArc(s, e, bulge, &points[i])) ++crossings;
  return crossings;
}

}  // namespace

// ------------------------------------------------------------ feet

bool ProjectPointOntoPolyline(const sPLine* polyline, const sPoint* point, bool useFirstPointFound,
                              sPoint* projectedPoint, sPLineVertex** projectedPointSegment,
                              const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  if (!polyline || !polyline->FirstVertex || !point) return false;
  const sPLineVertex* from = sPLine::VertexBelongs(polyline, startVertex) ? startVertex : polyline->FirstVertex;
  double best = DBL_MAX;
  sPoint bestFoot{0.0, 0.0, 0.0};
  const sPLineVertex* bestSegment = nullptr;
  for (const sPLineVertex* p = from; p; p = p->Next) {
    const sPLineVertex* q = p->Next;
    if (q) {
      sPoint foot;
      bool candidate = false;
      const bool straight = p->Bulge == 0.0;
      if (!straight) {
        if (ProjectedPointOntoBulgeArc(&p->Point, &q->Point, p->Bulge, point, &foot)) {
          // On the arc's side of the chord, or on the chord's line.
          const double cross = (q->x - p->x) * (foot.y - p->y) - (q->y - p->y) * (foot.x - p->x);
          candidate = p->Bulge > 0.0 ? cross <= 0.0 : cross >= 0.0;
        }
      } else {
        const sPoint line[2] = {p->Point, q->Point};
        if (ProjectedPointOntoLine2D(line, point, &foot))
          candidate = (p->x - foot.x) * (q->x - foot.x) + (p->y - foot.y) * (q->y - foot.y) <= 0.0 ||
                      sPointToleranceCheck2D(&foot, &p->Point, kFootAtSegmentEnd) ||
                      sPointToleranceCheck2D(&foot, &q->Point, kFootAtSegmentEnd);
      }
      if (candidate) {
        const double d2 = Distance2DSQRD(&foot, point);
        if (d2 < best) {
          best = d2;
          bestFoot = sPoint{foot.x, foot.y, 0.0};
          bestSegment = p;
          if (useFirstPointFound || (straight && d2 < kFootOnPolylineSquared)) break;
        }
      }
    }
    if (p == endVertex) break;
  }
  if (!bestSegment) return false;
  if (projectedPoint) *projectedPoint = bestFoot;
  if (projectedPointSegment) *projectedPointSegment = Mutable(bestSegment);
  return true;
}

bool ProjectPointOntoPolylineOrNearVertex(const sPLine* polyLine, const sPoint* point, bool useFirstPointFound,
                                          sPoint* projectedPoint, sPLineVertex** projectedPointSegment,
                                          const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  if (ProjectPointOntoPolyline(polyLine, point, useFirstPointFound, projectedPoint, projectedPointSegment, startVertex,
                               endVertex))
    return true;
  if (!polyLine || !polyLine->FirstVertex || !point) return false;
  return NearestSectionVertex(polyLine, point, startVertex, endVertex, projectedPoint, projectedPointSegment);
}

bool ProjectPointOntoPolylineNear(const sPLine* polyline, const sPoint* point, bool useFirstPointFound, double halfSize,
                                  sPoint* projectedPoint, sPLineVertex** projectedPointSegment) {
  if (!point) return false;
  sPoint corner1, corner2;
  Window(point, halfSize, &corner1, &corner2);
  sPLineVertex *first, *last;
  if (!FindsPLineSectionInWindow(polyline, &corner1, &corner2, &first, &last)) return false;
  return ProjectPointOntoPolyline(polyline, point, useFirstPointFound, projectedPoint, projectedPointSegment, first,
                                  last);
}

bool ProjectPointOntoPolylineOrNearVertexNear(const sPLine* polyline, const sPoint* point, bool useFirstPointFound,
                                              double halfSize, sPoint* projectedPoint,
                                              sPLineVertex** projectedPointSegment) {
  if (!point) return false;
  sPoint corner1, corner2;
  Window(point, halfSize, &corner1, &corner2);
  sPLineVertex *first, *last;
  if (!FindsPLineSectionInWindow(polyline, &corner1, &corner2, &first, &last)) return false;
  return ProjectPointOntoPolylineOrNearVertex(polyline, point, useFirstPointFound, projectedPoint,
                                              projectedPointSegment, first, last);
}

bool ProjectVertexOntoPolyline(const sPLine* vertexPolyline, const sPLineVertex* vertex, const sPLine* targetPolyline,
                               const sPLineVertex* targetStartVertex, const sPLineVertex* targetEndVertex, bool takeZ,
                               sPoint* projectedPoint) {
  if (!sPLine::VertexBelongs(vertexPolyline, vertex)) return false;
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolylineOrNearVertex(targetPolyline, &vertex->Point, false, &foot, &segment, targetStartVertex,
                                            targetEndVertex))
    return false;
  if (!takeZ)
    foot.z = 0.0;
  else if (segment->Next)
    foot.z = ZValuePointOn3DLine(&segment->Point, &segment->Next->Point, foot.x, foot.y);
  else
    foot.z = segment->z;
  if (projectedPoint) *projectedPoint = foot;
  return true;
}

bool ProjectVertexOntoPolylineNear(const sPLine* vertexPolyline, const sPLineVertex* vertex,
                                   const sPLine* targetPolyline, double halfSize, bool takeZ, sPoint* projectedPoint) {
  if (!sPLine::VertexBelongs(vertexPolyline, vertex)) return false;
  sPoint corner1, corner2;
  Window(&vertex->Point, halfSize, &corner1, &corner2);
  sPLineVertex *first, *last;
  if (!FindsPLineSectionInWindow(targetPolyline, &corner1, &corner2, &first, &last)) return false;
  return ProjectVertexOntoPolyline(vertexPolyline, vertex, targetPolyline, first, last, takeZ, projectedPoint);
}

// ------------------------------------------------------------ insertion

sPLineVertex* InsertsPLineVertexAtPoint(sPLine* polyline, sPLineVertex* segmentVertex, const sPoint* point,
                                        double tolerance) {
  if (!point || !sPLine::VertexBelongs(polyline, segmentVertex) || !segmentVertex->Next) return nullptr;
  sPLineVertex* v = segmentVertex;
  sPLineVertex* n = v->Next;
  if (!PointLiesOnPolylineSegment(&v->Point, &n->Point, v->Bulge, point)) return nullptr;
  double toStart, toEnd;
  if (!DistancesPointOnPolylineSegmentToEnds(point, v, &toStart, &toEnd)) return nullptr;
  if (toStart < tolerance) return v;
  if (toEnd < tolerance) return n;
  double firstBulge = 0.0, secondBulge = 0.0;
  if (v->Bulge != 0.0) {
    if (!TrimmedBulgeArcBulge(&v->Point, &n->Point, v->Bulge, &v->Point, point, &firstBulge, kSplitArcTolerance))
      return nullptr;
    // No second arc where the point is the end itself: a segment of no length.
    if (!TrimmedBulgeArcBulge(&v->Point, &n->Point, v->Bulge, point, &n->Point, &secondBulge, kSplitArcTolerance))
      secondBulge = 0.0;
  }
  sPLineVertex* made = NewsPLineInsertedVertex(polyline, v, kSource, __LINE__);
  if (!made) return nullptr;
  made->x = point->x;
  made->y = point->y;
  made->z = point->z;
  made->Bulge = secondBulge;
  v->Bulge = firstBulge;
  return made;
}

sPLineVertex* InsertsPLineVertexAtProjectedPoint(sPLine* polyline, const sPoint* point, double tolerance,
                                                 const sPLineVertex* startVertex, bool setStation) {
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolyline(polyline, point, false, &foot, &segment, startVertex, nullptr)) return nullptr;
  sPLineVertex* vertex = InsertsPLineVertexAtPoint(polyline, segment, &foot, tolerance);
  if (vertex && setStation && vertex != polyline->FirstVertex && !(vertex->Station > 0.0))
    SetsPLineVertexStation(polyline, vertex);
  return vertex;
}

double LengthFromPointTosPLineEnd(sPLine* polyline, const sPoint* point, double tolerance) {
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolyline(polyline, point, true, &foot, &segment, nullptr, nullptr)) return 0.0;
  const sPLineVertex* vertex = InsertsPLineVertexAtPoint(polyline, segment, &foot, tolerance);
  if (!vertex) return 0.0;
  return sPLineLength(polyline, vertex);
}

// ------------------------------------------------------------ inside

bool PointWithinClosedPolyline(const sPLine* polyLine, const sPoint* point) {
  if (!polyLine || !polyLine->FirstVertex || !point) return false;
  const sPLineVertex* first = polyLine->FirstVertex;
  const sPLineVertex* last = polyLine->LastVertex;
  bool closingSegment = false;
  if (Distance2D(&first->Point, &last->Point) < kClosedByVertices)
    closingSegment = false;  // closed by its own vertices
  else if (sPLine::IsClosed(polyLine))
    closingSegment = true;
  else
    return false;
  double minY, maxY;
  if (!GetsPLineYRange(polyLine, &minY, &maxY, nullptr, nullptr)) return false;
  // A vertical ray upwards, well past the polyline's top.
  const sPoint top{point->x, 2.0 * maxY - minY, 0.0};
  int32_t crossings = 0;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    const sPLineVertex* end = v->Next ? v->Next : (closingSegment ? first : nullptr);
    if (!end) break;
    crossings += RayCrossings(&v->Point, &end->Point, v->Bulge, point, &top);
  }
  return crossings % 2 == 1;
}
