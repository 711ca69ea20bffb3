// Parking rows drawn and cut: the row draws at every regen and every drag
// sample, and a road cut runs over every row of a drawing. Targets, release
// build: the 500-bay curved row with every element on (hairpins, hatches,
// numbers, symbols, posts, meters) draws into a null sink in under 8 ms,
// with its primitives as a counter; 200 rows crossed by a 50-point road are
// cut in under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "FollowPts.h"
#include "Parking.h"
#include "Slots.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"
#include "prk/PRK_RoadCut.h"

namespace {

struct Drawing {
  int Owner = 0;
  DrawingSettings* Settings = nullptr;
  ParkingLayoutStandard* Standard = nullptr;
  Drawing() {
    Settings = AllocateDrawingSettings(&Owner, 0);
    Standard = NewParkingLayoutStandard(Settings->ParkingStandardPool, nullptr, Settings, nullptr);
  }
  ~Drawing() {
    DropRows();
    ReleaseDrawingSettings(&Settings);
  }
  void DropRows() {
    for (void* item = Settings->Objects.Head; item;) {
      void* next = HeaderOf(item)->Next;
      if (HeaderOf(item)->StructID == kStructIdParkingRowDetails) {
        auto* row = static_cast<ParkingRowDetails*>(item);
        DropParkingRow(&row);
      }
      item = next;
    }
  }
  ParkingRowDetails* NewRow() {
    ParkingRowDetails* row = nullptr;
    CreateParkingRow(0, Settings, &row);
    AssignParkingRowStandard(row, Standard);
    row->HostData.DBUToDUFactorDistance = 1e-6;  // metres
    row->HostData.DrivingConvention = 1;
    return row;
  }
};

// The curved line of the recalculation benchmark: four straights of 30 m,
// each followed by an arc of 30 m radius and 20 m length, turning left and
// right in turn.
void CurvedLine(ParkingRowDetails* row) {
  double x = 0;
  double y = 0;
  double heading = 0;
  const double sweep = 20.0 / 30.0;
  for (int32_t i = 0; i < 4; ++i) {
    CreateParkingVertexDetails(row)->Point = {x, y, 0};
    x += 30 * std::cos(heading);
    y += 30 * std::sin(heading);
    const double turn = i % 2 == 0 ? sweep : -sweep;
    ParkingVertexDetails* bend = CreateParkingVertexDetails(row);
    bend->Point = {x, y, 0};
    bend->Bulge = std::tan(turn / 4);
    const double chord = 2 * 30 * std::sin(sweep / 2);
    x += chord * std::cos(heading + turn / 2);
    y += chord * std::sin(heading + turn / 2);
    heading += turn;
  }
  CreateParkingVertexDetails(row)->Point = {x, y, 0};
}

int64_t primitives = 0;
int32_t CountingSink(DoFuncData* context) {
  ++primitives;
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

void BM_DrawParkingRow(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  ParkingLayoutStandard* s = drawing.Standard;
  s->DefaultVehicleClass->DefaultBayLength = 2000000;
  s->DefaultVehicleClass->DefaultBayWidth = 800000;
  // Every element on: hatched markings with every part, all numbers, and
  // every bay with the accessible symbol and all furniture.
  s->ConstructionFlags = 0xf;
  s->BayNumberFlags = 0x38;
  s->CurbBayNumberFlags = 0x3a;
  s->ParkingMeterFlags = 0x8;
  ParkingLayoutStandardBayMarking* marking = s->DefaultBayType->BayMarking;
  marking->Flags = 0xfe;
  s->DefaultBayType->Flags |= 0x1ec;
  ParkingLayoutStandardBaySymbol* symbol = s->DefaultBayType->BaySymbol;
  symbol->SymbolID = -1;
  ParkingRowDetails* row = drawing.NewRow();
  row->FootPathWidth = 2000000;
  CurvedLine(row);
  RecalcParkingRow(row);
  primitives = 0;
  int64_t draws = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.EmitPrimitive = &CountingSink;
    benchmark::DoNotOptimize(DrawParkingRow(row, &context));
    ++draws;
  }
  state.counters["primitives"] = draws ? static_cast<double>(primitives) / static_cast<double>(draws) : 0;
}
BENCHMARK(BM_DrawParkingRow)->Unit(benchmark::kMillisecond);

void BM_InsertRoadCut(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  // A road winding across the rows, 50 points.
  std::vector<FollowPts> road(50);
  for (size_t i = 0; i < road.size(); ++i) {
    road[i].Header.StructID = kStructIdFollowPts;
    road[i].Point = {100 + 10 * std::sin(static_cast<double>(i)), -10 + 10.0 * static_cast<double>(i), 0};
    road[i].Header.Previous = i > 0 ? &road[i - 1] : nullptr;
    road[i].Header.Next = i + 1 < road.size() ? &road[i + 1] : nullptr;
  }
  for (auto _ : state) {
    state.PauseTiming();
    drawing.DropRows();
    for (int32_t r = 0; r < 200; ++r) {
      ParkingRowDetails* row = drawing.NewRow();
      CreateParkingVertexDetails(row)->Point = {0, 2.4 * r, 0};
      CreateParkingVertexDetails(row)->Point = {200, 2.4 * r, 0};
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(InsertRoadCut(drawing.Settings, &road[0], 6, 1));
  }
}
BENCHMARK(BM_InsertRoadCut)->Unit(benchmark::kMillisecond);

}  // namespace
