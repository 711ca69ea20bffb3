#pragma once
// The system settings block read from the ini files: one field for each key
// that the settings reader reads. The global record holds two blocks: the
// values as read (StoredSystemSettings) and the byte copy that every reader
// in the engine uses (ActiveSystemSettings). Lengths are in micrometres and
// colours are packed RGB values.
#include <cstdint>

#include "StructHeader.h"

// Capacities of the text fields, in characters (the terminator included).
constexpr int32_t kSettingsPathChars = 512;   // folders and file names
constexpr int32_t kSettingsNameChars = 250;
constexpr int32_t kSettingsShortChars = 50;
constexpr int32_t kAutoloadTypeFlagCount = 10;
constexpr int32_t kExplorerColumnCount = 32;

struct SystemSettings {
  // [System Settings] of the system ini: start-up and library autoload (the
  // autoload keys of the user ini's [Autoload] override them).
  int32_t EnableAutoloadLibraries;
  int32_t AutoLoadDataTypeFlags[kAutoloadTypeFlagCount];  // AutoLoadDataTypeFlags0..9
  int32_t RegisterCommands;
  int32_t LoadMenuOnStartUp;
  int32_t AutoSaveLibraryChanges;
  int32_t UserUILanguageID;  // the user's interface language (0: the host's)

  // The library explorer and diagram windows of the user-interface module.
  int32_t LibrarySortedColumn;
  int32_t LibrarySortAscendingOrder;
  int32_t ExplorerColumn[kExplorerColumnCount];       // ExplorerColumn0..31
  int32_t ExplorerColumnWidth[kExplorerColumnCount];  // ExplorerColumnWidth0..31
  int32_t ShowDiagram;

  // Views, mouse and the manual drive controller.
  int32_t ViewAutoPanDistance;
  int32_t ViewAutoRotateFollowingAutoPan;
  int32_t ViewAutoRotateBearing;
  int32_t ViewAutoPanFollowingAutoRotate;
  // Settings without a key of their own: set only by the defaults.
  double ViewUnkeyedDoubles[2];
  int32_t ViewUnkeyedInts[5];
  int32_t MouseWheelFunctionsNeedCtrlKey;
  int32_t ManualDriveSwapButtons;
  int32_t ManualDriveHoldToDrive;
  int32_t ManualDriveLinearSpeed;
  int32_t ManualDriveLinearSteering;
  int32_t ManualDriveControlBKColour;
  int32_t ManualDriveControlFGColour;
  int32_t ManualDriveControlTrailsColour;
  int32_t ManualDriveControlInitialPosition;
  int32_t ManualDriveAutoUndoDistance;
  int32_t ManualDriveShowTrail;

  // Driving and reports.
  int32_t DriveShowReportAOutlinesFlags;
  int32_t DriveShowReportBOutlinesFlags;
  int32_t DriveShowReportUnkeyedFlags[2];  // without a key: set only by the defaults
  int32_t ClearanceDistance;
  int32_t LimitSteeringMode;
  int32_t LimitSteeringRadius;
  int32_t LimitSteeringRadiusBasis;
  int32_t FrontOverturnDistance;
  int32_t SideOverturnDistance;
  int32_t FastDraw;
  int32_t AutoDriveMinFakeGripDistance;
  int32_t CatsWhiskersShow;
  int32_t CatsWhiskersSectionStartShow;
  int32_t CatsWhiskersSectionStartPercent1;
  int32_t CatsWhiskersSectionStartPercent2;
  int32_t CatsWhiskersSectionEndShow;
  int32_t CatsWhiskersSectionEndPercent1;
  int32_t CatsWhiskersSectionEndPercent2;
  int32_t DriveSnap;
  int32_t FollowOptimisePoints;
  int32_t FollowPreTurn;
  int32_t FollowDirection;
  int32_t FollowPosition;
  int32_t FollowMode;
  int32_t FollowSegmentLength;
  int32_t FollowMinSegmentLength;
  int32_t FollowEditablePath;
  int32_t GuidedDirection;
  int32_t DefaultVehicleOMID;
  int32_t SkipDisplayProxyVariableMessage;
  int32_t AlwaysSkipParkingRowSideSelection;
  int32_t OneClickSelect;
  int32_t MSUseObjectHandles;

  // Window positions and sizes of the user-interface module.
  int32_t LibraryExplorerX;
  int32_t LibraryExplorerY;
  int32_t LibraryExplorerWidth;
  int32_t LibraryExplorerHeight;
  int32_t PBBExplorerX;
  int32_t PBBExplorerY;
  int32_t PBBExplorerWidth;
  int32_t PBBExplorerHeight;
  int32_t VehicleDiagramX;
  int32_t VehicleDiagramY;
  int32_t VehicleDiagramWidth;
  int32_t VehicleDiagramHeight;
  int32_t ManualDriveControlX;
  int32_t ManualDriveControlY;
  int32_t ManualDriveControlHeight;
  int32_t ManualDriveControlWidth;
  int32_t ValuePromptX;
  int32_t ValuePromptY;
  int32_t OutlinePromptX;
  int32_t OutlinePromptY;
  int32_t IntroductionDialogX;
  int32_t IntroductionDialogY;
  int32_t CommandDriveOptionsX;
  int32_t CommandDriveOptionsY;
  int32_t CommandPositionOptionsX;
  int32_t CommandPositionOptionsY;
  int32_t CommandEditOptionsX;
  int32_t CommandEditOptionsY;
  int32_t AnimationDriveControlX;
  int32_t AnimationDriveControlY;
  int32_t CameraControlX;
  int32_t CameraControlY;
  int32_t ParkingBayPropertiesX;
  int32_t ParkingBayPropertiesY;
  int32_t ParkingRowPropertiesX;
  int32_t ParkingRowPropertiesY;
  int32_t ParkingIslandPropertiesX;
  int32_t ParkingIslandPropertiesY;

  char16_t DefaultVehicleLibrary[kSettingsPathChars];
  char16_t DefaultVehicleName[kSettingsNameChars];

  // [Settings], [Junction], [Parking] and [BoardingBridge] of the system ini.
  int32_t ActivePathSnapFlags;
  int32_t JunctionDiagramX;
  int32_t JunctionDiagramY;
  int32_t JunctionDiagramWidth;
  int32_t JunctionDiagramHeight;
  int32_t JunctionDiagramOptions;
  int32_t DefaultJunctionStandardID;
  char16_t DefaultJunctionStandardFile[kSettingsPathChars];
  int32_t DefaultParkingLayoutStandardID;
  char16_t DefaultParkingLayoutStandardFile[kSettingsPathChars];
  int32_t DefaultBoardingBridgeDefintionID;
  char16_t DefaultBoardingBridgeLibraryFile[kSettingsPathChars];
  int32_t AirportStandDiagramX;
  int32_t AirportStandDiagramY;
  int32_t AirportStandDiagramWidth;
  int32_t AirportStandDiagramHeight;

  // The per-user section of the current system ini.
  int32_t ShowDialogs;

  // [System Settings] of the user ini.
  char16_t SharedDataDirectory[kSettingsPathChars];
  int32_t CachedSharedDataDirectory;
  char16_t LibraryDirectory[kSettingsPathChars];
  int32_t ForceEntitiesToTopOnUpdate;
  int32_t UseNoneTrigEnvCode;
  double MaxTrailerSlope;  // degrees

  // [ArcadyLink] of the user ini: the link to the roundabout-capacity program.
  char16_t LinkServerAppPath[kSettingsPathChars];
  char16_t LinkApplicationName[kSettingsShortChars];
  char16_t RegistryKey[kSettingsShortChars];
  char16_t RegistryExtension[kSettingsShortChars];
  char16_t MinVersion[kSettingsShortChars];
  char16_t LinkServerAddress[kSettingsNameChars];  // address ":" port
  int32_t LinkRetryInterval;
  int32_t MaxConnectAttempts;
  int32_t LinkWaitInterval;
  int32_t LinkFlags;
  char16_t LinkServerPublicKey[kSettingsShortChars];  // the link's pass phrase: never logged or shown

  // Loaded line types and line weights; shared by both blocks after the copy.
  LinkedList LineTypes;
  LinkedList LineWeights;
};
