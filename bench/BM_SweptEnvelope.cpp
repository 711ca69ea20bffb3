// The swept envelope of the 500 m tractor and semi-trailer path
// (EnvelopeBench.h): one computed span of both sides, joined, no offsets or
// hatch, each iteration after a new change stamp so that nothing comes from
// the cache, in mode 1 (angle-based) and 2 (no trigonometry); and the same
// draw served from the cache. Targets, from one run: mode 2 at most 0.2 x
// the cascaded union of BM_SweptEnvelopeClipperUnion; the cached draw at
// most 1 % of a computed one.
#include <benchmark/benchmark.h>

#include "EnvelopeBench.h"
#include "GlobalVariables.h"

namespace {

void Report(benchmark::State& state, envelope_bench::Setting& setting) {
  state.SetItemsProcessed(state.iterations() * setting.points);
  if (CachedEnvelopeLine* base = setting.Base()) {
    const auto line = envelope_fixture::Vertices(base->Line);
    state.counters["vertices"] = static_cast<double>(line.size());
    state.counters["area m2"] = envelope_fixture::Area(line);
  }
}

void BM_SweptEnvelope(benchmark::State& state) {
  envelope_bench::Setting setting(state);
  Settings->ActiveSystemSettings.UseNoneTrigEnvCode = state.range(0) == kEnvelopeModeNoTrig ? 3 : 0;
  for (auto _ : state) {
    ++setting.path->ChangeStamp;
    benchmark::DoNotOptimize(setting.Draw());
  }
  Report(state, setting);
}
BENCHMARK(BM_SweptEnvelope)->Arg(kEnvelopeModeOriginal)->Arg(kEnvelopeModeNoTrig)->Unit(benchmark::kMillisecond);

void BM_SweptEnvelopeCached(benchmark::State& state) {
  envelope_bench::Setting setting(state);
  Settings->ActiveSystemSettings.UseNoneTrigEnvCode = 3;
  setting.Draw();
  for (auto _ : state) benchmark::DoNotOptimize(setting.Draw());
  Report(state, setting);
}
BENCHMARK(BM_SweptEnvelopeCached)->Unit(benchmark::kMicrosecond);

}  // namespace
