#pragma once
// Steering whiskers drawn while a path is dragged.
#include <cstdint>

struct DoFuncData;

// The whiskers of the dragged path (the context's CoreObject): 1, or 0 on Abort.
int32_t DrawWhiskers(DoFuncData* context);
