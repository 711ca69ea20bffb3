// One redraw of the whiskers of a dragged tractor and semi-trailer path
// ("CatsWhiskersShow" 3, default fractions: one full-lock pair from the
// front and one from the rear, plus the section-start pair), on paths of 500
// and 10,000 points (0.25 m steps, in sections of at most 100 m turning
// left and right at 30 m as EnvelopeBench.h drives them). Each end whisker
// draws the swept envelope of the vehicle's bodies along its trial drive, standing in for the drag sub-report the
// report pipeline would draw. BM_WhiskerPathCopy times the copy of the
// dragged path that every redraw makes, for the share it takes. Target: at
// most 16 ms per redraw on the 10,000-point path (one frame at 60 Hz).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "EnvelopeBench.h"
#include "GlobalVariables.h"
#include "SystemSettings.h"
#include "rpt/RPT_Whiskers.h"

namespace {

envelope_bench::Setting* bench = nullptr;
int64_t primitives = 0;

int32_t Count(DoFuncData*) {
  ++primitives;
  return 1;
}

// The envelope of the whisker's section with the bench's outline model.
int32_t WhiskerEnvelope(DoFuncData* context, ShapeOutlineExtents*, int32_t, MainReport*, SubReport_Header*,
                        SubReport_Header*) {
  SubReport_Header* subReport = context->SubReport;
  context->SubReport = bench->subReport;
  context->EnvelopeSubReport = bench->subReport;
  context->EnvelopePass = 1;
  context->EnvelopeOn = 1;
  const int32_t result = CalcEnvelope(context, bench->model, context->FirstSection, nullptr);
  context->SubReport = subReport;
  context->EnvelopePass = 0;
  context->EnvelopeOn = 0;
  return result;
}

// A dragged path of about `points` steps with the bench's vehicle.
PathHeader* DraggedPath(benchmark::State& state, int64_t points) {
  PathHeader* path = nullptr;
  CreatePath(0, 0, 0.0, 0, bench->settings, &path);
  if (!path || ClonePathData(path, bench->path, 0, 1, 0) != 1) {
    state.SkipWithError("no path");
    return path;
  }
  // Sections of at most 100 m, steered straight, left, straight, right ...
  const double total = static_cast<double>(points) * 0.25;
  const double length = std::min(100.0, total / 5);
  const SpineUnit& tractor = SpineUnitsOf(path->SpineVehicle)[0];
  const double turn = std::asin((tractor.EFAxleOffset - tractor.EFSteeredAxleOffset) / 30);
  const double pattern[] = {0.0, turn, 0.0, -turn};
  for (int32_t i = 0; i * length < total - 1e-9; ++i) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = pattern[i % 4];
    section->RequestedLengthInDU = length;
  }
  if (RecalculatePath(path, nullptr, 0, 0, 0, 0) != 1) state.SkipWithError("the path does not drive");
  path->SpineVehicle->ArrangementCode = 1;
  return path;
}

void BM_DrawWhiskers(benchmark::State& state) {
  envelope_bench::Setting setting(state);
  bench = &setting;
  PathHeader* path = DraggedPath(state, state.range(0));
  StoreSlot<slot::ProcessSubReport>(Settings, WhiskerEnvelope);
  Settings->ActiveSystemSettings.CatsWhiskersShow = 3;
  Settings->InternalSubReports[kInternalOutline2] = setting.subReport;
  DoFuncData context;
  context.EmitPrimitive = &Count;
  context.CoreObject = path;
  primitives = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DrawWhiskers(&context));
  state.counters["primitives per redraw"] =
      static_cast<double>(primitives) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["points"] = CountLListElements(&path->Points);
  Settings->InternalSubReports[kInternalOutline2] = nullptr;
  ClearSlot<slot::ProcessSubReport>(Settings);
  DropPath(&path);
  bench = nullptr;
}
BENCHMARK(BM_DrawWhiskers)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WhiskerPathCopy(benchmark::State& state) {
  envelope_bench::Setting setting(state);
  bench = &setting;
  PathHeader* path = DraggedPath(state, state.range(0));
  for (auto _ : state) {
    PathHeader* copy = nullptr;
    CreatePath(0, 0, 0.0, 0, path->HostData.DrawingSettings, &copy);
    ClonePathData(copy, path, 0, 1, 0);
    SetPathStartSettingsFromPathPoint(copy, LastPoint(path));
    DropPath(&copy);
  }
  DropPath(&path);
  bench = nullptr;
}
BENCHMARK(BM_WhiskerPathCopy)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
