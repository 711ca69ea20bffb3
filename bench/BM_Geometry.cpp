// The geometry kernel's hottest helpers: SideOfLine, DistanceToLine2DSQRD,
// modAngle and MatrixTransform, each <= 5 ns per call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "clay/CLAY_Matrix.h"
#include "dwg/DWG_Predicates.h"
#include "lib_geom.h"

namespace {

constexpr size_t kPoints = 4096;

const std::vector<sPoint>& Points() {
  static const std::vector<sPoint> points = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::vector<sPoint> out(kPoints + 2);
    for (sPoint& p : out) p = {coordinate(random), coordinate(random), coordinate(random)};
    return out;
  }();
  return points;
}

void BM_SideOfLine(benchmark::State& state) {
  const std::vector<sPoint>& p = Points();
  for (auto _ : state)
    for (size_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(SideOfLine(&p[i], &p[i + 1], &p[i + 2]));
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SideOfLine);

void BM_DistanceToLine2DSQRD(benchmark::State& state) {
  const std::vector<sPoint>& p = Points();
  for (auto _ : state)
    for (size_t i = 0; i < kPoints; ++i)
      benchmark::DoNotOptimize(DistanceToLine2DSQRD(&p[i], &p[i + 1], static_cast<int32_t>(i & 1), &p[i + 2]));
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DistanceToLine2DSQRD);

// modAngle's usual arguments are sums and differences of two directions
// (within +-3 pi); far larger angles take the general remainder. The
// argument is the largest angle in milliradians.
void BM_modAngle(benchmark::State& state) {
  const std::vector<sPoint>& p = Points();
  const double scale = static_cast<double>(state.range(0)) / 1e6;  // coordinates lie within +-1000
  for (auto _ : state)
    for (size_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(modAngle(p[i].x * scale));
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_modAngle)->Arg(3 * 3141593 / 1000)->Arg(1000000);

void BM_MatrixTransform(benchmark::State& state) {
  const std::vector<sPoint>& p = Points();
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 10, 20, 30);
  MatrixXYRotateAboutRad(&m, 0.7, 1, 2, 0);
  MatrixScale(&m, 2, 2, 1);
  sPoint out;
  for (auto _ : state)
    for (size_t i = 0; i < kPoints; ++i) {
      MatrixTransform(&m, &p[i], &out);
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MatrixTransform);

}  // namespace
