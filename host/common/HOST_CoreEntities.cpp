// The host entities of core objects: made, refreshed, recorded for undo and
// brought to the top of the draw order.
#include "host/common/HOST_CoreEntities.h"

#include "AirportStands.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_PathEntities.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "Junctions.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "Parking.h"
#include "Paths.h"
#include "Reports.h"

namespace {

constexpr char kSource[] = "..\\host\\common\\HOST_CoreEntities";
constexpr int32_t kStructIdPath = 203;

// Null never reaches the service. The three entry points below use only the record returned here
// and end with 1 when it is null.
CorvaldCadEntity* CoreRecordOf(void* object) {
  return object ? CallService<slot::VoidIsValidCorvaldCadEntity>(object) : nullptr;
}

// The entity class of a kind of core object; null for none.
swpaCorvaldGeneralEntity* NewEntityFor(const CorvaldCadEntity* object) {
  // The structure number alone picks the class, and roundabouts and intersections share one. For a
  // kind not listed here MakeEntity inserts nothing, so the object stays without an entity.
  switch (object->Header.StructID) {
    case kStructIdPath:
      return new swpaPathData();
    case kStructIdParkingRowDetails:
      return new swpaParkingData();
    case kStructIdAirportStand:
      return new swpaAirportStand();
    case kStructIdJunctionRoundabout:
    case kStructIdJunctionIntersection:
      return new swpaJunction();
    default:
      return nullptr;
  }
}

// The layer a new entity of the object goes on: by the layering convention
// for a path (whose own base layer name is given up), else the kind's name;
// a missing layer is made. Null when there is no name or no layer.
KvDbObjectId LayerForNewEntity(KvDbDatabase* database, CorvaldCadEntity* object,
                               swpaCorvaldGeneralEntity* entity) {
  char16_t name[kLayerNameChars] = {};
  if (object->Header.StructID == kStructIdPath) {
    auto* path = reinterpret_cast<PathHeader*>(object);
    // This changes the object itself, not a copy, and happens before the layer name is asked for.
    CopyTosChar(kSource, __LINE__, &path->Graphics.LayerName, nullptr);
    CallService<slot::GetLayerName>(object->HostData.DrawingSettings, path, nullptr, nullptr, nullptr, name);
  } else if (entity->ExternalFunctions && entity->ExternalFunctions->ElementLayerNameFunc) {
    int32_t flag = 0;
    reinterpret_cast<LayerNameHandlerFn>(entity->ExternalFunctions->ElementLayerNameFunc)(object, nullptr, name,
                                                                                          &flag);
  }
  // Whatever wrote the name, the last element ends it, so the test and the table lookup below
  // cannot run past the array.
  name[kLayerNameChars - 1] = u'\0';
  KvDbObjectId id;
  if (!name[0] || !database) return id;
  KvDbLayerTable* layers = nullptr;
  if (database->getLayerTable(layers, Kv::kForRead) != Kv::eOk) return id;
  const bool found = layers->getAt(name, id) == Kv::eOk;
  // The read hold on the table ends before a missing layer is made.
  layers->close();
  if (!found) CreateLayerFromStyle(database, object, 1, nullptr, nullptr, name, id);
  return id;
}

// Builds the entity, lets it adopt the record, sets its layer and display properties, and only
// then inserts it. The object's owning id is written after a successful insertion, so a refused
// entity leaves that id as it was.
void MakeEntity(CorvaldCadEntity* object) {
  auto* database = static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr());
  swpaCorvaldGeneralEntity* entity = NewEntityFor(object);
  if (!entity || !database) {
    // Either one may be missing: an entity made without a current database is freed here, and
    // deleting null does nothing.
    delete entity;
    return;
  }
  entity->setDatabaseDefaults(database);
  entity->AdoptRecord(object, database);
  // The current layer is the fallback, kept when LayerForNewEntity below returns a null id.
  entity->setLayer(database->clayer());
  const KvDbObjectId layer = LayerForNewEntity(database, object, entity);
  if (!layer.isNull()) entity->setLayer(layer);
  entity->setLinetype(database->byLayerLinetype());
  entity->setColorIndex(256);
  entity->setLinetypeScale(database->celtscale());
  KvDbObjectId id;
  if (!InsertObjectIntoDrawing(entity, id)) {
    // The host refused the entity: it is not in the drawing, so nothing may
    // name it, and the object stays the caller's.
    entity->ReleaseRecord();
    delete entity;
    return;
  }
  // This stored id is what makes the next save refresh this entity instead of making a second one.
  SetCADObjectIdfromObject(&object->HostData.OwningEntityId, entity);
  // The entity is closed first because MoveToTopOfDrawOrder opens it again by id.
  entity->close();
  MoveToTopOfDrawOrder(id);
  if (object->HostData.DrawingSettings) WriteDrawingSettingsToDrawing(object->HostData.DrawingSettings);
}

// The draw order step opens and closes the entity for itself, so it comes before the write open
// here. If that open fails, the controlled entities and the draw order have already been dealt
// with.
void RefreshEntity(CorvaldCadEntity* object, const KvDbObjectId& id) {
  CallService<slot::MaintainControlledEntities>(object, 1);
  MoveToTopOfDrawOrder(id);
  KvDbEntity* entity = nullptr;
  if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) return;
  entity->recordGraphicsModified(true);
  entity->close();
}

}  // namespace

// Does nothing without settings or with the setting at 0. The sort table is that of the database's
// current space, reached through the entity's own database. Each object opened on the way is
// closed even when a later open fails.
void MoveToTopOfDrawOrder(const KvDbObjectId& id) {
  if (!Settings || Settings->ActiveSystemSettings.ForceEntitiesToTopOnUpdate == 0) return;
  KvDbEntity* entity = nullptr;
  if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) return;
  KvDbDatabase* database = entity->database();
  KvDbBlockTableRecord* space = nullptr;
  if (database && kvdbOpenObject(space, database->currentSpaceId(), Kv::kForRead) == Kv::eOk) {
    KvDbSortentsTable* order = nullptr;
    if (space->getSortentsTable(order, Kv::kForWrite, false) == Kv::eOk) {
      order->moveToTop({id});
      order->close();
    }
    space->close();
  }
  entity->close();
}

// The owning id decides the path: one that resolves to a non-null host id means refresh, anything
// else means make. The result is 1 in every case, so callers cannot learn from it whether an
// entity was made.
int32_t _impSaveCorvaldCadEntityToDrawing(void* record) {
  CorvaldCadEntity* object = CoreRecordOf(record);
  if (!object) return 1;
  KvDbObjectId id;
  if (GetCADObjectId(&object->HostData.OwningEntityId, id) == 1 && !id.isNull())
    RefreshEntity(object, id);
  else
    MakeEntity(object);
  return 1;
}

int32_t _impOpenCorvaldCadEntityForEdit(void* record) {
  CorvaldCadEntity* object = CoreRecordOf(record);
  KvDbObjectId id;
  if (!object || GetCADObjectId(&object->HostData.OwningEntityId, id) != 1) return 1;
  KvDbObject* opened = nullptr;
  if (kvdbOpenObject(opened, id, Kv::kForWrite) != Kv::eOk) return 1;
  // Undo data is saved only if the opened object is one of the core entity classes; any other
  // object is just closed.
  if (auto* entity = swpaCorvaldGeneralEntity::cast(opened)) entity->SaveUndoData();
  opened->close();
  return 1;
}

// An object that already has an entity only gets its undo state saved and is not refreshed, so
// this call suits the moment before a change. One without an entity goes through the save path,
// which makes it.
int32_t _impInsertCorvaldCadEntityIntoDwgOrSaveUndoData(CorvaldCadEntity* record) {
  CorvaldCadEntity* object = CoreRecordOf(record);
  if (!object) return 1;
  KvDbObjectId id;
  if (GetCADObjectId(&object->HostData.OwningEntityId, id) == 1 && !id.isNull())
    _impOpenCorvaldCadEntityForEdit(object);
  else
    _impSaveCorvaldCadEntityToDrawing(object);
  // Runs after either branch, so a newly made entity has been given its layer by then.
  CallService<slot::ValidateCorvaldCadEntityLayers>(object);
  return 1;
}
