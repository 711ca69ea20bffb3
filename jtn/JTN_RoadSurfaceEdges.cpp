// The levels of the outer edges of a roundabout arm pair (the edge of
// carriageway and the kerb).
//
// Away from the roundel an edge lies across the road from the pair's
// levelled centre line (the reference line) and falls from it by the arm's
// cross slope. Near the circulatory carriageway it takes the roundel's
// level instead. Six level points along the edge mark the regimes: its
// start, the entry transition point, the entry point on the circulatory
// edge, the exit one, the exit transition point and its end. Between the
// transition points and the circulatory edge the levels run linearly in
// chainage.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kArmVerticalTransition = 0x40;  // Flags2
// A turn of more than 9 degrees between two segments of the edge.
constexpr double kEdgeTurnCosine = 0.9876883406;
// A change of grade at a transition point beyond which the edge is levelled
// straight from the reference line.
constexpr double kGradeBreak = 0.1;
// How far the normal at an edge vertex looks for the reference line, each way.
constexpr double kNormalReachMetres = 100.0;

// The reference line and which part of it one side of the edge looks at.
struct Reference {
  const sPLine* Line;
  const sPLineVertex* Middle;  // vertex n / 2
  bool Mirrored;               // left-hand traffic: the normals turn right
  double Metre;
};

bool Belongs(const sPLine* line, const sPLineVertex* v) { return v && line && v->Owner == line->VertexList(); }

// The level at the reference segment starting at `segment`: that of its end
// vertex nearer the point (the levels are not interpolated along it).
double SegmentLevel(const sPLineVertex* segment, const sPoint& point) {
  const sPLineVertex* next = segment->Next;
  if (!next) return segment->z;
  return Distance2DSQRD(&segment->Point, &point) <= Distance2DSQRD(&next->Point, &point) ? segment->z : next->z;
}

// The unit normal of the edge at V: of the segment leaving V, else of the
// one arriving; to the left for right-hand traffic, to the right mirrored.
bool EdgeNormal(const sPLineVertex* V, bool mirrored, sPoint* normal) {
  const sPLineVertex* a = V->Next ? V : V->Previous;
  const sPLineVertex* b = V->Next ? V->Next : V;
  if (!a || !b) return false;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return false;
  *normal = mirrored ? sPoint{dy / d, -dx / d, 0.0} : sPoint{-dy / d, dx / d, 0.0};
  return true;
}

constexpr size_t kNowhere = std::numeric_limits<size_t>::max();
// How far clear of a normal's line (drawing units, and a part of the size of
// the coordinates) a run of the reference must lie to hold no crossing: well
// beyond the snapping of a crossing onto a segment end (1e-7) and the
// rounding of the sides.
constexpr double kClearOfNormal = 1e-5;
constexpr double kClearOfNormalRounding = 1e-9;

// The reference line's vertices in order and its segments in runs, each run
// with the box of its vertices. A normal crosses a straight segment only
// where the segment's box meets the normal's and reaches across the normal's
// line, so a walk that cuts one normal after another with the reference only
// needs the segments from the first run whose box does so to the last such
// run: the crossings, and their order, are those of the whole section. A run
// holding an arc or a point that is not finite is always searched.
class ReferenceRuns {
 public:
  // n: the line's vertex count.
  ReferenceRuns(const sPLine* line, uint32_t n) {
    if (n < 2) return;
    vertices_.reserve(n);
    for (const sPLineVertex* v = line->FirstVertex; v && vertices_.size() < n && Belongs(line, v); v = v->Next)
      vertices_.push_back(v);
    // Only a plain list can be walked by position.
    if (vertices_.size() != n || vertices_.back() != line->LastVertex || vertices_.back()->Next) {
      vertices_.clear();
      return;
    }
    const size_t segments = n - 1;
    for (size_t first = 0; first < segments; first += kRun) {
      const size_t end = std::min(segments, first + kRun);
      Run run{vertices_[first]->x, vertices_[first]->y, vertices_[first]->x, vertices_[first]->y, false};
      for (size_t i = first; i <= end; ++i) {
        const sPLineVertex* v = vertices_[i];
        if (!std::isfinite(v->x) || !std::isfinite(v->y)) run.always = true;
        run.minX = std::fmin(run.minX, v->x);
        run.minY = std::fmin(run.minY, v->y);
        run.maxX = std::fmax(run.maxX, v->x);
        run.maxY = std::fmax(run.maxY, v->y);
        if (i < end && !BulgeIsStraight(v->Bulge)) run.always = true;
      }
      if (!run.always)
        maxAbs_ = std::fmax(maxAbs_, std::fmax(std::fmax(std::fabs(run.minX), std::fabs(run.maxX)),
                                               std::fmax(std::fabs(run.minY), std::fabs(run.maxY))));
      runs_.push_back(run);
    }
  }

  bool Usable() const { return !vertices_.empty(); }
  size_t LastSegment() const { return vertices_.size() - 2; }
  const sPLineVertex* At(size_t i) const { return vertices_[i]; }

  // The position of the vertex among positions from..to; kNowhere if absent.
  size_t Find(const sPLineVertex* v, size_t from, size_t to) const {
    for (size_t i = from; i <= to && i < vertices_.size(); ++i)
      if (vertices_[i] == v) return i;
    return kNowhere;
  }

  // Of segments first..last, the first and the last in a run whose box meets
  // the line's and reaches across the line; false when there is none.
  bool Narrow(size_t first, size_t last, const sPoint& from, const sPoint& to, size_t* lo, size_t* hi) const {
    const double minX = std::fmin(from.x, to.x), minY = std::fmin(from.y, to.y);
    const double maxX = std::fmax(from.x, to.x), maxY = std::fmax(from.y, to.y);
    const double dx = to.x - from.x, dy = to.y - from.y;
    // A long normal's box holds much of the line beside it: a run whose box
    // lies wholly to one side of the normal, clear of it by more than the
    // crossings' snapping and the rounding of the sides, has no crossing. (A
    // crossing lies on the normal's line, or within the snapping of a
    // segment end that does.) The sides are distances times the normal's
    // length; the clearance is compared squared.
    const double size = maxAbs_ + std::fmax(std::fmax(std::fabs(from.x), std::fabs(from.y)),
                                            std::fmax(std::fabs(to.x), std::fabs(to.y)));
    const double clear = kClearOfNormal + kClearOfNormalRounding * size;
    const double clearSquared = clear * clear * (dx * dx + dy * dy);
    auto meets = [&](size_t r) {
      const Run& run = runs_[r];
      if (run.always) return true;
      if (run.maxX < minX || run.minX > maxX || run.maxY < minY || run.minY > maxY) return false;
      const double a = (run.minX - from.x) * dy, b = (run.maxX - from.x) * dy;
      const double c = (run.minY - from.y) * dx, d = (run.maxY - from.y) * dx;
      const double below = std::fmin(a, b) - std::fmax(c, d);
      const double above = std::fmax(a, b) - std::fmin(c, d);
      return !((below > 0.0 && below * below > clearSquared) || (above < 0.0 && above * above > clearSquared));
    };
    // Within a run of straight segments between finite points, a segment
    // whose two ends lie clear on one side has no crossing either.
    auto clearOfNormal = [&](size_t i) {
      const sPLineVertex* a = vertices_[i];
      const sPLineVertex* b = vertices_[i + 1];
      const double sa = (a->x - from.x) * dy - (a->y - from.y) * dx;
      const double sb = (b->x - from.x) * dy - (b->y - from.y) * dx;
      const double below = std::fmin(sa, sb), above = std::fmax(sa, sb);
      return (below > 0.0 && below * below > clearSquared) || (above < 0.0 && above * above > clearSquared);
    };
    size_t r = first / kRun;
    while (r <= last / kRun && !meets(r)) ++r;
    if (r > last / kRun) return false;
    *lo = std::max(first, r * kRun);
    const size_t loEnd = std::min(last, r * kRun + kRun - 1);
    if (!runs_[r].always)
      while (*lo < loEnd && clearOfNormal(*lo)) ++*lo;
    r = last / kRun;
    while (!meets(r)) --r;
    *hi = std::min(last, r * kRun + kRun - 1);
    const size_t hiStart = std::max(*lo, r * kRun);
    if (!runs_[r].always)
      while (*hi > hiStart && clearOfNormal(*hi)) --*hi;
    return true;
  }

 private:
  static constexpr size_t kRun = 16;
  struct Run {
    double minX, minY, maxX, maxY;
    bool always;
  };
  std::vector<const sPLineVertex*> vertices_;
  std::vector<Run> runs_;
  double maxAbs_ = 0.0;  // the largest coordinate of a run that is not always searched
};

// Where the reference's walk stands: the segment the last crossing was on
// and its position, and the position of the middle vertex.
struct RunWalk {
  const ReferenceRuns* Runs;
  size_t Middle;
  size_t Cursor;
};

// The crossings of the line from..to with the reference's section
// start..end (null ends: the reference's own), as IntersectsPLineAndLine
// finds them; with a walk, only over the segments that can hold them.
// `range` receives the positions searched.
int32_t CrossingsWithReference(sPLine* crossings, const sPLine* reference, const sPoint& from, const sPoint& to,
                               const sPLineVertex* start, const sPLineVertex* end, const RunWalk* walk,
                               size_t startAt, size_t endAt, size_t range[2]) {
  range[0] = range[1] = kNowhere;
  if (!walk || startAt == kNowhere || endAt == kNowhere)
    return IntersectsPLineAndLine(crossings, reference, &from, &to, true, start, end);
  const ReferenceRuns& runs = *walk->Runs;
  // A section whose end does not follow its start runs on to the line's end;
  // the segment leaving the end vertex is part of it.
  const size_t last = endAt >= startAt ? std::min(endAt, runs.LastSegment()) : runs.LastSegment();
  size_t lo = 0, hi = 0;
  if (startAt > last || !runs.Narrow(startAt, last, from, to, &lo, &hi)) return 0;
  range[0] = lo;
  range[1] = hi;
  return IntersectsPLineAndLine(crossings, reference, &from, &to, true, runs.At(lo), runs.At(hi));
}

bool LevelAcrossFromReference(const sPLine* reference, double slope, const sPLineVertex* V, int32_t side,
                              const sPLineVertex* middle, bool mirrored, double metre, const sPLineVertex** cursor,
                              RunWalk* walk, sPLine* scratch, double* level);

bool OffsetLevelsAlong(const sPLine* edge, const sPLine* reference, const ReferenceRuns& runs, double slope,
                       const sPLineVertex* first, const sPLineVertex* last, int32_t side, const sPLineVertex* middle,
                       bool mirrored, double metre, sPLine* output);

}  // namespace

bool LevelFromReference(const sPLine* reference, double slope, const sPLineVertex* V, int32_t side,
                        const sPLineVertex* middle, bool mirrored, double metre, const sPLineVertex** cursor,
                        double* level) {
  return LevelAcrossFromReference(reference, slope, V, side, middle, mirrored, metre, cursor, nullptr, nullptr, level);
}

namespace {

// `scratch` (optional, empty) holds the crossings and is left empty with its
// blocks: a walk along an edge cuts every normal into the same line.
bool LevelAcrossFromReference(const sPLine* reference, double slope, const sPLineVertex* V, int32_t side,
                              const sPLineVertex* middle, bool mirrored, double metre, const sPLineVertex** cursor,
                              RunWalk* walk, sPLine* scratch, double* level) {
  if (!reference || !V || !level || !reference->FirstVertex || !reference->FirstVertex->Next) return false;
  sPoint n{};
  if (!EdgeNormal(V, mirrored, &n)) return false;
  const double reach = kNormalReachMetres * metre;
  const sPoint from{V->x - reach * n.x, V->y - reach * n.y, 0.0};
  const sPoint to{V->x + reach * n.x, V->y + reach * n.y, 0.0};
  const bool entry = side == kEntrySide;
  const sPLineVertex* start = entry ? reference->FirstVertex : middle;
  const sPLineVertex* end = entry ? middle : reference->LastVertex;
  const size_t lastAt = walk ? walk->Runs->LastSegment() + 1 : kNowhere;
  size_t startAt = walk ? (entry ? 0 : walk->Middle) : kNowhere;
  const size_t endAt = walk ? (entry ? walk->Middle : lastAt) : kNowhere;
  // A walk along the edge moves on along the reference, never back.
  if (cursor && *cursor && Belongs(reference, *cursor)) {
    start = *cursor;
    startAt = walk ? walk->Cursor : kNowhere;
  }

  sPoint at{};
  const sPLineVertex* segment = nullptr;
  bool tryProjection = true;
  sPLine own;
  sPLine& crossings = scratch ? *scratch : own;
  size_t range[2];
  int32_t count = CrossingsWithReference(&crossings, reference, from, to, start, end, walk, startAt, endAt, range);
  if (count <= 0) {
    sPLine::Empty(&crossings);
    count = CrossingsWithReference(&crossings, reference, from, to, nullptr, nullptr, walk, walk ? 0 : kNowhere,
                                   lastAt, range);
  }
  if (count == 1 && crossings.FirstVertex) {
    const sPLineVertex* c = crossings.FirstVertex;
    // Only a reference ahead of the normal counts; one behind it means the
    // edge has run past the reference's end.
    if ((c->x - V->x) * n.x + (c->y - V->y) * n.y >= 0.0) {
      at = c->Point;
      segment = static_cast<const sPLineVertex*>(c->UserPtr);
      if (cursor && segment) {
        *cursor = segment;
        if (walk) walk->Cursor = range[0] == kNowhere ? kNowhere : walk->Runs->Find(segment, range[0], range[1]);
      }
    }
    tryProjection = false;
  } else if (count > 1) {
    const sPLineVertex* best = nullptr;
    for (const sPLineVertex* c = crossings.FirstVertex; c; c = c->Next)
      if (!best || Distance2DSQRD(&c->Point, &V->Point) < Distance2DSQRD(&best->Point, &V->Point)) best = c;
    if (best) {
      at = best->Point;
      segment = static_cast<const sPLineVertex*>(best->UserPtr);
    }
    tryProjection = false;
  }
  if (scratch)
    sPLine::Empty(scratch);
  else
    sPLine::Drop(&own);
  if (!segment && tryProjection) {
    sPLineVertex* found = nullptr;
    if (ProjectPointOntoPolylineOrNearVertex(reference, &V->Point, false, &at, &found, start, end) && found)
      segment = found;
  }
  if (!segment) {
    // The straight line through the reference's end segment on this side.
    const sPLineVertex* a = entry ? reference->FirstVertex : reference->LastVertex->Previous;
    if (!a || !a->Next || LinesIntersect(&a->Point, &a->Next->Point, &from, &to, &at) != 1) return false;
    segment = a;
  }
  *level = SegmentLevel(segment, at) - Distance2D(&V->Point, &at) * slope;
  return true;
}

}  // namespace

bool OffsetLevelsAlongReference(const sPLine* edge, const sPLine* reference, double slope, const sPLineVertex* first,
                                const sPLineVertex* last, int32_t side, const sPLineVertex* middle, bool mirrored,
                                double metre, sPLine* output) {
  if (!Belongs(edge, first) || !Belongs(edge, last) || !output) return false;
  // Every vertex's normal is cut with the same reference: its runs are
  // found once for the walk.
  const ReferenceRuns runs(reference, reference ? CountPolylineVertices(reference) : 0);
  return OffsetLevelsAlong(edge, reference, runs, slope, first, last, side, middle, mirrored, metre, output);
}

namespace {

bool OffsetLevelsAlong(const sPLine* edge, const sPLine* reference, const ReferenceRuns& runs, double slope,
                       const sPLineVertex* first, const sPLineVertex* last, int32_t side, const sPLineVertex* middle,
                       bool mirrored, double metre, sPLine* output) {
  if (!Belongs(edge, first) || !Belongs(edge, last) || !output) return false;
  const sPLineVertex* cursor = nullptr;
  RunWalk walk{&runs, kNowhere, kNowhere};
  if (runs.Usable()) walk.Middle = runs.Find(middle, 0, runs.LastSegment() + 1);
  RunWalk* walking = runs.Usable() && walk.Middle != kNowhere ? &walk : nullptr;
  struct Scratch {
    sPLine line;
    ~Scratch() { sPLine::Drop(&line); }
  } crossings;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    double level = 0.0;
    if (!LevelAcrossFromReference(reference, slope, v, side, middle, mirrored, metre, &cursor, walking,
                                  &crossings.line, &level))
      return false;
    const sPoint p{v->x, v->y, level};
    AppendLevelPoint(output, &p);
    if (v == last) return true;
  }
  // The last vertex does not follow the first.
  return false;
}

}  // namespace

namespace {

// Level change over plan distance; none over no distance.
double Grade(const EdgeLevelPoint& a, const EdgeLevelPoint& b) {
  const double d = Distance2D(&a.Point, &b.Point);
  return d > 0.0 ? (b.Point.z - a.Point.z) / d : 0.0;
}

bool BreaksGrade(const EdgeLevelPoint& a, const EdgeLevelPoint& b, const EdgeLevelPoint& c) {
  const bool known = Distance2D(&a.Point, &b.Point) > 0.0 && Distance2D(&b.Point, &c.Point) > 0.0;
  return known && std::fabs(Grade(a, b) - Grade(b, c)) > kGradeBreak;
}

EdgeLevelPoint At(const sPLineVertex* v, double level) { return EdgeLevelPoint{sPoint{v->x, v->y, level}, v}; }

}  // namespace

bool GetEdgeLevelTargets(const ArmLevelPoints* points, EdgeLevelTargets* targets) {
  if (!points || !targets) return false;
  EdgeLevelTargets t{};
  if (!EntryTransitionPoint(points, &t.EntryTransition) || !EntryEtwIcdPoint(points, &t.EntryIcd) ||
      !ExitEtwIcdPoint(points, &t.ExitIcd) || !ExitTransitionPoint(points, &t.ExitTransition) ||
      !NextArmStartPoint(points, &t.NextStart))
    return false;
  *targets = t;
  return true;
}

bool GetEdgeLevelPoints(Junction* junction, const ChainageMap* map, const ArmLevelPoints* points, int32_t armCount,
                        EdgeLevelPoint Q[6], const EdgeLevelTargets* targets) {
  if (!junction || !map || !points || !points->Arm || !Q) return false;
  const sPLine* edge = map->Polyline();
  if (!edge || !edge->FirstVertex || !edge->FirstVertex->Next) return false;
  EdgeLevelTargets found{};
  if (!targets) {
    if (!GetEdgeLevelTargets(points, &found)) return false;
    targets = &found;
  }
  const sPoint& entryTransition = targets->EntryTransition;
  const sPoint& entryIcd = targets->EntryIcd;
  const sPoint& exitIcd = targets->ExitIcd;
  const sPoint& exitTransition = targets->ExitTransition;
  const sPoint& nextStart = targets->NextStart;
  const sPLineVertex* first = edge->FirstVertex;
  const sPLineVertex* last = edge->LastVertex;
  // One arm: the edge runs out and back past the same places, so the
  // entry's points are searched in its first half only.
  const sPLineVertex* bound = nullptr;
  if (armCount == 1) bound = sPLine::GetVertex(edge, static_cast<int32_t>(CountPolylineVertices(edge) / 2));

  Q[0] = At(first, points->Arm->ElevationAtStart);
  const sPLineVertex* v2 = NearestVertexBetween(first, bound, entryTransition);
  Q[1] = At(v2, entryTransition.z);
  const sPLineVertex* v3 = NearestVertexBetween(v2, bound, entryIcd);
  Q[2] = At(v3, CalcElevationOnRoundelPoint(junction, &v3->Point, 0));
  const sPLineVertex* v4 = NearestVertexBetween(v3, nullptr, exitIcd);
  if (v4 == v3 && v4->Next) v4 = v4->Next;
  Q[3] = At(v4, CalcElevationOnRoundelPoint(junction, &v4->Point, 0));
  const sPLineVertex* v5 = NearestVertexBetween(v4, nullptr, exitTransition);
  Q[4] = At(v5, exitTransition.z);
  Q[5] = At(last, nextStart.z);

  // An edge that turns sharply before the transition (a flare, a corner)
  // has its transition where the straight run ends.
  const sPLineVertex* turn = nullptr;
  double cosine = 1.0;
  if (map->FindSharpestTurn(first, Q[1].Vertex, &turn, &cosine) && cosine < kEdgeTurnCosine && turn &&
      turn->Previous) {
    sPoint p{turn->Previous->x, turn->Previous->y, 0.0};
    if (InterpolatedLevel(points, kEntrySide, &p)) Q[1] = At(turn->Previous, p.z);
  }
  if (map->FindSharpestTurn(Q[4].Vertex, last, &turn, &cosine) && cosine < kEdgeTurnCosine && turn) {
    sPoint p{turn->x, turn->y, 0.0};
    if (InterpolatedLevel(points, kExitSide, &p)) Q[4] = At(turn, p.z);
  }
  if (Distance2DSQRD(&Q[2].Point, &Q[1].Point) > Distance2DSQRD(&Q[3].Point, &Q[1].Point)) std::swap(Q[2], Q[3]);
  if (Q[1].Vertex == first) Q[1] = At(first->Next, Q[1].Point.z);
  if (Q[4].Vertex == last && last->Previous) Q[4] = At(last->Previous, Q[4].Point.z);
  return true;
}

namespace {

// The reference's runs, found for the first edge of the pair that walks
// across from the reference and kept for the next: the reference stays as it
// is while the pair's edges are levelled.
struct SharedReferenceRuns {
  std::optional<ReferenceRuns> Runs;
  const sPLine* Line = nullptr;
  uint32_t Count = 0;
  const ReferenceRuns& For(const sPLine* line, uint32_t n) {
    if (!Runs || Line != line || Count != n) {
      Runs.emplace(line, n);
      Line = line;
      Count = n;
    }
    return *Runs;
  }
};

bool LevelEdge(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* map,
               const sPLine* reference, const ArmLevelPoints* points, sPLine* output, const EdgeLevelTargets* targets,
               SharedReferenceRuns* shared) {
  if (!junction || !E || !map || !reference || !points || !output) return false;
  sPLine::Drop(output);
  const sPLine* edge = map->Polyline();
  const uint32_t n = CountPolylineVertices(reference);
  if (!edge || n < 2) return false;
  Reference r{reference, sPLine::GetVertex(reference, static_cast<int32_t>(n / 2)),
              junction->HostData.DrivingConvention == 2, CorvaldCadEntity::_1m(junction)};
  const bool levelsOn = junction->Surface.LevelFlags & kSurfaceLevelsOn;
  const double cE = levelsOn ? E->CrownToEntrySideCrossSlope : 0.0;
  const double cX = levelsOn ? (X ? X : E)->CrownToExitSideCrossSlope : 0.0;
  const bool vertical = (E->Flags2 & kArmVerticalTransition) || (levelsOn && X && (X->Flags2 & kArmVerticalTransition));

  EdgeLevelPoint Q[6];
  if (!GetEdgeLevelPoints(junction, map, points, armCount, Q, targets)) return false;
  const bool straight = !vertical && (BreaksGrade(Q[0], Q[1], Q[2]) || BreaksGrade(Q[3], Q[4], Q[5]));
  // Both walks across from the reference share its runs (a straight edge
  // walks none).
  const ReferenceRuns none(nullptr, 0);
  const ReferenceRuns& runs = straight ? none : shared->For(reference, n);
  if (straight) {
    Q[1] = Q[0];
    Q[4] = Q[5];
  }

  // Approach: across from the reference line.
  const sPLineVertex* cursor = edge->FirstVertex;
  if (straight) {
    double level = 0.0;
    if (!LevelFromReference(r.Line, cE, edge->FirstVertex, kEntrySide, r.Middle, r.Mirrored, r.Metre, nullptr,
                            &level))
      return false;
    Q[1].Point.z = level;
  } else {
    if (!OffsetLevelsAlong(edge, r.Line, runs, cE, edge->FirstVertex, Q[1].Vertex, kEntrySide, r.Middle, r.Mirrored,
                           r.Metre, output) ||
        !output->LastVertex)
      return false;
    Q[1].Point.z = output->LastVertex->z;
    cursor = Q[1].Vertex;
  }

  // Down to the circulatory edge, round it, and out to the exit transition.
  if (!InterpolateLevelsBetween(map, &Q[1].Point, &Q[2].Point, &cursor, output, nullptr) || !cursor) return false;
  if (!RoundelLevelsAlong(junction, armCount, &Q[3].Point, Q[3].Vertex, &cursor, output) || !cursor) return false;
  Q[3].Point.z = CalcElevationOnRoundelPoint(junction, &Q[3].Point, 0);
  double exitLevel = 0.0;
  if (!LevelFromReference(r.Line, cX, Q[4].Vertex, kExitSide, r.Middle, r.Mirrored, r.Metre, nullptr, &exitLevel))
    return false;
  Q[4].Point.z = exitLevel;
  if (!InterpolateLevelsBetween(map, &Q[3].Point, &Q[4].Point, &cursor, output, nullptr)) return false;
  if (straight) return true;

  // Departure: across from the reference line again.
  return OffsetLevelsAlong(edge, r.Line, runs, cX, Q[4].Vertex, edge->LastVertex, kExitSide, r.Middle, r.Mirrored,
                           r.Metre, output);
}

}  // namespace

bool LevelEdgeLine(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* map,
                   const sPLine* reference, const ArmLevelPoints* points, sPLine* output,
                   const EdgeLevelTargets* targets) {
  SharedReferenceRuns runs;
  return LevelEdge(junction, armCount, E, X, map, reference, points, output, targets, &runs);
}

void LevelPairEdges(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* edgeMap,
                    sPLine* edgeOutput, const ChainageMap* kerbMap, sPLine* kerbOutput, const sPLine* reference,
                    const ArmLevelPoints* points, const EdgeLevelTargets* targets) {
  SharedReferenceRuns runs;
  if (edgeMap) LevelEdge(junction, armCount, E, X, edgeMap, reference, points, edgeOutput, targets, &runs);
  if (kerbMap) LevelEdge(junction, armCount, E, X, kerbMap, reference, points, kerbOutput, targets, &runs);
}

bool LevelEdgeLine(Junction* junction, JunctionArm* E, const sPLine* edge, const sPLine* reference, sPLine* output) {
  if (!junction || !E || !edge || !output) return false;
  int32_t armCount = 0;
  while (armCount < kJunctionMaxArms && junction->ArmTable[armCount].Arm) ++armCount;
  const ArmLevelPoints points{junction, E};
  ChainageMap map(edge);
  return LevelEdgeLine(junction, armCount, E, JunctionArm::GetNextExitArm(E, junction), &map, reference, &points,
                       output);
}
