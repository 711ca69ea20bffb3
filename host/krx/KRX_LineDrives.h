#pragma once
// The line drives: the user picks a line (a polyline, a path or a host
// curve) and the engine drives the vehicle along it.
#include <cstdint>

#include "Slots.h"

// The follow drive: the line (prompt 414, error 415), the follow settings,
// then the engine's FollowPointList, which makes the path when there is none.
// A line of fewer than two points is no line to follow: -1.
int32_t FollowEntity(PathHeader** path, VehicleSelection* vehicle);
