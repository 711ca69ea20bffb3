// The fastest-path checks as every recalculation runs them: the
// JunctionBuilder's eight-arm roundabout, calculated once, with 56 fastest
// paths; each run measures the entry, circulating, exit and turn arcs of
// every path and compares them with a standard whose vehicle-path radii and
// speeds all have limits. The warnings of a run are dropped before the next.
// Counter: arc fits per second. Budget: 5 ms a run (release build).
// BM_CreateJunctionExceptionList, below, times the whole check.
#include <benchmark/benchmark.h>

#include <vector>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_Validate.h"

namespace {

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;
  double fits = 0;

  Setup() {
    std::vector<double> degrees;
    for (int32_t i = 0; i < 8; ++i) degrees.push_back(45.0 * i);
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms(degrees).Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_DesignCheck", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    junction->FastestLine.RadiusCalculationLength = 10 * m;
    RecalculateJunction(junction.get(), 0);
    DesignStandard_JunctionVehiclePaths& limits = standard->VehiclePaths;
    for (DesignStandardsValue* value :
         {&limits.EntryTurnRadius, &limits.ExitTurnRadius, &limits.Turn90Radius, &limits.Turn180Radius,
          &limits.Turn270Radius, &limits.FastestLineRadius})
      *value = DesignStandardsValue{kValueMinimumSet | kValueMaximumSet, 20000000, 100000000, 0};
    for (DesignStandardsValue* value : {&limits.EntryTurnSpeed, &limits.ExitTurnSpeed, &limits.Turn90Speed,
                                        &limits.Turn180Speed, &limits.Turn270Speed, &limits.FastestLineSpeed})
      *value = DesignStandardsValue{kValueMinimumSet | kValueMaximumSet, 5000000, 15000000, 0};
    // Three arcs a movement.
    for (int32_t i = 0; i < GetArmCount(junction.get()); ++i)
      for (const JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines)
        if (sPLine::IsALine(&record.Path)) fits += 3;
  }
  ~Setup() {
    DropWarningSymbolList(&junction->Warnings);
    junction.reset();
    ReleaseMemory(standard, "BM_DesignCheck", __LINE__);
  }
};

void BM_CheckFastestPaths(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckFastestPaths(setup.junction.get(), setup.standard));
    state.PauseTiming();
    DropWarningSymbolList(&setup.junction->Warnings);
    state.ResumeTiming();
  }
  state.counters["fits"] = benchmark::Counter(setup.fits, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckFastestPaths)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The whole design check as every recalculation of a six-arm roundabout ends
// it: arms with splitter islands, crossings, rumble strips, speed stripes and
// turn arrows, one with a slip lane, against a standard whose island, arm,
// kerb, crossing and stripe values all have limits (a few of them broken).
// Each run rebuilds the warning list from nothing. Budget: 2 ms a run
// (release build).
struct ExceptionListSetup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;

  // Every value of a record made of nothing but design values.
  template <typename T>
  static void Limit(T* record) {
    static_assert(sizeof(T) % sizeof(DesignStandardsValue) == 0);
    auto* values = reinterpret_cast<DesignStandardsValue*>(record);
    for (size_t i = 0; i < sizeof(T) / sizeof(DesignStandardsValue); ++i)
      values[i] = DesignStandardsValue{kValueMinimumSet | kValueMaximumSet, 1, 2000000000, 0};
  }

  ExceptionListSetup() {
    junction = testing_support::JunctionBuilder(drawing.Settings())
                   .Calculable()
                   .Arms({0, 60, 120, 180, 240, 300})
                   .SlipLane(0, 0)
                   .Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_DesignCheck", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    drawing.Settings()->ReportingUnits = FindUnitFromAbreviation(kUnitLength, u"m");
    standard->EditingUnits = drawing.Settings()->ReportingUnits;
    standard->Flags = 0x10;
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->Flags |= 0x4 | 0x8 | 0x40 | 0x80;
      arm->Flags2 |= 0x100;
    }
    RecalculateJunction(junction.get(), 0);
    Limit(&standard->Island);
    Limit(&standard->Arm.Entry);
    Limit(&standard->Arm.Exit);
    for (auto& kerb : standard->IslandKerbs) Limit(&kerb);
    Limit(&standard->IslandCrossings[0]);
    Limit(&standard->Crossings[0]);
    Limit(&standard->RumbleStrips[0]);
    Limit(&standard->SpeedStripes[0]);
    // Broken: an island of at least 40 m and lanes of at least 6 m.
    standard->Island.CentreIslandDiameter.MinValue = 40000000;
    standard->Arm.Entry.MultiLaneWidth.MinValue = 6000000;
  }
  ~ExceptionListSetup() {
    junction.reset();
    ReleaseMemory(standard, "BM_DesignCheck", __LINE__);
  }
};

void BM_CreateJunctionExceptionList(benchmark::State& state) {
  ExceptionListSetup setup;
  for (auto _ : state) benchmark::DoNotOptimize(CreateJunctionExceptionList(setup.junction.get()));
  int32_t warnings = 0;
  for (const void* item = setup.junction->Warnings.Head; item; item = HeaderOf(item)->Next) ++warnings;
  state.counters["warnings"] = warnings;
}
BENCHMARK(BM_CreateJunctionExceptionList)->Unit(benchmark::kMillisecond);

}  // namespace
