#include "clay/CLAY_Main.h"

#include "DrawingSettings.h"
#include <algorithm>
#include <cstring>
#include <vector>

#include "clay/CLAY_Autoload.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Start.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_Version.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/module.h"

GlobalVariables* Settings = nullptr;
bool WaitCursorEnabled = false;

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_MAIN";

GlobalVariables theRecord;
ShutDownObserver shutDownObserver = nullptr;

// The nine registrations, in start order.
using Registration = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables*);
const Registration kEngineModules[] = {InitialiseDBModule,  InitialiseDRVModule, InitialiseDWGModule,
                                       InitialiseJTNModule, InitialisePBBModule, InitialisePRKModule,
                                       InitialiseRPTModule, InitialiseVIZModule};

void StoreClaySlots(GlobalVariables* g) {
  StoreSlot<5>(g, AllocateMemory);
  StoreSlot<6>(g, ReleaseMemory);
  StoreSlot<7>(g, ReleaseListMemory);
  StoreSlot<8>(g, HourGlassCursorOn);
  StoreSlot<9>(g, HourGlassCursorOff);
  StoreSlot<747>(g, CLAYSystemSize);
  StoreSlot<748>(g, CLAYSystemDebug);
  StoreSlot<749>(g, GetCLAYDetails);
  StoreSlot<750>(g, GetLanguageCode);
  StoreSlot<751>(g, GetLanguageCodeForHelp);
  StoreSlot<752>(g, GetLanguageCodeForToolbars);
  StoreSlot<753>(g, GetLanguageDescription);
  StoreSlot<754>(g, ShutDown);
  StoreSlot<755>(g, GetUnitDescription);
  StoreSlot<756>(g, GetUnitAbbreviation);
  StoreSlot<757>(g, ReleaseDrawingSettings);
  StoreSlot<758>(g, CopyModelSettings);
  StoreSlot<759>(g, CopyDrawingSettings);
  StoreSlot<760>(g, FormatUnitValue);
  StoreSlot<761>(g, FindMatchingUnit);
  StoreSlot<762>(g, FindDrawingSettings);
  StoreSlot<763>(g, AllocateDrawingSettings);
  StoreSlot<764>(g, FindMatchingLineType);
  StoreSlot<765>(g, FindMatchingLineWeight);
  StoreSlot<766>(g, FindNamedLineType);
  StoreSlot<767>(g, FindStandardLineType);
  StoreSlot<768>(g, GetLineTypeDescription);
  StoreSlot<770>(g, ReleaseModelSettings);
  StoreSlot<771>(g, CopyPathGraphics);
  StoreSlot<772>(g, ReleasePathGraphics);
  StoreSlot<774>(g, GetNameOfStruct);
  StoreSlot<775>(g, FindUnitFromAbreviation);
  StoreSlot<776>(g, SetPathGraphicsAttribTypeFlags);
  StoreSlot<777>(g, AddMainReport);
  StoreSlot<778>(g, CopyOldReportToMainReport);
  StoreSlot<779>(g, ReleaseMainReport);
  StoreSlot<780>(g, ReleaseSubReport);
  StoreSlot<781>(g, CreateSubReport);
  StoreSlot<782>(g, CopyReportAttribs);
  StoreSlot<783>(g, QZWritePrivateProfileInt);
  StoreSlot<786>(g, CopyDefaultReportColoursToInternalReport);
  StoreSlot<787>(g, CopySubReport);
  StoreSlot<788>(g, CompressMemory);
  StoreSlot<789>(g, DecompressMemory);
  StoreSlot<790>(g, CopyTosChar);
  StoreSlot<791>(g, AddTosChar);
  StoreSlot<792>(g, CopyFromsChar);
  StoreSlot<793>(g, CompairsChars);
  StoreSlot<794>(g, CopysChars);
  StoreSlot<795>(g, sCharLen);
  StoreSlot<796>(g, sCharPtr);
  StoreSlot<797>(g, FindDefaultUnit);
  StoreSlot<798>(g, CoreResourceIDTosChar);
  StoreSlot<799>(g, AddSubReport);
  StoreSlot<800>(g, CopyListStructsChars);
  StoreSlot<801>(g, ValidateAutoloadLibraryLists);
  StoreSlot<802>(g, ReleaseAutoloadLibraryList);
  StoreSlot<804>(g, AutoloadLibraries);
  StoreSlot<805>(g, AddAutoloadLibrary);
  StoreSlot<806>(g, RemoveAutoloadLibrary);
  StoreSlot<807>(g, ExtractEnglishTextFromsChar);
  StoreSlot<808>(g, ExtractUsersLanguageTextFromsChar);
  StoreSlot<809>(g, UnlockCorvaldFile);
  StoreSlot<810>(g, WarnIfCorvaldFileIsLocked);
  StoreSlot<812>(g, GetReportStyleAttribCoreResourceID);
  StoreSlot<813>(g, DropReportStyle);
  StoreSlot<814>(g, DropReportStylesList);
  StoreSlot<815>(g, CopyReportStyle);
  StoreSlot<816>(g, CopyReportStylesList);
  StoreSlot<817>(g, AddMissingDefaultReportStyles);
  StoreSlot<818>(g, LoadAutoloadLibraryListFromINIFile);
  StoreSlot<819>(g, SaveAutoloadLibraryListToINIFile);
  StoreSlot<820>(g, GetReportStyleAttrib);
  StoreSlot<821>(g, NextID);
  StoreSlot<822>(g, GetMaxStyleID);
  StoreSlot<823>(g, EventLog);
  StoreSlot<824>(g, DebugEventLog);
  StoreSlot<825>(g, LogDLLFuncNotDefined);
  StoreSlot<826>(g, TableDataID);
  StoreSlot<827>(g, NewTableData);
  StoreSlot<828>(g, CopyTableData);
  StoreSlot<829>(g, CopyTableDataList);
  StoreSlot<830>(g, TableDataAddRow);
  StoreSlot<831>(g, TableDataDeleteRow);
  StoreSlot<832>(g, ReleaseTableData);
  StoreSlot<833>(g, ReleaseTableDataList);
  StoreSlot<834>(g, EnumerateTableDataID);
  StoreSlot<835>(g, ExtractTableDataValue);
  StoreSlot<836>(g, CreateBaseTableData);
  StoreSlot<837>(g, NewEquationData);
  StoreSlot<838>(g, CopyEquationData);
  StoreSlot<839>(g, CopyEquationDataList);
  StoreSlot<840>(g, ReleaseEquationData);
  StoreSlot<841>(g, ReleaseEquationDataList);
  StoreSlot<842>(g, EnumerateEquationDataID);
  StoreSlot<843>(g, CreateEquationTableData);
  StoreSlot<846>(g, SortTableData);
  StoreSlot<847>(g, GetReportStyleAttribLandrixFlag);
  StoreSlot<848>(g, GetReportStyleAttribCreateLayerFlag);
  StoreSlot<849>(g, GetReportStyleAttribGroup);
  StoreSlot<850>(g, GetReportStyleAttribGroupName);
  StoreSlot<852>(g, AddSpacesTosChar);
  StoreSlot<859>(g, GetStyleLayerProperties);
  StoreSlot<860>(g, EnumateSweptonDirectories);
  StoreSlot<861>(g, ValidateReportingStyle);
  StoreSlot<862>(g, GetQZCoreString);
  StoreSlot<863>(g, ShowPleaseWaitDialog);
  StoreSlot<864>(g, UpdatePleaseWaitDialog);
  StoreSlot<865>(g, KillPleaseWaitDialog);
  StoreSlot<866>(g, IsPleaseWaitDialogCancelling);
  StoreSlot<872>(g, LoadUIModule);
  StoreSlot<876>(g, GetProductTitle);
}

// What the CLAY start does before the modules register: units and standard
// line types, then folders, locale, ini files, event log and system
// settings.
int32_t PrepareClayServices(GlobalVariables* g) {
  HourGlassCursorOn();
  BuildScalingUnitList();
  BuildStandardLineTypeList();
  return PrepareClayStart(g);
}

// Frees a process-wide list of the active settings block and empties it. The
// stored block is a byte copy that shares the same records: its list is
// emptied too, and only records that it alone holds are freed with it, so
// that every record is freed once.
void ReleaseSharedSettingsList(LinkedList* active, LinkedList* stored) {
  std::vector<void*> freed;
  for (void* record = active->Head; record;) {
    void* next = HeaderOf(record)->Next;
    freed.push_back(record);
    ReleaseMemory(record, kSource, __LINE__);
    record = next;
  }
  for (void* record = stored->Head; record && std::find(freed.begin(), freed.end(), record) == freed.end();) {
    void* next = HeaderOf(record)->Next;
    ReleaseMemory(record, kSource, __LINE__);
    record = next;
  }
  *active = LinkedList();
  *stored = LinkedList();
}

// The CLAY start registers the eight modules once, without examining their
// results, because reading the default drawing settings needs their services;
// InitialiseCoreModules registers them again and examines the results then.
void RegisterEngineModulesOnce(GlobalVariables* g, int32_t version) {
  for (Registration registration : kEngineModules) registration(kSystemSize, version, kGlobalDataCheck, g);
}

// What the CLAY start does after the modules are registered: the access
// test, reading the default drawing settings and completing them.
int32_t CompleteClayStart(GlobalVariables* g) { return CompleteClayStartSteps(g); }

// The feature-line codes that an extension loaded, with their texts.
void ReleaseFeatureLineCodes(LinkedList* codes) {
  while (void* head = codes->Head) {
    auto* code = static_cast<FeatureLineCode*>(head);
    for (sChar*& text : code->Texts) CopyTosChar(kSource, __LINE__, &text, nullptr);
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

int32_t InitialiseCoreModules(int32_t hostProductCode, const char16_t* hostDescription,
                              void (*hostServicesRegistrar)(), void (*productDetailsCallback)()) {
  const int32_t systemSize = CLAYSystemSize();
  Settings = &theRecord;
  std::memset(static_cast<void*>(Settings), 0, sizeof(GlobalVariables));
  if (hostServicesRegistrar) hostServicesRegistrar();
  CopyText(Settings->HostDescription, 250, hostDescription ? hostDescription : u"");
  Settings->HostProductCode = hostProductCode;
  Settings->VersionMain = kVersionMain;
  Settings->VersionSub = kVersionSub;
  Settings->VersionBuild = kVersionBuild;
  Settings->Beta = kVersionBeta;
  Settings->BuildDate = GetBuildDate(kBuildDateText);
  BuildVersionNumber(Settings->VersionMain, Settings->VersionSub, Settings->VersionBuild, Settings->Beta, 0,
                     Settings->BuildDate, Settings->VersionText);
  if (productDetailsCallback) productDetailsCallback();
  GlobalVariables* record = Settings;
  if (InitialiseCLAYModule(systemSize, kInterfaceVersion, kGlobalDataCheck, record) != 1) return -1;
  for (Registration registration : kEngineModules)
    if (registration(systemSize, kInterfaceVersion, kGlobalDataCheck, record) != 1) return -1;
  return 1;
}

int32_t InitialiseCLAYModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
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
    record->CoreStarted = 1;
    StampVersion(record);
    StoreClaySlots(record);
    result = PrepareClayServices(record);
    if (result == 1) {
      RegisterEngineModulesOnce(record, version);
      result = CompleteClayStart(record);
    }
  }
  HourGlassCursorOff();
  EventLog(kSource, 1671, DecimalText(result).c_str(), nullptr, nullptr, nullptr);
  return result;
}

int32_t LoadUIModule() {
  if (!Settings) return -1;
  if (Settings->UIModule) return 1;
  const char16_t* problem = nullptr;
  Settings->UIModule = platform::LoadModule(std::u16string(Settings->ModuleFolder) + u"UI.dll");
  if (!Settings->UIModule) {
    problem = u"Load fail: UI.dll not found";
  } else {
    using InitialiseQZModuleFn = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables*);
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

int32_t ShutDown() {
  if (!Settings) return 1;
  const platform::CursorHandle previousCursor = platform::SetCursor(platform::WaitCursor());

  ReleaseFeatureLineCodes(&Settings->FeatureLineCodes);
  while (void* head = Settings->ReportTemplates.Head) {
    auto* subReport = static_cast<SubReport_Header*>(head);
    ReleaseSubReport(&subReport);
    if (Settings->ReportTemplates.Head == head) break;
  }
  Settings->ReportTemplates = LinkedList();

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
  if (Settings->DefaultDrawingSettings.SecondLibrary)
    CloseLibraryDatabase(nullptr, &Settings->DefaultDrawingSettings.SecondLibrary);
  ReleaseLineTypeList(&Settings->DefaultDrawingSettings);
  ReleaseLineWeightList(&Settings->DefaultDrawingSettings);
  DropReportStylesList(&Settings->DefaultDrawingSettings.ReportingStyles);

  ShutDownDrive();
  ShutDownPBB();
  ShutDownJTN();
  ShutDownParking();
  ShutDownReports();
  ShutDownVisability();
  ShutDownDatabase();
  ShutDownDWG();

  ReleaseObjectKindRegistry();

  platform::SetCursor(previousCursor);
  Settings->ModuleDown[kDownCLAY] = 1;
  *SlotCell(Settings, 754) = nullptr;
  Settings = nullptr;
  return 1;
}
