// The nearest outer points of a lane base line's 240 vertices on the road
// edge (a 280-segment outer line, then as many outwards), as an
// entry's second lane-line build asks for them:
// - taken over: OuterNearestReuse::Answers from the outer line's answers;
// - indexed: MinDistanceTosPLine through an index of the edge, built inside
//   the loop, as the build does without kept answers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dwg/DWG_pline.h"
#include "jtn/JTN_OuterNearestReuse.h"
#include "lib_dwg.h"

namespace {

struct Entry {
  sPLine base{}, outer{}, edge{};
  OuterNearestReuse reuse;
  Entry() {
    for (int i = 0; i <= 240; ++i) {
      const double a = i * 0.01;
      sPLine::Add(&base, 35000 * std::cos(a), 35000 * std::sin(a), 0.0, 0.0);
    }
    for (int i = 0; i <= 280; ++i) {
      const double a = i * 0.01;
      sPLine::Add(&outer, 40000 * std::cos(a), 40000 * std::sin(a), 0.0, 0.0);
      if (i < 280) sPLine::Add(&edge, 40000 * std::cos(a), 40000 * std::sin(a), 0.0, 0.0);
    }
    // On from the outer line's end, outwards as the next arm's exit kerb.
    for (int i = 0; i <= 280; ++i) {
      const double r = 40000 + 200.0 * i;
      sPLine::Add(&edge, r * std::cos(2.8), r * std::sin(2.8), 0.0, 0.0);
    }
    std::vector<sPoint> answers;
    const sPLineNearestIndex index(&outer);
    for (const sPLineVertex* v = base.FirstVertex; v && v->Next; v = v->Next) {
      sPoint closest{};
      MinDistanceTosPLine(index, &v->Point, &closest, nullptr, nullptr, nullptr, nullptr);
      answers.push_back(closest);
    }
    reuse.Keep(&outer, &base, answers);
  }
  ~Entry() {
    sPLine::Drop(&base);
    sPLine::Drop(&outer);
    sPLine::Drop(&edge);
  }
};

void BM_OuterNearestReuse_TakenOver(benchmark::State& state) {
  Entry entry;
  for (auto _ : state) benchmark::DoNotOptimize(entry.reuse.Answers(&entry.edge, &entry.base));
  state.counters["taken"] = static_cast<double>(entry.reuse.Answers(&entry.edge, &entry.base).size());
}
BENCHMARK(BM_OuterNearestReuse_TakenOver)->Name("BM_OuterNearestReuse/taken_over")->Unit(benchmark::kMicrosecond);

void BM_OuterNearestReuse_Indexed(benchmark::State& state) {
  Entry entry;
  for (auto _ : state) {
    const sPLineNearestIndex index(&entry.edge);
    for (const sPLineVertex* v = entry.base.FirstVertex; v && v->Next; v = v->Next) {
      sPoint closest{};
      MinDistanceTosPLine(index, &v->Point, &closest, nullptr, nullptr, nullptr, nullptr);
      benchmark::DoNotOptimize(closest);
    }
  }
}
BENCHMARK(BM_OuterNearestReuse_Indexed)->Name("BM_OuterNearestReuse/indexed")->Unit(benchmark::kMicrosecond);

}  // namespace
