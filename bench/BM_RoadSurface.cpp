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
//
// BM_LevelEdgeLine: an edge of 2,000 vertices levelled across from a
// reference line of 2,000 vertices, every edge vertex's normal cut with the
// reference (the walk that levels an edge's approach and departure, and the
// whole of its cost). Budget: under 10 ms a run (release build).
//
// BM_OutputRoadSurfaceLines: the six-arm roundabout's surface lines handed
// to a host that accepts every record, in the crown mode (arg 0) and the
// Diroraduv mode (arg 1). Counter: the records handed over. Budget: under
// 5 ms a run (release build).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "CADAlignmentControl.h"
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

  explicit Setup(int32_t crown = kSurfaceCrownOn | kSurfaceCrownDiroraduv) {
    std::vector<double> degrees;
    for (int32_t i = 0; i < 6; ++i) degrees.push_back(60.0 * i);
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms(degrees).Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_RoadSurface", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->Surface.Flags = crown;
    junction->Surface.Fraction[0] = 0.5;
    junction->Surface.Fraction[1] = 0.25;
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

void BM_LevelEdgeLine(benchmark::State& state) {
  testing_support::EngineRun engine;
  // The reference runs along a gentle curve, the edge 3.65 m beside it.
  sPLine reference, edge, output;
  const int32_t n = 2000;
  for (int32_t i = 0; i < n; ++i) {
    const double x = i * 300000.0, bend = 2e6 * std::sin(i * 0.002);
    reference.Add(x, bend, 10e6 + i * 1000.0);
    edge.Add(x + 150000.0, bend + 3.65e6, 0.0);
  }
  const sPLineVertex* middle = sPLine::GetVertex(&reference, n / 2);
  int64_t levelled = 0;
  for (auto _ : state) {
    sPLine::Empty(&output);
    OffsetLevelsAlongReference(&edge, &reference, 0.025, edge.FirstVertex, edge.LastVertex, kEntrySide, middle, true,
                               1e6, &output);
    levelled = sPLine::Vertexes(&output);
  }
  state.counters["levelled"] = static_cast<double>(levelled);
  for (sPLine* l : {&reference, &edge, &output}) sPLine::Drop(l);
}
BENCHMARK(BM_LevelEdgeLine)->Unit(benchmark::kMillisecond);

// A host that takes every record.
int64_t gHanded = 0;
int32_t AcceptAll(CorvaldCadEntity*, int32_t, void*, CADAlignmentControl*) {
  ++gHanded;
  return 1;
}

void BM_OutputRoadSurfaceLines(benchmark::State& state) {
  Setup setup(state.range(0) == 0 ? kSurfaceCrownOn | kSurfaceCrownSecondary : kSurfaceCrownOn | kSurfaceCrownDiroraduv);
  StoreSlot<slot::MaintainControlledSubEntity>(Settings, &AcceptAll);
  int64_t handed = 0;
  for (auto _ : state) {
    gHanded = 0;
    benchmark::DoNotOptimize(OutputRoadSurfaceLinesIfRoundabout(setup.junction.get(), 0, nullptr));
    handed = gHanded;
  }
  ClearSlot<slot::MaintainControlledSubEntity>(Settings);
  state.counters["records"] = static_cast<double>(handed);
}
BENCHMARK(BM_OutputRoadSurfaceLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
