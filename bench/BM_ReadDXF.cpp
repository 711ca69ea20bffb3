// Reading a DXF file of 100,000 lines (as the writer makes it at 16 decimal
// places) should go at 20 MB/s or more: the file is read through a buffer,
// not a byte at a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dwg/DWG_Drawing.h"
#include "EngineRun.h"
#include "Slots.h"

namespace {

constexpr int32_t kLines = 100000;

void BM_ReadDXF(benchmark::State& state) {
  testing_support::EngineRun engine;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "BM_ReadDXF.dxf";
  const std::u16string name = file.u16string();
  {
    DwgEntityDrawing* drawing = NewDwgDrawing(1);
    DwgEntityView* world = WorldViewPtr(drawing);
    for (int32_t i = 0; i < kLines; ++i) {
      DwgEntityLine* line = NewDwgLine(world);
      line->StartPt = sPoint{i * 0.731, i * 1.377, 0.0};
      line->EndPt = sPoint{i * 0.731 + 12.5, i * 1.377 - 3.25, 0.0};
    }
    drawing->DXFFormat = static_cast<int32_t>(state.range(0));
    WriteDXF(drawing, name.c_str());
    DropDwgDrawing(&drawing);
  }
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(file));
  for (auto _ : state) {
    DwgEntityDrawing* read = ReadDXF(name.c_str());
    state.PauseTiming();
    DropDwgDrawing(&read);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(file);
}
BENCHMARK(BM_ReadDXF)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
