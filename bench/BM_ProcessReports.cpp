// Drawing a path's report: the builder's tractor with semi-trailer on the
// 500 m drive of BM_PathRecalculate (default model, 0.25 m steps), one main
// report whose body-outline sub-report (506, group -2) draws its spaced
// outlines with the wheels at every stored step (0.25 m) and its loci, into
// a sink that only counts the vertices placed. Measured with the outline
// models cached (warm) and rebuilt on every call. Target: at most 100 ns per
// placed vertex with a warm cache in a release build, and no allocation per
// vertex.
#include <benchmark/benchmark.h>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Reports.h"
#include "Slots.h"
#include "clay/CLAY_Reports.h"

namespace {

int32_t CountVertices(DoFuncData* context) {
  auto* count = static_cast<int64_t*>(context->SinkData);
  if (context->PrimitiveKind == kPrimitivePolyline && context->PolyLine)
    for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) ++*count;
  return 1;
}

// Leaves the body outline of the path's first report alone switched on, with
// spaced outlines at every step and loci.
bool KeepBodyOutlinesOnly(PathHeader* path) {
  auto* report = static_cast<MainReport*>(path->MainReports.Head);
  if (!report) return false;
  for (void* r = report->Header.Next; r; r = HeaderOf(r)->Next) static_cast<MainReport*>(r)->Flags &= ~1;
  report->Flags |= 1;
  path->Graphics.Flags = 0;
  SubReport_Header* body = nullptr;
  for (void* s = report->SubReports.Head; s; s = HeaderOf(s)->Next) {
    auto* sub = static_cast<SubReport_Header*>(s);
    sub->Flags &= ~1;
    if (!body && sub->Header.StructID == kSubReportOutlineWithLoci && sub->ShapeGroupTypeID == -2) body = sub;
  }
  if (!body) return false;
  body->Flags |= 1;
  body->DiscreteOutlineAttributes.ReportFlags &= ~1;
  body->SpacedOutlineAttributes.ReportFlags |= 1;
  body->SpacedOutlineFlags = 0x2;
  body->SpacedOutlineNominalDistance = 250000;  // 0.25 m
  SubReportEnvelopes* envelopes = EnvelopesOf(body);
  envelopes->LociAttributes.ReportFlags |= 1;
  for (ReportAttribDetails* block : {&envelopes->EnvelopeAttributes, &envelopes->EnvelopeOffset1Attributes,
                                     &envelopes->EnvelopeOffset2Attributes})
    block->ReportFlags &= ~1;
  return true;
}

void DrawReports(benchmark::State& state, int32_t rebuild) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    path = drawing.NewPath(library, library_builder::AddTractorSemiTrailer(library).Vehicle);
  }
  if (!path || !KeepBodyOutlinesOnly(path)) {
    state.SkipWithError("the vehicle or its report does not build");
    return;
  }
  const double turn = testing_support::SteeringForRadius(path, 30);
  if (testing_support::DrivePath(path, {{0.0, 100}, {turn, 100}, {0.0, 100}, {-turn, 100}, {0.0, 100}}) != 1) {
    state.SkipWithError("the path does not drive");
    return;
  }
  int64_t vertices = 0;
  auto draw = [&] {
    DoFuncData context;
    context.EmitPrimitive = CountVertices;
    context.SinkData = &vertices;
    context.CoreObject = path;
    context.RebuildOutline = rebuild;
    return ProcessReports(&context);
  };
  draw();  // builds the outline models
  vertices = 0;
  for (auto _ : state) benchmark::DoNotOptimize(draw());
  state.counters["vertices/call"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
  state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
  state.counters["s/vertex"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}

void BM_ProcessReports(benchmark::State& state) { DrawReports(state, 0); }
void BM_ProcessReportsRebuilt(benchmark::State& state) { DrawReports(state, 1); }
BENCHMARK(BM_ProcessReports)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessReportsRebuilt)->Unit(benchmark::kMillisecond);

}  // namespace
