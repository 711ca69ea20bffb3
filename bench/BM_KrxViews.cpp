// The extension's view and drawing services, with the extension and the
// object enabler loaded once as the host loads them (the event log off):
// - BM_HighlightPathPosition: the articulated example vehicle at its start
//   position drawn through the report pipeline as temporary vectors
//   (target: at most 40 us);
// - BM_Zoom: a zoom by a factor, mode 3 (target: at most 5 us);
// - BM_CommandEndReactor: a command's end in a drawing of 1,000 objects with
//   nothing pending (target: at most 20 us a command end);
// - BM_ExtractModelSpace: 100,000 lines and arcs of model space read into
//   records and released (target: at most 80 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Slots.h"
#include "TestSupport.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "LoadedExtension.h"

namespace {

namespace fs = std::filesystem;
using testing_support::U16;
using namespace loaded_extension;

void BM_HighlightPathPosition(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  GlobalVariables* record = LoadedExtension::Record();
  record->ActiveSystemSettings.ShowDialogs = 0;
  VehicleSelection vehicle{};
  kovex::ScriptLines().push_back(u"Articulated 21 m");
  PathHeader* path = nullptr;
  if (Service<slot::SelectVehicle>(&vehicle) != 1 ||
      Service<slot::CreatePathInDrawing>(&path, static_cast<const VehicleSelection*>(&vehicle), int32_t{0},
                                         int32_t{0}, int32_t{0}) != 1) {
    state.SkipWithError("no path of the articulated vehicle");
    kovex::CloseDocument(drawing);
    return;
  }
  for (auto _ : state) {
    Service<slot::HighlightPathPosition>(path, int32_t{0}, int32_t{1}, int32_t{0}, static_cast<void*>(nullptr));
    state.PauseTiming();
    kvedRedraw(nullptr, 0);
    state.ResumeTiming();
  }
  Service<slot::EndUndoBlock>();
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_HighlightPathPosition)->Unit(benchmark::kMicrosecond);

void BM_Zoom(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  int64_t zooms = 0;
  for (auto _ : state) {
    // In and out again, so that the view stays as it was.
    Service<slot::Zoom>(int32_t{3}, (zooms++ % 2) ? 2.0 : 0.5, static_cast<PathHeader*>(nullptr));
  }
  Service<slot::EndUndoBlock>();
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_Zoom);

void NoCommand() {}

void BM_CommandEndReactor(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  DrawingSettings* settings = Service<slot::CurrentDrawingSettingsPtr>();
  for (int32_t i = 0; i < 1000; ++i) {
    PathHeader* path = nullptr;
    Service<slot::CreatePath>(int32_t{0}, int32_t{0}, 0.0, int32_t{0}, settings, &path);
    if (path) Service<slot::InsertPathIntoDrawing>(path);
  }
  kvedAddCommand(u"BENCH", u"bnchNothing", u"Nothing", kKvCmdModal, NoCommand);
  int64_t commands = 0;
  for (auto _ : state) {
    kovex::RunCommand(u"bnchNothing");
    if (++commands % 1024 == 0) kovex::ClearTranscript();
  }
  state.SetItemsProcessed(commands);
  kvedRemoveGroup(u"BENCH");
  kovex::CloseDocument(drawing);
  kovex::ClearTranscript();
}
BENCHMARK(BM_CommandEndReactor)->Unit(benchmark::kMicrosecond);

void BM_ExtractModelSpace(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
    state.SkipWithError("no model space");
    return;
  }
  for (int32_t i = 0; i < 50000; ++i) {
    auto* line = new KvDbLine({0, i * 1.0, 0}, {10, i * 1.0, 0});
    model->appendKvDbEntity(line);
    line->close();
    auto* arc = new KvDbArc({0, i * 1.0, 0}, 2.0, 0.0, 1.5);
    model->appendKvDbEntity(arc);
    arc->close();
  }
  model->close();
  DrawingSettings* settings = Service<slot::CurrentDrawingSettingsPtr>();
  for (auto _ : state) {
    void* first = nullptr;
    void* last = nullptr;
    Service<slot::ExtractDataFromDrawing>(settings, &first, &last, 1.0);
    Service<slot::ReleaseExtractedData>(&first, &last);
  }
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_ExtractModelSpace)->Unit(benchmark::kMillisecond);

}  // namespace
