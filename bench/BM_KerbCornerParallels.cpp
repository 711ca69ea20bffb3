// The parallels a corner join between two arm kerbs searches: each kerb
// offset whole (BM_WholeKerbParallels) against each offset from its window
// start on (BM_KerbCornerParallels). The kerbs are those of two arms at a
// right angle: 70 m straight towards the roundabout then a bend of radius
// 11.5 m, a vertex every 0.3 m (about 280 each), offset by the corner radius
// of 15 m. Target (Release, one x86-64 core): the windowed pair at most 0.6 of
// the whole pair's time; left_out counts the kerb vertices not offset.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "jtn/JTN_KerbCornerParallels.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"

namespace {

// From (8, -100) along +y, then bending right; an exit kerb is the entry
// kerb mirrored in y = -x.
void MakeKerb(bool mirrored, sPLine* line) {
  double x = 8, y = -100, heading = std::numbers::pi / 2;
  auto add = [&] { mirrored ? line->Add(-y, -x) : line->Add(x, y); };
  add();
  constexpr double kStep = 0.3;
  for (int32_t i = 0; i < 233; ++i) {
    x += kStep * std::cos(heading);
    y += kStep * std::sin(heading);
    add();
  }
  for (int32_t i = 0; i < 46; ++i) {
    heading -= 1.2 / 46;
    x += kStep * std::cos(heading);
    y += kStep * std::sin(heading);
    add();
  }
}

struct Kerbs {
  sPLine entry, exit;
  Kerbs() {
    MakeKerb(false, &entry);
    MakeKerb(true, &exit);
  }
  ~Kerbs() {
    DropsPLineVertexList(&entry);
    DropsPLineVertexList(&exit);
  }
};

constexpr double kRadius = 15;

void BM_WholeKerbParallels(benchmark::State& state) {
  Kerbs kerbs;
  for (auto _ : state) {
    sPLine P, Q;
    sPLineVertex* entryEnds[2] = {kerbs.entry.FirstVertex, kerbs.entry.LastVertex};
    sPLineVertex* exitEnds[2] = {kerbs.exit.FirstVertex, kerbs.exit.LastVertex};
    const double pOffsets[2] = {-kRadius, -kRadius}, qOffsets[2] = {kRadius, kRadius};
    VariableOffsetBetweenVertices(&P, &kerbs.entry, entryEnds, pOffsets, 2, 1e-4, nullptr, 0);
    VariableOffsetBetweenVertices(&Q, &kerbs.exit, exitEnds, qOffsets, 2, 1e-4, nullptr, 0);
    benchmark::DoNotOptimize(P.LastVertex);
    DropsPLineVertexList(&P);
    DropsPLineVertexList(&Q);
  }
}
BENCHMARK(BM_WholeKerbParallels);

void BM_KerbCornerParallels(benchmark::State& state) {
  Kerbs kerbs;
  KerbCornerParallelOptions options;
  options.gap = 1e-3;
  int32_t leftOut = 0;
  for (auto _ : state) {
    sPLine P, Q;
    leftOut = KerbCornerParallels(&kerbs.entry, -kRadius, &kerbs.exit, kRadius, 1e-4, options, &P, &Q);
    benchmark::DoNotOptimize(P.LastVertex);
    DropsPLineVertexList(&P);
    DropsPLineVertexList(&Q);
  }
  state.counters["left_out"] = leftOut;
}
BENCHMARK(BM_KerbCornerParallels);

}  // namespace
