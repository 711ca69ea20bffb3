// The centre line of a vehicle inside a corridor: 1 km of a 3.5 m wide
// corridor with ten bends of 30 m radius (45 degrees each, alternately left
// and right, between straights), cut into 1 m slices, in a drawing in
// metres. Each iteration makes the line and frees the slices.
//
// BM_CorridorCentreLine: the junction caller's settings (squared slices, no
// bend-run repair), a bend factor and 0.5 m clearance. Target: 2 ms.
// BM_CorridorCentreLineTraced: the bend-run repair on with the transition
// curve of the rigid truck for the runs (a step ratio limit low enough that
// the bends make runs); reports slices, traces and the time. Target: 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CorvaldCadEntity.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_CorridorPath.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

constexpr double kHalfWidth = 1.75;
constexpr double kRadius = 30;
constexpr int32_t kBends = 10;
constexpr double kLength = 1000;

// The two edges of the corridor, left (first) and right of travel.
void BuildEdges(sPLine* left, sPLine* right) {
  const double turn = kPi / 4;
  const double arc = kRadius * turn;
  const double straight = (kLength - kBends * arc) / (kBends + 1);
  sPoint at{0, 0, 0};
  double heading = 0;
  auto add = [&](double bulge) {
    const sPoint l{at.x - kHalfWidth * std::sin(heading), at.y + kHalfWidth * std::cos(heading), 0};
    const sPoint r{at.x + kHalfWidth * std::sin(heading), at.y - kHalfWidth * std::cos(heading), 0};
    left->Add(&l, bulge);
    right->Add(&r, bulge);
  };
  for (int32_t i = 0; i <= kBends; ++i) {
    add(0);
    at = sPoint{at.x + straight * std::cos(heading), at.y + straight * std::sin(heading), 0};
    if (i == kBends) break;
    const double side = i % 2 ? -1 : 1;
    add(side * std::tan(turn / 4));
    // The arc's chord.
    const double chord = 2 * kRadius * std::sin(turn / 2);
    const double along = heading + side * turn / 2;
    at = sPoint{at.x + chord * std::cos(along), at.y + chord * std::sin(along), 0};
    heading += side * turn;
  }
  add(0);
}

struct Corridor {
  HostInterfaceData host{};
  DwgEntityPLine* left;
  DwgEntityPLine* right;
  sPLine line;
  Corridor() {
    host.DBUToDUFactorDistance = 1e-6;
    left = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
    right = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
    BuildEdges(&left->PLine, &right->PLine);
  }
  ~Corridor() {
    line.Drop();
    left->PLine.Drop();
    right->PLine.Drop();
    ReleaseMemory(left, __FILE__, __LINE__);
    ReleaseMemory(right, __FILE__, __LINE__);
  }
  Corridor(const Corridor&) = delete;
  Corridor& operator=(const Corridor&) = delete;
};

void BM_CorridorCentreLine(benchmark::State& state) {
  testing_support::EngineRun engine;
  Corridor corridor;
  double slice = 1.0, clearance = 0.5, bend = 2e-8;
  uint32_t slices = 0;
  for (auto _ : state) {
    VehiclePathData data;
    data.Header = &corridor.host;
    data.CentreLine = &corridor.line;
    data.SliceLength = &slice;
    data.EdgeClearance = &clearance;
    data.BendFactor = &bend;
    data.BendWindow = 30;
    data.Options = kCorridorSquareSlices | kCorridorNoRepair;
    if (CreateVehiclePathInCorridor(&data, corridor.left, corridor.right) != 1) {
      state.SkipWithError("no centre line");
      break;
    }
    slices = data.Count;
    ResetVehiclePathData(&data);
  }
  state.counters["slices"] = slices;
}
BENCHMARK(BM_CorridorCentreLine)->Unit(benchmark::kMillisecond);

int32_t traces = 0;
int32_t CountedTrace(VehiclePathData* data) {
  ++traces;
  return TransitionCurveCallback(data);
}

void BM_CorridorCentreLineTraced(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    path = drawing.NewPath(library, library_builder::AddRigidTruck(library).Vehicle);
  }
  if (!path) {
    state.SkipWithError("the vehicle does not build");
    return;
  }
  Corridor corridor;
  double slice = 1.0, clearance = 0.5, ratio = 0.05;
  uint32_t slices = 0;
  traces = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    VehiclePathData data;
    data.Header = &corridor.host;
    data.Path = path;
    data.CentreLine = &corridor.line;
    data.SliceLength = &slice;
    data.EdgeClearance = &clearance;
    data.StepRatioLimit = &ratio;
    data.BendWindow = 30;
    data.TraceCallback = CountedTrace;
    if (CreateVehiclePathInCorridor(&data, corridor.left, corridor.right) != 1) {
      state.SkipWithError("no centre line");
      break;
    }
    slices = data.Count;
    ResetVehiclePathData(&data);
    data.Trace.Drop();
    ++runs;
  }
  state.counters["slices"] = slices;
  state.counters["traces"] = runs ? static_cast<double>(traces) / static_cast<double>(runs) : 0;
}
BENCHMARK(BM_CorridorCentreLineTraced)->Unit(benchmark::kMillisecond);

}  // namespace
