// The points of a road-design alignment, as the system reads alignments.
#include <algorithm>
#include <cmath>

#include "host/landrix/net/LANDRIX_Alignments.h"

std::vector<KvGePoint3d> AlignmentPoints(const landrix::LndcAlignment& alignment) {
  std::vector<KvGePoint3d> points;
  const double length = alignment.length();
  if (!std::isfinite(length) || length < 0 || alignment.segments().empty()) return points;
  // Long alignments in small units would need millions of points at the
  // plain step: the step then widens so that the count stays bounded.
  double step = kAlignmentSampleStep;
  if (length / step + 1 > kMaxAlignmentVertices) step = length / (kMaxAlignmentVertices - 1);
  const auto below = static_cast<int64_t>(std::ceil(length / step));  // samples 0 .. below-1 lie below the length
  points.reserve(static_cast<size_t>(std::min<int64_t>(below + 1, kMaxAlignmentVertices + 1)));
  for (int64_t i = 0; i < below; ++i) {
    const double at = static_cast<double>(i) * step;
    if (at >= length) break;
    KvGePoint3d point;
    if (alignment.pointAtDistance(at, &point)) points.push_back(point);
  }
  KvGePoint3d end;
  if (alignment.pointAtDistance(length, &end)) points.push_back(end);
  return points;
}
