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
