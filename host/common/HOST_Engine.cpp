// The engine of the object enabler: its modules and the core start.
#include "host/common/HOST_Engine.h"

#include <cstring>

#include "clay/CLAY_Text.h"
#include "clay/CLAY_Version.h"
#include "db/DB_Main.h"
#include "drv/DRV_Main.h"
#include "dwg/DWG_Main.h"
#include "jtn/JTN_Main.h"
#include "pbb/PBB_Main.h"
#include "prk/PRK_Main.h"
#include "rpt/RPT_Main.h"
#include "viz/VIZ_Main.h"

namespace {

// Brings the engine up in one pass: the core start clears the shared settings record, lets the
// host's callbacks fill it, then hands that record to CLAY and to each registration in the first
// table.
constexpr ModuleRegistration kStartOrder[] = {InitialiseDBModule,  InitialiseDRVModule, InitialiseDWGModule,
                                              InitialiseJTNModule, InitialisePBBModule, InitialisePRKModule,
                                              InitialiseRPTModule, InitialiseVIZModule};
// Not the reverse of the start order: DB starts first yet shuts down second to last, just before
// DWG.
constexpr ModuleShutDown kShutDownOrder[] = {ShutDownDrive,    ShutDownPBB,        ShutDownJTN,      ShutDownParking,
                                             ShutDownReports,  ShutDownVisability, ShutDownDatabase, ShutDownDWG};

}  // namespace

const EngineModules& ObjectEnablerModules() {
  static const EngineModules modules{kStartOrder, kShutDownOrder};
  return modules;
}

int32_t InitialiseCoreModules(int32_t hostProductCode, const char16_t* hostDescription,
                              void (*hostServicesRegistrar)(), void (*productDetailsCallback)()) {
  const int32_t systemSize = CLAYSystemSize();
  SetEngineModules(ObjectEnablerModules());
  Settings = StaticGlobalVariables();
  // Wipes whatever the record held, so everything stored in it must come after this line.
  std::memset(static_cast<void*>(Settings), 0, sizeof(GlobalVariables));
  if (hostServicesRegistrar) hostServicesRegistrar();
  CopyText(Settings->HostDescription, 250, hostDescription ? hostDescription : u"");
  Settings->HostProductCode = hostProductCode;
  SetVersionBlock(Settings);
  // Runs once the description, product code and version block are stored, but before any module
  // registers.
  if (productDetailsCallback) productDetailsCallback();
  GlobalVariables* record = Settings;
  if (InitialiseCLAYModule(systemSize, kInterfaceVersion, kGlobalDataCheck, record) != 1) return -1;
  // Any result but 1 ends the start; modules already registered are not shut down here.
  for (ModuleRegistration registration : ObjectEnablerModules().StartOrder)
    if (registration(systemSize, kInterfaceVersion, kGlobalDataCheck, record) != 1) return -1;
  return 1;
}
