// A call through the function table's stub against a direct call through a
// function pointer: the stub should cost hardly more (within 1.5x).
#include <benchmark/benchmark.h>

#include "Slots.h"
#include "clay/CLAY_Main.h"
#include "host/common/HOST_Services.h"

namespace {

int32_t Service(const char16_t* text) { return text ? 1 : 0; }

struct EngineUp {
  EngineUp() { InitialiseCoreModules(1, u"", RegisterHostServices, nullptr); }
  ~EngineUp() { ShutDown(); }
};

void BM_StubCall(benchmark::State& state) {
  EngineUp engine;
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
