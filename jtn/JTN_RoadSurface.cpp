// The road surface of a roundabout's circulatory carriageway.
#include "jtn/JTN_RoadSurface.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"

namespace {
constexpr double kSmallestFraction = 0.001;
}  // namespace

double CrownFractionFromPoint(const Junction* junction, const sPoint* point) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !point) return kSmallestFraction;
  const double apron = r->CentreIslandDiameter / 2 + r->ApronWidth;
  const double span = JunctionRoundabout::OutsideETWRadius(r) - apron;
  if (!(span > 0)) return kSmallestFraction;
  const double distance = std::hypot(point->x - r->Location.x, point->y - r->Location.y);
  return std::clamp((distance - apron) / span, kSmallestFraction, 1.0);
}
