// One grip sample of a roundabout drag as the host runs it: the handler,
// the recalculation, the drawing and the grip list rebuilt. The junction is
// the JunctionBuilder's roundabout with crossings, rumble strips and speed
// stripes on every arm, one slip lane and arm tables on.
// - BM_JunctionGripDrag: the inscribed-radius grip dragged with the drag
//   byte set (`ProcessJunctionGripEvent`, `DrawJunction` to a counting
//   sink, `CreateJunctionGrips`); 4 arms, and /8arms. Budget 16 ms.
// - BM_CreateJunctionGrips: the grip list of 8 arms, its grips counted.
//   Budget 0.5 ms.
// - BM_HudBuild: four arm tables built, laid out and drawn. Budget 1 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_Hud.h"
#include "lib_geom.h"

namespace {

int32_t CountPrimitive(DoFuncData* context) {
  ++*static_cast<int64_t*>(context->SinkData);
  return 1;
}

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;

  explicit Setup(int32_t arms) {
    std::vector<double> degrees;
    for (int32_t i = 0; i < arms; ++i) degrees.push_back(360.0 * i / arms);
    junction = testing_support::JunctionBuilder(drawing.Settings()).Calculable().Arms(degrees).SlipLane(0, 0).Build();
    const double m = CorvaldCadEntity::_1m(junction.get());
    for (int32_t i = 0; i < arms; ++i) {
      JunctionArm* arm = testing_support::ArmAt(junction.get(), i);
      arm->Flags |= 0x8 | 0x40 | 0x80;
      arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m;
      arm->RumbleStrip.OuterOffset = 30 * m;
      arm->SpeedStriping.OuterOffset = 15 * m;
    }
    junction->HUD.Flags = kHudSettingEnabled | kHudSettingArmName | 0x400 | 0x800 | kHudSettingGeometry;
    RecalculateJunction(junction.get(), 0);
  }
};

void Drag(benchmark::State& state, int32_t arms) {
  Setup setup(arms);
  Junction* j = setup.junction.get();
  const JunctionRoundabout* r = AsRoundabout(j);
  const double R = JunctionRoundabout::OutsideETWRadius(j);
  j->HostData.IsDragging = 1;
  DwgEntityGrip grip{};
  grip.Type = 1;
  grip.Number = 1;
  DwgEntityGripList list{};
  int64_t primitives = 0;
  double step = 0;
  for (auto _ : state) {
    step = step > 0 ? -0.1 : 0.1;
    const sPoint to{r->Location.x + R + step * CorvaldCadEntity::_1m(j), r->Location.y, 0};
    ProcessJunctionGripEvent(j, &grip, &to);
    DoFuncData context;
    context.EmitPrimitive = CountPrimitive;
    context.SinkData = &primitives;
    DrawJunction(&context, j);
    ReleaseDwgEntityGripList(&list);
    CreateJunctionGrips(j, &list, 0);
  }
  ReleaseDwgEntityGripList(&list);
  state.counters["primitives"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kAvgIterations);
}

void BM_JunctionGripDrag(benchmark::State& state) { Drag(state, 4); }
void BM_JunctionGripDrag8(benchmark::State& state) { Drag(state, 8); }
BENCHMARK(BM_JunctionGripDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JunctionGripDrag8)->Name("BM_JunctionGripDrag/8arms")->Unit(benchmark::kMillisecond);

void BM_CreateJunctionGrips(benchmark::State& state) {
  Setup setup(8);
  DwgEntityGripList list{};
  int64_t grips = 0;
  for (auto _ : state) {
    ReleaseDwgEntityGripList(&list);
    CreateJunctionGrips(setup.junction.get(), &list, 0);
  }
  for (void* g = list.Grips.Head; g; g = HeaderOf(g)->Next) ++grips;
  ReleaseDwgEntityGripList(&list);
  state.counters["grips"] = static_cast<double>(grips);
}
BENCHMARK(BM_CreateJunctionGrips)->Unit(benchmark::kMicrosecond);

void BM_HudBuild(benchmark::State& state) {
  Setup setup(4);
  Junction* j = setup.junction.get();
  int64_t primitives = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.EmitPrimitive = CountPrimitive;
    context.SinkData = &primitives;
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = j->ArmTable[i].Arm;
      BuildArmHud(j, arm);
      DrawJunctionHud(&context, nullptr, j, arm);
    }
  }
  state.counters["primitives"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HudBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
