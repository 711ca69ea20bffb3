// The six object classes: registration, construction, copies and the
// kinds' drawing, layer names and jig copies.
#include "host/common/HOST_ObjectClasses.h"

#include <algorithm>
#include <new>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Stream.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "drv/DRV_PATH.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "Junctions.h"
#include "kovex/kvdbsymtb.h"
#include "PathModel.h"
#include "Styles.h"
#include "Parking.h"
#include "Slots.h"

// Binds the engine's core records to the host's entity classes. Registration gives the host a
// maker for each concrete class. Each kind then supplies a small New/Copy pair of functions, and
// the base's shared routines use them to make, clone, jig-copy and read records. An object owns
// one core record and, alongside it, one reference to the settings that record belongs to; the two
// are taken together, and the record is dropped before the reference. Drawing sets the context's
// CoreObject first, because layer and line-type lookups made during the draw rely on it.
const char16_t kDbxApplicationName[] =
    u"SWPA_Swepton |Product Desc: Brindel Pathora 2019 (19.1.1515) |Company: Brindel |Web Address: "
    u"www.brindel.example";

namespace {

constexpr char kSource[] = "..\\host\\common\\HOST_ObjectClasses";

// The descriptors' filing versions and what a proxy of an entity may do:
// be erased and change colour, layer, line type, line-type scale,
// visibility, line weight and plot style, but not be moved or copied.
constexpr int32_t kDwgVersion = 33;
constexpr int32_t kMaintenanceVersion = 55;
// 893 is 1+4+8+16+32+64+256+512: eight bits for the eight permissions listed above. The bits 2 and
// 128 stay clear.
constexpr int32_t kEntityProxyFlags = 893;
constexpr int32_t kObjectProxyFlags = 0;

// Holds what differs between the classes when a descriptor is made. The filing versions and the
// application name are the same for all rows, so InitClass adds them itself.
struct ClassRow {
  const char16_t* Name;
  const char16_t* Parent;
  int32_t ProxyFlags;
  KvRxPseudoConstructor Make;
  const char16_t* DxfName;
};

// The nothrow form yields null when memory runs out, so a failed creation reaches the caller as a
// null object and not as an exception crossing the host.
template <typename T>
KvRxObject* Make() {
  return new (std::nothrow) T();
}

// The base has no maker, so the host cannot create a bare base object from this descriptor. The
// four kinds name this row's class as their parent.
const ClassRow kBaseRow{u"swpaCorvaldGeneralEntity", u"KvDbEntity", kEntityProxyFlags, nullptr,
                        u"SweptonGeneralEntity"};
const ClassRow kSettingsRow{u"swpaSettingsData", u"KvDbObject", kObjectProxyFlags, Make<swpaSettingsData>,
                            u"PathoraSettings"};
const ClassRow kStandRow{u"swpaAirportStand", u"swpaCorvaldGeneralEntity", kEntityProxyFlags,
                         Make<swpaAirportStand>, u"PathoraAirportStand"};
const ClassRow kJunctionRow{u"swpaJunction", u"swpaCorvaldGeneralEntity", kEntityProxyFlags, Make<swpaJunction>,
                            u"PathoraJunction"};
const ClassRow kParkingRow{u"swpaParkingData", u"swpaCorvaldGeneralEntity", kEntityProxyFlags,
                           Make<swpaParkingData>, u"PathoraParkingRow"};
const ClassRow kPathRow{u"swpaPathData", u"swpaCorvaldGeneralEntity", kEntityProxyFlags, Make<swpaPathData>,
                        u"PathoraPath"};

// The descriptor each class made or found, kept for the process.
KvRxClass* baseDescriptor = nullptr;
KvRxClass* settingsDescriptor = nullptr;
KvRxClass* standDescriptor = nullptr;
KvRxClass* junctionDescriptor = nullptr;
KvRxClass* parkingDescriptor = nullptr;
KvRxClass* pathDescriptor = nullptr;

// A set descriptor is checked against the host's dictionary. If the name is still there under the
// same descriptor, nothing happens, so repeated calls are harmless. If the name is gone, as after
// UnregisterDbxClasses, the code falls through and makes a new descriptor, replacing the old
// pointer.
void InitClass(KvRxClass*& descriptor, const ClassRow& row, KvRxAppNameChangeFn appNameChange) {
  if (descriptor) {
    if (KvRxClass* known = kvrxClassDictionaryFind(row.Name)) {
      if (known == descriptor) return;
      kvrx_abort(u"Class mismatch");
    }
  }
  descriptor = newKvRxClass(row.Name, row.Parent, kDwgVersion, kMaintenanceVersion, row.ProxyFlags, row.Make,
                            row.DxfName, kDbxApplicationName, appNameChange);
}

// Looks the class up by name when this module has not registered it yet, and keeps what it finds.
// A failed lookup is not remembered: the result is null and the next call searches again, which is
// why CopyWithRecord tests the descriptor before using it.
KvRxClass* Descriptor(KvRxClass*& descriptor, const ClassRow& row) {
  if (!descriptor) descriptor = kvrxClassDictionaryFind(row.Name);
  return descriptor;
}

// Copies get their records in the drawing that is current, which need not be the one the source
// lives in.
KvDbDatabase* WorkingDatabase() { return static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr()); }

// A path draws once it has a spine vehicle, a point and its main reports.
bool PathHasSomethingToDraw(const PathHeader* path) {
  return path->SpineVehicle && FirstPoint(path) && path->MainReports.Head;
}

}  // namespace

// Generates the four registration members for one class around its own descriptor variable and
// row. Descriptor and row must belong to the same class, since desc() and rxInit() share the
// variable: one fills it and the other checks it.
#define SWPA_CLASS_MEMBERS(CLASS, DESCRIPTOR, ROW)                                               \
  KvRxClass* CLASS::desc() { return Descriptor(DESCRIPTOR, ROW); }                               \
  KvRxClass* CLASS::isA() const { return desc(); }                                               \
  void CLASS::rxInit() { InitClass(DESCRIPTOR, ROW, nullptr); }                                  \
  void CLASS::rxInit(KvRxAppNameChangeFn appNameChange) { InitClass(DESCRIPTOR, ROW, appNameChange); }

SWPA_CLASS_MEMBERS(swpaCorvaldGeneralEntity, baseDescriptor, kBaseRow)
SWPA_CLASS_MEMBERS(swpaSettingsData, settingsDescriptor, kSettingsRow)
SWPA_CLASS_MEMBERS(swpaAirportStand, standDescriptor, kStandRow)
SWPA_CLASS_MEMBERS(swpaJunction, junctionDescriptor, kJunctionRow)
SWPA_CLASS_MEMBERS(swpaParkingData, parkingDescriptor, kParkingRow)
SWPA_CLASS_MEMBERS(swpaPathData, pathDescriptor, kPathRow)
#undef SWPA_CLASS_MEMBERS

void RegisterDbxClasses() {
  // The base goes first because the four kinds name it as parent. The hierarchy is built once,
  // after all six classes are in the dictionary, since it links classes to parents by those names.
  swpaCorvaldGeneralEntity::rxInit();
  swpaSettingsData::rxInit();
  swpaAirportStand::rxInit();
  swpaJunction::rxInit();
  swpaParkingData::rxInit();
  swpaPathData::rxInit();
  kvrxBuildClassHierarchy();
}

// Runs in the reverse order of registration. The descriptor variables are not cleared here;
// InitClass copes with that by asking the dictionary.
void UnregisterDbxClasses() {
  // The kinds and the settings class go; the base class stays registered.
  deleteKvRxClass(swpaPathData::desc());
  deleteKvRxClass(swpaParkingData::desc());
  deleteKvRxClass(swpaJunction::desc());
  deleteKvRxClass(swpaAirportStand::desc());
  deleteKvRxClass(swpaSettingsData::desc());
}

// ---------------------------------------------------------------------------
// The base

swpaCorvaldGeneralEntity::swpaCorvaldGeneralEntity()
    : DwgStructID(0), ExternalFunctions(nullptr), CoreRecord(nullptr), HeldSettings(nullptr) {
  RequiredObjectIds.clear();
}

swpaCorvaldGeneralEntity::~swpaCorvaldGeneralEntity() {
  // A kind drops its record first; what is left here is a record of a
  // class without a kind.
  DropRecord();
}

void swpaCorvaldGeneralEntity::SetDwgStructID(int32_t id) {
  DwgStructID = id;
  ExternalFunctions = FindExternalFuncFromID(id);
  if (!ExternalFunctions) DwgStructID = 0;
}

int32_t swpaCorvaldGeneralEntity::SetHardObjectPointers() {
  // This method is not virtual, so the kind is found by cast. The call through the row pointer
  // picks the parking row's own method, which hides this one, and so does not recurse. A path gets
  // 1 with nothing rebuilt.
  if (auto* row = swpaParkingData::cast(this)) return row->SetHardObjectPointers();
  if (swpaJunction::cast(this) || swpaAirportStand::cast(this)) return AddStandardRequiredObjects();
  return 1;
}

int32_t swpaCorvaldGeneralEntity::SaveUndoData() {
  assertWriteEnabled();
  return 0;
}

namespace {

// The id of the table record of that name, or null.
template <typename Table>
KvDbObjectId FindInTable(KvDbDatabase* database, KvDbObjectId tableId, const std::u16string& name) {
  KvDbObjectId found;
  Table* table = nullptr;
  if (name.empty() || !database || kvdbOpenObject(table, tableId, Kv::kForRead) != Kv::eOk) return found;
  table->getAt(name, found);
  // Closed straight away, since only the id is wanted; each successful open needs its close.
  table->close();
  return found;
}

// True when the id opens as a record of class T.
template <typename T>
bool OpensAs(const KvDbObjectId& id) {
  T* record = nullptr;
  if (id.isNull() || kvdbOpenObject(record, id, Kv::kForRead) != Kv::eOk) return false;
  record->close();
  return true;
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Folds only the letters a to z, by subtracting 32: 'c' (99) becomes 'C' (67). Accented letters
  // must match exactly, which is enough for the fixed name it is compared with. The size test
  // comes first, so std::equal cannot run past the end of b.
  const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

}  // namespace

// Tries three sources in turn: the required object that the attributes point to by number, the
// layer of the name that the kind composes, and last the entity's own layer. It returns 1 on every
// path, so the result does not tell which source won. Rows, stands and junctions answer 0 to
// cvdUseHardObjectPointers and so start with the name; paths override the whole method.
int32_t swpaCorvaldGeneralEntity::GetLayerID(DoFuncData* context, KvDbObjectId& id) {
  EntityAttribDetails* attributes = context ? context->CurrentAttributes : nullptr;
  if (CoreRecord && attributes) {
    // An entity that is not in a drawing, such as a jig copy, has no database, so the working one
    // is searched.
    KvDbDatabase* drawing = database() ? database() : kvdbWorkingDatabase();
    id = KvDbObjectId{};
    if (cvdUseHardObjectPointers() && attributes->LayerNumber != 0 &&
        GetRequiredObject(attributes->LayerNumber, id) == 1 && OpensAs<KvDbLayerTableRecord>(id))
      return 1;
    // A required id that is no longer a layer: by name from now on.
    id = KvDbObjectId{};
    attributes->LayerNumber = 0;
    // Zeroed so that a kind that writes nothing leaves an empty name. FindInTable turns that down
    // without opening the table, and the entity's own layer is used.
    char16_t name[kLayerNameChars] = {};
    cvdGetLayerName(context, name);
    if (drawing) id = FindInTable<KvDbLayerTable>(drawing, drawing->layerTableId(), name);
    if (!id.isNull()) return 1;
  }
  id = layerId();
  return 1;
}

// Works like GetLayerID but does not need a core record, only the context's attributes. Attributes
// without a line type mean CONTINUOUS, while a line type whose description comes out empty finds
// nothing and ends at the entity's own line type.
int32_t swpaCorvaldGeneralEntity::GetLineTypeID(DoFuncData* context, KvDbObjectId& id) {
  EntityAttribDetails* attributes = context ? context->CurrentAttributes : nullptr;
  if (attributes) {
    KvDbDatabase* drawing = database() ? database() : kvdbWorkingDatabase();
    id = KvDbObjectId{};
    if (cvdUseHardObjectPointers() && attributes->LineTypeNumber != 0 &&
        GetRequiredObject(attributes->LineTypeNumber, id) == 1 && OpensAs<KvDbLinetypeTableRecord>(id))
      return 1;
    id = KvDbObjectId{};
    attributes->LineTypeNumber = 0;
    char16_t description[521] = {};
    // The size is passed in bytes: 521 characters of two bytes each make 1042.
    if (attributes->LineType)
      GetLineTypeDescription(attributes->LineType, description, static_cast<int32_t>(sizeof description));
    std::u16string name = attributes->LineType ? std::u16string(description) : std::u16string(u"CONTINUOUS");
    // The context's settings win over the record's. The context cannot be null here, because the
    // attributes came from it.
    const DrawingSettings* settings = context->Settings ? context->Settings
                                      : CoreRecord      ? CoreRecord->HostData.DrawingSettings
                                                        : nullptr;
    // Symbols that come from an external reference carry its name in front: with XRefName "Site",
    // the line type "DASHED" is looked up as "Site|DASHED". CONTINUOUS is left bare, as every
    // drawing has its own.
    if (!name.empty() && !SameTextIgnoringCase(name, u"CONTINUOUS") && settings && settings->XRefLayerNames)
      name = std::u16string(settings->XRefName) + u"|" + name;
    if (drawing) id = FindInTable<KvDbLinetypeTable>(drawing, drawing->linetypeTableId(), name);
    if (!id.isNull()) return 1;
  }
  id = linetypeId();
  return 1;
}

void swpaCorvaldGeneralEntity::cvdDraw(DoFuncData*, int32_t) {}
const char16_t* swpaCorvaldGeneralEntity::cvdGetDXFSubClassName() const { return nullptr; }
double swpaCorvaldGeneralEntity::cvdGetMinSnapDistance() const { return 0.0; }
void swpaCorvaldGeneralEntity::cvdFileRead(ReadStreamDetails*, int32_t) {}
void swpaCorvaldGeneralEntity::cvdFileWrite(WriteStreamDetails*, int32_t) const {}
void swpaCorvaldGeneralEntity::cvdJigCloneData(swpaCorvaldGeneralEntity*) {}
// Leaves an empty name, which sends GetLayerID on to the entity's own layer.
void swpaCorvaldGeneralEntity::cvdGetLayerName(DoFuncData*, char16_t* layerName) {
  if (layerName) layerName[0] = u'\0';
}
int32_t swpaCorvaldGeneralEntity::cvdUseHardObjectPointers() const { return 1; }

DrawingSettings* swpaCorvaldGeneralEntity::SettingsForNewRecord(KvDbDatabase* database) {
  return AllocateDrawingSettings(database, 1);
}

// Overwrites CoreRecord without dropping what was there, so the object must not hold a record when
// this is called. The callers see to that: they drop the old record first, test for one, or work
// on an object just created.
void swpaCorvaldGeneralEntity::TakeRecord(CorvaldCadEntity* record, DrawingSettings* settings) {
  if (!record) {
    ReleaseDrawingSettings(&settings);
    return;
  }
  ReleaseHeldSettings();
  CoreRecord = record;
  HeldSettings = settings;
  // An object in a drawing shows its record from now on.
  if (!objectId().isNull()) SetCADObjectIdfromObject(&record->HostData.OwningEntityId, this);
}

// Without settings the maker is not called at all. When the maker fails, TakeRecord gets a null
// record and gives the settings reference back, so a failure leaves no reference behind.
bool swpaCorvaldGeneralEntity::MakeRecord(KvDbDatabase* database, RecordMaker make, int32_t kind) {
  DrawingSettings* settings = SettingsForNewRecord(database);
  CorvaldCadEntity* record = settings ? make(settings, kind) : nullptr;
  TakeRecord(record, settings);
  return record != nullptr;
}

// The record goes before the settings reference because it belongs to those settings and must not
// outlive them.
void swpaCorvaldGeneralEntity::DropRecord() {
  DropCorvaldCadEntityData(&CoreRecord);
  ReleaseHeldSettings();
}

void swpaCorvaldGeneralEntity::ReleaseHeldSettings() { ReleaseDrawingSettings(&HeldSettings); }

// An object that already has a record ignores the call. The record offered then still belongs to
// the caller, who gets no sign of this from a return value.
void swpaCorvaldGeneralEntity::AdoptRecord(CorvaldCadEntity* record, KvDbDatabase* database) {
  if (CoreRecord || !record) return;
  TakeRecord(record, SettingsForNewRecord(database));
}

// Clearing CoreRecord keeps the destructor from dropping a record that now belongs to the caller.
// The settings reference goes as well, so from here on this object no longer keeps the record's
// settings alive.
CorvaldCadEntity* swpaCorvaldGeneralEntity::ReleaseRecord() {
  CorvaldCadEntity* record = CoreRecord;
  CoreRecord = nullptr;
  ReleaseHeldSettings();
  return record;
}

swpaCorvaldGeneralEntity* swpaCorvaldGeneralEntity::CopyWithRecord(RecordMaker make, int32_t kind,
                                                                   RecordCopier copyRecord, int32_t copy,
                                                                   int32_t share) const {
  // isA() is virtual, so the new object is of the kind's class even though this code sits in the
  // base.
  const KvRxClass* descriptor = isA();
  KvRxObject* made = descriptor ? descriptor->create() : nullptr;
  auto* result = swpaCorvaldGeneralEntity::cast(made);
  if (!result) {
    // The object was created but is not one of these entities; nobody else holds it yet. Deleting
    // null is harmless when nothing was created.
    delete made;
    return nullptr;
  }
  result->setLayer(layerId());
  result->setLinetype(linetypeId());
  result->setColor(color());
  result->setLinetypeScale(linetypeScale());
  // When no record can be made, the object is still returned, with its layer and colour but no
  // record. The kinds' clone methods therefore test both the result and its CoreRecord.
  if (CoreRecord && result->MakeRecord(WorkingDatabase(), make, kind))
    copyRecord(result->CoreRecord, CoreRecord, copy, share);
  return result;
}

void swpaCorvaldGeneralEntity::JigCopyInto(swpaCorvaldGeneralEntity* jig, RecordMaker make, int32_t kind,
                                           RecordCopier copyRecord) const {
  // Copying onto itself has to stop here, because the next step drops the target's record, which
  // would then be the source too. A null target is what the callers' casts give for an entity of
  // another kind.
  if (!jig || jig == this) return;
  jig->DropRecord();
  if (!CoreRecord || !jig->MakeRecord(WorkingDatabase(), make, kind)) return;
  copyRecord(jig->CoreRecord, CoreRecord, 1, 1);
  // Set after the copy, so that nothing the copier writes to the host data can undo them.
  jig->CoreRecord->HostData.InJig = 1;
  jig->CoreRecord->HostData.IsDragging = 1;
}

bool swpaCorvaldGeneralEntity::RecordForReading(ReadStreamDetails* reader, RecordMaker make, int32_t kind) {
  if (CoreRecord) {
    CheckIfChangedDrawing();
  } else if (!MakeRecord(database(), make, kind)) {
    reader->Status = -1;
    return false;
  }
  // Written even when the record was already held, and for a new one too, since TakeRecord skips
  // the link while the object has no id.
  SetCADObjectIdfromObject(&CoreRecord->HostData.OwningEntityId, this);
  return true;
}

// Needs a core record; the callers test for one first. The host data is taken by reference once,
// so the draw callback must not drop or replace the record. The old values are put back, not
// cleared: a jig copy, which has both flags at 1, still has them afterwards. Modes other than
// dragging draw with the flags as they stand.
template <typename Draw>
void swpaCorvaldGeneralEntity::DrawWithDragFlags(int32_t mode, Draw draw) {
  HostInterfaceData& host = CoreRecord->HostData;
  const uint8_t inJig = host.InJig;
  const uint8_t dragging = host.IsDragging;
  if (mode == kDrawModeDragging) host.InJig = host.IsDragging = 1;
  draw();
  host.InJig = inJig;
  host.IsDragging = dragging;
}

// ---------------------------------------------------------------------------
// The kinds' records

namespace {

// The vertical-clearance setting of a new path goes with `kind` once paths
// carry it.
CorvaldCadEntity* NewPath(DrawingSettings* settings, int32_t) {
  PathHeader* path = nullptr;
  CreatePath(0, 0, 0.0, 0, settings, &path);
  // The maker's return code is not consulted: a pointer still null means failure. The cast relies
  // on PathHeader and CorvaldCadEntity having their HostData in the same place, since this code
  // reads it through both types.
  return reinterpret_cast<CorvaldCadEntity*>(path);
}
int32_t CopyPath(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copy, int32_t share) {
  // A copy that shares the source's vehicle joins the source's ring of
  // sharers, so the source's record takes the link.
  auto* from = const_cast<PathHeader*>(reinterpret_cast<const PathHeader*>(source));
  return CallSlot<slot::ClonePathData, int32_t>(reinterpret_cast<PathHeader*>(destination), from, copy, share, 0);
}

CorvaldCadEntity* NewRow(DrawingSettings* settings, int32_t) {
  ParkingRowDetails* row = nullptr;
  CreateParkingRow(0, settings, &row);
  return reinterpret_cast<CorvaldCadEntity*>(row);
}
int32_t CopyRow(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copy, int32_t share) {
  return CloneParkingRow(reinterpret_cast<ParkingRowDetails*>(destination),
                         reinterpret_cast<const ParkingRowDetails*>(source), copy, share, 0);
}

CorvaldCadEntity* NewStand(DrawingSettings* settings, int32_t) {
  AirportStand* stand = nullptr;
  CreateAirportStand(0, settings, &stand);
  return reinterpret_cast<CorvaldCadEntity*>(stand);
}
int32_t CopyStand(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copy, int32_t share) {
  return CloneAirportStand(reinterpret_cast<AirportStand*>(destination),
                           reinterpret_cast<const AirportStand*>(source), copy, share, 0);
}

// The one maker that uses its second argument: the junction type decides which record is created.
CorvaldCadEntity* NewJunction(DrawingSettings* settings, int32_t type) {
  CorvaldCadEntity* junction = nullptr;
  CreateJunction(0, settings, &junction, type, nullptr);
  return junction;
}
int32_t CopyJunction(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copy, int32_t share) {
  return CloneJunction(destination, source, copy, share, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

swpaPathData::swpaPathData() { SetDwgStructID(kDwgStructIdPath); }

// The common drop frees a path by its kind.
swpaPathData::~swpaPathData() { DropRecord(); }

// Goes from a core record back to its entity through the OwningEntityId that TakeRecord and the
// reading code store. A path not shown by any entity of a drawing therefore gives null.
swpaPathData* OpenPathEntity(const PathHeader* path, Kv::OpenMode mode) {
  if (!path) return nullptr;
  KvDbObjectId id;
  if (GetCADObjectId(&path->HostData.OwningEntityId, id) != 1) return nullptr;
  swpaPathData* entity = nullptr;
  if (kvdbOpenObject(entity, id, mode) != Kv::eOk) return nullptr;
  return entity;
}

// The host's plain clone counts as a jig copy: mode 0, copy 1, share 0. The result is marked InJig
// and takes no required objects.
KvRxObject* swpaPathData::clone() const { return clone(0, 1, 0); }

KvRxObject* swpaPathData::clone(int32_t mode, int32_t copy, int32_t share) const {
  auto* result = swpaPathData::cast(CopyWithRecord(NewPath, 0, CopyPath, copy, share));
  if (!result || !result->CoreRecord) return result;
  PathHeader* path = result->Path();
  // Added in the source's order, the ids keep the same 1-based numbers when the copy's list starts
  // empty, so numbers that refer to them still fit.
  if (share)
    for (const KvDbObjectId& id : RequiredObjectIds) result->AddRequiredObjectId(id);
  if (mode != 0) {
    // A new path of the drawing takes its base layer from the layering
    // convention, not the name the source was given.
    CopyTosChar(kSource, __LINE__, &path->Graphics.LayerName, nullptr);
    CallSlot<slot::SetUniqueObjectNumber, int32_t>(result->CoreRecord);
    char16_t name[kLayerNameChars] = {};
    GetPathLayerName(path, result, name);
    KvDbObjectId layer;
    // If the layer cannot be made, the copy stays on the source's layer, which CopyWithRecord has
    // already set.
    if (CreatePathLayer(path, result, layer, name) == 1) result->setLayer(layer);
  } else {
    // The copy takes over the jig role and the source leaves it. The source surely has a record
    // here, because the copy gets one only from a source that has one. The method is const, but
    // that covers the pointer and not the record behind it.
    result->CoreRecord->HostData.InJig = 1;
    CoreRecord->HostData.InJig = 0;
  }
  // Comes last, when the copy's layer and jig flag are settled; the last argument tells a new path
  // of the drawing from a jig copy.
  PathObjCreateReportLayers(path, result, mode != 0);
  return result;
}

int32_t swpaPathData::CreatePathDataInDrawing(int32_t number, int32_t verticalClearance, KvDbDatabase* database) {
  assertWriteEnabled();
  // An existing record counts as success, and the number and clearance passed in are then ignored.
  if (CoreRecord) return 1;
  DrawingSettings* settings = SettingsForNewRecord(database);
  PathHeader* path = nullptr;
  // Any result other than 1 is turned into a null path, so that TakeRecord releases the settings
  // reference and the method returns -1.
  if (!settings || CreatePath(0, number, 0.0, verticalClearance, settings, &path) != 1) path = nullptr;
  TakeRecord(reinterpret_cast<CorvaldCadEntity*>(path), settings);
  return path ? 1 : -1;
}

// A path's outputs draw on the layers and line types cached when its report
// layers were made; without one the entity's own stand in.
int32_t swpaPathData::GetLayerID(DoFuncData* context, KvDbObjectId& id) {
  if (!context) return -1;
  // CoreObject is the path that cvdDraw put into the context, so a caller outside a draw has to
  // set it first. Unlike the base's version, a null context gives -1 and leaves the id untouched.
  return GetPathLayerID(static_cast<PathHeader*>(context->CoreObject), this, context->CurrentAttributes, id);
}

int32_t swpaPathData::GetLineTypeID(DoFuncData* context, KvDbObjectId& id) {
  if (!context) return -1;
  return GetPathLineTypeID(static_cast<PathHeader*>(context->CoreObject), this, context->CurrentAttributes, id);
}

void swpaPathData::cvdDraw(DoFuncData* context, int32_t mode) {
  if (!context) return;
  PathHeader* path = Path();
  context->CoreObject = path;
  if (!path) return;
  HostInterfaceData& host = path->HostData;
  if (PathHasSomethingToDraw(path)) {
    // A dragged path draws as one in edit; a displayed one as the drawing's
    // own object, out of edit.
    const uint8_t internal = host.IsInternal;
    const uint8_t inEdit = path->InEdit;
    if (mode == kDrawModeDragging) {
      path->InEdit = 1;
    } else if (mode == kDrawModeDisplay) {
      host.IsInternal = 1;
      path->InEdit = 0;
    }
    CallSlot<slot::ProcessReports, int32_t>(context);
    host.IsInternal = internal;
    path->InEdit = inEdit;
  }
  // Rows, stands and junctions get their drag flags restored by DrawWithDragFlags; a path's are
  // set to 0 after each call that has a record, even when there was nothing to draw.
  host.FastDrawing = 0;
  host.IsDragging = 0;
}

const char16_t* swpaPathData::cvdGetDXFSubClassName() const { return u"swpaSweptonPath"; }

// The step length of the path's first drive model in drawing units: a pick
// nearer than that to an output snaps. 0 without a record or a model.
double swpaPathData::cvdGetMinSnapDistance() const {
  const PathHeader* path = Path();
  const PathModel* model = path ? FirstModel(path) : nullptr;
  return model ? model->StorageIntervalInDU : 0.0;
}

void swpaPathData::cvdFileRead(ReadStreamDetails* reader, int32_t) {
  if (!reader || reader->Status != 1) return;
  // Follows the steps of RecordForReading, except that a missing record is made by
  // CreatePathDataInDrawing, which also asserts that the object is open for write. Path number 0
  // asks for the lowest free one.
  if (CoreRecord) {
    CheckIfChangedDrawing();
  } else if (CreatePathDataInDrawing(0, 0, database()) != 1) {
    reader->Status = -1;
    return;
  }
  SetCADObjectIdfromObject(&CoreRecord->HostData.OwningEntityId, this);
  ReadPathDetailsFromStream(reader, u"Path", Path());
}

void swpaPathData::cvdFileWrite(WriteStreamDetails* writer, int32_t) const {
  // Uses the same name as cvdFileRead; the two have to be changed together.
  WritePathDetailsToStream(writer, u"Path", Path());
}

void swpaPathData::cvdJigCloneData(swpaCorvaldGeneralEntity* target) {
  // A target of another kind casts to null, and JigCopyInto then leaves it alone.
  JigCopyInto(swpaPathData::cast(target), NewPath, 0, CopyPath);
}

// ---------------------------------------------------------------------------
// Parking rows

swpaParkingData::swpaParkingData() { SetDwgStructID(kDwgStructIdParkingRow); }

swpaParkingData::~swpaParkingData() {
  // Row() returns a value, so a local is needed to give the drop routine an address.
  ParkingRowDetails* row = Row();
  DropParkingRow(&row);
  // Stores what the drop left in the pointer. The base destructor runs next and calls DropRecord,
  // which must see that value and not the old address.
  CoreRecord = reinterpret_cast<CorvaldCadEntity*>(row);
  ReleaseHeldSettings();
}

KvRxObject* swpaParkingData::clone() const { return clone(0, 1, 0); }

// The mode is ignored, so a jig copy and a drawing copy come out alike. The required objects are
// rebuilt from the row's standard and are not taken from the source, whatever share says.
KvRxObject* swpaParkingData::clone(int32_t, int32_t copy, int32_t share) const {
  auto* result = swpaParkingData::cast(CopyWithRecord(NewRow, 0, CopyRow, copy, share));
  if (result && result->CoreRecord) result->SetHardObjectPointers();
  return result;
}


void swpaParkingData::cvdDraw(DoFuncData* context, int32_t mode) {
  ParkingRowDetails* row = Row();
  // A row without standard still shows its definition line and polygons.
  if (!context || !row) return;
  context->CoreObject = row;
  DrawWithDragFlags(mode, [&] { DrawParkingRow(row, context); });
}

const char16_t* swpaParkingData::cvdGetDXFSubClassName() const { return u"swpaSweptonParkingRow"; }

void swpaParkingData::cvdFileRead(ReadStreamDetails* reader, int32_t) {
  // The tests run from left to right: a stream that has already failed leaves the object's record
  // as it was, and none is made for it.
  if (!reader || reader->Status != 1 || !RecordForReading(reader, NewRow, 0)) return;
  ReadParkingRowDetailsFromStream(reader, u"Row", Row());
}

void swpaParkingData::cvdFileWrite(WriteStreamDetails* writer, int32_t) const {
  WriteParkingRowDetailsToStream(writer, u"Row", Row());
}

void swpaParkingData::cvdJigCloneData(swpaCorvaldGeneralEntity* target) {
  JigCopyInto(swpaParkingData::cast(target), NewRow, 0, CopyRow);
}

void swpaParkingData::cvdGetLayerName(DoFuncData* context, char16_t* layerName) {
  GetParkingRowLayerName(context, layerName, nullptr);
}

// Makes the base's GetLayerID and GetLineTypeID pass over the required ids and search by name.
int32_t swpaParkingData::cvdUseHardObjectPointers() const { return 0; }

// ---------------------------------------------------------------------------
// Airport stands

swpaAirportStand::swpaAirportStand() { SetDwgStructID(kDwgStructIdAirportStand); }

swpaAirportStand::~swpaAirportStand() {
  AirportStand* stand = Stand();
  DropAirportStand(&stand);
  CoreRecord = reinterpret_cast<CorvaldCadEntity*>(stand);
  ReleaseHeldSettings();
}

KvRxObject* swpaAirportStand::clone() const { return clone(0, 1, 0); }

KvRxObject* swpaAirportStand::clone(int32_t, int32_t copy, int32_t share) const {
  auto* result = swpaAirportStand::cast(CopyWithRecord(NewStand, 0, CopyStand, copy, share));
  if (result && result->CoreRecord) {
    result->assertWriteEnabled();
    // Builds the standard list afresh for the copy; share reaches only the stand's clone routine.
    result->AddStandardRequiredObjects();
  }
  return result;
}

void swpaAirportStand::cvdDraw(DoFuncData* context, int32_t mode) {
  AirportStand* stand = Stand();
  if (!context || !stand) return;
  context->CoreObject = stand;
  DrawWithDragFlags(mode, [&] { DrawAirportStand(context, stand); });
}

// The marker does not follow the class name. It identifies the object's data in DXF files, so it
// has to stay as it is.
const char16_t* swpaAirportStand::cvdGetDXFSubClassName() const { return u"swpaSweptonBoardingBridge"; }

void swpaAirportStand::cvdFileRead(ReadStreamDetails* reader, int32_t) {
  if (!reader || reader->Status != 1 || !RecordForReading(reader, NewStand, 0)) return;
  ReadAirportStandFromStream(reader, u"AirportStand", Stand());
}

void swpaAirportStand::cvdFileWrite(WriteStreamDetails* writer, int32_t) const {
  WriteAirportStandToStream(writer, u"AirportStand", Stand());
}

void swpaAirportStand::cvdJigCloneData(swpaCorvaldGeneralEntity* target) {
  JigCopyInto(swpaAirportStand::cast(target), NewStand, 0, CopyStand);
}

void swpaAirportStand::cvdGetLayerName(DoFuncData*, char16_t* layerName) {
  // All parts of a stand use layer 0, which every drawing has, so the search by name in GetLayerID
  // finds it.
  if (layerName) CopyText(layerName, kLayerNameChars, u"0");
}

int32_t swpaAirportStand::cvdUseHardObjectPointers() const { return 0; }

// ---------------------------------------------------------------------------
// Junctions

swpaJunction::swpaJunction() { SetDwgStructID(kDwgStructIdJunction); }

swpaJunction::~swpaJunction() {
  // CoreRecord already has the type that the junction routines take, so its own address is passed
  // and no local is needed.
  DropJunction(&CoreRecord);
  ReleaseHeldSettings();
}

KvRxObject* swpaJunction::clone() const { return clone(0, 1, 0); }

KvRxObject* swpaJunction::clone(int32_t, int32_t copy, int32_t share) const {
  // The source's type goes to the maker, so that CloneJunction copies between records of the same
  // type.
  auto* result = swpaJunction::cast(CopyWithRecord(NewJunction, JunctionKind(CoreRecord), CopyJunction, copy, share));
  if (result && result->CoreRecord) {
    result->assertWriteEnabled();
    result->AddStandardRequiredObjects();
  }
  return result;
}

void swpaJunction::cvdDraw(DoFuncData* context, int32_t mode) {
  if (!context || !CoreRecord) return;
  context->CoreObject = CoreRecord;
  DrawWithDragFlags(mode, [&] { DrawJunction(context, CoreRecord); });
}

const char16_t* swpaJunction::cvdGetDXFSubClassName() const { return u"swpaSweptonJunction"; }

// The junction's type comes first: it says which record to make.
void swpaJunction::cvdFileRead(ReadStreamDetails* reader, int32_t) {
  if (!reader || reader->Status != 1) return;
  int32_t type = 0;
  // If the type cannot be read, no record is made.
  if (ReadLongFromStream(reader, u"Type", &type) != 1 || !RecordForReading(reader, NewJunction, type)) return;
  ReadJunctionDetailsFromStream(reader, u"Junction", CoreRecord);
}

void swpaJunction::cvdFileWrite(WriteStreamDetails* writer, int32_t) const {
  // The type must be written before the details, because cvdFileRead needs it to choose the record
  // that the details are read into.
  WriteLongToStream(writer, u"Type", JunctionKind(CoreRecord));
  WriteJunctionDetailsToStream(writer, u"Junction", CoreRecord);
}

void swpaJunction::cvdJigCloneData(swpaCorvaldGeneralEntity* target) {
  // The jig's new record is made with this junction's type, whatever type the jig held before.
  JigCopyInto(swpaJunction::cast(target), NewJunction, JunctionKind(CoreRecord), CopyJunction);
}

void swpaJunction::cvdGetLayerName(DoFuncData* context, char16_t* layerName) {
  GetJunctionLayerName(context, layerName, nullptr);
}

int32_t swpaJunction::cvdUseHardObjectPointers() const { return 0; }
