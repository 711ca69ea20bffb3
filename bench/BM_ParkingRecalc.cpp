// Parking rows as the jigs use them: every sample of a create or grip drag
// recalculates the row, and every recalculation reports the bay counts of
// the drawing. Targets, release build: a row along 200 m of straights and
// four 30 m-radius arcs with about 500 small square bays, islands and
// safety zones recalculates in under 16 ms, and so does the same line with
// 45 degree bays sharing their zones; the bay counts of 200 rows of 100
// bays report in under 1 ms. The chord of an angled bay on a 10 m arc is
// timed per bay, with its iteration rounds as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "Parking.h"
#include "prk/PRK_ArcChord.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Drawing {
  int Owner = 0;
  DrawingSettings* Settings = nullptr;
  ParkingLayoutStandard* Standard = nullptr;
  Drawing() {
    Settings = AllocateDrawingSettings(&Owner, 0);
    Standard = NewParkingLayoutStandard(Settings->ParkingStandardPool, nullptr, Settings, nullptr);
  }
  ~Drawing() {
    for (void* item = Settings->Objects.Head; item;) {
      void* next = HeaderOf(item)->Next;
      if (HeaderOf(item)->StructID == kStructIdParkingRowDetails) {
        auto* row = static_cast<ParkingRowDetails*>(item);
        DropParkingRow(&row);
      }
      item = next;
    }
    ReleaseDrawingSettings(&Settings);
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

// Four straights of 30 m, each followed by an arc of 30 m radius and 20 m
// length, turning left and right in turn: 200 m in metres.
void CurvedLine(ParkingRowDetails* row) {
  double x = 0;
  double y = 0;
  double heading = 0;
  const double sweep = 20.0 / 30.0;
  for (int32_t i = 0; i < 4; ++i) {
    ParkingVertexDetails* start = CreateParkingVertexDetails(row);
    start->Point = {x, y, 0};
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

void DrawnZone(ParkingLayoutStandard* standard, int32_t flags, int32_t width) {
  ParkingLayoutStandardSafetyZone* zone = standard->DefaultBayType->SafetyZone;
  zone->Flags = flags;
  zone->PassangerSafetyZoneWidth = width;
  zone->DriverSafetyZoneWidth = width;
  zone->EntranceSafetyZoneDepth = 500000;
  zone->SafetyZoneRadius = 100000;
}

int64_t BayCount(const ParkingRowDetails* row) {
  int64_t count = 0;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

void BM_RecalcParkingRowCurved(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  drawing.Standard->DefaultVehicleClass->DefaultBayLength = 2000000;
  drawing.Standard->DefaultVehicleClass->DefaultBayWidth = 800000;
  DrawnZone(drawing.Standard, 0x08, 100000);
  ParkingRowDetails* row = drawing.NewRow();
  CurvedLine(row);
  for (auto _ : state) {
    RecalcParkingRow(row);
    benchmark::DoNotOptimize(row->Bays.Head);
  }
  state.counters["bays"] = static_cast<double>(BayCount(row));
}
BENCHMARK(BM_RecalcParkingRowCurved)->Unit(benchmark::kMillisecond);

void BM_RecalcParkingRowAngled(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  auto* angle = NewParkingLayoutStandardValidAngle(drawing.Standard, nullptr);
  angle->Angle = 45000;
  DrawnZone(drawing.Standard, 0x48, 300000);
  ParkingRowDetails* row = drawing.NewRow();
  row->Sides[0].Angle = row->Sides[1].Angle = angle;
  CurvedLine(row);
  for (auto _ : state) {
    RecalcParkingRow(row);
    benchmark::DoNotOptimize(row->Bays.Head);
  }
  state.counters["bays"] = static_cast<double>(BayCount(row));
}
BENCHMARK(BM_RecalcParkingRowAngled)->Unit(benchmark::kMillisecond);

void BM_ReportParkingBayCounts(benchmark::State& state) {
  testing_support::EngineRun engine;
  Drawing drawing;
  std::vector<ParkingRowDetails*> rows;
  for (int32_t r = 0; r < 200; ++r) {
    ParkingRowDetails* row = drawing.NewRow();
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    for (int32_t b = 0; b < 100; ++b) {
      ParkingBayDetails* bay = CreateParkingBayDetails(row);
      bay->Vertex = vertex;
      bay->Side = &row->Sides[b % 2];
      bay->Number = b + 1;
    }
    rows.push_back(row);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReportParkingBayCounts(rows.front()));
}
BENCHMARK(BM_ReportParkingBayCounts)->Unit(benchmark::kMicrosecond);

void BM_ArcBayChord(benchmark::State& state) {
  int64_t rounds = 0;
  int64_t bays = 0;
  for (auto _ : state) {
    int32_t taken = 0;
    benchmark::DoNotOptimize(ArcBayChord(2.4, 10 - 5.09, 10, kPi / 4, 1, &taken));
    rounds += taken;
    ++bays;
  }
  state.counters["rounds per bay"] = bays ? static_cast<double>(rounds) / static_cast<double>(bays) : 0;
}
BENCHMARK(BM_ArcBayChord);

}  // namespace
