// Dragging a path's grips and carrying a path with a matrix, on the
// builder's tractor with semi-trailer driven over the line of
// BM_PathRecalculate's 500 m (five steered sections of 100 m, 0.25 m
// steps), to targets every 25 m along it as a grip edit finds a path.
//
// BM_PathGripDrag: one drag event as the host makes it while a grip is
// dragged: the kind's move-grip entry with the path marked as dragged, then
// the path drawn into a sink that only counts the primitives. Kinds: 6 (the
// first target, moved back and forth by 10 cm), 16 (the start
// re-placed back and forth) and 18 (the secondary steering target of the
// first section; the trailer is given secondary steering for it). Target:
// each event within 16 ms (a frame), with no engine allocation per point
// after the first event (allocations counts them per event).
//
// BM_TransformPath: the whole path turned by a small rotation and back
// (points, sections, host data, the change stamp). Target: 0.5 ms.
#include <benchmark/benchmark.h>

#include <atomic>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "EntityFunctions.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "drv/DRV_PathGrips.h"
#include "lib_geom.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> allocations{0};
bool CountEngineAllocation(int32_t, int32_t) {
  if (counting) ++allocations;
  return false;
}

int32_t CountPrimitive(DoFuncData* context) {
  ++*static_cast<int64_t*>(context->SinkData);
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

// The 500 m drive as a grip edit finds it: driven to targets every 25 m
// along the steered drive's line; null with the reason set when it cannot
// be made.
PathHeader* DrivenPath(benchmark::State& state, testing_support::PathDrawing& drawing) {
  PathHeader* path = nullptr;
  PathHeader* steered = nullptr;
  {
    library_builder::Library library;
    const ObjectMapEntry* vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
    steered = drawing.NewPath(library, vehicle);
    path = drawing.NewPath(library, vehicle);
  }
  if (!path || !steered) {
    state.SkipWithError("the vehicle does not build");
    return nullptr;
  }
  const double turn = testing_support::SteeringForRadius(steered, 30);
  if (testing_support::DrivePath(steered, {{0.0, 100}, {turn, 100}, {0.0, 100}, {-turn, 100}, {0.0, 100}}) != 1) {
    state.SkipWithError("the path does not drive");
    return nullptr;
  }
  int32_t step = 0;
  for (const PathPoint* p = NextPoint(FirstPoint(steered)); p; p = NextPoint(p)) {
    if (++step % 100 != 0 && NextPoint(p)) continue;
    const sPoint& at = p->Location[kForwards];
    if (PathCommand(path, '`', 0, 0, at.x, at.y, at.z, nullptr) != 1) {
      state.SkipWithError("the targets do not drive");
      return nullptr;
    }
  }
  drawing.Drop(steered);
  SpineUnitOf(path, 1)->MaxVirtualSecondarySteeringAngle = 0.3;
  return path;
}

DwgEntityGrip* FindGrip(PathHeader* path, int32_t type, int32_t number) {
  for (void* g = path->HostData.GripList.Grips.Head; g; g = HeaderOf(g)->Next) {
    auto* grip = static_cast<DwgEntityGrip*>(g);
    if (grip->Type == type && grip->Number == number) return grip;
  }
  return nullptr;
}

void BM_PathGripDrag(benchmark::State& state) {
  const auto kind = static_cast<int32_t>(state.range(0));
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = DrivenPath(state, drawing);
  if (!path) return;
  DwgExternalEntityFunctions* functions = FindExternalFuncFromID(kStructIdPathHeader);
  DefinePathGrips(path, 0.0, nullptr);
  const int32_t number = kind == kRearSteeringPointGrip ? 1 : 0;
  DwgEntityGrip* grip = FindGrip(path, kind, number);
  if (!grip) {
    state.SkipWithError("the path shows no such grip");
    return;
  }
  const sPoint from = grip->Point;
  // A secondary steering target is set to one side; the others move back
  // and forth.
  const double side = kind == kRearSteeringPointGrip ? 0.5 : 0.1;
  path->HostData.IsDragging = 1;
  int64_t primitives = 0;
  int64_t events = 0;
  allocations = 0;
  SetAllocationFailureHook(CountEngineAllocation);
  for (auto _ : state) {
    const sPoint to{from.x, from.y + (events % 2 ? -side : side), from.z};
    counting = events > 0;
    path->HostData.IsDragging = 1;
    CallEntityHandler<MoveGripHandlerFn>(functions->MoveGripFunc, path, grip, &to, nullptr);
    DoFuncData context;
    context.EmitPrimitive = CountPrimitive;
    context.SinkData = &primitives;
    context.CoreObject = path;
    CallService<slot::ProcessReports>(&context);
    counting = false;
    ++events;
  }
  SetAllocationFailureHook(nullptr);
  state.counters["points"] = CountLListElements(&path->Points);
  state.counters["primitives"] = events ? static_cast<double>(primitives) / static_cast<double>(events) : 0;
  state.counters["allocations"] =
      events > 1 ? static_cast<double>(allocations.load()) / static_cast<double>(events - 1) : 0;
}
BENCHMARK(BM_PathGripDrag)
    ->Arg(kTargetPointGrip)
    ->Arg(kMoveInitialLocationGrip)
    ->Arg(kRearSteeringPointGrip)
    ->Unit(benchmark::kMillisecond);

void BM_TransformPath(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = DrivenPath(state, drawing);
  if (!path) return;
  sMatrix there;
  sMatrix back;
  MatrixInit(&there);
  MatrixInit(&back);
  MatrixXYRotateAboutRad(&there, 0.01, 10, 20, 0);
  MatrixXYRotateAboutRad(&back, -0.01, 10, 20, 0);
  int64_t turns = 0;
  for (auto _ : state) {
    const int32_t status = TransformPath(path, turns++ % 2 ? &back : &there);
    benchmark::DoNotOptimize(status);
  }
  state.counters["points"] = CountLListElements(&path->Points);
  MatrixFinish(&there);
  MatrixFinish(&back);
}
BENCHMARK(BM_TransformPath)->Unit(benchmark::kMicrosecond);

}  // namespace
