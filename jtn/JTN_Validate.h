#pragma once
// Labels of the junction's warnings.
#include <cstdint>

#include "Junctions.h"

constexpr int32_t kWarningLabelNoSide = 0;
constexpr int32_t kWarningLabelEntry = 1;
constexpr int32_t kWarningLabelExit = 2;

// The arm's display name (GetJunctionArmName), then "Entry" or "Exit" for
// the side asked and "Lane n" for a lane above 0, joined by blanks and cut
// to capacity characters (the terminator included); empty for a null arm.
void FormatArmWarningLabel(const JunctionArm* arm, int32_t side, int32_t lane, char16_t* text, int32_t capacity);

// The design check of a junction: its warning list of failed tests (slot
// 1389). The checks are not built yet: the call is recorded and answers 1.
int32_t CreateJunctionExceptionList(CorvaldCadEntity* junction);

// The arcs of a fastest path that the design check and the radius labels
// report, into six path-radius records {Active, Radius, Centre, Point,
// CalcCentre, DisplayCentre, Speed} that the caller prepares (Active 1).
// True when it filled them; until the fastest-path checks are built it fills
// nothing and answers false.
bool CalculateFastestPathArc(Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record,
                             int32_t exitArm, double radiusCalculationLength, JunctionArmPathRadius* work);
