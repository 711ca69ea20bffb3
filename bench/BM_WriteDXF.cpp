// Writing a drawing of 100,000 lines as DXF at 16 decimal places, both
// passes (the first only counts handles) should take well under 1 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dwg/DWG_Drawing.h"
#include "EngineRun.h"
#include "Slots.h"

namespace {

constexpr int32_t kLines = 100000;

DwgEntityDrawing* DrawingOfLines() {
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityView* world = WorldViewPtr(drawing);
  for (int32_t i = 0; i < kLines; ++i) {
    DwgEntityLine* line = NewDwgLine(world);
    line->StartPt = sPoint{i * 0.731, i * 1.377, 0.0};
    line->EndPt = sPoint{i * 0.731 + 12.5, i * 1.377 - 3.25, 0.0};
  }
  return drawing;
}

void BM_WriteDXF(benchmark::State& state) {
  testing_support::EngineRun engine;
  DwgEntityDrawing* drawing = DrawingOfLines();
  drawing->DXFFormat = static_cast<int32_t>(state.range(0));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "BM_WriteDXF.dxf";
  const std::u16string name = file.u16string();
  // The drawing is built before the loop, so only the writing is timed; every iteration writes to
  // the same file name.
  for (auto _ : state) benchmark::DoNotOptimize(WriteDXF(drawing, name.c_str()));
  // Must come before the remove, since file_size throws for a missing file. It is the size after
  // the last iteration, not a sum.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
  DropDwgDrawing(&drawing);
}
BENCHMARK(BM_WriteDXF)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
