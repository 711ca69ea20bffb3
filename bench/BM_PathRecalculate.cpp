// Recalculating a path: the builder's tractor with semi-trailer on 500 m of
// five steered sections of 100 m (straight, left with the steered axle on a
// circle of 30 m, straight, right at 30 m, straight) under the default model
// (0.25 m steps, steering rate limited by speed). Each iteration re-drives
// every section (2,000 steps of 2 units). Target: at most 1 us a unit-step,
// with no allocation per step once the points' pool has grown (the first
// run).
#include <benchmark/benchmark.h>

#include <cmath>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Units.h"
#include "DrawingSettings.h"
#include "drv/DRV_PATH.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"

namespace {

void BM_PathRecalculate(benchmark::State& state) {
  testing_support::EngineRun engine;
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
  const SpineUnit& tractor = SpineUnitsOf(path->SpineVehicle)[0];
  const double turn = std::asin((tractor.EFAxleOffset - tractor.EFSteeredAxleOffset) / 30);
  for (double steering : {0.0, turn, 0.0, -turn, 0.0}) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = steering;
    section->RequestedLengthInDU = 100;
  }
  // The first run grows the pool.
  if (RecalculatePath(path, nullptr, 0, 0, 0, 0) != 1) state.SkipWithError("the path does not drive");
  const int32_t steps = CountLListElements(&path->Points) - 1;
  for (auto _ : state) {
    const int32_t status = RecalculatePath(path, nullptr, 0, 0, 0, 0);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * steps * UnitCountOf(path));
  state.counters["unit-steps"] = steps * UnitCountOf(path);
  DropPath(&path);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_PathRecalculate)->Unit(benchmark::kMillisecond);

}  // namespace
