// Manoeuvres under the default model (0.25 m steps, steering rate limited by
// speed): the builder's tractor with semi-trailer reversing onto a bearing
// 90 degrees off its trailer's heading, and the builder's rigid truck driving
// to a point 30 m ahead and 20 m aside, arriving along the line to it. Each
// iteration plans and drives the section again; the counter gives the trial
// steps of one manoeuvre. Target: each under 0.25 s a manoeuvre, with no
// allocation per trial step once the points' pool has grown (the first run).
#include <benchmark/benchmark.h>

#include <cmath>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"

namespace {

struct Drawing {
  Drawing() {
    settings = AllocateDrawingSettings(&owner, 0);
    ScalingUnitDetails* metres = nullptr;
    FindScalingUnitFromID(12, &metres);
    settings->DrawingUnits = metres;
    settings->UnitsPerDrawingUnit = 1;
  }
  ~Drawing() { ReleaseDrawingSettings(&settings); }
  int owner = 0;
  DrawingSettings* settings = nullptr;
};

void Measure(benchmark::State& state, PathHeader* path, PathSection* section) {
  // The first run grows the pool.
  if (RecalculatePath(path, section, 0, 0, 0, 0) != 1) state.SkipWithError("the manoeuvre does not drive");
  ManoeuvreTracing() = {};
  if (RecalculatePath(path, section, 0, 0, 0, 0) != 1) state.SkipWithError("the manoeuvre does not drive");
  const int32_t trialSteps = ManoeuvreTracing().TrialSteps;
  for (auto _ : state) {
    const int32_t status = RecalculatePath(path, section, 0, 0, 0, 0);
    benchmark::DoNotOptimize(status);
  }
  state.counters["trial-steps"] = trialSteps;
  state.counters["steps"] = section->TotalSteps;
}

void BM_ArticulatedReverse(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  PathHeader* path = nullptr;
  library_builder::Library library;
  const auto vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
  CreatePath(0, 0, 0.0, 0, drawing.settings, &path);
  if (SetPathVehicle(path, library, vehicle->General.ID) != 1) state.SkipWithError("the vehicle does not build");
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Direction = kReverse;
  section->DriveMode = 0;
  section->RequestedDriveFlags = kDriveStaysBearing;
  section->Command = kCommandBearing;
  section->StopFlags = kStopBearing;
  section->RequestedBearing = modAngle(UnitLocationsOf(FirstPoint(path))[1].Angle + kHalfPi);
  Measure(state, path, section);
  DropPath(&path);
}
BENCHMARK(BM_ArticulatedReverse)->Unit(benchmark::kMillisecond);

void BM_ManoeuvreToPoint(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  PathHeader* path = nullptr;
  library_builder::Library library;
  const auto vehicle = library_builder::AddRigidTruck(library).Vehicle;
  CreatePath(0, 0, 0.0, 0, drawing.settings, &path);
  if (SetPathVehicle(path, library, vehicle->General.ID) != 1) state.SkipWithError("the vehicle does not build");
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  const sPoint& start = FirstPoint(path)->Location[0];
  if (PathCommand(path, 'a', 1, 0, start.x + 30, start.y + 20, 0, section) != 1)
    state.SkipWithError("the target is refused");
  Measure(state, path, section);
  DropPath(&path);
}
BENCHMARK(BM_ManoeuvreToPoint)->Unit(benchmark::kMillisecond);

}  // namespace
