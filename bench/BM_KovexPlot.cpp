// Plotting: 100,000 polylines of 50 vertices, in ten colours, drawn and
// painted into a PNG picture (target: at most 5 s).
//
// The polylines are laid out as a swept path's vehicle outlines lie in a
// drawing: wavy rings 7 units across (about 2 % of the page) on a grid of
// units, each overlapping its neighbours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "kovex/plot.h"

namespace {

constexpr int32_t kPolylines = 100000;
constexpr int32_t kVertices = 50;

struct Outlines : KvGiDrawable {
  std::vector<KvGePoint3d> points;
  Outlines() {
    points.reserve(size_t{kPolylines} * kVertices);
    for (int32_t i = 0; i < kPolylines; ++i) {
      const double x0 = i % 316, y0 = i / 316;
      for (int32_t k = 0; k < kVertices; ++k) {
        const double angle = k * 2 * std::numbers::pi / (kVertices - 1);
        const double radius = 3.5 + 0.5 * std::sin(5 * angle + i);
        points.push_back({x0 + radius * std::cos(angle), y0 + radius * std::sin(angle), 0});
      }
    }
  }
  uint32_t setAttributes(KvGiSubEntityTraits*) override { return kKvGiDrawableNone; }
  bool worldDraw(KvGiWorldDraw* draw) override {
    for (int32_t i = 0; i < kPolylines; ++i) {
      if (i % 1000 == 0) draw->subEntityTraits().setColor(static_cast<int16_t>(1 + i / 1000 % 10));
      if (draw->geometry().polyline(kVertices, points.data() + size_t{kVertices} * i)) return true;
    }
    return true;
  }
  void viewportDraw(KvGiViewportDraw*) override {}
};

void BM_KovexPlot(benchmark::State& state) {
  Outlines outlines;
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bm_kovex_plot.png";
  const std::u16string target = path.u16string();
  for (auto _ : state) {
    const kovex::PlotResult result =
        kovex::Plot([&](kovex::GiRecording& r) { r.drawEntity(outlines); }, kovex::PlotStyles(), target);
    if (!result.written) state.SkipWithError("the picture was not written");
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kPolylines);
}
BENCHMARK(BM_KovexPlot)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
