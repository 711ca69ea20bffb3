// The nearest outer point for every other inner vertex, as a side's centre
// line asks for it: a 250-segment curving line, 40 points walking beside it.
// - tabulated: NearestOnStretch, the table built inside the loop;
// - plain: MinDistanceTosPLineBetweenVertex for each point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dwg/DWG_pline.h"
#include "jtn/JTN_NearestOnStretch.h"
#include "lib_dwg.h"

namespace {

struct Walk {
  sPLine line{};
  std::vector<sPoint> points;
  Walk() {
    for (int i = 0; i <= 250; ++i) {
      const double a = i * 0.004;
      sPLine::Add(&line, 60000 * std::cos(a), 60000 * std::sin(a), 0.0, 0.0);
    }
    for (int i = 0; i < 40; ++i) {
      const double a = i * 0.025;
      points.push_back({56000 * std::cos(a), 56000 * std::sin(a), 0.0});
    }
  }
  ~Walk() { sPLine::Drop(&line); }
};

void BM_NearestOnStretch_Tabulated(benchmark::State& state) {
  Walk walk;
  for (auto _ : state) {
    NearestOnStretch stretch(walk.line.FirstVertex);
    for (const sPoint& p : walk.points) benchmark::DoNotOptimize(stretch.NearestPoint(&p));
  }
}
BENCHMARK(BM_NearestOnStretch_Tabulated)->Name("BM_NearestOnStretch/tabulated")->Unit(benchmark::kMicrosecond);

void BM_NearestOnStretch_Plain(benchmark::State& state) {
  Walk walk;
  for (auto _ : state) {
    for (const sPoint& p : walk.points) {
      sPoint closest{};
      MinDistanceTosPLineBetweenVertex(walk.line.FirstVertex, nullptr, &p, &closest, nullptr, nullptr, nullptr,
                                       nullptr);
      benchmark::DoNotOptimize(closest);
    }
  }
}
BENCHMARK(BM_NearestOnStretch_Plain)->Name("BM_NearestOnStretch/plain")->Unit(benchmark::kMicrosecond);

}  // namespace
