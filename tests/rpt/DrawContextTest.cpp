// The draw context: a fresh context, the two-point line emitter and the
// scratch polylines.
#include <gtest/gtest.h>

#include "CaptureSink.h"
#include "EngineFixture.h"
#include "rpt/RPT_DrawContext.h"

namespace {

using testing_support::CaptureSink;

// Every test builds its own DoFuncData, and those that emit attach a CaptureSink to it first, so
// no drawing state carries over from one test to the next.
class DrawContextTest : public testing_support::EngineTest {};

TEST_F(DrawContextTest, ANewContextIsZeroWithEmptyScratchLinesAndRecords) {
  DoFuncData context;
  // Every field, the scratch polylines' headers and the record list included.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
  size_t nonZero = 0;
  // The count runs over the raw bytes of the object, padding included, so a field that starts out
  // non-zero fails here without being named.
  for (size_t i = 0; i < sizeof context; ++i) nonZero += bytes[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  for (const sPLine* line : {&context.WorkLine, &context.OutputLine, &context.EnvelopeLine1, &context.EnvelopeLine2})
    EXPECT_EQ(sPLine::Vertexes(line), 0);
  EXPECT_EQ(context.TempRecords.Head, nullptr);
}

TEST_F(DrawContextTest, ALineSegmentIsOneOpenTwoPointPolylineWithTheOffsetFieldsCleared) {
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  EntityAttribDetails attributes{};
  attributes.RGB = 0x0000ff;
  context.CurrentAttributes = &attributes;
  // Left over from a band emitted before.
  context.Closed = 1;
  // These values show when each field is cleared. The sink must already see closed=0 although
  // Closed was 1, yet it still sees unit=3, and UnitNumber reads 0 only after the call returns.
  context.OffsetMode = 1;
  context.OffsetDistance = 250.0;
  context.UnitNumber = 3;
  const sPoint a{1.0, 2.0, 0.5};
  const sPoint b{-4.0, 6.25, 0.0};
  EXPECT_EQ(EmitLineSegment(&context, &a, &b), 1);
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_EQ(sink.Lines()[0],
            "7 poly (1,2,0.5) (-4,6.25,0) closed=0 fill=0 unit=3 label=0 rgb=0xff layer= z=0 items=0 pair=0");
  EXPECT_EQ(context.Closed, 0);
  EXPECT_EQ(context.OffsetMode, 0);
  EXPECT_EQ(context.OffsetDistance, 0.0);
  EXPECT_EQ(context.UnitNumber, 0);
  EXPECT_EQ(context.PolyLine, nullptr);  // the local line is gone
  EXPECT_EQ(context.PrimitiveKind, 0);   // the sink reset it
}

TEST_F(DrawContextTest, ALineSegmentHandsUpTheSinksAnswerAndLeavesTheAbortTestToTheSink) {
  struct Case {
    const char* Name;
    int32_t AbortBefore;
    int32_t StopAnswer;  // 0: the sink draws and answers 1
    int32_t Expected;
    size_t Lines;
  };
  const Case cases[] = {
      {"drawn", 0, 0, 1, 1},
      {"refused by the host", 0, -7, -7, 1},
      {"already aborted", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    if (c.StopAnswer != 0) sink.StopAt(1, c.StopAnswer);
    context.Abort = c.AbortBefore;
    const sPoint a{0.0, 0.0, 0.0};
    const sPoint b{1.0, 0.0, 0.0};
    EXPECT_EQ(EmitLineSegment(&context, &a, &b), c.Expected);
    // One call is expected even in the row where Abort was set beforehand: the emitter does not
    // look at Abort itself, and the sink answers 0 without recording a line.
    EXPECT_EQ(sink.Calls(), 1);
    EXPECT_EQ(sink.Lines().size(), c.Lines);
  }
}

TEST_F(DrawContextTest, ALineSegmentWithoutAPointOrSinkEmitsNothing) {
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  const sPoint a{0.0, 0.0, 0.0};
  EXPECT_EQ(EmitLineSegment(&context, &a, nullptr), -1);
  EXPECT_EQ(EmitLineSegment(&context, nullptr, &a), -1);
  EXPECT_EQ(EmitLineSegment(nullptr, &a, &a), -1);
  // The null arguments are rejected before the sink is reached, so -1 here comes from the emitter
  // and not from a sink's answer.
  EXPECT_EQ(sink.Calls(), 0);
  DoFuncData noSink;
  EXPECT_EQ(EmitLineSegment(&noSink, &a, &a), -1);
}

TEST_F(DrawContextTest, AnAbortedDrawingEmitsNothingMore) {
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  sink.StopAt(1);
  context.PrimitiveKind = kPrimitiveCircle;
  context.CircleRadius = 2.0;
  context.UnitNumber = 1;
  context.LabelFlags = 4;
  EXPECT_EQ(EmitContextPrimitive(&context), 0);
  EXPECT_EQ(context.Abort, 1);
  // The per-primitive fields are cleared even when the sink stops the drawing.
  EXPECT_EQ(context.UnitNumber, 0);
  EXPECT_EQ(context.LabelFlags, 0);
  // The kind is set again so that the second call has a primitive to emit. The call count staying
  // at 1 then shows that Abort alone holds it back, before the sink is called, unlike in
  // EmitLineSegment.
  context.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(EmitContextPrimitive(&context), 0);
  EXPECT_EQ(sink.Calls(), 1);
}

TEST_F(DrawContextTest, ReleasingTheReportMemoryEmptiesTheScratchLines) {
  DoFuncData context;
  for (sPLine* line : {&context.WorkLine, &context.OutputLine, &context.EnvelopeLine1, &context.EnvelopeLine2})
    for (int32_t i = 0; i < 200; ++i) line->Add(i, 0.0);  // more than one vertex block
  EXPECT_EQ(ReleaseReportMemory(&context), 1);
  for (const sPLine* line : {&context.WorkLine, &context.OutputLine, &context.EnvelopeLine1, &context.EnvelopeLine2}) {
    EXPECT_EQ(sPLine::Vertexes(line), 0);
    // A vertex count of 0 could also come from a mere reset; the null block head shows that the
    // line no longer holds any vertex blocks.
    EXPECT_EQ(line->Blocks.Head, nullptr);
  }
  // A released line can be filled again, which also gives the clear below something to remove.
  context.WorkLine.Add(1.0, 1.0);
  EXPECT_EQ(ClearReportScratchLines(&context), 1);
  EXPECT_EQ(sPLine::Vertexes(&context.WorkLine), 0);
  // A null context counts as success here, whereas EmitLineSegment answers -1 to one.
  EXPECT_EQ(ReleaseReportMemory(nullptr), 1);
}

}  // namespace
