// Polyline offsets: the segment-by-segment parallel of a polyline with its
// corners, round joins, loop removal and closure; the offset whose distance
// varies along the polyline; the offset of a section in place and the push of
// the vertices on a circle.
#include "dwg/DWG_PolylineOffsets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineOffsetBoundary.h"
#include "dwg/DWG_PolylineTools.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "lib_dwg.h"
#include "lib_geom.h"

sPLineVertex* NewsPLineVertexIfApart(sPLine* polyline, const sPoint* point, double bulge, double tolerance) {
  if (!polyline || !point) return nullptr;
  sPLineVertex* last = polyline->LastVertex;
  if (tolerance > 0.0 && last && sPointToleranceCheck2D(&last->Point, point, tolerance)) return last;
  sPLineVertex* vertex = sPLine::AppendVertex(polyline, "..\\dwg\\DWG_PolylineOffsets", __LINE__);
  if (!vertex) return nullptr;
  vertex->Point = *point;
  vertex->Bulge = bulge;
  return vertex;
}

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolylineOffsets";

constexpr double kConcentricOffsetCircles = 1e-5;  // offset circles this close in centre are one circle
constexpr double kArcCentreMatch = 1e-4;           // x radius: the minor arc has the wanted centre
constexpr double kLoopEndClearance = 1e-6;         // a loop crossing this close to the run's ends is none
constexpr double kLoopTrimTolerance = 1e-6;        // trimming the arcs at a loop crossing
constexpr double kLineSearchReach = 8.0;           // x tolerance: a line's crossing search gives up beyond
constexpr double kArcSearchReach = 6.0;            // x tolerance: an arc's crossing search gives up beyond
constexpr int32_t kArcSearchSegments = 20;         // ... and after this many segments
constexpr double kBackwardReach = 8.0;             // x tolerance: the backward walk of a loop gives up beyond
constexpr int32_t kBackwardSteps = 20;             // ... after this many steps
constexpr int32_t kLongTail = 100;                 // ... when more vertices than this follow the run
constexpr double kSimplifyPositional = 0.01;
constexpr double kSimplifyArcAltitude = 1.0;
constexpr double kSimplifySine = 1e-4;
constexpr double kClosingRayLength = 100.0;
constexpr double kUnequalOffsets = 1e-4;            // offsets that differ this much cannot share one arc
constexpr double kMostDensifiedPoints = 1000000.0;  // more points than this along one arc is a failure

sPLineVertex* Mutable(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

// At least kOffsetCoincidence apart in plan (compared squared: it is asked
// of every vertex several times).
bool Apart(const sPoint* a, const sPoint* b) {
  return Distance2DSQRD(a, b) >= kOffsetCoincidence * kOffsetCoincidence;
}

sPoint PlanOf(const sPoint& p) { return sPoint{p.x, p.y, 0.0}; }

double PlanDot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }

// Offset results are plan geometry: every vertex made here has z 0.
sPLineVertex* AppendPlan(sPLine* polyline, const sPoint& point, double bulge) {
  sPLineVertex* vertex = sPLine::AppendVertex(polyline, kSource, __LINE__);
  if (!vertex) return nullptr;
  vertex->x = point.x;
  vertex->y = point.y;
  vertex->z = 0.0;
  vertex->Bulge = bulge;
  return vertex;
}

// The next distinct vertex of v, or null when the section ending at `stop`
// ends first: when stop comes before any vertex apart from v, v stands for it.
sPLineVertex* NextDistinctTowards(const sPLineVertex* v, const sPLineVertex* stop) {
  for (const sPLineVertex* w = v->Next; w; w = w->Next) {
    if (Apart(&v->Point, &w->Point)) return Mutable(w);
    if (w == stop) return nullptr;
  }
  return nullptr;
}

// The vertex from which the segment into v's run of coincident vertices
// starts: the last vertex of the run before (v's previous vertex). Inside a
// run the segments have no length; this one survives with its own bulge.
const sPLineVertex* SegmentInto(const sPLineVertex* v) { return v->Previous ? v->Previous : v; }

// The source circle of an arc segment, its radius made positive.
bool SourceCircle(const sPLineVertex* A, const sPLineVertex* B, sPoint* centre, double* radius) {
  if (!CircleFromsPLineSegmentEndPointsAndBulge(&A->Point, &B->Point, A->Bulge, centre, radius)) return false;
  *radius = std::fabs(*radius);
  return true;
}

// How far the point lies off the line (or the circle) of the segment v -> w.
double CarrierDistance(const sPoint* point, const sPLineVertex* v, const sPLineVertex* w) {
  sPoint centre;
  double radius;
  if (SourceCircle(v, w, &centre, &radius)) return std::fabs(Distance2D(point, &centre) - radius);
  const sPoint a = PlanOf(v->Point), b = PlanOf(w->Point), p = PlanOf(*point);
  return ProjectedPointOntoLineDistance(&a, &b, &p);
}

// PolylineSegmentTangentSPoint, its straight case worked out in line: the
// walk asks it at every step.
bool SegmentTangent(const sPoint* start, const sPoint* end, double bulge, bool startPoint, sPoint* tangent) {
  if (!BulgeIsStraight(bulge)) return PolylineSegmentTangentSPoint(start, end, bulge, startPoint, tangent);
  sPoint t{end->x - start->x, end->y - start->y, 0.0};
  sPointNormalize(&t);
  *tangent = t;
  return true;
}

// Of two candidate corners, the one nearer the natural point N (the second on a tie).
sPoint Nearer(const sPoint& i0, const sPoint& i1, const sPoint& n) {
  return Distance2D(&i1, &n) > Distance2D(&i0, &n) ? i0 : i1;
}

// ------------------------------------------------------------ loop runs

// A backward piece of the result, from its start vertex to its end vertex,
// with the offsets in force where it opened and where it closed.
struct LoopRun {
  sPLineVertex* start;
  sPLineVertex* end;
  double startOffset;
  double endOffset;
};

// The runs recorded while walking, and, once the walk is over, an index from
// each result vertex to the run entries that name it, so that a vertex dropped
// by one loop removal is cleared from every later run in constant time.
class LoopRunTable {
 public:
  explicit LoopRunTable(int64_t capacity) { runs_.reserve(static_cast<size_t>(std::max<int64_t>(capacity, 0))); }

  // Called after each step of the walk with the unit tangent at the end of
  // the source piece just offset.
  void Track(const sPLine* result, const sPoint& sourceTangent, double offset) {
    const sPLineVertex* last = result->LastVertex;
    sPLineVertex* previous = last ? last->Previous : nullptr;
    if (!previous) return;
    sPoint tangent;
    if (!SegmentTangent(&previous->Point, &last->Point, previous->Bulge, false, &tangent)) return;
    if (PlanDot(tangent, sourceTangent) < 0.0) {
      if (!open_) {
        open_ = true;
        openStart_ = previous;
        openOffset_ = offset;
      }
    } else if (open_) {
      runs_.push_back(LoopRun{openStart_, previous, openOffset_, offset});
      open_ = false;
    }
  }

  // The walk ended at a corner that could not be made: a run still open
  // ends at the vertex before the result's last.
  void CloseAtWalkEnd(const sPLine* result, double offset) {
    if (!open_) return;
    open_ = false;
    const sPLineVertex* last = result->LastVertex;
    sPLineVertex* previous = last ? last->Previous : nullptr;
    if (previous && previous != openStart_) runs_.push_back(LoopRun{openStart_, previous, openOffset_, offset});
  }

  std::vector<LoopRun>& Runs() { return runs_; }

  // Whether a run recorded or open starts or ends at the vertex.
  bool Names(const sPLineVertex* vertex) const {
    if (open_ && openStart_ == vertex) return true;
    for (const LoopRun& run : runs_)
      if (run.start == vertex || run.end == vertex) return true;
    return false;
  }

  void BuildIndex() {
    index_.clear();
    index_.reserve(runs_.size() * 2);
    for (LoopRun& run : runs_) {
      index_.emplace_back(run.start, &run.start);
      index_.emplace_back(run.end, &run.end);
    }
    std::sort(index_.begin(), index_.end(), [](const Entry& a, const Entry& b) {
      return std::less<const sPLineVertex*>()(a.first, b.first);
    });
  }

  // Every run entry that names the vertex forgets it.
  void Forget(const sPLineVertex* vertex) {
    auto range = std::equal_range(index_.begin(), index_.end(), Entry{vertex, nullptr},
                                  [](const Entry& a, const Entry& b) {
                                    return std::less<const sPLineVertex*>()(a.first, b.first);
                                  });
    for (auto it = range.first; it != range.second; ++it) *it->second = nullptr;
  }

 private:
  using Entry = std::pair<const sPLineVertex*, sPLineVertex**>;
  std::vector<LoopRun> runs_;
  std::vector<Entry> index_;
  bool open_ = false;
  sPLineVertex* openStart_ = nullptr;
  double openOffset_ = 0.0;
};

// A crossing found ahead of a loop: on the segment from H to H'.
struct LoopCrossing {
  sPLineVertex* H;
  sPoint X;
};

struct LoopEnds {
  const sPoint* start;
  const sPoint* end;
  bool Count(const sPoint& x) const {
    return Distance2D(&x, start) > kLoopEndClearance && Distance2D(&x, end) > kLoopEndClearance;
  }
};

// The first crossing of the straight line with a result segment from `from`
// on; after a segment without one the search gives up once it is more than
// 8 tolerances from where it began.
bool FindLineCrossingAfterVertex(const sPLineVertex* from, double tolerance, const sPoint* lineStart,
                                 const sPoint* lineEnd, const LoopEnds& ends, LoopCrossing* crossing) {
  for (const sPLineVertex* s = from; s && s->Next; s = s->Next) {
    const sPLineVertex* t = s->Next;
    if (BulgeIsStraight(s->Bulge)) {
      sPoint x;
      if (Intersect2Lines2D(lineStart, lineEnd, &s->Point, &t->Point, &x) == 2 && ends.Count(x)) {
        *crossing = LoopCrossing{Mutable(s), PlanOf(x)};
        return true;
      }
    } else {
      sPoint centre;
      double radius;
      if (SourceCircle(s, t, &centre, &radius)) {
        sPoint points[2];
        bool onLine[2] = {false, false};
        const int32_t n = IntersectLineAndCircle(lineStart, lineEnd, &centre, radius, points, onLine);
        for (int32_t i = 0; i < n && i < 2; ++i)
          if (onLine[i] && PointLiesOnBulgeArc(&s->Point, &t->Point, s->Bulge, &points[i]) && ends.Count(points[i])) {
            *crossing = LoopCrossing{Mutable(s), PlanOf(points[i])};
            return true;
          }
      }
    }
    if (Distance2D(&s->Point, &from->Point) > kLineSearchReach * tolerance) return false;
  }
  return false;
}

// The same for the arc v -> w; it gives up once more than 20 segments were
// tried and it is more than 6 tolerances from where it began.
bool FindArcCrossingAfterVertex(const sPLineVertex* from, double tolerance, const sPLineVertex* v,
                                const sPLineVertex* w, const LoopEnds& ends, LoopCrossing* crossing) {
  sPoint arcCentre;
  double arcRadius;
  if (!SourceCircle(v, w, &arcCentre, &arcRadius)) return false;
  auto onArc = [&](const sPoint& p) { return PointLiesOnBulgeArc(&v->Point, &w->Point, v->Bulge, &p); };
  int32_t tried = 0;
  for (const sPLineVertex* s = from; s && s->Next; s = s->Next) {
    const sPLineVertex* t = s->Next;
    sPoint points[2];
    if (BulgeIsStraight(s->Bulge)) {
      bool onLine[2] = {false, false};
      const int32_t n = IntersectLineAndCircle(&s->Point, &t->Point, &arcCentre, arcRadius, points, onLine);
      for (int32_t i = 0; i < n && i < 2; ++i)
        if (onLine[i] && onArc(points[i]) && ends.Count(points[i])) {
          *crossing = LoopCrossing{Mutable(s), PlanOf(points[i])};
          return true;
        }
    } else {
      sPoint centre;
      double radius;
      if (SourceCircle(s, t, &centre, &radius)) {
        const int32_t n = IntersectCircleAndCircle(&arcCentre, arcRadius, &centre, radius, points);
        auto onBoth = [&](const sPoint& p) {
          return PointLiesOnBulgeArc(&s->Point, &t->Point, s->Bulge, &p) && ends.Count(p);
        };
        if (n >= 1) {
          if (onArc(points[0])) {
            if (onBoth(points[0])) {
              *crossing = LoopCrossing{Mutable(s), PlanOf(points[0])};
              return true;
            }
          } else if (n == 2 && onArc(points[1]) && onBoth(points[1])) {
            *crossing = LoopCrossing{Mutable(s), PlanOf(points[1])};
            return true;
          }
        }
      }
    }
    ++tried;
    if (tried > kArcSearchSegments && Distance2D(&s->Point, &from->Point) > kArcSearchReach * tolerance) return false;
  }
  return false;
}

// Where the line of the straight piece v -> w, the last before a backward
// run, meets the line of the straight piece that follows the run (from
// runEnd), ahead of v and short of that piece's end, though the two pieces
// themselves do not cross: one ends too early or the other starts too late.
// They meet there instead of through the run; reported as a crossing on the
// piece after the run, so that everything from w up to runEnd goes.
bool MeetBeforeRunEnd(const sPLineVertex* v, const sPLineVertex* w, const sPLineVertex* runEnd, double tolerance,
                      LoopCrossing* crossing) {
  const sPLineVertex* after = runEnd->Next;
  if (!after || !BulgeIsStraight(v->Bulge) || !BulgeIsStraight(runEnd->Bulge)) return false;
  const double ux = w->x - v->x, uy = w->y - v->y;
  const double cx = after->x - runEnd->x, cy = after->y - runEnd->y;
  const double det = ux * cy - uy * cx;
  if (!(std::fabs(det) > 0.0)) return false;
  const double wx = runEnd->x - v->x, wy = runEnd->y - v->y;
  const double t = (wx * cy - wy * cx) / det;  // along v -> w
  const double u = (wx * uy - wy * ux) / det;  // along runEnd -> after, from runEnd
  if (!(t > 0.0 && u < 1.0)) return false;
  const sPoint x{v->x + t * ux, v->y + t * uy, 0.0};
  if (Distance2D(&x, &runEnd->Point) > kLineSearchReach * tolerance) return false;
  *crossing = LoopCrossing{Mutable(runEnd), x};
  return true;
}

// Cuts the loop around one backward run: walking back from the run's start,
// the first segment that crosses the result after the run's end is joined
// straight to that crossing. net receives the vertices dropped less those
// inserted. True when a crossing was found.
bool RemoveOffsetLoop(sPLine* result, sPLineVertex* runStart, sPLineVertex* runEnd, double tolerance,
                      LoopRunTable* table, int32_t* net) {
  *net = 0;
  if (!runStart || !runEnd || runStart == runEnd || !sPLine::VertexBelongs(result, runStart) ||
      !sPLine::VertexBelongs(result, runEnd))
    return false;
  // Only whether more than 100 vertices follow matters.
  int32_t tail = 0;
  for (const sPLineVertex* v = runStart; v && tail <= kLongTail; v = v->Next) ++tail;
  const LoopEnds ends{&runStart->Point, &runEnd->Point};
  sPLineVertex* w = runStart;
  for (int32_t k = 0;; ++k) {
    sPLineVertex* v = w->Previous;
    if (!v) return false;
    if (Distance2D(&v->Point, &runStart->Point) > kBackwardReach * tolerance && tail > kLongTail &&
        k > kBackwardSteps)
      return false;
    LoopCrossing crossing{};
    bool found = BulgeIsStraight(v->Bulge)
                     ? FindLineCrossingAfterVertex(runEnd, tolerance, &v->Point, &w->Point, ends, &crossing)
                     : FindArcCrossingAfterVertex(runEnd, tolerance, v, w, ends, &crossing);
    // The pieces either side of the run need not cross: where one of them
    // stops short of the other's line, they are run on until they meet.
    if (!found && k == 0) found = MeetBeforeRunEnd(v, w, runEnd, tolerance, &crossing);
    if (found) {
      sPLineVertex* H = crossing.H;
      sPLineVertex* after = H->Next;
      double crossingBulge = 0.0;
      if (!BulgeIsStraight(H->Bulge)) {
        double b;
        if (TrimmedBulgeArcBulge(&H->Point, &after->Point, H->Bulge, &crossing.X, &after->Point, &b,
                                 kLoopTrimTolerance))
          crossingBulge = b;
      }
      if (!BulgeIsStraight(v->Bulge)) {
        double b;
        if (TrimmedBulgeArcBulge(&v->Point, &w->Point, v->Bulge, &v->Point, &crossing.X, &b, kLoopTrimTolerance))
          v->Bulge = b;
      }
      for (sPLineVertex* dropped = w; dropped && dropped != after;) {
        sPLineVertex* next = dropped->Next;
        table->Forget(dropped);
        DropsPLineVertex(dropped);
        ++*net;
        dropped = next;
      }
      sPLineVertex* inserted = NewsPLineInsertedVertex(result, v, kSource, __LINE__);
      if (inserted) {
        inserted->x = crossing.X.x;
        inserted->y = crossing.X.y;
        inserted->z = 0.0;
        inserted->Bulge = crossingBulge;
        --*net;
      }
      return true;
    }
    w = v;
  }
}

// ------------------------------------------------------------ variable offsets

struct VariableEntry {
  const sPLineVertex* vertex;
  double offset;
  double cornerRadius;
  int32_t tableIndex;
};

// Values by vertex, found by address; a vertex set twice keeps the value set
// last. One open-addressed table, where a hash map allocated a node for
// every vertex of every offset.
template <typename T>
class VertexValues {
 public:
  void Reserve(size_t count) {
    if (2 * count > slots_.size()) Rehash(2 * count);
  }
  void Set(const sPLineVertex* vertex, T value) {
    if (!vertex) return;
    if (2 * (used_ + 1) > slots_.size()) Rehash(2 * (used_ + 1));
    Slot& slot = slots_[SlotOf(vertex)];
    if (!slot.vertex) {
      slot.vertex = vertex;
      ++used_;
    }
    slot.value = value;
  }
  const T* Find(const sPLineVertex* vertex) const {
    if (!vertex || slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotOf(vertex)];
    return slot.vertex ? &slot.value : nullptr;
  }

 private:
  // Plain data: a new table is zeroed in one sweep (value-initialised,
  // every slot empty).
  struct Slot {
    const sPLineVertex* vertex;
    T value;
  };
  // The slot holding the vertex, or the empty slot where it would go.
  size_t SlotOf(const sPLineVertex* vertex) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(vertex));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    const size_t mask = slots_.size() - 1;
    for (size_t at = static_cast<size_t>(h) & mask;; at = (at + 1) & mask)
      if (!slots_[at].vertex || slots_[at].vertex == vertex) return at;
  }
  void Rehash(size_t least) {
    size_t size = 16;
    while (size < least) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.vertex) slots_[SlotOf(slot.vertex)] = slot;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

struct VariableOffsetContext {
  const sPLine* source = nullptr;
  std::vector<VariableEntry> ordered;  // the table in polyline order
  VertexValues<double> offsets;
  std::unordered_map<const sPLineVertex*, std::vector<int32_t>> filletsAt;  // entries asking for a corner radius

  double OffsetAt(const sPLineVertex* vertex) const {
    const double* offset = offsets.Find(vertex);
    return offset ? *offset : 0.0;
  }
};

// The bulge of the offset of the arc A -> B (|bulge| <= 1, or equal offsets)
// from P0 to P1: the arc through both and through the source arc's mid point
// pushed out by the mean offset.
bool VariableOffsetArcBulge(const sPLineVertex* A, const sPLineVertex* B, double offsetA, double offsetB,
                            const sPoint* P0, const sPoint* P1, double* bulge) {
  if (std::fabs(A->Bulge) > 1.0 && std::fabs(offsetA - offsetB) >= kUnequalOffsets) return false;
  sPoint mid, normal;
  LineMidPointAndNormal2D(P0, P1, &mid, &normal);
  sPoint centre;
  double radius;
  if (!SourceCircle(A, B, &centre, &radius)) return false;
  const double reach = A->Bulge > 0.0 ? radius : -radius;
  const sPoint far{mid.x + reach * normal.x, mid.y + reach * normal.y, 0.0};
  sPoint points[2];
  bool onLine[2] = {false, false};
  const int32_t n = IntersectLineAndCircle(&mid, &far, &centre, radius, points, onLine);
  if (n <= 0) return false;
  sPoint chosen = points[0];
  if (n == 2) {
    if (onLine[0] != onLine[1])
      chosen = onLine[0] ? points[0] : points[1];
    else
      chosen = Distance2D(&points[1], P0) < Distance2D(&points[0], P0) ? points[1] : points[0];
  }
  const double mean = (std::fabs(offsetA) + std::fabs(offsetB)) / 2.0;
  const double reached = (offsetA + offsetB) * A->Bulge < 0.0 ? radius - mean : radius + mean;
  const sPoint through{centre.x + (chosen.x - centre.x) * reached / radius,
                       centre.y + (chosen.y - centre.y) * reached / radius, 0.0};
  return ThreePointArcBulgeValue(P0, &through, P1, bulge);
}

// Points along the offset of the arc A -> B from P0 towards P1, one per
// length unit of source arc, each pushed out by the offset interpolated along
// the arc; appended straight. False when the arc cannot be measured or would
// take more than a million points (an arc given in internal units); added
// counts the points appended either way.
bool DensifyVariableOffsetArc(sPLine* result, const sPLineVertex* A, const sPLineVertex* B, double offsetA,
                              double offsetB, const sPoint* P0, const sPoint* P1, int64_t* added) {
  *added = 0;
  sPoint centre;
  double radius;
  if (!SourceCircle(A, B, &centre, &radius)) return false;
  sPoint from, to;
  if (!ProjectedPointOntoBulgeArc(&A->Point, &B->Point, A->Bulge, P0, &from) ||
      !ProjectedPointOntoBulgeArc(&A->Point, &B->Point, A->Bulge, P1, &to))
    return false;
  double sweep = ArcPointAngle(&from, &centre, &to);
  if (A->Bulge < 0.0) sweep = kTwoPi - sweep;
  const double count = std::trunc(sweep * radius);
  if (!(count <= kMostDensifiedPoints)) return false;
  if (count <= 0.0) return true;
  const auto k = static_cast<int64_t>(count);
  const double direction = A->Bulge > 0.0 ? 1.0 : -1.0;
  for (int64_t i = 1; i <= k; ++i) {
    const double step = static_cast<double>(i);
    sPoint onArc;
    if (!EvalArc2D(&from, radius, &centre, direction * step / radius, &onArc)) return false;
    const double offset = offsetA + step * (offsetB - offsetA) / count;
    const double reached = A->Bulge > 0.0 ? radius + offset : radius - offset;
    const sPoint point{centre.x + (onArc.x - centre.x) * reached / radius,
                       centre.y + (onArc.y - centre.y) * reached / radius, 0.0};
    if (!AppendPlan(result, point, 0.0)) return false;
    ++*added;
  }
  return true;
}

// ------------------------------------------------------------ the walk

struct OffsetSpec {
  const sPLineVertex* first;  // the walk runs from here ...
  const sPLineVertex* last;   // ... to here
  double distance;            // the constant distance
  const VariableOffsetContext* variable;  // per-vertex distances instead, or null
  bool removeLoops;

  double At(const sPLineVertex* vertex) const { return variable ? variable->OffsetAt(vertex) : distance; }
};

// A result vertex that is to be filleted once the offset is complete.
struct FilletRecord {
  sPLineVertex* vertex;
  double radius;
  int32_t tableIndex;
};

// Recorded corners are marked through their user pointer, so that a vertex
// dropped and its memory handed out again is never taken for the corner.
const char kFilletMark = 0;
void* FilletMark() { return const_cast<char*>(&kFilletMark); }

struct WalkCounts {
  int64_t distinct = 0;
  int64_t joins = 0;
  int64_t densified = 0;
  int64_t removed = 0;
  bool failed = false;  // the end arc could not be offset
  // Where the walk cannot vouch that the offset keeps its distance from the
  // source (a loop cut at a crossing, a backward piece dropped or an end
  // piece gone where the source bends away from the offset side, a mitre
  // reaching past a segment beside it other than round a convex stretch),
  // the offset is taken as the boundary of the swept region instead.
  bool sharp = false;
};

// Whether the polyline, going from direction u to direction w, turns towards
// the offset side (right for a positive distance): the offset lies inside the
// bend there.
bool TurnsTowardOffset(const sPoint& u, const sPoint& w, double distance) {
  return (u.x * w.y - u.y * w.x) * distance < 0.0;
}

// The chord direction of the straight segment a -> b.
sPoint ChordOf(const sPLineVertex* a, const sPLineVertex* b) { return sPoint{b->x - a->x, b->y - a->y, 0.0}; }

// Whether going from direction u to direction w keeps on the same line,
// within the sine given: a vertex there is no corner at all.
bool RunsStraightOn(const sPoint& u, const sPoint& w, double sine) {
  const double cross = u.x * w.y - u.y * w.x;
  return PlanDot(u, w) > 0.0 && std::fabs(cross) <= sine * std::sqrt(PlanDot(u, u) * PlanDot(w, w));
}

// Turns towards the offset side, or keeps exactly straight on. Only exactly:
// where two pieces are parallel but for rounding, the corner between them
// is placed by that rounding, and a piece that seems to run backwards there
// may not.
bool BendsTowardOrStraight(const sPoint& u, const sPoint& w, double distance) {
  return TurnsTowardOffset(u, w, distance) || RunsStraightOn(u, w, 0.0);
}

// A corner that turns by less than this sine is straight on for a mitre's
// reach: it cannot bend the stretch back on itself.
constexpr double kMitreStraightSine = 1e-9;

// A mitre at B reaching further (reach, along the pieces) than a segment
// beside it is long is harmless where every corner it reaches past also
// turns away from the offset side (or keeps straight on) and the corners
// together turn less than a right angle: the offset runs round the outside
// of a convex stretch there, which no other part of it comes back to. Only
// plain straight segments qualify; an arc or a run of coincident vertices
// within reach leaves the question open (false). An end of the section
// within reach ends the search that way: the offset has nothing beyond it
// for the mitre to reach across.
bool MitreStaysClear(const sPLineVertex* first, const sPLineVertex* last, const sPLineVertex* segment,
                     const sPLineVertex* B, const sPLineVertex* C, double reach, double distance) {
  const sPoint in = ChordOf(segment, B), out = ChordOf(B, C);
  if (segment != B->Previous || C != B->Next) return false;
  double turned = std::fabs(std::atan2(in.x * out.y - in.y * out.x, PlanDot(in, out)));
  // A corner of two lines that are parallel but for rounding is placed by
  // that rounding, anywhere along them: its reach must be the mitre's own.
  constexpr double kMitreAgreement = 1e-6;
  if (!(std::fabs(reach - std::fabs(distance) * std::tan(turned / 2.0)) <= kMitreAgreement * std::fabs(distance)))
    return false;
  // Corners ahead, from C on, while the reach passes them.
  double along = std::sqrt(PlanDot(out, out));
  sPoint chord = out;
  for (const sPLineVertex* X = C; along < reach;) {
    if (X == last) break;
    const sPLineVertex* Y = X->Next;
    if (!Y || !BulgeIsStraight(X->Bulge) || !Apart(&X->Point, &Y->Point)) return false;
    const sPoint next = ChordOf(X, Y);
    if (TurnsTowardOffset(chord, next, distance) && !RunsStraightOn(chord, next, kMitreStraightSine)) return false;
    turned += std::fabs(std::atan2(chord.x * next.y - chord.y * next.x, PlanDot(chord, next)));
    along += std::sqrt(PlanDot(next, next));
    chord = next;
    X = Y;
  }
  // Corners behind, from the segment's start back.
  along = std::sqrt(PlanDot(in, in));
  chord = in;
  for (const sPLineVertex* X = segment; along < reach;) {
    if (X == first) break;
    const sPLineVertex* W = X->Previous;
    if (!W || !BulgeIsStraight(W->Bulge) || !Apart(&W->Point, &X->Point)) return false;
    const sPoint before = ChordOf(W, X);
    if (TurnsTowardOffset(before, chord, distance) && !RunsStraightOn(before, chord, kMitreStraightSine)) return false;
    turned += std::fabs(std::atan2(before.x * chord.y - before.y * chord.x, PlanDot(before, chord)));
    along += std::sqrt(PlanDot(before, before));
    chord = before;
    X = W;
  }
  return turned < kHalfPi;
}

// The right-hand normal of a direction, of the same length (as
// VectorNormal2D, unnormalised, on the right-hand side).
sPoint RightNormal(const sPoint& t) { return sPoint{t.y, -t.x, 0.0}; }

// The offset line of the straight segment A -> B of unit tangent t.
void OffsetLineAlong(const sPLineVertex* A, const sPLineVertex* B, const sPoint& t, double distance, sPoint line[2]) {
  const sPoint normal = RightNormal(t);
  line[0] = sPoint{A->x + distance * normal.x, A->y + distance * normal.y, 0.0};
  line[1] = sPoint{B->x + distance * normal.x, B->y + distance * normal.y, 0.0};
}

// The unit tangents of the source's last few straight segments. The walk
// asks for each again and again: a segment's offset line is made at both of
// its corners, and its direction is asked at its end. Kept by the segment's
// vertices, which stay as they are while a walk reads them; an arc's tangent
// depends on the end and is not kept.
class SourceTangents {
 public:
  bool Tangent(const sPLineVertex* A, const sPLineVertex* B, bool startPoint, sPoint* tangent) {
    if (!BulgeIsStraight(A->Bulge))
      return PolylineSegmentTangentSPoint(&A->Point, &B->Point, A->Bulge, startPoint, tangent);
    // The latest first: mostly the walk asks for the segment it kept last.
    for (size_t back = 1; back <= kept_.size(); ++back) {
      const Kept& kept = kept_[(next_ + kept_.size() - back) % kept_.size()];
      if (kept.a == A && kept.b == B) {
        *tangent = kept.tangent;
        return true;
      }
    }
    return Keep(A, B, startPoint, tangent);
  }
  // As OffsetLineSegment; tangent, where given, receives the segment's unit
  // tangent. ahead: the segment is the one after the walk's corner, not yet
  // asked for, and is kept without a search.
  bool OffsetLine(const sPLineVertex* A, const sPLineVertex* B, double distance, sPoint line[2],
                  sPoint* tangent = nullptr, bool ahead = false) {
    if (!A || !B || !BulgeIsStraight(A->Bulge) || !Apart(&A->Point, &B->Point)) return false;
    sPoint t;
    if (!(ahead ? Keep(A, B, true, &t) : Tangent(A, B, true, &t))) return false;
    OffsetLineAlong(A, B, t, distance, line);
    if (tangent) *tangent = t;
    return true;
  }

 private:
  struct Kept {
    const sPLineVertex* a = nullptr;
    const sPLineVertex* b = nullptr;
    sPoint tangent{};
  };
  // The tangent of a straight segment, made and kept.
  bool Keep(const sPLineVertex* A, const sPLineVertex* B, bool startPoint, sPoint* tangent) {
    if (!SegmentTangent(&A->Point, &B->Point, A->Bulge, startPoint, tangent)) return false;
    kept_[next_] = Kept{A, B, *tangent};
    next_ = (next_ + 1) % kept_.size();
    return true;
  }
  std::array<Kept, 4> kept_{};
  size_t next_ = 0;
};

// A straight piece of the result: the vertex it starts at and the source
// segment it offsets (from null for a piece that is no straight offset).
struct StraightPiece {
  sPLineVertex* vertex;
  const sPLineVertex* from;
  const sPLineVertex* to;
};

// The unit tangent of the straight source segment from -> to, where the
// walk has it at hand (the one SourceTangents gives).
struct KnownTangent {
  const sPLineVertex* from;
  const sPLineVertex* to;
  sPoint tangent;
};

// The corner P about to end the result, on the offset line next of the
// next straight piece (the offset of a segment of chord nextChord): while
// the piece that P would end runs backwards (its source segment is shorter
// than the corners at its ends cut away), that piece goes and the one before
// it meets the next piece's line instead. That holds where the source bends
// towards the offset side at both ends of the piece that goes; elsewhere a
// piece further on may be the one to go, and counts->sharp is set.
void DropBackwardStraightPieces(sPLine* result, std::vector<StraightPiece>* pieces, const LoopRunTable& runs,
                                double distance, const sPoint& nextChord, const sPoint next[2], sPoint* P,
                                WalkCounts* counts, SourceTangents* tangents, const KnownTangent& known) {
  while (pieces->size() >= 2) {
    const StraightPiece top = pieces->back();
    const StraightPiece& below = (*pieces)[pieces->size() - 2];
    if (!top.from || !BulgeIsStraight(top.from->Bulge) || top.vertex != result->LastVertex || !below.from ||
        !BulgeIsStraight(below.from->Bulge) || runs.Names(top.vertex))
      return;
    sPoint tangent;
    if (top.from == known.from && top.to == known.to)
      tangent = known.tangent;
    else if (!tangents->Tangent(top.from, top.to, true, &tangent))
      return;
    const sPoint along{P->x - top.vertex->x, P->y - top.vertex->y, 0.0};
    if (PlanDot(along, tangent) >= 0.0) return;
    sPoint b[2], meet;
    if (!tangents->OffsetLine(below.from, below.to, distance, b) ||
        !CrossingOf2Lines2D(b, next, &meet))
      return;
    const sPoint dropped = ChordOf(top.from, top.to);
    // A piece that keeps straight on from its neighbour is one segment with
    // it: dropping it moves nothing.
    if (!BendsTowardOrStraight(ChordOf(below.from, below.to), dropped, distance) ||
        !BendsTowardOrStraight(dropped, nextChord, distance))
      counts->sharp = true;
    DropsPLineVertex(top.vertex);
    pieces->pop_back();
    ++counts->removed;
    *P = PlanOf(meet);
  }
}

// What a join makes on its way that the walk would otherwise make again: the
// unit tangent at the end of A -> B, and the offset line of the piece after
// the corner where that piece is straight.
// The next piece's unit tangent goes with it: that piece is the next join's
// first.
struct JoinMade {
  sPoint endTangent{};
  sPoint nextLine[2]{};
  sPoint nextTangent{};
  bool nextStraight = false;
};

bool JoinAtVertex(const sPLineVertex* A, const sPLineVertex* B, const sPLineVertex* C, double distance,
                  sOffsetCorner* corner, SourceTangents* tangents, const sPoint* tangentIn, JoinMade* made);

// Steps 4 to 10 of an offset: the walk with its corners and joins, the end
// point, loop removal, reversed ends and the vertex-count check. False for
// fewer than two distinct vertices (the result then empty) and when the count
// check fails (the result keeps what was built).
bool BuildOffset(sPLine* result, const OffsetSpec& spec, std::vector<FilletRecord>* fillets, bool* sharp) {
  if (sharp) *sharp = false;
  WalkCounts counts;
  // The first vertex of the last run of coincident vertices, and of the run
  // before it.
  const sPLineVertex* lastRun = spec.first;
  const sPLineVertex* runBeforeLast = nullptr;
  for (const sPLineVertex* v = spec.first; v;) {
    ++counts.distinct;
    runBeforeLast = v == spec.first ? nullptr : lastRun;
    lastRun = v;
    if (v == spec.last) break;
    v = NextDistinctTowards(v, spec.last);
  }
  const sPLineVertex* second = NextDistinctTowards(spec.first, spec.last);
  sPoint normal;
  if (!second || !PolylineSegmentNormal(SegmentInto(second), second, true, true, &normal)) return false;
  const double firstOffset = spec.At(spec.first);
  sPoint current{spec.first->x + firstOffset * normal.x, spec.first->y + firstOffset * normal.y, 0.0};
  if (!AppendPlan(result, current, 0.0)) return false;

  LoopRunTable runs(spec.removeLoops ? counts.distinct : 0);
  SourceTangents tangents;
  // With loops removed, a straight piece that runs backwards goes at once
  // (constant distances only).
  const bool settle = spec.removeLoops && !spec.variable;
  std::vector<StraightPiece> pieces;
  if (settle) pieces.push_back(StraightPiece{result->LastVertex, SegmentInto(second), second});
  // The chord of the segment into the corner and its length squared, handed
  // on from the step before.
  sPoint chordIn = ChordOf(SegmentInto(second), second);
  double lengthIn = chordIn.x * chordIn.x + chordIn.y * chordIn.y;
  // The unit tangent of the straight segment into the corner, from the join before.
  sPoint nextTangent{0.0, 0.0, 0.0};
  const sPoint* tangentIn = nullptr;
  // The distance at the vertex the step before was at.
  const sPLineVertex* offsetKnownAt = nullptr;
  double offsetKnown = 0.0;
  for (const sPLineVertex *A = spec.first, *B = second; A && B;) {
    const sPoint previous = current;
    // The segment that leaves A's run: from its last vertex, with that
    // vertex's bulge; the segments inside the run have no length and vanish.
    const sPLineVertex* segment = SegmentInto(B);
    // The segment into B mostly starts at the vertex the step before was at.
    const double offsetA = segment == offsetKnownAt ? offsetKnown : spec.At(segment);
    const double offsetB = spec.At(B);
    offsetKnownAt = B;
    offsetKnown = offsetB;
    sOffsetCorner corner{};
    const sPLineVertex* C = B == spec.last ? nullptr : NextDistinctTowards(B, spec.last);
    if (!C) break;  // B is the last: the end point follows
    JoinMade made;
    if (!JoinAtVertex(segment, B, C, offsetB, &corner, &tangents, tangentIn, &made)) {
      if (spec.removeLoops) runs.CloseAtWalkEnd(result, offsetA);
      break;
    }
    if (!BulgeIsStraight(segment->Bulge)) {
      double bulge = 0.0;
      if (!spec.variable) {
        if (corner.R1 != 0.0 && OffsetArcBulge(segment, &corner.C1, &previous, &corner.P, corner.R1, &bulge)) {
          result->LastVertex->Bulge = bulge;
          if (std::fabs(std::fabs(segment->Bulge) - std::fabs(bulge)) > kPi) break;
        }
      } else if (std::fabs(segment->Bulge) > 1.0) {
        int64_t added = 0;
        const bool densified =
            DensifyVariableOffsetArc(result, segment, B, offsetA, offsetB, &previous, &corner.P, &added);
        counts.densified += added;
        if (!densified) break;
      } else {
        if (!VariableOffsetArcBulge(segment, B, offsetA, offsetB, &previous, &corner.P, &bulge)) break;
        result->LastVertex->Bulge = bulge;
        if (std::fabs(std::fabs(segment->Bulge) - std::fabs(bulge)) > kPi) break;
      }
    }
    const sPLineVertex* following = SegmentInto(C);  // the segment after the corner starts here
    if (settle) {
      const sPoint chordOut = ChordOf(following, C);
      const double lengthOut = chordOut.x * chordOut.x + chordOut.y * chordOut.y;
      if (!corner.join && BulgeIsStraight(segment->Bulge) && BulgeIsStraight(following->Bulge)) {
        // A mitre that runs on past the length of a segment beside it (a
        // sharp outside corner) can reach across other parts of the offset.
        const double reach = Distance2DSQRD(&corner.P, &B->Point) - offsetB * offsetB;
        if (!TurnsTowardOffset(chordIn, chordOut, offsetB) && reach > std::fmin(lengthIn, lengthOut) &&
            !MitreStaysClear(spec.first, spec.last, segment, B, C, std::sqrt(reach), offsetB))
          counts.sharp = true;
        // The join made the offset line of the straight piece after the
        // corner, and the tangent of the one into it.
        const KnownTangent into{segment, B, made.endTangent};
        DropBackwardStraightPieces(result, &pieces, runs, offsetB, chordOut, made.nextLine, &corner.P, &counts,
                                   &tangents, into);
      }
      chordIn = chordOut;
      lengthIn = lengthOut;
    }
    sPLineVertex* cornerVertex = AppendPlan(result, corner.P, 0.0);
    if (!cornerVertex) break;
    current = corner.P;
    if (settle) pieces.push_back(StraightPiece{cornerVertex, corner.join ? nullptr : following, C});
    if (fillets && spec.variable && !spec.variable->filletsAt.empty()) {
      const auto it = spec.variable->filletsAt.find(A);
      if (it != spec.variable->filletsAt.end()) {
        cornerVertex->UserPtr = FilletMark();
        for (int32_t entry : it->second)
          fillets->push_back(
              FilletRecord{cornerVertex, spec.variable->ordered[static_cast<size_t>(entry)].cornerRadius,
                           spec.variable->ordered[static_cast<size_t>(entry)].tableIndex});
      }
    }
    const sPoint endTangent = made.endTangent;
    if (corner.join) {
      double bulge = 0.0;
      const sPoint pivot = PlanOf(corner.pivot);
      if (OffsetJoinArcBulge(&corner.P, &corner.Q, &pivot, &endTangent, &bulge)) {
        cornerVertex->Bulge = bulge;
        if (sPLineVertex* q = AppendPlan(result, corner.Q, 0.0)) {
          ++counts.joins;
          current = corner.Q;
          if (settle) pieces.push_back(StraightPiece{q, following, C});
        }
      }
    }
    if (spec.removeLoops) {
      // The piece now ending the result offsets A -> B, or, where backward
      // pieces went, an earlier segment.
      sPoint tangent = endTangent;
      if (settle && !corner.join && pieces.size() >= 2) {
        const StraightPiece& ending = pieces[pieces.size() - 2];
        // Mostly the piece offsets the straight A -> B still: its tangent is
        // at hand.
        const bool intoCorner = ending.from == segment && ending.to == B && BulgeIsStraight(segment->Bulge);
        if (ending.from && ending.to && !intoCorner) tangents.Tangent(ending.from, ending.to, false, &tangent);
      }
      runs.Track(result, tangent, offsetA);
    }
    // The piece after this corner is the next one's first.
    nextTangent = made.nextTangent;
    tangentIn = made.nextStraight ? &nextTangent : nullptr;
    A = B;
    B = C;
  }

  // The end point, from the last segment that has a length: the one into the
  // last run of coincident vertices.
  const sPLineVertex* S = spec.last;
  const sPLineVertex* before = lastRun != spec.first ? SegmentInto(lastRun) : nullptr;
  if (before && PolylineSegmentNormal(before, lastRun, false, true, &normal)) {
    const double offsetS = spec.At(S);
    const sPoint end{S->x + offsetS * normal.x, S->y + offsetS * normal.y, 0.0};
    if (!BulgeIsStraight(before->Bulge) && result->LastVertex) {
      const sPoint from = result->LastVertex->Point;
      if (!spec.variable) {
        sPoint centre;
        double radius, bulge;
        // An end arc offset past its centre has no offset: a straight
        // stand-in would be a wrong result.
        if (!OffsetArcSegmentCircle(before, lastRun, offsetS, &centre, &radius))
          counts.failed = true;
        else if (OffsetArcBulge(before, &centre, &from, &end, radius, &bulge))
          result->LastVertex->Bulge = bulge;
      } else {
        const double offsetBefore = spec.At(before);
        if (std::fabs(before->Bulge) > 1.0) {
          int64_t added = 0;
          if (!DensifyVariableOffsetArc(result, before, lastRun, offsetBefore, offsetS, &from, &end, &added))
            counts.failed = true;
          counts.densified += added;
        } else {
          double bulge;
          if (VariableOffsetArcBulge(before, lastRun, offsetBefore, offsetS, &from, &end, &bulge))
            result->LastVertex->Bulge = bulge;
          else
            counts.failed = true;
        }
      }
    }
    AppendPlan(result, end, 0.0);
    // A backward run just before the end closes at the end's piece.
    sPoint endTangent{0.0, 0.0, 0.0};
    if (spec.removeLoops && PolylineSegmentTangent(before, lastRun, false, &endTangent))
      runs.Track(result, endTangent, offsetS);
  }

  if (spec.removeLoops) {
    // A cut loop is vouched for by nothing but its crossing.
    if (!runs.Runs().empty()) counts.sharp = true;
    runs.BuildIndex();
    for (LoopRun& run : runs.Runs()) {
      if (!run.start || !run.end) continue;
      const double tolerance =
          spec.variable ? std::fabs((run.startOffset + run.endOffset) / 2.0) : std::fabs(spec.distance);
      int32_t net = 0;
      const bool cut = RemoveOffsetLoop(result, run.start, run.end, tolerance, &runs, &net);
      counts.removed += net;
      // A variable offset drops a straight backward run that no crossing cuts off.
      if (!cut && spec.variable && run.start && run.end && sPLine::VertexBelongs(result, run.start) &&
          sPLine::VertexBelongs(result, run.end) && CountsPLineArcSegments(run.start, run.end) == 0) {
        sPLineVertex* stop = run.end;
        bool reached = false;
        for (const sPLineVertex* v = run.start->Next; v; v = v->Next)
          if (v == stop) reached = true;
        if (reached) {
          for (sPLineVertex* v = run.start->Next; v;) {
            sPLineVertex* next = v->Next;
            const bool wasEnd = v == stop;
            runs.Forget(v);
            if (DropsPLineVertexChecked(result, v)) ++counts.removed;
            if (wasEnd) break;
            v = next;
          }
        }
      }
    }
  }

  const int32_t droppedEnds = DropReversedOffsetEnds(result, spec.first, spec.last);
  counts.removed += droppedEnds;
  if (droppedEnds > 0 && spec.removeLoops) {
    // An end piece that ran backwards went: right where the source bends
    // towards the offset side next to that end.
    const sPLineVertex* third = second ? NextDistinctTowards(second, spec.last) : nullptr;
    const bool startBends = !third || TurnsTowardOffset(ChordOf(SegmentInto(second), second),
                                                        ChordOf(SegmentInto(third), third), spec.distance);
    const bool endBends = !runBeforeLast || runBeforeLast == spec.first ||
                          TurnsTowardOffset(ChordOf(SegmentInto(runBeforeLast), runBeforeLast),
                                            ChordOf(SegmentInto(lastRun), lastRun), spec.distance);
    if (!startBends || !endBends) counts.sharp = true;
  }
  if (sharp) *sharp = counts.sharp;
  const int64_t expected = counts.distinct + counts.joins + counts.densified - counts.removed;
  // Both end pieces gone from a polyline of two segments leave a point: no
  // offset.
  return !counts.failed && expected == sPLine::Vertexes(result) && expected >= 2;
}

}  // namespace

// ------------------------------------------------------------ vertex helpers

sPLineVertex* NextDistinctsPLineVertex(const sPLineVertex* vertex) {
  if (!vertex) return nullptr;
  for (const sPLineVertex* w = vertex->Next; w; w = w->Next)
    if (Apart(&vertex->Point, &w->Point)) return Mutable(w);
  return nullptr;
}

sPLineVertex* PreviousDistinctsPLineVertex(const sPLineVertex* vertex) {
  if (!vertex) return nullptr;
  for (const sPLineVertex* w = vertex->Previous; w; w = w->Previous)
    if (Apart(&vertex->Point, &w->Point)) return Mutable(w);
  return nullptr;
}

// ------------------------------------------------------------ offset pieces

bool OffsetLineSegment(const sPLineVertex* A, const sPLineVertex* B, double distance, sPoint* start, sPoint* end) {
  if (!A || !B || !start || !end || !BulgeIsStraight(A->Bulge) || !Apart(&A->Point, &B->Point)) return false;
  sPoint normal;
  if (!PolylineSegmentNormal(A, B, true, true, &normal)) return false;
  *start = sPoint{A->x + distance * normal.x, A->y + distance * normal.y, 0.0};
  *end = sPoint{B->x + distance * normal.x, B->y + distance * normal.y, 0.0};
  return true;
}

bool OffsetArcSegmentCircle(const sPLineVertex* A, const sPLineVertex* B, double distance, sPoint* centre,
                            double* radius) {
  if (!A || !B || !centre || !radius || BulgeIsStraight(A->Bulge)) return false;
  sPoint c;
  double r;
  if (!SourceCircle(A, B, &c, &r)) return false;
  const double offsetRadius = A->Bulge > 0.0 ? r + distance : r - distance;
  if (!(offsetRadius >= 0.0)) return false;
  *centre = PlanOf(c);
  *radius = offsetRadius;
  return true;
}

bool OffsetArcBulge(const sPLineVertex* A, const sPoint* centre, const sPoint* start, const sPoint* end,
                    double radius, double* bulge) {
  if (!A || !centre || !start || !end || !bulge || !(radius > 0.0)) return false;
  double minor = 0.0, major = 0.0;
  if (!BulgeFrom2PointsAndRadius(&minor, &major, start, end, radius)) return false;
  const double sign = A->Bulge > 0.0 ? 1.0 : -1.0;
  double chosen = sign * minor;
  sPoint minorCentre;
  double minorRadius = 0.0;
  // A minor arc too flat for a circle is the one: its centre is beyond
  // checking, and the major arc would be nearly the whole circle.
  if (!BulgeIsStraight(chosen) &&
      (!CircleFromsPLineSegmentEndPointsAndBulge(start, end, chosen, &minorCentre, &minorRadius) ||
       Distance2D(&minorCentre, centre) > kArcCentreMatch * std::fabs(minorRadius)))
    chosen = sign * major;
  if (!std::isfinite(chosen)) return false;
  *bulge = chosen;
  return true;
}

bool OffsetJoinArcBulge(const sPoint* P, const sPoint* Q, const sPoint* C, const sPoint* T, double* bulge) {
  if (!P || !Q || !C || !T || !bulge) return false;
  const sPoint p = PlanOf(*P), q = PlanOf(*Q), c = PlanOf(*C);
  const double R = Distance2D(&p, &c);
  const double h = ProjectedPointOntoLineDistance(&p, &q, &c);
  const double sagitta = R - h;
  const double chord = Distance2D(&q, &p);
  if (!(R > 0.0 && sagitta > 0.0 && chord > 0.0)) return false;
  double b = 2.0 * sagitta / chord;
  const double cross = (p.x - c.x) * (q.y - p.y) - (p.y - c.y) * (q.x - p.x);
  if (cross < 0.0) b = -b;
  // A join that would run against the travel is the other arc of the circle.
  if (T->x * (q.x - c.x) + T->y * (q.y - c.y) < 0.0) b = -std::tan((kTwoPi - 4.0 * std::atan(b)) / 4.0);
  *bulge = b;
  return true;
}

bool OffsetVertexJoin(const sPLineVertex* A, const sPLineVertex* B, double distance, sOffsetCorner* corner) {
  SourceTangents tangents;
  return JoinAtVertex(A, B, nullptr, distance, corner, &tangents, nullptr, nullptr);
}

namespace {

// Where an offset line meets an offset circle. The line-circle intersection
// calls a line a tangent within a band that shrinks with the line's length
// squared: a short line (a few centimetres after a simplified arc) that
// leaves a large circle at a slight kink comes back as a tangent, its foot
// the circle's radius times the kink away from the corner. A corner there
// runs the offset arc on past the line's end (a backward piece, or an arc
// turned nearly the whole circle). A true tangent touches at the natural
// corner; a tangent that does not is judged again with the line drawn as
// long as the circle is wide.
int32_t MeetOffsetCircle(const sPoint line[2], const sPoint* centre, double radius, const sPoint& natural,
                         sPoint points[2], bool onLine[2]) {
  const int32_t n = IntersectLineAndCircle(&line[0], &line[1], centre, radius, points, onLine);
  if (n != 1 || Distance2D(&points[0], &natural) < kOffsetCoincidence) return n;
  const double length = Distance2D(&line[0], &line[1]);
  if (!(length > 0.0) || !(length < 2.0 * radius)) return n;
  const double scale = 2.0 * radius / length;
  const sPoint end{line[0].x + scale * (line[1].x - line[0].x), line[0].y + scale * (line[1].y - line[0].y),
                   line[0].z};
  const int32_t m = IntersectLineAndCircle(&line[0], &end, centre, radius, points, nullptr);
  for (int32_t i = 0; i < m; ++i) onLine[i] = sPointIsOnFiniteLine(&line[0], &line[1], &points[i]);
  return m;
}

// C is B's next distinct vertex where the caller has it (null: found here);
// tangentIn the unit tangent of a straight A -> B where the caller has it;
// made, where given, receives what the join made on its way.
bool JoinAtVertex(const sPLineVertex* A, const sPLineVertex* B, const sPLineVertex* C, double distance,
                  sOffsetCorner* corner, SourceTangents* tangents, const sPoint* tangentIn, JoinMade* made) {
  if (!A || !B || !corner) return false;
  corner->R1 = corner->R2 = 0.0;
  corner->C1 = corner->C2 = sPoint{0.0, 0.0, 0.0};
  corner->join = false;
  if (!C) C = NextDistinctsPLineVertex(B);
  if (!C) return false;
  // The second piece leaves B's run from its last vertex.
  const sPLineVertex* R = C->Previous;
  const bool arc1 = !BulgeIsStraight(A->Bulge);
  const bool arc2 = !BulgeIsStraight(R->Bulge);
  sPoint line1[2], line2[2];
  // A straight segment's tangent is the same at both ends: found once, it
  // makes the offset line and the normal at B.
  sPoint endTangent, nextTangent;
  if (arc1) {
    if (!OffsetArcSegmentCircle(A, B, distance, &corner->C1, &corner->R1)) return false;
  } else {
    if (!Apart(&A->Point, &B->Point)) return false;
    if (tangentIn)
      endTangent = *tangentIn;
    else if (!tangents->Tangent(A, B, true, &endTangent))
      return false;
    OffsetLineAlong(A, B, endTangent, distance, line1);
  }
  if (arc2 ? !OffsetArcSegmentCircle(R, C, distance, &corner->C2, &corner->R2)
           : !tangents->OffsetLine(R, C, distance, line2, &nextTangent, true))
    return false;
  if (arc1 && !tangents->Tangent(A, B, false, &endTangent)) return false;
  if (made) {
    made->endTangent = endTangent;
    made->nextStraight = !arc2;
    if (!arc2) {
      made->nextLine[0] = line2[0];
      made->nextLine[1] = line2[1];
      made->nextTangent = nextTangent;
    }
  }
  // A round join turns about the run's vertex that lies on both pieces'
  // lines or circles: B, or the run's last vertex where the vanished
  // segment ran along the first piece.
  sPoint pivot = PlanOf(B->Point);
  if (R != B && CarrierDistance(&R->Point, A, B) < CarrierDistance(&B->Point, R, C)) pivot = PlanOf(R->Point);
  corner->pivot = pivot;
  if (!arc1 && !arc2) {
    sPoint crossing;
    if (CrossingOf2Lines2D(line1, line2, &crossing)) {
      corner->P = PlanOf(crossing);
      return true;
    }
  }
  // B's offset point along the normal of the end of A -> B: where the
  // pieces meet when nothing else decides.
  const sPoint normal = RightNormal(endTangent);
  const sPoint natural{B->x + distance * normal.x, B->y + distance * normal.y, 0.0};
  const double joinRadius = std::fabs(distance);
  sPoint points[2];
  bool onLine[2];

  if (!arc1 && !arc2) {
    // Parallel: a straight continuation, unless the pieces do not touch (a
    // reversal of 180 degrees cannot be offset).
    if (Distance2D(&line2[0], &line1[1]) < kOffsetCoincidence) {
      corner->P = natural;
      return true;
    }
    return false;
  }

  if (!arc1) {  // line, then arc
    const int32_t n = MeetOffsetCircle(line1, &corner->C2, corner->R2, natural, points, onLine);
    if (n > 0) {
      corner->P = PlanOf(n == 1 ? points[0] : Nearer(points[0], points[1], natural));
      return true;
    }
    sPoint touch1[2], touch2[2];
    if (IntersectLineAndCircle(&line1[0], &line1[1], &pivot, joinRadius, touch1, onLine) != 1 ||
        IntersectCircleAndCircle(&pivot, joinRadius, &corner->C2, corner->R2, touch2) != 1)
      return false;
    corner->P = PlanOf(touch1[0]);
    corner->Q = PlanOf(touch2[0]);
    corner->join = true;
    return true;
  }

  if (!arc2) {  // arc, then line
    const int32_t n = MeetOffsetCircle(line2, &corner->C1, corner->R1, natural, points, onLine);
    if (n > 0) {
      corner->P = PlanOf(n == 1 ? points[0] : Nearer(points[0], points[1], natural));
      return true;
    }
    sPoint touch1[2], touch2[2];
    if (IntersectLineAndCircle(&line2[0], &line2[1], &pivot, joinRadius, touch2, onLine) != 1 ||
        IntersectCircleAndCircle(&pivot, joinRadius, &corner->C1, corner->R1, touch1) != 1)
      return false;
    corner->P = PlanOf(touch1[0]);
    corner->Q = PlanOf(touch2[0]);
    corner->join = true;
    return true;
  }

  // arc, then arc
  const int32_t n = IntersectCircleAndCircle(&corner->C1, corner->R1, &corner->C2, corner->R2, points);
  if (n > 0) {
    corner->P = PlanOf(n == 1 ? points[0] : Nearer(points[0], points[1], natural));
    return true;
  }
  if (Distance2D(&corner->C1, &corner->C2) < kConcentricOffsetCircles) {
    sPoint toward;
    sPointVector2DN(&toward, &corner->C1, &pivot);
    corner->P = sPoint{corner->C1.x + corner->R1 * toward.x, corner->C1.y + corner->R1 * toward.y, 0.0};
    return true;
  }
  sPoint touch1[2], touch2[2];
  if (IntersectCircleAndCircle(&pivot, joinRadius, &corner->C1, corner->R1, touch1) != 1 ||
      IntersectCircleAndCircle(&pivot, joinRadius, &corner->C2, corner->R2, touch2) != 1)
    return false;
  corner->P = PlanOf(touch1[0]);
  corner->Q = PlanOf(touch2[0]);
  corner->join = true;
  return true;
}

}  // namespace

// ------------------------------------------------------------ ends and closure

int32_t DropReversedOffsetEnds(sPLine* result, const sPLineVertex* sourceFirst, const sPLineVertex* sourceLast) {
  if (!result || !sourceFirst || !sourceLast) return 0;
  int32_t dropped = 0;
  auto reversed = [](const sPLineVertex* a, const sPLineVertex* b, const sPLineVertex* c, const sPLineVertex* d) {
    if (!BulgeIsStraight(a->Bulge) || !BulgeIsStraight(c->Bulge)) return false;
    const sPoint u{b->x - a->x, b->y - a->y, 0.0};
    const sPoint w{d->x - c->x, d->y - c->y, 0.0};
    return PlanDot(u, w) < 0.0;
  };
  // The source's end segments that have a length: coincident vertices at an
  // end are one.
  const sPLineVertex* sourceBefore = PreviousDistinctsPLineVertex(sourceLast);
  sPLineVertex* last = result->LastVertex;
  if (sourceBefore && last && last->Previous && reversed(sourceBefore, sourceBefore->Next, last->Previous, last)) {
    DropsPLineVertex(last);
    ++dropped;
  }
  const sPLineVertex* sourceAfter = NextDistinctsPLineVertex(sourceFirst);
  sPLineVertex* first = result->FirstVertex;
  if (sourceAfter && first && first->Next && reversed(sourceAfter->Previous, sourceAfter, first, first->Next)) {
    DropsPLineVertex(first);
    ++dropped;
  }
  return dropped;
}

bool CloseOffsetsPline(sPLine* result, double distance, const sPLine* source) {
  if (!result || !source || distance == 0.0 || !result->FirstVertex || !source->FirstVertex) return false;
  if (result->FirstVertex == result->LastVertex || sPLine::IsClosed(result)) return false;
  sPLineVertex* F = result->FirstVertex;
  sPLineVertex* E = result->LastVertex;
  sPoint T1, T2;
  PolylineSegmentTangent(F, F->Next, true, &T1);
  PolylineSegmentTangent(E->Previous, E, false, &T2);
  const sPLineVertex* sourceLast = source->LastVertex;
  const sPLineVertex* sourceFirst = source->FirstVertex;
  bool closed = false;
  bool droppedF = false, droppedE = false;

  // Vertices closer than kOffsetCoincidence are one: the last segment runs
  // into the last run of coincident vertices, the closing segment leaves that
  // run from its last vertex (the source's last), and the first segment
  // leaves the first run from its last vertex.
  const sPLineVertex* lastRun = sourceFirst;
  for (const sPLineVertex* v = NextDistinctsPLineVertex(sourceFirst); v; v = NextDistinctsPLineVertex(v)) lastRun = v;
  const sPLineVertex* V = lastRun != sourceFirst ? lastRun->Previous : nullptr;
  if (V) {
    sPLine corners;
    const bool lastRunLong = lastRun != sourceLast;
    const sPLineVertex* atLastSources[4] = {V, lastRun, lastRunLong ? sourceLast : sourceFirst, sourceFirst};
    const int32_t atLastCount = lastRunLong ? 4 : 3;
    for (int32_t i = 0; i < atLastCount; ++i) {
      const sPLineVertex* s = atLastSources[i];
      sPLine::Add(&corners, s->x, s->y, 0.0, s->Bulge);
    }
    bool joined = sPLine::Vertexes(&corners) == atLastCount;
    // The corner at the source's last vertex ends the result.
    sOffsetCorner atLast{};
    const bool lastJoined =
        joined && OffsetVertexJoin(corners.FirstVertex, corners.FirstVertex->Next, distance, &atLast);
    // The vertex from which the offset of the closing segment runs.
    sPLineVertex* closingStart = E;
    if (lastJoined) {
      if (atLast.R1 != 0.0 && E->Previous) {
        double bulge;
        if (OffsetArcBulge(corners.FirstVertex, &atLast.C1, &E->Previous->Point, &atLast.P, atLast.R1, &bulge))
          E->Previous->Bulge = bulge;
      }
      E->x = atLast.P.x;
      E->y = atLast.P.y;
      E->z = 0.0;
      // Where the pieces no longer meet next to an arc, the round join.
      if (atLast.join) {
        sPoint tangent{0.0, 0.0, 0.0};
        PolylineSegmentTangent(corners.FirstVertex, corners.FirstVertex->Next, false, &tangent);
        const sPoint pivot = atLast.pivot;
        double bulge = 0.0;
        if (OffsetJoinArcBulge(&atLast.P, &atLast.Q, &pivot, &tangent, &bulge)) {
          if (sPLineVertex* q = AppendPlan(result, atLast.Q, 0.0)) {
            E->Bulge = bulge;
            closingStart = q;
          }
        }
      }
    }
    // The corner at the source's first vertex starts it.
    corners.Drop();
    const sPLineVertex* secondSource = NextDistinctsPLineVertex(sourceFirst);
    const sPLineVertex* firstLeaves = secondSource ? secondSource->Previous : sourceFirst;
    bool firstJoined = false;
    sOffsetCorner atFirst{};
    if (secondSource) {
      const bool firstRunLong = firstLeaves != sourceFirst;
      const sPLineVertex* atFirstSources[4] = {sourceLast, sourceFirst, firstRunLong ? firstLeaves : secondSource,
                                               secondSource};
      const int32_t atFirstCount = firstRunLong ? 4 : 3;
      for (int32_t i = 0; i < atFirstCount; ++i) {
        const sPLineVertex* s = atFirstSources[i];
        sPLine::Add(&corners, s->x, s->y, 0.0, s->Bulge);
      }
      if (sPLine::Vertexes(&corners) == atFirstCount)
        firstJoined = OffsetVertexJoin(corners.FirstVertex, corners.FirstVertex->Next, distance, &atFirst);
    }
    if (firstJoined) {
      if (atFirst.R1 != 0.0) {
        double bulge;
        if (OffsetArcBulge(corners.FirstVertex, &atFirst.C1, &closingStart->Point, &atFirst.P, atFirst.R1, &bulge))
          closingStart->Bulge = bulge;
      }
      sPoint start = atFirst.P;
      if (atFirst.join) {
        sPoint tangent{0.0, 0.0, 0.0};
        PolylineSegmentTangent(corners.FirstVertex, corners.FirstVertex->Next, false, &tangent);
        const sPoint pivot = atFirst.pivot;
        double bulge = 0.0;
        if (OffsetJoinArcBulge(&atFirst.P, &atFirst.Q, &pivot, &tangent, &bulge) &&
            AppendPlan(result, atFirst.P, bulge))
          start = atFirst.Q;
      }
      F->x = start.x;
      F->y = start.y;
      F->z = 0.0;
      // The first piece now starts at the corner: an arc is re-cut to it.
      if (!BulgeIsStraight(firstLeaves->Bulge) && F->Next && secondSource) {
        sPoint centre;
        double radius, bulge;
        if (OffsetArcSegmentCircle(firstLeaves, secondSource, distance, &centre, &radius) &&
            OffsetArcBulge(firstLeaves, &centre, &F->Point, &F->Next->Point, radius, &bulge))
          F->Bulge = bulge;
      }
      result->Closed = 1;
      closed = true;
    }
    corners.Drop();

    // A source closed by repeating its first point has no closing segment to
    // make corners with: straight ends are run on until they meet.
    if ((!lastJoined || !firstJoined) && BulgeIsStraight(result->FirstVertex->Bulge) && result->LastVertex->Previous &&
        BulgeIsStraight(result->LastVertex->Previous->Bulge)) {
      const sPoint firstPoint = result->FirstVertex->Point;
      const sPoint lastPoint = result->LastVertex->Point;
      const sPoint firstAhead{firstPoint.x + kClosingRayLength * T1.x, firstPoint.y + kClosingRayLength * T1.y, 0.0};
      const sPoint lastAhead{lastPoint.x + kClosingRayLength * T2.x, lastPoint.y + kClosingRayLength * T2.y, 0.0};
      sPoint meet;
      if (Intersect2Lines2D(&firstPoint, &firstAhead, &lastPoint, &lastAhead, &meet) != 0) {
        sPLineVertex* meetVertex = AppendPlan(result, meet, 0.0);
        if (meetVertex) {
          result->Closed = 1;
          closed = true;
          for (sPLineVertex* v = result->FirstVertex; v && v != meetVertex;) {
            const sPoint behind{v->x - meet.x, v->y - meet.y, 0.0};
            if (PlanDot(behind, T1) >= 0.0) break;
            sPLineVertex* next = v->Next;
            droppedF = droppedF || v == F;
            droppedE = droppedE || v == E;
            DropsPLineVertex(v);
            v = next;
          }
        }
      }
    }
  }

  // Clean-up of what the moved corners left behind, measured from the first
  // and last vertex as they were; a side whose vertex is gone is skipped.
  if (!droppedF && BulgeIsStraight(F->Bulge)) {
    for (sPLineVertex* v = F->Next; v && v != E && v != result->LastVertex && BulgeIsStraight(v->Bulge);) {
      const sPoint from{v->x - F->x, v->y - F->y, 0.0};
      if (PlanDot(from, T1) >= 0.0) break;
      sPLineVertex* next = v->Next;
      DropsPLineVertex(v);
      v = next;
    }
  }
  if (!droppedE && E->Previous && BulgeIsStraight(E->Previous->Bulge)) {
    for (sPLineVertex* v = E->Previous; v && v != F && v != result->FirstVertex && BulgeIsStraight(v->Bulge);) {
      const sPoint to{E->x - v->x, E->y - v->y, 0.0};
      if (PlanDot(T2, to) >= 0.0) break;
      sPLineVertex* previous = v->Previous;
      DropsPLineVertex(v);
      v = previous;
    }
  }
  if (!sPLine::IsClosed(result)) {
    result->Closed = 1;
    return true;
  }
  return closed;
}

// ------------------------------------------------------------ the services

namespace {

// The last vertex of a ring closed by repeating its first point, before the
// repeat (and any further vertices on it); null for any other polyline.
const sPLineVertex* LastBeforeRepeatedStart(const sPLine* polyline) {
  if (!sPLine::IsClosed(polyline)) return nullptr;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  if (Apart(&first->Point, &last->Point)) return nullptr;
  const sPLineVertex* kept = last;
  while (kept && kept != first && !Apart(&kept->Point, &first->Point)) kept = kept->Previous;
  return kept && kept != first ? kept : nullptr;
}

// Whether a straight piece of a closed offset next to the seam, where the
// offset was closed, runs against the source segment it offsets: a loop
// there was never cut. The pieces: the closing one (last vertex to first),
// the one that starts the offset and the one before the closing one.
bool SeamRunsBackwards(const sPLine* offset, const sPLine* source) {
  const sPLineVertex* first = offset->FirstVertex;
  const sPLineVertex* last = offset->LastVertex;
  const sPLineVertex* sourceFirst = source->FirstVertex;
  const sPLineVertex* sourceLast = source->LastVertex;
  if (!first || !first->Next || !last->Previous) return false;
  auto against = [](const sPLineVertex* a, const sPoint& b, const sPLineVertex* s, const sPoint& t) {
    if (!BulgeIsStraight(a->Bulge) || !BulgeIsStraight(s->Bulge)) return false;
    return (b.x - a->x) * (t.x - s->x) + (b.y - a->y) * (t.y - s->y) < 0.0;
  };
  const sPLineVertex* second = NextDistinctsPLineVertex(sourceFirst);
  const sPLineVertex* lastLeaves = PreviousDistinctsPLineVertex(sourceLast);  // the last segment starts here
  if (against(last, first->Point, sourceLast, sourceFirst->Point)) return true;
  if (second && against(first, first->Next->Point, second->Previous, second->Point)) return true;
  return lastLeaves && lastLeaves->Next && against(last->Previous, last->Point, lastLeaves, lastLeaves->Next->Point);
}

// Whether a closed offset crosses (or touches) itself anywhere: where a neck
// of its source is narrower than twice the distance, or a mitre reaches
// across another part. The walk only ever meets a segment's neighbours; this
// is its look at the whole ring. The ring is searched as a polyline that
// repeats its first point, whose first and last segments are neighbours
// that meet there (seen a hair apart where they are nearly straight arcs).
bool CrossesItself(const sPLine* ring) {
  const sPLineVertex* first = ring->FirstVertex;
  if (!first) return false;
  sPLine path, found;
  bool crosses = false;
  if (CopysPline(&path, ring, kSource, __LINE__, false, nullptr, nullptr) == 1 &&
      sPLine::Add(&path, first->x, first->y, 0.0, 0.0)) {
    path.Closed = 0;
    const int64_t lastSegment = sPLine::Vertexes(&path) - 2;
    Intersect2sPLines(&found, &path, &path, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    for (const sPLineVertex* v = found.FirstVertex; v && !crosses; v = v->Next) {
      const bool seam = (v->UserData1 == 0 && v->UserData2 == lastSegment) ||
                        (v->UserData2 == 0 && v->UserData1 == lastSegment);
      crosses = !seam && !sPointToleranceCheck2D(&v->Point, &first->Point, kLoopEndClearance);
    }
  }
  found.Drop();
  path.Drop();
  return crosses;
}

// A closed offset encloses area on the side its source does, less of it
// inside and more outside: an inward offset past the ring's inradius turns
// inside out or collapses to nothing, which is no offset.
bool KeepsItsSide(const sPLine* offset, const sPLine* source, double distance) {
  double sourceArea = 0.0, offsetArea = 0.0;
  if (!PolylineSignedArea(source, &sourceArea) || !PolylineSignedArea(offset, &offsetArea)) return false;
  // Right of a counter-clockwise ring is outside.
  const bool inward = (sourceArea > 0.0) != (distance > 0.0);
  if (!(sourceArea * offsetArea > 0.0)) return false;
  return inward ? std::fabs(offsetArea) < std::fabs(sourceArea) : std::fabs(offsetArea) > std::fabs(sourceArea);
}

}  // namespace

bool CreateOffsetsPline(sPLine* offsetPolyLine, const sPLine* existingPolyLine, double distance, bool removeLoops,
                        bool simplifyBeforeOffsetting, bool removeSpikes) {
  if (!offsetPolyLine || !existingPolyLine || offsetPolyLine == existingPolyLine) return false;
  if (simplifyBeforeOffsetting) {
    sPLine copy;
    bool result = false;
    if (CopysPline(&copy, existingPolyLine, kSource, __LINE__, false, nullptr, nullptr) == 1) {
      SimplifysPLine(&copy, kSimplifyPositional, kSimplifyArcAltitude, kSimplifySine, nullptr, nullptr, 0.0, 0.0);
      result = CreateOffsetsPline(offsetPolyLine, &copy, distance, removeLoops, false, removeSpikes);
    }
    copy.Drop();
    return result;
  }
  if (removeSpikes) {
    sPLine copy;
    bool result = false;
    if (CopysPline(&copy, existingPolyLine, kSource, __LINE__, false, nullptr, nullptr) == 1) {
      SimplifiesAndDropsPLineSpikes(&copy);
      result = CreateOffsetsPline(offsetPolyLine, &copy, distance, removeLoops, false, false);
      DropsPLineSpikes(offsetPolyLine);
    }
    copy.Drop();
    return result;
  }
  // Callers pass an empty result: the header is only reset.
  sPLine::Zap(offsetPolyLine);
  if (!existingPolyLine->FirstVertex) return false;
  // A ring closed by repeating its first point is offset as the same ring
  // closed by its flag, and keeps its form: the offset repeats its first point.
  if (const sPLineVertex* lastKept = LastBeforeRepeatedStart(existingPolyLine)) {
    sPLine ring;
    bool result = false;
    if (CopysPline(&ring, existingPolyLine, kSource, __LINE__, false, existingPolyLine->FirstVertex, lastKept) == 1) {
      ring.Closed = 1;
      result = CreateOffsetsPline(offsetPolyLine, &ring, distance, removeLoops, false, false);
      if (result) {
        const sPoint start = offsetPolyLine->FirstVertex->Point;
        result = AppendPlan(offsetPolyLine, start, 0.0) != nullptr;
      }
    }
    ring.Drop();
    return result;
  }
  const OffsetSpec spec{existingPolyLine->FirstVertex, existingPolyLine->LastVertex, distance, nullptr, removeLoops};
  bool sharp = false;
  if (!BuildOffset(offsetPolyLine, spec, nullptr, &sharp)) return false;
  const bool closed = sPLine::IsClosed(existingPolyLine);
  if (closed) {
    if (!CloseOffsetsPline(offsetPolyLine, distance, existingPolyLine)) return false;
    sharp = sharp || SeamRunsBackwards(offsetPolyLine, existingPolyLine) ||
            (removeLoops && CrossesItself(offsetPolyLine));
  }
  if (removeLoops && sharp) {
    // Where the walk cannot vouch for its cuts, the offset is the boundary of
    // the region the source sweeps: slower, but never nearer the source than
    // the distance. Refused, it leaves what the walk built.
    sPLine boundary;
    const bool made = OffsetBoundaryPline(&boundary, existingPolyLine, distance) &&
                      CopysPline(offsetPolyLine, &boundary, kSource, __LINE__, false, nullptr, nullptr) == 1;
    boundary.Drop();
    if (!made) return false;
  }
  return !closed || KeepsItsSide(offsetPolyLine, existingPolyLine, distance);
}

bool CreateVariableOffsetsPline(sPLine* offsetPolyLine, const sPLine* existingPolyLine,
                                sPlineVariableOffsetPoint* variableOffsets, int32_t numberOfVariableOffsets,
                                bool removeLoops, bool simplifyBeforeOffsetting) {
  (void)simplifyBeforeOffsetting;  // accepted for the callers' sake; a variable offset never simplifies
  if (!offsetPolyLine || !existingPolyLine || !variableOffsets || numberOfVariableOffsets < 2 ||
      offsetPolyLine == existingPolyLine)
    return false;

  // Bind the table to the polyline's vertices and put it in polyline order:
  // one walk along the polyline finds each entry's position, the table's
  // vertices sorted by address so that every vertex is looked for at once.
  const auto entries = static_cast<size_t>(numberOfVariableOffsets);
  std::vector<std::pair<const sPLineVertex*, int32_t>> byAddress;
  byAddress.reserve(entries);
  for (int32_t i = 0; i < numberOfVariableOffsets; ++i) byAddress.emplace_back(variableOffsets[i].vertex, i);
  const auto byVertex = [](const std::pair<const sPLineVertex*, int32_t>& a, const sPLineVertex* v) {
    return std::less<const sPLineVertex*>()(a.first, v);
  };
  std::sort(byAddress.begin(), byAddress.end(), [](const auto& a, const auto& b) {
    return std::less<const sPLineVertex*>()(a.first, b.first);
  });
  std::vector<int64_t> positions(entries, -1);
  int64_t index = 0;
  // Vertices follow each other mostly in rising addresses, the run of them
  // between two of the table's having the same place among its addresses:
  // the place of the vertex before is tried first.
  const std::less<const sPLineVertex*> below;
  auto place = byAddress.begin();
  for (const sPLineVertex* v = existingPolyLine->FirstVertex; v; v = v->Next, ++index) {
    const bool sameGap = (place == byAddress.begin() || below(std::prev(place)->first, v)) &&
                         (place == byAddress.end() || !below(place->first, v));
    if (!sameGap) place = std::lower_bound(byAddress.begin(), byAddress.end(), v, byVertex);
    for (auto it = place; it != byAddress.end() && it->first == v; ++it)
      positions[static_cast<size_t>(it->second)] = index;
  }
  std::vector<std::pair<int64_t, int32_t>> order;
  for (int32_t i = 0; i < numberOfVariableOffsets; ++i) {
    const int64_t at = positions[static_cast<size_t>(i)];
    if (at < 0) return false;
    order.emplace_back(at, i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  VariableOffsetContext context;
  context.source = existingPolyLine;
  // Distances are set for the vertices of the span only.
  context.offsets.Reserve(static_cast<size_t>(order.back().first - order.front().first + 1));
  for (const auto& [at, i] : order) {
    const sPlineVariableOffsetPoint& entry = variableOffsets[i];
    context.ordered.push_back(VariableEntry{entry.vertex, entry.offset, entry.cornerRadius, i});
  }

  // The distance at every vertex of the span: the table's own at its
  // vertices, interpolated by length along the polyline in between.
  std::vector<double> lengths;
  for (size_t i = 0; i + 1 < context.ordered.size(); ++i) {
    const VariableEntry& e1 = context.ordered[i];
    const VariableEntry& e2 = context.ordered[i + 1];
    if (e1.vertex == e2.vertex) continue;
    context.offsets.Set(e1.vertex, e1.offset);
    if (e1.vertex->Next == e2.vertex) continue;
    // Each segment's length is measured once, for the section's length and
    // again for the length along it.
    double sectionLength = 0.0;
    lengths.clear();
    for (const sPLineVertex* v = e1.vertex; v && v != e2.vertex; v = v->Next) {
      // LengthOfsPLineSegment's length, a straight segment's worked out in line.
      double length = 0.0;
      if (v->Next && BulgeIsStraight(v->Bulge))
        length = Distance2D(&v->Point, &v->Next->Point);
      else
        LengthOfsPLineSegment(v, &length);
      lengths.push_back(length);
      sectionLength += length;
    }
    if (!(sectionLength > 0.0)) return false;
    double along = 0.0;
    size_t segment = 0;
    for (const sPLineVertex* v = e1.vertex; v->Next && v->Next != e2.vertex; ++segment) {
      along += lengths[segment];
      v = v->Next;
      context.offsets.Set(v, e1.offset + along * (e2.offset - e1.offset) / sectionLength);
    }
  }
  const VariableEntry& lastEntry = context.ordered.back();
  context.offsets.Set(lastEntry.vertex, lastEntry.offset);
  for (size_t i = 0; i < context.ordered.size(); ++i)
    if (context.ordered[i].cornerRadius > 0.0)
      context.filletsAt[context.ordered[i].vertex].push_back(static_cast<int32_t>(i));

  sPLine::Zap(offsetPolyLine);
  const sPLineVertex* firstVertex = context.ordered.front().vertex;
  const OffsetSpec spec{firstVertex, lastEntry.vertex, 0.0, &context, removeLoops};
  std::vector<FilletRecord> fillets;
  bool result = BuildOffset(offsetPolyLine, spec, &fillets, nullptr);
  // Only an offset of the whole ring is closed: a table that spans part of a
  // closed polyline offsets that part, which has ends of its own.
  const bool wholeRing =
      firstVertex == existingPolyLine->FirstVertex && lastEntry.vertex == existingPolyLine->LastVertex;
  if (result && wholeRing && sPLine::IsClosed(existingPolyLine))
    result = CloseOffsetsPline(offsetPolyLine, context.OffsetAt(firstVertex), existingPolyLine);

  // Corner fillets, in table order, on the corners still in the result.
  std::stable_sort(fillets.begin(), fillets.end(),
                   [](const FilletRecord& a, const FilletRecord& b) { return a.tableIndex < b.tableIndex; });
  std::vector<bool> filleted(static_cast<size_t>(numberOfVariableOffsets), false);
  for (const FilletRecord& record : fillets)
    if (sPLine::VertexBelongs(offsetPolyLine, record.vertex) && record.vertex->UserPtr == FilletMark())
      filleted[static_cast<size_t>(record.tableIndex)] =
          FilletsPLineCorner(offsetPolyLine, record.vertex, record.radius);
  for (sPLineVertex* v = offsetPolyLine->FirstVertex; v; v = v->Next)
    if (v->UserPtr == FilletMark()) v->UserPtr = nullptr;
  for (int32_t i = 0; i < numberOfVariableOffsets; ++i)
    if (variableOffsets[i].cornerRadius > 0.0) variableOffsets[i].cornerFilleted = filleted[static_cast<size_t>(i)];
  return result;
}

int32_t FilletsPLineVariableOffsetCorners(sPLine* polyline, sPlineVariableOffsetPoint* variableOffsets,
                                          int32_t numberOfVariableOffsets) {
  if (!polyline || !variableOffsets) return 0;
  int32_t made = 0;
  for (int32_t i = 0; i < numberOfVariableOffsets; ++i) {
    sPlineVariableOffsetPoint& entry = variableOffsets[i];
    if (!(entry.cornerRadius > 0.0) || !sPLine::VertexBelongs(polyline, entry.vertex)) continue;
    entry.cornerFilleted = FilletsPLineCorner(polyline, entry.vertex, entry.cornerRadius);
    if (entry.cornerFilleted) ++made;
  }
  return made;
}

int32_t OffsetsPLineSection(sPLine* polyline, double distance, sPLineVertex* startVertex, sPLineVertex* endVertex,
                            bool keepLevels) {
  if (!polyline || !polyline->FirstVertex) return 0;
  sPLineVertex* start = startVertex ? startVertex : polyline->FirstVertex;
  sPLineVertex* end = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, start) || !sPLine::VertexBelongs(polyline, end)) return 0;
  bool ordered = false;
  for (const sPLineVertex* v = start; v; v = v->Next)
    if (v == end) {
      ordered = true;
      break;
    }
  if (!ordered) return 0;
  const bool whole = start == polyline->FirstVertex && end == polyline->LastVertex;

  sPLine section;
  if (!whole && CopysPline(&section, polyline, kSource, __LINE__, false, start, end) != 1) {
    section.Drop();
    return 0;
  }
  // A section is an open piece even of a closed polyline: closed, its offset
  // would be pulled round to the corners of a ring it does not form.
  section.Closed = 0;
  sPLine offset;
  const bool made = CreateOffsetsPline(&offset, whole ? polyline : &section, distance, true, false, false);
  if (made && keepLevels) {
    const sPLineVertex* level = start;
    for (sPLineVertex* v = offset.FirstVertex; v; v = v->Next) {
      v->z = level->z;
      if (level != end && level->Next) level = level->Next;
    }
  }
  int32_t result = 0;
  if (made) {
    sPLineVertex* before = start->Previous;
    sPLineVertex* after = end->Next;
    if (whole) {
      sPLine::Drop(polyline);
      result = CopysPline(polyline, &offset, kSource, __LINE__, false, nullptr, nullptr) == 1 ? 1 : 0;
    } else {
      DropsPLineVertexRange(polyline, start, end);
      if (before && after)
        result = ReplacesPLineSection(polyline, before, after, &offset) ? 1 : 0;
      else if (before)
        result = AppendsPLineVertices(polyline, &offset, false) == 1 ? 1 : 0;
      else
        result = PrependsPLineVertices(polyline, &offset) == 1 ? 1 : 0;
    }
  }
  offset.Drop();
  section.Drop();
  return result;
}

int32_t OffsetsPLineVerticesOnCircle(sPLine* polyline, double offset, const sPoint* centre, double radius,
                                     double tolerance, sPLineVertex** firstVertex, sPLineVertex** lastVertex) {
  if (!polyline || !polyline->FirstVertex || !centre || !firstVertex || !lastVertex) return 0;
  if (!(tolerance < std::fabs(offset)) || !(radius > 0.0)) return 0;
  // No first vertex given: the scan starts at the polyline's first, and the
  // caller is told so even when nothing moves.
  if (!*firstVertex) *firstVertex = polyline->FirstVertex;
  sPLineVertex* from = *firstVertex;
  const sPLineVertex* to = *lastVertex ? *lastVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, from) || !sPLine::VertexBelongs(polyline, to)) return 0;
  const double scale = (offset + radius) / radius;
  bool moved = false;
  for (sPLineVertex* v = from; v; v = v->Next) {
    const double dx = v->x - centre->x, dy = v->y - centre->y;
    const double d2 = dx * dx + dy * dy;
    if (std::fabs(d2 - radius * radius) < tolerance * tolerance) {
      v->x = centre->x + dx * scale;
      v->y = centre->y + dy * scale;
      if (!moved) *firstVertex = v;
      *lastVertex = v;
      moved = true;
    } else if (moved) {
      break;
    }
    if (v == to) break;
  }
  return moved ? 1 : 0;
}
