#pragma once
// The 3D clearance results drawn on and beside a path.
#include <cstdint>

struct DoFuncData;

// The clearance ranges and sections of the path in hand: 1.
int32_t DrawPathClearanceResults(DoFuncData* context);
