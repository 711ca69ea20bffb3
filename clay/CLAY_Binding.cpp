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

int32_t FillModuleDetails(const char16_t* moduleName, const char16_t* buildTime, char16_t* name,
                          int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                          int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                          char16_t* buildTime16, char16_t* location) {
  if (name) CopyText(name, 50, moduleName);
  if (versionMain) *versionMain = kVersionMain;
  if (versionSub) *versionSub = kVersionSub;
  if (versionBuild) *versionBuild = kVersionBuild;
  if (beta) *beta = kVersionBeta;
  if (size) *size = kSystemSize;
  if (debug) *debug = 0;
  if (svnDetails) GetSVNDeatils(svnDetails);
  if (buildDate) CopyText(buildDate, 50, WidenBytes(kBuildDateText));
  if (buildTime16) CopyText(buildTime16, 50, buildTime);
  if (location) {
    const std::u16string path = Settings ? platform::ModuleFileName(Settings->HostDLLInstance) : u"";
    CopyText(location, 512, path);
  }
  return 1;
}

int32_t CheckModuleBinding(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record,
                           int32_t versionMessageId, int32_t checkMessageId, const char16_t* versionFallback,
                           const char16_t* checkFallback) {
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
