// Extents of a view over a six-level block tree with ten inserts per level:
// a million placements of the leaf block. Each block's extents are worked out
// once per depth, so the figure should stay well under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "EngineRun.h"
#include "Slots.h"

namespace {

constexpr int32_t kLevels = 6;
constexpr int32_t kInsertsPerLevel = 10;

void Insert(void* owner, DwgEntityBlock* block, int32_t i) {
  DwgEntityBlockInsert* insert = NewDwgBlockInsert(owner);
  insert->Block = block;
  insert->InsertPoint = sPoint{10.0 * i, 3.0 * i, 0.0};
  insert->RotationAngleXY = 0.3 * i;
  insert->ScaleX = 1.0 + 0.1 * i;
}

void BM_NestedBlockExtents(benchmark::State& state) {
  testing_support::EngineRun engine;
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityView* world = WorldViewPtr(drawing);
  // Block 0 is the leaf; block k inserts block k - 1 ten times.
  std::vector<DwgEntityBlock*> blocks;
  for (int32_t level = 0; level < kLevels; ++level) {
    DwgEntityBlock* block = NewDwgBlock(drawing);
    CopyTosChar(__FILE__, __LINE__, &block->BlockName, u"LEVEL");
    if (level == 0) {
      DwgEntityLine* line = NewDwgLine(block);
      line->EndPt = sPoint{1.0, 2.0, 0.0};
    } else {
      for (int32_t i = 0; i < kInsertsPerLevel; ++i) Insert(block, blocks.back(), i);
    }
    blocks.push_back(block);
  }
  for (int32_t i = 0; i < kInsertsPerLevel; ++i) Insert(world, blocks.back(), i);

  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (auto _ : state) {
    CalcViewExtents(world, &minX, &minY, &maxX, &maxY);
    benchmark::DoNotOptimize(maxX);
  }
  state.counters["leaf_placements"] = std::pow(kInsertsPerLevel, kLevels);
  DropDwgDrawing(&drawing);
}
BENCHMARK(BM_NestedBlockExtents)->Unit(benchmark::kMillisecond);

}  // namespace
