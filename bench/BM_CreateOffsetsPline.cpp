// The offset of a long zig-zag envelope to the inside of its bends, with the
// loops removed, as kerb and lane offsets of the engine are made. Target
// (Release, one x86-64 core): from 1k to 64k vertices the time per source
// vertex grows by at most 2x.
//
// The zig-zag climbs 10 and falls 10 over 21 along x; each crest is a short
// segment of 1. Offset 3 to the right, below the crests, the short segments'
// offsets run backwards and every crest makes a loop, which is cut. ok is 1
// when the offset passed its vertex-count check, result_vertices the size of
// the result.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Slots.h"
#include "lib_dwg.h"

namespace {

void MakeZigZag(sPLine* p, int64_t vertices) {
  double x = 0.0;
  for (int64_t i = 0; i < vertices; ++i) {
    switch (i % 3) {
      case 0:  // a trough
        p->Add(x, 0.0);
        x += 10.0;
        break;
      case 1:  // a crest's start
        p->Add(x, 10.0);
        x += 1.0;
        break;
      default:  // its end
        p->Add(x, 10.0);
        x += 10.0;
        break;
    }
  }
}

void BM_CreateOffsetsPline(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine source, offset;
  MakeZigZag(&source, n);
  bool ok = false;
  int32_t vertices = 0;
  for (auto _ : state) {
    ok = CreateOffsetsPline(&offset, &source, 3.0, true, false, false);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    vertices = offset.Vertexes();
    offset.Drop();
    state.ResumeTiming();
  }
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ok"] = ok ? 1 : 0;
  state.counters["result_vertices"] = vertices;
  state.SetComplexityN(n);
  source.Drop();
}

BENCHMARK(BM_CreateOffsetsPline)->RangeMultiplier(4)->Range(1024, 65536)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
