// Intersections of two long polylines that run side by side, as the kerb
// outlines and swept envelopes of the engine do. Target (Release, one
// x86-64 core): from 1k to 64k vertices the time per vertex grows by at most
// 4x.
//
// The polyline is a meander along x (a wave 20 high every 50 vertices) with
// 30 % of its segments bulge arcs; the second one is a copy shifted sideways
// by less than one unit, the shift changing sign three times, so that the two
// cross a few times along their length. BM_TwoPolylines intersects the two,
// BM_OneWithItself one with itself. results is the count returned.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Slots.h"
#include "lib_dwg.h"

namespace {

void MakeMeander(sPLine* p, int64_t vertices, bool shifted) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double n = static_cast<double>(vertices);
  for (int64_t i = 0; i < vertices; ++i) {
    const double t = static_cast<double>(i);
    double bulge = 0.0;
    if (unit(random) < 0.3) bulge = (0.05 + 0.15 * unit(random)) * (unit(random) < 0.5 ? -1.0 : 1.0);
    double y = 20.0 * std::sin(t * 2.0 * std::numbers::pi / 50.0);
    if (shifted) y += 0.5 * std::sin(3.0 * std::numbers::pi * (t + 0.5) / n + 0.25);
    p->Add(t, y, 0.0, bulge);
  }
}

void Report(benchmark::State& state, int64_t n, int32_t results) {
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["results"] = results;
  state.SetComplexityN(n);
}

void BM_TwoPolylines(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine one, two, results;
  MakeMeander(&one, n, false);
  MakeMeander(&two, n, true);
  int32_t count = 0;
  for (auto _ : state) {
    count = Intersect2sPLines(&results, &one, &two, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    benchmark::DoNotOptimize(count);
    state.PauseTiming();
    results.Drop();
    state.ResumeTiming();
  }
  Report(state, n, count);
  one.Drop();
  two.Drop();
}

void BM_OneWithItself(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine one, results;
  MakeMeander(&one, n, false);
  int32_t count = 0;
  for (auto _ : state) {
    count = Intersect2sPLines(&results, &one, &one, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    benchmark::DoNotOptimize(count);
    state.PauseTiming();
    results.Drop();
    state.ResumeTiming();
  }
  Report(state, n, count);
  one.Drop();
}

BENCHMARK(BM_TwoPolylines)->RangeMultiplier(4)->Range(1024, 65536)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWithItself)->RangeMultiplier(4)->Range(1024, 65536)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
