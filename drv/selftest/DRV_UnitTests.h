#pragma once
// The vehicle module's self-test suite (RunDRVUnitTests, a slot) over the
// open vehicle libraries.
#include <cstdint>

// The largest difference, in micrometres, between a vehicle's stated turning
// radius and the one its full lock gives that passes without a warning.
constexpr double kTurnRadiusTolerance = 10000;  // 10 mm

// Whether a stated turning radius (micrometres, 0 for none) and the radius
// calculated at full lock (micrometres, -1 when unknown) differ enough to be
// warned of.
bool TurnRadiusNeedsWarning(double stated, double calculated);
