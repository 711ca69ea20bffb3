// One straight parking row, bays on both sides with their safety zones, at
// 100, 1,000, 3,000 and 10,000 bays: the time per bay (the "per bay"
// counter) should stay within 1.5x from the smallest row to the largest.
// The row runs in segments of at most 2 km. Before the rows are timed the
// heap is churned (many blocks of mixed sizes made and freed out of order,
// a share of them kept for the run), as a host's heap is after hours of use,
// so that the figures do not depend on a fresh heap. Run it alone:
//   BM_ParkingRowScale --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "Parking.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

constexpr double kBayWidth = 2.4;        // metres, the default standard's
constexpr double kLongestSegment = 2000;  // metres

// Blocks left on the heap by the warm-up until the program ends.
std::vector<void*>& KeptBlocks() {
  static std::vector<void*>& kept = *new std::vector<void*>;
  return kept;
}

void ChurnHeap() {
  static bool churned = false;
  if (churned) return;
  churned = true;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::vector<void*> blocks(400000);
  for (void*& block : blocks) block = std::malloc(16 + next() % 496);
  // Free in a scattered order, keeping one block in eight.
  for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[next() % i]);
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i % 8 == 0)
      KeptBlocks().push_back(blocks[i]);
    else
      std::free(blocks[i]);
  }
}

struct Drawing {
  int Owner = 0;
  DrawingSettings* Settings = nullptr;
  ParkingLayoutStandard* Standard = nullptr;
  ParkingRowDetails* Row = nullptr;
  Drawing() {
    Settings = AllocateDrawingSettings(&Owner, 0);
    Standard = NewParkingLayoutStandard(Settings->ParkingStandardPool, nullptr, Settings, nullptr);
    ParkingLayoutStandardSafetyZone* zone = Standard->DefaultBayType->SafetyZone;
    zone->Flags = 0x08;
    zone->PassangerSafetyZoneWidth = 100000;
    zone->DriverSafetyZoneWidth = 100000;
    zone->EntranceSafetyZoneDepth = 500000;
    zone->SafetyZoneRadius = 100000;
    CreateParkingRow(0, Settings, &Row);
    AssignParkingRowStandard(Row, Standard);
    Row->HostData.DBUToDUFactorDistance = 1e-6;  // metres
    Row->HostData.DrivingConvention = 1;
    Row->Sides[0].Enabled = Row->Sides[1].Enabled = 1;
  }
  ~Drawing() {
    DropParkingRow(&Row);
    ReleaseDrawingSettings(&Settings);
  }
};

int64_t BayCount(const ParkingRowDetails* row) {
  int64_t count = 0;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

void BM_RecalcParkingRowBays(benchmark::State& state) {
  ChurnHeap();
  testing_support::EngineRun engine;
  Drawing drawing;
  // Half the bays a side, each segment holding a whole number of bays.
  const int64_t perSide = state.range(0) / 2;
  const int64_t perSegment = static_cast<int64_t>(kLongestSegment / kBayWidth);
  double x = 0;
  CreateParkingVertexDetails(drawing.Row)->Point = {0, 0, 0};
  for (int64_t left = perSide; left > 0; left -= perSegment) {
    const int64_t bays = left < perSegment ? left : perSegment;
    x += bays * kBayWidth + 0.05;
    CreateParkingVertexDetails(drawing.Row)->Point = {x, 0, 0};
  }
  for (auto _ : state) {
    RecalcParkingRow(drawing.Row);
    benchmark::DoNotOptimize(drawing.Row->Bays.Head);
  }
  const int64_t bays = BayCount(drawing.Row);
  state.counters["bays"] = static_cast<double>(bays);
  state.counters["per bay"] =
      benchmark::Counter(static_cast<double>(bays), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcParkingRowBays)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
