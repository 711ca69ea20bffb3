// Reading the autoload list of 10,000 entries (six keys each) from a user
// ini of about 1 MB (target: under 200 ms; the file is parsed once, not once
// per key).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Slots.h"
#include "EngineRun.h"
#include "clay/CLAY_Autoload.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Text.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// A user ini whose autoload section lists `entries` library files.
void WriteAutoloadIni(const fs::path& file, int32_t entries) {
  std::ofstream out(file, std::ios::binary);
  out << "[Settings]\r\nEventLogEnabled=0\r\n[Autoload]\r\nAutoload_Entries=" << entries << "\r\n";
  for (int32_t i = 1; i <= entries; ++i) {
    const std::string key = "Autoload_" + std::to_string(i);
    out << key << "_CheckSum=" << 1000000 + i << "\r\n"
        << key << "_Load=1\r\n"
        << key << "_Location=" << 500 + i % 7 << "\r\n"
        << key << "_LibraryType=" << 1 + i % 4 << "\r\n"
        << key << "_Name=Depot " << i << "\r\n"
        << key << "_FileName=D:\\Lib\\Depot " << i << ".KTL\r\n";
  }
}

void BM_IniAutoloadList(benchmark::State& state) {
  testing_support::EngineRun engine;
  const fs::path ini = engine.Root() / "AUTOLOAD.INI";
  WriteAutoloadIni(ini, kMaxAutoloadEntries);
  CopyText(Settings->UserINIFile, 512, platform::Utf8ToUtf16(ini.string()));
  for (auto _ : state) {
    LoadAutoloadLibraryListFromINIFile();
    if (CountLListElements(&Settings->AutoloadLibraries) != kMaxAutoloadEntries) state.SkipWithError("not read");
  }
  ReleaseAutoloadLibraryList();
  state.counters["ini bytes"] = static_cast<double>(fs::file_size(ini));
}
BENCHMARK(BM_IniAutoloadList)->Unit(benchmark::kMillisecond);

}  // namespace
