// The general object jig's frames, with the extension and the object
// enabler loaded once as the host loads them (the event log off):
// - BM_GeneralJigMoveFrame: one cursor move of EditMove's drag over a path of
//   the articulated vehicle driven 500 m east in ten clicks: the display copy
//   refreshed from the path, moved, and its drawing captured (target: under
//   16 ms a frame);
// - BM_ParallelRowFrame: one cursor move of ParallelParkingRow's offset step
//   beside a 300 m polyline of straights and arcs: the follow line thinned,
//   the row placed at the offset and laid out again, and drawn (target:
//   under 16 ms a frame).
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
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "LoadedExtension.h"

namespace {

namespace fs = std::filesystem;
using testing_support::U16;
using namespace loaded_extension;

constexpr int kFramesPerRun = 20;

// Runs a drag command with frames of cursor moves; the frames run.
void RunFrames(benchmark::State& state, KvDbDatabase* drawing, const std::vector<std::u16string>& before,
               const char16_t* x, double y0) {
  int64_t frames = 0;
  for (auto _ : state) {
    std::vector<std::u16string> script = before;
    for (int i = 0; i < kFramesPerRun; ++i) script.push_back(std::u16string(u":move ") + x + u"," + Number(y0 + i % 7));
    script.push_back(u"^C");
    Queue(script);
    kovex::RunScript();
    frames += kFramesPerRun;
    kovex::ClearTranscript();
  }
  state.SetItemsProcessed(frames);
  kovex::CloseDocument(drawing);
}

void BM_GeneralJigMoveFrame(benchmark::State& state) {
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
  RunFrames(state, drawing, {u"SELECT", u"L", u"", u"EditMove", u"0,0"}, u"5", 5);
}
BENCHMARK(BM_GeneralJigMoveFrame)->Unit(benchmark::kMillisecond);

// A new drawing with a polyline of 300 m: straights of 50 m joined by
// quarter arcs of 25 m radius, as a road to run a row along.
KvDbDatabase* PolylineDrawing() {
  KvDbDatabase* drawing = kovex::NewDocument();
  auto* line = new KvDbPolyline;
  const double quarter = 0.41421356237309503;  // tan(pi / 8)
  const KvGePoint2d points[] = {{0, 0}, {50, 0}, {75, 25}, {75, 75}, {100, 100}, {150, 100}, {175, 125}};
  const double bulges[] = {0, quarter, 0, -quarter, 0, quarter, 0};
  for (uint32_t i = 0; i < std::size(points); ++i) line->addVertexAt(i, points[i], bulges[i]);
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForWrite) == Kv::eOk) {
    KvDbObjectId id;
    model->appendKvDbEntity(id, line);
    line->close();
    model->close();
  } else {
    delete line;
  }
  return drawing;
}

void BM_ParallelRowFrame(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = PolylineDrawing();
  RunFrames(state, drawing, {u"ParallelParkingRow", u"Default Standard", u"25,0"}, u"25", 8);
}
BENCHMARK(BM_ParallelRowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
