// The drawing of a junction's sight lines as every redraw runs it: ten
// calculated, active records, each with an eye and a vehicle symbol (their
// size from the view), a splay line and a hatched clear area, drawn into the
// capture sink of the tests. Counter: primitives per second. Budget: 1 ms a
// run (release build).
//
// The sight-line calculation as every recalculation runs it, by sight-line
// type: a calculated six-arm roundabout with a crossing on every arm, one
// enabled standard of the type and its records (one per arm, or the one of
// the ring), one of them active. Counters: built = 1 when the active record
// got its sight line, failure = the reason it did not (types 3, 7 and 9 are
// not available and fail at once). Budget: 1 ms a run for types 1-10 and 999
// (release build); type 14, which builds two vehicle paths, is reported.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "CaptureSink.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_Units.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CrossingsStripes.h"
#include "jtn/JTN_SightLines.h"
#include "viz/VIZ_Visibility.h"

namespace {

constexpr char kFile[] = "BM_SightLines";
constexpr double kM = 1000000.0;

int32_t View(double* height, double* pixels, int32_t* planView, double*, double*) {
  *height = 200 * kM;
  *pixels = 1000;
  *planView = 1;
  return 1;
}

DwgEntityPLine* Line(std::initializer_list<std::pair<double, double>> points, bool closed) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
  for (auto [x, y] : points) sPLine::Add(&item->PLine, x * kM, y * kM);
  item->PLine.Closed = closed ? 1 : 0;
  return item;
}

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;

  Setup() {
    junction = testing_support::JunctionBuilder(drawing.Settings()).Arms({0, 90, 180, 270}).Build();
    junction->HostData.DBUToDUFactorDistance = 1;
    junction->HostData.DrawingSettings = drawing.Settings();
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    for (int32_t i = 0; i < 10; ++i) {
      CorvaldVisibility* record = nullptr;
      if (NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kFile, __LINE__) != 1) continue;
      const double y = 10.0 * i;
      record->Flags = 0x1 | 0x2 | 0x10;
      record->Subject = VisibilityLocation{2, 1, sPoint{0, y * kM, 0}, 0, 0, 0, 0, {}, 0};
      record->Object = VisibilityLocation{3, 1, sPoint{60 * kM, y * kM, 0}, 0, 0, 0, 3.14159, {}, 0};
      AddToLList(Line({{0, y}, {60, y}}, false), &record->SplayLineList);
      AddToLList(Line({{0, y}, {60, y - 4}, {60, y + 4}}, true), &record->VisibilityAreaList);
      AddToLList(record, &junction->HostData.Visibilities);
    }
  }
};

void BM_DrawVisibility(benchmark::State& state) {
  Setup setup;
  int64_t primitives = 0;
  for (auto _ : state) {
    testing_support::CaptureSink sink;
    DoFuncData context;
    sink.Attach(&context);
    benchmark::DoNotOptimize(DrawVisibility(setup.junction.get(), &context));
    primitives += sink.Calls();
  }
  state.counters["primitives"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawVisibility)->Unit(benchmark::kMillisecond);

constexpr int32_t kSsdEquation = 7001;
constexpr int32_t kActiveArm = 2;

struct CalculationSetup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;
  CorvaldVisibility* active = nullptr;

  explicit CalculationSetup(int32_t type) {
    testing_support::JunctionBuilder builder(drawing.Settings());
    builder.Calculable().Arms({0, 60, 120, 180, 240, 300});
    junction = builder.Build();
    if (!junction) return;
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, kFile, __LINE__);
    junction->Standard = standard;
    junction->HostData.DrawingSettings = drawing.Settings();
    junction->HostData.DrivingConvention = 1;
    drawing.Settings()->ReportingUnits = FindUnitFromAbreviation(1, u"m");
    drawing.Settings()->ReportingSpeedUnits = FindUnitFromAbreviation(2, u"km/h");
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->Flags |= kArmHasCrossings;
      arm->Entry.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = 3 * m;
      arm->Exit.Crossing.Type = kCrossingFollowsEntry;
    }
    if (RecalculateJunction(junction.get(), 0) != 1) return;
    EquationData* equation = NewEquationData(10);
    equation->EquationID = kSsdEquation;
    AddToLList(equation, &standard->EquationDataList);

    DesignStandard_Visibility* s = nullptr;
    if (NewVisibilityStandard(&s, kStructIdDesignStandardJunctionVisibility, nullptr, kFile, __LINE__) != 1) return;
    s->ID = 1;
    s->Type = type;
    s->Flags = kVisibilityStandardEnabled;
    s->FixedSpeed = static_cast<int32_t>(std::lround(50.0 / 3.6 * 1000000.0));
    s->DistanceMethod = 1;
    s->EquationID = kSsdEquation;
    s->Subject = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 1050000, 1500000, 2};
    s->Object = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 0, 600000, 1};
    if (type == 4 || type == 5) {
      // A target on the ring, seen from 15 m back on the approach.
      s->Object.PositionMethod = 23;
      s->Subject.LongitudalOffset = 15000000;
    }
    AddToLList(s, &standard->VisibilityList);
    // The records are made by a first calculation; one is made current.
    CalculateJunctionVisibility(junction.get(), 0);
    JunctionArm* arm = type == kVisibilityTypeCirculatory ? nullptr : FindArmById(junction.get(), kActiveArm);
    active = FindOrCreateJunctionVisibility(junction.get(), arm, s, false, false);
    if (active) active->Flags |= kVisibilityCurrent;
  }
  ~CalculationSetup() {
    if (standard) {
      DropVisibilityList(&junction->HostData.Visibilities);
      DropVisibilityStandardList(&standard->VisibilityList);
      ReleaseEquationDataList(&standard->EquationDataList, true);
    }
    junction.reset();
    if (standard) ReleaseMemory(standard, kFile, __LINE__);
  }
};

void BM_CalculateJunctionVisibility(benchmark::State& state) {
  CalculationSetup setup(static_cast<int32_t>(state.range(0)));
  if (!setup.active) {
    state.SkipWithError("no active sight-line record");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CalculateJunctionVisibility(setup.junction.get(), 0));
  state.counters["built"] = setup.active->SplayLineList.Head ? 1 : 0;
  state.counters["failure"] = setup.active->FailureMessage;
}
BENCHMARK(BM_CalculateJunctionVisibility)
    ->DenseRange(1, 10)
    ->Arg(14)
    ->Arg(999)
    ->Unit(benchmark::kMillisecond);

}  // namespace
