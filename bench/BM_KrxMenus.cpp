// The extension's menu and its usage analytics, in process over an engine of
// the benchmark's own:
// - BM_BuildMenuFile: the whole menu item table with the user interface's
//   texts written into a file in memory (target: at most 3 ms);
// - BM_MenuCheckUnchanged: the check after a command with nothing to do:
//   icon libraries compared, the profile read from the registry, the id line
//   found in the menu file (target: at most 100 us);
// - BM_AnalyticsCommandPair: a command's start and end way points through
//   the analytics recorder (target: at most 2 us).
#include <benchmark/benchmark.h>

#include <string>

#include "EngineRun.h"
#include "analytics/bwc3.h"
#include "host/krx/KRX_Analytics.h"
#include "host/krx/KRX_Menu.h"
#include "host/krx/KRX_MenuFile.h"
#include "host/krx/KRX_MenuTable.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "ui/UI_MenuTexts.h"

namespace {

std::u16string UiText(int32_t id) {
  const char16_t* text = FindMenuText(id);
  return text ? text : u"";
}

void BM_BuildMenuFile(benchmark::State& state) {
  MenuFileSource source;
  source.Rows = kMenuTable;
  source.Text = UiText;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = MenuFileBytes(source, u"en-GB 19.01.1515 Dark", true);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildMenuFile)->Unit(benchmark::kMillisecond);

void BM_MenuCheckUnchanged(benchmark::State& state) {
  testing_support::EngineRun engine;
  if (engine.StartResult() != 1) {
    state.SkipWithError("the engine does not start");
    return;
  }
  Settings->EventLogEnabled = 0;
  kovex::ResetEditor();
  kovex::ResetMenus();
  // The first check writes and loads the menu; the next ones find it current.
  PostCommandCheckAndUpdateCADMenu(false);
  if (!kvedIsMenuGroupLoaded(u"PATHORA")) {
    state.SkipWithError("the menu does not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(PostCommandCheckAndUpdateCADMenu(false));
  kovex::ResetMenus();
  kovex::ResetEditor();
}
BENCHMARK(BM_MenuCheckUnchanged)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsCommandPair(benchmark::State& state) {
  bwc3::ResetRecorder();
  ResetDesktopAnalytics();
  int64_t pairs = 0;
  for (auto _ : state) {
    int32_t handle = -1;
    _impLogDesktopAnalyticsCommandStart(10, 1105, u"Drive", u"DriveFollow", &handle);
    _impLogDesktopAnalyticsCommandEnd(handle);
    // The recorder keeps every call: forgotten now and then, so that its
    // memory stays small.
    if (++pairs % 4096 == 0) {
      state.PauseTiming();
      bwc3::ResetRecorder();
      state.ResumeTiming();
    }
  }
  bwc3::ResetRecorder();
}
BENCHMARK(BM_AnalyticsCommandPair);

}  // namespace
