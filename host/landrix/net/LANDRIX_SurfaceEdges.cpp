// The boundary of a TIN surface and the boundary point nearest a point: what
// gives a near-surface level to points just off a surface.
#include <limits>

#include "host/landrix/net/LANDRIX_Surfaces.h"

std::vector<KvGePoint3d> BoundaryVertices(const landrix::LndcSurface& surface) {
  const auto& vertices = surface.vertices();
  std::vector<uint8_t> boundary(vertices.size(), 0);
  for (const auto& edge : surface.edges()) {
    if (edge.right >= 0) continue;
    boundary[static_cast<size_t>(edge.a)] = 1;
    boundary[static_cast<size_t>(edge.b)] = 1;
  }
  std::vector<KvGePoint3d> points;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (boundary[i]) points.push_back(vertices[i]);
  return points;
}

const KvGePoint3d* NearestInPlan(const std::vector<KvGePoint3d>& points, double x, double y) {
  const KvGePoint3d* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const KvGePoint3d& p : points) {
    const double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
    if (d < best) {
      best = d;
      nearest = &p;
    }
  }
  return nearest;
}
