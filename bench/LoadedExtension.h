#pragma once
// The extension and the object enabler loaded once for a benchmark program,
// as the host loads them (the event log off), over a root that holds the
// example vehicles; and the drive the path benchmarks start from. The
// program defines PATHORA_BIN_DIR and PATHORA_EXAMPLE_ROOT.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GlobalVariables.h"
#include "Slots.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"

namespace loaded_extension {

inline const std::filesystem::path kBin = PATHORA_BIN_DIR;
inline const std::filesystem::path kExampleRoot = PATHORA_EXAMPLE_ROOT;
inline constexpr char kLibraryFolder[] = "ProgramData/Brindel/Pathora 2019/Library";

class LoadedExtension {
 public:
  LoadedExtension() {
    using testing_support::U16;
    services_.hostPath = u"/opt/kovex/bin/kovex";
    std::filesystem::create_directories(root_.path() / kLibraryFolder);
    std::filesystem::copy_file(kExampleRoot / kLibraryFolder / "Example Vehicles.KTL",
                               root_.path() / kLibraryFolder / "Example Vehicles.KTL");
    platform::SetKnownFolderRoot(U16(root_.path().string()));
    kovex::ResetEditor();
    kovex::WriteInstallationRegistry(U16(kBin.string()));
    loaded_ = kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), false);
    if (GlobalVariables* record = Record()) record->EventLogEnabled = 0;
  }
  ~LoadedExtension() {
    if (loaded_) kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false);
    kovex::ResetEditor();
  }
  LoadedExtension(const LoadedExtension&) = delete;
  LoadedExtension& operator=(const LoadedExtension&) = delete;
  bool loaded() const { return loaded_ && Record(); }

  // The record of the loaded object enabler.
  static GlobalVariables* Record() {
    void* module = kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx");
    auto bind = module ? reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**)>(
                             platform::FindExport(module, "DLLSettingsPointer"))
                       : nullptr;
    GlobalVariables* record = nullptr;
    return bind && bind(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &record) == 1 ? record : nullptr;
  }

 private:
  testing_support::FakeServices services_;
  testing_support::TempDir root_;
  bool loaded_ = false;
};

inline LoadedExtension& Extension() {
  static LoadedExtension extension;
  return extension;
}

// A service of the loaded modules through the record's table.
template <int N, typename... Args>
auto Service(Args... args) {
  auto fn = reinterpret_cast<typename SlotTraits<N>::Fn>(*SlotCell(LoadedExtension::Record(), N));
  return fn(args...);
}

inline std::u16string Number(double value) { return testing_support::U16(std::to_string(static_cast<int>(value))); }

inline void Queue(const std::vector<std::u16string>& lines) {
  for (const std::u16string& line : lines) kovex::ScriptLines().push_back(line);
}

// A new drawing with the articulated vehicle driven from (0,0) east to
// (500,0) in clicks 50 m apart; false when the drive did not run.
inline bool DrivenDrawing(KvDbDatabase** drawing) {
  *drawing = kovex::NewDocument();
  std::vector<std::u16string> script = {u"DriveAuto", u"Articulated 21 m", u"0,0", u"10,0"};
  for (int x = 50; x <= 500; x += 50) script.push_back(Number(x) + u",0");
  script.push_back(u"");
  Queue(script);
  const int32_t exit = kovex::RunScript();
  kovex::ClearTranscript();
  return exit == 0 && LoadedExtension::Record()->LastCommandResult == 1;
}

}  // namespace loaded_extension
