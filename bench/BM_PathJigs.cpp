// The path jigs' frames, with the extension and the object enabler loaded
// once as the host loads them (the event log off), on a path of the
// articulated vehicle driven 500 m east in ten clicks:
// - BM_DragJigFrame: one cursor move of the click drive's drag: the sample,
//   the re-drive of the path's current step towards the cursor on the
//   display copy, and the capture of its drawing (target: under 16 ms a
//   frame);
// - BM_DisplayCopyClone: the display copy of that path's object alone, made
//   and dropped (target: under 2 ms);
// - BM_GripMoveFrame: one cursor move while a target's grip is moved: the
//   copy refilled from the path, the grip moved, the path driven again
//   through it and drawn (target: under 16 ms a frame);
// - BM_ClosestPointOnPath: the path point a pick takes under a cursor in
//   the path's visible steering graph: the nearest of its points in plan,
//   then the point of the graph column under the cursor (target: under
//   1 ms).
// Each run of the drag holds a number of frames and then cancels; the time
// per frame includes its share of the command around them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "LoadedExtension.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "host/krx/KRX_PathPoint.h"

namespace {

namespace fs = std::filesystem;
using testing_support::U16;
using namespace loaded_extension;

constexpr int kFramesPerRun = 20;

// Runs a drag command over the path with frames of cursor moves; the frames
// run.
void RunFrames(benchmark::State& state, const std::vector<std::u16string>& before, double y0,
               const std::vector<std::u16string>& after = {}) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = nullptr;
  if (!DrivenDrawing(&drawing)) {
    state.SkipWithError("the path was not driven");
    if (drawing) kovex::CloseDocument(drawing);
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    std::vector<std::u16string> script = {u"SELECT", u"L", u""};
    script.insert(script.end(), before.begin(), before.end());
    for (int i = 0; i < kFramesPerRun; ++i) script.push_back(u":move 505," + Number(y0 + i % 7));
    script.push_back(u"^C");
    script.insert(script.end(), after.begin(), after.end());
    Queue(script);
    kovex::RunScript();
    frames += kFramesPerRun;
    kovex::ClearTranscript();
  }
  state.SetItemsProcessed(frames);
  kovex::CloseDocument(drawing);
}

void BM_DragJigFrame(benchmark::State& state) { RunFrames(state, {u"DriveAuto"}, 5); }
BENCHMARK(BM_DragJigFrame)->Unit(benchmark::kMillisecond);

// A cancel in a grip move goes back to picking grips: Enter ends the edit.
void BM_GripMoveFrame(benchmark::State& state) { RunFrames(state, {u"PathEditTarget", u"500,0"}, 2, {u""}); }
BENCHMARK(BM_GripMoveFrame)->Unit(benchmark::kMillisecond);

void BM_DisplayCopyClone(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = nullptr;
  if (!DrivenDrawing(&drawing)) {
    state.SkipWithError("the path was not driven");
    if (drawing) kovex::CloseDocument(drawing);
    return;
  }
  KvDbObjectId pathId;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForRead) == Kv::eOk) {
    for (const KvDbObjectId& id : model->entityIds()) pathId = id;
    model->close();
  }
  for (auto _ : state) {
    KvDbEntity* object = nullptr;
    if (kvdbOpenObject(object, pathId, Kv::kForRead) != Kv::eOk) {
      state.SkipWithError("the path's object does not open");
      break;
    }
    KvRxObject* copy = object->clone();
    object->close();
    benchmark::DoNotOptimize(copy);
    delete copy;
  }
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_DisplayCopyClone)->Unit(benchmark::kMillisecond);

// The pick is compiled into this program; the services it calls run in the
// loaded modules, through their record, as the extension's do.
void BM_ClosestPointOnPath(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = nullptr;
  if (!DrivenDrawing(&drawing)) {
    state.SkipWithError("the path was not driven");
    if (drawing) kovex::CloseDocument(drawing);
    return;
  }
  GlobalVariables* const own = Settings;
  Settings = LoadedExtension::Record();
  PathHeader* path = nullptr;
  for (void* item = Service<slot::CurrentDrawingSettingsPtr>()->Objects.Head; item; item = HeaderOf(item)->Next)
    if (PathHeader* found = AsPathRecord(item)) path = found;
  SubReport_Header* graph = nullptr;
  if (path && Service<slot::SetActiveGraphOrProfileReport>(path, int32_t{kSubReportSteeringGraph}) == 1)
    graph = path->ActiveSubReport;
  sPoint c[4] = {};
  if (!graph || Service<slot::CalcSubReportCorners>(path, graph, &c[0], &c[1], &c[2], &c[3]) != 1) {
    state.SkipWithError("the path has no steering graph");
  } else {
    // The cursor in the middle of the graph, where it takes another point
    // than the nearest in plan.
    const sPoint cursor{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0};
    PathPoint *inGraph = nullptr, *inPlan = nullptr;
    ClosestPointOnPath(path, 5, 0, &cursor, nullptr, nullptr, &inGraph);
    graph->Flags &= ~1;
    ClosestPointOnPath(path, 5, 0, &cursor, nullptr, nullptr, &inPlan);
    graph->Flags |= 1;
    if (inGraph == inPlan) state.SkipWithError("the cursor takes no point of the graph");
    int64_t picks = 0;
    for (auto _ : state) {
      PathPoint* picked = nullptr;
      ClosestPointOnPath(path, 5, 0, &cursor, nullptr, nullptr, &picked);
      benchmark::DoNotOptimize(picked);
      ++picks;
    }
    state.SetItemsProcessed(picks);
  }
  Settings = own;
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_ClosestPointOnPath)->Unit(benchmark::kMicrosecond);

}  // namespace
