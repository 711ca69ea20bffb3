// Position snapping and vehicle paths on the JunctionBuilder's calculated
// four-arm roundabout (island 30 m, two circulatory lanes of 5 m, arms of
// two 3.5 m lanes each way at 0, 90, 180 and 270 degrees).
// - FindPositionInJunction: a grid of points across the arms, their lanes,
//   the circulatory carriageway and the island, one lookup per point (the
//   drive's cursor snapping); budget 20 microseconds a point;
// - JunctionVehiclePath: the east entry's lane 0 to the west exit's lane 0,
//   corridor centre line included; budget 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_TransitionCurve.h"
#include "jtn/JTN_VehiclePath.h"

namespace {

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;
  double m = 1;

  Setup() {
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_JunctionPaths", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    m = CorvaldCadEntity::_1m(junction.get());
    RecalculateJunction(junction.get(), 0);
  }
  ~Setup() {
    junction.reset();
    ReleaseMemory(standard, "BM_JunctionPaths", __LINE__);
  }
};

void BM_FindPositionInJunction(benchmark::State& state) {
  Setup setup;
  std::vector<sPoint> points;
  for (int32_t x = -60; x <= 60; x += 4)
    for (int32_t y = -60; y <= 60; y += 4) points.push_back(sPoint{x * setup.m, y * setup.m, 0});
  int64_t found = 0;
  for (auto _ : state) {
    for (const sPoint& p : points) {
      int32_t arm = 0, lane = 0;
      double distance = 0, heading = 0;
      sPoint at{};
      found += FindPositionInJunction(setup.junction.get(), &p, 0, 0, &arm, &lane, &distance, &at, &heading,
                                      nullptr) == 1;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindPositionInJunction)->Unit(benchmark::kMicrosecond);

void BM_JunctionVehiclePath(benchmark::State& state) {
  Setup setup;
  int64_t vertices = 0;
  for (auto _ : state) {
    sPLine path;
    JunctionPathData request;
    request.Roundabout = AsRoundabout(setup.junction.get());
    request.Corridor.CentreLine = &path;
    request.EntryArm = 1;
    request.ExitArm = 3;
    if (JunctionCalculateVehiclePath(&request) == 1) vertices += sPLine::Vertexes(&path);
    sPLine::Drop(&path);
  }
  state.counters["vertices"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JunctionVehiclePath)->Unit(benchmark::kMillisecond);

}  // namespace
