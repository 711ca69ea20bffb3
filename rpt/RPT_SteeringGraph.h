#pragma once
// The steering graph: a chart of a driven path's steering and articulation angles.
#include <cstdint>

struct DoFuncData;
struct PathHeader;

// Draws the chart of the context's steering-graph sub-report for the path:
// -1 when no such sub-report is in hand, else 1.
int32_t DrawSteeringGraph(DoFuncData* context, PathHeader* path);
