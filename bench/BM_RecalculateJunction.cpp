// The junction recalculation as a grip drag runs it: the JunctionBuilder's
// four-arm roundabout with crossings, rumble strips and speed stripes on
// every arm and one slip lane.
// - cold: the state word cleared before each run (everything is built but
//   the offset surface lines the quantities keep between measurements,
//   which are the same lines each run);
// - first: cold with those kept offsets forgotten too, as a junction's first
//   calculation after the drawing is opened runs;
// - warm: the state kept, so the arm geometry is skipped;
// - drag: skip flags 0x1 | 0x8 with the junction marked as dragged;
// - 8arms: eight arms, two slip lanes, cold, with the time per arm;
// - cold_heap_kept (at the end of the file): the cold run on a heap that
//   keeps the memory it is given back, as a long-running host's does; beside
//   "cold" it shows what the system's mapping of fresh pages for the heap
//   costs. Registered last: from it on the program's heap keeps its memory.
// The slip lanes are of one 4 m lane without island.
// The cold run's budget is 5 ms (release build).
#include <benchmark/benchmark.h>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "Junctions.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Calculate.h"
#include "Grips.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Splines.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_VehiclePath.h"
#include "jtn/JTN_Quantities.h"

namespace {

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;

  explicit Setup(const std::vector<double>& degrees, std::vector<int32_t> slipArms) {
    testing_support::JunctionBuilder builder(drawing.Settings());
    builder.Calculable().Arms(degrees);
    junction = builder.Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_RecalculateJunction", __LINE__);
    junction->Standard = standard;
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    for (size_t i = 0; i < degrees.size(); ++i) {
      JunctionArm* arm = testing_support::ArmAt(junction.get(), static_cast<int32_t>(i));
      arm->Flags |= 0x8 | 0x40 | 0x80;
      arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m;
      arm->RumbleStrip.OuterOffset = 30 * m;
      arm->SpeedStriping.OuterOffset = 15 * m;
    }
    for (int32_t position : slipArms) {
      JunctionArm* arm = testing_support::ArmAt(junction.get(), position);
      JunctionArm::SetHasSlipLanes(arm, true);
      JunctionArmSlipLane& s = arm->SlipLane;
      testing_support::SetSampleSlipLane(s, m);
    }
  }
  ~Setup() {
    junction.reset();
    ReleaseMemory(standard, "BM_RecalculateJunction", __LINE__);
  }
};

std::vector<double> Degrees(int32_t arms) {
  std::vector<double> degrees;
  for (int32_t i = 0; i < arms; ++i) degrees.push_back(360.0 * i / arms);
  return degrees;
}

void BM_RecalculateJunction_Cold(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  for (auto _ : state) {
    setup.junction->RecalculationState = 0;
    benchmark::DoNotOptimize(RecalculateJunction(setup.junction.get(), 0));
  }
}
BENCHMARK(BM_RecalculateJunction_Cold)->Name("BM_RecalculateJunction/cold")->Unit(benchmark::kMillisecond);

void BM_RecalculateJunction_First(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  for (auto _ : state) {
    setup.junction->RecalculationState = 0;
    ForgetKeptQuantityOffsets();
    benchmark::DoNotOptimize(RecalculateJunction(setup.junction.get(), 0));
  }
}
BENCHMARK(BM_RecalculateJunction_First)->Name("BM_RecalculateJunction/first")->Unit(benchmark::kMillisecond);

void BM_RecalculateJunction_Warm(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  RecalculateJunction(setup.junction.get(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(RecalculateJunction(setup.junction.get(), 0));
}
BENCHMARK(BM_RecalculateJunction_Warm)->Name("BM_RecalculateJunction/warm")->Unit(benchmark::kMillisecond);

void BM_RecalculateJunction_Drag(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  setup.junction->HostData.IsDragging = 1;
  for (auto _ : state) {
    setup.junction->RecalculationState = 0;
    benchmark::DoNotOptimize(RecalculateJunction(setup.junction.get(), kSkipHudAndR1 | kSkipFastestPaths));
  }
}
BENCHMARK(BM_RecalculateJunction_Drag)->Name("BM_RecalculateJunction/drag")->Unit(benchmark::kMillisecond);

void BM_RecalculateJunction_EightArms(benchmark::State& state) {
  Setup setup(Degrees(8), {0, 4});
  for (auto _ : state) {
    setup.junction->RecalculationState = 0;
    benchmark::DoNotOptimize(RecalculateJunction(setup.junction.get(), 0));
  }
  // Arms calculated per second, inverted: the seconds per arm.
  state.counters["per_arm"] =
      benchmark::Counter(8.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalculateJunction_EightArms)->Name("BM_RecalculateJunction/8arms")->Unit(benchmark::kMillisecond);

}  // namespace

// One move event of the slip lane's taper grip through the kind's grip
// dispatch (the drag byte set): the value written and the recalculation it
// starts. Budget 5 ms, as the drag above.
void BM_SlipLaneGripDrag(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  Junction* junction = setup.junction.get();
  RecalculateJunction(junction, 0);
  junction->HostData.IsDragging = 1;
  JunctionArm* owner = testing_support::ArmAt(junction, 0);
  int32_t slot = 0;
  while (slot < kJunctionMaxArms && junction->ArmTable[slot].Arm != owner) ++slot;
  DwgEntityGrip grip{};
  grip.Type = kGripSlipLaneTaperLength;
  grip.Number = slot;
  GetSlipLaneGripPoint(junction, owner, kSlipLaneEntrySide, kGripSlipLaneTaperLength, &grip.Point);
  const sPoint merge = owner->Entry.CalculatedLines.SLPointMerge;
  const sPoint to{(merge.x + grip.Point.x) / 2, (merge.y + grip.Point.y) / 2, 0};
  for (auto _ : state) benchmark::DoNotOptimize(ProcessJunctionGripEvent(junction, &grip, &to));
}
BENCHMARK(BM_SlipLaneGripDrag)->Unit(benchmark::kMillisecond);

// One fastest path of the four-arm fixture (the first arm's entry to the
// second arm's exit) through the roundabout through-path builder, from the
// two corridor edge lines the calculation makes for it; the refinement
// passes and the evaluated points are reported. Budget 0.2 ms.
void BM_RoundaboutPathBuild(benchmark::State& state) {
  Setup setup(Degrees(4), {0});
  Junction* junction = setup.junction.get();
  RecalculateJunction(junction, 0);
  JunctionArm* entry = junction->ArmTable[0].Arm;
  JunctionArm* exit = junction->ArmTable[1].Arm;
  const double step = GetArmScaledLength(junction, entry);
  DwgEntityPLine* inner = BuildFastestPathInnerBoundary(junction, entry, exit, 5 * step);
  DwgEntityPLine* outer = BuildFastestPathOuterBoundary(junction, entry, exit, 5 * step);
  if (!inner || !outer) {
    state.SkipWithError("no corridor edge lines");
    return;
  }
  int32_t passes = 0, points = 0;
  for (auto _ : state) {
    RoundaboutPath path(CorvaldCadEntity::LengthScale(junction));
    path.SetInputs(&outer->PLine, &inner->PLine, 5 * step, step, CorvaldCadEntity::_1m(junction));
    const JunctionFastestPathSettings& s = junction->FastestPathSettings;
    benchmark::DoNotOptimize(path.Build(2, s.GammaX, s.GammaY, s.Tension));
    passes = path.Passes();
    points = path.Output() ? path.Output()->GetSplinePointCount() : 0;
  }
  state.counters["passes"] = passes;
  state.counters["points"] = points;
  for (DwgEntityPLine* line : {inner, outer}) {
    sPLine::Drop(&line->PLine);
    ReleaseMemory(line, "BM_RecalculateJunction", __LINE__);
  }
}
BENCHMARK(BM_RoundaboutPathBuild)->Unit(benchmark::kMicrosecond);

namespace {

void BM_RecalculateJunction_ColdHeapKept(benchmark::State& state) {
#if defined(__GLIBC__)
  // glibc returns the top of its heap and its large blocks to the system on
  // every free; keep them.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  BM_RecalculateJunction_Cold(state);
}
BENCHMARK(BM_RecalculateJunction_ColdHeapKept)
    ->Name("BM_RecalculateJunction/cold_heap_kept")
    ->Unit(benchmark::kMillisecond);

}  // namespace
