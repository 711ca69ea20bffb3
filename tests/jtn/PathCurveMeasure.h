#pragma once
// Measures of a drawn path as a driver meets it: the tightest radius over
// any short chord of the polyline, and how deep the polyline reaches into a
// circle it must keep clear of. Both read the polyline's vertices only, never
// the construction that made them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Junctions.h"

namespace path_measure {

struct Xy {
  double x, y;
};

inline std::vector<Xy> Vertices(const sPLine& line) {
  std::vector<Xy> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
    if (!points.empty() && points.back().x == v->x && points.back().y == v->y) continue;
    points.push_back({v->x, v->y});
  }
  return points;
}

// The point at distance s along the points (cumulative lengths in `along`).
inline Xy At(const std::vector<Xy>& p, const std::vector<double>& along, double s) {
  const auto it = std::upper_bound(along.begin(), along.end(), s);
  size_t k = it == along.begin() ? 0 : static_cast<size_t>(it - along.begin()) - 1;
  if (k + 1 >= p.size()) return p.back();
  const double d = along[k + 1] - along[k];
  const double t = d > 0 ? (s - along[k]) / d : 0;
  return {p[k].x + t * (p[k + 1].x - p[k].x), p[k].y + t * (p[k + 1].y - p[k].y)};
}

// Radius of the circle through three points; infinity when they line up.
inline double Radius3(Xy a, Xy b, Xy c) {
  const double ab = std::hypot(b.x - a.x, b.y - a.y);
  const double bc = std::hypot(c.x - b.x, c.y - b.y);
  const double ca = std::hypot(a.x - c.x, a.y - c.y);
  const double cross = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  if (cross <= 1e-12 * ab * bc) return std::numeric_limits<double>::infinity();
  return ab * bc * ca / (2 * cross);
}

// The tightest radius of a circle through the two ends and the middle of
// any stretch `chord` long (measured along the line), stepping by `step`.
inline double TightestRadius(const sPLine& line, double chord, double step) {
  const std::vector<Xy> p = Vertices(line);
  double best = std::numeric_limits<double>::infinity();
  if (p.size() < 2) return best;
  std::vector<double> along(p.size(), 0.0);
  for (size_t i = 1; i < p.size(); ++i) along[i] = along[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  for (double s = 0; s + chord <= along.back(); s += step)
    best = std::min(best, Radius3(At(p, along, s), At(p, along, s + chord / 2), At(p, along, s + chord)));
  return best;
}

// How far the deepest vertex lies inside the circle (centre, radius); 0
// when none does.
inline double DeepestInside(const sPLine& line, const sPoint& centre, double radius) {
  double deepest = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    deepest = std::max(deepest, radius - std::hypot(v->x - centre.x, v->y - centre.y));
  return deepest;
}

// How far the polyline runs beyond the other line: the greatest distance
// to the other line of a vertex that lies past an odd number of crossings
// of it, leaving out the stretches within `skip` (along the polyline) of
// its ends; 0 when it never crosses.
inline double DeepestBeyond(const sPLine& line, const sPLine& other, double skip) {
  const std::vector<Xy> p = Vertices(line);
  const std::vector<Xy> q = Vertices(other);
  if (p.size() < 2 || q.size() < 2) return 0;
  std::vector<double> along(p.size(), 0.0);
  for (size_t i = 1; i < p.size(); ++i) along[i] = along[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  auto cross = [](Xy o, Xy a, Xy b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  auto distance = [&](Xy x) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < q.size(); ++k) {
      const double dx = q[k + 1].x - q[k].x, dy = q[k + 1].y - q[k].y;
      const double l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((x.x - q[k].x) * dx + (x.y - q[k].y) * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x.x - q[k].x - t * dx, x.y - q[k].y - t * dy));
    }
    return best;
  };
  double deepest = 0;
  bool beyond = false;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (along[i] < skip || along.back() - along[i] < skip) continue;
    if (beyond) deepest = std::max(deepest, distance(p[i]));
    if (along.back() - along[i + 1] < skip) break;
    // A path that runs along the line (on it to within rounding) does not
    // cross it: each end of each segment must lie clearly off the other.
    const double lp = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    for (size_t k = 0; k + 1 < q.size(); ++k) {
      const double lq = std::hypot(q[k + 1].x - q[k].x, q[k + 1].y - q[k].y);
      const double eps = 1e-9 * lp * lq;
      const double a = cross(p[i], p[i + 1], q[k]), b = cross(p[i], p[i + 1], q[k + 1]);
      const double c = cross(q[k], q[k + 1], p[i]), d = cross(q[k], q[k + 1], p[i + 1]);
      if (std::fabs(a) > eps && std::fabs(b) > eps && std::fabs(c) > eps && std::fabs(d) > eps && a * b < 0 &&
          c * d < 0)
        beyond = !beyond;
    }
  }
  return deepest;
}

}  // namespace path_measure
