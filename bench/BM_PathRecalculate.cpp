// Recalculating a path: the builder's tractor with semi-trailer on 500 m of
// five steered sections of 100 m (straight, left with the steered axle on a
// circle of 30 m, straight, right at 30 m, straight) under the default model
// (0.25 m steps, steering rate limited by speed). Each iteration re-drives
// every section (2,000 steps of 2 units). Target: at most 1 us a unit-step,
// with no allocation per step once the points' pool has grown (the first
// run).
#include <benchmark/benchmark.h>

#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"

namespace {

void BM_PathRecalculate(benchmark::State& state) {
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
  // The first run grows the pool.
  if (testing_support::DrivePath(path, {{0.0, 100}, {turn, 100}, {0.0, 100}, {-turn, 100}, {0.0, 100}}) != 1)
    state.SkipWithError("the path does not drive");
  const int32_t steps = CountLListElements(&path->Points) - 1;
  for (auto _ : state) {
    const int32_t status = RecalculatePath(path, nullptr, 0, 0, 0, 0);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * steps * UnitCountOf(path));
  state.counters["unit-steps"] = steps * UnitCountOf(path);
}
BENCHMARK(BM_PathRecalculate)->Unit(benchmark::kMillisecond);

}  // namespace
