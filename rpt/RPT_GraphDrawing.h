#pragma once
// The drawing operations of the steering graph: every vertex, line, circle
// and text of the chart is placed at the zero point Z plus its chart offset,
// turned about Z by the graph's Rotation, and leaves through the context's
// sink. They work on the steering graph the context has in hand.
#include <cstdint>
#include <string>

#include "DoFuncData.h"
#include "lib_geom.h"

struct EntityAttribDetails;
struct PathHeader;
struct SubReport_Header;

// Text placement modes of DrawGraphText.
enum GraphTextAlign : int32_t {
  kGraphTextStart = 0,  // horizontal: starts at the point; vertical: top at the point
  kGraphTextEnd = 1,    // horizontal: ends at the point; vertical: baseline at the point
  kGraphTextMiddle = 2,
};

void AddGraphVertex(DoFuncData* context, const sPoint& zero, double x, double y);
void GraphToDrawingPoint(const DoFuncData* context, const sPoint& zero, double x, double y, sPoint* point);
// Emits the work line as one open polyline with the attributes and empties
// it; the sink's answer (1 when there was nothing to draw).
int32_t EmitGraphLine(DoFuncData* context, EntityAttribDetails* attributes);
int32_t DrawGraphLevelLine(DoFuncData* context, const PathHeader* path, EntityAttribDetails* attributes,
                           const sPoint& zero, double degrees);
int32_t DrawGraphDistanceLine(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double x);
int32_t DrawGraphCircle(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double x, double y,
                        double radius);
int32_t DrawGraphText(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double height,
                      double x, int32_t horizontal, double y, int32_t vertical, const std::u16string& text);
// With display flag 0x2 and the corners available, the frame c0, c3, c2, c1,
// c0 as one line; with 0x80 as well the balloon line; 1.
int32_t DrawGraphFrame(DoFuncData* context, PathHeader* path, SubReport_Header* subReport, int32_t displayFlags,
                       EntityAttribDetails* boxAttributes, EntityAttribDetails* balloonAttributes);
// The line from the step nearest to a corner (in plan) to that corner; the
// first pair found wins a tie (steps from the first, corners c3, c2, c1, c0).
// Nothing without steps; the sink's answer, else 1.
int32_t DrawGraphBalloonLine(DoFuncData* context, const PathHeader* path, EntityAttribDetails* attributes,
                             const sPoint corners[4]);

// A grid never has more lines than this: a finer spacing read from a file is
// raised until the grid fits.
constexpr double kMaxGraphGridLines = 10000;
// The angle grid (GridAttribs): level lines at 0, s, 2s, ... up to 90 degrees,
// then at 0, -s, ... down to -90 (the zero line twice); the number of lines.
int32_t DrawGraphAngleGrid(DoFuncData* context, const PathHeader* path, const sPoint& zero);
// The distance grid (GridAttribs): a line at 0, at every multiple of the
// spacing short of the path's length, and at its length; nothing without
// length. The number of lines.
int32_t DrawGraphDistanceGrid(DoFuncData* context, const PathHeader* path, const sPoint& zero);
