#pragma once
// The path point nearest to a point: the start or end of the path, the
// start of its nearest section, or its nearest computed point, also through
// the path's visible steering graph.
#include <cstdint>

struct PathHeader;
struct PathPoint;
struct PathSection;
struct sPoint;

// The point of the path nearest to `testPoint` by `testMode`: 1 the first
// point, 2 the last, 4 the start of the nearest section, 5 the nearest point
// (a cursor inside a visible steering graph takes the point of the graph
// column under it). Every output is optional; always 1.
int32_t ClosestPointOnPath(PathHeader* path, int32_t testMode, int32_t editGripMode, const sPoint* testPoint,
                           sPoint* pointOnPath, PathSection** section, PathPoint** pathPoint);
