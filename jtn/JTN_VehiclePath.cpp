// Positions, lane points and vehicle routes in a roundabout, as linked drives
// and turning templates ask for them, and the roundabout path builder.
#include "jtn/JTN_VehiclePath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Junctions.h"
#include "Slots.h"
#include "dwg/DWG_Splines.h"
#include "dwg/DWG_Vectors.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

// Interim: the roundabout geometry these stand on is not calculated yet, so
// no point is placed in a junction and no route is made through one.
int32_t FindPositionInJunction(CorvaldCadEntity*, const sPoint*, double, int32_t, int32_t*, int32_t*, double*, sPoint*,
                               double*, sPLine*) {
  return -1;
}

int32_t JunctionCalculateVehiclePath(JunctionPathData*) { return -1; }

int32_t FindVehiclePointInJunction(CorvaldCadEntity*, int32_t, int32_t, int32_t, double, double, sPoint*, double*) {
  return -1;
}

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
    double walked = 0.0;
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
      walked += Length(a, b);
      a = b;
    }
    if (!crossed || lastWalk) break;
    running += walked + Distance2D(&crossed->Point, &at);
    at.z = 0.0;
    AddCrossing(crossed, &at, running, lineKey);
    found = true;
    v = forward ? crossed->Next : crossed->Previous;
  }
  return found;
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
        if (!CollectChordCrossings(a.Vertex, c.Vertex, true, nullptr, &a.Point, &c.Point)) {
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
      CollectChordCrossings(startA, endA, true, startA, &p, &q);
      CollectChordCrossings(startB, endB, true, startB, &p, &q);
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

  Refine(startA, endA, startB, endB);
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
  output_ = MakeOutputSpline(mode, scale_, factorA, factorB, tension);
  if (!output_) return false;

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
  if (mode == 0) return true;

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

bool RoundaboutPath::AppendPathTo(sPLine* polyline, bool marker) const {
  if (!polyline || !output_ || output_->GetSplinePointCount() < 1) return false;
  for (int32_t i = 0; i < output_->GetSplinePointCount(); ++i)
    AppendPolylineVertex(polyline, output_->GetSplinePoint(i), marker);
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
