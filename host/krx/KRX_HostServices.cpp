#include "host/krx/KRX_HostServices.h"

#include <string>
#include <utility>

#include "CorvaldCadEntity.h"
#include "Paths.h"
#include "clay/CLAY_ModuleDetails.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Version.h"
#include "kovex/kved.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

GlobalVariables* Settings = nullptr;

namespace {

// What each stored slot held before, to put back on a refused load.
std::vector<std::pair<int32_t, SlotFn>> replacedSlots;

template <int N>
void Store(typename SlotTraits<N>::Fn service) {
  replacedSlots.emplace_back(N, *SlotCell(Settings, N));
  StoreSlot<N>(Settings, service);
}
// Stores the host service _imp<name> into the slot of that name.
#define STORE_HOST_SERVICE(name) Store<slot::name>(_imp##name)

}  // namespace

int32_t _impDisplayCADText(const char16_t* text) {
  if (!text) return -1;
  kvutPrintf(text);
  return 1;
}

// The host's status line is a line of the transcript here.
int32_t _impDisplayCADStatus(int32_t, const char16_t* text) {
  if (!text) return -1;
  kvutPrintf(u"Status: ");
  kvutPrintf(text);
  kvutPrintf(u"\n");
  return 1;
}

int32_t _impFlushCADGraphics() { return 1; }
int32_t _impHOSTKRXSystemSize() { return kSystemSize; }
int32_t _impHOSTKRXSystemDebug() { return 0; }

int32_t _impGetHOSTKRXDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                              int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                              char16_t* buildDate, char16_t* buildTime, char16_t* location) {
  return FillModuleDetailsOf({Settings ? Settings->HostDescription : u"", 250, u"06:08:41",
                              Settings ? Settings->ModulePath : u""},
                             name, versionMain, versionSub, versionBuild, beta, size, debug, svnDetails, buildDate,
                             buildTime, location);
}

std::vector<int32_t>& UndoSubCommandMarks() {
  static std::vector<int32_t> marks;
  return marks;
}

// The undo mark of a sub-command: recorded in order (the console keeps no
// undo of its own).
int32_t _impMarkSubCommandForUndo(int32_t code) {
  if (UndoSubCommandMarks().size() < 4096) UndoSubCommandMarks().push_back(code);
  return 1;
}

// A copy of a path object: a new path in the same drawing with the source's
// sections, its own vehicle, and a new number when asked. Other kinds are not
// copied here.
int32_t _impCopyCorvaldCadEntity(CorvaldCadEntity** copy, CorvaldCadEntity* object, int32_t newNumber) {
  if (!copy) return -1;
  *copy = nullptr;
  if (!object || object->Header.StructID != kStructIdPathHeader) return -1;
  PathHeader* path = nullptr;
  if (CreatePath(0, 0, 0.0, 0, object->HostData.DrawingSettings, &path) != 1 || !path) return -1;
  if (ClonePathData(path, reinterpret_cast<PathHeader*>(object), 1, 0, newNumber) != 1) {
    DropPath(&path);
    return -1;
  }
  *copy = reinterpret_cast<CorvaldCadEntity*>(path);
  return 1;
}

void RegisterHostExportedFunctions() {
  if (!Settings) return;
  replacedSlots.clear();
  STORE_HOST_SERVICE(DisplayCADText);
  STORE_HOST_SERVICE(HOSTKRXSystemSize);
  STORE_HOST_SERVICE(HOSTKRXSystemDebug);
  STORE_HOST_SERVICE(GetHOSTKRXDetails);
  STORE_HOST_SERVICE(FlushCADGraphics);
  STORE_HOST_SERVICE(DisplayCADStatus);
  STORE_HOST_SERVICE(MarkSubCommandForUndo);
  STORE_HOST_SERVICE(CopyCorvaldCadEntity);
}

void WithdrawHostExportedFunctions() {
  if (!Settings) return;
  for (auto it = replacedSlots.rbegin(); it != replacedSlots.rend(); ++it) {
    SlotFn* cell = SlotCell(Settings, it->first);
    if (cell) *cell = it->second;
  }
  replacedSlots.clear();
}

bool CheckForCommandLineSwitch(const std::u16string& commandLine, const std::u16string& commandSwitch) {
  if (commandSwitch.empty()) return false;
  for (size_t at = commandLine.find(commandSwitch); at != std::u16string::npos;
       at = commandLine.find(commandSwitch, at + 1)) {
    if (at == 0) return true;
    if (commandLine[at - 1] != u' ') continue;
    size_t quotes = 0;
    for (size_t i = 0; i < at; ++i) quotes += commandLine[i] == u'"';
    if (quotes % 2 == 0) return true;
  }
  return false;
}

int32_t ConfigureHost(ModuleHandle hostDllInstance, ModuleHandle cadInstance, WindowHandle cadWindow,
                      int32_t hostProductCode, int32_t hostSdk, const char16_t* hostProduct,
                      const char16_t* hostDescription, const char16_t* moduleName, const char16_t* moduleStub,
                      int32_t hostVersionMain, int32_t hostVersionSub, int32_t namedLayersOrLevelsSupported,
                      int32_t dragEditSupported, int32_t hostSupports3DAnimation, int32_t enableEventLog) {
  if (!Settings) return -1;
  GlobalVariables* g = Settings;
  g->EventLogEnabled |= enableEventLog;
  g->HostDLLInstance = hostDllInstance;
  g->CadInstance = cadInstance;
  g->CadWindow = cadWindow;
  SetVersionBlock(g);
  g->HostProductCode = hostProductCode;
  g->HostVersionMain = hostVersionMain;
  g->HostVersionSub = hostVersionSub;
  g->HostSDK = hostSdk;
  g->HostSupports3DAnimation = hostSupports3DAnimation;
  CopyText(g->HostProduct, 250, hostProduct ? hostProduct : u"");
  CopyText(g->HostDescription, 250, hostDescription ? hostDescription : u"");
  CopyText(g->ModuleName, 50, moduleName ? moduleName : u"");
  CopyText(g->ModuleStub, 50, moduleStub ? moduleStub : u"");
  const std::u16string path = platform::ModuleFileName(hostDllInstance);
  CopyText(g->ModulePath, 512, path);
  CopyText(g->ModuleFolder, 512, platform::FolderOf(path));
  g->NamedLayersOrLevelsSupported = namedLayersOrLevelsSupported;
  g->DragEditSupported = dragEditSupported;
  const std::u16string commandLine = platform::AsciiLower(platform::CommandLine());
  if (CheckForCommandLineSwitch(commandLine, u"-pl") || CheckForCommandLineSwitch(commandLine, u"/pl"))
    g->CommandLinePLSwitch = 1;
  const std::u16string executable = platform::AsciiLower(platform::HostExecutablePath());
  if (platform::FileNameOf(executable).find(u"coreconsole") != std::u16string::npos) g->ConsoleHost = 1;
  return 1;
}
