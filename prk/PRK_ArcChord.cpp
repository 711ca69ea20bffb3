// The chord between the side lines of an angled bay along an arc, found by
// iteration on the angle the chord subtends.
#include "prk/PRK_ArcChord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kMaxRounds = 10000;
constexpr double kClose = 0.001;

}  // namespace

double ArcBayChord(double width, double offsetRadius, double rowRadius, double angle, double sense,
                   int32_t* rounds) {
  if (rounds) *rounds = 0;
  const double c = offsetRadius;
  if (std::fabs(angle - std::numbers::pi / 2) <= kClose) return width;
  if (!(c > 0) || !std::isfinite(c) || !std::isfinite(width)) return std::nan("");
  // The bay angle where the side line meets the offset arc. The side line
  // passes the centre at rowRadius |cos(angle)|, the same distance at
  // whatever circle it crosses; a side line that never reaches the offset
  // arc has no chord on it.
  const double ratio = rowRadius * std::cos(angle) / c;
  if (!std::isfinite(ratio) || std::fabs(ratio) > 1) return std::nan("");
  const double delta = std::acos(ratio);
  const double signedHalf = sense < 0 ? -0.5 : 0.5;
  double h = width / c;
  double correction = 0;
  bool converged = false;
  int32_t round = 0;
  while (round < kMaxRounds) {
    ++round;
    h += correction;
    const double miss = width / std::sin(delta + signedHalf * h) - 2 * c * std::sin(h / 2);
    if (!std::isfinite(miss)) break;
    if (std::fabs(miss) <= kClose) {
      converged = true;
      break;
    }
    // The half-chord ratio can leave [-1, 1] far from the answer; clamped,
    // the step still moves the right way.
    correction = 2 * std::asin(std::clamp(miss / (2 * c), -1.0, 1.0));
  }
  if (rounds) *rounds = round;
  if (converged && std::isfinite(h)) return std::fabs(2 * c * std::sin(h / 2));
  const double fallback = std::fabs(width / std::sin(width / (2 * c) + delta));
  return std::isfinite(fallback) ? fallback : std::nan("");
}
