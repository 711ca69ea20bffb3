#pragma once
// Plan extents of the internal drawing's entities. A wrapped core object
// reports its extents by drawing itself into a collecting sink: its kind's
// extents handler is given the four running values and the sink, and makes a
// draw context whose SinkData points at a DwgExtentsSinkData over them. The
// slot services (CalcDwgPLineExtents, CalcBlockExtents, CalcViewExtents) are
// declared in Slots.h; CalcDwgEntityListExtents in DWG_Drawing.h.
#include <cstdint>

struct DoFuncData;
struct DwgEntityDrawing;

// "Empty" while accumulating: the minima above the maxima.
constexpr double kEmptyExtentsMin = 1e39;
constexpr double kEmptyExtentsMax = -1e39;

struct DwgExtentsSinkData {
  DwgEntityDrawing* Drawing;  // its current font measures texts
  double* MinX;
  double* MinY;
  double* MaxX;
  double* MaxY;
};

// Widens the extents in the context's DwgExtentsSinkData by the primitive in
// hand; 1.
int32_t DwgExtentsSink(DoFuncData* context);
