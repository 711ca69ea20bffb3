// The draw bridge on every regen and drag:
//   BM_DrawBridge: a 5,000-point three-unit path with the outlines of its
//     three units at every step, drawn through the viewport draw into the
//     host's recording (recording off), against BM_DrawBridgeNullSink, the
//     same drawer into a sink that only answers "go on": the bridge should
//     cost within 1 us a primitive more (the "ns_per_primitive" counters of
//     the two, one less the other).
//   BM_DragThinning: a 20,000-vertex polyline drawn while dragging (thinned
//     to one point every five pixels), under 1 ms.
// The path's drawer is a stand-in with the shape of a driven path's output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Styles.h"
#include "kovex/girecording.h"
#include "PathStandIn.h"

namespace {

using bench_path::Drawing;
using bench_path::PathDrawer;

int32_t NullSink(DoFuncData* context) {
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

void BM_DrawBridge(benchmark::State& state) {
  Drawing drawing;
  PathDrawer drawer;
  drawing.entity->drawer = [&](DoFuncData* c) { return drawer.Draw(c); };
  kovex::GiOptions options;
  options.record = false;
  options.database = &drawing.database;
  kovex::GiRecording recording(options);
  for (auto _ : state) {
    recording.clear();
    recording.drawEntity(*drawing.entity);
  }
  state.SetItemsProcessed(state.iterations() * drawing.entity->drawn);
  state.counters["primitives"] = static_cast<double>(drawing.entity->drawn);
  state.counters["ns_per_primitive"] = benchmark::Counter(
      static_cast<double>(state.iterations() * drawing.entity->drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBridge)->Unit(benchmark::kMillisecond);

void BM_DrawBridgeNullSink(benchmark::State& state) {
  Drawing drawing;
  PathDrawer drawer;
  int64_t drawn = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.EmitPrimitive = NullSink;
    context.CoreObject = drawing.entity->CoreRecord;
    drawn = drawer.Draw(&context);
    benchmark::DoNotOptimize(drawn);
  }
  state.SetItemsProcessed(state.iterations() * drawn);
  state.counters["ns_per_primitive"] = benchmark::Counter(static_cast<double>(state.iterations() * drawn),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBridgeNullSink)->Unit(benchmark::kMillisecond);

void BM_DragThinning(benchmark::State& state) {
  Drawing drawing;
  sPLine line;
  for (int32_t i = 0; i < 20000; ++i) line.Add(i * 0.01, std::sin(i * 0.001), 0);
  drawing.entity->drawer = [&](DoFuncData* c) {
    c->PolyLine = &line;
    c->Closed = 0;
    c->PrimitiveKind = kPrimitivePolyline;
    return static_cast<int64_t>(c->EmitPrimitive(c));
  };
  kovex::GiOptions options;
  options.dragging = true;
  options.pixelsPerUnit = 100;  // a pixel is 0.01: five pixels keep every fifth vertex
  options.database = &drawing.database;
  kovex::GiRecording recording(options);
  for (auto _ : state) {
    recording.clear();
    recording.drawEntity(*drawing.entity);
  }
  state.counters["points_kept"] = recording.primitives().empty() ? 0 : recording.primitives()[0].count;
  line.Drop();
}
BENCHMARK(BM_DragThinning)->Unit(benchmark::kMicrosecond);

}  // namespace
