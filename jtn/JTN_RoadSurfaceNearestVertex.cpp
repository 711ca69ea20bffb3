// The vertex of a line nearest a point, asked of one line many times: the
// line's vertices in runs with boxes, so that runs far from the point are
// passed over instead of every vertex being measured.
#include <algorithm>
#include <cmath>

#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_geom.h"

NearestVertexRuns::NearestVertexRuns(const sPLine* line) {
  size_t n = 0;
  Run run{};
  // A coordinate that is not a number leaves the box as it is; a box that
  // starts with one never passes its run over.
  for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next, ++n) {
    if (n % kRun == 0) {
      if (n > 0) runs_.push_back(run);
      run = Run{v->x, v->y, v->x, v->y, v};
      continue;
    }
    const double x = v->x, y = v->y;
    run.minX = x < run.minX ? x : run.minX;
    run.minY = y < run.minY ? y : run.minY;
    run.maxX = x > run.maxX ? x : run.maxX;
    run.maxY = y > run.maxY ? y : run.maxY;
  }
  if (n > 0) runs_.push_back(run);
  count_ = n;
}

const sPLineVertex* NearestVertexRuns::Vertex(size_t position) const {
  if (position >= count_) return nullptr;
  const sPLineVertex* v = runs_[position / kRun].First;
  for (size_t i = position % kRun; i > 0; --i) v = v->Next;
  return v;
}

size_t NearestVertexRuns::Nearest(size_t from, const sPLineVertex* to, const sPoint& point) const {
  const sPLineVertex* v = Vertex(from);
  if (!v) return kNone;
  // The walk stops at `to` when it meets it; otherwise it runs to the end.
  size_t end = count_;
  if (to) {
    size_t i = from;
    for (const sPLineVertex* w = v; w; w = w->Next, ++i)
      if (w == to) {
        end = i + 1;
        break;
      }
  }
  size_t best = from;
  double bestD = Distance2DSQRD(&v->Point, &point);
  size_t i = from + 1;
  v = v->Next;
  while (i < end) {
    const size_t runEnd = std::min(end, (i / kRun + 1) * kRun);
    if (i % kRun == 0) {
      // Each vertex of the run lies at least as far as the box: in rounding
      // too, as a difference and a square only grow with their operands. A
      // box farther than the nearest found cannot hold one nearer.
      const Run& r = runs_[i / kRun];
      const double gx = std::fmax(std::fmax(r.minX - point.x, point.x - r.maxX), 0.0);
      const double gy = std::fmax(std::fmax(r.minY - point.y, point.y - r.maxY), 0.0);
      if (gx * gx + gy * gy > bestD) {
        i = runEnd;
        v = i < count_ && i % kRun == 0 ? runs_[i / kRun].First : nullptr;
        continue;
      }
    }
    for (; i < runEnd; ++i, v = v->Next) {
      const double d = Distance2DSQRD(&v->Point, &point);
      if (d < bestD) {
        best = i;
        bestD = d;
      }
    }
  }
  return best;
}
