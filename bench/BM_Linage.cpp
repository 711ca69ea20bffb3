// Road markings as every recalculation (and every frame of a grip drag)
// rebuilds them: the JunctionBuilder's four-arm two-lane roundabout,
// calculated once with a 3 m crossing 6 m back on each arm, under a standard
// that holds one entry of every marking kind.
//   BM_CalculateLinage: generation, splitting and simplification of every
//                       line. Budget: 2 ms a run.
//   BM_DrawLinage: every line and hatch into a counting sink, not dragged.
//                  Budget: 1 ms a run; counter: primitives emitted.
// Release build; not run by CI.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_LinageOutput.h"

namespace {

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;
  int32_t lines = 0;

  Setup() {
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_Linage", __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    const double m = CorvaldCadEntity::_1m(junction.get());
    for (int32_t i = 0; i < GetArmCount(junction.get()); ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      arm->Flags |= kArmHasCrossings;
      arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m;
    }
    int32_t id = 0;
    for (const LinageTypeRow& row : kLinageTypeTable) {
      DesignStandard_Linage* entry = nullptr;
      if (NewLinageStandard(&entry, nullptr, "BM_Linage", __LINE__) != 1) continue;
      entry->Type = row.Type;
      entry->SubType = row.SubType;
      entry->ID = ++id;
      entry->Flags = kLinageEntryVisible;
      CopyTosChar("BM_Linage", __LINE__, &entry->Name, u"Marking");
      AddToLList(entry, &standard->JunctionLinageStandard.Entries);
    }
    RecalculateJunction(junction.get(), 0);
    lines = CountLListElements(&junction->Linage.Lines);
    if (lines == 0) std::fprintf(stderr, "BM_Linage: the roundabout has no markings\n");
  }
  ~Setup() {
    junction.reset();
    DropLinageStandardList(&standard->JunctionLinageStandard.Entries);
    ReleaseMemory(standard, "BM_Linage", __LINE__);
  }
};

void BM_CalculateLinage(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) benchmark::DoNotOptimize(CalculateLinage(setup.junction.get()));
  state.counters["lines"] = setup.lines;
}
BENCHMARK(BM_CalculateLinage)->Unit(benchmark::kMillisecond);

int32_t CountPrimitive(DoFuncData* context) {
  ++*static_cast<int64_t*>(context->SinkData);
  return 1;
}

void BM_DrawLinage(benchmark::State& state) {
  Setup setup;
  int64_t primitives = 0;
  DoFuncData context;
  context.Settings = setup.drawing.Settings();
  context.EmitPrimitive = &CountPrimitive;
  context.SinkData = &primitives;
  int64_t runs = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawLinage(setup.junction.get(), &context));
    ++runs;
  }
  state.counters["primitives"] = runs ? static_cast<double>(primitives) / static_cast<double>(runs) : 0.0;
}
BENCHMARK(BM_DrawLinage)->Unit(benchmark::kMillisecond);

}  // namespace
