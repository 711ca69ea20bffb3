#pragma once
// The vehicle module's self-test suite (RunDRVUnitTests, a slot) over the
// open vehicle libraries.
#include <cstdint>
#include <string>

struct DrawingSettings;

// The largest difference, in micrometres, between a vehicle's stated turning
// radius and the one its full lock gives that passes without a warning.
constexpr double kTurnRadiusTolerance = 10000;  // 10 mm

// Whether a stated turning radius (micrometres, 0 for none) and the radius
// calculated at full lock (micrometres, -1 when unknown) differ enough to be
// warned of.
bool TurnRadiusNeedsWarning(double stated, double calculated);

// A length in micrometres as the warnings give it: in the drawing's reporting
// unit, to the millimetre, with the unit's abbreviation (metres when the
// drawing has none).
std::u16string ReportedLength(const DrawingSettings* settings, double micrometres);
