#pragma once
// Path maximum markers.
#include <cstdint>

struct DoFuncData;

// One marker kind's step of the path-items stage: the status it is given.
int32_t PathMaximumStep(int32_t status, DoFuncData* context, int32_t kind);
