// The road-design host's access: detection, exceptions, registry and file
// pieces, the type services and the reading of the road-design drawing
// settings.
#include "host/landrix/net/LANDRIX_HostAccess.h"

#include <cmath>
#include <cstring>

#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "NamedCadObject.h"
#include "Slots.h"
#include "host/krx/KRX_Input.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/landrix/net/LANDRIX_Profiles.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "host/krx/KRX_Lists.h"

namespace {

// Connects the engine to the road-design edition of its host: it detects that edition, runs work
// on the host's documents in transactions, reads registry values and drawing paths, and fills the
// engine's service slots. Registration stores the functions, after which callers reach them
// through the slots. Work on a document makes a RoadDesignOperation, opens objects through it and
// calls Commit; leaving any other way aborts the transaction. Host exceptions are caught in the
// function that owns the operation, logged, and turned into -1 or false. The capability bits that
// registration sets in the global Settings are what the availability test reads later.
constexpr char kUnitExceptionInfo[] = "HOST\\LANDRIX\\net\\ExceptionInfo";
constexpr char kUnitDrawingData[] = "HOST\\LANDRIX\\net\\DrawingData";

// UI messages: no drawing to work in; a command that cannot work in paper
// space; the prompts and complaints of the picks by kind.
constexpr int32_t kNoDrawingMessage = 817;
constexpr int32_t kPaperSpaceMessage = 818;
constexpr int32_t kPickAlignmentPrompt = 41318;
constexpr int32_t kPickAlignmentError = 41319;
constexpr int32_t kPickProfilePrompt = 41320;
constexpr int32_t kPickProfileError = 41321;
constexpr int32_t kPickCorridorPrompt = 41322;
constexpr int32_t kPickCorridorError = 41323;
constexpr int32_t kPickAssemblyPrompt = 41324;
constexpr int32_t kPickAssemblyError = 41325;

// Core messages of the unit abbreviations.
constexpr int32_t kMetresText = 10049;
constexpr int32_t kFeetText = 10053;
constexpr int32_t kMphText = 10060;
constexpr int32_t kKmhText = 10063;
constexpr int32_t kLengthUnitKind = 1;
constexpr int32_t kSpeedUnitKind = 2;

std::u16string CoreText(int32_t id) {
  char16_t buffer[256] = {};
  // The size passed is in bytes, 512 for these 256 characters, whereas UiText passes a character
  // count. The zeroed buffer makes the result "" if nothing is written.
  GetQZCoreString(id, buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr);
  return buffer;
}

}  // namespace

std::u16string UiText(int32_t id) {
  char16_t buffer[512] = {};
  GetString(id, buffer, 512, nullptr, nullptr, nullptr, nullptr);
  return buffer;
}

// ---------------------------------------------------------------------------
// Detection

bool AmIRunningLandrix() {
  // The road-design edition names itself in the product key; letter case
  // varies between installations.
  return platform::AsciiLower(kvrxProductKey()).find(u"kovex-2000") != std::u16string::npos;
}

// The bit tested, 0x400, is part of the 0x401 that RegisterLandrixHostServices sets, so detecting
// the edition alone does not make this true; registration has to run first.
bool LandrixAvailable() { return Settings && (Settings->HostFlags & kRoadDesignAvailable) != 0; }

bool IsDrawingALandrixDrawing(KvDbDatabase* database) {
  if (!database) database = kvdbWorkingDatabase();
  if (!database) return false;
  KvDbDictionary* names = nullptr;
  // A drawing whose dictionary cannot be opened counts as an ordinary drawing.
  if (database->getNamedObjectsDictionary(names, Kv::kForRead) != Kv::eOk) return false;
  const bool root = names->has(u"Root");
  // The dictionary was opened directly and not through a transaction, so nothing else closes it;
  // the answer is taken before the pointer is given up.
  names->close();
  return root;
}

int32_t ShutDownLandrixAPIInterface() {
  // Only a 0 is changed to 1, so a repeated call does nothing and another mark already set is
  // kept.
  if (Settings && Settings->ModuleDown[kDownHOSTLANDRIX] == 0) Settings->ModuleDown[kDownHOSTLANDRIX] = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Exceptions

int32_t HandleDotNETException(const char* unit, int32_t line, int32_t, const landrix::Exception& ex) {
  EventLog(unit, line, u".Net Exception called", ex.fullText().c_str(), ex.message().c_str(), ex.source().c_str());
  return -1;
}

int32_t HandleDotNETExceptionAndAbortTransaction(const char* unit, int32_t line, int32_t noMessageBox,
                                                 const landrix::Exception& ex, KvTransactionManager* transactions) {
  // The first exception is logged before the abort is tried, so it is on record even if the abort
  // throws too.
  HandleDotNETException(unit, line, noMessageBox, ex);
  try {
    // There may be no transaction left to abort, hence the count. An exception thrown here is
    // logged and goes no further, so the caller still gets its -1.
    if (transactions && transactions->numActiveTransactions() > 0) transactions->abortTransaction();
  } catch (const landrix::Exception& inner) {
    HandleDotNETException(kUnitExceptionInfo, 77, noMessageBox, inner);
  }
  return -1;
}

RoadDesignOperation::RoadDesignOperation(const char* unit) : unit_(unit) {
  transaction_ = kvTransactionManager()->startTransaction();
  // `open_` means that a transaction is still to be ended. If none could be started it stays
  // false: OpenRoadDesignObject then returns null, and Commit and the destructor do nothing.
  open_ = transaction_ != nullptr;
}

RoadDesignOperation::~RoadDesignOperation() {
  // Early returns rely on this abort, for example when a document does not open. The manager is
  // not told which transaction to abort, so nested operations must end in the reverse order of
  // their start.
  if (open_) kvTransactionManager()->abortTransaction();
}

void RoadDesignOperation::Commit() {
  if (!open_) return;
  // Cleared before the transaction is ended: if ending it throws, neither Fail nor the destructor
  // tries to end it a second time.
  open_ = false;
  kvTransactionManager()->endTransaction();
}

int32_t RoadDesignOperation::Fail(int32_t line, const landrix::Exception& ex) {
  HandleDotNETException(unit_, line, 1, ex);
  // After a Commit this is already false, so an exception raised later in the same block is logged
  // without an abort.
  if (open_) {
    open_ = false;
    kvTransactionManager()->abortTransaction();
  }
  return -1;
}

void RoadDesignOperation::Note(int32_t line, const landrix::Exception& ex) const {
  HandleDotNETException(unit_, line, 1, ex);
}

// ---------------------------------------------------------------------------
// Registry and files

std::u16string ReadRegistryValue(platform::RegistryRoot root, const std::u16string& keyName,
                                 const std::u16string& value, const char16_t* defaultValue) {
  const std::u16string fallback = defaultValue ? defaultValue : u"";
  platform::RegistryKey key = 0;
  if (platform::RegistryOpenKey(root, keyName, false, &key) != platform::kRegistrySuccess) return fallback;
  // 2,048 bytes at two bytes a character give room for 1,024 characters, and the size is handed
  // over in bytes.
  char16_t buffer[kRegistryValueBytes / sizeof(char16_t)] = {};
  const int32_t status = platform::RegistryGetString(key, value, buffer, kRegistryValueBytes);
  // Closed before the status is looked at, so the failing path does not leak the key.
  platform::RegistryCloseKey(key);
  // "More data" is accepted like success: a value too long for the buffer yields the part that was
  // received, not the default.
  if (status != platform::kRegistrySuccess && status != platform::kRegistryMoreData) return fallback;
  return buffer;
}

std::u16string GetKovexStringRegKeyValue(const std::u16string& valueName, const char16_t* defaultValue) {
  return ReadRegistryValue(platform::RegistryRoot::kLocalMachine, kvrxProductKey(), valueName, defaultValue);
}

std::u16string GetDrawingFilePath() {
  const KvDbDatabase* database = kvdbWorkingDatabase();
  return database ? database->fileName() : std::u16string();
}

std::u16string DrawingDirOf(const std::u16string& path, const std::u16string& stubFileName) {
  const size_t separator = path.find_last_of(u"\\/");
  // The separator stays with the folder: "C:\Jobs\plan.one" with the stub "list.txt" gives
  // "C:\Jobs\list.txt". A path without a separator gives the stub alone.
  return (separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1)) + stubFileName;
}

std::u16string DrawingFileNameOf(const std::u16string& path, const std::u16string& stubFileName) {
  const size_t separator = path.find_last_of(u"\\/");
  std::u16string file = separator == std::u16string::npos ? path : path.substr(separator + 1);
  // Only the last extension goes: "plan.v2.one" with the stub "_a" gives "plan.v2_a". The folder
  // is cut off first, so a dot in a folder name is not mistaken for the start of an extension.
  if (const size_t dot = file.rfind(u'.'); dot != std::u16string::npos) file.resize(dot);
  return file + stubFileName;
}

std::u16string GetDrawingDir(const std::u16string& stubFileName) {
  return DrawingDirOf(GetDrawingFilePath(), stubFileName);
}

std::u16string GetDrawingFileName(const std::u16string& stubFileName) {
  return DrawingFileNameOf(GetDrawingFilePath(), stubFileName);
}

// ---------------------------------------------------------------------------
// Small services

sPoint KvGePoint3dTosPoint(const KvGePoint3d& point) { return sPoint{point.x, point.y, point.z}; }

KvGePoint3d sPointToKvGePoint3d(const sPoint& point) { return KvGePoint3d{point.x, point.y, point.z}; }

bool sPointToleranceCheck(const sPoint* a, const sPoint* b, double tolerance) {
  if (!a || !b) return false;
  // The comparison is strict: a difference equal to the tolerance fails, and with a tolerance of 0
  // even identical points do not match.
  return std::fabs(a->x - b->x) < tolerance && std::fabs(a->y - b->y) < tolerance &&
         std::fabs(a->z - b->z) < tolerance;
}

// The result is the earlier state, which a caller can pass back in to restore it. False has
// several meanings: the labels were hidden, no document opened, or an exception was logged.
bool SetLandrixLabelVisibility(bool visible) {
  RoadDesignOperation operation("HOST\\LANDRIX\\net\\Prospector");
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, landrix::GetLandrixDocument(nullptr));
    if (!document) return false;
    const bool was = document->labelsVisible();
    // The document is opened for read and raised to write only when the state really changes, so a
    // call that changes nothing needs no write access.
    if (was != visible) {
      if (!OpenForWrite(document)) return was;
      document->setLabelsVisible(visible);
    }
    operation.Commit();
    return was;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

bool DisableLandrixEventViewer(const KvDbObjectId& documentId) {
  RoadDesignOperation operation("HOST\\LANDRIX\\net\\DrawingData");
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId, Kv::kForWrite);
    // An event viewer that is already off also gives false; the operation then ends in an abort
    // with nothing changed.
    if (!document || !document->eventViewer()) return false;
    document->setEventViewer(false);
    operation.Commit();
    return true;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

KvDbDatabase* DatabaseOfSettings(const DrawingSettings* settings) {
  if (!settings) return kvdbWorkingDatabase();
  // The stored owner is looked up before it is used. Callers have to allow for null, as
  // _impExtractDrawingDetailsFromDrawing does.
  return kvdbLiveDatabase(settings->OwnerDatabase);
}

void SetIdentifier(CADObjectIdentifier* identifier, const KvDbObjectId& id, int16_t kind) {
  if (!identifier) return;
  *identifier = CADObjectIdentifier{};
  kv_name name = {0, 0};
  // The identifier has been cleared by now, so a null id or a failed name lookup leaves it naming
  // nothing, and IdOfIdentifier turns that back into a null id.
  if (id.isNull() || kvdbGetEntityName(name, id) != Kv::eOk) return;
  // The mark holds the size of the identity and not just 1; IdOfIdentifier only tests that it is
  // not 0.
  identifier->Present = kCADObjectIdentityBytes;
  identifier->ObjectType = kind;
  // Keeps the copy below within the identity size should the host's name type ever grow.
  static_assert(sizeof(kv_name) <= kCADObjectIdentityBytes);
  std::memcpy(identifier->Identity, name, sizeof name);
}

KvDbObjectId IdOfIdentifier(const CADObjectIdentifier* identifier) {
  if (!identifier || !identifier->Present) return {};
  return KvDbObjectIdFromCADObjectId(identifier);
}

bool AppendNamedCadObject(LinkedList* list, const std::u16string& name, const KvDbObjectId& id, int16_t kind,
                          const char* unit, int32_t line) {
  if (!list) return false;
  auto* record = static_cast<NamedCadObject*>(
      AllocateMemory(kStructIdNamedCadObject, static_cast<int32_t>(sizeof(NamedCadObject)), unit, line));
  if (!record) return false;
  CopyTosChar(unit, line, &record->Name, name.c_str());
  // A null id does not stop the record: it is appended with its name and a cleared identifier,
  // without the kind, and the function still returns true.
  SetIdentifier(&record->CADObjectID, id, kind);
  AppendToList(list, record);
  return true;
}

// ---------------------------------------------------------------------------
// The type services

int32_t HostSupportsCadObjectsOfType(int32_t type) {
  switch (type) {
    case kCadObjectSurface:
    case kCadObjectAlignment:
    case kCadObjectProfile:
    case kCadObjectCorridor:
    case kCadObjectAssembly: return 1;
    // -11 is the common answer for a kind that is not served. A 1 only says that the kind is
    // known, not that each service handles it: 200 (alignment) gives 1 here and can be picked, yet
    // listing it returns -11.
    default: return -11;
  }
}

int32_t _impListCadObjectsOfType(DrawingSettings* settings, int32_t type, LinkedList* list) {
  switch (type) {
    case kCadObjectSurface: return ListOfSurfaces(settings, list);
    case kCadObjectCorridor: return ListOfCorridors(settings, list);
    case kCadObjectAssembly: return ListOfAssemblies(settings, list);
    default: return -11;  // alignments and profiles are not listed by kind; the list stays as it was
  }
}

int32_t _impPickCadObjectOfType(DrawingSettings* settings, int32_t type, CADObjectIdentifier* objectId) {
  struct Pick {
    int32_t Type;
    const char16_t* DxfName;
    int32_t Prompt, Error;
  };
  // One row for each kind that is picked by its DXF name. A new kind of this sort needs a row here
  // and a case in HostSupportsCadObjectsOfType.
  static constexpr Pick kPicks[] = {
      {kCadObjectAlignment, u"LNDC_ALIGNMENT", kPickAlignmentPrompt, kPickAlignmentError},
      {kCadObjectProfile, u"LNDC_PROFILE", kPickProfilePrompt, kPickProfileError},
      {kCadObjectCorridor, u"LNDC_CORRIDOR", kPickCorridorPrompt, kPickCorridorError},
      {kCadObjectAssembly, u"LNDC_ASSEMBLY", kPickAssemblyPrompt, kPickAssemblyError},
  };
  // Surfaces have a picker of their own, called through its slot so that whichever function is
  // stored there is the one that runs.
  if (type == kCadObjectSurface) return CallSlot<slot::PickSurface, int32_t>(settings, objectId);
  // A type without a row falls out of the loop to -11 before anything is prompted. The prompt
  // texts are temporaries that live only until the pick returns.
  for (const Pick& pick : kPicks)
    if (pick.Type == type)
      return UserSelectNamedDxfEntity(DatabaseOfSettings(settings), pick.DxfName, objectId,
                                      UiText(pick.Prompt).c_str(), UiText(pick.Error).c_str());
  return -11;
}

// No kind can be named; the name buffer is left untouched, so callers must check the result before
// reading it.
int32_t _impNameCadObjectOfType(DrawingSettings*, int32_t, CADObjectIdentifier*, char16_t*) { return -11; }

// ---------------------------------------------------------------------------
// The road-design drawing settings

namespace {

// Copies the settings of the working drawing's road-design document.
int32_t CopyRoadDesignSettings(DrawingSettings* settings) {
  KvDbDatabase* working = kvdbWorkingDatabase();
  if (!working || !settings) {
    DisplayCADMsg(kNoDrawingMessage);
    return -1;
  }
  RoadDesignOperation operation(kUnitDrawingData);
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, landrix::GetLandrixDocument(working));
    if (!document) {
      DisplayCADMsg(kNoDrawingMessage);
      return -1;
    }
    const int32_t unitType = document->unitType();
    const int32_t speedUnit = document->speedUnit();
    const int32_t driving = document->drivingDirection();
    // All that is needed has been copied into locals, so the transaction ends before the engine's
    // settings are touched; `document` is not used after this.
    operation.Commit();
    // Type 2 selects kMetresText and 30 selects kFeetText. Any other type gives 0, which skips the
    // block and leaves the length units as they were.
    const int32_t lengthText = unitType == 2 ? kMetresText : unitType == 30 ? kFeetText : 0;
    if (lengthText) {
      // The unit is found by its abbreviation text. When the engine has no such unit the lookup
      // gives null, and the units and the scale all keep their old values together.
      if (ScalingUnitDetails* unit = FindUnitFromAbreviation(kLengthUnitKind, CoreText(lengthText).c_str())) {
        // The three settings share one unit record, which is why one drawing unit then counts as
        // exactly 1.0 unit.
        settings->DrawingUnits = unit;
        settings->LibraryUnits = unit;
        settings->ReportingUnits = unit;
        settings->UnitsPerDrawingUnit = 1.0;
      }
    }
    // Two host codes lead to each text: 196 and 191 to kMphText, 185 and 190 to kKmhText. Other
    // codes leave the speed units alone.
    const int32_t speedText =
        (speedUnit == 196 || speedUnit == 191) ? kMphText : (speedUnit == 185 || speedUnit == 190) ? kKmhText : 0;
    if (speedText) {
      if (ScalingUnitDetails* unit = FindUnitFromAbreviation(kSpeedUnitKind, CoreText(speedText).c_str())) {
        settings->LibrarySpeedUnits = unit;
        settings->ReportingSpeedUnits = unit;
      }
    }
    // The engine's values lie one above the host's: 1 becomes 2 and 0 becomes 1. Any other host
    // value leaves the convention unchanged.
    if (driving == 1) settings->DrivingConvention = 2;
    else if (driving == 0) settings->DrivingConvention = 1;
    return 1;
  } catch (const landrix::Exception& ex) {
    // The log entry carries the fixed number 177 and not this line's position, so search for the
    // number when tracing an entry back.
    return operation.Fail(177, ex);
  }
}

}  // namespace

int32_t _impExtractDrawingDetailsFromDrawing(DrawingSettings* settings, int32_t commandWorksInPaperSpace,
                                             int32_t force) {
  KvDbDatabase* database = DatabaseOfSettings(settings);
  if (!database) {
    DisplayCADMsg(kNoDrawingMessage);
    return -1;
  }
  if (IsDrawingALandrixDrawing(database)) {
    // Without settings from the caller, those belonging to the drawing are looked up. They may be
    // missing as well, and then only the paper-space test below applies.
    if (!settings) settings = FindDrawingSettings(database);
    // `force` overrides a drawing that has host settings switched off. This return comes before
    // the paper-space test, so a road-design drawing whose settings are copied is not refused in
    // paper space.
    if (settings && (force || settings->UseHostDrawingSettings)) return CopyRoadDesignSettings(settings);
  }
  // Reached by ordinary drawings, and by road-design drawings whose settings are not copied.
  // `tilemode` is false in paper space, where only commands that allow it may go on.
  if (!commandWorksInPaperSpace && !database->tilemode()) {
    DisplayCADMsg(kPaperSpaceMessage);
    return -1;
  }
  return 1;
}

int32_t ReadLandrixDrawingDetails(DrawingSettings* settings) {
  return CallSlot<slot::ExtractDrawingDetailsFromDrawing, int32_t>(settings, 1, 1);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterLandrixHostServices() {
  if (!Settings) return;
  StoreSlot<slot::ListCadObjectsOfType>(Settings, _impListCadObjectsOfType);
  StoreSlot<slot::PickCadObjectOfType>(Settings, _impPickCadObjectOfType);
  StoreSlot<slot::NameCadObjectOfType>(Settings, _impNameCadObjectOfType);
  // Needed in every edition, because _impPickCadObjectOfType sends surface picks through this
  // slot.
  StoreSlot<slot::PickSurface>(Settings, _impPickSurface);
  // In other editions the slots below keep what they held and the capability bits stay unset, so
  // LandrixAvailable does not turn true through this function.
  if (!AmIRunningLandrix()) return;
  // The bits are added with OR so that capabilities recorded earlier survive.
  Settings->HostFlags |= kRoadDesignHostFlags;
  Settings->RunningInLandrix = 1;
  StoreSlot<slot::ExtractDrawingDetailsFromDrawing>(Settings, _impExtractDrawingDetailsFromDrawing);
  StoreSlot<slot::ListOfAlignmentsProfiles>(Settings, _impListOfAlignmentsProfiles);
  StoreSlot<slot::GetProfileElevationAtPoint>(Settings, _impGetProfileElevationAtPoint);
  StoreSlot<slot::RebuildSurfaces>(Settings, _impRebuildSurfaces);
  StoreSlot<slot::DoSurfacesNeedRebuilding>(Settings, _impDoSurfacesNeedRebuilding);
  StoreSlot<slot::GetElevationProfileFromSurfaceLandrix>(Settings, _impGetElevationProfileFromSurfaceLandrix);
  StoreSlot<slot::GetElevationProfilesFromSurfaceLandrix>(Settings, _impGetElevationProfilesFromSurfaceLandrix);
  StoreSlot<slot::GetGroundElevationsAtsPlineLandrix>(Settings, _impGetGroundElevationsAtsPlineLandrix);
  StoreSlot<slot::GetGroundElevationAtPointLandrix>(Settings, _impGetGroundElevationAtPointLandrix);
  StoreSlot<slot::ListOfSurfacesLandrix>(Settings, _impListOfSurfacesLandrix);
}

int32_t GetTicks(int64_t* timeStamp) {
  const int64_t now = platform::PerformanceCounter();
  // Without a stamp there is nothing to subtract, so the result is the low half of the counter
  // itself and not a duration.
  if (!timeStamp) return static_cast<int32_t>(static_cast<uint32_t>(now));
  // The difference wraps as a counter's does, never as a signed overflow.
  const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(*timeStamp);
  *timeStamp = now;
  // With a stamp of 1000 and a counter at 1500 this returns 500, and the stamp is now 1500. Long
  // spans do not fit: 3,000,000,000 ticks come back as -1,294,967,296, so the result suits short
  // timings only.
  return static_cast<int32_t>(static_cast<uint32_t>(elapsed));
}

void DisplayCADTicks(const char16_t*, const char16_t*, int64_t, int64_t) {}
