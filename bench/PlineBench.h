/*
 * Times building, reversing, copying, dropping and checksumming sPLine vertex lists whose length
 * is the benchmark's argument. Fill supplies the vertices except where NewsPLineVertex is itself
 * measured, and PerVertex turns a count into time per item. Lists are released by explicit calls,
 * kept out of the timing unless the release is what is measured.
 */
#pragma once
// The bodies of the polyline benchmarks, registered by BM_Pline.cpp (the C
// library's heap as it comes) and BM_PlineWarmHeap.cpp (a heap that keeps
// freed memory).
#include <benchmark/benchmark.h>

#include "lib_dwg.h"

namespace pline_bench {

// The rate scales the count by the iterations and the inversion makes it seconds per item: 1,000
// vertices over 10 iterations in 1 ms give 100 ns.
inline benchmark::Counter PerVertex(double vertices) {
  return benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Vertices 0, 7, 14 and so on get 0.25 as the fourth value, so the list mixes zero and nonzero
// ones.
inline void Fill(sPLine* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) p->Add(static_cast<double>(i), 0.5 * static_cast<double>(i), 0.0, i % 7 ? 0.0 : 0.25);
}

inline void BM_BuildWithAdd(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    sPLine p;
    Fill(&p, n);
    benchmark::DoNotOptimize(p.LastVertex);
    state.PauseTiming();
    p.Drop();
    state.ResumeTiming();
  }
  state.counters["per_vertex"] = PerVertex(static_cast<double>(n));
}

inline void BM_BuildWithNewsPLineVertex(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    sPLine p;
    for (int64_t i = 0; i < n; ++i) NewsPLineVertex(&p, "bench", 1)->x = static_cast<double>(i);
    benchmark::DoNotOptimize(p.LastVertex);
    state.PauseTiming();
    p.Drop();
    state.ResumeTiming();
  }
  state.counters["per_vertex"] = PerVertex(static_cast<double>(n));
}

inline void BM_Reverse(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine p;
  Fill(&p, n);
  // The same list is reversed in place, so its order alternates between iterations.
  for (auto _ : state) {
    ReversesPLine(&p);
    benchmark::DoNotOptimize(p.FirstVertex);
  }
  p.Drop();
  state.counters["per_vertex"] = PerVertex(static_cast<double>(n));
}

inline void BM_Copy(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine source, dest;
  Fill(&source, n);
  for (auto _ : state) {
    // dest outlives the iteration, so from the second one on the copy meets the list left by the
    // one before.
    CopysPline(&dest, &source, "bench", 1, true, nullptr, nullptr);
    benchmark::DoNotOptimize(dest.LastVertex);
  }
  dest.Drop();
  source.Drop();
  state.counters["per_vertex"] = PerVertex(static_cast<double>(n));
}

// Dropping releases whole blocks: per_block stays flat across the sizes while
// per_vertex is about 1/180 of it.
inline void BM_DropList(benchmark::State& state) {
  const int64_t n = state.range(0);
  // Rounds up, so a partly filled last block counts whole: kVerticesPerBlock + 1 vertices make 2.
  const double blocks = static_cast<double>((n + kVerticesPerBlock - 1) / kVerticesPerBlock);
  for (auto _ : state) {
    state.PauseTiming();
    sPLine p;
    Fill(&p, n);
    state.ResumeTiming();
    DropsPLineVertexList(&p);
    benchmark::DoNotOptimize(p.Blocks.Head);
  }
  state.counters["per_vertex"] = PerVertex(static_cast<double>(n));
  state.counters["per_block"] = PerVertex(blocks);
}

inline void BM_PolylineCRC(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine p;
  Fill(&p, n);
  for (auto _ : state) benchmark::DoNotOptimize(sPLineCRC(&p));
  p.Drop();
  // 4 bytes once plus 32 per vertex, the size of four doubles: 1,000 vertices count as 32,004
  // bytes.
  state.SetBytesProcessed(state.iterations() * (4 + 32 * n));
}

}  // namespace pline_bench
