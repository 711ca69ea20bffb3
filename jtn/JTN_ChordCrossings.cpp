// The chord crossings of a polyline, walked run by run (see JTN_ChordCrossings.h).
#include "jtn/JTN_ChordCrossings.h"

#include <algorithm>
#include <cmath>

#include "lib_geom.h"

ChordCrossingRuns::ChordCrossingRuns(const sPLine* line, const ChordCrossingOptions& options)
    : line_(line), runSegments_(std::max<int32_t>(1, options.RunSegments)) {
  size_t count = 0;
  for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) ++count;
  vertices_.reserve(count);
  for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) vertices_.push_back(v);
  const size_t segments = count == 0 ? 0 : count - 1;
  const size_t k = static_cast<size_t>(runSegments_);
  runs_.reserve((segments + k - 1) / k);
  for (size_t first = 0; first < segments; first += k) {
    const size_t last = std::min(segments, first + k);  // the run's last vertex
    Run run{vertices_[first]->x, vertices_[first]->x, vertices_[first]->y, vertices_[first]->y, true};
    // x - x is 0 for a number and NaN for a NaN or an infinity.
    double finite = 0.0;
    for (size_t i = first; i <= last; ++i) {
      const double x = vertices_[i]->x, y = vertices_[i]->y;
      finite += (x - x) + (y - y);
      run.minX = std::min(run.minX, x);
      run.maxX = std::max(run.maxX, x);
      run.minY = std::min(run.minY, y);
      run.maxY = std::max(run.maxY, y);
    }
    run.finite = finite == 0.0;
    runs_.push_back(run);
  }
}

int32_t ChordCrossingRuns::IndexOf(const sPLineVertex* vertex) const {
  // A vertex of another line is told by its owner without a search.
  if (!vertex || !line_ || !sPLine::VertexBelongs(line_, vertex)) return -1;
  for (size_t i = 0; i < vertices_.size(); ++i)
    if (vertices_[i] == vertex) return static_cast<int32_t>(i);
  return -1;
}

int32_t ChordCrossingRuns::NextCrossing(int32_t from, const sPoint* p, const sPoint* q, sPoint* at) const {
  const int32_t last = static_cast<int32_t>(vertices_.size()) - 1;
  if (from < 0 || from > last) return -1;
  const double minX = std::min(p->x, q->x), maxX = std::max(p->x, q->x);
  const double minY = std::min(p->y, q->y), maxY = std::max(p->y, q->y);
  const double dx = q->x - p->x, dy = q->y - p->y;
  int32_t side = SideOfLine(p, q, &vertices_[static_cast<size_t>(from)]->Point);
  // Each run is left at its last vertex, where the next one begins.
  for (int32_t a = from, run = from / runSegments_; a < last; ++run) {
    const int32_t runEnd = std::min(last, (run + 1) * runSegments_);
    const Run& r = runs_[static_cast<size_t>(run)];
    if (r.finite) {
      // Outside the chord's box: each segment's own box misses it too (a NaN
      // in the chord's box fails every test of a segment as well). The walk
      // still takes the side of the run's last vertex.
      if (!(r.maxX >= minX) || !(r.minX <= maxX) || !(r.maxY >= minY) || !(r.minY <= maxY)) {
        side = SideOfLine(p, q, &vertices_[static_cast<size_t>(runEnd)]->Point);
        a = runEnd;
        continue;
      }
      // The corners where the cross product of SideOfLine is least and
      // greatest: it rises with y where the chord runs towards larger x and
      // falls with x where the chord runs towards larger y.
      const sPoint least{dy > 0.0 ? r.maxX : r.minX, dx > 0.0 ? r.minY : r.maxY, 0.0};
      const sPoint most{dy > 0.0 ? r.minX : r.maxX, dx > 0.0 ? r.maxY : r.minY, 0.0};
      int32_t whole = 0;
      if (SideOfLine(p, q, &least) == 1)
        whole = 1;
      else if (SideOfLine(p, q, &most) == -1)
        whole = -1;
      if (whole != 0) {
        // Vertex a lies in the box, so the walk's side is this one already.
        side = whole;
        a = runEnd;
        continue;
      }
    }
    for (; a < runEnd; ++a) {
      const sPLineVertex* u = vertices_[static_cast<size_t>(a)];
      const sPLineVertex* v = vertices_[static_cast<size_t>(a) + 1];
      const int32_t next = SideOfLine(p, q, &v->Point);
      if (next != side && std::max(u->x, v->x) >= minX && std::min(u->x, v->x) <= maxX &&
          std::max(u->y, v->y) >= minY && std::min(u->y, v->y) <= maxY &&
          LinesIntersectWithinLength(&u->Point, &v->Point, p, q, at) == 1)
        return a;
      side = next;
    }
  }
  return -1;
}
