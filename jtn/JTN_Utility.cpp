// The junction engine's polyline toolkit: sampling arcs and lines into
// vertices, cutting, searching and offsetting the lines a roundabout is built
// from, the point tests and constructions on top of them, the fixed lengths
// of a junction and arm navigation.
#include "jtn/JTN_Utility.h"

#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Standards.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineJoins.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_SegmentBoxes.h"
#include "dwg/DWG_Splines.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// Samples arcs and lines into vertices, cuts, joins, searches and offsets polylines, and uses
// these tools to build an arm's approach to its roundabout. CalculateArmApproachAlignment is the
// main path: the blend point is placed on the active alignment, the deviation point is derived
// from it, and a spline or a pair of arcs runs on to the outside circle. The result is stored on
// the arm as AdjustedAlignment and IntersectPoint, with flags that say how it went. The order
// matters, because the deviation point is read from the blend point and the curve starts at the
// deviation point.
constexpr char kSource[] = "..\\jtn\\JTN_Utility";
// How far apart, as a part of the coordinates, a segment's ranges and a
// line's must be for the rounding of a crossing to leave no doubt.
constexpr double kClearOfRanges = 1e-9;

// The anticlockwise sweep from a1 to a2 in [0, 2 pi).
double AnticlockwiseSweep(double a1, double a2) {
  // fmod keeps the sign of its first argument, so a negative result gains a full turn: from 350 to
  // 10 degrees gives -340, then 20. The last test catches a tiny negative value that rounds up to
  // a whole turn.
  double w = std::fmod(a2 - a1, kTwoPi);
  if (w < 0) w += kTwoPi;
  if (w >= kTwoPi) w = 0;
  return w;
}

// The angle reduced to (-pi, pi): pi or more loses 2 pi, -pi or less gains it.
double ReduceOpen(double angle) {
  // For example 350 degrees becomes -10 and -200 becomes 160, so the result stands for the short
  // way round.
  angle = std::fmod(angle, kTwoPi);
  if (angle >= kPi) angle -= kTwoPi;
  if (angle <= -kPi) angle += kTwoPi;
  return angle;
}

// The number of whole steps in the length, kept between the minimum and kJunctionMaxSamples: a
// length of 10 with a step of 3 gives 3. A step of zero or less gives the minimum. The upper limit
// keeps a tiny step from asking for an endless number of vertices.
int32_t SampleCount(double length, double step, int32_t minimum) {
  double n = step > 0 ? std::trunc(length / step) : 0.0;
  if (!(n >= minimum)) n = minimum;  // NaN too
  if (n > kJunctionMaxSamples) n = kJunctionMaxSamples;
  return static_cast<int32_t>(n);
}

// Sets the position alone; a caller that wants an arc from this vertex sets Bulge afterwards.
// Returns null when no vertex could be made.
sPLineVertex* NewVertexAt(sPLine* polyline, const sPoint& p, bool prepend) {
  sPLineVertex* v = prepend ? NewsPLineInsertedVertex(polyline, nullptr, kSource, __LINE__)
                            : sPLine::AppendVertex(polyline, kSource, __LINE__);
  if (!v) return nullptr;
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
  return v;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o through a, and zero on it.
double Cross(const sPoint& o, const sPoint& a, const sPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The segment ending where the walk leaves v: the next vertex forward, the
// previous backward; a closed polyline's closing segment from its last (first)
// vertex.
const sPLineVertex* WalkSegmentEnd(const sPLine* polyline, const sPLineVertex* v, bool forward) {
  const sPLineVertex* end = forward ? v->Next : v->Previous;
  if (end) return end;
  if (polyline->Closed && polyline->FirstVertex != polyline->LastVertex)
    return forward ? polyline->FirstVertex : polyline->LastVertex;
  return nullptr;
}

// Cuts the polyline at a point on the segment that starts at v (see
// TrimPolylineAtPoint).
void CutAt(sPLine* polyline, sPLineVertex* v, const sPoint& point, bool atVertex, bool keepStart, bool insert) {
  // With keepStart the part up to the cut stays. If the cut falls on v itself, v goes too and the
  // inserted point takes its place; otherwise v stays and the drop starts after it. Without
  // keepStart v and what lies before it go, and the point becomes the new first vertex.
  if (keepStart) {
    if (atVertex)
      DropVerticesFrom(v, true);
    else if (v->Next)
      DropVerticesFrom(v->Next, true);
    if (insert) NewVertexAt(polyline, point, false);
  } else {
    DropVerticesFrom(v, false);
    if (insert) NewVertexAt(polyline, point, true);
  }
}

// The crossing of the segment a-b with the infinite line p-q, a within it
// counted; false when it misses or both are parallel.
bool SegmentMeetsInfiniteLine(const sPoint& a, const sPoint& b, const sPoint& p, const sPoint& q, sPoint* out) {
  // The two values are the ends' signed distances from the line, up to one common factor. With d1
  // = 6 and d2 = -2, t is 6 / 8 = 0.75 of the way from a to b. Equal values mean a parallel
  // segment and would divide by zero, so they are refused first.
  const double d1 = Cross(p, q, a);
  const double d2 = Cross(p, q, b);
  if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0) || d1 == d2) return false;
  const double t = d1 / (d1 - d2);
  *out = sPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fixed lengths

double JunctionLength5mm(const CorvaldCadEntity* junction) { return junction ? 5 * CorvaldCadEntity::_1mm(junction) : 5; }
// The length in the junction's drawing unit; without a junction the plain number of millimetres
// comes back. The neighbouring length functions follow the same rule.
double JunctionLength50mm(const CorvaldCadEntity* junction) {
  return junction ? 50 * CorvaldCadEntity::_1mm(junction) : 50;
}
double JunctionLength300mm(const CorvaldCadEntity* junction) {
  return junction ? 300 * CorvaldCadEntity::_1mm(junction) : 300;
}
// One foot is 12 inches of 25.4 mm, or 304.8 mm.
double JunctionLength1ft(const CorvaldCadEntity* junction) {
  return junction ? 25.4 * 12 * CorvaldCadEntity::_1mm(junction) : 304.8;
}

// ---------------------------------------------------------------------------
// Building polylines

int32_t AppendArcVertices(const sPoint* start, const sPoint* end, const sPoint* centre, double maxChord,
                          sPLine* polyline, double direction, bool prepend, int32_t firstIndex, bool fullCircle,
                          double radialOffset) {
  if (!start || !end || !centre || !polyline) return firstIndex;
  const double a0 = CalcAngle(centre, start);
  double a1 = CalcAngle(centre, end);
  const double r0 = Distance2D(centre, start);
  const double r1 = Distance2D(centre, end);
  double sweep;
  if (std::fabs(direction) < 0.1) {
    sweep = ReduceOpen(a1 - a0);
  } else {
    const double w = AnticlockwiseSweep(a0, a1);
    sweep = direction > 0 ? -(kTwoPi - w) * direction : -w * direction;
  }
  // Start and end on the same bearing would give a sweep of about zero or a full turn by rounding
  // alone. When a full circle is wanted, the sweep is set to one whole turn outright.
  if (std::fabs(a0 - a1) < 0.001 && fullCircle) {
    sweep = -kTwoPi * direction;
    a1 += kTwoPi;
  }
  int32_t n = SampleCount(std::fabs(sweep) * (r0 + r1) * 0.5, maxChord, 0);
  if (n < 3) n = 2;
  // A point as close as this to the end it joins adds nothing: a length,
  // so the same in every drawing unit.
  const double closeness = maxChord / 1000.0;
  for (int32_t i = std::max(firstIndex, 0); i < n; ++i) {
    // The radius runs evenly from the start's to the end's, so points at unequal distances from
    // the centre are joined by a gentle spiral and not by a jump. radialOffset then shifts the
    // whole curve outwards, or inwards when negative.
    const double r = r0 + (r1 - r0) * i / n + radialOffset;
    const double a = a0 + i * sweep / n;
    const sPoint p{centre->x + r * std::cos(a), centre->y + r * std::sin(a), centre->z};
    const sPLineVertex* joined = prepend ? polyline->FirstVertex : polyline->LastVertex;
    if (joined && Distance2D(&joined->Point, &p) <= closeness) continue;
    // In an empty polyline there is nothing to go in front of, so the first point is appended.
    // With prepend the points end up in reverse order, the arc's end first.
    NewVertexAt(polyline, p, prepend && joined);
  }
  const double r = r1 + radialOffset;
  // The end is placed from a1 itself and not from the stepped angle, so rounding in the steps does
  // not shift it. It is added without the closeness test.
  NewVertexAt(polyline, sPoint{centre->x + r * std::cos(a1), centre->y + r * std::sin(a1), centre->z}, prepend);
  return n + 1;
}

// Stores the short arc from start to end as one bulged segment. The bulge is the tangent of a
// quarter of the sweep: 90 degrees give tan(22.5) = 0.414, positive when anticlockwise. midPoint
// is filled even when no polyline is given. -1 means that two of the points coincide, an argument
// is null or the radius is not positive.
int32_t AppendBulgeArc(const sPoint* start, const sPoint* end, const sPoint* centre, double radius, sPLine* polyline,
                       sPoint* midPoint, bool prepend) {
  if (!start || !end || !centre || !(radius > 0)) return -1;
  if (Distance2D(centre, start) == 0 || Distance2D(centre, end) == 0 || Distance2D(start, end) == 0) return -1;
  const double sweep = SignedAngleAtCentre(start, end, centre);
  const double mid = CalcAngle(centre, start) + sweep / 2;
  const sPoint m{centre->x + radius * std::cos(mid), centre->y + radius * std::sin(mid), start->z};
  const double bulge = std::tan(sweep / 4);
  if (!std::isfinite(bulge)) return -1;
  if (midPoint) *midPoint = m;
  if (polyline) {
    if (prepend) {
      // Start goes in first and end in front of it, so the segment runs from end to start. The arc
      // is then walked the other way, which is why the bulge moves to `end` with its sign turned.
      if (sPLineVertex* s = NewVertexAt(polyline, *start, true)) s->Bulge = 0;
      if (sPLineVertex* e = NewVertexAt(polyline, *end, true)) e->Bulge = -bulge;
    } else {
      if (sPLineVertex* s = NewVertexAt(polyline, *start, false)) s->Bulge = bulge;
      NewVertexAt(polyline, *end, false);
    }
  }
  return 1;
}

// At least two steps are made, so even a short line yields three vertices. A length of 10 with a
// step of 3 gives points at 0, 3.33 and 6.67 and then the end, and returns 4. The end is copied
// exactly; the points before it take the start's height.
int32_t AppendLineVertices(const sPoint* start, const sPoint* end, double step, sPLine* polyline) {
  if (!start || !end || !polyline) return 0;
  const double length = Distance2D(start, end);
  const int32_t n = SampleCount(length, step, 2);
  const double bearing = CalcAngle(start, end);
  for (int32_t i = 0; i < n; ++i) {
    const double d = length * i / n;
    NewVertexAt(polyline, sPoint{start->x + d * std::cos(bearing), start->y + d * std::sin(bearing), start->z},
                false);
  }
  NewVertexAt(polyline, *end, false);
  return n + 1;
}

// Null if there is no polyline or no vertex could be made.
sPLineVertex* AppendPointVertex(sPLine* polyline, double x, double y, double z) {
  if (!polyline) return nullptr;
  return NewVertexAt(polyline, sPoint{x, y, z}, false);
}

// Copies position and bulge and nothing else of the vertex.
sPLineVertex* AppendVertexCopy(sPLine* polyline, const sPLineVertex* vertex) {
  if (!polyline || !vertex) return nullptr;
  sPLineVertex* v = NewVertexAt(polyline, vertex->Point, false);
  if (v) v->Bulge = vertex->Bulge;
  return v;
}

sPLineVertex* PrependVertexCopy(sPLine* polyline, const sPLineVertex* vertex) {
  if (!polyline || !vertex) return nullptr;
  sPLineVertex* v = NewVertexAt(polyline, vertex->Point, true);
  if (v) v->Bulge = vertex->Bulge;
  return v;
}

sPLineVertex* AppendPolylineVertex(sPLine* polyline, const sPoint* point, bool marker) {
  if (!polyline || !point) return nullptr;
  sPLineVertex* v = NewVertexAt(polyline, *point, false);
  if (v && marker) AppendSquareMarker(polyline, 0.5);
  return v;
}

sPLineVertex* PrependPolylineVertex(sPLine* polyline, const sPoint* point) {
  if (!polyline || !point) return nullptr;
  return NewVertexAt(polyline, *point, true);
}

// Draws the square round the last vertex and then comes back to its centre. Whatever is appended
// next therefore goes on from the marked point and not from a corner.
void AppendSquareMarker(sPLine* polyline, double h) {
  if (!polyline || !polyline->LastVertex || !(std::fabs(h) > 1e-11)) return;
  const sPoint c = polyline->LastVertex->Point;
  const double corners[5][2] = {{h, h}, {-h, h}, {-h, -h}, {h, -h}, {h, h}};
  for (const auto& k : corners) NewVertexAt(polyline, sPoint{c.x + k[0], c.y + k[1], c.z}, false);
  NewVertexAt(polyline, c, false);
}

// The same polyline as source and target is refused: each copy would be added ahead of the walk,
// which would not end. Backwards the vertices come in reverse order, with their bulges copied as
// they are.
int32_t AppendPolylineVertices(sPLine* target, const sPLine* source, bool forward) {
  if (!target || !source) return -1;
  if (target == source) return -1;
  for (const sPLineVertex* v = forward ? source->FirstVertex : source->LastVertex; v;
       v = forward ? v->Next : v->Previous)
    AppendVertexCopy(target, v);
  return 1;
}

// Makes a new polyline item in which arcs and long segments are replaced by short straight ones.
// The record belongs to the caller; null comes back for an empty polyline or when no memory was
// given.
DwgEntityPLine* ExpandPolylineArcs(const sPLine* polyline, double maxChord) {
  if (!polyline || !polyline->FirstVertex) return nullptr;
  auto* record = static_cast<DwgEntityPLine*>(
      AllocateMemory(kStructIdPolylineItem, static_cast<int32_t>(sizeof(DwgEntityPLine)), kSource, __LINE__));
  if (!record) return nullptr;
  sPLine* out = &record->PLine;
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    NewVertexAt(out, v->Point, false);
    const bool closing = !v->Next;
    // The last vertex has a segment of its own just when the polyline is closed and has more than
    // one vertex; it leads back to the first.
    const sPLineVertex* next = closing ? (polyline->Closed && polyline->FirstVertex != v ? polyline->FirstVertex
                                                                                          : nullptr)
                                       : v->Next;
    if (next) {
      if (v->Bulge != 0) {
        sPoint c{};
        double radius = 0, a0 = 0, a1 = 0;
        int32_t anticlockwise = 0;
        CalcPLineBulgeArc(&v->Point, &next->Point, v->Bulge, &c, &radius, &a0, &a1, 0, &anticlockwise);
        // The sweep is first taken anticlockwise and then changed to the rest of the turn for a
        // clockwise arc. It runs from a0 to a1 either way, and the sign is put back when the
        // points are placed.
        double sweep = AnticlockwiseSweep(a0, a1);
        if (!anticlockwise) sweep = kTwoPi - sweep;
        const int32_t g = SampleCount(sweep * radius, maxChord, 0);
        // Places just the points between the two vertices, which are written by the outer loop. A
        // quarter circle of radius 10 is 15.7 long; with a maximum chord of 2 that gives 7 parts
        // and 6 inner points. Fewer than two parts need none.
        for (int32_t j = 1; g >= 2 && j < g; ++j) {
          const double a = a0 + (anticlockwise ? 1 : -1) * j * sweep / g;
          NewVertexAt(out, sPoint{c.x + radius * std::cos(a), c.y + radius * std::sin(a), v->z}, false);
        }
      } else {
        const double length = Distance2D(&v->Point, &next->Point);
        const int32_t cnt = SampleCount(length, maxChord, 0);
        for (int32_t j = 1; cnt >= 2 && j < cnt; ++j) {
          const double t = static_cast<double>(j) / cnt;
          NewVertexAt(out,
                      sPoint{v->x + t * (next->x - v->x), v->y + t * (next->y - v->y), v->z + t * (next->z - v->z)},
                      false);
        }
      }
    }
    // The closing segment is expanded once; the walk ends with it.
    if (closing) break;
  }
  // Nothing was written, so the record is given back here and the caller has nothing to release.
  if (!out->FirstVertex) {
    ReleaseMemory(record, kSource, __LINE__);
    return nullptr;
  }
  return record;
}

int32_t AppendArcPointsToSpline(const sPoint* start, const sPoint* end, const sPoint* centre, double maxChord,
                                cSpline* spline, double direction) {
  if (!start || !end || !centre || !spline) return 0;
  const double a0 = CalcAngle(centre, start);
  const double a1 = CalcAngle(centre, end);
  const double r0 = Distance2D(centre, start);
  const double r1 = Distance2D(centre, end);
  const double w = AnticlockwiseSweep(a0, a1);
  // There is no short-way choice here as in AppendArcVertices: the direction must be 1 for
  // clockwise or -1 for anticlockwise. At 0 the sweep is 0 and the points stay on the start's
  // bearing.
  const double sweep = direction > 0 ? -(kTwoPi - w) * direction : -w * direction;
  const int32_t n = SampleCount(std::fabs(sweep) * (r0 + r1) * 0.5, maxChord, 1);
  int32_t pushed = 0;
  for (int32_t i = 0; i <= n; ++i) {
    const double r = r0 + (r1 - r0) * i / n;
    const double a = a0 + i * sweep / n;
    // Counts the points the spline accepted. Both ends are offered, so up to n + 1 can be added; a
    // smaller return value means that some were refused.
    if (spline->AddPoint(centre->x + r * std::cos(a), centre->y + r * std::sin(a), true)) ++pushed;
  }
  return pushed;
}

int32_t AppendLinePointsToSpline(const sPoint* start, const sPoint* end, double step, cSpline* spline) {
  if (!start || !end || !spline) return 0;
  const int32_t n = SampleCount(Distance2D(start, end), step, 2);
  int32_t pushed = 0;
  for (int32_t i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    if (spline->AddPoint(start->x + t * (end->x - start->x), start->y + t * (end->y - start->y), true)) ++pushed;
  }
  return pushed;
}

// ---------------------------------------------------------------------------
// Removing and cutting

void DropVerticesFrom(sPLineVertex* vertex, bool forward) {
  if (!vertex || !vertex->PLine || !vertex->Owner) return;
  sPLine* polyline = vertex->PLine;
  // Starting at the far end means that the whole line goes, which is done in one call.
  if ((forward && polyline->FirstVertex == vertex) || (!forward && polyline->LastVertex == vertex)) {
    DropsPLineVertexList(polyline);
    return;
  }
  while (vertex) {
    // The neighbour is read before the drop, because the vertex must not be used afterwards.
    sPLineVertex* following = forward ? vertex->Next : vertex->Previous;
    DropsPLineVertex(vertex);
    vertex = following;
  }
}

// Cuts where the line comes nearest to the point. The vertex put in is the given point itself and
// not its foot, so for a point off the line the new end lies off the old line as well.
bool TrimPolylineAtPoint(sPLine* polyline, const sPoint* point, bool keepStart, bool insert) {
  if (!polyline || !point || !polyline->FirstVertex) return false;
  sPoint nearest{};
  sPLineVertex* v = nullptr;
  if (MinDistanceTosPLine(polyline, point, &nearest, nullptr, &v, nullptr, nullptr) != 1 || !v) return false;
  const bool atVertex = nearest.x == v->x && nearest.y == v->y;
  CutAt(polyline, v, *point, atVertex, keepStart, insert);
  return true;
}

// Cuts at the first crossing from the start of the polyline. The cutting line counts as endless in
// both directions, and bulged segments are taken as their chords.
bool TrimPolylineAtLineIntersection(sPLine* polyline, const sPoint* lineStart, const sPoint* lineEnd,
                                    bool keepStart, bool insert) {
  if (!polyline || !lineStart || !lineEnd) return false;
  for (sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    sPoint x{};
    if (SegmentMeetsInfiniteLine(v->Point, v->Next->Point, *lineStart, *lineEnd, &x)) {
      CutAt(polyline, v, x, x.x == v->x && x.y == v->y, keepStart, insert);
      return true;
    }
  }
  return false;
}

// The second cutter is tried just when the first one does not cross the polyline. False means that
// neither did and the polyline is unchanged.
bool TrimPolylineAtIntersection(sPLine* polyline, const sPLine* cutter, const sPLine* secondCutter, bool keepStart,
                                bool insert) {
  if (!polyline || !cutter) return false;
  sPoint x{};
  sPLineVertex* v = FindFirstPolylineCrossing(polyline, cutter, &x, true, true, nullptr);
  if (!v && secondCutter) v = FindFirstPolylineCrossing(polyline, secondCutter, &x, true, true, nullptr);
  if (!v) return false;
  CutAt(polyline, v, x, x.x == v->x && x.y == v->y, keepStart, insert);
  return true;
}

// Walks from the chosen end until the line changes sides of the circle, then cuts there. `inside`
// says on which side the walk has to start; if its first vertex is on the other side or on the
// circle, nothing is cut and false is returned.
bool TrimPolylineAtCircle(sPLine* polyline, const sPoint* centre, double radius, bool fromStart, bool inside,
                          bool insert) {
  if (!polyline || !centre || !polyline->FirstVertex) return false;
  auto d = [&](const sPLineVertex* v) { return Distance2D(&v->Point, centre) - radius; };
  auto onStartSide = [&](const sPLineVertex* v) { return inside ? d(v) < 0 : d(v) > 0; };
  sPLineVertex* r = fromStart ? polyline->FirstVertex : polyline->LastVertex;
  if (!onStartSide(r)) return false;
  for (sPLineVertex* q = fromStart ? r->Next : r->Previous; q; r = q, q = fromStart ? q->Next : q->Previous) {
    if (onStartSide(q)) continue;
    const double dr = d(r), dq = d(q);
    sPoint x;
    // A vertex within 0.001 of the circle is taken as the crossing itself, which spares the
    // division below two tiny distances.
    if (std::fabs(dr) < 0.001)
      x = r->Point;
    else if (std::fabs(dq) < 0.001)
      x = q->Point;
    else {
      // Shares the segment out by the two distances from the circle: with dr = 4 and dq = -1 the
      // cut lies 0.8 of the way from r to q. It is exact for a segment that points at the centre
      // and close to it for a short one.
      const double t = dr / (dr - dq);
      x = sPoint{r->x + t * (q->x - r->x), r->y + t * (q->y - r->y), r->z + t * (q->z - r->z)};
    }
    // The far part goes first, so that the cut point can then be put in at the open end: at the
    // back when walking from the start, at the front otherwise.
    DropVerticesFrom(q, fromStart);
    if (insert) NewVertexAt(polyline, x, !fromStart);
    return true;
  }
  return false;
}

// Runs on along the bearing of the last chord, in steps, and returns the number of vertices added.
// Without a segment to take the bearing from, or with a length that is not positive, it adds none.
int32_t ExtendPolylineEndStraight(sPLine* polyline, double length, double step) {
  if (!polyline || !polyline->LastVertex || !polyline->LastVertex->Previous || !(length > 0)) return 0;
  const sPoint from = polyline->LastVertex->Point;
  const double bearing = GetPolylineEndDirection(polyline, false);
  const sPoint to{from.x + length * std::cos(bearing), from.y + length * std::sin(bearing), from.z};
  sPLine line;
  AppendLineVertices(&from, &to, step, &line);
  int32_t added = 0;
  // The line's first point is the last vertex itself.
  for (const sPLineVertex* v = line.FirstVertex ? line.FirstVertex->Next : nullptr; v; v = v->Next)
    if (AppendVertexCopy(polyline, v)) ++added;
  DropsPLineVertexList(&line);
  return added;
}

// Rebuilds the line from the kept vertices. The first and the last are kept whatever the spacing,
// so the ends do not move. An empty line gives 1 and is left as it is.
int32_t ThinPolylineBySpacing(sPLine* polyline, double spacing) {
  if (!polyline) return -1;
  if (!polyline->FirstVertex) return 1;
  std::vector<const sPLineVertex*> kept{polyline->FirstVertex};
  double sum = 0;
  bool left = false;
  for (const sPLineVertex* v = polyline->FirstVertex->Next; v; v = v->Next) {
    sum += Distance2DSQRD(&v->Previous->Point, &v->Point);
    if (!v->Next || sum >= spacing * spacing) {
      kept.push_back(v);
      sum = 0;
    } else {
      left = true;
    }
  }
  // Nothing would be dropped, so the vertices are left in place and pointers to them stay valid.
  if (!left) return 1;
  sPLine thinned;
  for (const sPLineVertex* v : kept) AppendVertexCopy(&thinned, v);
  // The closed flag is saved before the vertices are dropped and set again after the refill, so
  // that a ring stays a ring. From here on, old vertex pointers into this line are dead.
  const uint8_t closed = polyline->Closed;
  DropsPLineVertexList(polyline);
  AppendPolylineVertices(polyline, &thinned, true);
  polyline->Closed = closed;
  DropsPLineVertexList(&thinned);
  return 1;
}

// ---------------------------------------------------------------------------
// Searching and measuring

double PolylineLengthToVertex(const sPLineVertex* from, const sPLineVertex* to) {
  double length = 0;
  for (const sPLineVertex* v = from; v && v != to && v->Next; v = v->Next) length += Distance2D(&v->Point, &v->Next->Point);
  return length;
}

// The optional outputs are written just on success, so a caller's values survive a failure.
bool NearestOnPolyline(const sPLine* polyline, const sPoint& p, sPoint* foot, double* along, double* tangent,
                       double* distance) {
  if (sPLine::IsEmpty(polyline)) return false;
  double d = 0, t = 0, a = 0;
  sPLineVertex* vertex = nullptr;
  sPoint result = p;
  if (MinDistanceTosPLine(polyline, &p, &result, &d, &vertex, &t, &a) != 1) return false;
  if (foot) *foot = result;
  if (along) *along = t;
  if (tangent) *tangent = a;
  if (distance) *distance = d;
  return true;
}

// -1 stands for no result, which is why callers test for a negative value or raise it to 0.
double DistanceAlongPolylineToPoint(const sPLine* polyline, const sPoint* point) {
  double along = 0;
  if (MinDistanceTosPLine(polyline, point, nullptr, nullptr, nullptr, &along, nullptr) != 1) return -1;
  return along;
}

// Returns the last vertex before the distance is reached. With vertices 10 apart and a distance of
// 25 the sums are 10, 20 and 30, and the vertex at 20 comes back. A distance that ends exactly on
// a vertex gives the one before it; one beyond the line gives the line's end.
sPLineVertex* VertexAtDistanceAlong(sPLineVertex* vertex, double distance, bool forward) {
  if (!vertex) return nullptr;
  if (!(distance > 0)) return vertex;
  double sum = 0;
  sPLineVertex* v = vertex;
  for (sPLineVertex* next = forward ? v->Next : v->Previous; next; v = next, next = forward ? v->Next : v->Previous) {
    sum += Distance2D(&v->Point, &next->Point);
    if (sum >= distance) return v;
  }
  return v;
}

// The first such vertex from the start, which need not be the nearest one.
sPLineVertex* FindVertexWithinDistance(const sPLine* polyline, const sPoint* point, double distance) {
  if (!polyline || !point) return nullptr;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next)
    if (Distance2D(&v->Point, point) <= distance) return v;
  return nullptr;
}

// Moves the caller's cursor along the line for as long as the vertices come nearer to the point.
// It stops at the first that does not, so a line that goes away and then returns is not followed.
// 1 means that the cursor moved.
int32_t AdvanceToNearestVertex(sPLineVertex** vertex, const sPoint* point, bool forward) {
  if (!vertex || !*vertex || !point) return 0;
  sPLineVertex* best = *vertex;
  double bestD2 = Distance2DSQRD(&best->Point, point);
  for (sPLineVertex* v = forward ? best->Next : best->Previous; v; v = forward ? v->Next : v->Previous) {
    // Vertices within 0.1 of the best one so far (0.01 as a square) are passed over, so that a
    // cluster of near duplicates does not end the search early.
    if (Distance2DSQRD(&v->Point, &best->Point) <= 0.01) continue;
    const double d2 = Distance2DSQRD(&v->Point, point);
    if (d2 >= bestD2) break;
    best = v;
    bestD2 = d2;
  }
  if (best == *vertex) return 0;
  *vertex = best;
  return 1;
}

sPLineVertex* FindVertexNearestDirection(const sPLine* polyline, const sPoint* base, const sPoint* direction,
                                         bool fromEnd) {
  if (!polyline || !base || !direction) return nullptr;
  const double ux = direction->x - base->x, uy = direction->y - base->y;
  sPLineVertex* best = nullptr;
  double bestAngle = 0;
  for (sPLineVertex* v = fromEnd ? polyline->LastVertex : polyline->FirstVertex; v;
       v = fromEnd ? v->Previous : v->Next) {
    const double vx = v->x - base->x, vy = v->y - base->y;
    // The angle at the base between the wanted direction and the vertex, from cross and dot
    // product. It lies between 0 and pi whichever side the vertex is on, with no wrap to take care
    // of. On a tie the vertex met first stays.
    const double angle = std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
    if (!best || angle < bestAngle) {
      best = v;
      bestAngle = angle;
    }
  }
  return best;
}

// The second form refines the vertex found by the first. With `intersect`, the crossing of the
// direction line with the segment that starts there is given if there is one; otherwise the vertex
// itself.
bool FindVertexNearestDirection(const sPLine* polyline, const sPoint* base, const sPoint* direction, sPoint* output,
                                bool intersect, bool fromEnd) {
  if (!output) return false;
  const sPLineVertex* v = FindVertexNearestDirection(polyline, base, direction, fromEnd);
  if (!v) return false;
  sPoint x = v->Point;
  if (intersect && v->Next) {
    sPoint crossing{};
    if (CalcIntersectionPt(base, direction, &v->Point, &v->Next->Point, &crossing) == 0) x = crossing;
  }
  *output = x;
  return true;
}

// Keeps the box round the line's two ends, so that a segment well away from it can be passed over
// without the full test. The margin grows with the coordinates: near 500000 it is about 0.0005 on
// top of four slope tolerances.
CrossingRanges::CrossingRanges(const sPoint& start, const sPoint& end)
    : minX(std::min(start.x, end.x)),
      maxX(std::max(start.x, end.x)),
      minY(std::min(start.y, end.y)),
      maxY(std::max(start.y, end.y)) {
  clear = 4.0 * kSlopeTolerance +
          kClearOfRanges * (1.0 + std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)}));
  // A line with an end that is not a finite number crosses as the test finds.
  if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
    clear = std::numeric_limits<double>::quiet_NaN();
}

// Returns the vertex at which the crossed segment starts in walking order, so backwards the
// segment runs to Previous. A closed polyline's closing segment is not tried. With `bounded` the
// crossing has to lie within the line's two ends; without it the box test is left out, as it would
// reject valid crossings.
sPLineVertex* FindSegmentCrossingLine(const sPLine* polyline, const sPoint* lineStart, const sPoint* lineEnd,
                                      sPoint* output, bool forward, bool bounded) {
  if (!polyline || !lineStart || !lineEnd) return nullptr;
  const CrossingRanges ranges(*lineStart, *lineEnd);
  for (sPLineVertex* v = forward ? polyline->FirstVertex : polyline->LastVertex; v;
       v = forward ? v->Next : v->Previous) {
    const sPLineVertex* end = forward ? v->Next : v->Previous;
    if (!end) break;
    if (bounded && ranges.Apart(v->Point, end->Point)) continue;
    sPoint x{};
    const int32_t met = bounded ? LinesIntersectWithinLength(&v->Point, &end->Point, lineStart, lineEnd, &x)
                                : LinesIntersect(&v->Point, &end->Point, lineStart, lineEnd, &x);
    if (met == 1) {
      if (output) *output = x;
      return v;
    }
  }
  return nullptr;
}

// The first crossing in the order of `polyline`; otherVertex gives the start of the other line's
// segment. Both lines may be walked either way, and the closing segment of a closed one is
// included. Segments count as straight between their vertices.
sPLineVertex* FindFirstPolylineCrossing(const sPLine* polyline, const sPLine* other, sPoint* output, bool forward,
                                        bool otherForward, sPLineVertex** otherVertex) {
  if (!polyline || !other) return nullptr;
  // The other's segments in its walking order; a crossing lies within both
  // segments' ranges give or take the slack of the test, so only those whose
  // boxes meet are tried, in the same order.
  SegmentBoxes segments(2.0 * kSlopeTolerance);
  for (sPLineVertex* w = otherForward ? other->FirstVertex : other->LastVertex; w;
       w = otherForward ? w->Next : w->Previous) {
    const sPLineVertex* wEnd = WalkSegmentEnd(other, w, otherForward);
    if (!wEnd) break;
    segments.Add(w, const_cast<sPLineVertex*>(wEnd));
    if (!(otherForward ? w->Next : w->Previous)) break;  // the closing segment was the last
  }
  for (sPLineVertex* v = forward ? polyline->FirstVertex : polyline->LastVertex; v;
       v = forward ? v->Next : v->Previous) {
    const sPLineVertex* end = WalkSegmentEnd(polyline, v, forward);
    if (!end) break;
    const bool found = segments.Search(SegmentBoxes::Of(v->Point, end->Point, 0.0), [&](const SegmentBoxes::Segment& g) {
      const sPLineVertex* w = g.Start;
      const sPLineVertex* wEnd = g.End;
      // If both ends of the other segment lie on the same side of this one, the two cannot cross.
      // Returning false lets the search go on to the next segment, and true ends it.
      if (SideOfLine(&v->Point, &end->Point, &w->Point) == SideOfLine(&v->Point, &end->Point, &wEnd->Point))
        return false;
      sPoint x{};
      if (LinesIntersectWithinLength(&v->Point, &end->Point, &w->Point, &wEnd->Point, &x) != 1) return false;
      if (output) *output = x;
      if (otherVertex) *otherVertex = g.Start;
      return true;
    });
    if (found) return v;
    // A closed polyline's closing segment is the walk's last.
    if (!(forward ? v->Next : v->Previous)) break;
  }
  return nullptr;
}

// Returns the distance from the reference to where the line through the point at the bearing meets
// the polyline, or -1 without input. The bearing counts both ways.
double IntersectPolylineWithRay(const sPLine* polyline, const sPoint* reference, double bearing, const sPoint* point,
                                sPoint* output) {
  if (!polyline || !reference || !point || !polyline->FirstVertex) return -1;
  // The bounded search needs two end points, so the line is drawn 100000 drawing units either way;
  // a polyline farther off counts as not crossed.
  constexpr double kReach = 100000.0;
  const sPoint a{point->x - kReach * std::cos(bearing), point->y - kReach * std::sin(bearing), 0};
  const sPoint b{point->x + kReach * std::cos(bearing), point->y + kReach * std::sin(bearing), 0};
  sPoint x{};
  if (!FindSegmentCrossingLine(polyline, &a, &b, &x, true, true)) {
    // Without a crossing the polyline's end nearer to the point stands in, so a non-empty polyline
    // still gives a distance.
    const sPoint& first = polyline->FirstVertex->Point;
    const sPoint& last = polyline->LastVertex->Point;
    x = Distance2DSQRD(&first, point) <= Distance2DSQRD(&last, point) ? first : last;
  }
  sPoint nearest = x;
  MinDistanceTosPLine(polyline, &x, &nearest, nullptr, nullptr, nullptr, nullptr);
  if (output) *output = nearest;
  return Distance2D(reference, &nearest);
}

// Both bearings point out of the line. For a line from (0, 0) to (10, 0) the start gives pi and
// the end 0. A line without a segment also gives 0, which a caller can't tell from a true bearing
// of 0.
double GetPolylineEndDirection(const sPLine* polyline, bool start) {
  if (!polyline || !polyline->FirstVertex || !polyline->FirstVertex->Next) return 0;
  if (start) return CalcAngle(&polyline->FirstVertex->Next->Point, &polyline->FirstVertex->Point);
  return CalcAngle(&polyline->LastVertex->Previous->Point, &polyline->LastVertex->Point);
}

// Gives, for each key, the position along the line of the first vertex that has it, or UINT64_MAX
// when none does. Equal keys get equal ranks in both branches.
std::vector<uint64_t> junction_detail::VertexRanks(const sPLine* polyline, const std::vector<uint64_t>& keys) {
  // A handful of keys (the usual offset table: its ends and a vertex or two
  // between) are compared directly, and the walk stops once all are placed;
  // a hash table costs more to build and probe than that.
  constexpr size_t kFewKeys = 8;
  if (keys.size() <= kFewKeys) {
    std::vector<uint64_t> ranks(keys.size(), UINT64_MAX);
    size_t unplaced = keys.size();
    uint64_t position = 0;
    for (const sPLineVertex* v = polyline ? polyline->FirstVertex : nullptr; v && unplaced > 0;
         v = v->Next, ++position) {
      const uint64_t key = SortKeyFromVertex(v);
      for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key && ranks[i] == UINT64_MAX) {
          ranks[i] = position;
          --unplaced;
        }
    }
    return ranks;
  }
  // The map holds one entry per distinct key, and a rank is written once, at the first vertex that
  // matches. The final loop then gives the ranks back in the order of the keys.
  std::unordered_map<uint64_t, uint64_t> rankOf;
  for (uint64_t key : keys) rankOf.emplace(key, UINT64_MAX);
  uint64_t position = 0;
  for (const sPLineVertex* v = polyline ? polyline->FirstVertex : nullptr; v; v = v->Next, ++position) {
    auto found = rankOf.find(SortKeyFromVertex(v));
    if (found != rankOf.end() && found->second == UINT64_MAX) found->second = position;
  }
  std::vector<uint64_t> ranks(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) ranks[i] = rankOf[keys[i]];
  return ranks;
}

// ---------------------------------------------------------------------------
// Angles and point tests

bool CircleCrossingOnSegment(const sPoint* centre, double radius, const sPoint* p1, const sPoint* p2,
                             sPoint* output) {
  if (!centre || !p1 || !p2 || !output) return false;
  *output = sPoint{};
  const double d1 = Distance2D(centre, p1) - radius;
  const double d2 = Distance2D(centre, p2) - radius;
  if (d1 > 0 && d2 <= 0) {
    // A share measured from p2: with p1 3 outside and p2 1 inside, t is 1 / 4 and the point lies a
    // quarter of the way from p2 to p1. It is close for short steps, not the exact root. The
    // height is set to 0.
    const double t = std::fabs(d2) / (std::fabs(d1) + std::fabs(d2));
    *output = sPoint{p2->x + (p1->x - p2->x) * t, p2->y + (p1->y - p2->y) * t, 0};
    return true;
  }
  if (std::fabs(d1) < 0.001) {
    *output = *p1;
    return true;
  }
  if (std::fabs(d2) < 0.001) {
    *output = d1 < d2 ? *p1 : *p2;
    return true;
  }
  return false;
}

// The tangent points lie at equal angles to both sides of the bearing to the point, the first on
// the clockwise side. With a radius of 5 and a distance of 10 the angle is arccos(0.5), or 60
// degrees.
bool TangentPointsToCircle(const sPoint* centre, double radius, const sPoint* point, sPoint* first, sPoint* second) {
  if (!centre || !point || !(radius > 0)) return false;
  const double d = Distance2D(centre, point);
  // A point inside or on the circle has no tangent (arccos would be NaN).
  if (!(d > radius)) return false;
  const double a = CalcAngle(centre, point);
  const double phi = std::acos(radius / d);
  if (first) *first = sPoint{centre->x + radius * std::cos(a - phi), centre->y + radius * std::sin(a - phi), centre->z};
  if (second)
    *second = sPoint{centre->x + radius * std::cos(a + phi), centre->y + radius * std::sin(a + phi), centre->z};
  return true;
}

// Positive when b lies anticlockwise from a by the short way. A null argument gives 0.
double SignedAngleAtCentre(const sPoint* a, const sPoint* b, const sPoint* centre) {
  if (!a || !b || !centre) return 0;
  return ReduceOpen(CalcAngle(centre, b) - CalcAngle(centre, a));
}

// The turn from the first to the second bearing, above -pi and up to pi: from 350 to 10 degrees
// gives -340 and then +20.
double AngleDifference(double first, double second) {
  double d = std::fmod(second - first, kTwoPi);
  if (d > kPi) d -= kTwoPi;
  if (d <= -kPi) d += kTwoPi;
  return d;
}

double VertexDeflectionAngle(const sPLineVertex* vertex) {
  if (!vertex || !vertex->Previous || !vertex->Next) return 0;
  const double a = CalcAngle(&vertex->Previous->Point, &vertex->Point);
  const double b = CalcAngle(&vertex->Point, &vertex->Next->Point);
  const double dot = std::cos(a) * std::cos(b) + std::sin(a) * std::sin(b);
  // Rounding can take the product just beyond 1 on a straight line, where arccos would give NaN;
  // hence the clamp.
  return std::acos(std::clamp(dot, -1.0, 1.0));
}

// The bearing to the left of the line at this vertex: the mean of the two segment directions plus
// a quarter turn. halfDeflection is the angle between the incoming segment and that mean, from
// which the caller lengthens the offset at a corner. With one neighbour it is that segment's left
// side and the half is 0.
double VertexOffsetDirection(const sPLineVertex* previous, const sPLineVertex* vertex, const sPLineVertex* next,
                             double* halfDeflection) {
  if (!vertex) return 0;
  if (previous && next) {
    const double in = CalcAngle(&previous->Point, &vertex->Point);
    const double out = CalcAngle(&vertex->Point, &next->Point);
    const double mean = MidAngle(in, out);
    if (halfDeflection) *halfDeflection = modAngle(in - mean);
    return modAngle(mean + kPi / 2);
  }
  if (halfDeflection) *halfDeflection = 0;
  if (previous) return modAngle(CalcAngle(&previous->Point, &vertex->Point) + kPi / 2);
  if (next) return modAngle(CalcAngle(&vertex->Point, &next->Point) + kPi / 2);
  return 0;
}

bool PointInTriangle(const sPoint* point, const sPoint* a, const sPoint* b, const sPoint* c) {
  if (!point || !a || !b || !c) return false;
  const sPoint* corners[3] = {a, b, c};
  for (int32_t i = 0; i < 3; ++i) {
    const sPoint* k = corners[i];
    const sPoint* o1 = corners[(i + 1) % 3];
    const sPoint* o2 = corners[(i + 2) % 3];
    // Seen from inside, the line from a corner through the point parts the other two corners. If
    // they lie on the same side, the point is outside.
    if (SideOfLine(k, point, o1) == SideOfLine(k, point, o2)) return false;
  }
  return true;
}

// Tests the sector with its tip at the apex, bounded by the directions to a and b and by the
// radius to a. A triangle that covers the sector is tested first and the radius afterwards.
bool PointInWedge(const sPoint* point, const sPoint* a, const sPoint* b, const sPoint* apex) {
  if (!point || !a || !b || !apex) return false;
  sPoint m{};
  CalcMidPt(a, b, &m);
  const double ca = Distance2D(apex, a);
  const double bearing = CalcAngle(apex, &m);
  // The triangle's far side is square to the middle direction at the sector's radius. With 60
  // degrees between the edges and a radius of 10, its corners lie 11.5 out, so a point 11 out on
  // an edge passes the triangle and is stopped by the distance test.
  const sPoint d{apex->x + ca * std::cos(bearing), apex->y + ca * std::sin(bearing), 0};
  constexpr double kReach = 10000.0;
  const sPoint l1{d.x - kReach * std::cos(bearing + kPi / 2), d.y - kReach * std::sin(bearing + kPi / 2), 0};
  const sPoint l2{d.x + kReach * std::cos(bearing + kPi / 2), d.y + kReach * std::sin(bearing + kPi / 2), 0};
  sPoint x1{}, x2{};
  if (LinesIntersect(apex, a, &l1, &l2, &x1) != 1 || LinesIntersect(apex, b, &l1, &l2, &x2) != 1) return false;
  if (!PointInTriangle(point, apex, &x1, &x2)) return false;
  return Distance2DSQRD(apex, point) <= Distance2DSQRD(apex, a);
}

sPoint InterpolatePoint(const sPoint* from, const sPoint* to, double fraction) {
  if (!from || !to) return sPoint{};
  return sPoint{from->x + (to->x - from->x) * fraction, from->y + (to->y - from->y) * fraction,
                from->z + (to->z - from->z) * fraction};
}

// ---------------------------------------------------------------------------
// Constructions

int32_t JoinPolylinesAtIntersection(sPLine* first, sPLine* second, double tolerance) {
  if (!first || !second || first == second) return 0;
  sPoint x{};
  sPLineVertex* otherVertex = nullptr;
  sPLineVertex* v = FindFirstPolylineCrossing(first, second, &x, true, true, &otherVertex);
  if (!v || !otherVertex) return 0;
  // Both lines get a vertex at the crossing before anything is dropped, because otherVertex is
  // needed unharmed for the second insertion.
  sPLineVertex* a = InsertsPLineVertexAtPoint(first, v, &x, tolerance);
  sPLineVertex* b = InsertsPLineVertexAtPoint(second, otherVertex, &x, tolerance);
  if (!a || !b) return 0;
  if (a->Next) DropVerticesFrom(a->Next, true);
  if (b->Previous) DropVerticesFrom(b->Previous, false);
  // The crossing is in both: the second's copy carries on.
  DropsPLineVertex(a);
  AppendPolylineVertices(first, second, true);
  return 1;
}

bool ExtendPolylineEndWithArc(sPLine* polyline, const sPoint* target, const sPoint* centre, double tolerance) {
  if (!polyline || !target || !centre || !polyline->LastVertex) return false;
  const sPoint last = polyline->LastVertex->Point;
  // The last vertex and the target have to lie on one circle about the centre; the squares of
  // their distances may differ by less than the tolerance squared. Otherwise the line is left
  // unchanged.
  if (std::fabs(Distance2DSQRD(centre, &last) - Distance2DSQRD(centre, target)) >= tolerance * tolerance) return false;
  // The short way round, leaving the last vertex along the circle's tangent
  // there; points a step (the tolerance) apart, the last vertex not
  // repeated.
  const double turn = SignedAngleAtCentre(&last, target, centre) >= 0 ? kPi / 2 : -kPi / 2;
  const double bearing = CalcAngle(centre, &last) + turn;
  const sPoint direction{std::cos(bearing), std::sin(bearing), 0};
  return AddArcPointsTosPLine(centre, &last, target, &direction, tolerance, polyline, tolerance / 2500, true, nullptr);
}

// Two ways to offset a line by amounts listed at some of its vertices and blended between them.
// With a base the listed vertices become a table for the general offset maker; without one the
// vertices are walked and moved here. The listed vertices must come in the order of the line for
// the walk.
int32_t VariableOffsetBetweenVertices(sPLine* output, const sPLine* base, sPLineVertex* const* vertices,
                                      const double* offsets, int32_t count, double closeness, sPLine* secondOutput,
                                      int32_t flags) {
  // The table holds at most 50 entries; a longer list is refused rather than
  // written past its end.
  if (!output || !vertices || !offsets || count < 2 || count > kMaxListedOffsets) return 0;
  if (base) {
    struct Entry {
      uint64_t Key;
      sPlineVariableOffsetPoint Offset;
    } table[kMaxListedOffsets] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
      // Vertices of another polyline are left out, so n can be smaller than count.
      if (!sPLine::VertexBelongs(base, vertices[i])) continue;
      table[n].Key = SortKeyFromVertex(vertices[i]);
      table[n].Offset.vertex = vertices[i];
      // In the walk below a positive offset goes to the left; the offset maker is handed the
      // amounts with the sign turned.
      table[n].Offset.offset = -offsets[i];
      ++n;
    }
    // In the order of the line, whatever the vertices' addresses. The
    // line's two ends, the commonest table, are in that order already.
    const bool ends = n == 2 && table[0].Offset.vertex == base->FirstVertex &&
                      table[1].Offset.vertex == base->LastVertex && base->FirstVertex != base->LastVertex;
    if (!ends) SortUniqueByVertexKey(table, &n, base);
    sPlineVariableOffsetPoint entries[kMaxListedOffsets] = {};
    for (int32_t i = 0; i < n; ++i) entries[i] = table[i].Offset;
    return CreateVariableOffsetsPline(output, base, entries, n, (flags & kOffsetRemoveLoops) != 0, false) ? 1 : 0;
  }
  sPLineVertex* current = vertices[0];
  if (!current) return 0;
  const sPLineVertex* last = vertices[count - 1];
  // A listed vertex also counts as reached when it merely lies close to the walked one, so the
  // list may come from a copy of the line.
  auto reaches = [&](const sPLineVertex* v, const sPLineVertex* listed) {
    return listed && (v == listed || Distance2D(&v->Point, &listed->Point) < closeness);
  };
  int32_t pair = -1;  // before vertices[0]
  double travelled = 0, chord = 0;
  for (; current && current != last; current = current->Next) {
    if (pair + 1 < count - 1 && reaches(current, vertices[pair + 1])) {
      ++pair;
      // The next pair of distinct listed vertices.
      while (pair + 1 < count - 1 && vertices[pair + 1] == vertices[pair]) ++pair;
      travelled = 0;
      chord = Distance2D(&vertices[pair]->Point, &vertices[pair + 1]->Point);
    } else if (current->Previous) {
      travelled += Distance2D(&current->Previous->Point, &current->Point);
    }
    double offset = 0;
    if (pair >= 0) {
      // The amount runs evenly from one listed vertex to the next: from 2 to 6 over a chord of 40,
      // a vertex 10 along gets 3. On a bent line the travelled length can pass the chord, so the
      // share is held at 1.
      const double t = chord > 0 ? std::min(travelled / chord, 1.0) : 0.0;
      offset = offsets[pair] + (offsets[pair + 1] - offsets[pair]) * t;
    }
    // With flag bit 0 the walk's first vertex takes only the direction of
    // the segment it starts.
    const sPLineVertex* previous = (flags & 1) && current == vertices[0] ? nullptr : current->Previous;
    const sPLineVertex* next = current->Next;
    double half = 0;
    const double direction = VertexOffsetDirection(previous, current, next, &half);
    const double c = std::cos(half);
    // At a corner the vertex has to move farther than the offset so that the sides stay at the
    // right distance: a 90 degree corner has a half of 45 degrees, and an offset of 2 becomes
    // 2.83. On a hairpin the cosine is near 0, and the plain offset is used.
    const double distance = std::fabs(c) > 1e-9 ? offset / c : offset;
    const sPoint moved{current->x + distance * std::cos(direction), current->y + distance * std::sin(direction),
                       current->z};
    NewVertexAt(output, moved, false);
    if (pair >= 0 && secondOutput) NewVertexAt(secondOutput, moved, false);
  }
  if (secondOutput && secondOutput->LastVertex) NewVertexAt(secondOutput, secondOutput->LastVertex->Point, false);
  return 1;
}

// A circle's centre lies a radius away from both lines it touches. Both are therefore offset by
// the radius to the wanted side, and the crossing of the offsets nearest to the reference is the
// centre. The outputs are optional and written just on full success.
bool CircleTangentToLineAndPolyline(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                    bool lineLeft, bool polylineLeft, const sPoint* reference, double radius,
                                    sPoint* centre, sPoint* polylineTangent, sPoint* lineTangent,
                                    double* polylineDirection) {
  if (!lineStart || !lineEnd || !polyline || !reference || !(radius > 0)) return false;
  sPoint a{}, b{};
  if (!OffsetLine2D(lineStart, lineEnd, lineLeft ? radius : -radius, &a, &b)) return false;
  sPLine offset;
  bool found = false;
  sPoint c{};
  // The sign runs the other way from the straight line above: here the left side is the negative
  // one.
  if (CreateOffsetsPline(&offset, polyline, polylineLeft ? -radius : radius, false, false, false)) {
    sPLine crossings;
    const int32_t n = IntersectsPLineAndLine(&crossings, &offset, &a, &b, false, nullptr, nullptr);
    double best = 0;
    for (const sPLineVertex* v = n > 0 ? crossings.FirstVertex : nullptr; v; v = v->Next) {
      const double d2 = Distance2DSQRD(&v->Point, reference);
      if (!found || d2 < best) {
        found = true;
        best = d2;
        c = v->Point;
      }
    }
    DropsPLineVertexList(&crossings);
  }
  DropsPLineVertexList(&offset);
  if (!found) return false;
  sPoint onPolyline{};
  sPLineVertex* segment = nullptr;
  // The tangent point lies the radius from the centre, well inside the
  // window; but the window is searched from the vertices inside it, and a
  // long straight segment can cross it with both ends outside: the whole
  // line is searched then, where the nearest foot is that same point.
  if (!ProjectPointOntoPolylineOrNearVertexNear(polyline, &c, false, 4 * radius, &onPolyline, &segment) &&
      !ProjectPointOntoPolylineOrNearVertex(polyline, &c, false, &onPolyline, &segment, nullptr, nullptr))
    return false;
  if (!segment) return false;
  // The foot can be reported at the last vertex, which starts no segment; the segment before it
  // then gives the direction.
  const sPLineVertex* s = segment->Next ? segment : segment->Previous;
  const sPLineVertex* e = segment->Next ? segment->Next : segment;
  if (!s || !e) return false;
  sPoint onLine{};
  int32_t within = 0;
  NearestPointOnLine(lineStart, lineEnd, 0, &c, &onLine, &within);
  c.z = 0;
  if (centre) *centre = c;
  if (polylineTangent) *polylineTangent = onPolyline;
  if (lineTangent) *lineTangent = onLine;
  if (polylineDirection) *polylineDirection = CalcAngle(&s->Point, &e->Point);
  return true;
}

// Copies the first line up to the vertex that comes within the distance of the second line's
// start, then the whole second line. If none comes that near, the lines are joined end to start
// across the gap. The inputs are not changed.
int32_t JoinPolylinesWithinDistance(sPLine* output, const sPLine* first, const sPLine* second, double distance,
                                    const sPoint* mark, sPLineVertex** markedVertex) {
  if (!output || !first || !second || !second->FirstVertex) return -1;
  auto copy = [&](const sPLineVertex* v) {
    sPLineVertex* c = AppendVertexCopy(output, v);
    // The last copy within the distance of the mark wins, since later matches overwrite earlier
    // ones.
    if (c && mark && markedVertex && Distance2D(&c->Point, mark) <= distance) *markedVertex = c;
  };
  for (const sPLineVertex* v = first->FirstVertex; v; v = v->Next) {
    if (Distance2D(&v->Point, &second->FirstVertex->Point) <= distance) break;
    copy(v);
  }
  for (const sPLineVertex* v = second->FirstVertex; v; v = v->Next) copy(v);
  return 1;
}

// The angle is the line's tangent at the vertex. At the end of an arc that is the chord's bearing
// plus half the arc's angle, at its start minus half: a chord at 0 degrees on an arc that turns 60
// ends at 30. A lone vertex takes the bearing from the junction's centre.
bool SetArmBlendPoint(const Junction* junction, JunctionArm* arm, const sPLineVertex* vertex) {
  if (!junction || !arm || !vertex) return false;
  arm->BlendPoint = vertex->Point;
  arm->CalculationFlags |= kArmBlendPointSearched;
  if (vertex->Previous)
    arm->BlendPointAngle =
        CalcAngle(&vertex->Previous->Point, &vertex->Point) + GetBulgeAngleFromVertex(vertex->Previous) / 2;
  else if (vertex->Next)
    arm->BlendPointAngle = CalcAngle(&vertex->Point, &vertex->Next->Point) - GetBulgeAngleFromVertex(vertex) / 2;
  else
    arm->BlendPointAngle = CalcAngle(&junction->Location, &vertex->Point);
  return true;
}

// ---------------------------------------------------------------------------
// Navigation

JunctionArm* GetNextArm(CorvaldCadEntity* record, JunctionArm* arm, int32_t mask) {
  const Junction* junction = AsJunction(record);
  const int32_t n = GetArmCount(junction);
  if (n == 0 || !arm) return nullptr;
  int32_t i = -1;
  for (int32_t k = 0; k < n; ++k)
    if (junction->ArmTable[k].Arm == arm) {
      i = k;
      break;
    }
  // One pass over the table: an arm that is not in it, or a table in which
  // nothing qualifies, ends the walk instead of circling for ever.
  for (int32_t visited = 0; visited < n; ++visited) {
    i = (i + 1) % n;
    JunctionArm* candidate = junction->ArmTable[i].Arm;
    if (!candidate) continue;
    if ((candidate->Flags & mask) == 0 || candidate == arm) return candidate;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The arm's approach alignment

namespace {

// The point and tangent bearing at a distance along the polyline from its
// first vertex; false off the line.
bool PointOnLine(const sPLine* polyline, double distance, sPoint* point, double* bearing) {
  if (!sPLine::IsALine(polyline) || distance < 0 || distance > sPLineLength(polyline, nullptr)) return false;
  sPoint p{};
  double tangent = 0;
  if (GetPointAlongOnsPLine(polyline, nullptr, 0, 0, 0, distance, nullptr, nullptr, &p, &tangent) != 1) return false;
  if (point) *point = p;
  if (bearing) *bearing = tangent;
  return true;
}

sPoint Towards(const sPoint& p, double bearing, double distance) {
  return sPoint{p.x + distance * std::cos(bearing), p.y + distance * std::sin(bearing), 0};
}

// The smallest radius of the circles through each vertex and the points half
// a span and a whole span further along (along the chords: the lines here
// are sampled vertices); false when the line is shorter than the span. One
// walk with two cursors, so a long line costs no more than its length.
bool TightestArcRadius(const sPLine* polyline, double span, double* radius) {
  if (!sPLine::IsALine(polyline) || !(span > 0)) return false;
  std::vector<const sPLineVertex*> vertices;
  std::vector<double> along;
  double sum = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    if (v->Previous) sum += Distance2D(&v->Previous->Point, &v->Point);
    vertices.push_back(v);
    along.push_back(sum);
  }
  const size_t n = vertices.size();
  // The point at distance d along, with the cursor moved up to its segment.
  auto pointAt = [&](double d, size_t* cursor, sPoint* out) {
    while (*cursor + 1 < n && along[*cursor + 1] < d) ++*cursor;
    if (*cursor + 1 >= n) return false;
    const double length = along[*cursor + 1] - along[*cursor];
    // Two vertices at the same place would give a length of 0; the share is then 0 and the first
    // of them is taken.
    const double t = length > 0 ? (d - along[*cursor]) / length : 0;
    *out = InterpolatePoint(&vertices[*cursor]->Point, &vertices[*cursor + 1]->Point, t);
    return true;
  };
  double best = -1;
  size_t midCursor = 0, farCursor = 0;
  // The starting points move forward along the line, and both cursors with them. They need not be
  // set back, because the distances asked for do not get smaller.
  for (size_t i = 0; i < n && along[n - 1] - along[i] >= span; ++i) {
    sPoint mid{}, far{};
    if (!pointAt(along[i] + span / 2, &midCursor, &mid) || !pointAt(along[i] + span, &farCursor, &far)) break;
    sPoint centre{};
    double r = 0;
    const sPoint start = vertices[i]->Point;
    if (CircleThrough3Points(&start, &mid, &far, &centre, &r) && (best < 0 || r < best)) best = r;
  }
  if (best < 0) return false;
  *radius = best;
  return true;
}

// The last vertex of the run that leads to the roundabout: an alignment is
// drawn on far beyond both of its ends, so after it first comes within the
// inner search circle it runs on through the roundabout and out the other
// side, and the vertices there are no part of the approach. The first vertex
// inside the circle, or the one before the first segment (taken as its
// chord) that passes through it; the last vertex of a line that never does.
const sPLineVertex* ApproachRunEnd(const sPLine* alignment, const sPoint& centre, double radius) {
  if (!alignment) return nullptr;
  for (const sPLineVertex* v = alignment->FirstVertex; v; v = v->Next) {
    // A line drawn from the middle outwards is walked as it stands.
    if (Distance2D(&v->Point, &centre) < radius) return v->Previous ? v : alignment->LastVertex;
    const sPLineVertex* p = v->Previous;
    if (!p) continue;
    const double dx = v->x - p->x, dy = v->y - p->y;
    const double l2 = dx * dx + dy * dy;
    if (l2 <= 0) continue;
    // The nearest point of the segment to the centre, as a share of its length held between 0 and
    // 1. It catches a long segment that passes through the circle with both of its vertices
    // outside.
    const double t = std::clamp(((centre.x - p->x) * dx + (centre.y - p->y) * dy) / l2, 0.0, 1.0);
    const sPoint nearest{p->x + t * dx, p->y + t * dy, 0};
    if (Distance2D(&nearest, &centre) < radius) return p;
  }
  return alignment->LastVertex;
}

// Sets the blend point where the segment from the vertex on (taken as its
// chord) first comes within the radius of the centre; false when it does not.
bool EnterSearchRing(const Junction* junction, JunctionArm* arm, const sPLineVertex* v, double radius) {
  const sPLineVertex* next = v->Next;
  if (!next) return false;
  const sPoint& c = junction->Location;
  const double dx = next->x - v->x, dy = next->y - v->y;
  const double fx = v->x - c.x, fy = v->y - c.y;
  const double a = dx * dx + dy * dy;
  const double b = 2 * (fx * dx + fy * dy);
  const double k = fx * fx + fy * fy - radius * radius;
  const double disc = b * b - 4 * a * k;
  if (!(a > 0) || disc < 0) return false;
  // Of the two roots the smaller is where the segment enters. From a point 100 out straight
  // towards the centre with a radius of 40, a is 10000, b is -20000 and k is 8400; t comes to 0.6,
  // a point 40 from the centre.
  const double t = (-b - std::sqrt(disc)) / (2 * a);
  if (t < 0 || t > 1) return false;
  arm->BlendPoint = sPoint{v->x + t * dx, v->y + t * dy, 0};
  arm->BlendPointAngle = CalcAngle(&v->Point, &next->Point);
  arm->CalculationFlags |= kArmBlendPointSearched;
  return true;
}

// The approach spline of the arm's flags: a B-spline unless a cubic end
// condition is asked for (and no B-spline).
std::unique_ptr<cSpline> ApproachSpline(const Junction* junction, const JunctionArm* arm) {
  // The B-spline flag wins over the cubic ones, and among those the lowest numbered condition wins
  // if several are set.
  const double scale = CorvaldCadEntity::LengthScale(junction);
  const int32_t flags = arm->Flags;
  if ((flags & kArmApproachBSpline) || !(flags & (kArmApproachCubic1 | kArmApproachCubic2 | kArmApproachCubic3)))
    return std::make_unique<cBezierSpline>(scale);
  const int32_t condition = (flags & kArmApproachCubic1) ? 1 : (flags & kArmApproachCubic2) ? 2 : 3;
  return std::make_unique<cCubicSpline>(scale, condition);
}

// The signed deflection of the arm for its junction's driving side.
double SignedDeflection(const Junction* junction, const JunctionArm* arm) {
  return junction->HostData.DrivingConvention == 2 ? -arm->Deflection : arm->Deflection;
}

// Places the blend point by search unless it is fixed, and moves a fixed
// or searched one onto the drawn alignment.
void PlaceBlendPoint(Junction* junction, JunctionArm* arm) {
  if (!(arm->Flags & kArmBlendPointFixed)) FindArmBlendPoint(junction, arm);
  if ((arm->Flags & kArmBlendPointFixed) || (arm->CalculationFlags & kArmBlendPointSearched)) {
    const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
    sPoint nearest{};
    double tangent = 0;
    if (MinDistanceTosPLine(alignment, &arm->BlendPoint, &nearest, nullptr, nullptr, nullptr, &tangent) == 1) {
      arm->BlendPoint = sPoint{nearest.x, nearest.y, 0};
      arm->BlendPointAngle = tangent;
    }
  }
}

// The control points of the approach spline; P2 at the bearing and distance
// from the centre.
bool ApproachControlPoints(Junction* junction, JunctionArm* arm, const double* bearing, const double* distance,
                           const double* deflection, sPoint control[3]) {
  // The deviation point has to be up to date already: it is copied here, before the next call
  // updates it again. Both users bring it up to date first.
  control[0] = arm->DeviationPoint;
  control[0].z = 0;
  control[1] = GetArmApproachControlPoint(junction, arm);
  double a = 0, r = 0;
  // The end point is either given by bearing and distance or worked out from a deflection: the one
  // passed in, or else the arm's own with the sign of the driving side.
  if (bearing && distance) {
    a = *bearing;
    r = *distance;
  } else {
    const sPoint w{std::cos(arm->DeviationPointAngle), std::sin(arm->DeviationPointAngle), 0};
    const double x = deflection ? *deflection : SignedDeflection(junction, arm);
    if (!ConstructArmEntryArc(junction, arm, x, &control[0], &w, &a, &r)) return false;
  }
  control[2] = Towards(junction->Location, a, r);
  return true;
}

// Evaluates the spline through the control points at the arm's step;
// false when it gives no points.
bool EvaluateSpline(const Junction* junction, const JunctionArm* arm, const sPoint control[3], cSpline* spline) {
  const double step = ArmSamplingStep(junction, arm);
  // The length of the control polygon serves as an estimate of the curve's length, which is not
  // longer for a B-spline. A length of 45 at a step of 0.5 gives 90 points.
  const double length = Distance2D(&control[0], &control[1]) + Distance2D(&control[1], &control[2]);
  const double h = step != 0 ? step : 1;
  const double count = std::trunc(length / h);
  const int32_t resolution = static_cast<int32_t>(std::clamp(count, 0.0, static_cast<double>(kJunctionMaxSamples)));
  // The order never exceeds the three control points; -1 takes all of them.
  const int32_t order = static_cast<int32_t>(std::clamp(std::trunc(length) - 1, -1.0, 5.0));
  return spline->MakeSpline(resolution, control, 3, std::min(order, 3)) && spline->GetSplinePointCount() > 0;
}

}  // namespace

double ArmSamplingStep(const Junction* junction, const JunctionArm* arm) {
  // The arm's own chord, as every other line of the arm is sampled.
  return GetArmScaledLength(junction, arm);
}

bool CalculateArmAlignmentIfRoundabout(Junction* junction, JunctionArm* arm, int32_t unused) {
  (void)unused;
  if (!junction || !arm || junction->Type != kJunctionKindRoundabout) return false;
  return CalculateArmApproachAlignment(junction, arm);
}

bool CalculateArmApproachAlignment(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  arm->Flags &= ~(0x20000 | 0x4000000);
  // Both builders fill AdjustedAlignment and IntersectPoint and set kArmApproachMeetsCircle on
  // success. On failure the arm is marked invalid with a message for the user.
  const bool built = (arm->Flags2 & kArmDeflectionApproach) ? BuildArmDeflectionAlignment(junction, arm)
                                                            : BuildArmApproachSpline(junction, arm);
  if (!built) {
    arm->Flags |= kArmInvalid;
    arm->CalculationMessageId = kMessageArmMissesCircle;
    return false;
  }
  if (!arm->AdjustedAlignment.FirstVertex) return true;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  double radius = 0;
  // The finished line is checked for bends tighter than 5 m, measured over a span of half the
  // outside radius plus curb offset. A line shorter than the span passes, since there is nothing
  // to measure.
  if (TightestArcRadius(&arm->AdjustedAlignment, (R + junction->CurbOffset) / 2, &radius) &&
      radius < 5 * CorvaldCadEntity::_1m(junction)) {
    arm->Flags |= kArmInvalid;
    arm->CalculationMessageId = kMessageArmRadiusTooSmall;
    return false;
  }
  return true;
}

// Derives the deviation point from the blend point, so it has to run again whenever the blend
// point or the offset changes. With an offset of 0 the two coincide. It returns 0 and changes
// nothing if the blend point cannot be measured on the alignment.
int32_t UpdateArmDeviationPoint(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return 0;
  if (arm->DeviationPointOffset != 0) {
    const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
    const double blend = DistanceAlongPolylineToPoint(alignment, &arm->BlendPoint);
    if (blend < 0) return 0;
    sPoint p{};
    double bearing = 0;
    if (PointOnLine(alignment, blend + arm->DeviationPointOffset, &p, &bearing)) {
      arm->DeviationPoint = p;
      arm->DeviationPointAngle = bearing;
    } else {
      // The offset leads beyond the drawn line, so the point is set from the blend point along the
      // line's closing direction.
      bearing = GetPolylineEndDirection(alignment, false);
      arm->DeviationPoint = Towards(arm->BlendPoint, bearing, arm->DeviationPointOffset);
      arm->DeviationPointAngle = bearing;
    }
  } else {
    arm->DeviationPoint = arm->BlendPoint;
    arm->DeviationPointAngle = arm->BlendPointAngle;
  }
  arm->DeviationPoint.z = 0;
  return 1;
}

bool GetArmDeviationPoint(Junction* junction, JunctionArm* arm, sPoint* point, double* direction) {
  if (!junction || !arm) return false;
  // Reads the point without storing it on the arm. An offset of up to one sampling step counts as
  // none, and the blend point is given.
  if (arm->DeviationPointOffset <= ArmSamplingStep(junction, arm)) {
    if (point) *point = arm->BlendPoint;
    if (direction) *direction = arm->BlendPointAngle;
    return true;
  }
  const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
  const double blend = DistanceAlongPolylineToPoint(alignment, &arm->BlendPoint);
  if (blend < 0) return false;
  return PointOnLine(alignment, blend + arm->DeviationPointOffset, point, direction);
}

sPoint GetArmApproachControlPoint(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return sPoint{};
  UpdateArmDeviationPoint(junction, arm);
  const JunctionRoundabout* r = AsRoundabout(junction);
  const double island = r ? r->CentreIslandDiameter / 2 : 0;
  const double d = Distance2D(&arm->DeviationPoint, &junction->Location);
  // The middle control point lies along the approach direction, three quarters of the way to the
  // central island's edge: 40 from the centre with an island radius of 10 gives 0.75 * 30 = 22.5.
  // For a junction that is no roundabout the island counts as 0.
  return Towards(arm->DeviationPoint, arm->DeviationPointAngle, 0.75 * (d - island));
}

// Starts AdjustedAlignment afresh with the run from the blend point to the deviation point along
// the active alignment. The last vertex is the point at which the curve begins; the curve builders
// drop it again, because their own first point is the same.
bool RebuildArmAlignmentStart(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  sPLine* adjusted = &arm->AdjustedAlignment;
  DropsPLineVertexList(adjusted);
  AppendPointVertex(adjusted, arm->BlendPoint.x, arm->BlendPoint.y, arm->BlendPoint.z);
  UpdateArmDeviationPoint(junction, arm);
  const double offset = arm->DeviationPointOffset;
  if (offset > 0) {
    const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
    const double blend = std::max(DistanceAlongPolylineToPoint(alignment, &arm->BlendPoint), 0.0);
    const double h = ArmSamplingStep(junction, arm);
    // Stops half a step short, so that no sliver is left before the deviation point. With an
    // offset of 10 and a step of 4 just the point at 4 is set: 8 is not below 10 - 2, and the last
    // gap is 6.
    for (int32_t k = 1; h > 0 && k < kJunctionMaxSamples && k * h < offset - h / 2; ++k) {
      sPoint p{};
      if (PointOnLine(alignment, blend + k * h, &p, nullptr)) AppendPointVertex(adjusted, p.x, p.y, 0);
    }
    AppendPointVertex(adjusted, arm->DeviationPoint.x, arm->DeviationPoint.y, arm->DeviationPoint.z);
  }
  return true;
}

// Walks outwards from where the approach ends and looks for a vertex in the ring between the inner
// and outer search radius. The outermost vertex of the ring is what it ends up with, or the line's
// first vertex if the line starts within the ring.
bool FindArmBlendPoint(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
  const double inner = junction->FastestPathSettings.InnerRadius;
  const double outer = JunctionArmSearchLength(junction, arm) + junction->FastestPathSettings.OuterRadius;
  const sPLineVertex* remembered = nullptr;
  for (const sPLineVertex* v = ApproachRunEnd(alignment, junction->Location, inner); v; v = v->Previous) {
    const double d = Distance2D(&v->Point, &junction->Location);
    // Too close to the centre to be a blend point; the walk goes on outwards.
    if (d < inner) continue;
    if (d > outer) {
      // Beyond the ring: a blend point found inside it stands. Without one,
      // where the line enters the ring: the vertex itself may lie a
      // kilometre out, and the approach would be built all the way from it.
      if (!remembered && !EnterSearchRing(junction, arm, v, outer)) SetArmBlendPoint(junction, arm, v);
      // A stored blend point stands only where one can be: within the ring.
      // An arm added without one holds the centre, and an approach from
      // there never meets the circle.
      const double stored = Distance2D(&arm->BlendPoint, &junction->Location);
      if (remembered && !(stored >= inner && stored <= outer)) SetArmBlendPoint(junction, arm, remembered);
      return true;
    }
    remembered = v;
    if (!v->Previous) {
      SetArmBlendPoint(junction, arm, v);
      return true;
    }
  }
  // Reached when the walk ends on a vertex inside the inner circle: the last one seen in the ring
  // is used, if there was one.
  if (!remembered) return false;
  return SetArmBlendPoint(junction, arm, remembered);
}

// Runs from the blend point by way of the deviation point along the spline to the outside circle,
// where it is cut. Returns false if the curve cannot be made or does not enter the circle; the
// vertices written up to then stay on the arm.
bool BuildArmApproachSpline(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  PlaceBlendPoint(junction, arm);
  RebuildArmAlignmentStart(junction, arm);
  sPLine* adjusted = &arm->AdjustedAlignment;
  // The deviation point is dropped because the spline, or the straight line, begins with it.
  DropsPLineLastVertex(adjusted);
  sPoint control[3];
  if (!ApproachControlPoints(junction, arm, nullptr, nullptr, nullptr, control)) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint& centre = junction->Location;
  // With the three control points in line the spline would be a straight line anyway, so it is
  // sampled as one up to the crossing.
  if (ThreePointsFormStraightLine(control, 1e-5)) {
    sPoint crossing{};
    if (!CircleCrossingOnSegment(&centre, R, &control[0], &control[2], &crossing)) return false;
    arm->IntersectPoint = crossing;
    arm->CalculationFlags |= kArmApproachMeetsCircle;
    AppendLineVertices(&control[0], &crossing, ArmSamplingStep(junction, arm), adjusted);
    return true;
  }
  std::unique_ptr<cSpline> spline = ApproachSpline(junction, arm);
  if (!EvaluateSpline(junction, arm, control, spline.get())) return false;
  const int32_t n = spline->GetSplinePointCount();
  const sPoint* previous = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    const sPoint* p = spline->GetSplinePoint(i);
    // The first point inside ends the line: the crossing with the circle replaces it. If that is
    // the spline's very first point, the arm starts inside the circle and there is nothing to
    // approach along.
    if (Distance2D(p, &centre) < R) {
      sPoint crossing{};
      if (!previous || !CircleCrossingOnSegment(&centre, R, previous, p, &crossing)) return false;
      AppendPointVertex(adjusted, crossing.x, crossing.y, 0);
      arm->IntersectPoint = crossing;
      arm->CalculationFlags |= kArmApproachMeetsCircle;
      return true;
    }
    AppendPointVertex(adjusted, p->x, p->y, 0);
    previous = p;
  }
  // A spline that never enters the circle has no intersect point to give.
  return false;
}

// Tries out an approach for a given end bearing and distance, or for a deflection if one is
// passed. AdjustedAlignment is not touched, but the blend and deviation points of the arm are
// updated as in the real build.
bool EvaluateArmApproachSpline(Junction* junction, JunctionArm* arm, double bearing, double distance,
                               sPoint* crossing, sPoint* deviationPoint, sPoint* startDirection,
                               const double* deflection) {
  if (!junction || !arm) return false;
  PlaceBlendPoint(junction, arm);
  UpdateArmDeviationPoint(junction, arm);
  sPoint control[3];
  if (!ApproachControlPoints(junction, arm, deflection ? nullptr : &bearing, deflection ? nullptr : &distance,
                             deflection, control))
    return false;
  std::unique_ptr<cSpline> spline = ApproachSpline(junction, arm);
  if (!EvaluateSpline(junction, arm, control, spline.get())) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint& centre = junction->Location;
  const int32_t n = spline->GetSplinePointCount();
  if (Distance2D(spline->GetSplinePoint(0), &centre) < R) return false;
  if (deviationPoint) *deviationPoint = arm->DeviationPoint;
  if (startDirection) {
    const sPoint* a = spline->GetSplinePoint(0);
    const sPoint* b = n > 1 ? spline->GetSplinePoint(1) : a;
    // A unit vector from the first spline point to the second; a zero vector when there is no
    // second or the two coincide, which avoids a division by zero.
    const double l = Distance2D(a, b);
    *startDirection = l > 0 ? sPoint{(b->x - a->x) / l, (b->y - a->y) / l, 0} : sPoint{};
  }
  for (int32_t i = 1; i < n; ++i)
    if (Distance2D(spline->GetSplinePoint(i), &centre) < R) {
      if (crossing) CircleCrossingOnSegment(&centre, R, spline->GetSplinePoint(i - 1), spline->GetSplinePoint(i), crossing);
      return true;
    }
  // The spline stayed outside the circle. `crossing` has not been written then, so a caller who
  // needs to tell should preset it.
  return true;
}

// The approach without a curve: it follows the active alignment from the blend point in steps up
// to the outside circle. When the drawn line ends before that, it goes straight on.
bool BuildArmAlignmentToCircle(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  const sPLine* alignment = JunctionArm::ActiveAlignment(arm, junction);
  if (!sPLine::IsALine(alignment)) return false;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint& centre = junction->Location;
  const double h = ArmSamplingStep(junction, arm);
  const double blend = std::max(DistanceAlongPolylineToPoint(alignment, &arm->BlendPoint), 0.0);
  sPLine* adjusted = &arm->AdjustedAlignment;
  DropsPLineVertexList(adjusted);
  AppendPointVertex(adjusted, arm->BlendPoint.x, arm->BlendPoint.y, 0);
  sPoint previous = arm->BlendPoint;
  for (int32_t k = 1; h > 0 && k < kJunctionMaxSamples; ++k) {
    sPoint p{};
    if (!PointOnLine(alignment, blend + k * h, &p, nullptr)) {
      // Past the drawn line's end: straight on along its last segment.
      const double bearing = GetPolylineEndDirection(alignment, false);
      const sPoint end = alignment->LastVertex->Point;
      const double extra = blend + k * h - sPLineLength(alignment, nullptr);
      p = Towards(end, bearing, extra);
      // Any point of the circle is within R plus the centre's distance from the line's end, so a
      // straight run longer than this has missed it. The bound keeps the loop from running on to
      // the sample limit.
      if (extra > 2 * R + Distance2D(&end, &centre)) return false;
    }
    sPoint crossing{};
    if (Distance2D(&p, &centre) <= R && CircleCrossingOnSegment(&centre, R, &previous, &p, &crossing)) {
      AppendPointVertex(adjusted, crossing.x, crossing.y, 0);
      arm->IntersectPoint = crossing;
      arm->CalculationFlags |= kArmApproachMeetsCircle;
      return true;
    }
    AppendPointVertex(adjusted, p.x, p.y, 0);
    previous = p;
  }
  return false;
}

// Builds the approach from arcs for a given deflection: from the deviation point to K, if wanted
// with a transition arc, and then a straight section. The curve is gathered in a line of its own
// and appended at the end, so a failed construction does not leave half of it on the arm.
bool BuildArmDeflectionAlignment(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  PlaceBlendPoint(junction, arm);
  RebuildArmAlignmentStart(junction, arm);
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double mm = CorvaldCadEntity::_1mm(junction);
  // The triangle's length counts as straight section just in splitter calculation modes 1 and 2
  // and with the extension switched on; the additional length is added in either case.
  const bool triangle = arm->ExtendStraightSection &&
                        (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2);
  const double straight = (triangle ? arm->ConstructionTriangleLength.Distance : 0) + arm->StraightSectionAdditionalLength;
  const double D = arm->Deflection;
  const double E = ArcLengthFromOffset(R, D, straight);
  const sPoint p0 = arm->DeviationPoint;
  const sPoint u{std::cos(arm->DeviationPointAngle), std::sin(arm->DeviationPointAngle), 0};
  sPoint arcCentre{}, K{}, direction{};
  double radius = 0, limit = R;
  bool onLine = false;
  if (!ConstructArmDeflectionArcs(&p0, &u, &junction->Location, E, R, SignedDeflection(junction, arm), mm,
                                  &arcCentre, &radius, &K, &direction, &limit, &onLine))
    return false;
  const double h = ArmSamplingStep(junction, arm);
  sPLine curve;
  // With practically no deflection, less than a millimetre, and the points in line there is no arc
  // to draw.
  if (onLine && std::fabs(D) < mm) {
    AppendLineVertices(&p0, &K, h, &curve);
  } else if (arm->TransitionArcRadius > 0 && straight > 0 && D != 0) {
    // The main arc from the deviation point onto a transition arc that
    // ends at K along K's direction.
    const double transition = arm->TransitionArcRadius;
    sPoint transitionCentre{}, mainCentre{}, touch{};
    double mainRadius = 0;
    if (!ConstructDeflectionCircle(junction, arm, transition, &direction, &K, &transitionCentre, &p0, &u, &mainCentre,
                                   &touch, &mainRadius)) {
      DropsPLineVertexList(&curve);
      return false;
    }
    AppendArcVertices(&p0, &touch, &mainCentre, h, &curve, 0, false, 0, false, 0);
    ThinsPLineEndOnArc(&curve, mm, false, true, &mainCentre, std::fabs(mainRadius));
    // The main arc ends at `touch`, and so does the tail that is appended backwards next; dropping
    // it here avoids a double vertex.
    DropsPLineLastVertex(&curve);
    sPLine tail;
    // Sampled from K back to the touching point and then appended in reverse, so the thinning
    // works at the touching point while the finished curve still runs to K.
    AppendArcVertices(&K, &touch, &transitionCentre, h, &tail, 0, false, 0, false, 0);
    ThinsPLineEndOnArc(&tail, mm, false, true, &transitionCentre, transition);
    AppendPolylineVertices(&curve, &tail, false);
    DropsPLineVertexList(&tail);
  } else {
    // One arc from the deviation point to K about the construction's centre,
    // the short way, without a sliver of a last segment.
    AppendArcVertices(&p0, &K, &arcCentre, h, &curve, 0, false, 0, false, 0);
    ThinsPLineEndOnArc(&curve, mm, false, true, &arcCentre, std::fabs(radius));
  }
  sPoint intersect = K;
  // The straight section starts at K, so K is dropped from the curve and written again by the
  // line. The intersect point then moves from K to the end of the straight.
  if (straight > 0 && curve.LastVertex) {
    DropsPLineLastVertex(&curve);
    const sPoint end = sPoint{K.x + straight * direction.x, K.y + straight * direction.y, 0};
    AppendLineVertices(&K, &end, h, &curve);
    intersect = end;
  }
  intersect.z = 0;
  arm->IntersectPoint = intersect;
  // The start run ends with the deviation point, which is also the curve's first vertex.
  DropsPLineLastVertex(&arm->AdjustedAlignment);
  AppendPolylineVertices(&arm->AdjustedAlignment, &curve, true);
  DropsPLineVertexList(&curve);
  arm->CalculationFlags |= kArmApproachMeetsCircle;
  return true;
}

bool CalculateArmApproachPoints(Junction*, JunctionArm*, double, double, sPoint*, const double*) { return false; }

bool AppendArcHalvesRoundCentre(Junction* junction, sPLine* first, sPLine* second, const sPoint* P, const sPoint* Q,
                                const sPoint* C, double t) {
  if (!P || !Q || !C || (!first && !second)) return false;
  const double d = Distance2D(P, Q);
  // P and Q practically coincide: there is no arc to halve. Between 0.0001 and 0.01 the gap is
  // closed by carrying the second line's last point over to the first.
  if (d < 0.0001) return true;
  if (d < 0.01) {
    if (first && second && second->LastVertex) AppendPolylineVertex(first, &second->LastVertex->Point, false);
    return true;
  }
  const double a = CalcAngle(C, P);
  const double b = CalcAngle(C, Q);
  const double sweep = modAngle(b - a);
  const double chord = JunctionLength300mm(junction);
  // Without a given direction it follows the driving side: 1 for convention 2, otherwise -1. Its
  // sign decides on which side of P the middle lies.
  if (std::fabs(t) < 0.0001) t = junction && junction->HostData.DrivingConvention == 2 ? 1.0 : -1.0;
  const double r = (Distance2D(C, P) + Distance2D(C, Q)) / 2.0;
  sPoint middle{};
  VectorEnd(C, r, a + t * std::fabs(sweep / 2.0), &middle);
  middle.z = C->z;
  // Both halves run to the middle, one from P and one from Q. To get one line from P to Q, the
  // second has to be added to the first in reverse.
  if (first) AppendArcVertices(P, &middle, C, chord, first, 0.0, false, 0, false, 0.0);
  if (second) AppendArcVertices(Q, &middle, C, chord, second, 0.0, false, 0, false, 0.0);
  return true;
}

// Looks for a fillet of the radius between the line and a straight segment of the polyline, from
// its last segment backwards, and takes the first that fits. Arcs are passed over.
bool FilletLineAndPolyline(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline, double radius,
                           sPoint* centre, sPoint* onPolyline, sPoint* onLine, sPLineVertex** segment) {
  if (!lineStart || !lineEnd || !polyline || !polyline->LastVertex || !(radius > 0)) return false;
  for (sPLineVertex* v = polyline->LastVertex->Previous; v; v = v->Previous) {
    if (v->Bulge != 0) continue;
    // Fresh copies for each try, because the fillet moves these two points to where the arc
    // touches. The polyline's vertex and the caller's line must not change with them.
    sPoint p2 = v->Next->Point;
    sPoint p3 = *lineStart;
    sPoint c{};
    double start = 0, sweep = 0;
    if (LineFillet(&v->Point, &p2, &p3, lineEnd, radius, &c, &start, &sweep) != 1) continue;
    if (centre) *centre = c;
    if (onPolyline) *onPolyline = p2;
    if (onLine) *onLine = p3;
    if (segment) *segment = v;
    return true;
  }
  return false;
}

// Rounds each corner between two straight segments with an arc of the radius and copies the other
// vertices. The output is emptied first, so it must not be the input. The first and last vertex
// are not rounded, even on a closed line.
bool ArcFilletPolyline(const sPLine* polyline, double radius, sPLine* output) {
  if (!output || sPLine::IsEmpty(polyline) || !(radius > 0)) return false;
  DropsPLineVertexList(output);
  // Each corner's tangent length is bounded by the halves of its segments,
  // so two neighbouring corners never overlap.
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    const sPLineVertex* before = v->Previous;
    const sPLineVertex* after = v->Next;
    if (!before || !after || before->Bulge != 0 || v->Bulge != 0) {
      output->Add(v->x, v->y, v->z, v->Bulge);
      continue;
    }
    const double ax = v->x - before->x, ay = v->y - before->y;
    const double bx = after->x - v->x, by = after->y - v->y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A repeated vertex gives a segment without direction, so the corner cannot be measured and
    // stays sharp.
    if (!(la > 0) || !(lb > 0)) {
      output->Add(v->x, v->y, v->z, 0.0);
      continue;
    }
    // The signed turn at the corner, positive to the left. The arc begins and ends at radius *
    // tan(turn / 2) from it: 90 degrees with a radius of 10 needs 10 on each side, so both
    // segments have to be at least 20 long or the corner stays.
    const double turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    const double tangent = radius * std::tan(std::fabs(turn) / 2);
    if (std::fabs(turn) < 1e-9 || tangent > la / 2 || tangent > lb / 2) {
      output->Add(v->x, v->y, v->z, 0.0);
      continue;
    }
    // One vertex before the corner carries the arc and one after it ends the arc. The bulge is the
    // tangent of a quarter of the turn, 0.414 for 90 degrees to the left and -0.414 to the right.
    output->Add(v->x - ax / la * tangent, v->y - ay / la * tangent, v->z, std::tan(turn / 4));
    output->Add(v->x + bx / lb * tangent, v->y + by / lb * tangent, v->z, 0.0);
  }
  output->Closed = polyline->Closed;
  return true;
}
