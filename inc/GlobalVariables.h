#pragma once
// GlobalVariables: the one process-wide record of the engine. It lives in the
// object enabler; the extensions and the user-interface module receive its
// address and compile this same declaration, so its layout is a contract
// between all of them (the binding triple carries minus its size).
#include <cstdint>

#include "DrawingSettings.h"
#include "StructHeader.h"
#include "SystemSettings.h"

struct DwgScreenSettings;
struct sChar;

using SlotFn = void (*)();  // a filled slot holds a function of the slot's own signature
using WindowHandle = void*;
using ModuleHandle = void*;

// Module-down flags, in the record's order.
enum ModuleDownFlag : int32_t {
  kDownHOST,
  kDownHOSTKRX,
  kDownHOSTLANDRIX,
  kDownCLAY,
  kDownDB,
  kDownDRV,
  kDownRPT,
  kDownPRK,
  kDownPBB,
  kDownJTN,
  kDownDWG,
  kDownVIZ,
  kModuleDownFlagCount
};

constexpr int32_t kSlotsLowCount = 10;       // slots 0-9
constexpr int32_t kSlotsHighFirst = 425;     // slots 425-1512
constexpr int32_t kSlotsHighLast = 1512;
constexpr int32_t kSlotsHighCount = kSlotsHighLast - kSlotsHighFirst + 1;

// The binding triple: system size, interface version, and minus the size of
// this record.
constexpr int32_t kSystemSize = 64;
constexpr int32_t kInterfaceVersion = 1901;

// This build's version block.
constexpr int32_t kVersionMain = 19;
constexpr int32_t kVersionSub = 1;
constexpr int32_t kVersionBuild = 1515;
constexpr int32_t kVersionBeta = 0;
constexpr char kBuildDateText[] = "Oct  3 2019";

struct GlobalVariables {
  // Function table, first part.
  SlotFn SlotsLow[kSlotsLowCount];

  // Version block.
  int32_t VersionMain;
  int32_t VersionSub;
  int32_t VersionBuild;
  int32_t BuildDate;  // yyyymmdd
  int32_t Beta;
  int32_t VersionDiffers;
  char16_t VersionText[250];

  // Host description, first part.
  int32_t RunningInLandrix;
  int32_t HostLanguage;
  WindowHandle CadWindow;
  int32_t CoreStarted;
  ModuleHandle CadInstance;
  ModuleHandle HostDLLInstance;

  // Module-down flags and the user-interface module.
  int32_t ModuleDown[kModuleDownFlagCount];
  ModuleHandle UIModule;
  int32_t UIDown;
  uint8_t HostLayerFlags[2];
  int32_t HostFlags;  // bit 0: the object enabler's host services are stored

  // Function table, second part.
  SlotFn SlotsHigh[kSlotsHighCount];

  // Host description, second part.
  int32_t HostProductCode;
  int32_t HostSDK;
  char16_t HostProduct[250];
  char16_t HostDescription[250];
  char16_t HostVersionText[250];
  char16_t ModuleFolder[512];
  char16_t ModuleStub[50];
  char16_t ModulePath[512];
  char16_t ModuleName[50];
  int32_t HostVersionMain;
  int32_t HostVersionSub;

  // Folders and files.
  char16_t UserApplicationDataDir[512];
  char16_t ProductApplicationDataDir[512];
  char16_t MenusDir[512];
  char16_t INIFileDir[512];
  char16_t SystemINIFile[512];
  char16_t MyDocumentsSystemINIFile[512];
  char16_t* CurrentSystemINIFile;
  char16_t SettingsExportPath[512];
  char16_t MyDocumentsSettingsExportPath[512];
  char16_t* ActiveSettingsExport;
  char16_t UserINIFile[512];
  int32_t UseMyDocumentsFolder;
  int32_t EventLogEnabled;
  char16_t EventLogPath[512];
  char16_t LastEventLogPath[512];

  // Pools of libraries and standards.
  LinkedList LibraryDatabases;
  LinkedList ParkingStandards;
  void* DefaultParkingStandard;
  LinkedList BoardingBridgeLibraries;
  void* DefaultBoardingBridge;
  LinkedList JunctionStandards;
  void* DefaultJunctionStandard;

  // Library folders and lists.
  char16_t MyDocumentsLibraryDir[512];
  char16_t ProductLibraryDir[512];
  char16_t PublicLibraryDir[512];
  char16_t SharedDataDirectory[512];
  int32_t SharedDataDirectorySwitch;
  int32_t CachedSharedDataDirectory;
  char16_t CachedDataDir[512];
  char16_t ScriptsDir[512];
  LinkedList AutoloadLibraries;
  // Set once the shared data folder was found missing; stays set for the
  // process, and the local cache is used meanwhile.
  int32_t SharedDataUnavailable;
  LinkedList ScalingUnits;
  int32_t MeasurementSystem;  // 1 metric, 2 imperial
  LinkedList FreeFloatingPathPoints;

  // Settings blocks.
  SystemSettings StoredSystemSettings;
  SystemSettings ActiveSystemSettings;

  // After the settings blocks.
  void* CADDatabaseOverride;
  LinkedList ObjectKindRegistry;
  int32_t CommandLinePLSwitch;
  int32_t ConsoleHost;
  LinkedList DrawingSettingsList;
  DrawingSettings DefaultDrawingSettings;
  // One template of every default sub-report (the sub-reports of the default
  // report); missing sub-reports of a main report are completed from them.
  LinkedList DefaultSubReportTemplates;
  ::DwgScreenSettings* DwgScreenSettings;
  int16_t ControlEntityFlag;
  int32_t HostSupports3DAnimation;
  int32_t HiddenTestingMode;
  int32_t DebugGroundClearanceFlags;
  int32_t NeverUseNearSurfaceZWhenOffSurface;
  int32_t NamedLayersOrLevelsSupported;
  int32_t DragEditSupported;
  int32_t RunMode;  // 1 while no interactive extension has bound the record
  int32_t LastCommandResult;
  int32_t TimeStampCounter;
  int32_t DisableMemoryCache;
  int32_t TraceIndent;
  int32_t TraceOff;

  // Report defaults: the report drawn while a path is driven, with a pointer
  // to each of its sub-reports by what it draws.
  MainReport InternalReport;
  SubReport_Header* InternalSubReports[kInternalSubReportCount];

  LinkedList FeatureLineCodes;
  uint8_t JTNRegistered;
  // The capacity-program link: 0x1 enabled in the system settings, 0x2 sends
  // while a junction is dragged, 0x4 ask before creating a missing data
  // file, 0x20 sends restricted, 0x100 the user refused to enable the link,
  // 0x1000000 the last connection failed, 0x2000000 a resynchronisation
  // waits for the link's reply.
  int32_t CapacityLinkState;

  // Envelope diagnosis, set by nothing but tests: a limit on the path points
  // an envelope side processes (0 none), and flags (0x20 skips the edge pass
  // of the no-trigonometry envelope).
  int32_t EnvelopeDiagnosisPointLimit;
  int32_t EnvelopeDiagnosisFlags;

  // Host editing, set by the interactive extension: the report output groups
  // snapped to (0: no snapping to the system's objects), whether the first
  // of several grips moved together is left out, and the stamp of the
  // current host command.
  int32_t SnapOutputMask;
  int32_t MoveFirstGripSetting;
  int16_t CommandStamp;

  // Report drawing: the output groups (the draw context's OutputMask bits)
  // drawn by a context that asks for the global mask, whether paths draw
  // their tow lines at all, and the hook the user-interface module sets when
  // it draws paths by their outline-value code itself (null: never called).
  int32_t ReportOutputMask;
  int32_t TowLineSwitch;
  void* OutlineValueHook;

  // The interactive extension's state. Demand loading: whether the
  // extension's registry entry also asks the host to load it for objects of
  // the system's classes (proxy detection) and for its commands.
  int32_t DemandLoadOnProxy;
  int32_t DemandLoadOnCommand;
  // Set while a record is being changed outside a command: commands refuse
  // to start.
  uint8_t RecordBusy;
  // Queue the ribbon command when the extension has loaded.
  int32_t ShowRibbonAtStart;
  // The menu is to be checked (and loaded) after the current command.
  int32_t MenuUpdatePending;
  // The next check rewrites the menu file even when nothing changed.
  int32_t MenuForceRebuild;
  // The loaded menu group, its file and the interface language the file was
  // written for; all empty once the group is unloaded.
  char16_t MenuGroupName[64];
  char16_t MenuFileName[512];
  int32_t MenuLanguage;
  uint8_t InPaperSpace;          // the working drawing showed paper space at the last command
  int32_t HostBackgroundColour;  // the host's model-space background at the last command
  // The bearing (degrees) that the next drive by bearing starts on.
  double PresetDriveBearing;
  // Non-zero: nothing is printed on the host's command line.
  int32_t SuppressCommandLineText;
  // Run-time: the undo transactions the current command holds open, and the
  // drive by bearing's preset and pick state.
  int32_t UndoTransactionCount;
  int32_t PresetDriveBearingActive;
  int32_t PresetDriveBearingAdjust;
  int32_t DriveBearingPickState;
  // The bearing (radians) of a line picked for the drive by bearing, while
  // the pick is active.
  double PickedDriveBearing;
  int32_t PickedDriveBearingActive;
  // Set when a value that a jig draws has changed outside the jig (a value
  // prompt): the jig's next sample counts as a change and clears it.
  int32_t RedrawRequest;
  // The colour (0xRRGGBB) a vehicle position is highlighted in with
  // temporary graphics.
  int32_t PathHighlightColour;
  // The capacity-program link: the time of its last request (seconds since
  // 1970, written by the link module; below 1000 none), and two counts that,
  // while either is non-zero, keep the drawing-opened step from opening the
  // drawing's data file (set round opens that must ask nothing).
  int32_t CapacityLinkRequestTime;
  int32_t CapacityLinkPromptSuppression[2];
  // The model-exchange interface version that the road-design host last
  // announced to the core extension.
  int32_t ModelExchangeInterfaceVersion;
  // Non-zero: reading a junction standard file shows the please-wait
  // indicator once, titled with the file's name, after each standard or
  // group read whole, so a long read shows it is alive.
  int32_t StandardsReadPulse;
  // The features switched on for the process (EnableFeatures), flag bits.
  int32_t EnabledFeatures;
  // Non-zero while a please-wait indicator opened through the engine's
  // please-wait functions is open: readers that name what they read in it
  // refresh it only then, and never open one of their own.
  int32_t PleaseWaitOpen;
};

// A localised feature-line code of the road-design host (struct id 370),
// loaded by the extensions into FeatureLineCodes: its number, the code in
// the user's language, the host's untranslated code and its description.
struct FeatureLineCode {
  StructHeader Header;
  int32_t Number;
  sChar* LocalizedCode;
  sChar* OriginalCode;
  sChar* Description;
};

// The global-data check value of this build's declaration.
constexpr int32_t kGlobalDataCheck = -static_cast<int32_t>(sizeof(GlobalVariables));

// The record pointer of the running deliverable: null until the core start
// (or, in an extension, the binding) sets it, null again after ShutDown.
extern GlobalVariables* Settings;
