// Positions, lane points and vehicle routes in a roundabout, as linked drives
// and turning templates ask for them, and the roundabout path builder.
#include "jtn/JTN_VehiclePath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Junctions.h"
#include "Slots.h"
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
// The roundabout path builder

namespace {

// Samples along the entry boundary and smoothing passes are bounded, so that
// a long boundary or a tiny step cannot make the work unbounded.
constexpr int32_t kMaxPathSamples = 2000;
constexpr int32_t kSmoothingPasses = 8;

void CopyLine(sPLine* to, const sPLine* from) {
  sPLine::Drop(to);
  if (!from) return;
  for (const sPLineVertex* v = from->FirstVertex; v; v = v->Next) sPLine::Add(to, v->x, v->y, v->z);
}

}  // namespace

cRoundaboutPathBuilder::cRoundaboutPathBuilder(double lengthScale) : scale_(lengthScale != 0.0 ? lengthScale : 1.0) {}

cRoundaboutPathBuilder::~cRoundaboutPathBuilder() {
  sPLine::Drop(&exit_);
  sPLine::Drop(&entry_);
  sPLine::Drop(&middle_);
  sPLine::Drop(&path_);
}

void cRoundaboutPathBuilder::SetBoundaries(const sPLine* exitBoundary, const sPLine* entryBoundary, double,
                                           double step, double minimumGap) {
  CopyLine(&exit_, exitBoundary);
  CopyLine(&entry_, entryBoundary);
  step_ = step;
  minimumGap_ = minimumGap;
}

bool cRoundaboutPathBuilder::Smooth(int32_t, double, double, double) {
  sPLine::Drop(&middle_);
  sPLine::Drop(&path_);
  if (!sPLine::IsALine(&exit_) || !sPLine::IsALine(&entry_)) return false;
  const double length = sPLineLength(&entry_, nullptr);
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  double step = step_ > 0.0 ? step_ : length / 100.0;
  step = std::max(step, 1000.0 * scale_);  // never finer than 1 mm
  if (length / step > kMaxPathSamples) step = length / kMaxPathSamples;
  std::vector<sPoint> points;
  for (double d = 0.0;; d += step) {
    const double at = std::min(d, length);
    sPoint p{};
    if (GetPointAlongOnsPLine(&entry_, entry_.FirstVertex, 0.0, 0, 0, at, nullptr, nullptr, &p, nullptr) != 1) break;
    sPoint q{};
    double gap = 0.0;
    if (MinDistanceTosPLine(&exit_, &p, &q, &gap, nullptr, nullptr, nullptr) != 1) return false;
    if (gap < minimumGap_) continue;  // the boundaries come too close here
    points.push_back(sPoint{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0, 0.0});
    if (at >= length) break;
  }
  if (points.size() < 2) return false;
  for (const sPoint& p : points) sPLine::Add(&middle_, p.x, p.y, 0.0);
  for (int32_t pass = 0; pass < kSmoothingPasses; ++pass) {
    std::vector<sPoint> next = points;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      next[i].x = 0.25 * points[i - 1].x + 0.5 * points[i].x + 0.25 * points[i + 1].x;
      next[i].y = 0.25 * points[i - 1].y + 0.5 * points[i].y + 0.25 * points[i + 1].y;
    }
    points.swap(next);
  }
  for (const sPoint& p : points) sPLine::Add(&path_, p.x, p.y, 0.0);
  return sPLine::IsALine(&path_);
}

bool cRoundaboutPathBuilder::GetPath(sPLine* out) const {
  if (!out || !sPLine::IsALine(&path_)) return false;
  for (const sPLineVertex* v = path_.FirstVertex; v; v = v->Next) sPLine::Add(out, v->x, v->y, v->z);
  return true;
}

bool cRoundaboutPathBuilder::GetConstructionLine(sPLine* out) const {
  if (!out || !sPLine::IsALine(&middle_)) return false;
  for (const sPLineVertex* v = middle_.FirstVertex; v; v = v->Next) sPLine::Add(out, v->x, v->y, v->z);
  return true;
}
