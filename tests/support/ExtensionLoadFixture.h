#pragma once
// The interactive extension loaded as the host loads it, from the build's
// own folder: fake platform services answering for a host at a fixed path,
// a known-folder root of the test's own, a fresh editor and the installation
// entry in the registry. Each case leaves the command line, the product key,
// the unload hook, the demand-load entries, the editor and the registry as
// it found them, and unloads every module it loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GlobalVariables.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace extension_load {

inline const std::filesystem::path kBin = PATHORA_BIN_DIR;
inline const std::u16string kExtension = testing_support::U16((kBin / "swpc230_KRX.krx").string());
inline const std::u16string kObjectEnabler = testing_support::U16((kBin / "swpa230_DBX.dbx").string());

class ExtensionLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commandLine_ = platform::CommandLine();
    services_.hostPath = u"/opt/kovex/bin/kovex";
    platform::SetKnownFolderRoot(testing_support::U16((dir_.path() / "root").string()));
    kovex::ResetEditor();
    kovex::ClearTranscript();
    kovex::WriteInstallationRegistry(testing_support::U16(kBin.string()));
  }
  void TearDown() override {
    platform::SetCommandLine(commandLine_);
    kovex::SetProductKey(u"");
    kovex::SetUnloadHook(nullptr);
    kovex::ForgetDemandLoads();
    Unload();
    kovex::ResetEditor();
    platform::RegistryClear();
  }
  // Unloads the extension and the object enabler however often they were
  // loaded; the record is gone with them.
  static void Unload() {
    while (kvrxDynamicLinker()->getModuleHandle(u"swpc230_KRX.krx"))
      kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false);
    while (kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx"))
      kvrxDynamicLinker()->unloadModule(u"swpa230_DBX.dbx", false);
    Settings = nullptr;
  }

  std::u16string commandLine_;
  testing_support::FakeServices services_;
  testing_support::TempDir dir_;
};

}  // namespace extension_load
