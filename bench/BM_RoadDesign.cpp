// The road-design host's reads that run per command or per drawn frame:
// the points of a 5 km alignment in a metre drawing (at most 3 ms in a
// release build), and a 200,000-triangle TIN's boundary collected once (at
// most 50 ms), then 10,000 levels off it from the boundary (at most 20 ms)
// and 10,000 on it (at most 10 ms); a corridor's feature lines of one code
// read into chains (at most 100 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_CorridorExtract.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"

namespace {

struct Registered {
  Registered() { landrix::RegisterClasses(); }
  ~Registered() { landrix::UnregisterClasses(); }
};

// 5 km of lines and curves: 100 m east, a quarter circle of 100 m left, 100
// m north, a quarter circle right, and again.
void BM_AlignmentExtract(benchmark::State& state) {
  Registered registered;
  landrix::LndcAlignment road;
  constexpr double kRadius = 200 / 3.141592653589793;  // a quarter circle of 100 m
  KvGePoint3d at{0, 0, 0};
  while (road.length() < 4999) {
    const KvGePoint3d east{at.x + 100, at.y, 0};
    road.addFixedLine(at, east);
    const KvGePoint3d turned{east.x + kRadius, east.y + kRadius, 0};
    road.addFixedCurve(east, turned, {1, 0, 0});
    const KvGePoint3d north{turned.x, turned.y + 100, 0};
    road.addFixedLine(turned, north);
    at = {north.x + kRadius, north.y + kRadius, 0};
    road.addFixedCurve(north, at, {0, 1, 0});
  }
  size_t points = 0;
  for (auto _ : state) {
    const std::vector<KvGePoint3d> sampled = AlignmentPoints(road);
    points = sampled.size();
    benchmark::DoNotOptimize(sampled.data());
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["length"] = road.length();
}
BENCHMARK(BM_AlignmentExtract)->Unit(benchmark::kMillisecond);

// A 317 x 317 grid of points, two triangles a cell: 200,000 triangles.
landrix::LndcSurface* Grid() {
  constexpr int32_t kLines = 317;
  std::vector<KvGePoint3d> points;
  std::vector<landrix::LndcSurface::Triangle> triangles;
  points.reserve(kLines * kLines);
  for (int32_t row = 0; row < kLines; ++row)
    for (int32_t column = 0; column < kLines; ++column)
      points.push_back({10.0 * column, 10.0 * row, 100 + 0.02 * column + std::sin(row * 0.1)});
  for (int32_t row = 0; row + 1 < kLines; ++row)
    for (int32_t column = 0; column + 1 < kLines; ++column) {
      const int32_t a = row * kLines + column;
      triangles.push_back({a, a + 1, a + kLines + 1});
      triangles.push_back({a, a + kLines + 1, a + kLines});
    }
  auto* surface = new landrix::LndcSurface();
  surface->setTin(std::move(points), std::move(triangles));
  return surface;
}

void BM_OffSurfaceElevation(benchmark::State& state) {
  Registered registered;
  std::unique_ptr<landrix::LndcSurface> surface(Grid());
  const int32_t phase = static_cast<int32_t>(state.range(0));
  std::vector<KvGePoint3d> boundary = BoundaryVertices(*surface);
  double z = 0;
  for (auto _ : state) {
    if (phase == 0) {
      boundary = BoundaryVertices(*surface);
      benchmark::DoNotOptimize(boundary.data());
    } else if (phase == 1) {
      for (int32_t i = 0; i < 10000; ++i) {
        // Points around the surface, 5 m outside its edges.
        const double along = 3160.0 * (i % 1000) / 1000.0;
        const double x = i % 2 ? along : -5, y = i % 2 ? 3165 : along;
        const KvGePoint3d* nearest = NearestInPlan(boundary, x, y);
        z += nearest ? nearest->z : 0;
      }
    } else {
      for (int32_t i = 0; i < 10000; ++i) {
        double level = 0;
        surface->elevationAt(3.7 + (i * 31.3), 5.1 + (i % 313) * 10.07, &level);
        z += level;
      }
    }
    benchmark::DoNotOptimize(z);
  }
  state.counters["boundary"] = static_cast<double>(boundary.size());
}
BENCHMARK(BM_OffSurfaceElevation)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"boundary/off/on"})->Unit(benchmark::kMillisecond);

// A corridor's feature lines of one code read into chains: 50 baselines of
// 100 m one after the other, each with 100 lines of the code 20 points long
// that go on in the next baseline, read from the last baseline and joined
// after each (at most 100 ms in a release build): 100 chains of 50 pieces.
void BM_CorridorFeatureLines(benchmark::State& state) {
  constexpr int32_t kBaselines = 50, kLines = 100, kPoints = 20;
  std::vector<landrix::Baseline> baselines(kBaselines);
  for (int32_t b = 0; b < kBaselines; ++b) {
    landrix::FeatureLineCollection collection{u"ETW", {}};
    for (int32_t k = 0; k < kLines; ++k) {
      landrix::FeatureLinePoints line;
      for (int32_t i = 0; i < kPoints; ++i) line.push_back({100.0 * b + 100.0 * i / (kPoints - 1), 1.0 * k, 0});
      collection.lines.push_back(std::move(line));
    }
    baselines[static_cast<size_t>(b)].collections.push_back(std::move(collection));
  }
  size_t chains = 0;
  for (auto _ : state) {
    std::vector<FeatureLine3d> lines;
    for (auto it = baselines.rbegin(); it != baselines.rend(); ++it) {
      AppendBaselineFeatureLines(*it, u"ETW", &lines);
      JoinFeatureLines(&lines, kCorridorJointTolerance, false);
      JoinFeatureLines(&lines, kCorridorJointTolerance, true);
    }
    chains = lines.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["chains"] = static_cast<double>(chains);
}
BENCHMARK(BM_CorridorFeatureLines)->Unit(benchmark::kMillisecond);

}  // namespace
