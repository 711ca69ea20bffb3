// The interactive extension's commands, with the extension and the object
// enabler loaded once as the host loads them (the event log off):
// - BM_CommandDispatch: "ViewShowBodies" through the host's command stack,
//   the command's stub, the dispatcher with its checks, settle and tidy-up
//   (target: at most 5 us a command);
// - BM_FollowScriptRun: the main road's script, follow.scr, on the road line
//   of road.dxf in memory: the vehicle chosen, the line picked, the truck
//   driven along it; no plot, no save (target: at most 20 ms a run).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlobalVariables.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "LoadedExtension.h"

namespace {

namespace fs = std::filesystem;
using testing_support::U16;
using namespace loaded_extension;

void BM_CommandDispatch(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  GlobalVariables* record = LoadedExtension::Record();
  int64_t commands = 0;
  for (auto _ : state) {
    record->LastCommandResult = 0;
    kovex::RunCommand(u"ViewShowBodies");
    if (record->LastCommandResult != 1) {
      state.SkipWithError("the command did not run");
      break;
    }
    if (++commands % 1024 == 0) kovex::ClearTranscript();
  }
  state.SetItemsProcessed(commands);
  kovex::CloseDocument(drawing);
  kovex::ClearTranscript();
}
BENCHMARK(BM_CommandDispatch);

void BM_FollowScriptRun(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  const fs::path drawings = kExampleRoot / "Documents/Pathora";
  std::vector<std::u16string> script;
  std::ifstream file(drawings / "follow.scr");
  for (std::string line; std::getline(file, line);) script.push_back(U16(line));
  GlobalVariables* record = LoadedExtension::Record();
  for (auto _ : state) {
    state.PauseTiming();
    std::u16string error;
    KvDbDatabase* drawing = kovex::OpenDocument(U16((drawings / "road.dxf").string()), &error);
    kovex::ClearTranscript();
    state.ResumeTiming();
    for (const std::u16string& line : script) kovex::ScriptLines().push_back(line);
    record->LastCommandResult = 0;
    const int32_t exit = kovex::RunScript();
    state.PauseTiming();
    const bool followed = drawing && exit == 0 && record->LastCommandResult == 1;
    if (drawing) kovex::CloseDocument(drawing);
    state.ResumeTiming();
    if (!followed) {
      state.SkipWithError("the script did not drive the truck");
      break;
    }
  }
  kovex::ClearTranscript();
}
BENCHMARK(BM_FollowScriptRun)->Unit(benchmark::kMillisecond);

}  // namespace
