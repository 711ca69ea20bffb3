// The guided drive of the builder's three-module tram whose middle module has
// no guides of its own (it is carried, and each track sample places it by up
// to 100 placements of the module behind it) along a 2 km track: 1 km
// straight, a quarter circle of radius 100 m, the rest straight, sampled at
// the default step. Each iteration re-drives the whole track. Target: at
// most 1 ms per track sample in a release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "FollowPts.h"
#include "LibraryBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

namespace {

void BM_GuidedDrive(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ScalingUnitDetails* metres = nullptr;
  FindScalingUnitFromID(12, &metres);
  settings->DrawingUnits = metres;
  settings->UnitsPerDrawingUnit = 1;
  PathHeader* path = nullptr;
  {
    using library_builder::TramGuide;
    using library_builder::TramModule;
    library_builder::Library library;
    const auto vehicle = library_builder::AddGuidedTram(
        library, {TramModule{15000000, TramGuide{true, 0, 0}, TramGuide{true, 12000000, 0}}, TramModule{6000000, {}, {}},
                  TramModule{12000000, TramGuide{true, 2000000, 0}, TramGuide{true, 10000000, 0}}});
    CreatePath(0, 0, 0.0, 0, settings, &path);
    if (SetPathVehicle(path, library, vehicle->General.ID) != 1) state.SkipWithError("the vehicle does not build");
  }
  const sPoint origin{0, 0, 0};
  PositionPathAtPoint(path, &origin, 0);
  const double arc = kHalfPi * 100;
  std::vector<FollowPts> nodes(4);
  nodes[0].Point = sPoint{0, 0, 0};
  nodes[1].Point = sPoint{1000, 0, 0};
  nodes[1].Bulge = std::tan(kHalfPi / 4);
  nodes[2].Point = sPoint{1100, 100, 0};
  nodes[3].Point = sPoint{1100, 100 + (1000 - arc), 0};
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    nodes[i].Header.Next = &nodes[i + 1];
    nodes[i + 1].Header.Previous = &nodes[i];
  }
  PathHeader* driven = path;
  if (GuidedPointList(&driven, nullptr, &nodes.front(), &nodes.back(), nullptr) != 1)
    state.SkipWithError("the tram does not drive");
  PathSection* section = LastSection(path);
  int32_t samples = 0;
  for (const sPLineVertex* v = section->ControllingPLine.FirstVertex; v && v->Next; v = v->Next) ++samples;
  for (auto _ : state) {
    PathDropLocationDetails(path, section);
    double misfit = 0;
    const int32_t status = GuidedSectionSteps(path, section, &misfit, 0);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * samples);
  state.counters["samples"] = samples;
  state.counters["per-sample"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  DropPath(&path);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_GuidedDrive)->Unit(benchmark::kMillisecond);

}  // namespace
