#pragma once
// The per-drawing settings record. One exists per host database (reference
// counted, AllocateDrawingSettings / ReleaseDrawingSettings); the global
// record embeds one more as the defaults of new drawings.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "PathModel.h"
#include "Reports.h"
#include "sPoint.h"
#include "StructHeader.h"

struct BoardingBridgeLibraryFile;
struct LibraryFileDetails;
struct LibraryStandardFile;
struct ParkingLayoutStandardFile;
struct ScalingUnitDetails;
struct sChar;

constexpr int32_t kStructIdDrawingSettings = 500;
constexpr int32_t kDrawingSettingsPathChars = 512;
// The capacity link's data-file extension and prefix, with the terminator.
constexpr int32_t kArcadyExtensionChars = 32;
constexpr int32_t kDrawingSettingsNameChars = 256;
constexpr int32_t kDrawingSettingsNotesChars = 1024;

// Records that the settings own besides their reports, styles and pools.
constexpr int32_t kStructIdScriptCommandDetails = 210;
constexpr int32_t kStructIdAnimation = 420;
constexpr int32_t kStructIdAnimationCommand = 421;
constexpr int32_t kStructIdAnimationPath = 422;
constexpr int32_t kStructIdAnimationDelay = 423;
constexpr int32_t kStructIdAnimationSubReport = 424;
constexpr int32_t kStructIdAnimationView = 426;
constexpr int32_t kSettingsTextChars = 256;
constexpr int32_t kSettingsCommandChars = 1024;
// An animation sub-report names at most this many outlines.
constexpr int32_t kAnimationOutlineIds = 501;

// One command of the drawing's driving script.
struct ScriptCommandDetails {  // struct id 210
  StructHeader Header;
  char16_t Command[kSettingsCommandChars];
};

// A named view of the animations.
struct AnimationView {  // struct id 426
  StructHeader Header;
  int32_t ID;
  sChar* Name;
  int32_t Flags;
  int32_t ImageStyle;
  sPoint Camera;
  sPoint Target;
  sPoint ViewDir;
  double FrontClipDistance;
  double BackClipDistance;
  double LensLength;
  double ViewHeight;
  double ViewWidth;
  double ViewTwist;
  // Run-time only (never filed): the camera views' centre and up vector, and
  // the value the animation last set the view with.
  sPoint ViewCentre;
  sPoint UpVector;
  double LastViewValue;
};

// An animation of the drawing: its commands and the paths it drives.
struct Animation {  // struct id 420
  StructHeader Header;
  char16_t Title[kSettingsTextChars];
  int32_t AnimateIn3D;
  int32_t CurrentIDCounter;  // the last number given to one of its paths
  LinkedList Commands;       // AnimationCommand
  LinkedList Paths;          // AnimationPath
};

struct AnimationCommand {  // struct id 421
  StructHeader Header;
  int32_t PositionX;
  int32_t PositionY;
  int32_t Width;   // micrometres
  int32_t Height;
  double Time;
  int32_t Type;
  char16_t Command[kSettingsCommandChars];
  double PauseTime;
  int32_t ObjectID;
};

struct AnimationPath {  // struct id 422
  StructHeader Header;
  int32_t ID;
  int32_t PathID;      // the object number of the driving path
  PathHeader* Path;    // that path in the drawing's object list, or none
  char16_t PathTitle[kSettingsTextChars];
  double HiddenDistanceAtStartOfPath;
  double HiddenDistanceAtEndOfPath;
  double AnimationStartDelay;
  int32_t AnimationFlags;
  char16_t VehicleSideText[kSettingsTextChars];
  LinkedList Delays;      // AnimationDelay
  LinkedList SubReports;  // AnimationSubReport
};

struct AnimationDelay {  // struct id 423
  StructHeader Header;
  double Distance;
  double DelayTime;
};

struct AnimationSubReport {  // struct id 424
  StructHeader Header;
  int32_t SubReportType;
  int32_t Enabled;
  int32_t Colour;
  // The outlines shown, up to the first 0 (all of them when none is 0).
  int32_t OutlineOMID[kAnimationOutlineIds];
};

struct DrawingSettings {  // struct id 500
  StructHeader Header;  // links the record into the settings list of the global record
  int32_t AllocationTime;  // processor clock ticks at allocation

  // Version state: set when the filed settings came from a newer version or
  // a beta release; such a drawing is not read object by object, and its
  // settings are never freed (so never written back). BetaDataFlag tells
  // which of the two refused it.
  int32_t IncompatibleData;
  int32_t HighestDataVersionSeen;
  uint8_t BetaDataFlag;

  // Terrain surfaces of the drawing.
  int32_t SurfaceFlags;
  CADObjectIdentifier SurfaceCADObjectID;
  sChar* SurfaceName;
  CADObjectIdentifier EGSurfaceCADObjectID;
  sChar* EGSurfaceName;

  int32_t UsedCounter;        // number of holders
  uint8_t ReleaseInProgress;  // freeing has started: not released again
  uint8_t IsDetached;         // the drawing's settings object is gone: never found or reused
  uint8_t SettingsModified;   // changed since the settings object last filed them
  // The message on links that legacy objects lost was shown for this drawing.
  uint8_t LegacyIdMessageShown;
  // The drawing's settings entry holds an object of another class (a proxy):
  // no settings object holds these settings.
  uint8_t IsProxySettings;
  // The drawing may not be changed (its file is read-only): commands that
  // would change it refuse (not filed).
  uint8_t ReadOnly;
  // Not filed: reactions of the drawing's objects to changes, and the erase
  // of their linked entities, are held off while set.
  uint8_t SuspendReactions;
  uint8_t SuspendLinkedErase;
  // An object of the drawing has an update of the objects it controls
  // waiting for the end of a host transform (not filed).
  uint8_t UpdatesPending;
  // The drawing's base angle and angle direction as its database last gave
  // them (not filed).
  int32_t AngleBase;  // thousandths of a degree
  double AngleBaseRadians;
  int32_t AngleDirection;  // 1 clockwise
  // The drawing's file: from its database when the settings are looked up
  // for it, or of an exported internal drawing read in (not filed).
  char16_t DrawingFileName[kDrawingSettingsPathChars];  // the part after the last slash
  char16_t DrawingFilePath[kDrawingSettingsPathChars];
  void* OwnerDatabase;     // the host database whose settings these are
  void* ParentDatabase;    // the database the owner is displayed in
  DrawingSettings* ParentSettings;  // the parent database's settings when they differ; holds a count
  // Set by the host layer when the drawing is a reference of another one:
  // layer names are then given as XRefName and "|" before them.
  int32_t XRefLayerNames;
  char16_t XRefName[kDrawingSettingsPathChars];

  VersionData Version;
  // The drawing's engine records: paths, parking rows, airport stands and
  // junctions.
  LinkedList Objects;
  LinkedList ParkingLayoutZones;
  char16_t ProjectTitle[kDrawingSettingsNameChars];
  char16_t ProjectNotes[kDrawingSettingsNotesChars];

  // Units: the drawing's own, those of library values and those of reports.
  // They point into the unit list of the global record.
  int32_t UseHostDrawingSettings;
  ScalingUnitDetails* DrawingUnits;
  double UnitsPerDrawingUnit;
  double DrawingUnitsPerMasterUnit;  // 0 counts as 1
  int32_t DrivingConvention;  // 1 right-hand traffic, 2 left-hand traffic
  ScalingUnitDetails* LibraryUnits;
  ScalingUnitDetails* LibraryAngularUnits;
  ScalingUnitDetails* LibrarySpeedUnits;
  ScalingUnitDetails* LibraryTimeUnits;
  ScalingUnitDetails* LibraryPercentageUnits;
  ScalingUnitDetails* ReportingUnits;
  ScalingUnitDetails* ReportingAngularUnits;
  ScalingUnitDetails* ReportingSpeedUnits;
  ScalingUnitDetails* ReportingTimeUnits;
  ScalingUnitDetails* ReportingPercentageUnits;

  int32_t PlotConstructionLines;
  int32_t AutoCheckScale;
  int32_t PromptScale;
  int32_t SkipScaleChecks;
  int32_t LevelNumber;
  int32_t LayeringConvention;
  int32_t LayeringPromptMode;
  char16_t CorvaldPathBaseLayerName[kDrawingSettingsNameChars];
  char16_t AnimationLayerName[kDrawingSettingsNameChars];
  int32_t VehicleLabelHeight;  // micrometres
  int32_t PathLabelHeight;

  PathModel DefaultModelSettings;
  PathGraphicDetails DefaultPathGraphicSettings;
  MainReport DefaultMainReportSettings;
  LinkedList MainReports;
  LinkedList ReportingStyles;
  // The line types (LineTypeDetails) and line weights (LineWeightDetails)
  // known to the drawing; the records belong to these lists.
  LinkedList LineTypes;
  LinkedList LineWeights;
  LinkedList Layers;  // LayerDetails of the drawing's layer table, as last listed
  LinkedList TempRecords;  // freed as a whole

  // Pools: the vehicles the drawing uses, and its standards.
  LibraryFileDetails* VehiclePool;
  ParkingLayoutStandardFile* ParkingStandardPool;
  LibraryStandardFile* JunctionStandardPool;
  BoardingBridgeLibraryFile* BoardingBridgePool;
  LibraryFileDetails* SecondLibrary;  // closed on release when present

  char16_t ScriptFileName[kDrawingSettingsPathChars];
  int32_t ScriptCommandChanged;
  LinkedList ScriptCommands;  // ScriptCommandDetails
  // A script run, never filed: the next line to execute and the unit script
  // lengths are read in.
  ScriptCommandDetails* CurrentScriptLine;
  ScalingUnitDetails* ScriptUnits;

  LinkedList Animations;         // Animation
  Animation* CurrentAnimation;   // one of them, or none
  LinkedList AnimationViews;     // AnimationView
  int32_t AnimationSetViewAngle;
  int32_t AnimationSetViewOnlyWhenNotDefined;
  int32_t AnimationViewAngle;
  int32_t AnimationRevertOnClose;
  int32_t AnimationPerspectiveMode;
  int32_t AnimationImageStyle;
  int32_t AnimationHideAllLayersDuringAnimation;
  int32_t AnimationEnableAccelerationAndDeceleration;
  int32_t AnimationAccelerateAtStartOfPath;
  int32_t AnimationDecelerateAtEndOfPath;
  int32_t AnimationAccelerateAndDecelerateAtPauses;
  int32_t AnimationRateOfAcceleration;
  int32_t AnimationRateOfDeceleration;
  int32_t Animation3DBlocks;

  // The link to the roundabout-capacity program.
  int32_t ArcadyFlags;
  sChar* ArcadyFilePath;
  double HUD_ZoomLevel;
  // Not filed: 0x20 a resynchronisation was asked for, 0x80 sends are allowed
  // while the link restricts them.
  int32_t ArcadyLinkFlags;
  // Not filed: the drawing's capacity-program data file: its extension (the
  // active program version's, ".ARC8" when empty), a file-name prefix, the
  // number of data files open for the drawing and a file name given
  // explicitly (used instead of the one made from the drawing's).
  char16_t ArcadyFileExtension[kArcadyExtensionChars];
  char16_t ArcadyFilePrefix[kArcadyExtensionChars];
  int32_t ArcadyOpenFiles;
  char16_t ArcadyExplicitFileName[kDrawingSettingsPathChars];

  int32_t SurfaceConstructionFlags;
  int32_t HighestTableID;  // the highest table id in use in the drawing
  LinkedList PolylineRecords;  // PolylineRecord (clay/CLAY_Settings.h)
  int32_t SignageSolution;
  int32_t LinageSolution;
  // Not filed: the drawing-opened handlers of the object kinds have run for
  // this drawing; and, while set, reading its objects does not run them
  // (readers of export data and internal drawings set it).
  uint8_t DrawingOpenedHooksRun;
  uint8_t SuppressDrawingOpenedHooks;

  // What the editor reactor keeps of the drawing (not filed): an undo or
  // redo command or an EXPLODE is running; objects wait for their
  // maintenance at the end of the command; the open hooks, the close report
  // and the entity report each happen once.
  uint8_t UndoRedoActive;
  uint8_t ExplodeActive;
  uint8_t MaintenancePending;
  uint8_t OpenNotified;
  uint8_t CloseLogged;
  uint8_t EntityReportSent;
};
