// The 3D clearance analysis and its parts.
// - BM_PathClearance: the builder's tractor with two semi-trailers, each
//   unit given a box elevation (0.4 m ground clearance, 4 m high), driven
//   100 m in 0.25 m steps (400 points) over level ground with a 0.5 m ridge
//   across the road; set-up plus worker. Target: within 250 ms. Reports the
//   phase ticks and the actual against the worst-case bottom face tests.
// - BM_ProfileAnalyser/n: the lower envelope of n overlapping level cuts of
//   2.5 m scattered over 100 m. Target: 20,000 cuts within 20 ms, and the
//   time per cut at 20,000 at most 4 x that at 1,000.
// - BM_SegmentOverFace: a ground line across a sloping face. Target: 25 ns.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "TerrainFake.h"
#include "clay/CLAY_Lists.h"
#include "drv/DRV_Clearance.h"
#include "drv/DRV_PATH.h"

namespace {

void BM_PathClearance(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  path_testing::AnalyticTerrain ridge;
  ridge.RidgeFrom = 50;
  ridge.RidgeTo = 52;
  ridge.RidgeHeight = 0.5;
  path_testing::TerrainFake terrain(ridge);
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    const library_builder::TractorTwoSemiTrailers v = library_builder::AddTractorTwoSemiTrailers(library);
    library_builder::AddBoxElevation(library, v.Tractor.Unit, v.Tractor.Front, -1400000, 6000000, 400000, 4000000);
    library_builder::AddBoxElevation(library, v.First.Unit, v.First.Kingpin, -1000000, 8500000, 400000, 4000000);
    library_builder::AddBoxElevation(library, v.Second.Unit, v.Second.Kingpin, -1000000, 13600000, 400000, 4000000);
    path = drawing.NewPath(library, v.Vehicle);
  }
  const sPoint start{0, 0, 0};
  if (!path || PositionPathAtPoint(path, &start, 0) != 1 || testing_support::DrivePath(path, {{0.0, 100}}) != 1) {
    state.SkipWithError("the path does not drive");
    return;
  }
  path_testing::NameSurface(path);
  for (auto _ : state) {
    const int32_t status = CheckPathClearance(path, 0);
    benchmark::DoNotOptimize(status);
  }
  const ClearanceStatistics& s = ClearanceStats();
  state.counters["points"] = CountLListElements(&path->Points);
  state.counters["actual bottom face tests"] = s.ActualBottomFaceTests;
  state.counters["worst-case bottom face tests"] =
      static_cast<double>(s.BottomFaces) * s.ABLines * s.PathPoints;
  state.counters["face slicing ticks"] = static_cast<uint32_t>(s.PhaseTicks[kPhaseCalcFaceSlices]);
  state.counters["edges ticks"] = static_cast<uint32_t>(s.PhaseTicks[kPhaseCreateEdges]);
  state.counters["grounding ticks"] = static_cast<uint32_t>(s.PhaseTicks[kPhaseAnalyseBottomEdges]);
  state.counters["contours ticks"] = static_cast<uint32_t>(s.PhaseTicks[kPhaseGroundingContours]);
}
BENCHMARK(BM_PathClearance)->Unit(benchmark::kMillisecond);

void BM_ProfileAnalyser(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<std::pair<sPoint, sPoint>> cuts;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int32_t i = 0; i < n; ++i) {
    const double x = next() * 97.5;
    const double y = 0.25 + next() * 0.1;
    cuts.push_back({{x, y, 0}, {x + 2.5, y, 0}});
  }
  const int key = 0;
  for (auto _ : state) {
    ProfileAnalyser analyser;
    for (int32_t i = 0; i < n; ++i) analyser.AddData(&key, &cuts[i].first, &cuts[i].second, i + 1, 0, 1);
    sPLine line;
    benchmark::DoNotOptimize(analyser.GetProfileLine(&key, &line));
    line.Drop();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProfileAnalyser)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SegmentOverFace(benchmark::State& state) {
  const sPoint corners[4] = {{0, -1, 1}, {4, -1, 3}, {4, 1, 3}, {0, 1, 1}};
  const sPoint s{-1, 0.3, 0}, t{5, -0.2, 0};
  sPoint entry, exit;
  for (auto _ : state) benchmark::DoNotOptimize(SegmentOverFace(&s, &t, corners, &entry, &exit));
}
BENCHMARK(BM_SegmentOverFace);

}  // namespace
