// Following a picked line: the builder's tractor with semi-trailer follows a
// 500 m polyline (straights joined by quarter circles of 30 m radius, left,
// right, left) at the default 0.25 m step through CreateFollowSegment, silent
// and with the steering-rate limits off. Each iteration drops the follow
// section and makes and drives it again (about 2,000 steps). Argument 0: the
// steering found by bisection alone (about 23 arcs a step), 1: by the secant
// search that answers the same. Target: at most 1 us a step, with no
// allocation per step once the points' pool has grown (the first run).
#include <benchmark/benchmark.h>

#include <cmath>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"

namespace {

constexpr double kQuarter = 0.41421356237309503;  // bulge of a quarter circle

void BM_FollowLine(benchmark::State& state) {
  testing_support::EngineRun engine;
  const FollowSteeringSearch kept = GetFollowSteeringSearch();
  SetFollowSteeringSearch(state.range(0) ? FollowSteeringSearch::kSecant : FollowSteeringSearch::kHalving);
  const int64_t tried = FollowSteeringTries();
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ScalingUnitDetails* metres = nullptr;
  FindScalingUnitFromID(12, &metres);
  settings->DrawingUnits = metres;
  settings->UnitsPerDrawingUnit = 1;
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    const auto vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
    CreatePath(0, 0, 0.0, 0, settings, &path);
    if (SetPathVehicle(path, library, vehicle->General.ID) != 1) state.SkipWithError("the vehicle does not build");
  }
  const sPoint origin{0, 0, 0};
  PositionPathAtPoint(path, &origin, 0);
  sPLine line;
  line.Add(0.0, 0.0, 0.0, 0.0);
  line.Add(100.0, 0.0, 0.0, kQuarter);
  line.Add(130.0, 30.0, 0.0, 0.0);
  line.Add(130.0, 130.0, 0.0, -kQuarter);
  line.Add(160.0, 160.0, 0.0, 0.0);
  line.Add(260.0, 160.0, 0.0, kQuarter);
  line.Add(290.0, 190.0, 0.0, 0.0);
  line.Add(290.0, 249.0, 0.0, 0.0);
  // The first run grows the pool.
  if (CreateFollowSegment(path, 1, 1, kForwards, 0, &line) != 1) state.SkipWithError("the line is not followed");
  const int32_t steps = LastSection(path) ? LastSection(path)->TotalSteps : 0;
  for (auto _ : state) {
    PathDropSectionToEnd(path, FirstSection(path));
    const int32_t status = CreateFollowSegment(path, 1, 1, kForwards, 0, &line);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * steps);
  state.counters["steps"] = steps;
  state.counters["tries/step"] = static_cast<double>(FollowSteeringTries() - tried) /
                                 (static_cast<double>(steps) * static_cast<double>(state.iterations() + 1));
  state.counters["us/step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                 benchmark::Counter::kIs1000);
  line.Drop();
  DropPath(&path);
  ReleaseDrawingSettings(&settings);
  SetFollowSteeringSearch(kept);
}
BENCHMARK(BM_FollowLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
