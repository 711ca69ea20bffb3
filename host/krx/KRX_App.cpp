// The interactive extension's application object: it binds the engine of the
// object enabler at load and withdraws at unload.
#include <algorithm>
#include <iterator>
#include <string>

#include "host/krx/KRX_Commands.h"
#include "host/krx/KRX_HostServices.h"
#include "host/krx/KRX_Module.h"
#include "host/krx/KRX_Reactors.h"
#include "host/landrix/net/LANDRIX_FeatureLineCodes.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/dialogs.h"
#include "platform/fileversion.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace {

constexpr char16_t kObjectEnabler[] = u"swpa230_DBX.dbx";
constexpr int32_t kBannerMessage = 218;
// Siblings of the product that must share our major and minor version.
const char16_t* const kSiblings[] = {u"swpa230_DBX.dbx", u"swpc230_KRX.dll", u"swpa230_KRX.krx",
                                     u"swpc230_CRX.dll", u"ui.dll"};

std::u16string OwnModulePath() {
  return platform::ModulePathOfAddress(reinterpret_cast<const void*>(&OwnModulePath));
}

// A refusal is told in a box over the host's main window: before the record
// is bound there is no window of the record to own it.
void LoadFailBox(const char16_t* text) {
  platform::ShowMessageBox(kvedGetMainWindow(), text, GetProductTitle(0), platform::MB_OK);
}

class CLdx181_KRXApp : public KvRxKrxApp {
 public:
  AppRetCode On_kInitAppMsg(void* packet) override {
    if (const AppRetCode base = KvRxKrxApp::On_kInitAppMsg(packet); base != kRetOK) return base;

    const std::u16string own = OwnModulePath();
    if (platform::SiblingVersionDiffers(own, kSiblings)) {
      kvutPrintf(u"Brindel Pathora failed to load as the object enabler is a different version.\n");
      kvutPrintf(u"Please update Brindel Pathora to the latest service pack.\n");
      return kRetError;
    }

    if (!kvrxDynamicLinker()->loadModule(platform::FolderOf(own) + kObjectEnabler, false)) {
      LoadFailBox(u"swpa230_DBX failed to load");
      return kRetError;
    }
    void* objectEnabler = kvrxDynamicLinker()->getModuleHandle(kObjectEnabler);
    if (!objectEnabler) {
      LoadFailBox(u"swpa230_DBX not found");
      return kRetError;
    }
    using DLLSettingsPointerFn = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**);
    auto bind = reinterpret_cast<DLLSettingsPointerFn>(
        kvrxDynamicLinker()->getSymbolAddress(objectEnabler, "DLLSettingsPointer"));
    if (!bind) {
      LoadFailBox(u"Load fail: DLLSettingsPointerFunction not found");
      return kRetError;
    }
    if (bind(_impHOSTKRXSystemSize(), kInterfaceVersion, kGlobalDataCheck, &Settings) != 1) {
      LoadFailBox(u"swpa230_DBX failed to initalize");
      return kRetError;
    }

    // From here on the record holds services of this module: a refused load
    // puts back what it replaced, so that no slot points into a module the
    // host is about to release.
    const GlobalVariables before = *Settings;
    RegisterHostExportedFunctions();
    if (Settings->RunMode == 1) Settings->RunMode = 0;
    ConfigureHost(GetModuleInstance(), nullptr, kvedGetMainWindow(), 1, 3, u"Brindel Landrix",
                  u"Brindel Landrix 2019", u"swpc230_KRX.krx", u"swpc230", kHostReleaseMain, kHostReleaseSub, 1, 1,
                  1, 0);
    if (LoadUIModule() != 1) {
      WithdrawHostExportedFunctions();
      RestoreHostDescription(before);
      LoadFailBox(u"UI failed to initalize");
      return kRetError;
    }

    // Neither the commands, the feature-line codes nor the reactor stop a
    // load.
    RegisterCommands();
    LoadLocalizedFeatureLineCodes();
    AddDocReactor();
    // The core extension has no user interface: no banner, no ribbon, in
    // any host.
    if (ThisExtension().Core) return kRetOK;
    if (!Settings->ConsoleHost) DisplayCADResourceIDText(kBannerMessage);
    // The ribbon command runs as soon as the host is idle.
    if (Settings->ShowRibbonAtStart && !Settings->ConsoleHost)
      kvedQueueExpr(u"(command \"_lndcShowPathoraRibbon\") ");
    return kRetOK;
  }

  AppRetCode On_kUnloadAppMsg(void* packet) override {
    const bool core = ThisExtension().Core;
    if (!core) CallSlot<slot::ShutdownDesktopAnalytics, int32_t>();
    RemoveDocReactor();
    if (Settings) {
      // No slot points into this module any more. While the other
      // extension's services are still there its stubs stay up; otherwise
      // from here on every stub that reaches the extension's services
      // answers -11 (the object enabler's own stubs test another module's
      // flag).
      WithdrawHostExportedFunctions();
      const bool othersRemain = OtherExtensionServicesRemain();
      const int32_t landrixDown = Settings->ModuleDown[kDownHOSTLANDRIX];
      ShutDownLandrixAPIInterface();
      if (othersRemain) {
        Settings->ModuleDown[kDownHOSTLANDRIX] = landrixDown;
      } else {
        Settings->ModuleDown[kDownHOSTKRX] = 1;
        Settings->ModuleDown[kDownHOSTLANDRIX] = 1;
      }
    }
    const AppRetCode result = KvRxKrxApp::On_kUnloadAppMsg(packet);
    // The commands are the interactive extension's; the core extension
    // registered none and leaves that group alone.
    if (!core) kvedRemoveGroup(kCommandGroup);
    kvrxDynamicLinker()->unloadModule(kObjectEnabler, false);
    Settings = nullptr;
    return result;
  }

 private:
  // Puts back the fields that ConfigureHost wrote.
  static void RestoreHostDescription(const GlobalVariables& before) {
    GlobalVariables* g = Settings;
    g->HostDLLInstance = before.HostDLLInstance;
    g->CadInstance = before.CadInstance;
    g->CadWindow = before.CadWindow;
    g->EventLogEnabled = before.EventLogEnabled;
    g->HostProductCode = before.HostProductCode;
    g->HostSDK = before.HostSDK;
    g->HostVersionMain = before.HostVersionMain;
    g->HostVersionSub = before.HostVersionSub;
    g->HostSupports3DAnimation = before.HostSupports3DAnimation;
    g->NamedLayersOrLevelsSupported = before.NamedLayersOrLevelsSupported;
    g->DragEditSupported = before.DragEditSupported;
    g->CommandLinePLSwitch = before.CommandLinePLSwitch;
    g->ConsoleHost = before.ConsoleHost;
    g->RunMode = before.RunMode;
    std::copy(std::begin(before.HostProduct), std::end(before.HostProduct), g->HostProduct);
    std::copy(std::begin(before.HostDescription), std::end(before.HostDescription), g->HostDescription);
    std::copy(std::begin(before.ModuleName), std::end(before.ModuleName), g->ModuleName);
    std::copy(std::begin(before.ModuleStub), std::end(before.ModuleStub), g->ModuleStub);
    std::copy(std::begin(before.ModulePath), std::end(before.ModulePath), g->ModulePath);
    std::copy(std::begin(before.ModuleFolder), std::end(before.ModuleFolder), g->ModuleFolder);
  }
};

CLdx181_KRXApp theApp;

}  // namespace

KOVEX_EXPORT int32_t kvrxEntryPoint(int32_t message, void* packet) {
  return kvrxDispatchAppMessage(theApp, message, packet);
}

KOVEX_EXPORT int32_t kvrxGetApiVersion() { return 23; }
