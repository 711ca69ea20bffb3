// The host's registry kept in a file (10,000 values saved, and loaded: at
// most 10 ms each way), a named view made current (at most 2 us) and a menu
// file of the product's size loaded and unloaded again (446 rows of macros,
// menu items and toolbar buttons: at most 20 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Times three host services: the registry's file form, setting the current view, and loading a
// menu file through script commands. Input files are generated in one temporary folder before the
// loops start, so making them is not measured. The registry, menus, editor and working database
// are shared by the whole process, so the benchmarks put back what they touched for the next one.
// Scratch creates the folder when it is absent and returns a path inside it.
std::filesystem::path Scratch(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pathora-bench-host-extras";
  std::filesystem::create_directories(folder);
  return folder / name;
}

void FillRegistry() {
  // Starting from an empty registry makes the content exactly 100 keys of 100 values.
  platform::RegistryClear();
  for (int32_t k = 0; k < 100; ++k) {
    platform::RegistryKey key = 0;
    platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser,
                              u"Software\\Bench\\Key" + platform::Utf8ToUtf16(std::to_string(k)), true, &key);
    for (int32_t v = 0; v < 100; ++v) {
      const std::u16string name = u"Value" + platform::Utf8ToUtf16(std::to_string(v));
      // Half the values are numbers and half strings, so both kinds are exercised. The largest
      // number is 99 * 99 = 9801.
      if (v % 2)
        platform::RegistrySetNumber(key, name, static_cast<uint32_t>(k * v));
      else
        platform::RegistrySetString(key, name, u"C:\\Program Files\\Brindel\\Pathora\\module" + name + u".dll");
    }
    platform::RegistryCloseKey(key);
  }
}

void BM_RegistrySave(benchmark::State& state) {
  FillRegistry();
  const std::u16string file = platform::Utf8ToUtf16(Scratch("registry.txt").string());
  for (auto _ : state) benchmark::DoNotOptimize(platform::RegistrySaveFile(file));
  platform::RegistryClear();
}
BENCHMARK(BM_RegistrySave)->Name("BM_RegistryRoundTrip/save")->Unit(benchmark::kMillisecond);

void BM_RegistryLoad(benchmark::State& state) {
  FillRegistry();
  const std::u16string file = platform::Utf8ToUtf16(Scratch("registry.txt").string());
  // Saves the file here, so loading does not rely on the save benchmark having run first.
  platform::RegistrySaveFile(file);
  for (auto _ : state) {
    // Each load starts from an empty registry instead of overwriting the values of the last pass;
    // the time to clear it is part of the result.
    platform::RegistryClear();
    std::u16string error;
    benchmark::DoNotOptimize(platform::RegistryLoadFile(file, &error));
  }
  platform::RegistryClear();
}
BENCHMARK(BM_RegistryLoad)->Name("BM_RegistryRoundTrip/load")->Unit(benchmark::kMillisecond);

void BM_SetCurrentView(benchmark::State& state) {
  KvDbDatabase database;
  kovex::SetWorkingDatabase(&database);
  KvDbViewTableRecord view;
  view.setCenterPoint({10, 5});
  view.setHeight(50);
  view.setWidth(80);
  // A twist of 30 degrees, in radians, so that the view is not simply aligned with the axes.
  view.setViewTwist(std::numbers::pi / 6);
  for (auto _ : state) benchmark::DoNotOptimize(kvedSetCurrentView(&view));
  // Detaches the local database before it is destroyed.
  kovex::SetWorkingDatabase(nullptr);
}
BENCHMARK(BM_SetCurrentView)->Unit(benchmark::kMicrosecond);

// A menu file of 446 rows: each a macro, a pop menu item and a toolbar
// button, as the product's writer lays them out.
std::u16string WriteMenuFile() {
  const std::filesystem::path path = Scratch("bench.cui");
  // Binary mode keeps the written \r\n pairs as they are; text mode on Windows would turn each \n
  // into another pair.
  std::ofstream out(path, std::ios::binary);
  // The first three bytes are the UTF-8 byte order mark.
  out << "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<CustSection>\r\n  <MenuGroup Name=\"BENCH\">\r\n"
      << "    <MacroGroup Name=\"BENCHMacros\">\r\n";
  // Row 7 becomes macro ID_7 with the name "Command 7". The two later loops refer to macros by
  // these ids, so the three row counts must stay equal or a reference would name no macro. The
  // escaped ampersand gives the reader an entity to decode in every row.
  for (int row = 0; row < 446; ++row)
    out << "      <MenuMacro UID=\"ID_" << row << "\">\r\n        <Macro type=\"Any\">\r\n"
        << "          <Revision MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\r\n"
        << "          <Name xlate=\"true\" UID=\"XLS_" << row << "\">Command " << row << "</Name>\r\n"
        << "          <Command>^C^C_lndcCommand" << row << " </Command>\r\n"
        << "          <HelpString xlate=\"true\" UID=\"XLS_h" << row << "\">Runs command " << row
        << " &amp; more</HelpString>\r\n"
        << "          <SmallImage Name=\"IMG16\" />\r\n          <LargeImage Name=\"IMG32\" />\r\n"
        << "        </Macro>\r\n      </MenuMacro>\r\n";
  out << "    </MacroGroup>\r\n    <MenuRoot>\r\n      <PopMenuRoot>\r\n        <PopMenu UID=\"ID_BENCH\">\r\n"
      << "          <Alias>POP1</Alias>\r\n          <Name>Bench</Name>\r\n";
  // Menu items and toolbar buttons have id prefixes of their own, so row 7 gives PMIU_7 and TBBU_7
  // beside the macro's ID_7.
  for (int row = 0; row < 446; ++row)
    out << "          <PopMenuItem IsSeparator=\"false\" UID=\"PMIU_" << row << "\"><NameRef>Command " << row
        << "</NameRef><MenuItem><MacroRef MenuMacroID=\"ID_" << row << "\" /></MenuItem></PopMenuItem>\r\n";
  out << "        </PopMenu>\r\n      </PopMenuRoot>\r\n      <ToolbarRoot>\r\n"
      << "        <Toolbar ToolbarVisible=\"show\" UID=\"TBU_1\"><Alias>TB_Bench</Alias><Name>Bench</Name>\r\n";
  for (int row = 0; row < 446; ++row)
    out << "          <ToolbarButton IsSeparator=\"false\" UID=\"TBBU_" << row << "\"><Name>Command " << row
        << "</Name><MenuItem><MacroRef MenuMacroID=\"ID_" << row << "\" /></MenuItem></ToolbarButton>\r\n";
  out << "        </Toolbar>\r\n      </ToolbarRoot>\r\n    </MenuRoot>\r\n  </MenuGroup>\r\n</CustSection>\r\n";
  // The stream is a local object and closes on return, so the file is complete by the time the
  // caller uses the path.
  return platform::Utf8ToUtf16(path.string());
}

void BM_CuiLoad(benchmark::State& state) {
  const std::u16string file = WriteMenuFile();
  kovex::ResetEditor();
  kovex::ResetMenus();
  for (auto _ : state) {
    // Four lines make one pass: the load command and its file, then the unload command and its
    // group. The group name must match the MenuGroup name in the file. Unloading within the pass
    // lets the next one load the same group afresh.
    kovex::ScriptLines().push_back(u"CUILOAD");
    kovex::ScriptLines().push_back(file);
    kovex::ScriptLines().push_back(u"CUIUNLOAD");
    kovex::ScriptLines().push_back(u"BENCH");
    // Both commands run in this one call, so the measured time covers loading and unloading
    // together.
    if (kovex::RunScript() != 0) state.SkipWithError("the menu file did not load");
  }
  kovex::ResetMenus();
  kovex::ResetEditor();
  platform::RegistryClear();
}
BENCHMARK(BM_CuiLoad)->Unit(benchmark::kMillisecond);

}  // namespace
