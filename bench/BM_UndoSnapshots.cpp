// A transform of many selected entities records one snapshot of each in one
// command. 10,000 saves of distinct entities should take well under 20 ms:
// whether a record already has its snapshot is looked up, not searched for
// along the command's records.
#include <benchmark/benchmark.h>

#include <vector>

#include "dwg/DWG_Drawing.h"
#include "EngineRun.h"
#include "Slots.h"

namespace {

constexpr int32_t kEntities = 10000;

void BM_UndoSnapshots(benchmark::State& state) {
  testing_support::EngineRun engine;
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityView* world = WorldViewPtr(drawing);
  std::vector<DwgEntityLine*> lines;
  for (int32_t i = 0; i < kEntities; ++i) {
    DwgEntityLine* line = NewDwgLine(world);
    line->EndPt = sPoint{1.0 * i, 2.0, 0.0};
    lines.push_back(line);
  }
  int16_t command = 0;
  for (auto _ : state) {
    drawing->UndoCommandNumber = ++command;
    for (DwgEntityLine* line : lines) SaveEntityForUndo(line, 2);
    state.PauseTiming();
    DropDwgDrawingData(drawing);
    world = WorldViewPtr(drawing);
    lines.clear();
    for (int32_t i = 0; i < kEntities; ++i) lines.push_back(NewDwgLine(world));
    state.ResumeTiming();
  }
  state.counters["saves"] = kEntities;
  DropDwgDrawing(&drawing);
}
BENCHMARK(BM_UndoSnapshots)->Unit(benchmark::kMillisecond);

}  // namespace
