// A roundabout's drawing runs for every jig sample while it is edited.
// Target, release build: a calculated 4-arm roundabout with crossings, 64
// rumble strips per arm, a slip lane and its road markings draws into a
// counting sink in under 3 ms, with its primitives as a counter. /8arms and
// /dragged are reported beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Junction.h"

namespace {

// Lengths are written at a million units to the metre, so the kerb offset of 0.5 * kMetre is
// stored as 500,000.
constexpr double kMetre = 1000000.0;

// Shared by the sink and the benchmark body; it runs on across iterations, so it must be zeroed
// before each benchmark's loop.
int64_t primitives = 0;
int32_t Count(DoFuncData*) {
  ++primitives;
  return 1;
}

// Builds a calculated roundabout centred on the origin, which the caller must drop. If an arm
// cannot be made or added, the loop stops and the junction goes on with the arms it has.
Junction* Roundabout(DrawingSettings* settings, int32_t arms) {
  CorvaldCadEntity* record = nullptr;
  if (CreateJunction(0, settings, &record, kJunctionKindRoundabout, nullptr) != 1) return nullptr;
  auto* junction = static_cast<Junction*>(record);
  junction->HostData.DBUToDUFactorDistance = 1;
  junction->HostData.DrivingConvention = 1;
  JunctionRoundabout* r = AsRoundabout(junction);
  r->CentreIslandDiameter = 30 * kMetre;
  r->ApronWidth = 2 * kMetre;
  r->CirculatoryLanes = 2;
  r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 5 * kMetre;
  junction->CurbOffset = 0.5 * kMetre;
  junction->FastestPathSettings.InnerRadius = 40 * kMetre;
  junction->FastestPathSettings.OuterRadius = 60 * kMetre;
  for (int32_t i = 0; i < arms; ++i) {
    JunctionArm* arm = nullptr;
    if (CreateJunctionArm(junction, &arm, nullptr, nullptr) != 1) break;
    // Spaces the arms evenly: of 4 arms, i = 1 gives a quarter turn, so its alignment runs inwards
    // from (0, 120 m) to (0, 20 m).
    const double a = 2 * std::numbers::pi * i / arms, c = std::cos(a), s = std::sin(a);
    for (double d : {120.0, 20.0}) arm->Alignment.Add(d * c * kMetre, d * s * kMetre, 0.0);
    JunctionArm::SetEntryLanesValue(arm, 2);
    JunctionArm::SetExitLanesValue(arm, 2);
    arm->RoadCentreGapWidth = 1 * kMetre;
    arm->Flags |= 0x8 | 0x40;  // crossings, rumble strips
    if (i == 0) JunctionArm::SetHasSlipLanes(arm, true);
    arm->Entry.Crossing.Type = 1;
    arm->Exit.Crossing.Type = 2;
    arm->RumbleStrip.InnerOffset = 0;
    arm->RumbleStrip.OuterOffset = 30 * kMetre;
    if (AddJunctionArm(junction, arm, 0, nullptr, nullptr, 0) != 1) {
      DropJunctionArm(&arm);
      break;
    }
  }
  // Must come before the stripes are written below, so that they are the last change to the arms.
  RecalculateJunction(junction, 0);
  // Every arm carries its full set of stripes.
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    // The direction comes from the arm's own blend point, so the order of the list does not
    // matter.
    const double a = std::atan2(arm->BlendPoint.y, arm->BlendPoint.x), c = std::cos(a), s = std::sin(a);
    for (int32_t k = 0; k < kArmStripes; ++k) {
      sPLine& stripe = arm->RumbleStrip.Stripes[k];
      // Emptied first, so that each stripe ends up with exactly two vertices.
      DropsPLineVertexList(&stripe);
      const double d = (40 + 0.5 * k) * kMetre;
      // The ends lie 3 m to either side of the arm's direction: along x, stripe 0 runs from (40,
      // -3) to (40, 3) in metres and stripe 10 crosses at 45.
      stripe.Add(d * c + 3 * s * kMetre, d * s - 3 * c * kMetre, 0.0);
      stripe.Add(d * c - 3 * s * kMetre, d * s + 3 * c * kMetre, 0.0);
    }
  }
  return junction;
}

void DrawRoundaboutBench(benchmark::State& state, int32_t arms, bool dragged) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  Junction* junction = Roundabout(settings, arms);
  // Set after the calculation, so the flag can affect only the drawing.
  junction->HostData.IsDragging = dragged ? 1 : 0;
  primitives = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.Settings = settings;
    context.EmitPrimitive = &Count;
    benchmark::DoNotOptimize(DrawJunction(&context, junction));
  }
  // The total is divided by the iterations: 10 draws of 500 primitives each report 500.
  state.counters["primitives"] =
      benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kAvgIterations);
  // The junction goes before the settings it was created with, and the engine, declared first,
  // outlives both.
  CorvaldCadEntity* record = junction;
  DropJunction(&record);
  ReleaseDrawingSettings(&settings);
}

void BM_DrawJunction(benchmark::State& state) { DrawRoundaboutBench(state, 4, false); }
void BM_DrawJunction_8arms(benchmark::State& state) { DrawRoundaboutBench(state, 8, false); }
void BM_DrawJunction_dragged(benchmark::State& state) { DrawRoundaboutBench(state, 4, true); }
BENCHMARK(BM_DrawJunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJunction_8arms)->Name("BM_DrawJunction/8arms")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJunction_dragged)->Name("BM_DrawJunction/dragged")->Unit(benchmark::kMillisecond);

}  // namespace
