#pragma once
// The emitting side of the draw context: how a drawer hands one primitive to
// the context's sink, and the scratch polylines the context owns.
// ReleaseReportMemory is a slot service, declared in Slots.h.
#include <cstdint>

#include "DoFuncData.h"

// Calls the sink for the primitive in hand and clears the unit number and the
// label flags after it; the sink's answer (1 to go on). Drawers set the
// primitive's kind, payload and CurrentAttributes first.
int32_t CallPrimitiveSink(DoFuncData* context);

// The whole emission of one primitive whose kind and payload are in hand: 0
// without emitting when the drawing was aborted, else the sink's answer.
int32_t EmitContextPrimitive(DoFuncData* context);

// Empties the four scratch polylines of the context (their vertices are
// freed, the headers kept); 1.
int32_t ClearReportScratchLines(DoFuncData* context);

// Emits the straight line a-b as an open two-vertex polyline (kind 7) with
// the context's current attributes. Closed, OffsetMode and OffsetDistance are
// cleared and stay so. -1 when the context, its sink or a point is missing,
// else the sink's answer; the drawing's abort flag is the sink's to test.
int32_t EmitLineSegment(DoFuncData* context, const sPoint* a, const sPoint* b);
