// Keeping a long adjustable polyline clear of a fixed one beside it, as kerbs
// are kept clear of other line work. Target (Release, one x86-64 core): from
// 1k to 64k vertices the time per vertex grows by at most 4x.
//
// The fixed polyline is a meander along x (a wave 20 high every 50 vertices)
// with 30 % of its segments bulge arcs; the adjustable one follows it 1 to
// its left and is pushed out to 3. moved is the number of vertices moved.
// BM_SetPolylineMinDistanceToOtherPolyline finds the feet through the
// segment tree (the service itself), ..._EverySegment by trying every
// segment of each chunk, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "Slots.h"
#include "dwg/DWG_PolylineClearance.h"
#include "lib_dwg.h"

namespace {

void MakeMeander(sPLine* fixed, sPLine* adjustable, int64_t vertices) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int64_t i = 0; i < vertices; ++i) {
    const double t = static_cast<double>(i);
    double bulge = 0.0;
    if (unit(random) < 0.3) bulge = (0.05 + 0.15 * unit(random)) * (unit(random) < 0.5 ? -1.0 : 1.0);
    const double y = 20.0 * std::sin(t * 2.0 * std::numbers::pi / 50.0);
    fixed->Add(t, y, 0.0, bulge);
    // One to the left of the wave's direction.
    const double slope = 20.0 * 2.0 * std::numbers::pi / 50.0 * std::cos(t * 2.0 * std::numbers::pi / 50.0);
    const double length = std::sqrt(1.0 + slope * slope);
    adjustable->Add(t - slope / length, y + 1.0 / length, 1.0);  // a moved vertex gets z 0
  }
}

void Run(benchmark::State& state, sPLineFootSearch search) {
  const int64_t n = state.range(0);
  sPLine fixed, start, adjustable;
  MakeMeander(&fixed, &start, n);
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopysPline(&adjustable, &start, "bench", __LINE__, false, nullptr, nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        SetPolylineMinDistanceToOtherPolylineWithFootSearch(&fixed, &adjustable, 3.0, 1.0, true, search));
    state.PauseTiming();
    moved = 0;
    for (const sPLineVertex* v = adjustable.FirstVertex; v; v = v->Next)
      if (v->z == 0.0) ++moved;
    state.ResumeTiming();
  }
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["moved"] = static_cast<double>(moved);
  state.SetComplexityN(n);
  fixed.Drop();
  start.Drop();
  adjustable.Drop();
}

void BM_SetPolylineMinDistanceToOtherPolyline(benchmark::State& state) { Run(state, sPLineFootSearch::SegmentTree); }
void BM_SetPolylineMinDistanceToOtherPolyline_EverySegment(benchmark::State& state) {
  Run(state, sPLineFootSearch::EverySegment);
}

BENCHMARK(BM_SetPolylineMinDistanceToOtherPolyline)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPolylineMinDistanceToOtherPolyline_EverySegment)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
