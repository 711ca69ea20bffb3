#pragma once
// Service reports: the selected attributes of every unit drawn as symbols at a path point.
#include <cstdint>

struct DoFuncData;
struct SubReport_Header;
struct PathPoint;

// Draws every selected attribute of every unit at the point: 1.
int32_t DrawServiceReport(DoFuncData* context, SubReport_Header* service, PathPoint* point);
