// A call through the function table's stub against a direct call through a
// function pointer: the stub should cost hardly more (within 1.5x).
#include <benchmark/benchmark.h>

#include "EngineRun.h"
#include "Slots.h"

namespace {

int32_t Service(const char16_t* text) { return text ? 1 : 0; }

void BM_StubCall(benchmark::State& state) {
  testing_support::EngineRun engine;
  StoreSlot<slot::DisplayCADText>(Settings, Service);
  const char16_t* text = u"x";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(DisplayCADText(text));
  }
}
BENCHMARK(BM_StubCall);

void BM_DirectCall(benchmark::State& state) {
  int32_t (*volatile direct)(const char16_t*) = Service;
  const char16_t* text = u"x";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(direct(text));
  }
}
BENCHMARK(BM_DirectCall);

}  // namespace
