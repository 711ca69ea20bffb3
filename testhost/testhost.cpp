// testhost.krx: the outside test host of the engine's self-tests. It is no
// part of the product: loaded into the console with "-l testhost", it loads
// the object enabler through the host's module loader, binds its record and
// registers the command "ORVUnitTests", which asks for the output
// sub-folder (empty for none) and the options and runs the self-tests.
#include <string>

#include "GlobalVariables.h"
#include "Slots.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/text.h"

GlobalVariables* Settings = nullptr;

namespace {

constexpr char16_t kObjectEnabler[] = u"swpa230_DBX.dbx";
constexpr char16_t kCommandGroup[] = u"ORV_TESTHOST";
constexpr char16_t kCommandName[] = u"ORVUnitTests";

std::u16string OwnModulePath() {
  return platform::ModulePathOfAddress(reinterpret_cast<const void*>(&OwnModulePath));
}

void RunUnitTestsCommand() {
  std::u16string subFolder, options;
  if (kvedGetString(1, u"Output sub-folder <none>: ", subFolder) != kKvNormal) return;
  if (kvedGetString(1, u"Options: ", options) != kKvNormal) return;
  const int32_t result = RunORVEngineUnitTests(subFolder.c_str(), options.c_str());
  kvutPrintf(u"RunORVEngineUnitTests: " + platform::Utf8ToUtf16(std::to_string(result)) + u"\n");
}

class TestHostApp : public KvRxKrxApp {
 public:
  AppRetCode On_kInitAppMsg(void* packet) override {
    if (const AppRetCode base = KvRxKrxApp::On_kInitAppMsg(packet); base != kRetOK) return base;
    if (!kvrxDynamicLinker()->loadModule(platform::FolderOf(OwnModulePath()) + kObjectEnabler, false)) {
      kvutPrintf(u"testhost: swpa230_DBX failed to load\n");
      return kRetError;
    }
    void* objectEnabler = kvrxDynamicLinker()->getModuleHandle(kObjectEnabler);
    using DLLSettingsPointerFn = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**);
    auto bind = objectEnabler ? reinterpret_cast<DLLSettingsPointerFn>(
                                    kvrxDynamicLinker()->getSymbolAddress(objectEnabler, "DLLSettingsPointer"))
                              : nullptr;
    if (!bind || bind(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &Settings) != 1) {
      kvutPrintf(u"testhost: swpa230_DBX could not be bound\n");
      Settings = nullptr;
      kvrxDynamicLinker()->unloadModule(kObjectEnabler, false);
      return kRetError;
    }
    kvedAddCommand(kCommandGroup, kCommandName, kCommandName, 0, RunUnitTestsCommand);
    return kRetOK;
  }

  AppRetCode On_kUnloadAppMsg(void* packet) override {
    const AppRetCode result = KvRxKrxApp::On_kUnloadAppMsg(packet);
    kvedRemoveGroup(kCommandGroup);
    Settings = nullptr;
    kvrxDynamicLinker()->unloadModule(kObjectEnabler, false);
    return result;
  }
};

TestHostApp theApp;

}  // namespace

KOVEX_EXPORT int32_t kvrxEntryPoint(int32_t message, void* packet) {
  return kvrxDispatchAppMessage(theApp, message, packet);
}

KOVEX_EXPORT int32_t kvrxGetApiVersion() { return 23; }
