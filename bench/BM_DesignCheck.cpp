// The fastest-path checks as every recalculation runs them: the
// JunctionBuilder's eight-arm roundabout, calculated once, with 56 fastest
// paths; each run measures the entry, circulating, exit and turn arcs of
// every path and compares them with a standard whose vehicle-path radii and
// speeds all have limits. The warnings of a run are dropped before the next.
// Counter: arc fits per second. Budget: 5 ms a run (release build).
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
