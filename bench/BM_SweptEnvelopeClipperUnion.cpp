// The independent reference for BM_SweptEnvelope: the same outline polylines
// placed at the same 2,000 points (outside the timed loop) as integer paths
// in micrometres, merged by a cascaded union (a balanced pairwise tree,
// non-zero rule) with Clipper. Only the union is timed. The counter
// "envelope/union" is the engine's envelope area (mode 2) over the union's;
// they agree within 1 %.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <vector>

#include "EnvelopeBench.h"
#include "GlobalVariables.h"

namespace {

using ClipperLib::Paths;

Paths Union(const Paths& a, const Paths& b) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

Paths CascadedUnion(std::vector<Paths> level) {
  while (level.size() > 1) {
    std::vector<Paths> next;
    next.reserve((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(Union(level[i], level[i + 1]));
    if (level.size() % 2) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return level.empty() ? Paths{} : level.front();
}

void BM_SweptEnvelopeClipperUnion(benchmark::State& state) {
  envelope_bench::Setting setting(state);
  // Drawing units are metres here.
  constexpr double kMicrometres = 1e6;
  std::vector<Paths> placed;
  for (PathPoint* point = FirstPoint(setting.path); point; point = NextPoint(point)) {
    Paths outlines;
    for (void* e = setting.model->Elements.Head; e; e = HeaderOf(e)->Next) {
      if (HeaderOf(e)->StructID != kStructIdShapePolyLine) continue;
      auto* polyline = static_cast<ShapePolyLine*>(e);
      ClipperLib::Path path;
      for (int32_t i = 0; i < polyline->VertexCount; ++i) {
        sPoint world{};
        CallService<slot::CalculateOutlineVertexPoint>(point, polyline, i, &world);
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(world.x * kMicrometres)),
                          static_cast<ClipperLib::cInt>(std::llround(world.y * kMicrometres)));
      }
      outlines.push_back(std::move(path));
    }
    placed.push_back(std::move(outlines));
  }
  Paths result;
  for (auto _ : state) {
    result = CascadedUnion(placed);
    benchmark::DoNotOptimize(result.data());
  }
  double unionArea = 0;
  for (const ClipperLib::Path& p : result) unionArea += ClipperLib::Area(p);
  unionArea = std::fabs(unionArea) / (kMicrometres * kMicrometres);
  Settings->ActiveSystemSettings.UseNoneTrigEnvCode = 3;
  setting.Draw();
  const double envelopeArea = setting.Base() ? envelope_fixture::Area(envelope_fixture::Vertices(setting.Base()->Line)) : 0;
  state.SetItemsProcessed(state.iterations() * setting.points);
  state.counters["union m2"] = unionArea;
  state.counters["envelope/union"] = unionArea > 0 ? envelopeArea / unionArea : 0;
}
BENCHMARK(BM_SweptEnvelopeClipperUnion)->Unit(benchmark::kMillisecond);

}  // namespace
