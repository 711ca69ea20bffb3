// The host's recording of drawn primitives: 1,000,000 primitives (polylines of
// 2-5 points, three-point arcs and circles, a trait change every 16) drawn by
// one drawable into a recording (target: at least 5 million primitives a
// second).
#include <benchmark/benchmark.h>

#include "kovex/girecording.h"

namespace {

constexpr int32_t kPrimitives = 1000000;

struct Many : KvGiDrawable {
  uint32_t setAttributes(KvGiSubEntityTraits* traits) override {
    traits->setColor(3);
    return kKvGiDrawableNone;
  }
  bool worldDraw(KvGiWorldDraw* draw) override {
    KvGiGeometry& g = draw->geometry();
    KvGePoint3d points[5];
    for (int32_t i = 0; i < kPrimitives; ++i) {
      const double x = i % 1000, y = i / 1000;
      if (i % 16 == 0) draw->subEntityTraits().setColor(static_cast<int16_t>(1 + i / 16 % 254));
      switch (i % 4) {
        case 0:
        case 1: {
          const int32_t n = 2 + i % 4;
          for (int32_t k = 0; k < n; ++k) points[k] = {x + k, y + (k & 1), 0};
          g.polyline(n, points);
          break;
        }
        case 2:
          g.circularArc({x, y, 0}, {x + 0.5, y + 0.5, 0}, {x + 1, y, 0});
          break;
        default:
          g.circle({x + 1, y, 0}, {x, y + 1, 0}, {x - 1, y, 0});
          break;
      }
    }
    return true;
  }
  void viewportDraw(KvGiViewportDraw*) override {}
};

void BM_KovexRecording(benchmark::State& state) {
  Many many;
  for (auto _ : state) {
    kovex::GiRecording recording;
    recording.drawEntity(many);
    benchmark::DoNotOptimize(recording.primitives().data());
  }
  state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_KovexRecording)->Unit(benchmark::kMillisecond);

}  // namespace
