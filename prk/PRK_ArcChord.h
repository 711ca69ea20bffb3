#pragma once
// The step along an offset arc between two side lines of an angled bay.
#include <cstdint>

// The chord along an offset arc of radius `offsetRadius` (the row arc has
// radius `rowRadius`, turning counter-clockwise for a positive sense) that
// puts two side lines at `angle` (radians) to the local tangent `width`
// apart. Square bays (within 0.001 rad) step by the width; a side line that
// never reaches the offset arc gives NaN. The iteration
// stops within 0.001 drawing units or after 10,000 rounds, taking the
// straight-line estimate then; NaN when even that has no value. `rounds`,
// when given, receives the rounds taken.
double ArcBayChord(double width, double offsetRadius, double rowRadius, double angle, double sense,
                   int32_t* rounds);
