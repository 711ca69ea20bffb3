// Compiled into every deliverable that reports module details: the object
// enabler, the extensions and the user-interface module.
#include "clay/CLAY_ModuleDetails.h"

#include <string>

#include "clay/CLAY_Text.h"
#include "GlobalVariables.h"
#include "platform/module.h"

namespace {
// Capacity assumed for the build date and build time buffers, and for the name buffer of an engine
// module.
constexpr int32_t kShortTextChars = 50;
constexpr int32_t kLocationChars = 512;
}  // namespace

// The text is optional; a null one leaves nothing to do and still gives 1.
int32_t GetSVNDeatils(char16_t* text) {
  if (text) text[0] = u'\0';
  return 1;
}

// Every output pointer is tested on its own, so a caller passes null for what it does not want.
// The text buffers come without a size, so they must have the full capacities used here.
int32_t FillModuleDetailsOf(const ModuleDetails& module, char16_t* name, int32_t* versionMain, int32_t* versionSub,
                            int32_t* versionBuild, int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                            char16_t* buildDate, char16_t* buildTime, char16_t* location) {
  // NameChars must be positive: the cast would turn a negative count into a huge capacity.
  if (name) CopyText(name, static_cast<size_t>(module.NameChars), module.Name ? module.Name : u"");
  if (versionMain) *versionMain = kVersionMain;
  if (versionSub) *versionSub = kVersionSub;
  if (versionBuild) *versionBuild = kVersionBuild;
  if (beta) *beta = kVersionBeta;
  if (size) *size = kSystemSize;
  if (debug) *debug = 0;
  if (svnDetails) GetSVNDeatils(svnDetails);
  if (buildDate) CopyText(buildDate, kShortTextChars, WidenBytes(kBuildDateText));
  if (buildTime) CopyText(buildTime, kShortTextChars, module.BuildTime ? module.BuildTime : u"");
  if (location) {
    // A given location wins over the file of Settings->HostDLLInstance; before Settings exists the
    // text is empty.
    if (module.Location)
      CopyText(location, kLocationChars, module.Location);
    else
      CopyText(location, kLocationChars, Settings ? platform::ModuleFileName(Settings->HostDLLInstance) : u"");
  }
  return 1;
}

int32_t FillModuleDetails(const char16_t* moduleName, const char16_t* buildTime, char16_t* name,
                          int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                          int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                          char16_t* buildTime16, char16_t* location) {
  // The null location makes FillModuleDetailsOf look up the file name through Settings.
  return FillModuleDetailsOf({moduleName, kShortTextChars, buildTime, nullptr}, name, versionMain, versionSub,
                             versionBuild, beta, size, debug, svnDetails, buildDate, buildTime16, location);
}
