// The offset the junction quantities take for the extended area: an arm's
// surface line offset outwards by 1.5 m, loops and spikes removed, on the
// four-arm roundabout of BM_RecalculateJunction (crossings, rumble strips
// and speed stripes on every arm, one slip lane of one 4 m lane).
// - plain: an arm without slip lane, whose offset the walk along the line
//   vouches for;
// - folded: the slip-lane arm, whose line folds under the offset at the
//   corners of the slip lane's taper: its offset is the boundary of the
//   region the line sweeps;
// - folded_heap_kept: the same on a heap that keeps the memory it is given
//   back, as a long-running host's does; beside "folded" it shows what the
//   system's mapping of fresh pages for the heap costs. Registered last:
//   from it on the program's heap keeps its memory.
// The quantities keep the offsets they took (JTN_Quantities.cpp): these
// figures are what a changed line costs them. vertices and result_vertices
// count the line and its offset.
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
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_SlipLanes.h"

namespace {

struct Setup {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  testing_support::OwnedJunction junction;
  JunctionStandard* standard = nullptr;

  Setup() {
    testing_support::JunctionBuilder builder(drawing.Settings());
    builder.Calculable().Arms({0, 90, 180, 270});
    junction = builder.Build();
    standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "BM_QuantityOffsets", __LINE__);
    junction->Standard = standard;
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = testing_support::ArmAt(junction.get(), i);
      arm->Flags |= 0x8 | 0x40 | 0x80;
      arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m;
      arm->RumbleStrip.OuterOffset = 30 * m;
      arm->SpeedStriping.OuterOffset = 15 * m;
    }
    JunctionArm* slip = testing_support::ArmAt(junction.get(), 0);
    JunctionArm::SetHasSlipLanes(slip, true);
    testing_support::SetSampleSlipLane(slip->SlipLane, m);
  }
  ~Setup() {
    junction.reset();
    ReleaseMemory(standard, "BM_QuantityOffsets", __LINE__);
  }
};

int64_t Vertices(const sPLine& line) {
  int64_t n = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
  return n;
}

// The surface line of the arm at the list position offset as the quantities
// offset it (to the left where traffic drives on the left).
void OffsetArmLine(benchmark::State& state, int32_t position) {
  Setup setup;
  Junction* junction = setup.junction.get();
  if (!junction || RecalculateJunction(junction, 0) != 1) {
    state.SkipWithError("the junction is not calculated");
    return;
  }
  sPLine line;
  if (GetArmSurfaceLine2(junction, testing_support::ArmAt(junction, position), &line, 0) != 1) {
    state.SkipWithError("the arm has no surface line");
    sPLine::Drop(&line);
    return;
  }
  const double x = 1500.0 * CorvaldCadEntity::_1mm(junction);
  const double distance = junction->HostData.DrivingConvention == 2 ? -x : x;
  int64_t result = 0;
  for (auto _ : state) {
    sPLine offset;
    benchmark::DoNotOptimize(CreateOffsetsPline(&offset, &line, distance, true, false, true));
    result = Vertices(offset);
    sPLine::Drop(&offset);
  }
  state.counters["vertices"] = static_cast<double>(Vertices(line));
  state.counters["result_vertices"] = static_cast<double>(result);
  sPLine::Drop(&line);
}

void BM_QuantityOffset_Plain(benchmark::State& state) { OffsetArmLine(state, 1); }
BENCHMARK(BM_QuantityOffset_Plain)->Name("BM_QuantityOffset/plain")->Unit(benchmark::kMicrosecond);

void BM_QuantityOffset_Folded(benchmark::State& state) { OffsetArmLine(state, 0); }
BENCHMARK(BM_QuantityOffset_Folded)->Name("BM_QuantityOffset/folded")->Unit(benchmark::kMicrosecond);

void BM_QuantityOffset_FoldedHeapKept(benchmark::State& state) {
#if defined(__GLIBC__)
  // glibc returns the top of its heap and its large blocks to the system on
  // every free; keep them.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  OffsetArmLine(state, 0);
}
BENCHMARK(BM_QuantityOffset_FoldedHeapKept)->Name("BM_QuantityOffset/folded_heap_kept")->Unit(benchmark::kMicrosecond);

}  // namespace
