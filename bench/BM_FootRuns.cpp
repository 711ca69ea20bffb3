// The feet a road-surface pair asks of one construction line, through the
// line's segment runs against the plain walk (arg 0 the walk, arg 1 the
// runs).
//
// BM_FootRuns: a construction line of 600 vertices (an approach, a half
// circle round the roundel and a departure), the feet of 24 points
// beside it and on it, searched from its start or from a vertex half way,
// as an arm pair's level stations are found; the runs built once per run.
// Budget: under 30 us a run through the runs (release build).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "EngineRun.h"
#include "Slots.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

// In along the x axis, round a half circle of radius 40 and out again.
void ArmPairLine(sPLine* line) {
  for (int32_t i = 0; i < 200; ++i) line->Add(-200.0 + i * 1.0, -40.0, 0.0);
  for (int32_t i = 0; i < 200; ++i) {
    const double a = -std::numbers::pi / 2.0 + std::numbers::pi * i / 200.0;
    line->Add(40.0 * std::cos(a), 40.0 * std::sin(a), 0.0);
  }
  for (int32_t i = 0; i < 200; ++i) line->Add(-i * 1.0, 40.0, 0.0);
}

void BM_FootRuns(benchmark::State& state) {
  testing_support::EngineRun engine;
  sPLine line;
  ArmPairLine(&line);
  const sPLineVertex* half = line.FirstVertex;
  for (int32_t i = 0; i < 300; ++i) half = half->Next;
  std::vector<sPoint> points;
  for (int32_t i = 0; i < 12; ++i) {
    points.push_back(sPoint{-190.0 + i * 16.0, -44.0, 0.0});  // beside the approach
    points.push_back(sPoint{-150.0 + i * 1.0, -40.0, 0.0});   // on it
  }
  const bool runs = state.range(0) != 0;
  for (auto _ : state) {
    double sum = 0.0;
    const FootRuns r(runs ? &line : nullptr);
    for (size_t i = 0; i < points.size(); ++i) {
      const sPLineVertex* from = i % 3 == 2 ? half : nullptr;
      sPoint foot{};
      sPLineVertex* segment = nullptr;
      const bool found = runs ? r.Project(&points[i], from, &foot, &segment)
                              : ProjectPointOntoPolylineOrNearVertex(&line, &points[i], false, &foot, &segment, from,
                                                                     nullptr);
      if (found) sum += foot.x + foot.y;
    }
    benchmark::DoNotOptimize(sum);
  }
  sPLine::Drop(&line);
}
BENCHMARK(BM_FootRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
