#pragma once
// Three per-arm steps of the roundabout calculation after the fastest
// paths: the largest entry path radius the entry geometry allows (R1), the
// crossing lines of an arm's entry and exit, and the transverse stripes
// (rumble strips, speed stripes) across an arm's entry lanes.
#include <cstdint>

#include "Junctions.h"

// Design-check tests of crossings that cannot be built.
inline constexpr int16_t kTestCrossingEntry = 310;
inline constexpr int16_t kTestCrossingExit = 311;

// Crossing types: the exit crossing continues the entry crossing across the
// arm (98), or takes its geometry from the entry crossing (99).
inline constexpr int32_t kCrossingContinuesEntry = 98;
inline constexpr int32_t kCrossingFollowsEntry = 99;
// Crossing Flags: the exit crossing runs the other way round.
inline constexpr int32_t kCrossingReversed = 0x2;
// Stripe set Flags: stripes evenly spaced.
inline constexpr int32_t kStripesUniform = 0x2;

// The entry's R1 into its IntersectPoints (Radius, RadiusSpeed, Centre,
// ArcStart, ArcMid, ArcEnd); Radius 0 and false when none is found.
bool CalculateArmR1Max(Junction* junction, JunctionArm* arm);
// The entry and exit crossings of the arm (and its splitter-island
// crossing); force builds a crossing of Type 0 too. True. `entryInner`, when
// given, is the entry's line as GetInnerDefinitionLine(junction, arm, 0)
// gives it now, made once for the arm's steps that start from it.
bool CalculateArmCrossings(Junction* junction, JunctionArm* arm, bool force, const sPLine* entryInner = nullptr);
// Settles the stripe record's spacings and offsets (from the standard entry
// where the record has none) and lays its stripes; false for a missing
// junction or arm, else true. `entryInner` as for CalculateArmCrossings.
bool CalculateArmStripes(Junction* junction, JunctionArm* arm, JunctionArmStripeSet* stripes,
                         const DesignStandard_JunctionArmRumbleStrip* standard, const sPLine* entryInner = nullptr);
