// Snapping redraws the whole object for every pick:
//   BM_OsnapNearest: one nearest-mode snap on a 5,000-point three-unit path
//     with the outline of each unit at every step and its two swept
//     envelopes (5,000 points a side, searched vertex by vertex), under
//     30 ms.
// The path's drawer is a stand-in with the shape of a driven path's output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "GlobalVariables.h"
#include "kovex/kvdbents.h"
#include "PathStandIn.h"

namespace {

using bench_path::Drawing;
using bench_path::PathDrawer;

constexpr int32_t kNearest = 10;

void BM_OsnapNearest(benchmark::State& state) {
  Drawing drawing;
  PathDrawer drawer;
  sPLine left, right;
  for (int32_t i = 0; i < bench_path::kSteps; ++i) {
    const double x = i * 0.5, y = 20 * std::sin(i * 0.002);
    left.Add(x, y + 1.5, 0);
    right.Add(x, y - 1.5, 0);
  }
  drawing.entity->drawer = [&](DoFuncData* c) {
    int64_t drawn = drawer.Draw(c);
    c->EnvelopePass = 1;
    for (sPLine* side : {&left, &right}) {
      c->PolyLine = side;
      c->Closed = 0;
      c->PrimitiveKind = kPrimitivePolyline;
      if (c->EmitPrimitive(c) != 1) break;
      ++drawn;
    }
    c->EnvelopePass = 0;
    return drawn;
  };
  Settings->SnapOutputMask = 0x7F;
  const KvGePoint3d pick{1250.3, 20 * std::sin(2500 * 0.002) + 1.4, 0};
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> ids;
  for (auto _ : state) {
    points.clear();
    drawing.entity->getOsnapPoints(kNearest, 0, pick, pick, KvGeMatrix3d{}, points, ids);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["primitives"] = static_cast<double>(drawing.entity->drawn);
  state.counters["points"] = static_cast<double>(points.size());
  left.Drop();
  right.Drop();
}
BENCHMARK(BM_OsnapNearest)->Unit(benchmark::kMillisecond);

}  // namespace
