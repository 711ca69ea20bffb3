// The emitting side of the draw context.
#include "rpt/RPT_DrawContext.h"

#include <initializer_list>

int32_t CallPrimitiveSink(DoFuncData* context) {
  const int32_t result = context->EmitPrimitive(context);
  context->UnitNumber = 0;
  context->LabelFlags = 0;
  return result;
}

int32_t EmitContextPrimitive(DoFuncData* context) {
  if (!context || !context->EmitPrimitive) return -1;
  if (context->Abort) return 0;
  return CallPrimitiveSink(context);
}

int32_t ClearReportScratchLines(DoFuncData* context) {
  if (!context) return 1;
  for (sPLine* line : {&context->WorkLine, &context->OutputLine, &context->EnvelopeLine1, &context->EnvelopeLine2})
    line->Drop();
  return 1;
}

int32_t ReleaseReportMemory(DoFuncData* context) { return ClearReportScratchLines(context); }

int32_t EmitLineSegment(DoFuncData* context, const sPoint* a, const sPoint* b) {
  if (!context || !context->EmitPrimitive || !a || !b) return -1;
  // Hatches emit thousands of segments; a two-vertex line on the stack spares
  // each of them a vertex block. Sinks only read the line they are given.
  sPLine line;
  sPLineVertex ends[2] = {};
  for (int32_t i = 0; i < 2; ++i) {
    ends[i].StructID = kStructIdsPLineVertex;
    ends[i].Owner = line.VertexList();
    ends[i].PLine = &line;
    ends[i].Point = i == 0 ? *a : *b;
  }
  ends[0].Next = &ends[1];
  ends[1].Previous = &ends[0];
  line.FirstVertex = &ends[0];
  line.LastVertex = &ends[1];
  context->Closed = 0;
  context->OffsetMode = 0;
  context->OffsetDistance = 0.0;
  context->PrimitiveKind = kPrimitivePolyline;
  context->PolyLine = &line;
  const int32_t result = CallPrimitiveSink(context);
  context->PolyLine = nullptr;
  return result;
}
