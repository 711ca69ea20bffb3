/*
 * Connects the extension to the engine through one shared record, Settings: it describes the host
 * in that record, puts the extension's functions into the record's slots and takes them out again
 * on withdrawal. Start-up runs in a fixed order: obtain a record, fill in the host description,
 * store the services, then decide on the banner from flags the description step has set. Stores
 * made here note a slot's earlier content in replacedSlots, and withdrawal walks that list
 * backwards. Because two extensions can write the same slots, ownership of a slot is judged by the
 * module its function address lies in. The remaining functions report details of the extension and
 * of the host program.
 */
#include "host/krx/KRX_HostServices.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "clay/CLAY_ModuleDetails.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Version.h"
#include "host/krx/KRX_Analytics.h"
#include "host/krx/KRX_Animation3d.h"
#include "host/krx/KRX_AnimationView.h"
#include "host/krx/KRX_Dispatcher.h"
#include "host/krx/KRX_Menu.h"
#include "host/krx/KRX_Module.h"
#include "host/krx/KRX_DriveLoop.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_Commands.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_EditJig.h"
#include "host/krx/KRX_Extract.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ParkingCommands.h"
#include "host/krx/KRX_PickJig.h"
#include "host/krx/KRX_Purge.h"
#include "host/krx/KRX_Reactors.h"
#include "host/krx/KRX_ProgressBar.h"
#include "host/krx/KRX_Selection.h"
#include "host/krx/KRX_TempGraphics.h"
#include "host/krx/KRX_TemplateInsert.h"
#include "host/krx/KRX_Views.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Profiles.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/dialogs.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"

// Null until a record is bound; InitializeHost allocates one when there is none. The slot
// functions below write through this pointer, so their entry points return early while it is null.
GlobalVariables* Settings = nullptr;

namespace {

// What each stored slot held before, to put back when the services are
// withdrawn.
std::vector<std::pair<int32_t, SlotFn>> replacedSlots;

// N is fixed at compile time, so the compiler checks the service against the signature of exactly
// that slot. Settings must be bound before the call; RegisterHostExportedFunctions checks this
// once for all the stores it makes.
template <int N>
void Store(typename SlotTraits<N>::Fn service) {
  // The old content has to be read before StoreSlot overwrites it. If a slot is stored twice, the
  // second entry records this module's own first service, and the first entry still holds the
  // foreign one.
  replacedSlots.emplace_back(N, *SlotCell(Settings, N));
  StoreSlot<N>(Settings, service);
}
// Stores the host service _imp<name> into the slot of that name.
#define STORE_HOST_SERVICE(name) Store<slot::name>(_imp##name)

}  // namespace

// The size and debug values this layer gives for itself. _impGetHOSTKRXDetails does not report
// them; it asks HOSTSystemSize and HOSTSystemDebug instead.
int32_t _impHOSTKRXSystemSize() { return kSystemSize; }
int32_t _impHOSTKRXSystemDebug() { return 0; }

// Also answers before a record is bound: the description and the module path are then passed as
// empty texts, while the build time still comes from ThisExtension.
int32_t _impGetHOSTKRXDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                              int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                              char16_t* buildDate, char16_t* buildTime, char16_t* location) {
  const int32_t hostSize = HOSTSystemSize();
  const int32_t hostDebug = HOSTSystemDebug();
  const int32_t result = FillModuleDetailsOf({Settings ? Settings->HostDescription : u"", 250, ThisExtension().BuildTime,
                                              Settings ? Settings->ModulePath : u""},
                                             name, versionMain, versionSub, versionBuild, beta, size, debug,
                                             svnDetails, buildDate, buildTime, location);
  // The size and debug values are those of the object enabler's host layer.
  if (size) *size = hostSize;
  // Must follow FillModuleDetailsOf, which is handed the same pointers, so that these values are
  // the ones the caller receives. Either pointer may be null.
  if (debug) *debug = hostDebug;
  return result;
}

// Overwrites the two version fields that ConfigureHost fills from its arguments, so whichever of
// the two runs last decides them: after this call they read 23 and 0. The result is 1 even without
// a record, so it does not tell whether anything was written.
int32_t _impSetHostVersionAndSerialNumbers() {
  if (!Settings) return 1;
  Settings->HostVersionMain = kHostReleaseMain;
  Settings->HostVersionSub = kHostReleaseSub;
  return 1;
}

int32_t _impInitializeCommands() { return RegisterCommands(); }

// Expects lower-case input, since both the marker and the letter are compared with lower-case
// characters. Worked through: "kovex-e101" gives 5 x 10,000 + 101 = 50101, "kovex-409" gives 409,
// and "kovex-c" without digits gives 30000.
int32_t HostVariantCode(const std::u16string& lowerDetails) {
  // Only the first marker counts, even when no letter or digit follows it; the result is then 0.
  const size_t at = lowerDetails.find(u"kovex-");
  if (at == std::u16string::npos) return 0;
  // Skips the six characters of "kovex-". The marker may end the text, so each later read checks i
  // against the size first.
  size_t i = at + 6;
  // Kept in 64 bits so that the sum can pass the 32-bit limit and be noticed, instead of
  // overflowing before the test in the loop.
  int64_t code = 0;
  if (i < lowerDetails.size() && lowerDetails[i] >= u'a' && lowerDetails[i] <= u'z') {
    code = static_cast<int64_t>(lowerDetails[i] - u'a' + 1) * 10000;
    ++i;
  }
  int64_t number = 0;
  for (; i < lowerDetails.size() && lowerDetails[i] >= u'0' && lowerDetails[i] <= u'9'; ++i) {
    // The range test runs after every digit, so number stays far below the 64-bit limit however
    // many digits follow.
    number = number * 10 + (lowerDetails[i] - u'0');
    // A number too long for the code is no code at all.
    if (code + number > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(code + number);
}

// Both outputs are optional, and the result is 1 in every case: a value that could not be read
// shows up as "Unknown" in the text, not as a failure code.
int32_t _impGetHOSTCADDetails(char16_t* details, int32_t* verticalCode) {
  std::u16string version = u"Unknown";
  KvEdValue value;
  // The version stays "Unknown" when the variable cannot be read or when it holds something other
  // than a text.
  if (kvedGetVar(u"KOVEXVER", value) == kKvNormal)
    if (const auto* text = std::get_if<std::u16string>(&value)) version = *text;
  const std::u16string key = kvrxProductKey();
  // The release as the installation recorded it, cut to the size of the
  // text it goes into.
  std::u16string release = u"Unknown";
  // The key is closed only inside the branch where opening it succeeded. A missing key leaves the
  // release at "Unknown".
  platform::RegistryKey product = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, key, false, &product) ==
      platform::kRegistrySuccess) {
    char16_t buffer[kHostCadDetailsChars];
    // The size is given in bytes, 2,048 for the 1,024 characters. A value too long for the buffer
    // is still used, as far as it was read; any other failure keeps "Unknown".
    const int32_t read = platform::RegistryGetString(product, u"Release", buffer, sizeof buffer);
    if (read == platform::kRegistrySuccess || read == platform::kRegistryMoreData) release = buffer;
    platform::RegistryCloseKey(product);
  }
  // The labels contain "Kovex " with a space but never "kovex-", so they cannot be mistaken for
  // the variant marker. The version and the release stand before the key, so a marker in either of
  // them would be found first.
  const std::u16string text =
      u"Kovex Version (KovexVer): " + version + u"\nKovex Release: " + release + u"\nKovex Reg Key: " + key;
  if (details) CopyText(details, kHostCadDetailsChars, text);
  // The code is read from the first 1,023 characters only, the room the details text has beside
  // its terminator, so a marker beyond that cut does not count. Lower-casing comes first because
  // HostVariantCode needs it.
  if (verticalCode) {
    *verticalCode = 0;
    *verticalCode = HostVariantCode(platform::AsciiLower(text.substr(0, kHostCadDetailsChars - 1)));
  }
  return 1;
}

namespace {

// The core extension's services: those that let the system's objects work
// in a host without the product's user interface; every other slot keeps
// what the object enabler or another module stored.
void RegisterCoreHostServices() {
  STORE_HOST_SERVICE(DisplayCADText);
  STORE_HOST_SERVICE(HOSTKRXSystemSize);
  STORE_HOST_SERVICE(HOSTKRXSystemDebug);
  STORE_HOST_SERVICE(GetHOSTKRXDetails);
  STORE_HOST_SERVICE(SetHostVersionAndSerialNumbers);
  STORE_HOST_SERVICE(GetCurrentSelectionSetPath);
  STORE_HOST_SERVICE(GetCurrentSelectionSetMultiplePaths);
  STORE_HOST_SERVICE(StartUndoBlock);
  STORE_HOST_SERVICE(EndUndoBlock);
  STORE_HOST_SERVICE(MarkSubCommandForUndo);
  STORE_HOST_SERVICE(SubCommandUndo);
  STORE_HOST_SERVICE(IsXRefDrawing);
  STORE_HOST_SERVICE(UserSelectObjectToFollow);
  STORE_HOST_SERVICE(GetBlockNamesFromDrawing);
  STORE_HOST_SERVICE(ExecuteCommandInHost);
  STORE_HOST_SERVICE(GetHOSTCADDetails);
  STORE_HOST_SERVICE(DropCurrentSelectionSet);
  STORE_HOST_SERVICE(GetCurrentSelectionSetCorvaldCadEntity);
  STORE_HOST_SERVICE(DeleteCorvaldCadEntity);
  STORE_HOST_SERVICE(ExplodeCorvaldCadEntity);
  STORE_HOST_SERVICE(CopyCorvaldCadEntity);
  STORE_HOST_SERVICE(MakeCurrentSelectionSetEqualCorvaldCadEntity);
  STORE_HOST_SERVICE(UpdateObjectsUsingStyleInDrawing);
  STORE_HOST_SERVICE(LockDrawingSettingsDocument);
  STORE_HOST_SERVICE(UnlockDrawingSettingsDocument);
  STORE_HOST_SERVICE(KovexObjectChangeReactor);
  STORE_HOST_SERVICE(ListCadObjectsOfType);
  STORE_HOST_SERVICE(PickCadObjectOfType);
  STORE_HOST_SERVICE(NameCadObjectOfType);
  STORE_HOST_SERVICE(GetDrawingExtents);
  STORE_HOST_SERVICE(SweptonPurge);
  // A junction imported by the road-design host keeps its host objects in
  // step as it would beside the interactive extension.
  STORE_HOST_SERVICE(MaintainControlledEntities);
  STORE_HOST_SERVICE(MaintainControlledSubEntity);
  // The road-design surface services only inside the road-design edition,
  // which marks itself in the host-capability word.
  if (!AmIRunningLandrix()) return;
  // Added with OR so that capability bits set earlier by others survive.
  Settings->HostFlags |= kRoadDesignHostFlags;
  Settings->RunningInLandrix = 1;
  STORE_HOST_SERVICE(RebuildSurfaces);
  STORE_HOST_SERVICE(DoSurfacesNeedRebuilding);
  STORE_HOST_SERVICE(GetProfileElevationAtPoint);
  STORE_HOST_SERVICE(ListOfAlignmentsProfiles);
  STORE_HOST_SERVICE(GetElevationProfileFromSurfaceLandrix);
  STORE_HOST_SERVICE(GetElevationProfilesFromSurfaceLandrix);
  STORE_HOST_SERVICE(GetGroundElevationsAtsPlineLandrix);
  STORE_HOST_SERVICE(GetGroundElevationAtPointLandrix);
  STORE_HOST_SERVICE(ListOfSurfacesLandrix);
  STORE_HOST_SERVICE(ExtractDrawingDetailsFromDrawing);
}

}  // namespace

// Does nothing without a record. The core extension takes the short list and returns; the
// interactive extension goes on to the full list below.
void RegisterHostExportedFunctions() {
  if (!Settings) return;
  // Drops entries of an earlier registration, so that withdrawal undoes only the stores made from
  // here on.
  replacedSlots.clear();
  // An unload before marked the services down; they are up again.
  Settings->ModuleDown[kDownHOSTKRX] = 0;
  Settings->ModuleDown[kDownHOSTLANDRIX] = 0;
  // The module-down flags above are reset for both kinds of extension, which is why this choice
  // comes after them.
  if (ThisExtension().Core) {
    RegisterCoreHostServices();
    return;
  }
  // System details.
  STORE_HOST_SERVICE(HOSTKRXSystemSize);
  STORE_HOST_SERVICE(HOSTKRXSystemDebug);
  STORE_HOST_SERVICE(GetHOSTKRXDetails);
  STORE_HOST_SERVICE(GetHOSTCADDetails);
  STORE_HOST_SERVICE(SetHostVersionAndSerialNumbers);
  // The dispatcher.
  STORE_HOST_SERVICE(PreCommandHostEnviromentCheck);
  STORE_HOST_SERVICE(ExecuteSweptonCommandInHost);
  STORE_HOST_SERVICE(CommandHandler);
  STORE_HOST_SERVICE(InitializeCommands);
  // Object operations, undo groups and host glue.
  STORE_HOST_SERVICE(DisplayCADText);
  STORE_HOST_SERVICE(FlushCADDisplayTextBuffer);
  STORE_HOST_SERVICE(FlushCADGraphics);
  STORE_HOST_SERVICE(DropCADTempGraphics);
  STORE_HOST_SERVICE(StartUndoBlock);
  STORE_HOST_SERVICE(EndUndoBlock);
  STORE_HOST_SERVICE(MarkSubCommandForUndo);
  STORE_HOST_SERVICE(SubCommandUndo);
  STORE_HOST_SERVICE(DisplayCADStatus);
  STORE_HOST_SERVICE(GetHostDocumentWindow);
  STORE_HOST_SERVICE(GetHostCadViewDetails);
  STORE_HOST_SERVICE(DeleteCorvaldCadEntity);
  STORE_HOST_SERVICE(ExplodeCorvaldCadEntity);
  STORE_HOST_SERVICE(CopyCorvaldCadEntity);
  STORE_HOST_SERVICE(DebugExplodesPLineIntoDrawing);
  STORE_HOST_SERVICE(RegenCADGraphics);
  STORE_HOST_SERVICE(FlushCADTempGraphics);
  STORE_HOST_SERVICE(InitalizeHostProgressBarFromResourceId);
  STORE_HOST_SERVICE(InitalizeHostProgressBar);
  STORE_HOST_SERVICE(UpdateHostProgressBar);
  STORE_HOST_SERVICE(CloseHostProgressBar);
  // Help of the command table.
  Store<slot::KovexHtmlHelp>(_impHtmlHelp);
  // Selection and input.
  STORE_HOST_SERVICE(GetCurrentSelectionSetPath);
  STORE_HOST_SERVICE(GetCurrentSelectionSetMultiplePaths);
  STORE_HOST_SERVICE(UserSelectObjectToFollow);
  STORE_HOST_SERVICE(DropCurrentSelectionSet);
  STORE_HOST_SERVICE(GetCurrentSelectionSetCorvaldCadEntity);
  STORE_HOST_SERVICE(MakeCurrentSelectionSetEqualCorvaldCadEntity);
  // The drive command and the document services.
  STORE_HOST_SERVICE(DriveCommand);
  STORE_HOST_SERVICE(DriveVehicle);
  // Picks of a path's points.
  STORE_HOST_SERVICE(SelectPathPoint);
  STORE_HOST_SERVICE(SelectProfilePoint);
  // Path edits.
  STORE_HOST_SERVICE(EditPathCommand);
  STORE_HOST_SERVICE(StartInteractiveCommandInHost);
  STORE_HOST_SERVICE(UpdateObjectsUsingStyleInDrawing);
  // The parking-row commands.
  STORE_HOST_SERVICE(StartInteractiveParkingRowCommandInHost);
  STORE_HOST_SERVICE(SaveParkingRowToDrawing);
  STORE_HOST_SERVICE(ExecuteCommandInHost);
  STORE_HOST_SERVICE(LockDrawingSettingsDocument);
  STORE_HOST_SERVICE(UnlockDrawingSettingsDocument);
  // Views, temporary graphics and drawing queries.
  STORE_HOST_SERVICE(Zoom);
  STORE_HOST_SERVICE(GetCADView);
  STORE_HOST_SERVICE(SaveCADSActualViewSettings);
  STORE_HOST_SERVICE(RestoreCADSActualViewSettings);
  STORE_HOST_SERVICE(HighlightPathPosition);
  STORE_HOST_SERVICE(GetDrawingExtents);
  STORE_HOST_SERVICE(GetBlockNamesFromDrawing);
  STORE_HOST_SERVICE(IsXRefDrawing);
  STORE_HOST_SERVICE(FindOldSweptonVehicles);
  STORE_HOST_SERVICE(ImportOldSweptonVehicle);
  STORE_HOST_SERVICE(SweptonPurge);
  // The object-change service of the reactors.
  STORE_HOST_SERVICE(KovexObjectChangeReactor);
  // Drawing extraction.
  STORE_HOST_SERVICE(ExtractDataFromBlock);
  STORE_HOST_SERVICE(ExtractDataFromDrawing);
  STORE_HOST_SERVICE(ReleaseExtractedData);
  STORE_HOST_SERVICE(ExtractDataFromDrawingFile);
  STORE_HOST_SERVICE(ExtractLayersFromDrawingFile);
  STORE_HOST_SERVICE(OpenDrawingFileForDataExtraction);
  STORE_HOST_SERVICE(CloseDrawingFileAfterDataExtraction);
  STORE_HOST_SERVICE(ReadDrawingFile);
  // The menu, the toolbar and the ribbon.
  STORE_HOST_SERVICE(LoadCADMenu);
  STORE_HOST_SERVICE(UnLoadCADMenu);
  STORE_HOST_SERVICE(ShowSweptonToolBar);
  STORE_HOST_SERVICE(ShowSweptonRibbon);
  // Usage analytics: a registration refused before is asked again after a
  // new load.
  ResetDesktopAnalytics();
  STORE_HOST_SERVICE(StartupDesktopAnalytics);
  STORE_HOST_SERVICE(ShutdownDesktopAnalytics);
  STORE_HOST_SERVICE(LogDesktopAnalyticsWayPoint);
  STORE_HOST_SERVICE(LogDesktopAnalyticsCommandStart);
  STORE_HOST_SERVICE(LogDesktopAnalyticsCommandEnd);
  // Turning-template insertion.
  STORE_HOST_SERVICE(InsertTemplateDwgBlockIntoDrawing);
  // Animation views and cameras.
  STORE_HOST_SERVICE(SaveBaseAndCalculateDefaultViewValues);
  STORE_HOST_SERVICE(RestoreBaseView);
  STORE_HOST_SERVICE(ViewExists);
  STORE_HOST_SERVICE(SetDriversEyeView);
  STORE_HOST_SERVICE(SetCameraView);
  STORE_HOST_SERVICE(SetCameraViewForVisibility);
  STORE_HOST_SERVICE(SetAnimationView);
  STORE_HOST_SERVICE(NewAnimationView);
  STORE_HOST_SERVICE(CalculateDefaultViewValues);
  // The 3D vehicle model, its frames and layers.
  STORE_HOST_SERVICE(Drop3dAnimatedPath);
  STORE_HOST_SERVICE(DrawOrMove3dAnimatedPath);
  STORE_HOST_SERVICE(HideAnimatedPathLayers);
  STORE_HOST_SERVICE(RestoreAnimatedPathLayers);
  STORE_HOST_SERVICE(StartAnimationFrame);
  STORE_HOST_SERVICE(FinishAnimationFrame);
  STORE_HOST_SERVICE(CreateRestoreAnimationLayer);
  // The road-design host's access; its edition marks itself in the
  // host-capability word.
  RegisterLandrixHostServices();
  // The maintenance of the host objects a junction controls.
  STORE_HOST_SERVICE(MaintainControlledEntities);
  STORE_HOST_SERVICE(MaintainControlledSubEntity);
}

namespace {

// Looks up the module by the address of a function compiled into it, so the answer is right for
// whichever extension this code is linked into, without relying on a name kept in the record.
std::u16string OwnModule() {
  return platform::ModulePathOfAddress(reinterpret_cast<const void*>(&RegisterHostExportedFunctions));
}

// Whether a service lies in this module.
bool IsOwnService(SlotFn service, const std::u16string& own) {
  // An empty slot is not owned. Comparing module paths instead of function pointers recognises any
  // function of this module, not just the one recorded for that slot.
  return service && platform::ModulePathOfAddress(reinterpret_cast<const void*>(service)) == own;
}

}  // namespace

// Has to run while this module is still loaded and the record is bound. A slot is touched only if
// registration noted it and its present function still lies in this module.
void WithdrawHostExportedFunctions() {
  if (!Settings) return;
  // Both extensions store into the same slots: a slot that another
  // extension took over since keeps that extension's service, and what a
  // slot held before is put back only while its module is still loaded.
  const std::u16string own = OwnModule();
  // Backwards, so that a slot stored twice unwinds properly: the later entry puts back this
  // module's first service, which still counts as its own, and the earlier entry then restores
  // what was there before registration.
  for (auto it = replacedSlots.rbegin(); it != replacedSlots.rend(); ++it) {
    SlotFn* cell = SlotCell(Settings, it->first);
    if (!cell || !IsOwnService(*cell, own)) continue;
    // A function whose address no longer belongs to a loaded module gives an empty path; the slot
    // is then set to null, because calling the old address would jump into released code. A slot
    // that was null before becomes null again.
    const SlotFn before = it->second;
    *cell = before && platform::ModulePathOfAddress(reinterpret_cast<const void*>(before)).empty() ? nullptr : before;
  }
  // With the list empty, a second withdrawal changes nothing.
  replacedSlots.clear();
}

// Compares the modules behind a few sample slots with this module and with the object enabler,
// whose path is taken from the function in the HOSTSystemSize slot. A function from any third
// loaded module means another extension is still serving the record.
bool OtherExtensionServicesRemain() {
  if (!Settings) return false;
  const std::u16string own = OwnModule();
  const std::u16string objectEnabler = platform::ModulePathOfAddress(reinterpret_cast<const void*>(
      SlotCell(Settings, slot::HOSTSystemSize) ? *SlotCell(Settings, slot::HOSTSystemSize) : nullptr));
  // These four slots are written by both the core and the interactive registration, so either kind
  // of extension can be recognised by them.
  for (int32_t n : {slot::DisplayCADText, slot::GetHOSTKRXDetails, slot::DeleteCorvaldCadEntity,
                    slot::HOSTKRXSystemSize}) {
    const SlotFn service = *SlotCell(Settings, n);
    if (!service) continue;
    const std::u16string module = platform::ModulePathOfAddress(reinterpret_cast<const void*>(service));
    // An empty path means the address lies in no loaded module, so a leftover pointer is not taken
    // for a living extension.
    if (!module.empty() && module != own && module != objectEnabler) return true;
  }
  return false;
}

// The comparison is case-sensitive, so ConfigureHost lower-cases the command line first. A match
// counts at the very start, or after a space with an even number of quotation marks before it.
bool CheckForCommandLineSwitch(const std::u16string& commandLine, const std::u16string& commandSwitch) {
  // An empty text would be found at position 0 and reported as present.
  if (commandSwitch.empty()) return false;
  // A rejected match does not end the search: it resumes one character further on, so a quoted
  // occurrence cannot hide a real switch later in the line.
  for (size_t at = commandLine.find(commandSwitch); at != std::u16string::npos;
       at = commandLine.find(commandSwitch, at + 1)) {
    if (at == 0) return true;
    if (commandLine[at - 1] != u' ') continue;
    // In app "a -pl b" one quotation mark precedes the match, so it lies inside an argument and is
    // passed over. In app "a b" -pl two precede it, the quotes are closed, and the switch counts.
    size_t quotes = 0;
    for (size_t i = 0; i < at; ++i) quotes += commandLine[i] == u'"';
    if (quotes % 2 == 0) return true;
  }
  return false;
}

// Needs a bound record and returns -1 without one. It may be run again on the same record: most
// fields are overwritten, but the event log, the command-line switch and the console flag are only
// ever switched on here.
int32_t ConfigureHost(ModuleHandle hostDllInstance, ModuleHandle cadInstance, WindowHandle cadWindow,
                      int32_t hostProductCode, int32_t hostSdk, const char16_t* hostProduct,
                      const char16_t* hostDescription, const char16_t* moduleName, const char16_t* moduleStub,
                      int32_t hostVersionMain, int32_t hostVersionSub, int32_t namedLayersOrLevelsSupported,
                      int32_t dragEditSupported, int32_t hostSupports3DAnimation, int32_t enableEventLog) {
  if (!Settings) return -1;
  GlobalVariables* g = Settings;
  // OR keeps logging on when it was enabled before and this caller passes 0.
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
  // Null texts are stored as empty ones. The number passed with each copy is the room in that
  // field and has to match its declaration in the record.
  CopyText(g->HostProduct, 250, hostProduct ? hostProduct : u"");
  CopyText(g->HostDescription, 250, hostDescription ? hostDescription : u"");
  CopyText(g->ModuleName, 50, moduleName ? moduleName : u"");
  CopyText(g->ModuleStub, 50, moduleStub ? moduleStub : u"");
  // Path and folder come from the module handle, not from the moduleName argument, so they name
  // the file that was actually loaded.
  const std::u16string path = platform::ModuleFileName(hostDllInstance);
  CopyText(g->ModulePath, 512, path);
  CopyText(g->ModuleFolder, 512, platform::FolderOf(path));
  g->NamedLayersOrLevelsSupported = namedLayersOrLevelsSupported;
  g->DragEditSupported = dragEditSupported;
  // Lower-cased so that "-PL" and "/PL" are recognised as well.
  const std::u16string commandLine = platform::AsciiLower(platform::CommandLine());
  if (CheckForCommandLineSwitch(commandLine, u"-pl") || CheckForCommandLineSwitch(commandLine, u"/pl"))
    g->CommandLinePLSwitch = 1;
  const std::u16string executable = platform::AsciiLower(platform::HostExecutablePath());
  // Only the file name is searched, so a folder called "coreconsole" does not turn an ordinary
  // host into a console one.
  if (platform::FileNameOf(executable).find(u"coreconsole") != std::u16string::npos) g->ConsoleHost = 1;
  return 1;
}

int32_t InitializeHost(ModuleHandle cadInstance, WindowHandle cadWindow, int32_t hostProductCode, int32_t hostSdk,
                       const char16_t* hostProduct, const char16_t* hostDescription, const char16_t* moduleName,
                       const char16_t* moduleStub, int32_t hostVersionMain, int32_t hostVersionSub,
                       int32_t namedLayersOrLevelsSupported, int32_t dragEditSupported,
                       int32_t hostSupports3DAnimation, int32_t enableEventLog) {
  // A record that is already bound is kept and merely configured again; its other contents stay.
  if (!Settings) {
    // A record of this build's own size: every module compiles the same
    // declaration, so this is the size that they all read and write.
    Settings = static_cast<GlobalVariables*>(std::calloc(1, sizeof(GlobalVariables)));
    // Without a record there is nowhere to store services, so the failure is reported both in a
    // message box and on the host's command line, and start-up stops before any slot is touched.
    if (!Settings) {
      platform::ShowMessageBox(cadWindow, u"Load fail: Settings malloc failed", GetProductTitle(0), platform::MB_OK);
      kvutPrintf(u"Load Failed: Out of MEMORY");
      return -1;
    }
  }
  // The result needs no test, since -1 is returned only without a record and one exists by now.
  // The handle is looked up by module name, and the module's path is then derived from it.
  ConfigureHost(kvrxDynamicLinker()->getModuleHandle(moduleName ? moduleName : u""), cadInstance, cadWindow,
                hostProductCode, hostSdk, hostProduct, hostDescription, moduleName, moduleStub, hostVersionMain,
                hostVersionSub, namedLayersOrLevelsSupported, dragEditSupported, hostSupports3DAnimation,
                enableEventLog);
  // Comes after the description, so the services go into a record that already describes the host.
  RegisterHostExportedFunctions();
  // The banner is left out in a console host, with the command-line switch set, or in run mode 1.
  // The first two flags are set by ConfigureHost, so this test cannot move above it.
  if (!Settings->ConsoleHost && !Settings->CommandLinePLSwitch && Settings->RunMode != 1)
    DisplayCADResourceIDText(218);
  return 1;
}

// Without a record there is nothing to shut down, and that counts as success. The version text is
// emptied before ShutDown, so the engine's shut-down already finds it blank. The host services are
// not withdrawn here; that is the task of WithdrawHostExportedFunctions.
int32_t ShutDownHost() {
  if (!Settings) return 1;
  Settings->VersionText[0] = u'\0';
  ShutDown();
  return 1;
}
