// Registration, identification and shut-down of the VIZ module.
#include "viz/VIZ_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "viz/VIZ_Draw.h"
#include "viz/VIZ_Visibility.h"

int32_t VIZSystemSize() { return kSystemSize; }
int32_t VIZSystemDebug() { return 0; }
int32_t GetVIZDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"VIZ", u"06:06:48", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

// Returns 1 once the slots are filled, or -1 when the binding check gives anything but 1. The
// check runs before the first store, so a refused load leaves this module's entries in the record
// unwritten.
int32_t InitialiseVIZModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (CheckModuleBinding(systemSize, version, check, record, 0, 0, u"Load Aborted:- VIZ.DLL is out of date.", u"Load Aborted:- Global data block size mismatch in VIZ") != 1) return -1;
  STORE_SLOT(record, VIZSystemSize);
  STORE_SLOT(record, VIZSystemDebug);
  STORE_SLOT(record, GetVIZDetails);
  STORE_SLOT(record, ShutDownVisability);
  STORE_SLOT(record, NewVisibilityStandard);
  STORE_SLOT(record, CopyVisibilityStandardList);
  // Frees the standard without unlinking it, so a caller holding one that is still in a list must
  // take it out first.
  STORE_SLOT(record, DropVisibilityStandard);
  STORE_SLOT(record, DropVisibilityStandardList);
  STORE_SLOT(record, TidyUpVisibilityStandardList);
  STORE_SLOT(record, NewVisibility);
  // Frees only what the record owns (texts, own standard, polylines) and leaves the record's
  // memory to the caller; the two Drop services below free the records as well.
  STORE_SLOT(record, ReleaseVisibility);
  STORE_SLOT(record, DropVisibility);
  STORE_SLOT(record, DropVisibilityList);
  STORE_SLOT(record, CloneVisibility);
  STORE_SLOT(record, GetVisibilityName);
  STORE_SLOT(record, TransformVisibility);
  // The work is done by a junction service called through its own slot, so that slot must be
  // filled by the time this is called; ProcessVisibilityGrip and ValidateVisibilityPointers depend
  // on junction slots in the same way.
  STORE_SLOT(record, CalculateVisibility);
  STORE_SLOT(record, DrawVisibilityGrips);
  STORE_SLOT(record, ProcessVisibilityGrip);
  STORE_SLOT(record, FindVisibilityStandard);
  STORE_SLOT(record, ValidateVisibilityPointers);
  STORE_SLOT(record, DrawVisibility);
  STORE_SLOT(record, RunVIZUnitTests);
  return 1;
}

int32_t ShutDownVisability() {
  // Without Settings there is nothing to notify or end, and the result is still 1.
  if (!Settings) return 1;
  NotifyShutDown(u"VIZ");
  EndModuleShutDown<slot::ShutDownVisability>(Settings, kDownVIZ);
  return 1;
}
