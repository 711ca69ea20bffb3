#pragma once
// The plan extents of a path's drawing. CalculatePathExtents (a slot
// service, Slots.h) draws the path's reports through ProcessReports into
// PathExtentsCallback, with fresh outlines, and stores the box of what was
// drawn; both points stay at the origin when nothing with a size was drawn.
#include <cstdint>

struct DoFuncData;

// The extents sink: SinkData points at the box being widened. Arc segments
// add their two side points, circles their bounding square, polylines their
// vertices; other primitives nothing. Clears PrimitiveKind; 1.
int32_t PathExtentsCallback(DoFuncData* context);
