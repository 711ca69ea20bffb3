// Feet of points on polylines, vertices inserted at points, and the
// point-in-polygon test.
#include "dwg/DWG_PolyLinePointFunctions.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <algorithm>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineParts.h"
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

// The nearest section vertex to the point among those that start a segment,
// which is the segment vertex too. The polyline's last vertex starts none and
// is never taken, so that the point found and its segment vertex are one:
// a point past the end of a line gets the nearest of the others.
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
  for (const sPLineVertex* p = from; p && p->Next; p = p->Next) {
    offer(p, p);
    if (p == endVertex) break;
  }
  if (!nearest) return false;
  if (projectedPoint) *projectedPoint = nearest->Point;
  if (projectedPointSegment) *projectedPointSegment = Mutable(segment);
  return true;
}

// Whether the upward ray from the point crosses the piece from a to b, which
// is straight or, when the arc is given, an x-monotone piece of that circle.
// The half-open rule: the piece counts when the point's x lies in its x span
// with the lower end included and the upper excluded, as if the ray ran a
// hair to the right of the point; a vertical piece never counts. The
// crossing must lie strictly above the point: a point on the piece sees it
// as below, as if the ray started a hair above the point.
struct RayArc {
  sPoint centre;
  double radius;
  bool upper;  // the piece lies on the circle's upper half
};

bool RayCrossesPiece(const sPoint& a, const sPoint& b, const RayArc* arc, double x, double y) {
  const bool aLeft = a.x <= b.x;
  const sPoint& lo = aLeft ? a : b;
  const sPoint& hi = aLeft ? b : a;
  if (!(lo.x <= x && x < hi.x)) return false;
  // At the piece's lower end its own y, so that a vertex on the ray is seen
  // alike by the two pieces that meet there.
  if (x == lo.x) return y < lo.y;
  if (!arc) {
    if (std::fmin(a.y, b.y) > y) return true;
    if (std::fmax(a.y, b.y) < y) return false;
    return y < a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
  }
  const double dx = x - arc->centre.x;
  const double h = std::sqrt(std::fmax(0.0, (arc->radius - std::fabs(dx)) * (arc->radius + std::fabs(dx))));
  return y < (arc->upper ? arc->centre.y + h : arc->centre.y - h);
}

// The crossings of the upward ray from the point with one edge S -> E: a
// straight edge is one piece, an arc is cut into its x-monotone pieces at the
// circle's leftmost and rightmost points, so that an arc end on the ray is
// counted by one piece only and a ray that touches the circle crosses two
// pieces there or none.
int32_t RayCrossings(const sPoint* s, const sPoint* e, double bulge, const sPoint* point) {
  const double x = point->x, y = point->y;
  if (BulgeIsStraight(bulge)) return RayCrossesPiece(*s, *e, nullptr, x, y) ? 1 : 0;
  RayArc arc;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(s, e, bulge, &arc.centre, &arc.radius)) return 0;
  arc.radius = std::fabs(arc.radius);
  const double cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
  // Nothing of the arc reaches the ray.
  if (x < std::fmin(cx - r, std::fmin(s->x, e->x)) || x >= std::fmax(cx + r, std::fmax(s->x, e->x)) ||
      y >= std::fmax(cy + r, std::fmax(s->y, e->y)))
    return 0;
  // The arc turns through sweep from the start angle; the circle's extremes
  // in x lie at angles 0 and pi.
  const double sweep = 4.0 * std::atan(bulge);
  const double start = std::atan2(s->y - cy, s->x - cx);
  struct Cut {
    double along;  // the angle turned from the start, 0 to |sweep|
    sPoint point;
  } cuts[4];
  int32_t n = 0;
  cuts[n++] = Cut{0.0, *s};
  for (const double extreme : {0.0, kPi}) {
    double along = std::fmod(sweep > 0.0 ? extreme - start : start - extreme, kTwoPi);
    if (along < 0.0) along += kTwoPi;
    if (along > 0.0 && along < std::fabs(sweep))
      cuts[n++] = Cut{along, sPoint{extreme == 0.0 ? cx + r : cx - r, cy, 0.0}};
  }
  if (n == 3 && cuts[2].along < cuts[1].along) std::swap(cuts[1], cuts[2]);
  cuts[n++] = Cut{std::fabs(sweep), *e};
  int32_t crossings = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double middle = start + (sweep > 0.0 ? 1.0 : -1.0) * (cuts[i].along + cuts[i + 1].along) / 2.0;
    arc.upper = std::sin(middle) >= 0.0;
    if (RayCrossesPiece(cuts[i].point, cuts[i + 1].point, &arc, x, y)) ++crossings;
  }
  return crossings;
}

// Whether every foot a straight segment can give the point lies farther
// from it than the square root of `best`: a foot lies on the segment, or
// within kFootAtSegmentEnd of an end, so it lies within the segment's box
// grown by that and by far more than the rounding of its position; the
// point's distance from that box is then a lower bound of the foot's.
bool FartherThan(const sPoint& p, const sPoint& q, const sPoint& point, double best) {
  constexpr double kRoundingRoom = 1e-9;  // x the coordinates
  if (!(best < DBL_MAX)) return false;
  const double grow = kFootAtSegmentEnd + kRoundingRoom * (1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(q.x) +
                                                           std::fabs(q.y) + std::fabs(point.x) + std::fabs(point.y));
  const double gapX = std::fmax(std::fmax(std::fmin(p.x, q.x) - grow - point.x, point.x - std::fmax(p.x, q.x) - grow), 0.0);
  const double gapY = std::fmax(std::fmax(std::fmin(p.y, q.y) - grow - point.y, point.y - std::fmax(p.y, q.y) - grow), 0.0);
  return gapX * gapX + gapY * gapY > best;
}

// The foot a segment offers the point: on an arc the point of its circle
// towards the point, when on the arc's side of the chord; on a straight
// segment the foot on its line, when between the ends or within
// kFootAtSegmentEnd of one, and not farther than the square root of best.
bool SegmentFootCandidate(const sPLineVertex* p, const sPoint& point, double best, sPoint* foot) {
  const sPLineVertex* q = p->Next;
  if (!BulgeIsStraight(p->Bulge)) {
    if (!ProjectedPointOntoBulgeArc(&p->Point, &q->Point, p->Bulge, &point, foot)) return false;
    // On the arc's side of the chord, or on the chord's line.
    const double cross = (q->x - p->x) * (foot->y - p->y) - (q->y - p->y) * (foot->x - p->x);
    return p->Bulge > 0.0 ? cross <= 0.0 : cross >= 0.0;
  }
  if (FartherThan(p->Point, q->Point, point, best)) return false;
  const sPoint line[2] = {p->Point, q->Point};
  if (!ProjectedPointOntoLine2D(line, &point, foot)) return false;
  return (p->x - foot->x) * (q->x - foot->x) + (p->y - foot->y) * (q->y - foot->y) <= 0.0 ||
         sPointToleranceCheck2D(foot, &p->Point, kFootAtSegmentEnd) ||
         sPointToleranceCheck2D(foot, &q->Point, kFootAtSegmentEnd);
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
    sPoint foot;
    if (p->Next && SegmentFootCandidate(p, *point, best, &foot)) {
      const double d2 = Distance2DSQRD(&foot, point);
      if (d2 < best) {
        best = d2;
        bestFoot = sPoint{foot.x, foot.y, 0.0};
        bestSegment = p;
        if (useFirstPointFound || (BulgeIsStraight(p->Bulge) && d2 < kFootOnPolylineSquared)) break;
      }
    }
    if (p == endVertex) break;
  }
  if (!bestSegment) return false;
  if (projectedPoint) *projectedPoint = bestFoot;
  if (projectedPointSegment) *projectedPointSegment = Mutable(bestSegment);
  return true;
}

// ------------------------------------------------------------ feet of many points on one section

sPLineSectionFeet::sPLineSectionFeet(const sPLine* polyline, const sPLineVertex* startVertex,
                                     const sPLineVertex* endVertex)
    : polyline_(polyline), start_(startVertex), end_(endVertex) {
  if (!polyline || !polyline->FirstVertex) return;
  const sPLineVertex* from = sPLine::VertexBelongs(polyline, startVertex) ? startVertex : polyline->FirstVertex;
  for (const sPLineVertex* p = from; p; p = p->Next) {
    if (const sPLineVertex* q = p->Next) {
      if (segments_.size() % kRunSegments == 0) runs_.push_back(Run{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX});
      sPoint lo{}, hi{};
      if (BulgeIsStraight(p->Bulge)) {
        lo = sPoint{std::fmin(p->x, q->x), std::fmin(p->y, q->y), 0.0};
        hi = sPoint{std::fmax(p->x, q->x), std::fmax(p->y, q->y), 0.0};
      } else {
        BulgeSegmentBox(p, q, &lo, &hi);
      }
      // Every foot the segment offers lies in its box grown by the end
      // tolerance and by far more than the rounding of its position, which
      // on an arc grows with its radius.
      double grow = kFootAtSegmentEnd + 1e-9 * (1.0 + std::fabs(lo.x) + std::fabs(lo.y) + std::fabs(hi.x) +
                                                std::fabs(hi.y));
      if (!BulgeIsStraight(p->Bulge)) {
        const double b = std::fabs(p->Bulge);
        grow += 1e-12 * Distance2D(&p->Point, &q->Point) * (1.0 + b * b) / (4.0 * b);
      }
      const Run box{lo.x - grow, lo.y - grow, hi.x + grow, hi.y + grow};
      Run& run = runs_.back();
      run.minX = std::fmin(run.minX, box.minX);
      run.minY = std::fmin(run.minY, box.minY);
      run.maxX = std::fmax(run.maxX, box.maxX);
      run.maxY = std::fmax(run.maxY, box.maxY);
      segments_.push_back(p);
      boxes_.push_back(box);
    }
    if (p == endVertex) break;
  }
}

bool sPLineSectionFeet::Project(const sPoint* point, sPoint* projectedPoint, sPLineVertex** projectedPointSegment) {
  return Search(point, 0, segments_.size(), start_, end_, projectedPoint, projectedPointSegment);
}

bool sPLineSectionFeet::Project(const sPoint* point, size_t first, size_t last, sPoint* projectedPoint,
                                sPLineVertex** projectedPointSegment) {
  // Segment i starts at the section's vertex i: only the polyline's last
  // vertex, which can end the section alone, starts none. A part that
  // starts there has no segment and no vertex with a successor: no foot.
  if (first > last || first >= segments_.size()) return false;
  // The walk takes the segment that leaves its last vertex too.
  const size_t hi = std::min(last, segments_.size() - 1) + 1;
  const sPLineVertex* to = last < segments_.size() ? segments_[last] : end_;
  return Search(point, first, hi, segments_[first], to, projectedPoint, projectedPointSegment);
}

bool sPLineSectionFeet::Search(const sPoint* point, size_t lo, size_t hi, const sPLineVertex* from,
                               const sPLineVertex* to, sPoint* projectedPoint, sPLineVertex** projectedPointSegment) {
  if (!polyline_ || !polyline_->FirstVertex || !point) return false;
  const auto begin = static_cast<int32_t>(lo);
  const auto count = static_cast<int32_t>(hi);
  // A foot near the last one found bounds the nearest: runs farther off
  // cannot hold it. A run is passed over only where every foot it holds
  // lies at least as far as a foot that ends the search, so the walk ends
  // where the walk over every segment ends.
  double bound = DBL_MAX;
  for (int32_t i = last_ - 1; last_ >= 0 && i <= last_ + 1; ++i) {
    sPoint foot;
    if (i >= begin && i < count && SegmentFootCandidate(segments_[static_cast<size_t>(i)], *point, DBL_MAX, &foot))
      bound = std::fmin(bound, Distance2DSQRD(&foot, point));
  }
  double best = DBL_MAX;
  int32_t found = -1;
  sPoint bestFoot{0.0, 0.0, 0.0};
  // A run's box holds every segment of the run, those outside the part
  // too: a run passed over holds no foot of the part nearer than its box.
  // Inside a run the same holds for each segment's own box.
  const auto beyond = [&](const Run& box) {
    const double gapX = std::fmax(std::fmax(box.minX - point->x, point->x - box.maxX), 0.0);
    const double gapY = std::fmax(std::fmax(box.minY - point->y, point->y - box.maxY), 0.0);
    const double gap = gapX * gapX + gapY * gapY;
    return gap > bound && gap >= kFootOnPolylineSquared;
  };
  for (size_t r = lo / kRunSegments; static_cast<int32_t>(r * kRunSegments) < count; ++r) {
    if (beyond(runs_[r])) continue;
    const auto end = std::min(count, static_cast<int32_t>((r + 1) * kRunSegments));
    bool done = false;
    for (auto i = std::max(begin, static_cast<int32_t>(r * kRunSegments)); i < end && !done; ++i) {
      if (beyond(boxes_[static_cast<size_t>(i)])) continue;
      const sPLineVertex* p = segments_[static_cast<size_t>(i)];
      sPoint foot;
      if (!SegmentFootCandidate(p, *point, best, &foot)) continue;
      const double d2 = Distance2DSQRD(&foot, point);
      if (d2 < best) {
        best = d2;
        bestFoot = sPoint{foot.x, foot.y, 0.0};
        found = i;
        done = BulgeIsStraight(p->Bulge) && d2 < kFootOnPolylineSquared;
      }
    }
    if (done) break;
  }
  last_ = found;
  if (found < 0) return NearestSectionVertex(polyline_, point, from, to, projectedPoint, projectedPointSegment);
  if (projectedPoint) *projectedPoint = bestFoot;
  if (projectedPointSegment) *projectedPointSegment = Mutable(segments_[static_cast<size_t>(found)]);
  return true;
}

namespace {

// The level a foot takes off its segment's chord (or the vertex found in
// place of a foot), or none.
void TakeLevel(const sPLineVertex* segment, bool takeZ, sPoint* foot) {
  if (!takeZ)
    foot->z = 0.0;
  else if (segment->Next)
    foot->z = ZValuePointOn3DLine(&segment->Point, &segment->Next->Point, foot->x, foot->y);
  else
    foot->z = segment->z;
}

}  // namespace

bool sPLineSectionFeet::ProjectVertex(const sPLine* vertexPolyline, const sPLineVertex* vertex, bool takeZ,
                                      sPoint* projectedPoint) {
  if (!sPLine::VertexBelongs(vertexPolyline, vertex)) return false;
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!Project(&vertex->Point, &foot, &segment)) return false;
  TakeLevel(segment, takeZ, &foot);
  if (projectedPoint) *projectedPoint = foot;
  return true;
}

bool sPLineSectionFeet::ProjectVertex(const sPLine* vertexPolyline, const sPLineVertex* vertex, size_t first,
                                      size_t last, bool takeZ, sPoint* projectedPoint) {
  if (!sPLine::VertexBelongs(vertexPolyline, vertex)) return false;
  sPoint foot;
  sPLineVertex* segment = nullptr;
  if (!Project(&vertex->Point, first, last, &foot, &segment)) return false;
  TakeLevel(segment, takeZ, &foot);
  if (projectedPoint) *projectedPoint = foot;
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
  if (BulgeIsStraight(v->Bulge)) {
    // A segment too flat to be an arc splits as its chord; its two parts
    // share its turn in proportion to their lengths.
    const double length = toStart + toEnd;
    if (v->Bulge != 0.0 && length > 0.0) {
      const double turn = std::atan(v->Bulge);
      firstBulge = std::tan(turn * toStart / length);
      secondBulge = std::tan(turn * toEnd / length);
    }
  } else {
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
  // The segment back to the first vertex: none where the last vertex
  // repeats it, a straight bridge over a gap below 1e-6, else the closing
  // segment of a polyline closed by its flag with the last vertex's bulge.
  bool closingSegment = false;
  double closingBulge = 0.0;
  if (Distance2D(&first->Point, &last->Point) < kClosedByVertices)
    closingSegment = first->x != last->x || first->y != last->y;
  else if (sPLine::IsClosed(polyLine)) {
    closingSegment = true;
    closingBulge = last->Bulge;
  } else
    return false;
  // One pass: every crossing above the point counts, however high. Straight
  // edges, the common case, are tested here: an edge counts when exactly one
  // end lies at or left of x (the half-open rule), and the point lies below
  // it, measured from its left end.
  const double x = point->x, y = point->y;
  int32_t crossings = 0;
  polyline_parts::ForEachListedSegment(first, [&](const sPLineVertex* v, const sPLineVertex* w) {
    const bool vLeft = v->x <= x;
    const bool wLeft = w->x <= x;
    if (!BulgeIsStraight(v->Bulge)) {
      crossings += RayCrossings(&v->Point, &w->Point, v->Bulge, point);
    } else if (vLeft != wLeft) {
      const sPLineVertex* lo = vLeft ? v : w;
      const sPLineVertex* hi = vLeft ? w : v;
      if ((y - lo->y) * (hi->x - lo->x) < (x - lo->x) * (hi->y - lo->y)) ++crossings;
    }
  });
  if (closingSegment) crossings += RayCrossings(&last->Point, &first->Point, closingBulge, point);
  return crossings % 2 == 1;
}
