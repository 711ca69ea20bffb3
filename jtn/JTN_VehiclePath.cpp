// Positions, lane points and vehicle routes in a roundabout, as linked drives
// and turning templates ask for them, and the roundabout path builder.
#include "jtn/JTN_VehiclePath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_TransitionCurve.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Splines.h"
#include "dwg/DWG_Vectors.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_ChordCrossings.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"


// ---------------------------------------------------------------------------
// The roundabout through-path builder

namespace {

// Records in each work list beyond the capacity, so that a slip of one past
// the end can never reach outside the arrays.
constexpr int32_t kSpareRecords = 10;
constexpr int32_t kSignatureHistory = 5;
// More than this many repeats of a recent signature in a row end the
// refinement: the passes go round in a circle.
constexpr int32_t kMaxRepeats = 4;
// The evaluated path never holds fewer points than this.
constexpr int32_t kMinEvaluatedPoints = 400;
// Nor more than this, whatever the spacing asks for.
constexpr int32_t kMaxEvaluatedPoints = 100000;
constexpr double kDefaultTension = 0.35;
// Passes that pin a path dipping into its keep-out circle.
constexpr int32_t kKeepOutPasses = 12;

// Whether the segments p-q and a-b cross, each between the other's ends.
bool SegmentsCross(const sPoint* p, const sPoint* q, const sPoint* a, const sPoint* b) {
  if (std::max(p->x, q->x) < std::min(a->x, b->x) || std::min(p->x, q->x) > std::max(a->x, b->x) ||
      std::max(p->y, q->y) < std::min(a->y, b->y) || std::min(p->y, q->y) > std::max(a->y, b->y))
    return false;
  const double d1 = (q->x - p->x) * (a->y - p->y) - (q->y - p->y) * (a->x - p->x);
  const double d2 = (q->x - p->x) * (b->y - p->y) - (q->y - p->y) * (b->x - p->x);
  const double e1 = (b->x - a->x) * (p->y - a->y) - (b->y - a->y) * (p->x - a->x);
  const double e2 = (b->x - a->x) * (q->y - a->y) - (b->y - a->y) * (q->x - a->x);
  return d1 * d2 < 0.0 && e1 * e2 < 0.0;
}

// The distance from p to the nearest point of the line.
double DistanceToLine(const sPoint* p, const sPLine* line) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next)
    nearest = std::min(nearest, DistanceToLine2D(p, &v->Point, &v->Next->Point));
  return nearest;
}

double Length(const sPLineVertex* a, const sPLineVertex* b) { return Distance2D(&a->Point, &b->Point); }

// The vertex of the line nearest the point, walking from `from` along next
// (forward) or previous links; the first of equal distances wins.
const sPLineVertex* NearestVertexAlong(const sPLineVertex* from, const sPoint* point, bool forward,
                                       double* distanceSquared) {
  const sPLineVertex* best = nullptr;
  double bestD = 0.0;
  for (const sPLineVertex* v = from; v; v = forward ? v->Next : v->Previous) {
    const double d = Distance2DSQRD(&v->Point, point);
    if (!best || d < bestD) {
      best = v;
      bestD = d;
    }
  }
  if (distanceSquared) *distanceSquared = bestD;
  return best;
}

// One end pair: from the two end vertices a and b, the vertex of A nearest
// b or the vertex of B nearest a, whichever is nearer (ties to B's).
void PairNearestVertices(const sPLineVertex* a, bool forwardA, const sPLineVertex* b, bool forwardB,
                         const sPLineVertex** pairA, const sPLineVertex** pairB) {
  double dA = 0.0, dB = 0.0;
  const sPLineVertex* onA = NearestVertexAlong(a, &b->Point, forwardA, &dA);
  const sPLineVertex* onB = NearestVertexAlong(b, &a->Point, forwardB, &dB);
  if (dA < dB) {
    *pairA = onA;
    *pairB = b;
  } else {
    *pairA = a;
    *pairB = onB;
  }
}

// The vertex reached by walking at least `length` along the line; null when
// the line ends first.
const sPLineVertex* WalkAtLeast(const sPLineVertex* v, bool forward, double length) {
  double walked = 0.0;
  while (v && walked < length) {
    const sPLineVertex* next = forward ? v->Next : v->Previous;
    if (!next) return nullptr;
    walked += Length(v, next);
    v = next;
  }
  return v;
}

// The path's end point from one end pair: a step along each line, then a
// five-hundredth of the way across from B towards A.
bool PointNearSecondLine(const sPLineVertex* onA, bool forwardA, const sPLineVertex* onB, bool forwardB,
                         double length, sPoint* out) {
  const sPLineVertex* a = WalkAtLeast(onA, forwardA, length);
  const sPLineVertex* b = WalkAtLeast(onB, forwardB, length);
  if (!a || !b) return false;
  *out = sPoint{b->x + (a->x - b->x) / 500.0, b->y + (a->y - b->y) / 500.0, 0.0};
  return true;
}

// Two points beyond the end vertex along its end segment, F and 2F away
// (F = 2E, or the gap between the two lines' end vertices when E is 0 or
// less): nearer point last before the start, first after the end.
void AddExtensionPoints(cSpline* spline, const sPLineVertex* vertex, const sPLineVertex* inner, double extension,
                        double gap, bool atStart) {
  double f = 2.0 * extension;
  if (!(f > 0.0)) f = gap;
  const double d = Length(vertex, inner);
  double ux = 0.0, uy = 0.0;
  if (d > 0.0) {
    ux = (vertex->x - inner->x) / d;
    uy = (vertex->y - inner->y) / d;
  }
  const sPoint near{vertex->x + f * ux, vertex->y + f * uy, 0.0};
  const sPoint far{vertex->x + 2.0 * f * ux, vertex->y + 2.0 * f * uy, 0.0};
  if (atStart) {
    spline->AddPoint(far, true);
    spline->AddPoint(near, true);
  } else {
    spline->AddPoint(near, true);
    spline->AddPoint(far, true);
  }
}

cSpline* MakeOutputSpline(int32_t mode, double scale, double factorA, double factorB, double tension) {
  switch (mode) {
    case 0:
    case 3:
      return new cCubicSpline(scale, 3);
    case 1:
      return new cBezierSpline(scale);
    case 2:
      return new cInterpolatedBezierSpline(scale, 1, tension > 0.0 ? tension : kDefaultTension);
    case 4:
      return new cCubicSpline(scale, 1);
    case 6: {
      auto* spline = new cCubicSpline(scale, 0);
      spline->SetCustomDiagonals(factorA, factorB);
      return spline;
    }
    default:
      return new cCubicSpline(scale, 2);
  }
}

}  // namespace

RoundaboutPath::RoundaboutPath(double lengthScale)
    : scale_(lengthScale != 0.0 ? lengthScale : 1.0),
      crossings_(new ChordCrossing[kCapacity + kSpareRecords]()),
      points_(new RoundaboutPathPoint[kCapacity + kSpareRecords]()) {
  base_ = new cSpline(scale_);
}

RoundaboutPath::~RoundaboutPath() {
  delete output_;
  delete base_;
}

void RoundaboutPath::SetKeepOut(const sPoint* centre, double radius, double tolerance) {
  keepOutCentre_ = centre ? *centre : sPoint{};
  keepOutRadius_ = centre ? radius : 0.0;
  keepOutTolerance_ = std::max(tolerance, 0.0);
}

void RoundaboutPath::SetInputs(const sPLine* lineA, const sPLine* lineB, double spacing, double step,
                               double extensionUnit) {
  if (lineA) lineA_ = lineA;
  if (lineB) lineB_ = lineB;
  spacing_ = spacing;
  step_ = step;
  extension_ = extensionUnit;
}

bool RoundaboutPath::AddCrossing(const sPLineVertex* vertex, const sPoint* point, double distance,
                                 const sPLineVertex* lineKey) {
  if (!vertex || crossingCount_ >= kCapacity) return false;
  crossings_[crossingCount_++] = ChordCrossing{vertex, point ? *point : vertex->Point, distance, lineKey};
  return true;
}

bool RoundaboutPath::AddPathPoint(const sPoint* point, double key, const sPLineVertex* vertex,
                                  const sPLineVertex* lineKey, bool fixed) {
  if (!point || pointCount_ >= kCapacity) return false;
  if (!fixed && vertex) {
    for (int32_t i = 0; i < pointCount_; ++i)
      if (!points_[i].Fixed && points_[i].Vertex == vertex) return false;
  }
  points_[pointCount_++] = RoundaboutPathPoint{*point, key, vertex, lineKey, static_cast<uint8_t>(fixed ? 1 : 0)};
  return true;
}

void RoundaboutPath::RemovePathPoint(int32_t i) {
  if (i < 0 || i >= pointCount_) return;
  for (int32_t k = i; k + 1 < pointCount_; ++k) points_[k] = points_[k + 1];
  --pointCount_;
  points_[pointCount_] = RoundaboutPathPoint{};
}

bool BoxCornersStraddle(const sPoint* a, const sPoint* b, const sPoint* eye) {
  if (!a || !b || !eye) return false;
  const sPoint c{b->x, a->y, 0.0};
  const sPoint d{a->x, b->y, 0.0};
  if (SideOfLine(eye, &d, b) == SideOfLine(eye, a, &c)) return false;
  return SideOfLine(eye, &c, b) != SideOfLine(eye, a, &d);
}

bool RoundaboutPath::CollectChordCrossings(const sPLineVertex* first, const sPLineVertex* stop, bool forward,
                                           const sPLineVertex* lineKey, const sPoint* p, const sPoint* q) {
  if (!first || !p || !q) return false;
  if (!lineKey) lineKey = first;
  // A chord whose box misses a segment's box cannot cross it.
  const double minX = std::min(p->x, q->x), maxX = std::max(p->x, q->x);
  const double minY = std::min(p->y, q->y), maxY = std::max(p->y, q->y);
  bool found = false;
  double running = 0.0;
  for (const sPLineVertex* v = first; v;) {
    const bool lastWalk = v == stop;
    const sPLineVertex* crossed = nullptr;
    sPoint at{};
    int32_t side = SideOfLine(p, q, &v->Point);
    for (const sPLineVertex* a = v; a;) {
      const sPLineVertex* b = forward ? a->Next : a->Previous;
      if (!b) break;
      const int32_t next = SideOfLine(p, q, &b->Point);
      if (next != side && std::max(a->x, b->x) >= minX && std::min(a->x, b->x) <= maxX &&
          std::max(a->y, b->y) >= minY && std::min(a->y, b->y) <= maxY &&
          LinesIntersectWithinLength(&a->Point, &b->Point, p, q, &at) == 1) {
        crossed = a;
        break;
      }
      side = next;
      a = b;
    }
    if (!crossed || lastWalk) break;
    // The length walked, summed only for a walk that ends at a crossing (most
    // of a line is walked by the last walk, which finds none), segment by
    // segment in walking order.
    double walked = 0.0;
    for (const sPLineVertex* a = v; a != crossed;) {
      const sPLineVertex* b = forward ? a->Next : a->Previous;
      walked += Length(a, b);
      a = b;
    }
    running += walked + Distance2D(&crossed->Point, &at);
    at.z = 0.0;
    AddCrossing(crossed, &at, running, lineKey);
    found = true;
    v = forward ? crossed->Next : crossed->Previous;
  }
  return found;
}

bool RoundaboutPath::CollectChordCrossings(const ChordCrossingRuns& runs, const sPLineVertex* first,
                                           const sPLineVertex* stop, const sPLineVertex* lineKey, const sPoint* p,
                                           const sPoint* q) {
  if (!first || !p || !q) return false;
  const int32_t from = runs.IndexOf(first);
  if (from < 0) return CollectChordCrossings(first, stop, true, lineKey, p, q);
  return CollectAlongRuns(runs, from, stop, lineKey, p, q);
}

bool RoundaboutPath::CollectAlongRuns(const ChordCrossingRuns& runs, int32_t from, const sPLineVertex* stop,
                                      const sPLineVertex* lineKey, const sPoint* p, const sPoint* q) {
  if (!lineKey) lineKey = runs.Vertex(from);
  bool found = false;
  double running = 0.0;
  for (int32_t v = from;;) {
    const bool lastWalk = runs.Vertex(v) == stop;
    sPoint at{};
    const int32_t crossedAt = runs.NextCrossing(v, p, q, &at);
    if (crossedAt < 0 || lastWalk) break;
    const sPLineVertex* crossed = runs.Vertex(crossedAt);
    // Summed as the plain walk sums it: segment by segment in walking order.
    double walked = 0.0;
    for (int32_t a = v; a != crossedAt; ++a) walked += Length(runs.Vertex(a), runs.Vertex(a + 1));
    running += walked + Distance2D(&crossed->Point, &at);
    at.z = 0.0;
    AddCrossing(crossed, &at, running, lineKey);
    found = true;
    v = crossedAt + 1;
  }
  return found;
}

bool RoundaboutPath::CollectForward(const sPLineVertex* first, const sPLineVertex* stop, const sPLineVertex* lineKey,
                                    const sPoint* p, const sPoint* q) {
  if (!first || !p || !q) return false;
  for (const ChordCrossingRuns* runs : {runsA_, runsB_}) {
    if (!runs) continue;
    const int32_t from = runs->IndexOf(first);
    if (from >= 0) return CollectAlongRuns(*runs, from, stop, lineKey, p, q);
  }
  return CollectChordCrossings(first, stop, true, lineKey, p, q);
}

const sPLineVertex* RoundaboutPath::FarthestVertexFromChord(const sPLineVertex* from, const sPLineVertex* to,
                                                            const sPoint* p, const sPoint* q, sPoint* foot) {
  if (!from || !to || !p || !q) return nullptr;
  if (from->Next == to) {
    if (from->Previous)
      from = from->Previous;
    else if (to->Next)
      to = to->Next;
    else
      return nullptr;
  }
  if (from == to) return nullptr;
  // A range of one or two segments has no vertex that stands out.
  const sPLineVertex* v = from;
  for (int32_t steps = 1; steps <= 5 && v; ++steps) {
    v = v->Next;
    if (v == to && steps <= 2) return nullptr;
    if (v == to) break;
  }
  const double h = Distance2D(p, q);
  const double u = modAngle(CalcAngle(p, q) + kPi / 2.0);
  const double ux = std::cos(u) * h, uy = std::sin(u) * h;
  const sPLineVertex* apex = nullptr;
  double best = 0.0;
  for (v = from; v && v != to; v = v->Next) {
    const sPoint a{v->x - ux, v->y - uy, 0.0};
    const sPoint b{v->x + ux, v->y + uy, 0.0};
    sPoint x{};
    if (LinesIntersectWithinLength(&a, &b, p, q, &x) != 1) continue;
    const double d = Distance2DSQRD(&v->Point, &x);
    if (d > best) {
      best = d;
      apex = v;
      if (foot) *foot = sPoint{x.x, x.y, 0.0};
    }
  }
  return apex;
}

bool RoundaboutPath::AddApexPoint(const ChordCrossing* first, const ChordCrossing* second,
                                  const sPLineVertex* lineKey) {
  if (!first || !second) return false;
  const sPLineVertex* to = second->Vertex->Next ? second->Vertex->Next : second->Vertex;
  sPoint foot{};
  const sPLineVertex* apex = FarthestVertexFromChord(first->Vertex, to, &first->Point, &second->Point, &foot);
  if (!apex) return false;
  sPoint point = apex->Point;
  const double d = Distance2D(&apex->Point, &foot);
  if (step_ > 0.0 && d > 0.0) {
    point.x += (apex->x - foot.x) / d * step_;
    point.y += (apex->y - foot.y) / d * step_;
  }
  double key = 0.0;
  if (lineKey && apex != lineKey && apex->Previous && apex->Previous != lineKey) {
    for (const sPLineVertex* v = lineKey; v != apex->Previous && v->Next; v = v->Next) key += Length(v, v->Next);
  }
  return AddPathPoint(&point, key, apex, lineKey, false);
}

bool RoundaboutPath::PrunePathPoints(int32_t flags) {
  if (pointCount_ < 2) return false;
  bool removed = false;
  if (flags & 1) {
    for (int32_t i = 1; i < pointCount_ - 1;) {
      const RoundaboutPathPoint& a = points_[i];
      const RoundaboutPathPoint& b = points_[i + 1];
      if (a.Vertex && !a.Fixed && b.LineKey == a.LineKey && b.Vertex == a.Vertex) {
        RemovePathPoint(i);
        removed = true;
      } else {
        ++i;
      }
    }
  }
  if (flags & 2) {
    for (int32_t j = 0; j < pointCount_ - 2;) {
      const RoundaboutPathPoint& a = points_[j];
      const RoundaboutPathPoint& b = points_[j + 1];
      const RoundaboutPathPoint& c = points_[j + 2];
      if (a.Vertex && !a.Fixed && !b.Fixed && b.LineKey == a.LineKey && c.LineKey == a.LineKey && c.Vertex) {
        ClearCrossings();
        if (!CollectForward(a.Vertex, c.Vertex, nullptr, &a.Point, &c.Point)) {
          RemovePathPoint(j + 1);
          removed = true;
          continue;
        }
      }
      ++j;
    }
  }
  return removed;
}

double RoundaboutPath::PathSignature() const {
  double sum = 0.0;
  for (int32_t i = 0; i < pointCount_; ++i) sum += points_[i].Point.x + points_[i].Point.y + points_[i].Point.z;
  return sum / (pointCount_ + 1);
}

void RoundaboutPath::SortPathPoints() {
  // Stable: points of equal keys keep their order, so that every run builds
  // the same path.
  std::stable_sort(points_.get(), points_.get() + pointCount_,
                   [](const RoundaboutPathPoint& a, const RoundaboutPathPoint& b) { return a.Key < b.Key; });
}

bool RoundaboutPath::Refine(const sPLineVertex* startA, const sPLineVertex* endA, const sPLineVertex* startB,
                            const sPLineVertex* endB) {
  double history[kSignatureHistory] = {};
  int32_t write = 0, repeats = 0;
  // Every chord's walks start at the same two vertices.
  const int32_t fromA = runsA_ ? runsA_->IndexOf(startA) : -1;
  const int32_t fromB = runsB_ ? runsB_->IndexOf(startB) : -1;
  auto collect = [&](const ChordCrossingRuns* runs, int32_t from, const sPLineVertex* start, const sPLineVertex* stop,
                     const sPoint* p, const sPoint* q) {
    if (runs && from >= 0 && start && p && q)
      CollectAlongRuns(*runs, from, stop, start, p, q);
    else
      CollectChordCrossings(start, stop, true, start, p, q);
  };
  bool added = true;
  while (added) {
    added = false;
    ++passes_;
    SortPathPoints();
    if (pointCount_ > 2) PrunePathPoints(3);
    const int32_t n = pointCount_;
    for (int32_t i = 0; i + 1 < n; ++i) {
      const sPoint p = points_[i].Point;
      const sPoint q = points_[i + 1].Point;
      ClearCrossings();
      collect(runsA_, fromA, startA, endA, &p, &q);
      collect(runsB_, fromB, startB, endB, &p, &q);
      if (crossingCount_ < 2) {
        if (pointCount_ < 3) {
          added = false;
          break;
        }
        continue;
      }
      std::stable_sort(crossings_.get(), crossings_.get() + crossingCount_,
                       [](const ChordCrossing& a, const ChordCrossing& b) { return a.Distance < b.Distance; });
      for (int32_t j = 0; j + 1 < crossingCount_;) {
        const ChordCrossing& a = crossings_[j];
        const ChordCrossing& b = crossings_[j + 1];
        if (a.LineKey == b.LineKey && AddApexPoint(&a, &b, a.LineKey)) {
          added = true;
          j += 2;
        } else {
          j += 1;
        }
      }
    }
    const double signature = PathSignature();
    bool seen = false;
    for (double h : history) seen = seen || h == signature;
    if (!seen) {
      history[write] = signature;
      write = (write + 1) % kSignatureHistory;
      repeats = 0;
    } else if (++repeats > kMaxRepeats) {
      break;
    }
  }
  return true;
}

bool RoundaboutPath::Build(int32_t mode, double factorA, double factorB, double tension) {
  refused_ = false;
  if (BuildOnce(mode, factorA, factorB, tension, false)) return true;
  if (!refused_) return false;
  // A path refused for the way it went round the circle is tried once more
  // through a point just beyond the middle of line B: refined from its two
  // end points alone, a near U-turn goes straight across from entry to exit
  // or into the circle rather than the long way round it.
  return BuildOnce(mode, factorA, factorB, tension, true);
}

bool RoundaboutPath::BuildOnce(int32_t mode, double factorA, double factorB, double tension, bool seeded) {
  delete output_;
  output_ = nullptr;
  mode_ = 0;
  passes_ = 0;
  base_->Release();
  // Every build starts from the two end points, so a repeated build gives
  // the same path rather than one with doubled ends.
  pointCount_ = 0;
  crossingCount_ = 0;
  for (int32_t i = 0; i < kCapacity; ++i) points_[i] = RoundaboutPathPoint{};
  // Lines too short to give both end points make no path: a path through a
  // made-up point would be worse than none.
  if (!sPLine::IsALine(lineA_) || !sPLine::IsALine(lineB_)) return false;
  const sPLineVertex* startA = nullptr;
  const sPLineVertex* startB = nullptr;
  const sPLineVertex* endA = nullptr;
  const sPLineVertex* endB = nullptr;
  PairNearestVertices(lineA_->FirstVertex, true, lineB_->FirstVertex, true, &startA, &startB);
  PairNearestVertices(lineA_->LastVertex, false, lineB_->LastVertex, false, &endA, &endB);
  sPoint start{}, end{};
  const double step = step_ > 0.0 ? step_ : 0.0;
  if (!PointNearSecondLine(startA, true, startB, true, step, &start) ||
      !PointNearSecondLine(endA, false, endB, false, step, &end))
    return false;
  AddPathPoint(&start, 0.0, nullptr, nullptr, true);
  AddPathPoint(&end, 1.0e9 * scale_, nullptr, nullptr, true);
  if (seeded && keepOutRadius_ > 0.0) {
    double total = 0.0;
    for (const sPLineVertex* v = startB; v && v != endB && v->Next; v = v->Next) total += Length(v, v->Next);
    double walked = 0.0;
    const sPLineVertex* middle = startB;
    while (middle && middle != endB && middle->Next && walked + Length(middle, middle->Next) <= total / 2.0) {
      walked += Length(middle, middle->Next);
      middle = middle->Next;
    }
    const double d = middle ? Distance2D(&middle->Point, &keepOutCentre_) : 0.0;
    if (d > 0.0) {
      const double reach = d + step;
      const sPoint seed{keepOutCentre_.x + (middle->x - keepOutCentre_.x) / d * reach,
                        keepOutCentre_.y + (middle->y - keepOutCentre_.y) / d * reach, 0.0};
      AddPathPoint(&seed, walked, middle, startB, true);
    }
  }

  // The edge lines stay as they are while the path is refined: their runs
  // serve every chord of every pass.
  const ChordCrossingRuns runsA(lineA_), runsB(lineB_);
  runsA_ = &runsA;
  runsB_ = &runsB;
  Refine(startA, endA, startB, endB);
  runsA_ = runsB_ = nullptr;
  if (pointCount_ < 2) return false;

  // The path points in list order; three points become four, the middle one
  // split towards each neighbour, so the spline has room to turn.
  RoundaboutPathPoint path[kCapacity + 1];
  int32_t count = 0;
  for (int32_t i = 0; i < pointCount_; ++i) path[count++] = points_[i];
  if (count == 3) {
    const sPoint p0 = path[0].Point, p1 = path[1].Point, p2 = path[2].Point;
    path[3] = path[2];
    path[1].Point = sPoint{p1.x + 0.05 * (p0.x - p1.x), p1.y + 0.05 * (p0.y - p1.y), p1.z + 0.05 * (p0.z - p1.z)};
    path[2] = path[1];
    path[2].Point = sPoint{p1.x + 0.05 * (p2.x - p1.x), p1.y + 0.05 * (p2.y - p1.y), p1.z + 0.05 * (p2.z - p1.z)};
    count = 4;
  }

  mode_ = mode;
  if (!MakeOutput(path, count, factorA, factorB, tension)) return false;
  if (mode == 0 || !(keepOutRadius_ > 0.0)) return true;
  // The spline passes through its points: those inside the circle move out
  // to it first. Between its points it can still swing inside; each pass
  // then pins it just outside the circle where it dips deepest.
  const double reach = keepOutRadius_ + keepOutTolerance_;
  auto outside = [&](const sPoint& p, double d) {
    return sPoint{keepOutCentre_.x + (p.x - keepOutCentre_.x) / d * reach,
                  keepOutCentre_.y + (p.y - keepOutCentre_.y) / d * reach, 0.0};
  };
  bool moved = false;
  for (int32_t k = 1; k + 1 < count; ++k) {
    const double d = Distance2D(&path[k].Point, &keepOutCentre_);
    if (d > 0.0 && d < keepOutRadius_) {
      path[k].Point = outside(path[k].Point, d);
      moved = true;
    }
  }
  if (moved && !MakeOutput(path, count, factorA, factorB, tension)) return false;
  for (int32_t pass = 0; pass < kKeepOutPasses && count < kCapacity; ++pass) {
    const int32_t at = DeepestKeepOutDip();
    if (at < 0) break;
    const sPoint* dip = output_->GetSplinePoint(at);
    const double d = Distance2D(dip, &keepOutCentre_);
    if (!(d > 0.0)) break;
    RoundaboutPathPoint pin{};
    pin.Point = outside(*dip, d);
    pin.Fixed = 1;
    // Between the two path points whose chord passes nearest the dip.
    int32_t after = 0;
    double nearest = 0.0;
    for (int32_t k = 0; k + 1 < count; ++k) {
      const double e = DistanceToLine2D(dip, &path[k].Point, &path[k + 1].Point);
      if (k == 0 || e < nearest) {
        nearest = e;
        after = k;
      }
    }
    for (int32_t k = count; k > after + 1; --k) path[k] = path[k - 1];
    path[after + 1] = pin;
    ++count;
    if (!MakeOutput(path, count, factorA, factorB, tension)) return false;
  }
  // A path still inside the circle or one across line B is no path: none
  // rather than a wrong one.
  if (DeepestKeepOutDip() < 0 && !RunsBeyondLineB(path[0].Point, path[count - 1].Point)) return true;
  refused_ = true;
  delete output_;
  output_ = nullptr;
  return false;
}

bool RoundaboutPath::MakeOutput(const RoundaboutPathPoint* path, int32_t count, double factorA, double factorB,
                                double tension) {
  delete output_;
  output_ = MakeOutputSpline(mode_, scale_, factorA, factorB, tension);
  if (!output_) return false;
  base_->Release();
  const double startGap = Distance2D(&lineB_->FirstVertex->Point, &lineA_->FirstVertex->Point);
  const double endGap = Distance2D(&lineB_->LastVertex->Point, &lineA_->LastVertex->Point);
  AddExtensionPoints(output_, lineB_->FirstVertex, lineB_->FirstVertex->Next, extension_, startGap, true);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = output_->GetSplinePointCount();
    const sPoint* last = output_->GetSplinePoint(n - 1);
    const sPoint* before = output_->GetSplinePoint(n - 2);
    // A point lying between the last two control points would fold the
    // polygon back on itself.
    if (last && before && sPointVectorsOppose2D(before, last, &path[i].Point)) continue;
    output_->AddPoint(path[i].Point, true);
  }
  AddExtensionPoints(output_, lineB_->LastVertex, lineB_->LastVertex->Previous, extension_, endGap, false);
  if (mode_ == 0) return true;

  base_->Import(*output_);
  const double polygon = output_->GetSplineLength(nullptr, nullptr);
  int32_t resolution = kMinEvaluatedPoints;
  if (spacing_ > 0.0 && std::isfinite(polygon / spacing_)) {
    const double wanted = std::floor(polygon / spacing_);
    if (wanted > resolution) resolution = static_cast<int32_t>(std::min<double>(wanted, kMaxEvaluatedPoints));
  }
  // A spline that cannot be evaluated gives no path.
  if (!output_->MakeSpline(resolution, nullptr, 0, 0) || output_->GetSplinePointCount() < 2) {
    delete output_;
    output_ = nullptr;
    return false;
  }
  return true;
}

bool RoundaboutPath::RunsBeyondLineB(const sPoint& start, const sPoint& end) const {
  if (!output_) return false;
  const int32_t n = output_->GetSplinePointCount();
  const sPoint* points = output_->GetSplinePoint(0);
  // The path starts and ends on line B, after a lead-in along it: only
  // the stretch between its start and end points, clear of them, counts.
  int32_t first = 0, last = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    if (Distance2DSQRD(&points[i], &start) < Distance2DSQRD(&points[first], &start)) first = i;
    if (Distance2DSQRD(&points[i], &end) < Distance2DSQRD(&points[last], &end)) last = i;
  }
  const double skip = 2.0 * extension_;
  const double depth = 0.1 * extension_;
  std::vector<double> along(n, 0.0);
  for (int32_t i = 1; i < n; ++i) along[i] = along[i - 1] + Distance2D(&points[i - 1], &points[i]);
  int32_t from = first, to = last;
  while (from < last && along[from] < along[first] + skip) ++from;
  while (to > from && along[to] > along[last] - skip) --to;
  if (to - from < 1) return false;
  // The output in runs of points, each with its box: a segment of line B is
  // tried only against the segments of runs whose box it meets. Every
  // crossing flips the side the path is on.
  constexpr int32_t kRun = 16;
  std::vector<uint8_t> flips(n, 0);
  for (int32_t r = from; r < to; r += kRun) {
    const int32_t end = std::min(r + kRun, to);
    double minX = points[r].x, minY = points[r].y, maxX = minX, maxY = minY;
    for (int32_t i = r + 1; i <= end; ++i) {
      minX = std::min(minX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxX = std::max(maxX, points[i].x);
      maxY = std::max(maxY, points[i].y);
    }
    for (const sPLineVertex* v = lineB_->FirstVertex; v && v->Next; v = v->Next) {
      const sPoint* a = &v->Point;
      const sPoint* b = &v->Next->Point;
      if (maxX < std::min(a->x, b->x) || minX > std::max(a->x, b->x) || maxY < std::min(a->y, b->y) ||
          minY > std::max(a->y, b->y))
        continue;
      for (int32_t i = r; i < end; ++i)
        if (SegmentsCross(&points[i], &points[i + 1], a, b)) flips[i] ^= 1;
    }
  }
  // The points past an odd number of crossings lie beyond line B: a path
  // that runs more than the depth beyond it went round the wrong side of
  // the island or through a splitter; a spline's ripple along the line, or
  // its graze of a chord of the island's bend, stays within the depth.
  bool beyond = false;
  for (int32_t i = from; i <= to; ++i) {
    if (beyond && DistanceToLine(&points[i], lineB_) > depth) return true;
    if (i < to && flips[i]) beyond = !beyond;
  }
  return false;
}

int32_t RoundaboutPath::DeepestKeepOutDip() const {
  if (!output_ || !(keepOutRadius_ > 0.0)) return -1;
  int32_t deepest = -1;
  double most = keepOutTolerance_;
  const int32_t n = output_->GetSplinePointCount();
  const sPoint* points = output_->GetSplinePoint(0);
  for (int32_t i = 0; i < n; ++i) {
    const double inside = keepOutRadius_ - Distance2D(&points[i], &keepOutCentre_);
    if (inside > most) {
      most = inside;
      deepest = i;
    }
  }
  return deepest;
}

bool RoundaboutPath::AppendPathTo(sPLine* polyline, bool marker) const {
  if (!polyline || !output_ || output_->GetSplinePointCount() < 1) return false;
  // The spline's points lie in one array: the first one's place finds them all.
  const int32_t count = output_->GetSplinePointCount();
  const sPoint* points = output_->GetSplinePoint(0);
  for (int32_t i = 0; i < count; ++i) AppendPolylineVertex(polyline, &points[i], marker);
  return true;
}

bool RoundaboutPath::AppendControlPointsTo(sPLine* polyline, bool marker) const {
  if (!polyline || !base_ || base_->GetSplinePointCount() < 1) return false;
  for (int32_t i = 0; i < base_->GetSplinePointCount(); ++i)
    AppendPolylineVertex(polyline, base_->GetSplinePoint(i), marker);
  return true;
}

bool RoundaboutPath::CopyPathToSpline(cSpline* spline) const {
  if (!spline || !output_ || output_->GetSplinePointCount() < 1) return false;
  for (int32_t i = 0; i < output_->GetSplinePointCount(); ++i) spline->AddPoint(output_->GetSplinePoint(i), true);
  return true;
}

bool RoundaboutPath::HasMinimumRadiusPoint(double* radius, sPoint* point, sPoint* centre,
                                           double sampleLength) const {
  if (!output_ || output_->GetSplinePointCount() < 1) return false;
  double r = 0.0;
  sPoint p{}, c{};
  if (output_->FindMinRadiusPoint(&r, &p, &c, sampleLength) < 0) return false;
  if (radius) *radius = r;
  if (point) *point = p;
  if (centre) *centre = c;
  return true;
}

// ---------------------------------------------------------------------------
// Vehicle paths through a roundabout

namespace {

constexpr char kPathSource[] = "JTN_VehiclePath";
// Two line ends this close (squared) are the same point.
constexpr double kSameEndSquared = 0.0001;
constexpr double kDefaultLinkRatio = 0.35;
// How far back from the junction (metres along a lane edge) a corridor
// reaches along an arm.
constexpr double kLaneEdgeReach = 300;

double SideSign(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0; }

double Polar(const Junction* junction, const sPoint* p) {
  return std::atan2(p->y - junction->Location.y, p->x - junction->Location.x);
}

sPoint CirclePoint(const Junction* junction, double radius, double angle) {
  return sPoint{junction->Location.x + radius * std::cos(angle), junction->Location.y + radius * std::sin(angle),
                junction->Location.z};
}

double Bearing(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

// The bearing of the line's last segment; 0 for fewer than two vertices.
double LastSegmentBearing(const sPLine* line) {
  if (!sPLine::IsALine(line)) return 0.0;
  return Bearing(&line->LastVertex->Previous->Point, &line->LastVertex->Point);
}

// The vertex of the line nearest the point (the first of equal distances).
sPLineVertex* NearestVertex(const sPLine* line, const sPoint* point) {
  sPLineVertex* best = nullptr;
  double bestD = 0;
  for (sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, point);
    if (!best || d < bestD) {
      best = v;
      bestD = d;
    }
  }
  return best;
}

int32_t IndexOf(const sPLine* line, const sPLineVertex* vertex) {
  int32_t i = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++i)
    if (v == vertex) return i;
  return -1;
}

// The edge as the base line offset by the listed offsets at the listed
// vertices (positive to the left). Vertices out of order along the base, or
// repeated, are passed over: the offset then runs straight on to the next.
void OffsetEdge(sPLine* edge, const sPLine* base, std::vector<std::pair<sPLineVertex*, double>> listed) {
  sPLine::Drop(edge);
  if (!sPLine::IsALine(base)) return;
  std::vector<sPLineVertex*> vertices;
  std::vector<double> offsets;
  int32_t lastIndex = -1;
  for (const auto& [vertex, offset] : listed) {
    const int32_t i = vertex ? IndexOf(base, vertex) : -1;
    if (i <= lastIndex) continue;
    lastIndex = i;
    vertices.push_back(vertex);
    offsets.push_back(offset);
  }
  if (vertices.size() == 1 && vertices[0] != base->LastVertex) {
    vertices.push_back(base->LastVertex);
    offsets.push_back(offsets[0]);
  }
  bool zero = true;
  for (double o : offsets) zero = zero && o == 0.0;
  if (vertices.size() < 2 || zero) {
    // Nothing to move: the base itself (from the first listed vertex on).
    CopysPline(edge, base, kPathSource, __LINE__, false, vertices.empty() ? nullptr : vertices[0], nullptr);
    return;
  }
  VariableOffsetBetweenVertices(edge, base, vertices.data(), offsets.data(), static_cast<int32_t>(vertices.size()),
                                0.0, nullptr, 0);
}

DwgEntityPLine* NewEdgeRecord() {
  return AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, kPathSource, __LINE__);
}

void DropEdgeRecord(DwgEntityPLine* item) {
  if (!item) return;
  sPLine::Drop(&item->PLine);
  ReleaseMemory(item, kPathSource, __LINE__);
}

// The tangent point of Tangents(P, r) taken going round in the driving
// direction: `ahead` picks the one that comes second for driving side 1 and
// first for driving side 2. Without tangents (P not outside the circle) the
// circle point at P's polar angle.
sPoint TangentPoint(const Junction* junction, const sPoint* p, double r, bool ahead) {
  sPoint first{}, second{};
  if (!TangentPointsToCircle(&junction->Location, r, p, &first, &second))
    return CirclePoint(junction, r, Polar(junction, p));
  const bool takeSecond = (SideSign(junction) > 0) == ahead;
  return takeSecond ? second : first;
}

// Appends the link to the edge: the Bezier link from P to Q with step 2S and
// the ratio (none: the default), P itself left out when the edge already
// ends on it. Nothing when P and Q are no more than 2S apart.
void Link(CirculatingPathContext* c, sPLine* edge, const sPoint* p, double dP, const sPoint* q, double dQ,
          const double* ratio) {
  sPLine piece;
  if (FitSplineThroughPoints(&piece, CorvaldCadEntity::LengthScale(c->Roundabout), 2.0 * c->Step, p, dP, q, dQ, ratio,
                             nullptr, nullptr) == 1) {
    for (const sPLineVertex* v = piece.FirstVertex; v; v = v->Next) {
      if (edge->LastVertex && Distance2D(&edge->LastVertex->Point, &v->Point) <= c->Step / 1000.0) continue;
      sPLine::Add(edge, &v->Point);
    }
  }
  sPLine::Drop(&piece);
}

void LinkFromEnd(CirculatingPathContext* c, sPLine* edge, const sPoint* q, double dQ, const double* ratio) {
  if (!edge->LastVertex) return;
  const sPoint p = edge->LastVertex->Point;
  Link(c, edge, &p, LastSegmentBearing(edge), q, dQ, ratio);
}

// The arc round the island from P to Q in the driving direction.
void Arc(CirculatingPathContext* c, sPLine* edge, const sPoint* p, const sPoint* q, double step) {
  AppendArcVertices(p, q, &c->Roundabout->Location, step, edge, -SideSign(c->Roundabout), false, 0, false, 0.0);
}

// Removes the edge's last vertex and appends the exit edge reversed.
void Finish(sPLine* edge, sPLine* exitEdge) {
  DropsPLineLastVertex(edge);
  JoinsPLines(edge, exitEdge, true, false);
}

double TravelDirection(const Junction* junction, const sPoint* p) {
  return Polar(junction, p) + SideSign(junction) * kHalfPi;
}

// The direction of arrival at the end of an exit edge (its last segment
// turned round).
double ArrivalDirection(const sPLine* exitEdge) { return LastSegmentBearing(exitEdge) + kPi; }

bool OuterLinesEndTogether(const CirculatingPathContext* c) {
  const sPLine* a = &c->EntryArm->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine* b = &c->ExitArm->Exit.CalculatedLines.OuterDefinitionLine;
  if (!a->LastVertex || !b->LastVertex) return false;
  return Distance2DSQRD(&a->LastVertex->Point, &b->LastVertex->Point) <= kSameEndSquared;
}

double LaneR(const CirculatingPathContext* c, int32_t n) { return CirculatoryLaneRadius(c->Roundabout, n); }

int32_t CirculatoryLaneCount(const JunctionRoundabout* r) {
  return std::clamp(r->CirculatoryLanes, 1, kCirculatoryLaneWidths);
}

// The angle between the arms' intersect points in the driving direction.
double ArmSweep(const CirculatingPathContext* c) {
  return AngleBetweenPointsAtCentre(c->Roundabout, &c->EntryArm->IntersectPoint, &c->ExitArm->IntersectPoint, nullptr,
                                    nullptr);
}

// The part's point nearest the point with the part's direction there.
void NearestOnPart(const sPLine* part, const sPoint* point, sPoint* nearest, double* direction) {
  double distance = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  *nearest = *point;
  *direction = 0;
  if (MinDistanceTosPLine(part, point, nearest, &distance, &vertex, &along, &tangent) == 1) *direction = tangent;
}

// The part's vertices from the vertex to its end, with bulges and user data.
void AppendPartFrom(sPLine* edge, const sPLineVertex* from) {
  for (const sPLineVertex* v = from; v; v = v->Next) {
    sPLineVertex* copy = NewsPLineVertex(edge, kPathSource, __LINE__);
    if (copy) sPLineVertex::Copy(copy, v, true);
  }
}

// The first crossing of the ray from the centre at the bearing (2 R long)
// with the part: the part's nearest point and direction there.
bool RayOntoPart(const CirculatingPathContext* c, const sPLine* part, double bearing, sPoint* target,
                 double* direction, sPLineVertex** nearestVertex) {
  const double length = 2.0 * JunctionRoundabout::OutsideETWRadius(c->Roundabout);
  const sPoint from = c->Roundabout->Location;
  const sPoint to = CirclePoint(c->Roundabout, length, bearing);
  sPLine found;
  const int32_t n = IntersectsPLineAndLine(&found, part, &from, &to, false, nullptr, nullptr);
  const bool any = n > 0 && found.FirstVertex;
  if (any) {
    NearestOnPart(part, &found.FirstVertex->Point, target, direction);
    if (nearestVertex) *nearestVertex = NearestVertex(part, &found.FirstVertex->Point);
  }
  sPLine::Drop(&found);
  return any;
}

// The part's vertex nearest its first crossing with the circle of the
// radius; null when they do not cross.
sPLineVertex* PartVertexAtCircle(const CirculatingPathContext* c, const sPLine* part, double r) {
  sPLine found;
  const int32_t n = IntersectsPLineAndCircle(&found, part, &c->Roundabout->Location, r, nullptr, nullptr);
  sPLineVertex* vertex = n > 0 && found.FirstVertex ? NearestVertex(part, &found.FirstVertex->Point) : nullptr;
  sPLine::Drop(&found);
  return vertex;
}

}  // namespace

int32_t FitSplineThroughPoints(sPLine* polyline, double lengthScale, double step, const sPoint* p, double directionP,
                               const sPoint* q, double directionQ, const double* ratio, sPLine* handle1,
                               sPLine* handle2) {
  if (!polyline || !p || !q || !(step > 0)) return -1;
  const double e = Distance2D(p, q);
  if (!(e > step)) return -1;
  const double r = ratio ? *ratio : kDefaultLinkRatio;
  const double px = std::cos(directionP), py = std::sin(directionP);
  const double qx = std::cos(directionQ), qy = std::sin(directionQ);
  const sPoint control[6] = {
      *p,
      sPoint{p->x + step * px, p->y + step * py, p->z},
      sPoint{p->x + e * r * px, p->y + e * r * py, p->z},
      sPoint{q->x - e * r * qx, q->y - e * r * qy, q->z},
      sPoint{q->x - step * qx, q->y - step * qy, q->z},
      *q,
  };
  // The count is bounded by the link's own length over the step; a step
  // tiny against the length would otherwise ask for unbounded work.
  const double wanted = std::floor(e / step);
  const int32_t points = static_cast<int32_t>(std::min<double>(wanted, kJunctionMaxSamples));
  cBezierSpline spline(lengthScale > 0 ? lengthScale : 1.0);
  if (!spline.MakeSpline(points, control, 6, -1)) return -1;
  for (int32_t i = 0; i < spline.GetSplinePointCount(); ++i) {
    const sPoint* point = spline.GetSplinePoint(i);
    if (point) sPLine::Add(polyline, point->x, point->y, point->z, 0.0);
  }
  if (handle1) {
    sPLine::Add(handle1, &control[0]);
    sPLine::Add(handle1, &control[2]);
  }
  if (handle2) {
    sPLine::Add(handle2, &control[5]);
    sPLine::Add(handle2, &control[3]);
  }
  return 1;
}

double CirculatoryLaneRadius(const Junction* junction, int32_t n) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  const double c0 = r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->InsideLaneOffset;
  const int32_t k = std::clamp(r->CirculatoryLanes, 1, kOutsideRadiusLanes);
  n = std::clamp(n, 0, kCirculatoryLaneWidths);
  double toN = c0, toK = c0;
  for (int32_t i = 0; i < n; ++i) toN += r->CirculatoryLaneWidths[i];
  for (int32_t i = 0; i < k; ++i) toK += r->CirculatoryLaneWidths[i];
  return std::min(toN, toK);
}

double CircleThroughPolylineEnd(const sPLine* polyline, double x, sPoint* centre) {
  if (!sPLine::IsALine(polyline)) return 0.0;
  sPoint three[3];
  three[2] = polyline->LastVertex->Point;
  if (x != 0.0) {
    sPLine reversed;
    CopysPline(&reversed, polyline, kPathSource, __LINE__, false, nullptr, nullptr);
    ReversesPLine(&reversed);
    sPLineVertex* v = nullptr;
    const bool ok = PointAtDistanceAlongsPLine(&reversed, std::fabs(x), &three[1], &v, false) &&
                    PointAtDistanceAlongsPLine(&reversed, 2.0 * std::fabs(x), &three[0], &v, false);
    sPLine::Drop(&reversed);
    if (!ok) return 0.0;
  } else {
    const sPLineVertex* b = polyline->LastVertex->Previous;
    if (!b || !b->Previous) return 0.0;
    three[1] = b->Point;
    three[0] = b->Previous->Point;
  }
  sPoint c{};
  double radius = 0;
  if (!CircleFrom3Points(three, &c, &radius)) return 0.0;
  if (centre) *centre = c;
  return radius;
}

bool TrimPolylineAtLine(sPLine* polyline, const sPLine* line, int32_t fallback, int32_t keep, const sPoint* point) {
  return TrimPolylineAtLineOrPoint(polyline, line, fallback, keep == 1, point);
}

bool BuildLaneEdgeLines(const JunctionArmCalculatedLines* lines, const JunctionArmIntersectPoints* points, int32_t lane,
                        int32_t widthMode, double laneWidth, int32_t laneCount, double flareLength, double taperLength,
                        double roadLaneWidth, int32_t roadLanes, int32_t sign, double farOffset, double startOffset,
                        sPLine* edge1, sPLine* edge2) {
  if (!lines || !points || !edge1 || !edge2) return true;
  const sPLine* l1 = &lines->InnerDefinitionLine;
  const sPLine* l2 = &lines->OuterDefinitionLine;
  const double l = sign < 0 ? -1.0 : 1.0;
  const int32_t a = lane, d = laneCount, h = roadLanes;
  const double w = laneWidth, g = roadLaneWidth;
  // The yield vertex: where the lane width applies on the line.
  auto yieldVertex = [&](const sPLine* line) { return NearestVertex(line, &points->PointA); };
  auto l2YieldVertex = [&]() { return NearestVertex(l2, &points->PointB); };
  // Edge 1 of lane 0 is the inner line itself, moved off it at its start
  // into its own lane (towards L2). A U-turn's exit edge 1 runs back along
  // the same inner line: moved the other way, the entry edge would lie in
  // the exit lane and the exit edge inside the entry band, and the
  // corridor, its edges no longer apart at their far ends, would be taken
  // from the exit lane's end.
  auto laneZeroEdge = [&](sPLine* edge) {
    OffsetEdge(edge, l1, {{l1->FirstVertex, -l * startOffset}, {l1->LastVertex, 0.0}});
  };
  auto lastLaneEdge = [&](sPLine* edge) {
    OffsetEdge(edge, l2, {{l2->FirstVertex, l * farOffset}, {l2YieldVertex(), l * farOffset},
                          {l2->LastVertex, l * farOffset}});
  };
  const bool fromOuter = points->FlareLane < 1 && widthMode != 2;
  if (fromOuter) {
    if (a == 0)
      laneZeroEdge(edge1);
    else
      OffsetEdge(edge1, l2, {{l2->FirstVertex, l * std::max(h - a, 1) * g},
                             {NearestVertex(l2, &points->PointH1), l * std::max(h - a, 1) * g},
                             {l2YieldVertex(), l * std::max(d - a, 1) * w}});
    if (a == d - 1)
      lastLaneEdge(edge2);
    else
      OffsetEdge(edge2, l2, {{l2->FirstVertex, l * std::max(h - a - 1, 1) * g},
                             {NearestVertex(l2, &points->PointH), l * std::max(h - a - 1, 1) * g},
                             {l2YieldVertex(), l * std::max(d - a - 1, 1) * w}});
    return true;
  }
  if (a == 0) {
    laneZeroEdge(edge1);
  } else {
    std::vector<std::pair<sPLineVertex*, double>> listed;
    listed.emplace_back(l1->FirstVertex, -l * std::min(a, h - 1) * g);
    if (a == d - 1 && points->FlareLane >= 1) {
      // The flare lane leaves the approach edge where its taper starts:
      // from there the offset grows to the flare's full width.
      sPLineVertex* v = NearestVertex(l1, &points->FlareLaneTaperStartPoint);
      const double cover = std::min({g, taperLength, flareLength});
      double covered = 0;
      while (v && v->Next && covered < cover) {
        covered += Distance2D(&v->Point, &v->Next->Point);
        v = v->Next;
      }
      listed.emplace_back(v, -l * std::min(a, h - 1) * g);
      listed.emplace_back(NearestVertex(l1, &points->FlareLaneStartPoint), -l * std::min(a, d) * g);
    } else {
      listed.emplace_back(NearestVertex(l1, &points->PointH1), -l * std::min(a, h - 1) * g);
    }
    listed.emplace_back(yieldVertex(l1), -l * std::min(a, d - 1) * w);
    OffsetEdge(edge1, l1, std::move(listed));
  }
  if (a == d - 1)
    lastLaneEdge(edge2);
  else
    OffsetEdge(edge2, l1, {{l1->FirstVertex, -l * std::min(a + 1, h) * g},
                           {NearestVertex(l1, &points->PointH), -l * std::min(a + 1, h) * g},
                           {yieldVertex(l1), -l * (a + 1) * w}});
  return true;
}

// The side's lane edges with the side's own values.
void BuildArmSideLaneEdges(const Junction* junction, const JunctionArm* arm, bool entry, int32_t lane, int32_t lanes,
                    double startOffset, sPLine* edge1, sPLine* edge2) {
  const JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
  const int32_t s = static_cast<int32_t>(SideSign(junction));
  const bool equal = (arm->Flags & (entry ? kArmEntryEqualLanes : kArmExitEqualLanes)) != 0;
  const double width = equal && lanes > 0
                           ? Distance2D(&side->IntersectPoints.PointA, &side->IntersectPoints.PointB) / lanes
                           : side->LaneWidth;
  const int32_t mode = (arm->Flags & (entry ? kArmEntryEdgesFromInner : kArmExitEdgesFromInner)) ? 2 : 1;
  const int32_t roadLanes = entry ? JunctionArm::EffectiveTotalApproachLanes(arm)
                                  : JunctionArm::EffectiveTotalDepartLanes(arm, junction);
  BuildLaneEdgeLines(&side->CalculatedLines, &side->IntersectPoints, lane, mode, width, lanes, side->FlareLaneLength,
                     side->FlareLaneWidth * side->FlareLaneTaperLengthRatio, side->RoadLaneWidth, roadLanes,
                     entry ? s : -s, 0.0, startOffset, edge1, edge2);
}

namespace {

// The arm of the id that takes part in the calculation, or null.
JunctionArm* UsableArm(Junction* junction, int32_t id) {
  JunctionArm* arm = FindArmById(junction, id);
  return arm && !(arm->Flags & kArmExcluded) ? arm : nullptr;
}

// A lane at or beyond the last (compared as unsigned numbers, so a
// negative lane too) becomes the last.
int32_t ClampLane(int32_t lane, int32_t count) {
  if (static_cast<uint32_t>(lane) >= static_cast<uint32_t>(count - 1)) return count - 1;
  return lane;
}

}  // namespace

int32_t PathCirculatingLane(int32_t b, int32_t c, int32_t entryLane, int32_t exitLane, int32_t lanes, double j) {
  int32_t k = entryLane;
  if (b < c) {
    k = exitLane + lanes - c;
  } else if (b > c) {
    k = entryLane + lanes - b;
  } else if (b == 1) {
    // A single-lane path that goes far round drops inwards one lane for
    // every 0.7 rad beyond 3.3 rad.
    const double steps = (std::fabs(j) - 3.3) / 0.7;
    const int32_t n = steps > 0 ? static_cast<int32_t>(std::trunc(std::min(steps, 1000.0))) : 0;
    k = std::max(lanes - 1 - n, 0);
  }
  return std::clamp(k, 0, lanes - 1);
}

bool BuildJunctionVehiclePath(JunctionPathData* request, CirculatingPathContext* contextOut) {
  if (!request || !request->Corridor.CentreLine) return false;
  JunctionRoundabout* r = request->Roundabout;
  if (!r || HeaderOf(r)->StructID != kStructIdJunctionRoundabout || !AsRoundabout(r)) return false;
  if (!IsRoundaboutWithinRoundel(r)) return false;
  if (!(r->Flags & kJunctionKeepConstruction)) ClearDiagnosticLines(r);
  JunctionArm* entryArm = UsableArm(r, request->EntryArm);
  JunctionArm* exitArm = UsableArm(r, request->ExitArm);
  if (!entryArm || !exitArm) return false;
  if (JunctionArm::EffectiveTotalEntryLanes(entryArm, false) < 1 ||
      JunctionArm::EffectiveTotalExitLanes(exitArm, r, false) < 1)
    return false;
  if ((entryArm->Flags & kArmNoEntry) || (exitArm->Flags & kArmNoExit)) return false;

  const int32_t b = std::min(JunctionArm::EffectiveTotalEntryLanes(entryArm, false),
                             JunctionArm::EffectiveTotalApproachLanes(entryArm)) +
                    entryArm->Entry.IntersectPoints.FlareLane;
  const int32_t c = std::min(JunctionArm::EffectiveTotalExitLanes(exitArm, r, false),
                             JunctionArm::EffectiveTotalDepartLanes(exitArm, r)) +
                    exitArm->Exit.IntersectPoints.FlareLane;
  if (b < 1 || c < 1) return false;
  request->EntryLane = ClampLane(request->EntryLane, b);
  request->ExitLane = ClampLane(request->ExitLane, c);
  const double step = GetArmScaledLength(r, entryArm);

  const sPLine* entryOuter = &entryArm->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine* exitOuter = &exitArm->Exit.CalculatedLines.OuterDefinitionLine;
  const bool sameEnd = entryOuter->LastVertex && exitOuter->LastVertex &&
                       Distance2DSQRD(&entryOuter->LastVertex->Point, &exitOuter->LastVertex->Point) <=
                           kSameEndSquared &&
                       request->EntryLane == b - 1 && request->ExitLane == c - 1;
  const double startOffset = entryArm == exitArm && request->EntryLane == 0 && request->ExitLane == 0 &&
                                     entryArm->RoadCentreGapWidth == 0.0
                                 ? step / 300.0
                                 : 0.0;

  DwgEntityPLine* items[4] = {NewEdgeRecord(), NewEdgeRecord(), NewEdgeRecord(), NewEdgeRecord()};
  bool made = false;
  if (items[0] && items[1] && items[2] && items[3]) {
    sPLine* e1 = &items[0]->PLine;
    sPLine* e2 = &items[1]->PLine;
    sPLine* x1 = &items[2]->PLine;
    sPLine* x2 = &items[3]->PLine;
    BuildArmSideLaneEdges(r, entryArm, true, request->EntryLane, b, startOffset, e1, e2);
    BuildArmSideLaneEdges(r, exitArm, false, request->ExitLane, c, 0.0, x1, x2);

    CirculatingPathContext context;
    context.Roundabout = r;
    context.EntryArm = entryArm;
    context.ExitArm = exitArm;
    context.Request = request;
    context.EntryEdge1 = e1;
    context.EntryEdge2 = e2;
    context.ExitEdge1 = x1;
    context.ExitEdge2 = x2;
    context.EntryLanes = b;
    context.ExitLanes = c;
    context.Step = step;
    context.CirculatingLane = request->EntryLane;
    context.LaneDifference = b - c;
    context.EntryLaneLast = request->EntryLane == b - 1;
    context.ExitLaneLast = request->ExitLane == c - 1;
    context.SameEnd = sameEnd;
    context.ArmsInOrder = CompareArmAngle(r, entryArm, exitArm, nullptr);

    // Every edge ends where its lane meets the circulatory carriageway.
    const sPLine* yield = &entryArm->Entry.CalculatedLines.YieldLine;
    TrimPolylineAtLine(e1, yield, 1, 1, nullptr);
    if (!sameEnd) TrimPolylineAtLine(e2, yield, 1, 1, nullptr);
    const sPoint& pa = exitArm->Exit.IntersectPoints.PointA;
    const sPoint& pb = exitArm->Exit.IntersectPoints.PointB;
    const sPoint cutA{pa.x + 1.5 * (pa.x - pb.x), pa.y + 1.5 * (pa.y - pb.y), pa.z};
    const sPoint cutB{pb.x + 1.5 * (pb.x - pa.x), pb.y + 1.5 * (pb.y - pa.y), pb.z};
    TrimPolylineAtLineIntersection(x1, &cutA, &cutB, true, false);
    if (!sameEnd) TrimPolylineAtLineIntersection(x2, &cutA, &cutB, true, false);

    // The arms' lines run on far along the approach roads; a corridor is
    // only needed near the junction, and the corridor routine refuses edges
    // kilometres long.
    const double reach = kLaneEdgeReach * CorvaldCadEntity::_1m(r);
    for (sPLine* edge : {e1, e2, x1, x2})
      if (sPLineVertex* v = VertexAtDistanceAlong(edge->LastVertex, reach, false); v && v->Previous)
        DropVerticesFrom(v->Previous, false);

    const bool entryPresent = sPLine::IsALine(e1) && sPLine::IsALine(e2);
    const bool exitPresent = sPLine::IsALine(x1) && sPLine::IsALine(x2);
    bool ok = true;
    if (entryPresent && exitPresent) {
      double j = AngleBetweenPointsAtCentre(r, &e1->LastVertex->Point, &x1->LastVertex->Point, nullptr, nullptr);
      if (std::fabs(j) < 0.003) {
        if (entryArm != exitArm) ok = false;
        j = kTwoPi;
      }
      if (ok) {
        context.SweptAngle = j;
        const int32_t lanes = CirculatoryLaneCount(r);
        context.CirculatingLane = PathCirculatingLane(b, c, request->EntryLane, request->ExitLane, lanes, j);
        context.OutermostLane = context.CirculatingLane == lanes - 1;
        if (BuildMarkedCirculatingEdge(&context))
          context.MarkingFollowed = true;
        else
          BuildGeometricCirculatingEdge(&context);
        if (sameEnd) {
          JoinsPLines(e2, x2, true, false);
        } else if (context.MarkingFollowed) {
          BuildMarkedSecondEdge(&context);
        } else if (context.ArmsInOrder) {
          BuildCirculatingSecondEdge(&context);
        } else {
          const double ratio = context.LinkRatio;
          const sPoint start = e2->LastVertex->Point;
          const sPoint end = x2->LastVertex->Point;
          Link(&context, e2, &start, LastSegmentBearing(e2), &end, ArrivalDirection(x2), &ratio);
          Finish(e2, x2);
        }
      }
    } else if (exitPresent) {
      // Only the exit lane: the corridor is that lane alone.
      sPLine::Drop(e1);
      sPLine::Drop(e2);
      JoinsPLines(e1, x1, true, false);
      JoinsPLines(e2, x2, true, false);
    }

    if (ok) {
      const int32_t display = r->DiagnosticSwitches;
      const bool shown = (display & (kDiagnosticPathCorridor | kDiagnosticPathCorridorAndPath)) != 0;
      if (request->Corridor.ShowConstruction != 0 || shown) {
        if (sPLine* line = NextDiagnosticLine(r)) CopysPline(line, e1, kPathSource, __LINE__, false, nullptr, nullptr);
        sPLine* second = NextDiagnosticLine(r);
        if (second) CopysPline(second, e2, kPathSource, __LINE__, false, nullptr, nullptr);
        if (second && (display & kDiagnosticPathCorridorAndPath))
          request->Corridor.ConstructionLine = NextDiagnosticLine(r);
      }
      VehiclePathData* corridor = &request->Corridor;
      corridor->Header = &r->HostData;
      const double metre = 1000.0 * 1000.0 * CorvaldCadEntity::LengthScale(r);
      if (r->VehiclePathCorridorSearch > 0) corridor->CorridorSearchDistance = std::fabs(r->VehiclePathCorridorSearch) * metre;
      if (r->VehiclePathCorridorOverrun > 0) corridor->CorridorOverrun = std::fabs(r->VehiclePathCorridorOverrun) * metre;
      made = CreateVehiclePathInCorridor(corridor, items[0], items[1]) == 1;
      if (corridor->ConstructionLine || shown)
        if (sPLine* line = NextDiagnosticLine(r))
          CopysPline(line, corridor->CentreLine, kPathSource, __LINE__, false, nullptr, nullptr);
    }
    if (contextOut) {
      *contextOut = context;
      contextOut->EntryEdge1 = contextOut->EntryEdge2 = contextOut->ExitEdge1 = contextOut->ExitEdge2 = nullptr;
      contextOut->MarkingLine = nullptr;
    }
    ReleaseCirculatingMarkingLine(&context);
  }
  ResetVehiclePathData(&request->Corridor);
  for (DwgEntityPLine* item : items) DropEdgeRecord(item);
  return made;
}

int32_t JunctionCalculateVehiclePath(JunctionPathData* request) { return BuildJunctionVehiclePath(request) ? 1 : -1; }

// ---------------------------------------------------------------------------
// The circulating pieces

bool BuildGeometricCirculatingEdge(CirculatingPathContext* c) {
  if (!c || !c->Roundabout || !sPLine::IsALine(c->EntryEdge1) || !sPLine::IsALine(c->ExitEdge1)) return false;
  JunctionRoundabout* j = c->Roundabout;
  sPLine* edge = c->EntryEdge1;
  double r = LaneR(c, c->CirculatingLane);
  if (std::fabs(c->SweptAngle) < kHalfPi) c->ArmsInOrder = false;
  const sPoint start = edge->LastVertex->Point;
  const double startDirection = LastSegmentBearing(edge);
  const sPoint end = c->ExitEdge1->LastVertex->Point;
  const double endDirection = ArrivalDirection(c->ExitEdge1);
  if (c->ArmsInOrder) {
    if (c->CirculatingLane == 0 && j->ApronWidth < 0) r = j->CentreIslandDiameter / 2.0 + j->ApronWidth;
    VehiclePathData* data = c->Request ? &c->Request->Corridor : nullptr;
    if (data && data->ValueCallback) {
      // The caller may widen the circle, never tighten it.
      double value = r;
      double* kept = data->ValueReference;
      data->ValueReference = &value;
      if (data->ValueCallback(data) == 1 && value >= r) r = value;
      data->ValueReference = kept;
    }
    // The circle point where the path joins the circle: between the
    // tangent point and the point abreast the lane's arc centre when the
    // lane bends away from its far edge.
    auto circlePoint = [&](const sPoint* from, double direction, const JunctionArmIntersectPoints& points,
                           const sPLine* laneEdge, int32_t lane, bool ahead) {
      sPoint c1 = points.PointAArcCentre;
      if (lane != 0) CircleThroughPolylineEnd(laneEdge, 0.0, &c1);
      const sPoint t = TangentPoint(j, from, r, ahead);
      const sPoint x0 = CirclePoint(j, r, Polar(j, &c1));
      const sPoint far = sPoint{from->x + std::cos(direction), from->y + std::sin(direction), from->z};
      if (SideOfLine(from, &far, &points.PointB) == SideOfLine(from, &far, &c1)) {
        const sPoint mid{(t.x + x0.x) / 2, (t.y + x0.y) / 2, 0};
        return CirclePoint(j, r, Polar(j, &mid));
      }
      return CirclePoint(j, r, Polar(j, &t));
    };
    sPoint x = circlePoint(&start, startDirection, c->EntryArm->Entry.IntersectPoints, edge, c->Request->EntryLane, true);
    sPoint y = circlePoint(&end, endDirection, c->ExitArm->Exit.IntersectPoints, c->ExitEdge1, c->Request->ExitLane,
                           false);
    const bool single = AngleBetweenPointsAtCentre(j, &x, &y, nullptr, nullptr) > 5.0 * kPi / 3.0;
    if (single) {
      const sPoint mid{(x.x + y.x) / 2, (x.y + y.y) / 2, 0};
      x = y = CirclePoint(j, r, Polar(j, &mid));
    }
    Link(c, edge, &start, startDirection, &x, TravelDirection(j, &x), nullptr);
    if (!single) Arc(c, edge, &x, &y, 2.0 * c->Step);
    Link(c, edge, &y, TravelDirection(j, &y), &end, endDirection, nullptr);
  } else {
    Link(c, edge, &start, startDirection, &end, endDirection, &c->LinkRatio);
  }
  Finish(edge, c->ExitEdge1);
  return true;
}

bool BuildCirculatingSecondEdge(CirculatingPathContext* c) {
  if (!c || !c->Roundabout || !sPLine::IsALine(c->EntryEdge2) || !sPLine::IsALine(c->ExitEdge2)) return false;
  JunctionRoundabout* j = c->Roundabout;
  sPLine* edge = c->EntryEdge2;
  const double r = c->OutermostLane ? c->OuterLaneFactor * JunctionRoundabout::OutsideETWRadius(j)
                                    : LaneR(c, c->CirculatingLane + 1);
  const sPoint start = edge->LastVertex->Point;
  const double startDirection = LastSegmentBearing(edge);
  const sPoint end = c->ExitEdge2->LastVertex->Point;
  const double endDirection = ArrivalDirection(c->ExitEdge2);
  const sPoint tx = TangentPoint(j, &start, r, true);
  const sPoint ty = TangentPoint(j, &end, r, false);
  sPoint x = CirclePoint(j, r, Polar(j, &tx));
  sPoint y = CirclePoint(j, r, Polar(j, &ty));
  const bool single = AngleBetweenPointsAtCentre(j, &x, &y, nullptr, nullptr) > 5.0 * kPi / 3.0;
  if (single) {
    const sPoint mid{(x.x + y.x) / 2, (x.y + y.y) / 2, 0};
    x = y = CirclePoint(j, r, Polar(j, &mid));
  }
  Link(c, edge, &start, startDirection, &x, TravelDirection(j, &x), c->EntryLaneLast ? &c->LinkRatio : nullptr);
  if (!single) Arc(c, edge, &x, &y, 2.0 * c->Step);
  Link(c, edge, &y, TravelDirection(j, &y), &end, endDirection, c->ExitLaneLast ? &c->LinkRatio : nullptr);
  Finish(edge, c->ExitEdge2);
  return true;
}

Linage* FindArmLinage(const Junction* junction, const JunctionArm* arm, int32_t type, int32_t subType) {
  if (!junction || !arm) return nullptr;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    if (line->Type == type && line->SubType == subType && (line->Flags & kLinageVisible) &&
        (line->Arm == arm || (!line->Arm && line->SubEntityID == arm->ArmIndex && arm->ArmIndex > 0)))
      return line;
  }
  return nullptr;
}

LinagePolyline* FirstFlaggedLinagePart(const Linage* line) {
  if (!line || !line->Polylines.Head) return nullptr;
  for (void* item = line->Polylines.Head; item; item = HeaderOf(item)->Next) {
    auto* part = static_cast<LinagePolyline*>(item);
    if (part->Flags & kLinagePieceHidden) return part;
  }
  auto* first = static_cast<LinagePolyline*>(line->Polylines.Head);
  const StructHeader* header = HeaderOf(first);
  if (!header->Next && !header->Previous && first->Flags == 0) return first;
  return nullptr;
}

void ReleaseCirculatingMarkingLine(CirculatingPathContext* context) {
  if (!context) return;
  DropEdgeRecord(context->MarkingLine);
  context->MarkingLine = nullptr;
}

bool BuildMarkedCirculatingEdge(CirculatingPathContext* c) {
  if (!c || !c->Roundabout || !sPLine::IsALine(c->EntryEdge1) || !sPLine::IsALine(c->ExitEdge1)) return false;
  JunctionRoundabout* j = c->Roundabout;
  c->Marking = nullptr;
  c->MarkingPart = nullptr;
  c->MarkingPointFound = false;
  if (!(j->Flags2 & kJunctionMarkingsShown) || !(c->ExitArm->Flags2 & kArmMarkingsShown)) return false;
  Linage* marking = FindArmLinage(j, c->ExitArm, kSpiralMarkingType, kSpiralMarkingSubType);
  LinagePolyline* partItem = FirstFlaggedLinagePart(marking);
  if (!marking || !partItem || !sPLine::IsALine(&partItem->PLine)) return false;
  ReleaseCirculatingMarkingLine(c);
  c->MarkingLine = ExpandPolylineArcs(&partItem->PLine, c->Step);
  if (!c->MarkingLine || !sPLine::IsALine(&c->MarkingLine->PLine)) return false;
  c->Marking = marking;
  c->MarkingPart = partItem;
  const sPLine* part = &c->MarkingLine->PLine;

  sPLine* edge = c->EntryEdge1;
  const double s = SideSign(j);
  const int32_t lanes = CirculatoryLaneCount(j);
  const int32_t entryLane = c->Request->EntryLane;
  const double g = LaneR(c, std::min(entryLane, lanes - 1));
  const double a = ArmSweep(c);
  const sPoint start = edge->LastVertex->Point;
  const double startDirection = LastSegmentBearing(edge);
  const sPoint end = c->ExitEdge1->LastVertex->Point;
  const double endDirection = ArrivalDirection(c->ExitEdge1);
  const sPLineVertex* join = nullptr;

  if (std::fabs(a) > 3.0 * kPi / 4.0 || !OuterLinesEndTogether(c)) {
    double r = g;
    if (!c->EntryLaneLast && entryLane > 0) r = LaneR(c, std::min(entryLane - 1, lanes));
    if (!c->ExitLaneLast) {
      if (c->EntryLaneLast && std::fabs(a) > 5.0 * kPi / 6.0) r = LaneR(c, std::min(entryLane, lanes) - 1);
      const sPoint x = TangentPoint(j, &start, r, true);
      Link(c, edge, &start, startDirection, &x, TravelDirection(j, &x), &c->LinkRatio);
      const sPoint t = TangentPoint(j, &end, r, false);
      const double turn = std::fabs(SignedAngleAtCentre(&x, &t, &j->Location));
      if (turn > 5.0 * kPi / 180.0 && turn < 1.5 * kPi) Arc(c, edge, &x, &t, c->Step);
      LinkFromEnd(c, edge, &end, endDirection, &c->LinkRatio);
      Finish(edge, c->ExitEdge1);
      return true;
    }
    sPoint found{};
    double foundDirection = 0;
    sPLineVertex* foundVertex = nullptr;
    c->MarkingPointFound = IsPointOnPolylineSide(part, &start, &found, &foundDirection, &foundVertex);
    if (!c->MarkingPointFound) {
      const sPoint x = TangentPoint(j, &start, r, true);
      Link(c, edge, &start, startDirection, &x, TravelDirection(j, &x), &c->LinkRatio);
      join = PartVertexAtCircle(c, part, r);
      if (!join) join = part->FirstVertex;
      Arc(c, edge, &x, &join->Point, c->Step);
    } else {
      Link(c, edge, &start, startDirection, &found, foundDirection, &c->LinkRatio);
      join = foundVertex;
    }
  } else {
    sPoint target = end;
    double targetDirection = endDirection;
    if (c->ExitLaneLast) {
      const double bearing =
          Polar(j, &c->EntryArm->Entry.IntersectPoints.PointA) + s * (entryLane * kPi / 12.0 + kPi / 4.0);
      if (!RayOntoPart(c, part, bearing, &target, &targetDirection, nullptr)) return false;
    }
    Link(c, edge, &start, startDirection, &target, targetDirection, &c->LinkRatio);
  }
  if (join) AppendPartFrom(edge, join);
  Finish(edge, c->ExitEdge1);
  return true;
}

bool BuildMarkedSecondEdge(CirculatingPathContext* c) {
  if (!c || !c->Roundabout || !sPLine::IsALine(c->EntryEdge2) || !sPLine::IsALine(c->ExitEdge2)) return false;
  JunctionRoundabout* j = c->Roundabout;
  sPLine* edge = c->EntryEdge2;
  const double s = SideSign(j);
  const int32_t lanes = CirculatoryLaneCount(j);
  const int32_t entryLane = c->Request->EntryLane;
  const sPLine* part = c->MarkingLine ? &c->MarkingLine->PLine : nullptr;
  const sPoint start = edge->LastVertex->Point;
  const double startDirection = LastSegmentBearing(edge);
  const sPoint end = c->ExitEdge2->LastVertex->Point;
  const double endDirection = ArrivalDirection(c->ExitEdge2);
  const double a = ArmSweep(c);

  if (OuterLinesEndTogether(c)) {
    sPoint target = end;
    double targetDirection = endDirection;
    const sPLineVertex* from = nullptr;
    if (c->ExitLaneLast) {
      const sPLine* outer = &c->ExitArm->Exit.CalculatedLines.OuterDefinitionLine;
      NearestOnPart(outer, &c->ExitArm->Exit.IntersectPoints.PointB, &target, &targetDirection);
      targetDirection += kPi;
    } else if (!c->EntryLaneLast) {
      sPLineVertex* nearest = nullptr;
      const double bearing =
          Polar(j, &c->EntryArm->Entry.IntersectPoints.PointA) + s * (entryLane * kPi / 12.0 + kPi / 4.0);
      if (!part || !RayOntoPart(c, part, bearing, &target, &targetDirection, &nearest)) return false;
      from = nearest;
    }
    Link(c, edge, &start, startDirection, &target, targetDirection, &c->LinkRatio);
    if (from) AppendPartFrom(edge, from);
    Finish(edge, c->ExitEdge2);
    return true;
  }

  int32_t m = entryLane;
  if (!c->EntryLaneLast && m > 0) --m;
  if (c->EntryLaneLast && a > 5.0 * kPi / 6.0) --m;
  const double r = LaneR(c, std::min(m + 1, lanes));

  if (!c->ExitLaneLast) {
    sPoint found{};
    double foundDirection = 0;
    sPLineVertex* foundVertex = nullptr;
    if (part && IsPointOnPolylineSide(part, &start, &found, &foundDirection, &foundVertex) &&
        Distance2D(&found, &j->Location) >= c->OuterLaneFactor * r) {
      Link(c, edge, &start, startDirection, &found, foundDirection, &c->LinkRatio);
    } else {
      const sPoint t = TangentPoint(j, &start, r, true);
      Link(c, edge, &start, startDirection, &t, TravelDirection(j, &t), &c->LinkRatio);
      sPLine crossing;
      const int32_t n =
          part ? IntersectsPLineAndCircle(&crossing, part, &j->Location, r, nullptr, nullptr) : 0;
      if (n > 0 && crossing.FirstVertex) {
        const sPoint hit = crossing.FirstVertex->Point;
        Arc(c, edge, &t, &hit, c->Step);
        AppendPartFrom(edge, NearestVertex(part, &hit));
      } else {
        const sPoint y = TangentPoint(j, &end, r, false);
        Arc(c, edge, &t, &y, c->Step);
        Link(c, edge, &y, TravelDirection(j, &y), &end, endDirection, &c->LinkRatio);
      }
      sPLine::Drop(&crossing);
    }
    Finish(edge, c->ExitEdge2);
    return true;
  }

  // The exit lane is the last: round the island arm by arm.
  JunctionArm* finalArm = nullptr;
  if (!c->MarkingPointFound) {
    const sPoint t = TangentPoint(j, &start, r, true);
    Link(c, edge, &start, startDirection, &t, TravelDirection(j, &t), &c->LinkRatio);
    JunctionArm* stop = GetPreviousArm(j, c->ExitArm, c->ArmMask);
    JunctionArm* arm = GetNextArm(j, c->EntryArm, c->ArmMask);
    // Only the outermost lane keeps just inside the outside edge; a lane
    // counted beyond it runs on the outside radius itself (r).
    const bool outermost = m == lanes - 1;
    for (int32_t steps = 0; arm && arm != stop && arm != c->EntryArm && steps < kJunctionMaxArms; ++steps) {
      const sPoint from = edge->LastVertex->Point;
      if (outermost) {
        const sPoint to = CirclePoint(j, c->OuterLaneFactor * JunctionRoundabout::OutsideETWRadius(j),
                                      Polar(j, &arm->Entry.IntersectPoints.PointA));
        Arc(c, edge, &from, &to, c->Step);
      } else {
        const sPoint to1 = CirclePoint(j, r, Polar(j, &arm->Exit.IntersectPoints.PointA));
        Arc(c, edge, &from, &to1, c->Step);
        const sPoint to2 = CirclePoint(j, r, Polar(j, &arm->Entry.IntersectPoints.PointA));
        Arc(c, edge, &to1, &to2, c->Step);
      }
      arm = GetNextArm(j, arm, c->ArmMask);
    }
    finalArm = stop;
  } else {
    finalArm = GetNextArm(j, c->EntryArm, c->ArmMask);
  }
  if (finalArm) {
    const sPoint& target = finalArm->Entry.IntersectPoints.PointA;
    LinkFromEnd(c, edge, &target, TravelDirection(j, &target), &c->LinkRatio);
  }
  double ratio = c->LinkRatio;
  if (c->EntryLaneLast && c->ExitLaneLast) {
    // Far round the island: arcs of 30 degrees until the end lies within
    // 60 degrees, at most once round.
    for (int32_t arcs = 0; arcs < kMostCirculatingArcs && edge->LastVertex; ++arcs) {
      const sPoint last = edge->LastVertex->Point;
      if (!(std::fabs(SignedAngleAtCentre(&last, &end, &j->Location)) > kPi / 3.0)) break;
      const sPoint to = CirclePoint(j, r, Polar(j, &last) + s * kPi / 6.0);
      Arc(c, edge, &last, &to, c->Step);
      ratio = 0.45;
    }
  }
  LinkFromEnd(c, edge, &end, endDirection, &ratio);
  Finish(edge, c->ExitEdge2);
  return true;
}
