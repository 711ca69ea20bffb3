// The lifetime of the per-drawing settings: one reference-counted record per
// host database, found by its owner and freed with everything it owns when
// its last holder lets go.
#include <algorithm>
#include <ctime>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_RecordPool.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Text.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "Parking.h"

namespace {

constexpr char kSource[] = "CLAY_SETTINGS";
constexpr int32_t kPoolNameMessage = 10884;  // "Pool"

DrawingSettings* NextSettings(const DrawingSettings* settings) {
  return static_cast<DrawingSettings*>(settings->Header.Next);
}
DrawingSettings* FirstSettings() { return static_cast<DrawingSettings*>(Settings->DrawingSettingsList.Head); }

// Only records of the settings list are counted and freed here; the
// defaults embedded in the global record are not.
bool InSettingsList(const DrawingSettings* settings) {
  return Settings && settings && settings->Header.Owner == &Settings->DrawingSettingsList;
}

void TraceCount(const char16_t* what, int32_t count) {
  debugPrintf((std::u16string(what) + u" Details->UsedCounter = " + DecimalText(count)).c_str());
}

// A link from the settings of an attached drawing to those of the drawing it
// is shown in: the link holds one count of that record.
void LinkParent(DrawingSettings* settings, DrawingSettings* parent) {
  if (settings->ParentSettings == parent) {
    if (parent) ReleaseDrawingSettings(&parent);  // the link already holds its count
    return;
  }
  if (settings->ParentSettings) ReleaseDrawingSettings(&settings->ParentSettings);
  settings->ParentSettings = parent;
}

// Points every attribute of the styles at the line types and line weights of
// the settings that own the styles.
void ResolveStyleLineDetails(DrawingSettings* settings) {
  for (void* style = settings->ReportingStyles.Head; style; style = HeaderOf(style)->Next) {
    for (void* item = static_cast<ReportingStyle*>(style)->Attribs.Head; item; item = HeaderOf(item)->Next) {
      auto* attribute = static_cast<StyleAttrib*>(item);
      if (attribute->LineType) attribute->LineType = FindMatchingLineType(settings, attribute->LineType);
      if (attribute->LineWeight) attribute->LineWeight = FindMatchingLineWeight(settings, attribute->LineWeightID);
    }
  }
}

// Drops every record of a list with its own drop operation (which takes the
// record out of the list); a record that stays at the head ends the walk, and
// the list is left empty.
template <typename T>
void DropEach(LinkedList* list, int32_t (*drop)(T**)) {
  while (void* head = list->Head) {
    T* record = static_cast<T*>(head);
    drop(&record);
    if (list->Head == head) break;
  }
  *list = LinkedList();
}

void ReleaseChain(LinkedList* list) {
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
}

// The parking layout zones go through the parking module's drop.
int32_t DropZone(ParkingLayoutZone** zone) { return CallService<slot::DropParkingLayoutZone>(zone); }
void DropZones(LinkedList* zones) { DropEach(zones, DropZone); }

// Each polyline record goes with its polyline: the vertex blocks first, then
// the record.
void ReleasePolylineRecords(LinkedList* records) {
  for (void* record = records->Head; record; record = HeaderOf(record)->Next)
    CallService<slot::DropsPLineVertexList>(&static_cast<PolylineRecord*>(record)->PLine);
  ReleaseChain(records);
}

void FreeDrawingSettings(DrawingSettings* settings) {
  settings->ReleaseInProgress = 1;
  ReleaseScriptCommands(&settings->ScriptCommands);
  ReleaseDrawingSettings(&settings->ParentSettings);
  DropEach(&settings->MainReports, ReleaseMainReport);
  ReleaseMainReportContents(&settings->DefaultMainReportSettings);
  ReleaseAnimations(&settings->Animations);
  settings->CurrentAnimation = nullptr;
  ReleaseAnimationViews(&settings->AnimationViews);
  while (void* head = settings->Objects.Head) {
    // An object that cannot be dropped by its kind is taken out and freed,
    // so that the list always empties.
    auto* object = static_cast<CorvaldCadEntity*>(head);
    if (CallService<slot::DropCorvaldCadEntityData>(&object) != 1 || settings->Objects.Head == head) {
      RemoveFromList(head);
      ReleaseMemory(head, kSource, __LINE__);
    }
  }
  ReleaseChain(&settings->TempRecords);
  DropJunctionGeometry(settings);
  CopyTosChar(kSource, __LINE__, &settings->ArcadyFilePath, nullptr);
  ReleaseLineWeightList(settings);
  ReleaseChain(&settings->Layers);
  DropZones(&settings->ParkingLayoutZones);
  DropSecondLibrary(settings);
  ReleaseModelSettings(&settings->DefaultModelSettings);
  ReleasePathGraphics(&settings->DefaultPathGraphicSettings);
  ReleaseLineTypeList(settings);
  ReleasePolylineRecords(&settings->PolylineRecords);
  DropDrawingPools(settings);
  DropReportStylesList(&settings->ReportingStyles);
  CopyTosChar(kSource, __LINE__, &settings->SurfaceName, nullptr);
  CopyTosChar(kSource, __LINE__, &settings->EGSurfaceName, nullptr);
  RemoveFromList(settings);
  ReleaseMemory(settings, kSource, __LINE__);
}

}  // namespace

DrawingSettings* FindDrawingSettings(void* database) {
  if (!Settings) return nullptr;
  for (DrawingSettings* settings = FirstSettings(); settings; settings = NextSettings(settings))
    if (!settings->IsDetached && settings->OwnerDatabase == database) return settings;
  return nullptr;
}

DrawingSettings* AllocateDrawingSettings(void* database, int32_t attachToCurrent) {
  if (!Settings) return nullptr;
  if (!database) database = GetCurrentCADDwgDatabasePtr();
  if (DrawingSettings* existing = FindDrawingSettings(database)) {
    ++existing->UsedCounter;
    TraceCount(u"AllocateDrawingSettings", existing->UsedCounter);
    return existing;
  }

  auto* settings = AllocateRecord<DrawingSettings>(kStructIdDrawingSettings, kSource, 57);
  if (!settings) {
    debugPrintf(u"AllocateDrawingSettings FAILED !!!");
    return nullptr;
  }
  settings->AllocationTime = static_cast<int32_t>(std::clock());
  AddToLList(settings, &Settings->DrawingSettingsList);

  GetLoadedLineWeights(settings);
  GetLoadedLineTypes(settings);
  CopyDrawingSettings(settings, &Settings->DefaultDrawingSettings);

  // An empty pool of every library kind.
  char16_t poolName[64];
  GetQZCoreString(kPoolNameMessage, poolName, sizeof poolName, nullptr, nullptr, nullptr, nullptr);
  MakeDrawingPools(settings, poolName);

  settings->OwnerDatabase = database;
  settings->ParentDatabase = attachToCurrent ? GetCurrentCADDwgDatabasePtr() : database;

  if (settings->ParentDatabase == database) {
    // Settings of drawings attached to this one that were made before it now
    // link to it; each link is one count of this record.
    for (DrawingSettings* other = FirstSettings(); other; other = NextSettings(other)) {
      if (other == settings || other->IsDetached || other->ParentDatabase != database || other->OwnerDatabase == database)
        continue;
      LinkParent(other, AllocateDrawingSettings(database, 0));
    }
  } else {
    DrawingSettings* parent = nullptr;
    if (FindDrawingSettings(settings->ParentDatabase)) {
      parent = AllocateDrawingSettings(settings->ParentDatabase, 0);
    } else {
      // The host's current settings: the link counts like any other, so that
      // releasing this record releases only what it holds.
      parent = CurrentDrawingSettingsPtr();
      if (!InSettingsList(parent) || parent == settings)
        parent = nullptr;
      else
        ++parent->UsedCounter;
    }
    LinkParent(settings, parent);
    IsXRefDrawing(settings);
  }

  CallService<slot::NewParkingLayoutZone>(settings);

  // One count for the caller, on top of the links from attached drawings.
  ++settings->UsedCounter;
  TraceCount(u"AllocateDrawingSettings", settings->UsedCounter);
  return settings;
}

int32_t CopyDrawingSettings(DrawingSettings* destination, const DrawingSettings* source) {
  if (!destination || !source) return -1;
  if (destination == source) return 1;
  CopyText(destination->Version.HostDetails, 250, source->Version.HostDetails);
  destination->VehicleLabelHeight = source->VehicleLabelHeight;
  destination->PathLabelHeight = source->PathLabelHeight;
  destination->LibraryUnits = source->LibraryUnits;
  destination->LibraryAngularUnits = source->LibraryAngularUnits;
  destination->LibrarySpeedUnits = source->LibrarySpeedUnits;
  destination->LibraryTimeUnits = source->LibraryTimeUnits;
  destination->LibraryPercentageUnits = source->LibraryPercentageUnits;
  destination->ReportingUnits = source->ReportingUnits;
  destination->ReportingAngularUnits = source->ReportingAngularUnits;
  destination->ReportingSpeedUnits = source->ReportingSpeedUnits;
  destination->ReportingTimeUnits = source->ReportingTimeUnits;
  destination->ReportingPercentageUnits = source->ReportingPercentageUnits;
  destination->UseHostDrawingSettings = source->UseHostDrawingSettings;
  destination->DrawingUnits = source->DrawingUnits;
  destination->UnitsPerDrawingUnit = source->UnitsPerDrawingUnit;
  destination->LevelNumber = source->LevelNumber;
  destination->LayeringConvention = source->LayeringConvention;
  destination->LayeringPromptMode = source->LayeringPromptMode;
  CopyText(destination->AnimationLayerName, kDrawingSettingsNameChars, source->AnimationLayerName);
  CopyText(destination->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, source->CorvaldPathBaseLayerName);
  destination->AutoCheckScale = source->AutoCheckScale;
  destination->PlotConstructionLines = source->PlotConstructionLines;
  destination->PromptScale = source->PromptScale;
  destination->DrivingConvention = source->DrivingConvention;
  destination->AnimationSetViewAngle = source->AnimationSetViewAngle;
  destination->AnimationSetViewOnlyWhenNotDefined = source->AnimationSetViewOnlyWhenNotDefined;
  destination->AnimationViewAngle = source->AnimationViewAngle;
  destination->AnimationRevertOnClose = source->AnimationRevertOnClose;
  destination->AnimationPerspectiveMode = source->AnimationPerspectiveMode;
  destination->AnimationImageStyle = source->AnimationImageStyle;
  destination->AnimationHideAllLayersDuringAnimation = source->AnimationHideAllLayersDuringAnimation;
  destination->AnimationEnableAccelerationAndDeceleration = source->AnimationEnableAccelerationAndDeceleration;
  destination->AnimationAccelerateAtStartOfPath = source->AnimationAccelerateAtStartOfPath;
  destination->AnimationDecelerateAtEndOfPath = source->AnimationDecelerateAtEndOfPath;
  destination->AnimationAccelerateAndDecelerateAtPauses = source->AnimationAccelerateAndDecelerateAtPauses;
  destination->AnimationRateOfAcceleration = source->AnimationRateOfAcceleration;
  destination->AnimationRateOfDeceleration = source->AnimationRateOfDeceleration;
  destination->Animation3DBlocks = source->Animation3DBlocks;
  destination->SurfaceConstructionFlags = source->SurfaceConstructionFlags;
  destination->SignageSolution = source->SignageSolution;
  destination->LinageSolution = source->LinageSolution;
  CopyText(destination->ProjectTitle, kDrawingSettingsNameChars, source->ProjectTitle);
  CopyText(destination->ProjectNotes, kDrawingSettingsNotesChars, source->ProjectNotes);

  CopyModelSettings(&destination->DefaultModelSettings, &source->DefaultModelSettings);
  CopyMainReport(1, destination, nullptr, &destination->DefaultMainReportSettings,
                 &source->DefaultMainReportSettings);
  CopyPathGraphics(1, destination, &destination->DefaultPathGraphicSettings, &source->DefaultPathGraphicSettings);

  // The destination's own main reports go first, as its zones and styles do,
  // so that copying onto settings that have reports does not double them.
  DropEach(&destination->MainReports, ReleaseMainReport);
  for (void* report = source->MainReports.Head; report; report = HeaderOf(report)->Next)
    AddMainReport(1, destination, nullptr, &destination->MainReports.Head, &destination->MainReports.Tail,
                  static_cast<const MainReport*>(report));

  for (void* lineType = source->LineTypes.Head; lineType; lineType = HeaderOf(lineType)->Next)
    FindMatchingLineType(destination, static_cast<const LineTypeDetails*>(lineType));

  DropZones(&destination->ParkingLayoutZones);
  for (void* item = source->ParkingLayoutZones.Head; item; item = HeaderOf(item)->Next) {
    auto* zone = AllocateRecord<ParkingLayoutZone>(kStructIdParkingLayoutZone, kSource, __LINE__);
    if (!zone) break;
    zone->ID = static_cast<const ParkingLayoutZone*>(item)->ID;
    CopysChars(kSource, __LINE__, &zone->Name, static_cast<const ParkingLayoutZone*>(item)->Name);
    AddToLList(zone, &destination->ParkingLayoutZones);
  }

  DropReportStylesList(&destination->ReportingStyles);
  CopyReportStylesList(&destination->ReportingStyles, &source->ReportingStyles);
  // The copied attributes still point at the source's line types and line
  // weights, which go when the source is released.
  ResolveStyleLineDetails(destination);
  return 1;
}

int32_t ReleaseDrawingSettings(DrawingSettings** settings) {
  if (!settings || !*settings) return 1;
  DrawingSettings* record = *settings;
  if (record->ReleaseInProgress) return 1;
  if (!InSettingsList(record)) {
    *settings = nullptr;
    return 1;
  }
  TraceCount(u"ReleaseDrawingSettings", record->UsedCounter);
  --record->UsedCounter;
  if (record->UsedCounter <= 0 && !record->IncompatibleData) {
    FreeDrawingSettings(record);
    // The records the drawing took from pools are back: unused chunks go to
    // the heap with the drawing.
    TrimRecordPools();
  }
  *settings = nullptr;
  return 1;
}

int32_t ReleaseScriptCommands(LinkedList* commands) {
  if (commands) ReleaseChain(commands);
  return 1;
}

int32_t ReleaseAnimationViews(LinkedList* views) {
  if (!views) return 1;
  for (void* view = views->Head; view; view = HeaderOf(view)->Next)
    CopyTosChar(kSource, __LINE__, &static_cast<AnimationView*>(view)->Name, nullptr);
  ReleaseChain(views);
  return 1;
}

int32_t ReleaseAnimations(LinkedList* animations) {
  if (!animations) return 1;
  for (void* item = animations->Head; item; item = HeaderOf(item)->Next) {
    auto* animation = static_cast<Animation*>(item);
    for (void* path = animation->Paths.Head; path; path = HeaderOf(path)->Next) {
      ReleaseChain(&static_cast<AnimationPath*>(path)->Delays);
      ReleaseChain(&static_cast<AnimationPath*>(path)->SubReports);
    }
    ReleaseChain(&animation->Paths);
    ReleaseChain(&animation->Commands);
  }
  ReleaseChain(animations);
  return 1;
}

int32_t ReleaseDrawingSettingsContents(DrawingSettings* settings, bool reports) {
  if (!settings) return 1;
  DropDrawingPools(settings);
  ReleaseScriptCommands(&settings->ScriptCommands);
  settings->CurrentScriptLine = nullptr;  // a run's place goes with its lines
  settings->ScriptUnits = nullptr;
  ReleaseAnimations(&settings->Animations);
  settings->CurrentAnimation = nullptr;
  ReleaseAnimationViews(&settings->AnimationViews);
  DropZones(&settings->ParkingLayoutZones);
  ReleasePolylineRecords(&settings->PolylineRecords);
  CopyTosChar(kSource, __LINE__, &settings->SurfaceName, nullptr);
  CopyTosChar(kSource, __LINE__, &settings->EGSurfaceName, nullptr);
  CopyTosChar(kSource, __LINE__, &settings->ArcadyFilePath, nullptr);
  if (reports) {
    DropEach(&settings->MainReports, ReleaseMainReport);
    ReleaseMainReportContents(&settings->DefaultMainReportSettings);
    ReleasePathGraphics(&settings->DefaultPathGraphicSettings);
    DropReportStylesList(&settings->ReportingStyles);
  }
  return 1;
}
