// The road surface as every recalculation that is not a drag rebuilds it.
//
// BM_ChainageMap: the chainage map of a 3,000-vertex line, built once per
// run, then every vertex looked up. Budget: under 50 ns a lookup (release
// build); the build's share is reported as build_ns.
//
// BM_BuildSurfaceConstructionLines: the JunctionBuilder's six-arm
// roundabout, calculated once, in the Diroraduv crown mode with surface
// levels on and vertical transitions on every arm; each run rebuilds and
// levels all surface construction lines (sampled every 300 mm). Counter:
// the vertices levelled. Budget: under 5 ms a run (release build).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

void BM_ChainageMap(benchmark::State& state) {
  testing_support::EngineRun engine;
  sPLine line;
  for (int32_t i = 0; i < 3000; ++i) {
    sPLineVertex* v = line.Add(i * 300.0, 1000.0 * std::sin(i * 0.01), 0.0);
    if (i % 5 == 0) v->Bulge = 0.05;
  }
  std::vector<const sPLineVertex*> vertices;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) vertices.push_back(v);
  double buildNs = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ChainageMap map(&line);
    buildNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    double sum = 0;
    for (const sPLineVertex* v : vertices) {
      double s = 0;
      map.Chainage(v, &s);
      sum += s;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
  state.counters["build_ns"] = runs ? buildNs / static_cast<double>(runs) : 0.0;
  state.counters["lookup"] = benchmark::Counter(static_cast<double>(vertices.size()),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
  sPLine::Drop(&line);
}
BENCHMARK(BM_ChainageMap)->Unit(benchmark::kMicrosecond);

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;

  Setup() {
    std::vector<double> degrees;
    for (int32_t i = 0; i < 6; ++i) degrees.push_back(60.0 * i);
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms(degrees).Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_RoadSurface", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->Surface.Flags = kSurfaceCrownOn | kSurfaceCrownDiroraduv;
    junction->Surface.Fraction[0] = 0.5;
    junction->Surface.LevelFlags |= kSurfaceLevelsOn;
    junction->Surface.ElevationAtCenter = 12 * m;
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->ElevationAtStart = 10 * m;
      arm->ElevationFlags |= kArmKeepGivenGrade;
      arm->Flags2 |= 0x40;  // vertical transition
      arm->VerticalTransitionRadius = 1000 * m;
      arm->GradeAtStart = 0.02;
      arm->CrownFractions[0] = arm->CrownFractions[1] = 0.5;
    }
    RecalculateJunction(junction.get(), kSkipSightLines | kSkipSignage | kSkipMarkings | kSkipDesignCheck);
  }
  ~Setup() {
    junction.reset();
    ReleaseMemory(standard, "BM_RoadSurface", __LINE__);
  }
  double Levelled() const {
    double n = 0;
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      const JunctionArmSurfaceConstruction& s = static_cast<JunctionArm*>(item)->SurfaceConstruction;
      n += CountPolylineVertices(&s.ConstructionElevatedAlignment) +
           CountPolylineVertices(&s.ConstructionElevatedDiroraduvCrownline);
    }
    return n;
  }
};

void BM_BuildSurfaceConstructionLines(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) benchmark::DoNotOptimize(BuildSurfaceConstructionLines(setup.junction.get()));
  state.counters["levelled"] = setup.Levelled();
}
BENCHMARK(BM_BuildSurfaceConstructionLines)->Unit(benchmark::kMillisecond);

}  // namespace
