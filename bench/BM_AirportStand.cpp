// Airport stands as every draw, grip definition and recalculation uses them:
// the recalculation of a stand (every bridge posed, every aircraft docked),
// its drawing, its grips, and a docked aircraft built from a library vehicle
// (a temporary path, its outline model and safety zone). Targets, release
// build: a stand of 10 bridges of five legs (one of them double-headed) and
// 10 aircraft with outlines of 500 vertices and five served doors each
// recalculates in under 1 ms, draws into a sink that keeps nothing in under
// 2 ms (the primitives drawn are a counter) and defines its grips in under
// 0.5 ms; an aircraft of a 1,000-vertex fuselage builds in under 20 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AirportStands.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Grips.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Commands.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"

namespace {

constexpr char kSource[] = "BM_AirportStand";
constexpr double kPi = 3.141592653589793;

// Drawing settings in metres.
DrawingSettings* MetreDrawing(int* owner) {
  DrawingSettings* settings = AllocateDrawingSettings(owner, 0);
  ScalingUnitDetails* metres = nullptr;
  FindScalingUnitFromID(12, &metres);
  settings->DrawingUnits = metres;
  settings->UnitsPerDrawingUnit = 1;
  return settings;
}

BoardingBridgeLeg* Leg(BoardingBridgeDefinition* definition, int32_t flags, int32_t length) {
  BoardingBridgeLeg* leg = NewBoardingBridgeLeg(definition);
  leg->Flags = flags;
  leg->ParkedLength = length;
  leg->BufferParkedLength = 1000000;
  SetBoardingBridgeLimit(&leg->HorizontalAngleLimits, 0, -120000, 120000);
  SetBoardingBridgeLimit(&leg->LengthLimits, 0, length / 2, length * 3);
  SetBoardingBridgeLimit(&leg->BufferHorizontalAngleLimits, 0, -90000, 90000);
  return leg;
}

// A stand of ten bridges of five legs along y = 0 (the last one with two
// heads) and ten aircraft, one on each of ten centre lines, each with an
// outline of 500 vertices and five doors, each served by another bridge.
AirportStand* BusyStand(DrawingSettings* settings) {
  AirportStand* stand = nullptr;
  CreateAirportStand(0, settings, &stand);
  BoardingBridgeDefinition* straight = NewBoardingBridgeDefinition(nullptr, nullptr, settings, nullptr);
  Leg(straight, 0, 4000000);
  for (int32_t i = 0; i < 3; ++i) Leg(straight, 0, 6000000);
  Leg(straight, kLegCabBuffer, 3000000);
  BoardingBridgeDefinition* twoHeads = NewBoardingBridgeDefinition(nullptr, nullptr, settings, nullptr);
  Leg(twoHeads, 0, 4000000);
  Leg(twoHeads, kLegSecondHeadAfter, 8000000);
  Leg(twoHeads, kLegCabBuffer, 5000000);
  Leg(twoHeads, 0, 6000000);
  Leg(twoHeads, kLegCabBuffer, 5000000);
  const AirportStandBoardingBridge model{};
  for (int32_t b = 0; b < 10; ++b) {
    const sPoint base{b * 40.0, 0, 0};
    CreateBoardingBridge(stand, &model, b == 9 ? twoHeads : straight, &base);
  }
  for (int32_t a = 0; a < 10; ++a) {
    auto* line = AllocateRecord<AirportStandCentreLine>(kStructIdAirportStandCentreLine, kSource, __LINE__);
    SetNextUniqueID(line, &stand->CentreLines);
    AddToLList(line, &stand->CentreLines);
    line->Location = {a * 40.0 + 25, -30, 0};
    line->Angle = kPi / 2;
    line->Length = 80;
    auto* stop = AllocateRecord<AirportStandStopPoint>(kStructIdAirportStandStopPoint, kSource, __LINE__);
    SetNextUniqueID(stop, &line->StopPoints);
    AddToLList(stop, &line->StopPoints);
    stop->Offset = 50;
    auto* aircraft = AllocateRecord<AirportStandAircraft>(kStructIdAirportStandAircraft, kSource, __LINE__);
    AddToLList(aircraft, &stop->Aircraft);
    auto* outline = static_cast<AirportStandAircraftOutline*>(
        AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(500), kSource, __LINE__));
    outline->NumberOfVertexes = 500;
    outline->Closed = 1;
    outline->DataType = kOutlineSimple;
    for (int32_t i = 0; i < 500; ++i) VertexesOf(outline)[i] = {2 * kPi * i / 500, 20 - 16 * std::fabs(std::sin(kPi * i / 500))};
    AddToLList(outline, &aircraft->Outlines);
    for (int32_t d = 0; d < kAircraftDoorSlots; ++d) {
      auto* door = AllocateRecord<AirportStandObjectAttrib>(kStructIdAirportStandObjectAttrib, kSource, __LINE__);
      SetNextUniqueID(door, &aircraft->Attributes);
      AddToLList(door, &aircraft->Attributes);
      door->Data.x = -4000000 * d;
      door->Data.y = 2000000;
      aircraft->Doors[d] = {door->UniqueID, static_cast<int16_t>(1 + (a + d) % 10), 0, 0};
    }
  }
  return stand;
}

void BM_RecalculateAirportStand(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = MetreDrawing(&owner);
  AirportStand* stand = BusyStand(settings);
  for (auto _ : state) {
    RecalculateAirportStand(stand);
    benchmark::DoNotOptimize(stand->HostData.UpdateCounter);
  }
  DropAirportStand(&stand);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_RecalculateAirportStand)->Unit(benchmark::kMicrosecond);

int64_t drawnPrimitives = 0;
int32_t CountPrimitive(DoFuncData*) {
  ++drawnPrimitives;
  return 1;
}

void BM_DrawAirportStand(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = MetreDrawing(&owner);
  AirportStand* stand = BusyStand(settings);
  RecalculateAirportStand(stand);
  drawnPrimitives = 0;
  int64_t draws = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.EmitPrimitive = CountPrimitive;
    benchmark::DoNotOptimize(DrawAirportStand(&context, stand));
    ++draws;
  }
  state.counters["primitives"] = draws ? static_cast<double>(drawnPrimitives) / static_cast<double>(draws) : 0.0;
  DropAirportStand(&stand);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_DrawAirportStand)->Unit(benchmark::kMicrosecond);

void BM_DefineAirportStandGrips(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = MetreDrawing(&owner);
  AirportStand* stand = BusyStand(settings);
  RecalculateAirportStand(stand);
  for (auto _ : state) {
    DefineAirportStandGrips(stand, nullptr);
    benchmark::DoNotOptimize(stand->HostData.GripList.Grips.Head);
  }
  DropAirportStand(&stand);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_DefineAirportStandGrips)->Unit(benchmark::kMicrosecond);

void BM_BuildAircraftDockOutline(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = MetreDrawing(&owner);
  AirportStand* stand = nullptr;
  CreateAirportStand(0, settings, &stand);
  {
    library_builder::Library library;
    std::vector<VertexPoint> fuselage;
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < n; ++i) {
      const double a = 2 * kPi * i / n;
      fuselage.push_back({static_cast<int32_t>(20000000 * std::cos(a)), static_cast<int32_t>(2000000 * std::sin(a)), 0});
    }
    const library_builder::Aircraft aircraft = library_builder::AddAircraft(library, fuselage);
    for (int32_t d = 0; d < 4; ++d)
      library_builder::AddAttribute(aircraft.Unit, 1, -15000000 + 8000000 * d, 2000000, 0, u"Door");
    const VehicleSelection selection{library.get(), aircraft.Vehicle->General.ID};
    for (auto _ : state) {
      AirportStandAircraft* built = BuildAircraftDockOutline(stand, &selection);
      if (!built) state.SkipWithError("no aircraft was built");
      benchmark::DoNotOptimize(built);
      FreeStandAircraft(built);
    }
  }
  DropAirportStand(&stand);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_BuildAircraftDockOutline)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
