/*
 * Binds the module to the engine's global record. CheckModuleBinding stores the record in
 * Settings, then compares the size, interface version and check value it is given with this
 * build's own, and reports a mismatch by message id or, when the id is 0, by fallback text. Only
 * after those checks pass does StampVersion write this module's version into the record.
 */
#include "clay/CLAY_Version.h"

#include <algorithm>

#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "platform/module.h"

void StampVersion(GlobalVariables* g) {
  if (!g) return;
  const int32_t buildDate = GetBuildDate(kBuildDateText);
  if (g->VersionMain != kVersionMain || g->VersionSub != kVersionSub || g->VersionBuild != kVersionBuild ||
      g->Beta != kVersionBeta || g->BuildDate != buildDate)
    g->VersionDiffers = 1;
  // The parts are raised as one version, main number first: a record at 3.9 that meets a module at
  // 4.1 becomes 4.1, not 4.9.
  if (g->VersionMain < kVersionMain) {
    g->VersionMain = kVersionMain;
    g->VersionSub = kVersionSub;
    g->VersionBuild = kVersionBuild;
  } else if (g->VersionMain == kVersionMain) {
    if (g->VersionSub < kVersionSub) {
      g->VersionSub = kVersionSub;
      g->VersionBuild = kVersionBuild;
    } else if (g->VersionSub == kVersionSub) {
      g->VersionBuild = std::max(g->VersionBuild, kVersionBuild);
    }
  }
  g->Beta = std::max(g->Beta, kVersionBeta);
  g->BuildDate = std::max(g->BuildDate, buildDate);
  BuildVersionNumber(g->VersionMain, g->VersionSub, g->VersionBuild, g->Beta, 0, g->BuildDate, g->VersionText);
}

int32_t CheckModuleBinding(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record,
                           int32_t versionMessageId, int32_t checkMessageId, const char16_t* versionFallback,
                           const char16_t* checkFallback) {
  // Settings is assigned before the checks and stays assigned when they return -1.
  Settings = record;
  auto tell = [](int32_t id, const char16_t* fallback) {
    if (id)
      PrintMessageById(id, nullptr, nullptr);
    else
      DisplayCADText(fallback);
  };
  if (systemSize != kSystemSize || version > kInterfaceVersion) {
    tell(versionMessageId, versionFallback);
    return -1;
  }
  if (check != kGlobalDataCheck) {
    tell(checkMessageId, checkFallback);
    return -1;
  }
  if (!record) return -1;
  StampVersion(record);
  return 1;
}
