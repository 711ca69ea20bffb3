/*
 * Starts and stops the engine around one shared record, which the global Settings points to until
 * the shut-down clears it. The start checks the caller's size, version and check value, fills the
 * record's slots with services, prepares units and line types, registers the engine modules and
 * then completes the default settings. The shut-down frees the lists that hang on the record,
 * takes the modules down and drops the pointer last. Other entry points hand the record to
 * extensions and load the user-interface module on demand.
 */
#include "clay/CLAY_Main.h"

#include "DrawingSettings.h"
#include <algorithm>
#include <cstring>
#include <vector>

#include "clay/CLAY_Autoload.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Start.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_Version.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/module.h"

// Null until InitialiseCLAYModule assigns it and again after ShutDown, so code that can run
// outside that span has to test it first.
GlobalVariables* Settings = nullptr;
bool WaitCursorEnabled = false;

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_MAIN";

// Lives for the whole process and is reached through StaticGlobalVariables; ShutDown does not free
// it but only drops the pointer in Settings.
GlobalVariables theRecord;
ShutDownObserver shutDownObserver = nullptr;

// The engine modules that the layer linking them handed over.
EngineModules engineModules;

// Fills the record's function table. It runs before PrepareClayServices and the module
// registrations, so that code reaching CLAY through the record from then on finds the services in
// place. The ShutDown slot stored here is cleared again by EndModuleShutDown at the end of
// ShutDown.
void StoreClaySlots(GlobalVariables* g) {
  STORE_SLOT(g, AllocateMemory);
  STORE_SLOT(g, ReleaseMemory);
  STORE_SLOT(g, ReleaseListMemory);
  STORE_SLOT(g, HourGlassCursorOn);
  STORE_SLOT(g, HourGlassCursorOff);
  STORE_SLOT(g, CLAYSystemSize);
  STORE_SLOT(g, CLAYSystemDebug);
  STORE_SLOT(g, GetCLAYDetails);
  STORE_SLOT(g, GetLanguageCode);
  STORE_SLOT(g, GetLanguageCodeForHelp);
  STORE_SLOT(g, GetLanguageCodeForToolbars);
  STORE_SLOT(g, GetLanguageDescription);
  STORE_SLOT(g, ShutDown);
  STORE_SLOT(g, GetUnitDescription);
  STORE_SLOT(g, GetUnitAbbreviation);
  STORE_SLOT(g, ReleaseDrawingSettings);
  STORE_SLOT(g, CopyModelSettings);
  STORE_SLOT(g, CompareModelSettings);
  STORE_SLOT(g, CopyDrawingSettings);
  STORE_SLOT(g, FormatUnitValue);
  STORE_SLOT(g, FindMatchingUnit);
  STORE_SLOT(g, FindDrawingSettings);
  STORE_SLOT(g, AllocateDrawingSettings);
  STORE_SLOT(g, FindMatchingLineType);
  STORE_SLOT(g, FindMatchingLineWeight);
  STORE_SLOT(g, FindNamedLineType);
  STORE_SLOT(g, FindStandardLineType);
  STORE_SLOT(g, GetLineTypeDescription);
  STORE_SLOT(g, ReleaseModelSettings);
  STORE_SLOT(g, CopyPathGraphics);
  STORE_SLOT(g, ReleasePathGraphics);
  STORE_SLOT(g, GetNameOfStruct);
  STORE_SLOT(g, FindUnitFromAbreviation);
  STORE_SLOT(g, SetPathGraphicsAttribTypeFlags);
  STORE_SLOT(g, AddMainReport);
  STORE_SLOT(g, CopyOldReportToMainReport);
  STORE_SLOT(g, ReleaseMainReport);
  STORE_SLOT(g, ReleaseSubReport);
  STORE_SLOT(g, CreateSubReport);
  STORE_SLOT(g, CopyReportAttribs);
  STORE_SLOT(g, QZWritePrivateProfileInt);
  STORE_SLOT(g, CopyDefaultReportColoursToInternalReport);
  STORE_SLOT(g, CopySubReport);
  STORE_SLOT(g, ReleaseShapeOutline);
  STORE_SLOT(g, AddMissingSubReports);
  STORE_SLOT(g, SetActiveGraphOrProfileReport);
  STORE_SLOT(g, SortSubReportDiscreteOffsetList);
  STORE_SLOT(g, CompressMemory);
  STORE_SLOT(g, DecompressMemory);
  STORE_SLOT(g, CopyTosChar);
  STORE_SLOT(g, AddTosChar);
  STORE_SLOT(g, CopyFromsChar);
  STORE_SLOT(g, CompairsChars);
  STORE_SLOT(g, CopysChars);
  STORE_SLOT(g, sCharLen);
  STORE_SLOT(g, sCharPtr);
  STORE_SLOT(g, FindDefaultUnit);
  STORE_SLOT(g, CoreResourceIDTosChar);
  STORE_SLOT(g, AddSubReport);
  STORE_SLOT(g, CopyListStructsChars);
  STORE_SLOT(g, ValidateAutoloadLibraryLists);
  STORE_SLOT(g, ReleaseAutoloadLibraryList);
  STORE_SLOT(g, LibraryTypeIsValid);
  STORE_SLOT(g, AutoloadLibraries);
  STORE_SLOT(g, AddAutoloadLibrary);
  STORE_SLOT(g, RemoveAutoloadLibrary);
  STORE_SLOT(g, ExtractEnglishTextFromsChar);
  STORE_SLOT(g, ExtractUsersLanguageTextFromsChar);
  STORE_SLOT(g, UnlockCorvaldFile);
  STORE_SLOT(g, WarnIfCorvaldFileIsLocked);
  STORE_SLOT(g, GetReportStyleAttribCoreResourceID);
  STORE_SLOT(g, DropReportStyle);
  STORE_SLOT(g, DropReportStylesList);
  STORE_SLOT(g, CopyReportStyle);
  STORE_SLOT(g, CopyReportStylesList);
  STORE_SLOT(g, AddMissingDefaultReportStyles);
  STORE_SLOT(g, LoadAutoloadLibraryListFromINIFile);
  STORE_SLOT(g, SaveAutoloadLibraryListToINIFile);
  STORE_SLOT(g, GetReportStyleAttrib);
  STORE_SLOT(g, NextID);
  STORE_SLOT(g, GetMaxStyleID);
  STORE_SLOT(g, EventLog);
  STORE_SLOT(g, DebugEventLog);
  STORE_SLOT(g, LogDLLFuncNotDefined);
  STORE_SLOT(g, TableDataID);
  STORE_SLOT(g, NewTableData);
  STORE_SLOT(g, CopyTableData);
  STORE_SLOT(g, CopyTableDataList);
  STORE_SLOT(g, TableDataAddRow);
  STORE_SLOT(g, TableDataDeleteRow);
  STORE_SLOT(g, ReleaseTableData);
  STORE_SLOT(g, ReleaseTableDataList);
  STORE_SLOT(g, EnumerateTableDataID);
  STORE_SLOT(g, ExtractTableDataValue);
  STORE_SLOT(g, CreateBaseTableData);
  STORE_SLOT(g, NewEquationData);
  STORE_SLOT(g, CopyEquationData);
  STORE_SLOT(g, CopyEquationDataList);
  STORE_SLOT(g, ReleaseEquationData);
  STORE_SLOT(g, ReleaseEquationDataList);
  STORE_SLOT(g, EnumerateEquationDataID);
  STORE_SLOT(g, CreateEquationTableData);
  STORE_SLOT(g, EnumerateUnitsByType);
  STORE_SLOT(g, FindScalingUnitFromID);
  STORE_SLOT(g, SortTableData);
  STORE_SLOT(g, GetReportStyleAttribLandrixFlag);
  STORE_SLOT(g, GetReportStyleAttribCreateLayerFlag);
  STORE_SLOT(g, GetReportStyleAttribGroup);
  STORE_SLOT(g, GetReportStyleAttribGroupName);
  STORE_SLOT(g, ScalingUnitIsMetric);
  STORE_SLOT(g, AddSpacesTosChar);
  STORE_SLOT(g, GetStyleLayerProperties);
  STORE_SLOT(g, EnumateSweptonDirectories);
  STORE_SLOT(g, ValidateReportingStyle);
  STORE_SLOT(g, GetQZCoreString);
  STORE_SLOT(g, ShowPleaseWaitDialog);
  STORE_SLOT(g, UpdatePleaseWaitDialog);
  STORE_SLOT(g, KillPleaseWaitDialog);
  STORE_SLOT(g, IsPleaseWaitDialogCancelling);
  STORE_SLOT(g, FindUnitIDByOldUINameResourceID);
  STORE_SLOT(g, LoadUIModule);
  STORE_SLOT(g, FeaturesEnabled);
  STORE_SLOT(g, EnableFeatures);
  STORE_SLOT(g, ResetFeatures);
  STORE_SLOT(g, GetProductTitle);
  RegisterClayUnitTests(g);
}

// What the CLAY start does before the modules register: units and standard
// line types, then folders, locale, ini files, event log and system
// settings.
int32_t PrepareClayServices(GlobalVariables* g) {
  // The matching HourGlassCursorOff stands in InitialiseCLAYModule behind all the start steps, so
  // the cursor is also reset when one of them fails.
  HourGlassCursorOn();
  // The results of the two list builders are not examined; the answer of PrepareClayStart alone
  // decides whether the start goes on.
  BuildScalingUnitList();
  BuildStandardLineTypeList();
  return PrepareClayStart(g);
}

// Frees a process-wide list of the active settings block and empties it. The
// stored block is a byte copy that shares the same records: its list is
// emptied too, and only records that it alone holds are freed with it, so
// that every record is freed once.
void ReleaseSharedSettingsList(LinkedList* active, LinkedList* stored) {
  // Holds bare addresses of released records, which are later compared but not read through.
  std::vector<void*> freed;
  for (void* record = active->Head; record;) {
    // The link is read before the release, because it lies inside the record being freed.
    void* next = HeaderOf(record)->Next;
    freed.push_back(record);
    ReleaseMemory(record, kSource, __LINE__);
    record = next;
  }
  // The walk stops at the first record already freed, since everything behind it was reached
  // through the active list as well. With active 1, 2 and stored 3, 1, 2, the first loop frees 1
  // and 2, and this one frees 3 and stops at 1. When both lists have the same head, nothing is
  // freed here.
  for (void* record = stored->Head; record && std::find(freed.begin(), freed.end(), record) == freed.end();) {
    void* next = HeaderOf(record)->Next;
    ReleaseMemory(record, kSource, __LINE__);
    record = next;
  }
  *active = LinkedList();
  *stored = LinkedList();
}

// The CLAY start registers the engine modules once, without examining their
// results, because reading the default drawing settings needs their services;
// the core start registers them again and examines the results then.
void RegisterEngineModulesOnce(GlobalVariables* g, int32_t version) {
  // The order of StartOrder is the order of registration, and with an empty span nothing is
  // registered. Each module gets the version of the caller, not kInterfaceVersion, so it makes its
  // check against the same number as the CLAY start did.
  for (ModuleRegistration registration : engineModules.StartOrder)
    registration(kSystemSize, version, kGlobalDataCheck, g);
}

// What the CLAY start does after the modules are registered: the access
// test, reading the default drawing settings and completing them.
int32_t CompleteClayStart(GlobalVariables* g) { return CompleteClayStartSteps(g); }

// The feature-line codes that an extension loaded, with their texts.
void ReleaseFeatureLineCodes(LinkedList* codes) {
  // The head is read afresh on each round; the loop ends because RemoveFromList moves it on to the
  // next record.
  while (void* head = codes->Head) {
    auto* code = static_cast<FeatureLineCode*>(head);
    // The three text pointers are fields of the record, so they are handled before the record
    // itself is released.
    for (sChar** text : {&code->LocalizedCode, &code->OriginalCode, &code->Description})
      CopyTosChar(kSource, __LINE__, text, nullptr);
    // Unlinking has to come before the release, as it reads the record's header and updates the
    // list's head and the neighbouring record.
    RemoveFromList(code);
    ReleaseMemory(code, kSource, __LINE__);
  }
  *codes = LinkedList();
}

}  // namespace

GlobalVariables* StaticGlobalVariables() { return &theRecord; }

int32_t CLAYSystemSize() { return kSystemSize; }
int32_t CLAYSystemDebug() { return 0; }
int32_t GetCLAYDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                       int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                       char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"CLAY", u"06:05:51", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t CanImportLegacyLibrary() { return 1; }

// The size and the check value must match exactly, while the version is only an upper limit: a
// caller built for an older interface passes, one built for a newer interface is turned away. The
// tests run in sequence, so only the first mismatch is reported. While no record is set, a
// matching caller still gets 1, with a null pointer stored.
int32_t DLLSettingsPointer(int32_t systemSize, int32_t version, int32_t check, GlobalVariables** record) {
  if (record) *record = Settings;
  const char16_t* problem = nullptr;
  if (systemSize != kSystemSize)
    problem = u"Load fail: DBX System Size does not match hosts";
  else if (version > kInterfaceVersion)
    problem = u"Load fail: DBX Version does not match hosts";
  else if (check != kGlobalDataCheck)
    problem = u"Load fail: DBX Global Data does not match hosts";
  if (!problem) return 1;
  MessageBoxWithText(nullptr, problem, GetProductTitle(0), platform::MB_OK, 1);
  return -1;
}

// The spans are copied but not the arrays behind them, so the caller must keep those arrays alive
// until ShutDown has walked through ShutDownOrder.
void SetEngineModules(const EngineModules& modules) { engineModules = modules; }

// Answers -1 for a mismatched triple or a null record, otherwise the result of the start steps. On
// a record that is already started it skips those steps and answers 1, so a repeated registration
// does no harm to the lists built the first time.
int32_t InitialiseCLAYModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // Assigned before any start step, because services such as BuildStandardLineTypeList take no
  // record and work on this global; with a null pointer that one would return without adding
  // anything.
  Settings = record;
  if (systemSize != kSystemSize || version > kInterfaceVersion) {
    MessageBoxWithText(nullptr, u"Load fail: CLAY Version does not match hosts", GetProductTitle(0),
                       platform::MB_OK, 1);
    PrintMessageById(10005, nullptr, nullptr);
    return -1;
  }
  if (check != kGlobalDataCheck) {
    MessageBoxWithText(nullptr, u"Load fail: CLAY Global Data does not match hosts", GetProductTitle(0),
                       platform::MB_OK, 1);
    return -1;
  }
  if (!record) return -1;

  int32_t result = 1;
  if (!record->CoreStarted) {
    // The flag is raised before the steps and not after them, so that a call arriving during the
    // start does not begin it again. BuildStandardLineTypeList appends without looking for
    // existing records, and a second run would double the list.
    record->CoreStarted = 1;
    StampVersion(record);
    StoreClaySlots(record);
    result = PrepareClayServices(record);
    // Any result other than 1 skips both the module registrations and the completion, and is
    // passed on to the caller unchanged.
    if (result == 1) {
      RegisterEngineModulesOnce(record, version);
      result = CompleteClayStart(record);
    }
  }
  HourGlassCursorOff();
  // The temporary string behind c_str lives until the end of this statement, so the pointer is
  // valid only during the call.
  EventLog(kSource, 1671, DecimalText(result).c_str(), nullptr, nullptr, nullptr);
  return result;
}

// Loads the user-interface module at the first request; while a module handle is stored, later
// calls answer 1 without loading or initialising again.
int32_t LoadUIModule() {
  if (!Settings) return -1;
  if (Settings->UIModule) return 1;
  // Serves as the success flag too: it stays null only when the module was loaded, its export was
  // found and its initialisation answered 1.
  const char16_t* problem = nullptr;
  // The file name is appended directly, so ModuleFolder has to end with a path separator.
  Settings->UIModule = platform::LoadModule(std::u16string(Settings->ModuleFolder) + u"UI.dll");
  if (!Settings->UIModule) {
    problem = u"Load fail: UI.dll not found";
  } else {
    using InitialiseQZModuleFn = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables*);
    // The export is looked up by name and cast, so the compiler cannot check its signature; the
    // type above must be changed together with the function in the module.
    auto initialise = reinterpret_cast<InitialiseQZModuleFn>(platform::FindExport(Settings->UIModule, "InitialiseQZModule"));
    if (!initialise)
      problem = u"Load fail: InitialiseQZModule not found in ui.dll";
    else if (initialise(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings) != 1)
      problem = u"Load fail: InitialiseQZModule failed in ui.dll";
  }
  if (!problem) {
    LoadUILanugageResorces(1);
    return 1;
  }
  MessageBoxWithText(nullptr, problem, GetProductTitle(0), platform::MB_OK, 1);
  HourGlassCursorOff();
  return -1;
}

void SetShutDownObserver(ShutDownObserver observer) { shutDownObserver = observer; }
void NotifyShutDown(const char16_t* module) {
  if (shutDownObserver) shutDownObserver(module);
}

// Runs the whole shut-down once: a further call finds Settings null and answers 1 straight away.
// The order matters, because the releases below reach their lists through Settings, which
// therefore has to stay set until the end.
int32_t ShutDown() {
  if (!Settings) return 1;
  const platform::CursorHandle previousCursor = platform::SetCursor(platform::WaitCursor());

  ReleaseFeatureLineCodes(&Settings->FeatureLineCodes);
  ReleaseDefaultSubReportTemplates();

  // The system settings exist as an active and a stored block that can share records, so both
  // lists are passed together; releasing them one by one would free the shared records twice.
  ReleaseSharedSettingsList(&Settings->ActiveSystemSettings.LineTypes, &Settings->StoredSystemSettings.LineTypes);
  ReleaseSharedSettingsList(&Settings->ActiveSystemSettings.LineWeights,
                            &Settings->StoredSystemSettings.LineWeights);

  KillParkingBayPropertiesDialog();
  KillParkingIslandPropertiesDialog();
  KillParkingRowPropertiesDialog();
  KillParkingBayCountReportDialog();
  KillValuePromptDialog();
  KillOutlinePromptDialog();

  ReleaseAutoloadLibraryList();
  ReleaseScalingUnits();
  // What a settings export file brought into the defaults besides their
  // reports (which RPT frees): pools, zones, script commands, animations
  // and texts.
  ReleaseDrawingSettingsContents(&Settings->DefaultDrawingSettings, false);
  DropSecondLibrary(&Settings->DefaultDrawingSettings);
  // This is the list that BuildStandardLineTypeList filled at the start, along with whatever was
  // added to it since.
  ReleaseLineTypeList(&Settings->DefaultDrawingSettings);
  ReleaseLineWeightList(&Settings->DefaultDrawingSettings);
  DropReportStylesList(&Settings->DefaultDrawingSettings.ReportingStyles);

  // The modules go down in the order given by ShutDownOrder, and their results are not examined,
  // so one module's answer does not keep the next from running. The default settings' lists above
  // are already released by then.
  for (ModuleShutDown shutDown : engineModules.ShutDownOrder) shutDown();

  ReleaseObjectKindRegistry();
  ReleaseLibraryKinds();
  RegisterAcceptanceUnitTests(nullptr);

  platform::SetCursor(previousCursor);
  // Must come before Settings is cleared: EndModuleShutDown returns at once for a null record, and
  // then neither the down flag would be set nor the ShutDown slot cleared.
  EndModuleShutDown<slot::ShutDown>(Settings, kDownCLAY);
  // From here on calls that depend on the global fall back to their null answers; LoadUIModule,
  // for instance, returns -1.
  Settings = nullptr;
  return 1;
}
