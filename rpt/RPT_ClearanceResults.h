#pragma once
// The 3D clearance results drawn on and beside a path.
#include <cstdint>

struct DoFuncData;

// The clearance ranges and sections of the path in hand: 1.
int32_t DrawPathClearanceResults(DoFuncData* context);

// The letter after `letter` in a run of section markers: A to Z, then a to
// z, and z from then on.
char16_t NextSectionLetter(char16_t letter);
