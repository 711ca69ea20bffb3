// One frame of dragging a path's grip: the path is recalculated and its
// default report (body outlines, envelopes and the rest the report draws by
// default) drawn into a sink that only counts the vertices placed. The
// builder's tractor with semi-trailer under the default model (0.25 m steps)
// drives 50 m, 500 m or 5 km in sections of the 500 m drive of
// BM_PathRecalculate (straight, left at 30 m, straight, right at 30 m,
// straight; 100 m each, repeated for 5 km, a tenth of that for 50 m).
// Target: at most 8 ms CPU a frame at 500 m in a release build, growing
// linearly with the length.
#include <benchmark/benchmark.h>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Reports.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "drv/DRV_PATH.h"

namespace {

int32_t CountVertices(DoFuncData* context) {
  auto* count = static_cast<int64_t*>(context->SinkData);
  if (context->PrimitiveKind == kPrimitivePolyline && context->PolyLine)
    for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) ++*count;
  return 1;
}

void BM_DragFrame(benchmark::State& state) {
  const double length = static_cast<double>(state.range(0));
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    path = drawing.NewPath(library, library_builder::AddTractorSemiTrailer(library).Vehicle);
  }
  if (!path) {
    state.SkipWithError("the vehicle does not build");
    return;
  }
  const double turn = testing_support::SteeringForRadius(path, 30);
  const double steering[] = {0.0, turn, 0.0, -turn, 0.0};
  const int32_t sections = length > 500 ? static_cast<int32_t>(5 * length / 500) : 5;
  for (int32_t i = 0; i < sections; ++i) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = steering[i % 5];
    section->RequestedLengthInDU = length / sections;
  }
  // The first run grows the pools and builds the outline models.
  if (RecalculatePath(path, nullptr, 0, 0, 0, 0) != 1) {
    state.SkipWithError("the path does not drive");
    return;
  }
  int64_t vertices = 0;
  auto frame = [&] {
    const int32_t status = RecalculatePath(path, nullptr, 0, 0, 0, 0);
    DoFuncData context;
    context.EmitPrimitive = CountVertices;
    context.SinkData = &vertices;
    context.CoreObject = path;
    return status == 1 ? ProcessReports(&context) : status;
  };
  frame();
  vertices = 0;
  for (auto _ : state) benchmark::DoNotOptimize(frame());
  state.counters["points"] = CountLListElements(&path->Points);
  state.counters["vertices/frame"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DragFrame)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
