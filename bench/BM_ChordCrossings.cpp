// The crossings of the chords of one refinement pass with a fastest path's
// edge line: a 150-vertex wavering arc, 24 chords between points about it,
// each walked from the line's first vertex to its end.
// - runs: ChordCrossingRuns, made inside the loop as a build makes it;
// - plain: the segment-by-segment walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "jtn/JTN_ChordCrossings.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_dwg.h"

namespace {

struct Pass {
  sPLine line{};
  std::vector<sPoint> points;
  Pass() {
    uint32_t seed = 1;
    for (int i = 0; i < 150; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double a = -0.3 + 2.6 * i / 150;
      const double r = 30000.0 * (1.0 + 0.02 * ((seed >> 8) / 16777216.0 - 0.5));
      sPLine::Add(&line, r * std::cos(a), r * std::sin(a), 0.0, 0.0);
    }
    for (int i = 0; i <= 24; ++i) {
      const double a = -0.4 + 2.8 * i / 24;
      points.push_back({31000.0 * std::cos(a), 31000.0 * std::sin(a), 0.0});
    }
  }
  ~Pass() { sPLine::Drop(&line); }
};

void BM_ChordCrossings_Runs(benchmark::State& state) {
  Pass pass;
  RoundaboutPath path(1.0);
  for (auto _ : state) {
    const ChordCrossingRuns runs(&pass.line);
    for (size_t i = 0; i + 1 < pass.points.size(); ++i) {
      path.ClearCrossings();
      benchmark::DoNotOptimize(path.CollectChordCrossings(runs, pass.line.FirstVertex, nullptr, nullptr,
                                                          &pass.points[i], &pass.points[i + 1]));
    }
  }
}
BENCHMARK(BM_ChordCrossings_Runs)->Name("BM_ChordCrossings/runs")->Unit(benchmark::kMicrosecond);

void BM_ChordCrossings_Plain(benchmark::State& state) {
  Pass pass;
  RoundaboutPath path(1.0);
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < pass.points.size(); ++i) {
      path.ClearCrossings();
      benchmark::DoNotOptimize(path.CollectChordCrossings(pass.line.FirstVertex, nullptr, true, nullptr,
                                                          &pass.points[i], &pass.points[i + 1]));
    }
  }
}
BENCHMARK(BM_ChordCrossings_Plain)->Name("BM_ChordCrossings/plain")->Unit(benchmark::kMicrosecond);

}  // namespace
