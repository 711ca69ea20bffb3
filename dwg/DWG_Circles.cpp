#include "dwg/DWG_Circles.h"

#include <cmath>

#include "lib_geom.h"

namespace {
constexpr double kParallelAngle = 1e-11;    // angles this close give parallel (or vertical) lines
constexpr double kParallelNudge = 1e-10;    // how far each parallel line is turned
}  // namespace

void PtAndAngleIntersection(const sPoint* P1, double P1SlopeAngle, const sPoint* P2, double P2SlopeAngle,
                            sPoint* Intersection) {
  double a1 = P1SlopeAngle;
  double a2 = P2SlopeAngle;
  if (std::fabs(a1 - a2) < kParallelAngle || std::fabs(a1 - modAngle(a2 + kPi)) < kParallelAngle) {
    if (a1 > a2) {
      a1 += kParallelNudge;
      a2 -= kParallelNudge;
    } else {
      a1 -= kParallelNudge;
      a2 += kParallelNudge;
    }
  }
  double x, y;
  if (std::fabs(std::fabs(a1) - kHalfPi) < kParallelAngle) {
    x = P1->x;
    const double m2 = std::tan(a2);
    y = x * m2 + (P2->y - P2->x * m2);
  } else if (std::fabs(std::fabs(a2) - kHalfPi) < kParallelAngle) {
    x = P2->x;
    const double m1 = std::tan(a1);
    y = x * m1 + (P1->y - P1->x * m1);
  } else {
    const double m1 = std::tan(a1);
    const double m2 = std::tan(a2);
    const double c1 = P1->y - P1->x * m1;
    const double c2 = P2->y - P2->x * m2;
    x = (c2 - c1) / (m1 - m2);
    y = x * m1 + c1;
  }
  *Intersection = sPoint{x, y, 0.0};
}
