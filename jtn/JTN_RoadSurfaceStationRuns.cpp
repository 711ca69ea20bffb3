// The foot of a point on a construction line, asked of one line many times:
// the line's segments in runs with boxes, searched nearest box first, so
// that the runs farther from the point than the nearest foot found are
// passed over.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

// A foot on a straight segment lies on it or a hair (1e-8) beyond an end;
// one on an arc lies on the arc, less the rounding of its circle. The boxes
// are grown far beyond both so that each holds every foot its run offers.
constexpr double kFootRoom = 1e-6;
constexpr double kFootRoomPerSize = 1e-8;
constexpr double kArcRoomPerRadius = 1e-9;
// A straight foot this close (squared) ends the walk over the segments.
constexpr double kFootOnLineSquared = 1e-20;

}  // namespace

FootRuns::FootRuns(const sPLine* line) : line_(line) {
  for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) vertices_.push_back(v);
  const size_t segments = vertices_.size() > 1 ? vertices_.size() - 1 : 0;
  runs_.reserve((segments + kRun - 1) / kRun);
  for (size_t first = 0; first < segments; first += kRun) {
    const size_t end = std::min(segments, first + kRun);
    const sPLineVertex* v0 = vertices_[first];
    Box box{v0->x, v0->y, v0->x, v0->y, false};
    double arcRoom = 0.0;
    bool finite = true;
    for (size_t i = first; i <= end; ++i) {
      const double x = vertices_[i]->x, y = vertices_[i]->y;
      finite = finite && std::isfinite(x) && std::isfinite(y);
      box.minX = x < box.minX ? x : box.minX;
      box.minY = y < box.minY ? y : box.minY;
      box.maxX = x > box.maxX ? x : box.maxX;
      box.maxY = y > box.maxY ? y : box.maxY;
      if (i == end || BulgeIsStraight(vertices_[i]->Bulge)) continue;
      sPoint lo{}, hi{};
      BulgeSegmentBox(vertices_[i], vertices_[i + 1], &lo, &hi);
      finite = finite && std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
      box.minX = lo.x < box.minX ? lo.x : box.minX;
      box.minY = lo.y < box.minY ? lo.y : box.minY;
      box.maxX = hi.x > box.maxX ? hi.x : box.maxX;
      box.maxY = hi.y > box.maxY ? hi.y : box.maxY;
      const double b = std::fabs(vertices_[i]->Bulge);
      arcRoom = std::fmax(arcRoom, kArcRoomPerRadius * Distance2D(&vertices_[i]->Point, &vertices_[i + 1]->Point) *
                                       (1.0 + b * b) / (4.0 * b));
    }
    const double grow = kFootRoom + arcRoom +
                        kFootRoomPerSize * (1.0 + std::fabs(box.minX) + std::fabs(box.minY) + std::fabs(box.maxX) +
                                            std::fabs(box.maxY));
    if (!finite || !std::isfinite(grow)) {
      box.always = true;
    } else {
      box.minX -= grow;
      box.minY -= grow;
      box.maxX += grow;
      box.maxY += grow;
    }
    runs_.push_back(box);
  }
}

double FootRuns::Gap(const Box& b, const sPoint& point) {
  if (b.always) return 0.0;
  const double gx = std::fmax(std::fmax(b.minX - point.x, point.x - b.maxX), 0.0);
  const double gy = std::fmax(std::fmax(b.minY - point.y, point.y - b.maxY), 0.0);
  return gx * gx + gy * gy;
}

bool FootRuns::Project(const sPoint* point, const sPLineVertex* from, sPoint* foot, sPLineVertex** segment) const {
  const auto whole = [&] {
    return ProjectPointOntoPolylineOrNearVertex(line_, point, false, foot, segment, from, nullptr);
  };
  const size_t segments = vertices_.size() > 1 ? vertices_.size() - 1 : 0;
  if (!point || segments == 0 || !std::isfinite(point->x) || !std::isfinite(point->y)) return whole();
  // The walk starts at the line's first vertex unless `from` is one of its
  // vertices.
  size_t start = 0;
  if (from && sPLine::VertexBelongs(line_, from)) {
    start = static_cast<size_t>(std::find(vertices_.begin(), vertices_.end(), from) - vertices_.begin());
    if (start >= segments) return whole();
  }
  // The walk over every segment in turn keeps the first nearest foot, and
  // stops at a straight foot on the point. Away from the line no foot stops
  // it, and its foot is the nearest, the first of equals: the least of the
  // runs' own first nearest feet by distance, then position. The runs are
  // searched nearest box first, and a run whose box lies farther than the
  // nearest foot found holds none as near. Where a foot lies on the point
  // (closer than the walk's stop) the walk may stop: a straight one found
  // with no earlier run near enough to hold another is where it stops; any
  // other takes the walk itself.
  struct Order {
    double gap;
    size_t run;
  };
  Order order[kMaxRunsSearched];
  const size_t firstRun = start / kRun, runs = runs_.size();
  if (runs - firstRun > kMaxRunsSearched) return whole();
  size_t n = 0;
  for (size_t r = firstRun; r < runs; ++r) {
    order[n++] = Order{Gap(runs_[r], *point), r};
  }
  std::sort(order, order + n, [](const Order& a, const Order& b) { return a.gap < b.gap || (a.gap == b.gap && a.run < b.run); });
  double best = DBL_MAX;
  size_t bestPosition = 0;
  sPoint bestFoot{};
  sPLineVertex* bestSegment = nullptr;
  for (size_t k = 0; k < n; ++k) {
    if (bestSegment && order[k].gap > best) break;
    const size_t r = order[k].run;
    const size_t first = std::max(start, r * kRun);
    const size_t last = std::min(segments, (r + 1) * kRun) - 1;
    sPoint f{};
    sPLineVertex* s = nullptr;
    if (!ProjectPointOntoPolyline(line_, point, false, &f, &s, vertices_[first], vertices_[last]) || !s) continue;
    const double d = Distance2DSQRD(&f, point);
    if (!(d >= kFootOnLineSquared)) {
      // A straight foot on the point stops the walk where it stands, unless
      // an earlier run could hold a foot on the point too.
      if (!(d < kFootOnLineSquared) || !BulgeIsStraight(s->Bulge)) return whole();
      for (size_t e = firstRun; e < r; ++e)
        if (Gap(runs_[e], *point) < kFootOnLineSquared) return whole();
      if (foot) *foot = f;
      if (segment) *segment = s;
      return true;
    }
    if (d < best || (d == best && first < bestPosition)) {
      best = d;
      bestPosition = first;
      bestFoot = f;
      bestSegment = s;
    }
  }
  if (!bestSegment) return whole();
  if (foot) *foot = bestFoot;
  if (segment) *segment = bestSegment;
  return true;
}
