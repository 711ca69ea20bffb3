// Building an aircraft's plan outline: its body (a fuselage drawn as one line
// shape of 1,000, 4,000 or 16,000 vertices) and its wheels, as the report
// pipeline rebuilds it for extents and exports. Targets, release build: at
// most 1 us a vertex at 1,000, and the time a vertex at most twice that up to
// 16,000 (the finishing pass looks for repeated vertices of each polyline).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_PATH.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

// A closed fuselage of n distinct points round a 40 m x 4 m oval.
std::vector<VertexPoint> Fuselage(int32_t n) {
  std::vector<VertexPoint> points;
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * i / n;
    points.push_back({static_cast<int32_t>(20000000 * std::cos(a)), static_cast<int32_t>(2000000 * std::sin(a)), 0});
  }
  return points;
}

void BM_GetShapeOutLine(benchmark::State& state) {
  const int32_t vertices = static_cast<int32_t>(state.range(0));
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
    const auto aircraft = library_builder::AddAircraft(library, Fuselage(vertices));
    CreatePath(0, 0, 0.0, 0, settings, &path);
    if (SetPathVehicle(path, library, aircraft.Vehicle->General.ID) != 1)
      state.SkipWithError("the vehicle does not build");
  }
  LibraryFileDetails* copy = path->VehicleData;
  std::vector<ObjectMapEntry*> groups = library_builder::Ordered(
      copy, GetSpineUnitsOMEntry(copy, &SpineUnitsOf(path->SpineVehicle)[0]), kStructIdShapeGroup, 1);
  groups.push_back(nullptr);
  for (auto _ : state) {
    ShapeOutlines* model = nullptr;
    GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, outline_kind::kShapes, 0, groups.data(), nullptr, &model);
    GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, outline_kind::kWheels, 0, nullptr, nullptr, &model);
    benchmark::DoNotOptimize(model);
    ReleaseShapeOutline(&model);
  }
  state.SetItemsProcessed(state.iterations() * vertices);
  DropPath(&path);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_GetShapeOutLine)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
