// Filing of the drawing settings: one record set, written in the newest
// layout and read back in every older one, over every stream backend.
//
// Reading goes into scratch settings first. Objects (the paths that
// animations drive) are looked up in the target's object list, and line
// types and line weights are resolved in the target's lists; everything the
// settings own comes into the scratch record. Only a read that ends with
// status 1 replaces the target's contents; a read that fails leaves the
// target as it was (a damaged settings export file cannot wipe the built-in
// defaults).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "AirportStands.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_SettingsRecords.h"
#include "db/DB_StreamJson.h"
#include "DrawingSettings.h"
#include "LineDetails.h"
#include "Paths.h"
#include "platform/clock.h"
#include "Slots.h"

namespace {

// Passed together with __LINE__ to the allocation, release, text copy and event log calls below,
// so that each of them names the place it was made from.
constexpr char kSource[] = "..\\db\\DB_DrawingSettings";

constexpr int32_t kNewerDrawingMessage = 10240;
constexpr int32_t kBetaDrawingMessage = 10241;
// Takes the place of kNewerDrawingMessage when the caller passes a nonzero settingsFile, so that
// the user is told which kind of data is too new.
constexpr int32_t kNewerSettingsFileMessage = 10835;
constexpr int64_t kBetaLayoutVersion = 10;
constexpr int64_t kOldestReadableVersion = 300;
constexpr int32_t kVersionTextChars = 64;

// Version gates of the record set (absolute data versions).
constexpr int64_t kVersion303 = 303;
constexpr int64_t kVersion305 = 305;
// Used in two ways: 392 is the last version with the "Dummy" value in the fixed part, and the
// first whose vehicle pool header is no longer read straight after that part.
constexpr int64_t kVersion392 = 392;
constexpr int64_t kVersion420 = 420;  // the trailer and "LevelNumber"
constexpr int64_t kVersion503 = 503;
constexpr int64_t kVersion675 = 675;
constexpr int64_t kVersion751 = 751;
// From 755 on, animations file their ID counter, paths file their own IDs and commands file an
// ObjectID. For older data the path IDs are counted up during the read.
constexpr int64_t kVersion755 = 755;
constexpr int64_t kVersion756 = 756;
constexpr int64_t kVersion85102 = 85102;
// Below this version the fixed part carries an extra long under the record set's own key,
// PlotConstructionLines is not filed, and parking standards are checked for repeated IDs.
constexpr int64_t kVersion87500 = 87500;
constexpr int64_t kVersion88000 = 88000;
constexpr int64_t kVersion90002 = 90002;
constexpr int64_t kVersion92200 = 92200;
constexpr int64_t kVersion92300 = 92300;
constexpr int64_t kVersion150050 = 150050;
// An inclusive upper bound, unlike most gates here: data of exactly 180141 still has its surface
// flags converted.
constexpr int64_t kVersion180141 = 180141;

// The host product whose units per drawing unit older data scaled.
constexpr int32_t kMasterUnitsHost = 5;

// Sub-record types.
constexpr int32_t kRecordVehiclePool = 100;
constexpr int32_t kRecordArcady = 342;
constexpr int32_t kRecordRoundabout = 343;
constexpr int32_t kRecordSignage = 346;
constexpr int32_t kRecordLinage = 347;

// SurfaceConstructionFlags bits that older data kept differently.
constexpr int32_t kSurfaceFlagOld = 0x100000;
// Data up to version 180141 expresses this bit through kSurfaceFlagOld with the opposite sense:
// old bit set means new bit clear. The conversion is in ReadSubRecord.
constexpr int32_t kSurfaceFlagNew = 0x400000;
constexpr int32_t kSurfaceFlagRetired = 0x4000;

// The failure is stored in the reader itself because the reading loops below go on only while its
// Status is 1. The same value is handed back so that a caller can refuse and return in one
// statement.
int32_t Refuse(ReadStreamDetails* reader, int32_t status) {
  reader->Status = status;
  return status;
}

// The data version's check against the settings' version state: -16 for
// data that this build cannot use (once with a message), -1 for version 0 and
// for beta data. Nothing of the settings' contents is touched.
int32_t CheckSettingsVersion(ReadStreamDetails* reader, DrawingSettings* settings, int32_t settingsFile) {
  const int64_t version = StreamVersion(reader);
  // Clamped before narrowing: a magnitude of 2147483648, which INT32_MIN would give, is recorded
  // as 2147483647 instead of turning negative.
  const int32_t seen = static_cast<int32_t>(std::min<int64_t>(version, INT32_MAX));
  // The mark left by an earlier call is tested before the version itself. Marked settings
  // therefore refuse whatever comes next, readable or not, and this function never takes the mark
  // away again.
  if (settings->IncompatibleData) {
    settings->HighestDataVersionSeen = std::max(settings->HighestDataVersionSeen, seen);
    return Refuse(reader, kStatusNewerData);
  }
  if (version == 0) return Refuse(reader, -1);
  if (version > kCurrentDataVersion) {
    // The highest version is kept with max, so a later set that is newer than the limit but older
    // than one seen before does not lower it.
    settings->HighestDataVersionSeen = std::max(settings->HighestDataVersionSeen, seen);
    char16_t text[kVersionTextChars];
    PrintMessageById(settingsFile ? kNewerSettingsFileMessage : kNewerDrawingMessage,
                     FormatDataVersionText(reader->DataVersion, text, kVersionTextChars), nullptr);
    // The mark makes the next call return at the top, which is what keeps the message from being
    // shown again for the same settings.
    settings->IncompatibleData = 1;
    return Refuse(reader, kStatusNewerData);
  }
  settings->IncompatibleData = 0;
  // Reached only by unmarked settings with a nonzero version no higher than kCurrentDataVersion,
  // so a highest version left over from earlier has no further use.
  settings->HighestDataVersionSeen = 0;
  // 300 is the first version that can be read; 299 is refused. The gates in ReadFixedPart and the
  // record readers rely on this and have no branch for anything older.
  if (version == kBetaLayoutVersion || version < kOldestReadableVersion) {
    PrintMessageById(kBetaDrawingMessage, nullptr, nullptr);
    settings->IncompatibleData = 1;
    settings->BetaDataFlag = 1;
    return Refuse(reader, -1);
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Scratch settings

// The values that the record set files and that a read may leave as they
// were (fields of versions older than the data), copied between the target
// and the scratch record. Texts held in sChar records are copied by text.
void CopyFiledValues(DrawingSettings* to, const DrawingSettings* from) {
  // This list works in both directions: NewScratch carries the target's values into the scratch
  // with it, and MoveIntoTarget carries the result back. A new plain value in the record set has
  // to be added here as well as to the reader and the writer, otherwise the value just read is
  // lost when the scratch is freed.
  to->Version = from->Version;
  // Fixed-size texts are copied with the capacity of the field, so the constant here has to be the
  // one that the field and its ReadStringFromStream call use.
  CopyText(to->ProjectTitle, kDrawingSettingsNameChars, from->ProjectTitle);
  CopyText(to->ProjectNotes, kDrawingSettingsNotesChars, from->ProjectNotes);
  to->UseHostDrawingSettings = from->UseHostDrawingSettings;
  to->DrawingUnits = from->DrawingUnits;
  to->UnitsPerDrawingUnit = from->UnitsPerDrawingUnit;
  to->DrawingUnitsPerMasterUnit = from->DrawingUnitsPerMasterUnit;
  to->LibraryUnits = from->LibraryUnits;
  to->LibraryAngularUnits = from->LibraryAngularUnits;
  to->LibrarySpeedUnits = from->LibrarySpeedUnits;
  to->LibraryTimeUnits = from->LibraryTimeUnits;
  to->LibraryPercentageUnits = from->LibraryPercentageUnits;
  to->ReportingUnits = from->ReportingUnits;
  to->ReportingAngularUnits = from->ReportingAngularUnits;
  to->ReportingSpeedUnits = from->ReportingSpeedUnits;
  to->ReportingTimeUnits = from->ReportingTimeUnits;
  to->ReportingPercentageUnits = from->ReportingPercentageUnits;
  to->VehicleLabelHeight = from->VehicleLabelHeight;
  to->PathLabelHeight = from->PathLabelHeight;
  to->PlotConstructionLines = from->PlotConstructionLines;
  to->SurfaceFlags = from->SurfaceFlags;
  to->SurfaceCADObjectID = from->SurfaceCADObjectID;
  to->EGSurfaceCADObjectID = from->EGSurfaceCADObjectID;
  CopysChars(kSource, __LINE__, &to->SurfaceName, from->SurfaceName);
  CopysChars(kSource, __LINE__, &to->EGSurfaceName, from->EGSurfaceName);
  to->AutoCheckScale = from->AutoCheckScale;
  to->PromptScale = from->PromptScale;
  to->DrivingConvention = from->DrivingConvention;
  to->SkipScaleChecks = from->SkipScaleChecks;
  to->LayeringConvention = from->LayeringConvention;
  to->LayeringPromptMode = from->LayeringPromptMode;
  to->LevelNumber = from->LevelNumber;
  CopyText(to->AnimationLayerName, kDrawingSettingsNameChars, from->AnimationLayerName);
  CopyText(to->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, from->CorvaldPathBaseLayerName);
  to->ScriptCommandChanged = from->ScriptCommandChanged;
  CopyText(to->ScriptFileName, kDrawingSettingsPathChars, from->ScriptFileName);
  to->AnimationSetViewAngle = from->AnimationSetViewAngle;
  to->AnimationSetViewOnlyWhenNotDefined = from->AnimationSetViewOnlyWhenNotDefined;
  to->AnimationViewAngle = from->AnimationViewAngle;
  to->AnimationRevertOnClose = from->AnimationRevertOnClose;
  to->AnimationPerspectiveMode = from->AnimationPerspectiveMode;
  to->AnimationImageStyle = from->AnimationImageStyle;
  to->AnimationHideAllLayersDuringAnimation = from->AnimationHideAllLayersDuringAnimation;
  to->AnimationEnableAccelerationAndDeceleration = from->AnimationEnableAccelerationAndDeceleration;
  to->AnimationAccelerateAtStartOfPath = from->AnimationAccelerateAtStartOfPath;
  to->AnimationDecelerateAtEndOfPath = from->AnimationDecelerateAtEndOfPath;
  to->AnimationAccelerateAndDecelerateAtPauses = from->AnimationAccelerateAndDecelerateAtPauses;
  to->AnimationRateOfAcceleration = from->AnimationRateOfAcceleration;
  to->AnimationRateOfDeceleration = from->AnimationRateOfDeceleration;
  to->Animation3DBlocks = from->Animation3DBlocks;
  CopyModelSettings(&to->DefaultModelSettings, &from->DefaultModelSettings);
  to->ArcadyFlags = from->ArcadyFlags;
  CopysChars(kSource, __LINE__, &to->ArcadyFilePath, from->ArcadyFilePath);
  to->HUD_ZoomLevel = from->HUD_ZoomLevel;
  to->SurfaceConstructionFlags = from->SurfaceConstructionFlags;
  to->SignageSolution = from->SignageSolution;
  // The lists, the pools, CurrentAnimation, the default report and the default path graphics are
  // left out on purpose. They own or point to other records, so MoveIntoTarget moves them instead,
  // and the scratch does not start with the target's values for them.
  to->LinageSolution = from->LinageSolution;
}

// Serves three cases: pools that could not be made, a read that failed, and the end of a
// successful move. In the last one the moved lists and pointers are already emptied, so what the
// target has taken over is not released here. The contents go before the record that holds them.
void FreeScratch(DrawingSettings* scratch) {
  if (!scratch) return;
  ReleaseDrawingSettingsContents(scratch, true);
  ReleaseMemory(scratch, kSource, __LINE__);
}

// Scratch settings with the target's values and empty pools of their own;
// null when they cannot be made.
DrawingSettings* NewScratch(DrawingSettings* target) {
  auto* scratch = AllocateRecord<DrawingSettings>(kStructIdDrawingSettings, kSource, __LINE__);
  if (!scratch) return nullptr;
  // Seeding comes before any reading because a value that the data's layout lacks is simply not
  // read. A set of version 700, for example, has no AnimationViewAngle, which starts at 751: the
  // scratch keeps the target's angle and MoveIntoTarget writes it back unchanged.
  CopyFiledValues(scratch, target);
  // An empty pool of every library kind, made with trace output suppressed.
  debugPrintfOff();
  const int32_t made = MakeDrawingPools(scratch, nullptr);
  // Switched on again before the result is tested, so that the early return below cannot leave
  // trace output off.
  debugPrintfOn();
  // Some pools may exist already when one fails, so the scratch is released with its contents and
  // not just as a bare record.
  if (made != 1) {
    FreeScratch(scratch);
    return nullptr;
  }
  return scratch;
}

// Moves the records of one list to another (empty) list.
void MoveList(LinkedList* to, LinkedList* from) {
  *to = *from;
  *from = LinkedList();
  // The list head now has a new address, but each record's header still names the old list as its
  // owner. Without this loop the headers would point into the scratch settings, which are freed at
  // the end of the move.
  for (void* record = to->Head; record; record = HeaderOf(record)->Next) HeaderOf(record)->Owner = to;
}

// Hands ownership over: the source is cleared so that freeing the scratch does not release what
// the target now holds. The old value of the destination is overwritten, not released, so it has
// to be gone beforehand.
template <typename T>
void MovePointer(T** to, T** from) {
  *to = *from;
  *from = nullptr;
}

// Replaces the target's contents by what the scratch read, and frees the
// scratch record.
void MoveIntoTarget(DrawingSettings* target, DrawingSettings* scratch) {
  // Has to come first, because the moves below overwrite pointers and list heads without releasing
  // what they held. From here on the old contents cannot be brought back, which is why the caller
  // gets here only after the reader's Status was found to be 1.
  ReleaseDrawingSettingsContents(target, true);
  CopyFiledValues(target, scratch);
  MoveDrawingPools(target, scratch);
  // The pools were made for the scratch record: they belong to the target.
  if (target->ParkingStandardPool) target->ParkingStandardPool->DrawingSettings = target;
  // A pool that was not made stays null, hence the test before each of these assignments.
  if (target->JunctionStandardPool) target->JunctionStandardPool->DrawingSettings = target;
  if (target->BoardingBridgePool) target->BoardingBridgePool->Owner = target;
  MoveList(&target->ParkingLayoutZones, &scratch->ParkingLayoutZones);
  MoveList(&target->ScriptCommands, &scratch->ScriptCommands);
  MoveList(&target->MainReports, &scratch->MainReports);
  MoveList(&target->AnimationViews, &scratch->AnimationViews);
  MoveList(&target->Animations, &scratch->Animations);
  // This points to one of the records in the Animations list. Moving the list relinks the records
  // without copying them, so the address is still valid in the target.
  MovePointer(&target->CurrentAnimation, &scratch->CurrentAnimation);
  MoveList(&target->ReportingStyles, &scratch->ReportingStyles);

  // The embedded default report and path display record keep the target's
  // headers; what they hold moves over.
  MainReport& report = target->DefaultMainReportSettings;
  MainReport& read = scratch->DefaultMainReportSettings;
  // Moved field by field instead of by assigning the whole record, as that would also overwrite
  // the header. A new member of MainReport that a read fills needs a line of its own here.
  report.ReportNumber = read.ReportNumber;
  report.ZOrder = read.ZOrder;
  report.Flags = read.Flags;
  MovePointer(&report.UserLayerName, &read.UserLayerName);
  MovePointer(&report.Title, &read.Title);
  MovePointer(&report.Notes, &read.Notes);
  // The sub-reports are records in a list, so their owner has to change with them; a plain copy of
  // the list would leave it pointing at the scratch report.
  MoveList(&report.SubReports, &read.SubReports);
  PathGraphicDetails& graphics = target->DefaultPathGraphicSettings;
  PathGraphicDetails& readGraphics = scratch->DefaultPathGraphicSettings;
  // Everything behind the header is copied as raw bytes, including any pointers in it, so for a
  // moment both records refer to the same things.
  std::memcpy(reinterpret_cast<char*>(&graphics) + sizeof(StructHeader),
              reinterpret_cast<const char*>(&readGraphics) + sizeof(StructHeader),
              sizeof(PathGraphicDetails) - sizeof(StructHeader));
  // Ends that double ownership: with the scratch's bytes zeroed, freeing the scratch finds nothing
  // there that belongs to the target.
  std::memset(reinterpret_cast<char*>(&readGraphics) + sizeof(StructHeader), 0,
              sizeof(PathGraphicDetails) - sizeof(StructHeader));
  // Done after the byte copy, which would overwrite anything set in the target's record earlier.
  SetPathGraphicsAttribTypeFlags(&graphics);
  // The caller's scratch pointer is dead after this call. What is still released here includes the
  // sChar texts, since CopyFiledValues copied those by text and did not move them.
  FreeScratch(scratch);
}

// ---------------------------------------------------------------------------
// Reading

bool HasMember(const ReadStreamDetails* reader, const char* key) {
  // Looks only at the object that the reader has currently entered, not deeper. For a binary
  // stream the answer is false, so ItemCount gives 0 there.
  return reader->Json && reader->CurrentNode && reader->CurrentNode->find(key) != nullptr;
}

// The number of items under a member of the current JSON object: the
// elements of an array, 1 for anything else, 0 when there is none.
int32_t ItemCount(const ReadStreamDetails* reader, const char* key) {
  if (!HasMember(reader, key)) return 0;
  const orv::Dom* value = reader->CurrentNode->find(key);
  return value->isArray() ? static_cast<int32_t>(value->size()) : 1;
}

// Carries the state of one read. ReadFixedPart runs first, then either ReadBinarySubRecords or
// ReadJsonSubRecords, and both hand each record to ReadSubRecord. A binary set is a flat run of
// records, so a child names no parent; it belongs to the animation, path or style read last, which
// the Current pointers remember. Errors are not returned but left in the reader's Status, which
// the loops test through Good.
struct SettingsReader {
  ReadStreamDetails* Reader;
  DrawingSettings* Target;   // line types, line weights and objects are found here
  DrawingSettings* Scratch;  // everything read lands here
  int64_t Version;
  // Parent of the commands and paths that follow. It is null until the first animation is read,
  // and a command or path that comes before that fails the whole read.
  Animation* CurrentAnimation = nullptr;
  // Parent of the delays and sub-reports that follow, under the same rule as CurrentAnimation.
  AnimationPath* CurrentPath = nullptr;
  ReportingStyle* CurrentStyle = nullptr;
  // Passed by address to each library object read, so that it lives on from one record to the next
  // within this read.
  void* LastLibraryObject = nullptr;
  // The numbers of the views and (in older data) of the parking standards
  // kept so far, so that a repeated number is found without a walk of the
  // list: a record set of many views must not cost a comparison per pair.
  std::unordered_set<int32_t> ViewIDs = {};
  // Filled only for data older than 87500; newer sets keep every standard as filed.
  std::unordered_set<int32_t> ParkingStandardIDs = {};

  bool Good() const { return Reader->Status == 1; }
  // Can be const because the status lives in the reader, which is changed through a pointer, and
  // not in this struct.
  int32_t Fail() const { return Refuse(Reader, -1); }

  // A null result means that the read has already been marked as failed, so callers only have to
  // return. The record is cast and linked by its header, so structId has to fit the type T.
  template <typename T>
  T* New(int32_t structId, LinkedList* list) {
    auto* record = AllocateRecord<T>(structId, kSource, __LINE__);
    if (!record) {
      Fail();
      return nullptr;
    }
    // Linked before any of its fields are read. If a later read fails, the half-filled record is
    // already part of the scratch settings and is released with them, so the record readers need
    // no clean-up of their own.
    AddToLList(record, list);
    return record;
  }

  void ReadFixedPart(const char16_t* key);
  void ReadSubRecord(int32_t id, const char16_t* key, int32_t index);
  void ReadBinarySubRecords();
  void ReadJsonSubRecords();

  void ReadZone();
  void ReadScriptCommand();
  void ReadLegacyReport();
  void ReadMainReport();
  void ReadView();
  void ReadAnimation();
  void ReadAnimationCommand();
  void ReadAnimationPath();
  void ReadAnimationDelay();
  void ReadAnimationSubReport();
  void ReadStyle();
  void ReadStyleAttribute();
  void ReadParkingStandard();
  void ReadParkingGroup();
  void ReadJunctionStandard(int32_t kind);
  void ReadJunctionGroup();
  void ReadJsonItems(const int32_t* candidates, int32_t count);
  void ReadJsonPools();
};

// The order of these calls is the layout of the fixed part and matches WriteFixedPart for the
// newest version. A value that an older layout lacks either gets a fixed default, like
// UseHostDrawingSettings, or keeps what NewScratch copied from the target, like DrivingConvention.
// Results are not tested one by one: a failure stays in the reader's Status, and
// ReadDrawingSettingsFromStream looks at it afterwards.
void SettingsReader::ReadFixedPart(const char16_t* key) {
  ReadStreamDetails* r = Reader;
  DrawingSettings* s = Scratch;
  const int64_t v = Version;
  ReadDataUnitsFromStream(r, u"DataUnits", nullptr);
  ReadVersionDataFromStream(r, u"VersionData", &s->Version);
  ReadPathGraphicDetailsFromStream(r, u"DefaultPathGraphicSettings", &s->DefaultPathGraphicSettings, Target);
  if (v >= kVersion305) {
    ReadMainReportFromStream(r, u"DefaultMainReportSettings", &s->DefaultMainReportSettings, Target, nullptr);
  } else {
    // Sets of versions 300 to 304 file the default report in the older ReportDetails form. It is
    // read into a temporary record and converted, so the rest of the program sees only a
    // MainReport.
    ReportDetails* legacy = AllocateRecord<ReportDetails>(kStructIdReportDetails, kSource, __LINE__);
    if (!legacy) {
      Fail();
      return;
    }
    ReadReportDetailsFromStream(r, u"Report", legacy, Target);
    // Converted only after a complete read, so that half a report is never spread over the default
    // settings. The temporary record is released either way.
    if (Good()) CopyOldReportToMainReport(Target, nullptr, &s->DefaultMainReportSettings, legacy);
    ReleaseReportDetails(&legacy);
  }
  ReadPathModelFromStream(r, u"DefaultModelSettings", nullptr, &s->DefaultModelSettings, nullptr);
  int32_t discarded = 0;
  // The value is not used, but it has to be taken off the stream, or ProjectTitle would be read
  // from the wrong place.
  if (v < kVersion87500) ReadLongFromStream(r, key, &discarded);
  ReadStringFromStream(r, u"ProjectTitle", s->ProjectTitle, kDrawingSettingsNameChars);
  ReadStringFromStream(r, u"ProjectNotes", s->ProjectNotes, kDrawingSettingsNotesChars);
  // For older data the flag is forced to 1 instead of keeping the target's value.
  if (v >= kVersion92200)
    ReadLongFromStream(r, u"UseHostDrawingSettings", &s->UseHostDrawingSettings);
  else
    s->UseHostDrawingSettings = 1;
  ReadUnitFromStream(r, u"DrawingUnits", &s->DrawingUnits);
  ReadDoubleFromStream(r, u"UnitsPerDrawingUnit", &s->UnitsPerDrawingUnit);
  if (v >= kVersion303) ReadDistanceFromStream(r, u"DrawingUnitsPerMasterUnit", &s->DrawingUnitsPerMasterUnit);
  ReadUnitFromStream(r, u"LibraryUnits", &s->LibraryUnits);
  ReadUnitFromStream(r, u"LibraryAngularUnits", &s->LibraryAngularUnits);
  ReadUnitFromStream(r, u"LibrarySpeedUnits", &s->LibrarySpeedUnits);
  ReadUnitFromStream(r, u"LibraryTimeUnits", &s->LibraryTimeUnits);
  ReadUnitFromStream(r, u"ReportingUnits", &s->ReportingUnits);
  ReadUnitFromStream(r, u"ReportingAngularUnits", &s->ReportingAngularUnits);
  ReadUnitFromStream(r, u"ReportingSpeedUnits", &s->ReportingSpeedUnits);
  ReadUnitFromStream(r, u"ReportingTimeUnits", &s->ReportingTimeUnits);
  if (v >= kVersion305) {
    ReadLengthFromStream(r, u"VehicleLabelHeight", &s->VehicleLabelHeight);
    ReadLengthFromStream(r, u"PathLabelHeight", &s->PathLabelHeight);
  } else if (::Settings) {
    // Versions 300 to 304 file no label heights. They come from the program-wide defaults, and
    // when the global settings do not exist, the values copied from the target stay.
    s->VehicleLabelHeight = ::Settings->DefaultDrawingSettings.VehicleLabelHeight;
    s->PathLabelHeight = ::Settings->DefaultDrawingSettings.PathLabelHeight;
  }
  // Layouts 305 to 392 have one more long here. It is skipped so that the next value these
  // versions hold, AutoCheckScale, is read from its own place.
  if (v >= kVersion305 && v <= kVersion392) ReadLongFromStream(r, u"Dummy", &discarded);
  if (v >= kVersion87500)
    ReadLongFromStream(r, u"PlotConstructionLines", &s->PlotConstructionLines);
  else
    s->PlotConstructionLines = 1;
  // The surface values arrived in two steps. A set of version 90000 holds SurfaceFlags and
  // SurfaceName but neither the object IDs nor EGSurfaceName, which then keep the target's values.
  if (v >= kVersion88000) {
    ReadLongFromStream(r, u"SurfaceFlags", &s->SurfaceFlags);
    ReadSCharFromStream(r, u"SurfaceName", &s->SurfaceName);
  }
  if (v >= kVersion92300) {
    ReadTypedCADObjectIDFromStream(r, u"SurfaceCADObjectID", &s->SurfaceCADObjectID);
    ReadSCharFromStream(r, u"EGSurfaceName", &s->EGSurfaceName);
    ReadTypedCADObjectIDFromStream(r, u"EGSurfaceCADObjectID", &s->EGSurfaceCADObjectID);
  }
  ReadLongFromStream(r, u"AutoCheckScale", &s->AutoCheckScale);
  ReadLongFromStream(r, u"PromptScale", &s->PromptScale);
  if (v >= kVersion675) ReadLongFromStream(r, u"DrivingConvention", &s->DrivingConvention);
  ReadLongFromStream(r, u"SkipScaleChecks", &s->SkipScaleChecks);
  ReadLongFromStream(r, u"LayeringConvention", &s->LayeringConvention);
  ReadLongFromStream(r, u"LayeringPromptMode", &s->LayeringPromptMode);
  if (v >= kVersion420)
    ReadLongFromStream(r, u"LevelNumber", &s->LevelNumber);
  else
    s->LevelNumber = 0;
  if (v >= kVersion88000) {
    ReadStringFromStream(r, u"AnimationLayerName", s->AnimationLayerName, kDrawingSettingsNameChars);
    ReadStringFromStream(r, u"CorvaldPathBaseLayerName", s->CorvaldPathBaseLayerName, kDrawingSettingsNameChars);
  } else {
    // Data before 88000 names no layers, so these fixed names replace whatever the target had.
    CopyText(s->AnimationLayerName, kDrawingSettingsNameChars, u"0");
    CopyText(s->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"SWP#");
  }
  if (v >= kVersion303) {
    ReadLongFromStream(r, u"ScriptCommandChanged", &s->ScriptCommandChanged);
    ReadStringFromStream(r, u"ScriptFileName", s->ScriptFileName, kDrawingSettingsPathChars);
  }
  if (v >= kVersion751) {
    ReadAngleFromStream(r, u"AnimationSetViewAngle", &s->AnimationSetViewAngle);
    ReadLongFromStream(r, u"AnimationSetViewOnlyWhenNotDefined", &s->AnimationSetViewOnlyWhenNotDefined);
    ReadAngleFromStream(r, u"AnimationViewAngle", &s->AnimationViewAngle);
    ReadLongFromStream(r, u"AnimationRevertOnClose", &s->AnimationRevertOnClose);
    ReadLongFromStream(r, u"AnimationPerspectiveMode", &s->AnimationPerspectiveMode);
    ReadLongFromStream(r, u"AnimationImageStyle", &s->AnimationImageStyle);
  }
  // A set of version 751 to 755 has the view values above but none of these; its acceleration
  // settings stay as they are in the target.
  if (v >= kVersion756) {
    ReadLongFromStream(r, u"AnimationHideAllLayersDuringAnimation", &s->AnimationHideAllLayersDuringAnimation);
    ReadLongFromStream(r, u"AnimationEnableAccelerationAndDeceleration",
                       &s->AnimationEnableAccelerationAndDeceleration);
    ReadLongFromStream(r, u"AnimationAccelerateAtStartOfPath", &s->AnimationAccelerateAtStartOfPath);
    ReadLongFromStream(r, u"AnimationDecelerateAtEndOfPath", &s->AnimationDecelerateAtEndOfPath);
    ReadLongFromStream(r, u"AnimationAccelerateAndDecelerateAtPauses", &s->AnimationAccelerateAndDecelerateAtPauses);
    ReadLongFromStream(r, u"AnimationRateOfAcceleration", &s->AnimationRateOfAcceleration);
    ReadLongFromStream(r, u"AnimationRateOfDeceleration", &s->AnimationRateOfDeceleration);
  }
  if (v >= kVersion756 && v >= kVersion85102)
    ReadLongFromStream(r, u"Animation3DBlocks", &s->Animation3DBlocks);
  else
    s->Animation3DBlocks = 0;
  // Done after both values have been read, since one scales the other. With 2 units per drawing
  // unit and a factor of 1000 the result is 2000. With a factor of 0 nothing is multiplied, and a
  // value below 1, such as 0.5, is raised to 1. The writer files the scaled value under
  // kCurrentDataVersion, so it is not scaled again on the next read.
  if (::Settings && ::Settings->HostProductCode == kMasterUnitsHost && v < kVersion503) {
    if (s->DrawingUnitsPerMasterUnit != 0)
      s->UnitsPerDrawingUnit *= s->DrawingUnitsPerMasterUnit;
    else if (s->UnitsPerDrawingUnit < 1)
      s->UnitsPerDrawingUnit = 1;
  }
}

// Reached in two ways: from ReadSubRecord in binary data, and straight from ReadJsonPools in JSON,
// where the caller has already entered the array item.
void SettingsReader::ReadZone() {
  auto* zone = New<ParkingLayoutZone>(kStructIdParkingLayoutZone, &Scratch->ParkingLayoutZones);
  if (!zone) return;
  ReadLongFromStream(Reader, u"ID", &zone->ID);
  ReadSCharFromStream(Reader, u"Name", &zone->Name);
}

void SettingsReader::ReadScriptCommand() {
  auto* command = New<ScriptCommandDetails>(kStructIdScriptCommandDetails, &Scratch->ScriptCommands);
  if (command) ReadStringFromStream(Reader, u"Command", command->Command, kSettingsCommandChars);
}

// Older sets list their reports in the ReportDetails form. Each becomes an ordinary MainReport in
// the same list that ReadMainReport fills, so nothing after the read has to tell the two apart.
void SettingsReader::ReadLegacyReport() {
  auto* report = New<MainReport>(kStructIdMainReport, &Scratch->MainReports);
  ReportDetails* legacy = AllocateRecord<ReportDetails>(kStructIdReportDetails, kSource, __LINE__);
  if (!report || !legacy) {
    // Only the temporary record has to be released by hand; a report that was made is already in
    // the scratch list and goes with it.
    ReleaseReportDetails(&legacy);
    Fail();
    return;
  }
  ReadReportDetailsFromStream(Reader, u"Report", legacy, Target);
  if (Good()) CopyOldReportToMainReport(Target, nullptr, report, legacy);
  ReleaseReportDetails(&legacy);
}

void SettingsReader::ReadMainReport() {
  if (auto* report = New<MainReport>(kStructIdMainReport, &Scratch->MainReports))
    ReadMainReportFromStream(Reader, u"MainReportDetail", report, Target, nullptr);
}

// Reads the whole view before deciding whether to keep it. With the numbers 4, 7 and 4 in the
// data, the list ends up with the first 4 and the 7.
void SettingsReader::ReadView() {
  auto* view = New<AnimationView>(kStructIdAnimationView, &Scratch->AnimationViews);
  if (!view) return;
  ReadStreamDetails* r = Reader;
  ReadLongFromStream(r, u"ID", &view->ID);
  ReadSCharFromStream(r, u"Name", &view->Name);
  ReadLongFromStream(r, u"Flags", &view->Flags);
  ReadLongFromStream(r, u"ImageStyle", &view->ImageStyle);
  ReadPointFromStream(r, u"Camera", &view->Camera);
  ReadPointFromStream(r, u"Target", &view->Target);
  ReadPointFromStream(r, u"ViewDir", &view->ViewDir);
  ReadDistanceFromStream(r, u"FrontClipDistance", &view->FrontClipDistance);
  ReadDistanceFromStream(r, u"BackClipDistance", &view->BackClipDistance);
  ReadDistanceFromStream(r, u"LensLength", &view->LensLength);
  ReadDistanceFromStream(r, u"ViewHeight", &view->ViewHeight);
  ReadDistanceFromStream(r, u"ViewWidth", &view->ViewWidth);
  ReadDoubleFromStream(r, u"ViewTwist", &view->ViewTwist);
  // Of two views with one number the first stays.
  if (ViewIDs.insert(view->ID).second) return;
  // The repeated view is dropped only now because all its fields had to be taken off the stream to
  // reach the next record. It leaves the list before its memory is released, since the list would
  // otherwise keep a link to a freed record.
  CopyTosChar(kSource, __LINE__, &view->Name, nullptr);
  RemoveFromList(view);
  ReleaseMemory(view, kSource, __LINE__);
}

void SettingsReader::ReadAnimation() {
  auto* animation = New<Animation>(kStructIdAnimation, &Scratch->Animations);
  if (!animation) return;
  // The path read last stays the one that delays and sub-reports belong to
  // until the next path: a new animation does not take it away.
  CurrentAnimation = animation;
  int32_t current = 0;
  ReadStringFromStream(Reader, u"Title", animation->Title, kSettingsTextChars);
  ReadLongFromStream(Reader, u"CurrentAnimation", &current);
  // Older data files no counter. It starts at 100 for each animation, and ReadAnimationPath raises
  // it before use, so the paths are numbered 101, 102 and so on, and the counter ends at the last
  // number given.
  if (Version < kVersion755) {
    animation->CurrentIDCounter = 100;
  } else {
    ReadLongFromStream(Reader, u"AnimateIn3D", &animation->AnimateIn3D);
    ReadLongFromStream(Reader, u"CurrentIDCounter", &animation->CurrentIDCounter);
  }
  // The data marks the current animation with a flag on the animation itself. If several carry it,
  // the last one read wins; if none does, the pointer stays null.
  if (current) Scratch->CurrentAnimation = animation;
  // In JSON an animation holds its own commands and paths.
  static const int32_t kChildren[] = {kStructIdAnimationCommand, kStructIdAnimationPath};
  // Has to come after CurrentAnimation is set, because the children attach themselves to it. In
  // binary data this step is left out: the commands and paths follow as records of their own and
  // come through ReadBinarySubRecords.
  if (Reader->Json) ReadJsonItems(kChildren, 2);
}

// Attaches to the animation read last. Without one there is no list to put the command in, so the
// read is failed instead of dropping the command silently.
void SettingsReader::ReadAnimationCommand() {
  if (!CurrentAnimation) {
    Fail();
    return;
  }
  auto* command = New<AnimationCommand>(kStructIdAnimationCommand, &CurrentAnimation->Commands);
  if (!command) return;
  ReadStreamDetails* r = Reader;
  ReadLongFromStream(r, u"PositionX", &command->PositionX);
  ReadLongFromStream(r, u"PositionY", &command->PositionY);
  ReadLengthFromStream(r, u"Width", &command->Width);
  ReadLengthFromStream(r, u"Height", &command->Height);
  ReadDoubleFromStream(r, u"Time", &command->Time);
  ReadLongFromStream(r, u"Type", &command->Type);
  ReadStringFromStream(r, u"Command", command->Command, kSettingsCommandChars);
  ReadDoubleFromStream(r, u"PauseTime", &command->PauseTime);
  if (Version >= kVersion755) ReadLongFromStream(r, u"ObjectID", &command->ObjectID);
}

void SettingsReader::ReadAnimationPath() {
  if (!CurrentAnimation) {
    Fail();
    return;
  }
  auto* path = New<AnimationPath>(kStructIdAnimationPath, &CurrentAnimation->Paths);
  if (!path) return;
  // Set before the children are read, since in JSON the delays and sub-reports are read from
  // within this call and need it.
  CurrentPath = path;
  ReadStreamDetails* r = Reader;
  // Raised before use, so with the counter at 100 the first path gets 101. Newer data brings its
  // own ID together with the animation's counter.
  if (Version < kVersion755)
    path->ID = ++CurrentAnimation->CurrentIDCounter;
  else
    ReadLongFromStream(r, u"ID", &path->ID);
  ReadLongFromStream(r, u"PathID", &path->PathID);
  ReadStringFromStream(r, u"PathTitle", path->PathTitle, kSettingsTextChars);
  ReadDistanceFromStream(r, u"HiddenDistanceAtStartOfPath", &path->HiddenDistanceAtStartOfPath);
  ReadDistanceFromStream(r, u"HiddenDistanceAtEndOfPath", &path->HiddenDistanceAtEndOfPath);
  ReadDoubleFromStream(r, u"AnimationStartDelay", &path->AnimationStartDelay);
  ReadLongFromStream(r, u"AnimationFlags", &path->AnimationFlags);
  if (Version >= kVersion88000) ReadStringFromStream(r, u"VehicleSideText", path->VehicleSideText, kSettingsTextChars);
  // The driven path is one of the drawing's objects.
  path->Path = nullptr;
  // The stream holds only a number, so the pointer is found again among the target's objects; the
  // scratch has none of its own. The list mixes kinds of record, and the StructID test has to come
  // before the cast to PathHeader. When no object matches, Path stays null but PathID is kept, so
  // the number is not lost on the next write.
  for (void* object = Target->Objects.Head; object; object = HeaderOf(object)->Next) {
    if (HeaderOf(object)->StructID != kStructIdPathHeader) continue;
    if (static_cast<PathHeader*>(object)->HostData.ID != path->PathID) continue;
    path->Path = static_cast<PathHeader*>(object);
    break;
  }
  static const int32_t kChildren[] = {kStructIdAnimationDelay, kStructIdAnimationSubReport};
  if (Reader->Json) ReadJsonItems(kChildren, 2);
}

// Delays carry no path number of their own and rely on coming after their path in binary data, or
// on being nested in it in JSON.
void SettingsReader::ReadAnimationDelay() {
  if (!CurrentPath) {
    Fail();
    return;
  }
  if (auto* delay = New<AnimationDelay>(kStructIdAnimationDelay, &CurrentPath->Delays)) {
    ReadDistanceFromStream(Reader, u"Distance", &delay->Distance);
    ReadDoubleFromStream(Reader, u"DelayTime", &delay->DelayTime);
  }
}

void SettingsReader::ReadAnimationSubReport() {
  if (!CurrentPath) {
    Fail();
    return;
  }
  auto* subReport = New<AnimationSubReport>(kStructIdAnimationSubReport, &CurrentPath->SubReports);
  if (!subReport) return;
  ReadLongFromStream(Reader, u"SubReportType", &subReport->SubReportType);
  ReadLongFromStream(Reader, u"Enabled", &subReport->Enabled);
  ReadLongFromStream(Reader, u"Colour", &subReport->Colour);
  // The list ends at the first 0 or after kAnimationOutlineIds values, whichever comes first. For
  // 12, 15, 0 three values are read and the 0 is stored as the end mark; a full array has no end
  // mark. WriteAnimations files by the same rule, and the two loops have to change together.
  for (int32_t i = 0; i < kAnimationOutlineIds && Good(); ++i) {
    ReadLongFromStream(Reader, u"OutlineOMID", &subReport->OutlineOMID[i]);
    if (subReport->OutlineOMID[i] == 0) break;
  }
}

void SettingsReader::ReadStyle() {
  auto* style = New<ReportingStyle>(kStructIdReportingStyle, &Scratch->ReportingStyles);
  if (!style) return;
  // Stays set until the next style, so that the attribute records which follow in binary data find
  // their parent.
  CurrentStyle = style;
  ReadStreamDetails* r = Reader;
  ReadLongFromStream(r, u"ID", &style->ID);
  ReadLongFromStream(r, u"TypeID", &style->TypeID);
  // Filed twice; the second value stays.
  ReadShortFromStream(r, u"Flags", &style->Flags);
  ReadShortFromStream(r, u"Flags", &style->Flags);
  ReadSCharFromStream(r, u"Name", &style->Name);
  ReadSCharFromStream(r, u"Notes", &style->Notes);
  ReadSCharFromStream(r, u"Description", &style->Description);
  ReadSCharFromStream(r, u"LayerNamePrefix", &style->LayerNamePrefix);
  ReadLongFromStream(r, u"LevelNumber", &style->LevelNumber);
  // Runs before any of the style's attributes have been read, in JSON as well as in binary, so it
  // can only act on the style's own values.
  ValidateReportingStyle(style);
  // In JSON a style holds its own attributes; a style without any reads as a
  // style with none.
  static const int32_t kChildren[] = {kStructIdStyleAttrib};
  if (Reader->Json) ReadJsonItems(kChildren, 1);
}

// Line types and line weights are filed by number and name, never as pointers. This method reads
// those and then looks up the matching records in the target's lists, because the scratch settings
// are freed after the move and the attribute has to point at something that stays.
void SettingsReader::ReadStyleAttribute() {
  if (!CurrentStyle) {
    Fail();
    return;
  }
  auto* attribute = New<StyleAttrib>(kStructIdStyleAttrib, &CurrentStyle->Attribs);
  if (!attribute) return;
  ReadStreamDetails* r = Reader;
  ReadLongFromStream(r, u"ID", &attribute->ID);
  ReadShortFromStream(r, u"Flags", &attribute->Flags);
  ReadShortFromStream(r, u"AttribFlags", &attribute->AttribFlags);
  ReadColourFromStream(r, u"RGB", &attribute->RGB);
  ReadLongFromStream(r, u"FontID", &attribute->FontID);
  ReadLongFromStream(r, u"FontScale", &attribute->FontScale);
  ReadSCharFromStream(r, u"LayerName", &attribute->LayerName);
  ReadLongFromStream(r, u"LevelNumber", &attribute->LevelNumber);
  // Older data holds no hatch values, so these two fixed ones are set and nothing is read from the
  // stream.
  if (Version < kVersion92200) {
    attribute->HatchAngle = 45000;
    attribute->HatchSpacing = 500000;
  } else {
    ReadAngleFromStream(r, u"HatchAngle", &attribute->HatchAngle);
    ReadLengthFromStream(r, u"HatchSpacing", &attribute->HatchSpacing);
  }
  // Serves as a search key only: just its StandardID and Name are filled from the stream, and it
  // does not outlive this call.
  LineTypeDetails test{};
  ReadLongFromStream(r, u"LineTypeStdId", &test.StandardID);
  int32_t discarded = 0;
  // One more long that has to be skipped, so that Name is read from its own place in data before
  // 150050.
  if (Version < kVersion150050) ReadLongFromStream(r, u"StyleAttributes", &discarded);
  ReadStringFromStream(r, u"Name", test.Name, kLineTypeNameChars);
  // Taken off the stream and ignored; WriteStyles files a 0 in this place to keep the layout.
  ReadLongFromStream(r, u"LinetypeNumber", &discarded);
  ReadLongFromStream(r, u"LineTypeScale", &attribute->LineTypeScale);
  ReadLongFromStream(r, u"LineWeightID", &attribute->LineWeightID);
  // Without this return a failed read would go on to search the target's lists with half-filled
  // keys.
  if (!Good()) return;
  // An attribute without a line type names none.
  attribute->LineType = test.StandardID != 0 || test.Name[0] ? FindMatchingLineType(Target, &test) : nullptr;
  // The ID is kept next to the pointer. If no line weight matches, WriteStyles still has the
  // number to file.
  attribute->LineWeight = FindMatchingLineWeight(Target, attribute->LineWeightID);
}

void SettingsReader::ReadParkingStandard() {
  ParkingLayoutStandardFile* pool = Scratch->ParkingStandardPool;
  // Standards are made by the service behind this slot and not by New, with the pool as an
  // argument. A null result fails the whole read.
  ParkingLayoutStandard* standard = CallService<slot::NewParkingLayoutStandard>(pool, pool, nullptr, nullptr);
  if (!standard) {
    Fail();
    return;
  }
  ReadParkingLayoutStandardFromStream(Reader, u"ParkingLayoutStandard", standard, Target);
  // A standard from a failed read is left alone as well: its ID may not have arrived, and it goes
  // with the scratch. For older data the ID can only be compared now, after the whole standard has
  // been read.
  if (Version >= kVersion87500 || !Good()) return;
  // Older data could hold one standard twice: the later copy goes.
  if (!ParkingStandardIDs.insert(standard->ID).second) CallService<slot::DropParkingLayoutStandard>(&standard);
}

// Works like ReadParkingStandard but without the check for repeats: groups are kept as they come,
// whatever the version.
void SettingsReader::ReadParkingGroup() {
  ParkingLayoutStandardFile* pool = Scratch->ParkingStandardPool;
  ParkingLayoutStandardGroup* group = CallService<slot::NewParkingLayoutStandardGroup>(pool, pool, nullptr);
  if (!group) {
    Fail();
    return;
  }
  ReadParkingLayoutStandardGroupFromStream(Reader, u"StandardGroup", group);
}

// The kind is decided by the caller: the record type itself in binary data, or "StandardKind" in
// JSON. It has to be known before the read, because the standard is made for that kind first and
// filled afterwards.
void SettingsReader::ReadJunctionStandard(int32_t kind) {
  LibraryStandardFile* pool = Scratch->JunctionStandardPool;
  JunctionStandard* standard = CallService<slot::NewJunctionStandard>(pool, kind, pool, nullptr, nullptr);
  if (!standard) {
    Fail();
    return;
  }
  ReadJunctionStandardFromStream(Reader, u"JunctionStandard", standard);
}

void SettingsReader::ReadJunctionGroup() {
  LibraryStandardFile* pool = Scratch->JunctionStandardPool;
  JunctionStandardGroup* group = CallService<slot::NewJunctionStandardGroup>(pool, pool, nullptr);
  if (!group) {
    Fail();
    return;
  }
  ReadJunctionStandardGroupFromStream(Reader, u"JunctionStandardGroup", group);
}

// The common point of both forms: the binary loop passes the record type from the stream, and
// ReadJsonItems passes the type that belongs to the JSON key. Each case has to read exactly the
// values of its record, since in binary data the next record type follows at once and nothing
// marks where a record ends. A new kind of record needs a case here, an entry among the JSON
// candidates and a writer.
void SettingsReader::ReadSubRecord(int32_t id, const char16_t* key, int32_t index) {
  switch (id) {
    case kStructIdParkingLayoutZone: ReadZone(); return;
    case kStructIdJunctionStandardRoundabout:
    // The record type doubles as the kind of standard to make.
    case kStructIdJunctionStandardIntersection: ReadJunctionStandard(id); return;
    case kStructIdJunctionStandardFile:
      ReadLibraryStandardFileFromStream(Reader, u"JunctionStandardPool", Scratch->JunctionStandardPool);
      return;
    case kStructIdJunctionStandardGroup: ReadJunctionGroup(); return;
    case kStructIdParkingLayoutStandardFile:
      ReadParkingLayoutStandardFileFromStream(Reader, u"StandardHeader", Scratch->ParkingStandardPool);
      return;
    case kStructIdParkingLayoutStandard: ReadParkingStandard(); return;
    case kStructIdParkingLayoutStandardGroup: ReadParkingGroup(); return;
    // Reads only the pool's header. The library objects of the pool come as records of their own
    // and end up in the default case.
    case kRecordVehiclePool: ReadLibraryHeaderFromStream(Reader, u"VehiclePool", 0, Scratch->VehiclePool); return;
    case kStructIdScriptCommandDetails: ReadScriptCommand(); return;
    case kStructIdReportDetails: ReadLegacyReport(); return;
    case kStructIdMainReport: ReadMainReport(); return;
    case kStructIdAnimationView: ReadView(); return;
    case kStructIdAnimation: ReadAnimation(); return;
    case kStructIdAnimationCommand: ReadAnimationCommand(); return;
    case kStructIdAnimationPath: ReadAnimationPath(); return;
    case kStructIdAnimationDelay: ReadAnimationDelay(); return;
    case kStructIdAnimationSubReport: ReadAnimationSubReport(); return;
    case kStructIdReportingStyle: ReadStyle(); return;
    case kStructIdStyleAttrib: ReadStyleAttribute(); return;
    case kRecordArcady:
      ReadLongFromStream(Reader, u"Flags", &Scratch->ArcadyFlags);
      ReadSCharFromStream(Reader, u"FilePath", &Scratch->ArcadyFilePath);
      // Data before 90002 ends this record after the file path, and the zoom level copied from the
      // target stays.
      if (Version >= kVersion90002) ReadDoubleFromStream(Reader, u"HUD_ZoomLevel", &Scratch->HUD_ZoomLevel);
      return;
    case kRecordRoundabout: {
      // Flags of 0x4000 in version 180141 or older become 0x404000 because the old bit is missing,
      // and 0x400000 once the retired bit is cleared. Flags of 0x104000 become 0x100000. The old
      // bit itself is left in place. The conversion has to be bound to the version: repeated on
      // newer data, it would overwrite the value of the new bit.
      int32_t& flags = Scratch->SurfaceConstructionFlags;
      ReadLongFromStream(Reader, u"SurfaceConstructionFlags", &flags);
      if (Version <= kVersion180141) {
        if (flags & kSurfaceFlagOld)
          flags &= ~kSurfaceFlagNew;
        else
          flags |= kSurfaceFlagNew;
      }
      // Outside the version test, so the retired bit is removed from data of any version.
      flags &= ~kSurfaceFlagRetired;
      return;
    }
    case kRecordSignage: ReadLongFromStream(Reader, u"Solution", &Scratch->SignageSolution); return;
    case kRecordLinage: ReadLongFromStream(Reader, u"Solution", &Scratch->LinageSolution); return;
    default:
      // Any type without a case above is taken as an object of the vehicle pool, with the type
      // passed on as its kind. In binary data this includes unknown types, so it is left to this
      // call to accept or refuse them.
      ReadLibraryObjectFromStream(Reader, key, id, &LastLibraryObject, Scratch->VehiclePool);
      return;
  }
  (void)index;
}

void SettingsReader::ReadBinarySubRecords() {
  while (Good()) {
    int32_t id = 0;
    // Type 0 is the end mark that WriteSubRecords puts after the last record. A type that cannot
    // be read ends the loop too, and the caller tells the two apart by the reader's Status.
    if (ReadLongFromStream(Reader, u"ObjectType", &id) != 1 || id == 0) break;
    ReadSubRecord(id, u"VehiclePool", 0);
  }
}

// Reads the records of the listed kinds that the current JSON object holds,
// each item entered and left in turn.
void SettingsReader::ReadJsonItems(const int32_t* candidates, int32_t count) {
  // Local to each call because the calls nest: ReadAnimation comes back here for its paths, and
  // ReadAnimationPath for its delays, while the outer list is still being worked through.
  JsonStructIDList list;
  ListJsonStructIDs(&list, Reader, candidates, count);
  while (Good()) {
    char16_t key[kJsonKeyChars];
    int32_t id = 0;
    const int32_t index = NextJsonStructID(&list, Reader, key, &id);
    // An id of 0 means that no listed item is left. It is tested before the item is entered,
    // because key and index name nothing then.
    if (id == 0) break;
    EnterStreamArrayItem(Reader, key, index);
    ReadSubRecord(id, key, index);
    // Also done after a record that failed, so that each item entered is left again and the reader
    // is back at the parent object.
    LeaveStreamArrayItem(Reader, key, index);
  }
}

// The pools of a JSON record set are objects of their own: the vehicle pool
// under "VehiclePool", the zones under "ParkingLayoutZones", the standard
// pools under "ParkingStandardPool" and "JunctionStandardPool", whose
// standards share one key and tell their kind.
void SettingsReader::ReadJsonPools() {
  // A missing member is not an error: the scratch then keeps the empty pool that NewScratch made.
  if (HasMember(Reader, "VehiclePool"))
    ReadLibraryHeaderFromStream(Reader, u"VehiclePool", 0, Scratch->VehiclePool);
  const int32_t zones = ItemCount(Reader, "ParkingLayoutZones");
  for (int32_t i = 0; i < zones && Good(); ++i) {
    EnterStreamArrayItem(Reader, u"ParkingLayoutZones", i);
    ReadZone();
    LeaveStreamArrayItem(Reader, u"ParkingLayoutZones", i);
  }
  // Entered only when present, and only while the read is still good. The header, groups and
  // standards are then looked up inside the pool's own object, where their shared keys cannot be
  // mistaken for those of another pool.
  if (HasMember(Reader, "ParkingStandardPool") && Good()) {
    EnterStreamObject(Reader, u"ParkingStandardPool");
    static const int32_t kParking[] = {kStructIdParkingLayoutStandardFile, kStructIdParkingLayoutStandardGroup,
                                       kStructIdParkingLayoutStandard};
    ReadJsonItems(kParking, 3);
    LeaveStreamObject(Reader);
  }
  if (HasMember(Reader, "JunctionStandardPool") && Good()) {
    EnterStreamObject(Reader, u"JunctionStandardPool");
    static const int32_t kJunction[] = {kStructIdJunctionStandardFile, kStructIdJunctionStandardGroup};
    ReadJsonItems(kJunction, 2);
    // The number of items is taken under the literal name and the items are entered under this
    // key, so the two have to name the same array.
    const char16_t* standardsKey = GetStructIDJsonKey(kStructIdJunctionStandardRoundabout);
    const int32_t standards = ItemCount(Reader, "Standards");
    for (int32_t i = 0; i < standards && Good(); ++i) {
      EnterStreamArrayItem(Reader, standardsKey, i);
      // The array is the roundabout standards' key; an item tells another
      // kind by "StandardKind" beside its record.
      int32_t kind = kStructIdJunctionStandardRoundabout;
      if (HasMember(Reader, "StandardKind")) ReadLongFromStream(Reader, u"StandardKind", &kind);
      // If the kind could not be read, no standard is made, since it would be made for a kind that
      // the data never gave.
      if (Good()) ReadJunctionStandard(kind);
      // Outside the test above, so that an item is left even when its kind could not be read.
      LeaveStreamArrayItem(Reader, standardsKey, i);
    }
    LeaveStreamObject(Reader);
  }
}

void SettingsReader::ReadJsonSubRecords() {
  // Everything under the pools is done before the general list, and the two share no candidates,
  // so no pool record is read twice.
  ReadJsonPools();
  // The kinds that a JSON record set lists under keys of their own; the
  // standards and groups of the pools are read with their pools above (their
  // keys are shared between kinds).
  static const int32_t kCandidates[] = {kStructIdScriptCommandDetails, kStructIdReportDetails,
                                        kStructIdMainReport,           kStructIdAnimationView,
                                        kStructIdAnimation,            kStructIdAnimationCommand,
                                        kStructIdAnimationPath,        kStructIdAnimationDelay,
                                        kStructIdAnimationSubReport,   kStructIdReportingStyle,
                                        kStructIdStyleAttrib,          kRecordArcady,
                                        kRecordRoundabout,             kRecordSignage,
                                        kRecordLinage};
  ReadJsonItems(kCandidates, static_cast<int32_t>(std::size(kCandidates)));
}

// ---------------------------------------------------------------------------
// Writing

// Opens one item of a list: a JSON array element under the list's key, or
// the record's "ObjectType" in binary.
void BeginItem(WriteStreamDetails* writer, int32_t structId, const char16_t* listKey = nullptr) {
  // listKey matters only in JSON, where it replaces the key that belongs to the type. In binary
  // the type is written in any case, as it is all that ReadBinarySubRecords has to recognise the
  // record by.
  if (writer->Json)
    BeginStreamArrayItem(writer, listKey ? listKey : GetStructIDJsonKey(structId), true);
  else
    WriteLongToStream(writer, u"ObjectType", structId);
}
// Has to get the same structId and listKey as the matching BeginItem, or the JSON array would be
// closed under another key. A binary record has no end mark, so nothing is written for it.
void EndItem(WriteStreamDetails* writer, int32_t structId, const char16_t* listKey = nullptr) {
  if (writer->Json) EndStreamArrayItem(writer, listKey ? listKey : GetStructIDJsonKey(structId), true);
}

// Files the newest layout without any version tests, in the order in which ReadFixedPart takes it
// back. A new value goes in at the same place in both, with a gate in the reader for the data that
// lacks it.
void WriteFixedPart(WriteStreamDetails* w, const DrawingSettings* s) {
  // First of all values, because the reader has to know the version before it can interpret
  // anything after it.
  WriteLongToStream(w, u"DataVersion", kCurrentDataVersion);
  WriteDataUnitsToStream(w, u"FileType");
  WriteVersionDataToStream(w, u"VersionData", &s->Version);
  WritePathGraphicDetailsToStream(w, u"DefaultPathGraphicSettings", &s->DefaultPathGraphicSettings);
  WriteMainReportToStream(w, u"DefaultMainReportSettings", &s->DefaultMainReportSettings);
  WritePathModelToStream(w, u"DefaultModelSettings", nullptr, &s->DefaultModelSettings);
  WriteStringToStream(w, u"ProjectTitle", s->ProjectTitle);
  WriteStringToStream(w, u"ProjectNotes", s->ProjectNotes);
  WriteLongToStream(w, u"UseHostDrawingSettings", s->UseHostDrawingSettings);
  WriteUnitToStream(w, u"DrawingUnits", s->DrawingUnits);
  WriteDoubleToStream(w, u"UnitsPerDrawingUnit", s->UnitsPerDrawingUnit);
  WriteDistanceToStream(w, u"DrawingUnitsPerMasterUnit", s->DrawingUnitsPerMasterUnit);
  WriteUnitToStream(w, u"LibraryUnits", s->LibraryUnits);
  WriteUnitToStream(w, u"LibraryAngularUnits", s->LibraryAngularUnits);
  WriteUnitToStream(w, u"LibrarySpeedUnits", s->LibrarySpeedUnits);
  WriteUnitToStream(w, u"LibraryTimeUnits", s->LibraryTimeUnits);
  WriteUnitToStream(w, u"ReportingUnits", s->ReportingUnits);
  WriteUnitToStream(w, u"ReportingAngularUnits", s->ReportingAngularUnits);
  WriteUnitToStream(w, u"ReportingSpeedUnits", s->ReportingSpeedUnits);
  WriteUnitToStream(w, u"ReportingTimeUnits", s->ReportingTimeUnits);
  WriteLengthToStream(w, u"VehicleLabelHeight", s->VehicleLabelHeight);
  WriteLengthToStream(w, u"PathLabelHeight", s->PathLabelHeight);
  WriteLongToStream(w, u"PlotConstructionLines", s->PlotConstructionLines);
  WriteLongToStream(w, u"SurfaceFlags", s->SurfaceFlags);
  WriteSCharToStream(w, u"SurfaceName", s->SurfaceName);
  WriteCADObjectIDToStream(w, u"SurfaceCADObjectID", &s->SurfaceCADObjectID);
  WriteSCharToStream(w, u"EGSurfaceName", s->EGSurfaceName);
  WriteCADObjectIDToStream(w, u"EGSurfaceCADObjectID", &s->EGSurfaceCADObjectID);
  WriteLongToStream(w, u"AutoCheckScale", s->AutoCheckScale);
  WriteLongToStream(w, u"PromptScale", s->PromptScale);
  WriteLongToStream(w, u"DrivingConvention", s->DrivingConvention);
  WriteLongToStream(w, u"SkipScaleChecks", s->SkipScaleChecks);
  WriteLongToStream(w, u"LayeringConvention", s->LayeringConvention);
  WriteLongToStream(w, u"LayeringPromptMode", s->LayeringPromptMode);
  WriteLongToStream(w, u"LevelNumber", s->LevelNumber);
  WriteStringToStream(w, u"AnimationLayerName", s->AnimationLayerName);
  WriteStringToStream(w, u"CorvaldPathBaseLayerName", s->CorvaldPathBaseLayerName);
  WriteLongToStream(w, u"ScriptCommandChanged", s->ScriptCommandChanged);
  WriteStringToStream(w, u"ScriptFileName", s->ScriptFileName);
  WriteAngleToStream(w, u"AnimationSetViewAngle", s->AnimationSetViewAngle);
  WriteLongToStream(w, u"AnimationSetViewOnlyWhenNotDefined", s->AnimationSetViewOnlyWhenNotDefined);
  WriteAngleToStream(w, u"AnimationViewAngle", s->AnimationViewAngle);
  WriteLongToStream(w, u"AnimationRevertOnClose", s->AnimationRevertOnClose);
  WriteLongToStream(w, u"AnimationPerspectiveMode", s->AnimationPerspectiveMode);
  WriteLongToStream(w, u"AnimationImageStyle", s->AnimationImageStyle);
  WriteLongToStream(w, u"AnimationHideAllLayersDuringAnimation", s->AnimationHideAllLayersDuringAnimation);
  WriteLongToStream(w, u"AnimationEnableAccelerationAndDeceleration", s->AnimationEnableAccelerationAndDeceleration);
  WriteLongToStream(w, u"AnimationAccelerateAtStartOfPath", s->AnimationAccelerateAtStartOfPath);
  WriteLongToStream(w, u"AnimationDecelerateAtEndOfPath", s->AnimationDecelerateAtEndOfPath);
  WriteLongToStream(w, u"AnimationAccelerateAndDecelerateAtPauses", s->AnimationAccelerateAndDecelerateAtPauses);
  WriteLongToStream(w, u"AnimationRateOfAcceleration", s->AnimationRateOfAcceleration);
  WriteLongToStream(w, u"AnimationRateOfDeceleration", s->AnimationRateOfDeceleration);
  WriteLongToStream(w, u"Animation3DBlocks", s->Animation3DBlocks);
}

// Each parent is written ahead of its children: animation, commands, then each path directly
// followed by its own delays and sub-reports. Binary data depends on this order, since the reader
// gives a child to the parent read last. The loops stop as soon as the writer's Status is no
// longer 1.
void WriteAnimations(WriteStreamDetails* w, const DrawingSettings* s) {
  for (void* item = s->AnimationViews.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    const auto* view = static_cast<const AnimationView*>(item);
    BeginItem(w, kStructIdAnimationView);
    WriteLongToStream(w, u"ID", view->ID);
    WriteSCharToStream(w, u"Name", view->Name);
    WriteLongToStream(w, u"Flags", view->Flags);
    WriteLongToStream(w, u"ImageStyle", view->ImageStyle);
    WritePointToStream(w, u"Camera", &view->Camera);
    WritePointToStream(w, u"Target", &view->Target);
    WritePointToStream(w, u"ViewDir", &view->ViewDir);
    WriteDistanceToStream(w, u"FrontClipDistance", view->FrontClipDistance);
    WriteDistanceToStream(w, u"BackClipDistance", view->BackClipDistance);
    WriteDistanceToStream(w, u"LensLength", view->LensLength);
    WriteDistanceToStream(w, u"ViewHeight", view->ViewHeight);
    WriteDistanceToStream(w, u"ViewWidth", view->ViewWidth);
    WriteDoubleToStream(w, u"ViewTwist", view->ViewTwist);
    EndItem(w, kStructIdAnimationView);
  }
  for (void* item = s->Animations.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    const auto* animation = static_cast<const Animation*>(item);
    // In JSON the commands and paths are items of the animation's object,
    // and the delays and sub-reports of each path's; the reader reads them
    // there.
    BeginItem(w, kStructIdAnimation);
    WriteStringToStream(w, u"Title", animation->Title);
    // The pointer in the settings is turned into a flag on each animation, 1 for the current one
    // and 0 for the others, from which ReadAnimation sets the pointer again.
    WriteLongToStream(w, u"CurrentAnimation", s->CurrentAnimation == animation ? 1 : 0);
    WriteLongToStream(w, u"AnimateIn3D", animation->AnimateIn3D);
    WriteLongToStream(w, u"CurrentIDCounter", animation->CurrentIDCounter);
    for (void* c = animation->Commands.Head; c && w->Status == 1; c = HeaderOf(c)->Next) {
      const auto* command = static_cast<const AnimationCommand*>(c);
      BeginItem(w, kStructIdAnimationCommand);
      WriteLongToStream(w, u"PositionX", command->PositionX);
      WriteLongToStream(w, u"PositionY", command->PositionY);
      WriteLengthToStream(w, u"Width", command->Width);
      WriteLengthToStream(w, u"Height", command->Height);
      WriteDoubleToStream(w, u"Time", command->Time);
      WriteLongToStream(w, u"Type", command->Type);
      WriteStringToStream(w, u"Command", command->Command);
      WriteDoubleToStream(w, u"PauseTime", command->PauseTime);
      WriteLongToStream(w, u"ObjectID", command->ObjectID);
      EndItem(w, kStructIdAnimationCommand);
    }
    for (void* p = animation->Paths.Head; p && w->Status == 1; p = HeaderOf(p)->Next) {
      auto* path = static_cast<AnimationPath*>(p);
      // Writing changes the record here: a path that has its object but no number takes over the
      // object's ID. Without it a 0 would be filed, and the reader could not find the object again
      // by its number.
      if (path->PathID == 0 && path->Path) path->PathID = path->Path->HostData.ID;
      BeginItem(w, kStructIdAnimationPath);
      WriteLongToStream(w, u"ID", path->ID);
      WriteLongToStream(w, u"PathID", path->PathID);
      WriteStringToStream(w, u"PathTitle", path->PathTitle);
      WriteDistanceToStream(w, u"HiddenDistanceAtStartOfPath", path->HiddenDistanceAtStartOfPath);
      WriteDistanceToStream(w, u"HiddenDistanceAtEndOfPath", path->HiddenDistanceAtEndOfPath);
      WriteDoubleToStream(w, u"AnimationStartDelay", path->AnimationStartDelay);
      WriteLongToStream(w, u"AnimationFlags", path->AnimationFlags);
      WriteStringToStream(w, u"VehicleSideText", path->VehicleSideText);
      for (void* d = path->Delays.Head; d && w->Status == 1; d = HeaderOf(d)->Next) {
        BeginItem(w, kStructIdAnimationDelay);
        WriteDistanceToStream(w, u"Distance", static_cast<const AnimationDelay*>(d)->Distance);
        WriteDoubleToStream(w, u"DelayTime", static_cast<const AnimationDelay*>(d)->DelayTime);
        EndItem(w, kStructIdAnimationDelay);
      }
      for (void* r = path->SubReports.Head; r && w->Status == 1; r = HeaderOf(r)->Next) {
        const auto* subReport = static_cast<const AnimationSubReport*>(r);
        BeginItem(w, kStructIdAnimationSubReport);
        WriteLongToStream(w, u"SubReportType", subReport->SubReportType);
        WriteLongToStream(w, u"Enabled", subReport->Enabled);
        WriteLongToStream(w, u"Colour", subReport->Colour);
        BeginStreamArrayItem(w, u"OutlineOMID", false);
        for (int32_t i = 0; i < kAnimationOutlineIds; ++i) {
          WriteLongToStream(w, u"OutlineOMID", subReport->OutlineOMID[i]);
          // The test follows the write, so the closing 0 is filed as well; the reader needs it to
          // know where a short list ends.
          if (subReport->OutlineOMID[i] == 0) break;
        }
        EndStreamArrayItem(w, u"OutlineOMID", false);
        EndItem(w, kStructIdAnimationSubReport);
      }
      EndItem(w, kStructIdAnimationPath);
    }
    // The animation's item is closed only after its commands and paths, which is what nests them
    // inside it in JSON.
    EndItem(w, kStructIdAnimation);
  }
}

// Used for drawings and settings files alike. As with animations, a style comes first and its
// attributes directly after it, so that ReadStyleAttribute finds the right parent in binary data.
void WriteStyles(WriteStreamDetails* w, const DrawingSettings* s) {
  for (void* item = s->ReportingStyles.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    const auto* style = static_cast<const ReportingStyle*>(item);
    BeginItem(w, kStructIdReportingStyle);
    WriteLongToStream(w, u"ID", style->ID);
    WriteLongToStream(w, u"TypeID", style->TypeID);
    // The flags are filed twice; in JSON as one list of the two.
    BeginStreamArrayItem(w, u"Flags", false);
    WriteShortToStream(w, u"Flags", style->Flags);
    WriteShortToStream(w, u"Flags", style->Flags);
    EndStreamArrayItem(w, u"Flags", false);
    WriteSCharToStream(w, u"Name", style->Name);
    WriteSCharToStream(w, u"Notes", style->Notes);
    WriteSCharToStream(w, u"Description", style->Description);
    WriteSCharToStream(w, u"LayerNamePrefix", style->LayerNamePrefix);
    WriteLongToStream(w, u"LevelNumber", style->LevelNumber);
    for (void* a = style->Attribs.Head; a && w->Status == 1; a = HeaderOf(a)->Next) {
      const auto* attribute = static_cast<const StyleAttrib*>(a);
      BeginItem(w, kStructIdStyleAttrib);
      WriteLongToStream(w, u"ID", attribute->ID);
      WriteShortToStream(w, u"Flags", attribute->Flags);
      WriteShortToStream(w, u"AttribFlags", attribute->AttribFlags);
      WriteColourToStream(w, u"RGB", attribute->RGB);
      WriteLongToStream(w, u"FontID", attribute->FontID);
      WriteLongToStream(w, u"FontScale", attribute->FontScale);
      WriteSCharToStream(w, u"LayerName", attribute->LayerName);
      WriteLongToStream(w, u"LevelNumber", attribute->LevelNumber);
      WriteAngleToStream(w, u"HatchAngle", attribute->HatchAngle);
      WriteLengthToStream(w, u"HatchSpacing", attribute->HatchSpacing);
      // A pointer means nothing in a stream, so the line type is filed by its number and name, and
      // ReadStyleAttribute looks it up again. An attribute without a line type files number 0.
      WriteLongToStream(w, u"LineTypeStdId", attribute->LineType ? attribute->LineType->StandardID : 0);
      WriteStringToStream(w, u"Name", attribute->LineType ? attribute->LineType->Name : u"");
      // Keeps the place of a value that the reader takes off the stream and ignores.
      WriteLongToStream(w, u"LinetypeNumber", 0);
      WriteLongToStream(w, u"LineTypeScale", attribute->LineTypeScale);
      // The ID of the resolved line weight goes first. Where the lookup found none, the number
      // that was read is filed again, so it survives a round trip.
      WriteLongToStream(w, u"LineWeightID",
                        attribute->LineWeight ? attribute->LineWeight->LineWeightID : attribute->LineWeightID);
      EndItem(w, kStructIdStyleAttrib);
    }
    EndItem(w, kStructIdReportingStyle);
  }
}

// Writes everything after the fixed part as a run of typed records in binary, or under keys of
// their own in JSON. Pools that do not exist are left out, while the four single records at the
// end are written every time.
void WriteSubRecords(WriteStreamDetails* w, DrawingSettings* s, int32_t settingsFile) {
  if (s->VehiclePool) {
    // In JSON the pool is its own object under its key.
    if (!w->Json) WriteLongToStream(w, u"ObjectType", kRecordVehiclePool);
    WriteLibraryDataToStream(w, u"VehiclePool", s->VehiclePool);
  }
  for (void* item = s->ParkingLayoutZones.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    // The explicit key is the one that ReadJsonPools looks for; the zones are not among the
    // candidates of ReadJsonSubRecords.
    BeginItem(w, kStructIdParkingLayoutZone, u"ParkingLayoutZones");
    WriteLongToStream(w, u"ID", static_cast<const ParkingLayoutZone*>(item)->ID);
    WriteSCharToStream(w, u"Name", static_cast<const ParkingLayoutZone*>(item)->Name);
    EndItem(w, kStructIdParkingLayoutZone, u"ParkingLayoutZones");
  }
  if (s->ParkingStandardPool) WriteParkingLayoutStandardFileToStream(w, u"ParkingStandardPool", s->ParkingStandardPool);
  if (s->JunctionStandardPool) WriteJunctionStandardFileToStream(w, u"JunctionStandardPool", s->JunctionStandardPool);
  for (void* item = s->ScriptCommands.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    BeginItem(w, kStructIdScriptCommandDetails);
    WriteStringToStream(w, u"Command", static_cast<const ScriptCommandDetails*>(item)->Command);
    EndItem(w, kStructIdScriptCommandDetails);
  }
  for (void* item = s->MainReports.Head; item && w->Status == 1; item = HeaderOf(item)->Next) {
    // In binary each record is filed under the type in its own header, while in JSON all of them
    // share the key of the main reports, whatever that type is.
    BeginItem(w, HeaderOf(item)->StructID, GetStructIDJsonKey(kStructIdMainReport));
    WriteMainReportToStream(w, u"MainReportDetail", static_cast<const MainReport*>(item));
    EndItem(w, HeaderOf(item)->StructID, GetStructIDJsonKey(kStructIdMainReport));
  }
  // Leaves both the views and the animations out of a settings file. Since a successful read
  // replaces the target's lists, reading such a file leaves the target without any.
  if (!settingsFile) WriteAnimations(w, s);
  WriteStyles(w, s);
  BeginItem(w, kRecordArcady);
  WriteLongToStream(w, u"Flags", s->ArcadyFlags);
  WriteSCharToStream(w, u"FilePath", s->ArcadyFilePath);
  WriteDoubleToStream(w, u"HUD_ZoomLevel", s->HUD_ZoomLevel);
  EndItem(w, kRecordArcady);
  BeginItem(w, kRecordRoundabout);
  WriteLongToStream(w, u"SurfaceConstructionFlags", s->SurfaceConstructionFlags);
  EndItem(w, kRecordRoundabout);
  BeginItem(w, kRecordSignage);
  WriteLongToStream(w, u"Solution", s->SignageSolution);
  EndItem(w, kRecordSignage);
  BeginItem(w, kRecordLinage);
  WriteLongToStream(w, u"Solution", s->LinageSolution);
  EndItem(w, kRecordLinage);
  // The end mark for ReadBinarySubRecords. JSON needs none, because there the reader lists the
  // keys that the object holds.
  if (!w->Json) WriteLongToStream(w, u"ObjectType", 0);
}

}  // namespace

// Returns the writer's Status, 1 meaning success. A writer that has already failed is handed back
// as it is, with nothing written. The settings are not const because WriteAnimations may fill in
// missing path numbers.
int32_t WriteDrawingSettingsToStream(WriteStreamDetails* writer, const char16_t* key, DrawingSettings* settings,
                                     int32_t settingsFile) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!settings) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  // The nested writers file their newest form.
  writer->DataVersion = kCurrentDataVersion;
  WriteFixedPart(writer, settings);
  WriteSubRecords(writer, settings, settingsFile);
  EndStreamObject(writer);
  // Comes after the object is closed, as the reader looks for it only once it has left the object.
  // A binary set without a readable trailer counts as truncated.
  return WriteStreamTrailer(writer, StreamTrailerKind::DrawingSettings);
}

// The order of the steps carries the guarantees here: the version check comes before any scratch
// is made, the whole set including its trailer is read before the target is touched, and the
// validation runs on the target after the move. On failure the settings keep their contents,
// though the version check may have changed their version marks. Returns the reader's Status, 1
// meaning success.
int32_t ReadDrawingSettingsFromStream(ReadStreamDetails* reader, const char16_t* key, DrawingSettings* settings,
                                      int32_t settingsFile) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!settings) return Refuse(reader, -1);
  debugPrintf(u"Starting ReadDrawingSettingsFromStream");
  const int64_t started = platform::PerformanceCounter();
  EnterStreamObject(reader, key);
  // A record set whose version cannot even be read ends here, unlogged.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  // Settings that refused newer data before refuse it again without a word.
  const bool refusedBefore = settings->IncompatibleData != 0;
  // The old mark is saved before this call because the call can set it. The first refusal of newer
  // or beta data is therefore logged and repeats are not. Version 0 sets no mark, so it is logged
  // each time.
  if (CheckSettingsVersion(reader, settings, settingsFile) != 1) {
    if (!refusedBefore) EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
    return reader->Status;
  }

  DrawingSettings* scratch = NewScratch(settings);
  if (!scratch) return Refuse(reader, -1);
  // Only the first four members are given; the Current pointers and the ID sets start empty from
  // their own initialisers, so nothing carries over from an earlier read.
  SettingsReader read{reader, settings, scratch, StreamVersion(reader)};
  read.ReadFixedPart(key);
  RemoveObjectMapCaches(scratch->VehiclePool);
  // In sets before 392 the vehicle pool header directly follows the fixed part. Later ones bring
  // it as a record of its own, which ReadSubRecord handles.
  if (read.Version < kVersion392) ReadLibraryHeaderFromStream(reader, u"VehiclePool", 0, scratch->VehiclePool);
  if (read.Good()) {
    if (reader->Json)
      read.ReadJsonSubRecords();
    else
      read.ReadBinarySubRecords();
  }
  LeaveStreamObject(reader);
  bool truncated = false;
  // The trailer is looked for only when everything before it was read well, so a failure inside
  // this block means that the end of the data is missing, not that a record is bad. JSON data is
  // not checked for one.
  if (reader->Status == 1 && read.Version >= kVersion420 && !reader->Json) {
    ReadStreamTrailer(reader, StreamTrailerKind::DrawingSettings);
    truncated = reader->Status != 1;
  }
  debugPrintf((u"Read took " + std::u16string(FormatedThousandthSecText(started)) + u"Sec").c_str());

  // The exit for any failure during the read. Records that were only half read are already linked
  // into the scratch, so freeing it takes them along.
  if (reader->Status != 1) {
    FreeScratch(scratch);
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
    debugPrintf(truncated ? u"******** Drawing Settings Data is truncated ********"
                          : u"******** Drawing Settings Data is corrupt ********");
    return reader->Status;
  }
  // The scratch record no longer exists after this call, although the reader object above still
  // points to it. Everything below has to work on the settings.
  MoveIntoTarget(settings, scratch);
  // The pools are those of the library kinds registered, so that a module
  // that is not there leaves its pool out.
  if (settings->VehiclePool) {
    ValidateLibrary(reader, settings->VehiclePool);
    settings->VehiclePool->JsonRecordRead = 0;
  }
  AddMissingDefaultReportStyles(settings);
  if (ParkingLayoutStandardFile* pool = settings->ParkingStandardPool) {
    CallService<slot::ValidateParkingStandardFile>(pool);
    // These two lines follow the validation on purpose: the level remembered is the one that the
    // validation leaves, and any change it marked is wiped, so a pool that was just read counts as
    // unchanged.
    pool->LoadedAccessLevel = pool->AccessLevel;
    pool->Changed = 0;
  }
  if (LibraryStandardFile* pool = settings->JunctionStandardPool) {
    CallService<slot::ValidateJunctionStandardFile>(pool);
    // The same order as for the parking pool, for the same reason.
    pool->LoadedAccessLevel = pool->AccessLevel;
    pool->Changed = 0;
  }
  debugPrintf(u"Drawing Settings Data is Ok");
  return reader->Status;
}
