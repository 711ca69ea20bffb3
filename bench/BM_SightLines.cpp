// The drawing of a junction's sight lines as every redraw runs it: ten
// calculated, active records, each with an eye and a vehicle symbol (their
// size from the view), a splay line and a hatched clear area, drawn into the
// capture sink of the tests. Counter: primitives per second. Budget: 1 ms a
// run (release build).
#include <benchmark/benchmark.h>

#include <memory>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "CaptureSink.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"

namespace {

constexpr char kFile[] = "BM_SightLines";
constexpr double kM = 1000000.0;

int32_t View(double* height, double* pixels, int32_t* planView, double*, double*) {
  *height = 200 * kM;
  *pixels = 1000;
  *planView = 1;
  return 1;
}

DwgEntityPLine* Line(std::initializer_list<std::pair<double, double>> points, bool closed) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
  for (auto [x, y] : points) sPLine::Add(&item->PLine, x * kM, y * kM);
  item->PLine.Closed = closed ? 1 : 0;
  return item;
}

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;

  Setup() {
    junction = testing_support::JunctionBuilder(drawing.Settings()).Arms({0, 90, 180, 270}).Build();
    junction->HostData.DBUToDUFactorDistance = 1;
    junction->HostData.DrawingSettings = drawing.Settings();
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    for (int32_t i = 0; i < 10; ++i) {
      CorvaldVisibility* record = nullptr;
      if (NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kFile, __LINE__) != 1) continue;
      const double y = 10.0 * i;
      record->Flags = 0x1 | 0x2 | 0x10;
      record->Subject = VisibilityLocation{2, 1, sPoint{0, y * kM, 0}, 0, 0, 0, 0, {}, 0};
      record->Object = VisibilityLocation{3, 1, sPoint{60 * kM, y * kM, 0}, 0, 0, 0, 3.14159, {}, 0};
      AddToLList(Line({{0, y}, {60, y}}, false), &record->SplayLineList);
      AddToLList(Line({{0, y}, {60, y - 4}, {60, y + 4}}, true), &record->VisibilityAreaList);
      AddToLList(record, &junction->HostData.Visibilities);
    }
  }
};

void BM_DrawVisibility(benchmark::State& state) {
  Setup setup;
  int64_t primitives = 0;
  for (auto _ : state) {
    testing_support::CaptureSink sink;
    DoFuncData context;
    sink.Attach(&context);
    benchmark::DoNotOptimize(DrawVisibility(setup.junction.get(), &context));
    primitives += sink.Calls();
  }
  state.counters["primitives"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawVisibility)->Unit(benchmark::kMillisecond);

}  // namespace
