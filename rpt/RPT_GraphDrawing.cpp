// The drawing operations of the steering graph.
#include "rpt/RPT_GraphDrawing.h"

#include "Paths.h"
#include "Reports.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_GraphLayout.h"
#include "rpt/RPT_OutlinePlacement.h"

#include <string>

namespace {

// Returns null unless the context's sub-report carries the steering graph's StructID; that check
// is what makes the downcast valid. Callers handle null each in their own way: scales fall back to
// 0, the grids return 0.
const SubReport_SteeringGraph* GraphInHand(const DoFuncData* context) {
  const SubReport_Header* subReport = context->SubReport;
  if (!subReport || subReport->Header.StructID != kSubReportSteeringGraph) return nullptr;
  return static_cast<const SubReport_SteeringGraph*>(subReport);
}

// Z + (x, y) at elevation 0, turned about Z.
sPoint ChartPoint(const SubReport_SteeringGraph* graph, const sPoint& zero, double x, double y) {
  // The offset is added in unrotated chart axes and the turn comes last, so callers can align and
  // scale without regard to Rotation.
  sPoint point{zero.x + x, zero.y + y, 0.0};
  if (graph->Rotation != 0.0) RotatePoint(&point, &zero, graph->Rotation);
  return point;
}

}  // namespace

// Appends to the context's shared WorkLine, which keeps growing until EmitGraphLine sends it. With
// no graph in hand a vertex at the origin is still added.
void AddGraphVertex(DoFuncData* context, const sPoint& zero, double x, double y) {
  const SubReport_SteeringGraph* graph = GraphInHand(context);
  const sPoint point = graph ? ChartPoint(graph, zero, x, y) : sPoint{0, 0, 0};
  context->WorkLine.Add(&point);
}

void GraphToDrawingPoint(const DoFuncData* context, const sPoint& zero, double x, double y, sPoint* point) {
  if (const SubReport_SteeringGraph* graph = GraphInHand(context)) *point = ChartPoint(graph, zero, x, y);
}

// Sends the vertices gathered in WorkLine as one open line and empties it for the next caller. An
// empty line counts as success, with nothing sent.
int32_t EmitGraphLine(DoFuncData* context, EntityAttribDetails* attributes) {
  if (!context->WorkLine.FirstVertex) return 1;
  context->CurrentAttributes = attributes;
  // The context is shared between drawing operations, so the second line, closing and offset are
  // reset here; values left by an earlier line would otherwise apply to this one.
  context->RightLine = nullptr;
  context->Closed = 0;
  context->OffsetDistance = 0.0;
  context->OffsetMode = 0;
  context->LeftLine = &context->WorkLine;
  // Through the emitter of every other line, so that an aborted drawing
  // sends the sink no further lines.
  const int32_t result = EmitSingleLine(context, 0, nullptr, nullptr);
  // LeftLine only borrows WorkLine, so it is cleared before the vertices are dropped.
  context->LeftLine = nullptr;
  context->WorkLine.Drop();
  return result;
}

// The angle is scaled here by ScaleY, and the line runs from the zero point to the path length
// times ScaleX.
int32_t DrawGraphLevelLine(DoFuncData* context, const PathHeader* path, EntityAttribDetails* attributes,
                           const sPoint& zero, double degrees) {
  const SubReport_SteeringGraph* graph = GraphInHand(context);
  const double scaleX = graph ? graph->ScaleX : 0.0;
  const double y = degrees * (graph ? graph->ScaleY : 0.0);
  AddGraphVertex(context, zero, 0, y);
  if (path && FirstPoint(path)) AddGraphVertex(context, zero, GraphPathLength(path) * scaleX, y);
  return EmitGraphLine(context, attributes);
}

// Unlike the angle of a level line, x must arrive already multiplied by ScaleX. The line spans +90
// to -90 degrees.
int32_t DrawGraphDistanceLine(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double x) {
  const SubReport_SteeringGraph* graph = GraphInHand(context);
  const double top = 90 * (graph ? graph->ScaleY : 0.0);
  AddGraphVertex(context, zero, x, top);
  AddGraphVertex(context, zero, x, -top);
  return EmitGraphLine(context, attributes);
}

int32_t DrawGraphCircle(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double x, double y,
                        double radius) {
  context->CurrentAttributes = attributes;
  context->PrimitiveKind = kPrimitiveCircle;
  GraphToDrawingPoint(context, zero, x, y, &context->CircleCentre);
  context->CircleRadius = radius;
  return CallPrimitiveSink(context);
}

int32_t DrawGraphText(DoFuncData* context, EntityAttribDetails* attributes, const sPoint& zero, double height,
                      double x, int32_t horizontal, double y, int32_t vertical, const std::u16string& text) {
  if (text.empty()) return 1;
  // An estimate of 0.3 heights per UTF-16 unit: 10 characters at height 2 give a width of 6, so
  // middle alignment moves x left by 3 and end alignment by 6.
  const double width = static_cast<double>(text.size()) * height * 0.3;
  if (horizontal == kGraphTextEnd) x -= width;
  if (horizontal == kGraphTextMiddle) x -= width / 2;
  if (vertical == kGraphTextStart) y -= height;
  if (vertical == kGraphTextMiddle) y -= height / 2;
  const SubReport_SteeringGraph* graph = GraphInHand(context);
  context->CurrentAttributes = attributes;
  context->PrimitiveKind = kPrimitiveText;
  GraphToDrawingPoint(context, zero, x, y, &context->TextPosition);
  context->TextAngle = graph ? graph->Rotation : 0.0;
  context->TextHeight = height;
  context->TextWidth = width;
  // Borrowed from the caller's string, hence reset to null once the sink has returned.
  context->TextString = text.c_str();
  const int32_t result = CallPrimitiveSink(context);
  context->TextString = nullptr;
  return result;
}

// Compares every path point with all four corners and joins the closest pair. Squared distances
// are enough, since they are only compared with each other.
int32_t DrawGraphBalloonLine(DoFuncData* context, const PathHeader* path, EntityAttribDetails* attributes,
                             const sPoint corners[4]) {
  const sPoint* nearest = nullptr;
  const sPoint* corner = nullptr;
  double best = 0;
  for (const PathPoint* step = path ? FirstPoint(path) : nullptr; step; step = NextPoint(step)) {
    const int32_t direction = step->Section && step->Section->Direction == kReverse ? 1 : 0;
    const sPoint& location = step->Location[direction];
    for (int32_t c = 3; c >= 0; --c) {
      const double dx = corners[c].x - location.x;
      const double dy = corners[c].y - location.y;
      const double distance = dx * dx + dy * dy;
      // The strict comparison keeps the first pair found on a tie: the earlier path point, and at
      // one point the higher corner index.
      if (!nearest || distance < best) {
        nearest = &location;
        corner = &corners[c];
        best = distance;
      }
    }
  }
  if (!nearest) return 1;
  context->WorkLine.Add(nearest);
  context->WorkLine.Add(corner);
  return EmitGraphLine(context, attributes);
}

// Flag 0x2 governs the whole frame; the balloon line of flag 0x80 is drawn only along with it. The
// result is 1 whatever the emitters return.
int32_t DrawGraphFrame(DoFuncData* context, PathHeader* path, SubReport_Header* subReport, int32_t displayFlags,
                       EntityAttribDetails* boxAttributes, EntityAttribDetails* balloonAttributes) {
  if (!(displayFlags & 0x2) || !subReport || subReport->Header.StructID != kSubReportSteeringGraph) return 1;
  sPoint c[4];
  GraphFrameCorners(path, static_cast<SubReport_SteeringGraph*>(subReport), c);
  // Corner 0 is repeated at the end because EmitGraphLine sends the line as open. The corners go
  // in directly, without a further turn through ChartPoint.
  for (int32_t i : {0, 3, 2, 1, 0}) context->WorkLine.Add(&c[i]);
  EmitGraphLine(context, boxAttributes);
  if (displayFlags & 0x80) DrawGraphBalloonLine(context, path, balloonAttributes, c);
  return 1;
}

namespace {

// The spacing raised so that `span` holds at most the capped number of lines.
double CappedSpacing(double spacing, double span) {
  // Both grids draw at most span / spacing + 2 lines.
  const double least = span / (kMaxGraphGridLines - 2);
  // Solving span / spacing + 2 <= cap for the spacing: with a cap of 102 and a span of 180,
  // anything below 1.8 would be raised to 1.8.
  return spacing < least ? least : spacing;
}

}  // namespace

int32_t DrawGraphAngleGrid(DoFuncData* context, const PathHeader* path, const sPoint& zero) {
  auto* graph = const_cast<SubReport_SteeringGraph*>(GraphInHand(context));
  if (!graph) return 0;
  std::u16string unit;
  int32_t stored = GetGraphAngleGridSpacing(context->Settings, graph, &unit);
  if (stored <= 0) stored = unit == u"deg" ? 10000 : 11459;  // a negative spacing would never reach 90
  // The stored spacing is in thousandths of a degree, so 10000 means 10 degrees; the span of 180
  // covers both halves of the chart.
  const double s = CappedSpacing(stored / 1000.0, 180.0);
  int32_t lines = 0;
  // Both loops start at k = 0, so the zero level is drawn and counted twice: a spacing of 30 gives
  // 4 + 4 = 8 lines, exactly 180 / 30 + 2.
  for (int32_t k = 0; k * s <= 90; ++k, ++lines) DrawGraphLevelLine(context, path, &graph->GridAttribs, zero, k * s);
  for (int32_t k = 0; -k * s >= -90; ++k, ++lines)
    DrawGraphLevelLine(context, path, &graph->GridAttribs, zero, -k * s);
  return lines;
}

int32_t DrawGraphDistanceGrid(DoFuncData* context, const PathHeader* path, const sPoint& zero) {
  auto* graph = const_cast<SubReport_SteeringGraph*>(GraphInHand(context));
  const double P = GraphPathLength(path);
  if (!graph || P == 0.0) return 0;
  std::u16string unit;
  int32_t stored = GetGraphDistanceGridSpacing(context->Settings, graph, &unit);
  if (stored <= 0) stored = unit == u"m" ? 10000000 : 9144000;
  // The factor brings the stored spacing into the unit of P; ScaleX is applied only when a line is
  // drawn, so the cap and the loop work in path lengths.
  const double s = CappedSpacing(stored * GraphDistanceFactor(path), P);
  int32_t lines = 1;
  DrawGraphDistanceLine(context, &graph->GridAttribs, zero, 0);
  // Stops short of P because the closing line is drawn separately. With P = 90 and a spacing of 30
  // the lines fall at 0, 30, 60 and 90, and 4 is returned.
  for (int32_t k = 1; k * s < P; ++k, ++lines) DrawGraphDistanceLine(context, &graph->GridAttribs, zero, k * s * graph->ScaleX);
  DrawGraphDistanceLine(context, &graph->GridAttribs, zero, P * graph->ScaleX);
  return lines + 1;
}
