// The object enabler's entry point and application object.
#include <string>

#include "clay/CLAY_Main.h"
#include "host/common/HOST_Services.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/fileversion.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Executables of other firms' CAD products in whose process this module must
// not run (on Linux also matched as a bare file name).
const char16_t* const kForeignHosts[] = {u"draft",  u"powerinroads", u"powergeopak",
                                         u"moss",   u"ustation",     u"roaddesigner"};
// The CAD host and its console edition, whose siblings are version-checked.
const char16_t* const kOwnHosts[] = {u"kovex", u"kvcoreconsole"};
// Sibling modules of the product that must share our major and minor version.
const char16_t* const kSiblings[] = {u"swpc230_KRX.dll", u"swpa230_KRX.krx", u"swpc230_CRX.dll", u"ui.dll"};

// True when the lower-cased executable path names the program: "<name>.exe"
// anywhere in it, or a file name equal to the bare name.
bool PathNamesExecutable(const std::u16string& path, const std::u16string& name) {
  if (path.find(name + u".exe") != std::u16string::npos) return true;
  return platform::FileNameOf(path) == name;
}

std::u16string OwnModulePath() {
  return platform::ModulePathOfAddress(reinterpret_cast<const void*>(&OwnModulePath));
}

class CDBXApp : public KvRxDbxApp {
 public:
  AppRetCode On_kInitAppMsg(void* packet) override {
    KvRxDbxApp::On_kInitAppMsg(packet);
    const std::u16string host = platform::AsciiLower(platform::HostExecutablePath());
    for (const char16_t* name : kForeignHosts)
      if (PathNamesExecutable(host, name)) return kRetError;

    bool ownHost = false;
    for (const char16_t* name : kOwnHosts) ownHost = ownHost || PathNamesExecutable(host, name);
    if (ownHost && platform::SiblingVersionDiffers(OwnModulePath(), kSiblings)) {
      kvutPrintf(u"Brindel Pathora failed to load as the object enabler is a different version.\n");
      kvutPrintf(u"Please update Brindel Pathora to the latest service pack.\n");
      return kRetError;
    }

    if (platform::AsciiUpper(kvrxObjectDBXRegistryKey()).find(u"R23.0") == std::u16string::npos) return kRetError;

    RegisterDbxClasses();
    // A core that did not come up is not a loaded object enabler: refuse, so
    // that the host does not run a module whose services are missing.
    if (!ObjectEnablerCoreStart()()) {
      kvutPrintf(u"Brindel Pathora failed to load as its engine did not start.\n");
      UnregisterDbxClasses();
      ShutdownDbx();
      return kRetError;
    }
    return kRetOK;
  }

  AppRetCode On_kUnloadAppMsg(void*) override {
    UnregisterDbxClasses();
    return kRetOK;
  }

};

CDBXApp theApp;

// At process exit (or when the host releases the module) the engine is taken
// down while the record still exists.
struct ExitHook {
  ~ExitHook() {
    if (Settings) ShutdownDbx();
  }
} exitHook;

}  // namespace

KOVEX_EXPORT int32_t kvrxEntryPoint(int32_t message, void* packet) {
  return kvrxDispatchAppMessage(theApp, message, packet);
}

KOVEX_EXPORT int32_t kvrxGetApiVersion() { return 23; }
